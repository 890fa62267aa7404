// Ranking of address hits: side scores with the worked cases, the place match, keeping the
// best hits of a street and merging streets; the road-name table in both of its forms.
#include "mapengine/queries/MDB_AddrSearch.h"

#include "mapengine/reading/MDB_Map.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

namespace {

MDB_addr_hit_type AddrSearchSide(std::int32_t first, std::int32_t second, std::uint8_t parity, std::int32_t postal = -1)
{
    MDB_addr_hit_type s;
    s.first = first;
    s.second = second;
    s.parity = parity;
    s.postal = postal;
    return s;
}

} // namespace

TEST(AddrSearch, SideScores)
{
    MDB_addr_criteria_type c;
    c.text = "7";
    MDB_addr_query_type q;
    MDB_addr_query_init(&q, &c);
    ASSERT_GE(q.count, 1);
    const std::uint32_t always = MDB_ADDR_NOT_EXACT_STREET | MDB_ADDR_OTHER_POSTAL;  // no exact street, no postal code asked
    struct Case_t {
        const char* what;
        MDB_addr_hit_type side;
        std::int32_t nearest;
        std::uint32_t score;
    };
    const Case_t cases[] = {
        {"inside, odd side", AddrSearchSide(1, 19, 2), 7, 0 | always},
        {"inside, all numbers", AddrSearchSide(1, 19, 3), 7, 0 | always},
        {"wrong parity: distance 1, nearest n - 1", AddrSearchSide(2, 20, 1), 6, 1 | MDB_ADDR_INEXACT | always},
        {"a range written downwards", AddrSearchSide(19, 1, 2), 7, 0 | always},
        {"below the range", AddrSearchSide(11, 19, 2), 11, 4 | MDB_ADDR_INEXACT | always},
        {"above the range", AddrSearchSide(1, 3, 2), 3, 4 | MDB_ADDR_INEXACT | always},
        {"no numbers", AddrSearchSide(0, 0, 0), 0, 0x4FFFFFF | MDB_ADDR_INEXACT | always},
    };
    for (const Case_t& k : cases) {
        MDB_addr_hit_type s = k.side;
        EXPECT_EQ(MDB_addr_score_side(&q, &s), k.score) << k.what;
        EXPECT_EQ(s.nearest, k.nearest) << k.what;
    }
    // Wrong parity at 0: the nearest stays 0.
    c.text = "0";
    MDB_addr_query_init(&q, &c);
    MDB_addr_hit_type s = AddrSearchSide(0, 20, 2);
    MDB_addr_score_side(&q, &s);
    EXPECT_EQ(s.nearest, 0);
    // The exact street and the postal code asked for clear their bits; the place sets its bit
    // when the side is elsewhere.
    c.text = "7";
    c.exact_street = 1;
    c.postal = 9;
    c.place = 5;
    c.place_kind = 1;
    MDB_addr_query_init(&q, &c);
    q.road_exact = 1;
    s = AddrSearchSide(1, 19, 2, 9);
    s.city = 5;
    EXPECT_EQ(MDB_addr_score_side(&q, &s), 0u);
    s.city = 6;
    EXPECT_EQ(MDB_addr_score_side(&q, &s), MDB_ADDR_OTHER_PLACE);
    // A side with no candidate at all.
    MDB_addr_query_type empty;
    empty.criteria = &c;
    EXPECT_EQ(MDB_addr_score_side(&empty, &s), MDB_ADDR_NO_SCORE);
    // Formats: N against S (code 5, variants 0 and 1) is near; another code differs otherwise.
    c.exact_street = 0;
    c.postal = -1;
    c.place = -1;
    q.count = 1;
    q.candidates[0] = {MDB_hnum_format(5, 0), 7};
    s = AddrSearchSide(1, 19, 3);
    s.format = MDB_hnum_format(5, 1);
    EXPECT_EQ(MDB_addr_score_side(&q, &s) & (MDB_ADDR_NEAR_FORMAT | MDB_ADDR_OTHER_FORMAT), MDB_ADDR_NEAR_FORMAT);
    s.format = MDB_hnum_format(6, 0);
    EXPECT_EQ(MDB_addr_score_side(&q, &s) & (MDB_ADDR_NEAR_FORMAT | MDB_ADDR_OTHER_FORMAT), MDB_ADDR_OTHER_FORMAT);
}

TEST(AddrSearch, PlaceMatch)
{
    MDB_addr_criteria_type c;
    c.place = 20;
    c.place_kind = 1;
    MDB_addr_hit_type s;
    s.city = 5;
    s.extra_city[2] = static_cast<std::int32_t>(0x40000000u | 20);
    int extra = 0;
    EXPECT_TRUE(MDB_addr_place_match(&c, &s, &extra));
    EXPECT_EQ(extra, 2);
    c.place = 5;
    EXPECT_TRUE(MDB_addr_place_match(&c, &s, &extra));
    EXPECT_EQ(extra, -1);
    c.place_kind = 2;
    s.region = 5;
    EXPECT_TRUE(MDB_addr_place_match(&c, &s, &extra));
    c.place_kind = 3;
    EXPECT_FALSE(MDB_addr_place_match(&c, &s, &extra));
    c.place_kind = 4;
    EXPECT_FALSE(MDB_addr_place_match(&c, &s, &extra));
}

TEST(AddrSearch, KeepingAndMergingHits)
{
    auto hit = [](std::uint32_t score, std::uint32_t label = 1, std::int32_t city = 1) {
        MDB_addr_hit_type h;
        h.nearest = 7;
        h.score = score;
        h.label = label;
        h.city = city;
        return h;
    };
    MDB_addr_hit_type hits[3];
    // Pass 0 keeps exact numbers only; pass 1 rejects an inexact hit of a road name, city and
    // postal code that already has an exact one.
    EXPECT_FALSE(MDB_addr_insert_hit(hits, 3, hit(MDB_ADDR_INEXACT | 2), 0));
    EXPECT_TRUE(MDB_addr_insert_hit(hits, 3, hit(MDB_ADDR_OTHER_POSTAL), 0));
    EXPECT_FALSE(MDB_addr_insert_hit(hits, 3, hit(MDB_ADDR_INEXACT | 1), 1));
    EXPECT_TRUE(MDB_addr_insert_hit(hits, 3, hit(MDB_ADDR_INEXACT | 1, 2), 1));
    EXPECT_TRUE(MDB_addr_insert_hit(hits, 3, hit(0, 3), 1));
    EXPECT_EQ(hits[0].score, 0u);
    EXPECT_EQ(hits[1].score, MDB_ADDR_INEXACT | 1);
    EXPECT_EQ(hits[2].score, MDB_ADDR_OTHER_POSTAL);
    // A full array keeps the lowest scores.
    EXPECT_FALSE(MDB_addr_insert_hit(hits, 3, hit(MDB_ADDR_OTHER_POSTAL + 1, 4), 1));

    // Merging: the first street fills the results; a later one inserts by score and drops the
    // last; a street whose first hit scores above every kept result adds nothing.
    MDB_mdr_ainfo_type results[3];
    const MDB_addr_hit_type first[] = {hit(1), hit(5), hit(9)};
    MDB_mdr_addr_merge(results, 3, first, 3, 1);
    EXPECT_EQ(results[2].map, 1u);
    const MDB_addr_hit_type second[] = {hit(3), hit(4)};
    MDB_mdr_addr_merge(results, 3, second, 2, 2);
    const std::uint32_t scores[] = {1, 3, 4};
    const std::uint32_t maps[] = {1, 2, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[i].hit.score, scores[i]);
        EXPECT_EQ(results[i].map, maps[i]);
    }
    const MDB_addr_hit_type third[] = {hit(8)};
    MDB_mdr_addr_merge(results, 3, third, 1, 3);
    EXPECT_EQ(results[2].map, 2u);
}

TEST(AddrSearch, RoadNameTableInBytesAndInBits)
{
    // Entries: road reference 0x12345 with label index 2, and 0x3FFFFF with 1.
    const std::uint32_t e0 = 0x12345 | (2u << 22), e1 = 0x3FFFFF | (1u << 22);
    auto image = std::make_shared<support::MemImage_t>();
    // Byte-sized records of 4 bytes at offset 8.
    support::Bytes_t bytes(8, 0);
    for (std::uint32_t e : {e0, e1})
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(e >> (8 * i)));
    // Bit-sized records of 25 bits: entry 1 starts at bit 25.
    const std::uint64_t packed = std::uint64_t(e0) | std::uint64_t(e1) << 25;
    for (int i = 0; i < 7; ++i) bytes.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
    image->Put("T.NET", bytes);
    MDB_map_type map;
    ASSERT_EQ(MDB_file_open(support::MemImage_t::Location(image), &map.net.file, "T.NET"), MDB_OK);
    std::uint32_t road = 0;
    std::uint8_t label = 0;
    EXPECT_EQ(MDB_addr_road_name_entry(&map, 0, &road, &label), MDB_NOT_FOUND);  // no table
    map.net.sorted = {8, 8, 0, 4, 2};
    for (std::uint32_t n = 0; n < 2; ++n) {
        ASSERT_EQ(MDB_addr_road_name_entry(&map, n, &road, &label), MDB_OK);
        EXPECT_EQ(road, (n ? e1 : e0) & 0x3FFFFF);
        EXPECT_EQ(label, n ? 1 : 2);
    }
    EXPECT_EQ(MDB_addr_road_name_entry(&map, 2, &road, &label), MDB_BAD_DATA);
    // The same entries 25 bits apart: addressed in bits, not as 25-byte records.
    map.net.sorted = {16, 7, 0, 25, 2};
    map.net.sorted_in_bits = true;
    ASSERT_EQ(MDB_addr_road_name_entry(&map, 1, &road, &label), MDB_OK);
    EXPECT_EQ(road, 0x3FFFFFu);
    EXPECT_EQ(label, 1);
}

// --- matching a street in a map

namespace {

constexpr std::int32_t kAddrMatchLat = 0x080000;
constexpr std::int32_t kAddrMatchLon = 0x100000;

support::HnumSide_t AddrMatchSide(std::int32_t from, std::int32_t to, std::uint8_t parity)
{
    return support::HnumSide_t{from, to, parity, 0};
}

// Two roads named "Main St" (road 0 with numbers 2..20 even | 3..21 odd over one node of 200
// units north, city 5, postal code 9; road 2 farther east with 30..40 even | 31..41 odd, city
// 6) and "Plain Rd" (road 1) without numbers; the NET road-name table lists them by name.
struct AddrMatchMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    support::BuiltNet_t net;
    std::uint32_t main = 0, plain = 0;

    AddrMatchMap_t()
    {
        support::LblBuilder_t lbl;
        main = lbl.AddLabel("Main St");
        plain = lbl.AddLabel("Plain Rd");
        auto numbered = [](std::int32_t a, std::int32_t b, std::int32_t city) {
            support::AddrData_t d;
            d.nodes = 1;
            d.postal.mode = 2;
            d.postal.single = 9;
            d.city.mode = 2;
            d.city.single = city;
            d.first.start = a;
            d.first.nodes = {{support::HnumRange_t{{AddrMatchSide(a, b, 1), AddrMatchSide(a + 1, b + 1, 2)}}}};
            return d;
        };
        support::NetGraph_t g;
        g.shiftValue = 10;
        g.nodes.resize(2);
        g.nodes[0].links = {{0, 1}};
        support::NetRoad_t r0;
        r0.labels = {main};
        r0.hasAddress = true;
        r0.address = numbered(2, 20, 5);
        r0.lineIds = {0x00010001};
        support::NetRoad_t r1;
        r1.labels = {plain};
        r1.lineIds = {0x00010002};
        support::NetRoad_t r2;
        r2.labels = {main};
        r2.hasAddress = true;
        r2.address = numbered(30, 40, 6);
        r2.lineIds = {0x00010003};
        g.roads = {r0, r1, r2};
        net = support::BuildNet(g);
        // The road-name table: Main St (roads 0 and 2), then Plain Rd; 3-byte entries.
        const auto at = static_cast<std::uint32_t>(net.net.size());
        for (std::uint32_t road : {net.roadOffsets[0], net.roadOffsets[2], net.roadOffsets[1]})
            for (int i = 0; i < 3; ++i) net.net.push_back(static_cast<std::uint8_t>(road >> (8 * i)));
        support::PutLe(net.net, 0x27, at, 4);
        support::PutLe(net.net, 0x2B, 9, 4);
        support::PutLe(net.net, 0x2F, 3, 2);

        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = kAddrMatchLat;
        s.lon = kAddrMatchLon;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        const auto line = [&](std::uint32_t road, std::int16_t dlon) {
            support::MapShape_t l;
            l.type = 6;
            l.netRoad = true;
            l.label = road;
            l.dlon = dlon;
            l.dlat = 0;
            l.deltas = {{0, 100}, {0, 100}};
            l.flagBits = true;
            l.pointFlags = {0, 0, 0};
            return l;
        };
        s.lines = {line(net.roadOffsets[0], 0), line(net.roadOffsets[1], 1000), line(net.roadOffsets[2], 2000)};
        d.subdivs.push_back(s);
        const std::string lblBytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        d.raw["NET"] = net.net;
        d.raw["NOD"] = net.nod;
        support::BuildMap(d).InstallInto(*image);
        if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK)
            throw std::runtime_error("map does not open");
    }
    ~AddrMatchMap_t() { MDB_close_map(&map); }
};

} // namespace

TEST(AddrSearch, MatchStreetInAMap)
{
    AddrMatchMap_t m;
    ASSERT_EQ(m.map.net.sorted.count, 3u);
    MDB_line_type line;
    MDB_addr_hit_type hits[4];
    MDB_addr_criteria_type c;
    c.label = m.main;
    c.text = "7";
    ASSERT_EQ(MDB_addr_match_street(&m.map, &c, hits, 4, false, &line, 2), MDB_OK);
    // 7 is exact on road 0's odd side; road 2 (30..41) is farther off.
    ASSERT_GE(hits[0].nearest, 0);
    EXPECT_EQ(hits[0].nearest, 7);
    EXPECT_EQ(hits[0].side, 1);
    EXPECT_EQ(hits[0].city, 5);
    EXPECT_EQ(hits[0].postal, 9);
    EXPECT_EQ(hits[0].road, m.net.roadOffsets[0]);
    EXPECT_EQ(hits[0].score & MDB_ADDR_INEXACT, 0u);
    // Placed at (7 - 3) / (21 - 3) of the 200-unit node, north of the road's start.
    const std::int32_t expected = kAddrMatchLat * 256 + (200 * 256 * 4 + 9) / 18;
    EXPECT_NEAR(hits[0].lat, expected, 256);
    EXPECT_NEAR(hits[0].lon, kAddrMatchLon * 256, 256);
    // Road 2's inexact hit follows; Plain Rd is another street.
    EXPECT_EQ(hits[1].road, m.net.roadOffsets[2]);
    EXPECT_EQ(hits[1].nearest, 30);  // the even side is nearer (23 against 24)
    EXPECT_EQ(hits[2].nearest, -1);

    // A city asked for: only road 2's side in city 6 is kept.
    c.place = 6;
    c.place_kind = 1;
    ASSERT_EQ(MDB_addr_match_street(&m.map, &c, hits, 4, false, &line, 2), MDB_OK);
    EXPECT_EQ(hits[0].road, m.net.roadOffsets[2]);
    EXPECT_EQ(hits[1].nearest, -1);

    // A street without numbers gives one hit without numbers when no place or postal code is asked.
    MDB_addr_criteria_type p;
    p.label = m.plain;
    p.text = "3";
    ASSERT_EQ(MDB_addr_match_street(&m.map, &p, hits, 4, false, &line, 2), MDB_OK);
    EXPECT_EQ(hits[0].road, m.net.roadOffsets[1]);
    EXPECT_EQ(hits[0].nearest, 0);
    p.postal = 9;
    ASSERT_EQ(MDB_addr_match_street(&m.map, &p, hits, 4, false, &line, 2), MDB_OK);
    EXPECT_EQ(hits[0].nearest, -1);

    // A map without a road-name table.
    m.map.net.sorted.count = 0;
    EXPECT_EQ(MDB_addr_match_street(&m.map, &c, hits, 4, false, &line, 2), MDB_NOT_FOUND);
}

// The whole address search: a street found in the index, its candidates, the map opened through
// the index's map source, hits merged into results.
TEST(AddrSearch, AcrossTheIndex)
{
    AddrMatchMap_t m;
    support::SearchIndexContent_t indexContent;
    indexContent.mapIds = {77};
    indexContent.countries = {{"Land", 1, 1}};
    indexContent.cities = {{"Five", 1, 5, 0, 1, 0}, {"Six", 1, 6, 0, 1, 0}};
    indexContent.streets = {{"Main St", 1, 0, m.main, 0}, {"Main St", 1, 1, m.main, 0}};
    indexContent.postals = {{"9", 1, 9}};
    support::SearchIndexInfo_t info;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("INDEX.MDR", support::BuildSearchIndex(indexContent, &info));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "INDEX", nullptr, support::MemImage_t::Location(image)), MDB_OK);
    struct Opened_t {
        MDB_map_type* map;
        int open = 0, closed = 0;
    } opened{&m.map};
    MDB_mdr_set_map_source(
        &mdr,
        [](void* user, std::uint32_t number, MDB_map_type** map) {
            auto* o = static_cast<Opened_t*>(user);
            ++o->open;
            *map = number == 1 ? o->map : nullptr;
            return number == 1 ? 0 : 1;
        },
        [](void* user, MDB_map_type*) { ++static_cast<Opened_t*>(user)->closed; }, &opened);

    MDB_mdr_search_type ws;
    ws.flags = MDB_MDR_MODE_PREFIX;
    char name[32];
    ws.name = name;
    ws.name_length = sizeof name;
    ASSERT_EQ(MDB_mdr_street_first(&mdr, "Main", &ws, 0), MDB_OK);
    MDB_mdr_cand_street_type cands[4];
    std::uint32_t n = 0;
    ASSERT_EQ(MDB_mdr_find_streets(&mdr, &ws, nullptr, 0, false, true, cands, 4, &n), MDB_OK);
    ASSERT_EQ(n, 1u);  // one per map

    MDB_line_type line;
    MDB_addr_hit_type work[4];
    MDB_mdr_ainfo_type results[3];
    ASSERT_EQ(MDB_mdr_addr_search(&mdr, cands, n, "7", -1, 0, -1, results, 3, &line, 2, work, 4, false), MDB_OK);
    EXPECT_EQ(results[0].map, 1u);
    EXPECT_EQ(results[0].hit.nearest, 7);
    EXPECT_EQ(results[0].hit.road, m.net.roadOffsets[0]);
    EXPECT_EQ(results[1].hit.nearest, 30);
    EXPECT_EQ(results[2].map, 0u);
    EXPECT_EQ(opened.open, opened.closed);
    // In the city "Six" (city 6 of the map): road 2 only; with the postal code 9 as well.
    const auto six = static_cast<std::int32_t>(info.cityRec[1]);
    ASSERT_EQ(MDB_mdr_addr_search(&mdr, cands, n, "33", six, 1, static_cast<std::int32_t>(info.postalRec[0]), results, 3,
                                  &line, 2, work, 4, false),
              MDB_OK);
    EXPECT_EQ(results[0].hit.road, m.net.roadOffsets[2]);
    EXPECT_EQ(results[0].hit.nearest, 33);
    EXPECT_EQ(results[0].hit.score & MDB_ADDR_INEXACT, 0u);
    EXPECT_EQ(results[1].map, 0u);
    // A progress callback that says stop.
    MDB_mdr_set_progress(&mdr, [](int, int, void*) -> std::uint8_t { return 0; }, nullptr);
    EXPECT_EQ(MDB_mdr_addr_search(&mdr, cands, n, "7", -1, 0, -1, results, 3, &line, 2, work, 4, false), MDB_STOPPED);
    EXPECT_EQ(opened.open, opened.closed);
}
