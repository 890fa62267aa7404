// Japanese address tables: prefecture, city and housing-area records, child ranges and the
// name searches.

#include "mapengine/queries/MDB_JpAddr.h"
#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapBytes.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSrt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using support::Le;

// Display names lower case, search names upper case: the searches must compare search names.
struct Place_t {
    const char* display;
    const char* search;
    std::uint32_t child;  // first child, or the record shared
    // PlaceRecord turns this into bit 23 of the display label field; child then names a record of
    // the same table instead of a first child.
    bool shares = false;
};

// Packs one record as display label (3 bytes), search label (3 bytes) and child number (k bytes),
// then fills it up to size. The two AddLabel calls may run in either order, which does no harm
// because each returned offset goes into its own field.
std::string PlaceRecord(support::LblBuilder_t& lbl, const Place_t& p, unsigned k, unsigned size)
{
    std::string r = Le(lbl.AddLabel(p.display) | (p.shares ? 0x800000u : 0), 3) + Le(lbl.AddLabel(p.search), 3) +
                    Le(p.child, k);
    // With k = 1 the fields take 7 bytes, so a city record of 7 gets no padding and a prefecture
    // record of 8 gets one zero byte. A size below 6 + k would cut off the child number.
    r.resize(size, '\0');
    return r;
}

// Prefectures: 1 aichi (cities 1-3), 2 gifu (4-5), 3 aomori (6). Cities: 1 nagoya (areas 1-2),
// 2 okazaki (3), 3 toyota sharing nagoya's, 4 gifu shi (4), 5 ogaki (5), 6 aomori shi (6-7).
struct Japan_t {
    // With 16-byte blocks the seven 12-byte area records cannot all lie inside one block, so
    // reading them also covers records that straddle a boundary.
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;

    // Fills the three default tables, lets change alter them, and then builds and opens the label
    // file. A sort file is installed only when srt is not empty; otherwise the searches run
    // without a sort table.
    explicit Japan_t(const std::function<void(support::LblBuilder_t&)>& change = nullptr, const std::string& srt = {})
    {
        support::LblBuilder_t lbl;
        const Place_t prefs[] = {{"aichi", "AICHI", 1}, {"gifu", "GIFU", 4}, {"aomori", "AOMORI", 6}};
        const Place_t cities[] = {{"nagoya", "NAGOYA", 1},   {"okazaki", "OKAZAKI", 3}, {"toyota", "TOYOTA", 1, true},
                                  {"gifu shi", "GIFU", 4},   {"ogaki", "OGAKI", 5},     {"aomori shi", "AOMORI", 6}};
        lbl.prefectures.recSize = 8;  // one byte more than the fields need
        // One byte is enough for the child number because there are just six cities; the same
        // holds for the cities below with their seven areas.
        for (const Place_t& p : prefs) lbl.prefectures.bytes += PlaceRecord(lbl, p, 1, 8);
        lbl.jpCities.recSize = 7;
        for (const Place_t& c : cities) lbl.jpCities.bytes += PlaceRecord(lbl, c, 1, 7);
        struct Area_t { const char* display; const char* search; std::int32_t lat, lon; };
        const Area_t areas[] = {{"meieki", "MEIEKI", 0x190000, 0x630000}, {"sakae", "SAKAE", -5, 7},
                                {"yasaku", "YASAKU", 0, 0}, {"kano", "KANO", 0, 0}, {"kuruwa", "KURUWA", 0, 0},
                                {"honcho", "HONCHO", 0, 0}, {"shinmachi", "SHINMACHI", 0, 0}};
        lbl.housingAreas.recSize = 12;
        // Coordinates are stored as the low three bytes of the two's complement value: -5 becomes
        // FB FF FF, and the reader has to restore the sign.
        for (const Area_t& a : areas)
            lbl.housingAreas.bytes += Le(lbl.AddLabel(a.display), 3) + Le(lbl.AddLabel(a.search), 3) +
                                      Le(static_cast<std::uint32_t>(a.lat), 3) + Le(static_cast<std::uint32_t>(a.lon), 3);
        // Must run after the tables are filled and before Build, so that a test can damage
        // finished records or replace whole tables.
        if (change) change(lbl);
        const std::string bytes = lbl.Build();
        image->Put("JAPAN.LBL", support::Bytes_t(bytes.begin(), bytes.end()));
        // The header reader gets nothing but the map, so the name and location must be set before
        // the call; the name has to match the JAPAN.LBL put into the image.
        std::strcpy(map.name, "JAPAN");
        map.location = support::MemImage_t::Location(image);
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot
        // be used in a constructor. The malformed tables must also pass here: their errors are
        // expected when a record is read.
        EXPECT_EQ(MDB_OK, MDB_read_lbl_hdr(&map));
        if (!srt.empty()) {
            image->Put("JAPAN.SRT", support::Bytes_t(srt.begin(), srt.end()));
            EXPECT_EQ(MDB_OK, MDB_file_open(map.location, &map.srt_file, "JAPAN.SRT"));
        }
    }
    ~Japan_t() { MDB_close_map(&map); }

    // Reads a prefecture or a city and returns its first and last child. The getter's status goes
    // out through st, and the range means something only when that is MDB_OK.
    std::pair<std::uint32_t, std::uint32_t> Children(bool pref, std::uint32_t n, int* st)
    {
        MDB_jpn_place_type p;
        *st = pref ? MDB_jpn_pref_get(&map, n, &p) : MDB_jpn_city_get(&map, n, &p);
        return {p.first_child, p.last_child};
    }
};

using Range_t = std::pair<std::uint32_t, std::uint32_t>;

// A record stores just its first child. The last one follows from the next record that does not
// share, or from the size of the child table when there is none.
TEST(JpAddrRecords, ChildRangesSharingAndLabels)
{
    Japan_t j;
    struct Case_t {
        bool pref;
        std::uint32_t n;
        Range_t range;
        const char* what;
    };
    // Worked example for city 2: okazaki starts at area 3. The next record, toyota, shares, and
    // its child field 1 is a city number, not an area. Gifu shi comes after it and starts at area
    // 4, so the range is 3 to 3. Toyota itself takes the range of city 1, which is 1 to 3 - 1 = 2.
    const Case_t cases[] = {
        {true, 1, {1, 3}, "up to the next prefecture's first city"},
        {true, 3, {6, 6}, "the last prefecture's cities run to the table's last city"},
        {false, 2, {3, 3}, "the sharing record after it is stepped over"},
        {false, 3, {1, 2}, "a sharing city has the range of the city it names"},
        {false, 6, {6, 7}, "the last city's areas run to the last housing area"},
    };
    for (const Case_t& c : cases) {
        int st = -1;
        EXPECT_EQ(c.range, j.Children(c.pref, c.n, &st)) << c.what;
        EXPECT_EQ(MDB_OK, st) << c.what;
    }

    MDB_jpn_place_type p;
    ASSERT_EQ(MDB_OK, MDB_jpn_city_get(&j.map, 3, &p));
    // Toyota is stored with 0x80 set in the top byte of its display label. The mask demands that
    // both upper bits of that byte are gone, leaving six bits of label offset.
    EXPECT_EQ(0, p.display_hi & ~0x3F) << "the sharing bit is not part of the label";

    MDB_jpn_harea_type a;
    ASSERT_EQ(MDB_OK, MDB_jpn_harea_get(&j.map, 1, &a));
    // Stored 24-bit units are handed out scaled up to 32 bits, that is, times 256.
    EXPECT_EQ(0x190000 << 8, a.lat);
    EXPECT_EQ(0x630000 << 8, a.lon);
    ASSERT_EQ(MDB_OK, MDB_jpn_harea_get(&j.map, 2, &a));
    // FB FF FF moved up by eight bits is 0xFFFFFB00, which is -1280 as a signed value. The
    // expectation multiplies because shifting a negative number left is undefined before C++20.
    EXPECT_EQ(-5 * 256, a.lat) << "signed map units";
    EXPECT_EQ(7 * 256, a.lon);

    // Record numbers start at 1. Zero lies below the table, 4 is one past the three prefectures,
    // and 0xFFFFFFFF would wrap to 0 if a bounds check added one to it.
    for (std::uint32_t n : {0u, 0xFFFFFFFFu, 4u}) EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_pref_get(&j.map, n, &p)) << n;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_city_get(&j.map, 7, &p));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_harea_get(&j.map, 8, &a));
    // A null argument is reported as bad data, unlike a number that is merely absent from the
    // table.
    EXPECT_EQ(MDB_BAD_DATA, MDB_jpn_pref_get(&j.map, 1, nullptr));
    EXPECT_EQ(MDB_BAD_DATA, MDB_jpn_harea_get(nullptr, 1, &a));
}

// Each case damages the default tables and reads record 1 of all three, so it also shows that
// damage to one table leaves reads from the others working.
TEST(JpAddrRecords, MalformedTables)
{
    struct Case_t {
        const char* what;
        std::function<void(support::LblBuilder_t&)> change;
        int pref, city, area;  // statuses of record 1 of each table
    };
    // A record size of zero makes a table unusable (bad data), while a valid size with no bytes is
    // just a table without record 1 (not found). The smallest usable sizes here are 12 bytes for
    // an area, four fields of three, and 7 for a city, two labels and a one-byte child.
    const Case_t cases[] = {
        {"no tables", [](support::LblBuilder_t& l) { l.prefectures = l.jpCities = l.housingAreas = {}; },
         MDB_BAD_DATA, MDB_BAD_DATA, MDB_BAD_DATA},
        {"empty tables with record sizes",
         [](support::LblBuilder_t& l) { l.prefectures.bytes = l.jpCities.bytes = l.housingAreas.bytes = ""; },
         MDB_NOT_FOUND, MDB_NOT_FOUND, MDB_NOT_FOUND},
        {"housing areas of 11 bytes", [](support::LblBuilder_t& l) { l.housingAreas.recSize = 11; }, MDB_OK,
         MDB_OK, MDB_BAD_DATA},
        {"records too small for their child field", [](support::LblBuilder_t& l) { l.jpCities.recSize = 6; },
         MDB_OK, MDB_BAD_DATA, MDB_OK},
        {"a sharing reference outside the table",
         [](support::LblBuilder_t& l) {
             // Byte 2 is the high byte of the first record's display label, so 0x80 there is the
             // sharing bit. Byte 6 is the child field, which now names prefecture 9 of 3.
             l.prefectures.bytes[2] = static_cast<char>(l.prefectures.bytes[2] | 0x80);
             l.prefectures.bytes[6] = 9;
         },
         MDB_BAD_DATA, MDB_OK, MDB_OK},
    };
    for (const Case_t& c : cases) {
        // A fresh map for each case keeps one change from leaking into the next.
        Japan_t j(c.change);
        MDB_jpn_place_type p;
        MDB_jpn_harea_type a;
        EXPECT_EQ(c.pref, MDB_jpn_pref_get(&j.map, 1, &p)) << c.what;
        EXPECT_EQ(c.city, MDB_jpn_city_get(&j.map, 1, &p)) << c.what;
        EXPECT_EQ(c.area, MDB_jpn_harea_get(&j.map, 1, &a)) << c.what;
    }
}

// The child field is as wide as the number of records in the child table requires, so cities and
// prefectures of the same file can differ in layout.
TEST(JpAddrRecords, ChildFieldWidthFollowsTheLargerTable)
{
    // 300 housing areas: the cities' child field takes two bytes.
    support::LblBuilder_t lbl;
    // Names play no part here, so every record points to the same label.
    const std::uint32_t name = lbl.AddLabel("x");
    lbl.prefectures.recSize = 7;
    lbl.prefectures.bytes = Le(name, 3) + Le(name, 3) + Le(1, 1);
    lbl.jpCities.recSize = 8;
    // Both bytes of 0x0102 count: reading one byte would give 2, and swapped bytes would give
    // 0x0201 = 513, beyond the 300 areas. The second city starts at 0x0120, so the first one ends
    // at 0x011F.
    lbl.jpCities.bytes = Le(name, 3) + Le(name, 3) + Le(0x0102, 2) + Le(name, 3) + Le(name, 3) + Le(0x0120, 2);
    lbl.housingAreas.recSize = 12;
    // Zeroed records are enough, since the test uses nothing but their count.
    lbl.housingAreas.bytes = std::string(300 * 12, '\0');
    auto image = std::make_shared<support::MemImage_t>(64);
    const std::string bytes = lbl.Build();
    image->Put("WIDE.LBL", support::Bytes_t(bytes.begin(), bytes.end()));
    MDB_map_type map;
    std::strcpy(map.name, "WIDE");
    map.location = support::MemImage_t::Location(image);
    ASSERT_EQ(MDB_OK, MDB_read_lbl_hdr(&map));
    MDB_jpn_place_type p;
    ASSERT_EQ(MDB_OK, MDB_jpn_city_get(&map, 1, &p));
    EXPECT_EQ(Range_t(0x0102, 0x011F), Range_t(p.first_child, p.last_child));
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_get(&map, 1, &p));
    EXPECT_EQ(Range_t(1, 2), Range_t(p.first_child, p.last_child)) << "one byte for two cities";
    MDB_close_map(&map);
}

// A search with its own text buffer. ws.text points into the object itself, so a copy would still
// write to the buffer of the original. ws also carries the position: the first call sets current
// and the next call goes on from there.
struct Search_t {
    char text[32] = {};
    MDB_jpn_search_type ws;
    // Mode 0 means no wrapping. The parent is a prefecture for city searches and a city for area
    // searches; prefecture searches leave it at 0.
    Search_t(std::uint32_t mode = 0, std::uint32_t parent = 0)
    {
        ws.text = text;
        ws.size = sizeof text;
        ws.mode = mode;
        ws.parent = parent;
    }
};

// Prefectures are matched by prefix and need not be in name order: AOMORI comes after GIFU in the
// table, so a search has to step over records that do not match.
TEST(JpAddrSearch, PrefecturesByTheirSearchNames)
{
    Japan_t j;
    Search_t s;
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_first(&j.map, "A", &s.ws));
    EXPECT_EQ(1u, s.ws.current);
    EXPECT_STREQ("aichi", s.text) << "the display name is handed out";
    // The next one matches the current search name over the key's length: aomori, not gifu.
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_next(&j.map, &s.ws));
    EXPECT_EQ(3u, s.ws.current);
    EXPECT_STREQ("aomori", s.text);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_pref_next(&j.map, &s.ws)) << "no wrap";
    // The failed call left current at 3, and the mode is read anew on each call, so the same
    // search can go on by wrapping round to record 1.
    s.ws.mode = MDB_JPN_WRAP;
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_next(&j.map, &s.ws));
    EXPECT_EQ(1u, s.ws.current);

    // The wrap mode set above is still on, which is why the next call comes back to gifu instead
    // of failing.
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_first(&j.map, "GI", &s.ws));
    EXPECT_EQ(2u, s.ws.current);
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_next(&j.map, &s.ws));
    EXPECT_EQ(2u, s.ws.current) << "wrapping round to itself";
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_pref_first(&j.map, "gifu", &s.ws)) << "display names are not searched";
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_pref_first(&j.map, "X", &s.ws));

    // Without a key: every prefecture in turn.
    Search_t all;
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_first(&j.map, "", &all.ws));
    // An empty key matches over zero characters, so each record qualifies. The size limit in the
    // loop stops it if the search should keep returning records without reaching an end.
    std::vector<std::uint32_t> seen{all.ws.current};
    while (MDB_jpn_pref_next(&j.map, &all.ws) == MDB_OK && seen.size() < 10) seen.push_back(all.ws.current);
    EXPECT_EQ((std::vector<std::uint32_t>{1, 2, 3}), seen);

    // A position outside records 1 to 3 is rejected as bad data, not treated as the end of the
    // search.
    all.ws.current = 0;
    EXPECT_EQ(MDB_BAD_DATA, MDB_jpn_pref_next(&j.map, &all.ws));
    all.ws.current = 4;
    EXPECT_EQ(MDB_BAD_DATA, MDB_jpn_pref_next(&j.map, &all.ws));
}

TEST(JpAddrSearch, NamesCompareAtEverySortLevel)
{
    // The Latin table puts case on its third level: a key that differs from a search name in
    // case only does not match it.
    const auto sorted = [](support::LblBuilder_t& l) {
        // The label header has to name a sort for the map to use the sort file.
        l.sortId = 1;
        l.sortVersion = 1;
    };
    Japan_t j(sorted, support::BuildSrt({support::LatinSrtSection()}));
    // This check carries the test: without a sort table the lower-case key would not match either,
    // so the results below alone would not show that the table was used.
    ASSERT_NE(nullptr, MDB_map_srt(&j.map));
    Search_t s;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_pref_first(&j.map, "aichi", &s.ws));
    ASSERT_EQ(MDB_OK, MDB_jpn_pref_first(&j.map, "AICHI", &s.ws));
    EXPECT_EQ(1u, s.ws.current);
    Search_t c(0, 1);
    ASSERT_EQ(MDB_OK, MDB_jpn_city_first(&j.map, "OKA", &c.ws));
    EXPECT_EQ(2u, c.ws.current);
}

// Inside a parent, a first call positions instead of matching: it takes the first child whose
// search name is not below the key, or the last child if there is none. This relies on the
// children of each parent being in search-name order.
TEST(JpAddrSearch, CitiesAndHousingAreasInsideTheirParent)
{
    Japan_t j;
    struct Case_t {
        bool cities;
        std::uint32_t parent;
        const char* key;
        std::uint32_t found;
        const char* name;
    };
    // For NAGOYA in prefecture 2, the candidates are GIFU and OGAKI. GIFU sorts below the key and
    // OGAKI does not, so city 5 is found although nothing matches.
    const Case_t cases[] = {
        {true, 1, "OKA", 2, "okazaki"},
        {true, 1, "", 1, "nagoya"},
        {true, 1, "A", 1, "nagoya"},       // before every city: the first
        {true, 1, "ZZZ", 3, "toyota"},     // after every city: the last
        {true, 2, "OG", 5, "ogaki"},
        {true, 2, "NAGOYA", 5, "ogaki"},   // only the prefecture's own cities
        {true, 3, "", 6, "aomori shi"},
        {false, 1, "SAK", 2, "sakae"},
        {false, 3, "SAK", 2, "sakae"},     // a sharing city's areas
        {false, 6, "SHIN", 7, "shinmachi"},
    };
    for (const Case_t& c : cases) {
        Search_t s(0, c.parent);
        const int st = c.cities ? MDB_jpn_city_first(&j.map, c.key, &s.ws) : MDB_jpn_harea_first(&j.map, c.key, &s.ws);
        EXPECT_EQ(MDB_OK, st) << c.key;
        EXPECT_EQ(c.found, s.ws.current) << c.parent << " " << c.key;
        EXPECT_STREQ(c.name, s.text) << c.key;
    }

    Search_t s(0, 1);
    ASSERT_EQ(MDB_OK, MDB_jpn_city_first(&j.map, "OKA", &s.ws));
    // Unlike the prefecture search, stepping does not look at the key again: toyota follows
    // okazaki although it does not begin with OKA.
    ASSERT_EQ(MDB_OK, MDB_jpn_city_next(&j.map, &s.ws));
    EXPECT_STREQ("toyota", s.text);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_city_next(&j.map, &s.ws)) << "the end of the prefecture";
    s.ws.mode = MDB_JPN_WRAP;
    ASSERT_EQ(MDB_OK, MDB_jpn_city_next(&j.map, &s.ws));
    EXPECT_EQ(1u, s.ws.current);

    Search_t a(0, 6);
    ASSERT_EQ(MDB_OK, MDB_jpn_harea_first(&j.map, "", &a.ws));
    ASSERT_EQ(MDB_OK, MDB_jpn_harea_next(&j.map, &a.ws));
    EXPECT_STREQ("shinmachi", a.text);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_harea_next(&j.map, &a.ws));
    // Area 2 exists, but it belongs to city 1, while city 6 has areas 6 to 7. The position is
    // checked against the parent's range, not against the whole table.
    a.ws.current = 2;
    EXPECT_EQ(MDB_BAD_DATA, MDB_jpn_harea_next(&j.map, &a.ws)) << "outside the range";

    // An empty key would accept any child, so the failure can come only from the parent, number 9
    // of 3.
    Search_t none(0, 9);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_jpn_city_first(&j.map, "", &none.ws)) << "no such prefecture";
}

} // namespace
