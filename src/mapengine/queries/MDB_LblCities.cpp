// MDB_LblCities.cpp - LBL place records and the map's own city search.
//
// Country record: 3 bytes (label offset, variant position in bits 22-23), a language byte when
// the LBL flag byte's bit 3 is set. Region record: 16-bit country number, then as a country
// (language byte with flag bit 2). City record: 3 bytes, a 16-bit parent word (bit 15: the city
// is given by a point, the 3 bytes then being point index and subdivision), a 16-bit language
// word with flag bit 0.

#include "mapengine/queries/MDB_LblCities.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/objects/MDB_Texts.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Srt.h"

#include <cstring>

namespace {

// Reads the city, region and country records of a map's LBL subfile, resolves them to labels and
// parents, and searches the city table by name and place. MDB_lbl_place_get decodes one numbered
// record; walking a run of variants, choosing a language and looking up labels all build on it.
// MDB_city_first sets up the workspace with a place filter and a range of 0-based city indexes and
// settles on a city; MDB_city_next goes on from there, so it must come second and on the same map.
// Both read cities through the workspace, whose name is overwritten by each city looked at.
int section(int kind)
{
    return kind == 1 ? MDB_LBL_CITIES : kind == 2 ? MDB_LBL_REGIONS : MDB_LBL_COUNTRIES;
}

// Bits 3 to 5 form one field and only the value 1 asks for wrapping, so the whole field is
// compared: mode 0x0B wraps, mode 0x1B does not.
bool wraps(const MDB_city_search_type* ws) { return (ws->mode & 0x38) == 0x08; }
bool backwardMode(const MDB_city_search_type* ws) { return (ws->mode & 3) == 2; }

// Handed to compareCity through the untyped pointer of the binary search. The failed flag carries
// a read error out, because the search itself reports only a count of matches.
struct Context_t {
    MDB_map_type* map;
    MDB_city_search_type* ws;
    const char* key;  // null: no name condition
    int length;       // sort codes compared
    bool failed = false;
};

// 0 when the city's parent passes the place filter, else the direction of the search (1
// lower, 2 higher).
int filter(const MDB_city_search_type* ws, std::uint32_t parent)
{
    // A negative country means that no place was asked for, so each city passes whatever its
    // parent is.
    if (ws->country < 0) return 0;
    const bool isCountry = parent & 0x4000;
    const std::int32_t number = static_cast<std::int32_t>(parent & 0x3FFF);
    if (!isCountry && number != 0) {
        // A count of 0xFFFF asks for the one region region_first. Otherwise the regions of a
        // country are a block of numbers: with first 5 and count 3, regions 5 to 7 pass, 4 answers
        // 2 (search higher) and 8 answers 1 (search lower).
        if (ws->region_count == 0xFFFF) return number == ws->region_first ? 0 : (number < ws->region_first ? 2 : 1);
        if (number < ws->region_first) return 2;
        return number < ws->region_first + ws->region_count ? 0 : 1;
    }
    // A city without a parent is treated as lying under country 0. When a single region is asked
    // for, a city directly under the country does not pass, even if the country is the right one.
    const std::int32_t country = isCountry ? number : 0;
    if (ws->region_count != 0xFFFF && country == ws->country) return 0;
    return ws->country > country ? 2 : 1;
}

// Reads city index i (0-based) at the first variant of its run, and its name.
int readCity(MDB_map_type* map, MDB_city_search_type* ws, std::int32_t i, MDB_lbl_place_type* city)
{
    city->number = static_cast<std::uint32_t>(i + 1);
    city->kind = 1;
    if (int st = MDB_lbl_place_get(map, city)) return st;
    // An index in the middle of a run is moved back to the run's first variant, so all indexes of
    // one run compare by the same name. The number in city may therefore be lower than i + 1.
    if (int st = MDB_lbl_place_walk(map, city, true)) return st;
    ws->name[0] = 0;
    // A label of -1 marks a city given by a point. Its reference is split into subdivision (high
    // 16 bits) and index word (low 16 bits), and the name is the label of that point.
    if (city->label == -1) {
        ws->point = MDB_point_type{};
        ws->point.subdivision = static_cast<std::uint16_t>(static_cast<std::uint32_t>(city->ref) >> 16);
        ws->point.index = static_cast<std::uint16_t>(city->ref & 0xFFFF);
        const int st = MDB_read_label(map, &ws->point, MDB_LBL_KIND_POINT, ws->name, sizeof ws->name, 0);
        return st == MDB_NOT_FOUND ? MDB_OK : st;
    }
    const int st = MDB_lbl_read_text(map, static_cast<std::uint32_t>(city->label), ws->name, sizeof ws->name, 0);
    // A missing label is no error here: the name stays empty and the search can still compare and
    // go on.
    return st == MDB_NOT_FOUND ? MDB_OK : st;
}

int compareCity(void* context, std::int32_t i)
{
    auto* c = static_cast<Context_t*>(context);
    MDB_lbl_place_type city;
    // The flag matters more than the value returned, since to callers that test only for 0 a
    // failed read would look like a plain mismatch.
    if (readCity(c->map, c->ws, i, &city) != MDB_OK) {
        c->failed = true;
        return 3;
    }
    // The name decides first and the place filter only among equal names. Without a key, or with a
    // length of 0, the filter alone steers the search.
    if (c->key && c->length > 0) {
        const signed char r = MDB_srt_strncmp(MDB_map_srt(c->map), c->key, c->ws->name, c->length, 0);
        if (r < 0) return 1;
        if (r > 0) return 2;
    }
    return filter(c->ws, city.parent);
}

int compareRegionCountry(void* context, std::int32_t i)
{
    auto* c = static_cast<std::pair<MDB_map_type*, std::int32_t>*>(context);
    MDB_lbl_place_type region;
    // Finds the block of regions of one country. The binary search relies on the region table
    // being ordered by country number.
    region.number = static_cast<std::uint32_t>(i + 1);
    region.kind = 2;
    if (MDB_lbl_place_get(c->first, &region) != MDB_OK) return 3;
    const std::int32_t country = region.ref;
    return country == c->second ? 0 : (c->second < country ? 1 : 2);
}

bool cityMatches(MDB_map_type* map, MDB_city_search_type* ws, std::int32_t i, int* status)
{
    MDB_lbl_place_type city;
    *status = readCity(map, ws, i, &city);
    // Only the place filter is tested, not the key. The workspace's name is replaced by that of
    // city i whether it matches or not.
    return *status == MDB_OK && filter(ws, city.parent) == 0;
}

// Steps from the current city to the next one that passes the filter.
int step(MDB_map_type* map, MDB_city_search_type* ws, bool backward, bool wrap)
{
    const std::int32_t first = ws->range_first, last = ws->range_last;
    const std::int32_t size = last - first + 1;
    std::int32_t at = ws->current;
    // The loop is bounded by the size of the range, so a wrapping walk ends after one full round.
    // In a range of 0 to 4, starting at 3, it tries 4, 0, 1, 2 and last 3 itself.
    for (std::int32_t n = 0; n < size; ++n) {
        at += backward ? -1 : 1;
        if (at < first || at > last) {
            if (!wrap) return MDB_NOT_FOUND;
            at = at < first ? last : first;
        }
        int st = MDB_OK;
        if (cityMatches(map, ws, at, &st)) {
            // The position moves only on success; after a failed step the workspace still stands
            // on the city it started from.
            ws->current = at;
            ws->found = static_cast<std::uint16_t>(at + 1);
            return MDB_OK;
        }
        if (st != MDB_OK) return st;
    }
    return MDB_NOT_FOUND;
}

int search(Context_t& c, std::int32_t first, std::int32_t last, std::int32_t* index)
{
    // The flag is cleared for each search, as one context serves several searches in a row. A
    // result of -1 means a read error, 0 no match.
    c.failed = false;
    const int n = MDB_bsearch(compareCity, &c, first, last, index);
    return c.failed ? -1 : n;
}

// Record number of a kind (1 city, 2 region, 3 country).
int placeOf(MDB_map_type* map, std::uint8_t kind, std::uint32_t number, MDB_lbl_place_type* out)
{
    out->kind = kind;
    out->number = number;
    return MDB_lbl_place_get(map, out);
}

} // namespace

int MDB_lbl_place_get(MDB_map_type* map, MDB_lbl_place_type* place)
{
    if (!map || !place || place->kind < 1 || place->kind > 3) return MDB_BAD_DATA;
    // The outputs are reset before anything can fail beyond the argument check, so values of an
    // earlier record do not survive a failed read. Number and kind are inputs and stay.
    place->kept = place->language = place->variant = 0;
    place->label = -1;
    place->ref = -1;
    place->parent = 0;
    const MDB_lbl_section_type& sec = map->lbl.section[section(place->kind)];
    if (place->number == 0 || sec.count <= 0 || place->number > static_cast<std::uint32_t>(sec.count)) return MDB_NOT_FOUND;
    const std::uint8_t flags = map->lbl.flags;
    // The bytes needed depend on the flags: 5 or 7 for a city, 5 or 6 for a region, 3 or 4 for a
    // country. Records are spaced by the section's own record size, which is a separate value.
    std::uint32_t need = place->kind == 1 ? 5 + ((flags & 1) ? 2 : 0)
                         : place->kind == 2 ? 5 + ((flags & 4) ? 1 : 0)
                                            : 3 + ((flags & 8) ? 1 : 0);
    std::uint8_t b[8] = {};
    // Numbers are 1-based, so record 1 lies at the section's offset. The product is formed in 64
    // bits so that it cannot overflow.
    const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (place->number - 1);
    if (int st = MDB_record_at(map->lbl.file, pos, b, need, "LBL city record")) return st;
    const auto language = [&](std::uint8_t v) {
        place->language = v & 0x3F;
        place->kept = v >> 6;
    };
    if (place->kind != 1) {
        const std::uint8_t* p = place->kind == 2 ? b + 2 : b;
        if (place->kind == 2) place->ref = MDB_le16(b) & 0x3FFF;
        const std::uint32_t v = MDB_le24(p);
        place->label = static_cast<std::int32_t>(v & 0x3FFFFF);
        place->variant = static_cast<std::uint8_t>(v >> 22);
        if (need > (place->kind == 2 ? 5u : 3u)) language(p[3]);
        return MDB_OK;
    }
    std::uint32_t parent = MDB_le16(b + 3);
    std::uint32_t word = (flags & 1) ? MDB_le16(b + 5) : 0;
    // Bits 8 to 12 of the language word extend the one-byte point index. With a first byte of 0x12
    // and a word of 0x0300 the index becomes 0x312; bit 12 would take it beyond 0xFFF and is
    // rejected.
    const std::uint32_t high = (word >> 8) & 0x1F;
    if (parent & 0x8000) {
        const std::uint32_t index = b[0] | high << 8;
        if (index > 0xFFF) return MDB_BAD_DATA;
        // Bit 13 of the word becomes bit 15 of the index word. That index word is at most 0x8FFF,
        // so a real reference can never equal the -1 that stands for none.
        place->ref = static_cast<std::int32_t>(static_cast<std::uint32_t>(MDB_le16(b + 1)) << 16 | index |
                                               ((word & 0x2000) ? 0x8000u : 0u));
        parent &= 0x7FFF;
    } else {
        // The extra index bits have a meaning only for a city given by a point; on a city with a
        // label they show bad data.
        if (high != 0) return MDB_BAD_DATA;
        place->label = static_cast<std::int32_t>(MDB_le24(b) & 0x3FFFFF);
    }
    place->parent = parent;
    if (flags & 1) {
        language(static_cast<std::uint8_t>(word & 0xFF));
        place->variant = static_cast<std::uint8_t>(word >> 14);
    }
    return MDB_OK;
}

int MDB_lbl_place_walk(MDB_map_type* map, MDB_lbl_place_type* place, bool backward)
{
    const std::int32_t count = map->lbl.section[section(place->kind)].count;
    for (std::int32_t n = 0; n < count; ++n) {
        // Walking back goes on from a middle or last variant, walking forward from a first or
        // middle one. A single record (variant 0) stays where it is.
        const bool more = backward ? (place->variant == 2 || place->variant == 3) && place->number > 1
                                   : (place->variant == 1 || place->variant == 2);
        if (!more) return MDB_OK;
        MDB_lbl_place_type next = *place;
        next.number = backward ? place->number - 1 : place->number + 1;
        const int st = MDB_lbl_place_get(map, &next);
        // A run cut off by the end of the table ends at the last record that could be read.
        if (st == MDB_NOT_FOUND) return MDB_OK;
        if (st != MDB_OK) return st;
        *place = next;
    }
    return MDB_OK;
}

int MDB_lbl_place_step(MDB_map_type* map, MDB_lbl_place_type* place, bool forward)
{
    if (!map || !place) return MDB_BAD_DATA;
    if (place->variant == 0 || place->variant == (forward ? 3 : 1)) return MDB_NOT_FOUND;
    if (!forward && place->number <= 1) return MDB_NOT_FOUND;
    MDB_lbl_place_type next = *place;
    next.number = forward ? place->number + 1 : place->number - 1;
    // The next record is read into a copy, so the caller's record is unchanged when the step
    // fails.
    if (int st = MDB_lbl_place_get(map, &next)) return st;
    *place = next;
    return MDB_OK;
}

int MDB_lbl_place_language(MDB_map_type* map, MDB_lbl_place_type* place)
{
    if (!map || !place) return MDB_BAD_DATA;
    // The search for a language must start at the first variant, because the loop below only steps
    // forward; that first variant is also the answer when no language fits.
    if (int st = MDB_lbl_place_walk(map, place, true)) return st;
    const std::uint8_t language = MDB_map_language_code();
    if (language == 0 || place->language == language) return MDB_OK;
    MDB_lbl_place_type variant = *place;
    // A run is never longer than its table.
    const std::int32_t count = map->lbl.section[section(place->kind)].count;
    for (std::int32_t n = 0; n < count; ++n) {
        const int st = MDB_lbl_place_step(map, &variant, true);
        if (st == MDB_NOT_FOUND) break;
        if (st != MDB_OK) return st;
        if (variant.language == language) {
            *place = variant;
            break;
        }
    }
    return MDB_OK;
}

int MDB_lbl_city_names(MDB_map_type* map, std::uint32_t city, std::int32_t* point, std::int32_t* city_label,
                       std::int32_t* region_label, std::int32_t* country_label)
{
    if (!map) return MDB_BAD_DATA;
    MDB_lbl_place_type c;
    if (int st = placeOf(map, 1, city, &c)) return st;
    if (point || city_label) {
        // The language choice works on a copy, as the parent below is taken from the record that
        // was asked for and not from another variant.
        MDB_lbl_place_type shown = c;
        if (int st = MDB_lbl_place_language(map, &shown)) return st;
        if (point) *point = shown.ref;
        if (city_label) *city_label = shown.label;
    }
    std::uint32_t country = 0;
    if (c.parent & 0x4000) {
        country = c.parent & 0x3FFF;
    } else if ((c.parent & 0x3FFF) != 0) {
        MDB_lbl_place_type r;
        if (int st = placeOf(map, 2, c.parent & 0x3FFF, &r)) return st;
        // The country is taken from the region before the language choice may replace the region
        // record by another variant. It is needed even when the caller wants no region label.
        country = static_cast<std::uint32_t>(r.ref);
        if (region_label) {
            if (int st = MDB_lbl_place_language(map, &r)) return st;
            *region_label = r.label;
        }
    }
    if (country != 0 && country_label) {
        MDB_lbl_place_type k;
        if (int st = placeOf(map, 3, country, &k)) return st;
        if (int st = MDB_lbl_place_language(map, &k)) return st;
        *country_label = k.label;
    }
    return MDB_OK;
}

int MDB_lbl_place_labels(MDB_map_type* map, std::uint32_t place, std::int32_t* country_label,
                         std::int32_t* region_label)
{
    if (!map || !country_label || !region_label) return MDB_BAD_DATA;
    *country_label = 0;
    *region_label = 0;
    std::uint32_t number = place & 0x3FFF;
    if (!(place & 0x4000)) {
        if (number == 0) return MDB_OK;
        MDB_lbl_place_type r;
        // On a failed region read the country label stays 0, and only the region label becomes -1.
        // Labels are those of the numbered records themselves, without a choice of language.
        if (int st = placeOf(map, 2, number, &r)) {
            *region_label = -1;
            return st;
        }
        *region_label = r.label;
        number = static_cast<std::uint32_t>(r.ref);
    }
    if (number == 0) return MDB_OK;
    MDB_lbl_place_type k;
    if (int st = placeOf(map, 3, number, &k)) {
        *country_label = -1;
        return st;
    }
    *country_label = k.label;
    return MDB_OK;
}

int MDB_map_city_region(MDB_map_type* map, std::uint32_t city, std::uint16_t* region, std::uint16_t* country)
{
    if (!map || !region || !country) return MDB_BAD_DATA;
    *region = *country = 0;
    MDB_lbl_place_type c;
    if (int st = placeOf(map, 1, city, &c)) return st;
    if (c.parent & 0x4000) {
        *country = static_cast<std::uint16_t>(c.parent & 0x3FFF);
        return MDB_OK;
    }
    *region = static_cast<std::uint16_t>(c.parent & 0x3FFF);
    // Both outputs are already 0, so a city without a parent reports region 0 and country 0 as a
    // success.
    if (*region == 0) return MDB_OK;
    MDB_lbl_place_type r;
    if (int st = placeOf(map, 2, *region, &r)) return st;
    *country = static_cast<std::uint16_t>(r.ref);
    return MDB_OK;
}

int MDB_point_addr_refs(MDB_map_type* map, MDB_point_addr_refs_type* refs, bool extended)
{
    if (!map || !refs) return MDB_BAD_DATA;
    refs->point = -1;
    refs->city_label = -1;
    refs->region_label = refs->country_label = 0;
    MDB_lbl_place_type c;
    if (int st = placeOf(map, 1, refs->city, &c)) return st;
    if (extended) {
        if (int st = MDB_lbl_city_names(map, refs->city, &refs->point, &refs->city_label, &refs->region_label,
                                        &refs->country_label))
            return st;
    } else {
        refs->point = c.ref;
        refs->city_label = c.label;
        if (int st = MDB_lbl_place_labels(map, c.parent, &refs->country_label, &refs->region_label)) return st;
    }
    // The work is done when the city has a label of its own, or when there is no point to take one
    // from.
    if (refs->city_label != -1 || refs->point == -1) return MDB_OK;
    // A city given by its point: the point's label, or that of its properties record.
    MDB_point_type p;
    p.subdivision = static_cast<std::uint16_t>(static_cast<std::uint32_t>(refs->point) >> 16);
    p.index = static_cast<std::uint16_t>(refs->point & 0xFFFF);
    if (int st = MDB_point_get(map, &p, nullptr)) return st;
    if (p.label == -1) {
        // With a null text the call only resolves the label offset into p. A label that is not
        // found is accepted, and the offset is passed on as it then stands.
        const int st = MDB_read_label(map, &p, MDB_LBL_KIND_POINT, nullptr, 0, 0);
        if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    }
    refs->city_label = p.label;
    return MDB_OK;
}

int MDB_lowest_bit(std::uint32_t word)
{
    static constexpr std::uint8_t kPosition[64] = {
        0, 1, 2, 53, 3, 7, 54, 27, 4, 38, 41, 8, 34, 55, 48, 28, 62, 5, 39, 46, 44, 42, 22, 9, 24, 35, 59, 56, 49, 18, 29, 11,
        63, 52, 6, 26, 37, 40, 33, 47, 61, 45, 43, 21, 23, 58, 17, 10, 51, 25, 36, 32, 60, 20, 57, 16, 50, 31, 19, 15, 30, 14, 13, 12};
    // The isolated lowest bit times a de Bruijn sequence: its top 6 bits differ for every bit.
    const std::uint64_t bit = word & (0u - word);
    // For word 12 the isolated bit is 4, the top 6 bits of the product are 2 and the table gives
    // 2. For word 0 the product is 0 and the first entry gives 0.
    return kPosition[(bit * 0x022FDD63CC95386DULL) >> 58];
}

int MDB_city_first(MDB_map_type* map, const char* key, bool sorted_table, std::int32_t country, std::int32_t region,
                   MDB_city_search_type* ws, int* match_count)
{
    if (!map || !ws) return MDB_BAD_DATA;
    if (match_count) *match_count = 0;
    const std::int32_t cities = map->lbl.section[MDB_LBL_CITIES].count;
    // A search that requires a sorted table is refused when bit 1 of the LBL flags is clear.
    if (cities <= 0 || (sorted_table && !(map->lbl.flags & 2))) return MDB_NOT_FOUND;
    // The key's work buffer holds 150 bytes and a terminator: longer keys are cut.
    const std::size_t length = key ? strnlen(key, sizeof ws->key - 1) : 0;
    std::memcpy(ws->key, key ? key : "", length);
    ws->key[length] = 0;
    const MDB_srt_type* srt = MDB_map_srt(map);
    ws->key_sort_length = MDB_lbl_bytelen(srt, ws->key);

    ws->country = -1;
    ws->region_first = 0;
    ws->region_count = 0;
    // A region takes precedence over a country given with it; the country is then read from the
    // region's record.
    if (region > 0) {
        MDB_lbl_place_type r;
        r.number = static_cast<std::uint32_t>(region);
        r.kind = 2;
        if (int st = MDB_lbl_place_get(map, &r)) return st;
        ws->region_first = static_cast<std::uint16_t>(region);
        ws->region_count = 0xFFFF;
        ws->country = r.ref;
    } else if (country >= 0) {
        std::pair<MDB_map_type*, std::int32_t> c{map, country};
        std::int32_t first = 0;
        const std::int32_t regions = map->lbl.section[MDB_LBL_REGIONS].count;
        const int n = regions > 0 ? MDB_bsearch(compareRegionCountry, &c, 0, regions - 1, &first) : 0;
        ws->country = country;
        // The search gives a 0-based index while parents hold 1-based region numbers. For a
        // country without regions the count is 0, and only cities directly under the country pass.
        ws->region_first = static_cast<std::uint16_t>(first + 1);
        ws->region_count = static_cast<std::uint16_t>(n);
    }

    const unsigned mode = ws->mode & 3;
    ws->range_first = 0;
    ws->range_last = cities - 1;
    Context_t c{map, ws, length ? ws->key : nullptr, ws->key_sort_length};
    if (ws->key_sort_length > 1 && mode != 0) {
        // This first pass narrows the range to cities that share the key's beginning: all sort
        // codes in mode 3, one fewer in modes 1 and 2. With 4 codes, mode 1 compares 3. Later
        // steps stay within this range.
        c.length = mode == 3 ? ws->key_sort_length : ws->key_sort_length - 1;
        std::int32_t at = 0;
        const int n = search(c, 0, cities - 1, &at);
        if (n < 0) return MDB_BAD_DATA;
        if (n == 0) return MDB_NOT_FOUND;
        ws->range_first = at;
        ws->range_last = at + n - 1;
    }
    // The full-key search leaves out a trailing byte 1 of the key.
    if (length && static_cast<unsigned char>(ws->key[length - 1]) == 1) {
        ws->key[length - 1] = 0;
        ws->key_sort_length = MDB_lbl_bytelen(srt, ws->key);
    }
    // The key can be empty after the cut; the name condition is then dropped instead of being
    // compared with an empty text.
    c.key = ws->key[0] ? ws->key : nullptr;
    c.length = ws->key_sort_length;
    std::int32_t at = 0;
    int n = search(c, ws->range_first, ws->range_last, &at);
    if (n < 0) return MDB_BAD_DATA;
    ws->matches = static_cast<std::uint16_t>(n);
    if (mode == 1) at += n;
    else if (mode == 2) at -= 1;
    // A position outside the range goes to the opposite end when wrapping and is otherwise held at
    // the nearer end. In a range of 10 to 20, position 21 becomes 10 or 20.
    if (at < ws->range_first) at = wraps(ws) ? ws->range_last : ws->range_first;
    if (at > ws->range_last) at = wraps(ws) ? ws->range_first : ws->range_last;
    ws->current = at;
    int st = MDB_OK;
    bool otherWay = false;
    const bool matchesNow = compareCity(&c, at) == 0;
    if (c.failed) return MDB_BAD_DATA;
    if (!matchesNow) {
        st = step(map, ws, backwardMode(ws), wraps(ws));
        // Without wrapping, a walk that reaches the end of the range is tried once more from the
        // same position in the other direction. A city found that way is not moved to the end of
        // its run below.
        if (st == MDB_NOT_FOUND && !wraps(ws)) {
            ws->current = at;
            otherWay = true;
            st = step(map, ws, !backwardMode(ws), false);
        }
        if (st != MDB_OK) return st;
    }
    // The end of a run of equal names.
    const bool runEnd = (mode != 2 && (ws->mode & 4)) || (mode == 2 && !(ws->mode & 4));
    if (!otherWay && runEnd && ws->name[0]) {
        char name[sizeof ws->name];
        // The name must be copied first: each probe of the next search overwrites the workspace's
        // name, which would otherwise be compared with itself.
        std::memcpy(name, ws->name, sizeof name);
        Context_t byName{map, ws, name, ws->key_sort_length};
        std::int32_t first = 0;
        n = search(byName, ws->range_first, ws->range_last, &first);
        if (n < 0) return MDB_BAD_DATA;
        if (n > 0) {
            ws->matches = static_cast<std::uint16_t>(n);
            // With 3 matches from index 12 on, bit 2 selects 14, the last of the run; a clear bit
            // selects 12, the first.
            ws->current = (ws->mode & 4) ? first + n - 1 : first;
            int rs = MDB_OK;
            if (!cityMatches(map, ws, ws->current, &rs)) {
                if (rs != MDB_OK) return rs;
                if (int s2 = step(map, ws, !backwardMode(ws), false)) return s2;
            }
        }
    }
    ws->found = static_cast<std::uint16_t>(ws->current + 1);
    // The workspace's name is that of the found city.
    MDB_lbl_place_type city;
    // Probing may have left another city's name in the workspace, so the chosen city is read once
    // more.
    if (int rs = readCity(map, ws, ws->current, &city)) return rs;
    if (match_count) *match_count = ws->matches;
    return MDB_OK;
}

int MDB_city_next(MDB_map_type* map, MDB_city_search_type* ws)
{
    // The current index is -1 until MDB_city_first has set it, so calling this on a fresh
    // workspace is refused.
    if (!map || !ws || ws->current < 0) return MDB_BAD_DATA;
    return step(map, ws, backwardMode(ws), wraps(ws));
}
