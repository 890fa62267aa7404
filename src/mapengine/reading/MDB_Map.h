#ifndef MDB_MAP_H
#define MDB_MAP_H
// MDB_Map.h - opening and closing a map into its per-map record, the subfile header readers,
// and the operations that clear and copy the engine's records.

#include "mapengine/reading/MDB_MapRecord.h"

#include <string>

// Opens the map's subfiles and reads their headers. sort_name may be null. On any failure the
// record is left closed.
int MDB_open_map(MDB_map_type* map, const char* name, const char* sort_name, MDB_map_location location);
// Safe on a closed record.
void MDB_close_map(MDB_map_type* map);
void MDB_reset_query(MDB_map_type* map);
// A rectangle no box overlaps.
const MDB_box_type* MDB_empty_box();

// Finds a subfile: "<name><ext>" or a slot of the container "<name>.VMP".
int MDB_open_subfile(MDB_file_ptr* file, const char* name, const char* ext, MDB_map_location location,
                     std::uint32_t* hdr_offset);
int MDB_read_tre_hdr(MDB_map_type* map, std::uint32_t* map_id, bool* long_header);
int MDB_read_rgn_hdr(MDB_map_type* map);
int MDB_read_lbl_hdr(MDB_map_type* map);
int MDB_read_net_hdr(MDB_map_type* map);  // always 0
int MDB_read_nod_hdr(MDB_nod_info_type* nod, const char* name, MDB_map_location location,
                     std::uint32_t* table, int table_size);
int MDB_open_srt(MDB_map_type* map);
int MDB_open_dem(MDB_map_type* map);

// Map id of a short TRE header, from the map name and the header's creation date.
std::uint32_t MDB_map_id_from_name(const char* name, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                   std::uint8_t minute);

// Record operations.
void MDB_init_map_rec(MDB_map_type* map);
// The copy gets file objects of its own (own positions and block buffers over the same files),
// so that it can be used on another thread.
void MDB_copy_map_rec(MDB_map_type* dst, const MDB_map_type* src);
void MDB_map_copy_init(MDB_map_type* map);
void MDB_map_copy_free(MDB_map_type* map);
void MDB_copy_query_state(MDB_query_type* dst, const MDB_query_type* src);
void MDB_nod_info_clear(MDB_nod_info_type* nod);
void MDB_dem_info_clear(MDB_dem_info_type* dem);
void MDB_criteria_clear(MDB_criteria_type* criteria);
MDB_nod_info_type* MDB_nod_info_copy(MDB_nod_info_type* dst, const MDB_nod_info_type* src);

#endif
