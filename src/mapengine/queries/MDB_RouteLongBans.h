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
//
// Class overrides along three or more links are followed the same way: a route that drove
// every link of one but the last takes the last with the override's class. Forward the cost
// changes as the side takes that last link, backward (the last link taken first, with its own
// class) as the side completes the path, at a meeting where the two sides' parts make it up.
// The cost change is the caller's to work out (ChangeFn): the class the last link was costed
// with and the one it gets. Overrides whose last link is the same link compete as the
// overrides at one node do (the lowest class wins): a backward state that completed one while
// another of the same last link is still under way keeps it in its progress set (with all its
// links matched), so that the one completed later changes the class from the winner so far.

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
    // A class override instead of a ban: its rank (MDB_class_override_rank, its time condition
    // tested already), the rank its last link has from the overrides at the node the last link
    // leaves between the road before and its own (-1: none, the link's own class), and the
    // number of its last link (MDB_long_bans_type::link).
    bool over = false;
    std::uint8_t rank = 0;
    std::int16_t base = -1;
    std::uint32_t last = 0;
};

// The last link of class overrides: the node it leaves (search node reference), its map and
// the link as the node's list gives it.
struct MDB_long_link_type {
    std::uint32_t node = 0;
    std::uint16_t map_no = 0;
    MDB_link_type link;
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

    // The number of a last link of class overrides (the same link, the same number).
    std::uint32_t link(const MDB_long_link_type& l);
    const MDB_long_link_type& linkOf(std::uint32_t i) const { return links_[i]; }

    // Whether a ban applies where it is passed (its time conditions), asked only of timed bans.
    using TimedFn = bool (*)(const void* data, const MDB_long_ban_type& b);
    // The change of cost when last link l, costed with the class of rank from (-1: its own),
    // gets the class of rank to instead.
    using ChangeFn = std::int64_t (*)(const void* data, const MDB_long_link_type& l, int from, int to);

    // Side s (0 forward, 1 backward) at node, reached from `before` by road `beforeRoad` with
    // tag `tag` (before: the route's node before it forward, after it backward; none for a
    // state without one), takes the link to `after` on road `road`: the new state's tag. *penalty
    // becomes the largest penalty of the bans the step completes (-1: one closes it, or the
    // step's progress cannot be told: see refused), *change (when given) the change of cost of
    // the class overrides it completes (0 none).
    std::uint8_t step(int s, std::uint8_t tag, std::uint32_t before, std::uint32_t beforeRoad, std::uint32_t node,
                      std::uint32_t after, std::uint32_t road, std::int64_t* penalty, TimedFn timed, const void* data,
                      std::int64_t* change = nullptr, ChangeFn changed = nullptr);
    // The bans a route completes where its sides meet at node: the forward state came from
    // `before` by `beforeRoad` with tag fwdTag, the backward one from `after` by `afterRoad`
    // with tag bwdTag. The largest penalty, -1 closed, 0 none; *change (when given) the change of
    // cost of the class overrides the meeting completes (their last links are the backward side's).
    std::int64_t meet(std::uint8_t fwdTag, std::uint32_t before, std::uint32_t beforeRoad, std::uint32_t node,
                      std::uint8_t bwdTag, std::uint32_t after, std::uint32_t afterRoad, TimedFn timed, const void* data,
                      std::int64_t* change = nullptr, ChangeFn changed = nullptr) const;

private:
    using Set_t = std::vector<std::pair<std::uint16_t, std::uint8_t>>;  // (ban, links matched), sorted
    // The class overrides completed at once, and the change of cost they make: those of one
    // last link from the winner among its base and the ones completed before (done: entries
    // of a progress set with all links matched) to the winner with them.
    std::int64_t overChange(const std::vector<std::uint16_t>& completed, const Set_t* done, ChangeFn changed, const void* data) const;
    bool completed(std::uint16_t i, std::uint8_t j) const { return j >= bans_[i].links; }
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
    std::vector<MDB_long_link_type> links_;
};

#endif
