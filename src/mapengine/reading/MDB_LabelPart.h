#ifndef MDB_LABELPART_H
#define MDB_LABELPART_H
// MDB_LabelPart.h - what the label, sort-table, place-table and road-reference readers keep in
// the per-map record: the loaded sort table, the tables of compressed and multilingual labels
// and the road-reference cursor.

#include "mapengine/reading/MDB_Srt.h"

#include <cstdint>
#include <vector>

// Cursor over the road-reference groups of the loaded subdivision.
struct MDB_roadref_cursor_type {
    std::uint16_t subdivision = 0;
    std::uint32_t group = 0;         // number of the group read
    std::uint32_t group_start = 0;   // absolute position of its length field
    std::uint32_t group_end = 0;     // absolute end of the group
    std::uint32_t entries = 0;       // absolute position of its first entry
    std::uint32_t base = 0;          // base road index
    std::uint32_t counts[3] = {};    // c1 (1-byte), c2 (10-bit), c3 (2-byte entries)
    std::uint32_t before = 0;        // entries of the groups before this one
    std::uint32_t index = 0;         // next entry of the group
    std::uint32_t road = 0;          // the entry read last: road index and piece
    std::uint8_t piece = 0;
    std::uint8_t offset = 0;         // road-index offset of that entry within the base's record
};

// Node cache of the road readers: four decoded node headers, most recently used first
// (id, offset, latitude, longitude, flags | header length << 8, record; id -1 empty).
struct MDB_node_cache_type {
    std::int32_t entry[4][6] = {{-1}, {-1}, {-1}, {-1}};
    bool stale = false;
};

struct MDB_label_part_type {
    MDB_srt_type srt;  // its file is the record's sort-table handle once the table was read
    // Word table of compressed labels, loaded whole on first use.
    std::vector<std::uint8_t> words;
    bool words_loaded = false;
    // First 3 bytes of each multilingual table entry, loaded on first use.
    std::vector<std::uint32_t> ml_entries;
    bool ml_loaded = false;
    // Road references of the loaded subdivision (extended object readers).
    MDB_roadref_cursor_type roadref;
    MDB_node_cache_type nodes;
};

#endif
