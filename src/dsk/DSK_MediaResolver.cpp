/*
 * Decides whether a failed access to a host file is final or worth another try after asking the
 * user for the medium. The constructor finds the drive once, through a replaceable locator or
 * LocateDrive, which combines the mount table, sysfs flags and a search for missing folders. Run
 * then repeats the caller's attempt, and OnFailure either prompts, waits briefly or throws. The
 * locator is shared by the process under a mutex; the resolver's own quiet-period state has no
 * lock.
 */
#include "dsk/DSK_MediaResolver.h"

#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "pal/PAL_Error.h"
#include "thr/THR_Event.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace dsk {

namespace {

namespace fs = std::filesystem;

// Mount points in mountinfo escape blanks, newlines and backslashes as \ooo.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash; a shorter or non-octal sequence is copied
        // unchanged. "\040" becomes a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8) & 0xFF);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool Holds(const std::string& mountPoint, const std::string& path)
{
    if (mountPoint.empty() || mountPoint[0] != '/') return false;
    // The root needs its own case: the test below would look for a second "/" at path[1].
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
    // A match must end at a folder boundary, so "/media/usb" holds "/media/usb/a" but not
    // "/media/usb2/a".
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

bool ParseDevice(const std::string& field, std::uint32_t* major, std::uint32_t* minor)
{
    const std::size_t colon = field.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= field.size()) return false;
    const std::string a = field.substr(0, colon);
    const std::string b = field.substr(colon + 1);
    // Nine digits at most keep the value within 32 bits, and digits alone keep std::stoul from
    // throwing.
    if (a.size() > 9 || b.size() > 9 || a.find_first_not_of("0123456789") != std::string::npos ||
        b.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *major = static_cast<std::uint32_t>(std::stoul(a));
    *minor = static_cast<std::uint32_t>(std::stoul(b));
    return true;
}

// A file that cannot be opened gives an empty line, so a missing sysfs attribute simply matches
// nothing.
std::string FirstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

// Guards g_locator, which any thread may replace while another constructs a resolver.
std::mutex g_locatorMutex;
DriveLocator_t g_locator;

class SystemClock_t : public MediaClock_t {
public:
    std::uint64_t NowMs() override
    {
        // The steady clock does not jump when the system time is set, so the quiet period keeps
        // its length.
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void Sleep(std::uint32_t milliseconds, const thr::Event_t* terminate) override
    {
        if (terminate)
            terminate->Wait(milliseconds);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

} // namespace

std::optional<Mount_t> FindMount(const std::string& mountInfo, const std::string& path)
{
    std::optional<Mount_t> best;
    std::istringstream lines(mountInfo);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        while (fields.size() < 5 && words >> word) fields.push_back(word);
        // Field 2 is major:minor and field 4 the mount point; a line too short for both is
        // skipped.
        if (fields.size() < 5) continue;
        Mount_t mount;
        if (!ParseDevice(fields[2], &mount.major, &mount.minor)) continue;
        mount.mountPoint = Unescape(fields[4]);
        if (!Holds(mount.mountPoint, path)) continue;
        // ">=" rather than ">" lets a later mount on the same point replace the earlier one, which
        // it covers.
        if (!best || mount.mountPoint.size() >= best->mountPoint.size()) best = mount;
    }
    return best;
}

bool IsRemovableDevice(const std::string& sysRoot, std::uint32_t major, std::uint32_t minor)
{
    std::error_code error;
    // The entry is a link, and resolving it gives the device's real folder, whose name and parent
    // are needed below. For a partition such as sdb1 the parent is sdb.
    fs::path device = fs::canonical(fs::path(sysRoot) / "dev" / "block" /
                                        (std::to_string(major) + ":" + std::to_string(minor)),
                                    error);
    if (error) return false;
    // A partition sits in the folder of its whole disk, which carries the flags.
    if (fs::exists(device / "partition", error)) device = device.parent_path();
    const std::string name = device.filename().string();
    if (name.compare(0, 2, "sr") == 0) return true;
    // Card slots do not call their cards removable; the card's kind tells SD cards from eMMC.
    if (name.compare(0, 6, "mmcblk") == 0 && FirstLine(device / "device" / "type") == "SD") return true;
    return FirstLine(device / "removable") == "1";
}

std::optional<std::string> AbsentMediumRoot(const std::string& mountPoint, const std::string& path,
                                            const std::function<bool(const std::string&)>& exists)
{
    static const std::string kMediaFolders[] = {"/media/", "/run/media/", "/mnt/"};
    for (const std::string& folder : kMediaFolders) {
        if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size()) continue;
        // A mount below the folder holds the path: the medium is in.
        if (mountPoint.compare(0, folder.size(), folder) == 0) return std::nullopt;
        // Tests ever longer prefixes. For "/media/ann/STICK/a.img" with only "/media/ann" present,
        // "/media/ann/STICK" is returned. The last round, with end at npos, tests the whole path.
        for (std::size_t end = path.find('/', folder.size());; end = path.find('/', end + 1)) {
            const std::string prefix = path.substr(0, end);
            if (!exists(prefix)) return prefix;
            if (end == std::string::npos) return std::nullopt;
        }
    }
    return std::nullopt;
}

Drive_t LocateDrive(const std::string& path)
{
    std::error_code error;
    fs::path full = fs::canonical(path, error);
    // A missing file cannot be resolved through its links, but its cleaned-up absolute path still
    // serves to look for an absent medium.
    if (error) full = fs::absolute(path, error).lexically_normal();
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    Drive_t drive;
    drive.rootPath = "/";
    if (const std::optional<Mount_t> mount = FindMount(text.str(), full.string())) {
        drive.rootPath = mount->mountPoint;
        drive.removable = IsRemovableDevice("/sys", mount->major, mount->minor);
    }
    // Once a stick is unmounted, its path falls to the mount above, often "/" on a fixed disk; the
    // missing folder is then the only sign of the medium.
    if (!drive.removable) {
        const auto exists = [](const std::string& p) {
            std::error_code ignored;
            return fs::exists(p, ignored);
        };
        if (const std::optional<std::string> root = AbsentMediumRoot(drive.rootPath, full.string(), exists))
            drive = Drive_t{*root, true};
    }
    return drive;
}

DriveLocator_t SetDriveLocator(DriveLocator_t locator)
{
    std::lock_guard<std::mutex> lock(g_locatorMutex);
    DriveLocator_t previous = std::move(g_locator);
    g_locator = std::move(locator);
    return previous;
}

MediaClock_t& SystemMediaClock()
{
    static SystemClock_t clock;
    return clock;
}

MediaResolver_t::MediaResolver_t(const std::string& path, const std::string& promptText,
                                 MediaPrompterIntf_t* prompter, const thr::Event_t* terminate, MediaClock_t* clock)
    : path_(path), promptText_(promptText), prompter_(prompter), terminate_(terminate),
      clock_(clock ? clock : &SystemMediaClock())
{
    // Dropping the prompter here leaves Run one pointer to test. The drive is then not looked up,
    // and GetDrive returns an empty root that is not removable.
    if (promptText_.empty()) prompter_ = nullptr;
    if (!prompter_) return;
    DriveLocator_t locator;
    {
        // Copied under the lock but called outside it, so a slow lookup blocks no other thread and
        // a locator may itself call SetDriveLocator.
        std::lock_guard<std::mutex> lock(g_locatorMutex);
        locator = g_locator;
    }
    drive_ = locator ? locator(path_) : LocateDrive(path_);
}

void MediaResolver_t::CheckTerminate() const
{
    // A wait of 0 ms only polls the event.
    if (terminate_ && terminate_->Wait(0)) throw glo::Terminate_t(__FILE__, __LINE__);
}

// The attempt may run many times, so it must be able to start over after failing halfway, for
// instance by seeking again.
void MediaResolver_t::Run(const std::function<void()>& attempt)
{
    for (;;) {
        CheckTerminate();
        try {
            attempt();
            // A success ends the quiet period: the next failure prompts at once, even within 20
            // seconds of the last answer.
            quiet_ = false;
            return;
        } catch (const pal::SystemError_t&) {
            if (!prompter_ || !drive_.removable || !prompter_->CanPrompt()) throw FileNotFound_t(__FILE__, __LINE__, path_);
        }
        OnFailure();
    }
}

// Run calls this only with a prompter set and a removable drive, so prompter_ is not tested here.
void MediaResolver_t::OnFailure()
{
    // The image may have been opened without its worker's terminate event.
    if (prompter_->Stopped()) throw glo::Terminate_t(__FILE__, __LINE__);
    // Gives a medium just put in time to become ready. With an answer at 0 s, a failure at 5 s
    // sleeps 30 ms and returns for a retry, while one at 20 s asks again.
    if (quiet_ && clock_->NowMs() - answeredAt_ < kQuietMs) {
        clock_->Sleep(kRetryDelayMs, terminate_);
        return;
    }
    // Cleared before asking, so a prompt that throws or is refused leaves no quiet period behind.
    quiet_ = false;
    if (prompter_->Prompt(promptText_, drive_.rootPath) == kPromptCancel)
        throw MediaUnavailable_t(__FILE__, __LINE__, drive_.rootPath);
    quiet_ = true;
    // Taken after the prompt returns, so the time the user spent on it does not count.
    answeredAt_ = clock_->NowMs();
}

} // namespace dsk
