// APP_VerticalProfiler.cpp - sampling elevations along a polyline from the product's maps.
#include "app/track/APP_VerticalProfiler.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Utilities.h"
#include "plt/PLT_Interpolate.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The largest work buffer Profile offers the engine before it stops trying.
constexpr std::uint32_t kMaxWorkMegabytes = 8;

// The corners go in the order north, east, south, west, whichever way the segment runs.
MDB_box_type SegmentBox(const geo::Position_t& p, const geo::Position_t& q)
{
    return {std::max(p.GetLatitude(), q.GetLatitude()), std::max(p.GetLongitude(), q.GetLongitude()),
            std::min(p.GetLatitude(), q.GetLatitude()), std::min(p.GetLongitude(), q.GetLongitude())};
}

bool Overlap(const MDB_box_type& a, const MDB_box_type& b)
{
    std::uint8_t flag = 0;
    MDB_box_overlap(&a, &b, &flag);
    return flag != 0;
}

// The leaf regions (maps) of the product with their boxes, ascending by id.
std::vector<std::pair<std::uint32_t, MDB_box_type>> CatalogueMaps(std::uint32_t productKey)
{
    std::vector<std::pair<std::uint32_t, MDB_box_type>> maps;
    const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(productKey);
    // An unknown product has no maps, which callers treat like a product whose maps lie elsewhere.
    if (product == nullptr) return maps;
    for (const auto& [id, region] : product->GetRegions()) {
        // Only leaf regions stand for a map that can be opened; empty entries and other kinds of
        // region are passed over.
        if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
        const tdb::BoundingBox_t& b = region->GetBoundingBox();
        // A north edge below the south edge marks a box without area to search.
        if (b.GetNorth() < b.GetSouth()) continue;
        maps.emplace_back(id, MDB_box_type{b.GetNorth(), b.GetEast(), b.GetSouth(), b.GetWest()});
    }
    std::sort(maps.begin(), maps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return maps;
}

// Either kind of data will do. The map is taken by non-const reference, which is why
// HasElevationData works on a copy of its const map.
bool HasElevation(mpl::Map_t& map) { return map.HasDem() || map.HasProfileData(); }

// A plain length in coordinate units, without regard to how longitude shrinks towards the poles.
// That is enough for Profile, which only asks whether it is zero. The differences are taken in
// double, so they cannot overflow an integer.
double PolylineLength(const std::vector<geo::Position_t>& polyline)
{
    double length = 0;
    for (std::size_t i = 1; i < polyline.size(); ++i)
        length += std::hypot(double(polyline[i].GetLatitude()) - polyline[i - 1].GetLatitude(),
                             double(polyline[i].GetLongitude()) - polyline[i - 1].GetLongitude());
    return length;
}

} // namespace

// Adding a half before the cast rounds to the nearest whole number for the non-negative lengths
// used here: a quotient of 2.7 gives 3, and 2.3 gives 2.
std::int32_t MetresToSemicircles(double metres)
{
    return static_cast<std::int32_t>(metres / mpl::kMetresPerSemicircle + 0.5);
}

VerticalProfiler_t::VerticalProfiler_t(const mpl::Map_t& baseMap) : base_(baseMap) {}

VerticalProfiler_t::~VerticalProfiler_t() = default;

// Adds each map that some segment of the polyline touches. Candidates of earlier calls stay in the
// table, and whether a map has elevations is only found out when it is opened.
void VerticalProfiler_t::CollectCandidateMaps(const std::vector<geo::Position_t>& polyline)
{
    glo::Assert(base_.IsOpen(), "MPL_Map", 400);
    for (const auto& [id, box] : CatalogueMaps(base_.GetMapKey())) {
        for (std::size_t i = 1; i < polyline.size(); ++i)
            if (Overlap(box, SegmentBox(polyline[i - 1], polyline[i]))) {
                candidates_[id] = box;
                // One touching segment is enough to make the map a candidate.
                break;
            }
    }
    // With neither a candidate nor elevations in the base map, the engine would have nothing to
    // read, so this is reported before it starts.
    if (candidates_.empty() && !base_.HasDem()) throw NoElevationMaps_t("VerticalProfiler", 448);
}

// Fills everything but the work buffer, which Profile sets anew for each attempt. The settings
// given in metres are converted, as the engine measures in semicircles.
void VerticalProfiler_t::FillSettings(MDB_elev_profile_cfg_type& cfg) const
{
    cfg.level_mode = 0;
    cfg.shared_cells = 1;
    cfg.midpoint_min_gap = static_cast<std::uint32_t>(MetresToSemicircles(3));
    cfg.midpoint_sample_gap = 50;
    cfg.spot_distance = 20;
    cfg.window = static_cast<std::uint32_t>(MetresToSemicircles(50));
    cfg.min_window = static_cast<std::uint32_t>(MetresToSemicircles(10));
    cfg.max_window = static_cast<std::uint32_t>(MetresToSemicircles(500));
    cfg.window_objects = 60;
    cfg.candidate_slots = 5;
    cfg.enough_lines = 2;
    cfg.initial_radius = static_cast<std::uint32_t>(MetresToSemicircles(100));
    cfg.radius_growth = 0.5f;
    cfg.single_line_round = 3;
    cfg.max_rounds = 10;
    static const std::uint16_t kLines[] = {32, 33, 34, 35, 36, 37, 67, 65};
    static const std::uint16_t kPoints[] = {98, 99, 259};
    // The count passed must match the length of the table, here 8 and below 3, so change both
    // together.
    MDB_set_codes(&cfg.line_types, kLines, nullptr, 8);
    MDB_set_codes(&cfg.point_types, kPoints, nullptr, 3);
    // The engine hands this pointer back to the static callbacks, which use it to reach the
    // object. They change candidates_ and the open maps, so the profiler must not itself be a
    // const object.
    void* self = const_cast<VerticalProfiler_t*>(this);
    cfg.map_user = cfg.map_by_id_user = cfg.fallback_user = self;
    cfg.map = &VerticalProfiler_t::MapAtPoint;
    cfg.map_by_id = &VerticalProfiler_t::MapById;
    cfg.fallback = &VerticalProfiler_t::BaseMap;
    cfg.progress_user = nullptr;
    cfg.progress = nullptr;
}

void VerticalProfiler_t::Profile(const std::vector<geo::Position_t>& polyline, double start,
                                 std::vector<double>& distances, std::vector<ElevationSample_t>& elevations)
{
    glo::Assert(polyline.size() >= 2, "VerticalProfiler", 99);
    // A route of length zero has no profile: empty series, not an engine failure.
    if (PolylineLength(polyline) == 0) {
        distances.clear();
        elevations.clear();
        return;
    }
    CollectCandidateMaps(polyline);
    std::vector<MDB_position_type> points;
    points.reserve(polyline.size());
    for (const geo::Position_t& p : polyline) points.push_back({p.GetLatitude(), p.GetLongitude()});
    // The samples go into a fresh record, so nothing of an earlier profile remains in it.
    result_ = std::make_unique<mpl::ProfileSamples_t>(kSamples);
    MDB_elev_profile_cfg_type cfg;
    FillSettings(cfg);
    // Tries buffers of 1, 2, 4 and 8 megabytes, so that short pieces do not pay for the largest
    // one.
    for (std::uint32_t n = 1; n <= kMaxWorkMegabytes; n *= 2) {
        // Elements of 64 bits give the buffer the alignment of that type; one megabyte makes
        // 131072 of them. The buffer lives for one attempt only.
        std::vector<std::uint64_t> work((std::size_t{n} << 20) / sizeof(std::uint64_t));
        cfg.work_size = n << 20;
        cfg.work = work.data();
        const int status = MDB_elev_profile(&cfg, points.data(), static_cast<std::uint32_t>(points.size()),
                                            &result_->Record());
        if (status == 0) {
            // The start is handed on so that the distances of a cut piece count from the start of
            // the route.
            result_->GetProfilePoints(start, distances, elevations);
            return;
        }
        // This status leads to another attempt with twice the memory.
        if (status == 2) continue;
        // The status the callbacks use for having no map to give. The output vectors stay as the
        // caller passed them.
        if (status == 3) return;
        throw mpl::MdbException_t("VerticalProfiler", 196, status, "");
    }
}

// Gives the engine's record of a map, opening the map if the cache does not hold it. With
// dataOnly, a map without elevations is struck from candidates_ and null is returned, so iterators
// to its entry are invalid afterwards.
MDB_map_type* VerticalProfiler_t::OpenCandidate(std::uint32_t mapId, bool dataOnly)
{
    if (OpenMapCache_t::Entry_t* held = open_.Find(mapId)) return held->map->Record();
    mpl::Map_t map = mpl::OpenProductMaps(base_.GetMapKey(), mapId, "");
    if (dataOnly && !HasElevation(map)) {
        candidates_.erase(mapId);
        return nullptr;
    }
    glo::Assert(map.IsOpen(), "MPL_Map", 389);
    // The engine knows a map by the id in its record, the catalogue by another. This table leads
    // from the first back to the second for MapAtPoint and MapById.
    idIndex_[map.Record()->map_id] = mapId;
    // The record is taken from the cache's entry and not from the local map, which ends with this
    // function.
    return open_.Add(mapId, map).map->Record();
}

// Lets the engine step through the candidates that overlap a box: previous is 0 for the first call
// and then the id of the map last given. Returns 0 with a map, 1 for an unknown previous id and 3
// when there are no more.
int VerticalProfiler_t::MapAtPoint(void* user, std::uint32_t previous, const MDB_box_type* box, MDB_map_type** map)
{
    glo::Assert(map != nullptr, "VerticalProfiler", 237);
    glo::Assert(user != nullptr, "VerticalProfiler", 238);
    *map = nullptr;
    auto& self = *static_cast<VerticalProfiler_t*>(user);
    auto at = self.candidates_.begin();
    if (previous != 0) {
        const auto known = self.idIndex_.find(previous);
        if (known == self.idIndex_.end()) return 1;
        at = self.candidates_.find(known->second);
        if (at == self.candidates_.end()) return 1;
        // Go on behind the map given last, or the engine would get the same one again.
        ++at;
    }
    while (at != self.candidates_.end()) {
        // The id is copied because OpenCandidate may erase the entry that at points to.
        const std::uint32_t id = at->first;
        // Without a box every candidate qualifies. The test comes before opening, so maps
        // elsewhere are not opened at all.
        if (box != nullptr && !Overlap(at->second, *box)) {
            ++at;
            continue;
        }
        if (MDB_map_type* found = self.OpenCandidate(id, true)) {
            *map = found;
            return 0;
        }
        // With candidates 10, 20 and 30, where 20 has no elevations, 20 is erased and the search
        // goes on at 30.
        at = self.candidates_.upper_bound(id);  // the map without data left the table
    }
    return 3;
}

int VerticalProfiler_t::MapById(void* user, std::uint32_t id, MDB_map_type** map)
{
    glo::Assert(map != nullptr, "VerticalProfiler", 366);
    glo::Assert(user != nullptr, "VerticalProfiler", 367);
    *map = nullptr;
    auto& self = *static_cast<VerticalProfiler_t*>(user);
    glo::Assert(self.base_.IsOpen(), "MPL_Map", 389);
    // The base map is not opened through OpenCandidate and so has no entry in idIndex_; it must be
    // recognised first.
    if (id == self.base_.Record()->map_id) {
        *map = self.base_.Record();
        return 0;
    }
    // Only maps already given to the engine can be asked for. Their data were checked then, so the
    // call below skips that test and reopens the map if the cache no longer holds it.
    const auto known = self.idIndex_.find(id);
    if (known == self.idIndex_.end()) return 1;
    *map = self.OpenCandidate(known->second, false);
    return 0;
}

int VerticalProfiler_t::BaseMap(void* user, MDB_map_type** map)
{
    glo::Assert(map != nullptr, "VerticalProfiler", 210);
    glo::Assert(user != nullptr, "VerticalProfiler", 211);
    *map = nullptr;
    auto& self = *static_cast<VerticalProfiler_t*>(user);
    // The same condition as in CollectCandidateMaps, so a profile without candidates gets this far
    // only if the base map can serve.
    if (!self.base_.HasDem()) return 3;
    *map = self.base_.Record();
    return 0;
}

bool HasElevationData(const mpl::Map_t& baseMap, const geo::Box_t& box)
{
    if (!baseMap.IsOpen()) return false;
    // A copy, because the test for elevations needs a map that is not const.
    mpl::Map_t base(baseMap);
    // The base map is asked first, as it is already open; the product's maps must each be opened
    // to find out.
    if (!box.IsEmpty() && base.GetBoundingBox().Intersects(box) && HasElevation(base)) return true;
    if (box.IsEmpty()) return false;
    const MDB_box_type wanted{box.North(), box.East(), box.South(), box.West()};
    for (const auto& [id, mapBox] : CatalogueMaps(base.GetMapKey())) {
        if (!Overlap(mapBox, wanted)) continue;
        // A map that fails to open counts as having no elevations, and the search goes on with the
        // next. The first map with data ends it.
        try {
            mpl::Map_t map = mpl::OpenProductMaps(base.GetMapKey(), id, "");
            if (HasElevation(map)) return true;
        } catch (const mpl::Exception_t&) {
        }
    }
    return false;
}

double ProfileElevationAt(const std::vector<double>& distances, const std::vector<ElevationSample_t>& elevations,
                          double distance)
{
    // Both vectors are read with the same index, so they must be equally long, and there must be
    // at least one sample to interpolate from.
    glo::Assert(!distances.empty() && distances.size() == elevations.size(), "VerticalProfiler", __LINE__);
    return plt::InterpolateKey(
        distances.size(), distance + plt::kInterpolationShift, [&](std::size_t i) { return distances[i]; },
        [&](std::size_t i) { return elevations[i].elevation; });
}

} // namespace app
