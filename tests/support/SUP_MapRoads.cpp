// SUP_MapRoads.cpp - road fixtures for the routable-piece and line-source tests.

#include "support/SUP_MapRoads.h"

#include "support/SUP_MapBuilder.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Map.h"

#include <algorithm>

namespace support {

// Needs a NET image of at least 0x40 bytes whose data starts there. The longer header pushes that
// data to 0x80, so the old header fields from byte 12 on are carried over and the section offsets
// corrected before the table goes on the end. Road offsets of the entries are written as passed,
// without the 0x40 shift.
Bytes_t WithRoadIndex(const Bytes_t& net, const std::vector<RoadIndexEntry_t>& entries, unsigned keyWidth,
                      unsigned recordWidth)
{
    constexpr std::uint32_t kOldData = 0x40, kNewData = 0x80, kLength = 100;
    Bytes_t out = SubfileHeader("NET", kLength);
    std::copy(net.begin() + 12, net.begin() + kOldData, out.begin() + 12);
    out.resize(kNewData, 0);
    out.insert(out.end(), net.begin() + kOldData, net.end());
    const auto moved = [&](std::size_t at) {
        const std::uint32_t v = MDB_le_n(out.data() + at, 4);
        // A section offset of 0 stays 0 instead of turning into 0x40; an offset of 0x40 becomes
        // 0x80.
        if (v) PutLe(out, at, v + (kNewData - kOldData), 4);
    };
    moved(0x15);
    moved(0x1E);
    moved(0x27);
    const auto size = keyWidth + 1 + recordWidth;
    // Taken before an entry is appended, so the size is the table's start. With the default widths
    // an entry has 3 + 1 + 2 = 6 bytes, and two entries give a length of 12.
    PutLe(out, 0x56, static_cast<std::uint32_t>(out.size()), 4);
    PutLe(out, 0x5A, static_cast<std::uint32_t>(size * entries.size()), 4);
    PutLe(out, 0x5E, size, 2);
    PutLe(out, 0x60, keyWidth, 4);
    for (const RoadIndexEntry_t& e : entries) {
        const std::size_t at = out.size();
        out.resize(at + size, 0);
        PutLe(out, at, e.road + 1, keyWidth);
        out[at + keyWidth] = e.link;
        PutLe(out, at + keyWidth + 1, e.record, recordWidth);
    }
    return out;
}

LineRoadMap_t::LineRoadMap_t(const std::vector<int>& refs, int lines, int pointsPerLine, bool flagLine)
    : points(pointsPerLine)
{
    NetGraph_t g;
    g.nodes.resize(2);
    g.nodes[0].links = {{0, 1}};
    NetRoad_t r;
    r.cls = 6;
    r.lineIds.clear();
    // The upper half is the subdivision, the lower half the line: ref 3 gives 0x00010003, so refs
    // must fit 16 bits.
    for (int i : refs) r.lineIds.push_back(0x00010000u | static_cast<std::uint32_t>(i));
    g.roads = {r};
    // Built before the lines, whose labels need the road offset found here.
    net = BuildNet(g);
    road = static_cast<std::int32_t>(net.roadOffsets.at(0));
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lat = kRoadLat;
    s.lon = kRoadLon;
    s.halfWidth = 0x4000;
    s.halfHeight = 0x4000;
    for (int i = 1; i <= lines; ++i) {
        MapShape_t line;
        line.type = 6;
        line.netRoad = true;
        line.label = static_cast<std::uint32_t>(road);
        line.dlon = static_cast<std::int16_t>((i - 1) * pointsPerLine * 0x10);
        for (int k = 0; k < pointsPerLine; ++k) line.deltas.push_back({0x10, 0});
        if (flagLine && i == 1) {
            line.flagBits = true;
            // One flag more than deltas, as the start point has one too: 4 deltas give 0, 1, 0, 1,
            // 0.
            for (int k = 0; k <= pointsPerLine; ++k) line.pointFlags.push_back(static_cast<std::uint8_t>(k & 1));
        }
        s.lines.push_back(line);
    }
    d.subdivs.push_back(s);
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    BuildMap(d).InstallInto(*image);
    opened = MDB_open_map(&map, d.name.c_str(), nullptr, MemImage_t::Location(image));
}

// Runs before the members go, so the image is still held while the map closes.
LineRoadMap_t::~LineRoadMap_t() { MDB_close_map(&map); }

// Follows the constructor's spacing and must change with it: with 4 points per line, Point(2, 1)
// has longitude 0x100000 + 0x40 + 0x10 = 0x100050, shifted to 0x10005000.
MDB_position_type LineRoadMap_t::Point(int line, int k) const
{
    const std::int32_t lon = kRoadLon + (line - 1) * points * 0x10 + k * 0x10;
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(kRoadLat) << 8),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(lon) << 8)};
}

GeometryRoadMap_t::GeometryRoadMap_t(bool indexRoad0)
{
    NetGraph_t g;
    g.lonBase = kGeoLonBase;
    g.latBase = kGeoLatBase;
    g.nodes.resize(7);
    for (int i = 0; i < 7; ++i) {
        g.nodes[i].dlon = static_cast<std::int16_t>(10 * i);
        g.nodes[i].dlat = static_cast<std::int16_t>(-3 * i);
        // Node 2 ends road 0 and starts road 1; node 6 ends the chain without a link.
        if (i < 6) g.nodes[i].links = {{static_cast<std::uint8_t>(i < 2 ? 0 : 1), static_cast<std::uint16_t>(i + 1)}};
    }
    NetRoad_t straight;
    straight.cls = 0x06;
    straight.firstNode = 0;
    NetRoad_t pieces;
    pieces.cls = 0x03;
    pieces.onePiece = false;
    pieces.firstNode = 2;
    pieces.countWidth = 6;
    // Three pieces take two count words: one link for 2-3, two for 3-4-5.
    pieces.counts = {0x01, 0x02};
    g.roads = {straight, pieces};
    net = BuildNet(g);
    const std::uint32_t r0 = net.roadOffsets[0], r1 = net.roadOffsets[1];
    std::vector<RoadIndexEntry_t> index = {{r1, 0, 1}, {r1, 1, 1}};
    // WithRoadIndex does not sort, so road 0 goes in where the keys stay ascending, whichever road
    // has the lower offset.
    if (indexRoad0) index.insert(r0 < r1 ? index.begin() : index.end(), {r0, 0, 1});
    net.net = WithRoadIndex(net.net, index);
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lat = kGeoLatBase >> 8;
    s.lon = kGeoLonBase >> 8;
    s.halfWidth = 0x4000;
    s.halfHeight = 0x4000;
    s.roadRefs = RoadRefGroup(1, {0}, {{1, 0}, {1, 1}, {1, 2}});
    d.subdivs.push_back(s);
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    BuildMap(d).InstallInto(*image);
    opened = MDB_open_map(&map, d.name.c_str(), nullptr, MemImage_t::Location(image));
}

GeometryRoadMap_t::~GeometryRoadMap_t() { MDB_close_map(&map); }

// The sum is unsigned, so a negative offset wraps to the right value: Node(2) has latitude
// 0x08000000 - 0x600 = 0x07FFFA00.
MDB_position_type GeometryRoadMap_t::Node(int i)
{
    return {static_cast<std::int32_t>(kGeoLatBase + (static_cast<std::uint32_t>(-3 * i) << 8)),
            static_cast<std::int32_t>(kGeoLonBase + (static_cast<std::uint32_t>(10 * i) << 8))};
}

} // namespace support
