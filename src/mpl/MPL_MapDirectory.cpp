#include "mpl/MPL_MapDirectory.h"

#include "glo/GLO_Exception.h"
#include "mpl/MPL_LabelUtils.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <iterator>

namespace mpl {

bool CscFilterInfo_t::IsSamePlace(const CscFilterInfo_t& o) const
{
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

void CscFilter_t::SelectAll(const CscDirectoryIntf_t& directory)
{
    CscFilterInfo_t all;
    for (std::uint32_t n = 1; n <= directory.MapCount(); ++n) all.maps.insert(n);
    AddGroup(all, all.maps);
    found_ = true;
}

void CscFilter_t::Restrict(const MapNumberSet_t& maps)
{
    for (CscFilterInfo_t& g : groups_) {
        MapNumberSet_t kept;
        std::set_intersection(g.maps.begin(), g.maps.end(), maps.begin(), maps.end(),
                              std::inserter(kept, kept.begin()));
        g.maps = kept.empty() ? maps : kept;
    }
}

void CscFilter_t::AddToGroup(const CscFilterInfo_t& key, std::uint32_t map)
{
    AddGroup(key, MapNumberSet_t{map});
}

void CscFilter_t::AddGroup(const CscFilterInfo_t& key, const MapNumberSet_t& maps)
{
    for (CscFilterInfo_t& g : groups_)
        if (g.IsSamePlace(key)) {
            g.maps.insert(maps.begin(), maps.end());
            return;
        }
    CscFilterInfo_t group = key;
    group.maps = maps;
    groups_.push_back(group);
}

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
            key.placeId = n;
            AddGroup(key, maps);
        }
    }
    SetFound();
}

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
            for (std::uint32_t r = first; r < first + count; ++r) maps.insert(directory.PostalCodeMapNumber(r));
            AddGroup(group, maps);
        }
    }
    SetFound();
}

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
        if (!country.empty() && !directory.SameName(country, r.countryName)) continue;
        CscFilterInfo_t key;
        key.kind = CscFilterInfo_t::kState;
        key.placeId = r.placeId;
        key.countryId = r.countryId;
        AddToGroup(key, r.map);
    }
    SetFound();
}

CscFilter_t MakeCscFilter(CscDirectoryIntf_t& directory, const std::string& postalCode, const std::string& city,
                          const std::string& state, const std::string& country)
{
    // A postal code counts only with its country.
    if (!postalCode.empty() && !country.empty()) {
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
    return CscFilter_t();
}

std::string FoundPlaceSearchText(const FoundPlace_t& place, FoundPlaceLabels_t& labels, std::uint32_t flags)
{
    if (!place.secondForm && (flags & 0x800) != 0) return FoldSearchText(place.name, labels.CodePage());
    return place.name;
}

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

struct MapDirectorySearch_t {
    char name[256] = {};
    char region[128] = {};
    char country[128] = {};
    std::vector<std::uint32_t> maps;
    MDB_mdr_search_type ws;
    explicit MapDirectorySearch_t(const MapNumberSet_t* within)
    {
        ws.name = name;
        ws.name_length = sizeof name;
        ws.region_name = region;
        ws.region_name_length = sizeof region;
        ws.country_name = country;
        ws.country_name_length = sizeof country;
        ws.flags = MDB_MDR_MODE_PREFIX;
        if (within) {
            maps.assign(within->begin(), within->end());
            ws.maps = maps.data();
            ws.map_count = static_cast<std::uint32_t>(maps.size());
        }
    }
};

} // namespace

MapDirectory_t::MapDirectory_t(const ImageLocation_t& image, const std::string& name, std::uint32_t codePage)
    : mdr_(std::make_unique<MDB_mdr_type_holder_t>()), codePage_(codePage)
{
    int status = MDB_BAD_DATA;
    if (image.IsValid() && IsPlainName(name, 10))
        status = MDB_mdr_open(&mdr_->mdr, name.c_str(), name.c_str(), image.EngineLocation());
    if (status != MDB_OK) {
        MDB_mdr_close(&mdr_->mdr);
        throw MdbException_t(__FILE__, __LINE__, status, "Image: " + image.GetImageName() + "\nSearch index: " + name + "\n");
    }
    // Entries in the user interface's language show beside the primary and listed ones.
    mdr_->mdr.ui_language = MapLanguageCode();
}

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
    return mdr_->mdr.sec[1].count;
}

std::vector<MapDirectory_t::Found_t> MapDirectory_t::FindCities(const std::string& text, std::size_t max,
                                                                const MapNumberSet_t* maps)
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    MapDirectorySearch_t search(maps);
    const std::string latin = pal::FromUtf8(codePage_, text);
    std::vector<Found_t> found;
    int st = MDB_mdr_city_first(mdr, latin.c_str(), &search.ws, 0);
    for (; st == MDB_OK && found.size() < max; st = MDB_mdr_city_next(mdr, &search.ws)) {
        Found_t f{pal::ToUtf8(codePage_, search.name), search.ws.current, search.ws.map, 0, search.ws.run_count};
        MDB_mdr_get_map_id(mdr, f.mapNumber, &f.mapId);
        found.push_back(f);
    }
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    return found;
}

std::vector<MapDirectory_t::Found_t> MapDirectory_t::FindStreets(const std::string& text, std::size_t max)
{
    MDB_mdr_type* mdr = &mdr_->mdr;
    MapDirectorySearch_t search(nullptr);
    const std::string latin = pal::FromUtf8(codePage_, text);
    std::vector<Found_t> found;
    int st = MDB_mdr_street_first(mdr, latin.c_str(), &search.ws, 0);
    for (; st == MDB_OK && found.size() < max; st = MDB_mdr_street_next(mdr, &search.ws)) {
        Found_t f{pal::ToUtf8(codePage_, search.name), search.ws.current, search.ws.map, 0, search.ws.run_count};
        MDB_mdr_get_map_id(mdr, f.mapNumber, &f.mapId);
        found.push_back(f);
    }
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    return found;
}

std::vector<std::uint32_t> MapDirectory_t::SearchCities(const std::string& city, const CscFilterInfo_t& group)
{
    std::vector<std::uint32_t> records;
    for (const Found_t& f : FindCities(city, 0xFFFFFFFFu, &group.maps)) records.push_back(f.record);
    return records;
}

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
        if (runs.empty() || runs.back().first != first) runs.emplace_back(first, count);
    }
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
    return runs;
}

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

bool MapDirectory_t::SameName(const std::string& a, const std::string& b)
{
    const std::string x = pal::FromUtf8(codePage_, a), y = pal::FromUtf8(codePage_, b);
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
