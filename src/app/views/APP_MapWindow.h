#ifndef APP_MAPWINDOW_H
#define APP_MAPWINDOW_H
// APP_MapWindow.h - Tarvik's main map: the map display control with the five map tools, the
// vessel markers, following the vessel (north up or track up), the user's waypoints, routes and
// tracks over the map, and the map commands of the program. There is one; the main frame's map
// view owns it.
//
// The sources of the class:
//   APP_MapWindow.cpp          construction, tools, "CurrentTool", input routing, listeners
//   APP_MapWindowMessages.cpp  the message map: commands, update handlers, window messages
//   APP_MapWindowHooks.cpp     the map display hooks: zoom steps, status panes, popups, printing
//   APP_MapWindowFollow.cpp    following the vessel, auto zoom, north up and track up
//   APP_MapWindowProduct.cpp   product selection, the base map, the product notice
//   APP_MapWindowOverlays.cpp  the user-data overlays in their fixed order
//   APP_MapWindowWaypoints.cpp waypoints made on the map, the home waypoint
//   APP_MapWindowEdit.cpp      selection editing and the clipboard
//   APP_MapWindowRoutes.cpp    routes and guidance from the map
//   APP_MapWindowFind.cpp      find, favourites and point information
//   APP_MapObjects.cpp         the user's objects at a map point
//   APP_MapWindowMenu.cpp      the context menu

#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/views/APP_VesselUpdater.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"
#include "pal/gui/PAL_Menu.h"
#include "pal/gui/PAL_Window.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Observer.h"
#include "udb/UDB_Symbols.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace geo {
class Grid_t;
}
namespace map {
class DirectionArrow_t;
class NrstFeature_t;
} // namespace map
namespace tdb {
class Product_t;
}
namespace fnd {
class Favorite_t;
class FindResult_t;
} // namespace fnd

namespace app {

class MapWindow_t;
struct OpenTrackView_t;
class Pointer_t;
class Ruler_t;
class Vessel_t;

// What an update handler sets for a command's menu items, tool-bar buttons and status panes.
struct CmdUi_t {
    std::uint32_t id = 0;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> text;  // set: the item's (or pane's) new text
};

// The waypoint tool: a left click inside the map's region opens the new-waypoint dialog there.
class WaypointTool_t : public map::AbstTool_t {
public:
    static constexpr int kCursor = 8712;
    explicit WaypointTool_t(MapWindow_t& window);
    void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) override;

private:
    MapWindow_t& window_;
};

class MapWindow_t : public map::Window_t,
                    public ColorSchemeListener_t,
                    public VesselUpdateListener_t,
                    public udb::StdObserver_t,
                    public udb::ImageListener_t {
public:
    // Tool commands, and the values of "CurrentTool".
    static constexpr std::uint32_t kCmdZoomTool = 9186;
    static constexpr std::uint32_t kCmdHandTool = 9198;
    static constexpr std::uint32_t kCmdPointerTool = 8707;
    static constexpr std::uint32_t kCmdWaypointTool = 8712;
    static constexpr std::uint32_t kCmdRulerTool = 8713;
    static constexpr std::uint32_t kCmdResetTool = 9202;
    enum class ToolNumber_t : std::int32_t { kNone = 0, kZoom = 1, kHand = 2, kPointer = 3, kWaypoint = 4, kRuler = 5 };
    // The accelerator table, the status panes, the product notice message.
    static constexpr std::uint32_t kAccelerators = 755;
    static constexpr std::uint32_t kPaneToolStatus = 9192;
    static constexpr std::uint32_t kPanePosition = 9193;
    static constexpr std::uint32_t kMsgShowProductNotice = 0x8000 + 23;  // WM_APP + 23
    // Marker colours (COLORREF: 0x00BBGGRR).
    static constexpr std::uint32_t kVesselColour = 0x0000FF;
    static constexpr std::uint32_t kPvtVesselColour = 0xFF0000;
    // The follow flags as one value: follow first, then auto zoom.
    struct FollowFlags_t {
        bool follow = true;
        bool autoZoom = true;
        bool operator==(const FollowFlags_t& o) const noexcept { return follow == o.follow && autoZoom == o.autoZoom; }
    };

    // One entry of the message map.
    struct MessageEntry_t {
        enum class Kind_t : std::uint8_t { kCommand, kCommandRange, kUpdate, kUpdateRange };
        Kind_t kind;
        std::uint32_t first, last;
        void (MapWindow_t::*command)() = nullptr;
        void (MapWindow_t::*commandRange)(std::uint32_t) = nullptr;
        void (MapWindow_t::*update)(CmdUi_t&) = nullptr;
    };

    // ===== the window (construction, tools, input, listeners)
    MapWindow_t();
    ~MapWindow_t() override;
    MapWindow_t(const MapWindow_t&) = delete;
    MapWindow_t& operator=(const MapWindow_t&) = delete;

    // Makes the window a visible child of the parent over its whole client area, with the
    // direction arrow. Throws win::Error_t when the window cannot be made.
    void Create(pal::gui::Window_t* parent, std::int32_t childId);
    // Sets the markers' sizes from "VesselSize".
    void ApplyVesselSize();
    // The colour-scheme monitor the window follows (the application's); set before Create.
    void SetColorMonitor(ColorSchemeMonitor_t* monitor);
    // The vessel updater that reports to this window (left when the window goes).
    void SetVesselUpdater(VesselUpdater_t* updater) noexcept { vesselUpdater_ = updater; }
    // The screen region the map covers (tools ignore points outside it).
    pal::gui::Region_t GetMapRegion() const;

    map::Zoomer_t* GetZoomTool() const noexcept { return zoomTool_.get(); }
    map::HandTool_t* GetHandTool() const noexcept { return handTool_.get(); }
    Pointer_t* GetPointerTool() const noexcept { return pointerTool_.get(); }
    WaypointTool_t* GetWaypointTool() const noexcept { return waypointTool_.get(); }
    Ruler_t* GetRulerTool() const noexcept { return rulerTool_.get(); }
    // The number of the current tool ("CurrentTool" values; kNone for none of the five).
    ToolNumber_t GetCurrentToolNumber() const noexcept;
    Vessel_t* GetVesselMarker() const noexcept { return vessel_.get(); }
    Vessel_t* GetPvtVesselMarker() const noexcept { return pvtVessel_.get(); }
    map::DirectionArrow_t* GetDirectionArrow() const noexcept { return directionArrow_.get(); }
    const glo::Optional_t<udb::WaypointId_t>& GetHeldWaypoint() const noexcept { return heldWaypoint_; }
    const glo::Optional_t<udb::RouteId_t>& GetHeldRoute() const noexcept { return heldRoute_; }
    void SetHeldWaypoint(const glo::Optional_t<udb::WaypointId_t>& key) { heldWaypoint_ = key; }
    void SetHeldRoute(const glo::Optional_t<udb::RouteId_t>& key) { heldRoute_ = key; }
    bool IsOverlayDirty() const noexcept { return overlayDirty_; }
    bool IsPopupResetPending() const noexcept { return popupReset_; }
    const glo::Optional_t<double>& GetLastHeading() const noexcept { return lastHeading_; }

    // Listeners.
    void OnColorSchemeChanged(Scheme_t scheme) override;
    void ImageListChanged() override;
    void TransactionComplete(const std::uint32_t& changeFlags) override;

    // ===== the message map
    static const std::vector<MessageEntry_t>& MessageMap();
    // Runs the command's handler; false when the map has none for it.
    bool RunCommand(std::uint32_t id);
    // Runs the command's update handler; false when the map has none for it.
    bool UpdateCommandUi(CmdUi_t& ui);
    // The text of a status pane (9192, 9193) as its update handler sets it.
    std::string GetPaneText(std::uint32_t paneId);

    // Tool commands and their updates.
    void OnZoomTool();
    void OnHandTool();
    void OnPointerTool();
    void OnWaypointTool();
    void OnRulerTool();
    void OnResetTool();
    void OnUpdateZoomTool(CmdUi_t& ui);
    void OnUpdateHandTool(CmdUi_t& ui);
    void OnUpdatePointerTool(CmdUi_t& ui);
    void OnUpdateWaypointTool(CmdUi_t& ui);
    void OnUpdateRulerTool(CmdUi_t& ui);

    // ===== map display hooks
    void SetCenter(const geo::Position_t& centre) override;
    bool DrawsDetailedMaps() const override;
    void Redraw() override;
    void MarkForRedraw() { overlayDirty_ = true; }
    // The grid of the position settings.
    const geo::Grid_t& GetGrid() const;
    unsigned GetPopupHoldRadius(const map::NrstFeature_t& feature) const override;
    bool WantsHoverPopups() const override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomToMostDetailed() override;
    void ZoomToFullExtent() override;
    void Draw(pal::gui::Dc_t& target) override;
    void Print(pal::gui::Dc_t& printer) override;
    bool PopupsNeedErase() const override { return popupReset_; }
    bool OverlaysChanged() const override;
    void OnOverlaysComposed() override { overlayDirty_ = false; }
    bool IsQuickDrawing() const override;
    // The current tool's status text into pane 9192, and the position under the cursor into
    // pane 9193 (the idle pass).
    void ShowToolStatusText() override;
    void OnHorzThumbTrack(std::int32_t distance) override;
    void OnVertThumbTrack(std::int32_t distance) override;
    void DrawFocusFrame(pal::gui::Dc_t&) override {}
    // The text shown in the position pane after a scroll by the scroll bars (empty: none).
    const std::string& GetScrollText() const noexcept { return scrollText_; }
    // Zoom commands (9183, 9184, 9187, 9188) and their updates; status panes.
    void OnZoomInCmd() { ZoomIn(); }
    void OnZoomOutCmd() { ZoomOut(); }
    void OnZoomToMostDetailedCmd() { ZoomToMostDetailed(); }
    void OnZoomToLeastDetailedCmd() { ZoomToFullExtent(); }
    void OnUpdateZoomIn(CmdUi_t& ui);
    void OnUpdateZoomOut(CmdUi_t& ui);
    void OnUpdateZoomToMostDetailed(CmdUi_t& ui);
    void OnUpdateZoomToLeastDetailed(CmdUi_t& ui);
    void OnUpdateToolPane(CmdUi_t& ui);
    void OnUpdatePositionPane(CmdUi_t& ui);
    // The position pane's text for a client point: the position, and the elevation when known.
    std::string PositionPaneText(pal::gui::Point_t point);
    // Called after each paint of the window (the map view: first map drawn, view changes).
    std::function<void()> afterPaint;
    // Where a status text goes (the main frame's status bar; tests).
    std::function<void(std::uint32_t pane, const std::string& text)> setPaneText;
    // The message box of a print failure (string id); tests replace it.
    std::function<void(std::uint32_t stringId)> showPrintError;

    // ===== following the vessel, auto zoom, orientation
    FollowFlags_t GetFollowFlags() const noexcept { return {follow_, autoZoom_}; }
    void SetFollowFlags(const FollowFlags_t& flags) noexcept { follow_ = flags.follow; autoZoom_ = flags.autoZoom; }
    bool IsAutoZoomActive() const;
    void CenterKeepingFollow(const geo::Position_t& centre);
    void CenterOnVessel();
    // 0 north up, anything else track up.
    void ApplyOrientation(int orientation);
    bool IsTrackUp() const;
    // Zooms in to a level counted from the least detailed one (nothing when already there).
    void ZoomInToLevel(unsigned levelFromLeastDetailed);
    void UpdateVessel(const glo::Optional_t<geo::Position_t>& position, const glo::Optional_t<double>& heading) override;
    void UpdatePvtVessel(const glo::Optional_t<geo::Position_t>& position, const glo::Optional_t<double>& heading) override;
    void RemoveVessel() override;
    void RemovePvtVessel() override;
    void OnCenterOnVessel();
    void OnFollowVessel();
    void OnAutoZoom();
    void OnFollowWithAutoZoom();
    void OnToggleOrientation();
    void OnUpdateFollowVessel(CmdUi_t& ui);
    void OnUpdateAutoZoom(CmdUi_t& ui);
    void OnUpdateOrientationMenu(CmdUi_t& ui);
    void OnUpdateOrientationButton(CmdUi_t& ui);
    // The keep-in-view box and anchor of a client rectangle (north up or track up).
    static std::pair<pal::gui::Rect_t, pal::gui::Point_t> KeepInViewBox(const pal::gui::Rect_t& client, bool trackUp);

    // ===== product selection
    // The product change of the map display, then map matching starts afresh; the notice is
    // posted (WM_APP+23) when it is due.
    void OnProductChanged(const tdb::Product_t& product, const std::string& text1, const std::string& text2) override;
    // Whether the selected product's notice must be shown (throws tdb::NoProductSelected_t).
    bool HasProductNotice() const override;
    // WM_APP+23: the product notice of the selected product.
    std::int64_t OnShowProductRestrictions();
    // A medium of the product's maps went away while drawing: the built-in base map instead,
    // with the message that says so (9069), then the owner hears of it.
    void UseBaseMap() override;
    // Shows the notice dialog (the program's restrictions dialog); tests replace it.
    std::function<void(const tdb::Product_t& product)> showProductNotice;
    // Told after the window fell back to the base map (showing it when the built-in product is
    // there), with the message: the owner of the product list follows.
    std::function<void(const std::string& message)> selectBaseMap;

    // ===== user-data overlays
    void DrawOverlaysUnderLabels(pal::gui::Dc_t& target) override;
    void DrawOverlaysOverLabels(pal::gui::Dc_t& target) override;
    void DrawWindowOverlays(pal::gui::Dc_t& target) override;

    // ===== waypoints from the map
    void StoreHomeWaypoint(const geo::Position_t& position);
    void OnSetHomeHere();
    void OnNewWaypoint();
    udb::WaypointId_t CreateWaypointAtPoint(pal::gui::Point_t point, bool routePoint);
    udb::WaypointId_t CreateWaypointAtPosition(const geo::Position_t& position, bool routePoint);
    udb::WaypointId_t CreateWaypointFromFeature(const map::NrstFeature_t& feature, const geo::Position_t& position,
                                                bool routePoint);
    udb::WaypointId_t WaypointForRoutePoint(pal::gui::Point_t point);
    // The new-waypoint dialog at a screen point, modal (the waypoint tool); may throw
    // glo::OutOfRange_t for a point without a map position.
    void RunNewWaypointDialogAt(pal::gui::Point_t point);

    // ===== selection editing and the clipboard
    void OnDeleteSelection();
    void OnRemoveWaypointsFromRoute();
    void OnCopyRoute();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnZoomToSelection();
    // Shows the box whole: a box of one point is centred at the present scale.
    void ZoomToBox(const geo::Box_t& box);
    void OnSelectionProperties();
    void OnUpdateDeleteSelection(CmdUi_t& ui);
    void OnUpdateRemoveWaypointsFromRoute(CmdUi_t& ui);
    void OnUpdateCopyRoute(CmdUi_t& ui);
    void OnUpdateEditCutCopy(CmdUi_t& ui);
    void OnUpdateEditPaste(CmdUi_t& ui);
    void OnUpdateZoomToSelection(CmdUi_t& ui);
    void OnUpdateSelectionProperties(CmdUi_t& ui);
    // The text of command 9201 (empty: the removal does not apply).
    std::optional<std::string> RemoveFromRouteText(bool menuBarItem) const;

    // ===== routes and guidance
    void OnNewRoute();
    void OnNewRouteAlt();
    void OnUpdateNewRouteAlt(CmdUi_t& ui);
    void GoToPoint(pal::gui::Point_t point);
    void ReverseHeldRoute(pal::gui::Point_t point);
    void RecalculateHeldRoute(pal::gui::Point_t point);
    void SetPositionHere(pal::gui::Point_t point);

    // ===== find, favourites, point information
    void OnFind();
    void OnFindPage(std::uint32_t id);
    void OnFindNearCurrentPosition();
    void OnGoToNearCurrentPosition();
    void OnGoToRecent();
    void OnFindRecent();
    void OnAddFavorite();
    void OnCelestialInfo();
    void OnUpdateFind(CmdUi_t& ui);
    void OnUpdateFindPage(CmdUi_t& ui);
    void OnUpdateFindNearCurrentPosition(CmdUi_t& ui);
    void OnUpdateGoToNearCurrentPosition(CmdUi_t& ui);
    void OnUpdateGoToRecent(CmdUi_t& ui);
    bool FindNear(const geo::Position_t& reference, bool followMatched, const std::string& okText);
    bool FindNearFavorite(const geo::Position_t& reference, bool followMatched, const std::string& okText,
                          const fnd::Favorite_t& favorite);
    bool FindNearPoint(pal::gui::Point_t point);
    void GoToFindResult(const fnd::FindResult_t& result);
    void ShowTideAt(pal::gui::Point_t point);
    void ShowCelestialAt(pal::gui::Point_t point);

    // ===== objects at a map point
    std::vector<map::NrstFeature_t> FindFeaturesAt(pal::gui::Point_t point, bool quietCheck) override;
    bool SelectFeatureAt(pal::gui::Point_t point) override;
    udb::WaypointIdSet_t WaypointsAtPoint(pal::gui::Point_t point) const;
    // Per database: the user's, then the active route's.
    std::pair<udb::WaypointIdSet_t, udb::WaypointIdSet_t> WaypointsAtPointBothDatabases(pal::gui::Point_t point) const;
    std::pair<udb::RouteIdSet_t, udb::RouteIdSet_t> RoutesAtPoint(pal::gui::Point_t point) const;
    std::pair<udb::TrackIdSet_t, udb::TrackIdSet_t> TracksAtPoint(pal::gui::Point_t point) const;

    // ===== the context menu
    void FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t point) override;
    bool OnContextCommand(std::uint32_t flags, pal::gui::Point_t point, std::uint32_t id) override;
    std::optional<std::string> GetPropertiesMenuText() override;
    std::optional<std::string> GetFeatureMenuText() override;
    void OnUpdateContextItem(CmdUi_t& ui);

    // What the ruler snaps a click to: the hover popup's text and anchor when one is shown, else
    // the first feature under the point (its labels joined by string 4441, its position or the
    // point), else an empty name and the point.
    std::pair<std::string, pal::gui::Point_t> NameAtPoint(pal::gui::Point_t point);

protected:
    // WM_CREATE: the registrations.
    void OnCreate() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnUpdateCommand(std::int32_t id, pal::gui::CommandState_t& state) override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    bool OnKeyDown(const pal::gui::KeyInput_t& key) override;
    bool OnMouse(const pal::gui::MouseInput_t& input) override;
    void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point);
    void ToolPreDraw(pal::gui::Dc_t& target) override;
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;

private:
    // Registers with the monitor, the database and the symbol images (once).
    void Register();
    void Unregister() noexcept;
    // Runs a base zoom step keeping the vessel's screen place while following (the zoom hooks).
    template <class Step>
    void ZoomKeepingVessel(Step step, bool centreOnVessel);
    // The vessel's screen point now.
    pal::gui::Point_t VesselScreenPoint() const;
    // Whether a pixel lies on the map's screen.
    bool OnScreen(const pal::gui::Point_t& p) const;
    void SetVesselHeadingKnown(Vessel_t& marker, bool known);
    void CenterPlain(const geo::Position_t& centre);
    void DrawTracksAndRoutes(pal::gui::Dc_t& target, const geo::Box_t& box);
    // The working copy of the track dialog's track, its first run of selected points highlighted.
    void DrawOpenTrack(pal::gui::Dc_t& target, const OpenTrackView_t& open, const geo::Box_t& box);
    void DrawWaypoints(pal::gui::Dc_t& target, const geo::Box_t& box);
    void DrawAvoidances(pal::gui::Dc_t& target);

    // members, in this order
    std::unique_ptr<map::Zoomer_t> zoomTool_;
    std::unique_ptr<map::HandTool_t> handTool_;
    std::unique_ptr<Pointer_t> pointerTool_;
    std::unique_ptr<WaypointTool_t> waypointTool_;
    std::unique_ptr<Ruler_t> rulerTool_;
    glo::Optional_t<udb::WaypointId_t> heldWaypoint_;
    glo::Optional_t<udb::RouteId_t> heldRoute_;
    std::unique_ptr<Vessel_t> vessel_;
    std::unique_ptr<Vessel_t> pvtVessel_;
    bool popupReset_ = false;
    bool overlayDirty_ = false;
    pal::gui::AcceleratorTable_t accelerators_;
    bool follow_ = true;
    bool autoZoom_ = true;
    glo::Optional_t<double> lastHeading_;
    std::unique_ptr<map::DirectionArrow_t> directionArrow_;
    // own additions
    bool registered_ = false;
    udb::Database_t* observedDatabase_ = nullptr;
    ColorSchemeMonitor_t* colorMonitor_ = nullptr;
    std::string scrollText_;
    VesselUpdater_t* vesselUpdater_ = nullptr;
    // Expires with the window: a queued dialog of a window gone does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace app

#endif
