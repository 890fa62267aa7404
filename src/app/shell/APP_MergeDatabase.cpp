// APP_MergeDatabase.cpp - merging user data with renamed waypoints.

#include "APP_MergeDatabase.h"

#include "app/shell/APP_Text.h"
#include "glo/GLO_Exception.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Track.h"

#include <algorithm>
#include <array>
#include <map>
#include <iterator>
#include <set>
#include <vector>

namespace app {

namespace {

// Whether an incoming route is a stored one without the road points its calculation added:
// the same stops in the same order (names compared as keys are), none of them renamed on the
// way in, and no road points of its own (a route calculated otherwise is another route). A GPX
// file of one's own routes holds them so.
bool SameStopsAsStored(const udb::Route_t& stored, const udb::Route_t& incoming, const udb::WaypointRemap_t& remap)
{
    if (udb::Database_t::RouteUsesRemappedWaypoint(remap, incoming)) return false;
    if (std::any_of(incoming.points.begin(), incoming.points.end(), [](const udb::RouteWaypoint_t& p) { return p.id.IsRouteNode(); }))
        return false;
    // The lists point into the routes' own points, so they hold only while both routes stay
    // unchanged. A stored route of stop A, two road points and stop B gives {A, B}, which matches
    // an incoming route of just A and B.
    const auto stops = [](const udb::Route_t& route) {
        std::vector<const udb::WaypointId_t*> keys;
        for (const udb::RouteWaypoint_t& p : route.points)
            if (!p.id.IsRouteNode()) keys.push_back(&p.id);
        return keys;
    };
    const std::vector<const udb::WaypointId_t*> a = stops(stored), b = stops(incoming);
    // Two routes without stops would otherwise pass the loop below as equal. Answering false
    // leaves such a pair among the clashes, so it is put to the user.
    if (a.empty() || a.size() != b.size()) return false;
    // Equality is built from the key order: neither key is less than the other. Names that this
    // order does not tell apart therefore count as the same stop.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (*a[i] < *b[i] || *b[i] < *a[i]) return false;
    return true;
}

// Compares the name and the points only; a track that differs in anything else still counts as
// already held. The counts are compared first, which spares the walk over the points when they
// differ.
bool SameTrackPoints(const udb::Track_t& a, const udb::Track_t& b)
{
    if (a.name != b.name || a.PointCount() != b.PointCount()) return false;
    auto p = a.BeginPoints(), q = b.BeginPoints();
    for (; !(p == a.EndPoints()) && !(q == b.EndPoints()); ++p, ++q)
        if (!(*p == *q)) return false;
    return true;
}

} // namespace

namespace {

// The waypoints of a file that are points of its routes.
using MergeKeySet_t = std::set<udb::WaypointId_t, udb::LessAllFields_t>;
// Takes the ids of all route points, road points among them. That does no harm, since callers ask
// the set only about keys of the source's waypoints.
MergeKeySet_t MergeRoutePoints(const udb::Database_t& source)
{
    MergeKeySet_t keys;
    for (const auto& [name, route] : source.GetRoutes())
        for (const udb::RouteWaypoint_t& p : route.points) keys.insert(p.id);
    return keys;
}

} // namespace

// Merges without asking: whatever the database holds stays as it is, and a clashing item of the
// source goes in under a new name. Waypoints must come first, because the routes are rewritten
// with the keys their waypoints received. The result maps the source key of each renamed waypoint
// to its new one.
udb::WaypointIdConversions_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database, MergeSummary_t* summary)
{
    MergeSummary_t counts;
    const MergeKeySet_t routePoints = MergeRoutePoints(source);
    udb::WaypointIdConversions_t renamed;
    // Each source waypoint gets an entry here, whether it was inserted, found or renamed, so the
    // route loop can follow all three cases in the same way.
    std::map<udb::WaypointId_t, udb::WaypointId_t, udb::LessAllFields_t> keyOf;
    for (const auto& [key, record] : source.GetWaypoints()) {
        const auto existing = database.GetWaypoints().find(key);
        if (existing == database.GetWaypoints().end()) {
            // The find above matches by the database's key order, which can accept keys that are
            // not identical. Both the record and the whole key must agree here; otherwise the
            // waypoint counts as a clash and is renamed.
            keyOf[key] = database.InsertWaypoint(key, record)->first;
        } else if (existing->second == record && udb::IdenticalKeys(existing->first, key)) {
            keyOf[key] = existing->first;
            ++counts.waypointsThere;
            // Skips the counts and the box below, which cover inserted waypoints only.
            continue;
        } else {
            udb::WaypointId_t fresh = key;
            // The name is made unique against the database as it stands now, including waypoints
            // inserted earlier in this loop. Should a later source waypoint bear the name chosen
            // here, it finds this one stored and is compared with it like any other.
            udb::MakeWaypointNameUnique(database, fresh);
            keyOf[key] = database.InsertWaypoint(fresh, record)->first;
            renamed[key] = keyOf[key];
        }
        ++counts.waypointsAdded;
        // Route points are counted within waypointsAdded, not beside it; DescribeImport subtracts
        // them again.
        if (routePoints.count(key) != 0) ++counts.routePointsAdded;
        counts.added.Extend(geo::Box_t(record.position, record.position));
    }
    for (const auto& [key, route] : source.GetRoutes()) {
        udb::Route_t copy = route;
        for (udb::RouteWaypoint_t& p : copy.points) {
            // Points without an entry, such as road points that are no waypoints of the source,
            // keep their id.
            const auto mapped = keyOf.find(p.id);
            if (mapped != keyOf.end()) p.id = mapped->second;
        }
        udb::RouteId_t newKey = key;
        const auto existing = database.GetRoutes().find(newKey);
        if (existing != database.GetRoutes().end()) {
            // The comparison comes after the points took their new keys. If the stored route is A,
            // B and the file's B was renamed, the second point differs, so the file's route is
            // added under a key of its own instead of being taken for the stored one. Only the
            // point ids are compared.
            bool same = existing->second.points.size() == copy.points.size();
            for (std::size_t i = 0; same && i < copy.points.size(); ++i)
                same = udb::IdenticalKeys(existing->second.points[i].id, copy.points[i].id);
            if (same) {
                ++counts.routesThere;
                continue;
            }
            database.MakeRouteKeyUnique(newKey);
        }
        counts.added.Extend(database.InsertRoute(newKey, copy)->second.box);
        ++counts.routesAdded;
    }
    for (const auto& [key, track] : source.GetTracks()) {
        udb::TrackId_t newKey = key;
        const auto existing = database.GetTracks().find(newKey);
        if (existing != database.GetTracks().end()) {
            if (SameTrackPoints(existing->second, track)) {
                ++counts.tracksThere;
                continue;
            }
            database.MakeTrackKeyUnique(newKey);
        }
        database.InsertTrack(newKey, track);
        counts.added.Extend(track.GetSummary().box);
        ++counts.tracksAdded;
    }
    database.InsertMaps(source);
    // Written only at the end, so a merge that throws leaves the caller's summary untouched.
    if (summary) *summary = counts;
    return renamed;
}

namespace {

// One merge's answers: the two "to all" flags hold for every kind.
class MergeAsker_t {
public:
    // Keeps references, so the questions and the answers must outlive it. One object serves
    // waypoints, routes and tracks in turn, which is how a "to all" answer given for a waypoint
    // reaches the later kinds.
    MergeAsker_t(const MergeQuestions_t& questions, MergeAnswers_t& answers) : questions_(questions), answers_(answers) {}
    // Only "no to all" ends the callers' loops; after "yes to all" they must go on, since each
    // remaining item still has to be replaced.
    bool Stopped() const noexcept { return noToAll_; }
    // True: replace the item of that name (question string, its caption the next one).
    bool Replace(const std::string& name, std::uint32_t question)
    {
        if (noToAll_) return false;
        if (yesToAll_) return true;
        // Counts the questions that get this far, not the items settled by an earlier "to all".
        ++answers_.asked;
        // Each question takes two text numbers, for example 62901 for the question and 62902 for
        // its caption, which is why the callers' numbers go up in twos.
        const int answer = questions_.ask ? questions_.ask(Text(question, {name}), Text(question + 1)) : 0;
        if (answer == MergeQuestions_t::kYesToAll) yesToAll_ = true;
        if (answer == MergeQuestions_t::kNoToAll) noToAll_ = true;
        return answer == MergeQuestions_t::kYes || answer == MergeQuestions_t::kYesToAll;
    }

private:
    const MergeQuestions_t& questions_;
    MergeAnswers_t& answers_;
    bool yesToAll_ = false, noToAll_ = false;
};

} // namespace

namespace {

// Counts an asking merge's items for its summary: what the database gained of each kind, the
// clashes, and the box of what was new before the merge or replaced.
class MergeCounter_t {
public:
    // Must be built before the merge begins: it records the sizes and looks up which source items
    // the database lacks. Clashing items stay out of the box here and enter it only through
    // Replaced.
    MergeCounter_t(const udb::Database_t& source, const udb::Database_t& database) : source_(source), database_(database)
    {
        before_ = {database.GetWaypoints().size(), database.GetRoutes().size(), database.GetTracks().size()};
        const MergeKeySet_t routePoints = MergeRoutePoints(source);
        for (const auto& [key, w] : source.GetWaypoints())
            if (database.GetWaypoints().count(key) == 0) {
                ++missing_[0];
                if (routePoints.count(key) != 0) ++missingRoutePoints_;
                box_.Extend(geo::Box_t(w.position, w.position));
            }
        for (const auto& [key, r] : source.GetRoutes())
            if (database.GetRoutes().count(key) == 0) {
                ++missing_[1];
                box_.Extend(r.box);
            }
        for (const auto& [key, t] : source.GetTracks())
            if (database.GetTracks().count(key) == 0) {
                ++missing_[2];
                box_.Extend(t.GetSummary().box);
            }
    }
    void Replaced(const udb::Waypoint_t& w) { box_.Extend(geo::Box_t(w.position, w.position)); }
    void Replaced(const udb::Route_t& r) { box_.Extend(r.box); }
    void Replaced(const udb::Track_t& t) { box_.Extend(t.GetSummary().box); }
    // To be called once the merge is complete, since it reads the sizes as they are then. With 5
    // incoming routes, 10 stored before and 12 after, 2 missing, 2 clashes and 1 replaced: 2
    // added, 1 there (5 - 2 - 2), 1 kept (2 - 1).
    void Summarise(const MergeAnswers_t& answers, const std::array<std::size_t, 3>& clashes, MergeSummary_t& summary) const
    {
        const std::array<std::size_t, 3> after = {database_.GetWaypoints().size(), database_.GetRoutes().size(), database_.GetTracks().size()};
        const std::array<std::size_t, 3> incoming = {source_.GetWaypoints().size(), source_.GetRoutes().size(), source_.GetTracks().size()};
        const std::array<std::size_t, 3> replaced = {answers.waypointsReplaced, answers.routesReplaced, answers.tracksReplaced};
        std::array<std::size_t, 3> added{}, there{}, kept{};
        for (std::size_t k = 0; k < 3; ++k) {
            // A route recalculated by the merge stores points of its own: the database grows by
            // more than the source's new items, and only those count as added.
            added[k] = std::min(missing_[k], after[k] > before_[k] ? after[k] - before_[k] : 0);
            // The sizes are unsigned, so the test keeps the difference from wrapping round below
            // zero. The next line needs none: each clash is replaced at most once.
            there[k] = incoming[k] > added[k] + clashes[k] ? incoming[k] - added[k] - clashes[k] : 0;
            kept[k] = clashes[k] - replaced[k];
        }
        // Filled by position: added, there, replaced and kept, each as waypoints, routes, tracks,
        // then the box. A change to the order of the members of MergeSummary_t must be followed
        // here.
        summary = MergeSummary_t{added[0], added[1], added[2], there[0], there[1], there[2], replaced[0], replaced[1], replaced[2],
                                 kept[0],  kept[1],  kept[2],  box_};
        summary.routePointsAdded = std::min(missingRoutePoints_, added[0]);
    }

private:
    const udb::Database_t& source_;
    const udb::Database_t& database_;
    std::array<std::size_t, 3> before_{};
    std::array<std::size_t, 3> missing_{};  // the source's items the database does not hold
    std::size_t missingRoutePoints_ = 0;     // of the waypoints among them, its routes' points
    geo::Box_t box_;
};

} // namespace

MergeAnswers_t MergeDatabase(const udb::Database_t& source, udb::Database_t& database, const MergeQuestions_t& questions,
                             MergeSummary_t* summary)
{
    MergeAnswers_t answers;
    MergeAsker_t asker(questions, answers);
    // Has to stand before the first merge call; afterwards the new waypoints would be found in the
    // database and no longer count as missing.
    MergeCounter_t counter(source, database);
    // Carries the waypoint merge's outcome on to the route steps, and at the end yields the list
    // of renamed waypoints.
    udb::WaypointRemap_t remap;
    const udb::WaypointIdSet_t waypointClashes = database.MergeWaypoints(source, remap);
    for (const udb::WaypointId_t& key : waypointClashes) {
        // The clashes not reached stay as stored, and the summary counts them as kept.
        if (asker.Stopped()) break;
        if (!asker.Replace(key.name.GetText(), 62901)) continue;
        const auto incoming = source.GetWaypoints().find(key);
        glo::Assert(incoming != source.GetWaypoints().end(), "MergeDatabase", 84);
        // The stored key may differ in form from the file's although both are found as the same.
        // It takes the file's form first, so that the update can use incoming->first.
        database.ChangeWaypointKeyIfDifferent(key, incoming->first);
        database.UpdateWaypoint(incoming->first, incoming->second);
        counter.Replaced(incoming->second);
        ++answers.waypointsReplaced;
    }
    udb::RouteIdSet_t routeClashes = database.MergeRoutes(source, remap);
    // A route that differs from the stored one only by the road points of the stored one's
    // calculation is the same route: it stays as stored, and nobody is asked about it.
    for (auto clash = routeClashes.begin(); clash != routeClashes.end();) {
        const auto incoming = source.GetRoutes().find(*clash);
        const auto existing = database.GetRoutes().find(*clash);
        const bool same = incoming != source.GetRoutes().end() && existing != database.GetRoutes().end() &&
                          SameStopsAsStored(existing->second, incoming->second, remap);
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns. Routes
        // dropped here no longer count as clashes and appear in the summary as already there.
        clash = same ? routeClashes.erase(clash) : std::next(clash);
    }
    for (const udb::RouteId_t& key : routeClashes) {
        if (asker.Stopped()) break;
        if (!asker.Replace(key.name.GetText(), 62903)) continue;
        const auto incoming = source.GetRoutes().find(key);
        glo::Assert(incoming != source.GetRoutes().end(), "MergeDatabase", 157);
        udb::Route_t copy = incoming->second;
        database.MergeRouteWaypoints(source, copy, remap, key.IsAutomatic());
        const auto existing = database.GetRoutes().find(key);
        // Lookup can match keys whose text or autoNamed differs, and then the file's key replaces
        // the stored one. The old key is passed as a copy, because the original belongs to the
        // very entry being renamed.
        if (existing != database.GetRoutes().end() && (existing->first.name.GetText() != incoming->first.name.GetText() || existing->first.autoNamed != incoming->first.autoNamed))
            database.ChangeRouteKey(udb::RouteId_t(existing->first), incoming->first);
        udb::RouteId_t newKey = incoming->first;
        database.UpdateRoute(newKey, copy);
        counter.Replaced(copy);
        ++answers.routesReplaced;
    }
    // The routes through a clashing waypoint follow it, whichever record it kept.
    for (const udb::WaypointId_t& key : waypointClashes) {
        // Asked of the whole database after the routes were merged, so the user's own routes are
        // found as well as those just added. The set holds a route through two clashing waypoints
        // once, so it is calculated once.
        const udb::RouteIdSet_t using_ = database.RoutesUsingWaypoint(key);
        answers.recalculated.insert(using_.begin(), using_.end());
    }
    for (const udb::RouteId_t& key : answers.recalculated) {
        const auto found = database.GetRoutes().find(key);
        // A route that begins with a calculated point (damaged data) keeps its legs.
        if (found == database.GetRoutes().end() || found->second.points.empty() || found->second.points.front().id.IsRouteNode()) continue;
        // The calculation works on a copy, and the stored route changes only through UpdateRoute.
        // Without a recalculate function the copy is stored as it was.
        udb::Route_t copy = found->second;
        if (questions.recalculate) questions.recalculate(copy, database);
        udb::RouteId_t routeKey = found->first;
        database.UpdateRoute(routeKey, copy);
    }
    const udb::TrackIdSet_t trackClashes = database.MergeTracks(source);
    for (const udb::TrackId_t& key : trackClashes) {
        if (asker.Stopped()) break;
        if (!asker.Replace(key.Text(), 62905)) continue;
        const auto incoming = source.GetTracks().find(key);
        glo::Assert(incoming != source.GetTracks().end(), "MergeDatabase", 277);
        const auto existing = database.GetTracks().find(key);
        if (existing != database.GetTracks().end() && existing->first.Text() != incoming->first.Text())
            database.ChangeTrackKey(udb::TrackId_t(existing->first), incoming->first);
        database.UpdateTrack(incoming->first, incoming->second);
        counter.Replaced(incoming->second);
        ++answers.tracksReplaced;
    }
    database.InsertMaps(source);
    // Only waypoints whose name text changed are reported; an entry without a target, or one
    // mapped to the same name, is left out.
    for (const auto& [from, to] : remap)
        if (to.IsSet() && from.name.GetText() != to.Get().name.GetText()) answers.renamed[from] = to.Get();
    if (summary != nullptr) counter.Summarise(answers, {waypointClashes.size(), routeClashes.size(), trackClashes.size()}, *summary);
    return answers;
}

// Builds the message from up to four lines: the first tells what was added, and the others appear
// only when their count is not zero.
std::string DescribeImport(const std::string& fileName, const MergeSummary_t& summary)
{
    const auto counts = [](std::size_t waypoints, std::size_t routes, std::size_t tracks, std::size_t routePoints = 0) {
        std::string text;
        // Each part names its singular text, with the plural under the next number. With 5
        // waypoints of which 2 are route points, the first part is 3 with text 62005 and the third
        // is 2 with text 62014. Taking the smaller number keeps the subtraction from going below
        // zero.
        const std::pair<std::size_t, std::uint32_t> parts[] = {
            {waypoints - std::min(waypoints, routePoints), 62004}, {routes, 62006}, {std::min(waypoints, routePoints), 62013}, {tracks, 62008}};
        for (const auto& [n, one] : parts) {
            if (n == 0) continue;
            if (!text.empty()) text += Text(62010);
            text += n == 1 ? Text(one) : Text(one + 1, {std::to_string(n)});
        }
        return text;
    };
    // A file that brought nothing new gets this single sentence. When all four counts are zero, as
    // for an empty file, the test fails and the line below says so with text 62021.
    if (summary.Added() == 0 && summary.Replaced() == 0 && summary.Kept() == 0 && summary.There() != 0) return Text(62002, {fileName});
    std::string text = Text(62001, {fileName, summary.Added() == 0 ? Text(62021) : counts(summary.waypointsAdded, summary.routesAdded, summary.tracksAdded, summary.routePointsAdded)});
    // Here and below no route points are passed, so all waypoints are told as one number.
    if (summary.There() != 0) text += "\n" + Text(62003, {counts(summary.waypointsThere, summary.routesThere, summary.tracksThere)});
    if (summary.Replaced() != 0) text += "\n" + Text(62011, {counts(summary.waypointsReplaced, summary.routesReplaced, summary.tracksReplaced)});
    if (summary.Kept() != 0) text += "\n" + Text(62012, {counts(summary.waypointsKept, summary.routesKept, summary.tracksKept)});
    return text;
}

} // namespace app
