#ifndef MDB_ADDRDATA_H
#define MDB_ADDRDATA_H
// MDB_AddrData.h - the address data of NET roads: the address block after a road record, its
// postal-code, city and extra-city run lists, its label-mask list and its one or two bit-coded
// house-number streams, each decoded node by node.
//
// Address block, little-endian bytes:
//   1. address word: bits 0-9 nodes - 1, bits 10-11 postal-code mode, 12-13 city mode, 14-15
//      stream mode (0 a 1-byte stream length, 1 a 2-byte one, 2 and 3 no stream);
//   2. postal codes by mode: 0 a 1-byte length and a run list, 1 a 2-byte length and a run
//      list, 2 a single id on both sides of every node, 3 nothing;
//   3. cities, in the same four forms;
//   4. the first house-number stream: its length and its bytes;
//   5. with the road's extra-byte flag, a byte X: X bits 0-1 non-zero, (X & 3) + 1 bytes that
//      are skipped; X bits 5-6 the number of extra city lists; X bit 7 a second-stream block;
//   6. the extra city lists, each opened by a byte Y (single id or run list, see the reader);
//   7. with X bit 7: a size S (variable-length number) and S bytes: a flags byte G and, with G
//      bit 0, the second stream's length (2 bytes with G bit 1, else 1) and the stream;
//   8. with a road label mask of 0: a size S and S bytes of label-mask list;
//   9. with bit 3 of the road's per-road byte: the 24-bit road reference of the road's next
//      record.
// Ids of the postal-code and city lists take 1 byte when the LBL table has fewer than 256
// records, 2 when it has fewer than 65536, else 3.
//
// Every list and stream reads only inside its recorded length, and every length lies inside
// the NET road section; a block that claims more is bad data (status 1).

#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/reading/MDB_Section.h"

#include <cstdint>

constexpr std::int32_t MDB_ADDR_NONE = -1;

// A postal-code, city or extra-city list: runs of nodes, each with the ids of both sides.
struct MDB_addr_runs_type {
    MDB_section_type rd;  // the list's bytes
    std::uint8_t width = 1;    // bytes per id
    std::uint8_t kind = 0xFF;  // extra city lists: the list's kind (Y bits 0-1); 0xFF none
    bool kinded = false;       // extra city lists: each id carries its kind in its low two bits
    std::uint32_t run = 0;     // nodes left in the current run
    std::int32_t side[2] = {MDB_ADDR_NONE, MDB_ADDR_NONE};
    bool ended = false;
};

// The label-mask list: which of the road's names the house numbers of a node belong to.
struct MDB_addr_mask_type {
    MDB_section_type rd;  // the list's bytes
    std::uint8_t label_count = 0;
    std::uint32_t run = 0;
    std::uint32_t value = 0;
    bool ended = false;
};

// Decoding state of a house-number stream.
struct MDB_hnum_stream_type {
    MDB_section_type rd;  // the stream's bytes
    bool second = false;  // the second-stream form
    bool header_read = false;
    std::int32_t running[2] = {};
    std::int32_t start[2] = {};
    std::int32_t end[2] = {};
    std::int32_t last_length[2] = {};
    std::uint8_t length_width = 0;  // width bytes: bits 0-5 bits, 0x40 negated, 0x80 signed
    std::uint8_t skip_width = 0;
    std::uint8_t header_length_width = 0;
    std::uint8_t header_skip_width = 0;
    std::uint8_t parity[2] = {};  // 0 no numbers, 1 even, 2 odd, 3 all
    std::uint32_t window = 0;     // unread bits, least significant first
    std::uint8_t window_bits = 0; // bits in the window
    std::uint8_t format[2] = {};
    std::uint32_t node_skip = 0;
    bool last_range = false;
    bool ended = false;
    std::uint8_t label_count = 0;
    std::uint32_t label_mask = 0xF;
    std::uint8_t shift_value = 0;  // the map's NET shift value W
};

struct MDB_addr_block_type {
    bool present = false;  // the road has address data
    std::uint16_t nodes = 0;
    std::uint16_t word = 0;  // the address word
    std::uint8_t label_count = 0;
    std::uint8_t label_mask = 0xF;  // the road's; 0 when a label-mask list follows
    std::uint8_t extra = 0;         // the byte X, 0 without one
    std::uint8_t extra_count = 0;   // extra city lists
    MDB_addr_runs_type postal;
    MDB_addr_runs_type city;
    MDB_addr_runs_type extra_city[3];
    MDB_hnum_stream_type stream[2];
    bool has_second = false;
    MDB_addr_mask_type mask;
    bool has_mask = false;
    std::uint32_t next_road = 0xFFFFFFFFu;  // road reference of the road's next record
    std::uint32_t end = 0;                  // file position after the block
};

// Reads the address block of a road record into *block (cleared first; a road without address
// data leaves only the label count, mask and initial parities set). 0, or 1 for a failed read
// or a block that does not fit its lengths or the road section.
int MDB_addr_block_read(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_addr_block_type* block);

// Advance a run list by one node: 0, or 1 for a run whose ids are cut off by the list's end.
int MDB_addr_runs_next(MDB_addr_runs_type* list);
// Advance the label-mask list by one node; *mask receives the node's mask (low 4 bits): 0, or 1
// when a run announces more value bytes than the list has left.
int MDB_addr_mask_next(MDB_addr_mask_type* list, std::uint32_t* mask);
// Advance a house-number stream: the first stream by one node, the second by one range (until
// last_range is set). A stream that runs out ends with its ranges 0 to 0. 0, or 1 for a failed
// read or a header that cannot hold its start number.
int MDB_hnum_next_range(MDB_hnum_stream_type* stream);
// Makes a stored range inclusive and rounds its bounds inward to the parity.
void MDB_hnum_fix_range(std::int32_t* start, std::int32_t* end, std::uint8_t parity);

// Width in bytes of the ids of a table of count records.
std::uint8_t MDB_addr_id_width(std::uint32_t count);

#endif
