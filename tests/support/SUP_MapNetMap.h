#ifndef TESTS_SUPPORT_SUP_MAPNETMAP_H
#define TESTS_SUPPORT_SUP_MAPNETMAP_H
// SUP_MapNetMap.h - the small routable map the road network tests share: one level at 24 bits,
// one subdivision, and the NET and NOD of a written road network; and a map opened from a
// description that closes itself. Header only: the tests use it, the benchmarks do not.

#include "mapengine/reading/MDB_Map.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace support {

// Where the subdivision of the network map lies, in map units.
constexpr std::int32_t kNetMapLat = 0x080000;
constexpr std::int32_t kNetMapLon = 0x100000;

// A line of the network map: type 6, referring to the NET road at the given offset, from the
// subdivision's centre by the (lon, lat) deltas.
inline MapShape_t NetMapLine(std::uint32_t roadOffset, std::vector<std::pair<std::int32_t, std::int32_t>> deltas)
{
    MapShape_t line;
    line.type = 6;
    line.netRoad = true;
    line.label = roadOffset;
    line.deltas = std::move(deltas);
    return line;
}

// The network map's description: its subdivision holds lines, NET and NOD are net's.
inline MapDesc_t NetMapDesc(const BuiltNet_t& net, std::vector<MapShape_t> lines)
{
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lat = kNetMapLat;
    s.lon = kNetMapLon;
    s.halfWidth = 0x1000;
    s.halfHeight = 0x1000;
    s.lines = std::move(lines);
    d.subdivs.push_back(s);
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    return d;
}

// A map image built from a description and opened by the engine (the open must succeed; a
// failure is reported to the running test). Closed when it goes.
struct OpenedMap_t {
    std::shared_ptr<MemImage_t> image;
    MDB_map_type map;
    explicit OpenedMap_t(const MapDesc_t& desc, std::uint32_t blockSize = 8)
        : image(std::make_shared<MemImage_t>(blockSize))
    {
        BuildMap(desc).InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, desc.name.c_str(), nullptr, MemImage_t::Location(image)));
    }
    ~OpenedMap_t() { MDB_close_map(&map); }
    OpenedMap_t(const OpenedMap_t&) = delete;
    OpenedMap_t& operator=(const OpenedMap_t&) = delete;
};

} // namespace support

#endif
