// The route elevation profile over a product that velmor-mapgen's library makes with an elevation
// raster this test writes with GDAL: a tilted plane, so that the profile along any straight piece
// is known exactly (elevation linear in latitude and longitude, and the samples evenly spaced).
// The profiler samples it through the engine from the product's maps; the dialog shows it, zooms
// into it and measures it with markers A and B. Also the failures: a zero-length route, a route
// outside every map.
#include "app/track/APP_VerticalProfileDialog.h"

#include "geo/GEO_Vector.h"

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Utilities.h"
#include "pal/gui/PAL_Application.h"
#include "support/SUP_PlaneRaster.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

double Plane(double lat, double lon) { return support::PlaneElevation(lat, lon); }

// A few streets in the square 49.50-49.56 N, 6.00-6.10 E.
void WriteStreets(const std::string& path)
{
    std::ofstream out(path);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n";
    const double lat[5] = {49.50, 49.50, 49.56, 49.56, 49.53}, lon[5] = {6.00, 6.10, 6.10, 6.00, 6.05};
    for (int i = 0; i < 5; ++i) out << "<node id='" << i + 1 << "' version='1' lat='" << lat[i] << "' lon='" << lon[i] << "'/>\n";
    const int ways[3][3] = {{1, 5, 3}, {2, 5, 4}, {1, 2, 0}};
    for (int w = 0; w < 3; ++w) {
        out << "<way id='" << 100 + w << "' version='1'>";
        for (int k = 0; k < 3 && ways[w][k]; ++k) out << "<nd ref='" << ways[w][k] << "'/>";
        out << "<tag k='highway' v='residential'/><tag k='name' v='Rue " << w << "'/></way>\n";
    }
    out << "</osm>\n";
}

geo::Position_t Degrees(double lat, double lon)
{
    return geo::Position_t(static_cast<std::int32_t>(std::lround(lat * 2147483648.0 / 180)),
                           static_cast<std::int32_t>(std::lround(lon * 2147483648.0 / 180)));
}

double PlaneAt(const geo::Position_t& p) { return Plane(p.GetLatitudeDegrees(), p.GetLongitudeDegrees()); }

class RouteProfileDem : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        scratch_ = new support::TempDir_t;
        const std::string tif = scratch_->Path() + "/plane.tif";
        support::WritePlaneRaster(tif);
        const std::string osm = scratch_->Path() + "/streets.osm";
        WriteStreets(osm);
        mapgen::Options_t options;
        options.folder = scratch_->Path() + "/product";
        options.demRaster = tif;
        const mapgen::Summary_t made = mapgen::MakeProduct(mapgen::ReadOsm(osm), options);
        ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
        code_ = options.productCode;
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code_);
        image_ = new mpl::ImageLocation_t(product.GetBaseMapImage(), true, "", nullptr);
    }
    static void TearDownTestSuite()
    {
        delete image_;
        delete scratch_;
    }
    void SetUp() override { base.Open(code_, *image_, image_->MapNames().front()); }

    // The profile of a straight piece from p to q must be the plane's line between them.
    static void ExpectPlaneLine(const geo::Position_t& p, const geo::Position_t& q, double start,
                                const std::vector<double>& d, const std::vector<app::ElevationSample_t>& e)
    {
        ASSERT_EQ(d.size(), 400u);
        ASSERT_EQ(e.size(), 400u);
        EXPECT_DOUBLE_EQ(d.front(), start);
        for (std::size_t i = 0; i < e.size(); ++i) {
            const double t = static_cast<double>(i) / 399;
            const double expected = PlaneAt(p) + (PlaneAt(q) - PlaneAt(p)) * t;
            EXPECT_FALSE(e[i].estimated) << i;
            EXPECT_NEAR(e[i].elevation, expected, 1.0) << i;
        }
    }

    static support::TempDir_t* scratch_;
    static mpl::ImageLocation_t* image_;
    static std::uint32_t code_;
    mpl::Map_t base;
};

support::TempDir_t* RouteProfileDem::scratch_ = nullptr;
mpl::ImageLocation_t* RouteProfileDem::image_ = nullptr;
std::uint32_t RouteProfileDem::code_ = 0;

TEST_F(RouteProfileDem, TheProfilerFollowsThePlane)
{
    app::VerticalProfiler_t profiler(base);
    const geo::Position_t p = Degrees(49.51, 6.01), q = Degrees(49.55, 6.09);
    std::vector<double> d;
    std::vector<app::ElevationSample_t> e;
    profiler.Profile({p, q}, 0, d, e);
    ExpectPlaneLine(p, q, 0, d, e);
    EXPECT_FALSE(profiler.Candidates().empty());
    EXPECT_LE(profiler.OpenMaps(), app::VerticalProfiler_t::kOpenMaps);
    // The samples spread evenly to the end of the line.
    const double metres = geo::Vector_t(geo::PositionPair_t(p, q)).GetDistance();
    EXPECT_NEAR(d.back(), metres, metres * 0.005);
    // A piece starting 1200 m into the route is measured from the route's start.
    profiler.Profile({p, q}, 1200, d, e);
    ExpectPlaneLine(p, q, 1200, d, e);
    EXPECT_NEAR(app::ProfileElevationAt(d, e, 1200 - 50), e.front().elevation, 1e-9);
    EXPECT_NEAR(app::ProfileElevationAt(d, e, d.back() + 50), e.back().elevation, 1e-9);

    // A route of length zero: an empty profile, not an engine failure.
    d = {1, 2};
    profiler.Profile({p, p}, 0, d, e);
    EXPECT_TRUE(d.empty());
    EXPECT_TRUE(e.empty());
    EXPECT_TRUE(app::HasElevationData(base, geo::Box_t(p.GetLatitude() + 100, p.GetLatitude(), p.GetLongitude() + 100, p.GetLongitude())));

    // The route dialog offers the profile of a route over the maps, not of one far away.
    udb::Route_t route, away;
    udb::Path_t leg, far;
    leg.SetStraight(p, q);
    far.SetStraight(Degrees(60.0, 10.0), Degrees(60.1, 10.1));
    route.AppendWaypoint(udb::WaypointId_t("P"), udb::Path_t());
    route.AppendWaypoint(udb::WaypointId_t("Q"), leg);
    away.AppendWaypoint(udb::WaypointId_t("R"), udb::Path_t());
    away.AppendWaypoint(udb::WaypointId_t("S"), far);
    const udb::Database_t none(udb::Name_t("WPT"), 6);
    EXPECT_TRUE(app::RouteHasElevationData(base, route, none));
    EXPECT_FALSE(app::RouteHasElevationData(base, away, none));
}

TEST_F(RouteProfileDem, ARouteOutsideEveryMap)
{
    app::VerticalProfiler_t profiler(base);
    const geo::Position_t p = Degrees(60.0, 10.0), q = Degrees(60.1, 10.1);
    std::vector<double> d{5};
    std::vector<app::ElevationSample_t> e{{1, false}};
    if (base.HasDem()) {
        // The base map answers: no exception.
        profiler.Profile({p, q}, 0, d, e);
    } else {
        EXPECT_THROW(profiler.Profile({p, q}, 0, d, e), app::NoElevationMaps_t);
        EXPECT_EQ(d.size(), 1u);  // untouched
    }
    EXPECT_FALSE(app::HasElevationData(base, geo::Box_t(p.GetLatitude() + 100, p.GetLatitude(), p.GetLongitude() + 100, p.GetLongitude())) &&
                 !base.HasDem());
}

udb::WaypointId_t NodeKey(const std::string& name)
{
    std::vector<std::uint8_t> ref(udb::WaypointId_t::kRefBytes, 0xFF);
    ref[0] = 31;  // a point of a route calculation, not a stored waypoint
    return udb::WaypointId_t(udb::Name_t(name), udb::WaypointId_t::kUser, "", 0, 0xFFFFFFFFu, ref);
}

TEST_F(RouteProfileDem, TheDialogShowsZoomsAndMeasures)
{
    const geo::Position_t a = Degrees(49.51, 6.01), b = Degrees(49.53, 6.05), c = Degrees(49.55, 6.09);
    udb::Route_t route;
    udb::Path_t first, second;
    first.SetStraight(a, b);
    second.SetStraight(b, c);
    route.AppendWaypoint(NodeKey("A"), udb::Path_t());  // each leg is given with the point it leads to
    route.AppendWaypoint(NodeKey("B"), first);
    route.AppendWaypoint(NodeKey("C"), second);
    udb::Database_t database(udb::Name_t("WPT"), 6);
    app::VerticalProfileDialog_t dialog(base, route, database);
    ASSERT_TRUE(dialog.CreateModeless());
    dialog.Show(true);
    pal::gui::Application_t::ProcessEvents();
    ASSERT_EQ(dialog.Distances().Size(), 400u);
    EXPECT_NEAR(dialog.TotalLength(), first.Distance() + second.Distance(), 1e-6);
    // Both legs rise with the plane; the curve ends where the plane does.
    EXPECT_NEAR(dialog.Elevations().ToBase(dialog.Elevations().ValueAt(0)), PlaneAt(a), 1.0);
    EXPECT_NEAR(dialog.Elevations().ToBase(dialog.Elevations().ValueAt(399)), PlaneAt(c), 1.0);
    dialog.Window().UpdateNow();
    EXPECT_FALSE(dialog.CanZoomOut());

    // Zoom in about the middle: a piece of three quarters, sampled anew from its own start.
    ASSERT_TRUE(dialog.CanZoomIn());
    dialog.RunCommand(app::kCmdProfileZoomIn);
    EXPECT_NEAR(dialog.VisibleLength(), dialog.TotalLength() * 0.75, 1e-6);
    const double start = dialog.Distances().ToBase(dialog.Distances().ValueAt(0));
    EXPECT_NEAR(start, dialog.TotalLength() * 0.125, 1.0);
    EXPECT_EQ(dialog.Distances().Size(), 400u);
    EXPECT_TRUE(dialog.CanZoomOut());
    dialog.RunCommand(app::kCmdProfileZoomOut);
    EXPECT_NEAR(dialog.VisibleLength(), dialog.TotalLength(), 1e-6);

    // Markers A and B measure the height between two places on the curve.
    app::VerticalProfileWindow_t& w = dialog.Window();
    w.UpdateNow();
    const pal::gui::Rect_t plot = w.PlotRect();
    ASSERT_GT(plot.Width(), 100);
    app::VerticalProfileSelector_t& selector = w.Selector();
    selector.SetMode(app::VerticalProfileSelector_t::kMarkerA);
    selector.OnLButtonDown(w, plot.left + plot.Width() / 4, plot.top + 10);
    selector.OnLButtonUp(w, plot.left + plot.Width() / 4, plot.top + 10);
    dialog.RunCommand(app::kCmdProfileMarkerB);
    EXPECT_EQ(selector.GetMode(), app::VerticalProfileSelector_t::kMarkerB);
    // A marker 3 pixels above the plot is still placed, on the curve.
    selector.OnLButtonUp(w, plot.left + 3 * plot.Width() / 4, plot.top - 3);
    ASSERT_TRUE(selector.MarkerA().has_value());
    ASSERT_TRUE(selector.MarkerB().has_value());
    const double rise = dialog.Elevations().ToBase(selector.MarkerB()->second) - dialog.Elevations().ToBase(selector.MarkerA()->second);
    const double run = dialog.Distances().ToBase(selector.MarkerB()->first) - dialog.Distances().ToBase(selector.MarkerA()->first);
    EXPECT_GT(run, 0);
    EXPECT_NEAR(rise, (PlaneAt(c) - PlaneAt(a)) * run / dialog.TotalLength(), 3.0);
    w.UpdateNow();
    // Clearing in mode B takes B away only.
    dialog.RunCommand(app::kCmdProfileClear);
    EXPECT_FALSE(selector.MarkerB().has_value());
    EXPECT_TRUE(selector.MarkerA().has_value());

    // The zoom tool: a drag of 9 pixels is a click (zoom in there), one of 10 a range.
    dialog.RunCommand(app::kCmdProfileZoomTool);
    const std::int32_t y = plot.top + plot.Height() / 2, x0 = plot.left + plot.Width() / 3;
    selector.OnLButtonDown(w, x0, y);
    selector.OnMouseMove(w, x0 + 9, y, pal::gui::kMkLButton);
    selector.OnLButtonUp(w, x0 + 9, y);
    EXPECT_NEAR(dialog.VisibleLength(), dialog.TotalLength() * 0.75, 1e-6);
    dialog.RunCommand(app::kCmdProfileZoomOut);
    w.UpdateNow();
    selector.OnLButtonDown(w, x0, y);
    selector.OnMouseMove(w, x0 + 60, y, pal::gui::kMkLButton);
    selector.OnLButtonUp(w, x0 + 60, y);
    EXPECT_LT(dialog.VisibleLength(), dialog.TotalLength() * 0.3);
    EXPECT_EQ(dialog.Distances().Size(), 400u);
    dialog.EndDialog(pal::gui::kIdCancel);
}

} // namespace
