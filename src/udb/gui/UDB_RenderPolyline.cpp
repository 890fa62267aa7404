/*
 * Draws a line of geographic positions over the map in two passes. The first pass works on the
 * visible screen runs the projector returns: a run of several points gets a wide coloured band and
 * then a thin black line on top, a run of one point gets a dot. The second pass walks the
 * geographic positions themselves and sets vertex markers, if the style wants them and some line
 * was drawn. Pens and brushes are swapped through a scoped selector, so the caller's tools come
 * back on every way out.
 */
#include "udb/gui/UDB_RenderPolyline.h"

#include "gdi/GDI_Savers.h"

#include <cmath>

namespace udb {

namespace {

// The side is low + high, with the point low pixels in from the left and top: low 3 and high 4 at
// (10, 10) give 7, 7, 14, 14.
pal::gui::Rect_t RplSquareAt(pal::gui::Point_t at, const MarkerSquare_t& square)
{
    return {at.x - square.low, at.y - square.low, at.x + square.high, at.y + square.high};
}

pal::gui::Point_t RplPixel(const map::Projector_t& projector, const geo::Position_t& position)
{
    const map::IntPoint_t p = projector.PositionToScreen(position);
    return {p.x, p.y};
}

// Selects a pen and a brush for the life of the object.
class RplTools_t {
public:
    // Selecting a tool hands back the one it replaces; both are kept here for the destructor to
    // put back.
    RplTools_t(pal::gui::Dc_t& dc, const pal::gui::Pen_t& pen, const pal::gui::Brush_t& brush)
        : dc_(dc), pen_(dc.SelectPen(pen)), brush_(dc.SelectBrush(brush))
    {
    }
    ~RplTools_t()
    {
        dc_.SelectPen(pen_);
        dc_.SelectBrush(brush_);
    }
    // A copy would restore the old tools a second time, possibly after others had been selected.
    RplTools_t(const RplTools_t&) = delete;
    RplTools_t& operator=(const RplTools_t&) = delete;

private:
    pal::gui::Dc_t& dc_;
    pal::gui::Pen_t pen_;
    pal::gui::Brush_t brush_;
};

} // namespace

std::int32_t PolylineBaseWidth(const map::Projector_t& projector) { return PolylineBaseWidth(projector.GetScale()); }

void DrawPolylineMarker(pal::gui::Point_t at, pal::gui::Dc_t& dc, const MarkerSquare_t& inner,
                        const MarkerSquare_t& outer, std::int32_t kind)
{
    const pal::gui::Color_t colour = PolylineColor(kind);
    {
        // The coloured disc has to come first, since the black one is painted over its middle.
        RplTools_t tools(dc, {pal::gui::PenStyle_t::kSolid, 1, colour}, pal::gui::Brush_t::Solid(colour));
        dc.Ellipse(RplSquareAt(at, outer));
    }
    RplTools_t tools(dc, {pal::gui::PenStyle_t::kSolid, 1, 0}, pal::gui::Brush_t::Solid(0));
    dc.Ellipse(RplSquareAt(at, inner));
}

void DrawPolylineVertexMarker(const map::Projector_t& projector, geo::Position_t& previous,
                              const geo::Position_t& current, pal::gui::Dc_t& dc, const MarkerSquare_t& inner,
                              const MarkerSquare_t& outer, std::int32_t kind)
{
    const pal::gui::Rect_t before = RplSquareAt(RplPixel(projector, previous), outer);
    const pal::gui::Point_t at = RplPixel(projector, current);
    const pal::gui::Rect_t now = RplSquareAt(at, outer);
    // The comparisons are strict, so squares that only share an edge do not meet. With low 3 and
    // high 4, points at x 10 and 17 give 7 to 14 and 14 to 21 and both are drawn; x 16 would be
    // skipped.
    const bool meet = now.left < before.right && before.left < now.right && now.top < before.bottom &&
                      before.top < now.bottom;
    // previous stays at the last drawn marker, so short steps add up until one is far enough away.
    if (meet) return;
    DrawPolylineMarker(at, dc, inner, outer, kind);
    previous = current;
}

void RenderPolyline(pal::gui::Dc_t& dc, const map::Projector_t& projector, const std::vector<geo::Position_t>& positions,
                    const geo::Box_t& box, std::int32_t kind)
{
    if (positions.empty()) return;
    const pal::gui::Color_t colour = PolylineColor(kind);  // asserts the kind
    const map::IntRect_t view = projector.GetScreenRect();
    // The clipper and the saver come before the background calls, so their destructors undo this
    // even if drawing throws.
    gdi::Clipper_t clip(dc, pal::gui::Rect_t{view.left, view.top, view.right, view.bottom});
    gdi::BkModeSaver_t background(dc);
    dc.SetBkColor(0xffffff);
    dc.SetBkMode(pal::gui::BkMode_t::kOpaque);

    const PolylineStyle_t style = MakePolylineStyle(projector.GetScale());
    map::ScrnPolylines_t runs;
    projector.ProjectPolyline(positions, box, runs);
    bool lineDrawn = false;
    std::vector<pal::gui::Point_t> points;
    for (const map::ScrnPolyline_t& run : runs) {
        if (run.empty()) continue;
        if (run.size() == 1) {
            // Runs hold fractional coordinates; lround takes the nearest pixel, halves away from
            // zero.
            DrawPolylineMarker({static_cast<std::int32_t>(std::lround(run[0].x)), static_cast<std::int32_t>(std::lround(run[0].y))},
                               dc, style.inner, style.outer, kind);
            continue;
        }
        points.clear();
        for (const map::ScrnPoint_t& p : run)
            points.push_back({static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))});
        {
            RplTools_t band(dc, {pal::gui::PenStyle_t::kSolid, style.bandWidth, colour}, pal::gui::Brush_t::Null());
            dc.Polyline(points);
        }
        RplTools_t centre(dc,
                          {style.vertexMarkers ? pal::gui::PenStyle_t::kSolid : pal::gui::PenStyle_t::kDot, 1, 0},
                          pal::gui::Brush_t::Null());
        dc.Polyline(points);
        lineDrawn = true;
    }
    // Lone points already have their dots from the loop above.
    if (!lineDrawn || !style.vertexMarkers) return;
    // This must be a copy, because DrawPolylineVertexMarker moves it along. The first marker is
    // drawn unconditionally to give the loop something to compare with.
    geo::Position_t previous = positions.front();
    DrawPolylineMarker(RplPixel(projector, previous), dc, style.inner, style.outer, kind);
    for (std::size_t i = 1; i < positions.size(); ++i)
        DrawPolylineVertexMarker(projector, previous, positions[i], dc, style.inner, style.outer, kind);
}

} // namespace udb
