#ifndef APP_VERTICALPROFILEDIALOG_H
#define APP_VERTICALPROFILEDIALOG_H
// APP_VerticalProfileDialog.h - the elevation profile of a route: terrain elevation from the
// installed maps along the route, with the symbols of its waypoints standing on the curve.
// Zooming cuts the piece shown out of the route and samples it anew, so that the detail grows
// as the piece gets shorter. The dialog only reads the route.
//
// To show it for a route (the route stops page's profile command):
//     app::VerticalProfileDialog_t dialog(mapWindow.GetBaseMap(), route, Document_t::GetDatabase(), parent);
//     dialog.DoModal();
// It closes at once, without a message, when no map of the base map's product has elevations.

#include "app/track/APP_ProfileDialog.h"

#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

namespace app {

struct ProfileVia_t {
    double distance = 0;  // metres from the start of the route
    std::int32_t image = 0;
};

// The piece [a, b] (metres along the polyline) of the polyline.
std::vector<geo::Position_t> CutPolyline(const std::vector<geo::Position_t>& polyline, double a, double b);

// Whether the route's profile can be offered: the base map or a map of its product holds
// elevation data within the box of the route's legs and stops.
bool RouteHasElevationData(const mpl::Map_t& baseMap, const udb::Route_t& route, const udb::Database_t& database);

class VerticalProfileDialog_t : public ProfileDialogBase_t {
public:
    VerticalProfileDialog_t(const mpl::Map_t& baseMap, const udb::Route_t& route, const udb::Database_t& database,
                            pal::gui::Window_t* parent = nullptr);

    const std::vector<geo::Position_t>& Polyline() const noexcept { return polyline_; }
    const std::vector<ProfileVia_t>& Vias() const noexcept { return vias_; }
    const plt::CurveSeries_t& Distances() const noexcept { return distances_; }
    const plt::CurveSeries_t& Elevations() const noexcept { return elevations_; }
    const plt::SymbolSeries_t& SymbolDistances() const noexcept { return symbolDistances_; }
    const plt::SymbolSeries_t& SymbolElevations() const noexcept { return symbolElevations_; }
    VerticalProfiler_t& Profiler() noexcept { return profiler_; }

protected:
    bool OnInitDialog() override;
    void ShowRange(double from, double to) override;

private:
    void CollectRoute(const udb::Route_t& route, const udb::Database_t& database);
    // The profile of a piece of the route starting start metres in; false when it failed (the
    // user was told; the previous curve stays).
    bool ComputeProfile(const std::vector<geo::Position_t>& piece, double start);
    void BuildSymbols(const std::vector<double>& distances, const std::vector<ElevationSample_t>& elevations);

    VerticalProfiler_t profiler_;
    std::vector<geo::Position_t> polyline_;
    std::vector<ProfileVia_t> vias_;
    plt::SymbolSeries_t symbolDistances_, symbolElevations_;
};

} // namespace app

#endif
