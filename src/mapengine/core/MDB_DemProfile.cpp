// Elevation profile along a polyline from the DEMs of the maps a caller offers.
//
// The samples are worked in order along the polyline: the map that gave the previous sample is
// kept while its box holds the next position, otherwise the map callback offers candidates.
// Each map in turn has its DEM level selected over the rest of the caller's work space.
#include "mapengine/core/MDB_DemProfile.h"

#include "mapengine/core/MDB_Dem.h"
#include "mapengine/core/MDB_Elevation.h"
#include "mapengine/core/MDB_Geometry.h"

#include <algorithm>
#include <cstring>

namespace {

const std::uint16_t kLineTypes[] = {32, 33, 34, 35, 36, 37, 67, 65};
const std::uint16_t kPointTypes[] = {98, 99, 259};

// Longitudes of two points made comparable: both shifted by 2^31 when their signs differ.
void Comparable(std::int32_t* lon1, std::int32_t* lon2)
{
    if ((*lon1 < 0) != (*lon2 < 0)) {
        *lon1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(*lon1) + 0x80000000u);
        *lon2 = static_cast<std::int32_t>(static_cast<std::uint32_t>(*lon2) + 0x80000000u);
    }
}

// The longitude difference wraps modulo 2^32, so a segment from 0x7FFFFFF0 to -0x7FFFFFF0 counts
// as 32 semicircles and not as almost a full turn. The mean latitude scales it and is summed in 64
// bits, where two large latitudes can't overflow.
std::uint32_t SegmentLength(const MDB_position_type& a, const MDB_position_type& b)
{
    std::int32_t lon1 = a.lon, lon2 = b.lon;
    Comparable(&lon1, &lon2);
    const auto dlon = static_cast<std::int32_t>(static_cast<std::uint32_t>(lon2) - static_cast<std::uint32_t>(lon1));
    const auto dlat = static_cast<std::int32_t>(static_cast<std::int64_t>(b.lat) - a.lat);
    const auto meanLat = static_cast<std::int32_t>((static_cast<std::int64_t>(a.lat) + b.lat) / 2);
    return MDB_dist_semicircles(dlon, dlat, MDB_fx_cos(meanLat));
}

// Rounds to nearest with halves away from zero, alike for both signs: 7 / 2 gives 4 and -7 / 2
// gives -4. den must be positive.
std::int64_t RoundDiv(std::int64_t num, std::int64_t den)
{
    return num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
}

struct Walk_t {
    const MDB_position_type* points;
    std::uint32_t count;
    const std::uint32_t* segs;  // start, length per segment
    // Only ever moves forward, so distances passed to PositionAt must not decrease.
    std::uint32_t segment = 0;
};

// The point at distance d (1/32768 semicircle) along the polyline; samples come in order, so
// the segment search goes forward from the previous one.
MDB_position_type PositionAt(Walk_t* w, std::uint64_t d)
{
    // Index of the last segment, which needs at least two points. A distance exactly on a joint
    // belongs to the later segment, and the search stops here even when d lies past the end.
    const std::uint32_t last = w->count - 2;
    while (w->segment < last && static_cast<std::uint64_t>(w->segs[2 * (w->segment + 1)]) * 32768 <= d) ++w->segment;
    const std::uint32_t k = w->segment;
    const MDB_position_type& a = w->points[k];
    const MDB_position_type& b = w->points[k + 1];
    const std::uint64_t len = static_cast<std::uint64_t>(w->segs[2 * k + 1]) * 32768;
    const std::uint64_t start = static_cast<std::uint64_t>(w->segs[2 * k]) * 32768;
    // Coinciding points would otherwise divide by zero below.
    if (len == 0) return a;
    // The inner min keeps the unsigned subtraction from wrapping when d is before the start; the
    // outer one holds the result within the segment.
    const auto t = static_cast<std::int64_t>(std::min(d - std::min(d, start), len));
    std::int32_t lon1 = a.lon, lon2 = b.lon;
    const bool shifted = (lon1 < 0) != (lon2 < 0);
    Comparable(&lon1, &lon2);
    const std::int64_t lat = a.lat + RoundDiv((static_cast<std::int64_t>(b.lat) - a.lat) * t, static_cast<std::int64_t>(len));
    std::int64_t lon = lon1 + RoundDiv((static_cast<std::int64_t>(lon2) - lon1) * t, static_cast<std::int64_t>(len));
    // Adding 2^31 again undoes the shift, since the cast below works modulo 2^32.
    if (shifted) lon += 0x80000000ll;
    return {static_cast<std::int32_t>(lat), static_cast<std::int32_t>(static_cast<std::uint32_t>(lon))};
}

bool HasDem(MDB_map_type* map, std::uint8_t level)
{
    return MDB_dem_tile_count(map, level) != 0;
}

// The map in use for the samples, with its DEM level selected over the work space.
struct Current_t {
    MDB_map_type* map = nullptr;
    // False with map set means the map covers the position but gives no elevations; it is still
    // kept, so it isn't requested again for each sample inside its box.
    bool dem = false;
    std::uint8_t interpolate = 0;
};

// A map without a usable DEM level is no error: the result is MDB_OK with dem left false, and its
// samples stay empty. Other failures of the tile table are passed on.
int Prepare(Current_t* cur, MDB_map_type* map, std::uint8_t mode, std::uint64_t step, void* work, std::uint32_t size)
{
    // Set before anything can fail, so that Release resets this map's tile state on error paths
    // too.
    cur->map = map;
    cur->dem = false;
    std::uint8_t level = 0, interpolate = 0;
    if (MDB_profile_dem_level(map, mode, step, &level, &interpolate) != MDB_OK) return MDB_OK;
    std::uint32_t used = 0;
    const int status = MDB_dem_tile_table(map, level, work, size, &used);
    if (status == MDB_NOT_FOUND) return MDB_OK;
    if (status != MDB_OK) return status;
    cur->dem = true;
    cur->interpolate = interpolate;
    return MDB_OK;
}

// Must run before the work space is given to another map, because the tile table of the current
// one was set up there.
void Release(Current_t* cur)
{
    if (cur->map) MDB_dem_reset_tile_state(cur->map);
    *cur = Current_t{};
}

} // namespace

// A null codes gives an empty set that still counts as present, so MDB_elev_profile won't replace
// it with its defaults.
void MDB_set_codes(MDB_code_set_type* set, const std::uint16_t* codes, const std::int32_t* values, std::uint32_t count)
{
    (void)values;
    set->codes.clear();
    set->present = 1;
    for (std::uint32_t i = 0; codes && i < count; ++i) set->codes[codes[i]] = -1;
}

// Modes 0 to 2 weigh the sample step against each level's spacing; higher modes stay on the lowest
// level. MDB_BAD_DATA means no usable level, which Prepare treats as a map without DEM.
int MDB_profile_dem_level(MDB_map_type* map, std::uint8_t mode, std::uint64_t step, std::uint8_t* level,
                          std::uint8_t* interpolate)
{
    *level = 0;
    *interpolate = 0;
    const int lowest = map->tre.lowest_level;
    // Clamped so that the level can index the map's level array.
    const int highest = std::min<int>(map->tre.highest_level, MDB_LEVELS - 1);
    if (lowest > highest) return MDB_BAD_DATA;
    auto spacing = [map](int l) { return static_cast<std::uint64_t>(map->dem.levels[l].lat_step) * 46341u; };
    int chosen = lowest;
    int found = -1, before = -1;
    // found is the first DEM level spaced wider than the step, before the last one passed on the
    // way. With spacings 10, 20, 40 and step 25, before is the second level and found the third.
    // If none is wider, before is used.
    if (mode <= 2) {
        for (int l = lowest; l <= highest; ++l) {
            if (!HasDem(map, static_cast<std::uint8_t>(l))) continue;
            if (spacing(l) > step) {
                found = l;
                break;
            }
            before = l;
        }
        chosen = found >= 0 ? found : before;
    }
    // The negative test comes first, as -1 would turn into 255 in the cast.
    if (chosen < 0 || !HasDem(map, static_cast<std::uint8_t>(chosen))) return MDB_BAD_DATA;
    // In the example above, mode 0 interpolates on the third level, mode 1 takes nearest samples
    // on the second, and mode 2 nearest samples on the third.
    switch (mode) {
    case 0:
    case 3: *interpolate = 1; break;
    case 1:
        if (found >= 0 && before >= 0) {
            chosen = before;  // the more detailed level, nearest sample
        } else {
            *interpolate = found >= 0 ? 1 : 0;
        }
        break;
    case 4: *interpolate = spacing(lowest) > step ? 1 : 0; break;
    default: break;
    }
    *level = static_cast<std::uint8_t>(chosen);
    return MDB_OK;
}

// The caller sets result->count and supplies that many samples. Places without elevation are not
// failures; an error return midway leaves the samples written so far in place.
int MDB_elev_profile(MDB_elev_profile_cfg_type* cfg, const MDB_position_type* points, std::uint32_t point_count,
                     MDB_elev_profile_type* result)
{
    if (!cfg || !result || !cfg->map || !cfg->map_by_id || result->count == 0 || !result->samples || !points ||
        point_count < 2)
        return MDB_BAD_DATA;
    const std::uint32_t n = result->count;
    result->used = n;
    result->reserved = MDB_NO_ELEVATION;

    // The work space, from an 8-byte boundary.
    auto* work = static_cast<std::uint8_t*>(cfg->work);
    std::uint64_t size = work ? cfg->work_size : 0;
    const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(work) % 8;
    if (misalign) {
        // An address ending in 5 skips 3 bytes.
        const std::uint32_t skip = static_cast<std::uint32_t>(8 - misalign);
        if (size < skip) return MDB_NO_ROOM;
        work += skip;
        size -= skip;
    }

    std::uint32_t* segs = result->segments;
    // Two 32-bit values for each segment, taken from the work space only if the caller gave no
    // array.
    const std::uint64_t segBytes = (static_cast<std::uint64_t>(point_count) - 1) * 8;
    if (!segs) {
        if (size < segBytes) return MDB_NO_ROOM;
        segs = reinterpret_cast<std::uint32_t*>(work);
        work += segBytes;
        size -= segBytes;
    }
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i + 1 < point_count; ++i) {
        const std::uint32_t len = SegmentLength(points[i], points[i + 1]);
        // Starts saturate at the 32-bit limit while total goes on in 64 bits.
        segs[2 * i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
        segs[2 * i + 1] = len;
        total += len;
    }
    if (total == 0) return MDB_BAD_DATA;
    if (total > 0xFFFFFFFFu) total = 0xFFFFFFFFu;
    result->length = static_cast<std::uint32_t>(total);

    // A single sample lies at the start of the polyline.
    std::uint64_t step = n > 1 ? total * 32768 / (n - 1) : 0;
    // More samples than distinct distances: length 1 with 40000 samples gives 32768 / 39999 = 0,
    // so the step becomes 1 and 32769 samples are used, always fewer than count.
    if (n > 1 && step == 0) {
        step = 1;
        result->used = static_cast<std::uint32_t>(total * 32768 + 1);
    }
    result->step = step;
    // Filled up front, so skipped samples and those beyond used need no further handling.
    for (std::uint32_t i = 0; i < n; ++i) result->samples[i] = MDB_NO_ELEVATION;
    if (!cfg->line_types.present) MDB_set_codes(&cfg->line_types, kLineTypes, nullptr, 8);
    if (!cfg->point_types.present) MDB_set_codes(&cfg->point_types, kPointTypes, nullptr, 3);

    // Kept out of the level's space: 100 samples reserve 9600 + 2164 bytes, 1000 reserve 96000 +
    // 4000.
    const std::uint64_t reserve = static_cast<std::uint64_t>(n) * 96 + std::max<std::uint64_t>(4ull * n, 2164);
    if (size < reserve) return MDB_NO_ROOM;
    work += reserve;
    size -= reserve;
    const auto levelSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));

    Walk_t walk{points, point_count, segs};
    Current_t cur;
    struct ReleaseAtEnd_t {
        Current_t* cur;
        // Covers the early returns inside the loop as well as the normal end.
        ~ReleaseAtEnd_t() { Release(cur); }
    } releaseAtEnd{&cur};
    const std::uint32_t used = result->used;
    const std::uint32_t every = std::max<std::uint32_t>(n / 4, 1);
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < used; ++i) {
        // The step is rounded down, so the last sample takes the full length directly: length 1
        // with 4 samples has step 10922, and 3 steps would end at 32766 instead of 32768.
        const std::uint64_t d = i + 1 == used && n > 1 ? total * 32768 : i * step;
        const MDB_position_type p = PositionAt(&walk, d);

        std::uint8_t keep = 0;
        if (cur.map) MDB_point_in_box(&cur.map->box, &p, &keep);
        if (!keep) {
            Release(&cur);
            const MDB_box_type rect{p.lat, p.lon, p.lat, p.lon};
            MDB_map_type* candidate = nullptr;
            const int status = cfg->map(cfg->map_user, 0, &rect, &candidate);
            // MDB_OK without a map counts like MDB_NOT_FOUND and leads to the fallback; any other
            // status ends the profile.
            if (status == MDB_OK && candidate) {
                const int s = Prepare(&cur, candidate, cfg->level_mode, step, work, levelSize);
                if (s != MDB_OK) return s;
            } else if (status != MDB_OK && status != MDB_NOT_FOUND) {
                return status;
            } else if (cfg->fallback) {
                const int fs = cfg->fallback(cfg->fallback_user, &candidate);
                if (fs == MDB_OK && candidate) {
                    const int s = Prepare(&cur, candidate, cfg->level_mode, step, work, levelSize);
                    if (s != MDB_OK) return s;
                } else if (fs != MDB_OK && fs != MDB_NOT_FOUND) {
                    return fs;
                }
            }
        }
        if (!cur.dem) continue;
        MDB_dem_located_type at;
        int status = MDB_dem_locate(cur.map, &p, cur.interpolate, &at);
        // Leaves this sample empty and goes on with the same map.
        if (status == MDB_NOT_FOUND) continue;
        std::int32_t e = MDB_NO_ELEVATION;
        if (status == MDB_OK) status = MDB_dem_value_at(cur.map, &at, cur.interpolate, &e);
        if (status != MDB_OK) return status;
        result->samples[i] = e == MDB_NO_ELEVATION_1 ? MDB_NO_ELEVATION : e;
        // Counts samples that got this far, not loop turns, so gaps delay the callback. A nonzero
        // return from it stops the profile and becomes the result.
        if (++written % every == 0 && cfg->progress) {
            const int ps = cfg->progress(cfg->progress_user, 2, result);
            if (ps != 0) return ps;
        }
    }
    return MDB_OK;
}
