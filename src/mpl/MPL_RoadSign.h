#ifndef MPL_ROADSIGN_H
#define MPL_ROADSIGN_H
// MPL_RoadSign.h - the signposts of a road node link as the route's driving instructions use
// them: coded sign entries in three groups (numbers and labels; destinations; further texts),
// and the instruction text built from a template chosen by the groups present, whether the road
// is a ramp and on which side the manoeuvre goes.

#include "mpl/MPL_Maneuver.h"

#include <cstdint>
#include <string>
#include <vector>

struct MDB_node_link_rec_type;

namespace mpl {

class Map_t;

// 0 right-hand, 1 left-hand, 2 no side.
int ManeuverSide(const Maneuver_t& maneuver);

// A coded sign entry: bits 0-21 the value (kind 0: a number in 4-bit digits; else a label
// reference), bits 23-25 the kind.
constexpr std::uint8_t SignEntryKind(std::uint32_t coded) { return static_cast<std::uint8_t>((coded >> 23) & 7u); }
// The text of a kind-0 entry: its 4-bit digits from the highest non-zero one ("0" for none).
std::string SignNumberText(std::uint32_t coded);

class RoadSign_t {
public:
    struct Entry_t {
        std::uint8_t kind;
        std::string text;
    };

    // The entries of one link in the engine's order, and the line type of the first routable
    // line piece of the link's road.
    RoadSign_t(std::vector<Entry_t> entries, std::uint16_t roadLineType);

    // The signs of a node link of the map, read through a copy of it (the map is not touched):
    // each entry's text, and the line type of the first piece of the link's road (0 when it
    // has none). MdbException_t when the link has no sign data (status 3) or cannot be read.
    RoadSign_t(const Map_t& map, const MDB_node_link_rec_type& link);

    const std::vector<Entry_t>& GetEntries() const noexcept { return entries_; }
    std::uint16_t GetRoadLineType() const noexcept { return lineType_; }

    // The instruction for the manoeuvre at the node that follows the matched stretch; the road
    // name stands in for the destinations when the link has none.
    std::string GetText(const Maneuver_t& maneuver, const std::string& roadName) const;

private:
    std::vector<Entry_t> entries_;
    std::uint16_t lineType_;
};

} // namespace mpl

#endif
