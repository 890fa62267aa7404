// The ordered tree and the DEM tile cache: red-black invariants under random insertions and
// removals, cached tiles against the direct decoder, clock eviction and small caches.
#include "mapengine/core/MDB_Dem.h"
#include "mapengine/core/MDB_DemGrid.h"
#include "mapengine/core/MDB_Elevation.h"
#include "mapengine/core/MDB_Map.h"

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
    int live = 0;
    bool failStorage = false;

    static int Compare(const void* a, const void* b, void*)
    {
        const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
        return x < y ? MDB_TREE_BEFORE : x > y ? MDB_TREE_AFTER : MDB_TREE_EQUAL;
    }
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
    IntTree_t() { EXPECT_EQ(MDB_tree_init(&tree, Compare, nullptr, Storage, this, Release, sizeof(int)), MDB_OK); }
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
        if (n->parent != parent) return -1;
        if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) return -1;
        const int l = Check(n->left, n, count), r = Check(n->right, n, count);
        if (l < 0 || r < 0 || l != r) return -1;
        return l + (n->red ? 0 : 1);
    }
    std::vector<int> InOrder()
    {
        std::vector<int> out;
        MDB_tree_node_type* n = nullptr;
        if (MDB_tree_seek(&tree, nullptr, &n) != MDB_TREE_MORE) return out;
        do out.push_back(Key(n));
        while (MDB_tree_next(&tree, n, &n) == MDB_TREE_MORE);
        return out;
    }
    void Verify(const std::set<int>& want)
    {
        std::uint32_t count = 0;
        ASSERT_FALSE(tree.root && tree.root->red);
        ASSERT_GE(Check(tree.root, nullptr, &count), 0);
        EXPECT_EQ(count, tree.count);
        EXPECT_EQ(InOrder(), std::vector<int>(want.begin(), want.end()));
    }
};

} // namespace

TEST(OrderedTree, StaysBalancedAndOrderedUnderRandomInsertsAndRemovals)
{
    IntTree_t t;
    std::set<int> want;
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        const int k = static_cast<int>(rng() % 300);
        if (rng() % 3 != 0) {
            MDB_tree_node_type* n = nullptr;
            const int status = MDB_tree_insert(&t.tree, &k, &n);
            ASSERT_EQ(status, want.count(k) ? MDB_TREE_FOUND : MDB_TREE_MORE);
            ASSERT_EQ(IntTree_t::Key(n), k);
            want.insert(k);
        } else {
            const int none = want.empty() ? MDB_TREE_EMPTY : MDB_TREE_END;
            ASSERT_EQ(MDB_tree_remove(&t.tree, &k), want.count(k) ? MDB_TREE_MORE : none);
            want.erase(k);
        }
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
    for (int k : {10, 20, 30}) ASSERT_EQ(MDB_tree_insert(&t.tree, &k, &n), MDB_TREE_MORE);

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
    ASSERT_EQ(MDB_tree_remove(&t.tree, &k20), MDB_TREE_MORE);
    EXPECT_EQ(t.released, 1);
    t.Verify({10, 30});
}

TEST(OrderedTree, RejectsABadHeader)
{
    MDB_tree_type tree;
    EXPECT_EQ(MDB_tree_init(&tree, nullptr, nullptr, IntTree_t::Storage, nullptr, nullptr, 4), MDB_BAD_DATA);
    EXPECT_EQ(MDB_tree_init(&tree, IntTree_t::Compare, nullptr, IntTree_t::Storage, nullptr, nullptr, 0), MDB_BAD_DATA);
    MDB_tree_node_type* n = nullptr;
    const int k = 1;
    EXPECT_EQ(MDB_tree_find(&tree, &k, &n), MDB_BAD_DATA);
    EXPECT_EQ(MDB_tree_insert(&tree, &k, &n), MDB_BAD_DATA);
}

namespace {

constexpr std::int32_t kNorth = 0x100000;
constexpr std::int32_t kWest = 0x200000;
constexpr std::int32_t kStep = 0x100;

// 11 x 13 samples in tiles of 4 x 5 (3 x 3 tiles, the last row 3 high, the last column 3
// wide), a few samples without elevation of either kind.
DemDesc_t Hills()
{
    DemDesc_t d;
    DemLevel_t lv;
    lv.rows = 11;
    lv.cols = 13;
    lv.tileWidth = 5;
    lv.tileHeight = 4;
    lv.north = kNorth;
    lv.west = kWest;
    lv.latStep = lv.lonStep = kStep;
    std::mt19937 rng(5);
    for (std::uint32_t r = 0; r < 11; ++r)
        for (std::uint32_t c = 0; c < 13; ++c)
            lv.grid.push_back(static_cast<std::int32_t>(400 + 25 * r - 15 * c + rng() % 30));
    lv.grid[2 * 13 + 7] = support::kDemNoData;
    d.levels = {lv};
    return d;
}

struct Cached_t {
    DemDesc_t desc;
    support::DemBuilt_t built;
    DemMap_t m;
    MDB_dem_cache_type cache;
    explicit Cached_t(DemDesc_t d, std::uint32_t entries = 4) : desc(std::move(d)), built(support::BuildDem(desc))
    {
        EXPECT_EQ(m.Open(built.bytes), MDB_OK);
        EXPECT_EQ(m.Select(desc.levels[0].number), MDB_OK);
        EXPECT_EQ(MDB_dem_cache_alloc(&cache, entries), MDB_OK);
    }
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
    Cached_t c(Hills());
    for (std::int32_t tile = 0; tile < 9; ++tile) {
        SCOPED_TRACE(tile);
        MDB_dem_cached_type* t = c.Get(tile);
        ASSERT_NE(t, nullptr);
        const std::uint32_t tr = static_cast<std::uint32_t>(tile) / 3, tc = static_cast<std::uint32_t>(tile) % 3;
        EXPECT_EQ(t->width, tc == 2 ? 3 : 5);
        EXPECT_EQ(t->height, tr == 2 ? 3 : 4);
        EXPECT_EQ((t->flags & MDB_DEM_CACHED_LAST_ROW) != 0, tr == 2);
        EXPECT_EQ((t->flags & MDB_DEM_CACHED_LAST_COL) != 0, tc == 2);
        EXPECT_EQ(t->map_id, c.m.map.map_id);
        for (std::uint32_t r = 0; r < t->height; ++r)
            for (std::uint32_t col = 0; col < t->width; ++col) {
                const std::int32_t want = support::DemDecodedSample(c.built, c.desc, 0, tr * 4 + r, tc * 5 + col);
                EXPECT_EQ(t->values[r * t->width + col], want == support::kDemNoData ? MDB_DEM_NO_SAMPLE : want);
            }
    }
    // Four entries for nine tiles: every entry is in use and in the tree.
    EXPECT_EQ(c.cache.tree.count, 4u);
}

TEST(DemCache, ClockGivesRecentlyUsedTilesASecondChance)
{
    Cached_t c(Hills(), 3);
    MDB_dem_cached_type* t0 = c.Get(0);
    c.Get(1);
    c.Get(2);
    // A hit of the last tile found, then of another one, returns the same entries.
    EXPECT_EQ(c.Get(0), t0);
    EXPECT_EQ(c.Get(0), t0);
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
    EXPECT_EQ(held(), (std::set<std::int32_t>{0, 3, 4}));
}

TEST(DemCache, ValuesMatchTheDirectLookupInBothModesEvenWithOneEntry)
{
    for (std::uint32_t entries : {1u, 9u}) {
        SCOPED_TRACE(entries);
        Cached_t c(Hills(), entries);
        DemMap_t direct;
        ASSERT_EQ(direct.Open(c.built.bytes), MDB_OK);
        ASSERT_EQ(direct.Select(0), MDB_OK);
        // Every eighth of a step across the level, tile edges and the last row and column included.
        for (std::int64_t r8 = 0; r8 < 11 * 8; r8 += 3)
            for (std::int64_t c8 = 0; c8 < 13 * 8; c8 += 3)
                for (std::uint8_t mode : {0, 1}) {
                    const MDB_position_type p{static_cast<std::int32_t>(kNorth - r8 * kStep / 8),
                                              static_cast<std::int32_t>(kWest + c8 * kStep / 8)};
                    std::int32_t want = 7;
                    ASSERT_EQ(MDB_get_elevation(&direct.map, &p, mode, &want), MDB_OK);
                    MDB_dem_located_type at;
                    ASSERT_EQ(MDB_dem_locate(&c.m.map, &p, mode, &at), MDB_OK);
                    std::int32_t got = 7;
                    ASSERT_EQ(MDB_dem_cache_value(&c.cache, &c.m.map, &at, mode, &got), MDB_OK);
                    if (got == MDB_NO_ELEVATION_1) got = MDB_NO_ELEVATION;
                    ASSERT_EQ(got, want) << "row/8 " << r8 << " col/8 " << c8 << " mode " << int(mode);
                }
    }
}

TEST(DemCache, RefusesWhatItCannotServe)
{
    MDB_dem_cache_type empty;
    EXPECT_EQ(MDB_dem_cache_alloc(&empty, 0), MDB_BAD_DATA);

    Cached_t c(Hills(), 2);
    MDB_dem_cached_type* t = nullptr;
    EXPECT_EQ(MDB_dem_cache_get(&c.cache, &c.m.map, 9, &t), MDB_NOT_FOUND);
    EXPECT_EQ(MDB_dem_cache_get(&c.cache, &c.m.map, -1, &t), MDB_NOT_FOUND);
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
    DemDesc_t d = Hills();
    d.levels[0].streams[4] = support::Bytes_t(3, 0x00);  // a stream that ends at once
    Cached_t c(d, 2);
    MDB_dem_cached_type* t = nullptr;
    EXPECT_NE(MDB_dem_cache_get(&c.cache, &c.m.map, 4, &t), MDB_OK);
    EXPECT_EQ(c.cache.tree.count, 0u);
    EXPECT_NE(c.Get(3), nullptr);
}
