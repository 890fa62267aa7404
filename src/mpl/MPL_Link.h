#ifndef MPL_LINK_H
#define MPL_LINK_H
// MPL_Link.h - the geometry of one road of a map: its road record, its routable line pieces with
// their points (in the road's direction, or all reversed), and the place of a point on it. The
// road's pieces are the ones a route conversion keeps (RouteRoad_t); a link adds the road record,
// the total point count and the map it was read from, so that a route node can be located on it.

#include "mapengine/network/MDB_NetRoad.h"
#include "mpl/MPL_AutoRoute.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mpl {

class Map_t;
class Link_t;

// One point of a link: the link, the piece and the point within it.
struct LinkPoint_t {
    const Link_t* link = nullptr;
    std::uint16_t piece = 0;
    std::uint16_t point = 0;
    MDB_position_type Position() const;
};

class Link_t {
public:
    // The resolution the route library reads its roads at.
    static constexpr std::uint8_t kRouteResolution = 24;
    // Road names of a link: those of the route instructions with the direction of the label.
    static constexpr std::uint32_t kRoadNameFlags = 0x886C;

    // Loads the road at the map's level for the resolution (the map's level, query areas and
    // filters are put back on every way out); reversed: the pieces from the road's end, each
    // with its points in reverse order. MdbException_t when the road cannot be read. The map is
    // borrowed and must outlive the link.
    Link_t(Map_t& map, std::uint32_t roadId, std::uint8_t resolution = kRouteResolution, bool reversed = false);

    std::uint32_t GetRoadId() const noexcept { return road_.roadId; }
    // The road's first label reference, -1 when it has none.
    std::int32_t GetFirstLabel() const noexcept { return road_.firstLabel; }
    // The road record as the engine read it (its piece count, node data, label references).
    const MDB_ulnk_hdr_type& GetRecord() const noexcept { return record_; }
    const std::vector<RoutePiece_t>& GetPieces() const noexcept { return road_.pieces; }
    std::size_t GetPointCount() const noexcept { return pointCount_; }
    bool IsReversed() const noexcept { return reversed_; }
    Map_t& GetMap() const noexcept { return *map_; }

    // The place of a point: glo::Assert_t for a piece or point index out of range.
    LinkPoint_t GetPoint(std::size_t piece, std::size_t point) const;
    // The same for a place counted in the road's own direction (as the map's node information and
    // the route's goals count it), whichever way the link was loaded.
    LinkPoint_t GetRoadPoint(std::size_t piece, std::size_t point) const;
    // The point of a routing node of the road (the map's node information): MdbException_t when
    // the road has no node data or the node is not on it.
    LinkPoint_t LocateNode(std::uint32_t nodeId) const;
    // The label of the line of the first piece (flags kRoadNameFlags: the best road label with
    // the line's direction); for a road whose pieces are no map lines, that of the road's own
    // first line; empty without a label. MdbException_t when it cannot be read.
    std::string GetRoadName() const;

    // The pieces as the route conversion keeps them (name left empty), taken out of the link.
    RouteRoad_t TakeRoad() &&;

private:
    RouteRoad_t road_;
    MDB_ulnk_hdr_type record_;
    std::size_t pointCount_ = 0;
    bool reversed_ = false;
    Map_t* map_;
};

} // namespace mpl

#endif
