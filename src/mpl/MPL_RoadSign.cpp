/*
 * Builds the text for the sign at a road link and holds the map reads around it. Constructing a
 * sign from a map collects the link's coded entries, turns each into a kind and a text, and takes
 * the line type of the road the link leads onto. GetText then gathers the texts into three groups
 * and picks a string resource by which groups have text, the line type and the maneuver's side.
 * The other map methods give a road's step nodes, their places and their links. Engine statuses go
 * through ThrowOnMdbError.
 */
#include "mpl/MPL_RoadSign.h"

#include "glo/GLO_Exception.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/network/MDB_ULine.h"
#include "mpl/MPL_Exception.h"

#include <algorithm>
#include <set>
#include "mpl/MPL_LabelUtils.h"
#include "mpl/MPL_Map.h"
#include "win/WIN_Resource.h"

namespace mpl {

namespace {

using RoadSignArgs_t = std::vector<std::string>;

// The line comes from the caller, so a failure to load or format points to the branch that chose
// the string.
std::string RoadSignFormat(std::uint32_t id, const RoadSignArgs_t& args, unsigned line)
{
    return win::LoadResourceString(id, __FILE__, line).Format(args, __FILE__, line);
}

std::string RoadSignBySide(const Maneuver_t& m, std::uint32_t right, std::uint32_t left, std::uint32_t none,
                           const RoadSignArgs_t& args)
{
    switch (ManeuverSide(m)) {
    case 0: return RoadSignFormat(right, args, __LINE__);
    case 1: return RoadSignFormat(left, args, __LINE__);
    case 2: return RoadSignFormat(none, args, __LINE__);
    default: throw glo::Assert_t(__FILE__, __LINE__);
    }
}

// Only for maneuvers with a side; callers handle side 2 first, as it fails the assertion. Kinds 25
// and 24 take the keep-right and keep-left strings, other kinds the plain ones.
std::string RoadSignTurnBySide(const Maneuver_t& m, std::uint32_t keepRight, std::uint32_t right,
                               std::uint32_t keepLeft, std::uint32_t left, const RoadSignArgs_t& args)
{
    const int side = ManeuverSide(m);
    glo::Assert(side != 2, __FILE__, __LINE__);
    if (side == 0) return RoadSignFormat(m.GetKind() == 25 ? keepRight : right, args, __LINE__);
    return RoadSignFormat(m.GetKind() == 24 ? keepLeft : left, args, __LINE__);
}

} // namespace

// Gives 0 for right, 1 for left and 2 for neither. Kind 10 is an exit, whose side comes from the
// maneuver itself and not from its kind.
int ManeuverSide(const Maneuver_t& m)
{
    switch (m.GetKind()) {
    case 1: case 2: case 3: case 4: case 15: case 18: case 25: return 0;
    case 5: case 6: case 7: case 16: case 19: case 24: return 1;
    case 10: return m.IsLeftExit() ? 1 : 0;
    default: return 2;
    }
}

// Writes the low 24 bits as hexadecimal digits without leading zeros: 0x0001A0 gives "1A0". Zeros
// after the first other digit are kept, and a value with no digits set gives "0".
std::string SignNumberText(std::uint32_t coded)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 20; shift >= 0; shift -= 4) {
        const unsigned digit = (coded >> shift) & 0xFu;
        if (digit == 0 && text.empty()) continue;
        text += kDigits[digit];
    }
    return text.empty() ? "0" : text;
}

std::vector<std::uint32_t> Map_t::RoadSigns(const MDB_node_link_rec_type& link)
{
    constexpr int kMaxSigns = 20;
    std::uint32_t entries[kMaxSigns] = {};
    int count = 0;
    ThrowOnMdbError(MDB_get_road_signs(&record_, &link, entries, kMaxSigns, &count), __FILE__, __LINE__,
                    MdbCheck_t::kStrict, 0);
    // The count is held between 0 and the array's size, so the copy stays within entries whatever
    // number the engine reports.
    return std::vector<std::uint32_t>(entries, entries + std::min(std::max(count, 0), kMaxSigns));
}

std::uint16_t Map_t::CountRoadLinks(std::uint32_t roadId, std::uint32_t nodeId)
{
    AssertOpen(__LINE__);
    // Made before SelectLevel, while the map is still in the state the caller left it in.
    MapStateSaver_t saver(*this);
    SelectLevel(24);
    MDB_ulnk_hdr_type road;
    ThrowOnMdbError(MDB_road_get(&record_, static_cast<std::int32_t>(roadId), &road), __FILE__, __LINE__,
                    MdbCheck_t::kStrict, GetMapId());
    std::uint16_t step = 0;
    ThrowOnMdbError(MDB_road_link_count(&record_, static_cast<std::int32_t>(nodeId), &road, &step, nullptr), __FILE__,
                    __LINE__, MdbCheck_t::kStrict, GetMapId());
    return step;
}

// Nodes are kept in step order with repeats, because RoadNodePlaces uses a step number as the
// index into this list.
std::vector<std::int32_t> Map_t::RoadStepNodes(std::uint32_t roadId)
{
    AssertOpen(__LINE__);
    std::vector<std::int32_t> nodes;
    MDB_road_links_type it;
    it.road = static_cast<std::int32_t>(roadId);
    std::int32_t node = -1;
    int status = MDB_road_links_start(&record_, &it, &node);
    for (; status == MDB_OK; status = MDB_road_links_next(&record_, &it, &node)) nodes.push_back(node);
    // The loop leaves on any status but MDB_OK, so this check has to tell the normal end from a
    // failure.
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, GetMapId());
    return nodes;
}

MDB_node_info_type Map_t::GetNodeInfo(std::uint32_t roadId, std::uint32_t nodeId)
{
    AssertOpen(__LINE__);
    MDB_node_info_type info;
    info.road = static_cast<std::int32_t>(roadId);
    info.node = static_cast<std::int32_t>(nodeId);
    MDB_line_type points;
    ThrowOnMdbError(MDB_link_node_info(&record_, &points, kFullDetail, &info), __FILE__, __LINE__, MdbCheck_t::kStrict,
                    GetMapId());
    return info;
}

std::vector<MDB_node_info_type> Map_t::RoadNodePlaces(std::uint32_t roadId)
{
    return RoadNodePlaces(roadId, RoadStepNodes(roadId));
}

std::vector<MDB_node_info_type> Map_t::RoadNodePlaces(std::uint32_t roadId, const std::vector<std::int32_t>& steps)
{
    AssertOpen(__LINE__);
    std::vector<MDB_node_info_type> places;
    // A road without steps returns before the level is touched.
    if (steps.empty()) return places;
    MapStateSaver_t saver(*this);
    SelectLevel(24);
    MDB_ulnk_hdr_type road;
    ThrowOnMdbError(MDB_road_get(&record_, static_cast<std::int32_t>(roadId), &road), __FILE__, __LINE__,
                    MdbCheck_t::kStrict, GetMapId());
    // Steps come in order: a node met again keeps the place of its first step.
    struct Places_t {
        std::int32_t road;
        const std::vector<std::int32_t>& steps;
        std::vector<MDB_node_info_type>& places;
        std::set<std::int32_t> placed;
    } walk{static_cast<std::int32_t>(roadId), steps, places, {}};
    // The callback captures nothing; what it needs travels through the data pointer to walk, which
    // lives until the walk returns.
    const auto place = [](void* data, const MDB_road_step_type* at) {
        Places_t& w = *static_cast<Places_t*>(data);
        if (at->step >= w.steps.size()) return true;
        const std::int32_t node = w.steps[at->step];
        // Negative nodes are passed over, and the set drops repeats: steps 5, 9, 5 give two
        // places, with node 5 at step 0.
        if (node < 0 || !w.placed.insert(node).second) return true;
        MDB_node_info_type info;
        info.road = w.road;
        info.node = node;
        info.piece = at->piece;
        info.point = at->point;
        info.pos = at->pos;
        info.step = static_cast<std::uint16_t>(at->step);
        // A distance too large for 32 bits stays at the maximum instead of wrapping round to a
        // small one.
        info.distance = static_cast<std::uint32_t>(std::min<std::uint64_t>(at->along, 0xFFFFFFFFu));
        w.places.push_back(info);
        return true;
    };
    MDB_line_type line;
    ThrowOnMdbError(MDB_road_steps_walk(&record_, &road, &line, kFullDetail, place, &walk), __FILE__, __LINE__,
                    MdbCheck_t::kEndAllowed, GetMapId());
    return places;
}

std::vector<MDB_node_link_rec_type> Map_t::GetNodeLinks(std::uint32_t roadId, std::uint16_t a, std::uint16_t b)
{
    AssertOpen(__LINE__);
    std::vector<MDB_node_link_rec_type> links;
    MDB_node_link_rec_type rec;
    rec.road = static_cast<std::int32_t>(roadId);
    rec.range[0] = a;
    rec.range[1] = b;
    int status = MDB_node_links_first(&record_, &rec);
    for (; status == MDB_OK; status = MDB_node_links_next(&record_, &rec)) {
        // The record rec is also the cursor the next call continues from, so the results are
        // copied out field by field and rec is left as the engine set it.
        MDB_node_link_rec_type entry;
        entry.range[0] = rec.range[0];
        entry.range[1] = rec.range[1];
        entry.road = rec.road;
        entry.step = rec.step;
        entry.ref_step = rec.ref_step;
        entry.sign_group = rec.sign_group;
        entry.road_ref = rec.road_ref;
        links.push_back(std::move(entry));
    }
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, GetMapId());
    return links;
}

std::string Map_t::SignText(std::uint32_t entry)
{
    char text[151] = {};
    ThrowOnMdbError(MDB_get_sign_text(&record_, entry, text, sizeof text), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    AssertOpen(__LINE__);
    const std::uint8_t kind = SignEntryKind(entry);
    // Kinds 2 to 5 are labels and are converted in place for display; the other kinds keep the
    // text the engine wrote.
    if (kind >= 2 && kind <= 5) LabelToUiText(&record_, text);
    return text;
}

RoadSign_t::RoadSign_t(std::vector<Entry_t> entries, std::uint16_t roadLineType)
    : entries_(std::move(entries)), lineType_(roadLineType)
{
}

RoadSign_t::RoadSign_t(const Map_t& map, const MDB_node_link_rec_type& link) : lineType_(0)
{
    // The map comes in as const, while reading signs and selecting a level need a map that can
    // change, so the work is done on a copy.
    Map_t copy(map);
    for (std::uint32_t coded : copy.RoadSigns(link)) entries_.push_back({SignEntryKind(coded), copy.SignText(coded)});
    // The road the link leads onto, at the finest level.
    copy.SelectLevel(24);
    MDB_ulnk_hdr_type road;
    ThrowOnMdbError(MDB_road_get(copy.Record(), static_cast<std::int32_t>(link.road_ref), &road), __FILE__, __LINE__,
                    MdbCheck_t::kStrict, 0);
    MDB_line_type piece;
    const int status = MDB_uline_first(copy.Record(), &road, &piece, 0);
    ThrowOnMdbError(status, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    // A road without a line piece is no error: the type then stays 0, which GetText does not count
    // as a ramp.
    if (status == MDB_OK) lineType_ = piece.shape.type;
}

std::string RoadSign_t::GetText(const Maneuver_t& m, const std::string& roadName) const
{
    std::string groups[3];
    for (const Entry_t& e : entries_) {
        if (e.kind > 5) continue;
        // Kinds pair up by halves: 0 and 1 go to the first group, 2 and 3 to the second, 4 and 5
        // to the third. Texts "A" of kind 2 and "B" of kind 3 become "A/B".
        std::string& g = groups[e.kind / 2];
        if (!g.empty()) g += "/";
        g += e.text;
    }
    const std::string &g1 = groups[0], &g3 = groups[2];
    std::string& g2 = groups[1];
    const bool ramp = lineType_ == 8 || lineType_ == 9 || m.GetKind() == 10;
    // The road name stands in only when the second and third groups are both empty; a first group
    // alone is then shown together with the name.
    if (g2.empty() && g3.empty() && !roadName.empty()) g2 = roadName;
    const bool has1 = !g1.empty(), has2 = !g2.empty(), has3 = !g3.empty();

    // The order of the tests matters, as each relies on those before it. After this line the
    // second or third group has text, so a missing second means that the third is there.
    if (!has2 && !has3) return RoadSignBySide(m, 6602, 6603, 6631, {g1});
    if (has1 && !has2) return RoadSignBySide(m, 6606, 6607, 6633, {g1, g3});
    if (has1 && !has3) return RoadSignBySide(m, 6612, 6613, 6636, {g1, g2});
    if (has1) return RoadSignBySide(m, 6614, 6615, 6637, {g1, g2, g3});
    // From here on the first group is empty. Ramps have strings for all three sides, so they need
    // no separate case for side 2.
    if (ramp) {
        if (!has2) return RoadSignBySide(m, 6604, 6605, 6632, {g3});
        if (!has3) return RoadSignBySide(m, 6608, 6609, 6634, {g2});
        return RoadSignBySide(m, 6610, 6611, 6635, {g2, g3});
    }
    const int side = ManeuverSide(m);
    if (!has2) {
        // Side 2 is answered before the call below, which accepts only left and right; the same
        // holds for the two cases that follow.
        if (side == 2) return RoadSignFormat(6616, {g3}, __LINE__);
        return RoadSignTurnBySide(m, 6619, 6620, 6621, 6622, {g3});
    }
    if (!has3) {
        if (side == 2) return RoadSignFormat(6617, {g2}, __LINE__);
        return RoadSignTurnBySide(m, 6623, 6624, 6625, 6626, {g2});
    }
    if (side == 2) return RoadSignFormat(6618, {g2, g3}, __LINE__);
    return RoadSignTurnBySide(m, 6627, 6628, 6629, 6630, {g2, g3});
}

} // namespace mpl
