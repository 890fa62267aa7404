// The subdivision boxes of velmor-mapgen's products as the engine reads them back: every point,
// line and area of a subdivision lies inside the box its record gives (centre and half sizes as
// the reader decodes them), at every level. A search walks only the subdivisions whose box meets
// its rectangle, so an object outside its box is found only while the rectangle still reaches it.

#include "MAPGEN_ProductMaps.h"

#include "mapengine/objects/MDB_Objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBoxData = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/";

double BoxDegrees(std::int64_t semicircles) { return static_cast<double>(semicircles) * 180.0 / 2147483648.0; }

// How far (in semicircles) a position lies outside a box: 0 inside.
std::int64_t BoxOutside(const MDB_box_type& b, std::int32_t lat, std::int32_t lon)
{
    std::int64_t out = 0;
    out = std::max<std::int64_t>(out, std::int64_t{b.south} - lat);
    out = std::max<std::int64_t>(out, std::int64_t{lat} - b.north);
    out = std::max<std::int64_t>(out, std::int64_t{b.west} - lon);
    out = std::max<std::int64_t>(out, std::int64_t{lon} - b.east);
    return out;
}

struct BoxFault_t {
    std::uint16_t subdivision = 0;  // whose box the object leaves
    std::uint16_t owner = 0;        // the object's own subdivision
    char kind = 0;
    std::uint16_t index = 0;
    std::int64_t outside = 0;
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
                    const std::int64_t out = BoxOutside(boxes[s], p.lat, p.lon);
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

} // namespace

// The shared extracts in the grids they are made in: one map (as the route benchmark makes
// Liechtenstein) and a 2 x 2 cut.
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
        for (std::size_t i = 0; i < made.summary.maps.size(); ++i) {
            SCOPED_TRACE("map " + made.summary.plans[i].name);
            mapgentest::ProductMap_t opened(made.summary, i);
            ASSERT_EQ(MDB_OK, opened.opened);
            std::size_t objects[3] = {0, 0, 0};
            const std::vector<BoxFault_t> faults = BoxFaults(&opened.map, objects);
            // Every object the map was made with is read back.
            const mapgen::MapSummary_t& m = made.summary.maps[i];
            EXPECT_EQ(m.subdivisions, opened.map.tre.total_subdivs);
            EXPECT_EQ(m.points + m.housePoints, objects[0]);
            EXPECT_EQ(m.lines, objects[1]);
            EXPECT_EQ(m.areas, objects[2]);
            std::ostringstream text;
            for (std::size_t k = 0; k < faults.size() && k < 20; ++k) {
                const BoxFault_t& f = faults[k];
                text << "\n  " << f.kind << " " << f.index << " of subdivision " << f.owner << ": " << f.lat << ", " << f.lon << " is "
                     << BoxDegrees(f.outside) * 111320.0 << " m outside the box of subdivision " << f.subdivision;
            }
            EXPECT_TRUE(faults.empty()) << faults.size() << " objects outside their subdivision's box:" << text.str();
        }
    }
}
