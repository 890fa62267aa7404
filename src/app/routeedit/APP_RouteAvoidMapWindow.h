#ifndef APP_ROUTEAVOIDMAPWINDOW_H
#define APP_ROUTEAVOIDMAPWINDOW_H
// APP_RouteAvoidMapWindow.h - the map of the avoidances dialog: the product chosen in the dialog
// with the avoidances of the dialog's database over it (roads of the shown product as red
// hatched bands, the selected road as a route with its two ends labelled, areas hatched, the
// selected area tinted), and its three tools: the pointer (a click or a box selects the road or
// area under it; roads win), the road-link picker and the area tool (a dragged box becomes an
// area). Rubber bands are overlay state the window paints. User-interface thread only.

#include "app/routeedit/APP_RouteAvoidDatabase.h"
#include "gdi/GDI_RubberBand.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace app {

class RouteAvoider_t;
class RouteAvoidancesMapWindow_t;

using RoadProducts_t = std::map<udb::RouteId_t, std::uint32_t>;

// Whether the screen segment from a to b meets the rectangle (edges included).
bool SegmentMeetsRect(pal::gui::Point_t a, pal::gui::Point_t b, const pal::gui::Rect_t& rect);
// The rectangle a dragged box stands for: its part inside the map region (an empty box whose
// corner lies in the region stays as it is); all zero when nothing is left.
pal::gui::Rect_t BoxInRegion(const pal::gui::Rect_t& box, const pal::gui::Region_t& region);

// A tool that drags a box over the map (white marquee, 2 pixels, kept inside the window); the box
// released goes to FinishBox as its part inside the map region, unless nothing of it is left.
class RouteAvoidanceBoxTool_t : public map::AbstTool_t {
public:
    RouteAvoidanceBoxTool_t(int cursor, RouteAvoidancesMapWindow_t& window) : map::AbstTool_t(cursor), window_(window) {}
    ~RouteAvoidanceBoxTool_t() override;

    void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseEnter(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) override;
    void RedrawFeedback(pal::gui::Point_t point) override;
    bool HasFeedback() const override { return box_ != nullptr; }
    void Cancel() { box_.reset(); }

protected:
    // The box released (never all zero) and the release point.
    virtual void FinishBox(const pal::gui::Rect_t& rect, pal::gui::Point_t point) = 0;
    RouteAvoidancesMapWindow_t& window_;

private:
    void Follow(pal::gui::Point_t point);
    std::unique_ptr<gdi::Marquee_t> box_;
};

class RouteAvoidancesPointer_t : public RouteAvoidanceBoxTool_t {
public:
    static constexpr int kCursor = 8707;
    RouteAvoidancesPointer_t(RouteAvoidancesMapWindow_t& window, RouteAvoidancesDatabase_t& database,
                             const RoadProducts_t& products, RouteAvoidancesSelection_t& selection);

    // Selects what lies in the pixel rectangle: the first road (in key order) of the shown
    // product with a segment in it, else the first area (in name order) meeting it, else nothing.
    void SelectInRect(const pal::gui::Rect_t& rect);

protected:
    // More than 10 pixels either way selects in the box, else at the release point.
    void FinishBox(const pal::gui::Rect_t& rect, pal::gui::Point_t point) override;

private:
    RouteAvoidancesDatabase_t& database_;
    const RoadProducts_t& products_;
    RouteAvoidancesSelection_t& selection_;
};

class RouteAreaAvoidancesTool_t : public RouteAvoidanceBoxTool_t {
public:
    static constexpr int kCursor = 9359;
    RouteAreaAvoidancesTool_t(RouteAvoidancesMapWindow_t& window, RouteAvoidancesDatabase_t& database,
                              RouteAvoidancesSelection_t& selection);

    // A new area of the pixel rectangle, named after the map area there, selected.
    void CreateArea(const pal::gui::Rect_t& rect);

protected:
    // A box of more than 10 pixels each way becomes an area.
    void FinishBox(const pal::gui::Rect_t& rect, pal::gui::Point_t point) override;

private:
    RouteAvoidancesDatabase_t& database_;
    RouteAvoidancesSelection_t& selection_;
};

class RouteAvoidancesMapWindow_t : public map::Window_t,
                                   public RouteAvoidancesDatabaseListener_t,
                                   public RouteAvoidancesSelectionListener_t {
public:
    enum : std::uint32_t { kCmdPointer = 8707, kCmdPicker = 9334, kCmdArea = 9359 };

    RouteAvoidancesMapWindow_t(RouteAvoidancesDatabase_t& database, const RoadProducts_t& products,
                               RouteAvoidancesSelection_t& selection);
    ~RouteAvoidancesMapWindow_t() override;

    // Creates the window below the parent and joins the database and the selection.
    void Create(pal::gui::Window_t* parent);

    RouteAvoidancesPointer_t& Pointer() noexcept { return *pointer_; }
    RouteAvoider_t& Picker() noexcept { return *picker_; }
    RouteAreaAvoidancesTool_t& AreaTool() noexcept { return *areaTool_; }
    void UsePointer() { SetTool(pointer_.get()); }
    void UseAreaTool() { SetTool(areaTool_.get()); }
    void UsePicker();
    // Escape: a picker or area-tool action is cancelled and the pointer is current again (true),
    // or nothing was under way (false).
    bool CancelToolAction();
    bool IsAreaToolCurrent() const { return GetTool() == areaTool_.get(); }
    bool IsPickerCurrent(int mode) const;
    void StartRoadPicking();
    void PickNewStart();
    void PickNewEnd();
    // The product shown (0 without one).
    std::uint32_t ShownProduct() const { return HasProduct() ? GetProduct().GetCode() : 0; }

    std::optional<std::string> ProposeAreaName(const geo::Box_t& box) const;
    std::optional<std::string> ProposeRoadName(const geo::Position_t& position) const;
    // The map the picker's calculations use (the shown product's base map).
    const mpl::Map_t& RouteMap() const { return GetBaseMap(); }

    // map::Window_t hooks
    void ChangeProduct(const tdb::Product_t& product, const std::string& text1, const std::string& text2) override;
    // The product's map media went missing while drawing: the built-in base map instead, with the
    // message that says so (9069).
    void UseBaseMap() override;
    bool DrawsDetailedMaps() const override;
    void Redraw() override;
    void DrawOverlaysUnderLabels(pal::gui::Dc_t& target) override;
    void DrawWindowOverlays(pal::gui::Dc_t& target) override;
    pal::gui::Region_t GetMapRegion() const;

    // Listeners
    void RouteUpdated(const udb::RouteId_t& key, const udb::Route_t& route) override;
    void AreaInserted(const std::string& name, const geo::Box_t& box) override;
    void TransactionComplete(const std::uint32_t& flags) override;
    void AreasChanged() override;
    void SelectionCleared() override;
    void AreaSelected(const std::string& name, int source) override;
    void RoadSelected(const udb::RouteId_t& key, int source) override;

    // A change of the selection or of the tools: set by the dialog (tool bar state).
    std::function<void()> toolsChanged;

private:
    void DrawRoads(pal::gui::Dc_t& target, const geo::Box_t& visible);
    void DrawAreas(pal::gui::Dc_t& target, const geo::Box_t& visible);
    void DrawLabel(pal::gui::Dc_t& target, const geo::Position_t& at, const std::string& text);
    pal::gui::Region_t AreaRegion(const geo::Box_t& box) const;

    RouteAvoidancesDatabase_t& database_;
    const RoadProducts_t& products_;
    RouteAvoidancesSelection_t& selection_;
    std::unique_ptr<RouteAvoidancesPointer_t> pointer_;
    std::unique_ptr<RouteAvoider_t> picker_;
    std::unique_ptr<RouteAreaAvoidancesTool_t> areaTool_;
    bool joined_ = false;
};

} // namespace app

#endif
