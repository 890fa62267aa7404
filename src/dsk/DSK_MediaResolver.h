#ifndef DSK_MEDIARESOLVER_H
#define DSK_MEDIARESOLVER_H
// DSK_MediaResolver.h - what a medium does when its host file fails: on a removable or optical
// drive it asks for the medium and retries, on any other drive it gives up.
//
// The drive of a file is its mount: the longest mount point in /proc/self/mountinfo that holds
// the file's path. It counts as removable when its block device (or the whole disk the device is
// a partition of) says so in sysfs, or when it is an optical drive (sr*) or an SD card.

#include "dsk/DSK_Media.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace thr {
class Event_t;
}

namespace dsk {

struct Drive_t {
    std::string rootPath;  // the mount point, the name the prompt shows
    bool removable = false;
};

struct Mount_t {
    std::string mountPoint;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

// The mount holding the absolute path, from the text of a mountinfo file; nothing when no line
// of it fits. Of mounts stacked on one point the last listed wins.
std::optional<Mount_t> FindMount(const std::string& mountInfo, const std::string& path);

// Whether block device major:minor is removable, optical or an SD card, looked up under sysRoot
// ("/sys").
// A device sysfs does not know (0:n of virtual file systems) is not.
bool IsRemovableDevice(const std::string& sysRoot, std::uint32_t major, std::uint32_t minor);

// A medium that is out: the path lies below a folder removable media are mounted in (/media,
// /run/media, /mnt) and no mount below that folder holds it (mountPoint is the one that does).
// The medium's root is the path's first folder that does not exist (the label folder of a
// pulled stick, or the maps' folder on an empty drive's mount point). Nothing when the path
// exists or lies elsewhere.
std::optional<std::string> AbsentMediumRoot(const std::string& mountPoint, const std::string& path,
                                            const std::function<bool(const std::string&)>& exists);

// The drive of a host file, from /proc/self/mountinfo and /sys; a file of a medium that is out
// (AbsentMediumRoot) is on a removable drive of that root.
Drive_t LocateDrive(const std::string& path);

// Replaces how media find their drive (tests fake removable drives); null restores LocateDrive.
// Returns the previous locator.
using DriveLocator_t = std::function<Drive_t(const std::string& path)>;
DriveLocator_t SetDriveLocator(DriveLocator_t locator);

// Time as the resolver sees it.
class MediaClock_t {
public:
    virtual ~MediaClock_t() = default;
    virtual std::uint64_t NowMs() = 0;
    // Waits milliseconds, or less once terminate (when given) is set.
    virtual void Sleep(std::uint32_t milliseconds, const thr::Event_t* terminate) = 0;
};
MediaClock_t& SystemMediaClock();

class MediaResolver_t {
public:
    // After a prompt answered OK, failures within this time only wait kRetryDelayMs and retry.
    static constexpr std::uint64_t kQuietMs = 20000;
    static constexpr std::uint32_t kRetryDelayMs = 30;

    // Without a prompter, or with an empty prompt text, every failure is final. The drive is
    // located here, while the file is still there: once a medium is pulled its mount may be gone
    // too.
    MediaResolver_t(const std::string& path, const std::string& promptText, MediaPrompterIntf_t* prompter,
                    const thr::Event_t* terminate, MediaClock_t* clock = nullptr);

    // Runs attempt until it returns. A failure of the medium is attempt throwing
    // pal::SystemError_t: on a fixed drive, without a prompter or when the prompter cannot ask
    // from this thread, that throws dsk::FileNotFound_t with the path; on a removable drive the
    // prompter is asked (or, just after it was answered, a short wait) and attempt runs again.
    // Throws glo::Terminate_t once the terminate event is set (or, at a failure, the prompter
    // says the thread was stopped), dsk::MediaUnavailable_t when the user refuses, and lets
    // everything else attempt throws pass.
    void Run(const std::function<void()>& attempt);

    const Drive_t& GetDrive() const noexcept { return drive_; }

private:
    void CheckTerminate() const;
    void OnFailure();

    std::string path_;
    std::string promptText_;
    MediaPrompterIntf_t* prompter_;
    const thr::Event_t* terminate_;
    MediaClock_t* clock_;
    Drive_t drive_;
    bool quiet_ = false;
    std::uint64_t answeredAt_ = 0;
};

} // namespace dsk

#endif
