// MDB_GuideRoads.cpp - road attributes, the straight-on link and sign texts for guidance.

#include "mapengine/routing/MDB_GuideRoads.h"

#include "mapengine/core/MDB_LabelRead.h"
#include "mapengine/core/MDB_Levels.h"
#include "mapengine/routing/MDB_ULine.h"

#include <cstdlib>
#include <cstring>

namespace {

// Class and level of a road by the line type of its first piece.
void GuideClassLevel(int type, int* level, int* road_class)
{
    struct Row {
        int level, cls;
    };
    // Types outside the table keep level 4 and class 0.
    Row r{4, 0};
    switch (type) {
    case 1: case 11: r = {4, 6}; break;
    case 2: r = {3, 5}; break;
    case 3: case 4: r = {2, 4}; break;
    case 5: r = {1, 3}; break;
    case 6: r = {0, 2}; break;
    case 7: case 10: r = {0, 1}; break;
    case 8: case 12: r = {4, 1}; break;
    case 9: r = {4, 5}; break;
    default: break;
    }
    if (level) *level = r.level;
    if (road_class) *road_class = r.cls;
}

// Deviation from straight on: 0 for a link opposite the arriving one, 128 for the arriving heading.
int GuideDeviation(std::uint8_t heading, std::uint8_t arriving)
{
    // The 8-bit difference wraps round the circle of 256 steps, and widening to int before abs
    // keeps -128 representable. Arriving 10 and heading 138 differ by 128, which gives deviation
    // 0; heading 158 differs by 148, read as -108, and gives 20.
    return 128 - std::abs(static_cast<int>(static_cast<std::int8_t>(static_cast<std::uint8_t>(heading - arriving))));
}

// Bit 0x2 bars travel along the link away from its node, so such a link cannot continue a route.
bool GuideAgainst(const MDB_link_type& l) { return (l.flags & 0x2) != 0; }

// A missing callback or a failed lookup gives kind 0, so the ramp rule then does not exclude the
// link.
int GuideKind(const MDB_link_type& l, MDB_link_kind_fn kind_of, void* data)
{
    int kind = 0;
    if (!kind_of || kind_of(data, &l, &kind) != 0) return 0;
    return kind;
}

} // namespace

int MDB_road_kind_of_type(int line_type)
{
    switch (line_type) {
    case 8: case 9: return MDB_ROAD_KIND_RAMP;
    case 12: return MDB_ROAD_KIND_ROUNDABOUT;
    case 27: return MDB_ROAD_KIND_FERRY;
    default: return MDB_ROAD_KIND_ORDINARY;
    }
}

int MDB_road_attrs(MDB_map_type* map, MDB_ulnk_hdr_type* road, int* level, int* road_class, int* kind, bool* whole_road,
                   bool* one_way)
{
    if (whole_road) *whole_road = false;
    if (one_way) *one_way = false;
    if (!map || !road) return MDB_BAD_DATA;
    const MDB_box_type box = map->query.box;
    const int saved_level = map->query.level;
    // The selection works on the query shared by the whole map, so box and level are saved before
    // it and put back before the status is tested, on failure too. The level is written last,
    // after the second selection, so that no level picked there stays behind.
    MDB_select_level(map, 24, 0);
    MDB_line_type line;
    const int st = MDB_uline_first(map, road, &line, 0);
    map->query.box = box;
    MDB_select_level(map, 24, 0);
    map->query.level = saved_level;
    if (st != MDB_OK) return st;
    const int type = line.shape.type & 0x3F;
    GuideClassLevel(type, level, road_class);
    if (kind) *kind = MDB_road_kind_of_type(type);
    return MDB_OK;
}

int MDB_link_road_kind(void* map, const MDB_link_type* link, int* kind)
{
    auto* m = static_cast<MDB_map_type*>(map);
    if (!m || !link || !kind) return MDB_BAD_DATA;
    // All ones in 32 or in 24 bits both stand for a link without a road.
    if (link->road == 0xFFFFFFFFu || link->road == 0xFFFFFF) return MDB_NOT_FOUND;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(m, static_cast<std::int32_t>(link->road), &rec)) return st;
    return MDB_road_attrs(m, &rec, nullptr, nullptr, kind, nullptr, nullptr);
}

bool MDB_straight_link(const MDB_link_type* links, int count, int arriving, int* continuing, bool allow_dead_ends,
                       MDB_link_kind_fn kind_of, void* data)
{
    if (!links || !continuing || arriving < 0 || arriving >= count) return false;
    const MDB_link_type& arr = links[arriving];
    const bool arrRamp = GuideKind(arr, kind_of, data) == MDB_ROAD_KIND_RAMP;
    const auto usable = [&](int i) {
        return i != arriving && !GuideAgainst(links[i]) && (allow_dead_ends || links[i].target != 0xFFFFFFFFu);
    };
    const auto rampOk = [&](int i) { return arrRamp || GuideKind(links[i], kind_of, data) != MDB_ROAD_KIND_RAMP; };
    // Links of the arriving road all count with the arriving link's level, so a differing level on
    // its far side does not decide.
    const auto levelOf = [&](int i) { return links[i].road == arr.road ? MDB_link_road_level(arr) : MDB_link_road_level(links[i]); };
    int best = -1, bestDev = 256;
    for (int i = 0; i < count; ++i) {
        if (!usable(i)) continue;
        const int dev = GuideDeviation(links[i].heading, arr.heading);
        const bool sameRoad = links[i].road == arr.road;
        // A deviation of 32 steps is 45 degrees; with only two links at the node there is no
        // alternative and any bend passes. A link on the arriving road replaces a straighter one
        // found earlier and ends the search.
        if (!((dev < bestDev || sameRoad) && (dev <= 32 || count == 2))) continue;
        if (!rampOk(i)) continue;
        best = i;
        bestDev = dev;
        if (sameRoad) break;
    }
    if (best < 0) return false;
    const bool bestOnRoad = links[best].road == arr.road;
    // A second pass looks for rivals that make the choice unclear. With the best at deviation 10,
    // a link at up to 42 is a rival. It defeats a best link on another road outright, but one on
    // the arriving road only when its level is at least as high.
    for (int i = 0; i < count; ++i) {
        if (i == best || !usable(i)) continue;
        const int dev = GuideDeviation(links[i].heading, arr.heading);
        if (dev >= 48 || dev > bestDev + 32 || !rampOk(i)) continue;
        if (levelOf(i) >= levelOf(best) || !bestOnRoad) return false;
    }
    *continuing = best;
    return true;
}

void MDB_text_append(const char* separator, int size, char* buffer, const char* text)
{
    if (!buffer || size <= 0) return;
    std::size_t used = std::strlen(buffer);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    // A text already longer than the given size allows is left untouched.
    if (used > room) return;
    const std::size_t sep = separator ? std::strlen(separator) : 0;
    if (used > 0 && sep > 0 && used + sep <= room) {
        std::memcpy(buffer + used, separator, sep);
        used += sep;
    }
    // With size 8, "AB" plus "/" plus "CDEFGH" becomes "AB/CDEF": seven characters and the
    // terminator.
    const std::size_t n = text ? std::min(std::strlen(text), room - used) : 0;
    std::memcpy(buffer + used, text ? text : "", n);
    buffer[used + n] = '\0';
}

int MDB_get_sign_text(MDB_map_type* map, std::uint32_t entry, char* buffer, int size)
{
    if (!buffer || size <= 0) return MDB_BAD_DATA;
    buffer[0] = '\0';
    const int kind = MDB_sign_kind(entry);
    std::uint32_t value = entry & MDB_SIGN_VALUE_MASK;
    if (kind > 5) return MDB_BAD_DATA;
    if (kind == 0) {
        char digits[8];
        int n = 0;
        // The 22-bit value gives at most six digits, lowest first, and the loop runs once even for
        // 0, which yields "0". The copy below reverses them: 0x1A3 becomes "1A3", or "1A" with
        // MDB_NO_ROOM in a buffer of 3.
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        int i = 0;
        for (; i < n && i < size - 1; ++i) buffer[i] = digits[n - 1 - i];
        buffer[i] = '\0';
        return i < n ? MDB_NO_ROOM : MDB_OK;
    }
    // Only the label kinds need the map; kind 0 works without one.
    if (!map) return MDB_BAD_DATA;
    const std::uint32_t flags = kind == 1 ? 76u : 2124u;
    return MDB_read_label(map, &value, MDB_LBL_KIND_OFFSET, buffer, size, flags);
}
