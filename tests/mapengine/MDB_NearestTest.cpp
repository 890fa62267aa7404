// Nearest features: point in polygon, areas at a position, nearest segments and lines, map
// matching, nearest points and the narrowing of the query rectangle.

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The exact quotient is 11930464.71; the constant drops the fraction, so multiples up to 180 still
// fit a signed 32-bit value. 170 degrees gives 2028178880, below the limit of 2147483647.
constexpr std::int32_t kNearestDeg = 11930464;  // one degree in semicircles, 2^31 / 180

MDB_position_type P(std::int32_t lat, std::int32_t lon) { return {lat, lon}; }

TEST(PointInPolygon, InsideOutsideAndAcrossTheMeridian)
{
    // Corners are latitude first, then longitude, and the last corner joins back to the first
    // without being repeated. For the two edge rows: at latitude 0 no corner lies below the
    // position, so no edge counts and the result is 0; at latitude 100 both upright sides count,
    // one on each side of longitude 50, and the result is 1.
    const std::vector<MDB_position_type> square = {P(0, 0), P(0, 100), P(100, 100), P(100, 0)};
    struct Row_t { const char* label; MDB_position_type pos; int inside; };
    const Row_t rows[] = {
        {"inside", P(50, 50), 1},         {"east of it", P(50, 150), 0}, {"west of it", P(50, -1), 0},
        {"above", P(150, 50), 0},
        // An edge counts when one end lies below the position and the other does not.
        {"on the south edge", P(0, 50), 0}, {"on the north edge", P(100, 50), 1},
    };
    // The two numbers after the corners are the polygon's east and west limits, in that order.
    for (const auto& r : rows) EXPECT_EQ(r.inside, MDB_point_in_polygon(square, 100, 0, &r.pos)) << r.label;

    // A box from 170 degrees east to 170 degrees west, across the 180-degree meridian.
    const std::int32_t w = 170 * kNearestDeg, e = -170 * kNearestDeg;
    // The east limit (-170 degrees) is numerically smaller than the west limit (170 degrees),
    // which is what a shape across the meridian looks like in signed longitudes. A plain west <=
    // longitude <= east test would reject both inner positions below.
    const std::vector<MDB_position_type> wrap = {P(0, w), P(0, e), P(10 * kNearestDeg, e), P(10 * kNearestDeg, w)};
    // The cast comes before the addition, so this is the smallest longitude plus 1000. It lies
    // only 2001 units from the longitude of the next position, although the two have opposite
    // signs.
    const MDB_position_type justEast = P(5 * kNearestDeg, static_cast<std::int32_t>(0x80000000u) + 1000);
    const MDB_position_type justWest = P(5 * kNearestDeg, 0x7FFFFFFF - 1000);
    const MDB_position_type outside = P(5 * kNearestDeg, 0);
    EXPECT_EQ(1, MDB_point_in_polygon(wrap, e, w, &justEast));
    EXPECT_EQ(1, MDB_point_in_polygon(wrap, e, w, &justWest));
    EXPECT_EQ(0, MDB_point_in_polygon(wrap, e, w, &outside));
}

TEST(Heading8, EightDirections)
{
    struct Row_t { std::int32_t a, b; std::uint32_t h; };
    // The first number counts northwards and the second eastwards; the result is a binary angle
    // clockwise from north, 0x40000000 being a quarter turn. A diagonal needs the smaller part
    // doubled to exceed the larger: for (100, 50) the double is 100, not more, so the heading
    // stays north. In the last row the double of 0x40000000 is held at 0x7FFFFFFF, which again
    // only equals the larger part, so the heading is east and not north-east.
    const Row_t rows[] = {
        {100, 0, 0},           {-100, 0, 0x80000000u}, {0, 100, 0x40000000u},      {0, -100, 0xC0000000u},
        {100, 100, 0x20000000u}, {-100, 100, 0x60000000u}, {-100, -100, 0xA0000000u}, {100, -100, 0xE0000000u},
        {100, 50, 0},
        // The doubling saturates instead of overflowing.
        {INT32_MIN, 0x7FFFFFFF, 0x80000000u}, {0x40000000, 0x7FFFFFFF, 0x40000000u},
    };
    for (const auto& r : rows) EXPECT_EQ(r.h, MDB_heading8(r.a, r.b)) << r.a << "," << r.b;
}

TEST(NarrowQueryBox, SquareOfTheRadius)
{
    // Box fields stand in the order north, east, south, west; this one spans both poles and all
    // longitudes, so any narrowing shows.
    MDB_box_type world{0x40000000, 0x7FFFFFFF, -0x40000000, INT32_MIN};
    const MDB_position_type at = P(10 * kNearestDeg, 20 * kNearestDeg);
    MDB_box_type box = world;
    MDB_narrow_query_box(&box, &at, 0x7FFFFFFF, 0x40000000);
    EXPECT_EQ(world.north, box.north) << "a radius of a quarter of the earth changes nothing";
    box = world;
    // The third argument is the cosine of the latitude as a fraction of 0x7FFFFFFF, supplied by
    // the caller. Passing nearly 1 here, although the position is at 10 degrees, makes the
    // longitude half width equal the radius to within the rounding allowed below.
    MDB_narrow_query_box(&box, &at, 0x7FFFFFFF, 1000);
    EXPECT_EQ(at.lat + 1000, box.north);
    EXPECT_EQ(at.lat - 1000, box.south);
    EXPECT_NEAR(at.lon + 1000, box.east, 1);
    EXPECT_NEAR(at.lon - 1000, box.west, 1);
    // Half the cosine doubles the longitude half width.
    box = world;
    // 1000 divided by a cosine of one half gives 2000; the latitude limits do not depend on the
    // cosine.
    MDB_narrow_query_box(&box, &at, 0x40000000, 1000);
    EXPECT_NEAR(at.lon + 2000, box.east, 2);
}

MDB_line_type Line(std::vector<MDB_position_type> pts, bool direction)
{
    MDB_line_type l;
    // The flag makes the line one-way when true. The fixed subdivision, index and label below are
    // what the tests expect to find again in a match.
    l.direction = direction;
    l.shape.type = 6;
    l.shape.label = 42;
    l.shape.subdivision = 3;
    l.shape.index = 7;
    l.shape.points = std::move(pts);
    return l;
}

TEST(NearestSegment, SegmentProjectionSideAndCompass)
{
    // Segment 0 runs east along latitude 0 and segment 1 north along longitude 1000. From (500,
    // 1100) the foot on segment 1 is (500, 1000), 100 away, while segment 0 comes no nearer than
    // its end, about 510 away.
    const MDB_line_type line = Line({P(0, 0), P(0, 1000), P(1000, 1000)}, true);
    MDB_line_match_type m;
    const MDB_position_type pos = P(500, 1100);
    ASSERT_EQ(1, MDB_nearest_segment(&pos, 0x7FFFFFFF, nullptr, &line, &m));
    EXPECT_EQ(1, m.seg_index);
    EXPECT_NEAR(100, m.distance, 1);
    EXPECT_EQ(500, m.projection.lat);
    EXPECT_EQ(1000, m.projection.lon);
    EXPECT_EQ(2, m.compass) << "north";
    EXPECT_EQ(1, m.position);
    // The id packs the subdivision into the high 16 bits and the index into the low ones, here
    // 0x30007.
    EXPECT_EQ((3u << 16) | 7u, m.id);
    EXPECT_EQ(42, m.label);
    // This position lies before the start of segment 0, so its foot would fall outside the segment
    // and the nearest point is the first vertex itself.
    const MDB_position_type start = P(-10, -10);
    MDB_nearest_segment(&start, 0x7FFFFFFF, nullptr, &line, &m);
    EXPECT_EQ(0, m.position) << "the line's first point";
    const MDB_line_type twoWay = Line({P(0, 0), P(0, 1000)}, false);
    MDB_nearest_segment(&pos, 0x7FFFFFFF, nullptr, &twoWay, &m);
    EXPECT_EQ(10, m.compass);
    EXPECT_EQ(2, m.position);
    // No segment meets the box.
    const MDB_box_type far{5000, 5000, 4000, 4000};
    // The match record still holds the previous result, so the all-ones distance shows that a
    // failed search overwrites it.
    EXPECT_EQ(0, MDB_nearest_segment(&pos, 0x7FFFFFFF, &far, &line, &m));
    EXPECT_EQ(0xFFFFFFFFu, m.distance);
}

TEST(MatchPosToLine, OneWayLinePrefersTheSegmentAlongTheHeading)
{
    // A one-way line going east, then back west just north of it.
    const MDB_line_type line = Line({P(0, 0), P(0, 1000), P(200, 1000), P(200, 0)}, true);
    MDB_line_match_type m;
    const MDB_position_type pos = P(60, 500);  // nearer to the westbound segment? no: 60 from the eastbound
    // The heading is west, 0xC0000000 as a binary angle. The eastbound segment is 60 away and the
    // westbound one 200 - 60 = 140, both within the radius of 300; the joining segment at
    // longitude 1000 is 500 away and out of reach. Heading therefore decides between two
    // candidates, and distance alone would pick the wrong one.
    ASSERT_EQ(1, MDB_match_pos_to_line(&pos, static_cast<std::int32_t>(0xC0000000u), 0x7FFFFFFF, 300, &line, &m));
    EXPECT_EQ(2, m.seg_index) << "heading west: the westbound segment, though farther";
    EXPECT_EQ(140u, m.distance);
    ASSERT_EQ(1, MDB_match_pos_to_line(&pos, 0x40000000, 0x7FFFFFFF, 300, &line, &m));
    EXPECT_EQ(0, m.seg_index);
    // A radius of 50 is less than the 60 to the closest segment, so even a fitting heading finds
    // nothing.
    EXPECT_EQ(0, MDB_match_pos_to_line(&pos, 0x40000000, 0x7FFFFFFF, 50, &line, &m)) << "nothing within the radius";
    EXPECT_EQ(0xFFFFFFFFu, m.distance);
}

// A map of one level and one subdivision with two nested areas, two parallel roads and three
// points. The expected results of the tests depend on these coordinates, so moving a shape changes
// several of them. The map is closed in the destructor body, before the members are destroyed.
struct NearestMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    NearestMap_t()
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = 0x100000;
        s.lon = 0x200000;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        support::MapShape_t lake;
        lake.type = 0x3C;
        // Deltas are steps of (longitude, latitude) from one vertex to the next. Three steps give
        // the four corners of a square from 0 to 100; the closing side is not listed.
        lake.deltas = {{100, 0}, {0, 100}, {-100, 0}};
        s.areas.push_back(lake);
        support::MapShape_t big = lake;
        big.type = 0x4B;
        // Starting at -200 with sides of 1000, this square covers -200 to 800 both ways and so
        // contains the lake: (50, 50) is in both, (500, 500) only in this one.
        big.dlon = -200;
        big.dlat = -200;
        big.deltas = {{1000, 0}, {0, 1000}, {-1000, 0}};
        s.areas.push_back(big);
        support::MapShape_t road;
        road.type = 6;
        road.deltas = {{1000, 0}};
        s.lines.push_back(road);
        support::MapShape_t other = road;
        other.type = 5;
        // This road runs parallel to the first, 300 units north of it.
        other.dlat = 300;
        s.lines.push_back(other);
        s.points.push_back({0x2A, 10, 10, 1});
        s.points.push_back({0x2B, 500, 10, 2});
        s.points.push_back({0x2C, 10, 600, 3});
        d.subdivs.push_back(s);
        support::BuildMap(d).InstallInto(*image);
        // EXPECT is used because gtest's ASSERT macros cannot be used in a constructor; a failed
        // open is reported and the test body still runs.
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~NearestMap_t() { MDB_close_map(&map); }
};

// Turns an offset from the subdivision's centre, in 24-bit map units, into a 32-bit position: one
// unit becomes 256. Adding and shifting in unsigned arithmetic keeps negative offsets well
// defined, since the sum wraps to the right bits. The centre itself is 22.5 degrees north, 45
// degrees east.
MDB_position_type MapPos(std::int32_t dlat, std::int32_t dlon)
{
    return P(static_cast<std::int32_t>((0x100000u + dlat) << 8), static_cast<std::int32_t>((0x200000u + dlon) << 8));
}

TEST(AreasAtPos, SlotsAndTheKeptRectangle)
{
    NearestMap_t m;
    const MDB_box_type kept = m.map.query.box;
    MDB_area_type area;
    std::uint32_t ids[3];
    MDB_obj_info_type infos[3];
    const MDB_position_type inBoth = MapPos(50, 50);
    // Three slots for two areas: the spare slot must be marked empty, with an id of all ones and a
    // kind of 0xFF.
    ASSERT_EQ(MDB_OK, MDB_find_areas_at_pos(&m.map, &inBoth, &area, 2, ids, infos, 3));
    EXPECT_NE(0xFFFFFFFFu, ids[0]);
    EXPECT_NE(0xFFFFFFFFu, ids[1]);
    EXPECT_EQ(0xFFFFFFFFu, ids[2]);
    EXPECT_EQ(0xFF, infos[2].kind);
    const MDB_position_type inBig = MapPos(500, 500);
    // The arrays are reused, so the second slot, filled by the previous search, has to be reset to
    // empty here.
    ASSERT_EQ(MDB_OK, MDB_find_areas_at_pos(&m.map, &inBig, &area, 2, ids, infos, 3));
    EXPECT_EQ(0x4B, area.type);
    EXPECT_EQ(0xFFFFFFFFu, ids[1]);
    EXPECT_EQ(0xFF, infos[1].kind);
    const MDB_position_type nowhere = MapPos(2000, 2000);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_find_areas_at_pos(&m.map, &nowhere, &area, 2, ids, nullptr, 3));
    // The searches above, including the one that found nothing, must leave the map's query
    // rectangle as they found it.
    EXPECT_EQ(kept.north, m.map.query.box.north);
    EXPECT_EQ(kept.west, m.map.query.box.west);
    // North and east are set one below the position, which puts it just outside the rectangle
    // although both areas contain it.
    m.map.query.box = {inBoth.lat - 1, inBoth.lon - 1, inBoth.lat - 2, inBoth.lon - 2};
    EXPECT_EQ(MDB_NOT_FOUND, MDB_find_area_at_pos(&m.map, &inBoth, &area, 2, nullptr)) << "outside the rectangle";
}

TEST(NearLines, NearestFirstAndTheLineRecordHoldsTheNearest)
{
    NearestMap_t m;
    MDB_line_type line;
    MDB_line_match_type matches[2];
    const MDB_position_type pos = MapPos(250, 500);  // 50 below the second line, 250 above the first
    ASSERT_EQ(MDB_OK, MDB_find_near_lines(&m.map, &pos, &line, 2, matches, 2, nullptr));
    EXPECT_EQ(5, matches[0].type);
    EXPECT_EQ(6, matches[1].type);
    EXPECT_LT(matches[0].distance, matches[1].distance);
    EXPECT_EQ(5, line.shape.type);
    MDB_line_match_type one;
    // The farther road, type 6, was added to the map first, so a single slot must end up with the
    // nearer line rather than the first one added.
    ASSERT_EQ(MDB_OK, MDB_find_near_lines(&m.map, &pos, &line, 2, &one, 1, nullptr));
    EXPECT_EQ(5, one.type);
    MDB_line_cond_type cond;
    cond.mode = 1;
    cond.value = 77;  // no line of that road
    EXPECT_EQ(MDB_NOT_FOUND, MDB_find_near_lines(&m.map, &pos, &line, 2, &one, 1, &cond));
}

// A progress callback that returns false ends the search, which then reports MDB_STOPPED.
bool stopAtOnce(std::uint32_t, std::uint32_t, void*) { return false; }

TEST(NearestPoints, ByDistanceHeadingAndProgress)
{
    NearestMap_t m;
    MDB_point_type point;
    MDB_near_point_type r[3];
    const MDB_position_type pos = MapPos(0, 0);
    // The points lie about 14, 462 and 600 units away once longitudes are scaled by the cosine of
    // 22.5 degrees, so the order is 0x2A, 0x2B, 0x2C. The point record ends up holding the same
    // point as the first slot.
    ASSERT_EQ(MDB_OK, MDB_nearest_points(&m.map, &pos, &point, r, 3, nullptr));
    EXPECT_EQ(0x2A, point.type);
    EXPECT_LT(r[0].key, r[1].key);
    EXPECT_LT(r[1].key, r[2].key);
    EXPECT_EQ(r[0].lat, point.latitude);

    // Fewer slots than points: the nearest of them, in the same order; the last slot's point is
    // the one left out.
    for (int n : {1, 2}) {
        MDB_near_point_type fewer[2];
        ASSERT_EQ(MDB_OK, MDB_nearest_points(&m.map, &pos, &point, fewer, n, nullptr)) << n;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(fewer[i].id, r[i].id) << n << "/" << i;
            EXPECT_EQ(fewer[i].key, r[i].key) << n << "/" << i;
        }
    }

    // Heading north within 10 degrees: the point to the north (0x2C lies north, 0x2B east).
    MDB_point_cond_type ahead;
    ahead.heading = 0;
    ahead.tolerance = 10 * kNearestDeg;
    // Seen from the position, 0x2A bears about 43 degrees, 0x2B about 89 and 0x2C about 1, so only
    // the last is within the tolerance. The slots filled by the earlier search are cleared to id
    // 0.
    ASSERT_EQ(MDB_OK, MDB_nearest_points(&m.map, &pos, &point, r, 3, &ahead));
    EXPECT_EQ(0x2C, point.type);
    EXPECT_EQ(0u, r[1].id);

    m.map.query.progress = stopAtOnce;
    EXPECT_EQ(MDB_STOPPED, MDB_nearest_points(&m.map, &pos, &point, r, 3, nullptr));
    m.map.query.progress = nullptr;
}

TEST(NearestPoints, AlongARoute)
{
    NearestMap_t m;
    MDB_point_type point;
    MDB_near_point_type r[3];
    const MDB_position_type pos = MapPos(0, 0);
    // East along the subdivision's southern points: 0x2A lies 10 units off the first segment,
    // 0x2B 10 units off the second, which starts 100000 along the route; 0x2C lies 600 units
    // north and is too far off.
    const MDB_route_point_type route[3] = {{MapPos(0, 0).lat, MapPos(0, 0).lon, 0},
                                           {MapPos(0, 400).lat, MapPos(0, 400).lon, 100000},
                                           {MapPos(0, 2000).lat, MapPos(0, 2000).lon, 200000}};
    MDB_point_cond_type along;
    along.mode = 3;
    along.route = route;
    along.route_count = 3;
    // 100 map units in 32-bit units, enough for the two points 10 units off the route.
    along.max_distance = 100 << 8;
    ASSERT_EQ(MDB_OK, MDB_nearest_points(&m.map, &pos, &point, r, 3, &along));
    EXPECT_EQ(0x2A, point.type);
    ASSERT_NE(0u, r[1].id);
    EXPECT_EQ(0u, r[2].id) << "0x2C lies farther from the route than allowed";
    // 0x2A: its projection lies 10 units east of the route's start, and it 10 units off.
    const double c = std::cos(0x100000 * 360.0 / (1 << 24) * M_PI / 180.0);
    // With the cosine 0.924 this is 2365 along the route plus 2560 off it, about 4925; the
    // tolerance of 64 is a quarter of a map unit.
    EXPECT_NEAR(10 * 256 * c + 10 * 256, r[0].key, 64);
    // 0x2B: the second segment's route distance, then 100 units along it, then 10 off.
    EXPECT_NEAR(100000 + 100 * 256 * c + 10 * 256, r[1].key, 64);

    // A route of one point: the distance from that point.
    along.route_count = 1;
    // Lifting the limit lets all three points in, 0x2C included.
    along.max_distance = 0x7FFFFFFF;
    ASSERT_EQ(MDB_OK, MDB_nearest_points(&m.map, &pos, &point, r, 3, &along));
    EXPECT_EQ(0x2A, point.type);
    EXPECT_NE(0u, r[2].id);
}

TEST(NearestPoints, NameCondition)
{
    support::LblBuilder_t lbl;
    // No point uses this label, so its text must not produce a result although it contains the
    // name searched for.
    lbl.AddLabel("Old Mill");  // 1
    const std::uint32_t inn = lbl.AddLabel("Mill Inn");
    const std::uint32_t bank = lbl.AddLabel("Bank");
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = 0x100000;
    s.lon = 0x200000;
    s.points.push_back({0x2A, 10, 10, bank});
    s.points.push_back({0x2B, 50, 50, inn});
    d.subdivs.push_back(s);
    const std::string bytes = lbl.Build();
    // The built label section goes in as raw bytes, and the offsets returned by AddLabel serve as
    // the points' label numbers.
    d.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
    auto image = std::make_shared<support::MemImage_t>(64);
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    MDB_point_type point;
    MDB_near_point_type r[2];
    MDB_point_cond_type named;
    named.mode = 2;
    named.name = "Mill";
    const MDB_position_type pos = MapPos(0, 0);
    ASSERT_EQ(MDB_OK, MDB_nearest_points(&map, &pos, &point, r, 2, &named));
    EXPECT_EQ(0x2B, point.type) << "the nearer point's name lacks the text";
    EXPECT_EQ(0u, r[1].id);
    named.name = "Hotel";
    EXPECT_EQ(MDB_NOT_FOUND, MDB_nearest_points(&map, &pos, &point, r, 2, &named));
    MDB_close_map(&map);
}

// Two roads: one going east to a vertex where the other, going north, passes through.
struct Crossing_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    // The argument is the second line's road number: a value other than 5 makes a junction of two
    // roads, while 5 makes both lines parts of one road.
    explicit Crossing_t(std::uint32_t secondRoad)
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = 0x100000;
        s.lon = 0x200000;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        support::MapShape_t east;
        east.type = 6;
        east.netRoad = true;
        east.label = 5;
        east.deltas = {{100, 0}};
        support::MapShape_t north = east;
        north.type = 5;
        north.label = secondRoad;
        north.dlon = 100;
        north.dlat = -50;
        // From latitude -50 the line reaches 0 and then 50, so its middle vertex coincides with
        // the end of the eastward line at longitude 100.
        north.deltas = {{0, 50}, {0, 50}};
        s.lines = {east, north};
        d.subdivs.push_back(s);
        support::BuildMap(d).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~Crossing_t() { MDB_close_map(&map); }
};

// Both searches, the one that decodes the lines and the one over kept lines, a second time
// over the lines kept by the first.
TEST(CrossStreets, JunctionOfTwoRoadsAndABend)
{
    for (const int kept : {0, 1}) {
        SCOPED_TRACE(kept ? "kept lines" : "decoding");
        Crossing_t m(7);
        MDB_line_cache_type cache;
        MDB_line_type line, other;
        MDB_junction_type j;
        const MDB_position_type pos = MapPos(2, 95);
        // Both searches fill the same junction record and return the same codes, so one set of
        // expectations serves both. The map is a parameter because the bend is a second map.
        const auto find = [&](MDB_map_type& map, int n) {
            return kept ? MDB_find_lines_near_kept(&map, &pos, &cache, 2, &j, n)
                        : MDB_find_lines_near(&map, &pos, &line, &other, 2, &j, n, false);
        };
        const MDB_box_type box = m.map.query.box;
        for (int pass = 0; pass < (kept ? 2 : 1); ++pass) {
            ASSERT_EQ(MDB_OK, find(m.map, 4));
            EXPECT_EQ(MapPos(0, 100).lat, j.point.lat);
            EXPECT_EQ(MapPos(0, 100).lon, j.point.lon);
            ASSERT_EQ(2, j.count);
            EXPECT_EQ(5, j.entries[0].net_road);
            EXPECT_EQ(1, j.entries[0].seg_index);
            // The eastward line has no segment after the junction. The marker is one below
            // -0x40000000, the south pole, so it cannot be mistaken for a real latitude.
            EXPECT_EQ(static_cast<std::int32_t>(0xBFFFFFFFu), j.entries[0].seg_end.lat) << "the junction ends the line";
            EXPECT_EQ(4, j.entries[0].compass) << "arriving eastwards";
            EXPECT_EQ(7, j.entries[1].net_road);
            EXPECT_EQ(2, j.entries[1].compass) << "passing northwards";
            EXPECT_EQ(box.north, m.map.query.box.north);
        }
        // With room for one entry, a junction of two roads is reported as not found.
        EXPECT_EQ(MDB_NOT_FOUND, find(m.map, 1));

        Crossing_t bend(5);
        // The cache still holds lines of the first map, where the second road is 7. Both maps are
        // searched at the same position, so the cache is emptied before the map changes.
        MDB_line_cache_clear(&cache);
        EXPECT_EQ(MDB_NOT_FOUND, find(bend.map, 4)) << "two lines of one road meet at a bend, not a junction";
    }
}

TEST(LineSource, StateNeedsNoPreparation)
{
    NearestMap_t m;
    MDB_line_type line;
    MDB_line_source_type source;
    MDB_line_source_state_type state;
    // Both fields start with values other than 0, and the call must reset them even though it
    // finds no line.
    state.box_test = 1;  // what a caller's memory may hold
    state.restart = 7;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_line_source_first(&m.map, &line, 2, &source, &state));
    EXPECT_EQ(0, state.box_test);
    EXPECT_EQ(0, state.restart);
}

} // namespace
