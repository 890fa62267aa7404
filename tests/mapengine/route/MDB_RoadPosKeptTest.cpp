// The road finder over kept lines against the road finder that decodes every line it meets: on
// the maps velmor-mapgen makes of a real extract (Liechtenstein, OpenStreetMap; map data ©
// OpenStreetMap contributors, ODbL) and of a generated country (three levels, many
// subdivisions), thousands of route ends on roads, off roads, near the radius edges, at and
// beyond the map corners, with and without a heading, for the start and the end, give the same
// status, the same candidate and the same road position, field by field.

#ifdef VELMOR_ROUTE_MAPGEN

#include "DemoImage.h"
#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"

#include "mapengine/network/MDB_MapInfo.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteGraph.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Math.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_RoadNetwork.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace roadposkept {
namespace {

void ExpectSameMatch(const MDB_line_match_type& a, const MDB_line_match_type& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.net_road, b.net_road);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.seg_start.lat, b.seg_start.lat);
    EXPECT_EQ(a.seg_start.lon, b.seg_start.lon);
    EXPECT_EQ(a.seg_end.lat, b.seg_end.lat);
    EXPECT_EQ(a.seg_end.lon, b.seg_end.lon);
    EXPECT_EQ(a.seg_index, b.seg_index);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.subtype, b.subtype);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.compass, b.compass);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.distance, b.distance);
    EXPECT_EQ(a.projection.lat, b.projection.lat);
    EXPECT_EQ(a.projection.lon, b.projection.lon);
}

void ExpectSamePos(const MDB_road_pos_type& a, const MDB_road_pos_type& b)
{
    EXPECT_EQ(a.pos.lat, b.pos.lat);
    EXPECT_EQ(a.pos.lon, b.pos.lon);
    EXPECT_EQ(a.node_a, b.node_a);
    EXPECT_EQ(a.node_b, b.node_b);
    EXPECT_EQ(a.along, b.along);
    EXPECT_EQ(a.node_number, b.node_number);
    EXPECT_EQ(a.dist_a, b.dist_a);
    EXPECT_EQ(a.dist_b, b.dist_b);
    EXPECT_EQ(a.heading_a, b.heading_a);
    EXPECT_EQ(a.heading_b, b.heading_b);
    EXPECT_EQ(a.penalty_a, b.penalty_a);
    EXPECT_EQ(a.penalty_b, b.penalty_b);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.line_id, b.line_id);
    EXPECT_EQ(a.label, b.label);
    EXPECT_EQ(a.road_id, b.road_id);
    EXPECT_EQ(a.candidate_id, b.candidate_id);
    EXPECT_EQ(a.piece, b.piece);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.info[0], b.info[0]);
    EXPECT_EQ(a.info[1], b.info[1]);
    EXPECT_EQ(a.map_id, b.map_id);
    EXPECT_EQ(a.candidate_distance, b.candidate_distance);
    EXPECT_EQ(a.chosen_distance, b.chosen_distance);
}

struct OpenMap_t {
    MDB_map_type map;
    MDB_rte_map_type slot;
    MDB_box_type box{0, 0, 0, 0};
    ~OpenMap_t() { MDB_close_map(&map); }
};

struct Product_t {
    support::TempDir_t scratch;
    mapgen::Extract_t extract;
    mapgen::Summary_t summary;
    std::vector<std::unique_ptr<OpenMap_t>> maps;
};

void OpenMaps(Product_t& p)
{
    for (const mapgen::MapSummary_t& s : p.summary.maps) {
        auto m = std::make_unique<OpenMap_t>();
        MDB_map_location location;
        location.image = std::make_shared<demo::ImageFiles_t>(s.image);
        ASSERT_EQ(MDB_OK, MDB_open_map(&m->map, s.name.c_str(), s.name.c_str(), location)) << s.name;
        ASSERT_EQ(MDB_OK, MDB_open_route_map(&m->map, &m->slot, false, true)) << s.name;
        MDB_map_info_type info;
        ASSERT_EQ(MDB_OK, MDB_get_map_info(&m->map, &info, 0, nullptr));
        m->box = info.box;
        p.maps.push_back(std::move(m));
    }
}

std::unique_ptr<Product_t> MakeProduct(mapgen::Extract_t extract, std::uint32_t columns, std::uint32_t rows)
{
    auto p = std::make_unique<Product_t>();
    p->extract = std::move(extract);
    mapgen::Options_t o;
    o.folder = p->scratch / "product";
    o.columns = columns;
    o.rows = rows;
    p->summary = mapgen::MakeProduct(p->extract, o);
    OpenMaps(*p);
    return p;
}

std::int32_t Semicircles(std::int32_t mapUnits) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(mapUnits) << 8); }

// Where the ends are placed: on junctions, on the way between two points of a road, off roads
// by up to 5 km, on the rings of the finder's radii around a junction, and around each map's
// corners, inside and out.
std::vector<MDB_position_type> Positions(const Product_t& p, std::mt19937& random, std::size_t n)
{
    const support::RoadNetwork_t& net = p.extract.network;
    std::vector<MDB_position_type> out;
    std::uniform_int_distribution<std::size_t> road(0, net.roads.size() - 1);
    std::uniform_int_distribution<int> kind(0, 4);
    std::uniform_int_distribution<std::int32_t> near(-6000, 6000), far(-600000, 600000), unit(0, 1000);
    while (out.size() < n) {
        const support::RnRoad_t& r = net.roads[road(random)];
        if (r.junctions.empty()) continue;
        const support::RnPos_t a = net.junctions[r.junctions[unit(random) % r.junctions.size()]];
        const MDB_position_type at{Semicircles(a.lat), Semicircles(a.lon)};
        switch (kind(random)) {
        case 0: out.push_back(at); break;
        case 1: {
            const support::RnPos_t b = net.junctions[r.junctions[unit(random) % r.junctions.size()]];
            const std::int64_t t = unit(random);
            out.push_back({static_cast<std::int32_t>(at.lat + (std::int64_t{Semicircles(b.lat)} - at.lat) * t / 1000),
                           static_cast<std::int32_t>(at.lon + (std::int64_t{Semicircles(b.lon)} - at.lon) * t / 1000)});
            break;
        }
        case 2: out.push_back({at.lat + near(random), at.lon + near(random)}); break;
        case 3: out.push_back({at.lat + far(random), at.lon + far(random)}); break;
        default: {
            // On a ring of 400 m, 2 km or 10 km, give or take a metre.
            static constexpr std::int32_t kRings[3] = {42800, 214000, 1070000};
            const std::int32_t ring = kRings[unit(random) % 3] + unit(random) % 215 - 107;
            out.push_back({at.lat + ((unit(random) & 1) ? ring : -ring), at.lon + near(random)});
            break;
        }
        }
    }
    for (const auto& m : p.maps)
        for (const std::int32_t d : {-2000, 0, 2000}) {
            out.push_back({m->box.north + d, m->box.east + d});
            out.push_back({m->box.north + d, m->box.west - d});
            out.push_back({m->box.south - d, m->box.east + d});
            out.push_back({m->box.south - d, m->box.west - d});
        }
    return out;
}

struct Counts_t {
    unsigned found = 0, none = 0, queries = 0;
};

// Every position through both finders on every map, with the query varied per position.
// smallCache: one work record for every map, its kept lines bounded to 64 KB per map.
void CompareFinders(Product_t& p, std::size_t positions, std::uint32_t seed, Counts_t* counts, bool smallCache = false)
{
    std::mt19937 random(seed);
    const std::vector<MDB_position_type> at = Positions(p, random, positions);
    std::vector<MDB_line_work_type> decoding(p.maps.size()), keeping(p.maps.size());
    // The decoding finder takes each road's links out of the whole map's index; the keeping
    // one reads them road by road.
    for (MDB_line_work_type& w : decoding) {
        w.keep_lines = false;
        w.map_index = true;
    }
    std::uniform_int_distribution<int> pick(0, 255);
    static constexpr std::uint32_t kRadii[4] = {10, 500, 3000, 12000};
    for (std::size_t i = 0; i < at.size(); ++i) {
        MDB_road_query_type q;
        q.pos = at[i];
        q.radius = kRadii[pick(random) % 4];
        q.start = static_cast<std::uint8_t>(pick(random) & 1);
        q.heading_valid = static_cast<std::uint8_t>(pick(random) & 1);
        q.heading = static_cast<std::uint8_t>(pick(random));
        q.entry_penalty = (pick(random) & 3) == 0 ? 30 : 0;
        for (std::size_t m = 0; m < p.maps.size(); ++m) {
            SCOPED_TRACE(testing::Message() << "position " << i << " (" << at[i].lat << ", " << at[i].lon << ") map " << m
                                            << " radius " << q.radius << " start " << int(q.start) << " heading "
                                            << (q.heading_valid ? int(q.heading) : -1));
            MDB_line_match_type ca, cb;
            MDB_road_pos_type pa, pb;
            const int sa = MDB_find_road_pos(&p.maps[m]->slot, &q, &decoding[m], 0, &ca, &pa);
            MDB_line_work_type& keep = keeping[smallCache ? 0 : m];
            const int sb = MDB_find_road_pos(&p.maps[m]->slot, &q, &keep, 0, &cb, &pb);
            if (smallCache)
                for (MDB_road_index_type& e : keep.kept) e.lines.limit = 64 * 1024;
            ++counts->queries;
            ASSERT_EQ(sa, sb);
            if (sa != MDB_OK) {
                ++counts->none;
                continue;
            }
            ++counts->found;
            ExpectSameMatch(ca, cb);
            ExpectSamePos(pa, pb);
            if (testing::Test::HasFailure()) return;
        }
    }
}

// The nearest-line search itself, for 1 to 4 lines over rectangles of several sizes, and with
// the line criteria of a road code set.
void CompareSearches(Product_t& p, std::size_t positions, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::vector<MDB_position_type> at = Positions(p, random, positions);
    std::vector<MDB_line_cache_type> caches(p.maps.size());
    std::uniform_int_distribution<int> pick(0, 255);
    static constexpr std::int32_t kHalf[4] = {1070, 42800, 214000, 1070000};
    for (int withCriteria = 0; withCriteria < 2; ++withCriteria)
        for (std::size_t i = 0; i < at.size(); ++i)
            for (std::size_t m = 0; m < p.maps.size(); ++m) {
                MDB_map_type& map = p.maps[m]->map;
                MDB_criteria_type& criteria = map.query.kind_criteria[MDB_KIND_LINES];
                criteria = MDB_criteria_type{};
                if (withCriteria) {
                    criteria.mode = 1;
                    for (const std::uint16_t type : {1, 2, 3, 4, 5, 6, 8, 9, 11, 10, 12, 7, 22, 27}) criteria.types[type] = 1;
                }
                MDB_select_level(&map, 24, 0);
                std::int32_t c = MDB_fx_cos(at[i].lat);
                MDB_box_around(&at[i], kHalf[pick(random) % 4], c == 0 ? 1 : c, &map.query.box);
                const MDB_box_type box = map.query.box;
                const int n = 1 + pick(random) % 4;
                SCOPED_TRACE(testing::Message() << "position " << i << " map " << m << " n " << n << " criteria " << withCriteria);
                MDB_line_match_type a[4], b[4];
                MDB_line_type line;
                const int sa = MDB_find_near_lines(&map, &at[i], &line, 2, a, n, nullptr);
                EXPECT_EQ(box.north, map.query.box.north);
                const int sb = MDB_find_near_lines_kept(&map, &at[i], &caches[m], 2, b, n);
                EXPECT_EQ(box.north, map.query.box.north);
                EXPECT_EQ(box.west, map.query.box.west);
                ASSERT_EQ(sa, sb);
                for (int k = 0; k < n; ++k) ExpectSameMatch(a[k], b[k]);
                // With a test (lines of a road, as the road finder asks for them): the same from
                // both searches, and they are the first lines of a road among the 16 nearest
                // lines of the search without a test when that many are among them (or the
                // rectangle holds fewer than 16 lines).
                MDB_line_test_type roads;
                roads.fn = [](const MDB_line_type& l, std::uint32_t, void*) { return l.net_road >= 0; };
                MDB_line_match_type fa[4], fb[4], all[16];
                const int fsa = MDB_find_near_lines(&map, &at[i], &line, 2, fa, n, nullptr, &roads);
                const int fsb = MDB_find_near_lines_kept(&map, &at[i], &caches[m], 2, fb, n, &roads);
                EXPECT_EQ(box.north, map.query.box.north);
                ASSERT_EQ(fsa, fsb);
                for (int k = 0; k < n; ++k) ExpectSameMatch(fa[k], fb[k]);
                if (MDB_find_near_lines(&map, &at[i], &line, 2, all, 16, nullptr) == MDB_OK) {
                    std::vector<const MDB_line_match_type*> onRoads;
                    for (const MDB_line_match_type& x : all)
                        if (x.distance != 0xFFFFFFFFu && x.net_road >= 0) onRoads.push_back(&x);
                    const bool allSeen = all[15].distance == 0xFFFFFFFFu;
                    if (allSeen || onRoads.size() >= static_cast<std::size_t>(n)) {
                        for (int k = 0; k < n; ++k) {
                            if (static_cast<std::size_t>(k) < onRoads.size()) ExpectSameMatch(*onRoads[k], fa[k]);
                            else EXPECT_EQ(0xFFFFFFFFu, fa[k].distance);
                        }
                    }
                }
                criteria = MDB_criteria_type{};
                if (testing::Test::HasFailure()) return;
            }
}

// The cross-street search over kept lines against the decoding one, over rectangles of the
// sizes the look-ahead uses and larger, with line criteria set before (the search ignores them
// and gives them back): the same status, junction point and distance, and the same entries. A
// small cache limit makes the kept search drop and read subdivisions again as it goes.
void CompareJunctions(Product_t& p, std::size_t positions, std::uint32_t seed, std::size_t limit = 0)
{
    std::mt19937 random(seed);
    const std::vector<MDB_position_type> at = Positions(p, random, positions);
    std::vector<MDB_line_cache_type> caches(p.maps.size());
    std::uniform_int_distribution<int> pick(0, 255);
    static constexpr std::int32_t kHalf[4] = {4300, 21434, 107173, 428000};
    unsigned found = 0;
    for (std::size_t i = 0; i < at.size(); ++i)
        for (std::size_t m = 0; m < p.maps.size(); ++m) {
            MDB_map_type& map = p.maps[m]->map;
            MDB_criteria_type& criteria = map.query.kind_criteria[MDB_KIND_LINES];
            criteria = MDB_criteria_type{};
            criteria.mode = 1;
            criteria.types[6] = 1;
            MDB_select_level(&map, 24, 0);
            const std::int32_t c = MDB_fx_cos(at[i].lat);
            MDB_box_around(&at[i], kHalf[pick(random) % 4], c == 0 ? 1 : c, &map.query.box);
            const MDB_box_type box = map.query.box;
            SCOPED_TRACE(testing::Message() << "position " << i << " map " << m << " box " << box.north - box.south);
            MDB_line_type line, other;
            MDB_junction_type a, b;
            const int sa = MDB_find_lines_near(&map, &at[i], &line, &other, 2, &a, MDB_JUNCTION_ENTRIES, false);
            if (limit) caches[m].limit = limit;
            const int sb = MDB_find_lines_near_kept(&map, &at[i], &caches[m], 2, &b, MDB_JUNCTION_ENTRIES);
            EXPECT_EQ(box.north, map.query.box.north);
            EXPECT_EQ(box.west, map.query.box.west);
            EXPECT_EQ(1u, criteria.mode);
            EXPECT_EQ(1u, criteria.types[6]);
            ASSERT_EQ(sa, sb);
            criteria = MDB_criteria_type{};
            if (sa != MDB_OK) continue;
            ++found;
            EXPECT_EQ(a.point.lat, b.point.lat);
            EXPECT_EQ(a.point.lon, b.point.lon);
            EXPECT_EQ(a.distance, b.distance);
            ASSERT_EQ(a.count, b.count);
            for (int k = 0; k < a.count; ++k) ExpectSameMatch(a.entries[k], b.entries[k]);
            if (testing::Test::HasFailure()) return;
        }
    EXPECT_GT(found, positions / 4) << "too few junctions to compare";
}

// The nearest-line search over kept lines against the decoding one, for positions near lines
// close to the pole and across the 180-degree meridian, where longitudes wrap and a degree of
// longitude is short: the searches agree on every match.
TEST(RoadPosKept, LinesAtThePoleAndAcrossTheMeridian)
{
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    std::mt19937 random(51);
    std::uniform_int_distribution<int> step(-0x300, 0x300), start(-0xC00, 0xC00), points(1, 6), type(1, 12);
    // Centres in 24-bit map units: near the pole, at the meridian at 60 degrees north, at the
    // meridian on the equator, and in the south.
    const std::int32_t centres[][2] = {{0x3F8000, 0x001000}, {0x2AAAAA, 0x7FF800}, {0, -0x7FF800}, {-0x200000, 0x123456}};
    for (const auto& c : centres) {
        support::MapSubdiv_t sub;
        sub.lat = c[0];
        sub.lon = c[1];
        sub.halfWidth = 0x1000;
        sub.halfHeight = 0x1000;
        for (int i = 0; i < 60; ++i) {
            support::MapShape_t line;
            line.type = static_cast<std::uint8_t>(type(random));
            line.dlon = static_cast<std::int16_t>(start(random));
            line.dlat = static_cast<std::int16_t>(start(random));
            for (int k = points(random); k > 0; --k) line.deltas.push_back({step(random), step(random)});
            sub.lines.push_back(line);
        }
        d.subdivs.push_back(sub);
    }
    auto image = std::make_shared<support::MemImage_t>(64);
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    ASSERT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    MDB_line_cache_type cache;
    std::uniform_int_distribution<int> pick(0, 3), offset(-0x1400, 0x1400);
    static constexpr std::int32_t kHalf[4] = {1070, 42800, 214000, 1070000};
    unsigned found = 0;
    for (int i = 0; i < 2000; ++i) {
        const auto& c = centres[pick(random)];
        const MDB_position_type at{static_cast<std::int32_t>(static_cast<std::uint32_t>(c[0] + offset(random)) << 8),
                                   static_cast<std::int32_t>(static_cast<std::uint32_t>(c[1] + offset(random)) << 8)};
        MDB_select_level(&map, 24, 0);
        const std::int32_t cos = MDB_fx_cos(at.lat);
        MDB_box_around(&at, kHalf[pick(random)], cos == 0 ? 1 : cos, &map.query.box);
        const int n = 1 + pick(random);
        SCOPED_TRACE(testing::Message() << "position " << at.lat << ", " << at.lon << " n " << n);
        MDB_line_match_type a[4], b[4];
        MDB_line_type line;
        const int sa = MDB_find_near_lines(&map, &at, &line, 2, a, n, nullptr);
        const int sb = MDB_find_near_lines_kept(&map, &at, &cache, 2, b, n);
        ASSERT_EQ(sa, sb);
        if (sa == MDB_OK) ++found;
        for (int k = 0; k < n; ++k) ExpectSameMatch(a[k], b[k]);
        if (HasFailure()) break;
    }
    EXPECT_GT(found, 500u);
    MDB_close_map(&map);
}

const char* const kKeptExtract = VELMOR_SOURCE_DIR "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";

TEST(RoadPosKept, LiechtensteinSameAsDecoding)
{
    if (!std::filesystem::exists(kKeptExtract)) GTEST_SKIP() << "no extract at " << kKeptExtract << " (the shared data folder is absent)";
    auto p = MakeProduct(mapgen::ReadOsm(kKeptExtract), 2, 2);
    ASSERT_EQ(4u, p->maps.size());
    Counts_t counts;
    CompareFinders(*p, 1500, 21, &counts);
    std::printf("Liechtenstein: %u queries, %u road positions, %u without\n", counts.queries, counts.found, counts.none);
    EXPECT_GT(counts.found, 1500u);  // its farm tracks closed to cars are no roads
    EXPECT_GT(counts.none, 500u);
    CompareSearches(*p, 300, 22);
    CompareJunctions(*p, 300, 23);
}

// Ends 13-14 m from a road open to cars, with footways, paths and pieces of road nothing joins
// nearer to them (the distances from the extract's own geometry): each finder places them on a
// road, though more than the candidates it keeps of the nearest lines are no roads it may take.
TEST(RoadPosKept, AnEndBehindLinesOfNoRoadIsPlacedOnTheRoad)
{
    if (!std::filesystem::exists(kKeptExtract)) GTEST_SKIP() << "no extract at " << kKeptExtract << " (the shared data folder is absent)";
    auto p = MakeProduct(mapgen::ReadOsm(kKeptExtract), 1, 1);
    ASSERT_EQ(1u, p->maps.size());
    const struct {
        double lat, lon;
        bool start;
    } kEnds[] = {{47.0930856, 9.5241441, false}, {47.1076467, 9.5266079, true}};
    for (const bool keep : {false, true})
        for (const auto& e : kEnds) {
            SCOPED_TRACE(testing::Message() << e.lat << " " << e.lon << (keep ? " kept lines" : " decoding"));
            MDB_line_work_type work;
            work.keep_lines = keep;
            work.map_index = !keep;
            MDB_road_query_type q;
            q.pos = {static_cast<std::int32_t>(std::lround(e.lat * 2147483648.0 / 180)),
                     static_cast<std::int32_t>(std::lround(e.lon * 2147483648.0 / 180))};
            q.radius = 500;
            q.start = e.start ? 1 : 0;
            MDB_line_match_type c;
            MDB_road_pos_type pos;
            ASSERT_EQ(MDB_OK, MDB_find_road_pos(&p->maps[0]->slot, &q, &work, MDB_ROAD_TYPES_ROUTING | MDB_ROAD_TYPES_VEHICLE, &c, &pos));
            const double dLat = (pos.pos.lat - q.pos.lat) * (180.0 / 2147483648.0) * 111195.0;
            const double dLon = (pos.pos.lon - q.pos.lon) * (180.0 / 2147483648.0) * 111195.0 * std::cos(e.lat * 3.14159265358979 / 180);
            EXPECT_LT(std::hypot(dLat, dLon), 20.0);
        }
}

TEST(RoadPosKept, GeneratedCountrySameAsDecoding)
{
    support::CountryOptions_t country;
    ASSERT_TRUE(mapgen::ParseCountry("12x10x12", country));
    auto p = MakeProduct(mapgen::CountryExtract(country), 2, 1);
    ASSERT_EQ(2u, p->maps.size());
    ASSERT_GT(p->maps[0]->map.tre.total_subdivs, 15u);
    Counts_t counts;
    CompareFinders(*p, 1500, 31, &counts);
    std::printf("generated country: %u queries, %u road positions, %u without\n", counts.queries, counts.found, counts.none);
    EXPECT_GT(counts.found, 1000u);
    EXPECT_GT(counts.none, 200u);
    CompareSearches(*p, 300, 32);
    CompareJunctions(*p, 300, 33);
}

// One work record for 9 maps, more than it keeps the lines of, with the kept lines of each
// bounded to 64 KB: lines and link indexes are dropped and read again, the answers stay the
// same.
TEST(RoadPosKept, SmallCacheSameAsDecoding)
{
    support::CountryOptions_t country;
    ASSERT_TRUE(mapgen::ParseCountry("9x9x6", country));
    auto p = MakeProduct(mapgen::CountryExtract(country), 3, 3);
    ASSERT_EQ(9u, p->maps.size());
    Counts_t counts;
    CompareFinders(*p, 300, 41, &counts, true);
    EXPECT_GT(counts.found, 300u);
    CompareJunctions(*p, 150, 42, 64 * 1024);
}

// Damaged maps: bytes of a map image overwritten at random (the image's own directory left
// whole); whatever a read then reports, both finders report the same, and the same positions
// where they find one.
TEST(RoadPosKept, DamagedMapsSameAsDecoding)
{
    support::CountryOptions_t country;
    ASSERT_TRUE(mapgen::ParseCountry("6x5x12", country));
    auto p = MakeProduct(mapgen::CountryExtract(country), 1, 1);
    ASSERT_EQ(1u, p->maps.size());
    std::vector<char> bytes;
    {
        std::ifstream in(p->summary.maps[0].image, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(bytes.size(), 4096u);
    std::mt19937 random(61);
    const std::vector<MDB_position_type> at = Positions(*p, random, 120);
    std::uniform_int_distribution<std::size_t> where(bytes.size() / 8, bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    unsigned opened = 0, differentFromWhole = 0;
    for (int variant = 0; variant < 16; ++variant) {
        std::vector<char> damaged = bytes;
        for (int k = 0; k < 24; ++k) damaged[where(random)] = static_cast<char>(value(random));
        const std::string path = p->scratch / ("damaged" + std::to_string(variant) + ".img");
        std::ofstream(path, std::ios::binary).write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
        OpenMap_t m;
        MDB_map_location location;
        try {
            location.image = std::make_shared<demo::ImageFiles_t>(path);
        } catch (const std::exception&) {
            continue;
        }
        const std::string& name = p->summary.maps[0].name;
        if (MDB_open_map(&m.map, name.c_str(), name.c_str(), location) != MDB_OK) continue;
        if (MDB_open_route_map(&m.map, &m.slot, false, true) != MDB_OK) continue;
        ++opened;
        MDB_line_work_type decoding, keeping;
        decoding.keep_lines = false;
        for (std::size_t i = 0; i < at.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "variant " << variant << " position " << i);
            MDB_road_query_type q;
            q.pos = at[i];
            q.radius = 500;
            q.start = static_cast<std::uint8_t>(i & 1);
            MDB_line_match_type ca, cb;
            MDB_road_pos_type pa, pb;
            const int sa = MDB_find_road_pos(&m.slot, &q, &decoding, 0, &ca, &pa);
            const int sb = MDB_find_road_pos(&m.slot, &q, &keeping, 0, &cb, &pb);
            ASSERT_EQ(sa, sb);
            if (sa != MDB_OK && sa != MDB_NOT_FOUND) ++differentFromWhole;
            if (sa != MDB_OK) continue;
            ExpectSameMatch(ca, cb);
            ExpectSamePos(pa, pb);
            if (HasFailure()) return;
        }
    }
    std::printf("damaged maps: %u opened, %u searches failing on bad data\n", opened, differentFromWhole);
    EXPECT_GT(opened, 5u);
}

// Chains of junctions of their own (2 to 40 long), at places between the country's own
// junctions and joined to nothing else: parts of the graph without a boundary node.
void AddIslands(mapgen::Extract_t& e)
{
    support::RoadNetwork_t& net = e.network;
    const std::int32_t height = e.north - e.south, width = e.east - e.west;
    const std::uint32_t lengths[] = {2, 3, 5, 12, 40};
    for (std::size_t k = 0; k < std::size(lengths); ++k) {
        support::RnRoad_t road;
        const std::int32_t lat = e.south + height * static_cast<std::int32_t>(2 * k + 1) / 11 + 7;
        for (std::uint32_t j = 0; j < lengths[k]; ++j) {
            road.junctions.push_back(static_cast<std::uint32_t>(net.junctions.size()));
            net.junctions.push_back({lat + static_cast<std::int32_t>(j % 2) * 5, e.west + width / 9 + static_cast<std::int32_t>(j) * 9 + 3});
        }
        net.roads.push_back(road);
        if (!e.roadWays.empty()) e.roadWays.push_back(0);
        if (!e.roadRefs.empty()) e.roadRefs.push_back("");
        if (!e.roadLevels.empty()) e.roadLevels.push_back(1);
    }
}

// The parts of each map's graph from the whole map's index: node ids, each one's part and
// whether its part is open.
struct MapParts_t {
    std::vector<std::int32_t> nodes;
    std::vector<std::uint32_t> part;
    std::vector<std::uint8_t> open;
    std::vector<std::size_t> size;  // by part
};

MapParts_t WholeMapParts(OpenMap_t& m)
{
    MDB_line_work_type work;
    std::uint32_t part = 0;
    bool open = false;
    MDB_road_pos_part(&work, &m.slot, 0, &part, &open);
    MapParts_t out;
    for (const MDB_road_index_type& e : work.kept)
        if (e.has_parts) {
            out.nodes = e.part_nodes;
            out.part = e.part_of;
            out.open = e.part_open;
        }
    out.size.assign(out.nodes.size(), 0);
    for (const std::uint32_t p : out.part) ++out.size[p];
    return out;
}

// The walk over the ends' parts against the parts of the whole maps' indexes, for pairs of
// nodes in one map and in two, on the islands and off them, with the walk's budget large (the
// walk answers) and small (it hands over to the whole map's parts). Pairs on the mainland
// answer without indexing a whole map.
void CompareApart(Product_t& p, std::uint32_t seed, std::size_t pairs, unsigned* apartPairs)
{
    std::vector<MapParts_t> parts;
    for (auto& m : p.maps) parts.push_back(WholeMapParts(*m));
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> whichMap(0, p.maps.size() - 1);
    // A node of the map, from a part below 100 nodes (an island) every other time.
    const auto pickNode = [&](std::size_t m, bool island) {
        const MapParts_t& mp = parts[m];
        std::uniform_int_distribution<std::size_t> any(0, mp.nodes.size() - 1);
        for (int tries = 0; tries < 2000; ++tries) {
            const std::size_t i = any(random);
            if (!island || mp.size[mp.part[i]] < 100) return i;
        }
        return any(random);
    };
    std::vector<MDB_line_work_type> mainland(p.maps.size());
    for (const std::uint32_t budget : {4096u, 8u}) {
        std::vector<MDB_line_work_type> works(p.maps.size());
        for (std::size_t i = 0; i < pairs; ++i) {
            std::size_t m[2] = {whichMap(random), 0};
            m[1] = (i % 3) ? whichMap(random) : m[0];
            const bool island[2] = {(i & 1) != 0, (i & 2) != 0};
            const std::size_t at[2] = {pickNode(m[0], island[0]), pickNode(m[1], island[1])};
            MDB_road_pos_type pos[2];
            for (int k = 0; k < 2; ++k) pos[k].node_a = parts[m[k]].nodes[at[k]];
            const std::uint32_t part[2] = {parts[m[0]].part[at[0]], parts[m[1]].part[at[1]]};
            const bool open[2] = {parts[m[0]].open[part[0]] != 0, parts[m[1]].open[part[1]] != 0};
            const bool expected = !(m[0] == m[1] && part[0] == part[1]) && (!open[0] || !open[1]);
            const bool onMainland = !island[0] && !island[1] && open[0] && open[1];
            std::vector<MDB_line_work_type>& use = onMainland && budget > 8 ? mainland : works;
            MDB_line_work_type* work[2] = {&use[m[0]], &use[m[1]]};
            const MDB_rte_map_type* slot[2] = {&p.maps[m[0]]->slot, &p.maps[m[1]]->slot};
            const MDB_road_pos_type* ends[2] = {&pos[0], &pos[1]};
            bool apart = !expected;
            SCOPED_TRACE(testing::Message() << "budget " << budget << " pair " << i << ": map " << m[0] << " node " << pos[0].node_a
                                            << ", map " << m[1] << " node " << pos[1].node_a);
            ASSERT_EQ(MDB_OK, MDB_road_pos_apart(work, slot, ends, &apart, budget));
            ASSERT_EQ(expected, apart);
            *apartPairs += apart ? 1 : 0;
        }
    }
    for (const MDB_line_work_type& w : mainland)
        for (const MDB_road_index_type& e : w.kept) EXPECT_FALSE(e.has_parts) << "a mainland pair indexed a whole map";
}

TEST(RoadPosKept, ApartSameAsWholeMapParts)
{
    support::CountryOptions_t country;
    ASSERT_TRUE(mapgen::ParseCountry("12x10x12", country));
    mapgen::Extract_t extract = mapgen::CountryExtract(country);
    AddIslands(extract);
    auto p = MakeProduct(std::move(extract), 2, 1);
    ASSERT_EQ(2u, p->maps.size());
    unsigned apart = 0;
    CompareApart(*p, 71, 400, &apart);
    EXPECT_GT(apart, 100u);
    if (!std::filesystem::exists(kKeptExtract)) GTEST_SKIP() << "no extract at " << kKeptExtract << " (the shared data folder is absent)";
    auto li = MakeProduct(mapgen::ReadOsm(kKeptExtract), 2, 2);
    apart = 0;
    CompareApart(*li, 72, 400, &apart);
    EXPECT_GT(apart, 100u);
}

} // namespace
} // namespace roadposkept

#endif
