// The features under a point of the demo product, found through the map product library: a
// point, a road and an area each give exactly what lies there, in the fixed order.

#include "map/draw/MAP_MplNearestMap.h"

#include "DemoTown.h"
#include "map/MAP_NearbyFeatures.h"
#include "mpl/MPL_ImageLocation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// A town position (map units from the centre) as a position.
geo::Position_t MplTownAt(int x, int y)
{
    return geo::Position_t((2449008 + y) * 256, (435742 + x) * 256);
}

struct MplDemoFixture_t : testing::Test {
    support::TempDir_t dir;
    mpl::Map_t map;
    std::shared_ptr<map::MplNearestMap_t> adapter;
    void SetUp() override
    {
        const std::string path = dir.Path() + "/" + demo::kMapName + ".img";
        std::ofstream(path, std::ios::binary) << demo::BuildMapImage();
        map.Open(demo::kProductCode, mpl::ImageLocation_t(path, true, "", nullptr), demo::kMapName);
        adapter = std::make_shared<map::MplNearestMap_t>(map);
    }
    map::NearbyResult_t At(int x, int y, std::uint32_t radius = 20)
    {
        map::Nearest_t search;
        search.maps.push_back({adapter});
        search.centre = MplTownAt(x, y);
        search.radius = radius;
        search.level = map.FinestLevelBits();
        return map::FindNearbyFeatures(search, map::NearbyPointFilter(nullptr));
    }
    static std::vector<std::string> Names(const map::NearbyResult_t& r)
    {
        std::vector<std::string> names;
        for (const auto& p : r.points) names.push_back("point " + p.name);
        for (const auto& p : r.specialPoints) names.push_back("special " + p.name);
        if (r.junctionFound) names.push_back("junction " + r.junctionText);
        for (const auto& l : r.lines) names.push_back("line " + l.name);
        for (const auto& a : r.areas) names.push_back("area " + a.name);
        return names;
    }
};

TEST_F(MplDemoFixture_t, APointARoadAndAnAreaOfTheDemoProduct)
{
    const std::uint8_t levelBefore = map.GetLevelBits();
    EXPECT_EQ(Names(At(150, 40)), (std::vector<std::string>{"point Town Hall"}));
    EXPECT_EQ(Names(At(-300, -120)), (std::vector<std::string>{"line Mill Lane"}));
    EXPECT_EQ(Names(At(-285, 130)), (std::vector<std::string>{"area Linden Park"}));
    // A path through the park 10 m off (its distance in metres against the radius): the path.
    EXPECT_EQ(Names(At(-285, 165)), (std::vector<std::string>{"line Linden Walk"}));
    // Where two roads meet: the junction, and the roads are not listed again.
    const auto names = Names(At(120, -120));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front().rfind("junction ", 0), 0u) << names.front();
    EXPECT_NE(names.front().find("Mill Lane"), std::string::npos);
    EXPECT_NE(names.front().find("Market Street"), std::string::npos);
    for (const auto& n : names) EXPECT_NE(n.rfind("line ", 0), 0u) << n;
    // The searches leave the map as they found it.
    EXPECT_EQ(map.GetLevelBits(), levelBefore);
}

} // namespace

#include "map/draw/MAP_LabelDraw.h"
#include "map/draw/MAP_MplLabels.h"

#include <QImage>

namespace {

struct MplLabelSelection_t : map::ProductSelection_t {
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

// Every point, line and area of the demo town labelled through the placement grid: the names
// the map holds are placed, no two placed labels overlap, and drawing them changes the picture.
TEST_F(MplDemoFixture_t, DemoTownLabelsArePlacedWithoutOverlaps)
{
    map::SetLabelColorScheme(0);
    MplLabelSelection_t selection;
    const double scale = 1.5 / 0.009330691929342794;  // 1.5 metres per pixel
    map::CosProjector_t projector(selection, scale, MplTownAt(0, 20), map::IntRect_t{0, 0, 1280, 800}, 0);
    projector.SetScale(scale);
    map::Dymo_t dymo(projector.GetScreenRect(), map::GetLabelMetrics(), {});
    const demo::DemoBox_t b = demo::TownBox();
    mpl::Criteria_t criteria;
    criteria.bits = map.FinestLevelBits();
    criteria.box = geo::Box_t(b.north, b.south, b.east, b.west);
    const auto screen = [&](const std::vector<MDB_position_type>& pts) {
        std::vector<map::IntPoint_t> out;
        for (const auto& p : pts) out.push_back(projector.PositionToScreen(geo::Position_t(p.lat, p.lon)));
        return out;
    };
    for (const mpl::Area_t& a : map.SearchAreas(criteria)) map::AddMapAreaLabel(dymo, map, a, {screen(a.area.points)});
    for (const mpl::Line_t& l : map.SearchLines(criteria))
        map::AddMapLineLabel(dymo, map, l, screen(l.line.shape.points), projector.GetScale());
    for (const mpl::Point_t& p : map.SearchPoints(criteria)) {
        const map::IntPoint_t at = projector.PositionToScreen(geo::Position_t(p.point.latitude, p.point.longitude));
        map::PointSymbol_t symbol;
        symbol.Place(map::PointSymbolInputOf(p), at, 16, 16);
        map::AddMapPointLabel(dymo, map, p, at, symbol, 12);
    }
    std::set<std::string> texts;
    const auto placed = dymo.Placed();
    for (const map::Label_t* l : placed) texts.insert(map::LabelTextToUtf8(l->text));
    for (const char* name : {"High Street", "Town Hall", "Linden Park", "Mirror Lake"})
        EXPECT_TRUE(texts.count(name)) << name;
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) ASSERT_FALSE(placed[i]->Overlaps(*placed[j])) << i << "," << j;

    QImage image(1280, 800, QImage::Format_RGB32);
    image.fill(qRgb(240, 236, 220));
    pal::gui::Dc_t dc(&image);
    map::DrawLabels(dc, dymo, nullptr, {0, 0, 1280, 800}, map::PaletteFrom(std::vector<pal::gui::Color_t>(64, 0)));
    dc.End();
    int dark = 0;
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1280; ++x) dark += qGray(image.pixel(x, y)) < 100;
    EXPECT_GT(dark, 200);
}

} // namespace

#include "map/draw/MAP_MplProperties.h"

namespace {

// The properties offered for what lies under a point of the demo town: its features hold names
// only (no extended information, no auxiliary kinds), so none offers a dialog.
TEST_F(MplDemoFixture_t, PropertiesOfTheFeaturesUnderAPoint)
{
    for (const auto& [x, y] : {std::pair{150, 40}, {-300, -120}, {-285, 160}, {330, 160}, {-470, 15}}) {
        const auto records = map::NearbyFeatureRecords(At(x, y), nullptr, nullptr, {}, mat::ElevationUnits_t::Metres);
        for (const map::NrstFeature_t& f : records) {
            SCOPED_TRACE(f.names.empty() ? std::string("?") : f.names.front());
            const auto details = map::ReadObjectDetails(f);
            const auto dialog = map::MakePropertiesDialog(f);
            EXPECT_FALSE(details.hasExtendedInfo);
            EXPECT_EQ(details.auxKind, 0);
            EXPECT_FALSE(f.HasProperties(details));
            EXPECT_EQ(dialog, nullptr);
        }
    }
}

} // namespace

#include "support/SUP_ImageBuilder.h"
#include "support/SUP_RoadMapDesc.h"
#include "support/SUP_RoadNetwork.h"

#include <cmath>

namespace {

// A road with a bend on the detailed level, drawn as one straight line from its start to its end
// on a coarser level. A line hit found on the coarse shape is placed on the road itself: the
// coarse foot's projection onto the detailed road, computed here in a flat frame (longitude
// scaled by the cosine of the latitude).
TEST(MplNearestRefine, ACoarseLineHitIsPlacedOnTheDetailedRoad)
{
    constexpr std::int32_t lat0 = 2300000, lon0 = 400000;  // map units, multiples of 4
    support::RoadNetwork_t net;
    net.junctions = {{lat0, lon0}, {lat0, lon0 + 200}};
    support::RnRoad_t road;
    road.junctions = {0, 1};
    road.shapes = {{{lat0 + 40, lon0 + 100}}};
    road.names = {"Bend Road"};
    net.roads.push_back(road);
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, support::RnOptions_t{});
    ASSERT_EQ(planned.size(), 1u);
    // The road's pieces are the lines of subdivision 3, the detailed level's (1 is the overview's,
    // 2 the coarse level's).
    support::RnEncoding_t encoding;
    encoding.lineIds = [](std::size_t piece) { return std::vector<std::uint32_t>{(3u << 16) | static_cast<std::uint32_t>(piece + 1)}; };
    support::EncodeRoadMap(net, planned[0], encoding);
    support::MapDesc_t desc = support::RoadMapDesc(planned[0]);
    const support::MapSubdiv_t detailed = desc.subdivs.front();

    // The coarse level (22 bits, 4 map units a level unit): one subdivision over the detailed
    // one, the road straight from junction to junction; above it an overview level without
    // objects, as maps have (the level search never picks the top level).
    support::MapSubdiv_t coarse;
    coarse.lat = detailed.lat & ~3;
    coarse.lon = detailed.lon & ~3;
    coarse.halfWidth = static_cast<std::uint16_t>(detailed.halfWidth / 4 + 4);
    coarse.halfHeight = static_cast<std::uint16_t>(detailed.halfHeight / 4 + 4);
    support::MapShape_t straight = detailed.lines.front();
    straight.dlon = static_cast<std::int16_t>((lon0 - coarse.lon) / 4);
    straight.dlat = static_cast<std::int16_t>((lat0 - coarse.lat) / 4);
    straight.deltas = {{200 / 4, 0}};
    straight.flagBits = false;
    straight.pointFlags.clear();
    coarse.lines = {straight};
    coarse.children = {detailed};
    support::MapSubdiv_t overview;
    overview.lat = detailed.lat & ~15;
    overview.lon = detailed.lon & ~15;
    overview.halfWidth = static_cast<std::uint16_t>(detailed.halfWidth / 16 + 4);
    overview.halfHeight = static_cast<std::uint16_t>(detailed.halfHeight / 16 + 4);
    overview.children = {coarse};
    desc.levels = {{2, 20}, {1, 22}, {0, 24}};
    desc.subdivs = {overview};

    support::TempDir_t dir;
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    support::WriteImage(dir / "bend.img", files);
    mpl::Map_t map;
    map.Open(0x00030001, mpl::ImageLocation_t(dir / "bend.img", true, "", nullptr), desc.name);
    ASSERT_TRUE(map.IsOpen());
    auto adapter = std::make_shared<map::MplNearestMap_t>(map);

    // North of the coarse line, 60 units along it: the coarse foot is on the straight line.
    map::Nearest_t search;
    search.maps.push_back({adapter, false, true});
    search.centre = geo::Position_t((lat0 + 30) * 256, (lon0 + 60) * 256);
    search.radius = 200;
    search.level = 22;
    std::vector<map::Nearest_t::NearestLine_t> hits;
    search.Search(hits, false, {});
    ASSERT_EQ(hits.size(), 1u);
    const map::Nearest_t::NearestLine_t& hit = hits.front();
    const geo::Position_t foot = hit.candidate.nearest;
    EXPECT_NEAR(foot.GetLatitude(), lat0 * 256, 4 * 256);
    EXPECT_NEAR(foot.GetLongitude(), (lon0 + 60) * 256, 4 * 256);

    // The foot projected onto the bend's first leg, (lat0, lon0) to (lat0 + 40, lon0 + 100).
    const double pi = std::acos(-1.0);
    const double k = std::cos((lat0 + 20) * 360.0 / 16777216.0 * pi / 180.0);
    const double fy = foot.GetLatitude() / 256.0 - lat0, fx = (foot.GetLongitude() / 256.0 - lon0) * k;
    const double by = 40, bx = 100 * k;
    const double t = (fx * bx + fy * by) / (bx * bx + by * by);
    ASSERT_GT(t, 0.0);
    ASSERT_LT(t, 1.0);
    const double expectLat = (lat0 + t * by) * 256, expectLon = (lon0 + t * 100) * 256;
    EXPECT_NEAR(hit.position.GetLatitude(), expectLat, 256) << "t " << t;
    EXPECT_NEAR(hit.position.GetLongitude(), expectLon, 256) << "t " << t;
    // That is well away from the coarse foot (the refinement moved it).
    EXPECT_GT(std::abs(hit.position.GetLatitude() - foot.GetLatitude()), 10 * 256);
    // A closed map places nothing.
    map.Close();
    EXPECT_FALSE(adapter->LineInfoAt(hit.candidate));
}

} // namespace
