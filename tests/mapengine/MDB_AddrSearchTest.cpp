// Ranking of address hits: side scores with the worked cases, the place match, keeping the
// best hits of a street and merging streets; the road-name table in both of its forms.
#include "mapengine/search/MDB_AddrSearch.h"

#include "support/SUP_MapFiles.h"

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
