// CEL_SatelliteViewCtrl.cpp - the satellites in the sky plot.

#include "cel/gui/CEL_SatelliteViewCtrl.h"

#include "afx/AFX_Resources.h"
#include "cel/gui/CEL_WindowClass.h"

namespace cel {

namespace {
// Draws satellites over the sky plot inherited from the base view. SetSatData replaces the held
// report and asks for a repaint; Draw then lays out the plot, filters the entries, and puts an
// icon and a number at each one's place. Angles arrive in degrees and are divided by this
// constant, because the plot's geometry works in radians.
constexpr double kSatDegreesPerRadian = 57.29577951;
}

SatelliteViewCtrl_t::SatelliteViewCtrl_t(int scheme) : SkyViewCtrlBase_t(scheme), images_(kIconWidth, kIconWidth)
{
    RegisterControlClass(SatelliteViewCtrl_t::kClassName);
    const QImage strip = afx::LoadBitmapResource(kBitmapIcons);
    if (!strip.isNull()) images_.AddStrip(strip, pal::gui::Rgb(128, 128, 128));
}

void SatelliteViewCtrl_t::SetSatData(const std::optional<ioa::SatDataMsg_t>& report)
{
    satData_ = report;
    Refresh();
}

bool SatelliteViewCtrl_t::IsShownNumber(unsigned number) { return (number >= 1 && number <= 49) || (number >= 121 && number <= 138); }

bool SatelliteViewCtrl_t::Shows(const ioa::SatEntry_t& entry)
{
    return IsShownNumber(entry.satelliteNumber) && entry.elevation <= 90;
}

std::vector<ioa::SatEntry_t> SatelliteViewCtrl_t::GetSatellites() const
{
    std::vector<ioa::SatEntry_t> shown;
    // No report gives an empty list, so Draw leaves just the bare plot.
    if (!satData_) return shown;
    for (const ioa::SatEntry_t& entry : satData_->satellites)
        if (Shows(entry)) shown.push_back(entry);
    return shown;
}

int SatelliteViewCtrl_t::CellOf(const ioa::SatEntry_t& entry)
{
    if (entry.signalStrength < 3000) return kWeak;
    return (entry.status & 1) != 0 ? kTrackedFlagged : kTracked;
}

std::string SatelliteViewCtrl_t::LabelOf(unsigned number)
{
    // The augmentation satellites 121 to 138 follow the GPS numbers, as the NMEA numbers do.
    const unsigned index = number >= 121 && number <= 138 ? number - 88 : number - 1;
    // Numbers 51 to 120 give an index of 50 or more and end here. 121 gives index 33 and so reads
    // "34".
    if (number == 0 || index > 49) return "--";
    const unsigned shown = index + 1;
    return std::string{static_cast<char>('0' + shown / 10), static_cast<char>('0' + shown % 10)};
}

SatelliteViewCtrl_t::Mark_t SatelliteViewCtrl_t::MarkOf(const ioa::SatEntry_t& entry, int labelHeight) const
{
    const pal::gui::Point_t p = PolarToPoint(entry.azimuth / kSatDegreesPerRadian, entry.elevation / kSatDegreesPerRadian);
    // With a label 16 pixels high the icon starts 8 + 4 = 12 pixels above the point, which centres
    // its 24 pixels there.
    return {{p.x - kIconWidth / 2, p.y - labelHeight / 2 - 4}, p, CellOf(entry), LabelOf(entry.satelliteNumber)};
}

void SatelliteViewCtrl_t::Draw(pal::gui::Dc_t& dc)
{
    // The base must draw first: it sets the centre and diameter that MarkOf needs, and leaves the
    // text alignment centred for the labels.
    SkyViewCtrlBase_t::Draw(dc);
    // The numbers in the DC's own colour (black), over their icons.
    for (const ioa::SatEntry_t& entry : GetSatellites()) {
        const std::string text = LabelOf(entry.satelliteNumber);
        const Mark_t mark = MarkOf(entry, dc.GetTextExtent(text).cy);
        images_.Draw(dc, mark.cell, mark.icon);
        DrawLabel(dc, entry.azimuth / kSatDegreesPerRadian, entry.elevation / kSatDegreesPerRadian, text);
    }
}

} // namespace cel
