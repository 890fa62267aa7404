#ifndef MDB_QUERYRECORDS_H
#define MDB_QUERYRECORDS_H
// MDB_QueryRecords.h - the query part of the per-map record: the object search's level,
// cursors, box and criteria, and the type filters.

#include "mapengine/reading/MDB_Status.h"

#include <cstdint>
#include <map>
#include <vector>

// Type criteria of one object kind: mode 1 lists the wanted types, 0 the excluded ones; each
// type maps to a mask of subtypes (bit s for subtype s & 31). An empty map wants everything.
struct MDB_criteria_type {
    std::uint32_t mode = 0;
    std::map<std::uint16_t, std::uint32_t> types;
};

struct MDB_query_type {
    std::uint8_t level = 0;
    std::uint16_t cursor[MDB_LEVELS] = {};
    MDB_criteria_type* criteria = nullptr;  // the running search's criteria
    MDB_criteria_type kind_criteria[3];     // points, lines, areas
    MDB_box_type box{0, 0, 0, 0};
    MDB_box_type secondary{0, 0, 0, 0};
    std::uint32_t object[3] = {};  // search states (object ids): points, lines, areas
    std::uint32_t classes = 0;     // wanted object classes, 0 = no class filter
    MDB_progress_fn progress = nullptr;
    void* progress_data = nullptr;
};

// A class entry of a type list: one per (type, class) pair.
struct MDB_class_entry_type {
    std::uint16_t type;
    std::uint8_t cls;
    std::uint32_t mask;
};

struct MDB_type_filter_type {
    std::uint16_t capacity = 0;
    std::uint16_t count = 0;
    std::uint16_t class_count = 0;
    std::uint16_t class_capacity = 0;
    std::uint8_t level = 0xFF;
    std::vector<std::uint16_t> types;
    std::vector<std::uint32_t> masks;
    std::vector<MDB_class_entry_type> classes;
};

#endif
