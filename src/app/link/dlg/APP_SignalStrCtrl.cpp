// APP_SignalStrCtrl.cpp - the signal strength bars.

#include "app/link/dlg/APP_SignalStrCtrl.h"
#include "cel/gui/CEL_SatelliteViewCtrl.h"

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Dialog.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

SignalStrCtrl_t::Colors_t& SignalColors()
{
    static SignalStrCtrl_t::Colors_t colors{};
    return colors;
}

void RegisterSignalClassOnce()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    const bool done = pal::gui::RegisterWindowClass(SignalStrCtrl_t::kClassName, [](QWidget*) -> QWidget* { return nullptr; });
    glo::Assert(done || pal::gui::IsWindowClassRegistered(SignalStrCtrl_t::kClassName), __FILE__, __LINE__);
}


} // namespace

SignalStrCtrl_t::SignalStrCtrl_t()
{
    RegisterSignalClassOnce();
    SetColorScheme(0);
}

SignalStrCtrl_t::~SignalStrCtrl_t() { Destroy(); }

const SignalStrCtrl_t::Colors_t& SignalStrCtrl_t::GetColors() noexcept { return SignalColors(); }

void SignalStrCtrl_t::SetColorScheme(int scheme)
{
    Colors_t& colors = SignalColors();
    const bool day = scheme == 0;
    colors.background = day ? 0xFFFFFFu : 0x000000u;
    colors.text = day ? 0x000000u : 0xB0FFFFu;
    colors.grid = colors.text;
    colors.trackedBar = 0x00FF00u;
    colors.otherBar = 0x00FFFFu;
    Changed();
}

void SignalStrCtrl_t::SetSatData(const ioa::SatDataMsg_t& report)
{
    satellites_.clear();
    for (const ioa::SatEntry_t& entry : report.satellites)
        if (cel::SatelliteViewCtrl_t::IsShownNumber(entry.satelliteNumber)) satellites_[entry.satelliteNumber] = entry;
    Changed();
}

void SignalStrCtrl_t::SetMonitorData(const ioa::SvMonitorMsg_t& report)
{
    satellites_.clear();
    for (const ioa::SvMonitorEntry_t& record : report.records) {
        if (!cel::SatelliteViewCtrl_t::IsShownNumber(record.satelliteNumber)) continue;
        ioa::SatEntry_t entry;
        entry.signalStrength = static_cast<std::int16_t>(record.signal);
        entry.elevation = record.elevation;
        entry.azimuth = 0;
        entry.satelliteNumber = record.satelliteNumber;
        entry.status = 1;
        satellites_[record.satelliteNumber] = entry;
    }
    Changed();
}

void SignalStrCtrl_t::Clear()
{
    satellites_.clear();
    Changed();
}

void SignalStrCtrl_t::Changed()
{
    if (HasWindow()) Invalidate(false);
}

// The satellite's label as the sky plot beside the bars shows it: an augmentation satellite
// 121 to 137 reads as its NMEA number.
std::string SignalStrCtrl_t::LabelOf(unsigned number) { return cel::SatelliteViewCtrl_t::LabelOf(number); }

double SignalStrCtrl_t::BarFraction(std::int32_t signalStrength)
{
    return std::clamp((signalStrength - 3000) / 1800.0, 0.01, 1.0);
}

void SignalStrCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    const Colors_t& colors = SignalColors();
    const pal::gui::Rect_t client = GetClientRect();
    const std::int32_t width = client.right - client.left;
    dc.FillSolidRect(client, colors.background);
    dc.SetTextColor(colors.text);
    dc.SetBkColor(colors.background);
    dc.SetTextAlign(pal::gui::kTaCenter);

    const pal::gui::Size_t digits = dc.GetTextExtent("88");
    const std::int32_t y0 = client.bottom - digits.cy;
    const std::int32_t x0 = 2 * digits.cx / 3;
    const std::int32_t pitch = (width - 2 * x0) / (kColumns - 1);

    const pal::gui::Pen_t oldPen = dc.SelectPen(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1, colors.grid});
    for (const double f : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const auto y = static_cast<std::int32_t>(std::lround(y0 - y0 * f));
        dc.MoveTo({client.left, y});
        dc.LineTo({client.right, y});
    }
    dc.SelectPen(pal::gui::Pen_t{});

    auto satellite = satellites_.begin();
    for (int column = 0; column < kColumns; ++column) {
        const std::int32_t x = x0 + column * pitch;
        if (satellite == satellites_.end()) {
            dc.TextOut({x, y0}, "--");
            continue;
        }
        const ioa::SatEntry_t& entry = satellite->second;
        dc.TextOut({x, y0}, LabelOf(satellite->first));
        const double q = BarFraction(entry.signalStrength);
        const pal::gui::Brush_t oldBrush =
            dc.SelectBrush(pal::gui::Brush_t::Solid((entry.status & 1) != 0 ? colors.trackedBar : colors.otherBar));
        dc.Rectangle({x - pitch / 3, static_cast<std::int32_t>(y0 - q * y0), x + pitch / 3, y0});
        dc.SelectBrush(oldBrush);
        ++satellite;
    }
    dc.SelectPen(oldPen);
}

} // namespace app
