// The point search of the map directory on the Liechtenstein product of velmor-mapgen (Map data
// © OpenStreetMap contributors, ODbL): the categories a choice stands for, each found point in
// the category and subtype its OSM tags give (read here with libosmium), two categories merged
// in name order, the place and the limit kept to, and a cancel ending the run as cancelled.

#include "FND_RealProduct.h"

#include "fnd/FND_FeatureSearch.h"
#include "fnd/FND_ResultComparison.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_SearchParameters.h"
#include "pal/PAL_CodePage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using Types_t = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

// What a choice of category searches for: the index's category codes with their subtype bits.
TEST(FndFeatureCriteria, AChoiceStandsForTheCategoriesOfItsTree)
{
    constexpr std::uint32_t kAll = mpl::kAllSubtypeBits;
    Types_t all = {{0, kAll}};
    for (std::uint16_t c = 1; c <= 15; ++c) all.emplace_back(c, kAll);
    for (std::uint16_t c = 64; c <= 67; ++c) all.emplace_back(c, kAll);
    struct Case_t {
        const char* what;
        mpl::Items_t type, subtype;
        Types_t want;
    };
    const Case_t cases[] = {
        {"every point", 206, 250, all},
        {"cities", 202, 0, {{1, kAll}}},
        {"all food and drink", 223, 259, {{2, kAll}}},
        {"restaurants of no cuisine of their own", 223, 316, {{2, 1u << 0}}},
        {"American food, two subtypes", 223, 304, {{2, 1u << 1 | 1u << 14}}},
        {"banks and ATMs", 227, 0, {{7, 1u << 6}}},
        {"hospitals, in two categories", 231, 0, {{8, 1u << 2}, {11, 1u << 8}}},
    };
    const mpl::MdrSearchParameters_t parameters;
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        const mpl::FeatureCriteria_t criteria = parameters.BuildFeatureCriteria("Rex", c.type, c.subtype, {4, 2}, 3);
        EXPECT_EQ(criteria.types, c.want);
        EXPECT_EQ(criteria.name, "Rex");
        EXPECT_EQ(criteria.maps, (std::vector<std::uint32_t>{4, 2}));
        EXPECT_EQ(criteria.mode, 3u);
    }
}

#ifdef VELMOR_MAPGEN_PROGRAM
}  // namespace
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>
namespace {

// The index's category and subtype of a named node by its OSM tags (the find dialogs' food 2
// and lodging 3 of the category tree).
struct FoodAndLodging_t : osmium::handler::Handler {
    std::map<std::string, std::set<std::pair<int, int>>> kinds;
    void node(const osmium::Node& n)
    {
        static const std::map<std::pair<std::string, std::string>, std::pair<int, int>> kTable = {
            {{"amenity", "restaurant"}, {2, 0}}, {{"amenity", "cafe"}, {2, 14}},     {{"amenity", "fast_food"}, {2, 7}},
            {{"tourism", "hotel"}, {3, 1}},      {{"tourism", "guest_house"}, {3, 2}}, {{"tourism", "hostel"}, {3, 2}},
            {{"tourism", "camp_site"}, {3, 3}},
        };
        const char* name = n.tags().get_value_by_key("name");
        if (!name || !*name || n.tags().has_key("place")) return;
        for (const auto& [tag, kind] : kTable)
            if (n.tags().has_tag(tag.first.c_str(), tag.second.c_str())) kinds[name].insert(kind);
    }
};

struct Never_t : fnd::NameSearchControl_t {
    bool Cancelled() override { return false; }
    void SetPos(std::int32_t) override {}
};

class FndFeatureSearch : public fndtest::ProductTest_t {
protected:
    void SetUp() override
    {
        ProductTest_t::SetUp();
        if (Stopped()) return;
        work.directory = directory;
        work.candidates.SelectAll(*directory);
        work.limit = 2000;
    }
    void TearDown() override { mpl::CloseMapDirectory(); }
    fnd::FeatureSearchWork_t work;
    const mpl::MdrSearchParameters_t parameters;
};

TEST_F(FndFeatureSearch, TwoCategoriesMergeInNameOrderEachPointWithItsSubtype)
{
    FoodAndLodging_t extract;
    osmium::io::Reader input{fndtest::LiechtensteinExtract(), osmium::osm_entity_bits::node};
    osmium::apply(input, extract);
    input.close();
    ASSERT_GT(extract.kinds.size(), 20u);
    mpl::FeatureCriteria_t criteria;
    criteria.types = {{2, mpl::kAllSubtypeBits}, {3, mpl::kAllSubtypeBits}};
    criteria.mode = 0;
    std::vector<mpl::FoundFeature_t> found;
    for (const mpl::FoundFeature_t& f : directory->SearchFeatures(criteria)) found.push_back(f);
    const MDB_srt_type* table = directory->GetSortTable();
    std::size_t checked = 0;
    std::set<std::string> names;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const mpl::FoundFeature_t& f = found[i];
        names.insert(f.name);
        if (i > 0) EXPECT_FALSE(mpl::LabelLess(table, pal::FromUtf8(1252, f.name), pal::FromUtf8(1252, found[i - 1].name))) << f.name;
        EXPECT_TRUE(f.type == 2 || f.type == 3) << f.name;
        const auto kind = extract.kinds.find(f.name);
        if (kind == extract.kinds.end()) continue;
        EXPECT_TRUE(kind->second.count({f.type, f.subtype})) << f.name << " found as " << int(f.type) << "/" << int(f.subtype);
        ++checked;
    }
    for (const auto& [name, kinds] : extract.kinds) EXPECT_TRUE(names.count(name)) << name << " is not among food and lodging";
    EXPECT_GT(checked, 20u);
    // One subtype alone (the subtype index): the cafes, nothing else.
    criteria.types = {{2, 1u << 14}};
    std::size_t cafes = 0;
    for (const mpl::FoundFeature_t& f : directory->SearchFeatures(criteria)) {
        EXPECT_EQ(f.subtype, 14) << f.name;
        ++cafes;
    }
    EXPECT_GT(cafes, 3u);
    // Type entries the index cannot hold find nothing (not every point).
    criteria.types = {{0x2A0, mpl::kAllSubtypeBits}};
    EXPECT_EQ(directory->SearchFeatures(criteria).begin(), directory->SearchFeatures(criteria).end());
}

TEST_F(FndFeatureSearch, ThePlaceAndTheLimitAreKeptAndACancelEndsTheRun)
{
    work.criteria = parameters.BuildFeatureCriteria("", 206, 0, {}, 3);
    Never_t never;
    fnd::RunFeatureSearch(work, never);
    const std::size_t everywhere = work.results.size();
    ASSERT_GT(everywhere, 300u);
    // In name order, as the list shows them first.
    const fnd::FeatureResultLess_t less(directory->GetSortTable(), directory->GetCodePage());
    for (std::size_t i = 1; i < work.results.size(); ++i) EXPECT_FALSE(less(work.results[i], work.results[i - 1]));
    // Vaduz: every point found there lies in Vaduz.
    work.results.clear();
    work.candidates = mpl::MakeCscFilter(*directory, "", "Vaduz", "", "");
    ASSERT_TRUE(work.candidates.IsFound());
    fnd::RunFeatureSearch(work, never);
    ASSERT_FALSE(work.results.empty());
    EXPECT_LT(work.results.size(), everywhere);
    // (Vaduz itself, a point of the city category, is not named again in its location.)
    for (const fnd::FindResult_t& r : work.results)
        EXPECT_TRUE(r.name == "Vaduz" || r.locationName.find("Vaduz") != std::string::npos) << r.name << ": " << r.locationName;
    // The limit.
    work.results.clear();
    work.candidates = mpl::CscFilter_t();
    work.candidates.SelectAll(*directory);
    work.limit = 7;
    fnd::RunFeatureSearch(work, never);
    EXPECT_EQ(work.results.size(), 7u);
    // A cancel, seen first by the engine's poll or by the worker's loop, ends the run as cancelled.
    struct After_t : fnd::NameSearchControl_t {
        int polls = 0, after = 0;
        bool Cancelled() override { return ++polls > after; }
        void SetPos(std::int32_t) override {}
    };
    for (int after : {0, 1, 3, 40}) {
        After_t cancel;
        cancel.after = after;
        work.results.clear();
        work.limit = 2000;
        EXPECT_THROW(fnd::RunFeatureSearch(work, cancel), glo::Terminate_t) << after;
    }
}

TEST_F(FndFeatureSearch, AnEditKeepsAWholeNameOrTheBeginningOfOne)
{
    const mpl::FeatureCriteria_t all = parameters.BuildFeatureCriteria("", 206, 0, {}, 0);
    const std::vector<std::string> names = fnd::FeatureNames(*directory, all, "Va", 50);
    ASSERT_FALSE(names.empty());
    std::set<std::string> once(names.begin(), names.end());
    EXPECT_EQ(once.size(), names.size()) << "each name once";
    const std::string& name = names.front();
    struct Case_t {
        std::string typed;
        bool partial;
        std::string want;
    };
    const Case_t cases[] = {
        {name, true, name},
        {name, false, name},
        {name.substr(0, 2), true, name.substr(0, 2)},
        {name.substr(0, 2), false, ""},
        {"Qqqzz", true, ""},
        {"", true, ""},
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(fnd::SelectFeatureText(*directory, all, c.typed, c.partial), c.want) << c.typed << " " << c.partial;
    EXPECT_TRUE(fnd::FeatureNames(*directory, all, "Qqqzz", 5).empty());
    EXPECT_LE(fnd::FeatureNames(*directory, all, "S", 3).size(), 3u);
}
#endif

} // namespace
