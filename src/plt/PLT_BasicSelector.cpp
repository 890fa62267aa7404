// PLT_BasicSelector.cpp - drawing the markers A and B and the dimensions between them.
#include "plt/PLT_BasicSelector.h"

#include "gdi/GDI_EllipseLabel.h"
#include "gdi/GDI_Font.h"

#include <cmath>

namespace plt {

using pal::gui::Point_t;

namespace {

// Draws up to two measuring markers on a plot and, when both are set, the dimensions between them.
// Draw projects the markers to pixels and paints crosshairs and squares, then the value labels,
// then the dimension lines. One list of occupied rectangles is passed through these steps, so that
// later ones can tell where earlier ones have drawn. Projector, series and plot rectangle are held
// by pointer and must outlive the selector. Resize makes the label font that Draw selects, so it
// has to run first.
constexpr std::int32_t kHeadLength = 8, kHeadWidth = 6;

} // namespace

// The address of the plot rectangle is kept, not a copy, so a layout changed by its owner shows at
// the next Draw. The pens are built here once from the settings.
BasicSelector_t::BasicSelector_t(const SelectorSettings_t& settings, const ProjectorIntf_t& projector,
                                 const SeriesIntf_t& xs, const SeriesIntf_t& ys, const Rect_t& plot)
    : projector_(&projector), xs_(&xs), ys_(&ys), plot_(&plot), crosshairPen_(settings.crosshair.Pen()),
      crossPen_{pal::gui::PenStyle_t::kSolid, 1, settings.cross}
{
}

void BasicSelector_t::Resize(std::int32_t width, std::int32_t height)
{
    pal::gui::LogFont_t lf = gdi::MakeDefaultLogFont();
    lf.height = LabelFontHeight(width, height);
    labelFont_ = pal::gui::Font_t(lf);
}

bool BasicSelector_t::InHitRect(std::int32_t x, std::int32_t y) const
{
    const Rect_t r = plot_->Inflate(5, 3);
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// std::clamp needs left <= right, so the plot must not be inverted. The right column itself is a
// valid result.
std::int32_t BasicSelector_t::ClampX(std::int32_t x) const { return std::clamp(x, plot_->left, plot_->right); }

std::string BasicSelector_t::MarkerLabel(const DataPoint_t& p) const
{
    return xs_->Format(p.first, true) + " " + xs_->UnitName() + ", " + ys_->Format(p.second, true) + " " +
           ys_->UnitName();
}

std::string BasicSelector_t::DistanceText() const
{
    // Both markers must be set, as they are dereferenced without a test; Draw asks for this text
    // only then. The absolute value makes the order of A and B irrelevant: 4.5 and 12 give 7.5
    // either way.
    return xs_->FormatWithUnit(std::fabs(markerA_->first - markerB_->first), true);
}

std::string BasicSelector_t::HeightText() const
{
    return ys_->FormatWithUnit(std::fabs(markerA_->second - markerB_->second), true);
}

void BasicSelector_t::Draw(Dc_t& dc)
{
    const pal::gui::Font_t savedFont = dc.SelectFont(labelFont_);
    std::vector<Rect_t> occupied;
    std::optional<Point_t> a, b;
    if (markerA_) {
        a = projector_->DataToPixel(*markerA_);
        DrawCrosshair(dc, *a, occupied, true);
        DrawMarker(dc, *a, occupied, true);
    }
    if (markerB_) {
        b = projector_->DataToPixel(*markerB_);
        DrawCrosshair(dc, *b, occupied, false);
        DrawMarker(dc, *b, occupied, false);
    }
    const Rect_t& r = *plot_;
    // The labels wait until both markers are drawn, so that the label of A already finds the
    // square of B in the list.
    if (a) gdi::DrawEllipseLabel(dc, *a, MarkerLabel(*markerA_), r.left, r.top, r.right, r.bottom, occupied, 5);
    if (b) gdi::DrawEllipseLabel(dc, *b, MarkerLabel(*markerB_), r.left, r.top, r.right, r.bottom, occupied, 5);
    if (a && b) DrawDimensions(dc, *a, *b, DistanceText(), HeightText(), occupied);
    DrawExtra(dc);
    dc.SelectFont(savedFont);
}

// The crosshair reserves no room in the list, otherwise its full-length lines would count as
// obstacles to the labels. An override gets the list and the marker's identity if it needs them.
void BasicSelector_t::DrawCrosshair(Dc_t& dc, Point_t p, std::vector<Rect_t>&, bool)
{
    const pal::gui::Pen_t saved = dc.SelectPen(crosshairPen_);
    StraightLine(dc, {plot_->left, p.y}, {plot_->right + 1, p.y});
    StraightLine(dc, {p.x, plot_->top}, {p.x, plot_->bottom + 1});
    dc.SelectPen(saved);
}

void BasicSelector_t::DrawMarker(Dc_t& dc, Point_t p, std::vector<Rect_t>& occupied, bool)
{
    // The square is outlined and filled with whatever pen and brush the caller left selected; the
    // cross pen comes in afterwards.
    const Rect_t square{p.x - 4, p.y - 4, p.x + 5, p.y + 5};
    dc.Rectangle(square);
    occupied.push_back(square);
    const pal::gui::Pen_t saved = dc.SelectPen(crossPen_);
    StraightLine(dc, {p.x - 2, p.y}, {p.x + 3, p.y});
    StraightLine(dc, {p.x, p.y - 2}, {p.x, p.y + 3});
    dc.SelectPen(saved);
}

void BasicSelector_t::DrawDimensions(Dc_t& dc, Point_t a, Point_t b, const std::string& distance,
                                     const std::string& height, std::vector<Rect_t>& occupied)
{
    const pal::gui::Pen_t saved = dc.SelectPen(crosshairPen_);
    // Sorting the ends here gives the helpers lo <= hi, which their length tests rely on. The
    // horizontal dimension goes first, and the vertical one then sees its rectangles.
    DrawHorizontalDimension(dc, std::min(a.x, b.x), std::max(a.x, b.x), distance, occupied);
    DrawVerticalDimension(dc, std::min(a.y, b.y), std::max(a.y, b.y), height, occupied);
    dc.SelectPen(saved);
}

Rect_t BasicSelector_t::DrawBoxedText(Dc_t& dc, Point_t centre, const std::string& text, std::int32_t minLeft,
                                      std::int32_t maxRight)
{
    const pal::gui::Size_t sz = dc.GetTextExtent(text);
    const std::int32_t w = sz.cx + 8, h = sz.cy + 8;
    std::int32_t left = centre.x - w / 2;
    // Equal limits such as 0, 0 switch the clamping off. If the box is wider than the range, the
    // left limit wins: range 0 to 50 and width 60 give left 0.
    if (maxRight > minLeft) left = std::max(minLeft, std::min(left, maxRight - w));
    const Rect_t box{left, centre.y - h / 2, left + w, centre.y - h / 2 + h};
    dc.Rectangle(box);
    dc.TextOut({box.left + 4, box.top + 4}, text);
    return box;
}

void BasicSelector_t::DrawHorizontalDimension(Dc_t& dc, std::int32_t lo, std::int32_t hi, const std::string& text,
                                              std::vector<Rect_t>& occupied)
{
    const Rect_t& r = *plot_;
    std::int32_t y = r.top + 25;
    // The line moves near the bottom when the strip it needs near the top, arrow heads included,
    // is taken. The bottom place is used without a further test.
    if (gdi::AnyRectIntersects({lo - 8, y - 6, hi + 8, y + 8}, occupied)) y = r.bottom - 25;
    const std::int32_t m = lo + (hi - lo) / 2;
    // Two heads of 8 pixels take 16, so from 20 pixels on they fit between the ends.
    if (hi - lo >= 20) {
        occupied.push_back(DrawArrowHead(dc, lo, y, 0, kHeadLength, kHeadWidth));
        occupied.push_back(DrawArrowHead(dc, hi, y, 2, kHeadLength, kHeadWidth));
        // The box is the text plus 8, and the other 20 leave at least 10 pixels of line on both
        // sides, more than a head. A text 60 wide thus needs a span of 88.
        if (hi - lo < dc.GetTextExtent(text).cx + 28) {
            StraightLine(dc, {lo, y}, {hi + 1, y});
            gdi::DrawEllipseLabel(dc, {m, y}, text, r.left, r.top, r.right, r.bottom, occupied, 0);
        } else {
            const Rect_t box = DrawBoxedText(dc, {m, y}, text, 0, 0);
            StraightLine(dc, {lo, y}, {box.left, y});
            StraightLine(dc, {box.right, y}, {hi + 1, y});
            occupied.push_back(box);
        }
        return;
    }
    occupied.push_back(DrawArrow(dc, lo, y, 0, kHeadLength, kHeadWidth));
    occupied.push_back(DrawArrow(dc, hi, y, 2, kHeadLength, kHeadWidth));
    gdi::DrawEllipseLabel(dc, {m, y}, text, r.left, r.top, r.right, r.bottom, occupied, 0);
}

void BasicSelector_t::DrawVerticalDimension(Dc_t& dc, std::int32_t lo, std::int32_t hi, const std::string& text,
                                            std::vector<Rect_t>& occupied)
{
    const Rect_t& r = *plot_;
    std::int32_t x = r.right - 25;
    if (gdi::AnyRectIntersects({x - 8, lo - 8, x + 6, hi + 8}, occupied)) x = r.left + 25;
    const std::int32_t m = lo + (hi - lo) / 2;
    if (hi - lo >= 20) {
        occupied.push_back(DrawArrowHead(dc, x, lo, 1, kHeadLength, kHeadWidth));
        occupied.push_back(DrawArrowHead(dc, x, hi, 3, kHeadLength, kHeadWidth));
        // Across a vertical line the height of the text counts: a text 16 high needs a span of 44.
        if (hi - lo < dc.GetTextExtent(text).cy + 28) {
            StraightLine(dc, {x, lo}, {x, hi + 1});
            gdi::DrawEllipseLabel(dc, {x, m}, text, r.left, r.top, r.right, r.bottom, occupied, 0);
        } else {
            // The line stands 25 pixels from the plot's edge, so a wide box would stick out: a
            // text 60 wide makes a box of 68, 9 pixels past the right edge. The plot's limits push
            // it back in.
            const Rect_t box = DrawBoxedText(dc, {x, m}, text, r.left, r.right);
            StraightLine(dc, {x, lo}, {x, box.top});
            StraightLine(dc, {x, box.bottom}, {x, hi + 1});
            occupied.push_back(box);
        }
        return;
    }
    occupied.push_back(DrawArrow(dc, x, lo, 1, kHeadLength, kHeadWidth));
    occupied.push_back(DrawArrow(dc, x, hi, 3, kHeadLength, kHeadWidth));
    gdi::DrawEllipseLabel(dc, {x, m}, text, r.left, r.top, r.right, r.bottom, occupied, 0);
}

} // namespace plt
