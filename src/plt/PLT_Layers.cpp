// PLT_Layers.cpp - the striped background, the area plot and the symbol overlay.
#include "plt/PLT_Layers.h"

#include "gdi/GDI_ImageList.h"
#include "gdi/GDI_Savers.h"

#include <cmath>

namespace plt {

using pal::gui::Brush_t;
using pal::gui::Dc_t;
using pal::gui::Pen_t;
using pal::gui::Point_t;
using pal::gui::Rect_t;

// Paints the layers under the selector: bands between the Y ticks, the filled curve, and circles
// with images at symbol points. The background reads ticks and positions from the Y scale and does
// not build them, so the scale must have its ticks before this runs. The two plots read their X
// and Y series by the same index, which is why both assert equal sizes, and use the Y tag as a
// colour or an image index. The pens and brushes they select are put back at the end.
void StripedBackground_t::Draw(Dc_t& dc, const Rect_t& plot)
{
    const Pen_t savedPen = dc.SelectPen(settings_.grid.Pen());
    dc.Rectangle({plot.left, plot.top - 1, plot.right + 2, plot.bottom + 1});
    const std::vector<Tick_t>& ticks = y_->Ticks();
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const std::int32_t y = plot.bottom - y_->ValueToPixel(plot.bottom - plot.top, ticks[i].value);
        // The first tick only supplies the lower edge of the first band, so n ticks make n - 1
        // bands.
        if (i > 0) {
            const pal::gui::Color_t c = i % 2 == 1 ? settings_.color1 : settings_.color2;
            dc.FillSolidRect({plot.left, y, plot.right + 1, previous + 1}, c);
        }
        previous = y;
    }
    // A second pass is needed because a band also fills the row of its lower tick and would cover
    // a line drawn there earlier. Writing i + 1 < size keeps the unsigned arithmetic from wrapping
    // when there are no ticks.
    for (std::size_t i = 1; i + 1 < ticks.size(); ++i) {
        const std::int32_t y = plot.bottom - y_->ValueToPixel(plot.bottom - plot.top, ticks[i].value);
        StraightLine(dc, {plot.left, y}, {plot.right + 2, y});
    }
    dc.SelectPen(savedPen);
}

void AreaPlot_t::Draw(Dc_t& dc, const Rect_t& plot)
{
    const std::size_t n = xs_->Size();
    glo::Assert(n == ys_->Size(), "PLT_AreaPlot", 172);
    glo::Assert(n > 1, "PLT_AreaPlot", 173);
    gdi::Clipper_t clip(dc, Rect_t{plot.left, plot.top, plot.right + 1, plot.bottom});
    std::vector<Point_t> points(n);
    // The pixels are computed once and shared by fill, curve and markers, so the three line up
    // exactly.
    for (std::size_t i = 0; i < n; ++i) points[i] = projector_->DataToPixel({xs_->ValueAt(i), ys_->ValueAt(i)});
    const std::int32_t edge = settings_.fillToBottom ? plot.bottom : plot.top;
    const Pen_t savedPen = dc.SelectPen({pal::gui::PenStyle_t::kSolid, 0, settings_.fill});
    const Brush_t savedBrush = dc.SelectBrush(Brush_t::Solid(settings_.fill));
    // One four-sided piece per segment, from the curve to the edge and back. The pen has the fill
    // colour, so no outline shows between neighbours.
    for (std::size_t i = 1; i < n; ++i) {
        const Point_t p = points[i - 1], q = points[i];
        dc.Polygon({p, {p.x, edge}, {q.x, edge}, q});
    }
    dc.MoveTo(points[0]);
    pal::gui::Color_t colour = static_cast<pal::gui::Color_t>(ys_->TagAt(0));
    dc.SelectPen({settings_.lineStyle, settings_.lineWidth, colour});
    for (std::size_t i = 1; i < n; ++i) {
        const pal::gui::Color_t c = static_cast<pal::gui::Color_t>(ys_->TagAt(i));
        // The pen changes before the segment is drawn, so the segment ending at point i has the
        // colour of tag i. The current position survives the change and the curve stays joined.
        if (c != colour) {
            colour = c;
            dc.SelectPen({settings_.lineStyle, settings_.lineWidth, colour});
        }
        dc.LineTo(points[i]);
    }
    if (settings_.markerRadius > 0) {
        const std::int32_t r = settings_.markerRadius;
        dc.SelectPen(settings_.markerPen.Pen());
        dc.SelectBrush(Brush_t::Solid(settings_.markerBrush));
        for (const Point_t& p : points) dc.Ellipse({p.x - r, p.y - r, p.x + r, p.y + r});
    }
    dc.SelectBrush(savedBrush);
    dc.SelectPen(savedPen);
}

void SymbolOverlay_t::Draw(Dc_t& dc, const Rect_t& plot)
{
    const std::size_t n = xs_->Size();
    glo::Assert(n == ys_->Size(), "PLT_SymbolOverlay", 145);
    const Rect_t inside{plot.left, plot.top, plot.right + 1, plot.bottom};
    const Pen_t savedPen = dc.SelectPen(settings_.pen.Pen());
    const Brush_t savedBrush = dc.SelectBrush(Brush_t::Solid(settings_.brush));
    for (std::size_t i = 0; i < n; ++i) {
        const Point_t p = projector_->DataToPixel({xs_->ValueAt(i), ys_->ValueAt(i)});
        // The centre alone decides: a symbol just inside the edge is drawn whole, as no clipping
        // is set here.
        if (!inside.Contains(p)) continue;
        const std::int32_t index = ys_->TagAt(i);
        gdi::ImageList_t* images = const_cast<gdi::ImageList_t*>(settings_.images);
        const bool hasImage = images != nullptr && index >= 0 && index < images->GetCount();
        const pal::gui::Size_t opaque = hasImage ? images->GetOpaqueSize(index) : pal::gui::Size_t{};
        // The halves are integer divisions: an opaque width of 15 gives 7.
        const double ha = opaque.cx / 2, hb = opaque.cy / 2;
        // The circle surrounds the opaque part by half its diagonal plus 4, rounded: 16 by 16
        // gives 11.31 + 4, so 15. Without an image the radius is 4.
        const std::int32_t r = static_cast<std::int32_t>(std::floor(std::sqrt(ha * ha + hb * hb) + 4 + 0.5));
        dc.Ellipse({p.x - r, p.y - r, p.x + r, p.y + r});
        if (hasImage) {
            const pal::gui::Size_t size = images->GetImageSize();
            images->Draw(dc, index, {p.x - size.cx / 2, p.y - size.cy / 2});
        }
    }
    dc.SelectBrush(savedBrush);
    dc.SelectPen(savedPen);
}

} // namespace plt
