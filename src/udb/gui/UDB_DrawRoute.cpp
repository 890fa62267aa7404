/*
 * Draws routes, waypoints and their labels onto a device context. DrawUserData asks the database
 * for what touches the visible box and draws the routes first, so that waypoints lie on top. A
 * route is projected into pixel pieces, which are stroked twice and, for one style, dotted with
 * arrows; a waypoint is placed once, and its box, symbol, circle and label are laid out from that
 * place. Pens, brushes and fonts are selected through scoped objects that put the former ones
 * back, and the label font is kept between calls until it is released.
 */
#include "udb/gui/UDB_DrawRoute.h"

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Savers.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Constants.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/gui/MAP_Styles.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace udb {

namespace {

constexpr double kDrawRoutePi = 3.14159265358979323846;
constexpr int kDrawRouteCirclePoints = 90;
constexpr double kDrawRouteHatchReach = 6.0;

// Selects a pen and a brush for the life of the object.
class DrawRouteTools_t {
public:
    // Selecting a tool returns the one selected before, which is kept here for the destructor to
    // put back. Nested objects must therefore end in reverse order, as block scope ensures.
    DrawRouteTools_t(pal::gui::Dc_t& dc, const pal::gui::Pen_t& pen, const pal::gui::Brush_t& brush)
        : dc_(dc), pen_(dc.SelectPen(pen)), brush_(dc.SelectBrush(brush))
    {
    }
    ~DrawRouteTools_t()
    {
        dc_.SelectPen(pen_);
        dc_.SelectBrush(brush_);
    }
    // A copy would put the old tools back a second time, at a moment when others may be selected.
    DrawRouteTools_t(const DrawRouteTools_t&) = delete;
    DrawRouteTools_t& operator=(const DrawRouteTools_t&) = delete;

private:
    pal::gui::Dc_t& dc_;
    pal::gui::Pen_t pen_;
    pal::gui::Brush_t brush_;
};

// Does for the font what DrawRouteTools_t does for pen and brush.
class DrawRouteFontSelection_t {
public:
    DrawRouteFontSelection_t(pal::gui::Dc_t& dc, const pal::gui::Font_t& font) : dc_(dc), font_(dc.SelectFont(font)) {}
    ~DrawRouteFontSelection_t() { dc_.SelectFont(font_); }
    DrawRouteFontSelection_t(const DrawRouteFontSelection_t&) = delete;
    DrawRouteFontSelection_t& operator=(const DrawRouteFontSelection_t&) = delete;

private:
    pal::gui::Dc_t& dc_;
    pal::gui::Font_t font_;
};

pal::gui::Pen_t DrawRouteThinPen(unsigned entry)
{
    return {pal::gui::PenStyle_t::kSolid, 1, RoutePaletteColour(entry)};
}

// Rounds to the nearest pixel, halves away from zero: 10.5 becomes 11 and -10.5 becomes -11.
pal::gui::Point_t DrawRouteRounded(const map::ScrnPoint_t& p)
{
    return {static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))};
}

// Holds the one label font that WaypointLabelFont fills and ReleaseWaypointLabelFont empties.
std::optional<pal::gui::Font_t>& DrawRouteLabelFontSlot()
{
    static std::optional<pal::gui::Font_t> font;
    return font;
}

// Drawing on a context without a target would silently draw nothing.
void DrawRouteVerifyTarget(const pal::gui::Dc_t& dc, const char* source, unsigned line)
{
    gdi::VerifyGdiCall(dc.HasTarget(), pal::gui::kDcErrorNoTarget, source, line);
}

// The caller's images win; without them the shared current set is used, which must exist by then.
WaypointImages_t& DrawRouteImages(WaypointImages_t* images)
{
    if (images != nullptr) return *images;
    WaypointImages_t* current = GetWaypointImages().GetImages();
    glo::Assert(current != nullptr, "UDB_Waypoint", __LINE__);
    return *current;
}

struct DrawRouteSymbolPlace_t {
    pal::gui::Point_t at;       // the waypoint's pixel
    pal::gui::Point_t corner;   // the symbol's top-left corner
    pal::gui::Size_t size;      // the symbol image size
    // A negative index means that no symbol is drawn and that the label gets no offset.
    std::int32_t index = -1;    // the symbol's image
};

// Centres the image on the waypoint's pixel with integer halves: at x 100, a width of 16 puts the
// corner at 92 and a width of 15 at 93.
DrawRouteSymbolPlace_t DrawRoutePlaceSymbol(const Waypoint_t& waypoint, const map::Projector_t& projector,
                                            const WaypointImages_t& images)
{
    DrawRouteSymbolPlace_t place;
    const map::IntPoint_t p = projector.PositionToScreen(waypoint.position);
    place.at = {p.x, p.y};
    place.size = images.GetImageSize();
    place.corner = {p.x - place.size.cx / 2, p.y - place.size.cy / 2};
    place.index = images.ImageIndexOfSymbol(waypoint.symbol);
    return place;
}

// The box is filled, so callers draw it before the symbol, which it would otherwise cover.
void DrawRouteBox(pal::gui::Dc_t& dc, const DrawRouteSymbolPlace_t& place, unsigned entry)
{
    DrawRouteTools_t tools(dc, DrawRouteThinPen(0), pal::gui::Brush_t::Solid(RoutePaletteColour(entry)));
    dc.Rectangle({place.at.x - place.size.cx / 2, place.at.y - place.size.cy / 2, place.at.x + place.size.cx / 2,
                  place.at.y + place.size.cy / 2});
}

// The symbol and the proximity circle.
void DrawRouteSymbolAndCircle(pal::gui::Dc_t& dc, const Waypoint_t& waypoint, const map::Projector_t& projector,
                              WaypointImages_t& images, const DrawRouteSymbolPlace_t& place)
{
    if (place.index >= 0) images.Draw(dc, place.index, place.corner);
    if (waypoint.proximity.IsSet()) {
        // The null brush leaves the map visible inside the circle. DrawGeoCircle takes over the
        // pen selected here.
        DrawRouteTools_t tools(dc, DrawRouteThinPen(4), pal::gui::Brush_t::Null());
        DrawGeoCircle(dc, waypoint.position, waypoint.proximity.Get(), projector);
    }
}

// Sets the label's lower edge at the waypoint's pixel, shifted by the image's corner offset. At
// (100, 50), with a text of 40 by 12 and an offset of (6, -4), the text starts at (106, 34) and
// its box spans 104 to 148 by 34 to 46.
void DrawRouteLabel(pal::gui::Dc_t& dc, const std::string& text, WaypointImages_t& images,
                    const DrawRouteSymbolPlace_t& place, unsigned entry)
{
    // The font has to be selected before measuring, since the extent depends on it.
    DrawRouteFontSelection_t font(dc, WaypointLabelFont());
    const pal::gui::Size_t extent = dc.GetTextExtent(text);
    pal::gui::Point_t margin{0, 0};
    // An index outside the list has no corner offset, so the label then starts at the waypoint's
    // pixel itself.
    if (place.index >= 0 && place.index < images.GetCount()) margin = images.GetCornerOffset(place.index);
    const pal::gui::Point_t corner{place.at.x + margin.x, place.at.y - extent.cy + margin.y};
    const pal::gui::Color_t colour = RoutePaletteColour(entry);
    {
        DrawRouteTools_t tools(dc, DrawRouteThinPen(0), pal::gui::Brush_t::Solid(colour));
        dc.Rectangle({corner.x - 2, corner.y, corner.x + extent.cx + 2, corner.y + extent.cy});
    }
    gdi::BkModeSaver_t background(dc);
    dc.SetBkColor(colour);
    // The box already supplies the background, so the text is drawn without one of its own.
    dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    dc.TextOut(corner, text);
}

} // namespace

pal::gui::Color_t RoutePaletteColour(unsigned entry) { return map::ResolveMapColor(map::PaletteIndex(entry)); }

// A leg may project to several runs. They stay separate pieces, so that no line is drawn across
// the gap between two runs.
ScreenPieces_t RouteScreenPieces(const Route_t& route, const map::Projector_t& projector)
{
    ScreenPieces_t pieces;
    map::ScrnPolylines_t runs;
    for (const RouteWaypoint_t& point : route.points) {
        if (point.leg.points.empty()) continue;
        // The container is shared by the legs; emptying it keeps the runs of one leg from being
        // taken again with the next.
        runs.clear();
        projector.ProjectPolyline(point.leg.points, point.leg.box, runs);
        for (const map::ScrnPolyline_t& run : runs) {
            if (run.empty()) continue;
            ScreenPiece_t piece;
            piece.reserve(run.size());
            for (const map::ScrnPoint_t& p : run) piece.push_back(DrawRouteRounded(p));
            pieces.push_back(std::move(piece));
        }
    }
    return pieces;
}

// Style picks the band colour and must be 0, 1 or 2. Arrows belong to style 1 alone, and
// suppressArrows can turn them off.
void DrawRoute(const Route_t& route, pal::gui::Dc_t& dc, const map::Projector_t& projector, std::int32_t style,
               bool suppressArrows)
{
    pal::gui::Color_t colour = 0;
    switch (style) {
    case 0: colour = kRouteStyle0Colour; break;
    case 1: colour = kRouteStyle1Colour; break;
    case 2: colour = kRouteStyle2Colour; break;
    default: glo::Assert(false, "UDB_Route", __LINE__);
    }
    DrawRouteVerifyTarget(dc, "UDB_Route", __LINE__);
    gdi::BkModeSaver_t background(dc);
    dc.SetBkColor(0xFFFFFF);
    dc.SetBkMode(pal::gui::BkMode_t::kOpaque);
    // Projected once, so that band, centre line and arrows follow exactly the same pixels.
    const ScreenPieces_t pieces = RouteScreenPieces(route, projector);
    {
        // The wide band goes first; the thin line drawn after it stays visible along its middle.
        DrawRouteTools_t band(dc, {pal::gui::PenStyle_t::kSolid, kRouteBandWidth, colour}, pal::gui::Brush_t::Null());
        for (const ScreenPiece_t& piece : pieces) dc.Polyline(piece);
    }
    {
        DrawRouteTools_t centre(dc, DrawRouteThinPen(0), pal::gui::Brush_t::Null());
        for (const ScreenPiece_t& piece : pieces) dc.Polyline(piece);
    }
    if (style == 1 && !suppressArrows) DrawRouteArrows(dc, projector, pieces);
}

void DrawRouteLegs(const Route_t& route, pal::gui::Dc_t& dc, const map::Projector_t& projector)
{
    DrawRouteVerifyTarget(dc, "UDB_Route", __LINE__);
    for (const RouteWaypoint_t& point : route.points)
        if (!point.leg.points.empty()) DrawHatchedPolyline(dc, projector, point.leg.points, point.leg.box, kRouteLegColour);
}

// Turns each visible segment into a hatched rectangle reaching 6 pixels to either side. From (0,
// 0) to (10, 0) the normal is (0, 6), which gives the corners (0, 6), (10, 6), (10, -6) and (0,
// -6).
void DrawHatchedPolyline(pal::gui::Dc_t& dc, const map::Projector_t& projector,
                         const std::vector<geo::Position_t>& polyline, const geo::Box_t& box, pal::gui::Color_t colour)
{
    if (polyline.empty()) return;
    map::ScrnPolylines_t runs;
    projector.ProjectPolyline(polyline, box, runs);
    gdi::BkModeSaver_t background(dc);
    dc.SetBkColor(0xFFFFFF);
    // In transparent mode the map stays visible between the hatch lines.
    dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    // Without an outline, neighbouring rectangles show no border where they meet.
    const pal::gui::Pen_t noPen{pal::gui::PenStyle_t::kNull, 0, 0};
    std::vector<pal::gui::Point_t> quad(4);
    for (const map::ScrnPolyline_t& run : runs)
        for (std::size_t i = 1; i < run.size(); ++i) {
            const pal::gui::Point_t p = DrawRouteRounded(run[i - 1]);
            const pal::gui::Point_t q = DrawRouteRounded(run[i]);
            // Two points on one pixel have length 0, and the division below would fail to give a
            // normal.
            if (p.x == q.x && p.y == q.y) continue;
            const double dx = q.x - p.x, dy = q.y - p.y;
            const double length = std::hypot(dx, dy);
            const double nx = -dy / length * kDrawRouteHatchReach, ny = dx / length * kDrawRouteHatchReach;
            const auto shifted = [](pal::gui::Point_t a, double sx, double sy) {
                return pal::gui::Point_t{static_cast<std::int32_t>(std::lround(a.x + sx)),
                                         static_cast<std::int32_t>(std::lround(a.y + sy))};
            };
            quad[0] = shifted(p, nx, ny);
            quad[1] = shifted(q, nx, ny);
            quad[2] = shifted(q, -nx, -ny);
            quad[3] = shifted(p, -nx, -ny);
            const double degrees = RouteSegmentAngle(p, q) * 180 / kDrawRoutePi;
            // Chooses the hatch that crosses the segment instead of running along it. With y
            // growing downwards, 45 degrees points down to the right, so the hatch rising to the
            // right is taken.
            const bool back = (degrees >= 0 && degrees < 90) || (degrees >= 180 && degrees < 270);
            DrawRouteTools_t tools(dc, noPen,
                                   pal::gui::Brush_t::Hatch(back ? pal::gui::HatchStyle_t::kBDiagonal
                                                                 : pal::gui::HatchStyle_t::kFDiagonal,
                                                            colour));
            dc.Polygon(quad);
        }
}

// Builds the circle from 90 positions on the earth, 4 degrees apart, and projects them one by one,
// so its shape follows the projection. The polygon closes itself from 356 degrees back to 0.
void DrawGeoCircle(pal::gui::Dc_t& dc, const geo::Position_t& centre, double radius, const map::Projector_t& projector)
{
    // Written as a negation so that NaN is turned away along with zero and negative radii.
    if (!(radius > 0)) return;
    std::vector<pal::gui::Point_t> points;
    points.reserve(kDrawRouteCirclePoints);
    for (int i = 0; i < kDrawRouteCirclePoints; ++i) {
        const geo::PositionPair_t pair(geo::Vector_t(centre, radius, i * 360.0 / kDrawRouteCirclePoints));
        points.push_back(DrawRouteRounded(projector.PositionToScreenExact(pair.Second())));
    }
    // Keeps the pen that the caller selected and swaps just the brush, so the outline's look is
    // the caller's choice.
    DrawRouteTools_t fill(dc, dc.GetPen(), pal::gui::Brush_t::Null());
    dc.Polygon(points);
}

// Gives the gap between arrows in pixels, as a multiple of the arrow length: 10 detail bits give 5
// lengths, and 7 or fewer give the minimum of 2.
std::int32_t RouteArrowSpacing(int detailBits)
{
    // Only the low eight bits count, so 263 is treated as 7.
    const int bits = static_cast<std::uint8_t>(detailBits);
    return std::max(bits - 5, 2) * kRouteArrowLength;
}

// Returns the direction in radians from 0 up to, but not including, a full turn, growing clockwise
// on a screen whose y points down. Two equal points give 0.
double RouteSegmentAngle(pal::gui::Point_t from, pal::gui::Point_t to)
{
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    if (dy == 0) return dx < 0 ? kDrawRoutePi : 0;
    if (dx == 0) return dy > 0 ? kDrawRoutePi / 2 : 3 * kDrawRoutePi / 2;
    // The arctangent covers just the right half, so a half turn is added for leftward segments and
    // a full turn for those up to the right: (-1, -1) gives 5/4 pi and (1, -1) gives 7/4 pi.
    const int k = dx < 0 ? 1 : (dy < 0 ? 2 : 0);
    return std::atan(dy / dx) + k * kDrawRoutePi;
}

// Steps back from the tip by the arrow length and then to both sides by the half width. At angle 0
// the two rear corners share one x and lie equally far above and below the tip. The offsets are
// rounded before the tip is added, so heads of one angle have the same shape everywhere.
std::array<pal::gui::Point_t, 3> RouteArrowHead(pal::gui::Point_t tip, double angle)
{
    const auto r = [](double v) { return static_cast<std::int32_t>(std::round(v)); };
    const pal::gui::Point_t base{tip.x - r(kRouteArrowLength * std::cos(angle)),
                                 tip.y - r(kRouteArrowLength * std::sin(angle))};
    const pal::gui::Point_t side{r(kRouteArrowHalfWidth * std::cos(angle + kDrawRoutePi / 2)),
                                 r(kRouteArrowHalfWidth * std::sin(angle + kDrawRoutePi / 2))};
    return {tip, pal::gui::Point_t{base.x + side.x, base.y + side.y}, pal::gui::Point_t{base.x - side.x, base.y - side.y}};
}

// Walks along the pieces in alternating steps, a gap and then an arrow, and records a tip at the
// end of each arrow step. Neither the distance walked nor the kind of step is reset at a segment
// or piece, so short segments still add up to arrows.
std::vector<RouteArrow_t> RouteArrowTips(const ScreenPieces_t& pieces, std::int32_t spacing)
{
    std::vector<RouteArrow_t> arrows;
    if (pieces.empty() || pieces.front().empty()) return arrows;
    // Length of the current step already covered by earlier segments.
    double carry = 0;
    // Where the current step began; for an arrow step this is the tail of the arrow.
    pal::gui::Point_t anchor = pieces.front().front();
    bool gap = true;
    for (const ScreenPiece_t& piece : pieces)
        for (std::size_t i = 1; i < piece.size(); ++i) {
            const pal::gui::Point_t p = piece[i - 1], q = piece[i];
            if (p.x == q.x && p.y == q.y) continue;
            const double length = std::hypot(double(q.x) - p.x, double(q.y) - p.y);
            const double theta = RouteSegmentAngle(p, q);
            double total = carry + length;
            double offset = 0;
            for (;;) {
                const double step = gap ? spacing : kRouteArrowLength;
                if (total < step) break;
                // Distance of the step's end from p. With 15 pixels carried in and a gap of 20,
                // the gap ends 5 pixels into this segment; an arrow of 10 pixels would then have
                // its tip at 15.
                offset = step - carry + offset;
                const pal::gui::Point_t x{p.x + static_cast<std::int32_t>(std::cos(theta) * offset),
                                          p.y + static_cast<std::int32_t>(std::sin(theta) * offset)};
                // The angle runs from the arrow's tail to its tip, so an arrow that spans a bend
                // points along the chord and not along the last segment.
                if (!gap) arrows.push_back({x, RouteSegmentAngle(anchor, x)});
                total -= step;
                anchor = x;
                // The carried length is used up by the first step that ends in this segment; later
                // steps count from offset alone.
                carry = 0;
                gap = !gap;
            }
            // What is left is shorter than the step under way and counts towards it in the next
            // segment.
            carry = total;
        }
    return arrows;
}

// Takes the spacing from the projector's detail, so the arrow density follows the map's scale
// setting.
void DrawRouteArrows(pal::gui::Dc_t& dc, const map::Projector_t& projector, const ScreenPieces_t& pieces)
{
    const std::vector<RouteArrow_t> arrows = RouteArrowTips(pieces, RouteArrowSpacing(projector.GetDetailBits()));
    if (arrows.empty()) return;
    DrawRouteTools_t tools(dc, DrawRouteThinPen(0), pal::gui::Brush_t::Solid(RoutePaletteColour(4)));
    std::vector<pal::gui::Point_t> corners(3);
    for (const RouteArrow_t& arrow : arrows) {
        const std::array<pal::gui::Point_t, 3> head = RouteArrowHead(arrow.tip, arrow.angle);
        std::copy(head.begin(), head.end(), corners.begin());
        dc.Polygon(corners);
    }
}

// Builds the font on first use from the map's label font at 83 percent of its height; a height of
// 12 passes 99 on after truncation. Later changes to the map font have no effect until
// ReleaseWaypointLabelFont is called.
const pal::gui::Font_t& WaypointLabelFont()
{
    std::optional<pal::gui::Font_t>& slot = DrawRouteLabelFontSlot();
    if (!slot) {
        pal::gui::LogFont_t lf = map::LabelMapFont();
        lf.height = map::PointFontHeight(static_cast<int>(lf.height * 10 * 0.83));
        slot.emplace(lf);
    }
    return *slot;
}

// References returned earlier by WaypointLabelFont become invalid here; the next call builds a new
// font.
void ReleaseWaypointLabelFont() { DrawRouteLabelFontSlot().reset(); }

// Draws from back to front: highlight box, symbol and circle, then label.
void DrawWaypoint(const Waypoint_t& waypoint, pal::gui::Dc_t& dc, const map::Projector_t& projector, bool highlighted,
                  const std::string& name, WaypointImages_t* images)
{
    DrawRouteVerifyTarget(dc, "UDB_Waypoint", __LINE__);
    WaypointImages_t& list = DrawRouteImages(images);
    const DrawRouteSymbolPlace_t place = DrawRoutePlaceSymbol(waypoint, projector, list);
    if (highlighted) DrawRouteBox(dc, place, 6);
    DrawRouteSymbolAndCircle(dc, waypoint, projector, list, place);
    // Display mode 0 hides the label, but a highlighted waypoint shows one all the same, with its
    // name.
    if (waypoint.displayMode == 0 && !highlighted) return;
    DrawRouteLabel(dc, waypoint.displayMode == 2 ? waypoint.comment : name, list, place, highlighted ? 6 : 1);
}

// Marks the two ends of a route with a coloured box and hands points in between to DrawWaypoint.
void DrawWaypointAsRoutePoint(const Waypoint_t& waypoint, pal::gui::Dc_t& dc, const map::Projector_t& projector,
                              const std::string& name, const WaypointId_t& key, const Route_t& route,
                              WaypointImages_t* images)
{
    DrawRouteVerifyTarget(dc, "UDB_Waypoint", __LINE__);
    unsigned entry = 0;
    // Ends are recognised by name, and the first is tested first, so a round trip that starts and
    // finishes at one waypoint gets the colour of the start.
    if (!route.points.empty() && Name_t::IsEquivalent(key.name, route.points.front().id.name))
        entry = kFirstRoutePointEntry;
    else if (!route.points.empty() && Name_t::IsEquivalent(key.name, route.points.back().id.name))
        entry = kLastRoutePointEntry;
    else {
        DrawWaypoint(waypoint, dc, projector, false, name, images);
        return;
    }
    WaypointImages_t& list = DrawRouteImages(images);
    const DrawRouteSymbolPlace_t place = DrawRoutePlaceSymbol(waypoint, projector, list);
    DrawRouteBox(dc, place, entry);
    DrawRouteSymbolAndCircle(dc, waypoint, projector, list, place);
    if (waypoint.displayMode != 0)
        DrawRouteLabel(dc, waypoint.displayMode == 2 ? waypoint.comment : name, list, place, 1);
}

// The view says which routes are guided or selected, which waypoint is highlighted and whether
// legs are hatched. Keys that the box query returns without a matching entry are passed over.
void DrawUserData(const Database_t& database, pal::gui::Dc_t& dc, const map::Projector_t& projector,
                  const UserDataView_t& view, WaypointImages_t* images)
{
    const geo::Box_t visible = projector.GetVisibleBox();
    // Equality is derived from the ordering alone: neither key comes before the other. An unset
    // choice matches no route.
    const auto is = [](const glo::Optional_t<RouteId_t>& which, const RouteId_t& key) {
        return which.IsSet() && !(which.Get() < key) && !(key < which.Get());
    };
    const Route_t* selected = nullptr;
    for (const RouteId_t& key : database.RoutesInBox(visible)) {
        const auto found = database.GetRoutes().find(key);
        if (found == database.GetRoutes().end()) continue;
        const Route_t& route = found->second;
        // Legs come first, so that the route's band is drawn over their hatching.
        if (view.legs) DrawRouteLegs(route, dc, projector);
        // Guidance outranks selection: a route that is both gets style 2 and therefore no arrows.
        DrawRoute(route, dc, projector, is(view.guidedRoute, key) ? 2 : is(view.selectedRoute, key) ? 1 : 0, false);
    }
    // Looked up apart from the loop above, because the selected route may miss the visible box
    // while the waypoint loop still needs its points.
    if (view.selectedRoute.IsSet()) {
        const auto found = database.GetRoutes().find(view.selectedRoute.Get());
        if (found != database.GetRoutes().end()) selected = &found->second;
    }
    for (const WaypointId_t& key : database.WaypointsInBox(visible)) {
        const auto found = database.GetWaypoints().find(key);
        if (found == database.GetWaypoints().end()) continue;
        bool onSelected = false;
        if (selected != nullptr)
            for (const RouteWaypoint_t& point : selected->points)
                if (Name_t::IsEquivalent(point.id.name, key.name)) onSelected = true;
        // Points of the selected route take this path even when highlighted, so their highlight is
        // not shown.
        if (onSelected)
            DrawWaypointAsRoutePoint(found->second, dc, projector, key.name.GetText(), key, *selected, images);
        else {
            const bool highlighted = view.highlighted.IsSet() && Name_t::IsEquivalent(view.highlighted.Get().name, key.name);
            DrawWaypoint(found->second, dc, projector, highlighted, key.name.GetText(), images);
        }
    }
}

} // namespace udb
