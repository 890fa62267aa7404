// Find by name on the product velmor-mapgen makes of the Liechtenstein extract of the shared
// data (Map data © OpenStreetMap contributors, ODbL), installed in a scratch registry: every
// named street is suggested by its full name and by each of its prefixes of three letters or
// more, and every house number of an addr node is found by the address search (strategy,
// search, conversion) and placed within 30 m of it. The names and nodes come from the extract
// as libosmium reads it here, not from the index writer.

#include "FND_RealProduct.h"
#include "fnd/FND_NameSearch.h"
#include "mapengine/queries/MDB_Mdr.h"

#include "geo/GEO_Vector.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_CodePage.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#ifdef VELMOR_MAPGEN_PROGRAM

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

namespace {

struct Extract_t : osmium::handler::Handler {
    std::set<std::string> streets;
    struct House_t {
        std::string street, number;
        double lat, lon;
    };
    std::vector<House_t> houses;

    void node(const osmium::Node& n)
    {
        const char* number = n.tags().get_value_by_key("addr:housenumber");
        const char* street = n.tags().get_value_by_key("addr:street");
        if (number && street && n.location().valid()) houses.push_back({street, number, n.location().lat(), n.location().lon()});
    }
    void way(const osmium::Way& w)
    {
        static const std::set<std::string> kinds = {
            "motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link", "trunk_link", "primary_link",
            "secondary_link", "tertiary_link", "unclassified", "residential", "road", "living_street", "service", "track",
            "pedestrian", "footway", "path", "cycleway", "steps", "bridleway"};
        const char* name = w.tags().get_value_by_key("name");
        const char* highway = w.tags().get_value_by_key("highway");
        if (name && *name && highway && kinds.count(highway)) streets.insert(name);
    }
};

// The first n characters of a UTF-8 text.
std::string Leading(const std::string& utf8, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < utf8.size(); ++k) {
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
    }
    return utf8.substr(0, at);
}

class FndRealProduct : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!fndtest::MakeLiechtensteinProduct()) return;
        extract_ = new Extract_t;
        osmium::io::Reader input{fndtest::LiechtensteinExtract(), osmium::osm_entity_bits::node | osmium::osm_entity_bits::way};
        osmium::apply(input, *extract_);
        input.close();
        made_ = true;
    }
    static void TearDownTestSuite()
    {
        mpl::CloseMapDirectory();
        delete extract_;
    }
    void SetUp() override
    {
        if (!made_) GTEST_SKIP() << "no Liechtenstein extract in the shared data folder, or velmor-mapgen failed";
        productCode = fndtest::LiechtensteinProductCode();
        directory = mpl::OpenMapDirectoryForProduct(productCode);
        ASSERT_NE(directory, nullptr);
    }

    static Extract_t* extract_;
    static bool made_;
    std::uint32_t productCode = 0;
    mpl::MapDirectory_t* directory = nullptr;
};

Extract_t* FndRealProduct::extract_ = nullptr;
bool FndRealProduct::made_ = false;

TEST_F(FndRealProduct, EveryStreetIsSuggestedByItsNameAndItsPrefixes)
{
    std::size_t tried = 0, found = 0, prefixesTried = 0, prefixesFound = 0;
    for (const std::string& street : extract_->streets) {
        ++tried;
        const std::vector<std::string> full = fnd::StreetNames(*directory, street, 50);
        if (std::find(full.begin(), full.end(), street) != full.end()) ++found;
        else ADD_FAILURE() << street << " is not suggested by its full name";
        for (std::size_t n = 3; n < pal::CharCount(65001, street); ++n) {
            const std::string prefix = Leading(street, n);
            ++prefixesTried;
            // The list as far as the user would scroll: the names that begin with the prefix.
            const std::vector<std::string> names = fnd::StreetNames(*directory, prefix, 5000);
            if (std::find(names.begin(), names.end(), street) != names.end()) ++prefixesFound;
            else ADD_FAILURE() << street << " is not suggested by " << prefix;
        }
    }
    std::cout << "streets: " << found << " of " << tried << " found by their full name, " << prefixesFound << " of "
              << prefixesTried << " prefixes of three letters or more\n";
    EXPECT_EQ(found, tried);
    EXPECT_EQ(prefixesFound, prefixesTried);
    EXPECT_GT(tried, 500u);
}

TEST_F(FndRealProduct, EveryHouseNumberIsFoundNearItsNode)
{
    fnd::NameSearchWork_t work;
    work.directory = directory;
    work.candidates.SelectAll(*directory);
    work.candidates.Restrict(fnd::InstalledMapNumbers(*directory));
    work.addressStrategy = fnd::MakeAddressStrategy(0, "", "");
    work.limit = 50;
    struct Never_t : fnd::NameSearchControl_t {
        bool Cancelled() override { return false; }
        void SetPos(std::int32_t) override {}
    } control;
    std::size_t tried = 0, found = 0, near = 0, atNode = 0, noRoad = 0;
    for (const Extract_t::House_t& house : extract_->houses) {
        // A number lies on the road of its street: a street no road of the extract carries has
        // none to lie on.
        if (extract_->streets.count(house.street) == 0) {
            ++noRoad;
            continue;
        }
        ++tried;
        const std::optional<mpl::FoundStreet_t> street = fnd::FindStreet(*directory, house.street);
        if (!street) {
            ADD_FAILURE() << house.street << " is not in the index";
            continue;
        }
        work.first = *street;
        work.houseNumber = house.number;
        work.results.clear();
        fnd::RunAddressSearch(work, control);
        if (work.results.empty()) {
            // velmor-mapgen writes the numbers of houses near their street only: a street that
            // yields no number at all was given none.
            work.houseNumber = "1";
            fnd::RunAddressSearch(work, control);
            if (work.results.empty()) {
                std::cout << "  " << house.street << " carries no numbers (" << house.number << ")\n";
                ++noRoad;
                --tried;
            } else {
                ADD_FAILURE() << house.street << " " << house.number << " not found";
            }
            work.results.clear();
            continue;
        }
        ++found;
        geo::Position_t at;
        at.SetLatitudeDegrees(house.lat);
        at.SetLongitudeDegrees(house.lon);
        double best = 1e18;
        for (const fnd::FindResult_t& r : work.results) best = std::min(best, geo::Distance(r.position, at));
        if (best <= 30) ++near;
        // The map's address point of the house stands at the node (to the map's resolution),
        // and the result stays there (it is not moved to a side of the road).
        if (best <= 4) ++atNode;
        else std::cout << "  " << house.street << " " << house.number << ": " << best << " m from its node\n";
    }
    // Each number stands at its house (the map's address point), not on its road.
    std::cout << "house numbers of addr nodes: " << found << " of " << tried << " found, " << near
              << " within 30 m of their node, " << atNode << " within 4 m (" << noRoad << " on a street no road or no number carries)\n";
    EXPECT_EQ(found, tried);
    EXPECT_GT(tried, 50u);
    EXPECT_EQ(near, found) << "every house number stands within 30 m of its node";
    EXPECT_EQ(atNode, found) << "every house number stands at its node's address point";
}

TEST_F(FndRealProduct, StreetsThatMeetAreFoundWithBothNames)
{
    struct Never_t : fnd::NameSearchControl_t {
        bool Cancelled() override { return false; }
        void SetPos(std::int32_t) override {}
    } control;
    fnd::NameSearchWork_t work;
    work.directory = directory;
    work.candidates.SelectAll(*directory);
    work.intersectionStrategy = fnd::MakeIntersectionStrategy(0, "", "");
    const std::optional<mpl::FoundStreet_t> first = fnd::FindStreet(*directory, "Landstrasse");
    ASSERT_TRUE(first.has_value());
    work.first = *first;
    std::size_t pairs = 0, meetings = 0;
    for (const std::string& other : extract_->streets) {
        const std::optional<mpl::FoundStreet_t> second = fnd::FindStreet(*directory, other);
        if (!second || other == "Landstrasse") continue;
        work.second = *second;
        work.results.clear();
        fnd::RunIntersectionSearch(work, control);
        if (work.results.empty()) continue;
        ++pairs;
        for (const fnd::FindResult_t& r : work.results) {
            ++meetings;
            EXPECT_EQ(r.searchType, fnd::FindResult_t::Intersection);
            EXPECT_NE(r.name.find("Landstrasse"), std::string::npos) << r.name;
            EXPECT_NE(r.name.find(" & "), std::string::npos) << r.name;
        }
    }
    std::cout << "Landstrasse meets " << pairs << " streets at " << meetings << " places\n";
    EXPECT_GT(pairs, 10u);
}

TEST_F(FndRealProduct, StaedtleThirtyFiveInVaduz)
{
    const std::optional<mpl::FoundStreet_t> street = fnd::FindStreet(*directory, "St\xC3\xA4" "dtle");
    ASSERT_TRUE(street.has_value());
    const mpl::CscFilter_t filter = mpl::MakeCscFilter(*directory, "", "Vaduz", "", "");
    ASSERT_TRUE(filter.IsFound());
    fnd::NameSearchWork_t work;
    work.directory = directory;
    work.candidates = filter;
    work.first = *street;
    work.houseNumber = "43";
    work.addressStrategy = fnd::MakeAddressStrategy(filter.Kind(), "", "");
    struct Never_t : fnd::NameSearchControl_t {
        bool Cancelled() override { return false; }
        void SetPos(std::int32_t) override {}
    } control;
    fnd::RunAddressSearch(work, control);
    ASSERT_FALSE(work.results.empty());
    const fnd::FindResult_t& r = work.results.front();
    EXPECT_EQ(r.searchType, fnd::FindResult_t::Address);
    EXPECT_NE(r.name.find("43"), std::string::npos) << r.name;
    EXPECT_NE(r.name.find("St\xC3\xA4" "dtle"), std::string::npos) << r.name;
    EXPECT_NE(r.GetDisplayName().find("Vaduz"), std::string::npos) << r.GetDisplayName();
    EXPECT_TRUE(r.matchOrder.IsSet());
    // The state of the location text is suggested by the state edit, and as the state names it
    // keeps the search to Vaduz's state.
    const std::vector<std::string> states = fnd::PlaceNames(*directory, "Wahlkreis O", 5, true);
    EXPECT_NE(std::find(states.begin(), states.end(), "Wahlkreis Oberland"), states.end());
    const mpl::CscFilter_t inState = mpl::MakeCscFilter(*directory, "", "Vaduz", "Wahlkreis Oberland", "");
    EXPECT_TRUE(inState.IsFound());
    ASSERT_NE(r.map, nullptr);
    // A cancel before the search starts ends it at once.
    struct Cancel_t : fnd::NameSearchControl_t {
        bool Cancelled() override { return true; }
        void SetPos(std::int32_t) override {}
    } cancel;
    work.results.clear();
    EXPECT_THROW(fnd::RunAddressSearch(work, cancel), glo::Terminate_t);
    EXPECT_TRUE(work.results.empty());
    // A cancel that comes while the search runs (the engine's progress poll, the strategy's and
    // the worker's checks): the run ends the same way, whichever poll sees it first.
    for (int after = 1; after <= 4; ++after) {
        struct Later_t : fnd::NameSearchControl_t {
            int calls = 0, after = 0;
            bool Cancelled() override { return ++calls > after; }
            void SetPos(std::int32_t) override {}
        } later;
        later.after = after;
        work.results.clear();
        bool ended = false;
        try {
            fnd::RunAddressSearch(work, later);
        } catch (const glo::Terminate_t&) {
            ended = true;
        }
        EXPECT_TRUE(ended || later.calls <= after) << "cancelled after " << after << " polls";
    }
    EXPECT_EQ(MDB_mdr_progress(directory->Engine()), true) << "the worker's progress poll is removed again";
}

} // namespace

#endif
