#ifndef MDB_TRERECORDS_H
#define MDB_TRERECORDS_H
// MDB_TreRecords.h - the TRE part of the per-map record: the header fields, the object
// overviews and the loaded subdivision.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>

// Overview section of one object kind in TRE: where its records are and how many.
struct MDB_overview_type {
    std::uint32_t offset = 0;
    std::uint16_t count = 0;
    std::uint16_t rec_size = 0;
};

// Extended-offset fields of a subdivision: offsets in the extended sections and, for the extra
// precision, in the RGN extra-data area.
enum MDB_ext_field : int {
    MDB_EXT_AREAS = 0,
    MDB_EXT_LINES = 1,
    MDB_EXT_POINTS = 2,
    MDB_XP_EXT_AREAS = 3,
    MDB_XP_EXT_LINES = 4,
    MDB_XP_EXT_POINTS = 5,
    MDB_XP_AREAS = 6,
    MDB_XP_LINES = 7,
    MDB_XP_POINTS = 8,
    MDB_EXT_FIELDS = 9,
};

// The loaded subdivision.
struct MDB_subdiv_type {
    std::uint16_t number = 0;  // 0: none loaded
    std::uint8_t level = 0;
    std::uint8_t bits = 0;      // the level's resolution
    std::uint8_t ext_bits = 0;  // extra-precision bit count e (most detailed level only)
    std::uint32_t rgn_offset = 0;  // relative to the RGN data section
    std::uint16_t rgn_length = 0;
    std::uint8_t kinds = 0;  // 0x01 points, 0x02 indexed points, 0x04 lines, 0x08 areas, 0x10 road refs
    MDB_position_type centre{0, 0};
    MDB_box_type box{0, 0, 0, 0};
    std::uint32_t half_width = 0;   // shifted to semicircles
    std::uint32_t half_height = 0;
    bool last_child = false;
    std::uint16_t first_child = 0;
    bool ext_loaded = false;
    std::uint32_t ext_offset[MDB_EXT_FIELDS] = {};
    std::uint32_t ext_length[MDB_EXT_FIELDS] = {};
    std::uint32_t class_mask = 0;
};

struct MDB_tre_info_type {
    MDB_file_ptr file;
    std::uint32_t subdiv_offset = 0;
    std::uint16_t total_subdivs = 0;
    std::uint16_t hidden_mask = 0xFFFF;  // bit L: level L hidden or absent
    std::uint16_t first_subdiv[MDB_LEVELS] = {};
    std::uint8_t coord_bits[MDB_LEVELS] = {};
    std::uint8_t select_bits[MDB_LEVELS] = {};
    std::uint8_t lowest_level = 8;
    std::uint8_t highest_level = 0;
    // Extended-offset section: one record per subdivision from ext_first on, plus a closing one.
    std::uint16_t ext_rec_size = 0;
    std::uint16_t ext_count = 0;
    std::uint16_t ext_first = 0;
    std::uint32_t ext_offset = 0;
    std::uint32_t ext_flags = 0;
    std::uint32_t flags = 0;
    MDB_overview_type overview[3];      // lines, areas, points
    MDB_overview_type ext_overview[3];  // lines, areas, points
    std::uint8_t class_room[3] = {};    // lines, areas, points
    MDB_subdiv_type subdiv;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
    bool date_rule = false;  // the creation-date rule of the map summary holds
};

#endif
