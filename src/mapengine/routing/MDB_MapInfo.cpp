// MDB_MapInfo.cpp - the summary of an opened map.
//
// TRE header values used: the flag word at 0x3F (bit 0 routable, 1 overview, 2 house number
// after the street, 3 and 4 kept, 8-12 the priority, 18-25 the family value), the family word
// at 0x43 (bit 0, subfamily in bits 8-15, family in bits 16-23), the scale word at 0x78 and the
// section of 3-byte records at 0x31 (offset, length, 16-bit record size).

#include "mapengine/routing/MDB_MapInfo.h"

#include "mapengine/core/MDB_Bytes.h"
#include "mapengine/core/MDB_HeaderLayout.h"
#include "mapengine/core/MDB_Levels.h"
#include "mapengine/core/MDB_Marine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t kHeaderBytes = 202;

// The TRE header fields of the summary, each with the shortest header that gives it.
constexpr MDB_hdr_at_type kMapInfoFlags{"flag word", 0x3F, 4, 67};
constexpr MDB_hdr_at_type kMapInfoPriority{"priority (flag word bits 8-12)", 0x3F, 4, 68};
constexpr MDB_hdr_at_type kMapInfoFamilyBit{"family word bit 0", 0x43, 4, 71};
constexpr MDB_hdr_at_type kMapInfoFamily{"family word", 0x43, 4, 72};
constexpr MDB_hdr_at_type kMapInfoScale{"scale word", 0x78, 4, 124};
constexpr MDB_hdr_at_type kMapInfoSlotOffset{"slot section offset", 0x31, 4, 63};
constexpr MDB_hdr_at_type kMapInfoSlotLength{"slot section length", 0x35, 4, 63};
constexpr MDB_hdr_at_type kMapInfoSlotSize{"slot record size", 0x39, 2, 63};
static_assert(kMapInfoScale.offset + kMapInfoScale.width <= kHeaderBytes, "the header block holds every field");

// Whether a point of one of the types is present at the current level.
bool pointsPresent(MDB_map_type* map, const std::uint16_t* list, std::size_t n)
{
    MDB_criteria_type wanted;
    wanted.mode = 1;
    for (std::size_t i = 0; i < n; ++i) wanted.types[list[i]] = 0xFFFFFFFFu;
    // The query's own point criteria are put back however the listing ends (a file source may
    // throw).
    struct Swap_t {
        MDB_criteria_type& a;
        MDB_criteria_type& b;
        Swap_t(MDB_criteria_type& x, MDB_criteria_type& y) : a(x), b(y) { std::swap(a, b); }
        ~Swap_t() { std::swap(a, b); }
    } swapped{map->query.kind_criteria[MDB_KIND_POINTS], wanted};
    std::uint16_t types[32] = {};
    std::uint32_t masks[32] = {};
    std::uint16_t count = 0, classes = 0;
    const int st = MDB_list_point_types(map, types, 32, &count, masks, nullptr, 0, &classes);
    return (st == MDB_OK || st == MDB_NO_ROOM) && count > 0;
}

bool hasRecords(const MDB_lbl_section_type& s) { return s.count > 0; }

// A chart date as (year - 1900) * 16 + month.
int chartDate(const MDB_marine_date_type& d, bool raise)
{
    const int year = raise ? std::max<int>(d.year, 1900) : d.year;
    return (year - 1900) * 16 + d.month;
}

} // namespace

int MDB_get_map_info(MDB_map_type* map, MDB_map_info_type* info, int max_count, std::uint32_t* slots)
{
    if (!map || !info) return MDB_BAD_DATA;
    *info = MDB_map_info_type{};

    // The header block; a small file may end before the block does.
    std::uint8_t h[kHeaderBytes] = {};
    int status = MDB_BAD_DATA;
    const MDB_tre_info_type& tre = map->tre;
    if (MDB_file_is_open(tre.file) && tre.hdr_offset < tre.file->size) {
        const std::uint32_t n = std::min(kHeaderBytes, tre.file->size - tre.hdr_offset);
        status = MDB_file_read_at(tre.file, tre.hdr_offset, h, n);
    }

    const MDB_lbl_info_type& lbl = map->lbl;
    const MDB_net_info_type& net = map->net;
    std::uint32_t flags = 0;
    const MDB_lbl_section_type& cities = lbl.section[MDB_LBL_CITIES];
    if (hasRecords(cities) && !(cities.word & 0x80000000u)) flags |= MDB_MAPINFO_CITY_TABLE;
    if (net.roads.length != 0 || net.bit_roads.length != 0) flags |= MDB_MAPINFO_ROADS;
    if (net.sorted.count > 0) flags |= MDB_MAPINFO_SORTED_ROADS;
    if (net.segments.length != 0) flags |= MDB_MAPINFO_ROAD_SEGMENTS;
    if (hasRecords(lbl.section[MDB_LBL_POINT_INDEX])) flags |= MDB_MAPINFO_POINT_INDEX;
    if (hasRecords(lbl.section[MDB_LBL_HIGHWAYS])) flags |= MDB_MAPINFO_HIGHWAYS;
    if (hasRecords(lbl.section[MDB_LBL_POSTAL_CODES])) flags |= MDB_MAPINFO_POSTAL_CODES;
    static constexpr std::uint16_t kCityTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 276};
    static constexpr std::uint16_t kPoiTypes[] = {42, 43, 44, 45, 46, 47, 48, 267, 268, 269, 270, 271, 272, 273};
    if ((flags & MDB_MAPINFO_CITY_TABLE) || pointsPresent(map, kCityTypes, std::size(kCityTypes)))
        flags |= MDB_MAPINFO_CITIES;
    if ((flags & MDB_MAPINFO_POINT_INDEX) || pointsPresent(map, kPoiTypes, std::size(kPoiTypes)))
        flags |= MDB_MAPINFO_POIS;

    if (status == MDB_OK) {
        const std::uint32_t len = MDB_hdr_get(h, MDB_HDR_LENGTH);
        const std::uint32_t word = MDB_hdr_get(h, kMapInfoFlags);
        if (MDB_hdr_has(len, kMapInfoFlags)) {
            if (word & 0x01) flags |= MDB_MAPINFO_ROUTABLE;
            if (word & 0x02) flags |= MDB_MAPINFO_OVERVIEW_BIT1;
            if (word & 0x04) flags |= MDB_MAPINFO_NUMBER_AFTER_STREET;
            if (word & 0x08) flags |= MDB_MAPINFO_FLAG_BIT3;
            if (word & 0x10) flags |= MDB_MAPINFO_FLAG_BIT4;
            if (word & (0xFFu << 18)) flags |= MDB_MAPINFO_FAMILY_VALUE;
        }
        if (MDB_hdr_has(len, kMapInfoPriority))
            info->priority = static_cast<std::uint8_t>(((word >> 8) & 0x1F) + ((word & 0x02) ? 32 : 0));
        const std::uint32_t family = MDB_hdr_get(h, kMapInfoFamily);
        if (MDB_hdr_has(len, kMapInfoFamilyBit) && (family & 1)) flags |= MDB_MAPINFO_FAMILY_BIT0;
        if (MDB_hdr_has(len, kMapInfoFamily)) {
            info->subfamily = static_cast<std::uint8_t>(family >> 8);
            info->family = static_cast<std::uint16_t>((family >> 16) & 0xFF);
        }
        const std::uint32_t scale = MDB_hdr_get(h, kMapInfoScale);
        if (MDB_hdr_has(len, kMapInfoScale) && scale != 0)
            info->scale_code = static_cast<std::uint8_t>(std::floor(255.0 - 20.0 * std::log10(static_cast<double>(scale))));
    }

    if ((lbl.sort_id[1] & 0x8000) && lbl.encoding != 6 && lbl.encoding != 7) flags |= MDB_MAPINFO_SORTED_LABELS;
    if (MDB_file_is_open(map->nod.file)) flags |= MDB_MAPINFO_ROUTING_GRAPH;
    if (tre.flags & (1u << 28)) flags |= MDB_MAPINFO_FLAG_BIT28;

    info->map_id = map->map_id;
    info->box = map->box;
    if (status == MDB_OK && MDB_hdr_has(MDB_hdr_get(h, MDB_HDR_LENGTH), kMapInfoSlotOffset) && slots && max_count > 0) {
        const std::uint32_t offset = MDB_hdr_get(h, kMapInfoSlotOffset);
        const std::uint32_t length = MDB_hdr_get(h, kMapInfoSlotLength);
        const std::uint32_t size = MDB_hdr_get(h, kMapInfoSlotSize);
        const std::uint32_t records = size == 0 ? 0 : std::min<std::uint32_t>(length / size, static_cast<std::uint32_t>(max_count));
        for (std::uint32_t i = 0; i < records; ++i) {
            const std::uint64_t pos = offset + static_cast<std::uint64_t>(i) * size;
            std::uint8_t b[3];
            // A section beyond the file leaves the remaining slots as they are.
            if (MDB_file_read_at(tre.file, pos, b, 3) != MDB_OK) break;
            slots[i] = MDB_le24(b);
        }
    }

    // Levels 0 to 8 that have subdivisions and are not hidden.
    for (int level = 0; level < MDB_LEVELS; ++level) {
        if (tre.first_subdiv[level] == 0 || (tre.hidden_mask & (1u << level))) continue;
        info->level_bits[info->level_count++] = tre.coord_bits[level];
    }

    if (tre.date_rule) flags |= MDB_MAPINFO_FAMILY_VALUE;
    info->flags = flags;

    if (status == MDB_OK && info->family == MDB_MARINE_FAMILY) {
        MDB_marine_info_type chart;
        chart.number = 1;
        if (MDB_get_marine_info(map, &chart) == MDB_OK) {
            const int later = std::max(chartDate(chart.date1, true), chartDate(chart.date2, false));
            info->chart_date = static_cast<std::uint16_t>(later);
        }
    }
    return status;
}
