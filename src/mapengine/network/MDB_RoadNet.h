#ifndef MDB_ROADNET_H
#define MDB_ROADNET_H
// MDB_RoadNet.h - the routing records, nodes and roads of the NOD node section as the object
// decoders read them: routing records by index and by offset, link classes, road entries,
// node headers and the quick scan of a node's link list for the next node of a road; then a
// road named by a road reference, walked node by node, and the geometry of one of its pieces.
//
// The readers keep small most-recently-used caches in the per-map record (four entries each).

#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// A routing record of the node section, decoded.
struct MDB_route_rec_type {
    std::int32_t index = -1;
    std::uint32_t start = 0;  // byte range within the node section
    std::uint32_t end = 0;
    std::uint16_t flags = 0;
    std::int32_t lon = 0;  // position bases
    std::int32_t lat = 0;
    std::uint32_t net_base = 0;
    std::uint16_t road_bits = 0;  // bits per road entry
    std::uint8_t roads = 0;
    std::uint8_t far_count = 0;
    std::uint8_t class_runs = 0;
    std::uint8_t access_count = 0;
};

// A routing node: id, header position and the decoded header.
struct MDB_node_type {
    std::int32_t id = -1;
    std::uint32_t offset = 0;  // id shifted by the node shift, within the node section
    MDB_position_type pos{0, 0};
    std::uint8_t flags = 0;    // header byte bits 3-6 kept in place
    std::uint8_t hdr_length = 0;
    std::int32_t record = -1;  // the routing record that holds it
};

// A road entry of a routing record: a 12-bit head (flag bits 0-7, 16-19; bit 8 a road offset
// relative to the record's base followed by the first node's distance back from the record),
// the NET road offset, an access-mask index when the record has masks, a speed code by the
// record's flag bits 13-14, one bit per option flag of the record's option byte.
struct MDB_road_entry_type {
    std::uint32_t flags = 0;      // the road's flag word: bits 0-7 and 16-19; read in full also
                                  // 8-10 speed code, 11 miles, 12-14 option flags
    std::int32_t net_road = -1;   // NET road offset
    std::int32_t first_node = -1; // node id, when the entry gives its node offset
    std::uint32_t access_index = 0;  // read in full: 1-based index of the access mask, 0 none
    std::uint8_t alt_classes[2] = {};  // the two alternative classes, when asked for
};

// How much of a road entry to read: the road, also its first node (fails when the entry's
// node offset lies before the node section), every field (the node as far as it is valid), or
// the road, its access-mask index and the two alternative classes that follow it.
enum MDB_road_entry_parts { MDB_ENTRY_ROAD, MDB_ENTRY_NODE, MDB_ENTRY_ALL, MDB_ENTRY_ALT_CLASSES };

// A road read for decoding: a cursor over its routing nodes.
struct MDB_road_rec_type {
    MDB_route_rec_type record;
    std::uint16_t line_type = 0;
    std::uint8_t link = 0;
    std::uint32_t flags = 0;  // bit 3 direction, 17 one piece, 18 first piece shaped, 19 coarser levels
    std::uint8_t one_piece = 0, first_shape = 0, upper = 0;
    std::int32_t net_road = -1;
    std::uint8_t resolution = 0;
    std::uint32_t geometry = 0;  // the byte before the NET record; geometry is read backwards from it
    MDB_node_type node;
    std::uint32_t steps = 0;  // nodes stepped since the first
    // The most node steps a walk of the road takes: its own node steps when its NET record has
    // node data, else twice the nodes the node section has room for (a road may pass a node
    // twice); damaged links that lead round in a circle end there.
    std::uint32_t max_steps = 0x7FFF;
};

// Cached readers.
int MDB_road_record_offset(MDB_map_type* map, std::int32_t index, std::uint32_t* start, std::uint32_t* end);
int MDB_road_record(MDB_map_type* map, std::int32_t index, MDB_route_rec_type* rec);
int MDB_road_record_index(MDB_map_type* map, std::uint32_t offset, std::int32_t* index);
// The class of link a of a record and the range of links of its class run.
int MDB_road_class(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t link, std::uint8_t* cls,
                   std::uint8_t* first, std::uint8_t* last);
// Road entry link of a record; options is the record's option byte (bits 0-2, read in full only).
int MDB_road_entry(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t link, MDB_road_entry_parts parts,
                   std::uint8_t options, MDB_road_entry_type* entry);
int MDB_link_entry(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t link, bool want_node,
                   MDB_road_entry_type* entry);
// Entry i of a record's far-node table (a 24-bit node id).
int MDB_node_link_entry(MDB_map_type* map, const MDB_route_rec_type* rec, std::uint32_t i, std::uint32_t* id);
// The header of node node->id, held by the routing record rec: position, flags, header length.
int MDB_node_header(MDB_map_type* map, const MDB_route_rec_type* rec, MDB_node_type* node);
// The node of node->id: its record, position, flags and header length.
int MDB_node_record(MDB_map_type* map, MDB_node_type* node);
// The target of the first primary forward link of a road at a node: by road index within the
// node's record when road_index >= 0, else by NET road offset; *found_road (optional) receives
// the link's road index. 3 when the node has none.
int MDB_link_find(MDB_map_type* map, const MDB_node_type* node, std::int32_t road_index, std::int32_t net_road,
                  std::int32_t* target, std::int32_t* found_road = nullptr);

// Roads.
int MDB_road_read(MDB_map_type* map, std::int32_t record, std::uint8_t link, MDB_road_rec_type* road);
int MDB_road_next_piece(MDB_map_type* map, MDB_road_rec_type* road);
// A backward stream over NET's road data from position (a road's geometry or one of its
// blocks): it cannot leave the road section.
int MDB_road_stream(MDB_map_type* map, std::uint64_t position, MDB_bits_type* rd, const char* what);
// The road's piece list, read by the backward reader: count words into counts (room for 255),
// the top-bit position (d - 1), the piece count and the count width d.
int MDB_road_level_counts(MDB_bits_type* rd, std::uint16_t* counts, std::uint32_t* top_bit, std::uint32_t* pieces,
                          std::uint32_t* width);
int MDB_road_skip_block(MDB_bits_type* rd);
int MDB_road_skip_blocks(MDB_bits_type* rd);
// A straight piece through nodes nodes of the road (0: to the last).
int MDB_road_nodes(MDB_map_type* map, MDB_road_rec_type* road, std::uint32_t nodes, MDB_line_type* line, bool last,
                   std::uint32_t detail);
// A piece as a shape stream between routing nodes (most detailed level): nodes node steps (or
// all), next_shape when the following piece has a shape block, last for the road's last piece.
int MDB_road_shape(MDB_map_type* map, MDB_road_rec_type* road, MDB_bits_type* rd, std::uint32_t nodes,
                   bool next_shape, MDB_line_type* line, bool last, std::uint32_t detail);
// A piece's shape on a coarser level: its first point from the loaded subdivision's centre,
// then table-coded differences until a zero pair or the end of the block.
int MDB_road_shape_upper(MDB_map_type* map, MDB_bits_type* rd, MDB_line_type* line);
int MDB_road_line_geometry(MDB_map_type* map, MDB_road_rec_type* road, std::uint32_t piece, MDB_line_type* line,
                           std::uint32_t detail);
// Walking a road's routing nodes in the order of its geometry, piece by piece.
struct MDB_road_walk_type {
    MDB_road_rec_type road;
    std::uint32_t pieces = 1;       // pieces of the road's piece list
    std::uint32_t piece = 0;        // the piece being walked
    std::uint32_t left = 0;         // node steps left in it (0xFFFFFFFF: to the road's end)
    std::uint16_t counts[255] = {};
    std::uint32_t width = 4;
    std::uint32_t block = 0;        // NET position of the next shape block
    bool started = false;
    bool done = false;
};
int MDB_road_walk_first(MDB_map_type* map, std::int32_t record, std::uint8_t link, MDB_road_walk_type* walk,
                        MDB_node_type* node);
int MDB_road_walk_next(MDB_map_type* map, MDB_road_walk_type* walk, MDB_node_type* node);
// The walk of a road known by its NET road offset: its routing record (record, or the first
// that lists the road when -1) and link looked up first. 3 when no record lists it.
int MDB_road_walk_first_road(MDB_map_type* map, std::int32_t net_road, std::int32_t record, MDB_road_walk_type* walk,
                             MDB_node_type* node);

// The line of the current road-reference entry.
int MDB_road_line(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail);

#endif
