// The map's own place tables through the map object: postal codes, the region and country
// references of cities and regions, point labels with their ids, addresses, and the city
// search by name.

#include "MPL_TestMaps.h"

#include "mpl/MPL_Map.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapLbl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using support::Le;

// Countries 1 "Germany", 2 "France"; regions 1 "Bavaria" (Germany), 2 "Alsace" (France);
// cities sorted by name: 1 "Aachen" (Bavaria), 2 "Colmar" (Alsace), 3 "Dresden" (Bavaria),
// 4 "Dresdner Heide" (Bavaria), 5 "Munich" (Germany itself); postal codes "80331", "68000".
class MplMapFind : public ::testing::Test {
protected:
    void SetUp() override
    {
        support::LblBuilder_t lbl;
        const auto label = [&](const char* t) { return lbl.AddLabel(t); };
        lbl.countries.recSize = 3;
        lbl.countries.bytes = Le(label("Germany"), 3) + Le(label("France"), 3);
        lbl.regions.recSize = 5;
        bavaria = label("Bavaria");
        lbl.regions.bytes = Le(1, 2) + Le(bavaria, 3) + Le(2, 2) + Le(label("Alsace"), 3);
        struct City_t {
            const char* name;
            std::uint32_t parent;
        };
        const City_t cities[] = {{"Aachen", 1}, {"Colmar", 2}, {"Dresden", 1}, {"Dresdner Heide", 1}, {"Munich", 0x4000 | 1}};
        lbl.cities.recSize = 5;
        for (const City_t& c : cities) {
            const std::uint32_t l = label(c.name);
            cityLabels.push_back(l);
            lbl.cities.bytes += Le(l, 3) + Le(c.parent, 2);
        }
        lbl.AddPostalCode(label("80331"));
        lbl.AddPostalCode(label("68000"));
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t sub;
        sub.lat = 0x080000;
        sub.lon = 0x100000;
        sub.halfWidth = 0x400;
        sub.halfHeight = 0x400;
        support::MapPoint_t p;
        p.type = 0x2A;
        p.label = label("Inn");
        sub.points.push_back(p);
        d.subdivs.push_back(sub);
        const std::string bytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
        mpltest::WriteMapImage(dir / "00000017.img", {d});
        image = mpl::ImageLocation_t(dir / "00000017.img", true, "", nullptr);
        map.Open(0x00110003, image, d.name);
    }

    std::vector<std::uint16_t> Cities(const std::string& name, std::uint32_t mode = 3)
    {
        std::vector<std::uint16_t> found;
        for (const mpl::FoundMdbCity_t& c : map.CitySearch({name, mode})) found.push_back(c.city);
        return found;
    }

    support::TempDir_t dir;
    mpl::ImageLocation_t image;
    mpl::Map_t map;
    std::uint32_t bavaria = 0;
    std::vector<std::uint32_t> cityLabels;
};

} // namespace

TEST_F(MplMapFind, PlaceTablesAndPostalCodes)
{
    ASSERT_TRUE(map.IsOpen());
    EXPECT_EQ(map.PostalCode(1), "80331");
    EXPECT_EQ(map.PostalCode(2), "68000");
    try {
        map.PostalCode(3);
        ADD_FAILURE() << "postal code 3 does not exist";
    } catch (const mpl::MdbException_t& e) {
        EXPECT_EQ(e.GetStatus(), 3);
        EXPECT_NE(std::string(e.what()).find("PostalCodeId: 3"), std::string::npos) << e.what();
    }
    // The region reference of a city: the record's bytes 2 to 4; the country of a region.
    EXPECT_EQ(map.GetCityRegion(1), ((cityLabels[0] >> 16) | 1u << 8) & 0x3FFFFF);
    EXPECT_EQ(map.GetRegionCountry(1), (1u | bavaria << 16) & 0x3FFFFF);
    EXPECT_THROW(map.GetCityRegion(0), mpl::MdbException_t);
    EXPECT_THROW(map.GetCityRegion(6), mpl::MdbException_t);
    EXPECT_THROW(map.GetRegionCountry(3), mpl::MdbException_t);
}

TEST_F(MplMapFind, CitiesByName)
{
    // Matching mode: the names that begin with the text, the search ending at the first that
    // does not.
    EXPECT_EQ(Cities("Dresd"), (std::vector<std::uint16_t>{3, 4}));
    EXPECT_EQ(map.LastCitySearch(), "Dresd");
    EXPECT_EQ(Cities("Dresden"), (std::vector<std::uint16_t>{3}));
    EXPECT_EQ(Cities("Dresdner H"), (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(Cities("Munich"), (std::vector<std::uint16_t>{5}));
    EXPECT_TRUE(Cities("Berlin").empty());
    EXPECT_TRUE(Cities("Zz").empty());
    EXPECT_TRUE(mpl::SortPrefixEqual(nullptr, "Dresden", "Dres"));
    EXPECT_FALSE(mpl::SortPrefixEqual(nullptr, "Dresden", "Dra"));
}

TEST_F(MplMapFind, LabelsAndAddresses)
{
    mpl::Criteria_t all;
    all.bits = 24;
    all.box = map.GetBoundingBox();
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(all)) points.push_back(p);
    ASSERT_EQ(points.size(), 1u);
    MDB_point_type p = points[0].point;
    const std::uint32_t id = static_cast<std::uint32_t>(p.label);
    p.label = -1;  // filled in from the map
    const auto [text, labelId] = map.GetLabelAndId(p);
    EXPECT_EQ(text, "Inn");
    EXPECT_EQ(labelId, id);
    EXPECT_EQ(map.GetLabelAndId(points[0].point).first, "Inn");
    // This map writes the number first.
    EXPECT_EQ(map.FormatAddress("12a", "Hauptstrasse"), "12a Hauptstrasse");
}
