// Elevation profile along a polyline from the DEMs of the maps a caller offers.
//
// The samples are located in order along the polyline: the map that gave the previous sample
// is kept while its box holds the next position, otherwise the map callback offers candidates,
// each with its DEM level selected over the rest of the caller's work space. The located cells
// are then sorted by map, tile and cell and read in that order, so that each map is fetched
// once and its tiles decoded row after row. Runs of samples that no DEM covers are estimated
// from the maps' contour lines and spot heights (MDB_ProfileEstimate.h).
#include "mapengine/network/MDB_DemProfile.h"

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_ProfileEstimate.h"
#include "mapengine/network/MDB_Search.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <functional>
#include <utility>
#include <vector>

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

std::uint32_t SegmentLength(const MDB_position_type& a, const MDB_position_type& b)
{
    std::int32_t lon1 = a.lon, lon2 = b.lon;
    Comparable(&lon1, &lon2);
    const auto dlon = static_cast<std::int32_t>(static_cast<std::uint32_t>(lon2) - static_cast<std::uint32_t>(lon1));
    const auto dlat = static_cast<std::int32_t>(static_cast<std::int64_t>(b.lat) - a.lat);
    const auto meanLat = static_cast<std::int32_t>((static_cast<std::int64_t>(a.lat) + b.lat) / 2);
    return MDB_dist_semicircles(dlon, dlat, MDB_fx_cos(meanLat));
}

struct Walk_t {
    const MDB_position_type* points;
    std::uint32_t count;
    const std::uint32_t* segs;  // start, length per segment
    std::uint32_t segment = 0;
};

// The point at distance d (1/32768 semicircle) along the polyline; samples come in order, so
// the segment search goes forward from the previous one.
MDB_position_type PositionAt(Walk_t* w, std::uint64_t d)
{
    const std::uint32_t last = w->count - 2;
    while (w->segment < last && static_cast<std::uint64_t>(w->segs[2 * (w->segment + 1)]) * 32768 <= d) ++w->segment;
    const std::uint32_t k = w->segment;
    const MDB_position_type& a = w->points[k];
    const MDB_position_type& b = w->points[k + 1];
    const std::uint64_t len = static_cast<std::uint64_t>(w->segs[2 * k + 1]) * 32768;
    const std::uint64_t start = static_cast<std::uint64_t>(w->segs[2 * k]) * 32768;
    if (len == 0) return a;
    const auto t = static_cast<std::int64_t>(std::min(d - std::min(d, start), len));
    std::int32_t lon1 = a.lon, lon2 = b.lon;
    const bool shifted = (lon1 < 0) != (lon2 < 0);
    Comparable(&lon1, &lon2);
    const std::int64_t lat = a.lat + MDB_round_div((static_cast<std::int64_t>(b.lat) - a.lat) * t, static_cast<std::int64_t>(len));
    std::int64_t lon = lon1 + MDB_round_div((static_cast<std::int64_t>(lon2) - lon1) * t, static_cast<std::int64_t>(len));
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
    bool dem = false;
    std::uint8_t interpolate = 0;
    std::uint8_t level = 0;
    bool restricted = false;  // covers only the inside of its coverage areas
    std::vector<MDB_position_type> area;  // the coverage area found last (its decoded points)
};

int Prepare(Current_t* cur, MDB_map_type* map, std::uint8_t mode, std::uint64_t step, void* work, std::uint32_t size)
{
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
    cur->level = level;
    // A DEM that marks samples without elevation, in a map whose flag word says so, covers
    // only the map's coverage areas.
    cur->restricted = (map->dem.levels[level].entry_flags & 0x10) && (map->tre.flags & 3) == 1;
    return MDB_OK;
}

// Crossing parity of a position in a polygon, longitudes taken from the first point (so that
// an area across the date line works).
bool InCoverArea(const std::vector<MDB_position_type>& pts, const MDB_position_type& p)
{
    if (pts.size() < 3) return false;
    const std::int32_t base = pts[0].lon;
    const auto x = [base](std::int32_t lon) { return std::int64_t{MDB_wrap_sub(lon, base)}; };
    const std::int64_t px = x(p.lon), py = p.lat;
    bool inside = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const std::int64_t yi = pts[i].lat, yj = pts[j].lat;
        if ((yi > py) == (yj > py)) continue;
        const std::int64_t xi = x(pts[i].lon), xj = x(pts[j].lon);
        // The edge's longitude at the position's latitude.
        const long double cross = static_cast<long double>(xj - xi) * (py - yi) / static_cast<long double>(yj - yi) + xi;
        if (px < cross) inside = !inside;
    }
    return inside;
}

const std::uint16_t kCoverTypes[] = {75, 141};

// Whether the map in use covers a position: inside the coverage area found last; for a map
// that covers only its coverage areas, inside one of them (searched around the position on the
// DEM level's map level); otherwise inside the map's box, or always for a fresh candidate.
bool Covers(Current_t* cur, const MDB_position_type& p, bool fresh)
{
    MDB_map_type* map = cur->map;
    if (!cur->area.empty() && InCoverArea(cur->area, p)) return true;
    if (cur->dem && cur->restricted) {
        MDB_query_type kept;
        MDB_copy_query_state(&kept, &map->query);
        MDB_query_type& q = map->query;
        q.box = {p.lat, p.lon, p.lat, p.lon};
        q.secondary = *MDB_empty_box();
        q.classes = 0;
        q.progress = nullptr;
        q.level = cur->level;
        MDB_criteria_type& c = q.kind_criteria[MDB_KIND_AREAS];
        c.mode = 1;
        c.types.clear();
        for (std::uint16_t t : kCoverTypes) c.types[t] = 0xFFFFFFFFu;
        bool inside = false;
        MDB_area_type a;
        for (int st = MDB_area_first(map, &a, 2, nullptr); st == MDB_OK && !inside; st = MDB_area_next(map, &a, 2, nullptr))
            if (InCoverArea(a.points, p)) {
                inside = true;
                cur->area.swap(a.points);
            }
        MDB_copy_query_state(&map->query, &kept);
        return inside;
    }
    if (fresh) return true;
    std::uint8_t in = 0;
    MDB_point_in_box(&map->box, &p, &in);
    return in != 0;
}

void ReleaseCurrent(Current_t* cur)
{
    if (cur->map) MDB_dem_reset_tile_state(cur->map);
    cur->map = nullptr;
    cur->dem = false;
    cur->interpolate = 0;
    cur->level = 0;
    cur->restricted = false;
    cur->area.clear();  // its room serves the next map's coverage areas
}

// A DEM sample's elevation (1/256 m) by its row and column across the selected level.
int SampleAt(MDB_map_type* map, std::int64_t row, std::int64_t col, std::int32_t* e)
{
    const MDB_dem_level_type& lv = map->dem.levels[map->dem.cur_level];
    const MDB_position_type p{static_cast<std::int32_t>(lv.box.north - row * lv.lat_step),
                              static_cast<std::int32_t>(static_cast<std::uint32_t>(lv.box.west + col * lv.lon_step))};
    const int status = MDB_get_elevation(map, &p, 0, e);
    return status == MDB_NOT_FOUND ? MDB_OK : status;
}

// The elevation at a corner position that lies beyond the current map's level, from the
// nearest sample of another map the callback offers there, its level selected over the
// corner work space (left as it was when that does not fit). MDB_NO_ELEVATION when no map
// gives one.
int CornerFromOtherMaps(MDB_elev_profile_cfg_type* cfg, MDB_map_type* current, const MDB_position_type& p,
                        std::uint64_t step, void* work, std::uint32_t size, std::int32_t* e)
{
    *e = MDB_NO_ELEVATION;
    const MDB_box_type rect{p.lat, p.lon, p.lat, p.lon};
    std::uint32_t previous = 0;
    MDB_map_type* last = nullptr;
    // A callback that ignores the previous map would offer the same one forever.
    for (int round = 0; round < 64; ++round) {
        MDB_map_type* m = nullptr;
        const int status = cfg->map(cfg->map_user, previous, &rect, &m);
        if (status == MDB_NOT_FOUND || (status == MDB_OK && (!m || m == last))) return MDB_OK;
        if (status != MDB_OK) return status;
        last = m;
        previous = m->map_id;
        if (m == current) continue;
        std::uint8_t level = 0, interpolate = 0;
        if (MDB_profile_dem_level(m, cfg->level_mode, step, &level, &interpolate) != MDB_OK) continue;
        std::uint32_t used = 0;
        if (MDB_dem_tile_table(m, level, work, size, &used) != MDB_OK) continue;
        std::int32_t v = MDB_NO_ELEVATION;
        const int gs = MDB_get_elevation(m, &p, 0, &v);
        MDB_dem_reset_tile_state(m);
        if (gs == MDB_NOT_FOUND) continue;
        if (gs != MDB_OK) return gs;
        if (v == MDB_NO_ELEVATION) continue;
        *e = v;
        return MDB_OK;
    }
    return MDB_OK;
}

// Corners looked up in other maps, remembered by position (a slot per hash value, a later
// corner replacing an earlier one): neighbouring samples share the corners of their cell. An
// entry found for another map is reused only when the settings share cells between maps.
struct DemProfileCorner_t {
    std::int32_t lat = 0, lon = 0;
    std::uint32_t map = 0;  // id of the map whose cell the corner belongs to; 0 unused
    std::int32_t value = 0;
};
constexpr std::size_t kDemProfileCorners = 1024;  // slots of the table, at most
struct DemProfileCorners_t {
    DemProfileCorner_t* slots = nullptr;  // in the work space
    std::size_t count = 0;
    DemProfileCorner_t& Slot(const MDB_position_type& p) const
    {
        return slots[(static_cast<std::uint32_t>(p.lat) * 16777619u ^ static_cast<std::uint32_t>(p.lon)) % count];
    }
};

// Interpolates a located cell whose east or south corners lie beyond the last sample column
// or row of the current map's level (a level that does not wrap): those corners come from the
// neighbouring maps. *done is false when every corner lies inside the level.
int InterpolateAtEdge(MDB_elev_profile_cfg_type* cfg, MDB_map_type* map, const MDB_dem_located_type& at,
                      std::uint64_t step, void* work, std::uint32_t size, DemProfileCorners_t* corners, std::int32_t* e,
                      bool* done)
{
    *done = false;
    const MDB_dem_level_type& lv = map->dem.levels[map->dem.cur_level];
    if (lv.box.east == 0x7FFFFFFF && lv.box.west == INT32_MIN) return MDB_OK;
    const std::int64_t rows = (static_cast<std::int64_t>(lv.tile_rows) - 1) * lv.tile_height + lv.last_row_height;
    const std::int64_t cols = (static_cast<std::int64_t>(lv.tile_cols) - 1) * lv.tile_width + lv.last_col_width;
    const std::int64_t tr = static_cast<std::uint32_t>(at.tile) / lv.tile_cols;
    const std::int64_t tc = static_cast<std::uint32_t>(at.tile) % lv.tile_cols;
    const std::int64_t r = tr * lv.tile_height + (at.row >> 16);
    const std::int64_t c = tc * lv.tile_width + (at.col >> 16);
    if (r + 1 < rows && c + 1 < cols) return MDB_OK;
    std::int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        const std::int64_t cr = r + (i >> 1), cc = c + (i & 1);
        int status;
        if (cr < rows && cc < cols) {
            status = SampleAt(map, cr, cc, &v[i]);
        } else {
            const MDB_position_type p{
                static_cast<std::int32_t>(lv.box.north - cr * lv.lat_step),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(lv.box.west + cc * lv.lon_step))};
            DemProfileCorner_t& slot = corners->Slot(p);
            const bool known = slot.map != 0 && slot.lat == p.lat && slot.lon == p.lon;
            if (known && (cfg->shared_cells == 1 || slot.map == map->map_id)) {
                v[i] = slot.value;
                status = MDB_OK;
            } else {
                status = CornerFromOtherMaps(cfg, map, p, step, work, size, &v[i]);
                if (status == MDB_OK && map->map_id != 0) slot = DemProfileCorner_t{p.lat, p.lon, map->map_id, v[i]};
            }
            // No neighbour has it: the level's last sample row or column holds across.
            if (status == MDB_OK && v[i] == MDB_NO_ELEVATION)
                status = SampleAt(map, std::min(cr, rows - 1), std::min(cc, cols - 1), &v[i]);
        }
        if (status != MDB_OK) return status;
    }
    *e = MDB_dem_bilinear(at.col & 0xFFFF, at.row & 0xFFFF, v[0], v[1], v[2], v[3]);
    *done = true;
    return MDB_OK;
}

// A sample whose elevation is read from a DEM cell in the sorted pass: its map, level, located
// cell and interpolation.
struct DemRecord_t {
    MDB_map_type* map;
    std::uint32_t map_id;
    std::uint32_t sample;
    MDB_dem_located_type at;
    std::uint8_t level;
    std::uint8_t interpolate;
};

// A run of samples without DEM: its first and last sample.
struct DemRun_t {
    std::uint32_t first;
    std::uint32_t last;
};

bool DemRecordBefore(const DemRecord_t& a, const DemRecord_t& b)
{
    if (a.map_id != b.map_id) return a.map_id < b.map_id;
    if (a.map != b.map) return std::less<const MDB_map_type*>()(a.map, b.map);
    if (a.at.tile != b.at.tile) return a.at.tile < b.at.tile;
    if (a.at.row != b.at.row) return a.at.row < b.at.row;
    if (a.at.col != b.at.col) return a.at.col < b.at.col;
    return a.sample < b.sample;
}

// One profile: the work space carved up, the samples located map by map, read from the DEMs in
// sorted order and the runs without DEM estimated.
struct ElevProfile_t {
    MDB_elev_profile_cfg_type* cfg;
    const MDB_position_type* points;
    std::uint32_t point_count;
    MDB_elev_profile_type* result;
    std::uint32_t n = 0;
    std::uint8_t* work = nullptr;
    std::uint64_t size = 0;
    std::uint32_t* segs = nullptr;
    std::uint64_t total = 0;
    std::uint64_t step = 0;
    DemRecord_t* records = nullptr;
    std::uint32_t recordCount = 0;
    // Runs of samples that no map's DEM covers, estimated from the vector maps at the end. The
    // newest run lies at the front of the runs (they are read back from runsEnd down).
    DemRun_t* runsEnd = nullptr;
    DemRun_t* runs = nullptr;
    void* cornerWork = nullptr;
    std::uint32_t cornerSize = 0;
    DemProfileCorners_t corners;
    std::uint32_t levelSize = 0;
    Current_t cur;
    std::uint32_t every = 1;
    std::uint32_t written = 0;

    ElevProfile_t(MDB_elev_profile_cfg_type* c, const MDB_position_type* p, std::uint32_t count,
                  MDB_elev_profile_type* r)
        : cfg(c), points(p), point_count(count), result(r), n(r->count)
    {
    }
    ~ElevProfile_t() { ReleaseCurrent(&cur); }
    ElevProfile_t(const ElevProfile_t&) = delete;
    ElevProfile_t& operator=(const ElevProfile_t&) = delete;

    // The work space, from an 8-byte boundary.
    int alignWork()
    {
        work = static_cast<std::uint8_t*>(cfg->work);
        size = work ? cfg->work_size : 0;
        const std::uintptr_t misalign = reinterpret_cast<std::uintptr_t>(work) % 8;
        if (misalign) {
            const std::uint32_t skip = static_cast<std::uint32_t>(8 - misalign);
            if (size < skip) return MDB_NO_ROOM;
            work += skip;
            size -= skip;
        }
        return MDB_OK;
    }

    // The segments' start distances and lengths (in the caller's table or the work space).
    int measure()
    {
        segs = result->segments;
        const std::uint64_t segBytes = (static_cast<std::uint64_t>(point_count) - 1) * 8;
        if (!segs) {
            if (size < segBytes) return MDB_NO_ROOM;
            segs = reinterpret_cast<std::uint32_t*>(work);
            work += segBytes;
            size -= segBytes;
        }
        total = 0;
        for (std::uint32_t i = 0; i + 1 < point_count; ++i) {
            const std::uint32_t len = SegmentLength(points[i], points[i + 1]);
            segs[2 * i] = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
            segs[2 * i + 1] = len;
            total += len;
        }
        if (total == 0) return MDB_BAD_DATA;
        if (total > 0xFFFFFFFFu) total = 0xFFFFFFFFu;
        result->length = static_cast<std::uint32_t>(total);
        return MDB_OK;
    }

    // The samples' spacing; a single sample lies at the start of the polyline.
    void spaceSamples()
    {
        step = n > 1 ? total * 32768 / (n - 1) : 0;
        if (n > 1 && step == 0) {
            step = 1;
            result->used = static_cast<std::uint32_t>(total * 32768 + 1);
        }
        result->step = step;
        for (std::uint32_t i = 0; i < n; ++i) result->samples[i] = MDB_NO_ELEVATION;
        if (!cfg->line_types.present) MDB_set_codes(&cfg->line_types, kLineTypes, nullptr, 8);
        if (!cfg->point_types.present) MDB_set_codes(&cfg->point_types, kPointTypes, nullptr, 3);
        every = std::max<std::uint32_t>(n / 4, 1);
    }

    // The reserve holds a slot per sample, then the room where the DEM levels of neighbouring
    // maps are selected for the corners of cells at the edge of a map's level. The records of the
    // sorted pass grow from the front of the slots and the runs of samples without DEM from their
    // back: every sample adds a record or starts or extends a run, so both together never need
    // more. The corner table takes up to a quarter of the rest, before the current map's level.
    int carveReserve()
    {
        const std::uint64_t reserve = static_cast<std::uint64_t>(n) * 96 + std::max<std::uint64_t>(4ull * n, 2164);
        if (size < reserve) return MDB_NO_ROOM;
        static_assert(sizeof(DemRecord_t) <= 48, "a record per sample fits the reserve");
        static_assert(sizeof(DemRun_t) <= sizeof(DemRecord_t), "a run fits a record's slot");
        records = reinterpret_cast<DemRecord_t*>(work);
        recordCount = 0;
        const std::uint32_t slotCount = result->used < n ? result->used : n;
        const std::uint64_t recordBytes = std::uint64_t{slotCount} * sizeof(DemRecord_t);
        runsEnd = reinterpret_cast<DemRun_t*>(work + recordBytes);
        runs = runsEnd;
        cornerWork = work + recordBytes;
        cornerSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(reserve - recordBytes, 0xFFFFFFFFu));
        work += reserve;
        size -= reserve;
        corners.count = static_cast<std::size_t>(
            std::max<std::uint64_t>(std::min<std::uint64_t>(size / 4 / sizeof(DemProfileCorner_t), kDemProfileCorners), 1));
        const std::uint64_t cornerTable = corners.count * sizeof(DemProfileCorner_t);
        if (size < cornerTable) return MDB_NO_ROOM;
        corners.slots = reinterpret_cast<DemProfileCorner_t*>(work);
        for (std::size_t k = 0; k < corners.count; ++k) new (&corners.slots[k]) DemProfileCorner_t();
        work += cornerTable;
        size -= cornerTable;
        levelSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFFu));
        return MDB_OK;
    }

    void noDem(std::uint32_t i)
    {
        if (runs != runsEnd && runs->last + 1 == i) {
            runs->last = i;
        } else {
            --runs;
            *runs = DemRun_t{i, i};
        }
    }

    int progress()
    {
        if (++written % every != 0 || !cfg->progress) return 0;
        return cfg->progress(cfg->progress_user, 2, result);
    }

    // Every sample located: read at once at the edge of a map's level, recorded for the sorted
    // pass inside it, or added to a run without DEM.
    int locateAll()
    {
        const std::uint32_t used = result->used;
        Walk_t walk{points, point_count, segs};
        for (std::uint32_t i = 0; i < used; ++i) {
            const std::uint64_t d = i + 1 == used && n > 1 ? total * 32768 : i * step;
            const MDB_position_type p = PositionAt(&walk, d);
            if (!cur.map || !Covers(&cur, p, false))
                if (int st = findMap(p)) return st;
            if (int st = locate(i, p)) return st;
        }
        ReleaseCurrent(&cur);
        return MDB_OK;
    }

    // The maps at the position, one after another, until one covers it; then the fallback map.
    int findMap(const MDB_position_type& p)
    {
        ReleaseCurrent(&cur);
        const MDB_box_type rect{p.lat, p.lon, p.lat, p.lon};
        std::uint32_t previous = 0;
        MDB_map_type* last = nullptr;
        for (int round = 0; round < 64 && !cur.map; ++round) {
            MDB_map_type* candidate = nullptr;
            const int status = cfg->map(cfg->map_user, previous, &rect, &candidate);
            if (status == MDB_NOT_FOUND || (status == MDB_OK && (!candidate || candidate == last))) break;
            if (status != MDB_OK) return status;
            last = candidate;
            previous = candidate->map_id;
            if (int s = Prepare(&cur, candidate, cfg->level_mode, step, work, levelSize)) return s;
            if (!Covers(&cur, p, true)) ReleaseCurrent(&cur);
        }
        if (cur.map || !cfg->fallback) return MDB_OK;
        MDB_map_type* candidate = nullptr;
        const int fs = cfg->fallback(cfg->fallback_user, &candidate);
        if (fs == MDB_OK && candidate) {
            if (int s = Prepare(&cur, candidate, cfg->level_mode, step, work, levelSize)) return s;
            if (!Covers(&cur, p, true)) ReleaseCurrent(&cur);
        } else if (fs != MDB_OK && fs != MDB_NOT_FOUND) {
            return fs;
        }
        return MDB_OK;
    }

    int locate(std::uint32_t i, const MDB_position_type& p)
    {
        if (!cur.dem) {
            noDem(i);
            return MDB_OK;
        }
        MDB_dem_located_type at;
        int status = MDB_dem_locate(cur.map, &p, cur.interpolate, &at);
        if (status == MDB_NOT_FOUND) {
            noDem(i);
            return MDB_OK;
        }
        std::int32_t e = MDB_NO_ELEVATION;
        bool edge = false;
        if (status == MDB_OK && cur.interpolate) {
            status = InterpolateAtEdge(cfg, cur.map, at, step, cornerWork, cornerSize, &corners, &e, &edge);
            // The neighbouring maps' lookups moved the current map's tile state.
            if (status == MDB_OK && edge) status = MDB_dem_locate(cur.map, &p, cur.interpolate, &at);
        }
        if (status != MDB_OK) return status;
        if (!edge) {
            // Read in the sorted pass, tile by tile.
            new (&records[recordCount++]) DemRecord_t{cur.map, cur.map->map_id, i, at, cur.level, cur.interpolate};
            return MDB_OK;
        }
        result->samples[i] = e == MDB_NO_ELEVATION_1 ? MDB_NO_ELEVATION : e;
        return progress();
    }

    // The sorted pass: each map's level selected once and its tiles decoded in order.
    int readSorted()
    {
        std::sort(records, records + recordCount, DemRecordBefore);
        MDB_map_type* selected = nullptr;
        for (std::uint32_t k = 0; k < recordCount; ++k) {
            const DemRecord_t& rec = records[k];
            if (k == 0 || rec.map_id != records[k - 1].map_id || rec.map != records[k - 1].map) {
                if (selected) MDB_dem_reset_tile_state(selected);
                if (int st = selectMap(rec, &selected)) return st;
            }
            if (!selected) continue;
            std::int32_t e = MDB_NO_ELEVATION;
            int st = MDB_dem_value_at(selected, &rec.at, rec.interpolate, &e);
            if (st == MDB_OK) {
                result->samples[rec.sample] = e == MDB_NO_ELEVATION_1 ? MDB_NO_ELEVATION : e;
                st = progress();
            }
            if (st != 0) {
                MDB_dem_reset_tile_state(selected);
                return st;
            }
        }
        if (selected) MDB_dem_reset_tile_state(selected);
        return MDB_OK;
    }

    // The record the samples were located in serves while it still holds their map; a caller
    // that reused it for another map gives the map back by its id. *selected stays empty when
    // the map is gone.
    int selectMap(const DemRecord_t& rec, MDB_map_type** selected)
    {
        *selected = nullptr;
        MDB_map_type* m = rec.map->map_id == rec.map_id ? rec.map : nullptr;
        if (!m) {
            const int bs = cfg->map_by_id(cfg->map_by_id_user, rec.map_id, &m);
            if (bs != MDB_OK && bs != MDB_NOT_FOUND) return bs;
            if (bs != MDB_OK || !m || m->map_id != rec.map_id) return MDB_OK;
        }
        std::uint32_t taken = 0;
        if (int st = MDB_dem_tile_table(m, rec.level, work, levelSize, &taken)) return st;
        *selected = m;
        return MDB_OK;
    }

    // The runs without DEM, estimated from the vector maps, first run first.
    int estimateRuns()
    {
        MDB_profile_ctx_type ctx;
        ctx.cfg = cfg;
        ctx.result = result;
        ctx.points = points;
        ctx.point_count = point_count;
        ctx.segments = segs;
        ctx.work = work;
        ctx.work_size = size;
        for (const DemRun_t* run = runsEnd; run != runs;) {
            --run;
            const int status = MDB_profile_estimate(&ctx, run->first, run->last);
            if (status != MDB_OK && status != MDB_NOT_FOUND) return status;
        }
        return MDB_OK;
    }

    int profile()
    {
        int st = alignWork();
        if (st == MDB_OK) st = measure();
        if (st != MDB_OK) return st;
        spaceSamples();
        st = carveReserve();
        if (st == MDB_OK) st = locateAll();
        if (st == MDB_OK) st = readSorted();
        if (st == MDB_OK) st = estimateRuns();
        return st;
    }
};

} // namespace

void MDB_set_codes(MDB_code_set_type* set, const std::uint16_t* codes, const std::int32_t* values, std::uint32_t count)
{
    (void)values;
    set->codes.clear();
    set->present = 1;
    for (std::uint32_t i = 0; codes && i < count; ++i) set->codes[codes[i]] = -1;
}

int MDB_profile_dem_level(MDB_map_type* map, std::uint8_t mode, std::uint64_t step, std::uint8_t* level,
                          std::uint8_t* interpolate)
{
    *level = 0;
    *interpolate = 0;
    const int lowest = map->tre.lowest_level;
    const int highest = std::min<int>(map->tre.highest_level, MDB_LEVELS - 1);
    if (lowest > highest) return MDB_BAD_DATA;
    auto spacing = [map](int l) { return static_cast<std::uint64_t>(map->dem.levels[l].lat_step) * 46341u; };
    int chosen = lowest;
    int found = -1, before = -1;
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
    if (chosen < 0 || !HasDem(map, static_cast<std::uint8_t>(chosen))) return MDB_BAD_DATA;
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

int MDB_elev_profile(MDB_elev_profile_cfg_type* cfg, const MDB_position_type* points, std::uint32_t point_count,
                     MDB_elev_profile_type* result)
{
    if (!cfg || !result || !cfg->map || !cfg->map_by_id || result->count == 0 || !result->samples || !points ||
        point_count < 2)
        return MDB_BAD_DATA;
    const std::uint32_t n = result->count;
    result->used = n;
    result->reserved = MDB_NO_ELEVATION;
    ElevProfile_t profile(cfg, points, point_count, result);
    return profile.profile();
}
