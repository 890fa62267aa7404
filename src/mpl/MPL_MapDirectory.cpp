/*
 * Narrows a product's maps to those holding a postal code, city, state or country, and searches
 * the product's index for streets, cities, addresses and intersections. MakeCscFilter nests place
 * filters over a directory interface, whose records MapDirectory_t reads through the engine.
 * Search text goes to the engine in the index's code page, and names come back in UTF-8. Range
 * searches work in pairs: a first step allocates the result, a next step refills it or deletes it
 * at the end. SetProduct must precede OpenMap, since it supplies the source that locates maps. One
 * directory is kept for the process.
 */
#include "mpl/MPL_MapDirectory.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "mapengine/reading/MDB_Map.h"
#include "mpl/MPL_Map.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "mpl/MPL_LabelUtils.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <iterator>

namespace mpl {

// Which ids decide depends on the kind: a state needs its country's id as well, so equal state ids
// under two countries stay apart. The maps of the two groups play no part.
bool CscFilterInfo_t::IsSamePlace(const CscFilterInfo_t& o) const
{
    // Groups of different kinds are never compared, so a filter has to be built from keys of one
    // kind; mixing them ends in this assertion.
    glo::Assert(kind == o.kind, __FILE__, __LINE__);
    switch (kind) {
    case kCity: return placeId == o.placeId;
    case kState: return placeId == o.placeId && countryId == o.countryId;
    case kCountry: return countryId == o.countryId;
    // All maps is one place: a postal-code search over the all-maps fallback that finds several
    // codes merges their maps into the one group.
    case kAllMaps: return true;
    default: throw glo::Assert_t(__FILE__, __LINE__);
    }
}

// Adds a group with the map numbers 1 to MapCount(), as map numbers start at 1, and marks the
// filter found. The city and postal-code filters use it when no enclosing place was found, so that
// they search the whole product.
void CscFilter_t::SelectAll(const CscDirectoryIntf_t& directory)
{
    CscFilterInfo_t all;
    for (std::uint32_t n = 1; n <= directory.MapCount(); ++n) all.maps.insert(n);
    AddGroup(all, all.maps);
    found_ = true;
}

// Cuts each group down to the given maps, but never to nothing because of a mismatch: groups {1,2}
// and {3} restricted to {2,5} become {2} and {2,5}.
void CscFilter_t::Restrict(const MapNumberSet_t& maps)
{
    for (CscFilterInfo_t& g : groups_) {
        MapNumberSet_t kept;
        std::set_intersection(g.maps.begin(), g.maps.end(), maps.begin(), maps.end(),
                              std::inserter(kept, kept.begin()));
        // A group with no map in common takes over the whole given set instead of being left empty
        // or dropped.
        g.maps = kept.empty() ? maps : kept;
    }
}

void CscFilter_t::AddToGroup(const CscFilterInfo_t& key, std::uint32_t map)
{
    AddGroup(key, MapNumberSet_t{map});
}

// Keeps one group a place: maps of a place already present are united with its set, otherwise a
// new group goes to the end. The groups therefore stay in the order in which their places were
// first added.
void CscFilter_t::AddGroup(const CscFilterInfo_t& key, const MapNumberSet_t& maps)
{
    for (CscFilterInfo_t& g : groups_)
        if (g.IsSamePlace(key)) {
            g.maps.insert(maps.begin(), maps.end());
            return;
        }
    // The key's own maps are overwritten on the next line. The postal-code filter relies on this,
    // since it passes a whole enclosing group as the key and wants just the maps of the code.
    CscFilterInfo_t group = key;
    group.maps = maps;
    groups_.push_back(group);
}

// Finds the city inside each group of the enclosing filter and collects the maps of its records.
// An empty city name returns before SetFound, which tells MakeCscFilter to fall back to the state.
CityFilter_t::CityFilter_t(CscDirectoryIntf_t& directory, const std::string& city, const CscFilter_t& enclosing)
{
    if (city.empty()) return;
    CscFilter_t within = enclosing;
    if (!within.IsFound()) {
        within = CscFilter_t();
        within.SelectAll(directory);
    }
    for (const CscFilterInfo_t& group : within) {
        for (std::uint32_t n : directory.SearchCities(city, group)) {
            // The directory reports where the city's run of records starts; read from there.
            const std::pair<std::uint32_t, std::uint32_t> run = directory.CityRun(n);
            MapNumberSet_t maps;
            for (std::uint32_t r = run.first; r < run.first + run.second; ++r) maps.insert(directory.CityMapNumber(r));
            CscFilterInfo_t key;
            key.kind = CscFilterInfo_t::kCity;
            // The record number found serves as the place id, so a city met again through another
            // enclosing group is merged by AddGroup instead of being listed twice.
            key.placeId = n;
            AddGroup(key, maps);
        }
    }
    SetFound();
}

// Narrows the enclosing groups to the maps that hold the postal code. The resulting groups keep
// the identity of the enclosing place, a city or state for instance, and several codes found
// within one group add their maps together.
PostalCodeFilter_t::PostalCodeFilter_t(CscDirectoryIntf_t& directory, const std::string& postalCode,
                                       const std::string& country, const CscFilter_t& enclosing)
{
    if (country.empty() || postalCode.empty()) return;
    CscFilter_t within = enclosing;
    if (!within.IsFound()) {
        within = CscFilter_t();
        within.SelectAll(directory);
    }
    for (const CscFilterInfo_t& group : within) {
        for (const auto& [first, count] : directory.SearchPostalCodes(postalCode, group.maps)) {
            MapNumberSet_t maps;
            // A run is a first record and a count: {10, 3} reads the records 10, 11 and 12, and
            // the set drops maps that occur twice.
            for (std::uint32_t r = first; r < first + count; ++r) maps.insert(directory.PostalCodeMapNumber(r));
            AddGroup(group, maps);
        }
    }
    SetFound();
}

// Several records may name the same country, each with its own map; AddToGroup gathers those with
// the same country id into one group.
CountryFilter_t::CountryFilter_t(CscDirectoryIntf_t& directory, const std::string& country)
{
    if (country.empty()) return;
    for (const CscDirectoryIntf_t::PlaceRecord_t& r : directory.Countries()) {
        if (!directory.SameName(country, r.name)) continue;
        CscFilterInfo_t key;
        key.kind = CscFilterInfo_t::kCountry;
        key.countryId = r.placeId;
        AddToGroup(key, r.map);
    }
    SetFound();
}

StateFilter_t::StateFilter_t(CscDirectoryIntf_t& directory, const std::string& state, const std::string& country)
{
    if (state.empty()) return;
    for (const CscDirectoryIntf_t::PlaceRecord_t& r : directory.Regions()) {
        if (!directory.SameName(state, r.name)) continue;
        // The country is optional here. When it is given it must match too, which is why
        // MakeCscFilter passes this filter no enclosing one.
        if (!country.empty() && !directory.SameName(country, r.countryName)) continue;
        CscFilterInfo_t key;
        key.kind = CscFilterInfo_t::kState;
        key.placeId = r.placeId;
        key.countryId = r.countryId;
        AddToGroup(key, r.map);
    }
    SetFound();
}

// Tries the narrowest place first and falls back step by step: postal code, city, state, country.
// With a code, a city and a country it first builds the city filter and searches the code inside
// it; if that is not found, the city filter is built again as the answer.
CscFilter_t MakeCscFilter(CscDirectoryIntf_t& directory, const std::string& postalCode, const std::string& city,
                          const std::string& state, const std::string& country)
{
    // A postal code counts only with its country.
    if (!postalCode.empty() && !country.empty()) {
        // The recursive call drops the postal code, and the one for cities drops the city as well,
        // so each call has fewer criteria and the recursion ends.
        const PostalCodeFilter_t filter(directory, postalCode, country,
                                        MakeCscFilter(directory, std::string(), city, state, country));
        if (filter.IsFound()) return filter;
    }
    if (!city.empty()) {
        const CityFilter_t filter(directory, city, MakeCscFilter(directory, std::string(), std::string(), state, country));
        if (filter.IsFound()) return filter;
    }
    if (!state.empty()) {
        const StateFilter_t filter(directory, state, country);
        if (filter.IsFound()) return filter;
    }
    if (!country.empty()) {
        const CountryFilter_t filter(directory, country);
        if (filter.IsFound()) return filter;
    }
    // An empty filter that is not marked found means that no criterion applied. The city and
    // postal-code filters answer it with SelectAll.
    return CscFilter_t();
}

// Folds the case of the name when flag 0x800 asks for it, but leaves a second form as it stands.
std::string FoundPlaceSearchText(const FoundPlace_t& place, FoundPlaceLabels_t& labels, std::uint32_t flags)
{
    if (!place.secondForm && (flags & 0x800) != 0) return FoldSearchText(place.name, labels.CodePage());
    return place.name;
}

// Shows the found form first and the other form beside it, unless the other is missing or is the
// same name by the index's comparison. Only the first form is case-folded, whichever of the two
// was found.
std::string FoundPlaceDisplayName(const FoundPlace_t& place, FoundPlaceLabels_t& labels)
{
    const auto withOther = [](const std::string& name, const std::string& other) {
        return win::LoadResourceString(6664, __FILE__, __LINE__).Format({name, other}, __FILE__, __LINE__);
    };
    if (place.secondForm) {
        const std::string first = labels.Label(place, FoundPlaceLabels_t::kFirstForm);
        if (first.empty() || labels.SameName(first, place.name)) return place.name;
        return withOther(place.name, FoldSearchText(first, labels.CodePage()));
    }
    const std::string second = labels.Label(place, FoundPlaceLabels_t::kSecondForm);
    const std::string folded = FoldSearchText(place.name, labels.CodePage());
    if (!second.empty() && !labels.SameName(second, place.name)) return withOther(folded, second);
    return folded;
}

} // namespace mpl

// --- the search index through the engine

#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mpl/MPL_Exception.h"
#include "pal/PAL_CodePage.h"

namespace mpl {

struct MDB_mdr_type_holder_t {
    MDB_mdr_type mdr;
};

namespace {

// A prefix search that owns its list of allowed maps. The engine's workspace points into that
// vector, so it must stay unchanged while the search runs. A null set leaves the workspace's map
// limit untouched.
struct MapDirectorySearch_t : MDB_mdr_prefix_search_type {
    std::vector<std::uint32_t> maps;
    explicit MapDirectorySearch_t(const MapNumberSet_t* within)
    {
        if (within) {
            maps.assign(within->begin(), within->end());
            ws.maps = maps.data();
            ws.map_count = static_cast<std::uint32_t>(maps.size());
        }
    }
};

} // namespace

// Where each map of the product lies: its product's map index when the family has one, else
// the images of the product's map folder (each opened once to learn its maps' ids).
struct MapDirectory_t::MapSource_t {
    // The directory that registered this source. The pointer is not owned, and the callbacks go
    // back through it to turn map numbers into map ids.
    MapDirectory_t* owner = nullptr;
    ProductSources_t sources;
    std::map<std::uint32_t, std::pair<std::string, std::string>> where;  // map id: image, map name
    bool scanned = false;
    // The map currently lent to the engine. There is one at a time, and it lives until the next
    // open or close callback.
    std::unique_ptr<Map_t> open;

    // Fills the table of map ids from the image folder by opening the maps found there. It ignores
    // later product codes once it has run, so a source serves a single product; SetProduct makes a
    // new one for the next.
    void Scan(std::uint32_t productCode)
    {
        if (scanned) return;
        // Set before the work starts, so a missing product or an unreadable folder is not tried
        // again at each request.
        scanned = true;
        const tdb::Product_t* product = sources.products ? sources.products->FindProduct(productCode) : nullptr;
        if (!product) return;
        std::error_code error;
        // With the error code passed in, a folder that cannot be opened gives an empty loop
        // instead of an exception.
        for (const auto& entry : std::filesystem::directory_iterator(product->GetMapImageFolder(), error)) {
            if (entry.path().extension() != ".img" || !IsPlainName(entry.path().stem().string(), kMaxImageNameLength))
                continue;
            try {
                const ImageLocation_t location = FindMapImage(productCode, entry.path().stem().string(), "", sources);
                for (const std::string& name : location.MapNames()) {
                    Map_t map;
                    map.Open(productCode, location, name);
                    // Emplace keeps the first entry: when two images hold the same map id, the one
                    // met first stays in use.
                    if (map.IsOpen()) where.emplace(map.GetMapId(), std::make_pair(entry.path().stem().string(), name));
                }
            } catch (const glo::Exception_t&) {
                // An image that does not open holds no map the index can use.
            }
        }
    }

    Map_t Open(std::uint32_t productCode, std::uint32_t mapId)
    {
        // Each map is located once; later requests copy the open map (same files, own state).
        const auto cached = opened.find(mapId);
        if (cached != opened.end()) return cached->second;
        // Locate runs before anything is stored, so when it throws, the cache gains no entry and a
        // later request tries again.
        return opened.emplace(mapId, Locate(productCode, mapId)).first->second;
    }

    // Asks the family's map index first and turns to the folder scan when that fails. Throws
    // MapException_t when the scan does not know the id either.
    Map_t Locate(std::uint32_t productCode, std::uint32_t mapId)
    {
        const auto family = static_cast<std::uint16_t>(tdb::ProductKeyHigh(productCode));
        if (!noMapIndex && sources.registry != nullptr) {
            try {
                return LocateMap(family, mapId, sources);
            } catch (const Exception_t&) {
                // One failure switches the index off for the life of this source. Later maps go
                // straight to the table from Scan instead of failing through the index each time.
                noMapIndex = true;
            }
        }
        Scan(productCode);
        const auto found = where.find(mapId);
        if (found == where.end())
            throw MapException_t(__FILE__, __LINE__, "Map id: " + std::to_string(mapId) + "\nnot installed\n");
        const ImageLocation_t location = FindMapImage(productCode, found->second.first, "", sources);
        Map_t map;
        map.Open(productCode, location, found->second.second);
        return map;
    }

    // Keyed by map id alone, which is enough because the source belongs to one product. Entries
    // stay until the source is destroyed.
    std::map<std::uint32_t, Map_t> opened;
    bool noMapIndex = false;

    static int OpenCallback(void* user, std::uint32_t mapNumber, MDB_map_type** out)
    {
        // The engine calls back with the plain pointer given to it by SetProduct. Library
        // exceptions are turned into a status here, so that they do not pass through the engine's
        // frames.
        auto* self = static_cast<MapSource_t*>(user);
        *out = nullptr;
        // The previously lent map goes before the next is opened, so a record from an earlier
        // callback is no longer valid after this line.
        self->open.reset();
        try {
            self->open = std::make_unique<Map_t>(self->owner->OpenMap(mapNumber));
        } catch (const glo::Exception_t&) {
            return MDB_BAD_DATA;
        }
        MDB_map_type* record = self->open->Record();
        const MDB_srt_type* shared = self->owner->GetSortTable();
        // A map with its own sort table keeps it. Otherwise the index's table is read into this
        // copy of the map, so that labels of the map and of the index compare in the same order.
        if (shared != nullptr && MDB_map_srt(record) == nullptr) {
            // The index's sort table, through a handle of the map's own.
            record->srt_file = MDB_file_private_copy(shared->file);
            record->labels.srt.file = record->srt_file;
            if (int st = MDB_read_srt(&record->labels.srt, self->owner->Engine()->sort_id, self->owner->Engine()->sort_version)) {
                // The map is closed again when its sort table cannot be read, and the engine gets
                // the status with a null map.
                self->open.reset();
                return st;
            }
        }
        *out = record;
        return MDB_OK;
    }
    static void CloseCallback(void* user, MDB_map_type*) { static_cast<MapSource_t*>(user)->open.reset(); }
};

// Opens the index of the given name in the image. It either leaves an open index or throws; there
// is no closed state for the other methods to check.
MapDirectory_t::MapDirectory_t(const ImageLocation_t& image, const std::string& name, std::uint32_t codePage)
    : mdr_(std::make_unique<MDB_mdr_type_holder_t>()), codePage_(codePage)
{
    // Starting from a failure status sends an invalid image or an unacceptable name through the
    // same exception as an index that the engine cannot open.
    int status = MDB_BAD_DATA;
    if (image.IsValid() && IsPlainName(name, 10))
        status = MDB_mdr_open(&mdr_->mdr, name.c_str(), name.c_str(), image.EngineLocation());
    if (status != MDB_OK) {
        // The destructor does not run for an object whose constructor throws, so the engine's
        // record has to be closed here.
        MDB_mdr_close(&mdr_->mdr);
        throw MdbException_t(__FILE__, __LINE__, status, "Image: " + image.GetImageName() + "\nSearch index: " + name + "\n");
    }
    // Entries in the user interface's language show beside the primary and listed ones.
    mdr_->mdr.ui_language = MapLanguageCode();
}

// The body runs before the members are destroyed, so the map source registered with the engine
// still exists while the index closes.
MapDirectory_t::~MapDirectory_t()
{
    MDB_mdr_close(&mdr_->mdr);
}

MDB_mdr_type* MapDirectory_t::Engine() noexcept
{
    return &mdr_->mdr;
}

std::uint32_t MapDirectory_t::MapCount() const
{
    // Section 1 has one record a map, so its count is also the highest valid map number.
    return mdr_->mdr.sec[1].count;
}

namespace {

using MdrFirst_t = int (*)(MDB_mdr_type*, const char*, MDB_mdr_search_type*, std::uint32_t);
using MdrNext_t = int (*)(MDB_mdr_type*, MDB_mdr_search_type*);

// The first max names a city or street search of the index finds for a latin text.
std::vector<MapDirectory_t::Found_t> FindNames(MDB_mdr_type* mdr, std::uint32_t codePage, const std::string& latin,
                                               std::size_t max, const MapNumberSet_t* maps, MdrFirst_t first,
                                               MdrNext_t next)
{
    // The workspace must outlive the loop: each step writes the current name into it and continues
    // from its position.
    MapDirectorySearch_t search(maps);
    std::vector<MapDirectory_t::Found_t> found;
    int st = first(mdr, latin.c_str(), &search.ws, 0);
    // The step to the next name runs before the size is tested, so the last step may already have
    // reached the end, or failed, when max names are collected.
    for (; st == MDB_OK && found.size() < max; st = next(mdr, &search.ws)) {
        MapDirectory_t::Found_t f{pal::ToUtf8(codePage, search.name), search.ws.current, search.ws.map, 0,
                                  search.ws.run_count};
        MDB_mdr_get_map_id(mdr, f.mapNumber, &f.mapId);
        found.push_back(f);
    }
    // Reaching the end of the matches is the normal way out of the loop; other failures are
    // thrown, and the names collected so far are lost.
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    return found;
}

} // namespace

std::vector<MapDirectory_t::Found_t> MapDirectory_t::FindCities(const std::string& text, std::size_t max,
                                                                const MapNumberSet_t* maps)
{
    return FindNames(&mdr_->mdr, codePage_, pal::FromUtf8(codePage_, text), max, maps, &MDB_mdr_city_first,
                     &MDB_mdr_city_next);
}

std::vector<MapDirectory_t::Found_t> MapDirectory_t::FindStreets(const std::string& text, std::size_t max)
{
    return FindNames(&mdr_->mdr, codePage_, pal::FromUtf8(codePage_, text), max, nullptr, &MDB_mdr_street_first,
                     &MDB_mdr_street_next);
}

// The form the place filters use: it returns record numbers within the group's maps, with a limit
// so high that it does not cut the list in practice.
std::vector<std::uint32_t> MapDirectory_t::SearchCities(const std::string& city, const CscFilterInfo_t& group)
{
    std::vector<std::uint32_t> records;
    for (const Found_t& f : FindCities(city, 0xFFFFFFFFu, &group.maps)) records.push_back(f.record);
    return records;
}

// Gives the first record and the length of the run of city records that belongs to the given one.
// The city filter reads the map number of each record in that run.
std::pair<std::uint32_t, std::uint32_t> MapDirectory_t::CityRun(std::uint32_t record)
{
    std::uint32_t first = 0, count = 0;
    ThrowOnMdbError(MDB_mdr_city_names(&mdr_->mdr, record, &first, &count), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    return {first, count};
}

std::uint32_t MapDirectory_t::CityMapNumber(std::uint32_t record)
{
    MDB_mdr_city_type city;
    ThrowOnMdbError(MDB_mdr_get_city(&mdr_->mdr, &city, record), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    return city.map;
}

// Returns the matching records as pairs of first record and count, limited to the given maps. The
// filter can then read a whole run without searching again.
std::vector<std::pair<std::uint32_t, std::uint32_t>> MapDirectory_t::SearchPostalCodes(const std::string& code,
                                                                                     const MapNumberSet_t& maps)
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    MapDirectorySearch_t search(&maps);
    const std::string latin = pal::FromUtf8(codePage_, code);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    int st = MDB_mdr_postal_first(mdr, latin.c_str(), &search.ws);
    for (; st == MDB_OK; st = MDB_mdr_postal_next(mdr, &search.ws)) {
        std::uint32_t first = 0, count = 0;
        ThrowOnMdbError(MDB_mdr_postal_range(mdr, search.ws.current, &first, &count), __FILE__, __LINE__,
                        MdbCheck_t::kStrict, 0);
        // Several steps of the search may fall into one run. Steps at the records 40, 41 and 42 of
        // a run {40, 3} add it once. Just the last run is compared, so this counts on the search
        // going through the records in order.
        if (runs.empty() || runs.back().first != first) runs.emplace_back(first, count);
    }
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    return runs;
}

// Lists up to max different postal codes that begin a match for the text, over the whole index. A
// max of 0 returns before the engine is asked.
std::vector<FoundPostalCode_t> MapDirectory_t::SearchPostalCodeNames(const std::string& text, std::size_t max)
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    std::vector<FoundPostalCode_t> found;
    if (max == 0) return found;
    MapDirectorySearch_t search(nullptr);
    const std::string latin = pal::FromUtf8(codePage_, text);
    int st = MDB_mdr_postal_first(mdr, latin.c_str(), &search.ws);
    for (; st == MDB_OK; st = MDB_mdr_postal_next(mdr, &search.ws)) {
        // The search stands on the first record of the code's run (one record a map).
        if (!found.empty() && found.back().record == search.ws.current) continue;
        FoundPostalCode_t code;
        code.record = search.ws.current;
        code.runCount = search.ws.run_count;
        code.name = pal::ToUtf8(codePage_, search.name);
        // A second test by name drops a code that comes again under another record number. Like
        // the test above, it looks at the last entry alone.
        if (!found.empty() && found.back().name == code.name) continue;
        found.push_back(std::move(code));
        if (found.size() >= max) break;
    }
    // A full list leaves the loop with a good status, so the check concerns lists that ended
    // early: the end of the matches is accepted and a failure is thrown.
    if (found.size() < max) ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    return found;
}

// A name that cannot be read becomes an empty string instead of an exception. SameName compares
// lengths first, so such a record does not match a name the user gave.
std::string MapDirectory_t::RefText(std::uint32_t map, std::uint32_t ref)
{
    char text[256] = {};
    if (MDB_mdr_ref_text(&mdr_->mdr, map, ref, text, sizeof text) != MDB_OK) return std::string();
    return pal::ToUtf8(codePage_, text);
}

std::vector<CscDirectoryIntf_t::PlaceRecord_t> MapDirectory_t::Countries()
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    std::vector<PlaceRecord_t> records;
    for (std::uint32_t i = 1; i <= mdr->sec[14].count; ++i) {
        MDB_mdr_place_rec_type rec;
        ThrowOnMdbError(MDB_mdr_get_country(mdr, &rec, i), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
        // The record holds an index that counts within its map. The engine turns it into a
        // reference, which serves both as the country's id and as the place to read its name from.
        std::uint32_t ref = 0;
        ThrowOnMdbError(MDB_mdr_country_by_index(mdr, rec.map, rec.index, &ref), __FILE__, __LINE__,
                        MdbCheck_t::kStrict, 0);
        PlaceRecord_t r;
        r.map = rec.map;
        r.placeId = ref;
        r.name = RefText(rec.map, ref);
        r.countryId = ref;
        r.countryName = r.name;
        records.push_back(r);
    }
    return records;
}

std::vector<CscDirectoryIntf_t::PlaceRecord_t> MapDirectory_t::Regions()
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    std::vector<PlaceRecord_t> records;
    for (std::uint32_t i = 1; i <= mdr->sec[13].count; ++i) {
        MDB_mdr_place_rec_type rec;
        ThrowOnMdbError(MDB_mdr_get_region(mdr, &rec, i), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
        // One lookup gives the region and the country it lies in. StateFilter_t needs both, to
        // tell apart regions of the same name and to check a country given with the state.
        std::uint32_t region = 0, country = 0;
        ThrowOnMdbError(MDB_mdr_region_by_index(mdr, rec.map, rec.index, &region, &country), __FILE__, __LINE__,
                        MdbCheck_t::kStrict, 0);
        PlaceRecord_t r;
        r.map = rec.map;
        r.placeId = region;
        r.name = RefText(rec.map, region);
        r.countryId = country;
        r.countryName = RefText(rec.map, country);
        records.push_back(r);
    }
    return records;
}

// Compares by the index's sort table, after both names are converted to its code page.
bool MapDirectory_t::SameName(const std::string& a, const std::string& b)
{
    const std::string x = pal::FromUtf8(codePage_, a), y = pal::FromUtf8(codePage_, b);
    // The lengths must be those of the converted text, as UTF-8 uses several bytes for some
    // letters: "é" takes two bytes there but one in code page 1252. The engine compares a fixed
    // count, so without this test a name could match a longer one that begins with it.
    if (x.size() != y.size()) return false;
    return MDB_srt_strncmp(MDB_mdr_srt(&mdr_->mdr), x.c_str(), y.c_str(), static_cast<int>(x.size()), 0) == 0;
}

std::uint32_t MapDirectory_t::PostalCodeMapNumber(std::uint32_t record)
{
    MDB_mdr_postal_type postal;
    ThrowOnMdbError(MDB_mdr_get_postal_code(&mdr_->mdr, &postal, record), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    return postal.map;
}

} // namespace mpl

// --- letters, names and their order


namespace mpl {

namespace {

// Case and letter tables for the 256 bytes of code page 1252, filled once from the platform
// layer's character functions. Folding then needs one array access a byte and cannot change the
// length of a text.
struct Cp1252Table_t {
    std::array<std::uint8_t, 256> upper{}, lower{};
    std::array<bool, 256> alnum{};
    Cp1252Table_t()
    {
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const pal::DecodedChar_t d = pal::DecodeChar(1252, byte);
            // Each byte first maps to itself. That stays for bytes that do not decode and for
            // letters whose other case has no single byte in this code page.
            upper[b] = lower[b] = static_cast<std::uint8_t>(b);
            if (d.length != 1) continue;
            std::string out;
            if (pal::EncodeChar(1252, pal::ToUpper(d.ch), out) && out.size() == 1) upper[b] = static_cast<std::uint8_t>(out[0]);
            out.clear();
            if (pal::EncodeChar(1252, pal::ToLower(d.ch), out) && out.size() == 1) lower[b] = static_cast<std::uint8_t>(out[0]);
            alnum[b] = pal::IsAlpha(d.ch) || (d.ch >= U'0' && d.ch <= U'9');
        }
    }
};

const Cp1252Table_t& Cp1252()
{
    // Built at the first use and shared afterwards; the language guarantees that a local static is
    // initialised once, even with several threads.
    static const Cp1252Table_t table;
    return table;
}

// The apostrophe counts as part of a word, so "O'HARE" is folded as one word. Hyphens, blanks and
// other signs separate words.
bool FoldIsWordChar(char c)
{
    return c == '\'' || Cp1252IsAlnum(static_cast<std::uint8_t>(c));
}

// Matches whole words, byte for byte. The lists are in capitals, so a word already in lower case
// does not match: "of" would be folded to "Of".
bool FoldIsOneOf(const char* begin, const char* end, const char* const* words)
{
    const std::size_t n = static_cast<std::size_t>(end - begin);
    for (const char* const* w = words; *w; ++w)
        if (std::strlen(*w) == n && std::memcmp(*w, begin, n) == 0) return true;
    return false;
}

void FoldWord(char* begin, char* end)
{
    for (char* c = begin; c != end; ++c) {
        const auto u = static_cast<std::uint8_t>(*c);
        *c = static_cast<char>(c == begin ? Cp1252Upper(u) : Cp1252Lower(u));
    }
}

} // namespace

std::uint8_t Cp1252Upper(std::uint8_t byte) noexcept { return Cp1252().upper[byte]; }
std::uint8_t Cp1252Lower(std::uint8_t byte) noexcept { return Cp1252().lower[byte]; }
bool Cp1252IsAlnum(std::uint8_t byte) noexcept { return Cp1252().alnum[byte]; }

void FoldSearchText(char* begin, char* end, std::uint16_t codePage)
{
    static const char* const kSmall[] = {"A", "AND", "OF", "THE", "TO", "O", "AT", "DE", "LE", "LA", nullptr};
    static const char* const kKept[] = {"AAA", "AMC",  "KFC", "AFB", "AAF", "NAS", "NW", "NE", "SW",
                                        "SE",  "US",   "USA", "MCAS", "AF", "EAFF", "NAWS", "TGI", nullptr};
    // The program shows names in UTF-8 (or code page 1252): every letter of the index's page shows.
    const std::uint32_t shown = glo::GetRuntimeCodePage();
    // The tables are valid for code page 1252 alone, and 0 is accepted as that page too. Other
    // pages, another display encoding, or a null or empty range leave the text as it is.
    if ((codePage != 0 && codePage != 1252) || (shown != 1252 && shown != pal::kUtf8CodePage) || !begin || end <= begin)
        return;
    bool longSeen = false;
    char* at = begin;
    while (at != end) {
        while (at != end && !FoldIsWordChar(*at)) ++at;
        if (at == end) break;
        char* wordEnd = at;
        while (wordEnd != end && FoldIsWordChar(*wordEnd)) ++wordEnd;
        const std::ptrdiff_t length = wordEnd - at;
        // Single characters before the first longer word stay untouched: in "N MAIN ST" the "N" is
        // skipped, and the rest becomes "Main St".
        if (length <= 1 && !longSeen) {
            at = wordEnd;
            continue;
        }
        longSeen = true;
        // Small words go to lower case except at the very start of the text: "THE MALL OF AMERICA"
        // becomes "The Mall of America".
        if (at != begin && FoldIsOneOf(at, wordEnd, kSmall)) {
            for (char* c = at; c != wordEnd; ++c) *c = static_cast<char>(Cp1252Lower(static_cast<std::uint8_t>(*c)));
        } else if (!FoldIsOneOf(at, wordEnd, kKept)) {
            // Has to be read before FoldWord changes the second letter. "MCDONALD" becomes
            // "McDonald", while "MCAS" is in the kept list and does not get here.
            const bool mc = length > 2 && at[0] == 'M' && at[1] == 'C';
            FoldWord(at, wordEnd);
            if (mc) at[2] = static_cast<char>(Cp1252Upper(static_cast<std::uint8_t>(at[2])));
            // Raises the letter after an apostrophe when at least one more character follows in
            // the word: "O'HARE" becomes "O'Hare", but "JOE'S" becomes "Joe's".
            for (char* c = at; c != wordEnd; ++c)
                if (*c == '\'' && c + 1 != wordEnd && c + 2 != wordEnd)
                    c[1] = static_cast<char>(Cp1252Upper(static_cast<std::uint8_t>(c[1])));
        }
        at = wordEnd;
    }
}

// Compares the common length by the sort table, and on a tie the shorter text comes first, so
// "Park" sorts before "Parkway". Equal texts give false in both directions, which the standard
// sort and merge algorithms require.
bool LabelLess(const MDB_srt_type* table, const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    const int c = MDB_srt_strncmp(table, a.c_str(), b.c_str(), static_cast<int>(n), 0);
    if (a.size() == b.size() || c != 0) return c < 0;
    return a.size() < b.size();
}

// The lengths are checked first because the engine compares a given number of bytes; "Park" and
// "Parkway" would otherwise tie over four.
bool LabelEqual(const MDB_srt_type* table, const std::string& a, const std::string& b)
{
    return a.size() == b.size() && MDB_srt_strncmp(table, a.c_str(), b.c_str(), static_cast<int>(a.size()), 0) == 0;
}

// --- workspaces

void StreetSearch_t::Rebind()
{
    // The engine's workspace points at the name buffer and the map list of this same object. It
    // must be bound again whenever the object is copied or its map list changes.
    ws.name = name;
    ws.name_length = sizeof name;
    ws.maps = maps.empty() ? nullptr : maps.data();
    ws.map_count = static_cast<std::uint32_t>(maps.size());
}

// Copies the position of the search as well, so the copy goes on from where the other stands.
StreetSearch_t& StreetSearch_t::operator=(const StreetSearch_t& other)
{
    if (this == &other) return *this;
    std::memcpy(name, other.name, sizeof name);
    ws = other.ws;
    maps = other.maps;
    // Last, since the copied workspace still points into the other object and the assignment of
    // maps may have moved this one's storage.
    Rebind();
    return *this;
}

void CitySearch_t::Rebind()
{
    // Three text buffers are bound here, as a city search also writes the names of the region and
    // the country. An empty map list is passed as null, which means no limit.
    ws.name = name;
    ws.name_length = sizeof name;
    ws.region_name = region;
    ws.region_name_length = sizeof region;
    ws.country_name = country;
    ws.country_name_length = sizeof country;
    ws.maps = maps.empty() ? nullptr : maps.data();
    ws.map_count = static_cast<std::uint32_t>(maps.size());
}

CitySearch_t& CitySearch_t::operator=(const CitySearch_t& other)
{
    if (this == &other) return *this;
    std::memcpy(name, other.name, sizeof name);
    std::memcpy(region, other.region, sizeof region);
    std::memcpy(country, other.country, sizeof country);
    ws = other.ws;
    maps = other.maps;
    // Without this the copy would write its names into the other object's buffers.
    Rebind();
    return *this;
}

// --- the product's maps behind the index


void MapDirectory_t::SetProduct(std::uint32_t productCode, const ProductSources_t& sources)
{
    productCode_ = productCode;
    // A new source starts with empty caches, so maps located for an earlier product are not handed
    // out for this one.
    maps_ = std::make_unique<MapSource_t>();
    maps_->owner = this;
    maps_->sources = sources;
    // The engine keeps the bare pointer to the source, which this object owns; the source has to
    // stay alive for as long as the engine may call back.
    MDB_mdr_set_map_source(&mdr_->mdr, &MapSource_t::OpenCallback, &MapSource_t::CloseCallback, maps_.get());
}

const MDB_srt_type* MapDirectory_t::GetSortTable() const noexcept
{
    return MDB_mdr_srt(&mdr_->mdr);
}

std::string MapDirectory_t::GetLabel(std::uint32_t reference, std::uint32_t flags)
{
    // No label: the index marks it -1 (0 for the place references of its records).
    if (reference == 0xFFFFFFFFu || reference == 0) return std::string();
    char text[151] = {};
    // Flag 0x800 is handled in this method, so it is removed from the flags that go to the engine.
    ThrowOnMdbError(MDB_mdr_get_name(&mdr_->mdr, &reference, MDB_MDR_NAME_OFFSET, text, sizeof text, flags & ~0x800u),
                    __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    // Folding works on single bytes of the index's code page, so it has to come before the
    // conversion to UTF-8.
    if ((flags & 0x800u) != 0) FoldSearchText(text, text + std::strlen(text), GetCodePage());
    return pal::ToUtf8(codePage_, text);
}

// Turns a map number of the index, counted from 1, into the map's id. An id of 0 is refused even
// when the engine reports success, so callers can use the result without a check.
std::uint32_t MapDirectory_t::GetMapId(std::uint32_t mapNumber)
{
    std::uint32_t id = 0;
    const int st = MDB_mdr_get_map_id(&mdr_->mdr, mapNumber, &id);
    if (st != MDB_OK)
        throw MdbException_t(__FILE__, __LINE__, st, "RecNum: " + std::to_string(mapNumber) + "\nBad record num\n");
    if (id == 0) throw Exception_t(__FILE__, __LINE__, "RecNum: " + std::to_string(mapNumber) + "\nBad map id result\n");
    return id;
}

// The reverse of GetMapId. A number of 0 or less is treated as not found, and that status replaces
// the engine's good one in the exception.
std::uint32_t MapDirectory_t::FindMapRecord(std::uint32_t mapId)
{
    std::int32_t number = 0;
    const int st = MDB_mdr_find_map(&mdr_->mdr, mapId, &number);
    if (st != MDB_OK || number <= 0)
        throw MdbException_t(__FILE__, __LINE__, st != MDB_OK ? st : MDB_NOT_FOUND,
                             "MapId: " + std::to_string(mapId) + "\nBad map id\n");
    return static_cast<std::uint32_t>(number);
}

// Goes from the map number to the id and then to the source, which returns a copy of its cached
// map. Asserts that SetProduct was called, and throws when the map cannot be located.
Map_t MapDirectory_t::OpenMap(std::uint32_t mapNumber)
{
    glo::Assert(maps_ != nullptr, __FILE__, __LINE__);
    return maps_->Open(productCode_, GetMapId(mapNumber));
}

// Takes a map id, not a map number. It really opens the map, which then stays in the source's
// cache, so a following OpenMap for it costs little. Without a product the answer is false.
bool MapDirectory_t::IsMapInstalled(std::uint32_t mapId)
{
    if (!maps_) return false;
    try {
        return maps_->Open(productCode_, mapId).IsOpen();
    } catch (const glo::Exception_t&) {
        return false;
    }
}

// --- streets and cities

StreetRange_t MapDirectory_t::SearchStreets(const StreetCriteria_t& criteria)
{
    using First_t = glo::GetFirst_t<MapDirectory_t, FoundStreet_t, StreetSearch_t, StreetCriteria_t>;
    using Next_t = glo::GetNext_t<MapDirectory_t, FoundStreet_t, StreetSearch_t>;
    return StreetRange_t(this, First_t(&MapDirectory_t::GetFirstStreet), Next_t(&MapDirectory_t::GetNextStreet), criteria);
}

namespace {

// The first and next steps of the engine's name searches: nothing found is the end; other
// failures of the first step are SearchException_t, of later steps MdbException_t.
template <class Found, class Search, class Criteria, class Fill>
Found* DirectoryFirst(MDB_mdr_type* mdr, Search& ws, const Criteria& criteria, std::uint32_t codePage,
                      int (*first)(MDB_mdr_type*, const char*, MDB_mdr_search_type*, std::uint32_t), Fill fill)
{
    // The maps are set before Rebind, because Rebind takes the address and count of this list.
    ws.maps = criteria.maps;
    ws.Rebind();
    ws.ws.flags = criteria.mode;
    const std::string text = pal::FromUtf8(codePage, criteria.name);
    const int st = first(mdr, text.c_str(), &ws.ws, 0);
    if (st == MDB_NOT_FOUND) return nullptr;
    if (st != MDB_OK) throw SearchException_t(__FILE__, __LINE__, st, criteria.name);
    // The caller owns the new object. DirectoryNext refills the same object for each later hit and
    // deletes it at the end of the search.
    auto* found = new Found;
    fill(*found, ws, codePage);
    return found;
}

template <class Found, class Search, class Fill>
void DirectoryNext(MDB_mdr_type* mdr, Found*& current, Search& ws, std::uint32_t codePage,
                   int (*next)(MDB_mdr_type*, MDB_mdr_search_type*), Fill fill)
{
    const int st = next(mdr, &ws.ws);
    if (st == MDB_OK) {
        fill(*current, ws, codePage);
        return;
    }
    // Released and set to null before the status is checked, so that the caller holds no dangling
    // pointer when a failure is thrown.
    delete current;
    current = nullptr;
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
}

// The next buffered hit of an address or intersection search (a slot of map 0 ends them).
template <class Hit, class Search>
void DirectoryNextSlot(Hit*& current, Search& ws)
{
    // Both tests are needed: a completely filled buffer has no slot of map 0 to end it, and a
    // partly filled one must not return its blank slots.
    if (ws.next < ws.hits.size() && ws.hits[ws.next].map != 0) {
        *current = ws.hits[ws.next++];
        return;
    }
    delete current;
    current = nullptr;
}

void FillFoundStreet(FoundStreet_t& found, const StreetSearch_t& ws, std::uint32_t codePage)
{
    found.record = ws.ws.current;
    found.mapNumber = ws.ws.map;
    found.name = pal::ToUtf8(codePage, ws.name);
    found.street = ws.ws.street;
    // Keeps the position in the index with the result, because Candidates later starts from it to
    // find the same street in other maps.
    found.at = ws.ws;
    // These pointers lead into the search's workspace, which may change or disappear while the
    // found street lives on, so the copy drops them.
    found.at.name = nullptr;
    found.at.name_length = 0;
    found.at.maps = nullptr;
    found.at.map_count = 0;
}

} // namespace

FoundStreet_t* MapDirectory_t::GetFirstStreet(StreetSearch_t& ws, const StreetCriteria_t& criteria)
{
    return DirectoryFirst<FoundStreet_t>(&mdr_->mdr, ws, criteria, codePage_, &MDB_mdr_street_first, &FillFoundStreet);
}

void MapDirectory_t::GetNextStreet(FoundStreet_t*& current, StreetSearch_t& ws)
{
    DirectoryNext(&mdr_->mdr, current, ws, codePage_, &MDB_mdr_street_next, &FillFoundStreet);
}

CityRange_t MapDirectory_t::SearchCities(const CityCriteria_t& criteria)
{
    using First_t = glo::GetFirst_t<MapDirectory_t, FoundCity_t, CitySearch_t, CityCriteria_t>;
    using Next_t = glo::GetNext_t<MapDirectory_t, FoundCity_t, CitySearch_t>;
    return CityRange_t(this, First_t(&MapDirectory_t::GetFirstCity), Next_t(&MapDirectory_t::GetNextCity), criteria);
}

namespace {

void FillFoundCity(FoundCity_t& found, const CitySearch_t& ws, std::uint32_t codePage)
{
    found.record = ws.ws.current;
    found.mapNumber = ws.ws.map;
    found.runCount = ws.ws.run_count;
    found.name = pal::ToUtf8(codePage, ws.name);
    found.region = pal::ToUtf8(codePage, ws.region);
    found.country = pal::ToUtf8(codePage, ws.country);
}

} // namespace

FoundCity_t* MapDirectory_t::GetFirstCity(CitySearch_t& ws, const CityCriteria_t& criteria)
{
    return DirectoryFirst<FoundCity_t>(&mdr_->mdr, ws, criteria, codePage_, &MDB_mdr_city_first, &FillFoundCity);
}

void MapDirectory_t::GetNextCity(FoundCity_t*& current, CitySearch_t& ws)
{
    DirectoryNext(&mdr_->mdr, current, ws, codePage_, &MDB_mdr_city_next, &FillFoundCity);
}

// --- countries and states

std::vector<FoundCountry_t> SearchNameLists(const MDB_srt_type* table, std::uint16_t codePage,
                                            const std::vector<FoundCountry_t>& names,
                                            const std::vector<FoundCountry_t>& alternates, const CountryCriteria_t& criteria)
{
    // The name set picks the list: 0 the main names, 128 the alternates, 16 both merged into one
    // order.
    glo::Assert(criteria.nameSet == 0 || criteria.nameSet == 16 || criteria.nameSet == 128, __FILE__, __LINE__);
    const std::string text = pal::FromUtf8(codePage, criteria.name);
    const auto key = [codePage](const FoundCountry_t& f) { return pal::FromUtf8(codePage, f.name); };
    const auto search = [&](const std::vector<FoundCountry_t>& list) {
        std::vector<FoundCountry_t> out;
        std::size_t at = 0;
        // Mode 0 returns everything from the first name not below the text, not just the matches:
        // among "Canada", "France" and "Mexico", the text "F" gives "France" and "Mexico". This
        // needs a list already in name order. Other modes return the equal names alone.
        if (criteria.mode == 0) {
            while (at < list.size() && LabelLess(table, key(list[at]), text)) ++at;
            out.assign(list.begin() + static_cast<std::ptrdiff_t>(at), list.end());
        } else {
            for (const FoundCountry_t& f : list)
                if (LabelEqual(table, key(f), text)) out.push_back(f);
        }
        return out;
    };
    if (criteria.nameSet == 0) return search(names);
    if (criteria.nameSet == 128) return search(alternates);
    const std::vector<FoundCountry_t> plain = search(names), other = search(alternates);
    std::vector<FoundCountry_t> merged;
    // Merging relies on both lists being in the order of LabelLess. For names that compare equal,
    // the main one comes before the alternate.
    std::merge(plain.begin(), plain.end(), other.begin(), other.end(), std::back_inserter(merged),
               [&](const FoundCountry_t& a, const FoundCountry_t& b) { return LabelLess(table, key(a), key(b)); });
    return merged;
}

// Builds the main and alternate name lists in the order SearchNameLists needs. They come from the
// index's own entries when it has some, else from the place records of its maps.
void MapDirectory_t::LoadNameLists(bool states, NameLists_t& lists)
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    lists = NameLists_t();
    const auto key = [this](const FoundCountry_t& f) { return pal::FromUtf8(codePage_, f.name); };
    const auto less = [&](const FoundCountry_t& a, const FoundCountry_t& b) { return LabelLess(GetSortTable(), key(a), key(b)); };
    const std::uint32_t entries = mdr->sec[states ? 28 : 29].count;
    if (entries != 0) {
        char name[151] = {};
        MDB_mdr_walk_type ws;
        ws.name = name;
        ws.name_length = sizeof name;
        // The walk writes each name into the local buffer bound above, so it must be copied to the
        // list before the next step.
        ws.country_filter = -1;
        int st = states ? MDB_mdr_region_first(mdr, &ws) : MDB_mdr_country_first(mdr, &ws);
        for (; st == MDB_OK; st = states ? MDB_mdr_region_next(mdr, &ws) : MDB_mdr_country_next(mdr, &ws)) {
            MDB_mdr_area_entry_type e;
            ThrowOnMdbError(states ? MDB_mdr_get_region_entry(mdr, &e, ws.current) : MDB_mdr_get_country_entry(mdr, &e, ws.current),
                            __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
            // An entry that points to a primary entry is listed under that one's number, so
            // different names of one place share an index: entry 7 with primary entry 3 gives 3,
            // and without a primary it gives 7.
            const std::uint32_t index = e.primary_entry != 0 ? e.primary_entry : ws.current;
            lists.names.push_back({pal::ToUtf8(codePage_, name), e.name, index, false});
            char other[151] = {};
            if (MDB_mdr_get_name(mdr, &e, states ? MDB_MDR_NAME_REGION_ENTRY : MDB_MDR_NAME_COUNTRY_ENTRY, other, sizeof other,
                                 0x80) == MDB_OK &&
                other[0] != 0)
                lists.alternates.push_back({pal::ToUtf8(codePage_, other), e.name, index, true});
        }
    } else {
        // An index without entries: its place records, each name once, in name order.
        for (const PlaceRecord_t& r : states ? Regions() : Countries()) lists.names.push_back({r.name, r.placeId, 0, false});
        // Sorting comes first, since std::unique drops just neighbouring duplicates. The sort is
        // stable, so the record that comes first in the index is the one kept for a name found in
        // several maps.
        std::stable_sort(lists.names.begin(), lists.names.end(), less);
        lists.names.erase(std::unique(lists.names.begin(), lists.names.end(),
                                      [&](const FoundCountry_t& a, const FoundCountry_t& b) {
                                          return LabelEqual(GetSortTable(), key(a), key(b));
                                      }),
                          lists.names.end());
    }
    // Alternates were collected in the order of the main names, which is not their own, so they
    // are sorted in both cases.
    std::stable_sort(lists.alternates.begin(), lists.alternates.end(), less);
    // An empty result does not count as loaded, so the next search reads the index again.
    lists.loaded = !lists.names.empty();
}

// The lists are read at the first search and then reused; just the filtering by criteria is
// repeated for each call.
std::vector<FoundCountry_t> MapDirectory_t::SearchCountries(const CountryCriteria_t& criteria)
{
    if (!countries_.loaded) LoadNameLists(false, countries_);
    return SearchNameLists(GetSortTable(), GetCodePage(), countries_.names, countries_.alternates, criteria);
}

std::vector<FoundState_t> MapDirectory_t::SearchStates(const StateCriteria_t& criteria)
{
    if (!states_.loaded) LoadNameLists(true, states_);
    return SearchNameLists(GetSortTable(), GetCodePage(), states_.names, states_.alternates, criteria);
}

// --- addresses and intersections

std::vector<MDB_mdr_cand_street_type> MapDirectory_t::Candidates(const FoundStreet_t& street,
                                                                 const std::vector<std::uint32_t>& maps)
{
    // One record of the street per map, and besides them the records that hold the name only
    // in full form (several in one map): room for those too; more keeps the first of them.
    std::vector<MDB_mdr_cand_street_type> out(std::max<std::uint32_t>(MapCount(), 1) * 8 + 8);
    std::uint32_t count = 0;
    const int st = MDB_mdr_find_streets(&mdr_->mdr, &street.at, maps.empty() ? nullptr : maps.data(),
                                        static_cast<std::uint32_t>(maps.size()), false, true, out.data(),
                                        static_cast<std::uint32_t>(out.size()), &count);
    // A full buffer is not a failure: what fitted is used. With 3 maps there is room for 3 * 8 + 8
    // = 32 records, and at least 16 in an index of one map or none.
    if (st == MDB_NO_ROOM) count = static_cast<std::uint32_t>(out.size());
    else if (st == MDB_NOT_FOUND) count = 0;
    else if (st != MDB_OK) throw SearchException_t(__FILE__, __LINE__, st, street.name);
    out.resize(std::min<std::size_t>(count, out.size()));
    return out;
}

AddressRange_t MapDirectory_t::SearchAddresses(const AddressCriteria_t& criteria)
{
    using First_t = glo::GetFirst_t<MapDirectory_t, MDB_mdr_ainfo_type, AddressSearch_t, AddressCriteria_t>;
    using Next_t = glo::GetNext_t<MapDirectory_t, MDB_mdr_ainfo_type, AddressSearch_t>;
    return AddressRange_t(this, First_t(&MapDirectory_t::GetFirstAddress), Next_t(&MapDirectory_t::GetNextAddress),
                          criteria);
}

namespace {

// Statuses of the engine's address and intersection searches that mean no result: nothing
// found, a map without address data, stopped by the progress callback. Others are failures.
bool DirectoryNoResult(int status)
{
    return status == MDB_NOT_FOUND || status == MDB_STOPPED;
}

} // namespace

MDB_mdr_ainfo_type* MapDirectory_t::GetFirstAddress(AddressSearch_t& ws, const AddressCriteria_t& criteria)
{
    // Blank slots first: the engine fills in hits from the front, and the first slot still at map
    // 0 ends the list.
    ws.hits.assign(kDirectorySlots, MDB_mdr_ainfo_type());
    ws.next = 0;
    const std::vector<MDB_mdr_cand_street_type> candidates = Candidates(criteria.street, criteria.maps);
    if (candidates.empty()) return nullptr;
    std::vector<MDB_addr_hit_type> hits(kDirectorySlots);
    MDB_line_type line;
    const std::string number = pal::FromUtf8(codePage_, criteria.houseNumber);
    const int st = MDB_mdr_addr_search(&mdr_->mdr, candidates.data(), static_cast<std::uint32_t>(candidates.size()),
                                       number.c_str(), criteria.city, criteria.city < 0 ? 0 : 1, criteria.postal,
                                       ws.hits.data(), kDirectorySlots, &line, 2, hits.data(), kDirectorySlots, false);
    if (DirectoryNoResult(st)) return nullptr;
    if (st != MDB_OK) throw SearchException_t(__FILE__, __LINE__, st, criteria.street.name);
    // Must come before the first hit is taken, as it moves the hits and closes the gaps left by
    // those it drops.
    PlaceBesideRoads(ws);
    auto* first = new MDB_mdr_ainfo_type;
    // Fills the new object from the first slot. If no hit survived the placing, this deletes it
    // and sets it to null, and the search reports no result.
    GetNextAddress(first, ws);
    return first;
}

void MapDirectory_t::GetNextAddress(MDB_mdr_ainfo_type*& current, AddressSearch_t& ws)
{
    DirectoryNextSlot(current, ws);
}

void MapDirectory_t::PlaceBesideRoads(AddressSearch_t& ws)
{
    // A hit at its house's address point stays there. Any other house stands to its side of
    // the road: 512 semicircles (about 4.8 m) off the road, square to its direction there. A
    // hit whose road cannot be read is left out; the others stay.
    std::vector<MDB_mdr_ainfo_type> kept;
    for (const MDB_mdr_ainfo_type& slot : ws.hits) {
        // Slots after the first blank one are unused.
        if (slot.map == 0) break;
        MDB_nrst_adr_type at;
        at.road = static_cast<std::int32_t>(slot.hit.road);
        at.distance = slot.hit.distance;
        at.node = slot.hit.node;
        at.label_index = slot.hit.label_index;
        at.range_index = slot.hit.range_index;
        MDB_addr_pos_type road;
        bool placed = false;
        try {
            Map_t map = OpenMap(slot.map);
            placed = map.AddressToRoadPos({at}, road);
        } catch (const glo::Exception_t&) {
            placed = false;
        }
        // This comes before the test for an address point, so a hit at its house is also dropped
        // when its road cannot be read.
        if (!placed) continue;
        if (slot.hit.at_house) {
            kept.push_back(slot);
            continue;
        }
        const double kPi = 3.14159265358979323846;
        // The heading counts 2147483648 units to a half circle. Cosine goes to latitude and sine
        // to longitude, so 0 is north. With heading 0 and a non-zero side the angle is +90
        // degrees, and the hit moves 512 units east; the other side moves it 512 west.
        const double theta = road.heading / (2147483648.0 / kPi) + (slot.hit.side != 0 ? kPi / 2 : -kPi / 2);
        MDB_mdr_ainfo_type moved = slot;
        // Latitude stops at the poles, which are 1073741824 units, or 90 degrees, from the
        // equator.
        moved.hit.lat = static_cast<std::int32_t>(std::clamp(moved.hit.lat + std::trunc(std::cos(theta) * 512), -1073741824.0,
                                                             1073741824.0));
        // Longitude wraps instead: the sum is made in 64 bits and cut to 32, so 2147483600 + 512
        // comes out as -2147483184, just past the 180 degree line.
        moved.hit.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(
            static_cast<std::int64_t>(moved.hit.lon) + static_cast<std::int64_t>(std::trunc(std::sin(theta) * 512))));
        kept.push_back(moved);
    }
    // Brings the buffer back to its full length with blank slots, whose map 0 ends the list for
    // DirectoryNextSlot.
    kept.resize(ws.hits.size());
    ws.hits = std::move(kept);
}

IntersectionRange_t MapDirectory_t::SearchIntersections(const IntersectionCriteria_t& criteria)
{
    using First_t = glo::GetFirst_t<MapDirectory_t, MDB_mdr_iinfo_type, IntersectionSearch_t, IntersectionCriteria_t>;
    using Next_t = glo::GetNext_t<MapDirectory_t, MDB_mdr_iinfo_type, IntersectionSearch_t>;
    return IntersectionRange_t(this, First_t(&MapDirectory_t::GetFirstIntersection),
                               Next_t(&MapDirectory_t::GetNextIntersection), criteria);
}

MDB_mdr_iinfo_type* MapDirectory_t::GetFirstIntersection(IntersectionSearch_t& ws, const IntersectionCriteria_t& criteria)
{
    ws.hits.assign(kDirectorySlots, MDB_mdr_iinfo_type());
    ws.next = 0;
    const std::vector<MDB_mdr_cand_street_type> first = Candidates(criteria.first, criteria.maps);
    // Returning here also protects the next search: an empty map list means no limit to
    // Candidates, so the second street would be looked up in the whole index.
    if (first.empty()) return nullptr;
    // The second street only in the maps of the first.
    std::vector<std::uint32_t> maps;
    for (const MDB_mdr_cand_street_type& c : first) maps.push_back(c.map);
    const std::vector<MDB_mdr_cand_street_type> second = Candidates(criteria.second, maps);
    if (second.empty()) return nullptr;
    std::vector<MDB_isect_hit_type> meetings(kDirectorySlots);
    MDB_line_type line;
    const int st = MDB_mdr_isect_search(&mdr_->mdr, first.data(), static_cast<std::uint32_t>(first.size()), second.data(),
                                        static_cast<std::uint32_t>(second.size()), criteria.city,
                                        criteria.city < 0 ? 0 : 1, criteria.postal, &line, 2, ws.hits.data(),
                                        kDirectorySlots, meetings.data(), kDirectorySlots);
    if (DirectoryNoResult(st)) return nullptr;
    if (st != MDB_OK) throw SearchException_t(__FILE__, __LINE__, st, criteria.first.name + " / " + criteria.second.name);
    auto* hit = new MDB_mdr_iinfo_type;
    // Takes the first buffered hit. The hits are used as the engine delivers them, without the
    // placing step that addresses get.
    GetNextIntersection(hit, ws);
    return hit;
}

void MapDirectory_t::GetNextIntersection(MDB_mdr_iinfo_type*& current, IntersectionSearch_t& ws)
{
    DirectoryNextSlot(current, ws);
}

// --- the process-wide directory

namespace {

// Holds the process's one directory with the product it belongs to. Code 0 means nothing is open;
// another code with a null directory records that the product has no index.
struct OpenDirectory_t {
    std::uint32_t productCode = 0;
    std::unique_ptr<MapDirectory_t> directory;
};

OpenDirectory_t& TheDirectory()
{
    static OpenDirectory_t open;
    return open;
}

// The search index image of a product: its family's "MDR" value, else "SEARCH.img" among its
// maps. Empty when it has none.
std::string DirectoryImagePath(std::uint32_t productCode)
{
    const auto family = static_cast<std::uint16_t>(tdb::ProductKeyHigh(productCode));
    const tdb::Registry_t::FamilyFileTable_t files = tdb::Registry_t::Instance().ReadProductFiles();
    const auto found = files.find(family);
    // The registered path is returned without a look at the disk; just the fallback in the map
    // folder has to exist as a file.
    if (found != files.end() && found->second.mdr.IsSet()) return found->second.mdr.Get();
    const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(productCode);
    if (!product) return std::string();
    const std::string path = product->GetMapImageFolder() + "/SEARCH.img";
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

} // namespace

// Returns the directory of the product, opening it when another or none is current. The pointer is
// borrowed and stays valid until a different product is asked for or the directory is closed. Code
// 0 closes it.
MapDirectory_t* OpenMapDirectoryForProduct(std::uint32_t productCode)
{
    OpenDirectory_t& open = TheDirectory();
    if (productCode == 0) {
        CloseMapDirectory();
        return nullptr;
    }
    if (productCode == open.productCode) return open.directory.get();
    // Closed first: a failure below leaves no other product's index open under this code.
    CloseMapDirectory();
    const std::string path = DirectoryImagePath(productCode);
    if (path.empty()) {
        // Remembers that the product has no index, so repeated calls return null at once without
        // reading the registry and the disk again.
        open.productCode = productCode;
        return nullptr;
    }
    const ImageLocation_t image(path, true, "", nullptr);
    std::vector<std::string> names = image.MdrNames();
    // Sorted so that an image with several indexes gives the same one each time, whatever order
    // they are listed in.
    std::sort(names.begin(), names.end());
    if (names.empty()) throw MapException_t(__FILE__, __LINE__, "No map directory files found.\nMdr file name: " + path + "\n");
    auto directory = std::make_unique<MapDirectory_t>(image, names.front());
    directory->SetProduct(productCode);
    // The shared state changes after opening and SetProduct have both succeeded. If either throws,
    // the code stays 0 and the next call tries again.
    open.directory = std::move(directory);
    open.productCode = productCode;
    return open.directory.get();
}

// Clears the code together with the directory. If the old code stayed, the next request for that
// product would get a null pointer instead of opening its index again.
void CloseMapDirectory()
{
    TheDirectory().directory.reset();
    TheDirectory().productCode = 0;
}

} // namespace mpl
