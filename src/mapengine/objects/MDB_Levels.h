#ifndef MDB_LEVELS_H
#define MDB_LEVELS_H
// MDB_Levels.h - map levels and the query state: choosing a level for a resolution, walking the
// subdivisions of a level that meet the query rectangle, and the object types present at a
// level, from which searches build their type filters.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// Kinds of the per-kind arrays: criteria are points, lines, areas; filters areas, lines, points.
enum : int { MDB_KIND_POINTS = 0, MDB_KIND_LINES = 1, MDB_KIND_AREAS = 2 };
enum : int { MDB_FILTER_AREAS = 0, MDB_FILTER_LINES = 1, MDB_FILTER_POINTS = 2 };
// Overview sections of TRE: lines, areas, points.
enum : int { MDB_OVERVIEW_LINES = 0, MDB_OVERVIEW_AREAS = 1, MDB_OVERVIEW_POINTS = 2 };

std::uint8_t MDB_select_level(MDB_map_type* map, std::uint8_t bits, std::int16_t offset);
int MDB_reset_walk(MDB_map_type* map);
int MDB_next_subdivision(MDB_map_type* map, std::uint8_t level);

int MDB_list_types(const MDB_file_ptr& tre, std::uint8_t level, std::uint16_t* types, std::uint16_t capacity,
                   std::uint16_t* count, std::uint32_t* masks, MDB_class_entry_type* classes,
                   std::uint16_t class_capacity, std::uint16_t* class_count, const MDB_overview_type* section,
                   const MDB_criteria_type* criteria, std::uint8_t type_mask, std::uint16_t type_base,
                   bool subtype_flag, bool class_flag);
int MDB_list_area_types(MDB_map_type* map, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                        std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
                        std::uint16_t* class_count);
int MDB_list_line_types(MDB_map_type* map, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                        std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
                        std::uint16_t* class_count);
int MDB_list_point_types(MDB_map_type* map, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                         std::uint32_t* masks, MDB_class_entry_type* classes, std::uint16_t class_capacity,
                         std::uint16_t* class_count);

bool MDB_build_type_filter(MDB_map_type* map, MDB_criteria_type* criteria, const MDB_overview_type* std_section,
                           const MDB_overview_type* ext_section, std::uint16_t max_classes,
                           MDB_type_filter_type* filter);
int MDB_find_type(std::uint16_t type, std::uint32_t wanted, const std::uint16_t* types, const std::uint32_t* masks,
                  std::uint16_t count, std::uint16_t* found);
std::uint32_t MDB_wanted_classes(MDB_map_type* map, const MDB_type_filter_type* filter,
                                 const MDB_criteria_type* criteria);

#endif
