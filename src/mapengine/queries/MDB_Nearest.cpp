// MDB_Nearest.cpp - areas at a position, nearest lines and points, map matching.

#include "mapengine/queries/MDB_Nearest.h"

#include "mapengine/queries/MDB_AddrPos.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/network/MDB_ULine.h"
#include "mapengine/queries/MDB_AddrPoint.h"

#include "utl/UTL_Trig.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

std::int32_t cosFactor(std::int32_t lat)
{
    const std::int32_t c = MDB_fx_cos(lat);
    return c == 0 ? 1 : c;
}

std::int32_t halfTowardZero(std::int32_t v) { return v / 2; }

// Gives the query rectangle back when a search returns.
struct KeepBox_t {
    MDB_box_type& box;
    MDB_box_type kept;
    explicit KeepBox_t(MDB_box_type& b) : box(b), kept(b) {}
    ~KeepBox_t() { box = kept; }
};

// Switches the map to its most detailed level and back.
struct KeepLevel_t {
    MDB_query_type& query;
    std::uint8_t kept;
    explicit KeepLevel_t(MDB_map_type* map) : query(map->query), kept(map->query.level)
    {
        query.level = map->tre.lowest_level;
    }
    ~KeepLevel_t() { query.level = kept; }
};

bool inBox(const MDB_box_type& box, const MDB_position_type& p)
{
    std::uint8_t hit = 0;
    MDB_point_in_box(&box, &p, &hit);
    return hit != 0;
}

std::uint32_t lineId(const MDB_line_type& line)
{
    return static_cast<std::uint32_t>(line.shape.subdivision) << 16 | line.shape.index;
}

// Fills the match from the chosen segment of the line.
void fillMatch(const MDB_line_type& line, std::size_t seg, const MDB_position_type& proj, std::uint32_t d,
               MDB_line_match_type* m, const MDB_position_type& position)
{
    const auto& pts = line.shape.points;
    m->seg_start = pts[seg];
    m->seg_end = pts[seg + 1];
    m->seg_index = static_cast<std::uint16_t>(seg);
    m->distance = d;
    m->projection = proj;
    const bool atFirst = seg == 0 && proj.lat == pts.front().lat && proj.lon == pts.front().lon;
    const bool atLast = seg + 2 == pts.size() && proj.lat == pts.back().lat && proj.lon == pts.back().lon;
    m->position = atFirst ? 0 : (atLast ? 2 : 1);
    m->compass = line.direction ? static_cast<std::uint8_t>(MDB_compass_dir(&m->seg_start, &m->seg_end)) : 10;
    m->side = MDB_orient(&m->seg_start, &m->seg_end, &position) ? 1 : 0;
}

void startMatch(const MDB_line_type& line, MDB_line_match_type* m)
{
    *m = MDB_line_match_type{};
    m->id = lineId(line);
    m->net_road = line.net_road;
    m->label = line.shape.label;
    m->type = line.shape.type;
    m->subtype = line.shape.subtype;
}

// The box of a segment without margin, as MDB_segment_box makes it for a margin of 0: the
// latitudes' range, and the longitudes from the end lying west of the other (the shorter way
// round) to the other. Segments are tested by the thousand per search; this skips the length
// and cosine that box would compute and not use.
MDB_box_type segmentBox(const MDB_position_type& a, const MDB_position_type& b)
{
    const bool aWest = static_cast<std::uint32_t>(MDB_wrap_sub(b.lon, a.lon)) < 0x80000000u;
    return {std::max(a.lat, b.lat), aWest ? b.lon : a.lon, std::min(a.lat, b.lat), aWest ? a.lon : b.lon};
}

bool segmentMeets(const MDB_position_type& a, const MDB_position_type& b, const MDB_box_type* box)
{
    if (!box) return true;
    // Most segments of a line that meets the rectangle miss it in latitude: the first test of
    // the overlap, made here.
    if (std::min(a.lat, b.lat) > box->north || std::max(a.lat, b.lat) < box->south) return false;
    const MDB_box_type sb = segmentBox(a, b);
    std::uint8_t hit = 0;
    MDB_box_overlap(&sb, box, &hit);
    return hit != 0;
}

bool hasControlByte(const char* s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) < 32) return true;
    return false;
}

// The name test: the wanted text inside the point's name, read again upper-cased when it reads
// empty; plain bytes with a sort table and no control bytes, else the sort-order search.
bool nameMatches(MDB_map_type* map, MDB_point_type* point, const char* wanted)
{
    char name[152];
    MDB_point_type p = *point;
    if (MDB_read_label(map, &p, MDB_LBL_KIND_POINT, name, sizeof name, 0) != MDB_OK) return false;
    if (!name[0]) {
        p = *point;
        if (MDB_read_label(map, &p, MDB_LBL_KIND_POINT, name, sizeof name, MDB_LBLF_BASE_CHARS) != MDB_OK) return false;
    }
    const MDB_srt_type* srt = MDB_map_srt(map);
    if (srt && !hasControlByte(name) && !hasControlByte(wanted)) return std::strstr(name, wanted) != nullptr;
    return MDB_srt_strstr(srt, name, wanted) != nullptr;
}

std::int32_t saturatedDouble(std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(2 * v, 0x7FFFFFFF)); }

int areasAt(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area, std::uint32_t detail,
            std::uint32_t* ids, MDB_obj_info_type* infos, int n, bool first)
{
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    if (!inBox(keep.kept, *position)) return MDB_NOT_FOUND;
    q.box = {position->lat, position->lon, position->lat, position->lon};
    int found = 0;
    int st = first ? MDB_area_first(map, area, detail, infos) : MDB_area_next(map, area, detail, infos);
    while (st == MDB_OK) {
        if (MDB_point_in_polygon(area->points, area->east, area->west, position)) {
            if (ids) ids[found] = static_cast<std::uint32_t>(area->subdivision) << 16 | area->index;
            ++found;
            if (found >= n) break;
        }
        st = MDB_area_next(map, area, detail, infos ? infos + found : nullptr);
    }
    for (int i = found; i < n; ++i) {
        if (ids) ids[i] = kNone;
        if (infos) {
            MDB_obj_info_clear(&infos[i]);
            infos[i].kind = 0xFF;
        }
    }
    if (found > 0) return MDB_OK;
    return st == MDB_OK || st == MDB_NOT_FOUND ? MDB_NOT_FOUND : st;
}

} // namespace

int MDB_point_in_polygon(const std::vector<MDB_position_type>& points, std::int32_t east, std::int32_t west,
                         const MDB_position_type* position)
{
    if (points.empty() || !position) return 0;
    // Across the 180-degree meridian every longitude is moved so that the area's west is -2^31.
    const std::int32_t shift = east < west ? MDB_wrap_sub(west, static_cast<std::int32_t>(0x80000000u)) : 0;
    const std::int64_t x = MDB_wrap_sub(position->lon, shift);
    const std::int32_t y = position->lat;
    int count = 0;
    MDB_position_type p = points.back();
    for (const auto& q : points) {
        if ((q.lat < y) != (p.lat < y)) {
            const std::int64_t qx = MDB_wrap_sub(q.lon, shift);
            const std::int64_t px = MDB_wrap_sub(p.lon, shift);
            if (qx >= x && px >= x) {
                ++count;
            } else if (qx >= x || px >= x) {
                const std::int64_t num = (static_cast<std::int64_t>(q.lat) - y) * (px - qx);
                const std::int64_t den = static_cast<std::int64_t>(p.lat) - q.lat;
                const std::int64_t rounded = (num >= 0) == (den > 0) ? (std::llabs(num) + std::llabs(den) / 2) / std::llabs(den)
                                                                    : -((std::llabs(num) + std::llabs(den) / 2) / std::llabs(den));
                if (qx - rounded >= x) ++count;
            }
        }
        p = q;
    }
    return count & 1;
}

int MDB_find_areas_at_pos(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                          std::uint32_t detail, std::uint32_t* ids, MDB_obj_info_type* infos, int n)
{
    if (!map || !position || !area || n <= 0) return MDB_BAD_DATA;
    return areasAt(map, position, area, detail, ids, infos, n, true);
}

int MDB_find_area_at_pos(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                         std::uint32_t detail, MDB_obj_info_type* info)
{
    return MDB_find_areas_at_pos(map, position, area, detail, nullptr, info, 1);
}

int MDB_nrst_area_first(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                        std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !position || !area) return MDB_BAD_DATA;
    return areasAt(map, position, area, detail, nullptr, info, 1, true);
}

int MDB_nrst_area_next(MDB_map_type* map, const MDB_position_type* position, MDB_area_type* area,
                       std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !position || !area) return MDB_BAD_DATA;
    return areasAt(map, position, area, detail, nullptr, info, 1, false);
}

std::uint32_t MDB_heading8(std::int32_t a, std::int32_t b)
{
    const std::int64_t absA = std::min<std::int64_t>(std::llabs(static_cast<std::int64_t>(a)), 0x7FFFFFFF);
    const std::int64_t absB = std::min<std::int64_t>(std::llabs(static_cast<std::int64_t>(b)), 0x7FFFFFFF);
    if (absA >= saturatedDouble(absB)) return a >= 0 ? 0u : 0x80000000u;
    if (absB >= saturatedDouble(absA)) return b >= 0 ? 0x40000000u : 0xC0000000u;
    if (a > 0) return b > 0 ? 0x20000000u : 0xE0000000u;
    return b > 0 ? 0x60000000u : 0xA0000000u;
}

void MDB_narrow_query_box(MDB_box_type* box, const MDB_position_type* position, std::int32_t cos_factor,
                          std::uint32_t r)
{
    if (!box || !position) return;
    if (static_cast<std::uint32_t>(MDB_fx_mul(0x3FFFFFFF, cos_factor)) <= r) return;
    const std::int64_t south = std::max<std::int64_t>(static_cast<std::int64_t>(position->lat) - r, -0x40000000);
    const std::int64_t north = std::min<std::int64_t>(static_cast<std::int64_t>(position->lat) + r, 0x40000000);
    const std::int32_t half = utl_fixed_divide(static_cast<std::int32_t>(std::min<std::uint32_t>(r, 0x7FFFFFFF)), cos_factor);
    const MDB_box_type square{static_cast<std::int32_t>(north), MDB_wrap_add(position->lon, half), static_cast<std::int32_t>(south),
                              MDB_wrap_sub(position->lon, half)};
    MDB_box_type cut;
    MDB_box_intersect(box, &square, &cut);
    *box = cut;
}

namespace {

// A bound of MDB_nearest_on_segment's measure from q for every segment within the box (a
// segment's own box, or a line's): the square of q's distance from the box into *lower. The
// point that measure finds lies in the segment's box, but for the longitude it gives back from
// the scaled one, which may overshoot by 2^31 / c; its distance is a rounded square root of a
// sum of squares, never below the square root of a smaller sum, rounded down. Only for
// latitudes on the earth and boxes narrower than a quarter turn, where no difference wraps;
// false elsewhere.
bool boxLower(const MDB_box_type& box, const MDB_position_type& q, std::int32_t c, std::uint64_t* lower)
{
    constexpr std::int32_t kPole = 0x40000000;
    const auto onEarth = [](std::int32_t lat) { return lat >= -kPole && lat <= kPole; };
    if (c <= 0 || !onEarth(box.north) || !onEarth(box.south) || !onEarth(q.lat)) return false;
    const std::uint32_t span = static_cast<std::uint32_t>(box.east) - static_cast<std::uint32_t>(box.west);
    if (span >= 0x40000000u) return false;
    const std::int64_t gapLat = q.lat < box.south ? std::int64_t{box.south} - q.lat : (q.lat > box.north ? std::int64_t{q.lat} - box.north : 0);
    const std::uint32_t off = static_cast<std::uint32_t>(q.lon) - static_cast<std::uint32_t>(box.west);
    std::int64_t gapLon = 0;
    if (off > span) {
        const auto circular = [](std::uint32_t u) { return std::min<std::int64_t>(u, (std::int64_t{1} << 32) - u); };
        gapLon = std::min(circular(off), circular(off - span));
        gapLon -= (std::int64_t{1} << 31) / c + 1;
        if (gapLon < 0) gapLon = 0;
    }
    const std::int64_t x = gapLon * c >> 31;
    *lower = static_cast<std::uint64_t>(x * x) + static_cast<std::uint64_t>(gapLat * gapLat);
    return true;
}

// Whether no point of a segment within the box lies nearer to q than d by that measure.
bool boxBeyond(const MDB_box_type& box, const MDB_position_type& q, std::int32_t c, std::uint32_t d)
{
    std::uint64_t lower = 0;
    return boxLower(box, q, c, &lower) && lower >= std::uint64_t{d} * d;
}

bool segmentBeyond(const MDB_position_type& a, const MDB_position_type& b, const MDB_position_type& q, std::int32_t c,
                   std::uint32_t d)
{
    return boxBeyond(segmentBox(a, b), q, c, d);
}

// The nearest segment of the points; bounded passes over the segments that cannot come nearer
// than the nearest so far (which changes nothing: of equal distances the first stays), and
// than limit: a line that cannot come nearer than limit is of no use to the caller, whose
// distance it gets as none when no segment comes nearer. False when no segment meets the box.
struct NearestOn_t {
    std::size_t segment = 0;
    MDB_position_type projection{0, 0};
    std::uint32_t distance = kNone;
};

bool nearestOnPoints(const MDB_position_type* position, std::int32_t cos_factor, const MDB_box_type* box,
                     const MDB_position_type* pts, std::size_t count, bool bounded, std::uint32_t limit, NearestOn_t* on)
{
    bool considered = false;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (!segmentMeets(pts[i], pts[i + 1], box)) continue;
        considered = true;
        const std::uint32_t bound = std::min(on->distance, limit);
        if (bounded && bound != kNone && segmentBeyond(pts[i], pts[i + 1], *position, cos_factor, bound)) continue;
        MDB_position_type proj;
        const std::uint32_t d = MDB_nearest_on_segment(&pts[i], &pts[i + 1], position, &proj, cos_factor);
        if (on->distance == kNone || d < on->distance) {
            on->distance = d;
            on->segment = i;
            on->projection = proj;
        }
    }
    return considered;
}

int nearestSegment(const MDB_position_type* position, std::int32_t cos_factor, const MDB_box_type* box,
                   const MDB_line_type* line, MDB_line_match_type* match, bool bounded)
{
    if (!position || !line || !match) return 0;
    startMatch(*line, match);
    const auto& pts = line->shape.points;
    NearestOn_t on;
    const bool considered = nearestOnPoints(position, cos_factor, box, pts.data(), pts.size(), bounded, kNone, &on);
    if (considered) fillMatch(*line, on.segment, on.projection, on.distance, match, *position);
    return considered ? 1 : 0;
}

} // namespace

int MDB_nearest_segment(const MDB_position_type* position, std::int32_t cos_factor, const MDB_box_type* box,
                        const MDB_line_type* line, MDB_line_match_type* match)
{
    return nearestSegment(position, cos_factor, box, line, match, false);
}

int MDB_match_pos_to_line(const MDB_position_type* position, std::int32_t heading, std::int32_t cos_factor,
                          std::uint32_t radius, const MDB_line_type* line, MDB_line_match_type* match)
{
    if (!position || !line || !match) return 0;
    startMatch(*line, match);
    MDB_box_type around;
    MDB_box_around(position, static_cast<std::int32_t>(std::min<std::uint32_t>(radius, 0x7FFFFFFF)), cos_factor, &around);
    const auto& pts = line->shape.points;
    struct Best_t { std::uint32_t d = kNone; std::size_t seg = 0; MDB_position_type proj{0, 0}; } all, along;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        if (!segmentMeets(pts[i], pts[i + 1], &around)) continue;
        MDB_position_type proj;
        const std::uint32_t d = MDB_nearest_on_segment(&pts[i], &pts[i + 1], position, &proj, cos_factor);
        if (d > radius) continue;
        if (all.d == kNone || d < all.d) all = {d, i, proj};
        if (line->direction) {
            const std::uint32_t h = MDB_heading8(MDB_wrap_sub(pts[i + 1].lat, pts[i].lat),
                                                 MDB_fx_mul(MDB_wrap_sub(pts[i + 1].lon, pts[i].lon), cos_factor));
            const auto diff = static_cast<std::int32_t>(h - static_cast<std::uint32_t>(heading));
            const bool ahead = diff != INT32_MIN && std::llabs(static_cast<std::int64_t>(diff)) < 0x60000000;
            if (ahead && (along.d == kNone || d < along.d)) along = {d, i, proj};
        }
    }
    const Best_t& chosen = along.d != kNone ? along : all;
    if (chosen.d == kNone) return 0;
    fillMatch(*line, chosen.seg, chosen.proj, chosen.d, match, *position);
    return 1;
}

int MDB_find_near_lines(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line,
                        std::uint32_t detail, MDB_line_match_type* matches, int n, const MDB_line_cond_type* cond,
                        const MDB_line_test_type* test)
{
    if (!map || !position || !line || !matches || n <= 0) return MDB_BAD_DATA;
    for (int i = 0; i < n; ++i) matches[i] = MDB_line_match_type{};
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    if (!inBox(keep.kept, *position)) return MDB_NOT_FOUND;
    const std::int32_t c = cosFactor(position->lat);
    int st = MDB_line_first(map, line, detail, nullptr);
    while (st == MDB_OK) {
        MDB_line_match_type m;
        if ((!cond || cond->mode != 1 || line->net_road == cond->value) && MDB_nearest_segment(position, c, &q.box, line, &m)) {
            int at = 0;
            while (at < n && matches[at].distance <= m.distance && matches[at].distance != kNone) ++at;
            if (at < n && (!test || test->fn(*line, m.distance, test->data))) {
                for (int i = n - 1; i > at; --i) matches[i] = matches[i - 1];
                matches[at] = m;
                if (matches[n - 1].distance != kNone)
                    MDB_narrow_query_box(&q.box, position, c, matches[n - 1].distance);
            }
        }
        st = MDB_line_next(map, line, detail, nullptr);
    }
    if (st != MDB_NOT_FOUND) return st;
    if (matches[0].distance == kNone) return MDB_NOT_FOUND;
    if (lineId(*line) != matches[0].id) {
        line->shape.subdivision = static_cast<std::uint16_t>(matches[0].id >> 16);
        line->shape.index = static_cast<std::uint16_t>(matches[0].id & 0xFFFF);
        q.box = keep.kept;
        return MDB_line_get(map, line, detail, nullptr);
    }
    return MDB_OK;
}

namespace {

// Read with it, the line search delivers every line of the subdivisions it walks: no line's box
// (with latitudes that lie on the earth) misses it.
constexpr MDB_box_type kEarthBox{0x40000000, 0x7FFFFFFF, -0x40000000, INT32_MIN};
constexpr std::size_t kLineCacheMin = std::size_t{2} << 20;
constexpr std::size_t kLineCacheMax = std::size_t{64} << 20;
constexpr int kNotKept = -1;

std::size_t keptBytes(const MDB_line_type& line)
{
    return sizeof line + line.shape.points.capacity() * sizeof(MDB_position_type);
}

// Makes the cache the map's for this level, detail and line criteria, emptying it when it was
// another's.
void takeCache(MDB_line_cache_type* cache, const MDB_map_type* map, std::uint32_t detail)
{
    const MDB_criteria_type& criteria = map->query.kind_criteria[MDB_KIND_LINES];
    if (cache->map == map && cache->map_id == map->map_id && cache->level == map->query.level &&
        cache->detail == detail && cache->subdivisions.size() == map->tre.total_subdivs + 1u &&
        cache->criteria.mode == criteria.mode && cache->criteria.types == criteria.types)
        return;
    MDB_line_cache_clear(cache);
    cache->map = map;
    cache->map_id = map->map_id;
    cache->level = map->query.level;
    cache->detail = detail;
    cache->criteria = criteria;
    cache->subdivisions.resize(map->tre.total_subdivs + 1u);
    cache->records.resize(map->tre.total_subdivs + 1u);
    // Bounded by the map's size (a line decodes to about 7 times its bytes) and in any case.
    const std::size_t rgn = map->rgn.data_size;
    cache->limit = std::min(kLineCacheMax, std::max(kLineCacheMin, rgn * 16));
}

// Drops the kept lines of every subdivision but one.
void dropOthers(MDB_line_cache_type* cache, std::size_t keep)
{
    for (std::size_t i = 0; i < cache->subdivisions.size(); ++i) {
        if (i == keep) continue;
        MDB_line_cache_type::Subdivision_t& s = cache->subdivisions[i];
        for (const MDB_line_type& l : s.lines) cache->bytes -= keptBytes(l);
        cache->bytes -= s.boxes.size() * sizeof(MDB_line_cache_type::LineBox_t);
        s.read = false;
        cache->bytes -= s.points.size() * sizeof(MDB_position_type);
        std::vector<MDB_line_type>().swap(s.lines);
        std::vector<MDB_line_cache_type::LineBox_t>().swap(s.boxes);
        std::vector<MDB_position_type>().swap(s.points);
    }
}

// The boxes of a kept line.
MDB_line_cache_type::LineBox_t lineBoxes(const MDB_line_type& line)
{
    MDB_line_cache_type::LineBox_t b;
    b.north = line.shape.north;
    b.east = line.shape.east;
    b.south = line.shape.south;
    b.west = line.shape.west;
    const auto& pts = line.shape.points;
    if (pts.empty()) return b;
    std::int32_t n = pts[0].lat, s = pts[0].lat, e = pts[0].lon, w = pts[0].lon;
    for (const MDB_position_type& p : pts) {
        n = std::max(n, p.lat);
        s = std::min(s, p.lat);
        e = std::max(e, p.lon);
        w = std::min(w, p.lon);
    }
    b.point_north = n;
    b.point_south = s;
    b.point_east = e;
    b.point_west = w;
    // Longitudes in plain order: a line across the 180-degree meridian spans almost the whole
    // circle this way and gets no bound.
    b.bounded = static_cast<std::uint32_t>(e) - static_cast<std::uint32_t>(w) < 0x40000000u;
    return b;
}

// Reads the lines of the loaded subdivision as the line search does, through its own walk
// state: standing at the subdivision's first standard line, on a level past the last, it goes
// through the standard, road and extended lines and stops where it would move on to the next
// subdivision. Any status but the end of the subdivision's lines leaves it unread.
int readSubdivision(MDB_map_type* map, MDB_line_cache_type* cache, std::uint16_t number)
{
    MDB_query_type& q = map->query;
    struct Keep_t {
        MDB_query_type& q;
        MDB_box_type box;
        std::uint8_t level;
        std::uint32_t state;
        ~Keep_t()
        {
            q.box = box;
            q.level = level;
            q.object[MDB_KIND_LINES] = state;
        }
    } keep{q, q.box, q.level, q.object[MDB_KIND_LINES]};
    q.box = kEarthBox;
    q.level = MDB_LEVELS;
    q.object[MDB_KIND_LINES] = static_cast<std::uint32_t>(number) << 16 | 1;
    MDB_line_cache_type::Subdivision_t& s = cache->subdivisions[number];
    int st = MDB_OK;
    for (;;) {
        s.lines.emplace_back();
        st = MDB_line_next(map, &s.lines.back(), cache->detail, nullptr);
        if (st != MDB_OK) break;
        cache->bytes += keptBytes(s.lines.back());
    }
    s.lines.pop_back();
    if (st != MDB_NOT_FOUND) {
        for (const MDB_line_type& l : s.lines) cache->bytes -= keptBytes(l);
        s.lines.clear();
        return st;
    }
    s.boxes.clear();
    s.boxes.reserve(s.lines.size());
    s.points.clear();
    std::size_t points = 0;
    for (const MDB_line_type& l : s.lines) points += l.shape.points.size();
    s.points.reserve(points);
    for (const MDB_line_type& l : s.lines) {
        MDB_line_cache_type::LineBox_t b = lineBoxes(l);
        b.first = static_cast<std::uint32_t>(s.points.size());
        b.count = static_cast<std::uint32_t>(l.shape.points.size());
        s.points.insert(s.points.end(), l.shape.points.begin(), l.shape.points.end());
        s.boxes.push_back(b);
    }
    cache->bytes += s.boxes.size() * sizeof(MDB_line_cache_type::LineBox_t) + s.points.size() * sizeof(MDB_position_type);
    s.read = true;
    if (cache->bytes > cache->limit) {
        dropOthers(cache, number);
        ++cache->drops;
    }
    return MDB_OK;
}

// The line search's walk over the subdivision tree (MDB_next_subdivision) from the records kept
// in the cache: the same subdivisions in the same order, the same tests at the same moments
// (the rectangle may narrow between them) and the same statuses.
struct KeptWalk_t {
    KeptWalk_t(MDB_map_type* m, MDB_line_cache_type* c) : map(m), cache(c) {}
    MDB_map_type* map;
    MDB_line_cache_type* cache;
    std::uint16_t cursor[MDB_LEVELS] = {};

    MDB_line_cache_type::Record_t bad;

    const MDB_line_cache_type::Record_t& record(std::uint32_t n)
    {
        if (n == 0 || n >= cache->records.size()) {
            bad = MDB_line_cache_type::Record_t{};
            bad.known = true;
            bad.status = MDB_BAD_DATA;
            return bad;
        }
        MDB_line_cache_type::Record_t& r = cache->records[n];
        if (r.known) return r;
        r.known = true;
        r.status = MDB_load_subdivision(map, static_cast<std::uint16_t>(n), false);
        if (r.status == MDB_OK) {
            const MDB_subdiv_type& sd = map->tre.subdiv;
            r.box = sd.box;
            r.last_child = sd.last_child;
            r.first_child = sd.first_child;
            r.ext_status = sd.ext_loaded ? MDB_OK : MDB_load_ext_offsets(map, static_cast<std::uint16_t>(n));
            r.class_mask = map->tre.subdiv.class_mask;
        }
        return r;
    }

    bool onLevel(int level, std::uint32_t n) const
    {
        const MDB_tre_info_type& tre = map->tre;
        std::uint32_t end = tre.total_subdivs + 1u;
        for (int finer = level - 1; finer >= 0; --finer)
            if (tre.first_subdiv[finer] != 0) {
                end = tre.first_subdiv[finer];
                break;
            }
        return n >= tre.first_subdiv[level] && n < end;
    }

    int parentChild(int level, std::uint32_t* s)
    {
        for (;;) {
            const int status = advance(level + 1);
            if (status != MDB_OK) return status;
            const std::uint16_t child = record(cursor[level + 1]).first_child;
            if (child == 0) continue;
            if (!onLevel(level, child)) return MDB_BAD_DATA;
            *s = child;
            return MDB_OK;
        }
    }

    // The next subdivision of the level (or the first level below it that has some) that the
    // walk goes into: its number in cursor[level].
    int advance(int level)
    {
        const MDB_tre_info_type& tre = map->tre;
        const MDB_query_type& q = map->query;
        while (level <= tre.highest_level && level < MDB_LEVELS && tre.first_subdiv[level] == 0) ++level;
        if (level > tre.highest_level || level >= MDB_LEVELS) return MDB_NOT_FOUND;
        const bool top = level == tre.highest_level;
        for (;;) {
            std::uint32_t s = cursor[level];
            int status;
            if (s == 0) {
                if (top) s = tre.first_subdiv[level];
                else if ((status = parentChild(level, &s)) != MDB_OK) return status;
            } else {
                const MDB_line_cache_type::Record_t& at = record(s);
                if (at.status != MDB_OK) return at.status;
                if (at.last_child) {
                    if (top) return MDB_NOT_FOUND;
                    if ((status = parentChild(level, &s)) != MDB_OK) return status;
                } else {
                    ++s;
                    if (!onLevel(level, s)) return MDB_BAD_DATA;
                }
            }
            cursor[level] = static_cast<std::uint16_t>(s);
            const MDB_line_cache_type::Record_t& r = record(s);
            if (r.status == MDB_NOT_FOUND) continue;
            if (r.status != MDB_OK) return r.status;
            std::uint8_t hit = 0;
            MDB_box_overlap(&r.box, &q.box, &hit);
            if (!hit) continue;
            MDB_box_inside(&q.secondary, &r.box, &hit);
            if (hit) continue;
            if (q.classes != 0) {
                if (r.ext_status != MDB_OK) return r.ext_status;
                if ((r.class_mask & q.classes) == 0) continue;
            }
            return MDB_OK;
        }
    }
};

// Walks the kept lines as the line search delivers them over the query rectangle (which the
// visit may narrow), each subdivision read into the cache the first time the walk meets it.
// kNotKept when a subdivision could not be read.
template <typename Visit>
int walkKept(MDB_map_type* map, MDB_line_cache_type* cache, std::uint32_t detail, Visit visit)
{
    MDB_query_type& q = map->query;
    // The start of the line search.
    MDB_tre_info_type& tre = map->tre;
    MDB_criteria_type* criteria = &q.kind_criteria[MDB_KIND_LINES];
    if (!MDB_build_type_filter(map, criteria, &tre.overview[MDB_OVERVIEW_LINES], &tre.ext_overview[MDB_OVERVIEW_LINES],
                               tre.class_room[MDB_OVERVIEW_LINES], &map->filter[MDB_FILTER_LINES]))
        return MDB_NOT_FOUND;
    q.classes = MDB_wanted_classes(map, &map->filter[MDB_FILTER_LINES], criteria);
    MDB_reset_walk(map);
    takeCache(cache, map, detail);
    KeptWalk_t walk(map, cache);
    int st;
    while ((st = walk.advance(q.level)) == MDB_OK) {
        // (The level the walk stopped on: the one asked for, or the first below it with
        // subdivisions.)
        int level = q.level;
        while (level < MDB_LEVELS && tre.first_subdiv[level] == 0) ++level;
        const std::uint16_t number = level < MDB_LEVELS ? walk.cursor[level] : 0;
        if (number == 0 || number >= cache->subdivisions.size()) return kNotKept;
        if (!cache->subdivisions[number].read) {
            // Read as the line search reads it: standing on the subdivision, loaded as the walk
            // loads it.
            if (MDB_load_subdivision(map, number, false) != MDB_OK) return kNotKept;
            if (q.classes != 0 && !tre.subdiv.ext_loaded && MDB_load_ext_offsets(map, number) != MDB_OK) return kNotKept;
            if (readSubdivision(map, cache, number) != MDB_OK) return kNotKept;
        }
        const MDB_line_cache_type::Subdivision_t& sub = cache->subdivisions[number];
        for (std::size_t k = 0; k < sub.boxes.size(); ++k) {
            const MDB_line_cache_type::LineBox_t& b = sub.boxes[k];
            // Most lines miss the rectangle in latitude: the first test of the overlap, made here.
            if (b.south > q.box.north || b.north < q.box.south) continue;
            const MDB_box_type box{b.north, b.east, b.south, b.west};
            std::uint8_t in = 0;
            MDB_box_overlap(&box, &q.box, &in);
            if (in) visit(sub, k);
        }
    }
    return st;
}

// The square of a lower bound of a line's distance from q (0 when its points have no bound).
std::uint64_t lineLower(const MDB_line_cache_type::LineBox_t& b, const MDB_position_type& q, std::int32_t c)
{
    std::uint64_t lower = 0;
    return b.bounded && boxLower({b.point_north, b.point_east, b.point_south, b.point_west}, q, c, &lower) ? lower : 0;
}

int nearLinesInOrder(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                     std::uint32_t detail, MDB_line_match_type* matches, int n, MDB_line_type* nearest,
                     const MDB_line_test_type* test);

// The nearest-line search of MDB_find_near_lines over the kept lines; kNotKept when a
// subdivision could not be read. nearest (when given) receives a copy of the first match's line.
// The lines whose box meets the query rectangle are measured nearest first (by the box of their
// points), so that the measuring ends once the next line's box lies beyond the n-th match: the
// n nearest lines by their distance, of equal distances the first in the order the line search
// meets them, which is what the line search's own pass over them finds (its narrowing of the
// rectangle as the matches fill passes over only lines that come no nearer). When a read
// drops kept lines on the way, the search goes over them in that order instead.
int nearLinesKept(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                  std::uint32_t detail, MDB_line_match_type* matches, int n, MDB_line_type* nearest = nullptr,
                  const MDB_line_test_type* test = nullptr)
{
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    if (!inBox(keep.kept, *position)) return MDB_NOT_FOUND;
    if (keep.kept.north > kEarthBox.north || keep.kept.south < kEarthBox.south) return kNotKept;
    if (n > 16) return nearLinesInOrder(map, position, cache, detail, matches, n, nearest, test);
    for (int i = 0; i < n; ++i) matches[i] = MDB_line_match_type{};
    const std::int32_t c = cosFactor(position->lat);
    struct Candidate_t {
        std::uint64_t lower;
        std::uint32_t order;
        const MDB_line_cache_type::Subdivision_t* sub;
        std::uint32_t k;
    };
    thread_local std::vector<Candidate_t> candidates;
    candidates.clear();
    const std::uint32_t drops = cache->drops;
    const int st = walkKept(map, cache, detail, [&](const MDB_line_cache_type::Subdivision_t& sub, std::size_t k) {
        candidates.push_back({lineLower(sub.boxes[k], *position, c), static_cast<std::uint32_t>(candidates.size()), &sub,
                              static_cast<std::uint32_t>(k)});
    });
    if (st != MDB_NOT_FOUND) return st;
    if (cache->drops != drops) return nearLinesInOrder(map, position, cache, detail, matches, n, nearest, test);
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate_t& a, const Candidate_t& b) { return a.lower != b.lower ? a.lower < b.lower : a.order < b.order; });
    struct Found_t {
        NearestOn_t on;
        const Candidate_t* at;
    };
    Found_t found[16];
    const int room = n;
    int count = 0;
    for (const Candidate_t& cand : candidates) {
        // The n-th match so far: a line comes before it only at a smaller distance, or at the
        // same one when met before it.
        const std::uint64_t last = count == room ? found[room - 1].on.distance : kNone;
        if (last != kNone && cand.lower >= (last + 1) * (last + 1)) break;
        const MDB_line_cache_type::LineBox_t& b = cand.sub->boxes[cand.k];
        NearestOn_t on;
        if (!nearestOnPoints(position, c, &keep.kept, cand.sub->points.data() + b.first, b.count, true,
                             last == kNone ? kNone : static_cast<std::uint32_t>(last + 1), &on) ||
            on.distance == kNone)
            continue;
        int at = count;
        while (at > 0 && (found[at - 1].on.distance > on.distance ||
                          (found[at - 1].on.distance == on.distance && found[at - 1].at->order > cand.order)))
            --at;
        if (at >= room) continue;
        if (test && !test->fn(cand.sub->lines[cand.k], on.distance, test->data)) continue;
        for (int i = std::min(count, room - 1); i > at; --i) found[i] = found[i - 1];
        found[at] = {on, &cand};
        if (count < room) ++count;
    }
    for (int i = 0; i < count; ++i) {
        const MDB_line_type& line = found[i].at->sub->lines[found[i].at->k];
        startMatch(line, &matches[i]);
        fillMatch(line, found[i].on.segment, found[i].on.projection, found[i].on.distance, &matches[i], *position);
        if (i == 0 && nearest) *nearest = line;
    }
    return count == 0 ? MDB_NOT_FOUND : MDB_OK;
}

// The same over the kept lines in the order the line search meets them, narrowing the
// rectangle as it goes.
int nearLinesInOrder(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                     std::uint32_t detail, MDB_line_match_type* matches, int n, MDB_line_type* nearest,
                     const MDB_line_test_type* test)
{
    for (int i = 0; i < n; ++i) matches[i] = MDB_line_match_type{};
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    if (!inBox(keep.kept, *position)) return MDB_NOT_FOUND;
    // Lines are kept as read over the earth's latitudes; a rectangle reaching beyond them might
    // meet a line lying there.
    if (keep.kept.north > kEarthBox.north || keep.kept.south < kEarthBox.south) return kNotKept;
    const std::int32_t c = cosFactor(position->lat);
    const int st = walkKept(map, cache, detail, [&](const MDB_line_cache_type::Subdivision_t& sub, std::size_t k) {
        const MDB_line_cache_type::LineBox_t& b = sub.boxes[k];
        // Once the matches are full a line takes a place only when it comes nearer than the
        // last: a line whose points lie farther away is passed over, and its segments that do
        // are not measured. The line's points are read from the subdivision's run of them, the
        // line itself only for a match that takes a place.
        const std::uint32_t limit = matches[n - 1].distance;
        if (limit != kNone && b.bounded &&
            boxBeyond({b.point_north, b.point_east, b.point_south, b.point_west}, *position, c, limit))
            return;
        NearestOn_t on;
        if (!nearestOnPoints(position, c, &q.box, sub.points.data() + b.first, b.count, true, limit, &on)) return;
        int at = 0;
        while (at < n && matches[at].distance <= on.distance && matches[at].distance != kNone) ++at;
        if (at >= n) return;
        const MDB_line_type& line = sub.lines[k];
        if (test && !test->fn(line, on.distance, test->data)) return;
        MDB_line_match_type m;
        startMatch(line, &m);
        fillMatch(line, on.segment, on.projection, on.distance, &m, *position);
        for (int i = n - 1; i > at; --i) matches[i] = matches[i - 1];
        matches[at] = m;
        if (at == 0 && nearest) *nearest = line;
        if (matches[n - 1].distance != kNone) MDB_narrow_query_box(&q.box, position, c, matches[n - 1].distance);
    });
    if (st != MDB_NOT_FOUND) return st;
    return matches[0].distance == kNone ? MDB_NOT_FOUND : MDB_OK;
}

} // namespace

void MDB_line_cache_clear(MDB_line_cache_type* cache)
{
    if (cache) *cache = MDB_line_cache_type{};
}

int MDB_find_near_lines_kept(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                             std::uint32_t detail, MDB_line_match_type* matches, int n, const MDB_line_test_type* test)
{
    if (!map || !position || !cache || !matches || n <= 0) return MDB_BAD_DATA;
    for (int i = 0; i < n; ++i) matches[i] = MDB_line_match_type{};
    const int st = nearLinesKept(map, position, cache, detail, matches, n, nullptr, test);
    if (st != kNotKept) return st;
    MDB_line_type line;
    return MDB_find_near_lines(map, position, &line, detail, matches, n, nullptr, test);
}

namespace {

// The along-route key of a point: the route distance of its nearest segment's first point, the
// distance from there to the projection and the point's distance from the route. Of equal
// distances the first segment wins; farther than the largest distance fails.
bool alongRoute(const MDB_point_cond_type& cond, const MDB_point_type* point, std::int32_t c, std::uint32_t* key)
{
    if (!cond.route || cond.route_count == 0) return false;
    const MDB_position_type p{point->latitude, point->longitude};
    std::uint32_t best = kNone;
    std::uint64_t bestKey = 0;
    for (std::uint32_t i = 0; i + 1 < cond.route_count || (cond.route_count == 1 && i == 0); ++i) {
        const MDB_route_point_type& ra = cond.route[i];
        const MDB_route_point_type& rb = cond.route[cond.route_count == 1 ? i : i + 1];
        const MDB_position_type a{ra.lat, ra.lon}, b{rb.lat, rb.lon};
        MDB_position_type proj;
        const std::uint32_t d = MDB_nearest_on_segment(&a, &b, &p, &proj, c);
        if (best == kNone || d < best) {
            best = d;
            bestKey = std::uint64_t{ra.distance} + MDB_dist_semicircles(MDB_wrap_sub(proj.lon, a.lon), MDB_wrap_sub(proj.lat, a.lat), c) + d;
        }
        if (cond.route_count == 1) break;
    }
    if (best == kNone || best > cond.max_distance) return false;
    *key = static_cast<std::uint32_t>(std::min<std::uint64_t>(bestKey, 0xFFFFFFFEu));
    return true;
}

} // namespace

int MDB_line_info_at_pos(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line,
                         std::uint32_t detail, MDB_line_match_type* match)
{
    if (!map || !position || !line || !match) return MDB_BAD_DATA;
    const std::int32_t road = match->net_road;
    KeepLevel_t keep(map);
    MDB_ulnk_hdr_type rec;
    int st = MDB_road_get(map, road, &rec);
    const std::int32_t c = cosFactor(position->lat);
    MDB_line_match_type best;
    best.distance = kNone;
    std::uint32_t piece = 0, bestPiece = 0;
    if (st == MDB_OK) st = MDB_uline_first(map, &rec, line, detail);
    for (; st == MDB_OK; st = MDB_uline_next(map, &rec, line, detail), ++piece) {
        MDB_line_match_type m;
        if (MDB_nearest_segment(position, c, nullptr, line, &m) && (best.distance == kNone || m.distance < best.distance)) {
            best = m;
            bestPiece = piece;
        }
    }
    if (st != MDB_NOT_FOUND) return st;
    if (best.distance == kNone) return MDB_NOT_FOUND;
    best.net_road = road;
    best.id = bestPiece;
    *match = best;
    return MDB_OK;
}

namespace {

// Mode 0's highway test: a point with information passes when the highway its exit data name
// has the given name, whose text goes into the caller's buffer; a point without information
// passes on its heading alone.
bool highwayMatches(MDB_map_type* map, const MDB_point_type* point, const MDB_point_cond_type& cond)
{
    MDB_ext_point_info_type info;
    const int st = MDB_get_ext_point_info_near(map, &info, point);
    if (st == MDB_NOT_FOUND) return true;
    if (st != MDB_OK || info.highway < 0) return false;
    MDB_highway_type highway;
    highway.number = static_cast<std::uint32_t>(info.highway);
    if (MDB_get_highway(map, &highway) != MDB_OK) return false;
    char own[152];
    char* text = cond.highway_buffer && cond.highway_size > 0 ? cond.highway_buffer : own;
    const int size = text == own ? static_cast<int>(sizeof own) : cond.highway_size;
    text[0] = '\0';
    if (MDB_lbl_read_text(map, highway.label, text, size, 0) != MDB_OK) return false;
    const MDB_srt_type* srt = MDB_map_srt(map);
    if (!srt) return std::strcmp(text, cond.highway) == 0;
    const int length = std::max(MDB_lbl_bytelen(srt, text), MDB_lbl_bytelen(srt, cond.highway));
    return MDB_srt_strncmp(srt, text, cond.highway, length, 0) == 0;
}

// Mode 1: the information flags of the point share a bit with the mask.
bool flagsMatch(MDB_map_type* map, const MDB_point_type* point, std::uint32_t mask)
{
    MDB_ext_point_info_type info;
    return MDB_get_ext_point_info_near(map, &info, point) == MDB_OK && (info.b_flags & mask) != 0;
}

} // namespace

int MDB_nearest_points(MDB_map_type* map, const MDB_position_type* position, MDB_point_type* point,
                       MDB_near_point_type* results, int n, const MDB_point_cond_type* cond)
{
    if (!map || !position || !point || !results || n <= 0) return MDB_BAD_DATA;
    for (int i = 0; i < n; ++i) results[i] = MDB_near_point_type{};
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    if (!inBox(keep.kept, *position)) return MDB_NOT_FOUND;
    int filled = 0;  // results[0, filled) hold points, the rest are empty
    int st = MDB_point_first(map, point, nullptr);
    while (st == MDB_OK) {
        const std::int32_t c = cosFactor(halfTowardZero(point->latitude) + halfTowardZero(position->lat));
        const std::int32_t dlat = MDB_wrap_sub(point->latitude, position->lat);
        const std::int32_t dlon = MDB_wrap_sub(point->longitude, position->lon);
        const std::uint32_t d = MDB_dist_semicircles(dlon, dlat, c);
        bool pass = true;
        if (cond && cond->mode == 0 && (dlat != 0 || dlon != 0)) {
            const std::uint32_t bearing =
                static_cast<std::uint32_t>(MDB_fx_atan2(MDB_wrap_sub(0, MDB_fx_mul(c, dlon)), dlat)) - 0x40000000u;
            const auto diff = static_cast<std::int32_t>(bearing - static_cast<std::uint32_t>(cond->heading));
            pass = diff != INT32_MIN && std::llabs(static_cast<std::int64_t>(diff)) <= cond->tolerance;
        }
        if (pass && cond && cond->mode == 0 && cond->highway) pass = highwayMatches(map, point, *cond);
        if (cond && cond->mode == 1) pass = flagsMatch(map, point, cond->flag_mask);
        if (pass && cond && cond->mode >= 1 && cond->mode <= 3 && cond->name) pass = nameMatches(map, point, cond->name);
        std::uint32_t key = d;
        if (pass && cond && cond->mode == 3) pass = alongRoute(*cond, point, c, &key);
        // With every slot filled, a point no nearer than the last one is not among them.
        if (pass && !(filled == n && results[n - 1].key <= key)) {
            // After the points of equal keys: those found first stay first.
            const int at = static_cast<int>(
                std::upper_bound(results, results + filled, key,
                                 [](std::uint32_t k, const MDB_near_point_type& r) { return k < r.key; }) -
                results);
            // Only the filled slots move: the empty ones after them stay empty.
            const int last = std::min(filled, n - 1);
            std::move_backward(results + at, results + last, results + last + 1);
            filled = std::min(filled + 1, n);
            results[at] = {static_cast<std::uint32_t>(point->subdivision) << 16 | point->index, key, point->latitude,
                           point->longitude, 0};
            // Along a route the keys are no distances from the position.
            if (results[n - 1].id != 0 && !(cond && cond->mode == 3)) MDB_narrow_query_box(&q.box, position, cosFactor(position->lat), results[n - 1].key);
        }
        if (q.progress && !q.progress(0, 0, q.progress_data)) return MDB_STOPPED;
        st = MDB_point_next(map, point, nullptr);
    }
    if (st != MDB_NOT_FOUND) return st;
    if (results[0].id == 0) return MDB_NOT_FOUND;
    const std::uint32_t nearest = results[0].id;
    if ((static_cast<std::uint32_t>(point->subdivision) << 16 | point->index) != nearest) {
        point->subdivision = static_cast<std::uint16_t>(nearest >> 16);
        point->index = static_cast<std::uint16_t>(nearest & 0xFFFF);
        return MDB_point_get(map, point, nullptr);
    }
    return MDB_OK;
}

int MDB_line_source_first(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail,
                          const MDB_line_source_type* source, MDB_line_source_state_type* state)
{
    if (!state) return MDB_BAD_DATA;
    // The caller's state comes as it is: nothing in it is read before it is set here. The
    // box-test flag starts clear, so that every piece is delivered; a caller that wants pieces
    // outside the query rectangle passed over sets it before the next calls.
    *state = MDB_line_source_state_type{};
    state->restart = 1;
    return MDB_line_source_next(map, line, detail, source, state);
}

int MDB_line_source_next(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail,
                         const MDB_line_source_type* source, MDB_line_source_state_type* state)
{
    if (!map || !line || !source || !state) return MDB_BAD_DATA;
    const int st = source->kind == 1 ? MDB_stretch_lines(map, line, detail, source, state) : MDB_NOT_FOUND;
    state->restart = 0;
    return st;
}

namespace {

bool samePosition(const MDB_position_type& a, const MDB_position_type& b, std::uint32_t detail)
{
    // A point's flag bit is no part of its position.
    const std::uint32_t mask = (detail & MDB_DETAIL_FLAG_BITS) ? ~1u : ~0u;
    return (static_cast<std::uint32_t>(a.lat) & mask) == (static_cast<std::uint32_t>(b.lat) & mask) && a.lon == b.lon;
}

std::size_t clampIndex(std::int64_t i, std::size_t n)
{
    if (i < 0) return 0;
    return static_cast<std::size_t>(std::min<std::int64_t>(i, static_cast<std::int64_t>(n) - 1));
}

} // namespace

int MDB_stretch_lines(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, const MDB_line_source_type* source,
                      MDB_line_source_state_type* state)
{
    if (!map || !line || !source || !state) return MDB_BAD_DATA;
    if (state->restart) {
        state->pieces_taken = 0;
        state->pieces = 0;
        state->roads_started = 1;
        const auto key = [](std::int16_t piece, std::int16_t point) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(piece)) << 16 |
                                             static_cast<std::uint16_t>(point));
        };
        state->reverse = key(source->first_piece, source->first_point) > key(source->last_piece, source->last_point);
        std::uint32_t count = 0;
        {
            KeepLevel_t keep(map);
            if (int st = MDB_road_get(map, source->road, &state->road)) return st;
            state->road.direction = state->reverse;
            if (int st = MDB_uline_count(map, &state->road, &count)) return st;
        }
        state->pieces = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, 0xFFFF));
        const std::int32_t last = static_cast<std::int32_t>(state->pieces) - 1;
        if (source->first_piece == -1) {
            state->first_piece = -1;
            state->last_piece = 0;
        } else if (state->reverse) {
            state->first_piece = last - source->first_piece;
            state->last_piece = last - source->last_piece;
        } else {
            state->first_piece = source->first_piece;
            state->last_piece = source->last_piece;
        }
        state->first_point = source->first_point;
        state->last_point = source->last_point;
        // A range beyond the road's pieces names none of them.
        if (state->first_piece != -1 && (state->first_piece < 0 || state->first_piece > last)) {
            state->pieces_taken = state->pieces;
            return MDB_NOT_FOUND;
        }
        // The pieces before the first are passed over unread.
        if (state->first_piece > 0) state->pieces_taken = static_cast<std::uint16_t>(std::min(state->first_piece, last + 1));
    } else if (state->pieces_taken >= state->pieces) {
        return MDB_NOT_FOUND;
    }
    const bool straight = state->first_piece == -1;
    for (;;) {
        const std::int32_t next = state->pieces_taken;
        if (next > state->last_piece || next >= state->pieces || (straight && next > 0)) return MDB_NOT_FOUND;
        {
            KeepLevel_t keep(map);
            if (int st = MDB_uline_get(map, &state->road, static_cast<std::uint32_t>(next), line, straight ? 0 : detail))
                return st;
        }
        ++state->pieces_taken;
        auto& points = line->shape.points;
        if (straight) {
            // Both ends on one point of the road: the straight line between them.
            points.assign({source->start, source->end});
            MDB_box_type box{source->start.lat, source->start.lon, source->start.lat, source->start.lon};
            MDB_box_extend(&box, source->end.lat, source->end.lon);
            MDB_shape_set_box(&line->shape, box);
            // Nothing follows it.
            state->pieces_taken = state->pieces;
        } else if (!points.empty()) {
            if (state->reverse) std::reverse(points.begin(), points.end());
            const std::size_t n = points.size();
            const auto mirrored = [&](std::int32_t q) {
                return clampIndex(state->reverse ? static_cast<std::int64_t>(n) - 1 - q : q, n);
            };
            if (next == state->last_piece) {
                points.resize(mirrored(state->last_point) + 1);
                points.push_back(source->end);
            }
            if (next == state->first_piece) {
                const std::size_t from = std::min(mirrored(state->first_point), points.size() - 1);
                if (!(from == 0 && samePosition(points[0], source->start, detail))) {
                    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(from));
                    points.insert(points.begin(), source->start);
                }
            }
        }
        if (state->box_test) {
            const MDB_box_type box{line->shape.north, line->shape.east, line->shape.south, line->shape.west};
            std::uint8_t in = 0;
            MDB_box_overlap(&box, &map->query.box, &in);
            if (!in) continue;
        }
        return MDB_OK;
    }
}

namespace {

constexpr std::int32_t kNoVertex = static_cast<std::int32_t>(0xBFFFFFFFu);

// Puts the line's vertex k as a junction entry.
void junctionEntry(const MDB_line_type& l, std::size_t k, MDB_line_match_type* e)
{
    startMatch(l, e);
    const auto& pts = l.shape.points;
    e->seg_index = static_cast<std::uint16_t>(k);
    e->seg_start = k > 0 ? pts[k - 1] : MDB_position_type{kNoVertex, 0};
    e->seg_end = k + 1 < pts.size() ? pts[k + 1] : MDB_position_type{kNoVertex, 0};
    e->projection = pts[k];
    e->compass = 1;
}

bool roadAllowed(const std::vector<std::int32_t>& roads, std::int32_t road)
{
    if (roads.empty()) return true;
    for (std::int32_t r : roads)
        if (r == road) return true;
    return false;
}

// Clears the line criteria for the junction search (every line meets the reference line) and
// gives them back on leaving.
struct AllLines_t {
    MDB_criteria_type& criteria;
    MDB_criteria_type saved;
    explicit AllLines_t(MDB_query_type& q) : criteria(q.kind_criteria[MDB_KIND_LINES]), saved(std::move(criteria))
    {
        criteria = MDB_criteria_type{};
    }
    ~AllLines_t() { criteria = std::move(saved); }
    AllLines_t(const AllLines_t&) = delete;
    AllLines_t& operator=(const AllLines_t&) = delete;
};

// The junction nearest to the position on the reference line, built up from the other lines as
// the walk delivers them; every junction found narrows the query rectangle.
struct JunctionScan_t {
    const MDB_line_type& reference;
    const MDB_position_type& position;
    MDB_box_type& box;
    MDB_junction_type* j;
    int n;
    std::int32_t c;
    std::size_t junctionVertex = 0;

    void Take(const MDB_line_type& other)
    {
        const auto& rp = reference.shape.points;
        const auto& op = other.shape.points;
        for (std::size_t k = 0; k < rp.size(); ++k) {
            if (!inBox(box, rp[k])) continue;
            std::size_t m = 0;
            while (m < op.size() && (op[m].lat != rp[k].lat || op[m].lon != rp[k].lon)) ++m;
            if (m == op.size()) continue;
            const std::uint32_t d = MDB_dist_semicircles(MDB_wrap_sub(rp[k].lon, position.lon), MDB_wrap_sub(rp[k].lat, position.lat), c);
            if (j->distance == kNone || d < j->distance) {
                j->point = rp[k];
                j->distance = d;
                junctionEntry(reference, k, &j->entries[0]);
                j->entries[0].side = MDB_orient(&rp[k > 0 ? k - 1 : k], &rp[k + 1 < rp.size() ? k + 1 : k], &position) ? 1 : 0;
                junctionEntry(other, m, &j->entries[1]);
                j->count = 2;
                junctionVertex = k;
                MDB_narrow_query_box(&box, &position, c, d + 2);
            } else if (d == j->distance && k == junctionVertex && j->count < n) {
                junctionEntry(other, m, &j->entries[j->count++]);
            }
            break;
        }
    }
};

// The query rectangle for the other lines: the search's, cut to the reference line's box.
void cutToReference(MDB_query_type& q, const MDB_box_type& kept, const MDB_line_type& reference)
{
    const MDB_box_type refBox{reference.shape.north, reference.shape.east, reference.shape.south, reference.shape.west};
    MDB_box_intersect(&kept, &refBox, &q.box);
}

int junctionRun(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line, MDB_line_type* other,
                std::uint32_t detail, MDB_junction_type* j, int n, const std::vector<std::int32_t>& roads)
{
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    AllLines_t all(q);
    *j = MDB_junction_type{};
    MDB_line_match_type nearest;
    MDB_line_cond_type cond;
    cond.mode = 1;
    cond.value = roads.empty() ? -1 : roads.front();
    if (int st = MDB_find_near_lines(map, position, line, detail, &nearest, 1, roads.empty() ? nullptr : &cond)) return st;
    const MDB_line_type reference = *line;
    cutToReference(q, keep.kept, reference);
    JunctionScan_t scan{reference, *position, q.box, j, n, cosFactor(position->lat)};
    int st = MDB_line_first(map, other, detail, nullptr);
    for (; st == MDB_OK; st = MDB_line_next(map, other, detail, nullptr))
        if (lineId(*other) != lineId(reference) && roadAllowed(roads, other->net_road)) scan.Take(*other);
    if (st != MDB_NOT_FOUND) return st;
    return j->count >= 2 ? MDB_OK : MDB_NOT_FOUND;
}

// junctionRun without roads over the kept lines; kNotKept when a subdivision could not be read.
int junctionRunKept(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                    std::uint32_t detail, MDB_junction_type* j, int n)
{
    MDB_query_type& q = map->query;
    KeepBox_t keep(q.box);
    AllLines_t all(q);
    *j = MDB_junction_type{};
    MDB_line_match_type nearest;
    MDB_line_type reference;
    if (int st = nearLinesKept(map, position, cache, detail, &nearest, 1, &reference)) return st;
    cutToReference(q, keep.kept, reference);
    JunctionScan_t scan{reference, *position, q.box, j, n, cosFactor(position->lat)};
    const int st = walkKept(map, cache, detail, [&](const MDB_line_cache_type::Subdivision_t& sub, std::size_t k) {
        const MDB_line_type& other = sub.lines[k];
        if (lineId(other) != lineId(reference)) scan.Take(other);
    });
    if (st != MDB_NOT_FOUND) return st;
    return j->count >= 2 ? MDB_OK : MDB_NOT_FOUND;
}

// The entries name two different roads, or the reference line has none.
bool realJunction(const MDB_junction_type& j)
{
    if (j.count < 2) return false;
    if (j.entries[0].net_road < 0) return true;
    for (int i = 1; i < j.count; ++i)
        if (j.entries[i].net_road != j.entries[0].net_road) return true;
    return false;
}

// A junction of two different roads with its entries' directions; the entries of a search
// repeated on the finest level (second) sorted by type and id, without labels.
int finishJunction(MDB_junction_type* junction, bool second)
{
    if (!realJunction(*junction)) return MDB_NOT_FOUND;
    if (second) {
        for (int i = 0; i < junction->count; ++i) junction->entries[i].label = -1;
        std::sort(junction->entries, junction->entries + junction->count,
                  [](const MDB_line_match_type& a, const MDB_line_match_type& b) {
                      return a.type != b.type ? a.type < b.type : a.id < b.id;
                  });
    }
    for (int i = 0; i < junction->count; ++i) {
        MDB_line_match_type& e = junction->entries[i];
        if (e.compass != 1) continue;
        if (e.seg_start.lat != kNoVertex)
            e.compass = static_cast<std::uint8_t>(MDB_compass_dir(&e.seg_start, &junction->point));
        else if (e.seg_end.lat != kNoVertex)
            e.compass = static_cast<std::uint8_t>(MDB_compass_dir(&junction->point, &e.seg_end));
    }
    return MDB_OK;
}

} // namespace

int MDB_find_lines_near(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line,
                        MDB_line_type* other, std::uint32_t detail, MDB_junction_type* junction, int n, bool finest)
{
    if (!map || !position || !line || !other || !junction) return MDB_BAD_DATA;
    if (n < 2) return MDB_NOT_FOUND;
    n = std::min(n, MDB_JUNCTION_ENTRIES);
    int st = junctionRun(map, position, line, other, detail, junction, n, {});
    bool second = false;
    if (st == MDB_OK && finest && map->query.level != map->tre.lowest_level && junction->entries[0].net_road >= 0) {
        std::vector<std::int32_t> roads;
        for (int i = 0; i < junction->count; ++i) roads.push_back(junction->entries[i].net_road);
        const std::uint8_t level = map->query.level;
        map->query.level = map->tre.lowest_level;
        MDB_junction_type finer;
        const int fs = junctionRun(map, position, line, other, detail, &finer, n, roads);
        map->query.level = level;
        if (fs == MDB_OK) {
            *junction = finer;
            second = true;
        } else if (fs != MDB_NOT_FOUND) {
            return fs;
        }
    }
    if (st != MDB_OK) return st;
    return finishJunction(junction, second);
}

int MDB_find_lines_near_kept(MDB_map_type* map, const MDB_position_type* position, MDB_line_cache_type* cache,
                             std::uint32_t detail, MDB_junction_type* junction, int n)
{
    if (!map || !position || !cache || !junction) return MDB_BAD_DATA;
    if (n < 2) return MDB_NOT_FOUND;
    n = std::min(n, MDB_JUNCTION_ENTRIES);
    const int st = junctionRunKept(map, position, cache, detail, junction, n);
    if (st == kNotKept) {
        MDB_line_type line, other;
        return MDB_find_lines_near(map, position, &line, &other, detail, junction, n, false);
    }
    if (st != MDB_OK) return st;
    return finishJunction(junction, false);
}

int MDB_nearest_line_info(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail,
                          const MDB_line_match_type* match, MDB_addr_pos_type* addr)
{
    if (!map || !line || !match || !addr) return MDB_BAD_DATA;
    MDB_line_match_type placed = *match;
    placed.net_road = line->net_road;
    const MDB_position_type at = match->projection;
    if (int st = MDB_line_info_at_pos(map, &at, line, detail, &placed)) {
        *addr = MDB_addr_pos_type();
        return st;
    }
    MDB_piece_pos_type piece;
    piece.road = placed.net_road;
    piece.position = placed.projection;
    piece.piece = placed.id;
    piece.segment = placed.seg_index;
    piece.extra_city = 0;
    return MDB_addr_to_road_pos(map, line, detail, MDB_ADDR_MODE_NEAREST, &piece, addr);
}

int MDB_nearest_line(MDB_map_type* map, const MDB_position_type* position, MDB_line_type* line, std::uint32_t detail,
                     MDB_line_match_type* matches, int n, MDB_addr_pos_type* addr)
{
    if (int st = MDB_find_near_lines(map, position, line, detail, matches, n, nullptr)) return st;
    if (!addr) return MDB_OK;
    const int st = MDB_nearest_line_info(map, line, detail, &matches[0], addr);
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    line->shape.subdivision = static_cast<std::uint16_t>(matches[0].id >> 16);
    line->shape.index = static_cast<std::uint16_t>(matches[0].id & 0xFFFF);
    return MDB_line_get(map, line, detail, nullptr);
}
