// The trimmer's place passes: cities, regions and countries, and the cross lists between them.
#include "mdr/MDR_Trimmer.h"

#include "mapengine/queries/MDB_MdrSearch.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace mdr {

namespace {
constexpr const char* kScModule = "mdr_trim_sc";

// A city record held back without its streets start, because whether that start is written or
// zeroed is known only when the next place begins.
struct PendingCity_t {
    std::vector<std::uint8_t> bytes;  // map, place reference, label
    std::uint32_t start = 0;
};

// The decoded names of a place, compared to find where a new place begins.
struct PlaceNames_t {
    // All three must agree for two records to be one place, so equal city names in different
    // regions stay apart.
    std::uint32_t name = 0, region = 0, country = 0;
    bool operator==(const PlaceNames_t& o) const { return name == o.name && region == o.region && country == o.country; }
};
} // namespace

std::uint32_t Trimmer_t::NewCityNumber(std::uint32_t oldNumber) const
{
    auto it = cityNumbers_.find(oldNumber);
    Verify(it != cityNumbers_.end(), kScModule, __LINE__);
    return it->second;
}

// Numbers the kept cities from 1 in their old order and writes them a place at a time. On the way
// it fills cityNumbers_, the cities by region and by country, and the street boundaries. The
// region and country passes read those lists, so it must come before them, and after WriteMapList,
// which supplies the map numbers.
std::uint32_t Trimmer_t::WriteCities(std::uint32_t position)
{
    const std::uint32_t f5 = source_.Flags(5);
    Verify((f5 & 0x8) != 0, kScModule, __LINE__);
    // The trimmed record holds map, place reference, label and the streets start: the name,
    // the second place field, the place entry, the bit list and the trailer are not written.
    std::uint32_t flags = (header_.Flags(5) & ~0x1CECu) | 0x10;
    const std::vector<std::uint32_t> kept = CollectPerMapList(3, 0);
    const std::vector<std::uint32_t> kept20 = CollectPerMapList(5, 0);
    const unsigned refBytes = (f5 & 3) + 1;
    // Sized by the number of kept streets, since a start is written as a position among those and
    // not as an old street number.
    const unsigned startBytes = (f5 & 0x100) ? EngineWidth(kept20.size(), kScModule, __LINE__) : 0;
    header_.SetFlags(5, flags);
    // With a one-byte map number, a two-byte reference, the three-byte label and a two-byte start,
    // the record takes 8 bytes.
    header_.SetRecSize(5, static_cast<std::uint16_t>(newMapWidth_ + refBytes + 3 + startBytes));
    cityNumbers_.clear();
    boundaries_.clear();
    std::vector<PendingCity_t> pending;
    std::vector<PrefixEntry_t> prefixes;
    std::string lastPrefix;
    // Values meant to match no real names, so that the first city opens a place.
    PlaceNames_t previous{~0u, ~0u, ~0u};
    std::size_t cursor = 0;
    std::uint32_t written = 0;
    std::vector<std::uint8_t> rec;
    auto flush = [&](bool zero) {
        for (PendingCity_t& p : pending) {
            rec = p.bytes;
            PutUint(rec, zero ? 0 : p.start, startBytes);
            written += static_cast<std::uint32_t>(rec.size());
            WriteRecord(rec, position);
        }
        pending.clear();
    };
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const std::uint32_t x = kept[i], n = static_cast<std::uint32_t>(i + 1);
        MDB_mdr_city_type city;
        if (MDB_mdr_get_city(&ctx_, &city, x) != MDB_OK) throw Exception_t(kScModule, __LINE__);
        // Old street numbers are stored here, one for each kept city.
        if (source_.Length(20)) boundaries_.push_back(city.first_street);
        cityNumbers_[x] = n;
        PlaceNames_t names;
        if (MDB_mdr_decode_place_ref(&ctx_, city.map, x, &names.name, &names.region, &names.country, true) != MDB_OK)
            throw Exception_t(kScModule, __LINE__);
        if (!multiByte_) {
            const std::string name = Name(&city, MDB_MDR_NAME_CITY, 0, false, kScModule, __LINE__);
            // An entry is made only where the first two characters change, so it points to the
            // first city that has them.
            if (prefixes.empty() || !SamePrefix(name, lastPrefix, 2)) {
                prefixes.push_back(MakePrefix(name, 2, n));
                lastPrefix = name;
            }
        }
        const std::uint32_t start = (f5 & 0x100) ? PositionFrom(kept20, &cursor, city.first_street) : 0;
        // Clears the source's name flag along with the bit below it. The flag is worked out
        // afresh, as the record that carried it may have been dropped.
        std::uint32_t label = city.label & 0x3FFFFF;
        if (!(names == previous)) {
            // Only the first record of a place enters these lists, so a city spread over several
            // maps is listed once, by its lowest new number.
            if (!noCountries_) citiesByCountry_[names.country].push_back(n);
            if (!noRegions_) citiesByRegion_[{names.country, names.region}].push_back(n);
            label |= 0x800000;
            // The previous place's records start where this one does: they have no streets of
            // their own. (A start of 0 is no street at all, and shares nothing.)
            const bool shared = start != 0 && !pending.empty() && pending.front().start == start;
            // Only the first held record was compared, but the flush zeroes them all, so the
            // others must have the same start.
            if (shared)
                for (const PendingCity_t& p : pending) Verify(p.start == start, kScModule, __LINE__);
            // If the held records start at 5 and this place does too, they are written with 0; if
            // this one starts at 7, they keep their 5.
            flush(shared);
            previous = names;
        }
        PendingCity_t p;
        PutUint(p.bytes, NewMapNumber(city.map), newMapWidth_);
        // The index flag takes the top bit of the reference: 0x8000 when that is two bytes wide.
        const std::uint32_t top = (f5 & 0x200) && city.index_flag ? 1u << (8 * refBytes - 1) : 0;
        PutUint(p.bytes, city.city_index | top, refBytes);
        PutUint(p.bytes, label, 3);
        p.start = start;
        pending.push_back(std::move(p));
        if (i % 256 == 0) ReportProgress(position);
    }
    // No place follows the last one, so its records keep their starts.
    flush(false);
    AddPrefixGroup(5, 5, static_cast<std::uint32_t>(kept.size()), 2, std::move(prefixes));
    return written;
}

int Trimmer_t::SelectRegions() { return SelectPlaces(true); }

int Trimmer_t::SelectCountries() { return SelectPlaces(false); }

// The references of the kept maps (section 23 or 24), and the entries (28 or 29) that have one
// of them; the entries' starts of their streets become the boundaries of the street pass.
int Trimmer_t::SelectPlaces(bool regions)
{
    const int refSec = regions ? 23 : 24, entrySec = regions ? 28 : 29;
    std::vector<std::uint32_t>& refs = regions ? k23_ : k24_;
    std::vector<std::uint32_t>& entries = regions ? k28_ : k29_;
    refs.clear();
    entries.clear();
    // One list serves several passes: WriteCities, SelectRegions and SelectCountries each start it
    // anew, so it must be used before the next of them runs.
    boundaries_.clear();
    for (std::uint32_t n = 1; n <= ctx_.sec[refSec].count; ++n) {
        MDB_mdr_place_rec_type r;
        // A failed read hands the library's status back at once, leaving the lists only partly
        // filled.
        if (int st = regions ? MDB_mdr_get_region_ref(&ctx_, &r, n) : MDB_mdr_get_country_ref(&ctx_, &r, n)) return st;
        // Added in rising order, which the bisection below and the one in FirstPlaceRef need.
        if (renumber_.count(r.map)) refs.push_back(n);
    }
    auto entry = [&](std::uint32_t n, MDB_mdr_area_entry_type* e) {
        return regions ? MDB_mdr_get_region_entry(&ctx_, e, n) : MDB_mdr_get_country_entry(&ctx_, e, n);
    };
    for (std::uint32_t a = 1; a <= ctx_.sec[entrySec].count; ++a) {
        MDB_mdr_area_entry_type e, next;
        if (int st = entry(a, &e)) return st;
        // An entry owns the references from its own first one up to the next entry's; the last
        // entry runs to the end of the section. With 10 references and entries that begin at 1, 4
        // and 8, the second owns 4 to 7 and the third 8 to 10.
        std::uint32_t g = ctx_.sec[refSec].count + 1;
        if (a < ctx_.sec[entrySec].count) {
            if (int st = entry(a + 1, &next)) return st;
            g = next.ref;
        }
        auto it = std::lower_bound(refs.begin(), refs.end(), e.ref);
        // With references 2 and 9 kept in that example, the first and third entries stay. The
        // second goes, since the first kept reference from 4 on is 9, which is not below 8.
        if (it != refs.end() && *it < g) {
            entries.push_back(a);
            boundaries_.push_back(e.first_street);
        }
    }
    return MDB_OK;
}

std::pair<std::uint32_t, std::uint32_t> Trimmer_t::WriteRegions(std::uint32_t position)
{
    std::uint32_t refs = 0, entries = 0;
    // Has to run before the country pass, which takes from it the regions listed under each
    // country. SelectRegions must have filled k23_ and k28_ by now.
    if (!noRegions_ && source_.Length(23)) PlacePass(position, true, &refs, &entries);
    return {refs, entries};
}

std::pair<std::uint32_t, std::uint32_t> Trimmer_t::WriteCountries(std::uint32_t position)
{
    std::uint32_t refs = 0, entries = 0;
    if (!noCountries_ && source_.Length(29)) PlacePass(position, false, &refs, &entries);
    return {refs, entries};
}

// The widths of a place entry's fields, and which of them it has.
struct Trimmer_t::PlaceWidths_t {
    unsigned first = 0, streets = 0, cities = 0, regions = 0, prefix = 0;
    // The streets width is computed even when the field is absent, so this flag, not the width,
    // decides whether it is written.
    bool withStreets = false, withRegions = false;
};

// A place entry as written: its first reference, streets, cities, regions and prefix start.
struct Trimmer_t::PlaceEntry_t {
    // Streets, cities, regions and prefix count from 1, and 0 says that the place has none.
    std::uint32_t first = 0, streets = 0, cities = 0, regions = 0, prefix = 0;
};

// What the entry pass carries from one entry to the next.
struct Trimmer_t::PlaceEntryState_t {
    std::size_t streetCursor = 0, countCursor = 0;
    bool pendingCounted = false;  // the pending entry's prefix position took a count
    // The next free positions in the cross lists, counted from 1. The first of them serves the
    // cities of regions and of countries alike, as each pass has its own state.
    std::uint32_t running27 = 1, running26 = 1, lastStreets = 0;
};

namespace {
int PlaceRef(MDB_mdr_type* ctx, bool regions, MDB_mdr_place_rec_type* out, std::uint32_t n)
{
    return regions ? MDB_mdr_get_region_ref(ctx, out, n) : MDB_mdr_get_country_ref(ctx, out, n);
}

int PlaceEntry(MDB_mdr_type* ctx, bool regions, MDB_mdr_area_entry_type* out, std::uint32_t n)
{
    return regions ? MDB_mdr_get_region_entry(ctx, out, n) : MDB_mdr_get_country_entry(ctx, out, n);
}

// The city, region and country names of a place reference.
int DecodePlace(MDB_mdr_type* ctx, bool regions, const MDB_mdr_place_rec_type& r, std::uint32_t* city,
                std::uint32_t* region, std::uint32_t* country)
{
    return MDB_mdr_decode_place_ref(ctx, r.map, regions ? r.index : (r.index | 0x4000u), city, region, country, false);
}
} // namespace

// Sections 23 and 28 (regions) or 24 and 29 (countries), one after the other.
void Trimmer_t::PlacePass(std::uint32_t position, bool regions, std::uint32_t* refLength, std::uint32_t* entryLength)
{
    *refLength += WritePlaceRefs(position, regions);
    const std::vector<std::uint32_t> keptStreets = CollectPerMapList(regions ? 6 : 7, 0);
    // Also sets the entries' flags and record size in the header, so the fields written below must
    // follow these widths exactly.
    const PlaceWidths_t w = PlaceEntryWidths(regions, keptStreets);
    std::vector<std::uint8_t> rec;
    auto writeEntry = [&](const PlaceEntry_t& e) {
        PutUint(rec, e.first, w.first);
        if (w.withStreets) PutUint(rec, e.streets, w.streets);
        PutUint(rec, e.cities, w.cities);
        if (w.withRegions) PutUint(rec, e.regions, w.regions);
        PutUint(rec, e.prefix, w.prefix);
        *entryLength += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
    };
    const std::vector<std::uint32_t>& keptEntries = regions ? k28_ : k29_;
    PlaceEntryState_t state;
    // One entry is held back, because only the next entry's start shows whether it has streets of
    // its own.
    std::optional<PlaceEntry_t> pending;
    for (std::size_t m = 0; m < keptEntries.size(); ++m) {
        MDB_mdr_area_entry_type e;
        if (PlaceEntry(&ctx_, regions, &e, keptEntries[m]) != MDB_OK) throw Exception_t(kScModule, __LINE__);
        PlaceEntry_t n = FirstPlaceRef(regions, keptEntries[m], e);
        // Without a streets field this stays at its initial 0 for the whole pass, and so the
        // prefix start is 0 too.
        n.streets = w.withStreets ? PositionFrom(keptStreets, &state.streetCursor, e.first_street) : state.lastStreets;
        state.lastStreets = n.streets;
        if (pending) {
            // Two places that start at one street: the first has none of its own.
            if (n.streets != 0 && pending->streets == n.streets) {
                // Two entries that both start at street 12 are written as 0 and 12.
                pending->streets = 0;
                pending->prefix = 0;
                if (state.pendingCounted) {
                    Verify(state.countCursor > 0, kScModule, __LINE__);
                    // Gives back the count that the emptied entry took, so the entry after it gets
                    // the same prefix start. This has to happen before PlacePrefixStart is called
                    // for the new entry.
                    --state.countCursor;
                }
            }
            writeEntry(*pending);
            pending.reset();
        }
        CountPlaceLists(regions, m, e, n, state, w.withRegions);
        PlacePrefixStart(m, n, state);
        pending = n;
    }
    // The last entry has no successor to share a start with, so it goes out as it is.
    if (pending) writeEntry(*pending);
}

// The references: each with its new map number; the name flag where the place changes.
std::uint32_t Trimmer_t::WritePlaceRefs(std::uint32_t position, bool regions)
{
    const int refSec = regions ? 23 : 24;
    const std::uint32_t size = source_.RecSize(refSec);
    // The map number leads the record and is the one part that changes width, so there must be
    // something after it.
    Verify(size > oldMapWidth_, kScModule, __LINE__);
    // A record of 9 bytes whose map number shrinks from 2 bytes to 1 becomes 8 bytes long.
    header_.SetRecSize(refSec, static_cast<std::uint16_t>(size + newMapWidth_ - oldMapWidth_));
    std::vector<std::uint8_t> src(size), rec;
    std::uint32_t prevName = 0, prevCountry = 0, written = 0;
    bool first = true;
    // Where the three-byte value that holds the name flag begins in the source record: after the
    // map number and 4 more bytes for a region, or 2 for a country.
    const unsigned valueAt = oldMapWidth_ + (regions ? 4 : 2);
    for (std::uint32_t x : regions ? k23_ : k24_) {
        ReadAt(std::int64_t(source_.Offset(refSec)) + std::int64_t(x - 1) * size, src.data(), size);
        MDB_mdr_place_rec_type r;
        if (PlaceRef(&ctx_, regions, &r, x) != MDB_OK) throw Exception_t(kScModule, __LINE__);
        std::uint32_t city = 0, region = 0, country = 0;
        if (DecodePlace(&ctx_, regions, r, &city, &region, &country) != MDB_OK) throw Exception_t(kScModule, __LINE__);
        const std::uint32_t name = regions ? region : country;
        Verify(valueAt + 3 <= size, kScModule, __LINE__);
        std::uint32_t value = GetUint(src.data() + valueAt, 3) & 0x3FFFFF;
        // For regions the country is compared as well, as two countries may have a region of the
        // same name. The first kept record gets the flag whatever its name.
        if (first || name != prevName || (regions && country != prevCountry)) value |= 0x800000;
        first = false;
        prevName = name;
        prevCountry = country;
        PutUint(rec, NewMapNumber(r.map), newMapWidth_);
        rec.insert(rec.end(), src.begin() + oldMapWidth_, src.end());
        // Overwrites the copied value at its shifted place, low byte first: with map widths of 2
        // and then 1, a value at byte 6 moves to byte 5. The index is right only if rec was empty
        // before this record.
        for (unsigned i = 0; i < 3; ++i) rec[newMapWidth_ + valueAt - oldMapWidth_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
    }
    return written;
}

// The entries' field widths, set in the new header with the entries' flags and record size.
Trimmer_t::PlaceWidths_t Trimmer_t::PlaceEntryWidths(bool regions, const std::vector<std::uint32_t>& keptStreets)
{
    const int entrySec = regions ? 28 : 29;
    // No city number stands in two of these lists, so the largest is no smaller than their total
    // length. As long as each place has one entry, a width that holds it also holds any start in
    // the cross list.
    std::uint32_t largestCity = 0, largestRegion = 0;
    for (const auto& [key, list] : citiesByCountry_)
        if (!regions)
            for (std::uint32_t v : list) largestCity = std::max(largestCity, v);
    for (const auto& [key, list] : citiesByRegion_)
        if (regions)
            for (std::uint32_t v : list) largestCity = std::max(largestCity, v);
    for (const auto& [key, list] : regionsByCountry_)
        for (std::uint32_t v : list) largestRegion = std::max(largestRegion, v);
    // The highest prefix start there can be is 1 plus all counts but the last: counts of 3, 2 and
    // 4 give 6.
    std::uint64_t bound = 1;
    for (std::size_t i = 0; i + 1 < prefixCounts_.size(); ++i) bound += prefixCounts_[i];
    PlaceWidths_t w;
    w.first = EngineWidth((regions ? k23_ : k24_).size(), kScModule, __LINE__);
    w.streets = EngineWidth(keptStreets.size(), kScModule, __LINE__);
    w.cities = EngineWidth(largestCity, kScModule, __LINE__);
    w.withRegions = !regions && !noRegions_;
    w.regions = w.withRegions ? EngineWidth(largestRegion, kScModule, __LINE__) : 0;
    // With no counts the field vanishes from the entry, and its width of 0 in the flags says so.
    w.prefix = prefixCounts_.empty() ? 0 : EngineWidth(bound, kScModule, __LINE__);
    Verify(w.prefix <= 3, kScModule, __LINE__);  // a two-bit field of the flags
    std::uint32_t flags = header_.Flags(entrySec);
    w.withStreets = (flags & 0x2) != 0;
    if (regions) {
        // The prefix width sits in bits 3 and 4 for regions but in bits 4 and 5 for countries,
        // whose bit 3 tells of the regions field. A width of 2 is thus 0x10 in one and 0x20 in the
        // other.
        flags = (flags & ~0x1Cu) | w.prefix << 3 | 0x4;
    } else {
        flags = (flags & ~0x3Cu) | w.prefix << 4 | 0x4 | (w.withRegions ? 0x8 : 0);
    }
    // The name is not written: the entries take it from their first reference.
    flags &= ~0x1u;
    header_.SetFlags(entrySec, flags);
    // Must add up the same fields as writeEntry in PlacePass puts out. The regions width is
    // already 0 when that field is absent.
    header_.SetRecSize(entrySec, static_cast<std::uint16_t>(w.first + (w.withStreets ? w.streets : 0) + w.cities +
                                                            w.regions + w.prefix));
    return w;
}

// The new position of entry a's first reference: the first kept one before the next entry's.
Trimmer_t::PlaceEntry_t Trimmer_t::FirstPlaceRef(bool regions, std::uint32_t a, const MDB_mdr_area_entry_type& e)
{
    const int refSec = regions ? 23 : 24, entrySec = regions ? 28 : 29;
    const std::vector<std::uint32_t>& keptRefs = regions ? k23_ : k24_;
    // The same range as in SelectPlaces, so a selected entry is sure to have a kept reference in
    // it; finding none means that the two lists disagree.
    std::uint32_t g = ctx_.sec[refSec].count + 1;
    if (static_cast<int>(a) < static_cast<int>(ctx_.sec[entrySec].count)) {
        MDB_mdr_area_entry_type next;
        if (PlaceEntry(&ctx_, regions, &next, a + 1) != MDB_OK) throw Exception_t(kScModule, __LINE__);
        g = next.ref;
    }
    auto it = std::lower_bound(keptRefs.begin(), keptRefs.end(), e.ref);
    if (it == keptRefs.end() || *it >= g) throw Exception_t(kScModule, __LINE__);
    PlaceEntry_t n;
    // The position among the kept references, from 1: with 2 and 9 kept, an entry that began at 8
    // now begins at 2.
    n.first = static_cast<std::uint32_t>(it - keptRefs.begin() + 1);
    return n;
}

// Where the place's cities (and a country's regions) begin in the cross lists; the order of
// the places for those lists.
void Trimmer_t::CountPlaceLists(bool regions, std::size_t m, const MDB_mdr_area_entry_type& e, PlaceEntry_t& n,
                                PlaceEntryState_t& state, bool withRegions)
{
    std::uint32_t city = 0, region = 0, country = 0;
    MDB_mdr_place_rec_type r;
    Verify(PlaceRef(&ctx_, regions, &r, e.ref) == MDB_OK, kScModule, __LINE__);
    Verify(DecodePlace(&ctx_, regions, r, &city, &region, &country) == MDB_OK, kScModule, __LINE__);
    if (regions) {
        // Must be formed as in WriteCities, country first and then region, or the place's cities
        // are not found.
        const PlaceKey_t key{country, e.name};
        auto c = citiesByRegion_.find(key);
        // A place without cities keeps 0 and takes no room: lists of 3, 0 and 2 cities get the
        // starts 1, 0 and 4.
        if (c != citiesByRegion_.end() && !c->second.empty()) {
            n.cities = state.running27;
            state.running27 += static_cast<std::uint32_t>(c->second.size());
        }
        // WriteCrossList joins the lists in this order, and the starts given out above hold only
        // if it does.
        regionOrder_.push_back(key);
        // The region's new number, which is its place among the written entries. The country pass
        // turns these lists into starts for section 26.
        if (!noCountries_) regionsByCountry_[country].push_back(static_cast<std::uint32_t>(m + 1));
        return;
    }
    auto c = citiesByCountry_.find(e.name);
    if (c != citiesByCountry_.end() && !c->second.empty()) {
        n.cities = state.running27;
        state.running27 += static_cast<std::uint32_t>(c->second.size());
    }
    if (withRegions) {
        auto rg = regionsByCountry_.find(e.name);
        if (rg != regionsByCountry_.end() && !rg->second.empty()) {
            n.regions = state.running26;
            state.running26 += static_cast<std::uint32_t>(rg->second.size());
        }
    }
    countryOrder_.push_back(e.name);
}

// Where the place's street prefixes begin in its group of the prefix index.
void Trimmer_t::PlacePrefixStart(std::size_t m, PlaceEntry_t& n, PlaceEntryState_t& state)
{
    // Speaks of the entry now being placed, which is the one PlacePass holds back next.
    state.pendingCounted = false;
    if (n.streets == 0 || multiByte_ || prefixCounts_.empty()) {
        n.prefix = 0;
    } else if (m == 0) {
        n.prefix = 1;
    } else {
        Verify(state.countCursor < prefixCounts_.size(), kScModule, __LINE__);
        // Adds the counts up to and including the cursor's to a first position of 1. With counts
        // of 3, 2 and 4, the first entry starts at 1, the next at 4 and the one after at 6.
        n.prefix = std::accumulate(prefixCounts_.begin(),
                                   prefixCounts_.begin() + static_cast<std::ptrdiff_t>(state.countCursor) + 1, 1u);
        ++state.countCursor;
        state.pendingCounted = true;
    }
}

// Joins the lists gathered earlier into one section, place by place. The orders are recorded while
// the region and country entries are written, so those passes must be finished first.
std::uint32_t Trimmer_t::WriteCrossList(std::uint32_t position, int section)
{
    Verify(section >= 25 && section <= 27, kScModule, __LINE__);
    std::vector<std::uint32_t> values;
    if (section == 27) {
        if (noRegions_) return 0;
        for (const PlaceKey_t& k : regionOrder_) {
            auto it = citiesByRegion_.find(k);
            // A place without a list adds nothing here, which fits the 0 its entry holds.
            if (it != citiesByRegion_.end()) values.insert(values.end(), it->second.begin(), it->second.end());
        }
    } else {
        if (noCountries_ || (section == 26 && noRegions_)) return 0;
        const auto& lists = section == 25 ? citiesByCountry_ : regionsByCountry_;
        for (std::uint32_t k : countryOrder_) {
            auto it = lists.find(k);
            if (it != lists.end()) values.insert(values.end(), it->second.begin(), it->second.end());
        }
    }
    std::uint32_t largest = 0;
    for (std::uint32_t v : values) largest = std::max(largest, v);
    // The width comes from the largest number in the list, not from the list's length.
    const unsigned w = EngineWidth(largest, kScModule, __LINE__);
    header_.SetRecSize(section, static_cast<std::uint16_t>(w));
    const int entrySec = section == 27 ? 28 : 29;
    // Section 26 is marked by 0x8 in the flags of 29, section 25 by 0x4 there, and section 27 by
    // 0x4 in those of 28.
    const std::uint32_t bit = section == 26 ? 0x8 : 0x4;
    // The entries always hold the field; the bit says the list is there.
    if (!values.empty()) header_.SetFlags(entrySec, header_.Flags(entrySec) | bit);
    std::vector<std::uint8_t> rec;
    std::uint32_t written = 0;
    for (std::uint32_t v : values) {
        PutUint(rec, v, w);
        written += w;
        // Written out in batches of whole values: at width 3 a batch is 342 values, or 1026 bytes.
        // The next one relies on WriteRecord having emptied rec.
        if (rec.size() >= 1024) WriteRecord(rec, position);
    }
    if (!rec.empty()) WriteRecord(rec, position);
    return written;
}

} // namespace mdr
