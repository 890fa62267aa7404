// CEL_SatelliteViewCtrl.cpp - the sky plot.

#include "cel/gui/CEL_SatelliteViewCtrl.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Dialog.h"

#include <algorithm>
#include <cmath>

namespace cel {

namespace {

constexpr double kSkyPlotPi = 3.14159265358979323846;

void RegisterSkyPlotClassOnce()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    const bool done =
        pal::gui::RegisterWindowClass(SatelliteViewCtrl_t::kClassName, [](QWidget*) -> QWidget* { return nullptr; });
    glo::Assert(done || pal::gui::IsWindowClassRegistered(SatelliteViewCtrl_t::kClassName), __FILE__, __LINE__);
}

// The numbers a unit reports for GPS satellites (1 to 32, some units up to 49) and for the
// augmentation satellites (121 to 138); anything else is no satellite to show.
bool SkyPlotShowsNumber(unsigned number) { return (number >= 1 && number <= 49) || (number >= 121 && number <= 138); }

pal::gui::Point_t SkyPlotPoint(const SatelliteViewCtrl_t::PlotPoint_t& p)
{
    return {static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))};
}

} // namespace

SatelliteViewCtrl_t::PlotPoint_t SatelliteViewCtrl_t::PlotPosition(double azimuth, double elevation, double centreX,
                                                                   double centreY, double radius)
{
    const double e = std::clamp(elevation, 0.0, 90.0);
    const double r = radius * (90.0 - e) / 90.0;
    const double a = std::fmod(azimuth, 360.0) * kSkyPlotPi / 180.0;
    return {centreX + r * std::sin(a), centreY - r * std::cos(a)};
}

SatelliteViewCtrl_t::SatelliteViewCtrl_t()
{
    RegisterSkyPlotClassOnce();
    SetColorScheme(0);
}

SatelliteViewCtrl_t::~SatelliteViewCtrl_t() { Destroy(); }

void SatelliteViewCtrl_t::SetColorScheme(int scheme)
{
    const bool day = scheme == 0;
    colors_.background = day ? 0xFFFFFFu : 0x000000u;
    colors_.sky = day ? 0xF4EAD8u : 0x201000u;
    colors_.grid = day ? 0x808080u : 0x606060u;
    colors_.text = day ? 0x000000u : 0xB0FFFFu;
    colors_.tracked = 0x00C000u;
    colors_.untracked = day ? 0xC0C0C0u : 0x505050u;
    Changed();
}

void SatelliteViewCtrl_t::SetSatData(const ioa::SatDataMsg_t& report)
{
    satellites_.clear();
    for (const ioa::SatEntry_t& entry : report.satellites) {
        // A unit reports an elevation above 90 for a satellite it has no position of.
        if (!SkyPlotShowsNumber(entry.satelliteNumber) || entry.elevation > 90) continue;
        satellites_[entry.satelliteNumber] = entry;
    }
    Changed();
}

void SatelliteViewCtrl_t::Clear()
{
    satellites_.clear();
    Changed();
}

void SatelliteViewCtrl_t::Changed()
{
    if (HasWindow()) Invalidate(false);
}

std::string SatelliteViewCtrl_t::LabelOf(unsigned number)
{
    // The augmentation satellites 122 to 139 are shown as 35 to 52, as the signal bars do.
    const unsigned shown = number >= 122 && number <= 139 ? number - 87 : number;
    if (number == 0 || shown > 50) return "--";
    return std::string{static_cast<char>('0' + shown / 10), static_cast<char>('0' + shown % 10)};
}

void SatelliteViewCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    const pal::gui::Rect_t client = GetClientRect();
    dc.FillSolidRect(client, colors_.background);
    const pal::gui::Size_t letter = dc.GetTextExtent("W");
    const double width = client.right - client.left;
    const double height = client.bottom - client.top;
    // Room for the compass letters around the disc.
    const double radius = std::max(1.0, std::min(width, height) / 2.0 - letter.cy - 1);
    const double cx = client.left + width / 2.0;
    const double cy = client.top + height / 2.0;

    const pal::gui::Pen_t oldPen = dc.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, colors_.grid});
    const pal::gui::Brush_t oldBrush = dc.SelectBrush(pal::gui::Brush_t::Solid(colors_.sky));
    auto ring = [&](double r) {
        return pal::gui::Rect_t{static_cast<std::int32_t>(std::lround(cx - r)), static_cast<std::int32_t>(std::lround(cy - r)),
                                static_cast<std::int32_t>(std::lround(cx + r)), static_cast<std::int32_t>(std::lround(cy + r))};
    };
    dc.Ellipse(ring(radius));
    dc.SelectBrush(pal::gui::Brush_t{});
    for (const double elevation : {30.0, 60.0}) dc.Ellipse(ring(radius * (90.0 - elevation) / 90.0));
    for (const double azimuth : {0.0, 90.0}) {
        dc.MoveTo(SkyPlotPoint(PlotPosition(azimuth, 0, cx, cy, radius)));
        dc.LineTo(SkyPlotPoint(PlotPosition(azimuth + 180.0, 0, cx, cy, radius)));
    }

    dc.SetTextColor(colors_.text);
    dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    dc.SetTextAlign(pal::gui::kTaCenter);
    const double letterRadius = radius + letter.cy / 2.0 + 1;
    const char* const compass[] = {"N", "E", "S", "W"};
    for (int i = 0; i < 4; ++i) {
        const PlotPoint_t p = PlotPosition(90.0 * i, 0, cx, cy, letterRadius);
        dc.TextOut({static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y - letter.cy / 2.0))},
                   compass[i]);
    }

    // Each satellite a disc big enough for its two digits.
    const pal::gui::Size_t digits = dc.GetTextExtent("88");
    const double discRadius = std::max(digits.cx, digits.cy) / 2.0 + 2;
    for (const auto& [number, entry] : satellites_) {
        const PlotPoint_t p = PlotPosition(entry.azimuth, entry.elevation, cx, cy, radius);
        const bool tracked = (entry.status & 1) != 0;
        dc.SelectBrush(pal::gui::Brush_t::Solid(tracked ? colors_.tracked : colors_.untracked));
        dc.Ellipse({static_cast<std::int32_t>(std::lround(p.x - discRadius)), static_cast<std::int32_t>(std::lround(p.y - discRadius)),
                    static_cast<std::int32_t>(std::lround(p.x + discRadius)), static_cast<std::int32_t>(std::lround(p.y + discRadius))});
        dc.TextOut({static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y - digits.cy / 2.0))},
                   LabelOf(number));
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

} // namespace cel
