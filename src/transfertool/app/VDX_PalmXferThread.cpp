/*
 * Runs one send to the Palm desktop on the calling worker thread. RunPalmSend sets up the staging
 * names, hands over to Send for the space checks, the build and the queueing, and turns whatever
 * Send throws into the outcome in the work record. Cancelling travels as an exception, so the
 * staged files go on each way out. The outcome fields are written under the work's mutex, the
 * inputs are read without it.
 */
#include "VDX_PalmXferThread.h"

#include "APP_Text.h"
#include "VDX_MapBuilder.h"
#include "glo/GLO_Exception.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"
#include "transfertool/plm/PLM_ImgToPdb.h"
#include "transfertool/plm/PLM_Libraries.h"

#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace vdx {

namespace {

constexpr std::uint64_t kPlentyOfSpace = 4ull << 30;

class Cancelled_t {};

// Removes what a send leaves in the staging folder, also after a run cut short.
class StagedNames_t {
public:
    // Only builds the two names, so the folder must already end in a slash; no file is touched
    // before the destructor.
    explicit StagedNames_t(const std::string& folder) : pdb(folder + "VMAPSUPP.PDB"), img(folder + "VMAPSUPP.IMG") {}
    ~StagedNames_t()
    {
        ::unlink(pdb.c_str());
        ::unlink(img.c_str());
    }
    StagedNames_t(const StagedNames_t&) = delete;
    StagedNames_t& operator=(const StagedNames_t&) = delete;
    const std::string pdb, img;
};

std::string WithSlash(std::string folder)
{
    // An empty folder stays empty, since a slash added to it would name the root directory.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The build's progress handed on; what the receiver throws (a dialog that is closing) stays here.
class PalmBuildProgress_t : public thr::Progress_t {
public:
    explicit PalmBuildProgress_t(const PalmStepProgress_t& step) : step_(step) {}

protected:
    void OnChange() override
    {
        // An empty std::function throws when called, hence the test before the call.
        if (!step_) return;
        try {
            step_(GetDone(), GetTotal());
        } catch (...) {
        }
    }

private:
    const PalmStepProgress_t& step_;
};

void Send(PalmWork_t& work, const std::function<void(PalmPhase_t)>& phase, const std::function<bool()>& cancelled,
          const FreeSpace_t& freeSpace, const StagedNames_t& staged, const thr::Event_t& terminate,
          const PalmStepProgress_t& step)
{
    const auto stop = [&] {
        if (cancelled()) throw Cancelled_t();
    };
    const std::string drive = FolderOf(work.imagePath);
    const std::uint64_t freeBytes = freeSpace(drive);
    const ImageSizes_t sizes = EstimateImageSizes(work.chosen);
    // Twice the estimate must be free before the build: with 300 MB free, an estimate of 150 MB
    // passes and one of 151 MB stops here.
    if (!EnoughSpaceForImage(freeBytes, sizes.withIndex, 2)) throw std::runtime_error(app::Text(5747, {drive}));
    stop();
    phase(kPalmIndex);
    PalmBuildProgress_t building(step);
    const MapImage_t built = BuildMapImage(work.chosen, work.imagePath, terminate, nullptr, building, 0, [&] {
        stop();
        phase(kPalmImage);
    });
    // The real size is checked against the free bytes read before the build, so the image now on
    // the disk is not counted twice.
    if (!EnoughSpaceForImage(freeBytes, built.bytes, 1)) throw std::runtime_error(app::Text(5747, {drive}));
    stop();
    phase(kPalmQueue);
    if (work.location != work.handheldLocation) {
        const std::uint32_t user = plm::GetHotSyncUserId(work.user);
        const std::uint32_t location = plm::FindInstallLocation(user, work.location);
        if (::rename(work.imagePath.c_str(), staged.img.c_str()) != 0)
            throw glo::FileError_t(__FILE__, __LINE__, staged.img);
        plm::InstallToLocation(user, location, staged.img);
    } else {
        plm::ImageToPdb(work.imagePath, staged.pdb);
        plm::InstallToHandheld(work.user, staged.pdb);
    }
    // Reached only when the install calls have returned without throwing, so done means queued.
    std::lock_guard<std::mutex> hold(work.mutex);
    work.done = true;
    work.maps = built.maps;
    work.bytes = built.bytes;
}

} // namespace

bool EnoughSpaceForImage(std::uint64_t freeBytes, std::uint64_t imageBytes, std::uint64_t factor)
{
    if (freeBytes >= kPlentyOfSpace) return true;
    // Dividing keeps factor times image from overflowing and is still exact: 7 bytes free with
    // factor 2 admit 3 bytes, not 4. Factor 0 asks for no space and avoids a division by zero.
    return factor == 0 || imageBytes <= freeBytes / factor;
}

void RunPalmSend(PalmWork_t& work, const std::function<void(PalmPhase_t)>& phase, const std::function<bool()>& cancelled,
                 const FreeSpace_t& freeSpace, const thr::Event_t* terminate, const PalmStepProgress_t& step)
{
    std::string failure;
    try {
        const StagedNames_t staged(WithSlash(work.stagingFolder));
        phase(kPalmStarting);
        const thr::Event_t never(true, false);  // without an event a cancel takes effect between the steps
        Send(work, phase, cancelled, freeSpace, staged, terminate ? *terminate : never, step);
        phase(kPalmDone);
        return;
    } catch (const Cancelled_t&) {
        // Failure stays empty here and for Terminate_t below, which is how the caller tells a
        // cancel from an error.
        return;
    } catch (const glo::Terminate_t&) {
        return;
    } catch (const std::exception& e) {
        failure = app::FailureText(e);  // the desktop, an install location gone, the maps, the space
    }
    std::lock_guard<std::mutex> hold(work.mutex);
    work.failure = failure;
}

} // namespace vdx
