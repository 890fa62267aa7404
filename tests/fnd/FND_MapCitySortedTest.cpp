// The cities of a map whose city table is sorted by name: the page's suggestions and its find
// go through the map's own city search (by halves over the table, ending after the run of
// names that begin with the text), and give the cities at their points.

#include "fnd/FND_MapCitySearch.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"

#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSrt.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Cities 1 "Aachen", 2 "Colmar", 3 "Dresden", 4 "Dresdner Heide", 5 "Munich", sorted by name,
// each given by its city point (subdivision 1, point i), the points 16 map units apart along a
// row from the subdivision's centre.
struct SortedCities_t : testing::Test {
    static constexpr std::int32_t kLat = 0x080000, kLon = 0x100000;
    const std::vector<std::string> names{"Aachen", "Colmar", "Dresden", "Dresdner Heide", "Munich"};
    support::TempDir_t dir;
    std::shared_ptr<mpl::Map_t> map = std::make_shared<mpl::Map_t>();
    void SetUp() override
    {
        support::LblBuilder_t lbl;
        lbl.citiesWord = 0;  // sorted by name
        lbl.sortId = 1;
        lbl.sortVersion = 1;
        lbl.countries.recSize = 3;
        lbl.countries.bytes = support::Le(lbl.AddLabel("Germany"), 3);
        lbl.cities.recSize = 5;
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t sub;
        sub.lat = kLat;
        sub.lon = kLon;
        sub.halfWidth = 0x400;
        sub.halfHeight = 0x400;
        for (std::size_t i = 0; i < names.size(); ++i) {
            support::MapPoint_t p;
            p.type = 0x04;
            p.dlon = static_cast<std::int16_t>(16 * i);
            p.label = lbl.AddLabel(names[i]);
            sub.points.push_back(p);
            // The point's index (from 1) in the low byte, its subdivision in the next two; the
            // parent's bit 15 says the city is given by a point; country 1.
            lbl.cities.bytes += support::Le(static_cast<std::uint32_t>(i + 1) | 1u << 8, 3) + support::Le(0x8000 | 0x4000 | 1, 2);
        }
        d.subdivs.push_back(sub);
        const std::string lblBytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        std::vector<support::ImageFile_t> files;
        for (const auto& file : support::BuildMap(d).files)
            files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
        // The map's sort table: letters by the alphabet, case on a lower level.
        files.push_back({d.name + ".SRT", support::BuildSrt({support::LatinSrtSection()})});
        support::WriteImage(dir / "00000019.img", files);
        map->OpenWithSort(0x00110003, mpl::ImageLocation_t(dir / "00000019.img", true, "", nullptr), d.name, d.name);
    }
};

TEST_F(SortedCities_t, SuggestionsAndFindComeFromTheMapsCitySearch)
{
    ASSERT_TRUE(map->IsOpen());
    struct Case_t {
        const char* text;
        std::vector<std::string> names;
    };
    const Case_t cases[] = {{"dres", {"Dresden", "Dresdner Heide"}},
                            {"Dresdner", {"Dresdner Heide"}},
                            {"a", {"Aachen"}},
                            {"MUN", {"Munich"}},
                            {"Berlin", {}},
                            {"Zz", {}}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fnd::MapCityNames(*map, c.text, 10), c.names);
        std::vector<std::string> found;
        for (const fnd::FindResult_t& r : fnd::FindMapCities(map, c.text, 10, 7)) {
            found.push_back(r.name);
            // At the city's point: the i-th point of the row.
            std::size_t i = 0;
            while (i < names.size() && names[i] != r.name) ++i;
            ASSERT_LT(i, names.size());
            EXPECT_EQ(r.position.GetLatitude(), kLat * 256);
            EXPECT_EQ(r.position.GetLongitude(), (kLon + 16 * static_cast<std::int32_t>(i)) * 256);
            EXPECT_EQ(r.searchType, fnd::FindResult_t::MapCity);
            EXPECT_EQ(r.featureId, (1u << 16) | static_cast<std::uint32_t>(i + 1));
        }
        EXPECT_EQ(found, c.names);
    }
    // The find went through the map's search in its matching mode, upper-cased as the map's
    // search keys are.
    fnd::FindMapCities(map, "dres", 10, 7);
    EXPECT_EQ(map->LastCitySearch(), "DRES");
    // The limits: the search stops there; no suggestion for an empty text.
    EXPECT_EQ(fnd::FindMapCities(map, "dres", 1, 7).size(), 1u);
    EXPECT_EQ(fnd::MapCityNames(*map, "dres", 1), (std::vector<std::string>{"Dresden"}));
    EXPECT_TRUE(fnd::MapCityNames(*map, "", 5).empty());
}

} // namespace
