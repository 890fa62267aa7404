#ifndef MDB_DEMGRID_H
#define MDB_DEMGRID_H
// MDB_DemGrid.h - the ordered tree the engine keeps its caches in, and the DEM tile cache:
// whole decoded tiles of several maps, kept for hill shading and evicted by a clock sweep.
//
// Tree statuses: MDB_TREE_MORE done (or more to come), MDB_TREE_END no further node,
// MDB_TREE_EMPTY an empty tree, MDB_TREE_FOUND the key is there (on insertion: already
// present), MDB_TREE_NO_STORAGE the storage callback gave nothing, MDB_BAD_DATA a bad header.

#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

constexpr int MDB_TREE_FOUND = 2;
constexpr int MDB_TREE_EMPTY = 4;
constexpr int MDB_TREE_END = 5;
constexpr int MDB_TREE_NO_STORAGE = 8;
constexpr int MDB_TREE_MORE = 9;

// Compare results.
constexpr int MDB_TREE_BEFORE = 1;
constexpr int MDB_TREE_AFTER = 2;
constexpr int MDB_TREE_EQUAL = 3;

// A node's header; the key record follows it directly (MDB_tree_key).
struct alignas(8) MDB_tree_node_type {
    MDB_tree_node_type* parent = nullptr;
    MDB_tree_node_type* left = nullptr;
    MDB_tree_node_type* right = nullptr;
    std::uint8_t red = 0;
};

typedef int (*MDB_tree_compare_fn)(const void* a, const void* b, void* user);
typedef void* (*MDB_tree_storage_fn)(std::uint32_t size, void* user);
typedef void (*MDB_tree_release_fn)(MDB_tree_node_type* node, void* user);

struct MDB_tree_type {
    MDB_tree_compare_fn compare = nullptr;
    void* compare_user = nullptr;
    MDB_tree_storage_fn storage = nullptr;
    void* storage_user = nullptr;
    MDB_tree_release_fn release = nullptr;  // may be absent; called with storage_user
    std::uint32_t key_size = 0;
    MDB_tree_node_type* root = nullptr;
    std::uint32_t count = 0;
};

inline void* MDB_tree_key(MDB_tree_node_type* node)
{
    return reinterpret_cast<char*>(node) + sizeof(MDB_tree_node_type);
}

// Sets up an empty tree. 0, or 1 without compare or storage callback or with a key size of 0.
int MDB_tree_init(MDB_tree_type* tree, MDB_tree_compare_fn compare, void* compare_user, MDB_tree_storage_fn storage,
                  void* storage_user, MDB_tree_release_fn release, std::uint32_t key_size);

// The node of a key (FOUND), or the last node the search visited (MORE), or EMPTY.
int MDB_tree_find(MDB_tree_type* tree, const void* key, MDB_tree_node_type** node);

// The first node that does not sort before key (the first node of all when key is null):
// MORE with the node, END when every node sorts before key, EMPTY.
int MDB_tree_seek(MDB_tree_type* tree, const void* key, MDB_tree_node_type** node);

// Inserts a copy of the key record in a node from the storage callback. MORE with the new node;
// FOUND with the node already holding the key; NO_STORAGE.
int MDB_tree_insert(MDB_tree_type* tree, const void* key, MDB_tree_node_type** node);

// Removes the node of a key (the node itself is relinked, never copied). MORE; END when the key
// is not there; EMPTY.
int MDB_tree_remove(MDB_tree_type* tree, const void* key);

// The in-order successor of node: MORE, or END after the last node.
int MDB_tree_next(MDB_tree_type* tree, MDB_tree_node_type* node, MDB_tree_node_type** next);

// --- DEM tile cache
constexpr std::uint8_t MDB_DEM_CACHED_USED = 1;      // used since the clock last passed
constexpr std::uint8_t MDB_DEM_CACHED_LAST_ROW = 2;  // tile in the level's last tile row
constexpr std::uint8_t MDB_DEM_CACHED_LAST_COL = 4;  // tile in the level's last tile column

// A whole decoded tile: width x height elevations in the DEM's unit, row by row, with the two
// no-elevation marks MDB_DEM_NO_SAMPLE and MDB_DEM_NO_SAMPLE_1 as such.
struct MDB_dem_cached_type {
    std::uint8_t flags = 0;
    std::uint8_t level = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int32_t tile = 0;
    std::uint32_t map_id = 0;
    std::int16_t* values = nullptr;
};

struct MDB_dem_cache_entry_type {
    MDB_tree_node_type node;
    MDB_dem_cached_type tile;
    std::uint8_t in_use = 0;
    // The samples tile.values has room for: an evicted entry keeps its memory for the next tile.
    std::size_t capacity = 0;
};

struct MDB_dem_cache_type {
    MDB_dem_cache_entry_type* entries = nullptr;
    std::uint32_t count = 0;
    std::uint32_t clock = 0;
    MDB_dem_cache_entry_type* last = nullptr;  // the entry found last
    MDB_dem_cache_entry_type* pending = nullptr;  // the entry being inserted
    MDB_tree_type tree;
    MDB_dem_cache_type() = default;
    MDB_dem_cache_type(const MDB_dem_cache_type&) = delete;
    MDB_dem_cache_type& operator=(const MDB_dem_cache_type&) = delete;
    ~MDB_dem_cache_type();
};

// Orders cached tiles by map id, then level, then tile index.
int MDB_dem_cache_compare(const void* a, const void* b, void* user);
// Storage callback: hands out the cache's entry being inserted.
void* MDB_dem_cache_slot(std::uint32_t size, void* user);

// Sets up n empty entries (releasing the old ones; a cache of n entries already is emptied and
// keeps its memory for the tiles to come). 0; 1 for n = 0; 2 no memory.
int MDB_dem_cache_alloc(MDB_dem_cache_type* cache, std::uint32_t n);
// Releases every entry's elevations and the entries. 0.
int MDB_dem_cache_clear(MDB_dem_cache_type* cache);

// The cached tile of the map's selected DEM level, decoded on a miss. 0; 3 the DEM file is not
// open, no level is selected or present, or the tile is outside the level; 2 no memory (or no
// entries); else the status of decoding the tile.
int MDB_dem_cache_get(MDB_dem_cache_type* cache, MDB_map_type* map, std::int32_t tile, MDB_dem_cached_type** out);

// The elevation (1/256 m) at a located position from cached tiles: mode 0 nearest sample, other
// modes bilinear interpolation. MDB_NO_ELEVATION or MDB_NO_ELEVATION_1 for samples without one.
int MDB_dem_cache_value(MDB_dem_cache_type* cache, MDB_map_type* map, const MDB_dem_located_type* located,
                        std::uint8_t mode, std::int32_t* elevation);



// --- elevation grid for hill shading
// Handed to the row callback: pixels of three values each (east-west difference, south-north
// difference, elevation; 1/256 m; MDB_NO_ELEVATION for none), row by row.
struct MDB_dem_grid_out_type {
    std::int32_t* buffer = nullptr;
    std::int32_t lon_span = 0;  // twice the grid's steps: the spans of the differences
    std::int32_t lat_span = 0;
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t row_pixels = 0;
    std::uint32_t rows = 0;
};

typedef int (*MDB_dem_row_fn)(const MDB_dem_grid_out_type* out, void* user);
// Hands out the map after the one of previous_id (0: the first); 3 when there is none.
typedef int (*MDB_dem_map_fn)(std::uint32_t previous_id, const MDB_box_type* rect, MDB_map_type** map, void* user);

constexpr std::uint8_t MDB_DEM_GRID_ELEVATION = 1;
constexpr std::uint8_t MDB_DEM_GRID_DIFFERENCES = 2;

struct MDB_dem_grid_type {
    std::uint8_t flags = 0;          // MDB_DEM_GRID_*; neither: both
    std::uint8_t mode = 0;           // 0 interpolate, 1 nearest for pixels of a grid step or more, 2 nearest
    std::uint8_t kind1_as_zero = 0;  // a node without elevation of the second kind is elevation 0
    std::int32_t* output = nullptr;
    std::uint32_t capacity = 0;      // in values
    MDB_dem_cache_type* cache = nullptr;
    std::int32_t* work = nullptr;
    std::uint32_t work_size = 0;     // in values, at least 16
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t north = 0, east = 0, south = 0, west = 0;
    MDB_dem_row_fn row_callback = nullptr;
    void* row_user = nullptr;
    MDB_dem_map_fn map_callback = nullptr;
    void* map_user = nullptr;
};

// Fills a raster with elevations and elevation differences from the DEM levels the maps have
// selected, the first map giving the grid. 0; 3 a missing callback, cache, width or height, no
// usable level in the first map, pixel steps of 0 or too large; 2 an output that cannot hold a
// row or a work space under 16 values; 1 an unknown mode; else the first failing status of a
// map, the cache or the row callback.
int MDB_dem_decode_tile(const MDB_dem_grid_type* request);
#endif
