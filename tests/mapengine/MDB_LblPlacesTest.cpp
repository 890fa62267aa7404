// The country, region and city records of a map's LBL subfile with their language variants,
// and the place references a search index resolves through them when it keeps no names of its
// own.

#include "mapengine/objects/MDB_Texts.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using support::Le;

// Countries: 1 "Germany" (English), 2 "Deutschland" (German), 3 "Allemagne" (French), one run
// of variants; 4 "Austria", a single record. Regions: 1 "Bavaria" in country 1, 2 "Tyrol" in
// country 4. Cities: 1 "Munich" (English) and 2 "Muenchen" (German), one run, in Bavaria; 3
// "Vienna" under Austria itself; 4 "Nowhere" without a parent.
struct Places_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    std::uint32_t germany = 0, deutschland = 0, allemagne = 0, austria = 0, bavaria = 0, tyrol = 0, munich = 0,
                  muenchen = 0, vienna = 0;

    Places_t()
    {
        support::LblBuilder_t lbl;
        const auto label = [&](const char* t) { return lbl.AddLabel(t); };
        germany = label("Germany");
        deutschland = label("Deutschland");
        allemagne = label("Allemagne");
        austria = label("Austria");
        bavaria = label("Bavaria");
        tyrol = label("Tyrol");
        munich = label("Munich");
        muenchen = label("Muenchen");
        vienna = label("Vienna");
        // Language codes: 1 French, 2 German, 4 English.
        const auto country = [](std::uint32_t l, std::uint32_t variant, std::uint32_t language) {
            return Le(l | variant << 22, 3) + Le(language, 1);
        };
        lbl.countries.recSize = 4;
        lbl.countries.word = 1;
        lbl.countries.bytes = country(germany, 1, 4) + country(deutschland, 2, 2) + country(allemagne, 3, 1) +
                              country(austria, 0, 4);
        lbl.regions.recSize = 5;
        lbl.regions.bytes = Le(1, 2) + Le(bavaria, 3) + Le(4, 2) + Le(tyrol, 3);
        const auto city = [](std::uint32_t l, std::uint32_t parent, std::uint32_t variant, std::uint32_t language) {
            return Le(l, 3) + Le(parent, 2) + Le(variant << 14 | language, 2);
        };
        lbl.cities.recSize = 7;
        lbl.citiesWord = 1;
        lbl.cities.bytes = city(munich, 1, 1, 4) + city(muenchen, 1, 3, 2) + city(vienna, 0x4000 | 4, 0, 4) +
                           city(label("Nowhere"), 0, 0, 4);
        const std::string bytes = lbl.Build();
        image->Put("PLACES.LBL", support::Bytes_t(bytes.begin(), bytes.end()));
        std::strcpy(map.name, "PLACES");
        map.location = support::MemImage_t::Location(image);
        EXPECT_EQ(MDB_OK, MDB_read_lbl_hdr(&map));
    }
    ~Places_t() { MDB_close_map(&map); }

    MDB_lbl_place_type Get(std::uint8_t kind, std::uint32_t number)
    {
        MDB_lbl_place_type p;
        p.kind = kind;
        p.number = number;
        EXPECT_EQ(MDB_lbl_place_get(&map, &p), MDB_OK) << int(kind) << " " << number;
        return p;
    }
};

// The user interface's language for the engine while a test runs (a Windows language number).
std::uint32_t g_uiLanguage = 0;
struct UiLanguage_t {
    MDB_text_services_type saved = MDB_text_services();
    explicit UiLanguage_t(std::uint32_t id)
    {
        g_uiLanguage = id;
        MDB_text_services_type s = saved;
        s.ui_language = [] { return g_uiLanguage; };
        MDB_set_text_services(s);
    }
    ~UiLanguage_t() { MDB_set_text_services(saved); }
};

} // namespace

TEST(LblPlaces, VariantsStepWithinTheirRun)
{
    Places_t m;
    struct Case_t {
        std::uint8_t kind;
        std::uint32_t number;
        bool forward;
        int status;
        std::uint32_t to;
    };
    const Case_t cases[] = {
        {3, 1, true, MDB_OK, 2},         {3, 1, false, MDB_NOT_FOUND, 1},  // the first of its run
        {3, 2, true, MDB_OK, 3},         {3, 2, false, MDB_OK, 1},
        {3, 3, true, MDB_NOT_FOUND, 3},  // the last, although country 4 follows
        {3, 4, true, MDB_NOT_FOUND, 4},  {3, 4, false, MDB_NOT_FOUND, 4},  // single
        {1, 1, true, MDB_OK, 2},         {1, 2, true, MDB_NOT_FOUND, 2},   {1, 3, false, MDB_NOT_FOUND, 3},
    };
    for (const Case_t& c : cases) {
        MDB_lbl_place_type p = m.Get(c.kind, c.number);
        EXPECT_EQ(MDB_lbl_place_step(&m.map, &p, c.forward), c.status) << int(c.kind) << " " << c.number;
        EXPECT_EQ(p.number, c.to) << int(c.kind) << " " << c.number;
    }
}

TEST(LblPlaces, NamesInTheUserInterfaceLanguage)
{
    Places_t m;
    struct Case_t {
        std::uint32_t language;  // Windows language number, 0 none
        std::uint32_t country, city;
    };
    const Case_t cases[] = {
        {1031, m.deutschland, m.muenchen},  // German
        {1036, m.allemagne, m.munich},      // French: no French city name, the run's first
        {1040, m.germany, m.munich},        // Italian: none of the run
        {0, m.germany, m.munich},
    };
    for (const Case_t& c : cases) {
        UiLanguage_t ui(c.language);
        for (std::uint32_t start : {1u, 2u, 3u}) {
            MDB_lbl_place_type p = m.Get(3, start);
            ASSERT_EQ(MDB_lbl_place_language(&m.map, &p), MDB_OK);
            EXPECT_EQ(static_cast<std::uint32_t>(p.label), c.country) << c.language << " from " << start;
        }
        std::int32_t point = 0, city = 0, region = 0, country = 0;
        ASSERT_EQ(MDB_lbl_city_names(&m.map, 2, &point, &city, &region, &country), MDB_OK);
        EXPECT_EQ(point, -1);
        EXPECT_EQ(static_cast<std::uint32_t>(city), c.city) << c.language;
        EXPECT_EQ(static_cast<std::uint32_t>(region), m.bavaria);
        EXPECT_EQ(static_cast<std::uint32_t>(country), c.country) << c.language;
        MDB_point_addr_refs_type refs;
        refs.city = 1;
        ASSERT_EQ(MDB_point_addr_refs(&m.map, &refs, true), MDB_OK);
        EXPECT_EQ(static_cast<std::uint32_t>(refs.city_label), c.city);
        EXPECT_EQ(static_cast<std::uint32_t>(refs.country_label), c.country);
        // Without the extended flag the records as they stand.
        ASSERT_EQ(MDB_point_addr_refs(&m.map, &refs, false), MDB_OK);
        EXPECT_EQ(static_cast<std::uint32_t>(refs.city_label), m.munich);
        EXPECT_EQ(static_cast<std::uint32_t>(refs.region_label), m.bavaria);
        EXPECT_EQ(static_cast<std::uint32_t>(refs.country_label), m.germany);
        EXPECT_EQ(refs.point, -1);
    }
    // A city under a country has no region label: that output is left alone.
    std::int32_t region = 77, country = 0;
    ASSERT_EQ(MDB_lbl_city_names(&m.map, 3, nullptr, nullptr, &region, &country), MDB_OK);
    EXPECT_EQ(region, 77);
    EXPECT_EQ(static_cast<std::uint32_t>(country), m.austria);
    EXPECT_EQ(MDB_lbl_city_names(&m.map, 5, nullptr, nullptr, &region, &country), MDB_NOT_FOUND);
}

TEST(LblPlaces, ParentWordsAndCityRegions)
{
    Places_t m;
    struct Labels_t {
        std::uint32_t place;
        int status;
        std::int32_t region, country;
    };
    const Labels_t labels[] = {
        {0, MDB_OK, 0, 0},
        {1, MDB_OK, static_cast<std::int32_t>(m.bavaria), static_cast<std::int32_t>(m.germany)},
        {2, MDB_OK, static_cast<std::int32_t>(m.tyrol), static_cast<std::int32_t>(m.austria)},
        {0x4004, MDB_OK, 0, static_cast<std::int32_t>(m.austria)},
        {0x4000, MDB_OK, 0, 0},
        {9, MDB_NOT_FOUND, -1, 0},
        {0x4009, MDB_NOT_FOUND, 0, -1},
    };
    for (const Labels_t& c : labels) {
        std::int32_t country = 5, region = 5;
        EXPECT_EQ(MDB_lbl_place_labels(&m.map, c.place, &country, &region), c.status) << std::hex << c.place;
        EXPECT_EQ(region, c.region) << std::hex << c.place;
        EXPECT_EQ(country, c.country) << std::hex << c.place;
    }
    struct Region_t {
        std::uint32_t city;
        int status;
        std::uint16_t region, country;
    };
    for (const Region_t& c : {Region_t{1, MDB_OK, 1, 1}, Region_t{3, MDB_OK, 0, 4}, Region_t{4, MDB_OK, 0, 0},
                              Region_t{0, MDB_NOT_FOUND, 0, 0}, Region_t{9, MDB_NOT_FOUND, 0, 0}}) {
        std::uint16_t region = 9, country = 9;
        EXPECT_EQ(MDB_map_city_region(&m.map, c.city, &region, &country), c.status) << c.city;
        EXPECT_EQ(region, c.region) << c.city;
        EXPECT_EQ(country, c.country) << c.city;
    }
}

TEST(LblPlaces, LowestBit)
{
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t word = 1u << bit;
        EXPECT_EQ(MDB_lowest_bit(word), bit);
        EXPECT_EQ(MDB_lowest_bit(word | 0x80000000u), bit);
        EXPECT_EQ(MDB_lowest_bit(0xFFFFFFFFu << bit), bit);
    }
    EXPECT_EQ(MDB_lowest_bit(0), 0);
}

// An index that keeps no names: the places of its records are labels of their maps, read with
// the map opened for the lookup and closed again.
TEST(LblPlaces, IndexPlacesFromTheMapsOwnTables)
{
    Places_t m;
    support::SxRawSection_t maps;
    support::PutLe(maps.bytes, 0, 101, 4);
    maps.recSize = 4;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("INDEX.MDR", support::BuildRawSearchIndex({{1, maps}}));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "INDEX", nullptr, support::MemImage_t::Location(image)), MDB_OK);
    struct Source_t {
        MDB_map_type* map;
        int opened = 0, closed = 0;
        bool fail = false;
    } source{&m.map};
    MDB_mdr_set_map_source(
        &mdr,
        [](void* user, std::uint32_t number, MDB_map_type** out) {
            auto* s = static_cast<Source_t*>(user);
            if (s->fail || number != 1) return static_cast<int>(MDB_BAD_DATA);
            ++s->opened;
            *out = s->map;
            return static_cast<int>(MDB_OK);
        },
        [](void* user, MDB_map_type*) { ++static_cast<Source_t*>(user)->closed; }, &source);

    std::uint32_t city = 0, region = 0, country = 0;
    EXPECT_EQ(MDB_mdr_country_by_index(&mdr, 1, 4, &country), MDB_OK);
    EXPECT_EQ(country, m.austria);
    EXPECT_EQ(MDB_mdr_region_by_index(&mdr, 1, 1, &region, &country), MDB_OK);
    EXPECT_EQ(region, m.bavaria);
    EXPECT_EQ(country, m.germany);
    EXPECT_EQ(MDB_mdr_country_by_index(&mdr, 1, 9, &country), MDB_NOT_FOUND);
    // A point's place field naming a city of its map's own table (top bit of a 2-byte field).
    ASSERT_EQ(MDB_mdr_decode_place_ref(&mdr, 1, 0x8001, &city, &region, &country, false), MDB_OK);
    EXPECT_EQ(city, m.munich);
    EXPECT_EQ(region, m.bavaria);
    EXPECT_EQ(country, m.germany);
    ASSERT_EQ(MDB_mdr_decode_place_ref(&mdr, 1, 0x8003, &city, &region, &country, false), MDB_OK);
    EXPECT_EQ(city, m.vienna);
    EXPECT_EQ(region, 0u);
    EXPECT_EQ(country, m.austria);
    // A region or country field, and none.
    ASSERT_EQ(MDB_mdr_decode_place_ref(&mdr, 1, 0x4004, &city, &region, &country, false), MDB_OK);
    EXPECT_EQ(country, m.austria);
    EXPECT_EQ(region, 0u);
    ASSERT_EQ(MDB_mdr_decode_place_ref(&mdr, 1, 0, &city, &region, &country, false), MDB_OK);
    EXPECT_EQ(city | region | country, 0u);
    EXPECT_EQ(source.opened, source.closed);
    EXPECT_GT(source.opened, 0);
    // A map that cannot be opened: the source's status.
    source.fail = true;
    EXPECT_EQ(MDB_mdr_decode_place_ref(&mdr, 1, 0x8001, &city, &region, &country, false), MDB_BAD_DATA);
    EXPECT_EQ(MDB_mdr_country_by_index(&mdr, 1, 4, &country), MDB_BAD_DATA);
    EXPECT_EQ(source.opened, source.closed);
    MDB_mdr_close(&mdr);
}
