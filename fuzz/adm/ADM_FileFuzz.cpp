// Fuzz target: the card's user-data file reader. The input is read as each of the four files
// (its kind byte is what the reader dispatches on) into a database that already holds a user and
// a map waypoint, so that the route-point merge rules run; a failure must leave the database as
// it was.
#include "glo/GLO_Exception.h"
#include "transfertool/adm/ADM_File.h"
#include "transfertool/adm/ADM_MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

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
    }
    return 0;
}
