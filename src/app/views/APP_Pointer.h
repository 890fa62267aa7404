#ifndef APP_POINTER_H
#define APP_POINTER_H
// APP_Pointer.h - the main map window's default tool. A click, a Shift-click or a dragged box
// selects waypoints, routes and tracks; a double click opens the item's properties; dragging a
// selected user waypoint moves it; dragging from the selected route extends it at either end,
// inserts a via point into a leg or moves a via point. Rubber bands in inverted mode follow the
// cursor while a move or edit is under way. The legs an edit touches are calculated again (along
// roads when the route preferences say so).

#include "gdi/GDI_RubberBand.h"
#include "geo/GEO_Position.h"
#include "map/gui/MAP_Tool.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Observer.h"
#include "udb/UDB_Route.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {
class Database_t;
class Waypoint_t;
} // namespace udb

namespace app {

class MapWindow_t;

// How route edits recalculate the legs around a via point (at index) of a route of the database;
// each returns the via point's index afterwards. Route calculation sets alongRoads (the map
// window's entry points); while it is unset (tools and tests without it), the generated points
// next to the via point go and straight legs join it to the via points before and after it.
struct RouteLegs_t {
    static std::function<std::size_t(udb::Route_t& route, std::size_t index, udb::Database_t& database)> alongRoads;
    static std::size_t Recalculate(udb::Route_t& route, std::size_t index, udb::Database_t& database);
    static std::size_t Straighten(udb::Route_t& route, std::size_t index, const udb::Database_t& database);
};

// The document's waypoint update: the record is replaced, every route of the user database that
// contains the waypoint and has more than one point gets the legs around each occurrence
// recalculated and is stored, and the transaction ends (one undo step).
void UpdateWaypointAndRoutes(const udb::WaypointId_t& key, const udb::Waypoint_t& record);

// The properties dialogs the pointer's double click opens (the user-data views' dialogs; not
// built yet: while a hook is empty the double click opens nothing).
struct PointerDialogs_t {
    std::function<void(const udb::WaypointId_t&)> waypoint;         // a user waypoint (type 0)
    std::function<void(const udb::WaypointId_t&)> nonUserWaypoint;  // any other waypoint
    std::function<void(const udb::RouteId_t&)> route;
    std::function<void(const udb::TrackId_t&, udb::Database_t&, const geo::Position_t&)> track;
};

class Pointer_t : public map::AbstTool_t, public udb::StdObserver_t {
public:
    enum State_t : int {
        kIdle = 0,
        kMoveWaypoint = 4,
        kExtendFront = 5,
        kExtendBack = 6,
        kInsertVia = 7,
        kMoveVia = 8,
    };
    static constexpr int kCursor = 8707;
    static constexpr int kMoveCursor = 8715;
    static constexpr int kEditCursor = 8716;

    explicit Pointer_t(MapWindow_t& window);
    ~Pointer_t() override;

    // map::Tool_t
    void Activate() override;
    void Deactivate() override;
    void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnLButtonDblClk(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseEnter(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseLeave() override;
    int GetCursor() const override;
    void PreDraw() override;
    void RedrawFeedback(pal::gui::Point_t point) override;
    // The map window's reset command (Escape): ends a move or edit under way.
    void OnToolCommand() override { Reset(); }

    // Ends a move or edit (state 0) and empties the status text (the window's command 9202).
    void Reset();
    int GetState() const noexcept { return state_; }
    std::string GetStatusText() const { return statusText_; }
    // A box or a rubber band is on the window.
    bool HasFeedback() const override { return box_ != nullptr || band1_ != nullptr || band2_ != nullptr; }
    // Whether a drop at the point would change the edited route (the context menu's drop item).
    bool CanDropAtCursor(pal::gui::Point_t point);

    PointerDialogs_t dialogs;

    const udb::WaypointId_t& GetCurrentWaypoint() const noexcept { return currentWaypoint_; }
    const udb::RouteId_t& GetEditedRoute() const noexcept { return editedRoute_; }

    // udb::Observer_t (the user database while a route edit is under way)
    void RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey) override;
    void RoutesCleared() override;
    void RouteErased(const udb::RouteId_t& key) override;
    void RouteUpdated(const udb::RouteId_t& key, const udb::Route_t& route) override;

private:
    void SetState(int state);
    void RestoreFeedback();
    void UpdateDrag(pal::gui::Point_t point);
    void DeleteBands();
    void CreateBands(pal::gui::Point_t first, pal::gui::Point_t second);
    void ShowLegBands();
    void ShowNeighbourBands();
    void Observe(bool on);

    void EndBox(std::uint32_t flags, pal::gui::Point_t point);
    void SelectAt(std::uint32_t flags, pal::gui::Point_t point);
    void SelectInBox(std::uint32_t flags, const pal::gui::Rect_t& rect);
    void ClickWaypoints(std::uint32_t flags, pal::gui::Point_t point, const std::vector<udb::WaypointId_t>& hits);
    void ClickRoutes(std::uint32_t flags, pal::gui::Point_t point, const std::vector<udb::RouteId_t>& hits);
    void ClickTrack(std::uint32_t flags, const udb::TrackId_t& track);

    void EndWaypointMove(std::uint32_t flags, pal::gui::Point_t point);
    void EndExtendRoute(std::uint32_t flags, pal::gui::Point_t point);
    void EndInsertVia(std::uint32_t flags, pal::gui::Point_t point);
    void EndMoveVia(std::uint32_t flags, pal::gui::Point_t point);
    bool DropChanges(const udb::WaypointId_t& drop);
    pal::gui::Point_t ScreenPointOf(const udb::WaypointId_t& key) const;
    void SelectOnly(const udb::WaypointId_t& key);

    MapWindow_t* window_;
    std::unique_ptr<gdi::Marquee_t> box_;
    int state_ = kIdle;
    std::string statusText_;
    std::unique_ptr<gdi::XorLine_t> band1_, band2_;
    udb::WaypointId_t currentWaypoint_;
    geo::Position_t anchor_;
    pal::gui::Point_t pressPoint_{};
    udb::RouteId_t editedRoute_;
    udb::Route_t routeCopy_;
    std::size_t viaIndex_ = 0;  // the via position: an index into the route copy's points
    bool observing_ = false;
};

} // namespace app

#endif
