#ifndef SUP_ROADMAPDESC_H
#define SUP_ROADMAPDESC_H
// SUP_RoadMapDesc.h - a planned map of a road network as a map description: one line per road
// piece in a single subdivision (each line naming its NET road and marking the steps of its
// road's node data), the routing subfiles as planned.

#include "support/SUP_MapBuilder.h"
#include "support/SUP_RoadNetwork.h"

#include <algorithm>
#include <cstdint>

namespace support {

// With the network given, each line has its road's line type (else type 6).
inline MapDesc_t RoadMapDesc(const RnMap_t& m, const RoadNetwork_t* net = nullptr)
{
    MapDesc_t d;
    d.name = m.name;
    d.mapId = m.number;
    d.familyWord = std::uint32_t{m.family} << 16;
    d.levels = {{0, 24}};
    MapSubdiv_t s;
    s.lat = static_cast<std::int32_t>((std::int64_t{m.north} + m.south) / 2);
    s.lon = static_cast<std::int32_t>((std::int64_t{m.east} + m.west) / 2);
    s.halfWidth = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (std::int64_t{m.east} - m.west) / 2 + 2));
    s.halfHeight = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (std::int64_t{m.north} - m.south) / 2 + 2));
    for (const RnPiece_t& p : m.pieces) {
        MapShape_t line;
        line.type = net ? net->roads.at(p.road).lineType : 6;
        line.netRoad = true;
        line.label = m.roadOffsets.at(p.road);
        line.dlon = static_cast<std::int16_t>(p.points[0].lon - s.lon);
        line.dlat = static_cast<std::int16_t>(p.points[0].lat - s.lat);
        for (std::size_t i = 1; i < p.points.size(); ++i)
            line.deltas.push_back({p.points[i].lon - p.points[i - 1].lon, p.points[i].lat - p.points[i - 1].lat});
        line.flagBits = true;
        for (std::size_t i = 0; i < p.points.size(); ++i) line.pointFlags.push_back(i < p.steps.size() && p.steps[i] ? 1 : 0);
        s.lines.push_back(line);
    }
    d.subdivs.push_back(s);
    d.raw["NET"] = m.net;
    d.raw["NOD"] = m.nod;
    return d;
}

} // namespace support

#endif
