// Where two streets meet: shared points of their roads in a fixture map, the place and postal
// code of the meeting, an overpass without a shared point; segment crossings.
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Isect.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapBytes.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

constexpr std::int32_t kIsectLat = 0x080000;
constexpr std::int32_t kIsectLon = 0x100000;

// Main St (road 0) runs north over 200 units from the subdivision centre, with city 5 and
// postal code 9; Cross Rd (road 1, with the same city and postal code) runs east at 100 units north and shares road 0's middle
// point; Cross Rd (road 2) crosses road 0 at 150 units north without a shared point (an
// overpass); Main St (road 3) lies 2000 units east.
struct IsectMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    support::BuiltNet_t net;
    std::uint32_t main = 0, cross = 0;

    IsectMap_t()
    {
        support::LblBuilder_t lbl;
        main = lbl.AddLabel("Main St");
        cross = lbl.AddLabel("Cross Rd");
        // The map's places: cities 1 to 6, city 5 in region 2 (West) of country 1, the others
        // in region 1 (East) of country 2.
        lbl.countries.recSize = 3;
        lbl.countries.bytes = support::Le(lbl.AddLabel("Land"), 3) + support::Le(lbl.AddLabel("Other"), 3);
        lbl.regions.recSize = 5;
        lbl.regions.bytes = support::Le(2, 2) + support::Le(lbl.AddLabel("East"), 3) + support::Le(1, 2) +
                            support::Le(lbl.AddLabel("West"), 3);
        lbl.cities.recSize = 5;
        for (int i = 1; i <= 6; ++i)
            lbl.cities.bytes += support::Le(lbl.AddLabel("Town " + std::to_string(i)), 3) + support::Le(i == 5 ? 2 : 1, 2);
        support::AddrData_t a;
        a.nodes = 1;
        a.postal.mode = 2;
        a.postal.single = 9;
        a.city.mode = 2;
        a.city.single = 5;
        a.first.start = 2;
        a.first.nodes = {{support::HnumRange_t{{support::HnumSide_t{2, 20, 1, 0}, support::HnumSide_t{3, 21, 2, 0}}}}};
        support::NetGraph_t g;
        g.shiftValue = 10;
        g.nodes.resize(2);
        g.nodes[0].links = {{0, 1}};
        support::NetRoad_t r0;
        r0.labels = {main};
        r0.hasAddress = true;
        r0.address = a;
        r0.lineIds = {0x00010001};
        support::NetRoad_t r1;
        r1.labels = {cross};
        r1.lineIds = {0x00010002};
        // Both streets' roads must lie in a place asked for: Cross Rd has numbers there too.
        r1.hasAddress = true;
        r1.address = a;
        support::NetRoad_t r2 = r1;
        r2.lineIds = {0x00010003};
        support::NetRoad_t r3;
        r3.labels = {main};
        r3.lineIds = {0x00010004};
        g.roads = {r0, r1, r2, r3};
        net = support::BuildNet(g);
        const auto at = static_cast<std::uint32_t>(net.net.size());
        for (int road : {1, 2, 0, 3})
            for (int i = 0; i < 3; ++i) net.net.push_back(static_cast<std::uint8_t>(net.roadOffsets[road] >> (8 * i)));
        support::PutLe(net.net, 0x27, at, 4);
        support::PutLe(net.net, 0x2B, 12, 4);
        support::PutLe(net.net, 0x2F, 3, 2);

        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = kIsectLat;
        s.lon = kIsectLon;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        const auto line = [&](std::uint32_t road, std::int16_t dlon, std::int16_t dlat,
                              std::vector<std::pair<std::int32_t, std::int32_t>> deltas) {
            support::MapShape_t l;
            l.type = 6;
            l.netRoad = true;
            l.label = road;
            l.dlon = dlon;
            l.dlat = dlat;
            l.deltas = std::move(deltas);
            l.flagBits = true;
            l.pointFlags.assign(l.deltas.size() + 1, 0);
            return l;
        };
        s.lines = {line(net.roadOffsets[0], 0, 0, {{0, 100}, {0, 100}}), line(net.roadOffsets[1], -100, 100, {{100, 0}, {100, 0}}),
                   line(net.roadOffsets[2], -100, 150, {{200, 0}}), line(net.roadOffsets[3], 2000, 0, {{0, 100}})};
        d.subdivs.push_back(s);
        const std::string lblBytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        d.raw["NET"] = net.net;
        d.raw["NOD"] = net.nod;
        support::BuildMap(d).InstallInto(*image);
        if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK)
            throw std::runtime_error("map does not open");
    }
    ~IsectMap_t() { MDB_close_map(&map); }
};

} // namespace

TEST(Isect, MeetingsAtSharedPoints)
{
    IsectMap_t m;
    MDB_line_type line;
    MDB_isect_hit_type meetings[4];
    MDB_isect_criteria_type c;
    c.first_label = m.main;
    c.second_label = m.cross;
    c.flags = 3;
    ASSERT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_OK);
    // One meeting: road 0 and road 1 at 100 units north; the overpass and the far road none.
    ASSERT_NE(meetings[0].score, 0xFF);
    EXPECT_EQ(meetings[1].score, 0xFF);
    EXPECT_EQ(meetings[0].score, 0);
    EXPECT_EQ(meetings[0].lat, (kIsectLat + 100) * 256);
    EXPECT_EQ(meetings[0].lon, kIsectLon * 256);
    EXPECT_EQ(meetings[0].city, 5);
    EXPECT_EQ(meetings[0].postal, 9);
    // Both streets have two roads: the first street's roads are walked outside.
    EXPECT_EQ(meetings[0].first.road, m.net.roadOffsets[0]);
    EXPECT_EQ(meetings[0].second.road, m.net.roadOffsets[1]);
    // Name-equal flags clear: both name bits.
    c.flags = 0;
    ASSERT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_OK);
    EXPECT_EQ(meetings[0].score, 3);
    // A postal code that the first road does not have there: no meeting.
    c.postal = 8;
    ASSERT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_OK);
    EXPECT_EQ(meetings[0].score, 0xFF);
    // In city 5 with postal code 9.
    c.postal = 9;
    c.place = 5;
    c.place_kind = 1;
    c.flags = 3;
    ASSERT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_OK);
    EXPECT_EQ(meetings[0].score, 0);
    // Region 2 and country 1 hold city 5; region 1 and country 2 do not (the roads have no
    // node there: no meeting). A meeting names its city's region and country.
    struct Place_t {
        std::int32_t place;
        std::uint8_t kind;
        bool met;
    };
    for (const Place_t& p : {Place_t{2, 2, true}, Place_t{1, 3, true}, Place_t{1, 2, false}, Place_t{2, 3, false},
                             Place_t{6, 1, false}}) {
        c.place = p.place;
        c.place_kind = p.kind;
        ASSERT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_OK);
        EXPECT_EQ(meetings[0].score, p.met ? 0 : 0xFF) << p.place << " of kind " << int(p.kind);
        if (!p.met) continue;
        EXPECT_EQ(meetings[0].city, 5);
        EXPECT_EQ(meetings[0].region, 2);
        EXPECT_EQ(meetings[0].country, 1);
    }
    for (const auto& [city, place, kind, in] : {std::tuple{5, 5, 1, true}, std::tuple{5, 2, 2, true},
                                                std::tuple{5, 1, 3, true}, std::tuple{4, 2, 2, false},
                                                std::tuple{0, 0, 1, false}, std::tuple{-1, -1, 1, false},
                                                std::tuple{9, 1, 2, false}})
        EXPECT_EQ(MDB_place_test(&m.map, city, place, static_cast<std::uint8_t>(kind)), in) << city << " " << place;
    // The map's progress callback is asked once per outer road; a false answer stops.
    int asked = 0;
    MDB_set_map_progress(&m.map, [](std::uint32_t, std::uint32_t, void* user) {
        ++*static_cast<int*>(user);
        return false;
    }, &asked);
    c.place = -1;
    c.place_kind = 0;
    EXPECT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_STOPPED);
    EXPECT_EQ(asked, 1);
    MDB_set_map_progress(&m.map, nullptr, nullptr);
    // Without a road-name table.
    m.map.net.sorted.count = 0;
    EXPECT_EQ(MDB_isect_find(&m.map, &c, &line, 2, meetings, 4), MDB_NOT_FOUND);
}

TEST(Isect, SegmentsCross)
{
    const MDB_position_type a[2] = {{0, 0}, {2560, 2560}};
    const MDB_position_type b[2] = {{2560, 0}, {0, 2560}};
    MDB_position_type at{};
    ASSERT_TRUE(MDB_segments_cross(a, b, &at));
    EXPECT_EQ(at.lat, 1280);
    EXPECT_EQ(at.lon, 1280);
    // A shared end point, parallel segments and segments apart do not cross.
    const MDB_position_type shared[2] = {{2560, 2560}, {5120, 0}};
    EXPECT_FALSE(MDB_segments_cross(a, shared, &at));
    const MDB_position_type parallel[2] = {{256, 0}, {2816, 2560}};
    EXPECT_FALSE(MDB_segments_cross(a, parallel, &at));
    const MDB_position_type apart[2] = {{9000, 9000}, {9256, 9000}};
    EXPECT_FALSE(MDB_segments_cross(a, apart, &at));
    // Bit 0 of a latitude (the number-node mark) does not count.
    const MDB_position_type marked[2] = {{2561, 2560}, {5120, 0}};
    EXPECT_FALSE(MDB_segments_cross(a, marked, &at));
}

// Across the index: both streets found by name, their candidates paired per map.
TEST(Isect, AcrossTheIndex)
{
    IsectMap_t m;
    support::SearchIndexContent_t indexContent;
    indexContent.mapIds = {5};
    indexContent.countries = {{"Land", 1, 1}};
    indexContent.regions = {{"West", 1, 2, 1}, {"East", 1, 1, 1}};
    indexContent.cities = {{"Five", 1, 5, 2, 1, 0}};
    indexContent.streets = {{"Main St", 1, 0, m.main, 0}, {"Cross Rd", 1, 0, m.cross, 0}};
    indexContent.postals = {{"9", 1, 9}};
    support::SearchIndexInfo_t info;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("INDEX.MDR", support::BuildSearchIndex(indexContent, &info));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "INDEX", nullptr, support::MemImage_t::Location(image)), MDB_OK);
    MDB_mdr_set_map_source(
        &mdr,
        [](void* user, std::uint32_t, MDB_map_type** map) {
            *map = static_cast<MDB_map_type*>(user);
            return 0;
        },
        nullptr, &m.map);
    auto candidates = [&](const char* name, MDB_mdr_cand_street_type* out) {
        MDB_mdr_search_type ws;
        ws.flags = MDB_MDR_MODE_PREFIX;
        std::uint32_t n = 0;
        EXPECT_EQ(MDB_mdr_street_first(&mdr, name, &ws, 0), MDB_OK);
        EXPECT_EQ(MDB_mdr_find_streets(&mdr, &ws, nullptr, 0, false, true, out, 2, &n), MDB_OK);
        return n;
    };
    MDB_mdr_cand_street_type a[2], b[2];
    const std::uint32_t na = candidates("Main", a), nb = candidates("Cross", b);
    ASSERT_EQ(na, 1u);
    ASSERT_EQ(nb, 1u);
    MDB_line_type line;
    MDB_isect_hit_type work[4];
    MDB_mdr_iinfo_type results[2];
    ASSERT_EQ(MDB_mdr_isect_search(&mdr, a, na, b, nb, static_cast<std::int32_t>(info.cityRec[0]), 1,
                                   static_cast<std::int32_t>(info.postalRec[0]), &line, 2, results, 2, work, 4),
              MDB_OK);
    EXPECT_EQ(results[0].map, 1u);
    EXPECT_EQ(results[0].hit.lat, (kIsectLat + 100) * 256);
    EXPECT_EQ(results[0].hit.score, 0);
    EXPECT_EQ(results[1].map, 0u);
    // By region: the meeting lies in West (the map's region 2), not in East.
    for (const auto& [entry, met] : {std::pair{info.regionEntry[0], true}, std::pair{info.regionEntry[1], false}}) {
        ASSERT_EQ(MDB_mdr_isect_search(&mdr, a, na, b, nb, static_cast<std::int32_t>(entry), 2, -1, &line, 2, results, 2,
                                       work, 4),
                  MDB_OK);
        EXPECT_EQ(results[0].map, met ? 1u : 0u) << entry;
        if (met) EXPECT_EQ(results[0].hit.region, 2);
    }
    // By country.
    ASSERT_EQ(MDB_mdr_isect_search(&mdr, a, na, b, nb, static_cast<std::int32_t>(info.countryEntry[0]), 3, -1, &line, 2,
                                   results, 2, work, 4),
              MDB_OK);
    EXPECT_EQ(results[0].map, 1u);
    EXPECT_EQ(results[0].hit.score, 0);
    // Candidates of different maps never meet.
    b[0].map = 2;
    ASSERT_EQ(MDB_mdr_isect_search(&mdr, a, na, b, nb, -1, 0, -1, &line, 2, results, 2, work, 4), MDB_OK);
    EXPECT_EQ(results[0].map, 0u);
}
