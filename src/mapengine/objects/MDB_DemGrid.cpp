// The engine's ordered (red-black) tree and the DEM tile cache.
#include "mapengine/objects/MDB_DemGrid.h"

#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_DemTile.h"
#include "mapengine/reading/MDB_Geometry.h"

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

// Under AddressSanitizer the part of a kept tile memory beyond the tile in it is marked
// unaddressable, as the end of an allocation of the tile's own size would be.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define MDB_DEM_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define MDB_DEM_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#endif
#endif
#ifndef MDB_DEM_POISON
// Without the sanitizer both macros still evaluate their arguments and drop the results, so a
// variable used only in a poison call draws no unused warning. The size n is in bytes, not in
// samples.
#define MDB_DEM_POISON(p, n) ((void)(p), (void)(n))
#define MDB_DEM_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

using Node = MDB_tree_node_type;

// A null child counts as a black leaf, which lets the fixups ask about siblings and children
// without a null test first.
bool IsRed(const Node* n)
{
    return n && n->red;
}

// Makes x's right child y the parent of x; y's left subtree lies between the two in key order, so
// it becomes x's right one. x->right must not be null. Colours are left to the caller, and the
// root pointer follows when x was the root.
void RotateLeft(MDB_tree_type* t, Node* x)
{
    Node* y = x->right;
    x->right = y->left;
    if (y->left) y->left->parent = x;
    y->parent = x->parent;
    if (!x->parent) t->root = y;
    else if (x == x->parent->left) x->parent->left = y;
    else x->parent->right = y;
    y->left = x;
    x->parent = y;
}

void RotateRight(MDB_tree_type* t, Node* x)
{
    Node* y = x->left;
    x->left = y->right;
    if (y->right) y->right->parent = x;
    y->parent = x->parent;
    if (!x->parent) t->root = y;
    else if (x == x->parent->right) x->parent->right = y;
    else x->parent->left = y;
    y->right = x;
    x->parent = y;
}

// Repairs a red node under a red parent. A red parent is not the root, so the grandparent g
// exists. A red uncle is settled by recolouring, which moves the clash up to g; with a black uncle
// one or two rotations end the loop, the first of them turning an inner child into an outer one.
// The root is blackened last because the recolouring may have reached it.
void InsertFixup(MDB_tree_type* t, Node* z)
{
    while (IsRed(z->parent)) {
        Node* p = z->parent;
        Node* g = p->parent;
        if (p == g->left) {
            Node* u = g->right;
            if (IsRed(u)) {
                p->red = u->red = 0;
                g->red = 1;
                z = g;
            } else {
                if (z == p->right) {
                    z = p;
                    RotateLeft(t, z);
                    p = z->parent;
                }
                p->red = 0;
                g->red = 1;
                RotateRight(t, g);
            }
        } else {
            Node* u = g->left;
            if (IsRed(u)) {
                p->red = u->red = 0;
                g->red = 1;
                z = g;
            } else {
                if (z == p->left) {
                    z = p;
                    RotateRight(t, z);
                    p = z->parent;
                }
                p->red = 0;
                g->red = 1;
                RotateLeft(t, g);
            }
        }
    }
    t->root->red = 0;
}

// Hangs v, which may be null, where u was. The links of u itself and the children of v stay as
// they are; MDB_tree_remove sets those afterwards.
void Transplant(MDB_tree_type* t, Node* u, Node* v)
{
    if (!u->parent) t->root = v;
    else if (u == u->parent->left) u->parent->left = v;
    else u->parent->right = v;
    if (v) v->parent = u->parent;
}

Node* Leftmost(Node* n)
{
    while (n->left) n = n->left;
    return n;
}

// x may be null (a black leaf); xp is its parent.
void RemoveFixup(MDB_tree_type* t, Node* x, Node* xp)
{
    // Paths through x are one black node short here. The sibling w therefore cannot be null: its
    // side still has the black that x's side lost. This also makes the test against xp->left
    // reliable when x is null, since the other child is then a real node.
    while (x != t->root && !IsRed(x)) {
        if (x == xp->left) {
            Node* w = xp->right;
            // A red sibling is rotated up first, so that the new sibling is black and the cases
            // below apply to it.
            if (IsRed(w)) {
                w->red = 0;
                xp->red = 1;
                RotateLeft(t, xp);
                w = xp->right;
            }
            if (!IsRed(w->left) && !IsRed(w->right)) {
                // Reddening w makes its side one black short as well, so both sides agree and the
                // shortage moves up to xp. If xp is red, the loop ends and the last line of the
                // function blackens it, which makes up the loss.
                w->red = 1;
                x = xp;
                xp = x->parent;
            } else {
                if (!IsRed(w->right)) {
                    w->left->red = 0;
                    w->red = 1;
                    RotateRight(t, w);
                    w = xp->right;
                }
                // The rotation puts w in the place and colour of xp, and the blackened xp supplies
                // the black node that x's side lacked. Nothing is left to repair above, so x is
                // set to the root to end the loop.
                w->red = xp->red;
                xp->red = 0;
                if (w->right) w->right->red = 0;
                RotateLeft(t, xp);
                x = t->root;
                xp = nullptr;
            }
        } else {
            Node* w = xp->left;
            if (IsRed(w)) {
                w->red = 0;
                xp->red = 1;
                RotateRight(t, xp);
                w = xp->left;
            }
            if (!IsRed(w->left) && !IsRed(w->right)) {
                w->red = 1;
                x = xp;
                xp = x->parent;
            } else {
                if (!IsRed(w->left)) {
                    w->right->red = 0;
                    w->red = 1;
                    RotateLeft(t, w);
                    w = xp->left;
                }
                w->red = xp->red;
                xp->red = 0;
                if (w->left) w->left->red = 0;
                RotateRight(t, xp);
                x = t->root;
                xp = nullptr;
            }
        }
    }
    if (x) x->red = 0;
}

bool BadHeader(const MDB_tree_type* t)
{
    return !t || !t->compare || !t->storage || t->key_size == 0;
}

} // namespace

// The tree allocates nothing itself: the storage function supplies one block per node, large
// enough for the node and key_size bytes of key. The release function may be null, for nodes whose
// memory is managed elsewhere.
int MDB_tree_init(MDB_tree_type* tree, MDB_tree_compare_fn compare, void* compare_user, MDB_tree_storage_fn storage,
                  void* storage_user, MDB_tree_release_fn release, std::uint32_t key_size)
{
    if (!tree) return MDB_BAD_DATA;
    *tree = MDB_tree_type{};
    if (!compare || !storage || key_size == 0) return MDB_BAD_DATA;
    tree->compare = compare;
    tree->compare_user = compare_user;
    tree->storage = storage;
    tree->storage_user = storage_user;
    tree->release = release;
    tree->key_size = key_size;
    return MDB_OK;
}

// On a miss the result is MDB_TREE_MORE and *node is the last node visited, the one under which
// the key would hang; MDB_tree_insert relies on this for the parent. In an empty tree *node is
// null.
int MDB_tree_find(MDB_tree_type* tree, const void* key, MDB_tree_node_type** node)
{
    if (BadHeader(tree)) return MDB_BAD_DATA;
    *node = nullptr;
    Node* n = tree->root;
    if (!n) return MDB_TREE_EMPTY;
    for (;;) {
        *node = n;
        const int c = tree->compare(key, MDB_tree_key(n), tree->compare_user);
        if (c == MDB_TREE_EQUAL) return MDB_TREE_FOUND;
        Node* next = c == MDB_TREE_BEFORE ? n->left : n->right;
        if (!next) return MDB_TREE_MORE;
        n = next;
    }
}

// Finds the first node whose key is not before the given one; a null key gives the first node of
// the tree. With keys 10, 20 and 30, seeking 15 gives 20 and seeking 31 gives MDB_TREE_END with a
// null node. Each node that is not before the key is remembered before the search goes left for a
// closer one.
int MDB_tree_seek(MDB_tree_type* tree, const void* key, MDB_tree_node_type** node)
{
    if (BadHeader(tree)) return MDB_BAD_DATA;
    *node = nullptr;
    if (!tree->root) return MDB_TREE_EMPTY;
    Node* best = nullptr;
    for (Node* n = tree->root; n;) {
        const int c = key ? tree->compare(key, MDB_tree_key(n), tree->compare_user) : MDB_TREE_BEFORE;
        if (c == MDB_TREE_AFTER) {
            n = n->right;
        } else {
            best = n;
            if (c == MDB_TREE_EQUAL) break;
            n = n->left;
        }
    }
    *node = best;
    return best ? MDB_TREE_MORE : MDB_TREE_END;
}

// An equal key is not replaced: the existing node is returned with MDB_TREE_FOUND and no storage
// is requested. MDB_TREE_MORE is the result for a new node. The storage is obtained before any
// link changes, so a failure there leaves the tree as it was.
int MDB_tree_insert(MDB_tree_type* tree, const void* key, MDB_tree_node_type** node)
{
    if (BadHeader(tree)) return MDB_BAD_DATA;
    Node* at = nullptr;
    const int found = MDB_tree_find(tree, key, &at);
    if (found == MDB_TREE_FOUND) {
        if (node) *node = at;
        return MDB_TREE_FOUND;
    }
    void* mem = tree->storage(static_cast<std::uint32_t>(sizeof(Node)) + tree->key_size, tree->storage_user);
    if (!mem) return MDB_TREE_NO_STORAGE;
    Node* z = new (mem) Node;
    void* dst = MDB_tree_key(z);
    // The storage function may hand out a block in which the key already lies; there is then
    // nothing to copy. The construction above covers only the node, not the key bytes.
    if (dst != key) std::memmove(dst, key, tree->key_size);
    z->red = 1;
    z->parent = at;
    if (!at) tree->root = z;
    else if (tree->compare(key, MDB_tree_key(at), tree->compare_user) == MDB_TREE_BEFORE) at->left = z;
    else at->right = z;
    ++tree->count;
    InsertFixup(tree, z);
    if (node) *node = z;
    return MDB_TREE_MORE;
}

// Takes a node out by relinking and never by copying keys between nodes, so pointers to the other
// nodes stay valid. The tree cache depends on this, because its nodes are parts of its entries.
// The result is MDB_TREE_MORE after a removal, MDB_TREE_EMPTY or MDB_TREE_END when there was
// nothing to remove.
int MDB_tree_remove(MDB_tree_type* tree, const void* key)
{
    if (BadHeader(tree)) return MDB_BAD_DATA;
    Node* z = nullptr;
    const int found = MDB_tree_find(tree, key, &z);
    if (found == MDB_TREE_EMPTY) return MDB_TREE_EMPTY;
    if (found != MDB_TREE_FOUND) return MDB_TREE_END;
    Node* x;
    Node* xp;
    bool removedBlack = !z->red;
    if (!z->left) {
        x = z->right;
        xp = z->parent;
        Transplant(tree, z, z->right);
    } else if (!z->right) {
        x = z->left;
        xp = z->parent;
        Transplant(tree, z, z->left);
    } else {
        // Two children: the in-order successor takes the node's place in the tree.
        Node* y = Leftmost(z->right);
        // The successor y will take over the colour of z, so the colour that disappears from the
        // tree is the one y had at its old place, and that decides whether a repair is needed.
        removedBlack = !y->red;
        x = y->right;
        // When y is the direct child of z it moves up with its right subtree still below it, so
        // the parent of x is y itself and not z, which is leaving the tree.
        if (y->parent == z) {
            xp = y;
        } else {
            xp = y->parent;
            Transplant(tree, y, y->right);
            y->right = z->right;
            y->right->parent = y;
        }
        Transplant(tree, z, y);
        y->left = z->left;
        y->left->parent = y;
        y->red = z->red;
    }
    --tree->count;
    // The links are cleared before the release function sees the node, and the repair runs before
    // it too, so that function may reuse or free the memory.
    z->parent = z->left = z->right = nullptr;
    if (removedBlack && tree->root) RemoveFixup(tree, x, xp);
    if (tree->release) tree->release(z, tree->storage_user);
    return MDB_TREE_MORE;
}

// Gives the in-order successor: the leftmost node of the right subtree, or else the first ancestor
// reached from a left child. No key is compared, so the node must still be in the tree.
int MDB_tree_next(MDB_tree_type* tree, MDB_tree_node_type* node, MDB_tree_node_type** next)
{
    if (BadHeader(tree)) return MDB_BAD_DATA;
    *next = nullptr;
    if (!node) return MDB_TREE_END;
    if (node->right) {
        *next = Leftmost(node->right);
        return MDB_TREE_MORE;
    }
    Node* n = node;
    while (n->parent && n == n->parent->right) n = n->parent;
    *next = n->parent;
    return *next ? MDB_TREE_MORE : MDB_TREE_END;
}

// --- DEM tile cache

namespace {

using Entry = MDB_dem_cache_entry_type;

// The cast needs the tree node to lie at the very start of the entry, so that both have the same
// address.
Entry* EntryOf(MDB_tree_node_type* node)
{
    return reinterpret_cast<Entry*>(node);
}

bool Same(const MDB_dem_cached_type& t, std::uint32_t mapId, std::uint8_t level, std::int32_t tile)
{
    return t.map_id == mapId && t.level == level && t.tile == tile;
}

// The entry holds no tile; its memory stays for the next one.
void Vacate(Entry* e)
{
    e->tile.flags = 0;
    e->in_use = 0;
}

void Release(Entry* e)
{
    // The mark is lifted from the whole capacity, not just from the last tile's part, before the
    // memory goes back to the allocator.
    if (e->tile.values) MDB_DEM_UNPOISON(e->tile.values, e->capacity * sizeof(std::int16_t));
    std::free(e->tile.values);
    e->tile.values = nullptr;
    e->capacity = 0;
    Vacate(e);
}

// Frees an entry by the clock sweep: starting at the clock, entries used since the clock last
// passed lose the mark and are passed over; the first other entry is taken (out of the tree
// when it holds a tile). Two rounds at most, since the first clears every mark it passes.
Entry* Evict(MDB_dem_cache_type* cache)
{
    // With three marked entries and the clock at 1, the sweep clears 1, 2 and 0 and takes 1 on its
    // fourth step. The clock is left on the entry taken; Load moves it on once the new tile is in
    // the tree.
    for (std::uint32_t i = 0; i < 2 * cache->count + 1; ++i) {
        Entry* e = &cache->entries[cache->clock];
        if (e->tile.flags & MDB_DEM_CACHED_USED) {
            e->tile.flags &= static_cast<std::uint8_t>(~MDB_DEM_CACHED_USED);
            cache->clock = (cache->clock + 1) % cache->count;
            continue;
        }
        if (e->in_use) {
            // The key is copied, so the removal does not search with a reference into the entry it
            // is taking out.
            const MDB_dem_cached_type key = e->tile;
            MDB_tree_remove(&cache->tree, &key);
        }
        // A vacated entry still has its old map, level and tile numbers. If cache->last went on
        // pointing to it, the shortcut in MDB_dem_cache_get would match a tile that is gone.
        if (cache->last == e) cache->last = nullptr;
        Vacate(e);
        return e;
    }
    return nullptr;
}

// Decodes every row of the tile into the entry's values. A sample equal to the one before it
// in its row (runs are the common case) takes that one's value without working it out again.
int Decode(MDB_map_type* map, MDB_dem_cached_type* t)
{
    for (std::uint16_t r = 0; r < t->height; ++r) {
        int status = MDB_dem_load_row(map, t->tile, r);
        if (status != MDB_OK) return status;
        const std::uint16_t* row = map->dem.row;
        std::int32_t lastSample = -1;  // samples are 16-bit: none is -1
        std::int16_t lastValue = 0;
        std::int16_t* out = t->values + static_cast<std::size_t>(r) * t->width;
        for (std::uint16_t c = 0; c < t->width; ++c) {
            // Samples start at index 1 of the row buffer, while the output starts at 0. The
            // comparison is between raw samples: the conversion overwrites its copy, so lastSample
            // is read from the row again. A row such as 7, 7, 7, 9 is converted twice, not four
            // times.
            if (row[c + 1] != lastSample) {
                std::int32_t sample = row[c + 1];
                MDB_dem_sample_value(map, &sample, &status);
                if (status != MDB_OK) return status;
                lastSample = row[c + 1];
                lastValue = static_cast<std::int16_t>(sample);
            }
            out[c] = lastValue;
        }
    }
    return MDB_OK;
}

// Brings a tile into the cache: an entry is freed, its memory reused or replaced, the tile decoded
// into it, and only then is the entry put into the tree. A tile whose decoding fails can therefore
// not be found later; its entry is vacated and keeps its memory.
int Load(MDB_dem_cache_type* cache, MDB_map_type* map, std::int32_t tile, MDB_dem_cached_type** out)
{
    std::uint16_t h = 0, w = 0;
    bool lastCol = false, lastRow = false;
    MDB_dem_tile_dims(map, tile, &h, &w, &lastCol, &lastRow);
    if (h == 0 || w == 0) return MDB_BAD_DATA;
    Entry* e = Evict(cache);
    if (!e) return MDB_NO_ROOM;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    // The entry's memory from its last tile serves when it is large enough (tiles of a level
    // mostly share their size): no allocation for each tile the sweep replaces.
    void* mem = e->tile.values;
    if (e->capacity < n) {
        Release(e);
        mem = std::malloc(n * sizeof(std::int16_t));
    }
    while (!mem && cache->tree.count > 0) {
        // Short of memory: give up one more cached tile, and its memory, and try again. The
        // entry being filled carries the used mark so that the sweep passes over it.
        e->tile.flags |= MDB_DEM_CACHED_USED;
        Entry* other = Evict(cache);
        e->tile.flags = 0;
        if (!other || other == e) break;
        Release(other);
        mem = std::malloc(n * sizeof(std::int16_t));
    }
    if (!mem) return MDB_NO_ROOM;
    // The capacity changes only with new memory. A smaller tile in old memory leaves it alone, so
    // a later large tile can still use the full size.
    if (mem != e->tile.values) e->capacity = n;
    // The mark left by the previous tile is lifted first, then set for this one. For a capacity of
    // 4096 samples and a tile of 64 by 32, samples 2048 to 4095 become unaddressable.
    MDB_DEM_UNPOISON(mem, e->capacity * sizeof(std::int16_t));
    MDB_DEM_POISON(static_cast<std::int16_t*>(mem) + n, (e->capacity - n) * sizeof(std::int16_t));
    e->tile.flags = static_cast<std::uint8_t>((lastRow ? MDB_DEM_CACHED_LAST_ROW : 0) |
                                              (lastCol ? MDB_DEM_CACHED_LAST_COL : 0));
    e->tile.level = map->dem.cur_level;
    e->tile.width = w;
    e->tile.height = h;
    e->tile.tile = tile;
    e->tile.map_id = map->map_id;
    e->tile.values = static_cast<std::int16_t*>(mem);
    e->in_use = 1;
    const int status = Decode(map, &e->tile);
    if (status != MDB_OK) {
        Vacate(e);
        return status;
    }
    e->tile.flags |= MDB_DEM_CACHED_USED;
    // The tree requests its node memory through MDB_dem_cache_slot, which answers with the pending
    // entry's node. The pointer is set for just this insertion, so at other times the slot
    // function yields null.
    cache->pending = e;
    MDB_tree_node_type* node = nullptr;
    const int inserted = MDB_tree_insert(&cache->tree, &e->tile, &node);
    cache->pending = nullptr;
    if (inserted != MDB_TREE_MORE) {
        Vacate(e);
        return MDB_BAD_DATA;
    }
    // The clock moves past the new tile, which makes it the last one the next sweep reaches.
    cache->clock = static_cast<std::uint32_t>((e - cache->entries + 1) % cache->count);
    cache->last = e;
    *out = &e->tile;
    return MDB_OK;
}

// The two marks for absent samples are translated before the conversion, so each keeps its own
// no-elevation value and is not turned into a height.
std::int32_t CachedElevation(const MDB_map_type* map, std::int16_t v)
{
    if (v == MDB_DEM_NO_SAMPLE) return MDB_NO_ELEVATION;
    if (v == MDB_DEM_NO_SAMPLE_1) return MDB_NO_ELEVATION_1;
    return MDB_dem_to_metres256(map, v);
}

// The level's box spans the full range of 32-bit longitudes, so the column east of its last one is
// its first.
bool WrapsWorld(const MDB_dem_level_type& lv)
{
    return lv.box.east == 0x7FFFFFFF && lv.box.west == INT32_MIN;
}

} // namespace

MDB_dem_cache_type::~MDB_dem_cache_type()
{
    MDB_dem_cache_clear(this);
}

// The order is map, then level, then tile number. Tile numbers run along a row from west to east,
// so the successor of a cached tile is often its eastern neighbour, which MDB_dem_cache_get tries
// before a search.
int MDB_dem_cache_compare(const void* a, const void* b, void*)
{
    const auto* x = static_cast<const MDB_dem_cached_type*>(a);
    const auto* y = static_cast<const MDB_dem_cached_type*>(b);
    if (x->map_id != y->map_id) return x->map_id < y->map_id ? MDB_TREE_BEFORE : MDB_TREE_AFTER;
    if (x->level != y->level) return x->level < y->level ? MDB_TREE_BEFORE : MDB_TREE_AFTER;
    if (x->tile != y->tile) return x->tile < y->tile ? MDB_TREE_BEFORE : MDB_TREE_AFTER;
    return MDB_TREE_EQUAL;
}

void* MDB_dem_cache_slot(std::uint32_t size, void* user)
{
    auto* cache = static_cast<MDB_dem_cache_type*>(user);
    if (!cache || !cache->pending || size > sizeof(MDB_tree_node_type) + sizeof(MDB_dem_cached_type)) return nullptr;
    return &cache->pending->node;
}

// The nodes are not removed one by one: they lie inside the entries, so freeing the array disposes
// of them and the tree just forgets its root. With the pointers and counts reset, a second call
// does nothing harmful, and the destructor can follow an explicit clear.
int MDB_dem_cache_clear(MDB_dem_cache_type* cache)
{
    if (!cache) return MDB_OK;
    for (std::uint32_t i = 0; i < cache->count; ++i) Release(&cache->entries[i]);
    delete[] cache->entries;
    cache->entries = nullptr;
    cache->count = 0;
    cache->clock = 0;
    cache->last = nullptr;
    cache->pending = nullptr;
    cache->tree.root = nullptr;
    cache->tree.count = 0;
    return MDB_OK;
}

// A different count frees everything and starts over; if the new array cannot be had, the count
// stays 0 and later lookups report MDB_NO_ROOM. The tree gets no release function, as its nodes
// belong to the entries. Tile pointers obtained earlier do not survive either path.
int MDB_dem_cache_alloc(MDB_dem_cache_type* cache, std::uint32_t n)
{
    if (!cache || n == 0) return MDB_BAD_DATA;
    if (cache->count == n) {
        // As many entries as before: emptied, each keeping its memory for the tiles to come.
        for (std::uint32_t i = 0; i < n; ++i) {
            Vacate(&cache->entries[i]);
            cache->entries[i].node = MDB_tree_node_type{};
        }
        cache->clock = 0;
        cache->last = nullptr;
        cache->pending = nullptr;
        MDB_tree_init(&cache->tree, MDB_dem_cache_compare, cache, MDB_dem_cache_slot, cache, nullptr,
                      sizeof(MDB_dem_cached_type));
        return MDB_OK;
    }
    MDB_dem_cache_clear(cache);
    cache->entries = new (std::nothrow) Entry[n];
    if (!cache->entries) return MDB_NO_ROOM;
    cache->count = n;
    MDB_tree_init(&cache->tree, MDB_dem_cache_compare, cache, MDB_dem_cache_slot, cache, nullptr,
                  sizeof(MDB_dem_cached_type));
    return MDB_OK;
}

// Looks a tile up by the cheapest means first: the entry used last, its successor in the tree,
// then a full search; a miss goes to Load. The level is the map's current one. The pointer
// returned holds until a later call, which may evict the tile.
int MDB_dem_cache_get(MDB_dem_cache_type* cache, MDB_map_type* map, std::int32_t tile, MDB_dem_cached_type** out)
{
    *out = nullptr;
    if (!cache || !map) return MDB_NOT_FOUND;
    const MDB_dem_info_type& dem = map->dem;
    if (!MDB_file_is_open(dem.file) || dem.cur_level >= MDB_LEVELS) return MDB_NOT_FOUND;
    const MDB_dem_level_type& lv = dem.levels[dem.cur_level];
    // The number of tiles is formed in 64 bits, so that large column and row counts cannot wrap
    // and admit a wrong tile number.
    if (lv.entry_size == 0 || tile < 0 ||
        static_cast<std::uint64_t>(tile) >= static_cast<std::uint64_t>(lv.tile_cols) * lv.tile_rows)
        return MDB_NOT_FOUND;
    if (cache->count == 0) return MDB_NO_ROOM;

    // In a full cache each lookup also clears one mark and moves the clock on, so tiles no longer
    // asked for lose their marks between evictions. This comes before the hit is marked, so the
    // tile now requested ends up marked even if it was the one cleared.
    if (cache->tree.count == cache->count) {
        cache->entries[cache->clock].tile.flags &= static_cast<std::uint8_t>(~MDB_DEM_CACHED_USED);
        cache->clock = (cache->clock + 1) % cache->count;
    }
    Entry* hit = nullptr;
    if (cache->last && Same(cache->last->tile, map->map_id, dem.cur_level, tile)) {
        hit = cache->last;
    } else {
        MDB_tree_node_type* node = nullptr;
        if (cache->last && MDB_tree_next(&cache->tree, &cache->last->node, &node) == MDB_TREE_MORE &&
            Same(EntryOf(node)->tile, map->map_id, dem.cur_level, tile)) {
            hit = EntryOf(node);
        } else {
            MDB_dem_cached_type key;
            key.map_id = map->map_id;
            key.level = dem.cur_level;
            key.tile = tile;
            if (MDB_tree_find(&cache->tree, &key, &node) == MDB_TREE_FOUND) hit = EntryOf(node);
        }
    }
    if (!hit) return Load(cache, map, tile, out);
    hit->tile.flags |= MDB_DEM_CACHED_USED;
    cache->last = hit;
    *out = &hit->tile;
    return MDB_OK;
}

// Row and column are positions within the tile with 16 fraction bits: 0x00058000 is row 5 and a
// half. Mode 0 reads the one sample at the integer part; other modes blend it with its eastern,
// southern and south-eastern neighbours, which may lie in other tiles.
int MDB_dem_cache_value(MDB_dem_cache_type* cache, MDB_map_type* map, const MDB_dem_located_type* located,
                        std::uint8_t mode, std::int32_t* elevation)
{
    *elevation = MDB_NO_ELEVATION;
    if (!cache || !map || !located || located->tile < 0) return MDB_BAD_DATA;
    const MDB_dem_info_type& dem = map->dem;
    if (dem.cur_level >= MDB_LEVELS) return MDB_NOT_FOUND;
    const MDB_dem_level_type& lv = dem.levels[dem.cur_level];
    MDB_dem_cached_type* t = nullptr;
    int status = MDB_dem_cache_get(cache, map, located->tile, &t);
    if (status != MDB_OK) return status;
    std::uint32_t r = located->row >> 16;
    std::uint32_t c = located->col >> 16;
    if (mode == 0) {
        // Rounding to the nearest sample may step one past the last row or column of the
        // level: hold to the last sample there.
        if (r >= t->height) r = t->height - 1u;
        if (c >= t->width) c = t->width - 1u;
        *elevation = CachedElevation(map, t->values[static_cast<std::size_t>(r) * t->width + c]);
        return MDB_OK;
    }
    if (r >= t->height) r = t->height - 1u;
    if (c >= t->width) c = t->width - 1u;
    const bool wraps = WrapsWorld(lv);
    // The first tile's shape is kept: fetching a corner tile may evict it from a small cache.
    const std::int32_t first = t->tile;
    const std::uint16_t h = t->height, w = t->width;
    const bool lastRow = (t->flags & MDB_DEM_CACHED_LAST_ROW) != 0;
    const bool lastCol = (t->flags & MDB_DEM_CACHED_LAST_COL) != 0;
    std::int32_t e[4];
    // Bit 1 of i steps south and bit 0 steps east, so the corners come in the order the blend
    // expects: the sample itself, east, south, south-east.
    for (int i = 0; i < 4; ++i) {
        std::int32_t tileIndex = first;
        std::uint32_t cr = r + static_cast<std::uint32_t>(i >> 1);
        std::uint32_t cc = c + static_cast<std::uint32_t>(i & 1);
        if (cr == h && !lastRow) {
            tileIndex += static_cast<std::int32_t>(lv.tile_cols);
            cr = 0;
        }
        if (cc == w && !lastCol) {
            tileIndex += 1;
            cc = 0;
        } else if (cc == w && lastCol && wraps) {
            // Steps back to the first column of the same tile row. With 10 columns, tile 29 gives
            // 29 - 9 = 20; if the corner has already stepped south to 39, it gives 30.
            tileIndex -= static_cast<std::int32_t>(static_cast<std::uint32_t>(tileIndex) % lv.tile_cols);
            cc = 0;
        }
        if (i > 0 && (cr >= h || cc >= w) && tileIndex == first) {
            e[i] = e[0];  // beyond the last row or column of a level that does not wrap
            continue;
        }
        // Every corner fetches its tile afresh, even the first one, and reads its value at once,
        // since the next fetch may reuse the memory.
        MDB_dem_cached_type* ct = nullptr;
        status = MDB_dem_cache_get(cache, map, tileIndex, &ct);
        if (status != MDB_OK) return status;
        // Catches a corner that stepped south into another tile but is still past the last column
        // of a level that does not wrap, and neighbours smaller than the first tile.
        if (cr >= ct->height || cc >= ct->width) {
            e[i] = e[0];
            continue;
        }
        e[i] = CachedElevation(map, ct->values[static_cast<std::size_t>(cr) * ct->width + cc]);
    }
    *elevation = MDB_dem_bilinear(located->col & 0xFFFF, located->row & 0xFFFF, e[0], e[1], e[2], e[3]);
    return MDB_OK;
}

// --- elevation grid

namespace {

constexpr std::int32_t kNone = MDB_NO_ELEVATION;
constexpr std::int32_t kNone1 = MDB_NO_ELEVATION_1;

// The steps must be positive because the grid code divides by them.
bool HasUsableLevel(const MDB_map_type* map)
{
    const MDB_dem_info_type& dem = map->dem;
    if (!MDB_file_is_open(dem.file) || dem.cur_level >= MDB_LEVELS) return false;
    const MDB_dem_level_type& lv = dem.levels[dem.cur_level];
    return lv.entry_size != 0 && lv.lat_step > 0 && lv.lon_step > 0;
}

// Rounds towards minus infinity for a positive b, where plain division rounds towards zero: -7 by
// 4 gives -((7 + 3) / 4) = -2, not -1. Grid lines south of the equator need this.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The grid of nodes and the chunk of it held in the work space.
struct Grid_t {
    // Node rows count southwards and columns eastwards over the whole grid; the work space holds a
    // window of them. Readers use grid indices and get kNone outside the window, so Move must have
    // run for a cell before its nodes are read.
    const MDB_dem_grid_type* rq = nullptr;
    std::int64_t latStep = 0, lonStep = 0;
    std::int64_t north = 0;         // latitude of node row 0
    std::int64_t westU = 0;         // longitude of node column 0, from the origin
    std::uint32_t origin = 0;       // 0, or 0x80000000 when the reference level wraps
    std::int64_t rows = 0, cols = 0;
    // The chunk: rows r0.., columns c0.., held row by row.
    std::int64_t r0 = 0, c0 = 0, ch = 0, cw = 0;
    bool carved = false;  // the chunk holds nodes
    std::int32_t* nodes = nullptr;

    bool InChunk(std::int64_t r, std::int64_t c) const
    {
        return carved && r >= r0 && r < r0 + ch && c >= c0 && c < c0 + cw;
    }
    std::int32_t Node(std::int64_t r, std::int64_t c) const
    {
        return InChunk(r, c) ? nodes[(r - r0) * cw + (c - c0)] : kNone;
    }
    MDB_position_type Position(std::int64_t r, std::int64_t c) const
    {
        // The sum is cut to 32 bits unsigned, so columns running past the greatest longitude
        // continue at the most negative one.
        const std::uint32_t lon = origin + static_cast<std::uint32_t>(westU + c * lonStep);
        return {static_cast<std::int32_t>(north - r * latStep), static_cast<std::int32_t>(lon)};
    }
};

// Fills the chunk's nodes that are still without elevation from each map in turn.
int Fill(Grid_t& g)
{
    // Maps come from the callback in its order, and an earlier map wins: a later one is asked only
    // for nodes still at kNone. A node at kNone1 counts as filled. MDB_NOT_FOUND or a null map
    // ends the list normally.
    const MDB_dem_grid_type& rq = *g.rq;
    const MDB_box_type rect{rq.north, rq.east, rq.south, rq.west};
    std::uint32_t previous = 0;
    for (;;) {
        MDB_map_type* map = nullptr;
        const int status = rq.map_callback(previous, &rect, &map, rq.map_user);
        if (status == MDB_NOT_FOUND) return MDB_OK;
        if (status != MDB_OK) return status;
        if (!map) return MDB_OK;
        // Noted before any map is skipped, because the callback continues from this id; a skipped
        // map would otherwise be offered again.
        previous = map->map_id;
        if (!HasUsableLevel(map)) continue;
        const MDB_dem_level_type& lv = map->dem.levels[map->dem.cur_level];
        // Grid step over map step in 16.16 must fit 31 bits.
        if ((g.latStep << 16) / lv.lat_step > INT32_MAX || (g.lonStep << 16) / lv.lon_step > INT32_MAX) continue;
        // A map coarser than the grid in either direction is interpolated; one as fine or finer
        // gives a single sample.
        const std::uint8_t mode = (lv.lat_step > g.latStep || lv.lon_step > g.lonStep) ? 1 : 0;
        for (std::int64_t r = g.r0; r < g.r0 + g.ch; ++r)
            for (std::int64_t c = g.c0; c < g.c0 + g.cw; ++c) {
                std::int32_t& node = g.nodes[(r - g.r0) * g.cw + (c - g.c0)];
                if (node != kNone) continue;
                const MDB_position_type p = g.Position(r, c);
                std::uint8_t inside = 0;
                MDB_point_in_box(&lv.box, &p, &inside);
                if (!inside) continue;
                MDB_dem_located_type at;
                // A position the map cannot locate just leaves the node for the next map, whereas
                // a failing cache read ends the whole fill.
                if (MDB_dem_locate(map, &p, mode, &at) != MDB_OK) continue;
                std::int32_t e = kNone;
                const int vs = MDB_dem_cache_value(rq.cache, map, &at, mode, &e);
                if (vs != MDB_OK) return vs;
                node = e;
            }
    }
}

// Makes the chunk hold node rows r-1..r+2 and columns c-1..c+2, keeping shared nodes.
int Move(Grid_t& g, std::int64_t r, std::int64_t c)
{
    // Four rows and columns are needed because the cell's corners are r and r + 1, and each
    // corner's differences reach one node further. The window is a rectangle, so testing two
    // opposite corners is enough.
    if (g.InChunk(r - 1, c - 1) && g.InChunk(r + 2, c + 2)) return MDB_OK;
    std::int64_t nr0 = r - 1, nc0 = c - 1;
    if (nr0 + g.ch > g.rows) nr0 = g.rows - g.ch;
    if (nc0 + g.cw > g.cols) nc0 = g.cols - g.cw;
    if (nr0 < 0) nr0 = 0;
    if (nc0 < 0) nc0 = 0;
    // Shared nodes move to their new places. The copy runs forwards when the chunk moves
    // south or east (each node then comes from a later slot), backwards otherwise, so no node
    // is overwritten before it has been moved.
    const std::int64_t dr = nr0 - g.r0, dc = nc0 - g.c0;
    // Before the first fill the work space has no meaningful nodes, so none are kept. Later, a
    // move south and west also reads from later slots: with four columns, one row down and one
    // column left, slot 1 takes slot 4.
    const bool keep = g.carved;
    const bool forwards = dr > 0 || (dr == 0 && dc >= 0);
    const std::int64_t n = g.ch * g.cw;
    for (std::int64_t k = 0; k < n; ++k) {
        const std::int64_t i = forwards ? k : n - 1 - k;
        const std::int64_t rr = i / g.cw, cc = i % g.cw;
        const std::int64_t ar = rr + dr, ac = cc + dc;
        const bool shared = keep && ar >= 0 && ar < g.ch && ac >= 0 && ac < g.cw;
        g.nodes[i] = shared ? g.nodes[ar * g.cw + ac] : kNone;
    }
    g.r0 = nr0;
    g.c0 = nc0;
    g.carved = true;
    return Fill(g);
}

struct Values_t {
    // Height, east minus west, and south minus north neighbour. Both differences span two grid
    // steps, the spans reported to the row callback.
    std::int32_t h, ew, sn;
};

Values_t NodeValues(const Grid_t& g, std::int64_t r, std::int64_t c)
{
    const std::int32_t raw = g.Node(r, c);
    Values_t v{raw, kNone, kNone};
    if (raw == kNone1) v.h = g.rq->kind1_as_zero ? 0 : kNone;
    // For the differences a kNone1 node counts as 0 and a missing neighbour takes the centre's
    // value: centre 100, west missing, east 130 gives 30. If the centre is missing too, a
    // difference exists only where both neighbours do.
    const std::int32_t sub = raw == kNone1 ? 0 : raw;
    auto nb = [&](std::int32_t x) { return x == kNone1 ? 0 : x == kNone ? sub : x; };
    const std::int32_t w = nb(g.Node(r, c - 1)), e = nb(g.Node(r, c + 1));
    const std::int32_t n = nb(g.Node(r - 1, c)), s = nb(g.Node(r + 1, c));
    if (w != kNone && e != kNone) v.ew = e - w;
    if (n != kNone && s != kNone) v.sn = s - n;
    return v;
}

std::int32_t Clean(std::int32_t v)
{
    return v == kNone1 ? kNone : v;
}

} // namespace

// Resamples map elevations to width by height pixels of three values each: east-west difference,
// south-north difference, elevation. The first map's steps define a node grid; each pixel finds
// its cell, Move makes the nodes around it available, and NodeValues supplies the corners.
// Finished rows go to the row callback in batches, and an error from it ends the work.
int MDB_dem_decode_tile(const MDB_dem_grid_type* request)
{
    if (!request) return MDB_NOT_FOUND;
    const MDB_dem_grid_type& rq = *request;
    if (!rq.row_callback || !rq.map_callback || !rq.cache || rq.width == 0 || rq.height == 0) return MDB_NOT_FOUND;
    if (!rq.output || rq.capacity / 3 < rq.width || !rq.work || rq.work_size < 16) return MDB_NO_ROOM;
    if (rq.mode > 2) return MDB_BAD_DATA;
    // With neither flag set both kinds are produced. Values not requested are left untouched in
    // the output buffer.
    const bool wantElev = (rq.flags & 3) == 0 || (rq.flags & MDB_DEM_GRID_ELEVATION);
    const bool wantDiff = (rq.flags & 3) == 0 || (rq.flags & MDB_DEM_GRID_DIFFERENCES);

    // The reference grid: the first map's selected level.
    const MDB_box_type rect{rq.north, rq.east, rq.south, rq.west};
    MDB_map_type* first = nullptr;
    int status = rq.map_callback(0, &rect, &first, rq.map_user);
    if (status != MDB_OK) return status;
    if (!first || !HasUsableLevel(first)) return MDB_NOT_FOUND;
    const MDB_dem_level_type& ref = first->dem.levels[first->dem.cur_level];
    Grid_t g;
    g.rq = &rq;
    g.latStep = ref.lat_step;
    g.lonStep = ref.lon_step;
    g.origin = (ref.box.east == 0x7FFFFFFF && ref.box.west == INT32_MIN) ? 0x80000000u : 0u;
    const std::int64_t westU = static_cast<std::uint32_t>(static_cast<std::uint32_t>(rq.west) - g.origin);
    // Unsigned subtraction measures eastwards, so a rectangle across the 180 degree meridian
    // works: west 0x70000000 and east 0x90000000 give 0x20000000.
    const std::int64_t extent = static_cast<std::uint32_t>(static_cast<std::uint32_t>(rq.east) -
                                                           static_cast<std::uint32_t>(rq.west));
    const std::int64_t eastU = westU + extent;
    // The grid gets spare nodes on every side so that the neighbours of border cells exist. With a
    // step of 100, north 250 rounds up to 300 and one more row makes 400; south 30 rounds down to
    // 0 and two more make -200, seven rows in all.
    g.north = (FloorDiv(rq.north, g.latStep) + (rq.north % g.latStep != 0 ? 1 : 0) + 1) * g.latStep;
    const std::int64_t south = (FloorDiv(rq.south, g.latStep) - 2) * g.latStep;
    g.westU = (FloorDiv(westU, g.lonStep) - 1) * g.lonStep;
    const std::int64_t east = (FloorDiv(eastU + g.lonStep - 1, g.lonStep) + 2) * g.lonStep;
    g.rows = (g.north - south) / g.latStep + 1;
    g.cols = (east - g.westU) / g.lonStep + 1;

    // Per-pixel steps: semicircles x 65536, rounded, then in node units.
    const std::int64_t latPix = MDB_round_div((static_cast<std::int64_t>(rq.north) - rq.south) * 65536, rq.height);
    const std::int64_t lonPix = MDB_round_div(extent * 65536, rq.width);
    // Nodes per pixel with 16 fraction bits: 1000 units over 4 pixels at a step of 500 give 32768,
    // half a node. An empty or inverted rectangle yields no positive step and is refused.
    const std::int64_t latPixNode = latPix / g.latStep, lonPixNode = lonPix / g.lonStep;
    if (latPix <= 0 || lonPix <= 0 || latPixNode > INT32_MAX || lonPixNode > INT32_MAX) return MDB_NOT_FOUND;
    // Mode 2 forces single nodes; mode 1 uses them only when a pixel covers at least one node step
    // both ways.
    const bool nearest = rq.mode == 2 || (rq.mode == 1 && latPixNode >= 65536 && lonPixNode >= 65536);

    // The chunk.
    const std::int64_t ws = rq.work_size;
    // The window needs at least four rows. A work space of 100 nodes and 30 columns gives 25 by 4;
    // one of 200 gives the full 30 columns and 4 + 80 / 30 = 6 rows.
    if (ws / 4 < g.cols) {
        g.cw = ws / 4;
        g.ch = 4;
    } else {
        g.cw = g.cols;
        g.ch = std::min<std::int64_t>(4 + (ws - 4 * g.cw) / g.cw, g.rows);
    }
    // When pixels lie this many nodes apart, neighbouring ones share no nodes, and a larger window
    // would look up elevations that are not used.
    if (MDB_round_div(lonPixNode, 65536) > 3) {
        g.cw = std::min<std::int64_t>(g.cw, 4);
        g.ch = 4;
    }
    if (MDB_round_div(latPixNode, 65536) > 3) g.ch = 4;
    if (g.ch > g.rows) g.ch = g.rows;
    if (g.cw > g.cols) g.cw = g.cols;
    g.nodes = rq.work;

    MDB_dem_grid_out_type out;
    out.buffer = rq.output;
    out.lon_span = static_cast<std::int32_t>(2 * g.lonStep);
    out.lat_span = static_cast<std::int32_t>(2 * g.latStep);
    out.row_pixels = rq.width;
    const std::uint32_t bufferRows = rq.capacity / 3 / rq.width;
    const std::int64_t y0 = (g.north - rq.north) * 65536;  // node units x latStep
    const std::int64_t x0 = (westU - g.westU) * 65536;
    std::uint32_t held = 0;
    for (std::uint32_t i = 0; i < rq.height; ++i) {
        // A full buffer is delivered before the next row is started, and the rest after the loop:
        // 10 rows with room for 4 go out as 4, 4 and 2.
        if (held == bufferRows) {
            out.rows = held;
            status = rq.row_callback(&out, rq.row_user);
            if (status != MDB_OK) return status;
            out.first_row = i;
            held = 0;
        }
        // The position is worked out from i each time, so the remainder of the division does not
        // build up from row to row.
        const std::int64_t y16 = (y0 + i * latPix) / g.latStep;
        const std::int64_t nr = y16 >> 16;
        const auto fy = static_cast<std::uint32_t>(y16 & 0xFFFF);
        std::int32_t* px = rq.output + static_cast<std::size_t>(held) * rq.width * 3;
        // Pixels narrower than a cell share its corner values: they are taken once per cell.
        std::int64_t cellCol = -1;
        Values_t v[4] = {};
        for (std::uint32_t j = 0; j < rq.width; ++j, px += 3) {
            const std::int64_t x16 = (x0 + j * lonPix) / g.lonStep;
            const std::int64_t nc = x16 >> 16;
            const auto fx = static_cast<std::uint32_t>(x16 & 0xFFFF);
            const bool sameCell = nc == cellCol;
            if (!sameCell) {
                status = Move(g, nr, nc);
                if (status != MDB_OK) return status;
                v[0] = NodeValues(g, nr, nc);
                // In nearest mode the column stays at -1, so each pixel takes its own node; the
                // value is that of the cell's north-west corner.
                cellCol = nearest ? -1 : nc;
            }
            if (nearest) {
                if (wantDiff) {
                    px[0] = v[0].ew;
                    px[1] = v[0].sn;
                }
                if (wantElev) px[2] = Clean(v[0].h);
                continue;
            }
            if (!sameCell) {
                v[1] = NodeValues(g, nr, nc + 1);
                v[2] = NodeValues(g, nr + 1, nc);
                v[3] = NodeValues(g, nr + 1, nc + 1);
            }
            if (wantDiff) {
                px[0] = Clean(MDB_dem_bilinear_fast(fx, fy, v[0].ew, v[1].ew, v[2].ew, v[3].ew));
                px[1] = Clean(MDB_dem_bilinear_fast(fx, fy, v[0].sn, v[1].sn, v[2].sn, v[3].sn));
            }
            if (wantElev) px[2] = Clean(MDB_dem_bilinear_fast(fx, fy, v[0].h, v[1].h, v[2].h, v[3].h));
        }
        ++held;
    }
    out.rows = held;
    return rq.row_callback(&out, rq.row_user);
}
