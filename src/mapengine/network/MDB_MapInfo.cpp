// MDB_MapInfo.cpp - the summary of an opened map.
//
// TRE header values used: the flag word at 0x3F (bit 0 routable, 1 overview, 2 house number
// after the street, 3 and 4 kept, 8-12 the priority, 18-25 the family value), the family word
// at 0x43 (bit 0, subfamily in bits 8-15, family in bits 16-23), the scale word at 0x78 and the
// section of 3-byte records at 0x31 (offset, length, 16-bit record size).

#include "mapengine/network/MDB_MapInfo.h"

#include "mapengine/reading/MDB_HeaderLayout.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/objects/MDB_Marine.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint32_t kHeaderBytes = 202;

// The TRE header fields of the summary, each with the shortest header that gives it.
constexpr MDB_hdr_at_type kMapInfoLength{"TRE header: length", 0, 2, 0};
constexpr MDB_hdr_at_type kMapInfoFlags{"TRE header: flag word", 0x3F, 4, 67};
constexpr MDB_hdr_at_type kMapInfoPriority{"TRE header: priority (flag word bits 8-12)", 0x3F, 4, 68};
constexpr MDB_hdr_at_type kMapInfoFamilyBit{"TRE header: family word bit 0", 0x43, 4, 71};
constexpr MDB_hdr_at_type kMapInfoFamily{"TRE header: family word", 0x43, 4, 72};
constexpr MDB_hdr_at_type kMapInfoScale{"TRE header: scale word", 0x78, 4, 124};
constexpr MDB_hdr_at_type kMapInfoSlotOffset{"TRE header: slot section offset", 0x31, 4, 63};
constexpr MDB_hdr_at_type kMapInfoSlotLength{"TRE header: slot section length", 0x35, 4, 63};
constexpr MDB_hdr_at_type kMapInfoSlotSize{"TRE header: slot record size", 0x39, 2, 63};
static_assert(kMapInfoScale.offset + kMapInfoScale.width <= kHeaderBytes, "the header block holds every field");

// The header values of the summary; a field the header is too short for reads as 0.
struct MapInfoHeader_t {
    std::uint32_t length = 0;
    std::uint32_t flags = 0;
    std::uint32_t family = 0;
    std::uint32_t scale = 0;
    std::uint32_t slot_offset = 0;
    std::uint32_t slot_length = 0;
    std::uint32_t slot_size = 0;
};

// Reads the field where the header has it; a header cut short by the end of the file fails
// under the field's name at its offset.
int ReadField(MDB_section_type* hdr, std::uint32_t length, const MDB_hdr_at_type& field, std::uint32_t* value)
{
    *value = 0;
    if (!MDB_hdr_has(length, field)) return MDB_OK;
    if (int st = MDB_section_seek(hdr, field.offset, field.name)) return st;
    return MDB_section_uint(hdr, field.width, value, field.name);
}

int ReadHeader(const MDB_tre_info_type& tre, MapInfoHeader_t* out)
{
    MDB_section_type hdr;
    MapInfoHeader_t h;
    int st = MDB_section_open(&hdr, tre.file, tre.hdr_offset, kHeaderBytes, "TRE header");
    if (st == MDB_OK) st = MDB_section_uint(&hdr, kMapInfoLength.width, &h.length, kMapInfoLength.name);
    if (st == MDB_OK) st = ReadField(&hdr, h.length, kMapInfoSlotOffset, &h.slot_offset);
    if (st == MDB_OK) st = ReadField(&hdr, h.length, kMapInfoSlotLength, &h.slot_length);
    if (st == MDB_OK) st = ReadField(&hdr, h.length, kMapInfoSlotSize, &h.slot_size);
    if (st == MDB_OK) st = ReadField(&hdr, h.length, kMapInfoFlags, &h.flags);
    if (st == MDB_OK) st = ReadField(&hdr, h.length, kMapInfoFamilyBit, &h.family);
    if (st == MDB_OK) st = ReadField(&hdr, h.length, kMapInfoScale, &h.scale);
    if (st != MDB_OK) return st;
    *out = h;
    return MDB_OK;
}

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

    // The header, read after the point listings so that a failure it notes is the last one; without
    // it the summary keeps what needs no header.
    const MDB_tre_info_type& tre = map->tre;
    MapInfoHeader_t h;
    const int status = ReadHeader(tre, &h);

    if (status == MDB_OK) {
        const std::uint32_t len = h.length;
        const std::uint32_t word = h.flags;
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
        if (MDB_hdr_has(len, kMapInfoFamilyBit) && (h.family & 1)) flags |= MDB_MAPINFO_FAMILY_BIT0;
        if (MDB_hdr_has(len, kMapInfoFamily)) {
            info->subfamily = static_cast<std::uint8_t>(h.family >> 8);
            info->family = static_cast<std::uint16_t>((h.family >> 16) & 0xFF);
        }
        if (MDB_hdr_has(len, kMapInfoScale) && h.scale != 0)
            info->scale_code = static_cast<std::uint8_t>(std::floor(255.0 - 20.0 * std::log10(static_cast<double>(h.scale))));
    }

    if ((lbl.sort_id[1] & 0x8000) && lbl.encoding != 6 && lbl.encoding != 7) flags |= MDB_MAPINFO_SORTED_LABELS;
    if (MDB_file_is_open(map->nod.file)) flags |= MDB_MAPINFO_ROUTING_GRAPH;
    if (tre.flags & (1u << 28)) flags |= MDB_MAPINFO_FLAG_BIT28;

    info->map_id = map->map_id;
    info->box = map->box;
    // The slot records; records may be shorter than the 3 bytes taken (they then overlap), so
    // the section reaches to the end of the file, and one beyond it leaves the remaining slots
    // as they are.
    MDB_section_type records;
    if (status == MDB_OK && MDB_hdr_has(h.length, kMapInfoSlotOffset) && slots && max_count > 0 &&
        MDB_section_open(&records, tre.file, h.slot_offset, UINT64_MAX, "TRE slot section") == MDB_OK) {
        const std::uint32_t n =
            h.slot_size == 0 ? 0 : std::min<std::uint32_t>(h.slot_length / h.slot_size, static_cast<std::uint32_t>(max_count));
        for (std::uint32_t i = 0; i < n; ++i) {
            std::uint32_t slot = 0;
            if (MDB_section_seek(&records, std::uint64_t{i} * h.slot_size, "TRE slot record") != MDB_OK ||
                MDB_section_u24(&records, &slot, "TRE slot record") != MDB_OK)
                break;
            slots[i] = slot;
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
