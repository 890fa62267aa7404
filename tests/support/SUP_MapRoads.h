#ifndef TESTS_SUPPORT_SUP_MAPROADS_H
#define TESTS_SUPPORT_SUP_MAPROADS_H
// SUP_MapRoads.h - road fixtures for the routable-piece and line-source tests: a road whose NET
// record lists RGN lines by line references, and the NET road index table of maps whose roads
// carry their own geometry.

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace support {

// An entry of the NET road index table: the road's NET offset, its link number and routing
// record.
struct RoadIndexEntry_t {
    std::uint32_t road = 0;
    std::uint8_t link = 0;
    std::uint32_t record = 0;
};

// The NET bytes of BuildNet with a header of 100 bytes (the data moved behind it, the section
// offsets with it) and a road index table appended: keys of keyWidth bytes (NET offset + 1),
// the link byte, the record index in recordWidth bytes. The entries are kept in the given order.
Bytes_t WithRoadIndex(const Bytes_t& net, const std::vector<RoadIndexEntry_t>& entries, unsigned keyWidth = 3,
                      unsigned recordWidth = 2);

// One level of 24 bits, one subdivision (number 1) centred on (kRoadLat, kRoadLon) map units.
// Line i (1-based) runs east from (i - 1) * pointsPerLine * 0x10 units, one point every 0x10
// units, points + 1 points, so consecutive lines share their end points. Road 0 of the NET
// subfile lists the lines in the order given by refs (1-based line numbers); further lines
// not listed by the road can be asked for with extraLines. With flagLine, line 1 carries one
// flag bit per point: set on its odd points.
constexpr std::int32_t kRoadLat = 0x080000;
constexpr std::int32_t kRoadLon = 0x100000;
struct LineRoadMap_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>(16);
    MDB_map_type map;
    BuiltNet_t net;
    std::int32_t road = -1;
    int points = 0;
    int opened = -1;  // status of opening the map
    LineRoadMap_t(const std::vector<int>& refs, int lines, int points, bool flagLine = false);
    ~LineRoadMap_t();
    // Point k of line i (1-based), in semicircles.
    MDB_position_type Point(int line, int k) const;
};

// Roads with their own geometry, on a map whose NET subfile has a road index table. Road 0: one
// straight piece through nodes 0, 1, 2. Road 1: three straight pieces over nodes 2-3, 3-4-5 and
// 5-6. Node i lies at (kGeoLatBase - 3i, kGeoLonBase + 10i) in 12-bit units. Routing record 1
// reads both roads. The index lists road 1 twice, first with a link that reads road 0 (an
// entry to pass over); road 0 only with indexRoad0. The subdivision's road references: entry
// 1 road 0, entries 2 to 4 road 1's pieces 0 to 2.
constexpr std::int32_t kGeoLonBase = 0x10000000;
constexpr std::int32_t kGeoLatBase = 0x08000000;
struct GeometryRoadMap_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>(16);
    MDB_map_type map;
    BuiltNet_t net;
    int opened = -1;
    explicit GeometryRoadMap_t(bool indexRoad0 = true);
    ~GeometryRoadMap_t();
    // Node i, in semicircles.
    static MDB_position_type Node(int i);
};

} // namespace support

#endif
