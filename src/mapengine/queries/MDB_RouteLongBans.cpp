// MDB_RouteLongBans.cpp - restrictions along three or more links followed by the route search.

#include "mapengine/queries/MDB_RouteLongBans.h"

#include "mapengine/queries/MDB_RouteSearch.h"

#include "mapengine/network/MDB_ClassOverride.h"

#include <algorithm>

// Keeps the known paths of three or more links and matches them against search states one link at
// a time. A new path is indexed by its second and its last but one node; step starts paths from
// these indexes, moves the pairs of the old tag on, and charges a penalty or collects an override
// once a path is whole, while meet joins the progress of both sides. Tags and pairs are positions
// in sets_ and bans_, and overrides refer to links_ by position, so these vectors may only grow:
// removing or reordering entries would change the meaning of tags already handed out.
int MDB_long_bans_type::add(const MDB_long_ban_type& b)
{
    // Three links are the least because step matches the first two together and expects at least
    // one to be left. The size limit keeps every index within 16 bits.
    if (b.links < 3 || bans_.size() >= 0xFFFF) return -1;
    // The same ban from another node's list (its time and penalty come with its links; two
    // overrides of one path to different classes are two).
    std::vector<std::uint16_t>& atSecond = second_[b.nodes[1]];
    for (const std::uint16_t k : atSecond) {
        const MDB_long_ban_type& o = bans_[k];
        if (o.map_no == b.map_no && o.over == b.over && o.rank == b.rank && o.links == b.links && std::equal(b.nodes, b.nodes + b.links + 1, o.nodes) &&
            std::equal(b.roads, b.roads + b.links, o.roads))
            return -1;
    }
    const auto i = static_cast<std::uint16_t>(bans_.size());
    bans_.push_back(b);
    atSecond.push_back(i);
    // With three links this is nodes[2], the node the last link leaves.
    lastButOne_[b.nodes[b.links - 1]].push_back(i);
    return i;
}

std::uint32_t MDB_long_bans_type::link(const MDB_long_link_type& l)
{
    // The position serves as the link's identity: overChange and step compare these numbers only,
    // never the links themselves.
    for (std::uint32_t i = 0; i < links_.size(); ++i) {
        const MDB_long_link_type& o = links_[i];
        if (o.node == l.node && o.map_no == l.map_no && o.link.target == l.link.target && o.link.road == l.link.road &&
            o.link.flags == l.link.flags)
            return i;
    }
    links_.push_back(l);
    return static_cast<std::uint32_t>(links_.size() - 1);
}

bool MDB_long_bans_type::firstLink(std::size_t i, std::uint32_t from, std::uint32_t to, std::uint32_t road) const
{
    const MDB_long_ban_type& b = bans_[i];
    return b.nodes[0] == from && b.nodes[1] == to && b.roads[0] == road;
}

bool MDB_long_bans_type::lastLink(std::size_t i, std::uint32_t from, std::uint32_t to, std::uint32_t road) const
{
    const MDB_long_ban_type& b = bans_[i];
    return b.nodes[b.links - 1] == from && b.nodes[b.links] == to && b.roads[b.links - 1] == road;
}

void MDB_long_bans_type::fire(const MDB_long_ban_type& b, std::int64_t* worst, TimedFn timed, const void* data)
{
    // Closed is final: penalties 30, closed, 50 in this order end as -1, not 50.
    if (*worst < 0) return;
    // Without a timed function a ban with time conditions counts as applying.
    if (b.has_time && timed && !timed(data, b)) return;
    *worst = b.penalty == MDB_CLOSED ? -1 : std::max<std::int64_t>(*worst, b.penalty);
}

bool MDB_long_bans_type::tagOf(int s, Set_t& set, std::uint8_t* tag)
{
    *tag = 0;
    if (set.empty()) return true;
    // One order and no duplicates make equal progress give equal tags however it was gathered;
    // meet's binary search relies on the order too.
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    const auto it = tags_[s].find(set);
    if (it != tags_[s].end()) {
        *tag = it->second;
        return true;
    }
    // Tag 0 is taken by the empty set, which leaves 1 to 255 in the byte. The first set stored
    // gets tag 1 and lies at index 0.
    if (sets_[s].size() >= 255) return false;
    sets_[s].push_back(set);
    *tag = static_cast<std::uint8_t>(sets_[s].size());
    tags_[s].emplace(set, *tag);
    return true;
}

std::int64_t MDB_long_bans_type::overChange(const std::vector<std::uint16_t>& now, const Set_t* done, ChangeFn changed,
                                            const void* data) const
{
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < now.size(); ++k) {
        const std::uint32_t last = bans_[now[k]].last;
        // Each last link once, at the first of its overrides completed here.
        bool first = true;
        // For completed overrides with last links 5, 5, 7 the first and third are handled and the
        // second is skipped, so link 5 is not charged twice.
        for (std::size_t m = 0; m < k && first; ++m) first = bans_[now[m]].last != last;
        if (!first) continue;
        MDB_class_override_best_type was;
        was.offer(bans_[now[k]].base);
        if (done)
            for (const auto& [i, j] : *done)
                if (completed(i, j) && bans_[i].over && bans_[i].last == last) was.offer(bans_[i].rank);
        MDB_class_override_best_type then = was;
        // Starting at k is enough, since no earlier entry has this last link.
        for (std::size_t m = k; m < now.size(); ++m)
            if (bans_[now[m]].last == last) then.offer(bans_[now[m]].rank);
        if (changed) sum += changed(data, links_[last], was.found ? static_cast<int>(was.best) : -1, static_cast<int>(then.best));
    }
    return sum;
}

std::uint8_t MDB_long_bans_type::step(int s, std::uint8_t tag, std::uint32_t before, std::uint32_t beforeRoad,
                                      std::uint32_t node, std::uint32_t after, std::uint32_t road, std::int64_t* penalty,
                                      TimedFn timed, const void* data, std::int64_t* change, ChangeFn changed)
{
    *penalty = 0;
    if (change) *change = 0;
    Set_t next;
    std::vector<std::uint16_t> overs;  // class overrides completed by the step
    // Points into sets_[s], which tagOf may reallocate when it stores a new set, so it must not be
    // used after that call. A tag beyond the stored sets counts as no progress.
    const Set_t* was = tag != 0 && tag <= sets_[s].size() ? &sets_[s][tag - 1] : nullptr;
    // j includes the link just taken; a path still short of its end goes into the next set, a
    // whole one takes effect now.
    const auto advance = [&](std::uint16_t i, std::uint8_t j) {
        if (j < bans_[i].links) next.emplace_back(i, j);
        else if (bans_[i].over) overs.push_back(i);
        else fire(bans_[i], penalty, timed, data);
    };
    if (was) {
        for (const auto& [i, j] : *was) {
            if (completed(i, j)) continue;
            const MDB_long_ban_type& b = bans_[i];
            // Forward the link after the j matched ones, backward the one before them.
            const int at = s == 0 ? j : b.links - j - 1;
            // With four links and j = 2, forward tests link 2 from nodes[2] to nodes[3]; backward
            // tests link 1, entered at nodes[2] and left at nodes[1].
            const bool on = s == 0 ? b.nodes[at] == node && b.nodes[at + 1] == after
                                   : b.nodes[at] == after && b.nodes[at + 1] == node;
            // A pair that does not fit is simply not carried over, so leaving the path loses its
            // progress.
            if (on && b.roads[at] == road) advance(i, static_cast<std::uint8_t>(j + 1));
        }
    }
    if (before != MDB_NO_NODE) {
        const auto& starts = s == 0 ? second_ : lastButOne_;
        const auto it = starts.find(node);
        if (it != starts.end()) {
            for (const std::uint16_t i : it->second) {
                const MDB_long_ban_type& b = bans_[i];
                // Backward, `before` lies after node in driving direction, hence the swapped
                // arguments of lastLink.
                const bool two = s == 0 ? firstLink(i, before, node, beforeRoad) && b.nodes[2] == after && b.roads[1] == road
                                        : lastLink(i, node, before, beforeRoad) && b.nodes[b.links - 2] == after &&
                                              b.roads[b.links - 2] == road;
                if (two) advance(i, 2);
            }
        }
    }
    // Leaves before the set is stored, so a closed step uses up no tag.
    if (*penalty < 0) return 0;
    if (change && !overs.empty()) *change = overChange(overs, was, changed, data);
    // The overrides completed (now or before) stay while another of their last link is under way.
    const auto underWay = [&](std::uint32_t last) {
        for (const auto& [i, j] : next)
            if (!completed(i, j) && bans_[i].over && bans_[i].last == last) return true;
        return false;
    };
    // With nothing under way no completed override needs keeping. Pairs appended below cannot keep
    // others alive, because underWay skips completed ones.
    const std::size_t going = next.size();
    if (going != 0) {
        for (const std::uint16_t i : overs)
            if (underWay(bans_[i].last)) next.emplace_back(i, bans_[i].links);
        if (was)
            for (const auto& [i, j] : *was)
                if (completed(i, j) && underWay(bans_[i].last)) next.emplace_back(i, j);
    }
    std::uint8_t out = 0;
    if (!tagOf(s, next, &out)) {
        ++refused;
        *penalty = -1;
    }
    return out;
}

std::int64_t MDB_long_bans_type::meet(std::uint8_t fwdTag, std::uint32_t before, std::uint32_t beforeRoad, std::uint32_t node,
                                      std::uint8_t bwdTag, std::uint32_t after, std::uint32_t afterRoad, TimedFn timed,
                                      const void* data, std::int64_t* change, ChangeFn changed) const
{
    std::int64_t worst = 0;
    if (change) *change = 0;
    std::vector<std::uint16_t> overs;
    const Set_t* bwd = bwdTag != 0 && bwdTag <= sets_[1].size() ? &sets_[1][bwdTag - 1] : nullptr;
    // The forward side's part jf of a ban, the backward side's the rest.
    const auto join = [&](std::uint16_t i, int jf) {
        const int jb = bans_[i].links - jf;
        // The parts must add up to the whole path: of four links, jf = 2 needs the backward pair
        // with 2. A rest of one link is in no tag, as pairs start at 2, so it is tested directly
        // against `after`.
        const bool rest = jb == 1 ? after != MDB_NO_NODE && lastLink(i, node, after, afterRoad)
                                  : bwd && std::binary_search(bwd->begin(), bwd->end(), std::make_pair(i, static_cast<std::uint8_t>(jb)));
        if (!rest) return;
        if (bans_[i].over) overs.push_back(i);
        else fire(bans_[i], &worst, timed, data);
    };
    if (fwdTag != 0 && fwdTag <= sets_[0].size())
        for (const auto& [i, j] : sets_[0][fwdTag - 1])
            if (!completed(i, j)) join(i, j);
    // A forward side with only the first link matched has no pair in its tag either, so these
    // paths are found through the index.
    if (before != MDB_NO_NODE) {
        const auto it = second_.find(node);
        if (it != second_.end())
            for (const std::uint16_t i : it->second)
                if (firstLink(i, before, node, beforeRoad)) join(i, 1);
    }
    // The backward set goes in as the overrides completed earlier, so the change is counted from
    // the class they already gave the last link.
    if (change && worst >= 0 && !overs.empty()) *change = overChange(overs, bwd, changed, data);
    return worst;
}
