#ifndef TOOLS_PPCSIM_HANDHELD_H
#define TOOLS_PPCSIM_HANDHELD_H
// PPCSIM_Handheld.h - a Pocket PC handheld simulated in the process, the far end of the remote
// interface: its library version (100, 110 or another), storage locations, waypoints, category
// names and tracks, the map image written to it, and faults to inject (a missing library or
// function, a failing function, refusals, a track handle of 255, no answer at all).

#include "transfertool/ppc/PPC_Remote.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ppcsim {

struct Track_t {
    std::array<std::uint8_t, 60> header{};
    std::vector<std::array<std::uint8_t, 24>> points;
};

struct Handheld_t {
    std::uint32_t version = 110;
    std::string unitName = "Pelto Navigator";
    bool attached = true;
    std::vector<std::vector<std::uint8_t>> storage;  // raw storage records of the version's size
    std::vector<std::vector<std::uint8_t>> waypoints;
    std::array<std::uint8_t, 272> categories{};
    std::vector<Track_t> tracks;
    std::vector<std::uint8_t> mapSet;       // what "GetLocationDVH" answers
    std::map<std::u16string, std::uint32_t> faults;  // function -> the error it fails with
    int refuseWaypointFrom = -1;            // PutWaypoint calls from this one on are refused
    bool refusePoints = false;              // PutTrackPoints answers 0
    std::uint32_t trackHandle = 7;          // what PutTrack answers (255: refused)

    // What the desktop did.
    std::vector<std::uint8_t> written;       // bytes of the map image stream
    std::vector<std::uint8_t> openRequest;   // the request that opened it
    bool released = false;
    int connections = 0;                     // open now
    std::vector<std::string> calls;          // function names, in order
    std::map<std::uint32_t, std::size_t> trackPointsSent;  // handle -> points

    void AddLocation(std::uint8_t kind, std::uint32_t freeBytes, std::uint32_t presentBytes, const std::string& name,
                     const std::u16string& path = u"");
    std::mutex mutex;
};

// A remote over the handheld; each is one connection.
std::unique_ptr<ppc::Remote_t> MakeRemote(std::shared_ptr<Handheld_t> handheld);
// Installs a factory of remotes over the handheld for every connection from now on.
void Attach(std::shared_ptr<Handheld_t> handheld);

} // namespace ppcsim

#endif
