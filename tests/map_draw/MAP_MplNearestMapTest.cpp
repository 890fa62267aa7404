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
