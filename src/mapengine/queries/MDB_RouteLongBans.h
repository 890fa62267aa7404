#ifndef MDB_ROUTELONGBANS_H
#define MDB_ROUTELONGBANS_H
// MDB_RouteLongBans.h - restrictions along three or more links (a turn restriction with a via
// road: four nodes or more) as the route search follows them.
//
// A search state is a node reached from a previous node by a road; that tells a ban of two
// links (before, node, after) at once, but not whether a path is partway along a longer one.
// A state that is (the forward side) the first j links of such a ban, or (the backward side)
// its last j links, for 2 <= j < its links, carries a tag: the set of these (ban, j) pairs,
// numbered per side. Tag 0 is the empty set, which every state of a map without such bans has.
// The tag lives in the top byte of the state's road (road references are 24-bit), so that
// states with different progress are different states and nothing else of them grows.
//
// The bans are learnt from the restriction lists of the nodes the search reads. A ban learnt
// after a side had already left its first link behind (a map that lists a ban only at the
// node of its last turn) makes the search "late": it is run again knowing it.

#include "mapengine/network/MDB_RouteCost.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

constexpr unsigned MDB_LONG_TAG_SHIFT = 24;
constexpr std::uint32_t MDB_LONG_ROAD_MASK = 0xFFFFFF;

// One ban: nodes[0] -> ... -> nodes[links] (search node references) along roads[i] between
// nodes[i] and nodes[i + 1].
struct MDB_long_ban_type {
    std::uint8_t links = 0;
    std::uint32_t nodes[MDB_RESTR_MAX_NODES] = {};
    std::uint32_t roads[MDB_RESTR_MAX_NODES - 1] = {};
    std::int32_t penalty = 0;    // MDB_restriction_penalty: -1 closed
    bool has_time = false;       // its time conditions decide whether it applies where it is passed
    std::uint32_t time_pos = 0;  // in its map's NOD
    std::uint16_t map_no = 0;
};

class MDB_long_bans_type {
public:
    bool empty() const { return bans_.empty(); }
    // Whether this node's lists were taken in already (node reference); marks it.
    bool seen(std::uint32_t node) { return !seen_.insert(node).second; }
    // Adds a ban unless the same one is known; the index of the new one or -1.
    int add(const MDB_long_ban_type& b);
    // A search that learnt a ban too late for its states (see above) is run again.
    bool late = false;
    // Steps refused because their progress set would be one more than a tag can tell (255 a
    // side): the search does not take them, so that no route passes a ban it lost track of.
    std::uint32_t refused = 0;

    // Whether a ban applies where it is passed (its time conditions), asked only of timed bans.
    using TimedFn = bool (*)(const void* data, const MDB_long_ban_type& b);

    // Side s (0 forward, 1 backward) at node, reached from `before` by road `beforeRoad` with
    // tag `tag` (before: the route's node before it forward, after it backward; none for a
    // state without one), takes the link to `after` on road `road`: the new state's tag. *penalty
    // becomes the largest penalty of the bans the step completes (-1: one closes it, or the
    // step's progress cannot be told: see refused).
    std::uint8_t step(int s, std::uint8_t tag, std::uint32_t before, std::uint32_t beforeRoad, std::uint32_t node,
                      std::uint32_t after, std::uint32_t road, std::int64_t* penalty, TimedFn timed, const void* data);
    // The bans a route completes where its sides meet at node: the forward state came from
    // `before` by `beforeRoad` with tag fwdTag, the backward one from `after` by `afterRoad`
    // with tag bwdTag. The largest penalty, -1 closed, 0 none.
    std::int64_t meet(std::uint8_t fwdTag, std::uint32_t before, std::uint32_t beforeRoad, std::uint32_t node,
                      std::uint8_t bwdTag, std::uint32_t after, std::uint32_t afterRoad, TimedFn timed, const void* data) const;

private:
    using Set_t = std::vector<std::pair<std::uint16_t, std::uint8_t>>;  // (ban, links matched), sorted
    // The tag of a progress set, false when side s has no tag left for a new one.
    bool tagOf(int s, Set_t& set, std::uint8_t* tag);
    static void fire(const MDB_long_ban_type& b, std::int64_t* worst, TimedFn timed, const void* data);
    bool firstLink(std::size_t i, std::uint32_t from, std::uint32_t to, std::uint32_t road) const;
    bool lastLink(std::size_t i, std::uint32_t from, std::uint32_t to, std::uint32_t road) const;

    std::vector<MDB_long_ban_type> bans_;
    std::set<std::uint32_t> seen_;
    // Bans by their second node (a forward side starts on them there) and by their last but one
    // (a backward side does).
    std::unordered_map<std::uint32_t, std::vector<std::uint16_t>> second_, lastButOne_;
    std::vector<Set_t> sets_[2];  // tag t is sets_[s][t - 1]
    std::map<Set_t, std::uint8_t> tags_[2];
};

#endif
