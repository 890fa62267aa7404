/*
 * Answers name and place questions over an open search index: prefix and position searches over
 * cities, streets, points and postal codes, walks over countries and regions, and the decoding of
 * place references into texts. A first-function resets the workspace, sets its record range,
 * narrows that range through a prefix index where one applies, finds the text by binary search,
 * tests the record and reports it; a next-function goes on from ws->current and ws->run_count. The
 * workspace is shared state: reading a record overwrites the one it held, so records are read
 * again before they are tested or shown. Record numbers are 1-based, and lists are named by their
 * section number, with 40 for a city's bit-packed street list.
 */
#include "mapengine/queries/MDB_MdrSearch.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/queries/MDB_LblCities.h"

#include <algorithm>
#include <cstring>

namespace {

// Size of the name buffers on the stack, terminator included. Text that is copied into one here is
// cut to 255 bytes.
constexpr int mdrsNameLen = 256;

// Decides what a place reference is: with section 15 present it is an offset into the stored
// names, without it a label offset that means something only together with its map number.
bool mdrsHasNames(const MDB_mdr_type* mdr) { return mdr->sec[15].length != 0; }

// Characters of a text, and the position after its first n, in the index's sort order: with
// the codes read at opening every byte is one character (no contractions, no 2-byte ones).
int mdrsCharCount(const MDB_mdr_type* mdr, const char* text)
{
    return mdr->fold.ready ? static_cast<int>(std::strlen(text)) : MDB_lbl_strlen(MDB_mdr_srt(mdr), text);
}
const char* mdrsSkipChars(const MDB_mdr_type* mdr, const char* text, int n)
{
    if (!mdr->fold.ready) return MDB_srt_skip_chars(MDB_mdr_srt(mdr), text, n);
    // strnlen stops at the terminator, so a count beyond the end gives the end of the text: 5
    // characters of "ab" gives position 2. A count of 0 or less gives the start.
    return text + (n <= 0 ? 0 : strnlen(text, static_cast<std::size_t>(n)));
}

// The number of primary sort codes of text: how many codes a prefix comparison must match.
// Characters without a primary code are not counted (the sort length counts them, so that a
// text ending in a blank would have to match one code past the end of a name).
int mdrsPrimaryLen(const MDB_srt_type* srt, const char* text, const MDB_mdr_fold_type* fold = nullptr)
{
    // Without a sort table a byte counts as one code.
    if (!srt) return static_cast<int>(std::strlen(text));
    if (fold && fold->ready) {
        // Each byte is a character; one whose entry cannot be read compares as ignorable.
        int total = 0;
        // A byte adds its full sort length, so one that expands to two codes adds 2. A byte whose
        // entry cannot be read (-1), or whose first primary code is 0, adds nothing.
        for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            if (fold->count[*p] >= 0 && fold->codes[*p][0] != 0) total += fold->length[*p];
        return total;
    }
    int total = 0;
    for (const char* p = text; *p;) {
        int codes = 1;
        const char* q = MDB_srt_next_char(srt, p, &codes);
        // A character step that does not advance would keep the loop here forever, so the count
        // ends with what was gathered.
        if (q == p) break;
        if (!MDB_srt_is_ignorable(srt, p, q)) total += codes;
        p = q;
    }
    return total;
}

// Primary length of the first chars characters of text, at most chars codes: how many codes
// a comparison with a stored prefix of chars characters may use. A prefix holds at least one
// code per character, and as many as its letters expand to (a sharp s as "ss"): over its first
// chars codes the prefixes of a sorted name list are in order, over more they need not be
// ("B" a-umlaut before "Ba" of a later name).
int mdrsSortLenOf(const MDB_srt_type* srt, const char* text, int chars, const MDB_mdr_fold_type* fold = nullptr)
{
    // mdrsPrimaryLen works on a terminated string, so the first characters are copied out of the
    // text before they are counted.
    char tmp[mdrsNameLen];
    const char* end = fold && fold->ready ? text + strnlen(text, static_cast<std::size_t>(std::max(chars, 0)))
                                          : MDB_srt_skip_chars(srt, text, chars);
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - text), sizeof tmp - 1);
    std::memcpy(tmp, text, n);
    tmp[n] = 0;
    // With chars 4, four letters of which one expands to two codes have 5 codes and are capped at
    // 4; three letters and a character without a primary code give 3.
    return std::min(mdrsPrimaryLen(srt, tmp, fold), chars);
}

} // namespace

// --- place references

namespace {
// The key of a binary search in section 13 (regions) or 14 (countries). rec is scratch space for
// the record being compared, and status carries a read failure out of the comparison to the
// caller.
struct MdrsPlaceKey_t {
    MDB_mdr_type* mdr;
    int section;
    std::uint32_t map, index;
    int status;
    MDB_mdr_place_rec_type rec;
};
// Compares the key with a record by map number and then by index, so the section has to be sorted
// that way. Results are 1 for a key before the record, 2 for a key after it, 0 for equal and 3 for
// a failed read. Search positions start at 0 and record numbers at 1, hence the added 1.
int mdrsPlaceCompare(void* context, std::int32_t i)
{
    auto* c = static_cast<MdrsPlaceKey_t*>(context);
    const std::uint32_t n = static_cast<std::uint32_t>(i) + 1;
    c->status = c->section == 13 ? MDB_mdr_get_region(c->mdr, &c->rec, n) : MDB_mdr_get_country(c->mdr, &c->rec, n);
    if (c->status) return 3;
    if (c->map != c->rec.map) return c->map < c->rec.map ? 1 : 2;
    if (c->index != c->rec.index) return c->index < c->rec.index ? 1 : 2;
    return 0;
}
int mdrsPlaceFind(MDB_mdr_type* mdr, int section, std::uint32_t map, std::uint32_t index, MDB_mdr_place_rec_type* rec)
{
    const std::uint32_t count = mdr->sec[section].count;
    // An empty section is answered here, because count - 1 below would give a last position of -1.
    if (count == 0) return MDB_NOT_FOUND;
    MdrsPlaceKey_t c{mdr, section, map, index, MDB_OK, {}};
    std::int32_t at = 0;
    const int found = MDB_bsearch(mdrsPlaceCompare, &c, 0, static_cast<std::int32_t>(count) - 1, &at);
    // The status comes before the found count: after a failed read the search result means
    // nothing.
    if (c.status) return c.status;
    if (!found) return MDB_NOT_FOUND;
    // The record is read again into the caller's structure, since the scratch record in the
    // context is whichever one was compared last.
    return section == 13 ? MDB_mdr_get_region(mdr, rec, static_cast<std::uint32_t>(at) + 1)
                         : MDB_mdr_get_country(mdr, rec, static_cast<std::uint32_t>(at) + 1);
}

// Map number `number` of the index, opened through the map source while a lookup reads its
// own place tables; closed again whatever the outcome.
struct MdrsOpenMap_t {
    MDB_mdr_type* mdr;
    MDB_map_type* map = nullptr;
    // Stays in place when the index has no map source, so a lookup that needs a map then ends as
    // bad data.
    int status = MDB_BAD_DATA;
    MdrsOpenMap_t(MDB_mdr_type* m, std::uint32_t number) : mdr(m)
    {
        if (mdr->map_open) status = mdr->map_open(mdr->map_user, number, &map);
        // A source that reports success without giving a map counts as a failure, so users of this
        // type need to check only the status before they use the map.
        if (status == MDB_OK && !map) status = MDB_BAD_DATA;
    }
    ~MdrsOpenMap_t()
    {
        // The close depends on the map pointer and not on the status, so a map that was handed
        // over together with a failure is closed too.
        if (map && mdr->map_close) mdr->map_close(mdr->map_user, map);
    }
    // A copy would close the same map a second time.
    MdrsOpenMap_t(const MdrsOpenMap_t&) = delete;
    MdrsOpenMap_t& operator=(const MdrsOpenMap_t&) = delete;
};

// The label offset of an LBL place record of an open map.
int mdrsMapPlaceLabel(MDB_map_type* map, std::uint8_t kind, std::uint32_t number, std::uint32_t* label,
                      std::int32_t* ref = nullptr)
{
    MDB_lbl_place_type place;
    place.kind = kind;
    place.number = number;
    if (int st = MDB_lbl_place_get(map, &place)) return st;
    *label = static_cast<std::uint32_t>(place.label);
    // For a region record (kind 2) MDB_mdr_region_by_index takes this value as the number of the
    // region's country in the same map.
    if (ref) *ref = place.ref;
    return MDB_OK;
}
} // namespace

// Turns a map's own country number into a reference. It comes from section 14 when the index keeps
// names and has that table, otherwise from the label in the map's place record, for which the map
// is opened. The output is set to 0 first and stays 0 when the country is not found.
int MDB_mdr_country_by_index(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t country_index,
                             std::uint32_t* country_ref)
{
    *country_ref = 0;
    if (mdrsHasNames(mdr) && mdr->sec[14].count != 0) {
        MDB_mdr_place_rec_type rec;
        if (int st = mdrsPlaceFind(mdr, 14, map, country_index, &rec)) return st;
        *country_ref = rec.text;
        return MDB_OK;
    }
    // Without the index's own table the country is a label of the record's map.
    MdrsOpenMap_t open(mdr, map);
    if (open.status) return open.status;
    return mdrsMapPlaceLabel(open.map, 3, country_index, country_ref);
}

// The counterpart for regions, which also follows the region to its country. With section 13 the
// record's parent is the country number; without it the ref of the map's place record is. The
// region reference is already set when the country lookup fails, but the call then returns that
// failure.
int MDB_mdr_region_by_index(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t region_index,
                            std::uint32_t* region_ref, std::uint32_t* country_ref)
{
    *region_ref = *country_ref = 0;
    if (mdrsHasNames(mdr) && mdr->sec[13].count != 0) {
        MDB_mdr_place_rec_type rec;
        if (int st = mdrsPlaceFind(mdr, 13, map, region_index, &rec)) return st;
        *region_ref = rec.text;
        // A parent of 0 means the region names no country; the call succeeds and the country
        // reference stays 0.
        if (rec.parent) return MDB_mdr_country_by_index(mdr, map, rec.parent, country_ref);
        return MDB_OK;
    }
    MdrsOpenMap_t open(mdr, map);
    if (open.status) return open.status;
    std::int32_t country = 0;
    if (int st = mdrsMapPlaceLabel(open.map, 2, region_index, region_ref, &country)) return st;
    // A value of 0 or below names no country, and the region alone is a complete answer.
    if (country <= 0) return MDB_OK;
    return mdrsMapPlaceLabel(open.map, 3, static_cast<std::uint32_t>(country), country_ref);
}

namespace {
int mdrsDecodePacked(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t v, std::uint32_t* region_ref,
                     std::uint32_t* country_ref)
{
    // Nothing is written for 0, so callers set both references to 0 beforehand.
    if (v == 0) return MDB_OK;
    // Bit 0x4000 marks a country number and its absence a region number: 0x4005 is country 5
    // without a region, 0x0005 is region 5 and the country it belongs to.
    if (v & 0x4000) return MDB_mdr_country_by_index(mdr, map, v & 0x3FFF, country_ref);
    return MDB_mdr_region_by_index(mdr, map, v, region_ref, country_ref);
}
} // namespace

// Finds a city's name, region and country references by one of three ways. A number from the map's
// own city table is resolved in that map. A number of a record in section 5 is resolved from the
// record alone when that holds both a name and a packed place, and otherwise through the city's
// place entry and the references of its map.
int MDB_mdr_place_via_city(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t city_value, std::uint32_t* city_ref,
                           std::uint32_t* region_ref, std::uint32_t* country_ref, bool through_city)
{
    *city_ref = *region_ref = *country_ref = 0;
    // Tells which numbering city_value uses: with either condition it is a record number of
    // section 5, otherwise a number in the city table of the given map.
    const bool fromIndex = through_city || (mdr->sec[11].flags & 0x10);
    MDB_mdr_city_type city;
    if (fromIndex) {
        if (int st = MDB_mdr_get_city(mdr, &city, city_value)) return st;
        const std::uint32_t f = mdr->sec[5].flags;
        // With both flags the record carries a name offset and a packed region or country number,
        // so this way opens no map for the city itself.
        if ((f & 0x8) && (f & 0x4)) {
            *city_ref = city.name;
            return mdrsDecodePacked(mdr, city.map, city.place_ref, region_ref, country_ref);
        }
        // The label and the place numbers used below belong to the map of the city record, which
        // replaces the map the caller passed.
        map = city.map;
    }
    MdrsOpenMap_t open(mdr, map);
    if (open.status) return open.status;
    if (!fromIndex) {
        // A city of the map's own table: its labels there.
        MDB_point_addr_refs_type refs;
        refs.city = city_value;
        const int st = MDB_point_addr_refs(open.map, &refs, false);
        *city_ref = static_cast<std::uint32_t>(refs.city_label);
        *region_ref = static_cast<std::uint32_t>(refs.region_label);
        *country_ref = static_cast<std::uint32_t>(refs.country_label);
        return st;
    }
    *city_ref = city.label & 0x3FFFFF;
    // The region and country come from the city's place entry.
    if (!(mdr->sec[5].flags & 0x400) || city.place_entry == 0) return MDB_BAD_DATA;
    // place_entry is an entry of section 28 when that section has records and of section 29 when
    // it has none. When both are empty the city reference alone is the result, with status 0.
    const bool regions = mdr->sec[28].count != 0;
    if (!regions && mdr->sec[29].count == 0) return MDB_OK;
    std::uint32_t first = 0, count = 0;
    // An entry stands for a place across the maps; its run of references holds that place's number
    // in the single maps.
    if (int st = regions ? MDB_mdr_region_ref_run(mdr, city.place_entry, &first, &count)
                         : MDB_mdr_country_ref_run(mdr, city.place_entry, &first, &count))
        return st;
    std::int32_t index = -1;
    // Picks out of the run the number the place has in this map. Kinds 9 and 10 choose the region
    // and the country references.
    if (int st = MDB_mdr_find_map_ref(mdr, map, first, count, &index, regions ? 9 : 10, nullptr)) return st;
    // No reference for this map is not an error: the region and country references stay 0.
    if (index == -1) return MDB_OK;
    const auto at = static_cast<std::uint32_t>(index);
    return regions ? MDB_mdr_region_by_index(mdr, map, at, region_ref, country_ref)
                   : MDB_mdr_country_by_index(mdr, map, at, country_ref);
}

// Takes the place field of a point apart. The top bit of the field, whose width is in the flags of
// section 11, marks a city; without it the value is a packed region or country number. With a
// 3-byte field 0x800012 is city 0x12, and 0x4003 is country 3.
int MDB_mdr_decode_place_ref(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t value, std::uint32_t* city_ref,
                             std::uint32_t* region_ref, std::uint32_t* country_ref, bool through_city)
{
    *city_ref = *region_ref = *country_ref = 0;
    // Here the value is a bare city record number, so no marker bit is looked for or removed.
    if (through_city) return MDB_mdr_place_via_city(mdr, map, value, city_ref, region_ref, country_ref, true);
    const unsigned w = ((mdr->sec[11].flags >> 2) & 3) + 2;
    // The two flag bits allow widths from 2 to 5. A width of 5 would shift a 32-bit value by 39
    // places, which the language does not define.
    if (w > 4) return MDB_fail("MDR point place field: wider than 4 bytes", mdr->sec[11].offset);
    const std::uint32_t top = 1u << (8 * w - 1);
    if (value & top)
        return MDB_mdr_place_via_city(mdr, map, value & ~top, city_ref, region_ref, country_ref,
                                      (mdr->sec[11].flags & 0x10) != 0);
    return mdrsDecodePacked(mdr, map, value, region_ref, country_ref);
}

namespace {
// Finds the references of one entry. An entry stores only where its run starts; the run ends
// before the start of the next entry's run, or with the section for the last entry. Starts of 10
// and 14 give first 10 and count 4.
int mdrsRefRun(MDB_mdr_type* mdr, bool regions, std::uint32_t entry, std::uint32_t* first, std::uint32_t* count)
{
    *first = *count = 0;
    const int entries = regions ? 28 : 29, refs = regions ? 23 : 24;
    auto refOf = [&](std::uint32_t e, std::uint32_t* ref) -> int {
        if (regions) {
            MDB_mdr_region_entry_type r;
            const int st = MDB_mdr_get_region_entry(mdr, &r, e);
            *ref = r.ref;
            return st;
        }
        MDB_mdr_country_entry_type c;
        const int st = MDB_mdr_get_country_entry(mdr, &c, e);
        *ref = c.ref;
        return st;
    };
    // One past the last reference, the end of the run when no entry follows.
    std::uint32_t start = 0, next = mdr->sec[refs].count + 1;
    if (int st = refOf(entry, &start)) return st;
    if (entry < mdr->sec[entries].count) {
        if (int st = refOf(entry + 1, &next)) return st;
    }
    // A start of 0 means no references, and starts have to ascend from one entry to the next;
    // without this check the subtraction below could wrap around.
    if (start == 0 || next <= start) return MDB_fail("MDR place references: empty run", mdr->sec[refs].offset);
    *first = start;
    *count = next - start;
    return MDB_OK;
}
} // namespace

int MDB_mdr_country_ref_run(MDB_mdr_type* mdr, std::uint32_t entry, std::uint32_t* first, std::uint32_t* count)
{
    return mdrsRefRun(mdr, false, entry, first, count);
}

int MDB_mdr_region_ref_run(MDB_mdr_type* mdr, std::uint32_t entry, std::uint32_t* first, std::uint32_t* count)
{
    return mdrsRefRun(mdr, true, entry, first, count);
}

// Binary search for a map number in the records from first on, which must be sorted by map within
// that run. A map that is not there is no failure: the status is 0 and *value stays -1, so callers
// have to look at the value. Kind 1 yields the city index, 3 the postal id, and 9 and 10 the
// region's and the country's number in the map. The flag comes from city records and is 0 for the
// other kinds.
int MDB_mdr_find_map_ref(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t first, std::uint32_t count,
                         std::int32_t* value, int kind, std::uint8_t* flag)
{
    *value = -1;
    if (flag) *flag = 0;
    if (kind != 1 && kind != 3 && kind != 9 && kind != 10) return MDB_BAD_DATA;
    // The range is half open: lo can be the answer, hi cannot. A count of 0 ends the loop at once.
    std::uint32_t lo = first, hi = first + count;  // [lo, hi)
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        std::uint32_t m = 0, v = 0;
        std::uint8_t fl = 0;
        if (kind == 1) {
            MDB_mdr_city_type c;
            if (int st = MDB_mdr_get_city(mdr, &c, mid)) return st;
            m = c.map;
            v = c.city_index;
            fl = c.index_flag;
        } else if (kind == 3) {
            MDB_mdr_postal_type p;
            if (int st = MDB_mdr_get_postal_code(mdr, &p, mid)) return st;
            m = p.map;
            v = p.id;
        } else {
            MDB_mdr_place_rec_type r;
            if (int st = kind == 9 ? MDB_mdr_get_region_ref(mdr, &r, mid) : MDB_mdr_get_country_ref(mdr, &r, mid)) return st;
            m = r.map;
            v = r.index;
        }
        // The first hit answers. If a map occurred twice in the run, the halving would decide
        // which record that is.
        if (m == map) {
            *value = static_cast<std::int32_t>(v);
            if (flag) *flag = fl;
            return MDB_OK;
        }
        if (m < map) lo = mid + 1;
        else hi = mid;
    }
    return MDB_OK;
}

// Reads the text of a reference made by the functions above. With section 15 the reference is a
// name offset and the map number is not used; without it the reference goes together with the map
// number as a label.
int MDB_mdr_ref_text(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t ref, char* buffer, int length)
{
    if (mdrsHasNames(mdr)) return MDB_mdr_get_name(mdr, &ref, MDB_MDR_NAME_OFFSET, buffer, length, 0);
    const std::uint32_t words[2] = {map, ref};
    return MDB_mdr_get_name(mdr, words, MDB_MDR_NAME_LABEL, buffer, length, 0);
}

// --- name-prefix index

int MDB_mdr_read_vlen(MDB_section_type* cur, std::uint32_t* value)
{
    *value = 0;
    return MDB_section_fieldnum(cur, value, "MDR number");
}

// Finds block number block (from 1) of section 17 and decodes its head. The blocks lie one after
// another, each behind a number that gives its length, so a block is reached by passing over those
// before it. targets is the record count of the list the block points into; MDB_mdr_prefix_range
// uses it as the end of the last run.
int MDB_mdr_prefix_open(MDB_mdr_type* mdr, unsigned block, std::uint32_t targets, MDB_mdr_prefix_type* out)
{
    *out = MDB_mdr_prefix_type{};
    const MDB_mdr_sec_type& sec = mdr->sec[17];
    const char* what = "MDR name-prefix index";
    if (sec.length == 0 || block == 0) return MDB_fail(what, sec.offset);
    MDB_section_type cur;
    if (int st = MDB_section_open(&cur, mdr->file, sec.offset, sec.length, what)) return st;
    std::uint32_t len = 0;
    // For block 3 this reads and skips two blocks, then leaves the loop with the length of the
    // third and the cursor at its first byte.
    for (unsigned k = 1;; ++k) {
        if (int st = MDB_mdr_read_vlen(&cur, &len)) return st;
        if (k == block) break;
        if (int st = MDB_section_skip(&cur, len, what)) return st;
    }
    // A block holds at least its 2-byte flags word and has to lie inside what is left of the
    // section.
    if (len < 2 || len > MDB_section_left(cur)) return MDB_fail(what, cur.position);
    out->position = static_cast<std::uint32_t>(cur.position);
    if (int st = MDB_section_u16(&cur, &out->flags, what)) return st;
    const std::uint16_t f = out->flags;
    // The flags word packs the record layout: 0x0319 means 5-byte records (3 + 2) with a 4-byte
    // prefix (3 + 1) and a 1-byte target (0 + 1).
    out->rec_size = static_cast<std::uint8_t>(((f >> 3) & 0x1F) + 2);
    // At most 16 bytes, which with the terminator fits the 20-byte buffers its callers pass to
    // MDB_mdr_prefix_get.
    out->prefix_len = static_cast<std::uint8_t>(((f >> 8) & 0xF) + 1);
    out->target_width = static_cast<std::uint8_t>(((f >> 1) & 3) + 1);
    // MDB_mdr_prefix_get reads the prefix and then the target from one record, so the two together
    // must not be longer than the record.
    if (out->prefix_len + out->target_width > out->rec_size) return MDB_fail(what, out->position);
    std::uint32_t bytes = 0;
    // Bit 0 means that the records follow the flags word directly. Without it bit 15 has to be
    // set, and one more word comes before them. A block with neither bit is refused.
    if (f & 1) {
        bytes = len - 2;
    } else if (f & 0x8000) {
        if (len < 4) return MDB_fail(what, out->position);
        if (int st = MDB_section_u16(&cur, &out->word2, what)) return st;
        bytes = len - 4;
    } else {
        return MDB_fail(what, out->position);
    }
    // Until now this was the start of the block, used to report failures; from here on it is the
    // first record, which MDB_mdr_prefix_get counts from.
    out->position = static_cast<std::uint32_t>(cur.position);
    out->length = bytes;
    // The division drops an incomplete record at the end: 23 bytes of 5-byte records give 4
    // records.
    out->count = bytes / out->rec_size;
    out->targets = targets;
    if (out->count == 0) return MDB_fail("MDR name-prefix index: empty block", out->position);
    return MDB_OK;
}

// Reads one record of a block, numbered from 1. The cursor is opened over that record alone, so a
// read cannot run into the next one. The prefix buffer has to hold prefix_len + 1 bytes.
int MDB_mdr_prefix_get(MDB_mdr_type* mdr, const MDB_mdr_prefix_type* block, std::uint32_t n, char* prefix,
                       std::uint32_t* target)
{
    *target = 0;
    prefix[0] = 0;
    const char* what = "MDR name-prefix record";
    if (n == 0 || n > block->count) return MDB_fail(what, block->position);
    MDB_section_type cur;
    // The offset is calculated in 64 bits, because the product of record number and record size
    // could wrap around in 32.
    if (int st = MDB_section_open(&cur, mdr->file, block->position + std::uint64_t(n - 1) * block->rec_size,
                                  block->rec_size, what))
        return st;
    if (int st = MDB_section_bytes(&cur, prefix, block->prefix_len, what)) return st;
    // The prefix is stored with a fixed length, so the terminator is added here.
    prefix[block->prefix_len] = 0;
    return MDB_section_uint(&cur, block->target_width, target, what);
}

namespace {
struct MdrsPrefixKey_t {
    MDB_mdr_type* mdr;
    const MDB_mdr_prefix_type* block;
    const char* text;
    int sort_len;
    int status;
};
// Compares the text with a record's prefix over sort_len codes. Many neighbouring records can be
// equal over so few codes, and the search reports them as one run.
int mdrsPrefixCompare(void* context, std::int32_t i)
{
    auto* c = static_cast<MdrsPrefixKey_t*>(context);
    char prefix[20];
    std::uint32_t target = 0;
    if ((c->status = MDB_mdr_prefix_get(c->mdr, c->block, static_cast<std::uint32_t>(i) + 1, prefix, &target)))
        return 3;
    const signed char r = MDB_mdr_strncmp(c->mdr, c->text, prefix, c->sort_len);
    return r < 0 ? 1 : r > 0 ? 2 : 0;
}
} // namespace

// Turns a text into a run of list records. The block records whose prefix matches are found first;
// the run then goes from the target of the first match to just before the target of the record
// after the last one. With targets 1, 40 and 90 and a match on the second record alone, the result
// is first 40 and count 50.
int MDB_mdr_prefix_range(MDB_mdr_type* mdr, const MDB_mdr_prefix_type* block, std::uint32_t* first,
                         std::uint32_t* count, const char* text)
{
    *first = 1;
    *count = 0;
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    // Neither the stored prefix nor the text can supply more characters than it has, so the
    // shorter one limits the comparison.
    const int chars = std::min<int>(block->prefix_len, mdrsCharCount(mdr, text));
    MdrsPrefixKey_t c{mdr, block, text, mdrsSortLenOf(srt, text, chars, &mdr->fold), MDB_OK};
    std::int32_t at = 0;
    const int found = MDB_bsearch(mdrsPrefixCompare, &c, 0, static_cast<std::int32_t>(block->count) - 1, &at);
    if (c.status) return c.status;
    char prefix[20];
    std::uint32_t target = 0;
    // A text that sorts behind the whole block can give a position one past its end; the last
    // record is read then.
    const std::uint32_t rec = std::min<std::uint32_t>(static_cast<std::uint32_t>(at) + 1, block->count);
    if (int st = MDB_mdr_prefix_get(mdr, block, rec, prefix, &target)) return st;
    *first = target;
    // Without a match *first is still the target near the place where the text would stand, and
    // the count of 0 tells the caller that no run was found.
    if (found == 0) return MDB_OK;
    const std::uint32_t after = static_cast<std::uint32_t>(at + found) + 1;
    // When the matches reach the end of the block, the run reaches the end of the list.
    std::uint32_t end = block->targets + 1;
    if (after <= block->count) {
        if (int st = MDB_mdr_prefix_get(mdr, block, after, prefix, &end)) return st;
    }
    *count = end > target ? end - target : 0;
    return MDB_OK;
}

namespace {
// Compares block record i's target with a record number: 1 when the target is not below it.
struct MdrsTargetKey_t {
    MDB_mdr_type* mdr;
    const MDB_mdr_prefix_type* block;
    std::uint32_t target;
    int status;
};
// Equality is not reported: a target that is not below the wanted one sends the search to the
// left. The search therefore ends at the first such record, which makes it a lower bound.
int mdrsTargetCompare(void* context, std::int32_t i)
{
    auto* c = static_cast<MdrsTargetKey_t*>(context);
    char prefix[20];
    std::uint32_t target = 0;
    if ((c->status = MDB_mdr_prefix_get(c->mdr, c->block, static_cast<std::uint32_t>(i) + 1, prefix, &target))) return 3;
    return target >= c->target ? 1 : 2;
}
} // namespace

// Does the work of MDB_mdr_prefix_range inside one place. The block covers the records of many
// places and its prefixes are in order only within a place, so the stretch of block records whose
// targets lie in the run is cut out first and the text is searched in that stretch.
int MDB_mdr_prefix_place_range(MDB_mdr_type* mdr, const MDB_mdr_prefix_type* block, std::uint32_t run_first,
                               std::uint32_t run_last, std::uint32_t* first, std::uint32_t* count, const char* text)
{
    *first = run_first;
    *count = 0;
    if (run_first == 0 || run_last < run_first || block->count == 0) return MDB_NOT_FOUND;
    // The place's records: those whose targets lie in its run (targets ascend over the list).
    const auto lowerBound = [&](std::uint32_t target, std::int32_t* at) {
        MdrsTargetKey_t c{mdr, block, target, MDB_OK};
        MDB_bsearch(mdrsTargetCompare, &c, 0, static_cast<std::int32_t>(block->count) - 1, at);
        return c.status;
    };
    std::int32_t lo = 0, hi = 0;
    // lo and hi count block records from 0, with hi just past the stretch. For the run 100 to 199
    // and targets 80, 100, 150 and 200 they become 1 and 3.
    if (int st = lowerBound(run_first, &lo)) return st;
    if (int st = lowerBound(run_last + 1, &hi)) return st;
    // No block record points into the run; mdrsNarrow then leaves the range as it was.
    if (hi <= lo) return MDB_NOT_FOUND;
    char prefix[20];
    std::uint32_t target = 0;
    if (int st = MDB_mdr_prefix_get(mdr, block, static_cast<std::uint32_t>(lo) + 1, prefix, &target)) return st;
    // A block that does not start at the run's first record is not this place's.
    if (target != run_first) return MDB_NOT_FOUND;
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    const int chars = std::min<int>(block->prefix_len, mdrsCharCount(mdr, text));
    MdrsPrefixKey_t c{mdr, block, text, mdrsSortLenOf(srt, text, chars, &mdr->fold), MDB_OK};
    std::int32_t at = 0;
    // The search stays within the stretch, so equal prefixes of a neighbouring place do not count
    // as matches.
    const int found = MDB_bsearch(mdrsPrefixCompare, &c, lo, hi - 1, &at);
    if (c.status) return c.status;
    // A text behind all prefixes of the place is mapped to its last record, and not to the first
    // one of the next place.
    const std::uint32_t rec = static_cast<std::uint32_t>(std::min<std::int32_t>(at, hi - 1)) + 1;
    if (int st = MDB_mdr_prefix_get(mdr, block, rec, prefix, &target)) return st;
    *first = std::clamp(target, run_first, run_last);
    if (found == 0) return MDB_OK;
    // The run ends with the place unless another block record of the same place follows the
    // matches.
    std::uint32_t end = run_last + 1;
    if (at + found < hi) {
        if (int st = MDB_mdr_prefix_get(mdr, block, static_cast<std::uint32_t>(at + found) + 1, prefix, &end)) return st;
    }
    // A target read from the block cannot carry the end past the place's last record.
    end = std::min(end, run_last + 1);
    *count = end > *first ? end - *first : 0;
    return MDB_OK;
}

// --- postal codes

namespace {
struct MdrsNameKey_t;
}

// Collects the records around n that carry the same postal code text, which needs them to be
// neighbours in section 6. Starting from n the run grows backward and then forward while the names
// are equal, so it holds at least n itself.
int MDB_mdr_postal_range(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* first, std::uint32_t* count)
{
    *first = *count = 0;
    if (n == 0 || n == 0xFFFFFFFF || n > mdr->sec[6].count) return MDB_BAD_DATA;
    MDB_mdr_postal_type rec;
    char name[mdrsNameLen], other[mdrsNameLen];
    if (int st = MDB_mdr_get_postal_code(mdr, &rec, n)) return st;
    if (int st = MDB_mdr_get_name(mdr, &rec, MDB_MDR_NAME_POSTAL, name, sizeof name, 0)) return st;
    // One code more than the name has makes the comparison include its end. Without it "123" would
    // also match "1234".
    const int len = MDB_mdr_bytelen(mdr, name) + 1;
    std::uint32_t a = n, b = n;
    while (a > 1) {
        // A neighbour that cannot be read ends the run in the same way as a different name; the
        // call itself still succeeds.
        if (MDB_mdr_get_postal_code(mdr, &rec, a - 1) ||
            MDB_mdr_get_name(mdr, &rec, MDB_MDR_NAME_POSTAL, other, sizeof other, 0) ||
            MDB_mdr_strncmp(mdr, name, other, len) != 0)
            break;
        --a;
    }
    while (b < mdr->sec[6].count) {
        if (MDB_mdr_get_postal_code(mdr, &rec, b + 1) ||
            MDB_mdr_get_name(mdr, &rec, MDB_MDR_NAME_POSTAL, other, sizeof other, 0) ||
            MDB_mdr_strncmp(mdr, name, other, len) != 0)
            break;
        ++b;
    }
    *first = a;
    *count = b - a + 1;
    return MDB_OK;
}

// --- country and region walks

namespace {

// Decides whether a user sees an entry. An alternate name that is not listed appears only when its
// language is set and equals the interface language.
bool mdrsShown(const MDB_mdr_type* mdr, std::uint8_t primary, std::uint8_t listed, std::uint16_t language)
{
    return primary || listed || (language != 0 && language == mdr->ui_language);
}

// Looks for the next country to show, beginning with ws->current itself, so the callers place the
// position first. ws->current stays on the entry whose name is shown, while ws->result gets the
// primary entry it stands for.
int mdrsCountryStep(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws)
{
    const std::uint32_t count = mdr->sec[29].count;
    for (;; ++ws->current) {
        // Being out of range at position 1 means that the list is empty, which is reported as bad
        // data. Further on it is the normal end of the walk.
        if (ws->current == 0 || ws->current > count) return ws->current == 1 ? MDB_BAD_DATA : MDB_NOT_FOUND;
        MDB_mdr_country_entry_type e;
        if (int st = MDB_mdr_get_country_entry(mdr, &e, ws->current)) return st;
        if (!mdrsShown(mdr, e.primary, e.listed, e.language)) continue;
        // An alternate name leads to its primary entry: if entry 12 is another name of entry 5,
        // the walk shows the name of 12 and gives 5 as the result.
        const std::uint32_t primary = e.primary ? ws->current : e.primary_entry;
        if ((ws->flags & MDB_MDR_WITH_STREETS) && (mdr->sec[29].flags & 0x2)) {
            std::uint32_t streets = e.first_street;
            if (!e.primary) {
                MDB_mdr_country_entry_type p;
                // The street start of an alternate name is taken from its primary entry. If that
                // cannot be read, the entry's own value decides.
                if (MDB_mdr_get_country_entry(mdr, &p, e.primary_entry) == MDB_OK) streets = p.first_street;
            }
            if (streets == 0) continue;
        }
        ws->result = primary;
        if (ws->name) return MDB_mdr_get_name(mdr, &e, MDB_MDR_NAME_COUNTRY_ENTRY, ws->name, ws->name_length, 0);
        return MDB_OK;
    }
}

// Fills in the name of a region and, when the caller gave a buffer for it, the name of its
// country. A country that cannot be decoded leaves that buffer empty without failing the step; a
// region reference that cannot be read does fail it.
int mdrsRegionShow(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws, const MDB_mdr_region_entry_type& e)
{
    if (ws->name) {
        if (int st = MDB_mdr_get_name(mdr, &e, MDB_MDR_NAME_REGION_ENTRY, ws->name, ws->name_length, 0)) return st;
    }
    if (ws->country_name && ws->country_name_length) {
        ws->country_name[0] = 0;
        MDB_mdr_place_rec_type ref;
        if (int st = MDB_mdr_get_region_ref(mdr, &ref, e.ref)) return st;
        if (ref.parent) {
            std::uint32_t city = 0, region = 0, country = 0;
            // Bit 0x4000 makes the bare country number a packed value that the decoder
            // understands: parent 7 becomes 0x4007.
            if (MDB_mdr_decode_place_ref(mdr, ref.map, 0x4000u | ref.parent, &city, &region, &country, false) ==
                    MDB_OK &&
                country)
                MDB_mdr_ref_text(mdr, ref.map, country, ws->country_name, ws->country_name_length);
        }
    }
    return MDB_OK;
}

// Walks the regions in one of two ways. With a country filter ws->position moves through that
// country's run in section 26, whose records name the region entries; without it ws->current moves
// through section 28 directly. With first set, the record the position already stands on is tested
// before anything moves.
int mdrsRegionStep(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws, bool first)
{
    // A filter of 0 or -1 means no country. An index without section 26 is walked unfiltered as
    // well.
    const bool filtered = ws->country_filter != 0 && ws->country_filter != -1 && mdr->sec[26].count != 0;
    for (;;) {
        std::uint32_t entry = 0;
        if (filtered) {
            if (!first) ++ws->position;
            first = false;
            if (ws->position < ws->run_first || ws->position > ws->run_last) return MDB_NOT_FOUND;
            if (int st = MDB_mdr_get_country_region(mdr, ws->position, &entry)) return st;
        } else {
            if (!first) ++ws->current;
            first = false;
            if (ws->current == 0 || ws->current > mdr->sec[28].count)
                return ws->current == 1 ? MDB_BAD_DATA : MDB_NOT_FOUND;
            entry = ws->current;
        }
        // In the filtered walk this follows the region entry, while the place in the walk is kept
        // in ws->position.
        ws->current = entry;
        MDB_mdr_region_entry_type e;
        if (int st = MDB_mdr_get_region_entry(mdr, &e, entry)) return st;
        if (!mdrsShown(mdr, e.primary, e.listed, e.language)) continue;
        if ((ws->flags & MDB_MDR_WITH_STREETS) && (mdr->sec[28].flags & 0x2)) {
            std::uint32_t streets = e.first_street;
            if (!e.primary) {
                MDB_mdr_region_entry_type p;
                if (MDB_mdr_get_region_entry(mdr, &p, e.primary_entry) == MDB_OK) streets = p.first_street;
            }
            if (streets == 0) continue;
        }
        ws->result = e.primary ? entry : e.primary_entry;
        return mdrsRegionShow(mdr, ws, e);
    }
}

} // namespace

// Gives the run of a country in the list of regions (section 26) or of cities (section 25). An
// entry stores only the start; the run ends before the start of the next primary country that has
// one. If entry 3 starts at 50, entry 4 has none and entry 5 starts at 80, the run of entry 3 is
// 50 to 79.
int MDB_mdr_country_block(MDB_mdr_type* mdr, std::uint32_t entry, bool regions, std::uint32_t* first, std::uint32_t* last)
{
    if (!mdr || !first || !last) return MDB_BAD_DATA;
    MDB_mdr_country_entry_type e;
    if (int st = MDB_mdr_get_country_entry(mdr, &e, entry)) return st;
    const std::uint32_t start = regions ? e.first_region : e.first_city;
    if (start == 0) return MDB_NOT_FOUND;
    // One past the end of the list, used when no later country starts a run.
    std::uint32_t end = mdr->sec[regions ? 26 : 25].count + 1;
    for (std::uint32_t n = entry + 1; n <= mdr->sec[29].count; ++n) {
        if (int st = MDB_mdr_get_country_entry(mdr, &e, n)) return st;
        const std::uint32_t v = regions ? e.first_region : e.first_city;
        // Alternate names and countries without records start no run of their own, so they are
        // passed over.
        if (e.primary && v) {
            end = v;
            break;
        }
    }
    if (end <= start) return MDB_NOT_FOUND;
    *first = start;
    *last = end - 1;
    return MDB_OK;
}

// Gives the run of a region's cities in section 27 by the same rule: up to the start of the next
// primary region that has cities, or to the end of the section.
int MDB_mdr_region_block(MDB_mdr_type* mdr, std::uint32_t entry, std::uint32_t* first, std::uint32_t* last)
{
    if (!mdr || !first || !last) return MDB_BAD_DATA;
    MDB_mdr_region_entry_type e;
    if (int st = MDB_mdr_get_region_entry(mdr, &e, entry)) return st;
    if (e.first_city == 0) return MDB_NOT_FOUND;
    std::uint32_t end = mdr->sec[27].count + 1;
    for (std::uint32_t n = entry + 1; n <= mdr->sec[28].count; ++n) {
        if (int st = MDB_mdr_get_region_entry(mdr, &e, n)) return st;
        if (e.primary && e.first_city) {
            end = e.first_city;
            break;
        }
    }
    // The loop has overwritten e with later entries, so the start is read once more.
    MDB_mdr_region_entry_type again;
    if (int st = MDB_mdr_get_region_entry(mdr, &again, entry)) return st;
    if (end <= again.first_city) return MDB_NOT_FOUND;
    *first = again.first_city;
    *last = end - 1;
    return MDB_OK;
}

// Sends a place to its list of cities. The flag 0x4 of section 28 or 29 must be set for that;
// other kinds and indexes without the flag get bad data.
int MDB_mdr_place_block(MDB_mdr_type* mdr, int kind, std::uint32_t entry, std::uint32_t* first, std::uint32_t* last)
{
    if (!mdr) return MDB_BAD_DATA;
    if (kind == MDB_MDR_PLACE_REGION && (mdr->sec[28].flags & 0x4)) return MDB_mdr_region_block(mdr, entry, first, last);
    if (kind == MDB_MDR_PLACE_COUNTRY && (mdr->sec[29].flags & 0x4)) return MDB_mdr_country_block(mdr, entry, false, first, last);
    return MDB_BAD_DATA;
}

int MDB_mdr_country_first(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws)
{
    ws->current = 1;
    return mdrsCountryStep(mdr, ws);
}

int MDB_mdr_country_next(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws)
{
    // The step begins by testing ws->current, so it has to be moved off the entry shown last.
    ++ws->current;
    return mdrsCountryStep(mdr, ws);
}

// With a country filter the run in section 26 is found once and kept in the workspace for the
// following MDB_mdr_region_next calls. A country without regions ends here as not found.
int MDB_mdr_region_first(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws)
{
    ws->current = 1;
    if (ws->country_filter != 0 && ws->country_filter != -1 && mdr->sec[26].count != 0) {
        if (int st = MDB_mdr_country_block(mdr, static_cast<std::uint32_t>(ws->country_filter), true, &ws->run_first,
                                           &ws->run_last))
            return st;
        ws->position = ws->run_first;
    }
    return mdrsRegionStep(mdr, ws, true);
}

int MDB_mdr_region_next(MDB_mdr_type* mdr, MDB_mdr_walk_type* ws)
{
    return mdrsRegionStep(mdr, ws, false);
}

// --- the name searches

int MDB_mdr_list_street(MDB_mdr_type* mdr, int list, std::uint32_t n, MDB_mdr_street_type* out)
{
    int st = MDB_OK;
    switch (list) {
    case 7: return MDB_mdr_get_street(mdr, out, n);
    case 20: st = MDB_mdr_get_city_street(mdr, out, n); break;
    case 21: st = MDB_mdr_get_region_street(mdr, out, n); break;
    case 22: st = MDB_mdr_get_country_street(mdr, out, n); break;
    default: return MDB_BAD_DATA;
    }
    if (st) return st;
    const std::uint32_t f = mdr->sec[list].flags;
    // The place lists 20, 21 and 22 can hold references to streets instead of full records; for
    // list 20 two different flags say so.
    const bool isRef = list == 20 ? (f & 0x800) || (f & 0x20000) : (f & 0x1000) != 0;
    if (!isRef) return MDB_OK;
    // Following the reference overwrites *out, but these flags belong to the list's own record, so
    // they are kept and put back at the end.
    const std::uint8_t refFlags = out->ref_flags;
    // A city list of references may lead through the region or country lists first.
    if (list == 20 && (f & 0x20000)) {
        // Lists 21 and 22 lead straight to section 7, so the recursion goes no deeper than one
        // level.
        const int next = mdr->sec[21].count ? 21 : 22;
        if (int s2 = MDB_mdr_list_street(mdr, next, out->ref, out)) return s2;
    } else {
        if (int s2 = MDB_mdr_get_street(mdr, out, out->ref)) return s2;
    }
    out->ref_flags = refFlags;
    return MDB_OK;
}

namespace {

// Reads the record at position pos (1-based, of the cross list when there is one) of the
// searched list into the workspace and its name (compare form) into name.
int mdrsRead(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, std::uint32_t pos, char* name, int length)
{
    // The name is empty when the function returns early with a failure.
    name[0] = 0;
    switch (ws->list) {
    case 5: {
        // With a cross list (25 or 27) pos is a position in that list, and the city's record
        // number is read from there.
        std::uint32_t n = pos;
        if (ws->cross) {
            if (int st = ws->cross == 27 ? MDB_mdr_get_region_city(mdr, pos, &n) : MDB_mdr_get_country_city(mdr, pos, &n))
                return st;
        }
        if (int st = MDB_mdr_get_city(mdr, &ws->city, n)) return st;
        ws->map = ws->city.map;
        return MDB_mdr_get_name(mdr, &ws->city, MDB_MDR_NAME_CITY, name, length, 0);
    }
    case 11: {
        if (int st = MDB_mdr_get_poi(mdr, &ws->poi, pos)) return st;
        ws->map = ws->poi.map;
        // With this flag the point record carries a name offset, so the name is read from section
        // 15 directly; otherwise it is looked up by the point number.
        if (mdr->sec[11].flags & 0x2) return MDB_mdr_read_name(mdr, ws->poi.name, name, length, 0);
        return MDB_mdr_get_name(mdr, &pos, MDB_MDR_NAME_POI, name, length, 0);
    }
    case 6: {
        if (int st = MDB_mdr_get_postal_code(mdr, &ws->postal, pos)) return st;
        ws->map = ws->postal.map;
        return MDB_mdr_get_name(mdr, &ws->postal, MDB_MDR_NAME_POSTAL, name, length, 0);
    }
    case 40: {
        std::uint32_t entry = 0;
        // Entries of the bit list count from 0, unlike pos. The value is added to the first street
        // of the region's or country's run: with base 500 the entry 3 means street 503.
        if (int st = MDB_mdr_get_street_bits(mdr, &entry, ws->bit_list, ws->bit_width, pos - 1)) return st;
        if (int st = MDB_mdr_list_street(mdr, ws->bit_target, ws->bit_base + entry, &ws->street)) return st;
        ws->map = ws->street.map;
        // The bits 0x6 include MDB_MDR_FMT_FROM_START. The searches compare the name from its name
        // start on, and the street lists have to be in that order.
        return MDB_mdr_get_name(mdr, &ws->street, MDB_MDR_NAME_STREET_START, name, length, 0x6);
    }
    case 7:
    case 20:
    case 21:
    case 22: {
        if (int st = MDB_mdr_list_street(mdr, ws->list, pos, &ws->street)) return st;
        ws->map = ws->street.map;
        return MDB_mdr_get_name(mdr, &ws->street, MDB_MDR_NAME_STREET_START, name, length, 0x6);
    }
    default: return MDB_BAD_DATA;
    }
}

struct MdrsKey_t {
    MDB_mdr_type* mdr;
    MDB_mdr_search_type* ws;
    const char* key;
    int sort_len;
    int status;
};
// Positions in this search are record numbers already, so nothing is added to i, unlike in the
// other comparisons.
int mdrsNameCompare(void* context, std::int32_t i)
{
    auto* c = static_cast<MdrsKey_t*>(context);
    char name[mdrsNameLen];
    // Each comparison reads into the workspace. After a search ws holds the record that was
    // compared last, and the callers read the one they want again.
    if ((c->status = mdrsRead(c->mdr, c->ws, static_cast<std::uint32_t>(i), name, sizeof name))) return 3;
    const signed char r = MDB_mdr_strncmp(c->mdr, c->key, name, c->sort_len);
    return r < 0 ? 1 : r > 0 ? 2 : 0;
}

// Records [first, last] whose names start with key over sort_len codes: the first and count.
int mdrsSearch(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, const char* key, int sort_len, std::uint32_t first,
               std::uint32_t last, std::uint32_t* at, std::uint32_t* count)
{
    MdrsKey_t c{mdr, ws, key, sort_len, MDB_OK};
    std::int32_t index = 0;
    const int found = MDB_bsearch(mdrsNameCompare, &c, static_cast<std::int32_t>(first), static_cast<std::int32_t>(last),
                                  &index);
    if (c.status) return c.status;
    *at = static_cast<std::uint32_t>(index);
    *count = static_cast<std::uint32_t>(found);
    return MDB_OK;
}

bool mdrsMapWanted(const MDB_mdr_search_type* ws, std::uint32_t map)
{
    // No map list, or an empty one, means that records of all maps are wanted.
    if (!ws->maps || ws->map_count == 0) return true;
    for (std::uint32_t i = 0; i < ws->map_count; ++i)
        if (ws->maps[i] == map) return true;
    return false;
}

// The place filter of cities (through_city) and points: 0 passes, 3 rejected, 1 bad data.
int mdrsPlaceFilter(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, std::uint32_t map, std::uint32_t value,
                    bool through_city)
{
    // Checks a city or a point against the wanted place. Modes 3 and 4 compare references; the
    // other modes compare texts byte for byte. A text the caller should have set but did not is
    // bad data, while a record whose own place text is missing or cannot be read is just rejected.
    if (ws->filter_mode == 0) return MDB_OK;
    std::uint32_t city = 0, region = 0, country = 0;
    if (int st = MDB_mdr_decode_place_ref(mdr, map, value, &city, &region, &country, through_city))
        return st == MDB_NOT_FOUND ? MDB_NOT_FOUND : st;
    switch (ws->filter_mode) {
    case 3: return region == ws->place_region && country == ws->place_country ? MDB_OK : MDB_NOT_FOUND;
    case 4: return country == ws->place_country ? MDB_OK : MDB_NOT_FOUND;
    default: {
        // Text modes: the decoded references are read with the name kind that fits them (name
        // offsets when the index keeps names, labels of the record's map otherwise).
        char text[mdrsNameLen];
        if (!ws->country_text) return MDB_BAD_DATA;
        if (!country || MDB_mdr_ref_text(mdr, map, country, text, sizeof text) != MDB_OK) return MDB_NOT_FOUND;
        if (std::strcmp(text, ws->country_text) != 0) return MDB_NOT_FOUND;
        // For points mode 2 compares country, city and region. For cities the same mode compares
        // the country alone, and mode 5 adds the region in both cases.
        const bool pointCity = !through_city && ws->filter_mode == 2;
        if (pointCity) {
            if (!ws->city_text) return MDB_BAD_DATA;
            if (!city || MDB_mdr_ref_text(mdr, map, city, text, sizeof text) != MDB_OK) return MDB_NOT_FOUND;
            if (std::strcmp(text, ws->city_text) != 0) return MDB_NOT_FOUND;
        }
        if (ws->filter_mode == 5 || pointCity) {
            if (!ws->region_text) return MDB_BAD_DATA;
            if (!region || MDB_mdr_ref_text(mdr, map, region, text, sizeof text) != MDB_OK) return MDB_NOT_FOUND;
            if (std::strcmp(text, ws->region_text) != 0) return MDB_NOT_FOUND;
        }
        return MDB_OK;
    }
    }
}

bool mdrsCityHasStreets(MDB_mdr_type* mdr, const MDB_mdr_city_type& city)
{
    const std::uint32_t f = mdr->sec[5].flags;
    if (f & 0x100) {
        // The street start stands in the primary record. An alternate name looks it up there, and
        // a primary record that cannot be read counts as having no streets.
        if (city.primary) return city.first_street != 0;
        MDB_mdr_city_type p;
        return MDB_mdr_get_city(mdr, &p, city.primary_rec) == MDB_OK && p.first_street != 0;
    }
    if ((f & 0x3FF800) && (mdr->sec[20].flags & 0x40000)) return true;
    return true;
}

// The record just read passes the search's tests: 0, 3 rejected, else a failure.
int mdrsTest(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, std::uint32_t pos)
{
    // The map list is not applied to the place lists (20, 21, 22 and 40).
    if (!mdrsMapWanted(ws, ws->map) && !(ws->list >= 20)) return MDB_NOT_FOUND;
    switch (ws->list) {
    case 5: {
        const std::uint32_t f = mdr->sec[5].flags;
        if ((ws->flags & MDB_MDR_WITH_STREETS) && (f & 0x900) && !mdrsCityHasStreets(mdr, ws->city))
            return MDB_NOT_FOUND;
        // The place filter needs the record number in section 5, so a position in a cross list is
        // translated here again.
        std::uint32_t n = pos;
        if (ws->cross) {
            if (int st = ws->cross == 27 ? MDB_mdr_get_region_city(mdr, pos, &n) : MDB_mdr_get_country_city(mdr, pos, &n))
                return st;
        }
        return mdrsPlaceFilter(mdr, ws, ws->city.map, n, true);
    }
    case 11:
        if (!mdrsShown(mdr, ws->poi.primary, ws->poi.listed, ws->poi.language) && ws->poi.language != 0)
            return MDB_NOT_FOUND;
        if (ws->filter_mode) {
            const std::uint32_t f = mdr->sec[11].flags;
            // Without this flag points are not tested against a place: each of them is rejected
            // while a place filter is set.
            if (!(f & 0x1)) return MDB_NOT_FOUND;
            if (ws->filter_mode == 1) {
                // In the city's same-city run of records.
                if (!(f & 0x10)) return MDB_NOT_FOUND;
                const unsigned w = ((f >> 2) & 3) + 2;
                if (w > 4 || ws->poi.place < 16385) return MDB_NOT_FOUND;
                // Removing the top bit leaves the record number of the city: with a 2-byte field
                // 0x8012 is city 0x12. The number then has to lie in the run of records that
                // MDB_mdr_poi_first found for the wanted city.
                const std::uint32_t city = ws->poi.place & ~(1u << (8 * w - 1));
                return city >= ws->city_run_first && city <= ws->city_run_last ? MDB_OK : MDB_NOT_FOUND;
            }
            return mdrsPlaceFilter(mdr, ws, ws->poi.map, ws->poi.place, false);
        }
        return MDB_OK;
    default: return MDB_OK;
    }
}

// The run of records that describe the same found record around pos: first and count.
int mdrsRun(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, std::uint32_t pos, std::uint32_t* first, std::uint32_t* count)
{
    *first = pos;
    *count = 1;
    // Cities and postal codes have functions of their own for this. Points, cities of a cross list
    // and streets of a bit list stay a run of one record.
    if (ws->list == 5 && !ws->cross) return MDB_mdr_city_names(mdr, pos, first, count);
    if (ws->list == 6) return MDB_mdr_postal_range(mdr, pos, first, count);
    if (ws->list == 7 || ws->list == 20 || ws->list == 21 || ws->list == 22) {
        // Neighbours are read into a copy, so the record and map in the caller's workspace are
        // left alone.
        MDB_mdr_search_type probe = *ws;
        char name[mdrsNameLen], other[mdrsNameLen];
        if (int st = mdrsRead(mdr, &probe, pos, name, sizeof name)) return st;
        const MDB_mdr_street_type found = probe.street;
        const int len = MDB_mdr_bytelen(mdr, name) + 1;
        auto same = [&](std::uint32_t p) {
            if (mdrsRead(mdr, &probe, p, other, sizeof other) != MDB_OK) return false;
            // With stored names the same street has the same name offset and name start.
            if (found.name != 0xFFFFFFFF)
                return probe.street.name == found.name && probe.street.name_start == found.name_start;
            // Without stored names the texts have to be equal to the end, and the name start has
            // to be the same too.
            return probe.street.name_start == found.name_start && MDB_mdr_strncmp(mdr, name, other, len) == 0;
        };
        // The run does not leave the searched range, so a place's streets are not joined with
        // those of the next place.
        std::uint32_t a = pos, b = pos;
        while (a > ws->first && same(a - 1)) --a;
        while (b < ws->last && same(b + 1)) ++b;
        *first = a;
        *count = b - a + 1;
    }
    return MDB_OK;
}

void mdrsFillPlaces(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    if (ws->list != 5) return;
    // The buffers are emptied before anything can go wrong, so names of an earlier result do not
    // stay behind. The place names are extras: a failure here leaves them empty and does not fail
    // the search.
    if (ws->region_name && ws->region_name_length) ws->region_name[0] = 0;
    if (ws->country_name && ws->country_name_length) ws->country_name[0] = 0;
    if (!(mdr->sec[5].flags & 0x4)) return;
    std::uint32_t region = 0, country = 0;
    if (mdrsDecodePacked(mdr, ws->city.map, ws->city.place_ref, &region, &country) != MDB_OK) return;
    if (region && ws->region_name && ws->region_name_length)
        MDB_mdr_ref_text(mdr, ws->city.map, region, ws->region_name, ws->region_name_length);
    if (country && ws->country_name && ws->country_name_length)
        MDB_mdr_ref_text(mdr, ws->city.map, country, ws->country_name, ws->country_name_length);
}

// Display name of the found record.
int mdrsShow(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    if (!ws->name || ws->name_length == 0) return MDB_OK;
    switch (ws->list) {
    case 5: return MDB_mdr_get_name(mdr, &ws->city, MDB_MDR_NAME_CITY, ws->name, ws->name_length, 0);
    // The name of a point is looked up by its number, so ws->current has to be set before this
    // function is called.
    case 11: return MDB_mdr_get_name(mdr, &ws->current, MDB_MDR_NAME_POI, ws->name, ws->name_length, 0);
    case 6: return MDB_mdr_get_name(mdr, &ws->postal, MDB_MDR_NAME_POSTAL, ws->name, ws->name_length, 0);
    default:
        // Bit 0x2 of the street flags shows the name from its name start on, the form that is
        // searched; without it the part before is shown too.
        return MDB_mdr_get_name(mdr, &ws->street, MDB_MDR_NAME_STREET_START, ws->name, ws->name_length,
                                (ws->street_flags & 0x2) ? 0x6 : 0x4);
    }
}

// Moves from the current run to the next record that passes, forward or backward.
int mdrsStep(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, bool forward, bool wrap)
{
    char name[mdrsNameLen];
    const std::uint32_t start = ws->current;
    std::uint32_t pos = ws->current;
    std::uint32_t steps = 0;
    // The number of records in the range, which bounds the walk when it wraps around.
    const std::uint32_t span = ws->last - ws->first + 1;
    bool first_step = true;
    for (;;) {
        // The first forward step jumps over the whole current run: from record 20 with a run of 3
        // it goes to 23, and from there to 24. Backward steps go by single records.
        if (forward) pos = first_step ? pos + std::max<std::uint32_t>(ws->run_count, 1) : pos + 1;
        else pos = pos - 1;
        first_step = false;
        if (pos < ws->first || pos > ws->last) {
            if (!wrap) return MDB_NOT_FOUND;
            // With wrapping the walk goes on at the other end of the range.
            pos = forward ? ws->first : ws->last;
        }
        // Coming back to the start, or having taken as many steps as there are records, ends a
        // walk in which nothing passes.
        if (pos == start || ++steps > span) return MDB_NOT_FOUND;
        // The callback is asked at every 16th step, so a long stretch of rejected records can
        // still be cancelled.
        if (steps % 16 == 0 && !MDB_mdr_progress(mdr)) return MDB_STOPPED;
        if (int st = mdrsRead(mdr, ws, pos, name, sizeof name)) return st;
        // The names are sorted, so the first one that no longer starts with the text ends a prefix
        // search; nothing behind it can match.
        if ((ws->flags & MDB_MDR_MODE_MASK) == MDB_MDR_MODE_PREFIX &&
            MDB_mdr_strncmp(mdr, ws->text, name, ws->text_len) != 0)
            return MDB_NOT_FOUND;
        const int t = mdrsTest(mdr, ws, pos);
        if (t == MDB_NOT_FOUND) continue;
        if (t) return t;
        // The position moves only on success. After a failed walk it is still the old one, and
        // mdrsFirst can try the other direction from there.
        ws->current = pos;
        return MDB_OK;
    }
}

// The found record at ws->current: its run, display name and places.
int mdrsFound(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    std::uint32_t first = ws->current, count = 1;
    if (int st = mdrsRun(mdr, ws, ws->current, &first, &count)) return st;
    // The result is moved to the first record of its run, unless that lies before the searched
    // range. The next forward step then skips run_count records from here.
    if (first >= ws->first && first <= ws->current) ws->current = first;
    ws->run_count = count;
    char name[mdrsNameLen];
    // The current record may have changed, so it is read again for the place names and the display
    // name.
    if (int st = mdrsRead(mdr, ws, ws->current, name, sizeof name)) return st;
    // The position given to the caller counts from 0, while record numbers start at 1.
    ws->position = ws->current - 1;
    mdrsFillPlaces(mdr, ws);
    return mdrsShow(mdr, ws);
}

// Narrows [first, last] by a name-prefix block or a section-8/12 name index. With in_place the
// block holds the records of every place of the list and [first, last] is the place's run.
int mdrsNarrow(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, unsigned block, int index_section, std::uint32_t targets,
               int chars, bool in_place)
{
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    const int mode = ws->flags & MDB_MDR_MODE_MASK;
    // In a prefix search the matching names are the whole result, so the full text narrows the
    // range. In the other modes the neighbours of the text's place count as well, so one character
    // less is used: "Berlin" narrows to the names starting with "Berli".
    const int p = mode == MDB_MDR_MODE_PREFIX ? chars : chars - 1;
    // The range stays whole when there is no text, in the mode MDB_MDR_MODE_AT, and when
    // shortening the text would leave nothing to compare.
    if (chars == 0 || mode == MDB_MDR_MODE_AT || (chars == 1 && mode != MDB_MDR_MODE_PREFIX)) return MDB_OK;
    std::uint32_t first = 0, count = 0;
    if (block) {
        MDB_mdr_prefix_type desc;
        if (int st = MDB_mdr_prefix_open(mdr, block, targets, &desc)) return st;
        char cut[mdrsNameLen];
        const char* end = mdrsSkipChars(mdr, ws->text, p);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - ws->text), sizeof cut - 1);
        std::memcpy(cut, ws->text, n);
        cut[n] = 0;
        if (in_place) {
            // A place without records of its own in the block is searched by name alone.
            const int st = MDB_mdr_prefix_place_range(mdr, &desc, ws->first, ws->last, &first, &count, cut);
            if (st == MDB_NOT_FOUND) return MDB_OK;
            if (st) return st;
        } else if (int st = MDB_mdr_prefix_range(mdr, &desc, &first, &count, cut)) {
            return st;
        }
    } else if (index_section && mdr->sec[index_section].count >= 2) {
        const MDB_mdr_sec_type& idx = mdr->sec[index_section];
        // Bits 8 to 15 of the flags give the number of characters stored in a prefix.
        const int stored = static_cast<int>((idx.flags >> 8) & 0xFF);
        const int cmpChars = std::min(stored, p);
        const int sortLen = mdrsSortLenOf(srt, ws->text, cmpChars, &mdr->fold);
        // First and last index record whose prefix equals the text's over cmpChars.
        std::uint32_t lo = 1, hi = idx.count, firstMatch = 0, lastMatch = 0;
        char prefix[mdrsNameLen];
        std::uint32_t target = 0;
        // Finds the first matching index record: a match is noted and the search goes on to its
        // left.
        while (lo <= hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (int st = MDB_mdr_get_name_index(mdr, index_section, mid, prefix, sizeof prefix, &target)) return st;
            const signed char r = MDB_mdr_strncmp(mdr, ws->text, prefix, sortLen);
            if (r <= 0) {
                if (r == 0) firstMatch = mid;
                if (mid == 1) break;
                hi = mid - 1;
            } else {
                lo = mid + 1;
            }
        }
        lo = firstMatch ? firstMatch : 1;
        hi = idx.count;
        // Finds the last matching record by the same halving to the right. It starts at the first
        // match, so whatever differs there lies behind the matches.
        while (firstMatch && lo <= hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            if (int st = MDB_mdr_get_name_index(mdr, index_section, mid, prefix, sizeof prefix, &target)) return st;
            if (MDB_mdr_strncmp(mdr, ws->text, prefix, sortLen) == 0) {
                lastMatch = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (firstMatch) {
            if (int st = MDB_mdr_get_name_index(mdr, index_section, firstMatch, prefix, sizeof prefix, &first)) return st;
            // The matching stretch reaches up to the first record of the next index entry, or to
            // the end of the list when the last entry matches too.
            std::uint32_t end = targets + 1;
            if (lastMatch < idx.count) {
                if (int st = MDB_mdr_get_name_index(mdr, index_section, lastMatch + 1, prefix, sizeof prefix, &end))
                    return st;
            }
            count = end > first ? end - first : 0;
        }
    } else {
        return MDB_OK;
    }
    // No matching prefix settles a prefix search. The other modes still need a position near the
    // text, so they go on over the whole range.
    if (count == 0) return mode == MDB_MDR_MODE_PREFIX ? MDB_NOT_FOUND : MDB_OK;
    // The narrowed run lies inside the range; a corrupt index that says otherwise keeps it.
    const std::uint32_t a = std::max(first, ws->first);
    const std::uint32_t b = std::min(first + count - 1, ws->last);
    // Where the two ranges do not meet, the old one is kept, so first does not end up behind last.
    if (a <= b) {
        ws->first = a;
        ws->last = b;
    }
    return MDB_OK;
}

// The shared first-function over [ws->first, ws->last]: position by the text, then the first
// record that passes.
int mdrsFirst(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, const char* text, unsigned block, int index_section,
              std::uint32_t targets, bool wrap, bool in_place = false)
{
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    std::strncpy(ws->text, text ? text : "", sizeof ws->text - 1);
    ws->text[sizeof ws->text - 1] = 0;
    std::size_t tl = std::strlen(ws->text);
    // One trailing byte of value 1 is removed before the text is measured, so neither of the two
    // lengths below includes it.
    if (tl && ws->text[tl - 1] == 1) ws->text[--tl] = 0;
    // Two measures of the text are needed: characters for the stored prefixes, and primary codes
    // for comparing names.
    const int chars = mdrsCharCount(mdr, ws->text);
    ws->text_len = mdrsPrimaryLen(srt, ws->text, &mdr->fold);
    ws->run_count = 0;
    if (int st = mdrsNarrow(mdr, ws, block, index_section, targets, chars, in_place)) return st;
    if (!MDB_mdr_progress(mdr)) return MDB_STOPPED;
    std::uint32_t at = 0, matches = 0;
    // at becomes the first matching record, or with no match the place where the text would stand.
    if (int st = mdrsSearch(mdr, ws, ws->text, ws->text_len, ws->first, ws->last, &at, &matches)) return st;
    ws->match_count = matches;
    const int mode = ws->flags & MDB_MDR_MODE_MASK;
    if (mode == MDB_MDR_MODE_PREFIX && matches == 0) return MDB_NOT_FOUND;
    // Takes a position that left the range either to the nearer end or, when wrapping, to the
    // opposite one. The 64-bit argument keeps p - 1 and p + matches from wrapping around.
    auto clamp = [&](std::int64_t p) -> std::uint32_t {
        if (p < ws->first) return wrap ? ws->last : ws->first;
        if (p > ws->last) return wrap ? ws->first : ws->last;
        return static_cast<std::uint32_t>(p);
    };
    std::int64_t p = clamp(at);
    // With three matches from record 20 on, MDB_MDR_MODE_AFTER starts at 23, MDB_MDR_MODE_BEFORE
    // at 19 and the other modes at 20.
    if (mode == MDB_MDR_MODE_AFTER) p = clamp(p + matches);
    else if (mode == MDB_MDR_MODE_BEFORE) p = clamp(p - 1);
    ws->current = static_cast<std::uint32_t>(p);
    char name[mdrsNameLen];
    // The search left another record in the workspace, and the test below looks at the one stored
    // there.
    if (int st = mdrsRead(mdr, ws, ws->current, name, sizeof name)) return st;
    int t = mdrsTest(mdr, ws, ws->current);
    if (t == MDB_OK && mode == MDB_MDR_MODE_PREFIX && MDB_mdr_strncmp(mdr, ws->text, name, ws->text_len) != 0)
        t = MDB_NOT_FOUND;
    if (t == MDB_NOT_FOUND) {
        const bool forward = mode != MDB_MDR_MODE_BEFORE;
        // The record that was landed on is rejected, so a forward step must move by one record and
        // not by a run.
        ws->run_count = 1;
        int st = mdrsStep(mdr, ws, forward, wrap);
        // When nothing passes in the wanted direction and the search does not wrap, the other
        // direction is tried from the same record.
        if (st == MDB_NOT_FOUND && !wrap) st = mdrsStep(mdr, ws, !forward, false);
        if (st) return st;
    } else if (t) {
        return t;
    } else if ((mode != MDB_MDR_MODE_BEFORE) == ((ws->flags & MDB_MDR_RUN_END) != 0)) {
        // Land on the first (or, with the run-end flag, the last) of the names that share the
        // found name's first characters.
        const int n = std::min(ws->text_len, mdrsPrimaryLen(srt, name, &mdr->fold));
        // This branch serves two cases: a forward mode with MDB_MDR_RUN_END, which landed near the
        // front of the equal names and wants their last, and MDB_MDR_MODE_BEFORE without that
        // flag, which landed at the back and wants their first.
        std::uint32_t a = 0, c = 0;
        if (n > 0) {
            char key[mdrsNameLen];
            std::strcpy(key, name);
            // The name found becomes the key, compared over no more codes than the text has: with
            // the text "Ber" and the name "Berlin", the names that start with "Ber" are found.
            if (int st = mdrsSearch(mdr, ws, key, n, ws->first, ws->last, &a, &c)) return st;
            if (c) {
                ws->current = (ws->flags & MDB_MDR_RUN_END) ? a + c - 1 : a;
                if (int st = mdrsRead(mdr, ws, ws->current, name, sizeof name)) return st;
                const int t2 = mdrsTest(mdr, ws, ws->current);
                // The end of the equal names has not been tested before. If it is rejected, the
                // walk goes on from there in the direction of the mode.
                if (t2 == MDB_NOT_FOUND) {
                    ws->run_count = 1;
                    if (int st = mdrsStep(mdr, ws, mode != MDB_MDR_MODE_BEFORE, wrap)) return st;
                } else if (t2) {
                    return t2;
                }
            }
        }
    }
    return mdrsFound(mdr, ws);
}

int mdrsNext(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    // 0 means that no first-function has found a record yet, so there is nothing to go on from.
    if (ws->current == 0) return MDB_NOT_FOUND;
    if (int st = mdrsStep(mdr, ws, true, false)) return st;
    return mdrsFound(mdr, ws);
}

// Resets the range and the position, and leaves the caller's filters, flags and buffers as they
// are. The fields of the bit list are not touched either, so mdrsBitListSetup can fill them before
// this call.
void mdrsReset(MDB_mdr_search_type* ws, std::uint8_t list, std::uint32_t count)
{
    ws->list = list;
    ws->cross = 0;
    ws->record_count = count;
    ws->first = 1;
    ws->last = count;
    ws->current = 0;
    ws->position = 0xFFFFFFFF;
    ws->run_count = 0;
    ws->match_count = 0;
}

} // namespace

int MDB_mdr_city_names(MDB_mdr_type* mdr, std::uint32_t city, std::uint32_t* first, std::uint32_t* count)
{
    *first = city;
    *count = 1;
    MDB_mdr_city_type rec, other;
    if (int st = MDB_mdr_get_city(mdr, &rec, city)) return st;
    const std::uint32_t total = mdr->sec[5].count;
    // With this flag bit 0x800000 of the label marks the first record of a city. The run goes back
    // to the nearest marked record and forward to just before the next one: with marks at 7 and
    // 10, city 8 gives first 7 and count 3.
    if (mdr->sec[5].flags & 0x10) {
        std::uint32_t a = city;
        while (a > 1 && !(other = rec, MDB_mdr_get_city(mdr, &other, a) == MDB_OK && (other.label & 0x800000))) --a;
        std::uint32_t b = city;
        while (b < total && MDB_mdr_get_city(mdr, &other, b + 1) == MDB_OK && !(other.label & 0x800000)) ++b;
        *first = a;
        *count = b - a + 1;
        return MDB_OK;
    }
    // Records of the same city, region and country: at most one per map, next to each other.
    char name[mdrsNameLen], text[mdrsNameLen];
    if (int st = MDB_mdr_get_name(mdr, &rec, MDB_MDR_NAME_CITY, name, sizeof name, 0)) return st;
    // As for postal codes, the extra code makes the comparison cover the end of the name.
    const int len = MDB_mdr_bytelen(mdr, name) + 1;
    std::uint32_t region = 0, country = 0;
    mdrsDecodePacked(mdr, rec.map, rec.place_ref, &region, &country);
    auto same = [&](std::uint32_t n) {
        if (MDB_mdr_get_city(mdr, &other, n) != MDB_OK) return false;
        // With stored names equal offsets mean the same name, so no text has to be read.
        if (mdrsHasNames(mdr)) {
            if (other.name != rec.name) return false;
        } else {
            if (MDB_mdr_get_name(mdr, &other, MDB_MDR_NAME_CITY, text, sizeof text, 0) != MDB_OK) return false;
            if (MDB_mdr_strncmp(mdr, name, text, len) != 0) return false;
        }
        // Equal names in different regions or countries are different cities.
        std::uint32_t r = 0, c = 0;
        mdrsDecodePacked(mdr, other.map, other.place_ref, &r, &c);
        return r == region && c == country;
    };
    // With at most one record per map, the run cannot extend further to either side than there are
    // maps.
    const std::uint32_t maps = std::max<std::uint32_t>(mdr->sec[1].count, 1);
    std::uint32_t a = city, b = city;
    while (a > 1 && city - a < maps && same(a - 1)) --a;
    while (b < total && b - city < maps && same(b + 1)) ++b;
    *first = a;
    *count = b - a + 1;
    return MDB_OK;
}

int MDB_mdr_city_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws, std::uint32_t reuse)
{
    (void)reuse;
    const std::uint32_t count = mdr->sec[5].count;
    mdrsReset(ws, 5, count);
    if (count == 0) return MDB_NOT_FOUND;
    if (ws->place != 0 && ws->place != -1) {
        // With a place given the search runs over a cross list, and ws->first and ws->last become
        // positions in section 27 or 25 instead of city record numbers.
        ws->cross = ws->place_kind == MDB_MDR_PLACE_REGION ? 27 : 25;
        if (int st = MDB_mdr_place_block(mdr, ws->place_kind, static_cast<std::uint32_t>(ws->place), &ws->first, &ws->last))
            return st;
    }
    // Bits 5 to 7 of the flags number the block in section 17, 0 meaning none. Its targets are
    // city record numbers and cannot narrow positions of a cross list.
    const unsigned block = ws->cross ? 0 : (mdr->sec[5].flags >> 5) & 7;
    return mdrsFirst(mdr, ws, text, block, 0, count, (ws->flags & MDB_MDR_WRAP) != 0);
}

int MDB_mdr_city_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    if (ws->current == 0) return MDB_NOT_FOUND;
    // On over the whole city list (a place entry's cross list stays the range), past the stretch
    // the text narrowed the first search to: a list from a position goes on to the end. Only
    // the records a user sees: primary, listed, or of no language or the interface's.
    if (!ws->cross && ws->list == 5) {
        ws->first = 1;
        ws->last = mdr->sec[5].count;
    }
    for (;;) {
        if (int st = mdrsStep(mdr, ws, true, false)) return st;
        if (ws->city.language == 0 || mdrsShown(mdr, ws->city.primary, ws->city.listed, ws->city.language)) break;
        // A record that is not shown is passed alone, as the records behind it may be names that
        // are shown.
        ws->run_count = 1;
    }
    return mdrsFound(mdr, ws);
}

namespace {

// Group bases of the subtype keys.
std::uint16_t mdrsSubtypeBase(std::uint8_t group)
{
    // The low five bits of each base are clear, which leaves room for a subtype from 0 to 31:
    // group 3 and subtype 3 make 0x4563. A base of 0 means that the group has no such key, and
    // mdrsFilterSetup then uses section 10.
    switch (group) {
    case 2: return 0x4540;
    case 3: return 0x4560;
    case 4: return 0x4580;
    case 5: return 0x45A0;
    case 6: return 0x45C0;
    case 7: return 0x45E0;
    case 8: return 0x4600;
    case 9: return 0x4600;
    case 10: return 0x4B20;
    case 11: return 0x4C80;
    case 12: return 0x4CA0;
    case 13: return 0x4CC0;
    case 14: return 0x4240;
    default: return 0;
    }
}

// One record of a filter's type list: its point number, subtype and run mark.
int mdrsTypeRec(MDB_mdr_type* mdr, const MDB_mdr_type_filter_type& f, std::uint32_t n, std::uint32_t* point,
                std::uint8_t* subtype)
{
    std::uint32_t ref = 0;
    unsigned width = 0;
    *subtype = 0;
    if (f.section == 10) {
        MDB_mdr_table_rec_type rec;
        if (int st = MDB_mdr_read_type_rec(mdr, &rec, n)) return st;
        *subtype = rec.first;
        ref = rec.value;
        // The first byte of the record is the subtype and the rest is the reference. A record size
        // of 0 wraps to a huge width here and is refused below.
        width = mdr->sec[10].rec_size - 1u;
    } else {
        if (int st = MDB_mdr_get_subtype_point(mdr, n, &ref)) return st;
        // A record in section 19 has no subtype byte. The width comes from the flags, and the
        // subtype from the one bit set in the filter.
        width = (mdr->sec[19].flags & 3) + 1;
        // The subtype index lists the points of one subtype: the filter's one bit.
        while (*subtype < 31 && !(f.subtypes >> *subtype & 1)) ++*subtype;
    }
    // Widths outside 1 to 4 would make the shift below undefined. The top bit of the reference is
    // not part of the point number: with 2 bytes 0x8123 is point 0x0123.
    if (width == 0 || width > 4) return MDB_fail("MDR point reference: width", mdr->sec[f.section].offset);
    *point = ref & ((1u << (8 * width - 1)) - 1);
    return MDB_OK;
}

// Sets up a filter's run: the subtype index for one subtype bit when the index has the key,
// else the group's run in section 10.
int mdrsFilterSetup(MDB_mdr_type* mdr, MDB_mdr_type_filter_type& f, bool single)
{
    // The filter starts as exhausted and stays so when the index does not have its group, which is
    // a result without points and not a failure.
    f.exhausted = 1;
    f.run_first = f.run_end = 0;
    const std::uint32_t m = f.subtypes;
    // m & (m - 1) removes the lowest set bit, so it is 0 exactly when a single subtype is asked
    // for. The subtype index then gives the points of that subtype directly.
    if (single && m && !(m & (m - 1)) && mdrsSubtypeBase(f.group) && mdr->sec[18].count) {
        unsigned bit = 0;
        while (!(m >> bit & 1)) ++bit;
        const std::uint16_t key = static_cast<std::uint16_t>(mdrsSubtypeBase(f.group) | bit);
        std::uint32_t lo = 1, hi = mdr->sec[18].count;
        while (lo <= hi) {
            const std::uint32_t mid = lo + (hi - lo) / 2;
            std::uint16_t k = 0;
            std::uint32_t first = 0;
            if (int st = MDB_mdr_get_subtype_key(mdr, mid, &k, &first)) return st;
            if (k == key) {
                std::uint32_t end = mdr->sec[19].count + 1, nf = 0;
                std::uint16_t nk = 0;
                // The run ends where the next key's run starts, or with section 19 when there is
                // no next key or it cannot be read.
                if (mid < mdr->sec[18].count && MDB_mdr_get_subtype_key(mdr, mid + 1, &nk, &nf) == MDB_OK) end = nf;
                f.section = 19;
                f.run_first = first;
                f.run_end = std::min(end, mdr->sec[19].count + 1);
                f.exhausted = f.run_first >= f.run_end;
                return MDB_OK;
            }
            if (k < key) lo = mid + 1;
            else if (mid == 1) break;
            else hi = mid - 1;
        }
    }
    // Reached when the subtype index does not apply or does not have the key: the whole group is
    // used, and mdrsFilterSeek picks out the subtypes.
    f.section = 10;
    const std::uint32_t groups = mdr->sec[9].count;
    for (std::uint32_t g = 1; g <= groups; ++g) {
        MDB_mdr_table_rec_type rec;
        if (int st = MDB_read_table_rec(mdr, &rec, g)) return st;
        if (rec.first != f.group) continue;
        std::uint32_t end = mdr->sec[10].count + 1;
        if (g < groups) {
            MDB_mdr_table_rec_type next;
            if (int st = MDB_read_table_rec(mdr, &next, g + 1)) return st;
            // A group record stores its first record in section 10, so the start of the next group
            // ends this one.
            end = next.value;
        }
        f.run_first = rec.value;
        f.run_end = std::min(end, mdr->sec[10].count + 1);
        f.exhausted = f.run_first >= f.run_end;
        return MDB_OK;
    }
    return MDB_OK;
}

// Moves a filter to its first record at or after position whose point passes, within the
// name range; exhausted when none.
int mdrsFilterSeek(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, MDB_mdr_type_filter_type& f, std::uint32_t from)
{
    // Reads points into the workspace to test them, so ws->poi is not the search result after this
    // call; mdrsMerge reads the chosen point again.
    char name[mdrsNameLen];
    std::uint32_t steps = 0;
    for (std::uint32_t n = from; n < f.run_end; ++n) {
        if (++steps % 16 == 0 && !MDB_mdr_progress(mdr)) return MDB_STOPPED;
        std::uint32_t point = 0;
        std::uint8_t subtype = 0;
        if (int st = mdrsTypeRec(mdr, f, n, &point, &subtype)) return st;
        if (point < ws->first) continue;
        // Point numbers ascend within a filter's run, so the first one behind the name range ends
        // the search.
        if (point > ws->last) break;
        // Records of section 19 have the right subtype already. In section 10 a mask of 0 lets
        // every subtype through, while with a mask set a subtype of 32 or more has no bit and is
        // rejected.
        if (f.section == 10 && f.subtypes && !(subtype < 32 && (f.subtypes >> subtype & 1))) continue;
        if (int st = mdrsRead(mdr, ws, point, name, sizeof name)) return st;
        if ((ws->flags & MDB_MDR_MODE_MASK) == MDB_MDR_MODE_PREFIX &&
            MDB_mdr_strncmp(mdr, ws->text, name, ws->text_len) != 0)
            break;
        const int t = mdrsTest(mdr, ws, point);
        if (t == MDB_NOT_FOUND) continue;
        if (t) return t;
        f.position = n;
        f.point = point;
        f.subtype = subtype;
        f.exhausted = 0;
        return MDB_OK;
    }
    f.exhausted = 1;
    return MDB_OK;
}

// The filter records start at the first point not below point (binary search by point number).
int mdrsFilterFind(MDB_mdr_type* mdr, const MDB_mdr_type_filter_type& f, std::uint32_t point, std::uint32_t* at)
{
    // A lower bound over the half-open run. If all points lie below the wanted one the result is
    // run_end, at which mdrsFilterSeek finds nothing and marks the filter as exhausted.
    std::uint32_t lo = f.run_first, hi = f.run_end;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        std::uint32_t p = 0;
        std::uint8_t s = 0;
        if (int st = mdrsTypeRec(mdr, f, mid, &p, &s)) return st;
        if (p < point) lo = mid + 1;
        else hi = mid;
    }
    *at = lo;
    return MDB_OK;
}

// Picks the filter with the lowest point number, so the points of several types come out in the
// order of the point list, which is the name order. If the filters stand at 40, 12 and 30 the
// result is 12. No filter is moved here; MDB_mdr_poi_next does that.
int mdrsMerge(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    int best = -1;
    for (std::uint32_t i = 0; i < ws->type_count; ++i) {
        const MDB_mdr_type_filter_type& f = ws->types[i];
        if (f.exhausted) continue;
        // With equal points the filter that comes first in the caller's list is the one reported
        // in type_index.
        if (best < 0 || f.point < ws->types[best].point) best = static_cast<int>(i);
    }
    if (best < 0) return MDB_NOT_FOUND;
    ws->type_index = static_cast<std::uint8_t>(best);
    ws->current = ws->types[best].point;
    ws->run_count = 1;
    char name[mdrsNameLen];
    if (int st = mdrsRead(mdr, ws, ws->current, name, sizeof name)) return st;
    ws->position = ws->current - 1;
    return mdrsShow(mdr, ws);
}

// Skips the rest of the same-name run after point (the run marks of the type lists).
int mdrsFilterAdvance(MDB_mdr_type* mdr, MDB_mdr_search_type* ws, MDB_mdr_type_filter_type& f)
{
    std::uint32_t from = f.position + 1;
    if (ws->flags & MDB_MDR_ONE_PER_RUN) {
        char a[mdrsNameLen], b[mdrsNameLen];
        // The names are compared through a copy of the workspace, so skipping equal names does not
        // disturb the search's own record.
        MDB_mdr_search_type probe = *ws;
        if (int st = mdrsRead(mdr, &probe, f.point, a, sizeof a)) return st;
        const int len = MDB_mdr_bytelen(mdr, a) + 1;
        while (from < f.run_end) {
            std::uint32_t p = 0;
            std::uint8_t s = 0;
            if (int st = mdrsTypeRec(mdr, f, from, &p, &s)) return st;
            // The run of equal names ends at a different name, behind the name range, or at a
            // point that cannot be read.
            if (p > ws->last || mdrsRead(mdr, &probe, p, b, sizeof b) != MDB_OK ||
                MDB_mdr_strncmp(mdr, a, b, len) != 0)
                break;
            ++from;
        }
    }
    return mdrsFilterSeek(mdr, ws, f, from);
}

} // namespace

int MDB_mdr_poi_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws, std::uint32_t reuse)
{
    (void)reuse;
    const std::uint32_t count = mdr->sec[11].count;
    mdrsReset(ws, 11, count);
    if (count == 0) return MDB_NOT_FOUND;
    if (ws->filter_mode == 1) {
        std::uint32_t first = 0, run = 0;
        // In this filter mode place_region holds a city record number of section 5. All records of
        // that city are accepted, so the run is found once here and tested by mdrsTest.
        if (int st = MDB_mdr_city_names(mdr, ws->place_region, &first, &run)) return st;
        ws->city_run_first = first;
        ws->city_run_last = first + run - 1;
    }
    // Wrapping applies only when, of the bits 0x38, exactly 0x8 is set.
    const bool wrap = (ws->flags & 0x38) == 0x8;
    const unsigned block = (mdr->sec[11].flags >> 5) & 7;
    if (ws->type_count == 0 || !ws->types) return mdrsFirst(mdr, ws, text, block, 12, count, wrap);
    // Typed: the name range, then each filter's list of points in it, merged by point number.
    const std::uint32_t mode = ws->flags;
    // The mode bits are replaced for the narrowing and the search alone. The original flags come
    // back right after, before the filters are positioned, since mdrsFilterSeek looks at the
    // caller's mode.
    ws->flags = (ws->flags & ~MDB_MDR_MODE_MASK) | ((mode & MDB_MDR_MODE_MASK) == MDB_MDR_MODE_PREFIX ? 3 : 0);
    std::strncpy(ws->text, text ? text : "", sizeof ws->text - 1);
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    const int chars = mdrsCharCount(mdr, ws->text);
    ws->text_len = mdrsPrimaryLen(srt, ws->text, &mdr->fold);
    // Failures are collected in st and not returned at once, so that the flags are restored on
    // these paths as well.
    int st = mdrsNarrow(mdr, ws, block, 12, count, chars, false);
    if (st == MDB_OK && !MDB_mdr_progress(mdr)) st = MDB_STOPPED;
    std::uint32_t at = ws->first, matches = 0;
    if (st == MDB_OK) st = mdrsSearch(mdr, ws, ws->text, ws->text_len, ws->first, ws->last, &at, &matches);
    ws->flags = mode;
    if (st) return st;
    if ((mode & MDB_MDR_MODE_MASK) == MDB_MDR_MODE_PREFIX) {
        if (matches == 0) return MDB_NOT_FOUND;
        // In a prefix search the range shrinks to the matching names, and points outside it are
        // dropped by their number.
        ws->first = at;
        ws->last = at + matches - 1;
    }
    ws->match_count = matches;
    std::uint32_t start = at;
    if ((mode & MDB_MDR_MODE_MASK) == MDB_MDR_MODE_AFTER) start = at + matches;
    for (std::uint32_t i = 0; i < ws->type_count; ++i) {
        MDB_mdr_type_filter_type& f = ws->types[i];
        // The subtype index is used only when there is a single filter; several filters go through
        // the groups of section 10.
        if (int s2 = mdrsFilterSetup(mdr, f, ws->type_count == 1)) return s2;
        if (f.exhausted) continue;
        std::uint32_t pos = f.run_first;
        // Jumps to the first entry of the filter that is not before the start, so the names in
        // front of the text are not read one by one.
        if (int s2 = mdrsFilterFind(mdr, f, start, &pos)) return s2;
        if (int s2 = mdrsFilterSeek(mdr, ws, f, pos)) return s2;
    }
    return mdrsMerge(mdr, ws);
}

int MDB_mdr_poi_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    if (ws->type_count == 0 || !ws->types) return mdrsNext(mdr, ws);
    for (std::uint32_t i = 0; i < ws->type_count; ++i) {
        MDB_mdr_type_filter_type& f = ws->types[i];
        // Every filter that stands at or before the point returned last moves on, so a point
        // listed under two of the wanted types is returned once.
        if (!f.exhausted && f.point <= ws->current) {
            if (int st = mdrsFilterAdvance(mdr, ws, f)) return st;
        }
    }
    return mdrsMerge(mdr, ws);
}

int MDB_mdr_postal_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws)
{
    const std::uint32_t count = mdr->sec[6].count;
    mdrsReset(ws, 6, count);
    if (count == 0) return MDB_NOT_FOUND;
    return mdrsFirst(mdr, ws, text, 0, 0, count, (ws->flags & 0x38) == 0x8);
}

int MDB_mdr_postal_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    return mdrsNext(mdr, ws);
}

namespace {

// The run of a city's streets in section 20: from its first street to just before the first
// street of the next primary city that has one.
int mdrsCityStreetRun(MDB_mdr_type* mdr, std::uint32_t city, std::uint32_t* first, std::uint32_t* last)
{
    MDB_mdr_city_type rec;
    if (int st = MDB_mdr_get_city(mdr, &rec, city)) return st;
    // An alternate name has no street run of its own here; the run of its primary record is used.
    if (!rec.primary) {
        city = rec.primary_rec;
        if (int st = MDB_mdr_get_city(mdr, &rec, city)) return st;
    }
    if (rec.first_street == 0) return MDB_NOT_FOUND;
    std::uint32_t runFirst = city, runCount = 1;
    if (int st = MDB_mdr_city_names(mdr, city, &runFirst, &runCount)) return st;
    std::uint32_t end = mdr->sec[20].count + 1;
    MDB_mdr_city_type other;
    // Begins behind all records of the city itself, whose further names do not end its run.
    for (std::uint32_t n = std::max(city, runFirst + runCount - 1) + 1; n <= mdr->sec[5].count; ++n) {
        if (int st = MDB_mdr_get_city(mdr, &other, n)) return st;
        // Cities without streets have a start of 0 and fail the comparison. If this city starts at
        // 200 and the next larger start of a primary city is 260, the run is 200 to 259.
        if (other.primary && other.first_street > rec.first_street) {
            end = other.first_street;
            break;
        }
    }
    if (end <= rec.first_street) return MDB_NOT_FOUND;
    *first = rec.first_street;
    *last = std::min(end - 1, mdr->sec[20].count);
    return MDB_OK;
}

// The same rule for regions and countries: the run goes from the entry's first street to just
// before the next larger start of a primary entry. entries is the section of the entries, list the
// section of their streets, and get the matching reader.
template <typename Entry, typename Get>
int mdrsEntryStreetRun(MDB_mdr_type* mdr, std::uint32_t entry, int entries, int list, Get get, std::uint32_t* first,
                       std::uint32_t* last)
{
    Entry e;
    if (int st = get(mdr, &e, entry)) return st;
    if (e.first_street == 0) return MDB_NOT_FOUND;
    const std::uint32_t start = e.first_street;
    std::uint32_t end = mdr->sec[list].count + 1;
    for (std::uint32_t n = entry + 1; n <= mdr->sec[entries].count; ++n) {
        if (int st = get(mdr, &e, n)) return st;
        if (e.primary && e.first_street > start) {
            end = e.first_street;
            break;
        }
    }
    if (end <= start) return MDB_NOT_FOUND;
    *first = start;
    *last = std::min(end - 1, mdr->sec[list].count);
    return MDB_OK;
}

// A city's bit-packed street list: its entries point into the street run of the city's region
// (section 21) or country (section 22) entry. The entry count; fill bits of value 0 at the end
// of the last byte are dropped.
int mdrsBitListSetup(MDB_mdr_type* mdr, std::uint32_t city, MDB_mdr_search_type* ws, std::uint32_t* entries)
{
    *entries = 0;
    const std::uint32_t f5 = mdr->sec[5].flags;
    // The list can be found only with all three city fields: the start of the bits, the mark of a
    // city's first record and the place entry.
    if (!((f5 & 0x800) && (f5 & 0x10) && (f5 & 0x400)))
        return MDB_fail("MDR street search: bit-packed city lists without the city fields", mdr->sec[5].offset);
    MDB_mdr_city_type rec, other;
    if (int st = MDB_mdr_get_city(mdr, &rec, city)) return st;
    // street_bits is a byte offset within section 20, so the last city's list ends with the length
    // of the section.
    std::uint32_t end = mdr->sec[20].length;
    for (std::uint32_t n = city + 1; n <= mdr->sec[5].count; ++n) {
        if (int st = MDB_mdr_get_city(mdr, &other, n)) return st;
        if ((other.label & 0x800000) && other.primary) {
            end = other.street_bits;
            break;
        }
    }
    const bool regions = mdr->sec[28].count != 0;
    const std::uint8_t target = regions && mdr->sec[21].count ? 21 : 22;
    // The entries are offsets into the street run of the city's region or country, whose first
    // record becomes the base and whose length decides the entry width.
    std::uint32_t first = 0, last = 0;
    const int st = regions ? mdrsEntryStreetRun<MDB_mdr_region_entry_type>(mdr, rec.place_entry, 28, 21, MDB_mdr_get_region_entry,
                                                                        &first, &last)
                           : mdrsEntryStreetRun<MDB_mdr_country_entry_type>(mdr, rec.place_entry, 29, 22,
                                                                         MDB_mdr_get_country_entry, &first, &last);
    if (st == MDB_NOT_FOUND || rec.street_bits >= end) return MDB_NOT_FOUND;
    if (st) return st;
    // Just enough bits to number the run's streets: 300 streets need the bit length of 299, which
    // is 9.
    const std::uint8_t b = MDB_bit_width(last - first + 1);
    if (b == 0) return MDB_NOT_FOUND;
    // The number of whole entries in the bytes: 10 bytes hold 80 bits, which is 8 entries of 9
    // bits. The product is formed in 64 bits so it cannot wrap around.
    std::uint32_t count = static_cast<std::uint32_t>((std::uint64_t(end - rec.street_bits) * 8) / b);
    // Up to 7 fill bits can look like further entries of value 0 only when an entry has 7 bits or
    // fewer. The first entry is kept even when it is 0, because 0 is also the first street of the
    // run.
    if (b <= 7)
        while (count >= 2) {
            std::uint32_t v = 0;
            if (int s2 = MDB_mdr_get_street_bits(mdr, &v, rec.street_bits, b, count - 1)) return s2;
            if (v != 0) break;
            --count;
        }
    // mdrsRead needs these four fields to resolve the entries of list 40.
    ws->bit_list = rec.street_bits;
    ws->bit_width = b;
    ws->bit_target = target;
    ws->bit_base = first;
    *entries = count;
    return count ? MDB_OK : MDB_NOT_FOUND;
}

} // namespace

int MDB_mdr_street_first(MDB_mdr_type* mdr, const char* text, MDB_mdr_search_type* ws, std::uint32_t flags)
{
    ws->street_flags = static_cast<std::uint8_t>(flags);
    const bool placed = ws->place != 0 && ws->place != -1;
    const auto place = static_cast<std::uint32_t>(ws->place);
    std::uint8_t list = 7;
    if (placed) {
        switch (ws->place_kind) {
        case MDB_MDR_PLACE_CITY:
            // With both flags the city lists are packed in bits and handled as list 40; otherwise
            // a city has a run of records in section 20.
            list = (mdr->sec[20].flags & 0x20000) && (mdr->sec[20].flags & 0x40000) ? 40 : 20;
            break;
        case MDB_MDR_PLACE_REGION:
            // A region without a street list of its own falls back to list 7, the streets of the
            // whole index; countries do the same.
            list = (mdr->sec[28].flags & 0x2) && mdr->sec[21].count ? 21 : 7;
            break;
        case MDB_MDR_PLACE_COUNTRY:
            list = (mdr->sec[29].flags & 0x2) && mdr->sec[22].count ? 22 : 7;
            break;
        default: return MDB_BAD_DATA;
        }
    }
    if (list == 40) {
        std::uint32_t entries = 0;
        if (int st = mdrsBitListSetup(mdr, place, ws, &entries)) return st;
        mdrsReset(ws, list, entries);
        return mdrsFirst(mdr, ws, text, 0, 0, entries, (ws->flags & MDB_MDR_WRAP) != 0);
    }
    mdrsReset(ws, list, mdr->sec[list].count);
    if (ws->record_count == 0) return MDB_NOT_FOUND;
    unsigned block = 0;
    int index = 0;
    if (list == 7) {
        // Section 7 is narrowed by its block in section 17 when bits 2 to 4 of the flags name one,
        // and otherwise by the name index in section 8.
        block = (mdr->sec[7].flags >> 2) & 7;
        index = 8;
    } else {
        int st = MDB_OK;
        // This follows mdrsReset, which sets the range to the whole list; the place's run then
        // replaces it.
        if (list == 20) st = mdrsCityStreetRun(mdr, place, &ws->first, &ws->last);
        else if (list == 21)
            st = mdrsEntryStreetRun<MDB_mdr_region_entry_type>(mdr, place, 28, 21, MDB_mdr_get_region_entry, &ws->first,
                                                               &ws->last);
        else
            st = mdrsEntryStreetRun<MDB_mdr_country_entry_type>(mdr, place, 29, 22, MDB_mdr_get_country_entry,
                                                                &ws->first, &ws->last);
        if (st) return st;
        // The list's name-prefix block holds the records of every place.
        block = list == 20 ? (mdr->sec[20].flags >> 12) & 7 : (mdr->sec[list].flags >> 13) & 7;
    }
    // The record count of the whole list is passed as the end of the targets, although the range
    // covers one place only; the last argument tells mdrsNarrow to stay within that place.
    return mdrsFirst(mdr, ws, text, block, index, ws->record_count, (ws->flags & MDB_MDR_WRAP) != 0, list != 7);
}

int MDB_mdr_street_next(MDB_mdr_type* mdr, MDB_mdr_search_type* ws)
{
    return mdrsNext(mdr, ws);
}

// Collects the map streets that belong to the street found by a search, at most one per map apart
// from records with a trail flag. The result starts with the records of equal display name; those
// equal only in their search form follow unless only_equal is set. When out is full the status is
// MDB_NO_ROOM, and the entries written so far are counted.
int MDB_mdr_find_streets(MDB_mdr_type* mdr, const MDB_mdr_search_type* ws, const std::uint32_t* maps,
                         std::uint32_t map_count, bool only_equal, bool marking, MDB_mdr_cand_street_type* out,
                         std::uint32_t capacity, std::uint32_t* count)
{
    *count = 0;
    if (!ws || ws->current == 0 || ws->current < ws->first || ws->current > ws->last) return MDB_BAD_DATA;
    // The neighbours are read through a copy, so the caller can go on with its search afterwards.
    MDB_mdr_search_type probe = *ws;
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    char search[mdrsNameLen], display[mdrsNameLen], other[mdrsNameLen];
    if (int st = mdrsRead(mdr, &probe, ws->current, search, sizeof search)) return st;
    const MDB_mdr_street_type chosen = probe.street;
    if (int st = MDB_mdr_get_name(mdr, &chosen, MDB_MDR_NAME_STREET, display, sizeof display, 0x4)) return st;
    const int searchLen = MDB_mdr_bytelen(mdr, search) + 1;
    const int displayLen = MDB_mdr_bytelen(mdr, display) + 1;
    // Range A: equal search forms around the chosen record; range B inside it: equal display
    // names (or the chosen street's own label).
    auto inA = [&](std::uint32_t n) {
        if (mdrsRead(mdr, &probe, n, other, sizeof other) != MDB_OK) return false;
        return MDB_mdr_strncmp(mdr, search, other, searchLen) == 0;
    };
    auto inB = [&](std::uint32_t n) {
        if (mdrsRead(mdr, &probe, n, other, sizeof other) != MDB_OK) return false;
        // The same label in the same map is the chosen street itself, so its name need not be
        // compared.
        if (probe.street.label == chosen.label && probe.street.map == chosen.map) return true;
        if (MDB_mdr_get_name(mdr, &probe.street, MDB_MDR_NAME_STREET, other, sizeof other, 0x4) != MDB_OK) return false;
        // The display names are compared with 255 as the highest level, while the search forms
        // were compared at the primary level alone.
        return MDB_srt_strncmp(srt, display, other, displayLen, 255) == 0;
    };
    std::uint32_t a0 = ws->current, a1 = ws->current;
    while (a0 > ws->first && inA(a0 - 1)) --a0;
    while (a1 < ws->last && inA(a1 + 1)) ++a1;
    // The second range grows inside the first one, so the records outside it form one stretch
    // before and one behind it.
    std::uint32_t b0 = ws->current, b1 = ws->current;
    while (b0 > a0 && inB(b0 - 1)) --b0;
    while (b1 < a1 && inB(b1 + 1)) ++b1;

    auto add = [&](std::uint32_t n, bool equal) -> int {
        if (int st = mdrsRead(mdr, &probe, n, other, sizeof other)) return st;
        const MDB_mdr_street_type& s = probe.street;
        // Records with a trail flag are left out when marking. Otherwise they are added without
        // the tests for the map list and for duplicates, and carry the full_compare mark.
        if (s.trail_flag && marking) return MDB_OK;
        if (!s.trail_flag) {
            if (maps && map_count && !std::count(maps, maps + map_count, s.map)) return MDB_OK;
            // One entry per map is enough; entries with the full_compare mark do not take the
            // map's place.
            for (std::uint32_t i = 0; i < *count; ++i)
                if (out[i].map == s.map && !out[i].full_compare) return MDB_OK;
        }
        if (*count >= capacity) return MDB_NO_ROOM;
        MDB_mdr_cand_street_type& c = out[(*count)++];
        c.map = s.map;
        c.label = s.label & 0x3FFFFF;
        c.name_equal = equal && marking ? 1 : 0;
        c.full_compare = c.full_compare_copy = s.trail_flag;
        return MDB_OK;
    };
    // The equal names go first, so where a map has both an equal and a merely similar name, the
    // equal one gets the map's entry.
    for (std::uint32_t n = b0; n <= b1; ++n)
        if (int st = add(n, true)) return st;
    if (only_equal) return MDB_OK;
    for (std::uint32_t n = a0; n < b0; ++n)
        if (int st = add(n, false)) return st;
    for (std::uint32_t n = b1 + 1; n <= a1; ++n)
        if (int st = add(n, false)) return st;
    return MDB_OK;
}

// Lists the point types of the index from two sections, 4 and then 32, each handed over in the
// form of a map's type overview. Both lists share the caller's arrays and capacity, the second
// beginning where the first ended.
int MDB_mdr_list_poi_types(MDB_mdr_type* mdr, std::uint16_t* types, std::uint16_t capacity, std::uint16_t* count,
                           std::uint32_t* masks, const MDB_criteria_type* criteria, std::uint8_t level)
{
    *count = 0;
    MDB_overview_type s4{mdr->sec[4].offset, static_cast<std::uint16_t>(mdr->sec[4].count), mdr->sec[4].rec_size};
    if (int st = MDB_list_types(mdr->file, level, types, capacity, count, masks, nullptr, 0, nullptr, &s4, criteria, 0x7F,
                                0, true, false))
        return st;
    const std::uint16_t first = *count;
    MDB_overview_type s32{mdr->sec[32].offset, static_cast<std::uint16_t>(mdr->sec[32].count), mdr->sec[32].rec_size};
    std::uint16_t more = 0;
    // The second call gets the room that is left and, if masks are wanted, the mask array moved by
    // the same number of entries.
    const int st = MDB_list_types(mdr->file, level, types + first, static_cast<std::uint16_t>(capacity - first), &more,
                                  masks ? masks + first : nullptr, nullptr, 0, nullptr, &s32, criteria, 0xFF, 0x100,
                                  true, false);
    *count = static_cast<std::uint16_t>(first + more);
    // Finding nothing in section 32 is not a failure, as the types of section 4 are already
    // listed.
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}
