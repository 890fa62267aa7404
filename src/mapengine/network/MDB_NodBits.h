#ifndef MDB_NODBITS_H
#define MDB_NODBITS_H
// MDB_NodBits.h - the pieces the road network readers and the routing graph share to read the
// NOD node section: its bounds, a bounded read, and the entries of a node's link list, read
// through a most-significant-bit-first stream of the section cursor (MDB_Section.h).
//
// Link list entry (MSB-first, after the node header): a flag of 8 bits, or 4 once a compact
// list's flag had bit 3 (bits 0-2 the link level, bit 7 the last entry; on the first entry bit
// 5 halves the heading width). Full-form lists give the items by flag bits 3-6; compact lists
// code them in flag bits 4-6 (kLinkCodes). Then, in order: road index (8 bits), heading, length
// (a 4-bit prefix counting its low 1 bits, n, then 4 (n + 1) more bits), target (9 bits: a
// far-node index, or with more bits a signed offset to the node id), the chord pair of a
// full-form entry with flag bit 3, and the extra data the NOD flag word announces.

#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/reading/MDB_Section.h"

#include <cstdint>

// The node section is there and inside its file.
bool MDB_nod_section_ok(const MDB_nod_info_type& nod);

// n bytes of NOD at pos; 1 when they are not all in the file (noted as a NOD record).
int MDB_nod_read(const MDB_map_type* map, std::uint64_t pos, std::uint8_t* b, std::uint32_t n);

// The reader of one node's link list: the bit stream and what carries over between entries.
struct MDB_link_list_type {
    MDB_bits_type bits;       // most significant bit first, over the list's bytes
    bool full = false;        // node flag bit 5: full form
    bool nine = false;        // node flag bit 6: targets are 9-bit codes
    std::uint32_t nod_flags = 0;  // the NOD flag word (extra data after each entry)
    std::uint32_t node_id = 0;
    unsigned flag_width = 8;
    unsigned head_width = 8;
    unsigned level = 6;
    int prev_kind = 2;
    bool forward_seen = false;  // a primary forward link of the current road was seen
    std::uint32_t entry = 0;    // entries read so far
};

// One entry as the stream gives it. Heading and road index are -1 when the entry has none.
struct MDB_link_item_type {
    std::uint32_t flag = 0;  // the flag, left-aligned to 8 bits, bit 5 as the list form sets it
    int kind = 2;            // 1 along the road's direction, 0 against it, 2 no target
    unsigned code = 0;       // compact lists: flag bits 4-6
    bool has_target = false, has_length = false, has_road = false, has_heading = false;
    std::int32_t road = -1;
    int heading = -1;
    bool toggle = false;        // the length's mark toggle bit (full form) was set
    std::uint32_t length = 0;   // in link length units, before the shift
    std::uint32_t target = 0;   // the 9-bit (or shifted 8-bit) target code
    std::uint32_t far_index = 0xFFFFFFFFu;  // index into the far-node table, or none
    std::int64_t target_id = -1;            // an offset target resolved against the node id
    bool chord = false;
    int chord_bearing = -1;
    int straightness = -1;
};

// A road entry of a routing record is at most this many bits long.
constexpr std::uint32_t MDB_ROAD_ENTRY_MAX_BITS = 160;

// A node's link list is read within this many bytes after its header.
constexpr std::uint32_t MDB_LINK_LIST_BYTES = 512;

// Opens the link list of a node over the bytes after its header (up to MDB_LINK_LIST_BYTES,
// never past the node section); *start receives their file position.
int MDB_link_list_open(const MDB_map_type* map, const MDB_node_type* node, MDB_link_list_type* list,
                       std::uint64_t* start);

// The bytes of the list read so far, whole.
inline std::uint64_t MDB_link_list_bytes(const MDB_link_list_type& list)
{
    return (MDB_bits_used(&list.bits) + 7) / 8;
}

// The flag of the next entry and which items it has; no item is read yet. Readers of the same
// NOD file may run between entries (a far node, a road entry, a nested list): the list takes
// its bytes afresh here.
int MDB_link_list_head(MDB_link_list_type* list, MDB_link_item_type* item);

// The entry's items after MDB_link_list_head, up to and including its extra data. A road
// index clears the forward mark; the caller sets it, and the previous kind, as it takes the
// entry.
int MDB_link_list_items(MDB_link_list_type* list, MDB_link_item_type* item);

#endif
