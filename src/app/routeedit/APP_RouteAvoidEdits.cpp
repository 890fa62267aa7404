// APP_RouteAvoidEdits.cpp - loading the avoidances dialog's database from the store and saving
// its changes back in one transaction.

#include "APP_RouteAvoidEdits.h"

#include "glo/GLO_Exception.h"
#include "pal/PAL_Registry.h"

#include <cstdio>
#include <exception>

namespace app {

namespace {

// Records what happened to roads and areas since the load or last save, and uses it to bring the
// store in line with the database. The database reports edits through the listener methods, which
// note three things about a road: its product, the name its stored item still has, and whether it
// must be written anew. SaveChanges asks OwnerOfStored about the stored road items, then renames,
// deletes or writes them; areas have no such records and are rewritten whole. Load has to come
// first, because SaveChanges does nothing until it has run.
const std::string& EditsName(const udb::RouteId_t& key) { return key.name.GetText(); }

} // namespace

RouteAvoidanceEdits_t::RouteAvoidanceEdits_t() { database_.AddListener(this); }

RouteAvoidanceEdits_t::RouteAvoidanceEdits_t(const udb::Name_t& waypointPrefix, std::uint32_t waypointNameLength)
    : database_(waypointPrefix, waypointNameLength)
{
    database_.AddListener(this);
}

RouteAvoidanceEdits_t::~RouteAvoidanceEdits_t()
{
    // An exception that left the destructor would end the program, so a failure here is swallowed.
    try {
        database_.RemoveListener(this);
    } catch (...) {
    }
}

void RouteAvoidanceEdits_t::Load(const win::RegKey_t& areas, const win::RegKey_t& roads)
{
    if (loaded_) return;
    // Both sets are read before the database is touched, so a registry failure leaves it as it was
    // and Load can be tried again.
    std::vector<RoadAvoidance_t> roadSet;
    ReadRoadAvoidances(roads, roadSet);
    std::vector<AreaAvoidance_t> areaSet;
    ReadAreaAvoidances(areas, areaSet);
    for (const RoadAvoidance_t& road : roadSet) {
        try {
            udb::RouteId_t key{udb::Name_t(road.name)};
            // Two stored items of one name (another program wrote them): the second is kept
            // under a name of its own, and the next save stores it so.
            if (database_.GetRoutes().count(key) != 0) database_.MakeRouteKeyUnique(key);
            database_.InsertRoute(key, RoadAvoidanceRoute(database_, road));
            // RouteInserted notes the current product and marks the road changed, so both are put
            // right here. A road under its stored name loses the mark; one given another name
            // keeps it, and the save writes it as a new item.
            products_[key] = road.productId;
            if (EditsName(key) == road.name) changed_.erase(EditsName(key));
        } catch (const glo::Exception_t& e) {
            std::fprintf(stderr, "Tarvik: the avoided road \"%s\" is left out: %s\n", road.name.c_str(), e.what());
        }
    }
    database_.EndTransaction();
    for (const AreaAvoidance_t& area : areaSet) database_.InsertArea(area.name, area.box);
    database_.NotifyAreasChanged();
    loaded_ = true;
    // The inserts above set the flag through the listener methods, so it is reset last.
    unsaved_ = false;
}

std::optional<std::string> RouteAvoidanceEdits_t::OwnerOfStored(const std::string& stored) const
{
    // With A renamed to B, the stored item A belongs to road B. If an older road B was erased
    // before that, its item has no entry of its own but finds B as a target, so it has no owner.
    std::string current = stored;
    if (const auto pair = renames_.find(stored); pair != renames_.end()) {
        current = pair->second;
    } else {
        // The name now belongs to a road that had another one: this item's road is gone.
        for (const auto& [from, to] : renames_)
            if (to == stored) return std::nullopt;
    }
    const auto route = database_.GetRoutes().find(udb::RouteId_t{udb::Name_t(current)});
    // The exact text is compared too, in case the lookup accepts a key that is spelled
    // differently.
    if (route == database_.GetRoutes().end() || EditsName(route->first) != current) return std::nullopt;
    // A changed route makes the stored item useless: without an owner it is deleted, and the road
    // is written anew.
    if (changed_.count(current) != 0) return std::nullopt;
    return current;
}

void RouteAvoidanceEdits_t::SaveChanges(const win::RegKey_t& areas, const win::RegKey_t& roads)
{
    if (!loaded_) return;
    win::RegBatch_t batch(roads);
    std::vector<std::string> stored;
    GetRoadAvoidanceNames(roads, stored);
    std::set<std::string> kept;
    std::vector<std::uint32_t> gone;
    for (std::uint32_t i = 0; i < stored.size(); ++i) {
        const std::optional<std::string> owner = OwnerOfStored(stored[i]);
        if (!owner || !kept.insert(*owner).second) {
            // The index is only noted, because deleting now would shift the items still to be
            // visited.
            gone.push_back(i);
            continue;
        }
        if (*owner != stored[i]) RenameRoadAvoidanceAt(roads, i, *owner);
    }
    // Deletion runs from the highest index down: with 1 and 3 to go, removing 3 first leaves 1 in
    // its place.
    for (auto i = gone.rbegin(); i != gone.rend(); ++i) roads.DeleteSubKeys(*i);
    for (const auto& [key, route] : database_.GetRoutes()) {
        if (kept.count(EditsName(key)) != 0) continue;
        const auto product = products_.find(key);
        glo::Assert(product != products_.end(), "RouteAvoidancesDialog", 727);
        const RoadAvoidance_t road = StoredRoadOf(database_, key, route, product->second);
        WriteRoadAvoidance(roads, road, road.polyline, road.links);
    }
    for (std::uint32_t n = areas.CountSubKeys(); n > 0; --n) areas.DeleteSubKeys(n - 1);
    for (const auto& [name, area] : database_.GetAreas()) WriteAreaAvoidance(areas, name, area.box);
    batch.Commit();
    // The records are cleared only after the commit, so a save that throws still has them for the
    // next try.
    renames_.clear();
    changed_.clear();
    unsaved_ = false;
}

void RouteAvoidanceEdits_t::RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey)
{
    unsaved_ = true;
    const std::string& from = EditsName(oldKey);
    const std::string& to = EditsName(newKey);
    bool followed = false;
    // A road renamed twice keeps one entry: A to B, then B to C, becomes A to C. Renamed back to
    // A, it loses the entry, since stored and current names agree again.
    for (auto it = renames_.begin(); it != renames_.end(); ++it) {
        if (it->second != from) continue;
        it->second = to;
        if (it->first == to) renames_.erase(it);
        followed = true;
        break;
    }
    if (!followed && from != to) renames_[from] = to;
    if (const auto product = products_.find(oldKey); product != products_.end()) {
        const std::uint32_t id = product->second;
        products_.erase(product);
        products_[newKey] = id;
    }
    if (changed_.erase(from) != 0) changed_.insert(to);
}

void RouteAvoidanceEdits_t::RouteErased(const udb::RouteId_t& key)
{
    unsaved_ = true;
    const std::string& name = EditsName(key);
    // Without the entry, the stored item looks for a road under its old name and is deleted when
    // there is none.
    for (auto it = renames_.begin(); it != renames_.end(); ++it)
        if (it->second == name) {
            renames_.erase(it);
            break;
        }
    products_.erase(key);
    changed_.erase(name);
}

void RouteAvoidanceEdits_t::RouteInserted(const udb::RouteId_t& key, const udb::Route_t&)
{
    unsaved_ = true;
    products_[key] = currentProduct_;
    changed_.insert(EditsName(key));
}

void RouteAvoidanceEdits_t::RouteUpdated(const udb::RouteId_t& key, const udb::Route_t&)
{
    // The product is left alone: a road keeps the one it was made on, whichever the map shows now.
    unsaved_ = true;
    changed_.insert(EditsName(key));
}

// Areas need no more than this flag, as a save rewrites them all.
void RouteAvoidanceEdits_t::AreaRenamed(const std::string&, const std::string&) { unsaved_ = true; }

void RouteAvoidanceEdits_t::AreaErased(const std::string&) { unsaved_ = true; }

void RouteAvoidanceEdits_t::AreaInserted(const std::string&, const geo::Box_t&) { unsaved_ = true; }

} // namespace app
