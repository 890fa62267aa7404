#ifndef APP_ROUTEAVOIDER_H
#define APP_ROUTEAVOIDER_H
// APP_RouteAvoider.h - the road-link picker of the avoidances map: the user clicks where a
// stretch of road begins and where it ends, route calculation (with the engine's defaults, no
// avoidances) finds the road between, and the calculated route, a route of the avoidance
// database named after its end roads, is the road avoidance. Mode 1 and 2 give the selected road
// a new start or a new end. While it waits for the second click a rubber band runs from the
// first to the cursor.
//
// The calculation runs behind the route progress dialog while the mouse handler waits; the
// picker keeps no pointer into the database across it (keys only).

#include "app/routeedit/APP_RouteAvoidDatabase.h"
#include "gdi/GDI_RubberBand.h"
#include "map/gui/MAP_Tool.h"

#include <functional>
#include <memory>
#include <optional>

namespace app {

class RouteAvoidancesMapWindow_t;

class RouteAvoider_t : public map::AbstTool_t, public RouteAvoidancesDatabaseListener_t {
public:
    static constexpr int kCursors[3] = {9334, 9335, 9336};

    RouteAvoider_t(RouteAvoidancesMapWindow_t& window, RouteAvoidancesDatabase_t& database,
                   RouteAvoidancesSelection_t& selection);
    ~RouteAvoider_t() override;

    void Activate() override;
    void Deactivate() override;
    void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseEnter(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseLeave() override;
    int GetCursor() const override;
    void PreDraw() override { band_.reset(); }
    void RedrawFeedback(pal::gui::Point_t point) override;
    bool HasFeedback() const override { return band_ != nullptr; }

    // The first click of a new road (state 0), or the click that ends it (state 1).
    virtual void ContinueAt(std::uint32_t flags, pal::gui::Point_t point);
    virtual void StartAt(std::uint32_t flags, pal::gui::Point_t point);

    // 0 idle, 1 waiting for the next click.
    void SetState(int state);
    int GetState() const noexcept { return state_; }
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const noexcept { return mode_; }
    void BeginNewStart();
    void BeginNewEnd();
    // Right click, Escape: a road after its first click goes; an existing one stays as it was.
    void Cancel();
    const udb::RouteId_t& GetRoadKey() const noexcept { return roadKey_; }

    // The message shown when no road was found or the calculation was cancelled (tests answer it).
    std::function<void()> showNoRoad;

    void RouteKeyChanged(const udb::RouteId_t& oldKey, const udb::RouteId_t& newKey) override;

private:
    std::optional<udb::WaypointId_t> WaypointAt(const geo::Position_t& position);
    void EnsureBand();
    void StartBand(const geo::Position_t& position);
    void MoveBand(pal::gui::Point_t point);
    void BeginChangeOfEnd(int mode, bool first);
    void Finish(udb::Route_t& copy);
    void Abort(const std::vector<udb::WaypointId_t>& made);

    RouteAvoidancesMapWindow_t& window_;
    RouteAvoidancesDatabase_t& database_;
    RouteAvoidancesSelection_t& selection_;
    udb::RouteId_t roadKey_;
    int state_ = 0;
    int mode_ = 0;
    std::unique_ptr<gdi::XorLine_t> band_;
    geo::Position_t anchor_;
};

} // namespace app

#endif
