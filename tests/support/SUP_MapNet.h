#ifndef TESTS_SUPPORT_SUP_MAPNET_H
#define TESTS_SUPPORT_SUP_MAPNET_H
// SUP_MapNet.h - writes the NET and NOD subfiles of a small road network for engine tests: the
// NOD node section with its record table, two routing records that list the same roads (the
// second is the one road references name; the first holds the nodes, with compact link lists
// of forward links through the far-node table), and the NET road records with the piece lists
// of their geometry stored just before them. Also the road-reference groups of RGN.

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
};

struct NetGraph_t {
    std::int32_t lonBase = 0;  // semicircles
    std::int32_t latBase = 0;
    std::vector<NetNode_t> nodes;
    std::vector<NetRoad_t> roads;
    std::vector<std::uint16_t> segments;  // road segment table: the road (index) of each segment
    std::uint8_t geometryTable = 0;       // number of the RGN Huffman table of road geometry (0 none)
};

struct BuiltNet_t {
    Bytes_t net;
    Bytes_t nod;
    std::vector<std::uint32_t> roadOffsets;  // NET road offset of each road
    std::vector<std::uint32_t> nodeIds;      // node id of each node
};

BuiltNet_t BuildNet(const NetGraph_t& graph);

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

// MSB-first bits into bytes, for hand-built streams.
struct MsbBitWriter_t {
    Bytes_t bytes;
    unsigned used = 0;  // bits used in the last byte
    void Put(std::uint32_t value, unsigned n);
};

} // namespace support

#endif
