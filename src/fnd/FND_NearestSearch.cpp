// FND_NearestSearch.cpp - the nearest points of a category over the maps of a circle.

#include "fnd/FND_NearestSearch.h"

#include "fnd/FND_WaypointSearch.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_SearchParameters.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"
#include "mapengine/objects/MDB_ExtPoint.h"
#include "mapengine/reading/MDB_QueryRecords.h"
#include "udb/UDB_Database.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <queue>
#include <utility>

namespace fnd {

namespace {

// Label flags of a point's name as the user reads it.
constexpr std::uint32_t kNearestNameFlags = 0x800;
// Engine distances are approximate: a few more candidates than wanted per map, so that the
// exact order decides which ones are kept.
constexpr int kNearestSlack = 8;
// The first circle of a search: most searches for a few places end in it.
constexpr double kNearestFirstRing = 1000.0;

// Distances on the sphere from one position (haversine), its latitude's cosine worked out once.
class SphereFrom_t {
public:
    explicit SphereFrom_t(const geo::Position_t& from)
        : lon_(from.GetLongitude()), lat_(from.GetLatitude() * kRadians), cosLat_(std::cos(lat_))
    {
    }
    double To(const geo::Position_t& b) const { return To(b.GetLatitude(), b.GetLongitude()); }
    double To(std::int32_t lat, std::int32_t lon) const
    {
        const double lat2 = lat * kRadians;
        const double dLat = lat2 - lat_;
        const double dLon = double(std::int32_t(std::uint32_t(lon) - std::uint32_t(lon_))) * kRadians;
        const double sinLat = std::sin(dLat / 2), sinLon = std::sin(dLon / 2);
        const double h = sinLat * sinLat + cosLat_ * std::cos(lat2) * sinLon * sinLon;
        return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
    }

private:
    static constexpr double kRadians = M_PI / 2147483648.0;
    std::int32_t lon_;
    double lat_, cosLat_;
};

// Cancel inside a map's scan: the engine asks after every point it looked at.
struct NearestProgress_t {
    const std::function<bool()>* cancelled = nullptr;
    bool stopped = false;
};

bool NearestProgressCallback(std::uint32_t, std::uint32_t, void* data)
{
    auto* progress = static_cast<NearestProgress_t*>(data);
    if (!progress->stopped && *progress->cancelled && (*progress->cancelled)()) progress->stopped = true;
    return !progress->stopped;
}

// Sets the engine's progress callback of a map for a scope.
class NearestProgressScope_t {
public:
    NearestProgressScope_t(mpl::Map_t& map, NearestProgress_t& progress)
        : query_(map.Record()->query), fn_(query_.progress), data_(query_.progress_data)
    {
        query_.progress = &NearestProgressCallback;
        query_.progress_data = &progress;
    }
    ~NearestProgressScope_t()
    {
        query_.progress = fn_;
        query_.progress_data = data_;
    }
    NearestProgressScope_t(const NearestProgressScope_t&) = delete;
    NearestProgressScope_t& operator=(const NearestProgressScope_t&) = delete;

private:
    MDB_query_type& query_;
    MDB_progress_fn fn_;
    void* data_;
};

// Whether a box holds another whole (both corners inside, the east-west span included).
bool NearestBoxHolds(const geo::Box_t& outer, const geo::Box_t& inner)
{
    if (outer.IsEmpty() || inner.IsEmpty()) return false;
    const geo::Position_t& ne = inner.GetNorthEast();
    const geo::Position_t& sw = inner.GetSouthWest();
    return ne.GetLatitude() <= outer.GetNorthEast().GetLatitude() && sw.GetLatitude() >= outer.GetSouthWest().GetLatitude() &&
           outer.ContainsLongitude(ne.GetLongitude()) && outer.ContainsLongitude(sw.GetLongitude());
}

void PollCancel(const std::function<bool()>& cancelled)
{
    if (cancelled && cancelled()) throw glo::Terminate_t(__FILE__, __LINE__);
}

// The box around a circle of metres: the longitude widened by the latitude's cosine (at most to
// the whole earth), one semicircle more on each side.
geo::Box_t NearestBoxOf(const geo::Position_t& centre, double metres)
{
    const double dLat = std::min(metres / kMetresPerSemicircle + 1.0, 1073741823.0);
    const double north = std::min(double(centre.GetLatitude()) + dLat, 1073741823.0);
    const double south = std::max(double(centre.GetLatitude()) - dLat, -1073741823.0);
    const double lat = std::max(std::abs(double(centre.GetLatitude())), std::max(std::abs(north), std::abs(south)));
    const double cosLat = std::cos(lat * (M_PI / 2147483648.0));
    double dLon = cosLat > 1e-6 ? dLat / cosLat : 4294967296.0;
    if (dLon >= 2147483647.0) return geo::Box_t(std::int32_t(north), std::int32_t(south), 0x7FFFFFFF, std::int32_t(0x80000000u));
    const auto east = std::int32_t(std::uint32_t(centre.GetLongitude()) + std::uint32_t(dLon));
    const auto west = std::int32_t(std::uint32_t(centre.GetLongitude()) - std::uint32_t(dLon));
    return geo::Box_t(std::int32_t(north), std::int32_t(south), east, west);
}

// The nearest n candidates of the map's query area (the map's filters set), nearest first; the
// engine's scan polls the cancel at every point.
std::vector<MDB_near_point_type> NearestCandidates(mpl::Map_t& map, const geo::Position_t& centre, int n,
                                                  const std::function<bool()>& cancelled)
{
    NearestProgress_t progress{&cancelled};
    std::vector<MDB_near_point_type> found;
    {
        NearestProgressScope_t scope(map, progress);
        try {
            map.FindNearestPoints({centre.GetLatitude(), centre.GetLongitude()}, found, n);
        } catch (const glo::Exception_t&) {
            if (!progress.stopped) throw;
        }
    }
    if (progress.stopped) throw glo::Terminate_t(__FILE__, __LINE__);
    return found;
}

// The name, type and subtype of a hit, from its point record.
void ReadHitPoint(mpl::Map_t& map, NearestHit_t& hit)
{
    const mpl::Point_t point = map.GetPoint(hit.objectId);
    hit.name = map.GetPointLabel(point.point, kNearestNameFlags);
    hit.type = point.point.type;
    hit.subtype = point.point.subtype;
}

// The hits among candidates (inside the radius, the name holding the text); how many were taken.
// Without a text the points are not read yet (ReadKeptHits reads those that can be kept).
std::size_t TakeHits(const std::shared_ptr<mpl::Map_t>& map, const std::vector<MDB_near_point_type>& found,
                     const NearestQuery_t& query, const std::function<bool()>& cancelled, std::vector<NearestHit_t>& hits)
{
    std::size_t taken = 0;
    for (const MDB_near_point_type& f : found) {
        PollCancel(cancelled);
        NearestHit_t hit;
        hit.position = geo::Position_t(f.lat, f.lon);
        hit.distance = SphereDistance(query.centre, hit.position);
        if (!(hit.distance < query.radius)) continue;
        hit.objectId = f.id;
        if (!query.text.empty()) {
            ReadHitPoint(*map, hit);
            if (!ContainsNoCase(hit.name, query.text)) continue;
        }
        hit.map = map;
        hits.push_back(std::move(hit));
        ++taken;
    }
    return taken;
}

// Of a map's hits whose points were not read, those that can be among the nearest maxCount of
// all maps: no farther than the maxCount-th nearest of this map (its equals kept, as the name
// orders them); their points read.
void ReadKeptHits(mpl::Map_t& map, std::vector<NearestHit_t>& mine, std::size_t maxCount,
                  const std::function<bool()>& cancelled)
{
    if (mine.size() > maxCount) {
        std::vector<double> distances;
        distances.reserve(mine.size());
        for (const NearestHit_t& h : mine) distances.push_back(h.distance);
        std::nth_element(distances.begin(), distances.begin() + std::ptrdiff_t(maxCount - 1), distances.end());
        const double farthest = distances[maxCount - 1];
        mine.erase(std::remove_if(mine.begin(), mine.end(), [farthest](const NearestHit_t& h) { return h.distance > farthest; }),
                   mine.end());
    }
    for (NearestHit_t& hit : mine) {
        PollCancel(cancelled);
        ReadHitPoint(map, hit);
    }
}

// The hits among the nearest candidates of the map's query area: with a text, names that do not
// hold it are passed over, and the candidates grow until the limit is reached or the area holds
// no more within reach.
std::vector<NearestHit_t> SearchArea(const std::shared_ptr<mpl::Map_t>& map, const NearestQuery_t& query, double reach,
                                     const std::function<bool()>& cancelled)
{
    int n = int(query.maxCount) + kNearestSlack;
    for (;;) {
        const std::vector<MDB_near_point_type> found = NearestCandidates(*map, query.centre, n, cancelled);
        std::vector<NearestHit_t> mine;
        const std::size_t taken = TakeHits(map, found, query, cancelled, mine);
        const bool exhausted = found.size() < std::size_t(n) ||
                               SphereDistance(query.centre, geo::Position_t(found.back().lat, found.back().lon)) >= reach;
        if (taken >= query.maxCount || exhausted || query.text.empty()) return mine;
        n *= 4;
    }
}

// The nearest points of one kind of search over a map's point index: those strictly inside the
// radius that pass the categories and the text, the nearest maxCount of them with every point as
// near as the farthest of those (the name orders equals). The entries are weighed by their exact
// distance; the rings of each group's grid are walked until no ring can come nearer than the
// farthest kept one. Only the kept points' labels are read (with a text, those of the points
// that come near enough to be kept), each once for the index, which keeps the names.
class IndexedNearest_t {
public:
    IndexedNearest_t(mpl::Map_t& map, MDB_point_index_type& index, const NearestQuery_t& query,
                     const std::function<bool()>& cancelled)
        : map_(map), index_(index), query_(query), cancelled_(cancelled), sphere_(query.centre)
    {
        kept_.reserve(std::min<std::size_t>(query.maxCount, 1024) + 16);
        walk_.cells.reserve(64);
    }

    void Search()
    {
        for (const MDB_point_group_type& group : index_.groups)
            if (const std::uint32_t subtypes = WantedSubtypes(group.type)) SearchGroup(group, subtypes);
    }

    // The kept points as hits of the map. The names not read yet are read in the order of their
    // labels in the file, so that labels close together come from the blocks already read.
    void TakeHits(const std::shared_ptr<mpl::Map_t>& map, std::vector<NearestHit_t>& hits)
    {
        DropFarther();
        std::vector<std::pair<std::uint64_t, const Kept_t*>> unnamed;
        for (const Kept_t& k : kept_)
            if (!Known(k))
                unnamed.emplace_back(std::uint64_t{std::uint32_t(k.entry->label)} << 32 | std::uint32_t(k.entry->info), &k);
        std::sort(unnamed.begin(), unnamed.end());
        ReadNames(unnamed);
        if (hits.capacity() < hits.size() + kept_.size()) hits.reserve(std::max(hits.size() + kept_.size(), 2 * hits.capacity()));
        for (const Kept_t& k : kept_) {
            NearestHit_t& hit = hits.emplace_back();
            hit.distance = k.distance;
            hit.position = geo::Position_t(k.entry->lat, k.entry->lon);
            hit.objectId = k.entry->id;
            hit.type = k.group->type;
            hit.subtype = k.entry->subtype;
            const char* name = Known(k);
            hit.name = name ? name : Name(*k.group, *k.entry);
            hit.map = map;
        }
    }

private:
    // A point near enough so far; its name is the index's.
    struct Kept_t {
        double distance;
        const MDB_point_group_type* group;
        const MDB_point_entry_type* entry;
    };

    const char* Known(const Kept_t& k) const
    {
        return MDB_point_index_name(index_, std::size_t(k.group - index_.groups.data()), std::size_t(k.entry - k.group->entries.data()));
    }

    // The subtypes of a type that the categories take (bit n: subtype n, as the map's type
    // filter tests them); 0: none.
    std::uint32_t WantedSubtypes(std::uint16_t type) const
    {
        const mpl::TypeFilter_t& filter = query_.categories;
        if (filter.types.empty()) return ~0u;
        const auto it = filter.types.find(type);
        const std::uint32_t listed = it == filter.types.end() ? 0 : it->second;
        return filter.mode == 1 ? listed : ~listed;
    }

    // The names of points not read yet, in one batch straight into the index's names (the
    // cancel polled before each); those read are kept when the cancel ends the batch.
    void ReadNames(const std::vector<std::pair<std::uint64_t, const Kept_t*>>& unnamed)
    {
        std::vector<MDB_point_type> records;
        records.reserve(unnamed.size());
        for (const auto& [where, k] : unnamed) records.push_back(MDB_point_index_record(*k->group, *k->entry));
        if (index_.name_bytes.capacity() < 1024) index_.name_bytes.reserve(1024);
        // A label that cannot be read ends the batch with the labels before it already appended:
        // they go again, so the index holds no bytes that no point names.
        const std::size_t before = index_.name_bytes.size();
        std::vector<std::size_t> starts;
        try {
            starts = map_.AppendPointLabels(std::move(records), kNearestNameFlags, index_.name_bytes, cancelled_);
        } catch (...) {
            index_.name_bytes.resize(before);
            throw;
        }
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const Kept_t& k = *unnamed[i].second;
            MDB_point_index_keep_name_at(&index_, std::size_t(k.group - index_.groups.data()),
                                         std::size_t(k.entry - k.group->entries.data()), starts[i]);
        }
        if (starts.size() < unnamed.size()) throw glo::Terminate_t(__FILE__, __LINE__);
    }

    // A point's name, read once for the map's index (valid until the index keeps another).
    const char* Name(const MDB_point_group_type& group, const MDB_point_entry_type& entry)
    {
        const auto g = static_cast<std::size_t>(&group - index_.groups.data());
        const auto e = static_cast<std::size_t>(&entry - group.entries.data());
        if (const char* known = MDB_point_index_name(index_, g, e)) return known;
        read_.clear();
        map_.AppendPointLabel(MDB_point_index_record(group, entry), kNearestNameFlags, read_);
        MDB_point_index_keep_name(&index_, g, e, read_);
        const char* kept = MDB_point_index_name(index_, g, e);
        return kept ? kept : read_.c_str();
    }

    // Drops the kept points farther than the maxCount-th nearest.
    void DropFarther()
    {
        const double farthest = Threshold();
        kept_.erase(std::remove_if(kept_.begin(), kept_.end(), [farthest](const Kept_t& x) { return x.distance > farthest; }),
                    kept_.end());
    }

    // The distance a point must not exceed to be kept: the maxCount-th nearest so far.
    double Threshold() const
    {
        return nearest_.size() < query_.maxCount ? std::numeric_limits<double>::infinity() : nearest_.top();
    }

    void Consider(const MDB_point_group_type& group, const MDB_point_entry_type& entry, std::uint32_t subtypes,
                  const MDB_point_walk_type* walk)
    {
        if (!((subtypes >> (entry.subtype & 31)) & 1)) return;
        if (walk) {
            const double bound = MDB_point_walk_entry_bound(walk, entry);
            if (bound >= query_.radius || bound > Threshold()) return;
        }
        const double d = sphere_.To(entry.lat, entry.lon);
        if (!(d < query_.radius) || d > Threshold()) return;
        if (!query_.text.empty() && !ContainsNoCase(Name(group, entry), query_.text)) return;
        kept_.push_back({d, &group, &entry});
        nearest_.push(d);
        if (nearest_.size() > query_.maxCount) nearest_.pop();
        // The points no longer near enough go now and then.
        if (kept_.size() > 4 * std::size_t(query_.maxCount) + 64) DropFarther();
    }

    void SearchGroup(const MDB_point_group_type& group, std::uint32_t subtypes)
    {
        MDB_point_walk_type& walk = walk_;
        if (!MDB_point_walk_start(&group, query_.centre.GetLatitude(), query_.centre.GetLongitude(), kEarthRadius, &walk)) {
            for (const MDB_point_entry_type& e : group.entries) Consider(group, e, subtypes, nullptr);
            return;
        }
        double bound = 0;
        while (MDB_point_walk_next(&walk, &bound)) {
            if (bound >= query_.radius || bound > Threshold()) return;
            PollCancel(cancelled_);
            for (const MDB_point_walk_type::Cell_t& cell : walk.cells) {
                if (cell.bound >= query_.radius || cell.bound > Threshold()) continue;
                for (std::uint32_t i = cell.first; i < cell.last; ++i) Consider(group, group.entries[i], subtypes, &walk);
            }
        }
    }

    mpl::Map_t& map_;
    MDB_point_index_type& index_;
    const NearestQuery_t& query_;
    const std::function<bool()>& cancelled_;
    const SphereFrom_t sphere_;
    std::vector<Kept_t> kept_;
    std::priority_queue<double> nearest_;  // the maxCount nearest distances kept, farthest on top
    MDB_point_walk_type walk_;             // one for the groups in turn, its cells' room kept
    std::string read_;                     // a name as it is read
};

// The map searched in growing circles from kNearestFirstRing: a circle is enough once it holds
// the wanted number of hits (every point nearer than its radius lies in its box, so no point
// outside can come before them) or its box holds the whole map; else the next is as wide as the
// hits found so far say the wanted number needs (at least twice, at most 16 times), the whole
// radius once that is more than half of it.
void SearchOneMap(const std::shared_ptr<mpl::Map_t>& map, const NearestQuery_t& query,
                  const std::function<bool()>& cancelled, std::vector<NearestHit_t>& hits)
{
    if (!map || !map->IsOpen()) return;
    if (MDB_point_index_type* index = query.useIndex ? map->PointIndex() : nullptr) {
        IndexedNearest_t search(*map, *index, query, cancelled);
        search.Search();
        search.TakeHits(map, hits);
        return;
    }
    mpl::MapStateSaver_t saved(*map);
    map->SelectLevel(map->FinestLevelBits());
    map->SetSecondaryQueryArea({});
    map->SetTypeFilter(mpl::ObjectKind_t::kPoints, query.categories);
    const geo::Box_t whole = map->GetBoundingBox();
    for (double ring = std::min(query.radius, kNearestFirstRing);;) {
        const geo::Box_t area = NearestBoxOf(query.centre, ring);
        map->SetQueryArea(area);
        std::vector<NearestHit_t> mine = SearchArea(map, query, std::min(ring, query.radius), cancelled);
        const auto inside = std::count_if(mine.begin(), mine.end(), [ring](const NearestHit_t& h) { return h.distance <= ring; });
        if (ring >= query.radius || std::size_t(inside) >= query.maxCount || NearestBoxHolds(area, whole)) {
            if (query.text.empty()) ReadKeptHits(*map, mine, query.maxCount, cancelled);
            hits.insert(hits.end(), std::make_move_iterator(mine.begin()), std::make_move_iterator(mine.end()));
            return;
        }
        PollCancel(cancelled);
        const double wanted = 1.5 * std::sqrt(double(query.maxCount) / double(std::max<std::ptrdiff_t>(inside, 1)));
        ring = ring * std::clamp(wanted, 2.0, 16.0);
        // Past half the radius the whole circle costs little more than the next one, which
        // would often be followed by it.
        if (ring * 2 >= query.radius) ring = query.radius;
    }
}

} // namespace

std::string PointKindName(std::uint16_t type, std::uint8_t subtype)
{
    static const mpl::MdbSearchParameters_t tree(false);
    std::string category, subCategory;
    tree.GetCategoryNames(type, subtype, category, subCategory);
    if (category.empty()) tree.GetCategoryNames(type, 0xFF, category, subCategory);
    return subCategory.empty() ? category : subCategory;
}

std::uint32_t DistanceToSemicircles(double metres)
{
    // NaN and negative distances give 0; the clamp comes before the conversion.
    if (!(metres > 0)) return 0;
    const double n = std::min(std::trunc(metres / kMetresPerSemicircle), double(kMaxSearchSemicircles));
    return static_cast<std::uint32_t>(n);
}

double QuantiseDistance(double metres)
{
    return DistanceToSemicircles(metres) * kMetresPerSemicircle;
}

double TypedDistance(double units, double metresPerUnit)
{
    if (!(units >= 0.1)) units = 0.1;
    return QuantiseDistance(units * metresPerUnit);
}

double SphereDistance(const geo::Position_t& a, const geo::Position_t& b)
{
    return SphereFrom_t(a).To(b);
}

std::uint32_t GetFeatureSearchKind(std::int32_t type)
{
    if (type == 202) return FindResult_t::City;
    glo::Assert(type == 206 || (type >= 220 && type <= 234), __FILE__, __LINE__);
    return FindResult_t::PointOfInterest;
}

std::vector<std::shared_ptr<mpl::Map_t>> OpenProductDetailMaps(std::uint32_t productCode)
{
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(productCode);
    for (const auto& [id, region] : product.GetRegions()) {
        if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(id));
        try {
            const mpl::ImageLocation_t image(product.GetMapImageFolder() + "/" + digits + ".img", true, "", nullptr);
            if (image.MapNames().empty()) continue;
            auto map = std::make_shared<mpl::Map_t>();
            map->Open(productCode, image, image.MapNames().front());
            maps.push_back(map);
        } catch (const glo::Exception_t&) {
            // A map that cannot be opened is left out, as the map window does.
        }
    }
    return maps;
}

std::vector<NearestHit_t> SearchNearestPoints(const std::vector<std::shared_ptr<mpl::Map_t>>& maps,
                                              const NearestQuery_t& query, const std::function<bool()>& cancelled)
{
    std::vector<NearestHit_t> hits;
    if (query.maxCount == 0 || !(query.radius > 0)) return hits;
    for (const std::shared_ptr<mpl::Map_t>& map : maps) {
        PollCancel(cancelled);
        SearchOneMap(map, query, cancelled, hits);
    }
    // The hits ordered by their places in the list, then moved once.
    std::vector<std::uint32_t> order(hits.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto less = [&hits](std::uint32_t i, std::uint32_t j) {
        const NearestHit_t &a = hits[i], &b = hits[j];
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.name < b.name;
    };
    const std::size_t n = std::min<std::size_t>(hits.size(), query.maxCount);
    if (n < order.size())
        std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(n), order.end(), less);
    else
        std::sort(order.begin(), order.end(), less);
    std::vector<NearestHit_t> sorted;
    sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i) sorted.push_back(std::move(hits[order[i]]));
    return sorted;
}

FindResult_t MakeNearestResult(const NearestHit_t& hit, std::uint32_t productCode, std::uint32_t searchKind)
{
    FindResult_t result;
    // A place without a name is called by its kind ("Fuel Stations").
    result.name = hit.name.empty() ? PointKindName(hit.type, hit.subtype) : hit.name;
    result.position = hit.position;
    result.productId = productCode;
    result.searchType = searchKind;
    result.featureId = hit.objectId;
    result.type = hit.type;
    result.subtype = hit.subtype;
    result.physicalType = FindResult_t::Point;
    result.map = hit.map;
    if (!hit.map || !hit.map->IsOpen()) return result;
    result.mapId = hit.map->GetMapId();
    std::int32_t city = -1;
    if (searchKind == FindResult_t::PointOfInterest) {
        // The point's address names its city when the map has one.
        try {
            const mpl::Point_t point = hit.map->GetPoint(hit.objectId);
            city = hit.map->GetExtPointInfo(point.point, 0x804).city;
        } catch (const glo::Exception_t&) {
            city = -1;
        }
    }
    try {
        result.locationName = MapPlaceLocation(*hit.map, city, 0, 0);
    } catch (const glo::Exception_t&) {
        result.locationName = MapPlaceLocation(*hit.map, -1, 0, 0);
    }
    return result;
}

std::vector<FindResult_t> FindWaypointsNear(const udb::Database_t& database, const geo::Position_t& centre, double radius,
                                            const std::string& text, std::size_t limit, std::uint32_t productCode)
{
    std::vector<std::pair<double, FindResult_t>> found;
    const geo::Circle_t circle(centre, DistanceToSemicircles(radius));
    const auto& waypoints = database.GetWaypoints();
    for (const udb::WaypointId_t& key : database.WaypointsMatching(circle)) {
        if (key.type != udb::WaypointId_t::kUser || !ContainsNoCase(key.name.GetText(), text)) continue;
        const auto w = waypoints.find(key);
        if (w == waypoints.end()) continue;
        found.emplace_back(geo::Distance(centre, w->second.position),
                           MakeWaypointResult(key.name.GetText(), w->second.position, productCode,
                                              static_cast<std::uint16_t>(w->second.symbol)));
    }
    const auto nearer = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (found.size() > limit) {
        std::partial_sort(found.begin(), found.begin() + std::ptrdiff_t(limit), found.end(), nearer);
        found.resize(limit);
    } else {
        std::sort(found.begin(), found.end(), nearer);
    }
    std::vector<FindResult_t> results;
    results.reserve(found.size());
    for (auto& f : found) results.push_back(std::move(f.second));
    return results;
}

} // namespace fnd
