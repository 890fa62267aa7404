// The search index's name searches, over indexes the fixture writer made from a description:
// each search is checked against what the description holds, in three index layouts (name-prefix
// blocks, name-index sections, neither) and in byte order and a Latin sort table.
#include "mapengine/queries/MDB_MdrSearch.h"

#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

using support::MemImage_t;
using support::SearchIndexInfo_t;
using support::SearchIndexContent_t;

namespace {

enum class MdrsLayout_t { Blocks, NameIndexes, Neither };

struct MdrsIndex_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    SearchIndexInfo_t info;
    SearchIndexContent_t indexContent;

    MdrsIndex_t(SearchIndexContent_t s, MdrsLayout_t layout, bool latin) : indexContent(std::move(s))
    {
        indexContent.prefixBlocks = layout == MdrsLayout_t::Blocks;
        indexContent.nameIndexes = layout == MdrsLayout_t::NameIndexes;
        // Without the Latin table: the description's own table, else byte order.
        if (latin) indexContent.srt = support::BuildSrt({support::LatinSrtSection()});
        if (!indexContent.srt.empty())
            image->Put("INDEX.SRT", support::Bytes_t(indexContent.srt.begin(), indexContent.srt.end()));
        image->Put("INDEX.MDR", support::BuildSearchIndex(indexContent, &info));
        const int st = MDB_mdr_open(&mdr, "INDEX", indexContent.srt.empty() ? nullptr : "INDEX", MemImage_t::Location(image));
        if (st != MDB_OK) throw std::runtime_error("index does not open");
    }
};

struct MdrsFound_t {
    std::string name;
    std::uint32_t record, run;
};

template <typename First, typename Next>
std::vector<MdrsFound_t> MdrsCollect(MdrsIndex_t& ix, MDB_mdr_search_type& ws, First first, Next next, int* status = nullptr)
{
    static char name[128];
    ws.name = name;
    ws.name_length = sizeof name;
    std::vector<MdrsFound_t> out;
    int st = first();
    while (st == MDB_OK && out.size() < 1000) {
        out.push_back({name, ws.current, ws.run_count});
        st = next();
    }
    if (status) *status = st;
    (void)ix;
    return out;
}

std::vector<std::string> MdrsNames(const std::vector<MdrsFound_t>& found)
{
    std::vector<std::string> out;
    for (const auto& f : found) out.push_back(f.name);
    return out;
}

std::vector<MdrsFound_t> MdrsCities(MdrsIndex_t& ix, const std::string& text, std::uint32_t flags, MDB_mdr_search_type ws = {},
                            int* status = nullptr)
{
    ws.flags = flags;
    return MdrsCollect(
        ix, ws, [&] { return MDB_mdr_city_first(&ix.mdr, text.c_str(), &ws, 0); },
        [&] { return MDB_mdr_city_next(&ix.mdr, &ws); }, status);
}

std::vector<MdrsFound_t> MdrsStreets(MdrsIndex_t& ix, const std::string& text, std::uint32_t kind = 0, std::int32_t place = 0,
                             std::uint32_t flags = MDB_MDR_MODE_PREFIX, std::uint32_t options = 0)
{
    MDB_mdr_search_type ws;
    ws.flags = flags;
    ws.place_kind = kind;
    ws.place = place;
    return MdrsCollect(
        ix, ws, [&] { return MDB_mdr_street_first(&ix.mdr, text.c_str(), &ws, options); },
        [&] { return MDB_mdr_street_next(&ix.mdr, &ws); });
}

std::vector<MdrsFound_t> MdrsPois(MdrsIndex_t& ix, const std::string& text, std::vector<MDB_mdr_type_filter_type> types = {},
                          std::uint32_t flags = MDB_MDR_MODE_PREFIX, MDB_mdr_search_type ws = {})
{
    ws.flags = flags;
    ws.types = types.empty() ? nullptr : types.data();
    ws.type_count = static_cast<std::uint32_t>(types.size());
    return MdrsCollect(
        ix, ws, [&] { return MDB_mdr_poi_first(&ix.mdr, text.c_str(), &ws, 0); },
        [&] { return MDB_mdr_poi_next(&ix.mdr, &ws); });
}

struct MdrsVariant_t {
    MdrsLayout_t layout;
    bool latin;
};
const MdrsVariant_t kMdrsVariants[] = {{MdrsLayout_t::Blocks, false}, {MdrsLayout_t::NameIndexes, false}, {MdrsLayout_t::Neither, false},
                               {MdrsLayout_t::Blocks, true},  {MdrsLayout_t::NameIndexes, true},  {MdrsLayout_t::Neither, true}};

std::string MdrsVariantName(const MdrsVariant_t& v)
{
    const char* layouts[] = {"blocks", "name indexes", "neither"};
    return std::string(layouts[static_cast<int>(v.layout)]) + (v.latin ? ", Latin" : ", bytes");
}

using MdrsStrings_t = std::vector<std::string>;

} // namespace

TEST(MdrCitySearch, MatchModesRunsAndPlaces)
{
    for (const MdrsVariant_t& v : kMdrsVariants) {
        SCOPED_TRACE(MdrsVariantName(v));
        MdrsIndex_t ix(support::SampleSearchContent(), v.layout, v.latin);
        // Mode 3 with "A": AB, AC, then the end.
        int status = 0;
        auto found = MdrsCities(ix, "A", MDB_MDR_MODE_PREFIX, {}, &status);
        EXPECT_EQ(MdrsNames(found), (MdrsStrings_t{"AB", "AC"}));
        EXPECT_EQ(status, MDB_NOT_FOUND);
        // Riverton is in three maps: returned once, with a run of 3.
        found = MdrsCities(ix, "Riv", MDB_MDR_MODE_PREFIX);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, "Riverton");
        EXPECT_EQ(found[0].run, 3u);
        EXPECT_EQ(found[0].record, ix.info.cityRec[3]);
        // Mode 0 walks on from the first name not below the text.
        EXPECT_EQ(MdrsNames(MdrsCities(ix, "Ha", MDB_MDR_MODE_AT)), (MdrsStrings_t{"Hilltop", "Riverton"}));
        // Mode 1 past the last names, with wrap: the first city of the range (with prefix blocks
        // the range is already the names that share all but the text's last character); without
        // wrap, the last one.
        EXPECT_EQ(MdrsCities(ix, "Riverton", MDB_MDR_MODE_AFTER | MDB_MDR_WRAP).front().name,
                  v.layout == MdrsLayout_t::Blocks ? "Riverton" : "AB");
        EXPECT_EQ(MdrsCities(ix, "Riverton", MDB_MDR_MODE_AFTER).front().name, "Riverton");
        // Mode 2: just before the first name that starts with the text (AC), then back to the
        // first of the names that share its first character; with the run-end flag it stays.
        EXPECT_EQ(MdrsCities(ix, "B", MDB_MDR_MODE_BEFORE).front().name, "AB");
        EXPECT_EQ(MdrsCities(ix, "B", MDB_MDR_MODE_BEFORE | MDB_MDR_RUN_END).front().name, "AC");
        // Nothing starts with "Q".
        MdrsCities(ix, "Q", MDB_MDR_MODE_PREFIX, {}, &status);
        EXPECT_EQ(status, MDB_NOT_FOUND);

        // Region and country names of the found city.
        MDB_mdr_search_type ws;
        char region[32], country[32];
        ws.region_name = region;
        ws.region_name_length = sizeof region;
        ws.country_name = country;
        ws.country_name_length = sizeof country;
        found = MdrsCities(ix, "Hill", MDB_MDR_MODE_PREFIX, ws);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_STREQ(region, "Hills");
        EXPECT_STREQ(country, "Brisk");
    }
}

TEST(MdrCitySearch, PlaceEntriesFiltersAndProgress)
{
    MdrsIndex_t ix(support::SampleSearchContent(), MdrsLayout_t::Blocks, true);
    const auto& indexContent = ix.indexContent;
    // Cities of the region entry of North, and of the country entry of Brisk.
    MDB_mdr_search_type ws;
    ws.place_kind = MDB_MDR_PLACE_REGION;
    ws.place = static_cast<std::int32_t>(ix.info.regionEntry[0]);
    EXPECT_EQ(MdrsNames(MdrsCities(ix, "", MDB_MDR_MODE_AT, ws)), (MdrsStrings_t{"AB", "AC"}));
    ws.place_kind = MDB_MDR_PLACE_COUNTRY;
    ws.place = static_cast<std::int32_t>(ix.info.countryEntry[3]);
    EXPECT_EQ(MdrsNames(MdrsCities(ix, "", MDB_MDR_MODE_AT, ws)), (MdrsStrings_t{"Hilltop"}));
    // A place entry of the wrong kind.
    ws.place_kind = 5;
    int status = 0;
    MdrsCities(ix, "", MDB_MDR_MODE_AT, ws, &status);
    EXPECT_EQ(status, MDB_BAD_DATA);

    // Filter by references (mode 4: country) and by texts (mode 5: region and country).
    std::uint32_t brisk = 0;
    ASSERT_EQ(MDB_mdr_country_by_index(&ix.mdr, 3, 2, &brisk), MDB_OK);
    MDB_mdr_search_type f;
    f.filter_mode = 4;
    f.place_country = brisk;
    EXPECT_EQ(MdrsNames(MdrsCities(ix, "", MDB_MDR_MODE_AT, f)), (MdrsStrings_t{"Hilltop"}));
    MDB_mdr_search_type t;
    t.filter_mode = 5;
    t.country_text = "Arland";
    t.region_text = "South";
    EXPECT_EQ(MdrsNames(MdrsCities(ix, "", MDB_MDR_MODE_AT, t)), (MdrsStrings_t{"B"}));
    t.filter_mode = 1;  // country only
    EXPECT_EQ(MdrsNames(MdrsCities(ix, "", MDB_MDR_MODE_AT, t)), (MdrsStrings_t{"AB", "AC", "B", "Riverton"}));

    // Map list: only map 3.
    const std::uint32_t map3[] = {3};
    MDB_mdr_search_type m;
    m.maps = map3;
    m.map_count = 1;
    EXPECT_EQ(MdrsNames(MdrsCities(ix, "", MDB_MDR_MODE_AT, m)), (MdrsStrings_t{"Hilltop", "Riverton"}));

    // A progress callback that says stop at once: status 4.
    MDB_mdr_set_progress(&ix.mdr, [](int, int, void*) -> std::uint8_t { return 0; }, nullptr);
    MdrsCities(ix, "A", MDB_MDR_MODE_PREFIX, {}, &status);
    EXPECT_EQ(status, MDB_STOPPED);
    MDB_mdr_set_progress(&ix.mdr, nullptr, nullptr);
    (void)indexContent;
}

// The blocks of place entries in the lists sorted by place, against what the city search and
// the region walk find in the same place: a region's cities, a country's cities and regions.
TEST(MdrPlaceBlocks, EntriesGiveTheirRunsOfTheLists)
{
    MdrsIndex_t ix(support::SampleSearchContent(), MdrsLayout_t::Blocks, true);
    std::uint32_t first = 0, last = 0;
    const auto size = [&](int st) { return st == MDB_OK ? last - first + 1 : 0u; };
    const std::uint32_t north = ix.info.regionEntry[0], arland = ix.info.countryEntry[0], brisk = ix.info.countryEntry[3];
    EXPECT_EQ(size(MDB_mdr_region_block(&ix.mdr, north, &first, &last)), 2u);  // AB, AC
    const std::uint32_t northFirst = first;
    EXPECT_EQ(size(MDB_mdr_place_block(&ix.mdr, MDB_MDR_PLACE_REGION, north, &first, &last)), 2u);
    EXPECT_EQ(first, northFirst);
    EXPECT_EQ(size(MDB_mdr_country_block(&ix.mdr, brisk, false, &first, &last)), 1u);  // Hilltop
    EXPECT_EQ(size(MDB_mdr_place_block(&ix.mdr, MDB_MDR_PLACE_COUNTRY, brisk, &first, &last)), 1u);
    EXPECT_EQ(size(MDB_mdr_country_block(&ix.mdr, arland, true, &first, &last)), 2u);  // North, South
    EXPECT_EQ(size(MDB_mdr_country_block(&ix.mdr, brisk, true, &first, &last)), 1u);   // Hills
    // Another kind of place, and entries beyond their sections.
    EXPECT_EQ(MDB_mdr_place_block(&ix.mdr, MDB_MDR_PLACE_CITY, north, &first, &last), MDB_BAD_DATA);
    EXPECT_NE(MDB_mdr_region_block(&ix.mdr, ix.mdr.sec[28].count + 1, &first, &last), MDB_OK);
    EXPECT_NE(MDB_mdr_country_block(&ix.mdr, ix.mdr.sec[29].count + 1, true, &first, &last), MDB_OK);
}

TEST(MdrWalks, CountriesAndRegions)
{
    MdrsIndex_t ix(support::SampleSearchContent(), MdrsLayout_t::Blocks, false);
    char name[32], country[32];
    MDB_mdr_walk_type w;
    w.name = name;
    w.name_length = sizeof name;
    MdrsStrings_t countries;
    for (int st = MDB_mdr_country_first(&ix.mdr, &w); st == MDB_OK; st = MDB_mdr_country_next(&ix.mdr, &w))
        countries.push_back(name);
    EXPECT_EQ(countries, (MdrsStrings_t{"Arland", "Brisk"}));

    auto regions = [&](std::int32_t filter) {
        MDB_mdr_walk_type r;
        r.name = name;
        r.name_length = sizeof name;
        r.country_name = country;
        r.country_name_length = sizeof country;
        r.country_filter = filter;
        MdrsStrings_t out;
        for (int st = MDB_mdr_region_first(&ix.mdr, &r); st == MDB_OK; st = MDB_mdr_region_next(&ix.mdr, &r))
            out.push_back(std::string(name) + "/" + country);
        return out;
    };
    EXPECT_EQ(regions(0), (MdrsStrings_t{"Hills/Brisk", "North/Arland", "South/Arland"}));
    EXPECT_EQ(regions(static_cast<std::int32_t>(ix.info.countryEntry[3])), (MdrsStrings_t{"Hills/Brisk"}));
    EXPECT_EQ(regions(static_cast<std::int32_t>(ix.info.countryEntry[0])), (MdrsStrings_t{"North/Arland", "South/Arland"}));
}

TEST(MdrStreetSearch, NamesRunsAndPlaces)
{
    for (const MdrsVariant_t& v : kMdrsVariants) {
        SCOPED_TRACE(MdrsVariantName(v));
        MdrsIndex_t ix(support::SampleSearchContent(), v.layout, v.latin);
        // "Main Street" is in three places: one result with a run of 3, then Market Square.
        auto found = MdrsStreets(ix, "Ma");
        ASSERT_EQ(MdrsNames(found), (MdrsStrings_t{"Main Street", "Market Square"}));
        EXPECT_EQ(found[0].run, 3u);
        // Indexed from the name start: "Roma" finds Via Roma, shown whole or from the start.
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "Rom")), (MdrsStrings_t{"Via Roma"}));
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "Rom", 0, 0, MDB_MDR_MODE_PREFIX, 0x2)), (MdrsStrings_t{"Roma"}));
        EXPECT_TRUE(MdrsStreets(ix, "Via").empty());
        // Within a city, a region entry and a country entry.
        const auto cityAB = static_cast<std::int32_t>(ix.info.cityRec[0]);
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "M", MDB_MDR_PLACE_CITY, cityAB)), (MdrsStrings_t{"Main Street", "Mill Lane"}));
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "", MDB_MDR_PLACE_CITY, cityAB, MDB_MDR_MODE_AT)), (MdrsStrings_t{"Main Street", "Mill Lane"}));
        const auto north = static_cast<std::int32_t>(ix.info.regionEntry[0]);
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "", MDB_MDR_PLACE_REGION, north, MDB_MDR_MODE_AT)),
                  (MdrsStrings_t{"Abbey Road", "Main Street", "Mill Lane"}));
        const auto brisk = static_cast<std::int32_t>(ix.info.countryEntry[3]);
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "", MDB_MDR_PLACE_COUNTRY, brisk, MDB_MDR_MODE_AT)), (MdrsStrings_t{"Market Square"}));
        // A city is all records of its same-city run: Riverton's Main Street of maps 1 and 2.
        const auto riverton = static_cast<std::int32_t>(ix.info.cityRec[3]);
        found = MdrsStreets(ix, "Main", MDB_MDR_PLACE_CITY, riverton);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].run, 2u);
        // An unknown place kind.
        MDB_mdr_search_type ws;
        ws.place_kind = 4;
        ws.place = 1;
        EXPECT_EQ(MDB_mdr_street_first(&ix.mdr, "M", &ws, 0), MDB_BAD_DATA);
    }
}

TEST(MdrPoiSearch, NamesTypesAndPlaces)
{
    for (const MdrsVariant_t& v : kMdrsVariants) {
        SCOPED_TRACE(MdrsVariantName(v));
        MdrsIndex_t ix(support::SampleSearchContent(), v.layout, v.latin);
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "Ba")), (MdrsStrings_t{"Bakery Hub", "Bakery Hub", "Bank North", "Bar Roma"}));
        // Two type filters: both groups in name order.
        MDB_mdr_type_filter_type g2, g3;
        g2.group = 2;
        g3.group = 3;
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {g2, g3}, MDB_MDR_MODE_AT)),
                  (MdrsStrings_t{"Bakery Hub", "Bakery Hub", "Bank North", "Bar Roma", "Cafe Luna", "Castle"}));
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {g3}, MDB_MDR_MODE_AT)), (MdrsStrings_t{"Bar Roma", "Cafe Luna", "Castle"}));
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "Ca", {g3})), (MdrsStrings_t{"Cafe Luna", "Castle"}));
        // One subtype bit: the subtype index (key 0x4562 for subtype 2 of group 3).
        MDB_mdr_type_filter_type sub = g3;
        sub.subtypes = 0x4;
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {sub}, MDB_MDR_MODE_AT)), (MdrsStrings_t{"Bar Roma", "Cafe Luna"}));
        // Subtype masks on the group path (two filters).
        MDB_mdr_type_filter_type sub2 = g2;
        sub2.subtypes = 0x2;
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {sub2, sub}, MDB_MDR_MODE_AT)), (MdrsStrings_t{"Bakery Hub", "Bakery Hub", "Bar Roma", "Cafe Luna"}));
        // One result per same-name run.
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {g2}, MDB_MDR_MODE_AT | MDB_MDR_ONE_PER_RUN)), (MdrsStrings_t{"Bakery Hub", "Bank North"}));
        // A group the index does not have.
        MDB_mdr_type_filter_type g9;
        g9.group = 9;
        EXPECT_TRUE(MdrsPois(ix, "", {g9}, MDB_MDR_MODE_AT).empty());
        // Place filter through the city of the point: country Brisk.
        std::uint32_t brisk = 0;
        ASSERT_EQ(MDB_mdr_country_by_index(&ix.mdr, 3, 2, &brisk), MDB_OK);
        MDB_mdr_search_type ws;
        ws.filter_mode = 4;
        ws.place_country = brisk;
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {}, MDB_MDR_MODE_AT, ws)), (MdrsStrings_t{"Castle"}));
        // The points of one city (its same-city run of records), and by the names of city,
        // region and country.
        MDB_mdr_search_type inCity;
        inCity.filter_mode = 1;
        inCity.place_region = ix.info.cityRec[0];  // AB
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {}, MDB_MDR_MODE_AT, inCity)), (MdrsStrings_t{"Bakery Hub"}));
        MDB_mdr_search_type byNames;
        byNames.filter_mode = 2;
        byNames.city_text = "B";
        byNames.region_text = "South";
        byNames.country_text = "Arland";
        EXPECT_EQ(MdrsNames(MdrsPois(ix, "", {}, MDB_MDR_MODE_AT, byNames)), (MdrsStrings_t{"Bakery Hub", "Bar Roma", "Cafe Luna"}));
        byNames.city_text = "AB";
        EXPECT_TRUE(MdrsPois(ix, "", {}, MDB_MDR_MODE_AT, byNames).empty());
        // Mode 3 with a text no name starts with.
        EXPECT_TRUE(MdrsPois(ix, "Zz").empty());
    }
}

TEST(MdrPostalSearch, EachCodeOnceWithItsCount)
{
    MdrsIndex_t ix(support::SampleSearchContent(), MdrsLayout_t::Blocks, false);
    MDB_mdr_search_type ws;
    ws.flags = MDB_MDR_MODE_PREFIX;
    auto found = MdrsCollect(
        ix, ws, [&] { return MDB_mdr_postal_first(&ix.mdr, "94", &ws); }, [&] { return MDB_mdr_postal_next(&ix.mdr, &ws); });
    ASSERT_EQ(MdrsNames(found), (MdrsStrings_t{"9485", "9490", "9491"}));
    EXPECT_EQ(found[1].run, 3u);
    std::uint32_t first = 0, count = 0;
    ASSERT_EQ(MDB_mdr_postal_range(&ix.mdr, ix.info.postalRec[1], &first, &count), MDB_OK);
    EXPECT_EQ(first, ix.info.postalRec[0]);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(MDB_mdr_postal_range(&ix.mdr, 0, &first, &count), MDB_BAD_DATA);
}

TEST(MdrPlaceRefs, DecodingThroughTheIndexTables)
{
    MdrsIndex_t ix(support::SampleSearchContent(), MdrsLayout_t::Blocks, false);
    char text[32];
    std::uint32_t city = 0, region = 0, country = 0;
    // A point place field of 0: nothing.
    ASSERT_EQ(MDB_mdr_decode_place_ref(&ix.mdr, 1, 0, &city, &region, &country, false), MDB_OK);
    EXPECT_EQ(city | region | country, 0u);
    // Bit 14: a country only.
    ASSERT_EQ(MDB_mdr_decode_place_ref(&ix.mdr, 3, 0x4002, &city, &region, &country, false), MDB_OK);
    EXPECT_EQ(region, 0u);
    ASSERT_EQ(MDB_mdr_ref_text(&ix.mdr, 3, country, text, sizeof text), MDB_OK);
    EXPECT_STREQ(text, "Brisk");
    // A region index of map 2 and its country.
    ASSERT_EQ(MDB_mdr_decode_place_ref(&ix.mdr, 2, 1, &city, &region, &country, false), MDB_OK);
    ASSERT_EQ(MDB_mdr_ref_text(&ix.mdr, 2, region, text, sizeof text), MDB_OK);
    EXPECT_STREQ(text, "South");
    ASSERT_EQ(MDB_mdr_ref_text(&ix.mdr, 2, country, text, sizeof text), MDB_OK);
    EXPECT_STREQ(text, "Arland");
    // Through a city record: Hilltop, Hills, Brisk.
    ASSERT_EQ(MDB_mdr_decode_place_ref(&ix.mdr, 3, ix.info.cityRec[6], &city, &region, &country, true), MDB_OK);
    const char* expected[] = {"Hilltop", "Hills", "Brisk"};
    const std::uint32_t refs[] = {city, region, country};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(MDB_mdr_ref_text(&ix.mdr, 3, refs[i], text, sizeof text), MDB_OK);
        EXPECT_STREQ(text, expected[i]);
    }
    // A region the index does not hold.
    EXPECT_EQ(MDB_mdr_decode_place_ref(&ix.mdr, 2, 7, &city, &region, &country, false), MDB_NOT_FOUND);

    // The per-map references of Arland (in maps 1, 2 and 3) and the one of map 2.
    std::uint32_t first = 0, count = 0;
    ASSERT_EQ(MDB_mdr_country_ref_run(&ix.mdr, ix.info.countryEntry[0], &first, &count), MDB_OK);
    EXPECT_EQ(count, 3u);
    std::int32_t index = 0;
    ASSERT_EQ(MDB_mdr_find_map_ref(&ix.mdr, 2, first, count, &index, 10, nullptr), MDB_OK);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(MDB_mdr_country_ref_run(&ix.mdr, ix.info.countryEntry[3], &first, &count), MDB_OK);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(MDB_mdr_find_map_ref(&ix.mdr, 3, first, count, &index, 10, nullptr), MDB_OK);
    EXPECT_EQ(index, 2);  // Brisk is country 2 of map 3
    ASSERT_EQ(MDB_mdr_find_map_ref(&ix.mdr, 1, first, count, &index, 10, nullptr), MDB_OK);
    EXPECT_EQ(index, -1);
    // Riverton's run of city records, by map: its index in map 2.
    ASSERT_EQ(MDB_mdr_city_names(&ix.mdr, ix.info.cityRec[3], &first, &count), MDB_OK);
    ASSERT_EQ(MDB_mdr_find_map_ref(&ix.mdr, 2, first, count, &index, 1, nullptr), MDB_OK);
    EXPECT_EQ(index, 2);
    ASSERT_EQ(MDB_mdr_region_ref_run(&ix.mdr, ix.info.regionEntry[1], &first, &count), MDB_OK);
    ASSERT_EQ(MDB_mdr_find_map_ref(&ix.mdr, 2, first, count, &index, 9, nullptr), MDB_OK);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(MDB_mdr_find_map_ref(&ix.mdr, 2, first, count, &index, 4, nullptr), MDB_BAD_DATA);
}

// Every prefix of every name of a generated index finds exactly the names the description says
// start with it (compared without case, as the Latin sort table's primary level does).
TEST(MdrSearch, EveryPrefixAgainstTheDescription)
{
    std::mt19937 rng(16);
    const char* syll[] = {"ba", "ka", "ri", "lo", "me", "tu", "Sch", "an", "Ber", "gi", "Wa", "ld"};
    auto word = [&] {
        std::string w;
        const int n = 2 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) w += syll[rng() % 12];
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        return w;
    };
    SearchIndexContent_t indexContent;
    indexContent.mapIds = {1, 2};
    indexContent.countries = {{"Land", 1, 1}, {"Land", 2, 1}};
    for (int i = 0; i < 40; ++i) indexContent.cities.push_back({word(), 1u + (i % 2), static_cast<std::uint16_t>(i / 2 + 1), 0, 1, 0});
    for (int i = 0; i < 300; ++i)
        indexContent.streets.push_back({word() + (i % 3 ? "weg" : "strasse"), 1u + (i % 2), i % 40, 0, 0});
    for (int i = 0; i < 200; ++i)
        indexContent.pois.push_back({word(), 1u + (i % 2), static_cast<std::uint8_t>(2 + i % 3), static_cast<std::uint8_t>(i % 4), i % 40, 0, 0});
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (MdrsLayout_t layout : {MdrsLayout_t::Blocks, MdrsLayout_t::NameIndexes, MdrsLayout_t::Neither}) {
        MdrsIndex_t ix(indexContent, layout, true);
        auto expect = [&](const std::vector<std::string>& all, const std::string& prefix, bool distinct) {
            std::vector<std::string> out;
            for (const auto& n : all)
                if (lower(n).compare(0, prefix.size(), lower(prefix)) == 0) out.push_back(lower(n));
            std::sort(out.begin(), out.end());
            if (distinct) out.erase(std::unique(out.begin(), out.end()), out.end());
            return out;
        };
        auto got = [&](const std::vector<MdrsFound_t>& found) {
            std::vector<std::string> out;
            for (const auto& f : found) out.push_back(lower(f.name));
            std::sort(out.begin(), out.end());
            return out;
        };
        std::vector<std::string> streetNames, poiNames;
        for (const auto& s : indexContent.streets) streetNames.push_back(s.name);
        for (const auto& p : indexContent.pois) poiNames.push_back(p.name);
        int tried = 0;
        for (const auto& s : indexContent.streets) {
            for (std::size_t n = 1; n <= s.name.size(); n += 2) {
                const std::string prefix = s.name.substr(0, n);
                // Streets of the same name in several maps come back once.
                ASSERT_EQ(got(MdrsStreets(ix, prefix)), expect(streetNames, prefix, true)) << prefix;
                ++tried;
            }
        }
        for (const auto& p : indexContent.pois)
            for (std::size_t n = 1; n <= p.name.size(); n += 3) {
                const std::string prefix = lower(p.name.substr(0, n));  // typed in lower case
                ASSERT_EQ(got(MdrsPois(ix, prefix)), expect(poiNames, prefix, false)) << prefix;
            }
        EXPECT_GT(tried, 300);
    }
}

// The streets of one city, region or country by every start of their names, against the
// description: the per-place name-prefix blocks narrow each search to the place's own records
// (records of other places whose names start alike must not leak in, the last prefix of a place
// ends at its run's end), and give what the layouts without them give.
TEST(MdrStreetSearch, EveryPrefixInEachPlace)
{
    std::mt19937 rng(161);
    const char* syll[] = {"ba", "ka", "ri", "lo", "me", "tu", "Sch", "an", "Ber", "gi", "Wa", "ld"};
    auto word = [&] {
        std::string w;
        const int n = 2 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) w += syll[rng() % 12];
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        return w;
    };
    SearchIndexContent_t content;
    content.mapIds = {1, 2};
    content.countries = {{"Land", 1, 1}, {"Land", 2, 1}, {"Mark", 2, 2}};
    content.regions = {{"Nord", 1, 1, 1}, {"Sued", 2, 1, 1}};
    // Cities in map 1 or 2; every third in its map's region, the others under a country (in map
    // 2 every fourth under Mark).
    for (int i = 0; i < 24; ++i) {
        const std::uint32_t map = 1u + (i % 2);
        const bool inRegion = i % 3 == 0;
        const std::uint16_t country = map == 2 && i % 4 == 1 ? 2 : 1;
        content.cities.push_back({word() + char('a' + i), map, static_cast<std::uint16_t>(i / 2 + 1),
                                  static_cast<std::uint16_t>(inRegion ? 1 : 0), static_cast<std::uint16_t>(inRegion ? 0 : country), 0});
    }
    // Streets share few starts, so many places hold names that start alike.
    for (int i = 0; i < 240; ++i) {
        const std::int32_t city = static_cast<std::int32_t>(rng() % 24);
        content.streets.push_back({word() + (i % 3 ? "weg" : "gasse"), content.cities[static_cast<std::size_t>(city)].map, city, 0, 0});
    }
    auto lower = [](std::string v) {
        for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return v;
    };
    // The region and country names of a city, as the index files it.
    const auto regionOf = [&](const support::SxCity_t& c) -> std::string {
        return c.region ? (c.map == 1 ? "Nord" : "Sued") : "";
    };
    const auto countryOf = [&](const support::SxCity_t& c) -> std::string {
        return c.region || c.country == 1 ? "Land" : "Mark";
    };
    for (MdrsLayout_t layout : {MdrsLayout_t::Blocks, MdrsLayout_t::Neither}) {
        SCOPED_TRACE(layout == MdrsLayout_t::Blocks ? "blocks" : "neither");
        MdrsIndex_t ix(content, layout, true);
        if (layout == MdrsLayout_t::Blocks) ASSERT_NE(ix.mdr.sec[20].flags & 0x7000, 0u);
        struct Place_t {
            std::uint32_t kind;
            std::int32_t number;
            std::vector<std::string> streets;  // lower case, sorted, each once
        };
        std::vector<Place_t> places;
        const auto streetsWhere = [&](auto in) {
            std::set<std::string> names;
            for (const auto& st : content.streets)
                if (in(content.cities[static_cast<std::size_t>(st.city)])) names.insert(lower(st.name));
            return std::vector<std::string>(names.begin(), names.end());
        };
        for (std::size_t c = 0; c < content.cities.size(); ++c)
            places.push_back({MDB_MDR_PLACE_CITY, static_cast<std::int32_t>(ix.info.cityRec[c]),
                              streetsWhere([&](const support::SxCity_t& x) { return x.name == content.cities[c].name; })});
        for (std::size_t r = 0; r < content.regions.size(); ++r)
            places.push_back({MDB_MDR_PLACE_REGION, static_cast<std::int32_t>(ix.info.regionEntry[r]),
                              streetsWhere([&](const support::SxCity_t& x) { return regionOf(x) == content.regions[r].name; })});
        for (const std::size_t k : {std::size_t(0), std::size_t(2)})
            places.push_back({MDB_MDR_PLACE_COUNTRY, static_cast<std::int32_t>(ix.info.countryEntry[k]),
                              streetsWhere([&](const support::SxCity_t& x) { return countryOf(x) == content.countries[k].name; })});
        for (const Place_t& place : places) {
            // Every start of every name of the place, and starts that only other places have.
            std::set<std::string> prefixes;
            for (const std::string& n : place.streets)
                for (std::size_t k = 1; k <= n.size(); ++k) prefixes.insert(n.substr(0, k));
            for (const auto& st : content.streets) prefixes.insert(lower(st.name.substr(0, 3)));
            for (const std::string& prefix : prefixes) {
                std::vector<std::string> want;
                for (const std::string& n : place.streets)
                    if (n.compare(0, prefix.size(), prefix) == 0) want.push_back(n);
                std::vector<std::string> got;
                for (const auto& f : MdrsStreets(ix, prefix, place.kind, place.number)) got.push_back(lower(f.name));
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, want) << "place kind " << place.kind << " " << place.number << ", text " << prefix;
            }
        }
    }
}

// A hand-made name-prefix block (2-character prefixes, 3-byte targets) over a street list of
// three places: A (records 1 to 4: "AB" 1, "AC" 3, "MI" 4), B (5 to 7: "AB" 5, "ZZ" 7) and C
// (8 and 9, no records of its own). Byte order.
TEST(MdrPrefixIndex, RangesOverAllAndWithinAPlace)
{
    support::Bytes_t block;
    const std::uint16_t flags = 1 | (2 << 1) | (3 << 3) | (1 << 8);
    block.push_back(static_cast<std::uint8_t>(flags));
    block.push_back(static_cast<std::uint8_t>(flags >> 8));
    for (const auto& [prefix, target] : std::vector<std::pair<const char*, std::uint32_t>>{{"AB", 1}, {"AC", 3}, {"MI", 4}, {"AB", 5}, {"ZZ", 7}}) {
        block.push_back(static_cast<std::uint8_t>(prefix[0]));
        block.push_back(static_cast<std::uint8_t>(prefix[1]));
        for (int k = 0; k < 3; ++k) block.push_back(static_cast<std::uint8_t>(target >> (8 * k)));
    }
    support::SxRawSection_t s17;
    support::PutSearchVlen(s17.bytes, static_cast<std::uint32_t>(block.size()));
    s17.bytes.insert(s17.bytes.end(), block.begin(), block.end());
    auto image = std::make_shared<MemImage_t>();
    image->Put("INDEX.MDR", support::BuildRawSearchIndex({{17, s17}}));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "INDEX", nullptr, MemImage_t::Location(image)), MDB_OK);
    MDB_mdr_prefix_type desc;
    ASSERT_EQ(MDB_mdr_prefix_open(&mdr, 1, 9, &desc), MDB_OK);
    EXPECT_EQ(desc.count, 5u);
    EXPECT_EQ(MDB_mdr_prefix_open(&mdr, 2, 9, &desc), MDB_BAD_DATA);  // beyond the section
    ASSERT_EQ(MDB_mdr_prefix_open(&mdr, 1, 9, &desc), MDB_OK);
    struct Case_t {
        const char* what;
        std::uint32_t runFirst, runLast;  // 0: the whole list
        const char* text;
        int status;
        std::uint32_t first, count;
    };
    const Case_t cases[] = {
        {"a place: one character matches two prefixes", 1, 4, "A", MDB_OK, 1, 3},
        {"a place: its last prefix ends at the run's end", 1, 4, "MI", MDB_OK, 4, 1},
        {"a place: a text longer than the prefixes", 1, 4, "ACKER", MDB_OK, 3, 1},
        {"a place: no prefix matches", 1, 4, "B", MDB_OK, 0, 0},
        {"another place: its own AB only", 5, 7, "AB", MDB_OK, 5, 2},
        {"another place: its last prefix", 5, 7, "Z", MDB_OK, 7, 1},
        {"a place without records of its own", 8, 9, "A", MDB_NOT_FOUND, 0, 0},
        {"a run that does not start at a record", 2, 4, "A", MDB_NOT_FOUND, 0, 0},
        {"an empty run", 4, 3, "A", MDB_NOT_FOUND, 0, 0},
    };
    for (const Case_t& k : cases) {
        std::uint32_t first = 0, count = 0;
        EXPECT_EQ(MDB_mdr_prefix_place_range(&mdr, &desc, k.runFirst, k.runLast, &first, &count, k.text), k.status) << k.what;
        if (k.status != MDB_OK) continue;
        EXPECT_EQ(count, k.count) << k.what;
        if (k.count) EXPECT_EQ(first, k.first) << k.what;
    }
    MDB_mdr_close(&mdr);
}

// Blanks and dots are ignorable in the Latin sort table and accents are second-level differences
// (also in the stored prefixes of the name indexes): a text that ends inside the word after a blank
// still finds the names that start with it.
TEST(MdrStreetSearch, TextsWithBlanks)
{
    SearchIndexContent_t indexContent;
    indexContent.mapIds = {1};
    indexContent.countries = {{"Land", 1, 1}};
    indexContent.cities = {{"Town", 1, 1, 0, 1, 0}};
    for (const char* name : {"Am Bach", "Am Berg", "Ambach", "Alte Churerstrasse", "Altenbach", "Alte Zollstrasse",
                             "B\xFC" "alstrasse", "Buchenstein", "B\xFC" "chele", "B\xFC" "ndtle", "Burgweg", "...b\xFC" "ndt"})
        indexContent.streets.push_back({name, 1, 0, 0, 0});
    for (MdrsLayout_t layout : {MdrsLayout_t::Blocks, MdrsLayout_t::NameIndexes, MdrsLayout_t::Neither}) {
        MdrsIndex_t ix(indexContent, layout, true);
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "Am B")), (MdrsStrings_t{"Ambach", "Am Bach", "Am Berg"}));  // the table orders Ambach first
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "Alte C")), (MdrsStrings_t{"Alte Churerstrasse"}));
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "Alte ")), (MdrsStrings_t{"Alte Churerstrasse", "Altenbach", "Alte Zollstrasse"}));
        // Accents count on the second level only: "bu" finds u and \xFC alike.
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "bu")),
                  (MdrsStrings_t{"B\xFC" "alstrasse", "B\xFC" "chele", "Buchenstein", "...b\xFC" "ndt", "B\xFC" "ndtle", "Burgweg"}));
        EXPECT_EQ(MdrsNames(MdrsStreets(ix, "B\xFC" "c")), (MdrsStrings_t{"B\xFC" "chele", "Buchenstein"}));
    }
}

// The candidate streets of a found street: one per map, equal display names first.
TEST(MdrStreetSearch, CandidateStreets)
{
    SearchIndexContent_t indexContent = support::SampleSearchContent();
    // "Main-Street" has the search form of "Main Street" under the Latin table (the hyphen and
    // blank are ignorable) but another display name.
    indexContent.streets.push_back({"Main-Street", 3, 6, 0x270, 0});
    MdrsIndex_t ix(indexContent, MdrsLayout_t::Blocks, true);
    MDB_mdr_search_type ws;
    ws.flags = MDB_MDR_MODE_PREFIX;
    char name[64];
    ws.name = name;
    ws.name_length = sizeof name;
    ASSERT_EQ(MDB_mdr_street_first(&ix.mdr, "Main Street", &ws, 0), MDB_OK);
    MDB_mdr_cand_street_type out[8];
    std::uint32_t count = 0;
    ASSERT_EQ(MDB_mdr_find_streets(&ix.mdr, &ws, nullptr, 0, false, true, out, 8, &count), MDB_OK);
    // Main Street is in maps 1 (twice: AB and Riverton) and 2: one candidate per map, then
    // Main-Street of map 3.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(out[0].map, 1u);
    EXPECT_EQ(out[0].name_equal, 1);
    EXPECT_EQ(out[1].map, 2u);
    EXPECT_EQ(out[2].map, 3u);
    EXPECT_EQ(out[2].label, 0x270u);
    EXPECT_EQ(out[2].name_equal, 0);
    ASSERT_EQ(MDB_mdr_find_streets(&ix.mdr, &ws, nullptr, 0, true, true, out, 8, &count), MDB_OK);
    EXPECT_EQ(count, 2u);
    const std::uint32_t map2[] = {2};
    ASSERT_EQ(MDB_mdr_find_streets(&ix.mdr, &ws, map2, 1, false, true, out, 8, &count), MDB_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(out[0].map, 2u);
    EXPECT_EQ(MDB_mdr_find_streets(&ix.mdr, &ws, nullptr, 0, false, true, out, 1, &count), MDB_NO_ROOM);
    EXPECT_EQ(count, 1u);
}

// Letters that sort as two (a sharp s as "ss", an a-umlaut as "ae") in a name's first
// characters: the name-prefix blocks and name indexes hold the first characters of names, which
// then cover more sort codes than the characters typed, and names of one typed start sit under
// several prefixes ("B\xE4" and "Ba"). Every start of every name, typed with the letters or
// written out, finds exactly the names that begin so when written out, in every layout.
TEST(MdrSearch, ExpandingLettersInEveryLayout)
{
    support::SrtSection_t table = support::LatinSrtSection();
    table.chars[0xE4] = {{20, 4, 1}, {24, 4, 1}};           // a-umlaut: "ae"
    table.chars[0xC4] = {{20, 4, 2}, {24, 4, 2}};
    table.chars[0xDF] = {{38, 2, 1}, {38, 2, 1}};           // sharp s: "ss"
    const auto written = [](const std::string& s) {
        std::string out;
        for (unsigned char c : s) {
            if (c == 0xE4 || c == 0xC4) out += "ae";
            else if (c == 0xDF) out += "ss";
            else if (c != ' ') out += static_cast<char>(std::tolower(c));
        }
        return out;
    };
    const std::vector<std::string> names = {"Baal", "B\xE4" "chli", "Bahn", "Baechle", "B\xE4r", "Bad", "Gro\xDF" "weg",
                                            "Grossacker", "Gros", "Grot", "Gr\xE4" "ssli", "\xC4ule", "Aerni", "Aeule",
                                            "Au", "Stra\xDF" "e", "Strasse", "Stras"};
    SearchIndexContent_t indexContent;
    indexContent.mapIds = {1};
    indexContent.countries = {{"Land", 1, 1}};
    indexContent.cities = {{"Ort", 1, 1, 0, 1, 0}};
    for (const std::string& n : names) {
        indexContent.streets.push_back({n, 1, 0, 0, 0});
        indexContent.pois.push_back({n, 1, 2, 0, 0, 0, 0});
    }
    indexContent.srt = support::BuildSrt({table});
    for (MdrsLayout_t layout : {MdrsLayout_t::Blocks, MdrsLayout_t::NameIndexes, MdrsLayout_t::Neither}) {
        MdrsIndex_t ix(indexContent, layout, false);
        for (const std::string& n : names)
            for (const std::string& spelling : {n, written(n)})
                for (std::size_t k = 1; k <= spelling.size(); ++k) {
                    const std::string typed = spelling.substr(0, k);
                    std::set<std::string> want;
                    for (const std::string& other : names)
                        if (written(other).compare(0, written(typed).size(), written(typed)) == 0) want.insert(other);
                    std::set<std::string> streets, pois;
                    for (const MdrsFound_t& f : MdrsStreets(ix, typed)) streets.insert(f.name);
                    for (const MdrsFound_t& f : MdrsPois(ix, typed)) pois.insert(f.name);
                    EXPECT_EQ(streets, want) << "streets by \"" << typed << "\", layout " << static_cast<int>(layout);
                    EXPECT_EQ(pois, want) << "points by \"" << typed << "\", layout " << static_cast<int>(layout);
                }
    }
}

// Stepping on from a found city: only the records a user sees (primary, listed, or of no
// language or the interface's), and, from a position in the list (not a prefix search), on past
// the names of the text's first letters to the list's end.
TEST(MdrCitySearch, NextShowsTheRecordsAUserSeesToTheListsEnd)
{
    SearchIndexContent_t indexContent;
    indexContent.mapIds = {1};
    indexContent.countries = {{"Land", 1, 1}};
    struct City_t {
        const char* name;
        std::int16_t trailer;
    } const cities[] = {
        {"Alpha", 0xC0},      // primary and listed
        {"Alpine", 0x05},     // neither, in language 5
        {"Alpnach", 0x00},    // neither, of no language
        {"Altdorf", 0x07},    // neither, in the interface's language 7
        {"Altst\xE4tten", 0x45},  // listed
        {"Alvaneu", 0x03},    // neither, in language 3
        {"Baden", 0xC0},
        {"Bern", 0x80},       // primary
        {"Chur", 0xC0},
    };
    std::uint16_t index = 0;
    for (const City_t& c : cities) {
        support::SxCity_t city{c.name, 1, ++index, 0, 1, 0};
        city.trailer = c.trailer;
        indexContent.cities.push_back(city);
    }
    struct Case_t {
        const char* text;
        std::uint32_t mode;
        MdrsStrings_t names;  // the last names found
    } const cases[] = {
        {"Al", MDB_MDR_MODE_PREFIX, {"Alpha", "Alpnach", "Altdorf", "Altst\xE4tten"}},
        {"alt", MDB_MDR_MODE_PREFIX, {"Altdorf", "Altst\xE4tten"}},
        {"Ba", MDB_MDR_MODE_AT, {"Baden", "Bern", "Chur"}},
        {"Alv", MDB_MDR_MODE_AT, {"Alvaneu", "Baden", "Bern", "Chur"}},  // the first one found as it is
        {"B", MDB_MDR_MODE_AFTER, {"Chur"}},
        // A name-prefix block narrows the first search to the names of "Ba" (and it stays at
        // their last); the steps go on past them.
        {"Bad", MDB_MDR_MODE_AFTER, {"Bern", "Chur"}},
    };
    for (const MdrsVariant_t& v : kMdrsVariants) {
        MdrsIndex_t ix(indexContent, v.layout, v.latin);
        ix.mdr.ui_language = 7;
        for (const Case_t& c : cases) {
            if (!v.latin && std::islower(static_cast<unsigned char>(c.text[0]))) continue;  // byte order keeps case
            MdrsStrings_t names = MdrsNames(MdrsCities(ix, c.text, c.mode));
            if (names.size() > c.names.size()) names.erase(names.begin(), names.end() - static_cast<std::ptrdiff_t>(c.names.size()));
            EXPECT_EQ(names, c.names) << c.text << ", " << MdrsVariantName(v);
        }
    }
}

// The index compares names through the sort codes it read once when it opened: every pair of a
// set of names (expanding letters, ignorable blanks and hyphens, a name that is a prefix of
// another, a trailing blank) compares as the sort table itself compares them over every count
// of codes, and sort lengths agree. A table with contractions keeps the table's own comparison.
TEST(MdrSearch, NameComparisonsAsTheSortTableCompares)
{
    support::SrtSection_t expanding = support::LatinSrtSection();
    expanding.chars[0xE4] = {{20, 4, 1}, {24, 4, 1}};  // a-umlaut: "ae"
    expanding.chars[0xDF] = {{38, 2, 1}, {38, 2, 1}};  // sharp s: "ss"
    expanding.chars[0xC6] = {{20, 4, 2}, {24, 4, 2}, {0, 0, 0}};  // three elements, the last ignorable
    support::SrtSection_t contracting = support::LatinSrtSection();
    contracting.contractions = {{"ch", {{30, 1, 1}}}};
    const std::vector<std::string> names = {"", "a", "ae", "\xE4", "\xE4r", "Bar", "B\xE4r", "Baer", "Stra\xDF" "e",
                                            "Strasse", "Stras", "Strass ", "Gross-Acker", "Gross Acker", "Grossacker",
                                            "\xC6", "AE", "ch", "Bach", "Bac", " ", "-", "a-", "Zz"};
    struct Case_t {
        const char* what;
        support::SrtSection_t table;
        bool folded;
    };
    const Case_t cases[] = {{"Latin table", support::LatinSrtSection(), true},
                            {"expanding letters", expanding, true},
                            {"contractions", contracting, false}};
    for (const Case_t& c : cases) {
        SearchIndexContent_t content;
        content.mapIds = {1};
        content.countries = {{"Land", 1, 1}};
        content.cities = {{"Ort", 1, 1, 0, 1, 0}};
        content.streets.push_back({"Weg", 1, 0, 0, 0});
        content.srt = support::BuildSrt({c.table});
        MdrsIndex_t ix(content, MdrsLayout_t::Blocks, false);
        ASSERT_EQ(ix.mdr.fold.ready, c.folded) << c.what;
        const MDB_srt_type* srt = MDB_mdr_srt(&ix.mdr);
        ASSERT_NE(srt, nullptr);
        for (const std::string& a : names) {
            EXPECT_EQ(MDB_mdr_bytelen(&ix.mdr, a.c_str()), MDB_lbl_bytelen(srt, a.c_str())) << c.what << ": " << a;
            for (const std::string& b : names)
                for (int n = 0; n <= 12; ++n)
                    ASSERT_EQ(MDB_mdr_strncmp(&ix.mdr, a.c_str(), b.c_str(), n), MDB_srt_strncmp(srt, a.c_str(), b.c_str(), n, 0))
                        << c.what << ": \"" << a << "\" against \"" << b << "\" over " << n;
        }
    }
}
