#ifndef TESTS_SUPPORT_SUP_MAPDEM_H
#define TESTS_SUPPORT_SUP_MAPDEM_H
// SUP_MapDem.h - writes DEM subfiles for engine tests: header, level records, tile tables and
// tiles encoded from sample grids by an encoder that mirrors the engine's tile decoder (the
// same predictions, context statistics and run orders, so the decoder must give back exactly
// what the encoder reconstructed). Add the result to a map with MapDesc_t::raw["DEM"].

#include "support/SUP_MapBuilder.h"

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace support {

// Marks a grid sample without elevation.
constexpr std::int32_t kDemNoData = INT32_MIN;

// One tile coded with its reconstruction: what a decoder must give back, row by row.
struct DemCoded_t {
    Bytes_t stream;
    std::vector<std::uint16_t> decoded;  // h x w, row-major
};

// Encodes h x w samples (0..maxval, row-major) with the given tolerance.
DemCoded_t EncodeDemTile(const std::vector<std::uint16_t>& samples, std::uint16_t w, std::uint16_t h,
                         std::uint16_t maxval, std::uint16_t tolerance);

struct DemLevel_t {
    bool skip = false;           // the record's skip flag
    std::uint8_t number = 0;     // map level number
    std::uint32_t cols = 0;      // samples of the whole level, each way
    std::uint32_t rows = 0;
    std::uint32_t tileWidth = 0; // 0: one tile each way
    std::uint32_t tileHeight = 0;
    std::uint16_t tolerance = 0;
    std::uint16_t entryFlags = 0x0F;  // 4-byte offsets, 2-byte bases and maximum deltas
    std::uint16_t entrySize = 0;      // 0: the fields' size
    std::int32_t west = 0, north = 0;
    std::int32_t latStep = 0x100, lonStep = 0x100;
    std::int16_t minElev = -32000, maxElev = 32000;
    std::vector<std::int32_t> grid;   // rows x cols elevations in the DEM's unit, or kDemNoData
    // Overrides by tile index: the stream written for a tile (its entry unchanged), and the
    // special-value byte (otherwise 0x02 for tiles with samples without elevation, else 0).
    std::map<std::uint32_t, Bytes_t> streams;
    std::map<std::uint32_t, std::uint8_t> special;
    // Field overrides for a level record written by hand: tile columns/rows minus one and
    // last tile sizes minus one as stored (negative: derived).
    std::int64_t storedCols = -1, storedRows = -1, storedLastWidth = -1, storedLastHeight = -1;
};

struct DemDesc_t {
    std::uint16_t flagWord = 1;
    std::uint32_t demFlags = 0;  // bits 0-1: 0 metres, 1 feet
    std::uint16_t recordSize = 60;
    std::vector<DemLevel_t> levels;
    std::uint32_t padding = 0;  // bytes appended after the last tile
};

struct DemBuilt_t {
    Bytes_t bytes;
    // Per level record, per tile: its base, maximum delta, special-value byte, the position
    // and length of its stream, and the elevation the engine must give back for each of its
    // samples (the decoded delta plus the base, limited to the level's range, or kDemNoData).
    struct Tile_t {
        std::int32_t base = 0;
        std::uint16_t maxDelta = 0;
        std::uint8_t special = 0;
        std::uint32_t streamPos = 0;
        std::uint32_t streamLength = 0;
        std::uint16_t width = 0, height = 0;
        std::vector<std::int32_t> expected;
    };
    std::vector<std::vector<Tile_t>> tiles;
    std::vector<std::uint32_t> tablePos;
};

DemBuilt_t BuildDem(const DemDesc_t& desc);

// The expected elevation of sample (row, col) of a built level (index into desc.levels), in
// the DEM's unit, or kDemNoData.
std::int32_t DemDecodedSample(const DemBuilt_t& built, const DemDesc_t& desc, std::size_t level, std::uint32_t row,
                              std::uint32_t col);

// A small map of levels 1 and 0 carrying the given DEM subfile, opened from an image in
// memory, with a work space for selecting a DEM level.
struct DemMap_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_map_type map;
    std::vector<std::uint64_t> work;  // 8-byte aligned
    int Open(const Bytes_t& dem, std::uint32_t mapId = 0x0123456);
    // Selects a level with a work space of its MDB_dem_tile_count size plus extra bytes.
    int Select(std::uint8_t level, std::uint32_t extra = 0x10000, std::uint32_t* used = nullptr);
    ~DemMap_t();
};

} // namespace support

#endif
