// MDB_JpAddr.cpp - prefectures, cities and housing areas.
//
// Prefecture and city record: display label (3 bytes, low 22 bits; bit 7 of byte 2 marks a
// record that shares another record's children), search label (3 bytes), then the number of the
// first child in K bytes, K being the width of the larger of the table's and the child table's
// record counts; a sharing record names the record whose children it shares there instead.
// Housing-area record: display and search labels, latitude and longitude (24-bit map units).

#include "mapengine/queries/MDB_JpAddr.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Srt.h"

#include <algorithm>

namespace {

constexpr int kNameSize = 256;

// Number of usable records. A section without a record size or with a count of zero or less is
// empty, so callers can loop to this value without further checks.
std::uint32_t count(const MDB_lbl_section_type& sec)
{
    return sec.rec_size == 0 || sec.count <= 0 ? 0 : static_cast<std::uint32_t>(sec.count);
}

// Bytes needed to store v: 255 gives 1, 256 gives 2, 65536 gives 3.
unsigned width(std::uint32_t v)
{
    return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4;
}

struct Record_t {
    std::uint32_t display = 0;
    std::uint32_t search = 0;
    bool shares = false;
    // Read this together with shares: it is a record number of the same table when shares is set,
    // and a child number otherwise.
    std::uint32_t child = 0;
};

// A table of places with children in another table.
struct Table_t {
    // The table keeps a pointer and a reference into the map, so it must not outlive it. It is
    // cheap to build and is made afresh for each lookup.
    MDB_map_type* map;
    const MDB_lbl_section_type& sec;
    std::uint32_t children;  // record count of the child table
    unsigned k = 0;

    Table_t(MDB_map_type* m, int own, int child)
        : map(m), sec(m->lbl.section[own]), children(count(m->lbl.section[child]))
    {
        // The field has to hold child numbers as well as record numbers of this table, for sharing
        // records. With 47 records and 1900 children the larger count needs k = 2, so a record
        // takes at least 8 bytes.
        k = width(std::max(count(sec), children));
    }
    std::uint32_t Count() const { return count(sec); }

    // Reads record n, counted from 1. The caller must have checked that n is in range and that
    // rec_size is at least 6 + k; neither is tested here. With rec_size 8, record 3 starts 16
    // bytes into the section.
    int Read(std::uint32_t n, Record_t* r) const
    {
        // Six bytes of labels plus the widest child field of four.
        std::uint8_t b[10] = {};
        const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (n - 1);
        if (int st = MDB_record_at(map->lbl.file, pos, b, 6 + k, "LBL Japanese address record")) return st;
        // The mask keeps the 22 label bits and drops the sharing flag, which sits in the top bit
        // of the same three bytes.
        r->display = MDB_le24(b) & 0x3FFFFF;
        r->shares = b[2] & 0x80;
        r->search = MDB_le24(b + 3) & 0x3FFFFF;
        r->child = MDB_le_n(b + 6, k);
        return MDB_OK;
    }

    // The children of record n.
    int Range(std::uint32_t n, const Record_t& rec, std::uint32_t* first, std::uint32_t* last) const
    {
        // Children are stored in record order, so a range ends where the next one begins. Say
        // record 1 has first child 1, record 2 shares record 1, and record 3 has first child 6.
        // Records 1 and 2 then both get 1 to 5, and record 3, being last, runs to the end of the
        // child table.
        const std::uint32_t total = Count();
        std::uint32_t owner = n;
        Record_t r = rec;
        if (r.shares) {
            owner = r.child;
            if (owner < 1 || owner > total) return MDB_BAD_DATA;
            if (int st = Read(owner, &r)) return st;
        }
        *first = r.child;
        // The owner's children run up to the first child of the next record with children of
        // its own.
        for (std::uint32_t i = owner + 1; i <= total; ++i) {
            Record_t next;
            if (int st = Read(i, &next)) return st;
            // A sharing record holds a record number here, not a child number, so it cannot mark
            // the end of the range.
            if (next.shares) continue;
            *last = next.child - 1;
            return MDB_OK;
        }
        *last = children;
        return MDB_OK;
    }

    // A missing section or too short a record is bad data, while a number outside the table is
    // simply not found. The labels are written before the range is worked out, so they are already
    // set if Range fails.
    int Get(std::uint32_t number, MDB_jpn_place_type* out) const
    {
        if (!out) return MDB_BAD_DATA;
        if (sec.rec_size == 0) return MDB_BAD_DATA;
        const std::uint32_t total = Count();
        if (total == 0 || number == 0 || number == 0xFFFFFFFFu || number > total) return MDB_NOT_FOUND;
        if (sec.rec_size < 6 + k) return MDB_BAD_DATA;
        Record_t r;
        if (int st = Read(number, &r)) return st;
        out->display_lo = static_cast<std::uint16_t>(r.display & 0xFFFF);
        out->display_hi = static_cast<std::uint16_t>(r.display >> 16);
        out->search_lo = static_cast<std::uint16_t>(r.search & 0xFFFF);
        out->search_hi = static_cast<std::uint16_t>(r.search >> 16);
        return Range(number, r, &out->first_child, &out->last_child);
    }
};

// Undoes the split into 16-bit halves: 0x2345 and 0x1 give 0x12345.
std::uint32_t joined(std::uint16_t lo, std::uint16_t hi) { return static_cast<std::uint32_t>(hi) << 16 | lo; }

// A label read as kind-5 offset; an absent label is an empty name.
int readName(MDB_map_type* map, std::uint32_t label, char* text, int size)
{
    // A search without a text buffer is valid: the caller gets the record number and display label
    // alone.
    if (!text || size <= 0) return MDB_OK;
    text[0] = 0;
    const int st = MDB_read_label(map, &label, MDB_LBL_KIND_OFFSET, text, size, 0);
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}

// Makes the record the current one before reading its name, so the search has moved on even when
// the read fails.
int show(MDB_map_type* map, MDB_jpn_search_type* ws, std::uint32_t number, std::uint32_t display)
{
    ws->current = number;
    ws->display = display;
    return readName(map, display, ws->text, ws->size);
}

// The search label and display label of child i of a city or housing-area search.
using ChildLabels_fn = int (*)(MDB_map_type*, std::uint32_t, std::uint32_t*, std::uint32_t*);

// The labels of record n of a table with children, without its child range.
int placeLabels(MDB_map_type* map, int own, int child, std::uint32_t n, std::uint32_t* search, std::uint32_t* display)
{
    // Does the checks of Get but leaves out Range, which may scan many following records. Binary
    // search and stepping need just the labels.
    const Table_t table(map, own, child);
    if (table.sec.rec_size == 0) return MDB_BAD_DATA;
    if (n == 0 || n > table.Count()) return MDB_NOT_FOUND;
    if (table.sec.rec_size < 6 + table.k) return MDB_BAD_DATA;
    Record_t r;
    if (int st = table.Read(n, &r)) return st;
    *search = r.search;
    *display = r.display;
    return MDB_OK;
}

int cityLabels(MDB_map_type* map, std::uint32_t n, std::uint32_t* search, std::uint32_t* display)
{
    return placeLabels(map, MDB_LBL_JP_CITIES, MDB_LBL_HOUSING_AREAS, n, search, display);
}

int prefLabels(MDB_map_type* map, std::uint32_t n, std::uint32_t* search, std::uint32_t* display)
{
    return placeLabels(map, MDB_LBL_PREFECTURES, MDB_LBL_JP_CITIES, n, search, display);
}

int areaLabels(MDB_map_type* map, std::uint32_t n, std::uint32_t* search, std::uint32_t* display)
{
    MDB_jpn_harea_type a;
    if (int st = MDB_jpn_harea_get(map, n, &a)) return st;
    *search = joined(a.search_lo, a.search_hi);
    *display = joined(a.display_lo, a.display_hi);
    return MDB_OK;
}

// Carries the arguments of a binary search into compareChild and the first error back out, since
// the callback itself can return only a comparison code.
struct Compare_t {
    MDB_map_type* map;
    ChildLabels_fn labels;
    const char* key;
    int length;
    int status = MDB_OK;
};

// Codes for MDB_bsearch: 0 equal, 1 the key sorts before the name, 2 after it, 3 a read failed.
// Search indexes count from 0 and records from 1, hence the + 1.
int compareChild(void* context, std::int32_t index)
{
    auto* c = static_cast<Compare_t*>(context);
    std::uint32_t search = 0, display = 0;
    char name[kNameSize];
    c->status = c->labels(c->map, static_cast<std::uint32_t>(index) + 1, &search, &display);
    if (c->status == MDB_OK) c->status = readName(c->map, search, name, sizeof name);
    if (c->status != MDB_OK) return 3;
    // The comparison covers the key's length, so a name that begins with the key counts as equal.
    const signed char r = MDB_srt_strncmp(MDB_map_srt(c->map), c->key, name, c->length, 255);
    return r < 0 ? 1 : r > 0 ? 2 : 0;
}

// Finds the child of ws->parent whose search name fits the key. The caller sets parent, mode, text
// and size beforehand; first, last and current are filled here for childNext. The bisection
// depends on the parent's children being sorted by search name.
int childFirst(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws, bool cities, ChildLabels_fn labels)
{
    if (!map || !ws) return MDB_BAD_DATA;
    if (!key) key = "";
    ws->key_sort_length = MDB_lbl_bytelen(MDB_map_srt(map), key);
    MDB_jpn_place_type parent;
    const int st = cities ? MDB_jpn_pref_get(map, ws->parent, &parent) : MDB_jpn_city_get(map, ws->parent, &parent);
    if (st != MDB_OK) return st;
    ws->first = parent.first_child;
    ws->last = parent.last_child;
    ws->current = 0;
    // A parent without children comes out of Range with last below first, for example 6 to 5.
    if (ws->first == 0 || ws->first > ws->last) return MDB_NOT_FOUND;
    Compare_t c{map, labels, key, ws->key_sort_length};
    std::int32_t index = 0;
    MDB_bsearch(compareChild, &c, static_cast<std::int32_t>(ws->first - 1), static_cast<std::int32_t>(ws->last - 1),
                &index);
    if (c.status != MDB_OK) return c.status;
    // The index is used whether or not a name matched, so a key without a match still lands on a
    // child near its place in the order. The clamp keeps it among the parent's children: with
    // children 11 to 20, index 20 would mean record 21 and becomes 20.
    const std::uint32_t n = std::clamp<std::int64_t>(static_cast<std::int64_t>(index) + 1, ws->first, ws->last);
    std::uint32_t search = 0, display = 0;
    if (int s = labels(map, n, &search, &display)) return s;
    return show(map, ws, n, display);
}

// Steps to the following child whatever its name; the key plays no part here. It needs a
// successful childFirst, which left current between first and last. Past the end it returns to
// first with MDB_JPN_WRAP, and otherwise reports MDB_NOT_FOUND and leaves current alone.
int childNext(MDB_map_type* map, MDB_jpn_search_type* ws, ChildLabels_fn labels)
{
    if (!map || !ws) return MDB_BAD_DATA;
    if (ws->current < ws->first || ws->current > ws->last || ws->first == 0) return MDB_BAD_DATA;
    std::uint32_t n = ws->current + 1;
    if (n > ws->last) {
        if (!(ws->mode & MDB_JPN_WRAP)) return MDB_NOT_FOUND;
        n = ws->first;
    }
    std::uint32_t search = 0, display = 0;
    if (int st = labels(map, n, &search, &display)) return st;
    return show(map, ws, n, display);
}

} // namespace

int MDB_jpn_pref_get(MDB_map_type* map, std::uint32_t number, MDB_jpn_place_type* pref)
{
    if (!map) return MDB_BAD_DATA;
    return Table_t(map, MDB_LBL_PREFECTURES, MDB_LBL_JP_CITIES).Get(number, pref);
}

int MDB_jpn_city_get(MDB_map_type* map, std::uint32_t number, MDB_jpn_place_type* city)
{
    if (!map) return MDB_BAD_DATA;
    return Table_t(map, MDB_LBL_JP_CITIES, MDB_LBL_HOUSING_AREAS).Get(number, city);
}

int MDB_jpn_harea_get(MDB_map_type* map, std::uint32_t number, MDB_jpn_harea_type* area)
{
    if (!map || !area) return MDB_BAD_DATA;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_HOUSING_AREAS];
    // Two labels and two coordinates of three bytes each. Longer records are accepted and their
    // remaining bytes ignored.
    if (sec.rec_size < 12) return MDB_BAD_DATA;
    const std::uint32_t total = count(sec);
    if (total == 0 || number == 0 || number == 0xFFFFFFFFu || number > total) return MDB_NOT_FOUND;
    std::uint8_t b[12];
    const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (number - 1);
    if (int st = MDB_record_at(map->lbl.file, pos, b, sizeof b, "LBL housing area record")) return st;
    const std::uint32_t display = MDB_le24(b) & 0x3FFFFF;
    const std::uint32_t search = MDB_le24(b + 3) & 0x3FFFFF;
    area->display_lo = static_cast<std::uint16_t>(display & 0xFFFF);
    area->display_hi = static_cast<std::uint16_t>(display >> 16);
    area->search_lo = static_cast<std::uint16_t>(search & 0xFFFF);
    area->search_hi = static_cast<std::uint16_t>(search >> 16);
    // The coordinates are signed, unlike the labels, so they need the sign-extending read.
    area->lat = MDB_map_units(MDB_le24s(b + 6));
    area->lon = MDB_map_units(MDB_le24s(b + 9));
    return MDB_OK;
}

// Tests the prefectures one after another in record order, so unlike the city search it does not
// need them sorted, and a key without a match gives MDB_NOT_FOUND.
int MDB_jpn_pref_first(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws)
{
    if (!map || !ws) return MDB_BAD_DATA;
    if (!key) key = "";
    const MDB_srt_type* srt = MDB_map_srt(map);
    ws->key_sort_length = MDB_lbl_bytelen(srt, key);
    // Until a match is shown there is no current record, so MDB_jpn_pref_next refuses to continue
    // a failed search.
    ws->current = 0;
    const std::uint32_t total = count(map->lbl.section[MDB_LBL_PREFECTURES]);
    for (std::uint32_t n = 1; n <= total; ++n) {
        std::uint32_t search = 0, display = 0;
        if (int st = prefLabels(map, n, &search, &display)) return st;
        char name[kNameSize];
        if (int st = readName(map, search, name, sizeof name)) return st;
        if (MDB_srt_strncmp(srt, name, key, ws->key_sort_length, 255) == 0) return show(map, ws, n, display);
    }
    return MDB_NOT_FOUND;
}

int MDB_jpn_pref_next(MDB_map_type* map, MDB_jpn_search_type* ws)
{
    if (!map || !ws) return MDB_BAD_DATA;
    const std::uint32_t total = count(map->lbl.section[MDB_LBL_PREFECTURES]);
    if (ws->current == 0 || ws->current > total) return MDB_BAD_DATA;
    const bool wrap = ws->mode & MDB_JPN_WRAP;
    std::uint32_t search = 0, display = 0;
    std::uint32_t n = ws->current + 1;
    // Without a key length there is nothing to match, and the search walks through the prefectures
    // one by one.
    if (ws->key_sort_length <= 0) {
        if (n > total) {
            if (!wrap) return MDB_NOT_FOUND;
            n = 1;
        }
        if (int st = prefLabels(map, n, &search, &display)) return st;
        return show(map, ws, n, display);
    }
    // The following prefecture whose search name matches the current one's.
    const MDB_srt_type* srt = MDB_map_srt(map);
    // The search record does not keep the key. The current prefecture matched it over
    // key_sort_length, so its own search name serves as the key for the next match.
    if (int st = prefLabels(map, ws->current, &search, &display)) return st;
    char current[kNameSize], name[kNameSize];
    if (int st = readName(map, search, current, sizeof current)) return st;
    // After wrapping, the scan reaches the current record again, which matches itself. If 5 is the
    // sole match of 47, the scan runs 6 to 47, then 1 to 5, and returns 5. Reaching the end a
    // second time means the data are inconsistent.
    bool wrapped = false;
    for (;; ++n) {
        if (n > total) {
            if (!wrap) return MDB_NOT_FOUND;
            if (wrapped) return MDB_BAD_DATA;
            wrapped = true;
            n = 1;
        }
        if (int st = prefLabels(map, n, &search, &display)) return st;
        if (int st = readName(map, search, name, sizeof name)) return st;
        if (MDB_srt_strncmp(srt, name, current, ws->key_sort_length, 255) == 0) break;
    }
    return show(map, ws, n, display);
}

// The parent of a city is a prefecture and that of a housing area is a city; the boolean passed to
// childFirst selects which table ws->parent refers to.
int MDB_jpn_city_first(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws)
{
    return childFirst(map, key, ws, true, cityLabels);
}

int MDB_jpn_city_next(MDB_map_type* map, MDB_jpn_search_type* ws) { return childNext(map, ws, cityLabels); }

int MDB_jpn_harea_first(MDB_map_type* map, const char* key, MDB_jpn_search_type* ws)
{
    return childFirst(map, key, ws, false, areaLabels);
}

int MDB_jpn_harea_next(MDB_map_type* map, MDB_jpn_search_type* ws) { return childNext(map, ws, areaLabels); }
