#ifndef MDB_NODRECORDS_H
#define MDB_NODRECORDS_H
// MDB_NodRecords.h - the NOD part of the per-map record: the header fields and the caches
// of the routing record and node readers.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_HuffTable.h"

#include <cstdint>
#include <vector>

struct MDB_nod_info_type {
    MDB_file_ptr file;
    MDB_file_ptr file2;
    // Header fields (MDB_Headers.cpp has their layout).
    std::uint32_t classic_offset = 0;  // node groups of the classic format
    std::uint32_t classic_length = 0;
    std::uint32_t flags = 0;  // bits 3-4 extra data per link, 5-7 link length shift, 8 left-hand
                              // traffic, 10-12 extra node precision, 13 shift sign, 14 alternative classes
    std::uint8_t group_shift = 0;  // of classic groups, routing records and record table values
    std::uint8_t node_shift = 0;   // a node's position in its section is its id shifted by this
    std::uint16_t classic_road_size = 0;  // a road-table entry of a classic group
    std::uint32_t spare_words[2] = {};     // kept as read; no reader uses them
    std::uint32_t boundary_offset = 0;     // boundary-node table
    std::uint32_t boundary_length = 0;
    std::uint16_t boundary_rec_size = 0;
    std::uint8_t boundary2_level = 0;  // low 3 bits: the lowest level that uses the second table
    std::uint32_t boundary2_offset = 0;
    std::uint32_t boundary2_length = 0;
    std::uint32_t node_offset = 0;  // node section; a length of 0: the classic format
    std::uint32_t node_length = 0;
    std::uint16_t class_run_size = 0;  // bytes of one class run of a routing record
    std::uint32_t record_table_offset = 0;
    std::uint32_t record_table_length = 0;
    std::uint16_t record_table_step = 0;   // bytes between two entries
    std::uint32_t record_table_flags = 0;  // bits 0-1: an entry's byte width minus 1
    // Caches of the routing record and node readers.
    std::uint32_t index_cache[16] = {};
    bool index_cache_stale = false;
    std::int32_t class_cache[8] = {};
    bool class_cache_stale = false;
    std::int32_t record_cache[36] = {};
    bool record_cache_stale = false;
    MDB_huff_table_type geometry_table;
    std::vector<std::uint8_t> work;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
};

#endif
