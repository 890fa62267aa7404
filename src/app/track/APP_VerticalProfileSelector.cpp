// APP_VerticalProfileSelector.cpp - the profile selector's modes, gestures and drawing.
#include "app/track/APP_VerticalProfileSelector.h"

#include "gdi/GDI_Savers.h"
#include "pal/gui/PAL_Window.h"
#include "plt/PLT_WindowBase.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <cstdlib>

namespace app {

using pal::gui::Point_t;
using pal::gui::Rect_t;

// The listener is kept as a pointer and not owned, so it must outlive the selector.
VerticalProfileSelector_t::VerticalProfileSelector_t(const plt::SelectorSettings_t& settings,
                                                     const plt::ProjectorIntf_t& projector, const plt::SeriesIntf_t& xs,
                                                     const plt::SeriesIntf_t& ys, const Rect_t& plot,
                                                     ProfileListenerIntf_t& listener)
    : plt::BasicSelector_t(settings, projector, xs, ys, plot), listener_(&listener)
{
}

// Converts in two steps, from pixels to the values of the scales and from those to base units. The
// line only tells a failed assertion which getter was called too early.
plt::DataPoint_t VerticalProfileSelector_t::ToBase(const std::optional<Point_t>& p, unsigned line) const
{
    glo::Assert(p.has_value(), "VerticalProfileSelector", line);
    const plt::DataPoint_t d = projector_->PixelToData(p->x, p->y);
    return {xs_->ToBase(d.first), ys_->ToBase(d.second)};
}

// Set by a left press on the plot in zoom mode. The listener can rely on it and on the end point
// during OnZoomToRange.
plt::DataPoint_t VerticalProfileSelector_t::GetZoomStart() const { return ToBase(zoomStart_, 481); }

// Set just before OnZoomInAt and OnZoomOutAt are called, and meant to be read from within them.
plt::DataPoint_t VerticalProfileSelector_t::GetClickPoint() const { return ToBase(zoomClick_, 498); }

plt::DataPoint_t VerticalProfileSelector_t::GetZoomEnd() const { return ToBase(zoomEnd_, 515); }

plt::DataPoint_t VerticalProfileSelector_t::GetDataCentre() const
{
    return {xs_->ToBase((xs_->Min() + xs_->Max()) / 2), ys_->ToBase((ys_->Min() + ys_->Max()) / 2)};
}

// A marker keeps its X and gets a new Y from the new curve. Call it once the series hold the new
// data, since it reads their range and interpolates on them.
void VerticalProfileSelector_t::Revalidate()
{
    for (std::optional<plt::DataPoint_t>* marker : {&markerA_, &markerB_}) {
        if (!*marker) continue;
        // The test for an empty series comes first, so that Min and Max are asked only when there
        // is data. A marker at 12 is dropped when the new data run from 5 to 10.
        if (!xs_->IsEmpty() && (*marker)->first >= xs_->Min() && (*marker)->first <= xs_->Max())
            *marker = projector_->Interpolate((*marker)->first);
        else
            marker->reset();
    }
    // The gesture's points are pixels and mean other data once the curve has changed.
    ClearGesture();
}

void VerticalProfileSelector_t::ClearGesture()
{
    zoomStart_.reset();
    zoomClick_.reset();
    zoomEnd_.reset();
}

// Returns the optional itself, so that PlaceMarker can set it or clear it. Zoom mode has no marker
// and must not come here.
std::optional<plt::DataPoint_t>& VerticalProfileSelector_t::ModeMarker(unsigned line)
{
    glo::Assert(mode_ == kMarkerA || mode_ == kMarkerB, "VerticalProfileSelector", line);
    return mode_ == kMarkerA ? markerA_ : markerB_;
}

void VerticalProfileSelector_t::PlaceMarker(std::int32_t x, std::int32_t y, unsigned line)
{
    std::optional<plt::DataPoint_t>& marker = ModeMarker(line);
    // Runs on each move of a marker drag: leaving the plot takes the marker away, and coming back
    // with the button still down places it again.
    if (InHitRect(x, y))
        marker = projector_->SnapToCurve(x, y);
    else
        marker.reset();
}

void VerticalProfileSelector_t::OnLButtonDown(pal::gui::Window_t& window, std::int32_t x, std::int32_t y)
{
    // SetMode accepts any number, so the handlers check the mode before they act on it.
    glo::Assert(mode_ >= kMarkerA && mode_ <= kZoom, "VerticalProfileSelector", 128);
    // With the capture, moves and the release still arrive when the pointer leaves the window
    // during a drag.
    window.SetCapture();
    ClearGesture();
    // A press off the plot leaves the start unset, so the drag that follows cannot select a range.
    if (mode_ == kZoom && InHitRect(x, y)) zoomStart_ = Point_t{ClampX(x), y};
}

void VerticalProfileSelector_t::OnLButtonUp(pal::gui::Window_t& window, std::int32_t x, std::int32_t y)
{
    glo::Assert(mode_ >= kMarkerA && mode_ <= kZoom, "VerticalProfileSelector", 198);
    window.ReleaseCapture();
    zoomClick_.reset();
    const bool inside = InHitRect(x, y);
    if (mode_ != kZoom) {
        PlaceMarker(x, y, 198);
    } else if (inside) {
        // OnMouseMove sets the end only after a long enough drag, so both points being present
        // tells a drag from a click.
        if (zoomStart_ && zoomEnd_) {
            // Takes the place of the release, which may differ from that of the last move.
            zoomEnd_ = Point_t{ClampX(x), y};
            listener_->OnZoomToRange();
        } else {
            // A start left by the press is dropped, so that the listener finds only the click
            // point.
            zoomStart_.reset();
            zoomEnd_.reset();
            zoomClick_ = Point_t{ClampX(x), y};
            listener_->OnZoomInAt();
        }
    }
    window.Invalidate(false);
}

void VerticalProfileSelector_t::OnMouseMove(pal::gui::Window_t& window, std::int32_t x, std::int32_t y,
                                            std::uint32_t flags)
{
    glo::Assert(mode_ >= kMarkerA && mode_ <= kZoom, "VerticalProfileSelector", 268);
    // A move without the button means that no drag is going on, so leftovers go, such as those of
    // a release outside the plot.
    if ((flags & pal::gui::kMkLButton) == 0) {
        ClearGesture();
        return;
    }
    zoomClick_.reset();
    const bool inside = InHitRect(x, y);
    if (mode_ != kZoom) {
        PlaceMarker(x, y, 268);
    } else if (inside && zoomStart_ && std::abs(zoomStart_->x - x) > 9) {
        zoomEnd_ = Point_t{ClampX(x), y};
    } else {
        zoomEnd_.reset();
    }
    window.Invalidate(false);
}

// The press does nothing; zooming out waits for the release.
void VerticalProfileSelector_t::OnRButtonDown(pal::gui::Window_t&, std::int32_t, std::int32_t) {}

// The click point must be set before the listener is called, since GetClickPoint asserts it. A
// drag in progress is dropped first.
void VerticalProfileSelector_t::OnRButtonUp(pal::gui::Window_t&, std::int32_t x, std::int32_t y)
{
    if (mode_ != kZoom) return;
    ClearGesture();
    if (!InHitRect(x, y)) return;
    zoomClick_ = Point_t{ClampX(x), y};
    listener_->OnZoomOutAt();
}

void VerticalProfileSelector_t::OnSetCursor(pal::gui::Window_t& window, std::int32_t x, std::int32_t y)
{
    glo::Assert(mode_ >= kMarkerA && mode_ <= kZoom, "VerticalProfileSelector", 342);
    QWidget* widget = window.GetWidget();
    if (widget == nullptr) return;
    if (!InHitRect(x, y))
        widget->setCursor(Qt::ArrowCursor);
    else
        widget->setCursor(mode_ == kZoom ? Qt::SizeHorCursor : Qt::CrossCursor);
}

void VerticalProfileSelector_t::DrawMarker(pal::gui::Dc_t& dc, Point_t p, std::vector<Rect_t>& occupied, bool isA)
{
    const pal::gui::Pen_t saved = dc.SelectPen(isA ? penA_ : penB_);
    // The null brush leaves the inside of the marker unfilled, so the curve shows through.
    const pal::gui::Brush_t brush = dc.SelectBrush(pal::gui::Brush_t::Null());
    plt::BasicSelector_t::DrawMarker(dc, p, occupied, isA);
    // The pen is chosen again because the base class's drawing may have left another one selected.
    dc.SelectPen(isA ? penA_ : penB_);
    // Four short strokes around the marker, left, up, right and down. For p.x = 50 the left one
    // runs from 46 to 43 and the right one from 55 to 57.
    const std::int32_t whiskers[4][4] = {
        {p.x - 4, p.y, p.x - 7, p.y}, {p.x, p.y - 4, p.x, p.y - 7}, {p.x + 5, p.y, p.x + 7, p.y}, {p.x, p.y + 5, p.x, p.y + 7}};
    for (const auto& w : whiskers) {
        plt::StraightLine(dc, {w[0], w[1]}, {w[2], w[3]});
    }
    dc.SelectBrush(brush);
    dc.SelectPen(saved);
}

void VerticalProfileSelector_t::DrawExtra(pal::gui::Dc_t& dc)
{
    if (!zoomStart_ || !zoomEnd_) return;
    // The drag may go either way, so the ends are put in order first.
    const std::int32_t lo = std::min(zoomStart_->x, zoomEnd_->x), hi = std::max(zoomStart_->x, zoomEnd_->x);
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    const pal::gui::Color_t colour = pal::gui::Rgb(static_cast<std::uint8_t>(highlight.red()),
                                                   static_cast<std::uint8_t>(highlight.green()),
                                                   static_cast<std::uint8_t>(highlight.blue()));
    // Masking combines the highlight with the pixels already there, so the curve stays visible
    // under the band.
    gdi::Rop2Saver_t rop(dc, pal::gui::Rop2_t::kMaskPen);
    const pal::gui::Pen_t pen = dc.SelectPen({pal::gui::PenStyle_t::kSolid, 1, colour});
    const pal::gui::Brush_t brush = dc.SelectBrush(pal::gui::Brush_t::Solid(colour));
    dc.Rectangle({lo, plot_->top, hi, plot_->bottom + 1});
    // The old brush and pen go back, so later drawing on this context is not affected.
    dc.SelectBrush(brush);
    dc.SelectPen(pen);
}

} // namespace app
