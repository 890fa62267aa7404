#ifndef VDX_PPCXFERTHREAD_H
#define VDX_PPCXFERTHREAD_H
// VDX_PpcXferThread.h - the work of one transfer with a Pocket PC handheld: in the send direction
// the device map image written to the chosen storage location, then the user's waypoints with the
// category names and the tracks; in the receive direction the location's map list, the waypoints
// with the category names and the tracks into the database.
//
// It runs on a worker while the transfer dialog is up, reports through the phased progress, and
// leaves its outcome (done, or the message that ended it) in the outcome record; it touches no
// window.

#include "VDX_IndexBuilder.h"
#include "ioa/IOA_Phase.h"
#include "transfertool/ppc/PPC_Device.h"
#include "udb/UDB_Database.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vdx {

// Transfer kinds: 0 maps, 1 waypoints, 3 routes (never moved), 4 tracks.
struct PpcRequest_t {
    udb::Database_t* database = nullptr;  // send: the data; receive: what is received
    std::set<std::uint32_t> kinds;
    int direction = 0;                    // 0 send, 1 receive
    std::string imagePath;                // the image is built into it
    MapChoice_t maps;
    std::optional<ppc::PeltoStorageLocation_t> location;
};

struct PpcOutcome_t {
    std::mutex mutex;  // guards what follows
    bool done = false;
    std::string message;      // why the run ended early ("" after a cancel)
    std::string deviceName;
    std::size_t waypointsSent = 0;
    std::size_t tracksSent = 0;
    std::uint64_t imageBytes = 0;  // of the image written
    std::size_t maps = 0;           // in it
    std::size_t refused = 0;        // waypoints, tracks and point chunks the handheld did not take
};

using PpcFreeSpace_t = std::function<std::uint64_t(const std::string& path)>;

// Runs the transfer; cancelled() is asked at every cancel check. Throws nothing.
void RunPpcTransfer(const PpcRequest_t& request, ioa::Progress_t& progress, PpcOutcome_t& outcome,
                    const std::function<bool()>& cancelled, const PpcFreeSpace_t& freeSpace);

} // namespace vdx

#endif
