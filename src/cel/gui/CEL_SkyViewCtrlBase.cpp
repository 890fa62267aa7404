// CEL_SkyViewCtrlBase.cpp - the sky plot under the bodies.

#include "cel/gui/CEL_SkyViewCtrlBase.h"

#include "geo/GEO_CardinalDirections.h"

#include <algorithm>
#include <cmath>

namespace cel {

namespace {
// Maps directions in the sky to pixels and paints the plot's circles and compass letters. Each
// Draw first lays the plot out for the current client rectangle, and PolarToPoint then depends on
// that centre and diameter. A derived view therefore calls the base Draw before it places its own
// bodies.
constexpr double kSkyHalfPi = 1.57079632679489661923;
}

SkyViewCtrlBase_t::SkyViewCtrlBase_t(int scheme) { CreateDrawingObjects(scheme); }

SkyViewCtrlBase_t::~SkyViewCtrlBase_t() { Destroy(); }

void SkyViewCtrlBase_t::CreateDrawingObjects(int scheme)
{
    const bool day = scheme == 0;
    colors_.pen = day ? pal::gui::Rgb(0, 0, 0) : pal::gui::Rgb(255, 255, 176);
    colors_.brush = day ? pal::gui::Rgb(255, 255, 255) : pal::gui::Rgb(0, 0, 0);
    colors_.text = colors_.pen;
    // The constructor gets here before a window exists, so it just stores the colours.
    if (HasWindow()) Refresh();
}

void SkyViewCtrlBase_t::Refresh()
{
    if (!HasWindow()) return;
    Invalidate(true);
    // The parent's area under the control is invalidated too, not just the control itself.
    if (pal::gui::Window_t* parent = GetParent()) parent->InvalidateRect(GetRectInParent(), true);
}

void SkyViewCtrlBase_t::PlaceIn(const pal::gui::Rect_t& client)
{
    // A client area of 200 by 120 gives d = 120, a centre 60 pixels in from the left and top, and
    // a diameter of 108. The tenth left over gives the horizon labels room.
    const int d = std::min(client.Width(), client.Height());
    centreX_ = client.left + d / 2;
    centreY_ = client.top + d / 2;
    diameter_ = static_cast<int>(d * 0.9);
}

pal::gui::Point_t SkyViewCtrlBase_t::PolarToPoint(double azimuth, double elevation) const
{
    // The radius falls linearly with elevation: for a diameter of 108 it is 54 at the horizon, 27
    // at 45 degrees and 0 at the zenith. Cosine is subtracted because y grows downwards.
    const double r = (1 - elevation / kSkyHalfPi) * diameter_ * 0.5;
    return {static_cast<std::int32_t>(std::lround(centreX_ + r * std::sin(azimuth))),
            static_cast<std::int32_t>(std::lround(centreY_ - r * std::cos(azimuth)))};
}

void SkyViewCtrlBase_t::DrawLabel(pal::gui::Dc_t& dc, double azimuth, double elevation, const std::string& text) const
{
    const pal::gui::Point_t p = PolarToPoint(azimuth, elevation);
    const pal::gui::Size_t size = dc.GetTextExtent(text);
    dc.ExtTextOut({p.x, p.y - size.cy / 2}, 0, nullptr, text);
}

void SkyViewCtrlBase_t::Draw(pal::gui::Dc_t& dc)
{
    const pal::gui::Rect_t rc = GetClientRect();
    dc.SetTextAlign(pal::gui::kTaCenter | pal::gui::kTaTop);
    dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    PlaceIn(rc);
    const int R = diameter_ / 2, q = diameter_ / 4;
    const pal::gui::Pen_t oldPen = dc.SelectPen({pal::gui::PenStyle_t::kSolid, 1, colors_.pen});
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(colors_.brush));
    // Largest first, since each filled ellipse would cover a smaller one drawn before it.
    for (const int radius : {R, q, 4})
        dc.Ellipse({centreX_ - radius, centreY_ - radius, centreX_ + radius, centreY_ + radius});
    const pal::gui::Color_t oldText = dc.SetTextColor(colors_.text);
    for (int i = 0; i < 4; ++i) {
        // Direction indices 0, 2, 4 and 6 go with azimuths of 0, 90, 180 and 270 degrees.
        const geo::CardinalDirection_t direction(static_cast<std::int32_t>(2 * i));
        DrawLabel(dc, i * kSkyHalfPi, 0, direction.GetAbbreviation());
    }
    dc.SetTextColor(oldText);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void SkyViewCtrlBase_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    // The part of the control beside the square plot shows the dialog's face.
    dc.FillSolidRect(GetClientRect(), pal::gui::GetSysColor(pal::gui::SysColor_t::kBtnFace));
    Draw(dc);
}

} // namespace cel
