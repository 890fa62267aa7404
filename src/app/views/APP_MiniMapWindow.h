#ifndef APP_MINIMAPWINDOW_H
#define APP_MINIMAPWINDOW_H
// APP_MiniMapWindow.h - the small overview map of the active route page. It shows the product
// the main map window shows; while guidance runs it draws the active route with its via points,
// the vessel and a north arrow, for the selected route point a turn arrow (30 m of route before
// and after the point) with the map turned so that the route into the point runs upwards, and
// the frame of the part of the map the main map window shows. Without a route it shows only the
// background and a message. It has no tools.

#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/views/APP_VesselUpdater.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "map/MAP_ProductSelection.h"
#include "map/gui/MAP_Window.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Symbols.h"

#include <memory>
#include <string>
#include <vector>

namespace map {
class DirectionArrow_t;
}

namespace app {

class MapWindow_t;
class Vessel_t;

// The turn arrow's polyline around a route point: about 30 m of the route before the point (the
// previous point's leg, from its end backwards) and 30 m after it (the point's own leg), with the
// bearing of the last segment of 0.5 m or more of the outgoing part; empty without one.
struct TurnArrowLine_t {
    std::vector<geo::Position_t> line;
    glo::Optional_t<double> bearing;
};
TurnArrowLine_t TurnArrowLine(const std::vector<geo::Position_t>& incomingLeg,
                              const std::vector<geo::Position_t>& outgoingLeg);
// The arrowhead's tip and base corners for a tip point and an angle (radians, clockwise from up).
std::vector<pal::gui::Point_t> TurnArrowHead(pal::gui::Point_t tip, double angle);
// The angle the map turns to for a point arriving along the leg (minus the bearing of its last
// segment of 0.5 m or more; of the last segment examined when none is that long); absent when
// the leg has fewer than two positions.
glo::Optional_t<double> ArrivalAngle(const std::vector<geo::Position_t>& leg);

class MiniMapWindow_t : public map::Window_t,
                        public ColorSchemeListener_t,
                        public VesselUpdateListener_t,
                        public map::ProductSelectionListener_t,
                        public udb::ImageListener_t {
public:
    static constexpr std::uint32_t kNoRouteString = 491;
    static constexpr std::uint32_t kProductString = 8924;
    static constexpr std::uint32_t kProductTailString = 8927;
    static constexpr std::uint32_t kBaseMapString = 9069;
    static constexpr unsigned kZoomIndex = 25;

    MiniMapWindow_t();
    ~MiniMapWindow_t() override;

    // The page attaches the control: the listener sets it joins (the colour-scheme monitor when
    // given, the vessel updater, the main map window's product selection, the waypoint symbol
    // images). The window leaves them again when it goes.
    void Attach(MapWindow_t* mainMap, VesselUpdater_t* updater, ColorSchemeMonitor_t* monitor);

    void SetNoRoute(bool noRoute);
    bool IsNoRoute() const noexcept { return noRoute_; }
    // The page's selected route point: stored, the map centred on it, then ShowSelectedLeg.
    void SetSelectedPoint(const udb::WaypointId_t& key);
    void ShowSelectedLeg(const udb::WaypointId_t& key);
    const glo::Optional_t<udb::WaypointId_t>& GetSelectedPoint() const noexcept { return selected_; }
    Vessel_t* GetVesselMarker() const noexcept { return vessel_.get(); }
    map::DirectionArrow_t& GetDirectionArrow();
    int GetShownProduct() const noexcept { return shownProduct_; }
    // The main map window's view as the last paint drew it (screen corners, empty when none).
    const std::vector<pal::gui::Point_t>& GetDrawnViewFrame() const noexcept { return drawnFrame_; }
    // Turn arrows drawn by the last paint: per arrow its screen polyline.
    const std::vector<std::vector<pal::gui::Point_t>>& GetDrawnTurnArrows() const noexcept { return drawnArrows_; }

    // map::Window_t hooks
    void SetCenter(const geo::Position_t& centre) override;
    void Redraw() override;
    void ChangeProduct(const tdb::Product_t& product, const std::string& text1, const std::string& text2) override;
    void Draw(pal::gui::Dc_t& target) override;
    bool DemWanted() const override { return false; }
    void DrawOverlaysUnderLabels(pal::gui::Dc_t& target) override;
    void DrawWindowOverlays(pal::gui::Dc_t& target) override;
    void UseBaseMap() override;
    void DrawBackgroundOnly(pal::gui::Dc_t& target) override;

    // Listeners
    void OnColorSchemeChanged(Scheme_t scheme) override;
    void ImageListChanged() override;
    void UpdateVessel(const glo::Optional_t<geo::Position_t>& position,
                      const glo::Optional_t<double>& heading) override;
    void OnProductSelectionChanged() override;

protected:
    void ToolPreDraw(pal::gui::Dc_t& target) override;

private:
    void SetProductWithMessage(const tdb::Product_t& product, const std::string& message, const std::string& title);
    void DrawActiveRoute(pal::gui::Dc_t& target);
    void DrawViaPoints(pal::gui::Dc_t& target, const udb::WaypointIdSet_t& keys, const udb::Route_t& route);
    void DrawTurnArrow(pal::gui::Dc_t& target, const udb::Route_t& route, std::size_t point);
    void DrawNoRouteText(pal::gui::Dc_t& target);
    void DrawMainViewFrame(pal::gui::Dc_t& target);
    void Detach() noexcept;

    std::unique_ptr<Vessel_t> vessel_;
    int shownProduct_ = 0;
    bool noRoute_ = true;
    std::unique_ptr<map::DirectionArrow_t> directionArrow_;
    glo::Optional_t<udb::WaypointId_t> selected_;
    // own additions
    MapWindow_t* mainMap_ = nullptr;
    VesselUpdater_t* updater_ = nullptr;
    ColorSchemeMonitor_t* monitor_ = nullptr;
    bool imagesJoined_ = false;
    std::vector<pal::gui::Point_t> drawnFrame_;
    std::vector<std::vector<pal::gui::Point_t>> drawnArrows_;
};

} // namespace app

#endif
