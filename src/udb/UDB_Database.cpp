/*
 * Implements the changes to the waypoint, route, track and map tables and keeps observers and the
 * journal in step with them. A typical change tests its keys, calls BeginChange, raises a flag,
 * journals what its undo needs, alters the table and then tells the observers. Changes pile up in
 * one transaction until EndTransaction reports the collected flags. The tables lean on each other:
 * route points must name stored waypoints, the active route and the track log must name stored
 * entries, and the map set's name is derived from the maps.
 */
#include "udb/UDB_Database.h"

#include "glo/GLO_MBString.h"
#include "udb/UDB_Actions.h"
#include "udb/UDB_TrackFilter.h"
#include "utl/UTL_Saver.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <locale>

namespace udb {

namespace {

// Compares the exact text. Two names can be equivalent as table keys and still differ here, which
// is how a rename that changes only the spelling is noticed.
bool SameName(const Name_t& a, const Name_t& b)
{
    return a.GetText() == b.GetText();
}

// The base and the counter zero-padded to digits ("%0*d"): a route calculation names its
// points by the hundred, so the usual counter is written without the formatter.
std::string Numbered(const std::string& base, std::int32_t counter, int digits)
{
    // Enough for any 32-bit counter, which takes at most 11 characters with its sign.
    char number[16];
    if (counter < 0 || digits < 0) {
        std::snprintf(number, sizeof number, "%0*d", digits, counter);
        return base + number;
    }
    const std::size_t length = static_cast<std::size_t>(std::to_chars(number, number + sizeof number, counter).ptr - number);
    // Counter 7 with 3 digits has length 1 and gets two zeros, "007"; counter 1234 is longer than
    // 3 digits, gets none and is written in full.
    const std::size_t pad = static_cast<std::size_t>(digits) > length ? static_cast<std::size_t>(digits) - length : 0;
    std::string text;
    text.reserve(base.size() + pad + length);
    text.append(base).append(pad, '0').append(number, length);
    return text;
}

// Each mark is replaced once, at its first place; a text without the mark stays as it is.
std::string FillRouteName(std::string text, const std::string& from, const std::string& to)
{
    const auto fill = [&text](const std::string& mark, const std::string& value) {
        const auto at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), value);
    };
    fill("%0", from);
    fill("%1", to);
    return text;
}

} // namespace

Database_t::Database_t(const Name_t& waypointNamePrefix, std::uint32_t waypointNameLength)
    : mapSets_(1), waypointNamePrefix_(waypointNamePrefix), waypointNameLength_(waypointNameLength)
{
    // Generated names end in at least three digits, and the prefix is cut to the length minus 3. A
    // smaller unsigned length would wrap round to a huge one there.
    glo::Assert(waypointNameLength >= 3, "UDB_Database", __LINE__);
    activeRoute_.reserve(1);
}

Database_t::~Database_t() = default;

// Counters are kept per pair of base and limit; 0 stands for a pair with none remembered.
std::uint64_t Database_t::UniqueNameCounter(const std::string& base, std::uint32_t limit) const
{
    const auto found = uniqueNameCounters_.find({base, limit});
    return found == uniqueNameCounters_.end() ? 0 : found->second;
}

void Database_t::RememberUniqueNameCounter(const std::string& base, std::uint32_t limit, std::uint64_t counter) const
{
    uniqueNameCounters_[{base, limit}] = counter;
}

// Copies the data and the naming defaults only. Observers, journal, pending change flags and name
// counters are not carried over, so work on the copy does not reach those of the original.
std::unique_ptr<Database_t> Database_t::Snapshot() const
{
    auto copy = std::make_unique<Database_t>(waypointNamePrefix_, waypointNameLength_);
    copy->waypoints_ = waypoints_;
    copy->routes_ = routes_;
    copy->tracks_ = tracks_;
    copy->activeRoute_ = activeRoute_;
    copy->maps_ = maps_;
    copy->mapSets_ = mapSets_;
    copy->trackLogKey_ = trackLogKey_;
    return copy;
}

// --- transactions

void Database_t::BeginChange()
{
    // Observers hear of a change before it is journalled.
    broadcaster_.Send([](Observer_t& o) { o.ChangeStarting(); });
    // A start marker is written only when no transaction is running. Three changes in a row before
    // EndTransaction therefore share one marker and are undone together.
    journal::Journal_t* journal = GetJournal();
    if (journal != nullptr && (journal->IsEmpty() || journal->Last()->IsTransactionComplete()))
        journal->Append(StartTransaction_t(*this));
}

void Database_t::EndTransaction()
{
    // Also runs as the undo of a start marker.
    const std::uint32_t flags = changeFlags_;
    broadcaster_.Send([flags](Observer_t& o) { o.TransactionComplete(flags); });
    journal::Journal_t* journal = GetJournal();
    // Without a running transaction no end marker is written, for example on a second call in a
    // row or after a bulk change has emptied the journal.
    if (journal != nullptr && journal->IsTransactionOpen()) journal->Append(TransactionComplete_t());
    changeFlags_ = 0;
}

void Database_t::ClearJournalAfterBulkChange()
{
    // Bulk changes are not journalled; the older transactions could no longer be undone safely.
    if (GetJournal() != nullptr) GetJournal()->Clear();
}

// --- waypoints

WaypointTable_t::const_iterator Database_t::InsertWaypoint(const WaypointId_t& key, const Waypoint_t& waypoint)
{
    // The copy is made here so that the shared path below can move the record into the table.
    return InsertWaypointRecord(key, Waypoint_t(waypoint));
}

WaypointTable_t::const_iterator Database_t::InsertWaypointRecord(const WaypointId_t& key, Waypoint_t&& waypoint)
{
    InvalidateWaypointIndex();
    // One search of the table: its place is both the check and the hint of the insert.
    const auto place = waypoints_.lower_bound(key);
    // lower_bound gives the first entry not below the key, so the key is already stored exactly
    // when it is not below that entry either.
    if (place != waypoints_.end() && !(key < place->first)) throw KeyExists_t(key, "UDB_Database", __LINE__);
    return EmplaceWaypoint(place, key, std::move(waypoint));
}

bool Database_t::InsertWaypointIfAbsent(const WaypointId_t& key, Waypoint_t&& waypoint)
{
    const auto place = waypoints_.lower_bound(key);
    // Leaves before the index is dropped, a change is announced or the record is moved from, so
    // the caller keeps its waypoint when the key is taken.
    if (place != waypoints_.end() && !(key < place->first)) return false;
    InvalidateWaypointIndex();
    EmplaceWaypoint(place, key, std::move(waypoint));
    return true;
}

WaypointTable_t::const_iterator Database_t::EmplaceWaypoint(WaypointTable_t::const_iterator place,
                                                            const WaypointId_t& key, Waypoint_t&& waypoint)
{
    // The node is built before the change is announced, so running out of memory here leaves
    // neither an event nor a journal entry behind.
    WaypointNode_t node = MakeWaypointNode(key, std::move(waypoint));
    return InsertWaypointNode(place, node);
}

WaypointTable_t::const_iterator Database_t::InsertWaypointNode(WaypointTable_t::const_iterator place, WaypointNode_t& node)
{
    BeginChange();
    Raise(kWaypointsChanged);
    // The key has to be read now, as the node is empty after the insert.
    Journal<WptInsert_t>(node.key());
    const auto inserted = waypoints_.insert(place, std::move(node));
    // A table that already holds the key leaves the node full, so an empty node proves that the
    // waypoint was stored.
    glo::Assert(node.empty(), "UDB_Database", __LINE__);
    broadcaster_.Send([&](Observer_t& o) { o.WaypointInserted(inserted->first, inserted->second); });
    return inserted;
}

WaypointTable_t::const_iterator Database_t::InsertNewWaypoint(const WaypointId_t& key, Waypoint_t waypoint)
{
    // A new waypoint gets a time of its own. InsertWaypoint keeps the record's time instead, which
    // an undo relies on to restore an erased waypoint as it was.
    waypoint.time.Assign(glo::Time_t());
    return InsertWaypointRecord(key, std::move(waypoint));
}

WaypointTable_t::const_iterator Database_t::UpdateWaypoint(const WaypointId_t& key, const Waypoint_t& waypoint)
{
    InvalidateWaypointIndex();
    const auto found = waypoints_.find(key);
    if (found == waypoints_.end()) throw KeyNotFound_t(key, "UDB_Database", __LINE__);
    BeginChange();
    Raise(kWaypointsChanged);
    // Takes the old record, so it must come before the assignment below.
    Journal<WptUpdate_t>(key, found->second);
    found->second = waypoint;
    broadcaster_.Send([&](Observer_t& o) { o.WaypointUpdated(key, waypoint); });
    return found;
}

namespace {

// Which of the keys' names are among the names (one flag a key, in the keys' order). The
// shorter list is sorted and the longer one looked up in it: the thousand points a recalculated
// route names are checked against the two dozen stops it had (and the thousand it drops on an
// edit against the two dozen it keeps) at a few comparisons a point, without sorting the
// thousand.
std::vector<char> NamedAmong(const std::vector<const Name_t*>& keys, const std::vector<const Name_t*>& names)
{
    const CollationHold_t collation;
    const auto less = [](const Name_t* a, const Name_t* b) { return *a < *b; };
    std::vector<char> named(keys.size(), 0);
    if (names.size() <= keys.size()) {
        std::vector<const Name_t*> sorted(names);
        std::sort(sorted.begin(), sorted.end(), less);
        for (std::size_t i = 0; i < keys.size(); ++i) named[i] = std::binary_search(sorted.begin(), sorted.end(), keys[i], less);
        return named;
    }
    std::vector<const Name_t*> sorted(keys);
    std::sort(sorted.begin(), sorted.end(), less);
    // Equivalent keys share one flag. With keys B, A, B and a longer list of names that has B but
    // not A, the sorted keys are A, B, their flags 0, 1, and the answer in the keys' order is 1,
    // 0, 1.
    sorted.erase(std::unique(sorted.begin(), sorted.end(), [](const Name_t* a, const Name_t* b) { return Name_t::IsEquivalent(*a, *b); }),
                 sorted.end());
    std::vector<char> found(sorted.size(), 0);
    for (const Name_t* name : names) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, less);
        if (at != sorted.end() && !(*name < **at)) found[static_cast<std::size_t>(at - sorted.begin())] = 1;
    }
    // Each key or its equivalent is in the sorted list, so this search always lands on an entry.
    for (std::size_t i = 0; i < keys.size(); ++i)
        named[i] = found[static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), keys[i], less) - sorted.begin())];
    return named;
}

void AddPointNames(const Route_t& route, std::vector<const Name_t*>& names)
{
    // Collects pointers into the route, which are good only while its points stay where they are.
    for (const RouteWaypoint_t& p : route.points) names.push_back(&p.id.name);
}

} // namespace

// Walks the points of the routes for a single name. EraseWaypoints, which asks for many names,
// goes through NamedAmong instead.
bool Database_t::WaypointUsedByRoute(const WaypointId_t& key) const
{
    for (const auto& route : routes_)
        for (const RouteWaypoint_t& p : route.second.points)
            if (Name_t::IsEquivalent(p.id.name, key.name)) return true;
    return false;
}

std::size_t Database_t::EraseWaypoint(const WaypointId_t& key)
{
    InvalidateWaypointIndex();
    const auto found = waypoints_.find(key);
    // 0 covers both a key that is not stored and a waypoint that a route still needs; the caller
    // cannot tell them apart.
    if (found == waypoints_.end() || WaypointUsedByRoute(key)) return 0;
    EraseUnusedWaypoint(found);
    return 1;
}

void Database_t::EraseUnusedWaypoint(WaypointTable_t::iterator found)
{
    // Copied because the erase destroys the stored key, while the observers are told afterwards.
    const WaypointId_t key = found->first;
    BeginChange();
    Raise(kWaypointsChanged);
    Journal<WptErase_t>(found->first, std::move(found->second));
    waypoints_.erase(found);
    // The erased name is free again and may lie below a remembered counter, so the search for
    // unique names has to start over.
    uniqueNameCounters_.clear();
    broadcaster_.Send([&](Observer_t& o) { o.WaypointErased(key); });
}

void Database_t::ChangeWaypointKey(const WaypointId_t& oldKey, const WaypointId_t& newKey)
{
    InvalidateWaypointIndex();
    // A new name equivalent to the old one would find the waypoint itself, so the test for a taken
    // key applies to different names only.
    if (Name_t::IsDifferent(oldKey.name, newKey.name) && waypoints_.count(newKey) != 0)
        throw KeyExists_t(newKey, "UDB_Database", __LINE__);
    const auto found = waypoints_.find(oldKey);
    if (found == waypoints_.end()) throw KeyNotFound_t(oldKey, "UDB_Database", __LINE__);
    // The arguments may refer to the key inside the entry erased below, so both are copied first.
    const WaypointId_t oldCopy = oldKey;
    const WaypointId_t newCopy = newKey;
    BeginChange();
    Raise(kWaypointsChanged);
    Journal<WptChangeKey_t>(oldCopy, newCopy);
    const Waypoint_t record = found->second;
    waypoints_.erase(found);
    uniqueNameCounters_.clear();
    // Stored before the routes are handled, because ChangeRouteKey checks that each point names a
    // stored waypoint.
    waypoints_.emplace(newCopy, record);

    std::vector<RouteId_t> updated;
    std::vector<RouteId_t> renamed;
    for (auto& entry : routes_) {
        Route_t& route = entry.second;
        bool touched = false;
        for (RouteWaypoint_t& p : route.points) {
            if (Name_t::IsEquivalent(p.id.name, oldCopy.name)) {
                // No route entry is journalled for this: undoing the waypoint's rename runs the
                // same loop and turns the points back.
                p.id = newCopy;
                touched = true;
            }
        }
        if (!touched) continue;
        const bool atEnd = !route.points.empty() &&
                           (Name_t::IsEquivalent(newCopy.name, route.points.front().id.name) ||
                            Name_t::IsEquivalent(newCopy.name, route.points.back().id.name));
        // The name of an automatic route is made from its first and last point, so a rename at
        // either end calls for a new route key. Those routes wait until the loop is over, since
        // changing a key takes the route out of the table being walked.
        if (entry.first.IsAutomatic() && atEnd)
            renamed.push_back(entry.first);
        else
            updated.push_back(entry.first);
    }
    for (const RouteId_t& key : updated) {
        const Route_t& route = routes_.at(key);
        broadcaster_.Send([&](Observer_t& o) { o.RouteUpdated(key, route); });
    }
    for (const RouteId_t& key : renamed) {
        // ChangeRouteKey insists on two separate key objects, even when it is to work out the new
        // name itself.
        const RouteId_t copy = key;
        ChangeRouteKey(key, copy);
    }
    broadcaster_.Send([&](Observer_t& o) { o.WaypointKeyChanged(oldCopy, newCopy); });
}

void Database_t::ChangeWaypointKeyIfDifferent(const WaypointId_t& oldKey, const WaypointId_t& newKey)
{
    // Skips the change when the name's text is the same, whatever else differs between the keys;
    // the next method also compares the rest.
    if (Name_t::IsEquivalent(oldKey.name, newKey.name) && SameName(oldKey.name, newKey.name)) return;
    ChangeWaypointKey(oldKey, newKey);
}

void Database_t::ChangeWaypointKeyIfNotIdentical(const WaypointId_t& oldKey, const WaypointId_t& newKey)
{
    if (Name_t::IsEquivalent(oldKey.name, newKey.name) && SameName(oldKey.name, newKey.name) &&
        IdenticalKeys(oldKey, newKey))
        return;
    ChangeWaypointKey(oldKey, newKey);
}

void Database_t::EraseAllWaypoints()
{
    InvalidateWaypointIndex();
    // Numbering starts again even if the table is empty already.
    waypointCounter_ = 1;
    if (waypoints_.empty()) return;
    // Routes go first, so that none is left naming a waypoint that no longer exists.
    if (!routes_.empty()) EraseAllRoutes();
    BeginChange();
    Raise(kWaypointsChanged);
    waypoints_.clear();
    uniqueNameCounters_.clear();
    broadcaster_.Send([](Observer_t& o) { o.WaypointsCleared(); });
    // Comes last, so it also drops what was journalled on the way.
    ClearJournalAfterBulkChange();
}

// --- routes

RouteId_t Database_t::NewRouteId(const Route_t& route) const
{
    const std::string base = route.points.empty()
                                 ? glo::LoadString(kDefaultRouteNameString)
                                 : FillRouteName(glo::LoadString(kRouteFromToString),
                                                 route.points.front().id.name.GetText(),
                                                 route.points.back().id.name.GetText());
    RouteId_t key{Name_t(base)};
    key.autoNamed = 1;
    // The plain name is tried first, then numbers are added: base, "base 1", "base 2", until one
    // is free.
    for (std::int32_t counter = 1; routes_.count(key) != 0; ++counter)
        key.name = Name_t(base + " " + std::to_string(counter));
    return key;
}

void Database_t::CheckNewRoute(const RouteId_t& key, const Route_t& route) const
{
    if (routes_.count(key) != 0) throw KeyExists_t(key, "UDB_Database", __LINE__);
    // A route needs at least one point, and its first point must not be a route node.
    if (route.points.empty() || route.points.front().id.IsRouteNode())
        throw InvalidRoute_t(key, "UDB_Database", __LINE__);
    // A calculated leg's points were stored under names numbered in a row, so each point is
    // first compared with the waypoint after the one the point before named.
    auto last = waypoints_.end();
    for (const RouteWaypoint_t& p : route.points) {
        if (last != waypoints_.end()) {
            const auto next = std::next(last);
            // Neither key below the other means they are equal. For points P001, P002, P003 stored
            // in a row, the first is searched for and the other two are found by one step each.
            if (next != waypoints_.end() && !(next->first < p.id) && !(p.id < next->first)) {
                last = next;
                continue;
            }
        }
        last = waypoints_.find(p.id);
        if (last == waypoints_.end()) throw KeyNotFound_t(p.id, "UDB_Database", __LINE__);
    }
}

RouteId_t Database_t::KeyForNewRoute(const RouteId_t& key, const Route_t& route) const
{
    const journal::Journal_t* replay = GetReplayJournal();
    // An automatic key is normally worked out anew from the route, whatever the caller passed.
    // While a replayed transaction is open it is kept, because the entries that follow name the
    // route by exactly that key.
    if (key.IsAutomatic() && !(replay != nullptr && replay->IsTransactionOpen())) return NewRouteId(route);
    return key;
}

void Database_t::AddRoute(RouteId_t& key, const Route_t& route)
{
    // The key is handed back through the argument, so the caller learns the name under which the
    // route was stored.
    key = KeyForNewRoute(key, route);
    CheckNewRoute(key, route);
    BeginChange();
    Raise(kRoutesChanged);
    routes_.emplace(key, route);
}

RouteTable_t::const_iterator Database_t::InsertRoute(RouteId_t& key, const Route_t& route)
{
    AddRoute(key, route);
    // Journalled after AddRoute, when the final key is known; the caller's first key might not
    // find the route on undo.
    Journal<RteInsert_t>(key);
    const auto found = routes_.find(key);
    broadcaster_.Send([&](Observer_t& o) { o.RouteInserted(key, found->second); });
    return found;
}

void Database_t::EraseGeneratedWaypoints(const std::vector<WaypointId_t>& keys)
{
    // An undo or redo replays the waypoint changes that came with the route change as changes of
    // their own: a point the replayed change made goes by its own entry, and one that was stored
    // before (a waypoint made from a map feature, then put into a route) stays, as it was.
    if (GetReplayJournal() != nullptr) return;
    std::vector<WaypointId_t> generated;
    for (const WaypointId_t& k : keys)
        if (k.type != WaypointId_t::kUser) generated.push_back(k);
    if (!generated.empty()) EraseWaypoints(generated);
}

void Database_t::CheckActiveRoute()
{
    // To be called after routes have changed: an active route whose key is gone from the table is
    // dropped.
    if (!activeRoute_.empty() && routes_.count(activeRoute_.front().key) == 0) ClearActiveRoute();
}

std::size_t Database_t::EraseRoute(const RouteId_t& key)
{
    const auto found = routes_.find(key);
    if (found == routes_.end()) return 0;
    // Collected now, since the route is moved into the journal entry below.
    std::vector<WaypointId_t> used;
    for (const RouteWaypoint_t& p : found->second.points) used.push_back(p.id);
    const RouteId_t storedKey = found->first;
    BeginChange();
    Raise(kRoutesChanged);
    Journal<RteErase_t>(storedKey, std::move(found->second));
    routes_.erase(found);
    CheckActiveRoute();
    broadcaster_.Send([&](Observer_t& o) { o.RouteErased(storedKey); });
    // The route must be out of the table by now, as EraseWaypoints keeps a waypoint that a stored
    // route names. Points shared with another route therefore stay.
    EraseGeneratedWaypoints(used);
    return 1;
}

RouteTable_t::const_iterator Database_t::UpdateRoute(RouteId_t& key, const Route_t& route)
{
    const auto found = routes_.find(key);
    if (found == routes_.end()) throw KeyNotFound_t(key, "UDB_Database", __LINE__);
    const RouteId_t keyOnEntry = key;
    const RouteId_t storedKey = found->first;
    // The route checks run once, before anything changes, so a refused route leaves the old one
    // in place: it is taken out of the table meanwhile and put back as it was.
    RouteId_t checked;
    {
        RouteTable_t::node_type held = routes_.extract(found);
        try {
            // With the old route out of the way its own name counts as free. An automatic route
            // whose ends stay the same keeps its name instead of getting " 1" added.
            checked = KeyForNewRoute(key, route);
            CheckNewRoute(checked, route);
        } catch (...) {
            routes_.insert(std::move(held));
            throw;
        }
        routes_.insert(std::move(held));
    }
    BeginChange();
    Raise(kRoutesChanged);
    // Looked up by key, because taking the node out above made the iterator found invalid.
    Route_t old = std::move(routes_.extract(storedKey).mapped());
    // The generated points the new route no longer names (user waypoints stay in any case):
    // none when the old route had straight legs only.
    std::vector<WaypointId_t> dropped;
    {
        std::vector<const Name_t*> generated, newNames;
        for (const RouteWaypoint_t& p : old.points)
            if (p.id.type != WaypointId_t::kUser) generated.push_back(&p.id.name);
        if (!generated.empty()) AddPointNames(route, newNames);
        const std::vector<char> kept = NamedAmong(generated, newNames);
        // k counts generated points only, since the test of the type comes first and user points
        // never reach kept. For old points user, G1, G2, user it is 0 at G1 and 1 at G2.
        for (std::size_t i = 0, k = 0; i < old.points.size(); ++i)
            if (old.points[i].id.type != WaypointId_t::kUser && !kept[k++]) dropped.push_back(old.points[i].id);
    }
    // The route is out of the table at this moment, so an active route that follows it is cleared
    // even if the key stays the same.
    CheckActiveRoute();
    // Named and checked above, with the old route out of the table as now.
    key = checked;
    routes_.emplace(key, route);
    if (Name_t::IsDifferent(key.name, keyOnEntry.name)) {
        // Journalled before the update. Undone in reverse, the old content is put back under the
        // new key first and the route then gets its old key again.
        Journal<RteChangeKey_t>(keyOnEntry, key);
        broadcaster_.Send([&](Observer_t& o) { o.RouteKeyChanged(keyOnEntry, key); });
    }
    Journal<RteUpdate_t>(key, std::move(old));
    const auto now = routes_.find(key);
    broadcaster_.Send([&](Observer_t& o) { o.RouteUpdated(key, now->second); });
    // Done with the new route in place, so a dropped point that some stored route still names is
    // kept.
    EraseGeneratedWaypoints(dropped);
    return routes_.find(key);
}

void Database_t::ChangeRouteKey(const RouteId_t& oldKey, const RouteId_t& newKey)
{
    glo::Assert(&oldKey != &newKey, "UDB_Database", __LINE__);
    // For two keys that are not automatic, equal text means there is nothing to do. Automatic ones
    // go on, as their name may come out differently now.
    if (!oldKey.IsAutomatic() && !newKey.IsAutomatic() && SameName(oldKey.name, newKey.name)) return;
    const auto found = routes_.find(oldKey);
    if (found == routes_.end()) throw KeyNotFound_t(oldKey, "UDB_Database", __LINE__);
    // The route is named and checked once, out of the table as it is stored again, and moves to
    // its new key without a copy; a refused key (or a failure before it is stored) puts it back
    // where it was.
    RouteTable_t::node_type held = routes_.extract(found);
    // Kept for the comparison and the undo, since the node's key is overwritten below.
    const RouteId_t storedKey = held.key();
    RouteId_t key;
    try {
        key = KeyForNewRoute(newKey, held.mapped());
        // Checked while the route is out of the table, so it cannot clash with its own old key.
        CheckNewRoute(key, held.mapped());
        BeginChange();
        Raise(kRoutesChanged);
        CheckActiveRoute();
    } catch (...) {
        routes_.insert(std::move(held));
        throw;
    }
    held.key() = key;
    routes_.insert(std::move(held));
    // Same text and same automatic flag mean that the name came out as before; neither an undo
    // entry nor a rename event is made then.
    const bool changed = !SameName(storedKey.name, key.name) || storedKey.autoNamed != key.autoNamed;
    if (!changed) return;
    Journal<RteChangeKey_t>(storedKey, key);
    broadcaster_.Send([&](Observer_t& o) { o.RouteKeyChanged(storedKey, key); });
}

void Database_t::EraseAllRoutes()
{
    routeCounter_ = 1;
    if (routes_.empty()) return;
    BeginChange();
    Raise(kRoutesChanged);
    std::vector<WaypointId_t> used;
    // User waypoints outlive their routes; the other points are noted before the table is cleared.
    for (const auto& route : routes_)
        for (const RouteWaypoint_t& p : route.second.points)
            if (p.id.type != WaypointId_t::kUser) used.push_back(p.id);
    routes_.clear();
    broadcaster_.Send([](Observer_t& o) { o.RoutesCleared(); });
    activeRoute_.clear();
    // Follows the clearing, because a point is erased only when no stored route names it.
    EraseGeneratedWaypoints(used);
    ClearJournalAfterBulkChange();
}

// --- tracks

TrackTable_t::const_iterator Database_t::InsertTrack(const TrackId_t& key, const Track_t& track)
{
    // The temporary copy selects the overload below, which moves it into the table.
    return InsertTrack(key, Track_t(track));
}

TrackTable_t::const_iterator Database_t::InsertTrack(const TrackId_t& key, Track_t&& track)
{
    if (tracks_.count(key) != 0) throw KeyExists_t(key, "UDB_Database", __LINE__);
    BeginChange();
    Raise(kTracksChanged);
    Journal<TrkInsert_t>(key);
    const auto inserted = tracks_.emplace(key, std::move(track));
    glo::Assert(inserted.second, "UDB_Database", __LINE__);
    broadcaster_.Send([&](Observer_t& o) { o.TrackInserted(key, inserted.first->second); });
    return inserted.first;
}

TrackTable_t::const_iterator Database_t::UpdateTrack(const TrackId_t& key, const Track_t& track)
{
    const auto found = tracks_.find(key);
    if (found == tracks_.end()) throw KeyNotFound_t(key, "UDB_Database", __LINE__);
    BeginChange();
    Raise(kTracksChanged);
    // Keeps the whole old track for the undo, so it has to precede the assignment.
    Journal<TrkUpdate_t>(key, found->second);
    found->second = track;
    broadcaster_.Send([&](Observer_t& o) { o.TrackUpdated(key, found->second); });
    return found;
}

std::size_t Database_t::EraseTrack(const TrackId_t& key)
{
    const auto found = tracks_.find(key);
    if (found == tracks_.end()) return 0;
    const TrackId_t storedKey = found->first;
    BeginChange();
    Raise(kTracksChanged);
    Journal<TrkErase_t>(storedKey, found->second);
    // The track log must not point to an erased track; with the key reset, the next appended point
    // starts a new log.
    if (trackLogKey_.IsSet() && Name_t::IsEquivalent(trackLogKey_.Get(), storedKey)) trackLogKey_.Reset();
    tracks_.erase(found);
    broadcaster_.Send([&](Observer_t& o) { o.TrackErased(storedKey); });
    return 1;
}

void Database_t::ChangeTrackKey(const TrackId_t& oldKey, const TrackId_t& newKey)
{
    const bool equivalent = Name_t::IsEquivalent(oldKey, newKey);
    if (!equivalent && tracks_.count(newKey) != 0) throw KeyExists_t(newKey, "UDB_Database", __LINE__);
    // A rename to the very same text ends quietly, even for a track that is not stored. A merely
    // equivalent name goes on, so that its new spelling is taken over.
    if (equivalent && oldKey.Text() == newKey.Text()) return;
    const auto found = tracks_.find(oldKey);
    if (found == tracks_.end()) throw KeyNotFound_t(oldKey, "UDB_Database", __LINE__);
    const TrackId_t oldCopy = oldKey;
    const TrackId_t newCopy = newKey;
    BeginChange();
    Raise(kTracksChanged);
    Journal<TrkChangeKey_t>(oldCopy, newCopy);
    Track_t track = found->second;
    tracks_.erase(found);
    tracks_.emplace(newCopy, track);
    // The log follows its track to the new name, so later points still reach it.
    if (trackLogKey_.IsSet() && Name_t::IsEquivalent(trackLogKey_.Get(), oldCopy)) trackLogKey_.Assign(newCopy);
    broadcaster_.Send([&](Observer_t& o) { o.TrackKeyChanged(oldCopy, newCopy); });
}

void Database_t::EraseAllTracks()
{
    trackCounter_ = 1;
    if (tracks_.empty()) return;
    // Without its track the log key would make the next appended point fail.
    trackLogKey_.Reset();
    BeginChange();
    Raise(kTracksChanged);
    tracks_.clear();
    broadcaster_.Send([](Observer_t& o) { o.TracksCleared(); });
    ClearJournalAfterBulkChange();
}

TrackTable_t::const_iterator Database_t::AppendActiveTrackPoint(const Trackpoint_t& point,
                                                                const TrackFilterIntf_t& filter)
{
    if (!trackLogKey_.IsSet()) {
        const TrackId_t key = NewTrackId(Name_t(glo::LoadString(kTrackLogNameString)));
        // The key is set before the insert, so observers told of the new track can already see
        // that it is the track log.
        trackLogKey_.Assign(key);
        Track_t track;
        track.SetFilter(filter);
        InsertTrack(key, track);
        // Closes the creation of the log as a transaction of its own, apart from whatever change
        // comes next.
        EndTransaction();
    }
    const TrackId_t key = trackLogKey_.Get();
    const auto found = tracks_.find(key);
    if (found == tracks_.end()) throw KeyNotFound_t(key, "UDB_Database", __LINE__);
    const bool changed = found->second.AppendThroughFilter(point);
    // Appending a point raises the flag but calls neither BeginChange nor the journal, so single
    // points are not undone.
    Raise(kTracksChanged);
    if (changed) broadcaster_.Send([&](Observer_t& o) { o.TrackPointsChanged(key); });
    broadcaster_.Send([&](Observer_t& o) { o.TrackPointAppended(key, point); });
    return found;
}

void Database_t::SetTrackLogFilter(const TrackFilterIntf_t& filter)
{
    // Without a log there is nothing to set; a log started later takes the filter passed with its
    // first point.
    if (!trackLogKey_.IsSet()) return;
    const auto found = tracks_.find(trackLogKey_.Get());
    if (found == tracks_.end()) throw KeyNotFound_t(trackLogKey_.Get(), "UDB_Database", __LINE__);
    found->second.SetFilter(filter);
}

// --- map entries and the map set

Maps_t::const_iterator Database_t::InsertMap(const Map_t& map)
{
    if (maps_.count(map) != 0) throw KeyExists_t(map, "UDB_Database", __LINE__);
    BeginChange();
    Raise(kMapsChanged);
    Journal<MapInsert_t>(map);
    const auto inserted = maps_.insert(map).first;
    // Passing the set its own values has one purpose: its name is worked out again from the
    // changed maps, and a different result is journalled and reported as a change of the set.
    SetMapSet(GetMapSet());
    broadcaster_.Send([&](Observer_t& o) { o.MapInserted(map); });
    return inserted;
}

std::size_t Database_t::EraseMap(const Map_t& map)
{
    const auto found = maps_.find(map);
    if (found == maps_.end()) return 0;
    // The argument may be the stored element itself, which the erase destroys, so the events use a
    // copy.
    const Map_t stored = *found;
    BeginChange();
    Raise(kMapsChanged);
    Journal<MapErase_t>(stored);
    maps_.erase(found);
    SetMapSet(GetMapSet());
    broadcaster_.Send([&](Observer_t& o) { o.MapErased(stored); });
    return 1;
}

void Database_t::EraseAllMaps()
{
    if (maps_.empty()) return;
    BeginChange();
    Raise(kMapsChanged);
    maps_.clear();
    SetMapSet(GetMapSet());
    broadcaster_.Send([](Observer_t& o) { o.MapsCleared(); });
    ClearJournalAfterBulkChange();
}

const MapSet_t& Database_t::SetMapSet(const MapSet_t& record)
{
    const MapSet_t kept = mapSets_.front();
    MapSet_t& current = mapSets_.front();
    // Only the name and the automatic flag are taken from the record.
    current.name = record.name;
    current.automatic = record.automatic;
    current.UpdateName(maps_);
    // The new value is built in place first, because only the name worked out from the maps shows
    // whether anything changed. An unchanged set causes no event and no undo entry.
    if (current != kept) {
        BeginChange();
        Raise(kMapSetChanged);
        Journal<VolUpdate_t>(kept);
        broadcaster_.Send([&](Observer_t& o) { o.MapSetUpdated(mapSets_.front()); });
    }
    return mapSets_.front();
}

void Database_t::ResetMapSet()
{
    const MapSet_t kept = mapSets_.front();
    MapSet_t& current = mapSets_.front();
    current = MapSet_t();
    current.UpdateName(maps_);
    if (current == kept) return;
    BeginChange();
    Raise(kMapSetChanged);
    broadcaster_.Send([](Observer_t& o) { o.MapSetReset(); });
}

void Database_t::UpdateMapSetName()
{
    // Works the name out silently: no event, flag or undo entry.
    mapSets_.front().UpdateName(maps_);
}

// --- active route

const ActiveRoute_t& Database_t::SetActiveRoute(const ActiveRoute_t& value)
{
    // At most one route is active; the old one has to be erased before another is set.
    if (!activeRoute_.empty()) throw KeyExists_t(activeRoute_.front().key, "UDB_Database", __LINE__);
    if (routes_.count(value.key) == 0) throw KeyNotFound_t(value.key, "UDB_Database", __LINE__);
    BeginChange();
    Raise(kActiveRouteChanged);
    Journal<Rt0Insert_t>();
    activeRoute_.push_back(value);
    broadcaster_.Send([&](Observer_t& o) { o.ActiveRouteSet(value); });
    return activeRoute_.front();
}

void Database_t::EraseActiveRoute()
{
    if (activeRoute_.empty()) return;
    BeginChange();
    Raise(kActiveRouteChanged);
    // Holds the value for the undo, which SetActiveRoute accepts only while the route it names is
    // stored.
    Journal<Rt0Erase_t>(activeRoute_.front());
    activeRoute_.clear();
    broadcaster_.Send([](Observer_t& o) { o.ActiveRouteErased(); });
}

// Unlike EraseActiveRoute it journals nothing and sends an event of its own. CheckActiveRoute uses
// it when the route has left the table.
void Database_t::ClearActiveRoute()
{
    if (activeRoute_.empty()) return;
    BeginChange();
    Raise(kActiveRouteChanged);
    activeRoute_.clear();
    broadcaster_.Send([](Observer_t& o) { o.ActiveRouteCleared(); });
}

// --- generated names

const std::string& Database_t::WaypointNamePrefixCut()
{
    // The prefix cut to its length is kept while prefix and length stay (a route calculation
    // names hundreds of points in a row).
    if (namePrefixCut_.source != waypointNamePrefix_.GetText() || namePrefixCut_.length != waypointNameLength_) {
        namePrefixCut_.source = waypointNamePrefix_.GetText();
        namePrefixCut_.length = waypointNameLength_;
        // Three places are left for the number: a length of 10 leaves 7 for the prefix.
        namePrefixCut_.cut = waypointNamePrefix_.IsEmpty() ? std::string()
                                                           : glo::MbSubstringNoBlanks(namePrefixCut_.source, 0,
                                                                                      waypointNameLength_ - 3, std::locale());
    }
    return namePrefixCut_.cut;
}

void Database_t::MakeUniqueWaypointName(WaypointId_t& key)
{
    const std::string& prefix = WaypointNamePrefixCut();
    do {
        // The counter moves on after each try, so later calls do not test the same names again. At
        // counter 5 with 005 taken, the key gets 006 and the counter ends at 7.
        key.name = Name_t(Numbered(prefix, waypointCounter_, 3));
        ++waypointCounter_;
    } while (waypoints_.count(key) != 0);
}

WaypointTable_t::const_iterator Database_t::WaypointPlace(const WaypointId_t& key, WaypointTable_t::const_iterator after) const
{
    // If the key falls strictly between after and its neighbour, that neighbour is the place and
    // no search is needed. An equal neighbour fails the test and is found by lower_bound, so the
    // caller sees that the name is taken.
    if (after != waypoints_.end() && after->first < key) {
        const auto next = std::next(after);
        if (next == waypoints_.end() || key < next->first) return next;
    }
    return waypoints_.lower_bound(key);
}

WaypointNode_t MakeWaypointNode(const WaypointId_t& key, Waypoint_t&& waypoint)
{
    // Nodes can only be taken out of a table, so a temporary one makes the node, which then moves
    // into the real table without copying the record.
    WaypointTable_t table;
    return table.extract(table.emplace(key, std::move(waypoint)).first);
}

WaypointTable_t::const_iterator Database_t::UniqueNamePlace(const std::string& prefix, WaypointNode_t& node,
                                                            WaypointTable_t::const_iterator after)
{
    glo::Assert(!node.empty(), "UDB_Database", __LINE__);
    for (;;) {
        node.key().name = Name_t(Numbered(prefix, waypointCounter_, 3));
        ++waypointCounter_;
        const auto place = WaypointPlace(node.key(), after);
        // The place is returned only if the name is free there, so the caller can use it directly
        // as the hint for the insert.
        if (place == waypoints_.end() || node.key() < place->first) return place;
    }
}

WaypointTable_t::const_iterator Database_t::InsertUniquelyNamedWaypoint(std::uint32_t length, WaypointNode_t& node,
                                                                        WaypointTable_t::const_iterator after)
{
    glo::Assert(length >= 3, "UDB_Database", __LINE__);
    // The length has to be in effect before the prefix is cut in the next line.
    utl::Saver_t<std::uint32_t> saver(waypointNameLength_, length);
    const auto place = UniqueNamePlace(WaypointNamePrefixCut(), node, after);
    InvalidateWaypointIndex();
    node.mapped().time.Assign(glo::Time_t());
    return InsertWaypointNode(place, node);
}

std::vector<WaypointTable_t::const_iterator> Database_t::InsertUniquelyNamedWaypoints(std::uint32_t length,
                                                                                      const std::vector<WaypointNode_t*>& nodes)
{
    glo::Assert(length >= 3, "UDB_Database", __LINE__);
    std::vector<WaypointTable_t::const_iterator> stored;
    if (nodes.empty()) return stored;
    stored.reserve(nodes.size());
    {
        utl::Saver_t<std::uint32_t> saver(waypointNameLength_, length);
        const std::string& prefix = WaypointNamePrefixCut();
        // One time for the whole run, so its waypoints do not differ by the moments the loop
        // takes.
        const glo::Time_t now;
        // Numbered in a row: each name finds its place right behind the one before.
        auto after = waypoints_.cend();
        for (WaypointNode_t* node : nodes) {
            const auto place = UniqueNamePlace(prefix, *node, after);
            node->mapped().time.Assign(now);
            // The node is used up, and the new entry becomes the starting point for the next name.
            after = waypoints_.insert(place, std::move(*node));
            stored.push_back(after);
        }
    }
    StoredWaypointRun(stored);
    return stored;
}

void Database_t::InsertWaypoints(const std::vector<WaypointRecord_t>& entries)
{
    // Checked first: a key already stored leaves the table as it was.
    for (const auto& entry : entries)
        if (waypoints_.count(entry.first) != 0) throw KeyExists_t(entry.first, "UDB_Database", __LINE__);
    std::vector<WaypointTable_t::const_iterator> stored;
    stored.reserve(entries.size());
    for (const auto& entry : entries) stored.push_back(waypoints_.insert(entry).first);
    // An empty list announces no change.
    if (!stored.empty()) StoredWaypointRun(stored);
}

void Database_t::StoredWaypointRun(const std::vector<WaypointTable_t::const_iterator>& stored)
{
    InvalidateWaypointIndex();
    BeginChange();
    Raise(kWaypointsChanged);
    // The keys are copied only when there is a journal to hold them.
    if (GetJournal() != nullptr) {
        std::vector<WaypointId_t> keys;
        keys.reserve(stored.size());
        for (const auto& at : stored) keys.push_back(at->first);
        Journal<WptInsertRun_t>(std::move(keys));
    }
    // Pointers to the stored entries, good until an entry is erased; observers get the whole run
    // in one event.
    std::vector<const WaypointEntry_t*> entries;
    entries.reserve(stored.size());
    for (const auto& at : stored) entries.push_back(&*at);
    broadcaster_.Send([&](Observer_t& o) { o.WaypointsInserted(entries); });
}

std::size_t Database_t::EraseWaypoints(const std::vector<WaypointId_t>& keys)
{
    InvalidateWaypointIndex();
    std::vector<const Name_t*> names, used;
    names.reserve(keys.size());
    for (const WaypointId_t& k : keys) names.push_back(&k.name);
    for (const auto& route : routes_) AddPointNames(route.second, used);
    // Asked once for the whole list before anything is erased, while the pointers into keys and
    // routes are all valid.
    const std::vector<char> stillUsed = NamedAmong(names, used);
    // The last first, as their one-by-one erases would go; kept in the keys' order for the undo.
    const bool journalled = GetJournal() != nullptr;
    std::vector<WaypointRecord_t> erased;
    std::vector<WaypointId_t> gone;
    // Counts down without going below zero, and an empty list never enters the loop. With keys A,
    // B, C and B still used by a route, C goes first, then A.
    for (std::size_t i = keys.size(); i-- > 0;) {
        const auto found = stillUsed[i] ? waypoints_.end() : waypoints_.find(keys[i]);
        if (found == waypoints_.end()) continue;
        // The change is announced at the first waypoint really erased, so a call that finds
        // nothing to erase stays silent.
        if (gone.empty()) {
            BeginChange();
            Raise(kWaypointsChanged);
        }
        gone.push_back(found->first);
        if (journalled) erased.emplace_back(found->first, std::move(found->second));
        waypoints_.erase(found);
    }
    if (gone.empty()) return 0;
    uniqueNameCounters_.clear();
    // Restores the keys' order: C, A becomes A, C.
    std::reverse(erased.begin(), erased.end());
    if (!erased.empty()) Journal<WptEraseRun_t>(std::move(erased));
    // Sent after the last erase, so observers find the table in its final state. A key listed
    // twice is found once and reported once.
    for (const WaypointId_t& key : gone) broadcaster_.Send([&](Observer_t& o) { o.WaypointErased(key); });
    return gone.size();
}

void Database_t::SetWaypointNameDefaults(const Name_t& prefix, std::uint32_t length)
{
    glo::Assert(length > 2, "UDB_Database", __LINE__);
    // The cut prefix is not touched here; the next generated name notices the difference and cuts
    // it again.
    waypointNamePrefix_ = prefix;
    waypointNameLength_ = length;
}

void Database_t::MakeUniqueWaypointNameOfLength(std::uint32_t length, WaypointId_t& key)
{
    glo::Assert(length >= 3, "UDB_Database", __LINE__);
    utl::Saver_t<std::uint32_t> saver(waypointNameLength_, length);
    MakeUniqueWaypointName(key);
}

void Database_t::MakeRouteKeyUnique(RouteId_t& key)
{
    // The base is saved before the loop, so a second try gives "Tour 5" and not "Tour 4 5". A
    // number is added even if the plain name is free.
    const std::string base = key.name.GetText();
    do {
        key.name = Name_t(base + " " + std::to_string(routeCounter_));
        key.autoNamed = 0;
        ++routeCounter_;
    } while (routes_.count(key) != 0);
}

void Database_t::MakeTrackKeyUnique(TrackId_t& key)
{
    const std::string base = key.Text();
    do {
        // Unlike route names, the number is padded to three digits, as in "Log 004". The counter
        // is shared by all base names, so numbers for one base can have gaps.
        key = TrackId_t(Numbered(base + " ", trackCounter_, 3));
        ++trackCounter_;
    } while (tracks_.count(key) != 0);
}

TrackId_t Database_t::NewTrackId(const Name_t& name)
{
    TrackId_t key(name);
    MakeTrackKeyUnique(key);
    return key;
}

} // namespace udb
