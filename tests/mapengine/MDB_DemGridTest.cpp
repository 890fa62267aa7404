// The ordered tree and the DEM tile cache: red-black invariants under random insertions and
// removals, cached tiles against the direct decoder, clock eviction and small caches.
#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/objects/MDB_DemGrid.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapDem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

using support::DemDesc_t;
using support::DemLevel_t;
using support::DemMap_t;

namespace {

// --- tree fixture: int keys in malloc'd nodes, released through the release callback
struct IntTree_t {
    MDB_tree_type tree;
    int released = 0;
    // Nodes handed out minus nodes released. It must equal the number of keys in the tree; a
    // higher value means a leaked node.
    int live = 0;
    bool failStorage = false;

    static int Compare(const void* a, const void* b, void*)
    {
        const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
        return x < y ? MDB_TREE_BEFORE : x > y ? MDB_TREE_AFTER : MDB_TREE_EQUAL;
    }
    // The tree decides the size, which covers its node header and the key. A refusal returns
    // before live is raised, so failed inserts leave the counters as they were.
    static void* Storage(std::uint32_t size, void* user)
    {
        auto* self = static_cast<IntTree_t*>(user);
        if (self->failStorage) return nullptr;
        ++self->live;
        return std::malloc(size);
    }
    static void Release(MDB_tree_node_type* node, void* user)
    {
        auto* self = static_cast<IntTree_t*>(user);
        ++self->released;
        --self->live;
        std::free(node);
    }
    // The tree keeps this object's address for its storage and release callbacks, so an IntTree_t
    // must stay where it was built: a copy would still count in the old object.
    IntTree_t() { EXPECT_EQ(MDB_tree_init(&tree, Compare, nullptr, Storage, this, Release, sizeof(int)), MDB_OK); }
    // Removes the root until none is left, so every node passes through Release. The key handed
    // over lies inside the node being removed, so the removal must be done with it before it
    // releases that node.
    ~IntTree_t()
    {
        while (tree.root) MDB_tree_remove(&tree, MDB_tree_key(tree.root));
    }
    static int Key(MDB_tree_node_type* n) { return *static_cast<int*>(MDB_tree_key(n)); }

    // Checks the red-black rules and the links below n; the black height, or -1.
    static int Check(const MDB_tree_node_type* n, const MDB_tree_node_type* parent, std::uint32_t* count)
    {
        if (!n) return 1;
        ++*count;
        // Rotations have to rewrite parent links as well as child links; a stale one would not
        // show in the order of the keys.
        if (n->parent != parent) return -1;
        if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) return -1;
        const int l = Check(n->left, n, count), r = Check(n->right, n, count);
        // Both sides must have the same number of black nodes on their paths, which is what bounds
        // the depth of the tree.
        if (l < 0 || r < 0 || l != r) return -1;
        return l + (n->red ? 0 : 1);
    }
    std::vector<int> InOrder()
    {
        std::vector<int> out;
        MDB_tree_node_type* n = nullptr;
        // A null key seeks the first node. An empty tree returns another status, and the empty
        // list is then the right answer.
        if (MDB_tree_seek(&tree, nullptr, &n) != MDB_TREE_MORE) return out;
        do out.push_back(Key(n));
        while (MDB_tree_next(&tree, n, &n) == MDB_TREE_MORE);
        return out;
    }
    // A failing ASSERT here leaves only this function, so the calling test goes on with its next
    // step.
    void Verify(const std::set<int>& want)
    {
        std::uint32_t count = 0;
        ASSERT_FALSE(tree.root && tree.root->red);
        ASSERT_GE(Check(tree.root, nullptr, &count), 0);
        EXPECT_EQ(count, tree.count);
        // A std::set iterates in ascending order without duplicates, so one comparison proves the
        // tree's order, its completeness and the lack of double keys.
        EXPECT_EQ(InOrder(), std::vector<int>(want.begin(), want.end()));
    }
};

} // namespace

TEST(OrderedTree, StaysBalancedAndOrderedUnderRandomInsertsAndRemovals)
{
    IntTree_t t;
    std::set<int> want;
    // A fixed seed gives the same run each time, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        // Only 300 keys over 2000 rounds, so many inserts meet a key already held and many
        // removals meet a missing one.
        const int k = static_cast<int>(rng() % 300);
        if (rng() % 3 != 0) {
            MDB_tree_node_type* n = nullptr;
            const int status = MDB_tree_insert(&t.tree, &k, &n);
            // A new key gives MDB_TREE_MORE and a key already held gives MDB_TREE_FOUND. In both
            // cases n is the node with that key.
            ASSERT_EQ(status, want.count(k) ? MDB_TREE_FOUND : MDB_TREE_MORE);
            ASSERT_EQ(IntTree_t::Key(n), k);
            want.insert(k);
        } else {
            // Removing a missing key is reported in two ways: MDB_TREE_EMPTY when the tree has no
            // nodes, MDB_TREE_END when it has some.
            const int none = want.empty() ? MDB_TREE_EMPTY : MDB_TREE_END;
            ASSERT_EQ(MDB_tree_remove(&t.tree, &k), want.count(k) ? MDB_TREE_MORE : none);
            want.erase(k);
        }
        // Each check walks the whole tree; it runs at rounds 0, 97, 194 and so on, and once more
        // after the loop.
        if (round % 97 == 0) t.Verify(want);
    }
    t.Verify(want);
    EXPECT_EQ(t.live, static_cast<int>(want.size()));
}

TEST(OrderedTree, FindSeekAndNextReportTheirStatuses)
{
    IntTree_t t;
    MDB_tree_node_type* n = nullptr;
    const int k5 = 5;
    EXPECT_EQ(MDB_tree_find(&t.tree, &k5, &n), MDB_TREE_EMPTY);
    EXPECT_EQ(MDB_tree_seek(&t.tree, &k5, &n), MDB_TREE_EMPTY);
    EXPECT_EQ(MDB_tree_remove(&t.tree, &k5), MDB_TREE_EMPTY);
    // Ascending inserts force a rebalance that brings 20 to the root with 10 and 30 below it. The
    // nodes visited last in the table that follows depend on this shape.
    for (int k : {10, 20, 30}) ASSERT_EQ(MDB_tree_insert(&t.tree, &k, &n), MDB_TREE_MORE);

    // Find and seek differ for a missing key. For 15, find goes from 20 to 10 and reports 10, the
    // node where it stopped, while seek gives 20, the first key not below 15. For 35 there is no
    // such key, so seek ends with a null node.
    struct Case_t {
        int key;
        int find, findKey;  // status and the node found or visited last
        int seek, seekKey;  // 0: none
    } cases[] = {{20, MDB_TREE_FOUND, 20, MDB_TREE_MORE, 20},
                 {15, MDB_TREE_MORE, 10, MDB_TREE_MORE, 20},
                 {5, MDB_TREE_MORE, 10, MDB_TREE_MORE, 10},
                 {35, MDB_TREE_MORE, 30, MDB_TREE_END, 0}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(MDB_tree_find(&t.tree, &c.key, &n), c.find);
        EXPECT_EQ(IntTree_t::Key(n), c.findKey);
        EXPECT_EQ(MDB_tree_seek(&t.tree, &c.key, &n), c.seek);
        if (c.seekKey) EXPECT_EQ(IntTree_t::Key(n), c.seekKey);
        else EXPECT_EQ(n, nullptr);
    }
    // The last case left n null, and next needs a node to start from, so 20 is looked up again.
    ASSERT_EQ(MDB_tree_find(&t.tree, &cases[0].key, &n), MDB_TREE_FOUND);
    ASSERT_EQ(MDB_tree_next(&t.tree, n, &n), MDB_TREE_MORE);
    EXPECT_EQ(IntTree_t::Key(n), 30);
    EXPECT_EQ(MDB_tree_next(&t.tree, n, &n), MDB_TREE_END);

    // No storage: nothing changes.
    t.failStorage = true;
    const int k40 = 40;
    EXPECT_EQ(MDB_tree_insert(&t.tree, &k40, &n), MDB_TREE_NO_STORAGE);
    EXPECT_EQ(t.tree.count, 3u);
    t.Verify({10, 20, 30});
    // Removing a node with two children keeps the others' nodes (the release callback gets
    // the removed node itself).
    const int k20 = 20;
    // 20 is the root and has both children, so its place must be filled by relinking another node.
    // Copying that node's key instead would release the wrong one and break pointers held to it.
    ASSERT_EQ(MDB_tree_remove(&t.tree, &k20), MDB_TREE_MORE);
    EXPECT_EQ(t.released, 1);
    t.Verify({10, 30});
}

TEST(OrderedTree, RejectsABadHeader)
{
    MDB_tree_type tree;
    // Both a missing compare function and a key size of 0 are refused, and the header is left so
    // that later calls on it give MDB_BAD_DATA rather than running without a comparison.
    EXPECT_EQ(MDB_tree_init(&tree, nullptr, nullptr, IntTree_t::Storage, nullptr, nullptr, 4), MDB_BAD_DATA);
    EXPECT_EQ(MDB_tree_init(&tree, IntTree_t::Compare, nullptr, IntTree_t::Storage, nullptr, nullptr, 0), MDB_BAD_DATA);
    MDB_tree_node_type* n = nullptr;
    const int k = 1;
    EXPECT_EQ(MDB_tree_find(&tree, &k, &n), MDB_BAD_DATA);
    EXPECT_EQ(MDB_tree_insert(&tree, &k, &n), MDB_BAD_DATA);
}

namespace {

constexpr std::int32_t kDemGridNorth = 0x100000;
constexpr std::int32_t kDemGridWest = 0x200000;
constexpr std::int32_t kDemGridStep = 0x100;

// 11 x 13 samples in tiles of 4 x 5 (3 x 3 tiles, the last row 3 high, the last column 3
// wide), a few samples without elevation of either kind.
DemDesc_t DemGridHills()
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = 11;
    lv.cols = 13;
    lv.tileWidth = 5;
    lv.tileHeight = 4;
    lv.north = kDemGridNorth;
    lv.west = kDemGridWest;
    // Row 0 lies at the north edge and column 0 at the west edge; latitude falls by one step per
    // row and longitude rises by one per column.
    lv.latStep = lv.lonStep = kDemGridStep;
    // The noise keeps neighbouring samples from forming a plain slope. The sum is unsigned but
    // stays positive: its lowest base is 400 - 15 * 12 = 220, at row 0, column 12.
    std::mt19937 rng(5);
    for (std::uint32_t r = 0; r < 11; ++r)
        for (std::uint32_t c = 0; c < 13; ++c)
            lv.grid.push_back(static_cast<std::int32_t>(400 + 25 * r - 15 * c + rng() % 30));
    // Index 33 is row 2, column 7, which lies in tile 1.
    lv.grid[2 * 13 + 7] = support::kDemNoData;
    d.levels = {lv};
    return d;
}

// The order of the members matters: built is made from the desc member, not from the parameter
// that was moved away, so desc must be declared before it.
struct Cached_t {
    DemDesc_t desc;
    support::DemBuilt_t built;
    DemMap_t m;
    MDB_dem_cache_type cache;
    explicit Cached_t(DemDesc_t d, std::uint32_t entries = 4) : desc(std::move(d)), built(support::BuildDem(desc))
    {
        EXPECT_EQ(m.Open(built.bytes), MDB_OK);
        // A level must be selected before any tile is asked for; without one the cache answers
        // MDB_NOT_FOUND.
        EXPECT_EQ(m.Select(desc.levels[0].number), MDB_OK);
        EXPECT_EQ(MDB_dem_cache_alloc(&cache, entries), MDB_OK);
    }
    // The pointer leads to an entry of the cache. Once a later call gives that entry to another
    // tile, it no longer shows the tile asked for here.
    MDB_dem_cached_type* Get(std::int32_t tile)
    {
        MDB_dem_cached_type* t = nullptr;
        EXPECT_EQ(MDB_dem_cache_get(&cache, &m.map, tile, &t), MDB_OK);
        return t;
    }
};

} // namespace

TEST(DemCache, HoldsWholeTilesAsTheDecoderGivesThem)
{
    Cached_t c(DemGridHills());
    // Twice: the second time after the cache was set up again with as many entries (emptied,
    // its entries keeping the memory of tiles of other sizes).
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t tile = 0; tile < 9; ++tile) {
            SCOPED_TRACE(tile);
            if (pass == 1 && tile == 0) {
                ASSERT_EQ(MDB_dem_cache_alloc(&c.cache, 4), MDB_OK);
                EXPECT_EQ(c.cache.tree.count, 0u);
                EXPECT_EQ(c.cache.count, 4u);
            }
            MDB_dem_cached_type* t = c.Get(tile);
            ASSERT_NE(t, nullptr);
            // Tiles are numbered along the rows, three to a row. Tile 5 is tile row 1, column 2: 4
            // samples high but only 3 wide.
            const std::uint32_t tr = static_cast<std::uint32_t>(tile) / 3, tc = static_cast<std::uint32_t>(tile) % 3;
            EXPECT_EQ(t->width, tc == 2 ? 3 : 5);
            EXPECT_EQ(t->height, tr == 2 ? 3 : 4);
            EXPECT_EQ((t->flags & MDB_DEM_CACHED_LAST_ROW) != 0, tr == 2);
            EXPECT_EQ((t->flags & MDB_DEM_CACHED_LAST_COL) != 0, tc == 2);
            EXPECT_EQ(t->map_id, c.m.map.map_id);
            for (std::uint32_t r = 0; r < t->height; ++r)
                for (std::uint32_t col = 0; col < t->width; ++col) {
                    const std::int32_t want = support::DemDecodedSample(c.built, c.desc, 0, tr * 4 + r, tc * 5 + col);
                    // Values are packed by the tile's own width, not the nominal 5. In tile 8 the
                    // last one is at 2 * 3 + 2 = 8 and is sample (10, 12) of the level.
                    EXPECT_EQ(t->values[r * t->width + col], want == support::kDemNoData ? MDB_DEM_NO_SAMPLE : want);
                }
        }
    }
    // Four entries for nine tiles: every entry is in use and in the tree.
    EXPECT_EQ(c.cache.tree.count, 4u);
}

TEST(DemCache, ClockGivesRecentlyUsedTilesASecondChance)
{
    Cached_t c(DemGridHills(), 3);
    MDB_dem_cached_type* t0 = c.Get(0);
    c.Get(1);
    c.Get(2);
    // A hit of the last tile found, then of another one, returns the same entries.
    EXPECT_EQ(c.Get(0), t0);
    EXPECT_EQ(c.Get(0), t0);
    // Reads the entries directly, because asking the cache for a tile would count as a use and
    // change what the next sweep evicts.
    auto held = [&c] {
        std::set<std::int32_t> out;
        for (std::uint32_t i = 0; i < c.cache.count; ++i)
            if (c.cache.entries[i].in_use) out.insert(c.cache.entries[i].tile.tile);
        return out;
    };
    // Tile 0, the oldest, was used again: the sweep passes over it and takes tile 1.
    c.Get(3);
    EXPECT_EQ(held(), (std::set<std::int32_t>{0, 2, 3}));
    c.Get(0);
    c.Get(4);
    // Tile 0 was used again just before, so it stays; tile 2, loaded before 3 and not used since,
    // makes room for 4.
    EXPECT_EQ(held(), (std::set<std::int32_t>{0, 3, 4}));
}

TEST(DemCache, ValuesMatchTheDirectLookupInBothModesEvenWithOneEntry)
{
    // With one entry, a position between two tiles makes the cache drop the first tile to load the
    // second, so samples must be taken out before the next tile is fetched. Nine entries hold the
    // whole level.
    for (std::uint32_t entries : {1u, 9u}) {
        SCOPED_TRACE(entries);
        Cached_t c(DemGridHills(), entries);
        // The direct lookup gets its own opened map, so its decoding state cannot help or disturb
        // the cached one.
        DemMap_t direct;
        ASSERT_EQ(direct.Open(c.built.bytes), MDB_OK);
        ASSERT_EQ(direct.Select(0), MDB_OK);
        // Every eighth of a step across the level, tile edges and the last row and column included.
        for (std::int64_t r8 = 0; r8 < 11 * 8; r8 += 3)
            for (std::int64_t c8 = 0; c8 < 13 * 8; c8 += 3)
                for (std::uint8_t mode : {0, 1}) {
                    // An eighth of a step is 32 units, so r8 = 3 lies 96 units south of row 0. The
                    // loops reach 87 and 102, that is 10.875 rows and 12.75 columns, past the last
                    // samples.
                    const MDB_position_type p{static_cast<std::int32_t>(kDemGridNorth - r8 * kDemGridStep / 8),
                                              static_cast<std::int32_t>(kDemGridWest + c8 * kDemGridStep / 8)};
                    std::int32_t want = 7;
                    ASSERT_EQ(MDB_get_elevation(&direct.map, &p, mode, &want), MDB_OK);
                    MDB_dem_located_type at;
                    // Locating and reading are separate steps and must use the same mode, since
                    // the mode decides which samples the value needs.
                    ASSERT_EQ(MDB_dem_locate(&c.m.map, &p, mode, &at), MDB_OK);
                    std::int32_t got = 7;
                    ASSERT_EQ(MDB_dem_cache_value(&c.cache, &c.m.map, &at, mode, &got), MDB_OK);
                    // The cache keeps the second kind of missing elevation apart, while the direct
                    // lookup is expected to give MDB_NO_ELEVATION; the two are made one before
                    // comparing.
                    if (got == MDB_NO_ELEVATION_1) got = MDB_NO_ELEVATION;
                    ASSERT_EQ(got, want) << "row/8 " << r8 << " col/8 " << c8 << " mode " << int(mode);
                }
    }
}

TEST(DemCache, RefusesWhatItCannotServe)
{
    MDB_dem_cache_type empty;
    EXPECT_EQ(MDB_dem_cache_alloc(&empty, 0), MDB_BAD_DATA);

    Cached_t c(DemGridHills(), 2);
    MDB_dem_cached_type* t = nullptr;
    // The level has tiles 0 to 8, so 9 is the first number past the end.
    EXPECT_EQ(MDB_dem_cache_get(&c.cache, &c.m.map, 9, &t), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_dem_cache_get(&c.cache, &c.m.map, -1, &t), MDB_NOT_FOUND);
    // Resetting deselects the level, so even tile 0 is refused until Select is called again
    // further down.
    MDB_dem_reset_tile_state(&c.m.map);
    EXPECT_EQ(MDB_dem_cache_get(&c.cache, &c.m.map, 0, &t), MDB_NOT_FOUND);

    // A map without DEM.
    DemMap_t none;
    ASSERT_EQ(none.Open({}), MDB_OK);
    EXPECT_EQ(MDB_dem_cache_get(&c.cache, &none.map, 0, &t), MDB_NOT_FOUND);

    // Allocating again drops the tiles held.
    ASSERT_EQ(c.m.Select(0), MDB_OK);
    c.Get(0);
    ASSERT_EQ(MDB_dem_cache_alloc(&c.cache, 3), MDB_OK);
    EXPECT_EQ(c.cache.tree.count, 0u);
    EXPECT_EQ(c.cache.count, 3u);
}

TEST(DemCache, ACorruptTileFailsWithoutKeepingAnEntry)
{
    DemDesc_t d = DemGridHills();
    // Replaces the stream of tile 4 only, so the other tiles still decode.
    d.levels[0].streams[4] = support::Bytes_t(3, 0x00);  // a stream that ends at once
    Cached_t c(d, 2);
    MDB_dem_cached_type* t = nullptr;
    EXPECT_NE(MDB_dem_cache_get(&c.cache, &c.m.map, 4, &t), MDB_OK);
    // The entry taken for the failed tile must not stay in the tree, or a later request would find
    // it and get values that were never decoded.
    EXPECT_EQ(c.cache.tree.count, 0u);
    // A good tile after the failure shows that the cache is still usable.
    EXPECT_NE(c.Get(3), nullptr);
}

// --- the elevation grid
namespace {

constexpr std::int32_t kGN = 0x100000;  // north-west corner of the maps below
constexpr std::int32_t kGW = 0x200000;

// A level of rows x cols samples of the given step whose elevation is f(row, col).
template <typename F>
DemDesc_t Level(std::uint32_t rows, std::uint32_t cols, std::int32_t step, F f, std::int32_t north = kGN,
                std::int32_t west = kGW)
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = rows;
    lv.cols = cols;
    // Tiles of 6 x 5 are smaller than the levels built here, so requests cross tile borders.
    lv.tileWidth = 6;
    lv.tileHeight = 5;
    lv.north = north;
    lv.west = west;
    lv.latStep = lv.lonStep = step;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) lv.grid.push_back(f(r, c));
    d.levels = {lv};
    return d;
}

struct GridMap_t {
    DemDesc_t desc;
    support::DemBuilt_t built;
    DemMap_t m;
    // The id becomes the map's map_id. It must not be 0 and must differ between maps of one
    // request, because Maps finds its place by it and takes 0 as the start.
    GridMap_t(DemDesc_t d, std::uint32_t id) : desc(std::move(d)), built(support::BuildDem(desc))
    {
        EXPECT_EQ(m.Open(built.bytes, id), MDB_OK);
        EXPECT_EQ(m.Select(0), MDB_OK);
    }
    // A lookup that fails and a place without elevation both give MDB_NO_ELEVATION.
    std::int32_t At(const MDB_position_type& p, std::uint8_t mode)
    {
        std::int32_t e = 7;
        return MDB_get_elevation(&m.map, &p, mode, &e) == MDB_OK ? e : MDB_NO_ELEVATION;
    }
};

// A request over the maps given, collecting every pixel the row callback receives.
struct Request_t {
    std::vector<MDB_map_type*> maps;
    MDB_dem_cache_type cache;
    // The output holds two pixel rows of three values each, so taller requests arrive in several
    // calls that reuse it.
    std::vector<std::int32_t> out, work;
    std::vector<std::int32_t> pixels;  // width x height x 3
    std::vector<MDB_dem_grid_out_type> calls;
    // Holds pointers to this object and to its buffers, so a Request_t must not be copied or moved
    // after it is built.
    MDB_dem_grid_type rq;
    int stopAt = -1;  // the call that returns 5
    int mapStatus = MDB_OK;

    static int Rows(const MDB_dem_grid_out_type* o, void* user)
    {
        // Copies the rows at once, since the buffer is filled again for the next call. With a
        // width of 9, first_row 2, r = 1 and k = 2 the value lands at (3 * 9 + 0) * 3 + 2 = 83,
        // the elevation of pixel (3, 0). The call is recorded before the stop test, so the
        // stopping call is counted too.
        auto* self = static_cast<Request_t*>(user);
        self->calls.push_back(*o);
        if (static_cast<int>(self->calls.size()) == self->stopAt) return 5;
        for (std::uint32_t r = 0; r < o->rows; ++r)
            for (std::uint32_t k = 0; k < o->row_pixels * 3; ++k)
                self->pixels[((o->first_row + r) * self->rq.width + o->first_col) * 3 + k] =
                    o->buffer[r * o->row_pixels * 3 + k];
        return MDB_OK;
    }
    static int Maps(std::uint32_t previous, const MDB_box_type*, MDB_map_type** map, void* user)
    {
        // Walks the maps in list order: previous 0 asks for the first, otherwise the one after
        // that id. An unknown id runs past the end, which is why the test below is for at least
        // the size. The box is ignored, so every map is offered.
        auto* self = static_cast<Request_t*>(user);
        if (self->mapStatus != MDB_OK) return self->mapStatus;
        std::size_t i = 0;
        if (previous != 0) {
            while (i < self->maps.size() && self->maps[i]->map_id != previous) ++i;
            ++i;
        }
        if (i >= self->maps.size()) return MDB_NOT_FOUND;
        *map = self->maps[i];
        return MDB_OK;
    }
    // Pixels of one node step each way, starting at node (row, col) of the first map's level.
    Request_t(std::vector<MDB_map_type*> m, std::uint32_t w, std::uint32_t h, std::int32_t pixelStep,
              std::int32_t row = 1, std::int32_t col = 1, std::uint32_t entries = 16)
        : maps(std::move(m))
    {
        EXPECT_EQ(MDB_dem_cache_alloc(&cache, entries), MDB_OK);
        out.assign(3 * w * 2, 0x55);
        // Tests shrink the work space by lowering rq.work_size alone; the buffer keeps its 400
        // values.
        work.assign(400, 0);
        rq.output = out.data();
        rq.capacity = static_cast<std::uint32_t>(out.size());
        rq.work = work.data();
        rq.work_size = static_cast<std::uint32_t>(work.size());
        rq.cache = &cache;
        rq.width = w;
        rq.height = h;
        const MDB_dem_level_type& lv = maps[0]->dem.levels[maps[0]->dem.cur_level];
        // Uses the level currently selected, so the first map must have one before a request is
        // built. Starting at row 1, column 1 by default leaves a neighbour to the north and west
        // for the differences.
        rq.north = lv.box.north - row * lv.lat_step;
        rq.west = lv.box.west + col * lv.lon_step;
        rq.south = rq.north - static_cast<std::int32_t>(h) * pixelStep;
        rq.east = rq.west + static_cast<std::int32_t>(w) * pixelStep;
        rq.row_callback = Rows;
        rq.row_user = this;
        rq.map_callback = Maps;
        rq.map_user = this;
    }
    int Run()
    {
        // Refilling with 0x55 makes pixels that were never delivered stand out, and clearing the
        // calls lets one request be run several times.
        pixels.assign(static_cast<std::size_t>(rq.width) * rq.height * 3, 0x55);
        calls.clear();
        return MDB_dem_decode_tile(&rq);
    }
    // Each pixel has three values: the east minus west difference, the south minus north
    // difference, then the elevation. All are in 1/256 of a sample's unit.
    std::int32_t Elev(std::uint32_t i, std::uint32_t j) const { return pixels[(i * rq.width + j) * 3 + 2]; }
    std::int32_t Ew(std::uint32_t i, std::uint32_t j) const { return pixels[(i * rq.width + j) * 3]; }
    std::int32_t Sn(std::uint32_t i, std::uint32_t j) const { return pixels[(i * rq.width + j) * 3 + 1]; }
    MDB_position_type Pixel(std::uint32_t i, std::uint32_t j) const
    {
        return {rq.north - static_cast<std::int32_t>(i) * ((rq.north - rq.south) / static_cast<std::int32_t>(rq.height)),
                rq.west + static_cast<std::int32_t>(j) * ((rq.east - rq.west) / static_cast<std::int32_t>(rq.width))};
    }
};

std::int32_t DemGridSlope(std::uint32_t r, std::uint32_t c)
{
    // The remainder term breaks the even slope, so differences vary from node to node and a
    // shifted row or column shows. At (3, 4) the value is 300 + 21 + 12 + 2 = 335.
    return static_cast<std::int32_t>(300 + 7 * r + 3 * c + (r * c) % 5);
}

} // namespace

TEST(DemGrid, NodesOnSamplesGiveTheSamplesAndTheirNeighbourDifferences)
{
    GridMap_t a(Level(14, 16, 0x100, DemGridSlope), 1);
    // The work space decides how the grid is cut into chunks; 16 values hold 4 x 4 nodes.
    for (std::uint32_t work : {400u, 16u, 52u})
    for (std::uint8_t mode : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " work " << work);
        // The pixels fall on rows 2 to 8 and columns 3 to 11, so each has all four neighbours
        // inside the level.
        Request_t q({&a.m.map}, 9, 7, 0x100, 2, 3);
        q.rq.mode = mode;
        q.rq.work_size = work;
        ASSERT_EQ(q.Run(), MDB_OK);
        for (std::uint32_t i = 0; i < 7; ++i)
            for (std::uint32_t j = 0; j < 9; ++j) {
                const std::int32_t r = 2 + static_cast<std::int32_t>(i), c = 3 + static_cast<std::int32_t>(j);
                auto s = [&](std::int32_t rr, std::int32_t cc) {
                    return DemGridSlope(static_cast<std::uint32_t>(rr), static_cast<std::uint32_t>(cc)) * 256;
                };
                // Pixel (0, 0) is sample (2, 3): 324 * 256 = 82944. Its east and west neighbours
                // are 329 and 324, a difference of 5 * 256 = 1280.
                ASSERT_EQ(q.Elev(i, j), s(r, c)) << i << "," << j;
                EXPECT_EQ(q.Ew(i, j), s(r, c + 1) - s(r, c - 1));
                EXPECT_EQ(q.Sn(i, j), s(r + 1, c) - s(r - 1, c));
            }
        // Two buffer rows at a time.
        ASSERT_EQ(q.calls.size(), 4u);
        // Seven rows through a buffer of two start at 0, 2, 4 and 6, the last call with a single
        // row. The count is the same however the work space cuts the grid.
        EXPECT_EQ(q.calls[1].first_row, 2u);
        EXPECT_EQ(q.calls[3].rows, 1u);
        // Two pixel steps of 0x100: the distance between the nodes whose difference is given.
        EXPECT_EQ(q.calls[0].lon_span, 0x200);
    }
}

TEST(DemGrid, InterpolatesBetweenNodesAndMode1TakesNodesForLargePixels)
{
    GridMap_t a(Level(20, 20, 0x100, DemGridSlope), 1);
    // Pixels of a quarter step: interpolated as the direct lookup interpolates.
    Request_t fine({&a.m.map}, 12, 10, 0x40, 3, 3);
    ASSERT_EQ(fine.Run(), MDB_OK);
    for (std::uint32_t i = 0; i < 10; ++i)
        for (std::uint32_t j = 0; j < 12; ++j) EXPECT_NEAR(fine.Elev(i, j), a.At(fine.Pixel(i, j), 1), 1);

    // Pixels of 1.5 steps: mode 1 gives the north-west node of each pixel's cell, as mode 2.
    Request_t coarse({&a.m.map}, 6, 6, 0x180, 2, 2);
    coarse.rq.mode = 1;
    ASSERT_EQ(coarse.Run(), MDB_OK);
    // A copy is needed because each Run refills the pixels.
    const std::vector<std::int32_t> mode1 = coarse.pixels;
    coarse.rq.mode = 2;
    ASSERT_EQ(coarse.Run(), MDB_OK);
    EXPECT_EQ(mode1, coarse.pixels);
    // Pixel (1, 1) lies 1.5 steps from node (2, 2), at (3.5, 3.5). The north-west node of that
    // cell is (3, 3), so the value is 334 * 256 = 85504.
    EXPECT_EQ(coarse.Elev(1, 1), DemGridSlope(2 + 1, 2 + 1) * 256);
    coarse.rq.mode = 0;
    ASSERT_EQ(coarse.Run(), MDB_OK);
    EXPECT_NE(mode1, coarse.pixels);
}

TEST(DemGrid, LaterMapsFillOnlyWhatEarlierOnesLeaveOpen)
{
    // The first map lacks a block of samples; the second covers all with other values, coarser
    // (interpolated onto the grid) or finer (nearest sample).
    auto holed = [](std::uint32_t r, std::uint32_t c) {
        return (r >= 4 && r < 7 && c >= 5 && c < 8) ? support::kDemNoData : DemGridSlope(r, c);
    };
    GridMap_t a(Level(14, 14, 0x100, holed), 1);
    struct Case_t {
        std::int32_t step;
        std::uint8_t mode;  // how the second map's values are taken
    } cases[] = {{0x200, 1}, {0x80, 0}};
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.step);
        // Gives 7 samples a side for the coarse step and 28 for the fine one, so the second map
        // spans the same area as the first.
        const std::uint32_t n = static_cast<std::uint32_t>(14 * 0x100 / k.step);
        // All values here are at least 2000, while the first map stays below 500, so a pixel taken
        // from the wrong map cannot pass unnoticed.
        GridMap_t b(Level(n, n, k.step, [](std::uint32_t r, std::uint32_t c) { return 2000 + 11 * r + 5 * c; }), 2);
        // With one entry both maps compete for the same place, and tiles with equal numbers must
        // be told apart by their map.
        for (std::uint32_t entries : {16u, 1u}) {
            Request_t q({&a.m.map, &b.m.map}, 10, 10, 0x100, 1, 1, entries);
            q.rq.flags = MDB_DEM_GRID_ELEVATION;
            ASSERT_EQ(q.Run(), MDB_OK);
            for (std::uint32_t i = 0; i < 10; ++i)
                for (std::uint32_t j = 0; j < 10; ++j) {
                    const std::uint32_t r = i + 1, c = j + 1;
                    const std::int32_t want =
                        holed(r, c) == support::kDemNoData ? b.At(q.Pixel(i, j), k.mode) : DemGridSlope(r, c) * 256;
                    ASSERT_EQ(q.Elev(i, j), want) << i << "," << j;
                    // Rows copies all three values, so this 0x55 is the constructor's fill of the
                    // output buffer, which the decoder must not touch.
                    EXPECT_EQ(q.Ew(i, j), 0x55);  // not asked for: left as it was
                }
        }
    }
}

TEST(DemGrid, ANodeWithoutElevationOfTheSecondKindIsZeroForItsNeighbours)
{
    DemDesc_t d = Level(10, 12, 0x100, [](std::uint32_t r, std::uint32_t c) {
        return r == 3 && c == 4 ? support::kDemNoData : static_cast<std::int32_t>(100 + r + c);
    });
    d.levels[0].special[0] = 0x01;  // tile 0 holds (3, 4): its mark is of the second kind
    GridMap_t a(d, 1);
    for (std::uint8_t asZero : {0, 1}) {
        SCOPED_TRACE(int(asZero));
        Request_t q({&a.m.map}, 6, 6, 0x100, 1, 1);
        q.rq.mode = 2;
        q.rq.kind1_as_zero = asZero;
        ASSERT_EQ(q.Run(), MDB_OK);
        // (3, 4) is pixel (2, 3).
        EXPECT_EQ(q.Elev(2, 3), asZero ? 0 : MDB_NO_ELEVATION);
        // Pixel (2, 2) is node (3, 3): its east neighbour is the hole and its west one is 105, so
        // the difference is -105 * 256 = -26880. This holds with either setting of kind1_as_zero.
        EXPECT_EQ(q.Ew(2, 2), (0 - (100 + 3 + 2)) * 256);  // east neighbour counts as 0
        EXPECT_EQ(q.Sn(1, 3), (0 - (100 + 1 + 4)) * 256);
        // The hole's own difference needs only its neighbours: 108 - 106 = 2, times 256 is 512.
        EXPECT_EQ(q.Ew(2, 3), ((100 + 3 + 5) - (100 + 3 + 3)) * 256);
    }
}

TEST(DemGrid, RefusesBadRequestsAndStopsOnFailingCallbacks)
{
    GridMap_t a(Level(10, 10, 0x100, DemGridSlope), 1);
    // Each row changes one thing in a request that would otherwise succeed. The codes 5 and 6 come
    // from the callbacks and must be returned unchanged.
    struct Case_t {
        const char* what;
        void (*change)(Request_t&);
        int status;
    } cases[] = {
        {"no row callback", [](Request_t& q) { q.rq.row_callback = nullptr; }, MDB_NOT_FOUND},
        {"no map callback", [](Request_t& q) { q.rq.map_callback = nullptr; }, MDB_NOT_FOUND},
        {"no cache", [](Request_t& q) { q.rq.cache = nullptr; }, MDB_NOT_FOUND},
        {"no width", [](Request_t& q) { q.rq.width = 0; }, MDB_NOT_FOUND},
        {"output under a row", [](Request_t& q) { q.rq.capacity = 3 * q.rq.width - 1; }, MDB_NO_ROOM},
        {"work under 16", [](Request_t& q) { q.rq.work_size = 15; }, MDB_NO_ROOM},
        {"unknown mode", [](Request_t& q) { q.rq.mode = 3; }, MDB_BAD_DATA},
        {"empty rectangle", [](Request_t& q) { q.rq.east = q.rq.west; }, MDB_NOT_FOUND},
        {"no level", [](Request_t& q) { MDB_dem_reset_tile_state(q.maps[0]); }, MDB_NOT_FOUND},
        {"map callback fails", [](Request_t& q) { q.mapStatus = 6; }, 6},
        {"row callback stops", [](Request_t& q) { q.stopAt = 2; }, 5},
        {"smallest work space", [](Request_t& q) { q.rq.work_size = 16; }, MDB_OK},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.what);
        // The map is shared by all cases and one of them resets its level, so it is selected again
        // before the next request reads it.
        ASSERT_EQ(a.m.Select(0), MDB_OK);
        // Six rows need three calls of two. A row is 5 * 3 = 15 values, so a capacity of 14 is the
        // largest that is refused.
        Request_t q({&a.m.map}, 5, 6, 0x100);
        k.change(q);
        EXPECT_EQ(q.Run(), k.status);
        if (k.status == 5) {
            // The third call must not come once the second has returned a failure.
            EXPECT_EQ(q.calls.size(), 2u);
        }
    }
}
