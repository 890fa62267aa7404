#ifndef TESTS_SUPPORT_SUP_MAPBUILDER_H
#define TESTS_SUPPORT_SUP_MAPBUILDER_H
// SUP_MapBuilder.h - writes small maps for engine tests from a declarative description: levels,
// a subdivision tree and its points, lines and areas with the label references they carry.
// The result is a set of named subfiles (separate files or one VMP container) that any map
// image can hold; SUP_MapFiles serves them to the engine.

#include "support/SUP_MapFiles.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace support {

// Least-significant-bit-first bits into bytes (the engine's forward bit streams).
struct LsbBitWriter_t {
    Bytes_t bytes;
    std::size_t used = 0;  // bits written in all
    LsbBitWriter_t& Put(std::uint32_t value, unsigned n)
    {
        for (unsigned i = 0; i < n; ++i, ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() = static_cast<std::uint8_t>(bytes.back() | (1u << (used % 8)));
        }
        return *this;
    }
    std::size_t Bits() const { return used; }
};

// Most-significant-bit-first bits into bytes (geometry-table codes, hand-built streams).
struct MsbBitWriter_t {
    Bytes_t bytes;
    std::size_t used = 0;  // bits written in all
    MsbBitWriter_t& Put(std::uint32_t value, unsigned n)
    {
        for (unsigned i = n; i-- > 0; ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() = static_cast<std::uint8_t>(bytes.back() | (0x80u >> (used % 8)));
        }
        return *this;
    }
};

struct MapLevel_t {
    std::uint8_t number;  // 0 is the most detailed
    std::uint8_t bits;    // resolution
    bool hidden = false;
};

struct MapPoint_t {
    std::uint8_t type = 0;
    std::int16_t dlon = 0;  // from the subdivision centre, in level units
    std::int16_t dlat = 0;
    std::uint32_t label = 0;  // 22-bit reference
    bool info = false;        // the reference is a point-information record
    int subtype = -1;         // -1: none (point section only)
    // Extra-precision corrections in 1/2^e map units (maps with extra precision).
    std::int32_t refineLon = 0;
    std::int32_t refineLat = 0;
    std::uint8_t cls = 0;  // class byte of the overview (class + 1; 0 none), maps with point classes
};

struct MapShape_t {
    std::uint8_t type = 0;
    bool direction = false;  // lines
    std::uint32_t label = 0;
    bool netRoad = false;  // lines: the reference is a NET road offset
    bool flagBits = false; // lines: one flag bit per point (label bits 22 and 23)
    std::int16_t dlon = 0; // first point from the centre, level units
    std::int16_t dlat = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> deltas;  // (lon, lat) per further point
    std::vector<std::uint8_t> pointFlags;  // flagBits: one per point, the first point's first
    // Stream widths forced as indexes into the width table (-1: the writer chooses), and a
    // varying sign on both axes even where a fixed one would do.
    int lonWidth = -1;
    int latWidth = -1;
    bool signedDeltas = false;
    // Extra-precision corrections (lon, lat) per point, in 1/2^e map units; maps with extra
    // precision store them for the shapes of the most detailed level.
    std::vector<std::pair<std::int32_t, std::int32_t>> refine;
};

// A member of a block of grouped address points.
struct MapAddrMember_t {
    std::uint8_t kind = 0;  // engine type 0x10B + kind (0 to 7)
    std::uint8_t subtype = 0;
    std::uint32_t label = 0;  // 22-bit label offset, unless text is given
    Bytes_t text;             // label bytes stored in the field itself (the label is then their RGN position)
    Bytes_t body;             // the field's body as stored, in place of the label offset
    int number = -1;          // the member's node number along its road, -1 none
    // Members after the first: the difference from the member before, in units of
    // 2^(32 - level bits - extra bits).
    std::int32_t dlon = 0;
    std::int32_t dlat = 0;
};

// An extended point; with members, the record (type 10) of a block of grouped address points.
struct MapExtPoint_t {
    std::uint8_t type = 0;  // engine type 0x100 + type
    std::uint8_t subtype = 0;
    std::int16_t dlon = 0;  // from the subdivision centre, level units
    std::int16_t dlat = 0;
    std::uint32_t label = 0;  // 22-bit reference, 0 none
    Bytes_t info;             // the information block as stored, none when empty
    std::vector<MapAddrMember_t> members;
    std::uint16_t base = 0;  // the block's base value: its road line index less 1
    int extension = -1;      // the block's extension byte (bits 0-1 the members' number width), -1 none
    // Fixed signs of the members' differences per axis: +1, -1, 0 a sign bit after each
    // nonzero one, 2 chosen by the writer.
    int lonSign = 2;
    int latSign = 2;
    // Extra-precision corrections in 1/2^e map units (a block: of its first member).
    std::int32_t refineLon = 0;
    std::int32_t refineLat = 0;
};

struct MapSubdiv_t {
    std::int32_t lat = 0;  // centre, 24-bit map units
    std::int32_t lon = 0;
    std::uint16_t halfWidth = 0x100;  // level units, 15 bits (0 stands for 0x8000)
    std::uint16_t halfHeight = 0x100;
    std::vector<MapPoint_t> points;
    std::vector<MapPoint_t> indexed;
    std::vector<MapShape_t> lines;
    std::vector<MapShape_t> areas;
    std::vector<std::uint8_t> roadRefs;  // raw road-reference section (kind 0x10)
    std::vector<MapExtPoint_t> extPoints;  // the extended-point section
    std::vector<MapSubdiv_t> children;   // on the next more detailed level
};

struct MapDesc_t {
    std::string name = "12345678";
    std::vector<MapLevel_t> levels;       // coarsest first
    std::vector<MapSubdiv_t> subdivs;     // of the coarsest level
    bool container = false;               // one "<name>.VMP" instead of separate files
    std::uint16_t treHeaderLength = 188;
    std::uint16_t rgnHeaderLength = 125;
    std::uint16_t year = 2005;
    std::uint8_t month = 3, day = 4, hour = 5, minute = 6;
    std::uint32_t mapId = 0x0123456;
    std::uint32_t treFlags = 0;
    // The TRE word that gives the map's family (bits 16 to 23) and subfamily (bits 8 to 15); 0
    // writes none.
    std::uint32_t familyWord = 0;
    // Extra precision of the most detailed level: e bits (0 none) and the refinement form of
    // lines and areas (0 delta streams, 1 fixed-width lists).
    std::uint8_t extraBits = 0;
    std::uint8_t refineForm = 0;
    // Point classes: overview records carry a class byte and the extended-offset records of
    // subdivisions from extFirst on the class mask of their points.
    bool pointClasses = false;
    std::uint16_t extFirst = 1;
    bool withNet = false;
    bool withNod = false;
    // Map box in map units; all zero: taken from the coarsest subdivisions.
    std::int32_t north = 0, east = 0, south = 0, west = 0;
    // Huffman tables of the RGN table section, each with its length field.
    std::vector<Bytes_t> tables;
    // The geometry table that the differences of grouped address points use: its number among
    // the tables (1-based) and the code (value, length) of each symbol. With blocks and no
    // number, the writer appends a table of 4-bit codes for the symbols 0 to 15 and writes a
    // NET header that names it.
    int geometryTable = 0;
    std::vector<std::pair<std::uint32_t, unsigned>> geometryCodes;
    // Raw subfile bytes that replace what the builder would write (LBL, NET, NOD, DEM ...),
    // keyed by extension without the dot; a container rebases nothing in them.
    std::map<std::string, Bytes_t> raw;
};

struct BuiltMap_t {
    std::map<std::string, Bytes_t> files;  // file name -> bytes
    // Subdivision numbers in the order of a depth-first walk of the description.
    std::vector<std::uint16_t> numbers;
    void InstallInto(MemImage_t& image) const;
};

BuiltMap_t BuildMap(const MapDesc_t& desc);

// A common subfile header of the given length: "VELMOR <kind>", flag word, date.
Bytes_t SubfileHeader(const std::string& kind, std::uint16_t length, std::uint16_t flagWord = 1,
                      std::uint16_t year = 2005);

// A Huffman table as the RGN table section stores it (length field first), from its parts:
// k lookup bits, longest code e, symbol width w, bit-packed symbols; code records of (first
// code left-aligned to e bits, code length, first symbol index); lookup entries of
// (complete, length or lowest record, symbol or highest record); the symbols.
struct HuffRecord_t {
    std::uint32_t first;
    std::uint8_t length;
    std::uint32_t symbolIndex;
};
struct HuffLookup_t {
    bool complete;
    std::uint8_t lengthOrLow;
    std::uint32_t symbolOrHigh;
};
Bytes_t HuffTable(std::uint8_t k, std::uint8_t e, std::uint8_t w, bool packed, const std::vector<HuffRecord_t>& records,
                  const std::vector<HuffLookup_t>& lookup, const std::vector<std::uint32_t>& symbols);

// The coordinate stream of a shape (base byte and bit stream) as the map stores it.
Bytes_t EncodeStream(const MapShape_t& shape);

void PutLe(Bytes_t& bytes, std::size_t at, std::uint32_t value, unsigned width);

} // namespace support

#endif
