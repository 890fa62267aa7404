#ifndef MDB_NETRECORDS_H
#define MDB_NETRECORDS_H
// MDB_NetRecords.h - the NET part of the per-map record: the header fields and sections.

#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Status.h"

#include <cstdint>
#include <vector>

// A section of NET: offset, length, shift or record size, count.
struct MDB_net_section_type {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint8_t shift = 0;
    std::uint16_t rec_size = 0;
    std::uint32_t count = 0;
};

struct MDB_net_info_type {
    MDB_file_ptr file;
    MDB_file_ptr file2;  // a second read position on the same subfile
    // Header fields (MDB_Headers.cpp has their layout).
    MDB_net_section_type roads;      // road records
    MDB_net_section_type segments;   // road segments
    MDB_net_section_type sorted;     // sorted roads, or the bit-sized table when that is empty
    bool sorted_in_bits = false;
    MDB_net_section_type bit_roads;  // road records of the bit-stream format
    MDB_net_section_type road_index; // road index of the road geometry
    std::uint8_t shift_value = 0;
    std::uint32_t spare_word = 0;    // kept as read
    std::uint32_t flags = 1;         // NET flag word; its bits 5-13 add to the road flags
    std::uint32_t road_flags = 0;
    std::uint32_t road_index_key = 0;  // low 3 bits: the key width of the road index
    std::uint8_t level_index[MDB_LEVELS] = {};
    std::vector<std::uint8_t> work;
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
};

#endif
