#ifndef MDB_MAPRECORD_H
#define MDB_MAPRECORD_H
// MDB_MapRecord.h - the per-map record: one per opened map, holding each subfile's part, the
// query state and the reader parts above the reading layer.

#include "mapengine/reading/MDB_DemRecords.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_LabelPart.h"
#include "mapengine/reading/MDB_LblRecords.h"
#include "mapengine/reading/MDB_NetRecords.h"
#include "mapengine/reading/MDB_NodRecords.h"
#include "mapengine/reading/MDB_QueryRecords.h"
#include "mapengine/reading/MDB_RgnRecords.h"
#include "mapengine/reading/MDB_Status.h"
#include "mapengine/reading/MDB_TreRecords.h"

#include <cstdint>

// The per-map record, one per opened map, passed first to every engine call on that map.
// Copying it with = shares the file objects; MDB_copy_map_rec gives the copy its own.
struct MDB_map_type {
    char name[11] = {};
    char sort_name[11] = {};
    MDB_map_location location;
    std::uint32_t map_id = 0;  // 0 while closed
    MDB_box_type box{0, 0, 0, 0};
    MDB_tre_info_type tre;
    MDB_rgn_info_type rgn;
    MDB_lbl_info_type lbl;
    MDB_net_info_type net;
    MDB_nod_info_type nod;
    MDB_file_ptr srt_file;  // the sort table's file; the loaded table follows in the sort part
    MDB_dem_info_type dem;
    MDB_query_type query;
    MDB_type_filter_type filter[3];  // areas, lines, points

    // --- Fields of the label, sort-table, place-table and nearest-feature readers go below.
    MDB_label_part_type labels;  // label, sort-table and place-table readers
};

#endif
