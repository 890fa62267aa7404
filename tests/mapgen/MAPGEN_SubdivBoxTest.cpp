// The subdivision boxes of velmor-mapgen's products as the engine reads them back: every point,
// line and area of a subdivision lies inside the box its record gives (centre and half sizes as
// the reader decodes them), and inside the boxes of the subdivisions above it. A search walks only
// the subdivisions whose box meets its rectangle, and reaches a subdivision only through its
// parent, so an object outside one of these boxes is found only while the rectangle still meets it.

#include "MAPGEN_ProductMaps.h"

#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/queries/MDB_Nearest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBoxData = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/";

double BoxDegrees(std::int64_t semicircles) { return static_cast<double>(semicircles) * 180.0 / 2147483648.0; }

// How far (in metres, on a sphere of 6371 km) a position lies outside a box: 0 inside.
double BoxOutside(const MDB_box_type& b, std::int32_t lat, std::int32_t lon)
{
    const double metresPerDegree = 6371000.0 * 3.14159265358979323846 / 180.0;
    const double across = std::cos(BoxDegrees(lat) * 3.14159265358979323846 / 180.0);
    double out = 0;
    out = std::max(out, BoxDegrees(std::int64_t{b.south} - lat) * metresPerDegree);
    out = std::max(out, BoxDegrees(std::int64_t{lat} - b.north) * metresPerDegree);
    out = std::max(out, BoxDegrees(std::int64_t{b.west} - lon) * metresPerDegree * across);
    out = std::max(out, BoxDegrees(std::int64_t{lon} - b.east) * metresPerDegree * across);
    return out;
}

struct BoxFault_t {
    std::uint16_t subdivision = 0;  // whose box the object leaves
    std::uint16_t owner = 0;        // the object's own subdivision
    char kind = 0;
    std::uint16_t index = 0;
    double outside = 0;  // metres
    double lat = 0, lon = 0;
};

// Every object of every subdivision of the map against the box of its subdivision and of each
// subdivision above it (the level walk reaches a subdivision only through its parent); the
// objects found outside one (with the worst point of each), and how many objects of each kind
// (points, lines, areas) were looked at.
std::vector<BoxFault_t> BoxFaults(MDB_map_type* map, std::size_t objects[3])
{
    const std::uint16_t total = map->tre.total_subdivs;
    std::vector<MDB_box_type> boxes(total + 1u, MDB_box_type{0, 0, 0, 0});
    std::vector<std::uint16_t> parent(total + 1u, 0);
    for (std::uint16_t n = 1; n <= total; ++n) {
        if (MDB_load_subdivision(map, n, false) != MDB_OK) {
            ADD_FAILURE() << "subdivision " << n << " does not load";
            return {};
        }
        boxes[n] = map->tre.subdiv.box;
        const std::uint16_t first = map->tre.subdiv.first_child;
        for (std::uint16_t c = first; first != 0 && c <= total; ++c) {
            parent[c] = n;
            if (MDB_load_subdivision(map, c, false) != MDB_OK || map->tre.subdiv.last_child) break;
        }
    }
    std::vector<BoxFault_t> faults;
    for (std::uint16_t n = 1; n <= total; ++n) {
        const auto check = [&](char kind, std::uint16_t index, const std::vector<MDB_position_type>& pts) {
            ++objects[kind == 'P' ? 0 : kind == 'L' ? 1 : 2];
            BoxFault_t worst{n, n, kind, index, 0, 0, 0};
            for (const MDB_position_type& p : pts)
                for (std::uint16_t s = n; s != 0; s = parent[s]) {
                    const double out = BoxOutside(boxes[s], p.lat, p.lon);
                    if (out > worst.outside) worst = {s, n, kind, index, out, BoxDegrees(p.lat), BoxDegrees(p.lon)};
                }
            if (worst.outside > 0) faults.push_back(worst);
        };
        for (std::uint16_t i = 1;; ++i) {
            MDB_point_type p;
            p.subdivision = n;
            p.index = i;
            if (MDB_point_decode(map, &p, nullptr) != MDB_OK) break;
            check('P', i, {{p.latitude, p.longitude}});
        }
        for (std::uint16_t i = 1;; ++i) {
            MDB_line_type line;
            line.shape.subdivision = n;
            line.shape.index = i;
            if (MDB_line_decode(map, &line, 0x7FFF, nullptr) != MDB_OK) break;
            check('L', i, line.shape.points);
        }
        for (std::uint16_t i = 1;; ++i) {
            MDB_area_type area;
            area.subdivision = n;
            area.index = i;
            if (MDB_area_decode(map, &area, nullptr, 0x7FFF) != MDB_OK) break;
            check('A', i, area.points);
        }
    }
    return faults;
}

// Every object of every map of the product inside the boxes of its subdivision and those above.
void ExpectObjectsInsideTheirBoxes(const mapgen::Summary_t& summary)
{
    for (std::size_t i = 0; i < summary.maps.size(); ++i) {
        SCOPED_TRACE("map " + summary.plans[i].name);
        mapgentest::ProductMap_t opened(summary, i);
        ASSERT_EQ(MDB_OK, opened.opened);
        std::size_t objects[3] = {0, 0, 0};
        const std::vector<BoxFault_t> faults = BoxFaults(&opened.map, objects);
        // Every object the map was made with is read back.
        const mapgen::MapSummary_t& m = summary.maps[i];
        EXPECT_EQ(m.subdivisions, opened.map.tre.total_subdivs);
        EXPECT_EQ(m.points + m.housePoints, objects[0]);
        EXPECT_EQ(m.lines, objects[1]);
        EXPECT_EQ(m.areas, objects[2]);
        std::ostringstream text;
        for (std::size_t k = 0; k < faults.size() && k < 20; ++k) {
            const BoxFault_t& f = faults[k];
            text << "\n  " << f.kind << " " << f.index << " of subdivision " << f.owner << ": " << f.lat << ", " << f.lon << " is "
                 << f.outside << " m outside the box of subdivision " << f.subdivision;
        }
        EXPECT_TRUE(faults.empty()) << faults.size() << " objects outside their subdivision's box:" << text.str();
    }
}

// A small town of 16 x 16 short residential streets (enough for the street level to be cut in
// quarters) and one long thin building whose box centre lies in the western half but which
// reaches some 200 m into the eastern one: on the detailed level it belongs to a child of the
// north-western or south-western quarter and runs beyond that quarter's cell.
std::string BoxTownOsm()
{
    std::ostringstream x;
    x.setf(std::ios::fixed);
    x.precision(7);
    x << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\">\n"
      << "<bounds minlat=\"47.1000\" minlon=\"9.5000\" maxlat=\"47.1160\" maxlon=\"9.5200\"/>\n";
    int node = 1, way = 1;
    std::ostringstream ways;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const double lat = 47.1003 + 0.001 * r, lon = 9.5003 + 0.00125 * c;
            x << "<node id=\"" << node << "\" lat=\"" << lat << "\" lon=\"" << lon << "\"/>\n"
              << "<node id=\"" << node + 1 << "\" lat=\"" << lat << "\" lon=\"" << lon + 0.0005 << "\"/>\n";
            ways << "<way id=\"" << way++ << "\"><nd ref=\"" << node << "\"/><nd ref=\"" << node + 1
                 << "\"/><tag k=\"highway\" v=\"residential\"/><tag k=\"name\" v=\"Gasse " << r << "-" << c << "\"/></way>\n";
            node += 2;
        }
    const double corners[4][2] = {{47.10305, 9.5015}, {47.10305, 9.5130}, {47.10320, 9.5130}, {47.10320, 9.5015}};
    for (int k = 0; k < 4; ++k) x << "<node id=\"" << node + k << "\" lat=\"" << corners[k][0] << "\" lon=\"" << corners[k][1] << "\"/>\n";
    ways << "<way id=\"" << way << "\">";
    for (int k : {0, 1, 2, 3, 0}) ways << "<nd ref=\"" << node + k << "\"/>";
    ways << "<tag k=\"building\" v=\"yes\"/></way>\n";
    x << ways.str() << "</osm>\n";
    return x.str();
}

} // namespace

TEST(MapgenSubdivBoxes, ABuildingBeyondItsQuarterLiesInsideEveryBoxAboveIt)
{
    support::TempDir_t scratch;
    const std::string osm = scratch / "box-town.osm";
    std::ofstream(osm) << BoxTownOsm();
    const mapgentest::MadeProduct_t made(osm, 1, 1);
    ASSERT_EQ(1u, made.summary.maps.size());
    // The levels: one subdivision each for the two coarsest, the street level in quarters with
    // a child each on the detailed level.
    EXPECT_EQ(1u + 1u + 4u + 4u, made.summary.maps[0].subdivisions);
    ExpectObjectsInsideTheirBoxes(made.summary);
    // The building is found at its eastern end, beyond its quarter, as at its western one.
    mapgentest::ProductMap_t opened(made.summary, 0);
    ASSERT_EQ(MDB_OK, opened.opened);
    MDB_select_level(&opened.map, 24, 0);
    opened.map.query.box = {0x40000000, 0x7FFFFFFF, -0x40000000, INT32_MIN};
    for (const double lon : {9.5020, 9.5125}) {
        SCOPED_TRACE(lon);
        const auto semi = [](double degrees) { return static_cast<std::int32_t>(std::lround(degrees * 2147483648.0 / 180.0)); };
        const MDB_position_type at{semi(47.103125), semi(lon)};
        MDB_area_type area;
        ASSERT_EQ(MDB_OK, MDB_find_area_at_pos(&opened.map, &at, &area, 2, nullptr));
        EXPECT_EQ(0x13, area.type);
    }
}

// The shared extracts in the grids they are made in: one map (as the route benchmark makes
// Liechtenstein) and a 2 x 2 cut. In Liechtenstein the roads that a street-level quarter's
// child holds run on beyond that quarter by up to some kilometres.
TEST(MapgenSubdivBoxes, EveryObjectLiesInsideItsSubdivisionBox)
{
    const struct {
        const char* file;
        std::uint32_t columns, rows;
    } kExtracts[] = {{"small-town-corner.osm", 1, 1}, {"liechtenstein-2013-08-03.osm.pbf", 1, 1}, {"liechtenstein-2013-08-03.osm.pbf", 2, 2}};
    for (const auto& x : kExtracts) {
        SCOPED_TRACE(std::string(x.file) + " " + std::to_string(x.columns) + "x" + std::to_string(x.rows));
        const std::string path = kBoxData + x.file;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " (the shared data folder is absent)";
        const mapgentest::MadeProduct_t made(path, x.columns, x.rows);
        ExpectObjectsInsideTheirBoxes(made.summary);
    }
}
