// APP_VerticalProfileDialog.cpp - the route elevation profile dialog.
#include "app/track/APP_VerticalProfileDialog.h"

#include "geo/GEO_Vector.h"
#include "mpl/MPL_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "udb/gui/UDB_WaypointImages.h"

namespace app {

namespace {

// The position d metres from p towards q, with p's elevation.
geo::Position_t Along(const geo::Position_t& p, const geo::Position_t& q, double d)
{
    // Only the bearing comes from the pair. The distance is d itself, so nothing stops the result
    // at q, and callers must keep d within the segment.
    const geo::Vector_t toward(geo::PositionPair_t(p, q));
    const geo::Position_t at = geo::PositionPair_t(geo::Vector_t(p, d, toward.GetBearing())).Second();
    return geo::Position_t(at.GetLatitude(), at.GetLongitude(), p.GetElevation());
}

} // namespace

// Walks the segments with acc as the metres covered before the current one, and adds the vertices
// inside [a, b] and a computed point at each cut. With three segments of 100 m, a = 50 and b =
// 250, the piece has points at 50, 100, 200 and 250.
std::vector<geo::Position_t> CutPolyline(const std::vector<geo::Position_t>& polyline, double a, double b)
{
    std::vector<geo::Position_t> piece;
    if (polyline.empty()) return piece;
    // A piece from the very start needs the first vertex here, because the test for a cut start
    // below requires acc < a, which cannot hold when both are 0.
    if (a == 0) piece.push_back(polyline.front());
    double acc = 0;
    for (std::size_t i = 1; i < polyline.size() && acc <= b; ++i) {
        const geo::Position_t& p = polyline[i - 1];
        const geo::Position_t& q = polyline[i];
        const double len = geo::Vector_t(geo::PositionPair_t(p, q)).GetDistance();
        // A start exactly on a vertex belongs to the segment that ends there, so the next segment
        // does not begin the piece a second time.
        if (acc < a && a <= acc + len) {
            const geo::Position_t start = Along(p, q, a - acc);
            piece.push_back(start);
            // Both cuts may lie in one segment. With a = 20 and b = 70 in a first segment of 100
            // m, the end is found 50 m on from start, not from p.
            piece.push_back(acc + len <= b ? q : Along(start, q, b - a));
        } else if (a <= acc + len && acc + len <= b) {
            piece.push_back(q);
        } else if (acc <= b && b < acc + len) {
            // The piece ends inside this segment, b - acc metres after p. Adding len then takes
            // acc past b and the loop stops.
            piece.push_back(Along(p, q, b - acc));
        }
        acc += len;
    }
    return piece;
}

bool RouteHasElevationData(const mpl::Map_t& baseMap, const udb::Route_t& route, const udb::Database_t& database)
{
    // The legs where they are calculated, and the stops themselves (legs may still be pending).
    geo::Box_t box;
    for (const udb::RouteWaypoint_t& point : route.points) {
        for (const geo::Position_t& p : point.leg.points) box.Extend(geo::Box_t(p, p));
        const auto found = database.GetWaypoints().find(point.id);
        // A stop missing from the database is simply left out of the box here, while CollectRoute
        // asserts that it exists.
        if (found != database.GetWaypoints().end()) box.Extend(geo::Box_t(found->second.position, found->second.position));
    }
    return !box.IsEmpty() && HasElevationData(baseMap, box);
}

VerticalProfileDialog_t::VerticalProfileDialog_t(const mpl::Map_t& baseMap, const udb::Route_t& route,
                                                 const udb::Database_t& database, pal::gui::Window_t* parent)
    : ProfileDialogBase_t("VerticalProfileDialog", parent), profiler_(baseMap)
{
    // The route is gathered before the window is created, so that the polyline and total_ are
    // ready when OnInitDialog asks for the full range.
    CollectRoute(route, database);
    CreateWindow(ProfileWindowSettings(0x0000FF, udb::GetWaypointImages().GetImages()), &symbolDistances_,
                 &symbolElevations_);
}

// Strings the legs together into one polyline and notes how far along it each waypoint stands.
// Calling it again starts from nothing.
void VerticalProfileDialog_t::CollectRoute(const udb::Route_t& route, const udb::Database_t& database)
{
    polyline_.clear();
    vias_.clear();
    total_ = 0;
    for (const udb::RouteWaypoint_t& point : route.points) {
        polyline_.insert(polyline_.end(), point.leg.points.begin(), point.leg.points.end());
        // Route nodes get no symbol, but their legs still count towards the polyline and the
        // total.
        if (!point.id.IsRouteNode()) {
            const auto found = database.GetWaypoints().find(point.id);
            glo::Assert(found != database.GetWaypoints().end(), "VerticalProfileDialog", 501);
            // The distance is taken before this point's own leg is added. Legs of 300, 500 and 0 m
            // put the symbols at 0, 300 and 800 m.
            vias_.push_back({total_, udb::SymbolImageIndex(found->second)});
        }
        total_ += point.leg.Distance();
    }
    visible_ = total_;
}

bool VerticalProfileDialog_t::OnInitDialog()
{
    const bool result = ProfileDialogBase_t::OnInitDialog();
    try {
        ShowRange(0, total_);
        Refresh();
    } catch (const NoElevationMaps_t&) {
        // The maps offer no elevations, so the dialog ends as cancelled. The exception stops here
        // and does not reach the caller.
        EndDialog(pal::gui::kIdCancel);
    }
    return result;
}

void VerticalProfileDialog_t::ShowRange(double from, double to)
{
    // A single point or none has no length to sample, so whatever series are present stay as they
    // are.
    if (polyline_.size() < 2) return;
    // The full route goes in uncut, with its own vertices. A cut piece is passed with from as its
    // start, so that its distances still count from the start of the route.
    if (from <= 0 && to >= total_)
        ComputeProfile(polyline_, 0);
    else
        ComputeProfile(CutPolyline(polyline_, from, to), from);
}

bool VerticalProfileDialog_t::ComputeProfile(const std::vector<geo::Position_t>& piece, double start)
{
    const pal::gui::WaitCursor_t wait;
    std::vector<double> distances;
    std::vector<ElevationSample_t> elevations;
    // Profile asserts at least two points. A shorter piece skips it and leads to empty series.
    if (piece.size() >= 2) {
        try {
            profiler_.Profile(piece, start, distances, elevations);
        } catch (const NoElevationMaps_t&) {
            // Caught ahead of the general handler so that it goes up to OnInitDialog, which closes
            // quietly, and shows no message box.
            throw;
        } catch (const glo::Exception_t& e) {
            // A failed sampling keeps the curve shown; with none yet the dialog closes.
            pal::gui::MessageBox(Id(), e.what(), GetText(), pal::gui::kMbOk | pal::gui::kMbIconError);
            if (distances_.IsEmpty()) EndDialog(pal::gui::kIdCancel);
            return false;
        }
    }
    // The series are rebuilt first, since BuildSymbols looks at distances_ to decide whether there
    // is a curve to stand on.
    RebuildSeries(distances, elevations);
    BuildSymbols(distances, elevations);
    return true;
}

void VerticalProfileDialog_t::BuildSymbols(const std::vector<double>& distances,
                                           const std::vector<ElevationSample_t>& elevations)
{
    std::vector<plt::ConverterSymbolType_t> xs, ys;
    if (!distances_.IsEmpty()) {
        const double first = distances.front(), last = distances.back();
        for (const ProfileVia_t& via : vias_) {
            // The slack of a thousandth keeps waypoints at the ends from being lost to rounding.
            // For a piece from 1000 to 5000 m, those from 999 to 5005 m are kept.
            if (via.distance < first - 0.001 * first || via.distance > last + 0.001 * last) continue;
            xs.emplace_back(via.distance, -1);
            ys.emplace_back(ProfileElevationAt(distances, elevations, via.distance), via.image);
        }
    }
    // Both series are replaced even when no waypoint qualified, which removes the symbols of the
    // previous piece.
    symbolDistances_ = plt::SymbolSeries_t(xs, ProfileDistanceUnit(), distanceUnit_ ? distanceUnit_ : plt::kSmallUnit);
    symbolElevations_ = plt::SymbolSeries_t(ys, ProfileElevationUnit(), elevationUnit_ ? elevationUnit_ : plt::kSmallUnit);
}

} // namespace app
