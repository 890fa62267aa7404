#ifndef APP_GUIDETESTROUTES_H
#define APP_GUIDETESTROUTES_H
// Small routes for the guidance display tests: points 0.002 degrees of latitude apart (about
// 222 m) going north, via points and generated points with their route texts and leg times.

#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

#include <string>
#include <vector>

namespace guidetest {

struct Point_t {
    std::string name;
    bool generated;
    std::string text;  // the route text of a generated point
    double legTime;    // seconds of the leg that starts here
    bool straight = false;
};

// Inserts the points' records into db and returns the route through them; each point's leg
// runs to the next one (the last has none).
inline udb::Route_t MakeRoute(udb::Database_t& db, const std::vector<Point_t>& points, double startLatitude = 47.1)
{
    udb::Route_t route;
    std::vector<geo::Position_t> places;
    std::vector<udb::WaypointId_t> keys;
    for (std::size_t i = 0; i < points.size(); ++i) {
        geo::Position_t p;
        p.SetLatitudeDegrees(startLatitude + 0.002 * static_cast<double>(i));
        p.SetLongitudeDegrees(9.52);
        places.push_back(p);
        udb::WaypointId_t key{udb::Name_t(points[i].name)};
        if (points[i].generated) key.refBytes[0] = 31;
        udb::Waypoint_t record;
        record.position = p;
        record.ete = points[i].legTime;
        record.roadName = points[i].text;
        db.InsertWaypoint(key, record);
        keys.push_back(key);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        udb::Path_t leg;
        if (i + 1 < points.size()) {
            leg.type = points[i].straight ? udb::Path_t::kStraight : udb::Path_t::kCalculated;
            leg.points = {places[i], places[i + 1]};
            leg.box = udb::BoxOfPoints(leg.points);
        }
        route.points.emplace_back(keys[i], leg);
    }
    route.UpdateBox();
    return route;
}

// A via start, three generated points (the second without a text) and a via destination.
inline std::vector<Point_t> CalculatedRoute()
{
    return {{"Schaan", false, "", 12}, {"n1", true, "Turn right onto Landstrasse", 30}, {"n2", true, "", 20},
            {"n3", true, "Keep left at Kreuzung", 15}, {"Vaduz", false, "", 0}};
}

// Three via points joined by straight legs.
inline std::vector<Point_t> StraightRoute()
{
    return {{"Balzers", false, "", 0, true}, {"Triesen", false, "", 0, true}, {"Vaduz", false, "", 0, true}};
}

} // namespace guidetest

#endif
