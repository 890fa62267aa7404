// MDB_PointIndex.cpp - the in-memory point index of a map level and its ring walk.

#include "mapengine/queries/MDB_PointIndex.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kRadiansPerSemicircle = M_PI / 2147483648.0;
constexpr std::int64_t kQuarterTurn = std::int64_t{1} << 30;
constexpr std::int64_t kHalfTurn = std::int64_t{1} << 31;
constexpr std::int64_t kTurn = std::int64_t{1} << 32;
// Points per cell the grids aim at, and the most cells along one side.
constexpr double kPointsPerCell = 4.0;
constexpr std::uint32_t kMaxSide = 1024;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The grid of a group: cells about square on the ground, about kPointsPerCell points each.
void shapeGrid(MDB_point_group_type& g, std::int64_t latSpan, std::int64_t lonSpan, double cosMid)
{
    const double w = double(lonSpan) * std::max(cosMid, 0.01) + 1.0;
    const double h = double(latSpan) + 1.0;
    const double cells = std::max(1.0, double(g.entries.size()) / kPointsPerCell);
    const double side = std::sqrt(w * h / cells);
    g.cols = static_cast<std::uint32_t>(std::clamp(std::ceil(w / side), 1.0, double(kMaxSide)));
    g.rows = static_cast<std::uint32_t>(std::clamp(std::ceil(h / side), 1.0, double(kMaxSide)));
    g.cell_lon = static_cast<std::uint32_t>(lonSpan / g.cols + 1);
    g.cell_lat = static_cast<std::uint32_t>(latSpan / g.rows + 1);
}

// Sorts the group's entries into their cells (keeping their order within a cell).
void fillGrid(MDB_point_group_type& g)
{
    std::int64_t south = g.entries.front().lat, north = south, west = g.entries.front().lon, east = west;
    for (const MDB_point_entry_type& e : g.entries) {
        south = std::min<std::int64_t>(south, e.lat);
        north = std::max<std::int64_t>(north, e.lat);
        west = std::min<std::int64_t>(west, e.lon);
        east = std::max<std::int64_t>(east, e.lon);
        g.max_abs_lat = std::max(g.max_abs_lat, e.lat < 0 ? -e.lat : e.lat);
    }
    g.south = static_cast<std::int32_t>(south);
    g.west = static_cast<std::int32_t>(west);
    shapeGrid(g, north - south, east - west, std::cos(double(south + north) / 2 * kRadiansPerSemicircle));
    const auto cellOf = [&g](const MDB_point_entry_type& e) {
        const auto x = static_cast<std::uint32_t>((std::int64_t{e.lon} - g.west) / g.cell_lon);
        const auto y = static_cast<std::uint32_t>((std::int64_t{e.lat} - g.south) / g.cell_lat);
        return y * g.cols + x;
    };
    g.start.assign(std::size_t{g.cols} * g.rows + 1, 0);
    for (const MDB_point_entry_type& e : g.entries) ++g.start[cellOf(e) + 1];
    for (std::size_t i = 1; i < g.start.size(); ++i) g.start[i] += g.start[i - 1];
    std::vector<MDB_point_entry_type> sorted(g.entries.size());
    std::vector<std::uint32_t> next(g.start.begin(), g.start.end() - 1);
    for (const MDB_point_entry_type& e : g.entries) sorted[next[cellOf(e)]++] = e;
    g.entries = std::move(sorted);
}

// The margin of a lower bound, for the rounding of the distances compared with it.
double withMargin(double bound) { return std::max(0.0, bound * (1 - 1e-9) - 1e-6); }

// The lower bound of a distance on the sphere from its latitude and longitude gaps (radians, the
// longitude gap at most half a turn): the latitude difference itself; the haversine term at
// least cos^2 of the larger latitude times sin^2 of half the longitude difference.
double gapBound(const MDB_point_walk_type& w, double latGap, double lonGap)
{
    const double byLat = w.radius * latGap;
    const double byLon = 2 * w.radius * std::asin(std::min(1.0, w.cos_bound * std::sin(std::min(lonGap, M_PI) / 2)));
    return std::max(byLat, byLon);
}

// The gap between an offset and the band [from, from + size).
std::int64_t bandGap(std::int64_t offset, std::int64_t from, std::int64_t size)
{
    return offset < from ? from - offset : (offset >= from + size ? offset - (from + size - 1) : 0);
}

// The ring's cells of the grid: row y of the ring, all of its columns or only its two ends.
void ringRow(MDB_point_walk_type* w, std::int64_t y, bool whole)
{
    const MDB_point_group_type& g = *w->group;
    const double latGap = double(bandGap(w->off_lat, y * g.cell_lat, g.cell_lat)) * kRadiansPerSemicircle;
    const auto add = [&](std::int64_t x) {
        if (x < 0 || x >= g.cols) return;
        const std::size_t c = std::size_t(y) * g.cols + std::size_t(x);
        if (g.start[c] == g.start[c + 1]) return;
        const double lonGap = double(bandGap(w->off_lon, x * g.cell_lon, g.cell_lon)) * kRadiansPerSemicircle;
        w->cells.push_back({g.start[c], g.start[c + 1], withMargin(gapBound(*w, latGap, lonGap))});
    };
    if (whole) {
        for (std::int64_t x = std::max<std::int64_t>(w->cx - w->ring, 0); x <= std::min<std::int64_t>(w->cx + w->ring, g.cols - 1); ++x)
            add(x);
    } else {
        add(w->cx - w->ring);
        add(w->cx + w->ring);
    }
}

// No point of ring r comes nearer than this: it lies at least r - 1 cells away north-south or
// east-west.
double ringBound(const MDB_point_walk_type& w, std::int64_t r)
{
    if (r <= 1) return 0;
    const double gap = double(r - 1);
    return withMargin(std::min(gapBound(w, gap * w.lat_step, 0), gapBound(w, 0, gap * w.lon_step)));
}

} // namespace

bool MDB_point_index_build(const std::vector<MDB_point_type>& points, MDB_point_index_type* index)
{
    *index = MDB_point_index_type{};
    if (points.empty()) return true;
    std::int32_t west = points.front().longitude, east = west;
    for (const MDB_point_type& p : points) {
        west = std::min(west, p.longitude);
        east = std::max(east, p.longitude);
        if (p.latitude < -kQuarterTurn || p.latitude > kQuarterTurn) return false;
    }
    if (std::int64_t{east} - west > kQuarterTurn) return false;
    std::map<std::uint16_t, std::vector<MDB_point_entry_type>> byType;
    for (const MDB_point_type& p : points)
        byType[p.type].push_back({p.latitude, p.longitude, std::uint32_t(p.subdivision) << 16 | p.index, p.label, p.info, p.subtype});
    index->groups.reserve(byType.size());
    for (auto& [type, entries] : byType) {
        MDB_point_group_type g;
        g.type = type;
        g.entries = std::move(entries);
        fillGrid(g);
        g.entries.shrink_to_fit();
        g.names.assign(g.entries.size(), MDB_POINT_NO_NAME);
        index->bytes += sizeof g + g.entries.capacity() * sizeof(MDB_point_entry_type) +
                        (g.start.capacity() + g.names.capacity()) * sizeof(std::uint32_t);
        index->groups.push_back(std::move(g));
    }
    return true;
}

const char* MDB_point_index_name(const MDB_point_index_type& index, std::size_t group, std::size_t entry)
{
    if (group >= index.groups.size()) return nullptr;
    const std::vector<std::uint32_t>& names = index.groups[group].names;
    if (entry >= names.size() || names[entry] == MDB_POINT_NO_NAME) return nullptr;
    return index.name_bytes.c_str() + names[entry];
}

void MDB_point_index_keep_name(MDB_point_index_type* index, std::size_t group, std::size_t entry, std::string_view name)
{
    if (!index || group >= index->groups.size()) return;
    MDB_point_group_type& g = index->groups[group];
    name = name.substr(0, name.find('\0'));
    if (entry >= g.names.size() || index->name_bytes.size() >= MDB_POINT_NO_NAME - name.size() - 1) return;
    // A first search keeps some dozens of names: room for them at once.
    if (index->name_bytes.capacity() < 1024) index->name_bytes.reserve(1024);
    g.names[entry] = static_cast<std::uint32_t>(index->name_bytes.size());
    index->name_bytes.append(name).push_back('\0');
}

bool MDB_point_index_keep_name_at(MDB_point_index_type* index, std::size_t group, std::size_t entry, std::size_t start)
{
    if (!index || group >= index->groups.size() || entry >= index->groups[group].names.size()) return false;
    const std::string& bytes = index->name_bytes;
    if (start >= bytes.size() || start >= MDB_POINT_NO_NAME || (start > 0 && bytes[start - 1] != '\0')) return false;
    index->groups[group].names[entry] = static_cast<std::uint32_t>(start);
    return true;
}

void MDB_point_index_forget_names(MDB_point_index_type* index)
{
    if (!index) return;
    for (MDB_point_group_type& g : index->groups) std::fill(g.names.begin(), g.names.end(), MDB_POINT_NO_NAME);
    std::string().swap(index->name_bytes);
}

MDB_point_type MDB_point_index_record(const MDB_point_group_type& group, const MDB_point_entry_type& entry)
{
    MDB_point_type p;
    p.type = group.type;
    p.subtype = entry.subtype;
    p.subdivision = static_cast<std::uint16_t>(entry.id >> 16);
    p.index = static_cast<std::uint16_t>(entry.id & 0xFFFF);
    p.label = entry.label;
    p.info = entry.info;
    p.latitude = entry.lat;
    p.longitude = entry.lon;
    return p;
}

bool MDB_point_walk_start(const MDB_point_group_type* group, std::int32_t lat, std::int32_t lon, double radius,
                          MDB_point_walk_type* walk)
{
    if (!group || !walk || group->entries.empty()) return false;
    const std::int64_t span = std::int64_t{group->cols} * group->cell_lon;
    // The position's longitude offset taken the way round on which no point of the grid lies
    // more than half a turn from it, so that the cells' east-west gaps are true gaps.
    std::int64_t c = std::int64_t{lon} - group->west;
    if (c < span - kHalfTurn) c += kTurn;
    if (c > kHalfTurn) c -= kTurn;
    if (c < span - kHalfTurn || c > kHalfTurn || std::abs(std::int64_t{lat}) > kQuarterTurn) return false;
    walk->group = group;
    walk->lat = lat;
    walk->lon = lon;
    walk->off_lat = std::int64_t{lat} - group->south;
    walk->off_lon = c;
    walk->cx = floorDiv(c, group->cell_lon);
    walk->cy = floorDiv(walk->off_lat, group->cell_lat);
    walk->radius = radius;
    const std::int32_t absLat = std::max(lat < 0 ? -lat : lat, group->max_abs_lat);
    walk->cos_bound = std::max(0.0, std::cos(double(absLat) * kRadiansPerSemicircle));
    walk->lat_step = double(group->cell_lat) * kRadiansPerSemicircle;
    walk->lon_step = double(group->cell_lon) * kRadiansPerSemicircle;
    const std::int64_t lastX = std::int64_t{group->cols} - 1, lastY = std::int64_t{group->rows} - 1;
    const std::int64_t dx = std::max<std::int64_t>({0, -walk->cx, walk->cx - lastX});
    const std::int64_t dy = std::max<std::int64_t>({0, -walk->cy, walk->cy - lastY});
    walk->ring = std::max(dx, dy);
    walk->last_ring = std::max({std::abs(walk->cx), std::abs(walk->cx - lastX), std::abs(walk->cy), std::abs(walk->cy - lastY)});
    walk->cells.clear();
    return true;
}

bool MDB_point_walk_next(MDB_point_walk_type* walk, double* bound)
{
    if (!walk || !walk->group || walk->ring > walk->last_ring) return false;
    walk->cells.clear();
    const std::int64_t r = walk->ring;
    const std::int64_t rows = walk->group->rows;
    for (std::int64_t y = std::max<std::int64_t>(walk->cy - r, 0); y <= std::min<std::int64_t>(walk->cy + r, rows - 1); ++y)
        ringRow(walk, y, y == walk->cy - r || y == walk->cy + r);
    if (bound) *bound = ringBound(*walk, r);
    ++walk->ring;
    return true;
}

double MDB_point_walk_entry_bound(const MDB_point_walk_type* walk, const MDB_point_entry_type& entry)
{
    const double dLat = std::abs(double(std::int64_t{entry.lat} - walk->lat)) * kRadiansPerSemicircle;
    const auto dLon32 = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry.lon) - static_cast<std::uint32_t>(walk->lon));
    // Half the longitude difference, t, at most a quarter turn: sin t >= t - t^3/6 > 0 there,
    // and asin y >= y.
    const double t = std::abs(double(dLon32)) * kRadiansPerSemicircle / 2;
    const double byLon = 2 * walk->radius * walk->cos_bound * (t - t * t * t / 6);
    return withMargin(std::max(walk->radius * dLat, byLon));
}
