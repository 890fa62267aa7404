#ifndef APP_SHELLTESTSUPPORT_H
#define APP_SHELLTESTSUPPORT_H
// APP_ShellTestSupport.h - small user databases and files for the shell's tests.

#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <dirent.h>
#include <string>
#include <vector>

namespace apptest {

inline udb::Waypoint_t WaypointAtDegrees(double lat, double lon)
{
    udb::Waypoint_t w;
    w.position.SetLatitudeDegrees(lat);
    w.position.SetLongitudeDegrees(lon);
    return w;
}

inline udb::Track_t TrackOf(int points, double lat0, double lon0)
{
    std::vector<udb::Trackpoint_t> list;
    for (int i = 0; i < points; ++i) {
        geo::Position_t p;
        p.SetLatitudeDegrees(lat0 + i * 1e-4);
        p.SetLongitudeDegrees(lon0 + i * 1e-4);
        list.emplace_back(p, glo::Time_t::FromSeconds(1700000000 + i));
    }
    udb::Track_t t;
    t.AssignPoints(std::move(list));
    return t;
}

// A route of the database's waypoints from to to, a straight leg between them.
inline udb::RouteId_t InsertStraightRoute(udb::Database_t& db, const std::string& name, const std::string& from,
                                          const std::string& to)
{
    udb::Route_t route;
    route.points.emplace_back(udb::WaypointId_t(from), udb::Path_t(udb::WaypointId_t(from), udb::WaypointId_t(to), db));
    route.points.emplace_back(udb::WaypointId_t(to), udb::Path_t());
    route.UpdateBox();
    udb::RouteId_t key{udb::Name_t(name)};
    db.InsertRoute(key, route);
    return key;
}

// A database with n waypoints "W0".. and one track of 50 points per name in tracks.
inline void FillDatabase(udb::Database_t& db, int waypoints, const std::vector<std::string>& tracks = {})
{
    for (int i = 0; i < waypoints; ++i)
        db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("W" + std::to_string(i))), WaypointAtDegrees(47.1 + i * 1e-3, 9.5));
    for (const std::string& name : tracks) db.InsertTrack(udb::TrackId_t(name), TrackOf(50, 47.1, 9.5));
    db.EndTransaction();
}

inline std::string DatabaseBytes(int waypoints, const std::vector<std::string>& tracks = {})
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    FillDatabase(db, waypoints, tracks);
    return udb::WriteDatabaseStream(db, udb::FileHeader());
}

// Names in a folder starting with prefix.
inline std::vector<std::string> FilesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind(prefix, 0) == 0) found.push_back(e->d_name);
        ::closedir(d);
    }
    return found;
}

} // namespace apptest

#endif
