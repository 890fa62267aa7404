// The map directory's searches over a small index built here: a map the product does not
// install, one city name in two states and two maps, streets with and without names; the city
// and state candidates the place filter makes of them, the criteria the strategies build for
// them, and which hits the state and country strategies keep.

#include "fnd/FND_NameSearch.h"
#include "fnd/FND_Strategy.h"
#include "mpl/MPL_MapDirectory.h"

#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class FndDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        support::SearchIndexContent_t c;
        c.mapIds = {9, 1701, 1702};  // 9: listed by the index, installed nowhere
        c.srt = support::BuildSrt({support::LatinSrtSection()});
        c.countries = {{"USA", 2, 1}, {"USA", 3, 1}};
        c.regions = {{"OHIO", 2, 1, 1}, {"ILLINOIS", 3, 1, 1}};
        c.cities = {{"SPRINGFIELD", 2, 1, 1, 0}, {"SPRINGFIELD", 3, 1, 1, 0}, {"SPRING VALLEY", 2, 2, 1, 0}};
        c.streets = {{"MAIN ST", 2, 0}, {"MAIN ST", 3, 1}, {"MAPLE AVE", 2, 0}, {"OAK ST", 1, -1}};
        const support::Bytes_t mdr = support::BuildSearchIndex(c, &info);
        support::WriteImage(dir / "index.img", {{"FAM.MDR", std::string(mdr.begin(), mdr.end())}, {"FAM.SRT", c.srt}});
        directory = std::make_unique<mpl::MapDirectory_t>(mpl::ImageLocation_t(dir / "index.img", true, "", nullptr), "FAM");
        directory->SetProduct(0x10001, mpl::ProductSources_t{});
    }
    support::TempDir_t dir;
    support::SearchIndexInfo_t info;
    std::unique_ptr<mpl::MapDirectory_t> directory;
};

TEST_F(FndDirectory, NameSearchesAsRanges)
{
    EXPECT_EQ(directory->MapCount(), 3u);
    // Streets that begin with the text, in the index's order, each name once; case aside.
    EXPECT_EQ(fnd::StreetNames(*directory, "MA", 10), (std::vector<std::string>{"MAIN ST", "MAPLE AVE"}));
    EXPECT_EQ(fnd::StreetNames(*directory, "ma", 1), (std::vector<std::string>{"MAIN ST"}));
    EXPECT_TRUE(fnd::StreetNames(*directory, "ZED", 10).empty()) << "nothing found is an empty range, not an error";
    mpl::StreetCriteria_t main;
    main.name = "MAIN ST";
    std::set<std::uint32_t> streetMaps;
    for (const mpl::FoundStreet_t& s : directory->SearchStreets(main)) {
        EXPECT_EQ(s.name, "MAIN ST");
        streetMaps.insert(s.mapNumber);
    }
    EXPECT_FALSE(streetMaps.empty());
    // A copied iterator goes on with its own workspace.
    mpl::CityCriteria_t spring;
    spring.name = "SPRING";
    const mpl::CityRange_t cities = directory->SearchCities(spring);
    auto it = cities.begin();
    ASSERT_NE(it, cities.end());
    auto copy = it;
    std::vector<std::string> a, b;
    for (; it != cities.end(); ++it) a.push_back(it->name);
    for (; copy != cities.end(); ++copy) b.push_back(copy->name);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 3u);
    const std::vector<std::string> names = fnd::CityNames(*directory, "SPRING", 10);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"SPRING VALLEY", "SPRINGFIELD"}))
        << "each name once";
    EXPECT_EQ(names.size(), 2u);
    // The exact street among those it begins; a name only begun is the first that begins so.
    ASSERT_TRUE(fnd::FindStreet(*directory, "main st").has_value());
    EXPECT_EQ(fnd::FindStreet(*directory, "main st")->name, "MAIN ST");
    EXPECT_EQ(fnd::FindStreet(*directory, "MAP")->name, "MAPLE AVE");
    EXPECT_FALSE(fnd::FindStreet(*directory, "ELM").has_value());
}

TEST_F(FndDirectory, NoLabelReadsAsAnEmptyNameAndMapIdsAreChecked)
{
    EXPECT_EQ(directory->GetLabel(0xFFFFFFFFu, 0), "");
    EXPECT_EQ(directory->GetLabel(0, 0x10), "");
    EXPECT_EQ(directory->GetMapId(2), 1701u);
    EXPECT_EQ(directory->FindMapRecord(1702), 3u);
    EXPECT_THROW(directory->GetMapId(4), mpl::MdbException_t);
    EXPECT_THROW(directory->FindMapRecord(1234), mpl::MdbException_t);
    // None of the maps is installed here: there is nothing to search.
    EXPECT_TRUE(fnd::InstalledMapNumbers(*directory).empty());
    EXPECT_FALSE(directory->IsMapInstalled(9));
}

TEST_F(FndDirectory, CandidatesAndTheCriteriaOfEachStrategy)
{
    // One city name in two states: two candidates, each with its map.
    const mpl::CscFilter_t both = mpl::MakeCscFilter(*directory, "", "SPRINGFIELD", "", "");
    ASSERT_TRUE(both.IsFound());
    ASSERT_EQ(both.Size(), 2u);
    EXPECT_EQ(both.Kind(), mpl::CscFilterInfo_t::kCity);
    std::set<std::uint32_t> maps;
    for (const mpl::CscFilterInfo_t& c : both) maps.insert(c.maps.begin(), c.maps.end());
    EXPECT_EQ(maps, (std::set<std::uint32_t>{2, 3}));
    // The state narrows it to the one in Ohio.
    const mpl::CscFilter_t ohio = mpl::MakeCscFilter(*directory, "", "SPRINGFIELD", "ohio", "");
    ASSERT_EQ(ohio.Size(), 1u);
    EXPECT_EQ(ohio.begin()->maps, (mpl::MapNumberSet_t{2}));

    const mpl::FoundStreet_t street = *fnd::FindStreet(*directory, "MAIN ST");
    const mpl::CscFilterInfo_t& city = *ohio.begin();
    const mpl::AddressCriteria_t byCity = fnd::MakeAddressStrategy(city.kind, "", "")->BuildCriteria("12", street, city, -1);
    EXPECT_EQ(byCity.city, static_cast<std::int32_t>(city.placeId));
    EXPECT_EQ(byCity.maps, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(byCity.houseNumber, "12");
    mpl::CscFilterInfo_t all;
    all.maps = {3, 1, 2};
    const mpl::AddressCriteria_t any = fnd::MakeAddressStrategy(0, "", "")->BuildCriteria("12", street, all, 7);
    EXPECT_EQ(any.city, -1);
    EXPECT_EQ(any.postal, 7);
    EXPECT_EQ(any.maps, (std::vector<std::uint32_t>{1, 2, 3}));
    const mpl::IntersectionCriteria_t cross =
        fnd::MakeIntersectionStrategy(city.kind, "", "")->BuildCriteria(street, street, city, -1);
    EXPECT_EQ(cross.city, static_cast<std::int32_t>(city.placeId));
}

TEST_F(FndDirectory, WhichHitsTheStateAndCountryStrategiesKeep)
{
    struct Case_t {
        const char* state;
        const char* country;
        fnd::HitPlace_t hit;
        bool kept;
    };
    const Case_t cases[] = {
        // State strategy: the region decides, with the country when one is named.
        {"OHIO", "USA", {"Ohio", "usa"}, true},   // names equal in the sort order, case aside
        {"OHIO", "USA", {"Ohio", "Canada"}, false},
        {"OHIO", "USA", {"Iowa", "USA"}, false},
        {"OHIO", "USA", {"Ohio", ""}, false},      // a region without its country
        {"OHIO", "", {"Ohio", "Canada"}, true},
        {"OHIO", "USA", {"", "USA"}, true},        // no region: the country decides
        {"OHIO", "USA", {"", "Canada"}, false},
        {"OHIO", "USA", {"", ""}, true},           // no place at all: kept
        {"OHIO", "USA", {"OHIOX", "USA"}, false},  // names of different length never equal
        // Country strategy.
        {"", "USA", {"Ohio", "USA"}, true},
        {"", "USA", {"Ohio", "Mexico"}, false},
        {"", "USA", {"Ohio", ""}, true},
    };
    for (const Case_t& c : cases) {
        const fnd::PlaceAddressStrategy_t strategy(c.state, c.country);
        EXPECT_EQ(strategy.Keeps(*directory, c.hit), c.kept)
            << c.state << "/" << c.country << " hit " << c.hit.region << "/" << c.hit.country;
    }
}

TEST(FndProgress, EachCandidateTakesAnEqualShareOfTheBar)
{
    struct Case_t {
        std::uint32_t candidate, count;
        std::int32_t percent, bar;
    };
    const Case_t cases[] = {{0, 1, 0, 0}, {0, 1, 50, 50},  {0, 1, 100, 100}, {0, 2, 50, 25}, {1, 2, 50, 75},
                            {1, 3, 0, 33}, {1, 3, 50, 50}, {2, 3, 75, 92},   {0, 0, 50, 0}, {3, 2, 50, 100}};
    for (const Case_t& c : cases)
        EXPECT_EQ(fnd::CandidateProgress(c.candidate, c.count, c.percent), c.bar) << c.candidate << "/" << c.count;
}

} // namespace

#include "fnd/FND_ResultComparison.h"

namespace {

TEST_F(FndDirectory, ResultsOrderByTheIndexsSortTable)
{
    fnd::ResultComparison_t fresh;
    EXPECT_THROW(fresh.CompareNames("A", "B"), glo::Assert_t) << "no sort table set yet";
    struct Case_t {
        const char *a, *b;
        int order;
    };
    const Case_t cases[] = {{"ROSE", "ROSEWOOD", -1}, {"ROSEWOOD", "ROSE", 1}, {"rose", "ROSE", 0}, {"Abbey", "abbot", -1},
                            {"Zug", "\xC3\x84gerten", 1}, {"", "", 0}};
    // The table itself and the codes the index read from it give one order.
    for (int way = 0; way < 2; ++way) {
        fnd::ResultComparison_t compare;
        if (way == 0) compare.SetSortTable(directory->GetSortTable(), directory->GetCodePage());
        else compare.SetDirectory(*directory);
        for (const Case_t& c : cases) EXPECT_EQ(compare.CompareNames(c.a, c.b), c.order) << c.a << " ? " << c.b << " way " << way;
    }
    EXPECT_EQ(fnd::ResultComparison_t::CompareDistances(1.0, 2.0), -1);
    EXPECT_EQ(fnd::ResultComparison_t::CompareBearings(3.0, 3.0), 0);
    EXPECT_EQ(fnd::ResultComparison_t::CompareNumbers(5, -5), 1);
    // Points of interest of one name order by their location names.
    fnd::FindResult_t a, b;
    a.name = b.name = "BANK";
    a.locationName = ", Zurich";
    b.locationName = ", Basel";
    const fnd::FeatureResultLess_t less(directory->GetSortTable(), directory->GetCodePage());
    EXPECT_TRUE(less(b, a));
    EXPECT_FALSE(less(a, b));
    b.name = "bank";
    EXPECT_TRUE(less(b, a)) << "names the table finds equal";
}

} // namespace

namespace {

TEST(FndNameLists, CountriesFromTheFirstNameNotBelowTheText)
{
    support::TempDir_t dir;
    support::SearchIndexContent_t c;
    c.mapIds = {1701, 1702};
    c.srt = support::BuildSrt({support::LatinSrtSection()});
    c.countries = {{"RIVIERA", 1, 1}, {"ROSEAU", 1, 2}, {"ROSEVILLE", 2, 1}, {"RUSSIA", 2, 2}};
    const support::Bytes_t mdr = support::BuildSearchIndex(c);
    support::WriteImage(dir / "index.img", {{"FAM.MDR", std::string(mdr.begin(), mdr.end())}, {"FAM.SRT", c.srt}});
    mpl::MapDirectory_t directory(mpl::ImageLocation_t(dir / "index.img", true, "", nullptr), "FAM");
    const auto names = [&](const mpl::CountryCriteria_t& criteria) {
        std::vector<std::string> out;
        for (const mpl::FoundCountry_t& f : directory.SearchCountries(criteria)) out.push_back(f.name);
        return out;
    };
    EXPECT_EQ(names({"ROSE", 0, 0}), (std::vector<std::string>{"ROSEAU", "ROSEVILLE", "RUSSIA"}));
    EXPECT_TRUE(names({"ROSE", 0, 3}).empty()) << "only names equal to the text";
    EXPECT_EQ(names({"roseau", 0, 3}), (std::vector<std::string>{"ROSEAU"}));
    EXPECT_THROW(directory.SearchCountries({"ROSE", 1, 0}), glo::Assert_t);
    EXPECT_EQ(fnd::PlaceNames(directory, "ros", 10, false), (std::vector<std::string>{"ROSEAU", "ROSEVILLE"}));
    EXPECT_TRUE(fnd::PlaceNames(directory, "X", 10, false).empty());
}

TEST(FndNameLists, BothNameSetsMergeInNameOrderThePlainNameFirst)
{
    const std::vector<mpl::FoundCountry_t> plain = {{"ALBA", 1, 0, false}, {"BERG", 2, 0, false}};
    const std::vector<mpl::FoundCountry_t> other = {{"BERG", 3, 0, true}, {"CAPE", 4, 0, true}};
    const std::vector<mpl::FoundCountry_t> merged = mpl::SearchNameLists(nullptr, 1252, plain, other, {"B", 16, 0});
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[0].name, "BERG");
    EXPECT_FALSE(merged[0].alternate);
    EXPECT_EQ(merged[1].name, "BERG");
    EXPECT_TRUE(merged[1].alternate);
    EXPECT_EQ(merged[2].name, "CAPE");
    EXPECT_EQ(mpl::SearchNameLists(nullptr, 1252, plain, other, {"B", 128, 0}).size(), 2u);
}

} // namespace
