// Zoom tables of the unit systems and the zoom state of a window.

#include "map/MAP_ZoomScale.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverterTable.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using mat::DistUnitsTypes_t;

class ZoomSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

TEST(MapZoomTables, LevelsOfEachUnitSystem)
{
    struct Case {
        DistUnitsTypes_t system;
        unsigned count;
        double first, last;  // large units per pixel
    } cases[] = {
        {DistUnitsTypes_t::Metric, 32, 0.0002, 30},
        {DistUnitsTypes_t::Statute, 30, 0.8 / 5280, 15},
        {DistUnitsTypes_t::Nautical, 30, 0.8 / 6076.1154855643035, 15},
        {DistUnitsTypes_t::NauticalMetric, 31, 0.2 / 1852, 15},
    };
    for (const Case& c : cases) {
        const map::DistanceZoomScale_t& t = map::GetUnitsZoomScales(c.system);
        ASSERT_EQ(t.GetLevelCount(), c.count) << int(c.system);
        EXPECT_DOUBLE_EQ(t.GetLevelValue(0), c.first);
        EXPECT_DOUBLE_EQ(t.GetLevelValue(c.count - 1), c.last);
        for (unsigned i = 1; i < c.count; ++i) EXPECT_LT(t.GetLevelValue(i - 1), t.GetLevelValue(i));
        EXPECT_THROW(t.GetLevelValue(c.count), glo::OutOfRange_t);
    }
    EXPECT_THROW(map::GetUnitsZoomScales(static_cast<DistUnitsTypes_t>(7)), glo::OutOfRange_t);
    // One metre per pixel: a revolution of the earth spread over 2^32 semicircles.
    const map::DistanceZoomScale_t& metric = map::GetUnitsZoomScales(DistUnitsTypes_t::Metric);
    EXPECT_NEAR(metric.GetMapScale(4), 4294967296.0 / 40075016.68557844, 1e-9);
}

TEST(MapZoomTables, NearestLevelAndNames)
{
    const map::DistanceZoomScale_t& t = map::GetUnitsZoomScales(DistUnitsTypes_t::Metric);
    // A large unit of one revolution makes the map scales exact: an exact tie picks the finer.
    const map::UnitsZoomScale_t exact({1, 3, 5}, 40075016.68557844, 1);
    double between = 2 * 4294967296.0;
    EXPECT_EQ(exact.FindNearest(between), 0u);
    EXPECT_EQ(between, 4294967296.0);
    double nearThird = 4.5 * 4294967296.0;
    EXPECT_EQ(exact.FindNearest(nearThird), 2u);
    double huge = 1e12;
    EXPECT_EQ(t.FindNearest(huge), 31u);

    const mat::UnitEntry_t units("m", "km", "m", "km", mat::ConversionFunctor_t(1, 1000), 1000, 10);
    EXPECT_EQ(t.FormatLevelName(0, units), "20 m");
    EXPECT_EQ(t.FormatLevelName(10, units), "1 km");  // 0.01 km per pixel
    EXPECT_EQ(t.FormatPixelDistance(4, 250, units), "250 m");
}

struct ZoomWindow {
    ZoomSelection_t selection;
    std::vector<map::ProjectorState_t> published;
    map::Scale_t scale{std::make_unique<map::CosProjector_t>(selection, 1, geo::Position_t(0, 0),
                                                             map::IntRect_t{0, 0, 800, 600}, 0),
                       5, DistUnitsTypes_t::Metric,
                       [this](const map::ProjectorState_t& s) { published.push_back(s); }};
};

TEST(MapScale, ZoomIndexCountsFromTheCoarsestLevel)
{
    ZoomWindow w;
    ASSERT_EQ(w.published.size(), 1u);
    EXPECT_NEAR(w.published[0].scale, w.scale.GetTable().GetMapScale(5), 1e-6);
    w.scale.SetZoomIndex(0);
    EXPECT_EQ(w.scale.GetLevel(), 31u);
    EXPECT_THROW(w.scale.SetZoomIndex(32), glo::OutOfRange_t);
    w.scale.SetScale(w.scale.GetTable().GetMapScale(7) * 1.1);
    EXPECT_EQ(w.scale.GetLevel(), 7u);
    EXPECT_NEAR(w.scale.GetProjector().GetScale(), w.scale.GetTable().GetMapScale(7), 1e-6);
    w.scale.LoadUnitsTable(DistUnitsTypes_t::Statute);
    EXPECT_EQ(w.scale.GetTable().GetLevelCount(), 30u);
}

// The scale bar's length is written in the units of the zoom table it steps through: with
// statute units the map read "0.804672 km" under a level named "0.5 mi".
TEST(MapScale, TheBarTextIsInTheUnitsOfTheZoomTable)
{
    const mat::UnitConverterTable_t& table = mat::UnitConverterTable_t::Instance();
    for (const DistUnitsTypes_t system : {DistUnitsTypes_t::Metric, DistUnitsTypes_t::Statute, DistUnitsTypes_t::Nautical}) {
        ZoomWindow w;
        w.scale.LoadUnitsTable(system);
        const mat::UnitEntry_t& units = table.GetDistanceConverter(system);
        for (unsigned level = 0; level < w.scale.GetTable().GetLevelCount(); level += 3) {
            w.scale.SetZoomIndex(w.scale.GetTable().GetLevelCount() - 1 - level);
            SCOPED_TRACE(std::to_string(static_cast<int>(system)) + " level " + std::to_string(level));
            // A 100-pixel bar is what a level's name says.
            EXPECT_EQ(w.scale.GetBarText(), w.scale.GetTable().FormatLevelName(level, units));
            const std::string text = w.scale.GetBarText();
            const std::string unit = text.substr(text.rfind(' ') + 1);
            EXPECT_TRUE(unit == units.GetSmallName() || unit == units.GetLargeName()) << text;
        }
    }
}

TEST(MapScale, BoxFitsAtTheMostDetailedLevelThatHoldsIt)
{
    ZoomWindow w;
    // 0.1 degrees of latitude at the equator is 11.1 km: within 600 pixels from 20 m per pixel.
    const std::int32_t tenth = static_cast<std::int32_t>(0.1 * 2147483648.0 / 180);
    w.published.clear();
    w.scale.ZoomToBox(geo::Box_t(tenth, 0, tenth, 0));
    EXPECT_EQ(w.scale.GetTable().GetLevelValue(w.scale.GetLevel()), 0.02);
    EXPECT_EQ(w.published.size(), 1u);  // once, at the end
    const map::PixelSize_t size = w.scale.GetProjector().ExtentToPixelSize(tenth, tenth);
    EXPECT_LT(size.height, 600);

    // The whole world does not fit even at the coarsest level.
    w.scale.ZoomToBox(geo::Box_t(1 << 30, -(1 << 30), INT32_MAX, INT32_MIN));
    EXPECT_EQ(w.scale.GetLevel(), 31u);
}

} // namespace
