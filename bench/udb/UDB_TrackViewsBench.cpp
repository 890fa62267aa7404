// The track and profile views as the user meets them, beside the peers the same run measures:
// - the Douglas-Peucker run through its progress dialog on a 1,000,000-point random walk reduced
//   to 1,000 points (total time, progress posts to the dialog, Cancel latency on a saw-tooth),
//   and the whole reduction beside one pass of Boost.Geometry's simplify and of GEOS's
//   GEOSSimplify at the tolerance the reduction ended with; a saw-tooth beside the random walk;
// - the route profile of a 10,000-point route over a product with an elevation raster (400
//   samples, warm);
// - one repaint of a profile plot at 1920 x 1080.
// Offscreen; the language resource file lies beside the program.
#include "app/track/APP_DouglasFilterDlg.h"
#include "app/track/APP_ProfileDialog.h"
#include "app/track/APP_TrackPointsModel.h"
#include "app/track/APP_VerticalProfiler.h"

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "mpl/MPL_ImageLocation.h"
#include "pal/gui/PAL_Application.h"
#include "support/SUP_PlaneRaster.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Resource.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <geos_c.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>

namespace {

using Clock_t = std::chrono::steady_clock;
constexpr double kMetres = 0.009330691929342794;  // metres per semicircle

// A random walk of steps of about 5 m with a wandering heading, near 50 degrees north.
std::vector<udb::Trackpoint_t> Walk(std::size_t n)
{
    std::mt19937 random(17);
    std::normal_distribution<double> turn(0, 0.35);
    std::vector<udb::Trackpoint_t> points;
    points.reserve(n);
    double lat = 596523235, lon = 71582788, heading = 0;  // 50 N, 6 E
    for (std::size_t i = 0; i < n; ++i) {
        heading += turn(random);
        lat += 5 / kMetres * std::cos(heading);
        lon += 5 / kMetres / 0.6428 * std::sin(heading);
        points.emplace_back(geo::Position_t(static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)),
                            glo::Optional_t<glo::Time_t>());
    }
    return points;
}

std::vector<udb::Trackpoint_t> SawTooth(std::size_t n)
{
    std::vector<udb::Trackpoint_t> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.emplace_back(geo::Position_t(596523235 + (i % 2 ? 2000 : 0), static_cast<std::int32_t>(71582788 + i * 600)),
                            glo::Optional_t<glo::Time_t>());
    return points;
}

udb::Track_t TrackOf(const std::vector<udb::Trackpoint_t>& points)
{
    udb::Track_t track;
    track.AssignPoints(points);
    return track;
}

// The run through the dialog; the posts that crossed to it.
double RunDialog(udb::Track_t& track, std::uint32_t target, std::uint32_t& posts)
{
    const auto start = Clock_t::now();
    app::DouglasFilterDlg_t dialog(track, 0, track.PointCount() - 1, target);
    dialog.DoModal();
    track = dialog.TakeResult();
    posts = dialog.ProgressPosts();
    return std::chrono::duration<double, std::milli>(Clock_t::now() - start).count();
}

void BM_DouglasRunThroughTheDialog(benchmark::State& state, std::vector<udb::Trackpoint_t> (*make)(std::size_t))
{
    const std::vector<udb::Trackpoint_t> points = make(static_cast<std::size_t>(state.range(0)));
    std::uint32_t posts = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        udb::Track_t track = TrackOf(points);
        state.ResumeTiming();
        RunDialog(track, 1000, posts);
        kept = track.PointCount();
    }
    state.counters["posts"] = posts;
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["goal_ms"] = 300;
    state.counters["goal_posts"] = 100;
}
BENCHMARK_CAPTURE(BM_DouglasRunThroughTheDialog, random_walk, Walk)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DouglasRunThroughTheDialog, saw_tooth, SawTooth)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same reduction of the track without the dialog: what the dialog's share is.
void BM_DouglasTrackWithoutTheDialog(benchmark::State& state)
{
    const std::vector<udb::Trackpoint_t> points = Walk(1000000);
    for (auto _ : state) {
        state.PauseTiming();
        udb::Track_t track = TrackOf(points);
        state.ResumeTiming();
        udb::SimplifyTrack(track, track.BeginPoints(), track.IteratorAt(track.PointCount() - 1), 1000, nullptr, nullptr);
        state.PauseTiming();
        track = udb::Track_t();  // the million points are freed outside the timing
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DouglasTrackWithoutTheDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DouglasCancelLatency(benchmark::State& state)
{
    const std::vector<udb::Trackpoint_t> points = SawTooth(1000000);
    double latency = 0;
    int late = 0;
    for (auto _ : state) {
        udb::Track_t track = TrackOf(points);
        std::optional<Clock_t::time_point> pressed;
        QTimer::singleShot(static_cast<int>(state.range(0)), [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = dynamic_cast<app::DouglasFilterDlg_t*>(pal::gui::Window_t::FromWidget(w))) {
                    pressed = Clock_t::now();
                    pal::gui::Window_t::Send(d->Id(), pal::gui::Message_t{pal::gui::kMsgCommand, pal::gui::kIdCancel, 0, nullptr});
                }
        });
        app::DouglasFilterDlg_t dialog(track, 0, track.PointCount() - 1, 10);
        dialog.DoModal();
        // A run that ended before the press has no latency to measure.
        latency = pressed ? std::chrono::duration<double, std::milli>(Clock_t::now() - *pressed).count() : 0;
        if (!pressed) ++late;
        state.SetIterationTime(latency / 1000);
    }
    state.counters["cancel_ms"] = latency;
    state.counters["goal_ms"] = 50;
    state.counters["ended_before_cancel"] = late;
}
// Cancel pressed 20 ms and 60 ms into the run (a million points are read in the first tens of
// milliseconds, the passes follow).
BENCHMARK(BM_DouglasCancelLatency)->Arg(20)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The tolerance the whole reduction to the target ends with: the passes as the reduction makes
// them (each raises a tolerance to the smallest deviation that split plus 10 m or 1.5 m).
double FinalTolerance(const std::vector<udb::Trackpoint_t>& points, std::size_t target)
{
    udb::SimplifyRun_t run(points);
    double h = udb::kStartHorizontalTolerance, v = udb::kStartVerticalTolerance;
    for (;;) {
        const udb::SimplifyPass_t pass = run.Pass(h, v, nullptr, {});
        if (run.Remaining() <= target) return h;
        if (pass.horizontal != DBL_MAX && pass.horizontal > h) h = pass.horizontal + 10.0;
        if (pass.vertical != DBL_MAX && pass.vertical > v) v = pass.vertical + 1.5;
    }
}

// The walk in a plane of metres (longitude scaled by the cosine of the latitude).
std::vector<std::pair<double, double>> Planar(const std::vector<udb::Trackpoint_t>& points)
{
    std::vector<std::pair<double, double>> xy;
    xy.reserve(points.size());
    for (const udb::Trackpoint_t& p : points)
        xy.emplace_back(p.position.GetLongitude() * kMetres * 0.6428, p.position.GetLatitude() * kMetres);
    return xy;
}

const std::vector<udb::Trackpoint_t>& Million()
{
    static const std::vector<udb::Trackpoint_t> points = Walk(1000000);
    return points;
}

void BM_BoostSimplifyOnePass(benchmark::State& state)
{
    namespace bg = boost::geometry;
    using Point_t = bg::model::d2::point_xy<double>;
    const double tolerance = state.range(0) == 0 ? FinalTolerance(Million(), 1000) : 10.0;
    bg::model::linestring<Point_t> line, out;
    for (const auto& p : Planar(Million())) line.emplace_back(p.first, p.second);
    for (auto _ : state) {
        out.clear();
        bg::simplify(line, out, tolerance);
        benchmark::DoNotOptimize(out.size());
    }
    state.counters["tolerance_m"] = tolerance;
    state.counters["kept"] = static_cast<double>(out.size());
}
BENCHMARK(BM_BoostSimplifyOnePass)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_GeosSimplifyOnePass(benchmark::State& state)
{
    const double tolerance = state.range(0) == 0 ? FinalTolerance(Million(), 1000) : 10.0;
    GEOSContextHandle_t geos = GEOS_init_r();
    const auto xy = Planar(Million());
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(geos, static_cast<unsigned>(xy.size()), 2);
    for (unsigned i = 0; i < xy.size(); ++i) GEOSCoordSeq_setXY_r(geos, seq, i, xy[i].first, xy[i].second);
    GEOSGeometry* line = GEOSGeom_createLineString_r(geos, seq);
    int kept = 0;
    for (auto _ : state) {
        GEOSGeometry* simple = GEOSSimplify_r(geos, line, tolerance);
        kept = GEOSGeomGetNumPoints_r(geos, simple);
        GEOSGeom_destroy_r(geos, simple);
    }
    GEOSGeom_destroy_r(geos, line);
    GEOS_finish_r(geos);
    state.counters["tolerance_m"] = tolerance;
    state.counters["kept"] = kept;
}
BENCHMARK(BM_GeosSimplifyOnePass)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_DouglasWholeReduction(benchmark::State& state, std::vector<udb::Trackpoint_t> (*make)(std::size_t))
{
    const std::vector<udb::Trackpoint_t> points = make(1000000);
    std::size_t kept = 0;
    for (auto _ : state) {
        udb::SimplifyRun_t run(points);
        run.Reduce(1000, nullptr, {});
        kept = run.Remaining();
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.counters["goal_x_boost"] = 3;
}
BENCHMARK_CAPTURE(BM_DouglasWholeReduction, random_walk, Walk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_DouglasWholeReduction, saw_tooth, SawTooth)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- the points list over the million points

void BM_PointsListOpen(benchmark::State& state)
{
    udb::Track_t track = TrackOf(Million());
    for (auto _ : state) {
        QTableView view;
        app::TrackPointsModel_t model(track);
        view.setModel(&model);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        const QFontMetrics metrics(view.font());
        for (int c = 0; c < app::TrackPointsModel_t::kColumns; ++c) view.setColumnWidth(c, model.ColumnWidth(c, metrics));
        view.resize(1000, 700);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_PointsListOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PointsListPage(benchmark::State& state)
{
    udb::Track_t track = TrackOf(Million());
    app::TrackPointsModel_t model(track);
    std::mt19937 random(9);
    std::uniform_int_distribution<int> top(0, model.rowCount() - 41);
    for (auto _ : state) {
        // A page of 40 rows as the view asks for them, somewhere new each time.
        const int first = top(random);
        for (int r = first; r < first + 40; ++r)
            for (int c = 0; c < app::TrackPointsModel_t::kColumns; ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c), Qt::DisplayRole));
    }
    state.counters["goal_ms"] = 5;
}
BENCHMARK(BM_PointsListPage)->Unit(benchmark::kMillisecond);

void BM_PointsListAppend(benchmark::State& state)
{
    udb::Track_t track = TrackOf(Million());
    app::TrackPointsModel_t model(track);
    QTableView view;
    view.setModel(&model);
    std::int32_t lat = Million().back().position.GetLatitude();
    for (auto _ : state) {
        lat += 300;
        model.AppendPoint(udb::Trackpoint_t(geo::Position_t(lat, Million().back().position.GetLongitude()), {}));
    }
    state.counters["goal_ms"] = 1;
}
BENCHMARK(BM_PointsListAppend)->Unit(benchmark::kMillisecond);

// --- the route profile over a product with a tilted-plane raster

struct DemProduct_t {
    DemProduct_t()
    {
        char pattern[] = "/tmp/bench_profile_XXXXXX";
        folder = ::mkdtemp(pattern);
        const std::string tif = folder + "/plane.tif";
        support::WritePlaneRaster(tif);
        const std::string osm = folder + "/streets.osm";
        std::ofstream out(osm);
        out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
            << "<node id='1' version='1' lat='49.50' lon='6.00'/><node id='2' version='1' lat='49.56' lon='6.10'/>\n"
            << "<way id='10' version='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/></way>\n</osm>\n";
        out.close();
        mapgen::Options_t options;
        options.folder = folder + "/product";
        options.demRaster = tif;
        const mapgen::Summary_t made = mapgen::MakeProduct(mapgen::ReadOsm(osm), options);
        ::setenv("VELMOR_REGISTRY_DIR", made.registry.c_str(), 1);
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(options.productCode);
        image = std::make_unique<mpl::ImageLocation_t>(product.GetBaseMapImage(), true, "", nullptr);
        base.Open(options.productCode, *image, image->MapNames().front());
    }
    ~DemProduct_t() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::unique_ptr<mpl::ImageLocation_t> image;
    mpl::Map_t base;
};

// One product for the process: the product catalogue is read once.
DemProduct_t& Product()
{
    static DemProduct_t product;
    return product;
}

void BM_RouteProfileWarm(benchmark::State& state)
{
    app::VerticalProfiler_t profiler(Product().base);
    // A zigzag of 10,000 points across the raster's square.
    std::vector<geo::Position_t> route;
    for (int i = 0; i < 10000; ++i) {
        const double t = i / 9999.0, lat = 49.505 + 0.05 * t + (i % 2) * 0.0005, lon = 6.005 + 0.09 * t;
        route.emplace_back(static_cast<std::int32_t>(lat * 2147483648.0 / 180), static_cast<std::int32_t>(lon * 2147483648.0 / 180));
    }
    std::vector<double> d;
    std::vector<app::ElevationSample_t> e;
    profiler.Profile(route, 0, d, e);  // warm: the maps open
    for (auto _ : state) profiler.Profile(route, 0, d, e);
    state.counters["samples"] = static_cast<double>(d.size());
    state.counters["goal_ms"] = 30;
}
BENCHMARK(BM_RouteProfileWarm)->Unit(benchmark::kMillisecond);

// --- one repaint of a profile at 1920 x 1080

struct Listener_t : app::ProfileListenerIntf_t {
    void OnZoomInAt() override {}
    void OnZoomOutAt() override {}
    void OnZoomToRange() override {}
};

void BM_ProfileRepaint1920x1080(benchmark::State& state)
{
    static const mat::UnitEntry_t metres("m", "km", "m", "km", mat::ConversionFunctor_t(1, 1000), 1000, 100);
    std::vector<plt::ConverterDataType_t> xs, ys;
    for (int i = 0; i < 400; ++i) {
        xs.emplace_back(i * 25.0, 0);
        ys.emplace_back(500 + 300 * std::sin(i / 30.0), i % 50 < 5 ? app::kEstimatedElevationColour : app::kKnownElevationColour);
    }
    const plt::CurveSeries_t distances(xs, metres), elevations(ys, metres);
    Listener_t listener;
    struct Window_t : app::VerticalProfileWindow_t {
        using app::VerticalProfileWindow_t::VerticalProfileWindow_t;
        using app::VerticalProfileWindow_t::Resize;
    } window(app::ProfileWindowSettings(0x0000FF, nullptr), distances, elevations, nullptr, nullptr, listener);
    window.Reset();
    window.Resize(1920, 1080);
    window.Selector().SetMarkerA(window.GetProjector().Interpolate(2000));
    window.Selector().SetMarkerB(window.GetProjector().Interpolate(7000));
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        pal::gui::Dc_t dc(&image);
        window.Paint(dc, 1920, 1080);
        dc.End();
    }
    state.counters["goal_ms"] = 10;
}
BENCHMARK(BM_ProfileRepaint1920x1080)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    char pattern[] = "/tmp/bench_track_views_registry_XXXXXX";
    ::setenv("VELMOR_REGISTRY_DIR", ::mkdtemp(pattern), 1);
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    pal::gui::Application_t app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
