#ifndef MDB_LABELPART_H
#define MDB_LABELPART_H
// MDB_LabelPart.h - what the label, sort-table and place-table readers keep in the per-map
// record: the loaded sort table and the tables of compressed and multilingual labels.

#include "mapengine/core/MDB_Srt.h"

#include <cstdint>
#include <vector>

struct MDB_label_part_type {
    MDB_srt_type srt;  // its file is the record's sort-table handle once the table was read
    // Word table of compressed labels, loaded whole on first use.
    std::vector<std::uint8_t> words;
    bool words_loaded = false;
    // First 3 bytes of each multilingual table entry, loaded on first use.
    std::vector<std::uint32_t> ml_entries;
    bool ml_loaded = false;
};

#endif
