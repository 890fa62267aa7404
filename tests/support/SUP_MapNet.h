#ifndef TESTS_SUPPORT_SUP_MAPNET_H
#define TESTS_SUPPORT_SUP_MAPNET_H
// SUP_MapNet.h - writes the NET and NOD subfiles of a small road network for engine tests: the
// NOD node section with its record table, two routing records that list the same roads (the
// second is the one road references name; the first holds the nodes, with compact link lists
// of forward links through the far-node table), and the NET road records with the piece lists
// of their geometry stored just before them, and after them the address data of roads that
// carry it (postal-code and city run lists, extra city lists, house-number streams written by an
// encoder of their opcodes, label-mask list, next-record value). Also the road-reference groups
// of RGN.

#include "support/SUP_MapBuilder.h"

#include <cstdint>
#include <vector>

namespace support {

struct NetNode_t {
    std::int16_t dlon = 0;  // from the record's bases, 12-bit map units
    std::int16_t dlat = 0;
    // Forward links: (road index, target node index).
    std::vector<std::pair<std::uint8_t, std::uint16_t>> links;
};

// --- Address data.

// One run of a postal-code, city or extra-city list: nodes covered, kind 0 to 7 and its ids
// (kind 0 to 2 one id, 3 two, 4 to 7 none). Runs of more than 32 nodes take the kind-7 form.
struct AddrRun_t {
    std::uint32_t nodes = 1;
    std::uint8_t kind = 0;
    std::vector<std::uint32_t> ids;
};

// A postal-code or city list: mode 0 or 1 a run list (1- or 2-byte length), 2 a single id,
// 3 none.
struct AddrList_t {
    unsigned mode = 3;
    std::uint32_t single = 0;
    std::vector<AddrRun_t> runs;
};

// An extra city list: its kind (0 to 3); a single id (stored as written, at least 1) or a run
// list whose ids carry their own kind in their two low bits when kinded.
struct ExtraCity_t {
    std::uint8_t kind = 0;
    bool single = true;
    std::uint32_t id = 1;
    bool kinded = false;
    std::vector<AddrRun_t> runs;
};

// One range of a node, per side: inclusive bounds as the reader hands them out, in stream
// order, and the parity (0 none, 1 even, 2 odd, 3 all). Second streams also set each side's
// format byte and may change the label mask (-1 keeps it).
struct HnumSide_t {
    std::int32_t from = 0;
    std::int32_t to = 0;
    std::uint8_t parity = 3;
    std::uint8_t format = 0;
};
struct HnumRange_t {
    HnumSide_t side[2];
    int labelMask = -1;
};

// A house-number stream: per node its ranges (exactly one in a first stream; none: the node is
// skipped). Skips and lengths are written as signed numbers of skipBits and lengthBits bits.
struct HnumStream_t {
    std::int32_t start = 0;
    bool longStart = false;  // the start number's high part takes W - 4 (W - 5) bits
    unsigned skipBits = 10;
    unsigned lengthBits = 11;
    std::vector<std::vector<HnumRange_t>> nodes;
};

// The label-mask list: runs of nodes; bytes 0 shifts the value by the label count, 1 to 3
// replaces it by that many bytes of value.
struct MaskRun_t {
    std::uint32_t nodes = 1;
    unsigned bytes = 0;
    std::uint32_t value = 0;
};

struct AddrData_t {
    std::uint16_t nodes = 1;
    std::uint8_t postalWidth = 1;  // id widths, as the LBL table sizes give them
    std::uint8_t cityWidth = 1;
    std::uint32_t cityCount = 0;   // LBL city records, for the width of extra city ids
    AddrList_t postal;
    AddrList_t city;
    bool hasFirst = true;
    bool longFirstLength = false;  // a 2-byte length of the first stream
    HnumStream_t first;
    bool extraByte = false;
    std::uint8_t skipped = 0;      // X bits 0-1: (skipped + 1) bytes the reader steps over
    std::vector<ExtraCity_t> extra;
    bool hasSecond = false;
    bool longSecondLength = false;
    HnumStream_t second;
    std::uint8_t labelMask = 0xF;  // 0: maskList follows
    std::vector<MaskRun_t> maskList;
    bool sideOrder = false;
    int nextRoad = -1;  // index of the road whose record continues this one
};

// The house-number stream's bytes (first or second form). shift is the map's NET shift value,
// labels the road's label count.
Bytes_t EncodeHnumStream(const HnumStream_t& stream, bool second, std::uint8_t shift, unsigned labels,
                         bool sideOrder);
// A run list's bytes.
Bytes_t EncodeRuns(const std::vector<AddrRun_t>& runs, unsigned width);
// The per-road byte and the address block; next is the road reference of the next record.
Bytes_t EncodeAddress(const AddrData_t& data, std::uint8_t shift, unsigned labels, std::int64_t next);


struct NetRoad_t {
    std::uint8_t cls = 0;  // line type
    bool oneWay = false;
    bool onePiece = true;
    bool firstShape = false;
    bool upper = false;
    std::uint16_t firstNode = 0;        // node index
    std::uint32_t label = 0;            // 22-bit label reference, when labels is empty
    std::vector<std::uint32_t> labels;  // up to four
    std::vector<std::int32_t> labelValues;  // per label the 3-byte value it carries, -1 none
    // Bytes before the record: the label kind value (-1: none), with bit 0 the 4-bit direction
    // values of the labels, with bits 2 and 3 their language numbers of 2, 4 or 6 bits.
    int kind = -1;
    std::vector<std::uint8_t> directions;
    std::vector<std::uint8_t> languages;
    std::uint32_t length = 0x10;        // stored road length, map units
    std::vector<std::uint32_t> lineIds = {0x00010001};
    Bytes_t blocks;  // geometry blocks after the piece list, in reading order (a lone shape block
                     // of a one-piece road without coarser levels comes first)
    std::uint8_t countWidth = 4;        // d of the piece list
    std::vector<std::uint16_t> counts;  // count words (pieces - 1 of them), roads of more than one piece
    bool hasAddress = false;
    AddrData_t address;
    // The road's node data (record flag bit 6), written when hasNodes is set or a table is
    // given: the flag byte's class (bits 1-3) and level (bits 4-6), the first node's id and per
    // step whether it is a routing node; the node link and sign tables from their lengths on
    // (EncodeNodeLinkTable, EncodeSignTable; empty none) and a step mark table of markKind 1 or 2
    // (its bytes) or 3 (from its length on).
    bool hasNodes = false;
    std::uint8_t nodeClass = 0;
    std::uint8_t nodeLevel = 0;
    std::uint32_t firstNodeId = 0;
    std::vector<bool> stepNodes;
    Bytes_t linkTable;
    Bytes_t signTable;
    std::uint8_t markKind = 0;
    Bytes_t markTable;
};

// A variable-length number as the NET tables give their lengths: 7 bits in one byte (bit 0
// set), 14 in two (bit 1), 21 in three (bit 2), else 29 in four.
Bytes_t NetVarLen(std::uint32_t value);

// A node link table from its length on: per entry a step of this road, the step on the
// referenced road, the sign group (below 16) and the referenced road's NET offset; entries in
// the order given (sorted by step, as readers expect). The value widths are the smallest that
// hold the values; byteCount writes the entries' byte count (header bit 5).
struct NodeLinkEntry_t {
    std::uint32_t step = 0;
    std::uint32_t refStep = 0;
    std::uint32_t group = 0;
    std::uint32_t road = 0;
};
Bytes_t EncodeNodeLinkTable(const std::vector<NodeLinkEntry_t>& entries, bool byteCount = false);

// A road sign table from its length on: per step (ascending) its sign groups, each a list of
// (kind 0 to 5, 22-bit value) entries; kinds go to the group's lists 0 (kinds 0, 1), 1 (2, 3)
// and 2 (4, 5).
struct SignStep_t {
    std::uint32_t step = 0;
    std::vector<std::vector<std::pair<std::uint8_t, std::uint32_t>>> groups;
};
Bytes_t EncodeSignTable(const std::vector<SignStep_t>& steps);

struct NetGraph_t {
    std::int32_t lonBase = 0;  // semicircles
    std::int32_t latBase = 0;
    std::vector<NetNode_t> nodes;
    std::vector<NetRoad_t> roads;
    std::vector<std::uint16_t> segments;  // road segment table: the road (index) of each segment
    std::uint8_t geometryTable = 0;       // number of the RGN Huffman table of road geometry (0 none)
    std::uint8_t shiftValue = 0;          // the NET shift value W (5 or more), 0 none
};

struct BuiltNet_t {
    Bytes_t net;
    Bytes_t nod;
    std::vector<std::uint32_t> roadOffsets;  // NET road offset of each road
    std::vector<std::uint32_t> nodeIds;      // node id of each node
};

BuiltNet_t BuildNet(const NetGraph_t& graph);

// --- Bit-stream road records (the NET road section at 0x43).

struct BitRoad_t {
    std::uint8_t flags = 0;  // bits 2-4 as kept; bits 0, 1 and 5 follow from what is given
    std::vector<std::uint32_t> labels;      // up to four (none: flag bit 0 clear)
    std::vector<bool> labelFlags;           // per label bit 22
    bool hasBlock = false;                  // a block after the labels
    Bytes_t block;
    bool hasTail = false;
    std::vector<std::uint8_t> fourBit;      // tail bit 0: per label a 4-bit value
    unsigned valueBits = 0;                 // tail bits 1-2: 0, 2, 4 or 6
    std::vector<std::uint8_t> values;
    int nextRoad = -1;                      // tail bit 3: the 3-byte value
    bool hasLinkTable = false;
    Bytes_t linkTable;
    bool hasSignTable = false;
    Bytes_t signTable;
    std::uint8_t tailValue = 0;             // tail bits 6-7
};
Bytes_t EncodeBitRoad(const BitRoad_t& road);

// --- A NOD subfile of one routing record, with hand-written road entries and nodes.

// A routing record: its header fields, its road entries as (value, width) fields MSB-first
// (each padded to roadBits), far-node ids, class runs of (first road, line type), access
// masks, tail bytes (their length written in flags & 3 bytes) and option byte (flags bit 12).
struct GraphRecord_t {
    std::uint16_t flags = 0;
    std::int32_t lon = 0;
    std::int32_t lat = 0;
    std::uint32_t netBase = 0;
    std::uint16_t roadBits = 32;
    std::vector<std::vector<std::pair<std::uint32_t, unsigned>>> roads;
    std::vector<std::uint32_t> far;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> runs;
    std::vector<std::uint16_t> masks;
    Bytes_t tail;
    std::uint8_t option = 0;
    // Node k (its header and link list) lies at GraphNodeId(k) of the node section.
    std::vector<Bytes_t> nodes;
};
constexpr std::uint32_t GraphNodeId(std::uint32_t k) { return 0x80 + 0x80 * k; }

struct GraphNod_t {
    std::uint32_t flags = 0;  // NOD 0x1D
    GraphRecord_t record;
    bool noSection = false;   // a node section length of 0
    std::uint16_t boundarySize = 0;
    Bytes_t boundary;         // records of the first and second boundary-node tables
    Bytes_t boundary2;
    std::uint8_t boundaryLevel = 0;
    Bytes_t extra;            // bytes after everything else (time conditions)
};
struct BuiltNod_t {
    Bytes_t nod;
    std::uint32_t section = 0;  // NOD position of the node section
    std::uint32_t extra = 0;    // NOD position of the extra bytes
};
BuiltNod_t BuildGraphNod(const GraphNod_t& nod);
// The MSB-first bits of (value, width) fields.
Bytes_t MsbBits(const std::vector<std::pair<std::uint32_t, unsigned>>& fields);
// A NET subfile whose bit-stream road section holds the records, each at a multiple of
// 1 << shift; offsets receives each record's road offset.
Bytes_t BuildBitNet(const std::vector<BitRoad_t>& roads, std::uint8_t shift, std::vector<std::uint32_t>* offsets);

// A road-reference group of base record index base: 1-byte entries (road offsets, piece 0) and
// 2-byte entries (road offset, piece).
Bytes_t RoadRefGroup(std::uint8_t base, const std::vector<std::uint8_t>& single,
                     const std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs);

// A shape block of the most detailed level: a run of points after each routing node (the first
// run given backwards, ending at the piece's first node, with backwards). Differences are in
// units of the road's geometry resolution; signs fixed when lonSign/latSign is +1 or -1, else a
// sign bit after each nonzero difference. Without flagRuns each run starts with its point count
// and a count of 0 ends the piece; with it a bit after each point ends the run and a zero pair
// ends the piece. endMark writes that end after the last run.
struct ShapePoint_t {
    std::int32_t dlon = 0;
    std::int32_t dlat = 0;
    bool node = false;  // the point's node bit, with nodeBits
};
struct ShapeBlock_t {
    bool nodeBits = false;
    bool backwards = false;
    bool flagRuns = false;
    int lonSign = 0;
    int latSign = 0;
    std::vector<std::vector<ShapePoint_t>> runs;
    bool endMark = true;
};
// The block in reading order: its field code and its bytes. codes[symbol] is the symbol's
// (code, length) in the geometry table.
Bytes_t ShapeBlock(const ShapeBlock_t& block, const std::vector<std::pair<std::uint32_t, unsigned>>& codes);


} // namespace support

#endif
