#ifndef TESTS_MPL_MPL_TESTMAPS_H
#define TESTS_MPL_MPL_TESTMAPS_H
// MPL_TestMaps.h - map images on disk made from map descriptions, and the same maps opened by
// the bare engine over an in-memory image, to compare the library with.

#include "mapengine/core/MDB_Map.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_RoadNetwork.h"

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace mpltest {

// Writes an image holding the subfiles of every description.
inline void WriteMapImage(const std::string& path, const std::vector<support::MapDesc_t>& maps)
{
    std::vector<support::ImageFile_t> files;
    for (const support::MapDesc_t& desc : maps)
        for (const auto& file : support::BuildMap(desc).files)
            files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    support::WriteImage(path, files);
}

// One map opened by the engine alone.
struct BareMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_map_type map;
    int status = -1;
    explicit BareMap_t(const support::MapDesc_t& desc)
    {
        support::BuildMap(desc).InstallInto(*image);
        status = MDB_open_map(&map, desc.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~BareMap_t() { MDB_close_map(&map); }
    BareMap_t(const BareMap_t&) = delete;
    BareMap_t& operator=(const BareMap_t&) = delete;
};

// A planned map of a road network as a map description: one line per road piece in a single
// subdivision, the routing subfiles as planned.
inline support::MapDesc_t RoadMapDesc(const support::RnMap_t& m)
{
    support::MapDesc_t d;
    d.name = m.name;
    d.mapId = m.number;
    d.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = static_cast<std::int32_t>((std::int64_t{m.north} + m.south) / 2);
    s.lon = static_cast<std::int32_t>((std::int64_t{m.east} + m.west) / 2);
    s.halfWidth = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (std::int64_t{m.east} - m.west) / 2 + 2));
    s.halfHeight = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (std::int64_t{m.north} - m.south) / 2 + 2));
    for (const support::RnPiece_t& p : m.pieces) {
        support::MapShape_t line;
        line.type = 6;
        line.netRoad = true;
        line.label = m.roadOffsets.at(p.road);
        line.dlon = static_cast<std::int16_t>(p.points[0].lon - s.lon);
        line.dlat = static_cast<std::int16_t>(p.points[0].lat - s.lat);
        for (std::size_t i = 1; i < p.points.size(); ++i)
            line.deltas.push_back({p.points[i].lon - p.points[i - 1].lon, p.points[i].lat - p.points[i - 1].lat});
        s.lines.push_back(line);
    }
    d.subdivs.push_back(s);
    d.raw["NET"] = m.net;
    d.raw["NOD"] = m.nod;
    return d;
}

} // namespace mpltest

#endif
