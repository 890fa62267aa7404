// Writes the seed corpora of the user-data fuzz targets: make_udb_seeds <corpus folder>
// (udb_stream/ and udb_clipboard/ below it): small databases in the three versions, the old
// header-less form, and the three clipboard items.

#include "udb/UDB_Clipboard.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <fstream>
#include <string>

namespace {

// Builds one small database in memory and writes it out through the stream writers and the
// clipboard copiers, so that each fuzz target starts from input its reader accepts. main fills the
// database once and derives the seeds from it, except for the header-less one, whose bytes are
// spelled out. Put creates no folders, so both corpus folders must exist beforehand.
void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

void Fill(udb::Database_t& db)
{
    using namespace udb;
    const WaypointId_t a(Name_t("A")), b(Name_t("B"), WaypointId_t::kMapPoint);
    Waypoint_t w;
    w.position = geo::Position_t(1000, 2000, 5.0);
    w.proximity.Assign(10.0);
    db.InsertWaypoint(a, w);
    w.position = geo::Position_t(3000, 4000);
    db.InsertWaypoint(b, w);
    Route_t route;
    route.AppendWaypoint(a, Path_t());
    route.AppendWaypoint(b, Path_t(a, b, db));
    RouteId_t key(Name_t("R"));
    db.InsertRoute(key, route);
    Track_t track;
    // Position and time both follow i, so the 120 points are distinct and their times rise from 0
    // to 119 seconds.
    for (int i = 0; i < 120; ++i) track.AppendPoint(Trackpoint_t(geo::Position_t(i, i), glo::Time_t::FromSeconds(i)));
    db.InsertTrack(TrackId_t("T"), track);
    // Comes after InsertRoute and takes the same key, so the active route refers to a route the
    // database holds.
    db.SetActiveRoute(ActiveRoute_t{key, 1});
    Map_t map(1, 2, "M");
    map.values = {5};
    db.InsertMap(map);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string root = argv[1];
    udb::Database_t db(udb::Name_t("WPT"), 6);
    Fill(db);
    Put(root + "/udb_stream/current", udb::WriteDatabaseStream(db, udb::FileHeader()));
    Put(root + "/udb_stream/previous", udb::WriteDatabaseStream(db, udb::FileHeaderPrevious()));
    Put(root + "/udb_stream/oldest", udb::WriteDatabaseStream(db, udb::FileHeaderOldest()));
    // The header-less form: an old map-set record only.
    Put(root + "/udb_stream/headerless", std::string("V\x05\x00Set\x00\x01", 8));
    // Taking the first track without a test relies on Fill having inserted one.
    const auto& track = db.GetTracks().begin()->second;
    const udb::WaypointList_t list(db.GetWaypoints().begin(), db.GetWaypoints().end());
    // The byte in front is the selector the clipboard target takes modulo 3: 0 database, 1 track,
    // 2 waypoint list. It is built with a count because a plain "\0" literal would convert to an
    // empty string.
    Put(root + "/udb_clipboard/database", std::string(1, '\0') + udb::CopyDatabaseToClipboard(db)[0].bytes);
    Put(root + "/udb_clipboard/track", std::string(1, '\1') + udb::CopyTrackToClipboard(track)[1].bytes);
    Put(root + "/udb_clipboard/waypoints", std::string(1, '\2') + udb::CopyWaypointsToClipboard(list)[0].bytes);
    return 0;
}
