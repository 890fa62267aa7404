#ifndef VDX_PALMXFERTHREAD_H
#define VDX_PALMXFERTHREAD_H
// VDX_PalmXferThread.h - the work of one send to a Palm handheld: the device map image of the
// chosen maps built into the image file the target prepared, then handed to the Palm desktop,
// wrapped as the Palm database "VMAPSUPP.PDB" for the handheld's own memory or as
// "VMAPSUPP.IMG" for another install location; the handheld takes it at its next HotSync.
//
// The work runs on a worker while the transfer dialog is up, and inside the Libraries_t scope
// the target holds; it touches no window: it reports its phases through a callback and leaves
// its outcome in the work record.

#include "VDX_IndexBuilder.h"
#include "thr/THR_Event.h"
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vdx {

enum PalmPhase_t : std::uint32_t { kPalmStarting = 0, kPalmIndex = 1, kPalmImage = 2, kPalmQueue = 3, kPalmDone = 4 };

struct PalmWork_t {
    MapChoice_t chosen;  // the maps to send
    std::string imagePath;  // made empty by the target; the image is built into it
    std::string user;       // the HotSync user
    std::string location;   // the install location; handheldLocation for the handheld's memory
    std::string handheldLocation;
    std::string stagingFolder;  // where VMAPSUPP.PDB and VMAPSUPP.IMG are made (private, 0700)

    std::mutex mutex;  // guards what follows
    bool done = false;
    std::size_t maps = 0;
    std::uint64_t bytes = 0;  // of the image
    std::string failure;      // why nothing was queued ("" after a cancel)
};

// Free bytes for the user on the file system that holds a path.
using FreeSpace_t = std::function<std::uint64_t(const std::string& path)>;

// The space rule of the send: room enough when at least 4 GiB are free, or at least factor times
// the image's bytes.
bool EnoughSpaceForImage(std::uint64_t freeBytes, std::uint64_t imageBytes, std::uint64_t factor);

// How far the step under way is (done of total), as it changes.
using PalmStepProgress_t = std::function<void(std::uint32_t done, std::uint32_t total)>;

// Runs the send; cancelled() is asked between the steps, and a set terminate event (when given)
// also stops the index and image build inside. Throws nothing: the outcome is in work.
void RunPalmSend(PalmWork_t& work, const std::function<void(PalmPhase_t)>& phase, const std::function<bool()>& cancelled,
                 const FreeSpace_t& freeSpace, const thr::Event_t* terminate = nullptr, const PalmStepProgress_t& step = {});

} // namespace vdx

#endif
