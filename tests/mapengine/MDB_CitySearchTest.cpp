// The map's own city search over the LBL city table, with region and country filters.

#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using support::Le;

// Countries 1 Germany, 2 France; regions 1 Bavaria, 2 Saxony (Germany), 3 Alsace (France);
// cities by name: Aachen (Bavaria), Berlin (Germany itself), Colmar (Alsace), Dresden (Bavaria),
// Dresden (Saxony), Munich (Bavaria).
struct Cities_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;

    // With sorted false the cities word gets its top bit set, which marks the table as not sorted
    // by name; a search that insists on sorted names then refuses it.
    explicit Cities_t(bool sorted = true)
    {
        support::LblBuilder_t lbl;
        const auto label = [&](const char* t) { return lbl.AddLabel(t); };
        lbl.countries.recSize = 3;
        lbl.countries.bytes = Le(label("Germany"), 3) + Le(label("France"), 3);
        lbl.regions.recSize = 5;
        // A region record is 5 bytes: 2 for the number of its country, then 3 for its label. The
        // position in the table, counted from 1, is the region's number.
        lbl.regions.bytes = Le(1, 2) + Le(label("Bavaria"), 3) + Le(1, 2) + Le(label("Saxony"), 3) + Le(2, 2) +
                            Le(label("Alsace"), 3);
        struct City_t { const char* name; std::uint32_t parent; };
        // A plain parent is a region number; with 0x4000 set the low bits are a country number. So
        // Berlin's 0x4001 means country 1, not region 1. The rows stand in name order, as the
        // sorted search needs.
        const City_t cities[] = {{"Aachen", 1}, {"Berlin", 0x4000 | 1}, {"Colmar", 3},
                                 {"Dresden", 1}, {"Dresden", 2},       {"Munich", 1}};
        lbl.cities.recSize = 5;
        for (const auto& c : cities) lbl.cities.bytes += Le(label(c.name), 3) + Le(c.parent, 2);
        lbl.citiesWord = sorted ? 0 : 0x80000000u;
        const std::string bytes = lbl.Build();
        image->Put("CITIES.LBL", support::Bytes_t(bytes.begin(), bytes.end()));
        // The map is filled in by hand and only its LBL header is read, so the name has to be the
        // stem of the "CITIES.LBL" entry put in the image.
        std::strcpy(map.name, "CITIES");
        map.location = support::MemImage_t::Location(image);
        EXPECT_EQ(MDB_OK, MDB_read_lbl_hdr(&map));
    }
    ~Cities_t() { MDB_close_map(&map); }

    // The numbers of every city the search hands out.
    std::vector<int> All(const char* key, std::int32_t country, std::int32_t region, std::uint32_t mode, int* first_status,
                         int* matches = nullptr)
    {
        // The workspace carries the search from the first call to each next one, so both must get
        // the same object. The loop's limit of 20 ends it even if the search kept returning
        // MDB_OK.
        MDB_city_search_type ws;
        ws.mode = mode;
        std::vector<int> found;
        int count = -1;
        *first_status = MDB_city_first(&map, key, true, country, region, &ws, &count);
        if (matches) *matches = count;
        if (*first_status != MDB_OK) return found;
        found.push_back(ws.found);
        while (MDB_city_next(&map, &ws) == MDB_OK && found.size() < 20) found.push_back(ws.found);
        return found;
    }
};

TEST(CitySearch, NamesAndPlaceFilters)
{
    Cities_t m;
    int st = -1, matches = -1;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), m.All("", -1, -1, 0, &st)) << "every city from the first";
    EXPECT_EQ((std::vector<int>{4, 5}), m.All("Dresden", -1, -1, 3, &st, &matches));
    EXPECT_EQ(2, matches);
    EXPECT_EQ((std::vector<int>{5}), m.All("Dresden", -1, 2, 3, &st)) << "the Saxon one";
    EXPECT_EQ((std::vector<int>{4}), m.All("Dresden", -1, 1, 3, &st)) << "the Bavarian one";
    EXPECT_TRUE(m.All("Dresden", 2, -1, 3, &st).empty());
    EXPECT_EQ(MDB_NOT_FOUND, st) << "no Dresden in France";
    // A country filter has to go through the region record: cities 4 and 5 name regions 1 and 2,
    // and both of those name country 1.
    EXPECT_EQ((std::vector<int>{4, 5}), m.All("Dresden", 1, -1, 3, &st)) << "both regions of Germany";
    // Region 1 and Berlin's parent 0x4001 share the low number 1, so dropping the 0x4000 bit would
    // let Berlin through here.
    EXPECT_TRUE(m.All("Berlin", -1, 1, 3, &st).empty()) << "a city under its country never passes a region filter";
    EXPECT_EQ((std::vector<int>{2}), m.All("Berlin", 1, -1, 3, &st));
    // Mode 0 takes the key as a starting point: Aachen and Berlin sort before "C", so city 3,
    // Colmar, comes first.
    EXPECT_EQ(3, m.All("C", -1, -1, 0, &st).front()) << "the first city not below the key";
}

TEST(CitySearch, RefusalsAndLongKeys)
{
    Cities_t m;
    MDB_city_search_type ws;
    const std::string huge(300, 'A');
    EXPECT_EQ(MDB_NOT_FOUND, MDB_city_first(&m.map, huge.c_str(), true, -1, -1, &ws, nullptr));
    EXPECT_EQ(150u, std::strlen(ws.key)) << "the key is cut to its buffer";
    Cities_t unsorted(false);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_city_first(&unsorted.map, "Dresden", true, -1, -1, &ws, nullptr));
    // With the third argument false the same table is searched despite its order, and the name is
    // found.
    EXPECT_EQ(MDB_OK, MDB_city_first(&unsorted.map, "Dresden", false, -1, -1, &ws, nullptr));

    MDB_lbl_place_type place;
    place.kind = 1;
    // Numbers count from 1 and the table holds six cities, so 7 is the first number past its end.
    place.number = 7;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_lbl_place_get(&m.map, &place));
    place.number = 2;
    ASSERT_EQ(MDB_OK, MDB_lbl_place_get(&m.map, &place));
    // The parent comes back as stored, flag included, so a caller must test 0x4000 before using it
    // as a number.
    EXPECT_EQ(0x4001u, place.parent);
    place.kind = 2;
    place.number = 3;
    ASSERT_EQ(MDB_OK, MDB_lbl_place_get(&m.map, &place));
    EXPECT_EQ(2, place.ref) << "Alsace lies in France";
}

} // namespace
