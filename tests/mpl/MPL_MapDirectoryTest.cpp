// Place filters over a scripted map directory.

#include "mpl/MPL_MapDirectory.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

namespace {

using mpl::CscFilterInfo_t;
using mpl::MapNumberSet_t;

// The maps field is left as it was constructed, because AddGroup and AddToGroup take the map
// numbers as a separate argument.
CscFilterInfo_t MdKey(std::uint8_t kind, std::uint32_t place, std::uint32_t country = 0)
{
    CscFilterInfo_t key;
    key.kind = kind;
    key.placeId = place;
    key.countryId = country;
    return key;
}

// Tests fill the public tables first and then build filters over them. The searches return what
// the tables hold for the text and ignore the scope they are given; they only log it, so scope and
// result are checked separately.
class MdDirectory_t : public mpl::CscDirectoryIntf_t {
public:
    std::uint32_t maps = 6;
    std::map<std::string, std::vector<std::uint32_t>> cities;           // name -> found record numbers
    // A pair (11, 3) stands for the records 11, 12 and 13.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> runs;  // record -> (first, count)
    // Code text -> (first record, count) for each code of that text.
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> codes;
    // City and postal code searches append here in call order. Tests compare the whole list, so an
    // unexpected extra search fails them too; they clear it before a call whose scope they check.
    std::vector<MapNumberSet_t> searchedIn;

    std::uint32_t MapCount() const override { return maps; }
    std::vector<std::uint32_t> SearchCities(const std::string& city, const CscFilterInfo_t& group) override
    {
        searchedIn.push_back(group.maps);
        // For an unknown name operator[] inserts an empty list and returns it, which is how a city
        // that does not exist is played.
        return cities[city];
    }
    // A record listed in cities must also have an entry in runs, otherwise at() throws
    // std::out_of_range.
    std::pair<std::uint32_t, std::uint32_t> CityRun(std::uint32_t record) override { return runs.at(record); }
    // City record r lies in map r % 10.
    std::uint32_t CityMapNumber(std::uint32_t record) override { return record % 10; }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> SearchPostalCodes(const std::string& code,
                                                                         const MapNumberSet_t& in) override
    {
        searchedIn.push_back(in);
        return codes[code];
    }
    std::uint32_t PostalCodeMapNumber(std::uint32_t record) override { return record % 10; }
    // One record for each map a place appears in, so a place in three maps has three records with
    // the same id.
    std::vector<PlaceRecord_t> countries, regions;
    std::vector<PlaceRecord_t> Countries() override { return countries; }
    std::vector<PlaceRecord_t> Regions() override { return regions; }
    bool SameName(const std::string& a, const std::string& b) override
    {
        // With the lengths equal, b[i] below stays in range. The casts to unsigned char are needed
        // because std::tolower is undefined for negative char values.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

// Country 100 "Velmoria" in maps 1-3, country 200 "Ostmark" in maps 4-6; a state "Hill" in both
// countries, in two maps of Velmoria.
MdDirectory_t MdPlaces()
{
    MdDirectory_t d;
    for (std::uint32_t m = 1; m <= 6; ++m) d.countries.push_back({m, m <= 3 ? 100u : 200u, m <= 3 ? "Velmoria" : "Ostmark", 0, ""});
    // Hill of Velmoria has id 7 in both its maps, Hill of Ostmark has id 8. Dale lies in map 3
    // alone, which makes it a narrow scope for a city search.
    d.regions = {{1, 7, "Hill", 100, "Velmoria"}, {2, 7, "Hill", 100, "Velmoria"}, {5, 8, "Hill", 200, "Ostmark"},
                 {3, 9, "Dale", 100, "Velmoria"}};
    return d;
}

// The texts given to MakeCscFilter are postal code, city, state and country, in that order; an
// empty one is not asked for.
TEST(MplCscFilter, StatesCountriesAndTheChoiceOfFilter)
{
    MdDirectory_t directory = MdPlaces();
    const mpl::CscFilter_t none = mpl::MakeCscFilter(directory, "", "", "", "");
    EXPECT_FALSE(none.IsFound());
    EXPECT_EQ(none.Kind(), 0u);
    EXPECT_EQ(none.Size(), 0u);

    // Lower case "hill" matches through SameName. The records of maps 1 and 2 share place and
    // country and join, while the one of map 5 starts a second group.
    const mpl::CscFilter_t hills = mpl::MakeCscFilter(directory, "", "", "hill", "");
    ASSERT_EQ(hills.Size(), 2u) << "the same name in two countries";
    EXPECT_EQ(hills.Kind(), CscFilterInfo_t::kState);
    EXPECT_EQ(hills.begin()->maps, (MapNumberSet_t{1, 2})) << "one state found in two maps: one group";
    EXPECT_EQ(std::next(hills.begin())->maps, (MapNumberSet_t{5}));
    const mpl::CscFilter_t hill = mpl::MakeCscFilter(directory, "", "", "Hill", "Ostmark");
    ASSERT_EQ(hill.Size(), 1u);
    EXPECT_EQ(hill.begin()->countryId, 200u);

    const mpl::CscFilter_t country = mpl::MakeCscFilter(directory, "", "", "", "Velmoria");
    ASSERT_EQ(country.Size(), 1u);
    EXPECT_EQ(country.Kind(), CscFilterInfo_t::kCountry);
    EXPECT_EQ(country.begin()->maps, (MapNumberSet_t{1, 2, 3}));
    // A state that matches nothing falls back to the country.
    EXPECT_EQ(mpl::MakeCscFilter(directory, "", "", "Mountain", "Velmoria").Kind(), CscFilterInfo_t::kCountry);

    // A postal code without a country is no filter: the city is tried next, within the state.
    directory.cities["Vaduz"] = {13};
    // Record 13 alone, so Vaduz lies in map 13 % 10 = 3, which is also Dale's map.
    directory.runs[13] = {13, 1};
    // The code does exist, so the city filter below results from the missing country and not from
    // an unmatched code.
    directory.codes["9490"] = {{1, 1}};
    directory.searchedIn.clear();
    const mpl::CscFilter_t city = mpl::MakeCscFilter(directory, "9490", "Vaduz", "Dale", "");
    EXPECT_EQ(city.Kind(), CscFilterInfo_t::kCity);
    // A single entry also proves that the postal code was not searched, since that search would
    // have logged its scope here as well.
    EXPECT_EQ(directory.searchedIn, std::vector<MapNumberSet_t>{(MapNumberSet_t{3})}) << "the cities of Dale's map";
    // A city in a country that matches nothing is searched over all maps.
    directory.searchedIn.clear();
    EXPECT_EQ(mpl::MakeCscFilter(directory, "", "Vaduz", "", "Atlantis").Kind(), CscFilterInfo_t::kCity);
    EXPECT_EQ(directory.searchedIn, std::vector<MapNumberSet_t>{(MapNumberSet_t{1, 2, 3, 4, 5, 6})});
    // With a country the postal code comes first, within the country's maps.
    directory.searchedIn.clear();
    const mpl::CscFilter_t postal = mpl::MakeCscFilter(directory, "9490", "", "", "Velmoria");
    EXPECT_EQ(postal.Kind(), CscFilterInfo_t::kCountry) << "the postal code's group under the country's key";
    // The kind alone would not tell this from a plain country filter; the maps do, being {1} from
    // the code's record instead of {1, 2, 3}.
    EXPECT_EQ(postal.begin()->maps, (MapNumberSet_t{1}));
    EXPECT_EQ(directory.searchedIn, std::vector<MapNumberSet_t>{(MapNumberSet_t{1, 2, 3})});
}

TEST(MplCscFilter, GroupsAndRestriction)
{
    MdDirectory_t directory;
    mpl::CscFilter_t filter;
    EXPECT_FALSE(filter.IsFound());
    EXPECT_EQ(filter.Kind(), 0u);
    filter.AddToGroup(MdKey(3, 7, 1), 2);
    filter.AddToGroup(MdKey(3, 7, 2), 3);  // same state name, another country
    filter.AddToGroup(MdKey(3, 7, 1), 4);
    // Joins the group that AddToGroup began for country 2: {3} and {5, 6} become {3, 5, 6}.
    filter.AddGroup(MdKey(3, 7, 2), {5, 6});
    ASSERT_EQ(filter.Size(), 2u);
    EXPECT_EQ(filter.Kind(), 3u);
    EXPECT_EQ(filter.begin()->maps, (MapNumberSet_t{2, 4}));
    EXPECT_EQ(std::next(filter.begin())->maps, (MapNumberSet_t{3, 5, 6}));
    // Each group is cut on its own: {2, 4} shares 4 with the set and keeps it, {3, 5, 6} shares
    // nothing and takes {4, 9}.
    filter.Restrict({4, 9});
    EXPECT_EQ(filter.begin()->maps, (MapNumberSet_t{4}));
    EXPECT_EQ(std::next(filter.begin())->maps, (MapNumberSet_t{4, 9})) << "nothing shared: the whole set";
    EXPECT_THROW(filter.AddToGroup(MdKey(1, 7), 1), glo::Assert_t) << "groups of different kinds";

    mpl::CscFilter_t all;
    // The set comes from MapCount: 6 maps give the numbers 1 to 6, in one group.
    all.SelectAll(directory);
    EXPECT_TRUE(all.IsFound());
    ASSERT_EQ(all.Size(), 1u);
    EXPECT_EQ(all.begin()->maps, (MapNumberSet_t{1, 2, 3, 4, 5, 6}));
    // Countries compare by country id only, cities by place id only.
    EXPECT_TRUE(MdKey(4, 1, 9).IsSamePlace(MdKey(4, 2, 9)));
    EXPECT_FALSE(MdKey(1, 1, 9).IsSamePlace(MdKey(1, 2, 9)));
    EXPECT_TRUE(MdKey(0, 0).IsSamePlace(MdKey(0, 0)));
}

TEST(MplCscFilter, CityFilterReadsTheRunFromItsFirstRecord)
{
    MdDirectory_t directory;
    directory.cities["Vaduz"] = {13, 25};
    directory.runs[13] = {11, 3};  // the run starts before the found record
    directory.runs[25] = {25, 1};
    mpl::CscFilter_t nothing;  // a country that matched nothing
    const mpl::CityFilter_t filter(directory, "Vaduz", nothing);
    EXPECT_TRUE(filter.IsFound());
    EXPECT_EQ(filter.Kind(), CscFilterInfo_t::kCity);
    ASSERT_EQ(filter.Size(), 2u);
    // The group's key is the record the search found, not the run's first record 11.
    EXPECT_EQ(filter.begin()->placeId, 13u);
    EXPECT_EQ(filter.begin()->maps, (MapNumberSet_t{1, 2, 3})) << "records 11, 12 and 13";
    EXPECT_EQ(std::next(filter.begin())->maps, (MapNumberSet_t{5}));
    EXPECT_EQ(directory.searchedIn, std::vector<MapNumberSet_t>{(MapNumberSet_t{1, 2, 3, 4, 5, 6})})
        << "over all maps when the enclosing filter found nothing";

    // Built after the check of searchedIn, because this search logs a second scope.
    const mpl::CityFilter_t none(directory, "Nowhere", nothing);
    EXPECT_FALSE(none.IsFound());
    EXPECT_EQ(none.Size(), 0u);
}

TEST(MplCscFilter, PostalCodesOverTheAllMapsFallbackMerge)
{
    MdDirectory_t directory;
    directory.codes["9490"] = {{1, 2}, {4, 2}};  // two codes of that text: records 1-2 and 4-5
    const mpl::CscFilter_t nothing;
    // No country is scripted here, yet the filter is found: the country's text has to be non-empty
    // but need not match a record.
    const mpl::PostalCodeFilter_t filter(directory, "9490", "Liechtenstein", nothing);
    EXPECT_TRUE(filter.IsFound());
    ASSERT_EQ(filter.Size(), 1u);
    EXPECT_EQ(filter.Kind(), 0u);
    EXPECT_EQ(filter.begin()->maps, (MapNumberSet_t{1, 2, 4, 5}));

    // Within a city: the codes' maps form a group under the city's key.
    directory.cities["Vaduz"] = {13};
    directory.runs[13] = {13, 1};
    const mpl::CityFilter_t city(directory, "Vaduz", nothing);
    // Building the city filter logged its own search over all maps, which must go before the
    // postal code's scope is checked.
    directory.searchedIn.clear();
    const mpl::PostalCodeFilter_t inCity(directory, "9490", "Liechtenstein", city);
    ASSERT_EQ(inCity.Size(), 1u);
    EXPECT_EQ(inCity.Kind(), CscFilterInfo_t::kCity);
    EXPECT_EQ(inCity.begin()->placeId, 13u);
    EXPECT_EQ(inCity.begin()->maps, (MapNumberSet_t{1, 2, 4, 5})) << "the codes' maps under the city's key";
    // The scope is the city's map 3. The group still holds 1, 2, 4 and 5 because the scripted
    // search returns its records whatever the scope.
    EXPECT_EQ(directory.searchedIn, std::vector<MapNumberSet_t>{(MapNumberSet_t{3})});
    EXPECT_FALSE(mpl::PostalCodeFilter_t(directory, "9490", "", nothing).IsFound()) << "no country, no filter";
}

} // namespace

namespace {

// Label forms of found places by label offset; names compare without regard to case.
class MdLabels_t : public mpl::FoundPlaceLabels_t {
public:
    // Keyed by (label offset, form).
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> forms;
    std::string Label(const mpl::FoundPlace_t& place, std::uint32_t form) override
    {
        auto it = forms.find({place.labelOffset, form});
        // A form that is not scripted reads as empty text, which stands for a place without an
        // abbreviation or, at offset 40, without any label.
        return it == forms.end() ? std::string() : it->second;
    }
    bool SameName(const std::string& a, const std::string& b) override
    {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
    std::uint16_t CodePage() const override { return 1252; }
};

TEST(MplFoundPlaces, ListTextsOfCountriesAndStates)
{
    // The runtime code page outlives the test, so it is saved here and put back at the end.
    const std::uint32_t savedCodePage = glo::GetRuntimeCodePage();
    glo::SetRuntimeCodePage(1252);
    MdLabels_t labels;
    labels.forms[{10, mpl::FoundPlaceLabels_t::kFirstForm}] = "NEW YORK";
    labels.forms[{10, mpl::FoundPlaceLabels_t::kSecondForm}] = "NY";
    labels.forms[{20, mpl::FoundPlaceLabels_t::kFirstForm}] = "VERMONT";  // no abbreviation
    labels.forms[{30, mpl::FoundPlaceLabels_t::kFirstForm}] = "UTAH";
    labels.forms[{30, mpl::FoundPlaceLabels_t::kSecondForm}] = "utah";      // the same name
    const std::string withOther = win::LoadResourceString(6664, __FILE__, __LINE__).GetText();
    const auto both = [&](const std::string& a, const std::string& b) {
        std::string t = withOther;
        // The resource text must hold both %0 and %1; otherwise find gives npos and replace throws
        // std::out_of_range.
        t.replace(t.find("%0"), 2, a);
        t.replace(t.find("%1"), 2, b);
        return t;
    };
    // The two search texts are those expected for the modes 2 and 0x802.
    struct Case_t {
        mpl::FoundPlace_t place;
        std::string display, search2, search802;
    };
    const Case_t cases[] = {
        // found by its full name: folded, with the abbreviation as it reads
        {{"NEW YORK", 10, 1, false}, both("New York", "NY"), "NEW YORK", "New York"},
        // found by its abbreviation: as it stands, with the full name folded
        {{"NY", 10, 1, true}, both("NY", "New York"), "NY", "NY"},
        // no other form, or one that is the same name: the name alone
        {{"VERMONT", 20, 2, false}, "Vermont", "VERMONT", "Vermont"},
        {{"UTAH", 30, 3, false}, "Utah", "UTAH", "Utah"},
        {{"utah", 30, 3, true}, "utah", "utah", "utah"},
        {{"VT", 40, 4, true}, "VT", "VT", "VT"},
    };
    for (const Case_t& c : cases) {
        EXPECT_EQ(mpl::FoundPlaceDisplayName(c.place, labels), c.display) << c.place.name;
        EXPECT_EQ(mpl::FoundPlaceSearchText(c.place, labels, 2), c.search2) << c.place.name;
        // Mode 2 gives the name as found. With 0x800 added, a name not found by its abbreviation
        // is folded, "UTAH" to "Utah", while "NY" and "utah" stay as they are.
        EXPECT_EQ(mpl::FoundPlaceSearchText(c.place, labels, 0x802), c.search802) << c.place.name;
    }
    // Reached even when a comparison above fails, since EXPECT_EQ carries on where ASSERT_EQ would
    // leave the test.
    glo::SetRuntimeCodePage(savedCodePage);
}

} // namespace
