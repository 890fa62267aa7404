// APP_AutoRouter.cpp - via point edits, the choice of maps, the engine over the map library and
// the route utilities.

#include "APP_AutoRouter.h"

#include "APP_AutoRouteDlg.h"
#include "APP_RoutePrefs.h"

#include "app/shell/APP_Text.h"
#include "dsk/DSK_Exceptions.h"
#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "tdb/TDB_MapAvailability.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace app {

namespace {

constexpr std::uint32_t kRouterMediaPrompt = 8932;
constexpr std::uint32_t kRouterReverseQuestion = 9114;
// How far from a leg's end the engine looks for its road, in metres.
constexpr std::uint32_t kRouterSearchRadius = 500;
// A leg's candidate maps: every installed map of a product of up to this many maps (the engine
// keeps that many open from leg to leg, and a route is then as the engine finds it over the
// whole product); of a larger product, those whose bounds meet the box of the leg's two ends
// widened by half its size, and by at least about 5 km. (A narrower corridor left out maps a
// good route uses: the engine then searched longer and found a slower route.)
constexpr std::size_t kRouterAllMapsLimit = 16;
constexpr std::int64_t kRouterCorridorMargin = 536870;  // semicircles, 0.045 degrees
// How far around a position at a map edge the engine reaches the maps are looked for (1000 m).
constexpr std::int64_t kRouterSupplyRadius = 107173;

LegEngineFactory_t& RouterFactory()
{
    static LegEngineFactory_t factory;
    return factory;
}

ViaMapChooser_t& RouterChooser()
{
    static ViaMapChooser_t chooser;
    return chooser;
}

RouteCalcStats_t& RouterStats()
{
    static RouteCalcStats_t stats;
    return stats;
}

const std::string& RouterPromptText()
{
    static const std::string text = Text(kRouterMediaPrompt);
    return text;
}

// The label of a coverage area names a map of the product: its decimal map number, which must
// be one of the product's maps (a leaf region). Anything else is passed over.
bool RouterIsProductMap(std::uint32_t productKey, const std::string& label)
{
    if (label.empty() || label.size() > 8) return false;
    std::uint32_t id = 0;
    for (const char c : label) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
    }
    const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(productKey);
    if (product == nullptr) return false;
    const tdb::Region_t* region = product->GetRegions().FindRegion(id);
    return region != nullptr && dynamic_cast<const tdb::LeafRegion_t*>(region) != nullptr;
}

// The map whose coverage area holds the point has a background area there.
bool RouterHasBackgroundAt(mpl::Map_t& map, const geo::Position_t& position)
{
    mpl::NrstCriteria_t criteria;
    criteria.criteria.bits = 24;
    criteria.criteria.box = map.GetBoundingBox();
    criteria.criteria.filter = mpl::BackgroundAreaCriteria();
    criteria.position = MDB_position_type{position.GetLatitude(), position.GetLongitude()};
    for (const mpl::Area_t& area : map.NearestAreaSearch(criteria)) {
        (void)area;
        return true;
    }
    return false;
}

// The labels of the coverage areas around the positions searched last, by the map they were
// searched on (its image, number and name: a map of the same id from another image is searched
// afresh): a route calculated again, or with one stop moved, searches the same via points. The
// images are not held: one closed (another product chosen, its medium pulled) goes, and its
// entries with it.
class RouterCoverageKept_t {
public:
    static constexpr std::size_t kLimit = 256;

    bool Find(const mpl::Map_t& base, const geo::Position_t& at, std::vector<std::string>& names)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        for (const Entry_t& e : entries_) {
            if (e.latitude == at.GetLatitude() && e.longitude == at.GetLongitude() && Same(e, base)) {
                names = e.names;
                return true;
            }
        }
        return false;
    }
    void Keep(const mpl::Map_t& base, const geo::Position_t& at, const std::vector<std::string>& names)
    {
        const MDB_map_type* record = base.Record();
        if (!record->location.image) return;
        const std::lock_guard<std::mutex> hold(mutex_);
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry_t& e) { return e.image.expired(); }),
                       entries_.end());
        if (entries_.size() >= kLimit) entries_.erase(entries_.begin(), entries_.begin() + kLimit / 2);
        entries_.push_back(Entry_t{record->location.image, record->location.number, base.GetMapKey(),
                                   std::string(record->name, strnlen(record->name, sizeof record->name)),
                                   at.GetLatitude(), at.GetLongitude(), names});
    }

private:
    struct Entry_t {
        // Compared by owner: while the entry lives no other image takes its control block, so
        // a new image at the freed address is never taken for it.
        std::weak_ptr<const MDB_map_image> image;
        std::uint16_t number = 0;
        std::uint32_t key = 0;
        std::string name;
        std::int32_t latitude = 0, longitude = 0;
        std::vector<std::string> names;
    };
    static bool SameImage(const std::weak_ptr<const MDB_map_image>& kept, const std::shared_ptr<const MDB_map_image>& image)
    {
        return image != nullptr && !kept.expired() && !kept.owner_before(image) && !image.owner_before(kept);
    }
    static bool Same(const Entry_t& e, const mpl::Map_t& base)
    {
        const MDB_map_type* record = base.Record();
        return SameImage(e.image, record->location.image) && e.number == record->location.number &&
               e.key == base.GetMapKey() &&
               e.name.compare(0, std::string::npos, record->name, strnlen(record->name, sizeof record->name)) == 0;
    }

    std::mutex mutex_;
    std::vector<Entry_t> entries_;  // the oldest first
};

// Never destroyed (it holds no image: nothing of it needs ending).
RouterCoverageKept_t& RouterCoverage()
{
    static RouterCoverageKept_t* const kept = new RouterCoverageKept_t;
    return *kept;
}

// --- the engine over the map library

struct RouterCatalogueEntry_t {
    std::uint32_t mapId = 0;
    std::int64_t north = 0, east = 0, south = 0, west = 0;
};

bool RouterOverlaps(const RouterCatalogueEntry_t& e, std::int64_t north, std::int64_t east, std::int64_t south,
                    std::int64_t west)
{
    return e.south <= north && e.north >= south && e.west <= east && e.east >= west;
}

// The maps a calculation opened and what the engine read of them (road indexes, decoded nodes),
// kept for the next calculation on the same product, as the engine's own context keeps them from
// leg to leg: one set per product on the shelf, lent to one engine at a time (a second engine
// while the first still works makes a set of its own). The maps also keep the shapes of the
// roads the route points were made of: a route calculated again, or one with a stop moved, reads
// most of its roads again.
struct RouterMapSet_t {
    std::map<std::uint32_t, mpl::Map_t> opened;
    mpl::RouteMaps_t maps;
};

class RouterShelf_t {
public:
    std::unique_ptr<RouterMapSet_t> Lend(std::uint32_t productKey)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const auto found = idle_.find(productKey);
        if (found == idle_.end()) return std::make_unique<RouterMapSet_t>();
        std::unique_ptr<RouterMapSet_t> set = std::move(found->second);
        idle_.erase(found);
        // A map that could not be opened (its medium out, say) is tried again by this
        // calculation: within the one that failed it stays passed over.
        for (auto entry = set->opened.begin(); entry != set->opened.end();) {
            if (entry->second.IsOpen())
                ++entry;
            else
                entry = set->opened.erase(entry);
        }
        return set;
    }
    // The set goes back with its maps: the next calculation keeps those it offers too.
    void Return(std::uint32_t productKey, std::unique_ptr<RouterMapSet_t> set)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        idle_[productKey] = std::move(set);
    }

private:
    std::mutex mutex_;
    std::map<std::uint32_t, std::unique_ptr<RouterMapSet_t>> idle_;
};

// Never destroyed: its maps stay open until the program ends.
RouterShelf_t& RouterShelf()
{
    static RouterShelf_t* const shelf = new RouterShelf_t;
    return *shelf;
}

bool RouterProgress(int kind, const MDB_step_report_type*, const MDB_step_report_type*, int percent, std::uintptr_t data)
{
    const auto& report = *reinterpret_cast<const std::function<bool(int, int)>*>(data);
    return report(kind, percent);
}

class MplLegEngine_t : public LegEngine_t {
public:
    explicit MplLegEngine_t(const mpl::Map_t& defaultMap) : default_(defaultMap)
    {
        // The default map's information is not read here: the engine reads it of the copy its
        // map set keeps (once per product, not per calculation), never of this one.
        if (default_.IsOpen()) productKey_ = default_.GetMapKey();
        (void)RouterPromptText();
        BuildCatalogue();
        set_ = productKey_ != 0 ? RouterShelf().Lend(productKey_) : std::make_unique<RouterMapSet_t>();
    }

    ~MplLegEngine_t() override
    {
        if (productKey_ != 0) RouterShelf().Return(productKey_, std::move(set_));
    }
    MplLegEngine_t(const MplLegEngine_t&) = delete;
    MplLegEngine_t& operator=(const MplLegEngine_t&) = delete;

    std::vector<LegNode_t> Calculate(const LegQuery_t& leg, MDB_rte_cfg_type& cfg, const LegStart_t& legStart,
                                     const std::function<bool(int, int)>& progress) override
    {
        std::uint8_t headingByte = legStart.heading.IsSet() ? legStart.heading.Get() : 0;
        if (legStart.heading.IsSet()) {
            cfg.start_heading = &headingByte;
            cfg.start_free_distance = legStart.startSpeed;
        }
        const mpl::RouteProgress_t report{&RouterProgress, reinterpret_cast<std::uintptr_t>(&progress)};
        const MDB_position_type start{leg.routeFrom.GetLatitude(), leg.routeFrom.GetLongitude()};
        const MDB_position_type end{leg.routeTo.GetLatitude(), leg.routeTo.GetLongitude()};
        mpl::RouteAnswer_t answer;
        // Of a product whose maps are not all offered, the engine asks for the maps it reaches
        // beyond those of the leg (for this calculation only: the set is lent).
        struct Finder_t {
            mpl::RouteMaps_t& maps;
            ~Finder_t() { maps.SetMapFinder({}, 0); }
        } finder{set_->maps};
        if (catalogue_.size() > kRouterAllMapsLimit && !defaultOnly_)
            set_->maps.SetMapFinder([this](const MDB_position_type& p, std::uint16_t family) { return MapsAt(p, family); },
                                    static_cast<std::uint16_t>(std::min<std::size_t>(catalogue_.size() + 1, 0xFFFF)));
        // The leg over the maps filled for it. The start goes on the matched road when there is
        // one near; when the engine finds no route from there (the vehicle was matched to a
        // path, or to a short piece of road that joins no other), the engine places the start
        // itself, on a road near it that it can route from, with the configuration as given.
        const auto calculate = [&] {
            const mpl::RouteStartCandidate_t* candidate = MatchedCandidate(legStart, start);
            if (candidate == nullptr) {
                ++calls_;
                return mpl::CalculateRoute(set_->maps, start, end, cfg, kRouterSearchRadius, report);
            }
            const MDB_rte_cfg_type given = cfg;
            ++calls_;
            mpl::RouteAnswer_t matched = mpl::CalculateRoute(set_->maps, start, end, cfg, kRouterSearchRadius, report, candidate);
            if (matched.route.nodes.size() >= 2) return matched;
            cfg = given;
            ++calls_;
            return mpl::CalculateRoute(set_->maps, start, end, cfg, kRouterSearchRadius, report);
        };
        try {
            FillMaps(leg, true);
            answer = calculate();
        } catch (const mpl::AutoRoutingMapException_t&) {
            // A map of the route is missing: from now on only the default map is offered.
            defaultOnly_ = true;
            set_->maps.SetMapFinder({}, 0);
            try {
                FillMaps(leg, false);
                answer = calculate();
            } catch (const mpl::AutoRoutingMapException_t&) {
                return {};
            }
        }
        std::vector<LegNode_t> nodes = LegNodesOf(answer.route);
        if (nodes.size() == 1) nodes.clear();  // no stretch to convert
        return nodes;
    }

    const mpl::RoadGeometry_t& Geometry(std::uint32_t mapId, std::uint32_t roadId) override
    {
        return set_->maps.KeptRoadGeometry(mapId, roadId);
    }
    // The shapes the maps keep go only when the set is emptied or cut to fewer maps (FillMaps
    // releases them first); a map added for a later leg forgets only what was read of its own
    // id, which no earlier leg of the calculation used (its nodes lie on maps of the set).
    bool GeometryKept() const override { return true; }

    std::size_t EngineCalls() const override { return calls_; }

private:
    // The start on the road the vehicle is matched to, when that road's map is offered for the
    // leg and the road passes within the search radius of the start.
    const mpl::RouteStartCandidate_t* MatchedCandidate(const LegStart_t& legStart, const MDB_position_type& start)
    {
        if (!legStart.matched.IsSet()) return nullptr;
        const MatchedLink_t& link = legStart.matched.Get();
        if (!set_->maps.HasMap(link.mapId)) return nullptr;
        if (!mpl::FindRoadCandidate(set_->maps.Get(link.mapId), start, link.linkId, kRouterSearchRadius, candidate_))
            return nullptr;
        return &candidate_;
    }

    // The maps of the product that cover a position, for the engine where it reaches the edge
    // of the maps offered: the detailed maps named by the default map's coverage areas within
    // 1000 m of the position whose map code is the engine's, whose bounds hold the position and
    // that can route (and, unless flag 0x20 of their map information is set, have a background
    // area). The coverage areas found are kept by position, the maps opened by map id.
    std::vector<const mpl::Map_t*> MapsAt(const MDB_position_type& at, std::uint16_t family)
    {
        std::vector<const mpl::Map_t*> found;
        if (!default_.IsOpen()) return found;
        const auto key = std::make_pair(at.lat, at.lon);
        auto named = coverageAt_.find(key);
        if (named == coverageAt_.end()) {
            if (coverageAt_.size() >= 4096) coverageAt_.clear();
            if (!search_) search_.emplace(default_);
            std::vector<std::uint32_t> ids;
            mpl::Criteria_t criteria;
            criteria.bits = 24;
            const std::int64_t r = kRouterSupplyRadius;
            const std::int64_t pole = std::int64_t(1) << 30;
            const auto wrap = [](std::int64_t lon) {
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(lon)));
            };
            criteria.box = geo::Box_t(static_cast<std::int32_t>(std::min<std::int64_t>(at.lat + r, pole)),
                                      static_cast<std::int32_t>(std::max<std::int64_t>(at.lat - r, -pole)), wrap(at.lon + r),
                                      wrap(at.lon - r));
            criteria.filter = mpl::BoundaryAreaCriteria();
            for (const mpl::Area_t& area : search_->SearchAreas(criteria)) {
                const std::string label = search_->GetLabel(static_cast<std::uint32_t>(area.area.label), 16);
                if (!RouterIsProductMap(productKey_, label)) continue;
                const std::uint32_t id = static_cast<std::uint32_t>(std::stoul(label));
                if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            }
            // A default map that names no maps by coverage areas (a detailed map, or a base
            // map without them): the catalogue's maps whose regions meet the box.
            if (ids.empty())
                for (const RouterCatalogueEntry_t& entry : catalogue_)
                    if (RouterOverlaps(entry, at.lat + r, at.lon + r, at.lat - r, at.lon - r)) ids.push_back(entry.mapId);
            named = coverageAt_.emplace(key, std::move(ids)).first;
        }
        const geo::Position_t position(at.lat, at.lon);
        for (const std::uint32_t id : named->second) {
            mpl::Map_t* opened = OpenCatalogueMap(id);
            if (opened == nullptr || !opened->IsOpen()) continue;
            mpl::Map_t& map = *opened;
            const MDB_map_info_type& info = map.MapInfo();
            if (info.family != family || !BoxHoldsPoint(map.GetBoundingBox(), at.lat, at.lon) || !map.IsRoutable()) continue;
            if ((info.flags & 0x20) == 0 && !RouterHasBackgroundAt(map, position)) continue;
            found.push_back(opened);
        }
        return found;
    }

    void BuildCatalogue()
    {
        if (productKey_ == 0) return;
        const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(productKey_);
        if (product == nullptr) return;
        tdb::MapAvailabilityCache_t& available = tdb::MapAvailabilityCache_t::Instance();
        for (const auto& [id, region] : product->GetRegions()) {
            if (dynamic_cast<const tdb::LeafRegion_t*>(region) == nullptr) continue;
            if (!available.IsMapAvailable(productKey_, id)) continue;
            const tdb::BoundingBox_t& box = region->GetBoundingBox();
            catalogue_.push_back(RouterCatalogueEntry_t{id, box.GetNorth(), box.GetEast(), box.GetSouth(), box.GetWest()});
        }
    }

    // The maps offered for the leg: the default map, the ends' maps and, unless a missing map
    // was met, the catalogue's maps for the leg (all, or those of its corridor), added to those
    // of the legs before (a set that only grows keeps the engine's reading of it from leg to
    // leg; with a missing map the default map alone is offered). The first leg of a
    // calculation starts from its own maps: of the set the last calculation left, the maps it
    // does not offer are taken out, and the others stay with what the engine read of them.
    void FillMaps(const LegQuery_t& leg, bool withCatalogue)
    {
        if (!withCatalogue || defaultOnly_) {
            ReleaseGeometry();
            set_->maps.Clear();
            if (default_.IsOpen()) set_->maps.Add(default_);
            return;
        }
        std::vector<const mpl::Map_t*> offered;
        if (default_.IsOpen()) offered.push_back(&default_);
        offered.push_back(leg.fromMap.get());
        offered.push_back(leg.toMap.get());
        const std::int64_t north = std::max(leg.from.GetLatitude(), leg.to.GetLatitude());
        const std::int64_t south = std::min(leg.from.GetLatitude(), leg.to.GetLatitude());
        const std::int64_t east = std::max(leg.from.GetLongitude(), leg.to.GetLongitude());
        const std::int64_t west = std::min(leg.from.GetLongitude(), leg.to.GetLongitude());
        const bool all = catalogue_.size() <= kRouterAllMapsLimit;
        const std::int64_t margin = std::max({kRouterCorridorMargin, (north - south) / 2, (east - west) / 2});
        for (const RouterCatalogueEntry_t& entry : catalogue_) {
            if (!all && !RouterOverlaps(entry, north + margin, east + margin, south - margin, west - margin)) continue;
            if (!firstLeg_ && set_->maps.HasMap(entry.mapId)) continue;
            const mpl::Map_t* map = OpenCatalogueMap(entry.mapId);
            if (map != nullptr && map->IsOpen() && map->IsRoutable()) offered.push_back(map);
        }
        if (firstLeg_) {
            std::set<std::uint32_t> ids;
            for (const mpl::Map_t* map : offered) ids.insert(map->GetMapId());
            ReleaseGeometry();
            set_->maps.KeepOnly(ids);
            firstLeg_ = false;
        }
        for (const mpl::Map_t* map : offered) set_->maps.Add(*map);
    }

    mpl::Map_t* OpenCatalogueMap(std::uint32_t mapId)
    {
        std::map<std::uint32_t, mpl::Map_t>& opened = set_->opened;
        const auto found = opened.find(mapId);
        if (found != opened.end()) return found->second.IsOpen() ? &found->second : nullptr;
        mpl::Map_t map;
        try {
            map = mpl::OpenProductMaps(productKey_, mapId, RouterPromptText());
        } catch (const mpl::Exception_t&) {
            // An image that is not there or holds no map is passed over.
        }
        return &(opened[mapId] = std::move(map));
    }

    mpl::Map_t default_;
    std::uint32_t productKey_ = 0;
    std::vector<RouterCatalogueEntry_t> catalogue_;
    std::unique_ptr<RouterMapSet_t> set_;
    bool defaultOnly_ = false;
    bool firstLeg_ = true;  // of this calculation
    std::size_t calls_ = 0;
    mpl::RouteStartCandidate_t candidate_;
    std::optional<mpl::Map_t> search_;  // the default map's copy the coverage searches run on
    std::map<std::pair<std::int32_t, std::int32_t>, std::vector<std::uint32_t>> coverageAt_;
};

} // namespace

// --- via maps, engine factory

void ViaMapList_t::Add(ViaMapEntry_t entry)
{
    if (!entries_.empty() && entries_.back().map != nullptr && entry.map != nullptr) anyRoutableLeg_ = true;
    entries_.push_back(std::move(entry));
}

std::unique_ptr<LegEngine_t> MakeLegEngine(const mpl::Map_t& defaultMap)
{
    if (RouterFactory()) return RouterFactory()(defaultMap);
    return std::make_unique<MplLegEngine_t>(defaultMap);
}

void SetLegEngineFactory(LegEngineFactory_t factory) { RouterFactory() = std::move(factory); }

void SetViaMapChooser(ViaMapChooser_t chooser) { RouterChooser() = std::move(chooser); }

const RouteCalcStats_t& LastRouteCalcStats() { return RouterStats(); }

// --- the router

AutoRouter_t::AutoRouter_t(const AutoRouteRequest_t& request) : request_(request) {}

namespace {

std::size_t RouterViaOrdinal(udb::Route_t& route, udb::Route_t::via_iterator v)
{
    std::size_t n = 0;
    for (auto it = route.via_begin(); it != v && it != route.via_end(); ++it) ++n;
    return n;
}

udb::Route_t::via_iterator RouterViaAt(udb::Route_t& route, std::size_t ordinal)
{
    auto it = route.via_begin();
    for (std::size_t i = 0; i < ordinal && it != route.via_end(); ++i) ++it;
    return it;
}

udb::Route_t::via_iterator RouterNext(udb::Route_t::via_iterator v)
{
    return ++v;
}

// The maps of one calculation's via points, one copy per open map (by product and map id)
// shared by the via points and legs on it; the default map copied at its first use.
class RouterSharedMaps_t {
public:
    explicit RouterSharedMaps_t(const mpl::Map_t& defaultMap) : default_(defaultMap) {}
    std::shared_ptr<const mpl::Map_t> Default()
    {
        if (!defaultCopy_) defaultCopy_ = Of(default_);
        return defaultCopy_;
    }
    std::shared_ptr<const mpl::Map_t> Of(const mpl::Map_t& map)
    {
        if (!map.IsOpen()) return std::make_shared<const mpl::Map_t>(map);
        std::shared_ptr<const mpl::Map_t>& held = maps_[{map.GetMapKey(), map.GetMapId()}];
        if (!held) held = std::make_shared<const mpl::Map_t>(map);
        return held;
    }

private:
    const mpl::Map_t& default_;
    std::shared_ptr<const mpl::Map_t> defaultCopy_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const mpl::Map_t>> maps_;
};

// A point of the via point's own map data is routed to at its entrance (the first of its
// extended entries) when it has one; every other via point at its own position.
geo::Position_t RouterRoutePosition(const ViaMapEntry_t& entry)
{
    const udb::WaypointId_t& key = entry.key;
    if (key.type != udb::WaypointId_t::kMapPoint || key.refValue2 == 0xFFFFFFFFu || entry.map == nullptr)
        return entry.position;
    mpl::Map_t map(*entry.map);
    if (!map.IsOpen() || map.GetMapId() != key.refValue1) return entry.position;
    const std::optional<MDB_position_type> entrance = mpl::PointEntrance(map, key.refValue2);
    return entrance ? geo::Position_t(entrance->lat, entrance->lon) : entry.position;
}

} // namespace

bool AutoRouter_t::RoadLegsWanted() const
{
    if (request_.forceRouting) return true;
    return request_.prefs.useAutoroute.Get() && !request_.straightOnly;
}

void AutoRouter_t::CalcRoute()
{
    udb::Route_t& route = Route();
    glo::Assert(route.points.empty() || !route.points.front().id.IsRouteNode(), "AutoRouter", __LINE__);
    CalcVias(route.via_begin(), route.via_end());
}

void AutoRouter_t::CalcLeg(via_iterator v) { CalcVias(v, RouterNext(v)); }

void AutoRouter_t::StraightLegs(via_iterator first, via_iterator last)
{
    udb::Route_t& route = Route();
    const std::size_t lastOrdinal = last == route.via_end() ? std::string::npos : RouterViaOrdinal(route, last);
    std::size_t ordinal = RouterViaOrdinal(route, first);
    for (via_iterator v = first; v != route.via_end() && ordinal != lastOrdinal; ++ordinal) {
        route.EraseGenerated(v);
        const via_iterator next = RouterNext(v);
        if (next == route.via_end()) break;
        v->leg = udb::Path_t(v->id, next->id, request_.database);
        v = next;
    }
    route.UpdateBox();
}

namespace {

// The routable map for one point as ChooseRoutableMapOn chooses it: base names the default map
// (its kept coverage labels are looked up by it), searchOn gives the map a coverage search runs
// on, asked only when no labels are kept for the point.
mpl::Map_t RouterChooseMap(const geo::Position_t& position, const mpl::Map_t& base, const std::function<mpl::Map_t&()>& searchOn);

// The via points of one calculation with their maps, chosen one by one: the later ones while
// the engine routes the first legs. Every coverage search runs on one copy of the default map,
// made at the first search (a route calculated again finds its via points' labels kept).
class RouterViaWalk_t {
public:
    using via_iterator = udb::Route_t::via_iterator;

    RouterViaWalk_t(const mpl::Map_t& defaultMap, const udb::Database_t& database, via_iterator first, via_iterator end)
        : defaultRoutable_(defaultMap.IsOpen() && defaultMap.IsRoutable()), default_(defaultMap), shared_(defaultMap),
          waypoints_(database.GetWaypoints()), next_(first), end_(end)
    {
        for (via_iterator v = first; v != end; ++v) ++count_;
        vias_.Reserve(count_);
    }

    std::size_t Count() const noexcept { return count_; }
    // Every via point gets a map (its own or the default map): some leg can go along roads
    // before any map is chosen.
    bool LegsSureToRoute() const { return defaultRoutable_ && !RouterChooser() && count_ >= 2; }
    const ViaMapList_t& Vias() const noexcept { return vias_; }

    // Chooses the next via point's map; false when every via point has one.
    bool Next()
    {
        if (next_ == end_) return false;
        const auto found = waypoints_.find(next_->id);
        glo::Assert(found != waypoints_.end(), "AutoRouter", __LINE__);
        ViaMapEntry_t entry;
        entry.index = next_.Index();
        entry.key = next_->id;
        entry.position = found->second.position;
        if (RouterChooser()) {
            const glo::Optional_t<mpl::Map_t> map = RouterChooser()(entry.position);
            if (map.IsSet()) entry.map = shared_.Of(map.Get());
        } else {
            const mpl::Map_t map = RouterChooseMap(entry.position, default_, [this]() -> mpl::Map_t& {
                if (!search_) search_.emplace(default_);
                return *search_;
            });
            if (map.IsOpen())
                entry.map = shared_.Of(map);
            else if (defaultRoutable_)
                entry.map = shared_.Default();
        }
        entry.routePosition = RouterRoutePosition(entry);
        vias_.Add(std::move(entry));
        ++next_;
        return true;
    }

    // The leg from the via point of entry i to the next one.
    LegQuery_t Leg(std::size_t i) const
    {
        const std::vector<ViaMapEntry_t>& entries = vias_.Entries();
        LegQuery_t leg;
        leg.viaIndex = entries[i].index;
        leg.fromName = entries[i].key.name.GetText();
        leg.toName = entries[i + 1].key.name.GetText();
        leg.from = entries[i].position;
        leg.to = entries[i + 1].position;
        leg.routeFrom = entries[i].routePosition;
        leg.routeTo = entries[i + 1].routePosition;
        leg.fromMap = entries[i].map;
        leg.toMap = entries[i + 1].map;
        return leg;
    }

private:
    bool defaultRoutable_;
    const mpl::Map_t& default_;
    RouterSharedMaps_t shared_;
    std::optional<mpl::Map_t> search_;
    const udb::WaypointTable_t& waypoints_;
    via_iterator next_, end_;
    std::size_t count_ = 0;
    ViaMapList_t vias_;
};

} // namespace

void AutoRouter_t::CalcVias(via_iterator first, via_iterator last)
{
    udb::Route_t& route = Route();
    if (!RoadLegsWanted()) return StraightLegs(first, last);
    const via_iterator end = last == route.via_end() ? last : RouterNext(last);
    const mpl::Map_t& defaultMap = request_.defaultMap;
    RouterViaWalk_t walk(defaultMap, request_.database, first, end);
    // Fewer than two via points (an empty route, say) have no leg to calculate.
    if (walk.Count() < 2) return StraightLegs(first, last);
    auto work = std::make_shared<AutoRouteWork_t>();
    // A leg from each via point to the next: the last via point of the range has none.
    const std::size_t legCount = walk.Count() - 1;
    work->OpenLegs(legCount);
    std::size_t given = 0;
    const auto giveLegs = [&] {
        for (; given + 1 < walk.Vias().Entries().size(); ++given) work->AddLeg(walk.Leg(given));
    };
    // What the worker reads besides its legs is in place before its first leg is given.
    const auto prepare = [&] {
        glo::Optional_t<MDB_rte_cfg_type> cfg =
            request_.prefs.GetRouteConfig(defaultMap.IsOpen() ? defaultMap.GetMapKey() : 0, request_.forceRouting);
        glo::Assert(cfg.IsSet(), "AutoRouter", __LINE__);
        // Moved: with many avoided links the configuration is large.
        work->configuration = std::move(cfg.Get());
        if (request_.startHeading.IsSet()) {
            // The first leg starts where the vehicle stands: how it moves and the road it is on.
            work->start.heading = HeadingByte(request_.startHeading.Get());
            work->start.startSpeed = CurrentStartSpeed();
            work->start.matched = CurrentMatchedLink();
        }
        work->engine = MakeLegEngine(defaultMap);
    };
    RouteCalcStats_t& stats = RouterStats();
    const auto begun = std::chrono::steady_clock::now();
    bool ok = false, alongRoads = true;
    {
        // The progress dialog comes only after its delay; the arrow stays so that Cancel reads
        // as clickable. The worker's thread wakes while the configuration and the engine are
        // made (and the first via points' maps chosen); the wait cursor comes once the worker
        // has its first leg.
        std::optional<pal::gui::WaitCursor_t> wait;
        ok = RunAutoRouteDialog(work, request_.progressDelay, [&](const std::function<void()>& startWorker) {
            // The via points up to the first leg that can go along roads (with none, every leg
            // is straight: no worker starts and no dialog runs); the others while the worker
            // routes. The worker's thread wakes while they are chosen when a leg is sure to come.
            if (walk.LegsSureToRoute()) startWorker();
            while (!walk.Vias().AnyRoutableLeg())
                if (!walk.Next()) return alongRoads = false;
            startWorker();
            ++stats.calculations;
            stats.legs = legCount;
            prepare();
            giveLegs();
            wait.emplace(true, true);
            while (walk.Next()) giveLegs();
            // The last via point of the route has no leg.
            if (last == route.via_end()) route.EraseGenerated(udb::Route_t::via_iterator(&route, walk.Vias().Entries().back().index));
            return true;
        });
    }
    if (!alongRoads) return StraightLegs(first, last);
    std::vector<LegOutcome_t> outcomes;
    {
        // The worker may still run after Cancel: what it finished so far is taken under the lock
        // (a leg it finishes later is not stored).
        std::lock_guard<std::mutex> hold(work->mutex);
        outcomes = std::move(work->outcomes);
        work->outcomes.clear();
        stats.engineCalls = work->engineCalls;
        stats.engineMs = std::chrono::duration<double, std::milli>(work->engineTime).count();
        stats.conversionMs = std::chrono::duration<double, std::milli>(work->conversionTime).count();
        stats.besideMs = std::chrono::duration<double, std::milli>(work->besideTime).count();
        const auto ms = [](std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        const auto taken = std::chrono::steady_clock::now();
        stats.beforeFirstLegMs = work->firstLegBegun.time_since_epoch().count() != 0 ? ms(work->firstLegBegun - begun) : 0;
        stats.afterLastLegMs = work->finished ? ms(taken - work->legsDone) : 0;
    }
    const auto storing = std::chrono::steady_clock::now();
    ApplyLegOutcomes(route, request_.database, std::move(outcomes), inserted_);
    stats.storeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - storing).count();
    if (!ok) throw RouteAborted_t(__FILE__, __LINE__);
}

void AutoRouter_t::InsertFirstVia(const udb::WaypointId_t& id)
{
    udb::Route_t& route = Route();
    route.points.insert(route.points.begin(), udb::RouteWaypoint_t(id, udb::Path_t()));
    route.UpdateBox();
    const via_iterator first = route.via_begin();
    CalcVias(first, RouterNext(first));
}

void AutoRouter_t::AppendVia(const udb::WaypointId_t& id)
{
    udb::Route_t& route = Route();
    if (route.points.empty()) return InsertFirstVia(id);
    via_iterator v = route.via_end();
    --v;
    const std::size_t ordinal = RouterViaOrdinal(route, v);
    route.AppendWaypoint(id, udb::Path_t());
    v = RouterViaAt(route, ordinal);
    CalcVias(v, RouterNext(v));
}

AutoRouter_t::via_iterator AutoRouter_t::InsertVia(via_iterator before, const udb::WaypointId_t& id)
{
    udb::Route_t& route = Route();
    if (before == route.via_end()) {
        AppendVia(id);
        via_iterator last = route.via_end();
        return --last;
    }
    if (before.Index() == 0) {
        InsertFirstVia(id);
        return route.via_begin();
    }
    via_iterator prev = before;
    --prev;
    const std::size_t ordinal = RouterViaOrdinal(route, before);  // the new point's
    const via_iterator inserted = route.InsertVia(before.Base(), udb::RouteWaypoint_t(id, udb::Path_t()));
    CalcVias(prev, RouterNext(inserted));
    return RouterViaAt(route, ordinal);
}

AutoRouter_t::via_iterator AutoRouter_t::RemoveVia(via_iterator v)
{
    udb::Route_t& route = Route();
    if (v == route.via_end()) return v;
    const std::size_t ordinal = RouterViaOrdinal(route, v);
    const via_iterator next = route.EraseVia(v);
    if (next.Index() != 0) {
        via_iterator prev = next;
        --prev;
        CalcLeg(prev);
    }
    return RouterViaAt(route, ordinal);
}

AutoRouter_t::via_iterator AutoRouter_t::RemoveVias(via_iterator first, via_iterator last)
{
    udb::Route_t& route = Route();
    if (first == route.via_end()) return first;
    const std::size_t from = RouterViaOrdinal(route, first);
    const std::size_t to = last == route.via_end() ? std::string::npos : RouterViaOrdinal(route, last);
    via_iterator reached = first;
    for (std::size_t n = from; n != to && reached != route.via_end(); ++n) reached = route.EraseVia(reached);
    if (reached.Index() != 0) {
        via_iterator prev = reached;
        --prev;
        CalcLeg(prev);
    }
    return RouterViaAt(route, from);
}

AutoRouter_t::via_iterator AutoRouter_t::ReplaceVia(via_iterator v, const udb::WaypointId_t& id)
{
    udb::Route_t& route = Route();
    const std::size_t ordinal = RouterViaOrdinal(route, v);
    if (ordinal > 0) route.EraseGenerated(RouterViaAt(route, ordinal - 1));
    v = RouterViaAt(route, ordinal);
    route.EraseGenerated(v);
    const via_iterator next = route.EraseVia(v);
    return InsertVia(next, id);
}

void AutoRouter_t::ReverseRoute()
{
    udb::Route_t& route = Route();
    if (route.points.size() < 2) return;
    for (udb::RouteWaypoint_t& p : route.points) p.leg = udb::Path_t();
    route.Reverse();
    CalcRoute();
}

mpl::Map_t AutoRouter_t::ChooseRoutableMap(const geo::Position_t& position, const mpl::Map_t& defaultMap)
{
    mpl::Map_t search(defaultMap);
    return ChooseRoutableMapOn(position, search);
}

mpl::Map_t AutoRouter_t::ChooseRoutableMapOn(const geo::Position_t& position, mpl::Map_t& base)
{
    return RouterChooseMap(position, base, [&base]() -> mpl::Map_t& { return base; });
}

namespace {

mpl::Map_t RouterChooseMap(const geo::Position_t& position, const mpl::Map_t& base, const std::function<mpl::Map_t&()>& searchOn)
{
    if (!base.IsOpen()) return mpl::Map_t();
    const MDB_position_type at{position.GetLatitude(), position.GetLongitude()};
    std::vector<std::string> names;
    if (!RouterCoverage().Find(base, position, names)) {
        mpl::Map_t& search = searchOn();
        mpl::Criteria_t criteria;
        criteria.bits = 24;
        criteria.box = RoutableMapSearchBox(position.GetLatitude(), position.GetLongitude(), search.FinestLevelBits());
        criteria.filter = mpl::BoundaryAreaCriteria();
        for (const mpl::Area_t& area : search.SearchAreas(criteria))
            names.push_back(search.GetLabel(static_cast<std::uint32_t>(area.area.label), 16));
        RouterCoverage().Keep(base, position, names);
    }
    for (const std::string& name : names) {
        if (!RouterIsProductMap(base.GetMapKey(), name)) continue;
        mpl::Map_t map;
        try {
            map = mpl::OpenMapAt(base.GetMapKey(), name, at, RouterPromptText(), 24);
        } catch (const mpl::Exception_t&) {
            continue;
        }
        if (!map.IsOpen() || !BoxHoldsPoint(map.GetBoundingBox(), position.GetLatitude(), position.GetLongitude()) ||
            !map.IsRoutable())
            continue;
        if ((map.MapInfo().flags & 0x20) != 0 && !RouterHasBackgroundAt(map, position)) continue;
        return map;
    }
    return mpl::Map_t();
}

} // namespace

// --- route utilities

void EraseUnusedGenerated(udb::Database_t& database, const std::vector<udb::WaypointId_t>& keys)
{
    // One look-up of the routes' names for all of them, one change: a cancelled calculation leaves
    // hundreds.
    database.EraseWaypoints(keys);
}

namespace {

udb::Route_t RouterRun(const mpl::Map_t& defaultMap, udb::RouteId_t& key, udb::Database_t& database, bool reverse,
                       unsigned line)
{
    const auto found = database.GetRoutes().find(key);
    glo::Assert(found != database.GetRoutes().end(), "RouteUtils", line);
    udb::Route_t copy = found->second;
    AutoRouter_t router(AutoRouteRequest_t{RoutePreferences_t::Instance(), copy, defaultMap, database, false, {}, 0, false});
    try {
        if (reverse)
            router.ReverseRoute();
        else
            router.CalcRoute();
    } catch (const RouteAborted_t&) {
        EraseUnusedGenerated(database, router.InsertedWaypoints());
        throw;
    }
    database.UpdateRoute(key, copy);
    database.EndTransaction();
    return copy;
}

} // namespace

udb::Route_t RecalculateRoute(const mpl::Map_t& defaultMap, udb::RouteId_t& key, udb::Database_t& database)
{
    return RouterRun(defaultMap, key, database, false, 110);
}

udb::Route_t ReverseStoredRoute(const mpl::Map_t& defaultMap, udb::RouteId_t& key, udb::Database_t& database)
{
    const auto found = database.GetRoutes().find(key);
    glo::Assert(found != database.GetRoutes().end(), "RouteUtils", 56);
    if (defaultMap.IsOpen()) {
        const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(defaultMap.GetMapKey());
        bool calculated = false;
        for (const udb::RouteWaypoint_t& p : found->second.points)
            if (p.leg.type == udb::Path_t::kCalculated) calculated = true;
        if (product != nullptr && product->GetRoutingFlag() == 0 && calculated &&
            pal::gui::MessageBox(pal::gui::kNoWindow, Text(kRouterReverseQuestion), std::string(),
                                 pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) != pal::gui::kIdYes)
            return found->second;
    }
    return RouterRun(defaultMap, key, database, true, 56);
}

} // namespace app
