#ifndef VDX_DCPXFERTHREAD_H
#define VDX_DCPXFERTHREAD_H
// VDX_DcpXferThread.h - the work of one transfer with the card in the data-card programmer. A
// send writes the device map image of the chosen maps straight onto the card (erase, write,
// verify) and the user's waypoints, routes and tracks as ADM files into the image's "USERDATA"
// partition; a receive reads the card's maps and ADM files back into a database.
//
// It runs on a worker while the transfer dialog is up, reports through the phased progress,
// asks and tells through the callbacks, and leaves its outcome in the outcome record; it touches
// no window.
#include "VDX_IndexBuilder.h"
#include "transfertool/usb/USB_DataCard.h"
#include "udb/UDB_Database.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace thr { class Event_t; }

namespace vdx {

// Transfer kinds: 0 maps, 1 waypoints (and proximity waypoints), 3 routes, 4 tracks.
struct DcpRequest_t {
    std::string devicePath;
    udb::Database_t* database = nullptr;  // send: the data; receive: what is received
    int direction = 0;                    // 0 send, 1 receive
    std::string imagePath;                // a temporary file the card's image is made in
    MapChoice_t maps;
    std::set<int> kinds;
};

struct DcpOutcome_t {
    std::mutex mutex;  // guards what follows
    bool done = false;
    bool cancelled = false;
    std::string message;               // why the run ended early
    std::uint64_t imageBytes = 0;      // of the image written
    std::size_t maps = 0;              // in it
    std::vector<std::string> mapFiles; // a receive: the map files of the card's image
};

struct DcpUi_t {
    // A string of the language file with its placeholders filled.
    std::function<std::string(std::uint32_t, const std::vector<std::string>&)> text;
    // A question: true for Yes.
    std::function<bool(const std::string&)> ask;
    // A message the run goes on after.
    std::function<void(const std::string&)> tell;
    // The free bytes of the folder's file system.
    std::function<std::uint64_t(const std::string&)> freeSpace;
};

// Runs the transfer; the terminate event is the cancel. Throws nothing.
void RunDcpTransfer(const DcpRequest_t& request, usb::Progress_t& progress, DcpOutcome_t& outcome,
                    const thr::Event_t& terminate, const DcpUi_t& ui);


// The time left of a phase that took elapsedMs for percent per cent at the same speed:
// "4:30", "1:15:00", "0:05".
std::string FormatTimeRemaining(std::uint32_t elapsedMs, std::uint32_t percent);

} // namespace vdx

#endif
