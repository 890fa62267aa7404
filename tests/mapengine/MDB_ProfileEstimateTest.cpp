// Elevations from contour lines and spot heights where no DEM covers an elevation profile: the
// object elevations, the Catmull-Rom spline against its textbook form, the fill between nodes
// (with coincident nodes), the radius search and whole profiles over contour maps.

#include "mapengine/network/MDB_DemProfile.h"
#include "mapengine/objects/MDB_Elevation.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_ProfileEstimate.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/objects/MDB_Levels.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapDem.h"
#include "support/SUP_MapLbl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kEstCentreLat = 0x100000, kEstCentreLon = 0x200000;  // map units

MDB_position_type EstMapPos(std::int32_t dlat, std::int32_t dlon)
{
    return {(kEstCentreLat + dlat) * 256, (kEstCentreLon + dlon) * 256};
}

// A map of one detailed subdivision: contour lines running north-south at the given
// longitude offsets (map units from the centre) with their labels, and labelled points.
struct ContourMap_t {
    struct Line_t {
        std::uint8_t type;
        std::int16_t dlon;
        std::string label;
    };
    struct Point_t {
        std::uint8_t type;
        std::int16_t dlat, dlon;
        std::string label;
    };
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    // half: the half width and height of the map (map units); lines reach over 80 % of it.
    int Open(const std::vector<Line_t>& lines, const std::vector<Point_t>& points, std::uint32_t mapId = 0x111,
             std::int16_t half = 0x200)
    {
        support::LblBuilder_t lbl;
        support::MapDesc_t d;
        d.name = std::to_string(10000000 + mapId);
        d.mapId = mapId;
        d.levels = {{1, 22}, {0, 24}};
        support::MapSubdiv_t top;
        top.lat = kEstCentreLat;
        top.lon = kEstCentreLon;
        top.halfWidth = top.halfHeight = static_cast<std::uint16_t>(half / 4);
        support::MapSubdiv_t s;
        s.lat = kEstCentreLat;
        s.lon = kEstCentreLon;
        s.halfWidth = s.halfHeight = static_cast<std::uint16_t>(half);
        for (const Line_t& l : lines) {
            support::MapShape_t sh;
            sh.type = l.type;
            sh.label = l.label.empty() ? 0 : lbl.AddLabel(l.label);
            sh.dlon = l.dlon;
            sh.dlat = static_cast<std::int16_t>(-half * 4 / 5);
            sh.deltas = {{0, half * 8 / 5}};
            s.lines.push_back(sh);
        }
        for (const Point_t& p : points)
            s.points.push_back({p.type, p.dlon, p.dlat, p.label.empty() ? 0u : lbl.AddLabel(p.label)});
        top.children.push_back(s);
        d.subdivs.push_back(top);
        const std::string bytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
        support::BuildMap(d).InstallInto(*image);
        return MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~ContourMap_t() { MDB_close_map(&map); }
};

// The maps a caller offers: those whose box meets the rectangle, in order.
struct EstMaps_t {
    std::vector<MDB_map_type*> maps;
    static int Map(void* user, std::uint32_t previous, const MDB_box_type* rect, MDB_map_type** out)
    {
        auto* self = static_cast<EstMaps_t*>(user);
        bool after = previous == 0;
        for (MDB_map_type* m : self->maps) {
            if (!after) {
                after = m->map_id == previous;
                continue;
            }
            std::uint8_t meet = 0;
            MDB_box_overlap(&m->box, rect, &meet);
            if (meet) {
                *out = m;
                return MDB_OK;
            }
        }
        return MDB_NOT_FOUND;
    }
    static int ById(void* user, std::uint32_t id, MDB_map_type** out)
    {
        for (MDB_map_type* m : static_cast<EstMaps_t*>(user)->maps)
            if (m->map_id == id) {
                *out = m;
                return MDB_OK;
            }
        return MDB_NOT_FOUND;
    }
};

// The settings the elevation profile views pass (distances in semicircles).
struct EstSettings_t {
    MDB_elev_profile_cfg_type cfg;
    std::vector<std::uint64_t> work = std::vector<std::uint64_t>(1 << 17);  // 1 MiB
    EstSettings_t(EstMaps_t* maps)
    {
        const auto m = [](double metres) { return static_cast<std::uint32_t>(std::lround(metres / 0.009330691929342794)); };
        cfg.midpoint_min_gap = m(3);
        cfg.midpoint_sample_gap = 50;
        cfg.spot_distance = 20;
        cfg.window = m(50);
        cfg.min_window = m(10);
        cfg.max_window = m(500);
        cfg.window_objects = 60;
        cfg.candidate_slots = 5;
        cfg.enough_lines = 2;
        cfg.initial_radius = m(100);
        cfg.radius_growth = 0.5f;
        cfg.single_line_round = 3;
        cfg.max_rounds = 10;
        cfg.work = work.data();
        cfg.work_size = static_cast<std::uint32_t>(work.size() * 8);
        cfg.map_user = cfg.map_by_id_user = maps;
        cfg.map = EstMaps_t::Map;
        cfg.map_by_id = EstMaps_t::ById;
        const std::uint16_t lines[] = {32, 33, 34, 35, 36, 37, 67, 65};
        const std::uint16_t points[] = {98, 99, 259};
        MDB_set_codes(&cfg.line_types, lines, nullptr, 8);
        MDB_set_codes(&cfg.point_types, points, nullptr, 3);
    }
};

// Contour heights by label (feet, times 78), depths negated; extended information by kind,
// unit and value; everything else has none.
TEST(ProfileObjectElevation, ByLabelAndByExtendedInformation)
{
    ContourMap_t m;
    ASSERT_EQ(MDB_OK, m.Open({{32, 0, "1000"}, {35, 10, "30"}, {33, 20, "Ridge"}, {34, 30, " -12 ft"}}, {}));
    MDB_select_level(&m.map, 24, 0);
    // Labels of the lines in the order they were written.
    MDB_line_type l;
    std::vector<std::int32_t> labels;
    for (int st = MDB_line_first(&m.map, &l, 0, nullptr); st == MDB_OK; st = MDB_line_next(&m.map, &l, 0, nullptr))
        labels.push_back(l.shape.label);
    ASSERT_EQ(4u, labels.size());
    const struct {
        const char* what;
        std::uint16_t type;
        std::uint8_t subtype;
        std::int32_t label;
        int status;
        std::int32_t elevation;
    } kRows[] = {
        {"contour of 1000 ft", 32, 0, labels[0], MDB_OK, 78000},
        {"depth contour of 30 ft", 35, 0, labels[1], MDB_OK, -2340},
        {"a label without a number", 33, 0, labels[2], MDB_NOT_FOUND, 0},
        {"blanks and a sign before the digits", 34, 0, labels[3], MDB_OK, -936},
        {"a contour without a label", 32, 0, 0, MDB_NOT_FOUND, 0},
        {"a spot height by label", 99, 0, labels[0], MDB_OK, 78000},
        {"a sounding by label", 98, 0, labels[1], MDB_OK, -2340},
        {"coast line 65/1 is at 0", 65, 1, 0, MDB_OK, 0},
        {"65 of another subtype", 65, 2, 0, MDB_NOT_FOUND, 0},
        {"a road", 6, 0, labels[0], MDB_NOT_FOUND, 0},
    };
    for (const auto& r : kRows) {
        std::int32_t e = 12345;
        EXPECT_EQ(r.status, MDB_profile_object_elev(&m.map, r.type, r.subtype, nullptr, r.label, &e)) << r.what;
        if (r.status == MDB_OK) EXPECT_EQ(r.elevation, e) << r.what;
    }
    const struct {
        const char* what;
        std::uint16_t type;
        std::uint8_t subtype;
        std::uint8_t kind, unit;
        std::int32_t value;
        int status;
        std::int32_t elevation;
    } kInfo[] = {
        {"a depth of 12 m below zero", 259, 0, 2, 2, 12, MDB_OK, -3072},
        {"a height of 100 ft", 259, 0, 3, 0, 100, MDB_OK, 7802},
        {"a height in tenths of a metre", 67, 3, 3, 3, 55, MDB_OK, 1408},
        {"a depth given as a negative value stays negative", 65, 5, 2, 2, -4, MDB_OK, -1024},
        {"an unknown unit", 259, 0, 3, 5, 10, MDB_NOT_FOUND, 0},
        {"another kind", 259, 0, 4, 2, 10, MDB_NOT_FOUND, 0},
        {"67 outside subtypes 1 to 6", 67, 7, 3, 2, 10, MDB_NOT_FOUND, 0},
    };
    for (const auto& r : kInfo) {
        MDB_obj_info_type info;
        info.kind = r.kind;
        info.unit = r.unit;
        info.value = r.value;
        std::int32_t e = 0;
        EXPECT_EQ(r.status, MDB_profile_object_elev(&m.map, r.type, r.subtype, &info, 0, &e)) << r.what;
        if (r.status == MDB_OK) EXPECT_EQ(r.elevation, e) << r.what;
    }
    std::int32_t e = 0;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_profile_object_elev(&m.map, 259, 0, nullptr, 0, &e)) << "no information";
}

// The fixed-point spline meets its ends and follows the textbook Catmull-Rom polynomial
// (computed here in doubles) within a unit or two.
TEST(CatmullRom, EndsAndTheTextbookPolynomial)
{
    EXPECT_EQ(500, MDB_catmull_rom(100, 500, 900, 1300, 0));
    EXPECT_EQ(900, MDB_catmull_rom(100, 500, 900, 1300, 0x80000000u));
    EXPECT_EQ(700, MDB_catmull_rom(100, 500, 900, 1300, 0x40000000u)) << "evenly spaced values: a straight line";
    std::mt19937 rng(14);
    std::uniform_int_distribution<std::int32_t> value(-2000000, 2000000);
    std::uniform_int_distribution<std::uint32_t> param(0, 0x80000000u);
    for (int i = 0; i < 2000; ++i) {
        const double p0 = value(rng), p1 = value(rng), p2 = value(rng), p3 = value(rng);
        const std::uint32_t t = param(rng);
        const double u = t / 2147483648.0;
        const double expected = 0.5 * (2 * p1 + (p2 - p0) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                                       (3 * p1 - p0 - 3 * p2 + p3) * u * u * u);
        const std::int32_t got = MDB_catmull_rom(static_cast<std::int32_t>(p0), static_cast<std::int32_t>(p1),
                                                 static_cast<std::int32_t>(p2), static_cast<std::int32_t>(p3), t);
        ASSERT_NEAR(expected, got, 3.0) << p0 << " " << p1 << " " << p2 << " " << p3 << " t " << t;
    }
}

// Between nodes: straight where the slopes beside differ, the spline where they agree; no
// elevation outside the nodes or next to a break; coincident nodes (two contours crossing the
// polyline at one place) give the later node's elevation instead of dividing by zero.
TEST(ProfileFill, StraightSplineOutsideBreakAndCoincidentNodes)
{
    const std::uint64_t step = 1000;
    std::vector<std::int32_t> s(12, 7);
    {
        // A kink: flat, then steep. Samples 1..9 lie between the nodes at 1000 and 9000.
        const MDB_profile_node_type n[] = {{0, 0, 0}, {1000, 0, 0}, {5000, 0, 0}, {9000, 40000, 0}, {10000, 50000, 0}};
        MDB_profile_fill(n, 5, step, 0, 11, s.data());
        EXPECT_EQ(0, s[1]);
        EXPECT_EQ(0, s[3]) << "flat on one side: the straight line (the spline would dip to -2500)";
        EXPECT_EQ(19375, s[7]) << "slopes alike: the spline, its textbook value";
        EXPECT_EQ(50000, s[10]);
        EXPECT_EQ(MDB_NO_ELEVATION, s[11]) << "past the last node";
    }
    {
        // Evenly rising nodes: between the inner two the spline is the straight line.
        const MDB_profile_node_type n[] = {{0, 0, 0}, {4000, 4000, 0}, {8000, 8000, 0}, {12000, 12000, 0}};
        MDB_profile_fill(n, 4, step, 0, 11, s.data());
        for (int j = 4; j <= 8; ++j) EXPECT_NEAR(j * 1000, s[j], 1) << j;
    }
    {
        const MDB_profile_node_type n[] = {{2000, 100, 0}, {4000, 200, MDB_PROFILE_NODE_BREAK}, {6000, 300, 0}};
        MDB_profile_fill(n, 3, step, 0, 7, s.data());
        EXPECT_EQ(MDB_NO_ELEVATION, s[1]) << "before the first node";
        EXPECT_EQ(MDB_NO_ELEVATION, s[3]) << "next to a break";
        EXPECT_EQ(MDB_NO_ELEVATION, s[5]);
    }
    {
        // Two nodes at 4000: every sample there and around is finite and the one at 4000 takes
        // the later node.
        const MDB_profile_node_type n[] = {{0, 0, 0}, {2000, 1000, 0}, {4000, 2000, 0}, {4000, 3000, 0},
                                           {6000, 4000, 0}, {8000, 5000, 0}};
        MDB_profile_fill(n, 6, step, 0, 8, s.data());
        EXPECT_EQ(3000, s[4]);
        for (int j = 0; j <= 8; ++j) EXPECT_NE(MDB_NO_ELEVATION, s[j]) << j;
        // All nodes at one place.
        const MDB_profile_node_type same[] = {{3000, 10, 0}, {3000, 20, 0}, {3000, 30, 0}, {3000, 40, 0}};
        MDB_profile_fill(same, 4, step, 2, 4, s.data());
        EXPECT_EQ(MDB_NO_ELEVATION, s[2]);
        EXPECT_EQ(40, s[3]);
        EXPECT_EQ(MDB_NO_ELEVATION, s[4]);
    }
}

MDB_profile_ctx_type EstCtx(EstSettings_t& set, MDB_elev_profile_type* result)
{
    MDB_profile_ctx_type ctx;
    ctx.cfg = &set.cfg;
    ctx.result = result;
    ctx.work = set.cfg.work;
    ctx.work_size = set.cfg.work_size;
    return ctx;
}

// The radius search: on a contour its elevation; halfway between two contours their mean;
// nothing near: status 3; two spot heights weigh by squared inverse distance; a contour
// behind a nearer one does not count.
TEST(ProfileRadiusSearch, ContoursSpotHeightsAndHiddenObjects)
{
    ContourMap_t m;
    ASSERT_EQ(MDB_OK, m.Open({{32, -20, "100"}, {32, 20, "200"}}, {}, 0x201));
    EstMaps_t maps{{&m.map}};
    EstSettings_t set(&maps);
    MDB_elev_profile_type result;
    MDB_profile_ctx_type ctx = EstCtx(set, &result);
    std::int32_t e = 0;
    MDB_position_type p = EstMapPos(0, -20);
    ASSERT_EQ(MDB_OK, MDB_profile_radius_search(&ctx, &p, &e));
    EXPECT_EQ(7800, e) << "on the contour";
    p = EstMapPos(0, 0);
    ASSERT_EQ(MDB_OK, MDB_profile_radius_search(&ctx, &p, &e));
    EXPECT_NEAR(11700, e, 2) << "halfway";
    p = EstMapPos(0, 10);
    ASSERT_EQ(MDB_OK, MDB_profile_radius_search(&ctx, &p, &e));
    EXPECT_NEAR((7800 * 1.0 / 30 + 15600 * 1.0 / 10) / (1.0 / 30 + 1.0 / 10), e, 3) << "a quarter of the way";
    // West of both contours the 200 ft one lies behind the 100 ft one.
    p = EstMapPos(0, -60);
    ASSERT_EQ(MDB_OK, MDB_profile_radius_search(&ctx, &p, &e));
    EXPECT_NEAR(7800, e, 2) << "only the nearer contour is seen";

    ContourMap_t spots;
    ASSERT_EQ(MDB_OK, spots.Open({}, {{99, 0, -10, "100"}, {99, 0, 30, "300"}}, 0x202));
    EstMaps_t spotMaps{{&spots.map}};
    EstSettings_t spotSet(&spotMaps);
    MDB_profile_ctx_type spotCtx = EstCtx(spotSet, &result);
    p = EstMapPos(0, 0);
    ASSERT_EQ(MDB_OK, MDB_profile_radius_search(&spotCtx, &p, &e));
    // Weights 1/10^2 and 1/30^2: nine tenths of the nearer height.
    EXPECT_NEAR((7800 * 9.0 + 23400 * 1.0) / 10.0, e, 30);

    ContourMap_t empty;
    ASSERT_EQ(MDB_OK, empty.Open({}, {}, 0x203));
    EstMaps_t none{{&empty.map}};
    EstSettings_t noneSet(&none);
    MDB_profile_ctx_type noneCtx = EstCtx(noneSet, &result);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_profile_radius_search(&noneCtx, &p, &e));
}

// A whole profile across contour lines 100 ft apart every 40 map units, no DEM: the samples
// rise with the contours, each sample on a contour takes its height exactly, and the map's
// query state is as it was.
TEST(ProfileEstimate, ALongRunAcrossContoursFollowsThem)
{
    std::vector<ContourMap_t::Line_t> lines;
    for (int k = 0; k <= 8; ++k) lines.push_back({32, static_cast<std::int16_t>(-160 + 40 * k), std::to_string(100 * (k + 1))});
    ContourMap_t m;
    ASSERT_EQ(MDB_OK, m.Open(lines, {}, 0x301));
    MDB_select_level(&m.map, 22, 0);
    const std::uint8_t levelBefore = m.map.query.level;
    EstMaps_t maps{{&m.map}};
    EstSettings_t set(&maps);
    const MDB_position_type track[] = {EstMapPos(0, -160), EstMapPos(0, 160)};
    std::vector<std::int32_t> samples(33);
    MDB_elev_profile_type result;
    result.count = static_cast<std::uint32_t>(samples.size());
    result.samples = samples.data();
    ASSERT_EQ(MDB_OK, MDB_elev_profile(&set.cfg, track, 2, &result));
    EXPECT_EQ(levelBefore, m.map.query.level) << "query state put back";
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // 320 map units in 32 steps: every fourth sample is on a contour.
        const double expected = 7800.0 * (1 + i / 4.0);
        ASSERT_NE(MDB_NO_ELEVATION, samples[i]) << i;
        if (i % 4 == 0) EXPECT_NEAR(expected, samples[i], 2) << i;
        // Between contours the spline bends a little at the ends, where the boundary node
        // repeats the end's elevation.
        else EXPECT_NEAR(expected, samples[i], i < 4 || i > 28 ? 700 : 300) << i;
        if (i > 0) EXPECT_GE(samples[i], samples[i - 1]) << i;
    }
}

// The estimation keeps its node list and the objects it met in the caller's work space alone:
// a work space too small for them answers 2, and the least one that is large enough gives the
// same samples as a roomy one. Without work space a radius search has nowhere to pool.
TEST(ProfileEstimate, EverythingLivesInTheWorkSpace)
{
    std::vector<ContourMap_t::Line_t> lines;
    for (int k = 0; k <= 40; ++k) lines.push_back({32, static_cast<std::int16_t>(-160 + 8 * k), std::to_string(20 * (k + 1))});
    ContourMap_t m;
    ASSERT_EQ(MDB_OK, m.Open(lines, {}, 0x303));
    EstMaps_t maps{{&m.map}};
    const MDB_position_type track[] = {EstMapPos(0, -160), EstMapPos(0, 160)};
    const auto run = [&](std::uint32_t workBytes, std::vector<std::int32_t>* samples) {
        EstSettings_t set(&maps);
        set.cfg.work_size = workBytes;
        samples->assign(20, 0);
        MDB_elev_profile_type result;
        result.count = static_cast<std::uint32_t>(samples->size());
        result.samples = samples->data();
        return MDB_elev_profile(&set.cfg, track, 2, &result);
    };
    std::vector<std::int32_t> roomy, tight;
    ASSERT_EQ(MDB_OK, run(1 << 20, &roomy));
    // The segment table, the sample records and corner cells, the pools' header and the node
    // list's least room: the profile starts its run with this much.
    const std::uint32_t least = 8 + 20 * 96 + 2164 + 2112 + 20 * 48;
    int tooSmall = 0;
    std::uint32_t bytes = least;
    for (; bytes < (1u << 20); bytes += 64) {
        const int st = run(bytes, &tight);
        if (st == MDB_OK) break;
        ASSERT_EQ(MDB_NO_ROOM, st) << bytes;
        ++tooSmall;
    }
    EXPECT_GT(tooSmall, 0) << "41 contours do not fit the least work space";
    EXPECT_EQ(roomy, tight) << "first fitting size " << bytes;

    EstSettings_t set(&maps);
    MDB_elev_profile_type result;
    MDB_profile_ctx_type ctx = EstCtx(set, &result);
    ctx.work = nullptr;
    std::int32_t e = 0;
    const MDB_position_type p = EstMapPos(0, 0);
    EXPECT_EQ(MDB_NO_ROOM, MDB_profile_radius_search(&ctx, &p, &e));
    ctx.work = set.cfg.work;
    EXPECT_EQ(MDB_OK, MDB_profile_radius_search(&ctx, &p, &e));
}

// A short run of samples (five at most) takes each sample from the radius search; with no
// object near, the samples stay without elevation and the profile still succeeds.
TEST(ProfileEstimate, ShortRunsAndNothingToEstimateFrom)
{
    ContourMap_t m;
    ASSERT_EQ(MDB_OK, m.Open({{32, -20, "100"}, {32, 20, "200"}}, {}, 0x401));
    EstMaps_t maps{{&m.map}};
    EstSettings_t set(&maps);
    const MDB_position_type track[] = {EstMapPos(0, -20), EstMapPos(0, 20)};
    std::vector<std::int32_t> samples(3);
    MDB_elev_profile_type result;
    result.count = 3;
    result.samples = samples.data();
    ASSERT_EQ(MDB_OK, MDB_elev_profile(&set.cfg, track, 2, &result));
    EXPECT_EQ(7800, samples[0]);
    EXPECT_NEAR(11700, samples[1], 2);
    EXPECT_EQ(15600, samples[2]);

    ContourMap_t empty;
    ASSERT_EQ(MDB_OK, empty.Open({}, {}, 0x402));
    EstMaps_t none{{&empty.map}};
    EstSettings_t noneSet(&none);
    std::vector<std::int32_t> far(20, 0);
    result.count = 20;
    result.samples = far.data();
    ASSERT_EQ(MDB_OK, MDB_elev_profile(&noneSet.cfg, track, 2, &result));
    for (std::int32_t v : far) EXPECT_EQ(MDB_NO_ELEVATION, v);
    // Too little work space for the node list of a long run.
    EstSettings_t small(&maps);
    small.cfg.work_size = 20 * 96 + 2164 + 8 + 100;
    EXPECT_EQ(MDB_NO_ROOM, MDB_elev_profile(&small.cfg, track, 2, &result));
}

} // namespace

namespace {

// A flat DEM of 40 x 40 samples, one map unit apart, whose north-west sample is at (north, west).
support::DemDesc_t EstFlatDem(std::int32_t north, std::int32_t west, std::int32_t metres)
{
    support::DemDesc_t d;
    support::DemLevel_t lv;
    lv.rows = lv.cols = 40;
    lv.tileWidth = lv.tileHeight = 16;
    lv.north = north;
    lv.west = west;
    lv.latStep = lv.lonStep = 0x100;
    lv.grid.assign(40 * 40, metres);
    d.levels = {lv};
    return d;
}

} // namespace

// A stretch without DEM between two DEMs: its samples come from the contours crossing it, and
// its ends join the DEM samples beside it (the boundary nodes take their elevations).
TEST(ProfileEstimate, AGapBetweenTwoDemsFollowsTheContoursAndJoinsTheDems)
{
    const MDB_position_type c = EstMapPos(0, 0);
    const std::int32_t start = c.lon - 0x8000;
    support::DemMap_t west, east;
    ASSERT_EQ(MDB_OK, west.Open(support::BuildDem(EstFlatDem(c.lat + 20 * 0x100, start - 0x200, 300)).bytes, 0x501));
    ASSERT_EQ(MDB_OK, east.Open(support::BuildDem(EstFlatDem(c.lat + 20 * 0x100, c.lon + 0x6000, 370)).bytes, 0x502));
    west.map.box = west.map.dem.levels[0].box;
    east.map.box = east.map.dem.levels[0].box;
    ContourMap_t contours;
    // The contour map covers 60 map units each way around the centre, so that the samples east
    // of it find the eastern DEM again.
    ASSERT_EQ(MDB_OK, contours.Open({{32, -20, "1000"}, {32, 0, "1100"}, {32, 20, "1200"}}, {}, 0x503, 60));
    EstMaps_t maps{{&west.map, &east.map, &contours.map}};
    EstSettings_t set(&maps);
    const MDB_position_type track[] = {{c.lat, start}, {c.lat, c.lon + 0x8000}};
    std::vector<std::int32_t> samples(65);
    MDB_elev_profile_type result;
    result.count = 65;
    result.samples = samples.data();
    ASSERT_EQ(MDB_OK, MDB_elev_profile(&set.cfg, track, 2, &result));
    // Samples every 4 map units: 0-9 on the western DEM (its last column 37 map units from the
    // start), 56-64 on the eastern one; the contours at samples 27, 32 and 37.
    for (int i = 0; i <= 9; ++i) EXPECT_EQ(300 * 256, samples[i]) << i;
    for (int i = 56; i <= 64; ++i) EXPECT_EQ(370 * 256, samples[i]) << i;
    EXPECT_NEAR(78000, samples[27], 3);
    EXPECT_NEAR(85800, samples[32], 3);
    EXPECT_NEAR(93600, samples[37], 3);
    for (int i = 10; i < 56; ++i) {
        ASSERT_NE(MDB_NO_ELEVATION, samples[i]) << i;
        // Between the DEM's 76800 and the first contour, between contours, then on to 94720.
        EXPECT_GE(samples[i], 76800 - 2600) << i;
        EXPECT_LE(samples[i], 94720 + 2600) << i;
    }
    EXPECT_LT(samples[20], samples[30]);
    EXPECT_LT(samples[30], samples[45]);
}

namespace {

// A map whose DEM marks samples without elevation and that has a coverage area (type 75)
// over the western half of the profile's track; treFlags decides whether the areas count.
struct CoverMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    int Open(std::uint32_t treFlags, std::int32_t metres)
    {
        support::MapDesc_t d;
        d.name = "10000601";
        d.mapId = 0x601;
        d.treFlags = treFlags;
        d.levels = {{1, 22}, {0, 24}};
        support::MapSubdiv_t top;
        top.lat = kEstCentreLat;
        top.lon = kEstCentreLon;
        top.halfWidth = top.halfHeight = 0x40;
        support::MapSubdiv_t s;
        s.lat = kEstCentreLat;
        s.lon = kEstCentreLon;
        s.halfWidth = s.halfHeight = 0x100;
        support::MapShape_t area;
        area.type = 75;
        area.dlon = -100;
        area.dlat = -100;
        area.deltas = {{100, 0}, {0, 200}, {-100, 0}};
        s.areas.push_back(area);
        top.children.push_back(s);
        d.subdivs.push_back(top);
        support::DemDesc_t dem;
        support::DemLevel_t lv;
        lv.number = 0;
        lv.rows = lv.cols = 128;
        lv.tileWidth = lv.tileHeight = 32;
        lv.latStep = lv.lonStep = 0x400;
        lv.north = (kEstCentreLat + 0x100) * 256;
        lv.west = (kEstCentreLon - 0x100) * 256;
        lv.grid.assign(128 * 128, metres);
        lv.grid[5] = support::kDemNoData;  // far from the track: the level marks such samples
        dem.levels = {lv};
        d.raw["DEM"] = support::BuildDem(dem).bytes;
        support::LblBuilder_t lbl;
        const std::string bytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
        support::BuildMap(d).InstallInto(*image);
        return MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~CoverMap_t() { MDB_close_map(&map); }
};

} // namespace

// A map whose DEM marks samples without elevation covers only its coverage areas when its flag
// word says so: outside them the next map's DEM gives the samples. With the flag word's bit 1
// set the areas do not count and the first map covers its whole box.
TEST(ProfileCoverage, AreasOfMapsWithGapsInTheirDem)
{
    support::DemMap_t under;
    support::DemDesc_t flat = EstFlatDem((kEstCentreLat + 0x100) * 256, (kEstCentreLon - 0x100) * 256, 500);
    flat.levels[0].latStep = flat.levels[0].lonStep = 0x1000;
    ASSERT_EQ(MDB_OK, under.Open(support::BuildDem(flat).bytes, 0x602));
    under.map.box = under.map.dem.levels[0].box;
    const MDB_position_type track[] = {EstMapPos(0, -60), EstMapPos(0, 60)};
    for (std::uint32_t flags : {1u, 3u}) {
        SCOPED_TRACE(flags);
        CoverMap_t top;
        ASSERT_EQ(MDB_OK, top.Open(flags, 200));
        EstMaps_t maps{{&top.map, &under.map}};
        EstSettings_t set(&maps);
        std::vector<std::int32_t> samples(13);
        MDB_elev_profile_type result;
        result.count = 13;
        result.samples = samples.data();
        ASSERT_EQ(MDB_OK, MDB_elev_profile(&set.cfg, track, 2, &result));
        for (int i = 0; i < 13; ++i) {
            if (i == 6) continue;  // on the area's edge
            const bool inArea = i < 6;
            EXPECT_EQ((inArea || flags == 3 ? 200 : 500) * 256, samples[i]) << i;
        }
    }
}
