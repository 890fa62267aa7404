// APP_RouteAvoidMapWindow.cpp - the avoidances dialog's map, its drawing, the pointer and the
// area tool.

#include "APP_RouteAvoidMapWindow.h"

#include "APP_RouteAvoider.h"
#include "APP_RouteEditText.h"
#include "app/route/APP_AvoidanceOverlay.h"
#include "app/shell/APP_Registry.h"
#include "geo/GEO_Polyline.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Categories.h"
#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_Nearest.h"
#include "map/MAP_Projector.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/gui/UDB_DrawRoute.h"

#include <algorithm>

namespace app {

namespace {

// Draws the avoidance map and turns mouse drags over it into selections and new areas. The box
// tools share one drag: the press makes a marquee, moves stretch it, and the release hands its
// part inside the map region to FinishBox, where the pointer selects and the area tool inserts.
// The window owns the tools, shares the database, the product table and the selection with them,
// and repaints when its listener calls report a change. It starts listening in Create, so that
// must run before changes made elsewhere can show. Roads and areas are painted under the map's
// labels, and the selected road's end labels in the later window pass.
constexpr pal::gui::Color_t kAvoidRed = pal::gui::Rgb(255, 0, 0);
constexpr std::uint32_t kAvoidMapBaseMapText = 9069;

// Cohen-Sutherland outcodes against an inclusive rectangle.
unsigned AvoidOutcode(pal::gui::Point_t p, const pal::gui::Rect_t& r)
{
    unsigned code = 0;
    if (p.x < r.left) code |= 1;
    if (p.x > r.right) code |= 2;
    if (p.y < r.top) code |= 4;
    if (p.y > r.bottom) code |= 8;
    return code;
}

pal::gui::Point_t AvoidScreen(const map::Projector_t& projector, const geo::Position_t& position)
{
    const map::IntPoint_t s = projector.PositionToScreen(position);
    return {s.x, s.y};
}

// Positions count 2^32 units to the full circle, so one unit is about 0.0093 m and 100000 units
// are about 931 m.
constexpr double kMetresPerSemicircle = 40007863.0 / 4294967296.0;

// The level the nearest-feature searches look at: the finest of the maps opened.
std::uint8_t AvoidSearchLevel(const std::vector<map::OpenedMap_t>& maps)
{
    int bits = 0;
    for (const map::OpenedMap_t& opened : maps) bits = std::max(bits, static_cast<int>(opened.map.FinestLevelBits()));
    return static_cast<std::uint8_t>(bits);
}

} // namespace

// Clips the segment edge by edge until both ends are inside or both lie beyond the same edge. For
// (0,5)-(20,5) against left 10, top 0, right 15, bottom 10 the codes are 1 and 2. The first pass
// moves a to x = 10, the second moves b to x = 15, and the third finds both codes 0 and returns
// true.
bool SegmentMeetsRect(pal::gui::Point_t a, pal::gui::Point_t b, const pal::gui::Rect_t& rect)
{
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    // Each pass settles one edge for one end. The limit guarantees an end to the loop even if
    // rounding keeps an end outside.
    for (int guard = 0; guard < 8; ++guard) {
        // The codes are taken from coordinates cut to whole pixels, while the clipping itself goes
        // on in doubles so that errors do not build up.
        const unsigned c0 = AvoidOutcode({static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0)}, rect);
        const unsigned c1 = AvoidOutcode({static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1)}, rect);
        if ((c0 | c1) == 0) return true;
        if ((c0 & c1) != 0) return false;
        const unsigned out = c0 != 0 ? c0 : c1;
        double x = 0, y = 0;
        // The divisions here cannot be by zero: the chosen end has this edge's bit and the other
        // end lacks it, or the test above would have returned, so the two coordinates differ.
        if (out & 8) {
            x = x0 + (x1 - x0) * (rect.bottom - y0) / (y1 - y0), y = rect.bottom;
        } else if (out & 4) {
            x = x0 + (x1 - x0) * (rect.top - y0) / (y1 - y0), y = rect.top;
        } else if (out & 2) {
            y = y0 + (y1 - y0) * (rect.right - x0) / (x1 - x0), x = rect.right;
        } else {
            y = y0 + (y1 - y0) * (rect.left - x0) / (x1 - x0), x = rect.left;
        }
        // When both ends are outside, out is c0 and a is moved first. When a is inside, c0 is 0
        // and out is not, so b is moved.
        if (out == c0)
            x0 = x, y0 = y;
        else
            x1 = x, y1 = y;
    }
    return false;
}

pal::gui::Rect_t BoxInRegion(const pal::gui::Rect_t& box, const pal::gui::Region_t& region)
{
    // A box without width or height gives an empty region, and the intersection below would lose a
    // plain click. It is kept here if its corner lies in the region.
    if ((box.Width() == 0 || box.Height() == 0) && region.Contains({box.left, box.top})) return box;
    pal::gui::Region_t meet;
    meet.Combine(region, pal::gui::Region_t(box), pal::gui::RegionOp_t::kAnd);
    // The result is the bounding box of what is left: a box from (-5,10) to (20,30) over a region
    // starting at (0,0) comes back as (0,10)-(20,30).
    return meet.IsEmpty() ? pal::gui::Rect_t{} : meet.GetBox();
}

// --- the box tools

RouteAvoidanceBoxTool_t::~RouteAvoidanceBoxTool_t() = default;

void RouteAvoidanceBoxTool_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive()) return;
    map::AbstTool_t::OnLButtonDown(flags, point);
    // The old marquee is destroyed before the new one is built; the assignment alone would
    // construct the new one while the old one still existed.
    box_.reset();
    box_ = std::make_unique<gdi::Marquee_t>(window_, gdi::ClampToClient(window_, point, 2),
                                            pal::gui::Brush_t::Solid(pal::gui::Rgb(255, 255, 255)), 2, true);
}

void RouteAvoidanceBoxTool_t::OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive()) return;
    map::AbstTool_t::OnLButtonUp(flags, point);
    // There is no box when the drag was cancelled between press and release, and then nothing is
    // finished.
    if (!box_) return;
    // The rectangle is read before the marquee goes, and the marquee goes before FinishBox, so
    // whatever FinishBox does, HasFeedback is already false.
    const pal::gui::Rect_t rect = BoxInRegion(box_->GetRect(), window_.GetMapRegion());
    box_.reset();
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return;
    window_.ClearPopupRequest();
    FinishBox(rect, point);
}

// Moves the free corner while the button is held. The point is clamped first, so a drag that
// leaves the window keeps its box at the border.
void RouteAvoidanceBoxTool_t::Follow(pal::gui::Point_t point)
{
    if (IsLeftDown() && box_) box_->MoveCorner(box_->ClampPoint(point));
}

void RouteAvoidanceBoxTool_t::OnMouseEnter(std::uint32_t, pal::gui::Point_t point)
{
    // Points outside the map matter to a drag under way, which goes on following them; without a
    // box they are ignored.
    if (!box_ && !window_.GetMapRegion().Contains(point)) return;
    Follow(point);
}

void RouteAvoidanceBoxTool_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point)
{
    map::AbstTool_t::OnMouseMove(flags, point);
    if (!box_ && !window_.GetMapRegion().Contains(point)) {
        OnMouseLeave();
        return;
    }
    Follow(point);
}

void RouteAvoidanceBoxTool_t::RedrawFeedback(pal::gui::Point_t point) { Follow(point); }

// --- the pointer

RouteAvoidancesPointer_t::RouteAvoidancesPointer_t(RouteAvoidancesMapWindow_t& window, RouteAvoidancesDatabase_t& database,
                                                   const RoadProducts_t& products, RouteAvoidancesSelection_t& selection)
    : RouteAvoidanceBoxTool_t(kCursor, window), database_(database), products_(products), selection_(selection)
{
}

void RouteAvoidancesPointer_t::FinishBox(const pal::gui::Rect_t& rect, pal::gui::Point_t point)
{
    // One long side is enough, so a flat drag of 40 by 3 pixels selects in its box. A drag of 10
    // by 10 still counts as a click and looks at the release point, not at the box.
    if (rect.Width() > 10 || rect.Height() > 10)
        SelectInRect(rect);
    else
        SelectInRect({point.x, point.y, point.x + 1, point.y + 1});
}

void RouteAvoidancesPointer_t::SelectInRect(const pal::gui::Rect_t& rect)
{
    // Clearing first means that a click on empty map deselects what was selected before.
    selection_.Clear();
    const std::uint32_t shown = window_.ShownProduct();
    const map::Projector_t& projector = window_.GetProjector();
    for (const auto& [key, route] : database_.GetRoutes()) {
        const auto product = products_.find(key);
        // A road with no entry in the product table, or one belonging to another product, is not
        // on show and so cannot be picked.
        if (product == products_.end() || product->second != shown) continue;
        for (const udb::RouteWaypoint_t& point : route.points) {
            const auto& line = point.leg.points;
            // Starting at 1 pairs each point with the one before it, so a leg with fewer than two
            // points has no segment and cannot be hit.
            for (std::size_t i = 1; i < line.size(); ++i)
                if (SegmentMeetsRect(AvoidScreen(projector, line[i - 1]), AvoidScreen(projector, line[i]), rect)) {
                    selection_.SelectRoad(key, 2);
                    return;
                }
        }
    }
    // Reached when no road was hit, as the road branch returns. The pixel rectangle becomes a
    // geographic box because areas are stored that way.
    const std::vector<std::string> areas =
        database_.AreasInBox(projector.RectToBox({rect.left, rect.top, rect.right, rect.bottom}));
    if (!areas.empty()) selection_.SelectArea(areas.front(), 2);
}

// --- the area tool

RouteAreaAvoidancesTool_t::RouteAreaAvoidancesTool_t(RouteAvoidancesMapWindow_t& window, RouteAvoidancesDatabase_t& database,
                                                     RouteAvoidancesSelection_t& selection)
    : RouteAvoidanceBoxTool_t(kCursor, window), database_(database), selection_(selection)
{
}

void RouteAreaAvoidancesTool_t::FinishBox(const pal::gui::Rect_t& rect, pal::gui::Point_t)
{
    // Both sides must exceed 10 pixels here, unlike the pointer's test: a drag of 40 by 8 creates
    // nothing.
    if (rect.Width() > 10 && rect.Height() > 10) CreateArea(rect);
}

void RouteAreaAvoidancesTool_t::CreateArea(const pal::gui::Rect_t& rect)
{
    const geo::Box_t box = window_.GetProjector().RectToBox({rect.left, rect.top, rect.right, rect.bottom});
    const std::string name = window_.ProposeAreaName(box).value_or(RouteEditText(kTextArea));
    // The name handed back by the insertion is the one to select by, as it need not be the name
    // proposed.
    const std::string stored = database_.InsertArea(name, box).name;
    database_.NotifyAreasChanged();
    selection_.SelectArea(stored, 2);
}

// --- the window

RouteAvoidancesMapWindow_t::RouteAvoidancesMapWindow_t(RouteAvoidancesDatabase_t& database, const RoadProducts_t& products,
                                                       RouteAvoidancesSelection_t& selection)
    : map::Window_t(false), database_(database), products_(products), selection_(selection)
{
    // The window owns the tools, while AddTool and SetTool receive plain pointers. The destructor
    // therefore has to take the current tool away before it deletes them.
    pointer_ = std::make_unique<RouteAvoidancesPointer_t>(*this, database_, products_, selection_);
    picker_ = std::make_unique<RouteAvoider_t>(*this, database_, selection_);
    areaTool_ = std::make_unique<RouteAreaAvoidancesTool_t>(*this, database_, selection_);
    AddTool(pointer_.get());
    AddTool(picker_.get());
    AddTool(areaTool_.get());
    SetTool(pointer_.get());
}

RouteAvoidancesMapWindow_t::~RouteAvoidancesMapWindow_t()
{
    try {
        // Done while the tools still exist, so that the current tool is not left pointing at a
        // deleted object. Exceptions stop here because a destructor must not throw.
        SetTool(nullptr);
        if (joined_) {
            selection_.RemoveListener(this);
            database_.RemoveListener(this);
        }
    } catch (...) {
    }
    // The picker may still be listening to the database, and its own destructor then signs it off,
    // so the database has to outlive this window.
    picker_.reset();
    pointer_.reset();
    areaTool_.reset();
}

void RouteAvoidancesMapWindow_t::Create(pal::gui::Window_t* parent)
{
    const pal::gui::Rect_t rect = parent ? parent->GetClientRect() : pal::gui::Rect_t{0, 0, 480, 360};
    if (!CreateMapWindow(parent, rect)) throw win::Error_t("RouteAvoidancesMapWindow", __LINE__);
    // The flag keeps a second Create from registering the listeners twice, and tells the
    // destructor whether there is anything to remove.
    if (!joined_) {
        database_.AddListener(this);
        selection_.AddListener(this);
        joined_ = true;
    }
}

// Defined here rather than in the header because turning the picker into the base tool pointer
// needs its complete type.
void RouteAvoidancesMapWindow_t::UsePicker() { SetTool(picker_.get()); }

// Cancel runs before the switch to the pointer, since deactivating the picker drops its mode and
// line but leaves its state and any one-point road in place.
bool RouteAvoidancesMapWindow_t::CancelToolAction()
{
    if (GetTool() == picker_.get()) {
        picker_->Cancel();
    } else if (GetTool() == areaTool_.get()) {
        areaTool_->Cancel();
    } else {
        return false;
    }
    UsePointer();
    if (toolsChanged) toolsChanged();
    return true;
}

bool RouteAvoidancesMapWindow_t::IsPickerCurrent(int mode) const
{
    return GetTool() == picker_.get() && picker_->GetMode() == mode;
}

// The tool is switched first: activating the picker can bring back the line of a road under way,
// which SetState(0) then removes again.
void RouteAvoidancesMapWindow_t::StartRoadPicking()
{
    UsePicker();
    picker_->SetMode(0);
    picker_->SetState(0);
}

void RouteAvoidancesMapWindow_t::PickNewStart()
{
    // The picker must be active before the change begins, because it ignores clicks while another
    // tool is current.
    UsePicker();
    picker_->BeginNewStart();
}

void RouteAvoidancesMapWindow_t::PickNewEnd()
{
    UsePicker();
    picker_->BeginNewEnd();
}

// Asks the drawn map at the box's centre first, then searches the opened maps around it. An area
// without a name is passed over in favour of the next one. The result is empty when neither way
// gives a name.
std::optional<std::string> RouteAvoidancesMapWindow_t::ProposeAreaName(const geo::Box_t& box) const
{
    if (!HasProduct()) return std::nullopt;
    if (HasWindow()) {
        const map::IntPoint_t s = GetProjector().PositionToScreen(box.Center());
        const map::NearbyResult_t nearby = const_cast<RouteAvoidancesMapWindow_t*>(this)->FindNearbyFeatures({s.x, s.y});
        for (const auto& area : nearby.areas)
            if (!area.name.empty()) return area.name;
    }
    const geo::PositionOffset_t size = box.Size();
    // Half the longer side: a box of 200000 by 80000 units gives a radius of 100000. The circle
    // reaches the longer side's ends but not the corners.
    const std::uint32_t radius = std::max(static_cast<std::uint32_t>(size.latitude), static_cast<std::uint32_t>(size.longitude)) / 2;
    std::vector<map::OpenedMap_t> maps = OpenMapsInBox(geo::Circle_t(box.Center(), radius), nullptr);
    map::Nearest_t nearest;
    for (map::OpenedMap_t& opened : maps)
        nearest.maps.push_back({std::make_shared<map::MplNearestMap_t>(opened.map), true, false, false});
    nearest.centre = box.Center();
    // The search takes metres, not position units. The lower limit matters for tiny boxes: 107
    // units come to 0.997 m, which the cast would cut to 0.
    nearest.radius = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(radius * kMetresPerSemicircle));
    nearest.level = AvoidSearchLevel(maps);
    std::vector<map::Nearest_t::NearestArea_t> hits;
    nearest.FindAreas(hits);
    for (const auto& hit : hits)
        if (!hit.name.empty()) return hit.name;
    return std::nullopt;
}

std::optional<std::string> RouteAvoidancesMapWindow_t::ProposeRoadName(const geo::Position_t& position) const
{
    if (!HasProduct()) return std::nullopt;
    // The maps drawn under the point name their roads (with their labels read).
    if (HasWindow()) {
        const map::IntPoint_t s = GetProjector().PositionToScreen(position);
        const map::NearbyResult_t nearby = const_cast<RouteAvoidancesMapWindow_t*>(this)->FindNearbyFeatures({s.x, s.y});
        for (const auto& line : nearby.lines) {
            // For each line the road name goes before the plain name, but a plain name on an
            // earlier line beats a road name on a later one.
            if (!line.roadName.empty()) return line.roadName;
            if (!line.name.empty()) return line.name;
        }
        // At a junction the main roads are named by the junction.
        if (nearby.junctionFound && !nearby.junction.names.empty()) return nearby.junction.names.front();
    }
    // This 50 is in position units, about half a metre, and picks the maps that cover the point;
    // the 50 below is the search distance in metres.
    std::vector<map::OpenedMap_t> maps = OpenMapsInBox(geo::Circle_t(position, 50), nullptr);
    map::Nearest_t nearest;
    for (map::OpenedMap_t& opened : maps)
        nearest.maps.push_back({std::make_shared<map::MplNearestMap_t>(opened.map), false, true, false});
    nearest.centre = position;
    nearest.radius = 50;  // metres
    nearest.level = AvoidSearchLevel(maps);
    std::vector<map::Nearest_t::NearestLine_t> hits;
    nearest.Search(hits, false, map::NearestCategoriesForAvoidances());
    // The first hit alone decides: if it has no name, no name is proposed, even when a later hit
    // has one.
    if (hits.empty() || hits.front().name.empty()) return std::nullopt;
    return hits.front().name;
}

void RouteAvoidancesMapWindow_t::ChangeProduct(const tdb::Product_t& product, const std::string& text1, const std::string& text2)
{
    // Choosing the product already shown changes nothing and keeps the current view.
    if (HasProduct() && GetProduct().GetCode() == product.GetCode()) return;
    ClearPopupRequest();
    // Unlike the main map, the view of the product left is not stored in the catalogue.
    OnProductChanged(product, text1, text2);
}

void RouteAvoidancesMapWindow_t::UseBaseMap()
{
    const tdb::Product_t* base = tdb::ProductDir_t::Instance().FindProduct(tdb::ProductDir_t::kBuiltInCode);
    // Without a built-in product the current one stays.
    if (base == nullptr) return;
    ChangeProduct(*base, glo::LoadString(kAvoidMapBaseMapText), std::string());
}

bool RouteAvoidancesMapWindow_t::DrawsDetailedMaps() const
{
    // Detail needs both the base window's consent and the user's setting.
    return map::Window_t::DrawsDetailedMaps() && Registry_t::Instance().drawDetailedMaps.Get();
}

void RouteAvoidancesMapWindow_t::Redraw()
{
    map::Window_t::Redraw();
    if (HasWindow()) Invalidate(true);
}

pal::gui::Region_t RouteAvoidancesMapWindow_t::GetMapRegion() const
{
    // Without a window the region is empty and contains no point, so the tools' region tests fail.
    return pal::gui::Region_t(HasWindow() ? GetClientRect() : pal::gui::Rect_t{});
}

pal::gui::Region_t RouteAvoidancesMapWindow_t::AreaRegion(const geo::Box_t& box) const
{
    std::vector<pal::gui::Point_t> points;
    // The corners are projected one by one and joined as a polygon, so the shape need not be an
    // upright rectangle on screen.
    for (const geo::Position_t& p : BoxRing(box)) points.push_back(AvoidScreen(GetProjector(), p));
    return pal::gui::Region_t::Polygon(points);
}

void RouteAvoidancesMapWindow_t::DrawRoads(pal::gui::Dc_t& target, const geo::Box_t& visible)
{
    const udb::RouteId_t* selected = selection_.GetRoad();
    const std::uint32_t shown = ShownProduct();
    for (const udb::RouteId_t& key : database_.RoutesInBox(visible)) {
        // Keys are compared through < in both directions; neither being less means equal. The
        // selected road is left for later so that it lies on top.
        if (selected && !(key < *selected) && !(*selected < key)) continue;
        const auto product = products_.find(key);
        if (product == products_.end() || product->second != shown) continue;
        const auto route = database_.GetRoutes().find(key);
        glo::Assert(route != database_.GetRoutes().end(), "RouteAvoidancesMapWindow", 405);
        udb::DrawRouteLegs(route->second, target, GetProjector());
    }
    // Neither the product shown nor the visible box is tested here, so the selected road is drawn
    // even where the loop above would skip it.
    if (selected) {
        const auto route = database_.GetRoutes().find(*selected);
        glo::Assert(route != database_.GetRoutes().end(), "RouteAvoidancesMapWindow", 416);
        udb::DrawRoute(route->second, target, GetProjector(), 0, false);
    }
}

void RouteAvoidancesMapWindow_t::DrawAreas(pal::gui::Dc_t& target, const geo::Box_t& visible)
{
    static const pal::gui::Brush_t hatch = pal::gui::Brush_t::Hatch(pal::gui::HatchStyle_t::kFDiagonal, kAvoidRed);
    static const pal::gui::Brush_t tint = pal::gui::Brush_t::Solid(pal::gui::Rgb(255, 60, 255));
    const std::string* selected = selection_.GetArea();
    const pal::gui::Color_t oldBk = target.SetBkColor(pal::gui::Rgb(255, 255, 255));
    // A transparent background leaves the gaps between the hatch lines unpainted, so the map stays
    // readable under an area.
    const pal::gui::BkMode_t oldMode = target.SetBkMode(pal::gui::BkMode_t::kTransparent);
    for (const std::string& name : database_.AreasInBox(visible)) {
        if (selected && *selected == name) continue;
        const auto area = database_.FindArea(name);
        glo::Assert(area != database_.GetAreas().end(), "RouteAvoidancesMapWindow", 447);
        target.FillRegion(AreaRegion(area->second.box), hatch);
    }
    target.SetBkMode(oldMode);
    target.SetBkColor(oldBk);
    if (selected) {
        const auto area = database_.FindArea(*selected);
        glo::Assert(area != database_.GetAreas().end(), "RouteAvoidancesMapWindow", 462);
        // Masked, so that the map below shows through tinted.
        const pal::gui::Rop2_t oldRop = target.SetRop2(pal::gui::Rop2_t::kMaskPen);
        // The mask ANDs the colours: white becomes (255, 60, 255), and a green value of 200
        // becomes 200 & 60 = 8.
        target.FillRegion(AreaRegion(area->second.box), tint);
        target.SetRop2(oldRop);
    }
}

void RouteAvoidancesMapWindow_t::DrawOverlaysUnderLabels(pal::gui::Dc_t& target)
{
    if (!HasProduct()) return;
    const geo::Box_t visible = GetProjector().GetVisibleBox();
    // Roads go first, so the areas' hatching lies over them.
    DrawRoads(target, visible);
    DrawAreas(target, visible);
}

void RouteAvoidancesMapWindow_t::DrawLabel(pal::gui::Dc_t& target, const geo::Position_t& at, const std::string& text)
{
    const pal::gui::Point_t p = AvoidScreen(GetProjector(), at);
    pal::gui::LogFont_t logFont = pal::gui::Font_t::Default().GetLogFont();
    // A negative height asks for 16 units of character height rather than of the whole line cell.
    logFont.height = -16;
    const pal::gui::Font_t oldFont = target.SelectFont(pal::gui::Font_t(logFont));
    const pal::gui::Size_t size = target.GetTextExtent(text);
    // The label sits above and to the right of its point. For a point at (100,200) and a text of
    // 40 by 16, the box runs from (100,182) to (144,198) and the text starts at (102,182).
    const pal::gui::Rect_t box{p.x + 2 - 2, p.y - size.cy - 2, p.x + 2 + size.cx + 2, p.y - 2};
    const pal::gui::Brush_t oldBrush = target.SelectBrush(pal::gui::Brush_t::Solid(pal::gui::Rgb(255, 255, 255)));
    const pal::gui::Pen_t oldPen = target.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, pal::gui::Rgb(0, 0, 0)});
    target.Rectangle(box);
    const pal::gui::BkMode_t oldMode = target.SetBkMode(pal::gui::BkMode_t::kTransparent);
    const pal::gui::Color_t oldText = target.SetTextColor(pal::gui::Rgb(0, 0, 0));
    target.TextOut({p.x + 2, p.y - size.cy - 2}, text);
    target.SetTextColor(oldText);
    target.SetBkMode(oldMode);
    target.SelectPen(oldPen);
    target.SelectBrush(oldBrush);
    target.SelectFont(oldFont);
}

void RouteAvoidancesMapWindow_t::DrawWindowOverlays(pal::gui::Dc_t& target)
{
    map::Window_t::DrawWindowOverlays(target);
    const udb::RouteId_t* selected = selection_.GetRoad();
    if (!selected) return;
    const auto route = database_.GetRoutes().find(*selected);
    glo::Assert(route != database_.GetRoutes().end(), "RouteAvoidancesMapWindow", 344);
    const auto& points = route->second.points;
    glo::Assert(!points.empty() && !points.front().id.IsRouteNode(), "RouteAvoidancesMapWindow", 345);
    const auto& waypoints = database_.GetWaypoints();
    const auto first = waypoints.find(points.front().id);
    // A waypoint that cannot be found just goes without its label.
    if (first != waypoints.end()) DrawLabel(target, first->second.position, RouteEditText(kTextStart));
    // The road's end: the next via point after the first.
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Route nodes are calculated points between the ends. For via, node, node, via the loop
        // skips 1 and 2 and labels 3.
        if (points[i].id.IsRouteNode()) continue;
        const auto last = waypoints.find(points[i].id);
        if (last != waypoints.end()) DrawLabel(target, last->second.position, RouteEditText(kTextEnd));
        break;
    }
}

// Going back to the pointer deactivates the picker if it was current, but does not reset its
// state; that is left to the picker's own Finish, Abort or Cancel.
void RouteAvoidancesMapWindow_t::RouteUpdated(const udb::RouteId_t&, const udb::Route_t&)
{
    UsePointer();
    if (toolsChanged) toolsChanged();
}

void RouteAvoidancesMapWindow_t::AreaInserted(const std::string&, const geo::Box_t&)
{
    UsePointer();
    if (toolsChanged) toolsChanged();
}

void RouteAvoidancesMapWindow_t::TransactionComplete(const std::uint32_t& flags)
{
    // Tests a single bit: flags of 2 or 3 redraw the map, flags of 1 do not.
    if (flags & 2) Redraw();
}

void RouteAvoidancesMapWindow_t::AreasChanged() { Redraw(); }

void RouteAvoidancesMapWindow_t::SelectionCleared()
{
    Redraw();
    // The callback may be unset, and calling an empty std::function would throw.
    if (toolsChanged) toolsChanged();
}

void RouteAvoidancesMapWindow_t::AreaSelected(const std::string&, int)
{
    Redraw();
    if (toolsChanged) toolsChanged();
}

void RouteAvoidancesMapWindow_t::RoadSelected(const udb::RouteId_t&, int)
{
    Redraw();
    if (toolsChanged) toolsChanged();
}

} // namespace app
