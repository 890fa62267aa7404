#ifndef MDB_MAPINFO_H
#define MDB_MAPINFO_H
// MDB_MapInfo.h - the summary of an opened map that the map product library caches and the
// route calculation copies into its routing map slots: the levels that carry data, what the
// map holds (road network, routing graph, cities, points of interest, postal codes, highways),
// its priority and family among the maps of a product, its id, box and chart date.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Bits of MDB_map_info_type::flags.
enum : std::uint32_t {
    MDB_MAPINFO_CITY_TABLE = 0x1,
    MDB_MAPINFO_ROADS = 0x2,
    MDB_MAPINFO_SORTED_ROADS = 0x4,
    MDB_MAPINFO_ROAD_SEGMENTS = 0x8,
    MDB_MAPINFO_POINT_INDEX = 0x10,
    MDB_MAPINFO_ROUTABLE = 0x20,
    MDB_MAPINFO_OVERVIEW_BIT1 = 0x40,
    MDB_MAPINFO_FAMILY_BIT0 = 0x80,
    MDB_MAPINFO_HIGHWAYS = 0x100,
    MDB_MAPINFO_POSTAL_CODES = 0x200,
    MDB_MAPINFO_SORTED_LABELS = 0x800,
    MDB_MAPINFO_NUMBER_AFTER_STREET = 0x1000,  // addresses are written street first
    MDB_MAPINFO_FLAG_BIT3 = 0x2000,
    MDB_MAPINFO_ROUTING_GRAPH = 0x4000,
    MDB_MAPINFO_FLAG_BIT4 = 0x8000,
    MDB_MAPINFO_CITIES = 0x20000,
    MDB_MAPINFO_POIS = 0x40000,
    MDB_MAPINFO_FAMILY_VALUE = 0x80000,
    MDB_MAPINFO_FLAG_BIT28 = 0x200000,
};

// The family of marine charts, whose summary carries a chart date.
constexpr std::uint16_t MDB_MARINE_FAMILY = 18;

struct MDB_map_info_type {
    std::uint8_t level_count = 0;
    std::uint8_t level_bits[MDB_LEVELS] = {};  // levels with subdivisions that are not hidden, in order
    std::uint8_t priority = 0;
    std::uint8_t subfamily = 0;
    std::uint16_t family = 0;
    std::uint8_t scale_code = 0;
    std::uint32_t map_id = 0;
    std::uint32_t flags = 0;
    MDB_box_type box{0, 0, 0, 0};
    std::uint16_t chart_date = 0;  // (year - 1900) * 16 + month
};

// Fills the summary; returns the status of reading the TRE header (the summary then holds what
// does not need the header). With slots, up to max_count records (3 bytes each) of the TRE
// section described at header offset 0x31 are stored in them.
int MDB_get_map_info(MDB_map_type* map, MDB_map_info_type* info, int max_count, std::uint32_t* slots);

#endif
