// Fuzz target: the card's user-data file reader. The input is read as each of the four files
// (its kind byte is what the reader dispatches on) into a database that already holds a user and
// a map waypoint, so that the route-point merge rules run; a failure must leave the database as
// it was. What a read added is sent again and received into an empty database: the routes and
// the track points must all come back.
#include "glo/GLO_Exception.h"
#include "transfertool/adm/ADM_File.h"
#include "transfertool/adm/ADM_MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

std::size_t TrackPoints(const udb::Database_t& db)
{
    std::size_t n = 0;
    for (const auto& [key, track] : db.GetTracks()) n += track.PointCount();
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    udb::Database_t db(udb::Name_t("FUZZ"), 15);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("A")), udb::Waypoint_t());
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("B"), udb::WaypointId_t::kMapPoint), udb::Waypoint_t());
    db.EndTransaction();
    adm::FileReader_t reader(db);
    thr::Progress_t progress;
    adm::MemoryFile_t file("USERDATA", std::vector<std::uint8_t>(data, data + size));
    file.Open();
    const std::size_t waypoints = db.GetWaypoints().size();
    try {
        adm::ReadFile(reader, file, progress);
    } catch (const glo::Exception_t&) {
        if (db.GetWaypoints().size() != waypoints || !db.GetRoutes().empty() || !db.GetTracks().empty()) __builtin_trap();
        return 0;
    }
    udb::Database_t back(udb::Name_t("FUZZ"), 15);
    {
        adm::FileReader_t again(back);
        const adm::FileWriter_t writer(db);
        for (auto write : {&adm::FileWriter_t::WriteProximityWaypoints, &adm::FileWriter_t::WriteWaypoints,
                           &adm::FileWriter_t::WriteRoutes, &adm::FileWriter_t::WriteTracks}) {
            adm::MemoryFile_t sent("USERDATA");
            (writer.*write)(sent, progress);
            adm::ReadFile(again, sent, progress);
        }
    }
    if (back.GetRoutes().size() != db.GetRoutes().size() || back.GetTracks().size() != db.GetTracks().size() ||
        TrackPoints(back) != TrackPoints(db))
        __builtin_trap();
    return 0;
}
