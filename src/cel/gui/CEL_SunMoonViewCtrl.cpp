// CEL_SunMoonViewCtrl.cpp - the sun and the moon in the sky plot.

#include "cel/gui/CEL_SunMoonViewCtrl.h"

#include "afx/AFX_Resources.h"
#include "cel/gui/CEL_Celestial.h"
#include "cel/gui/CEL_WindowClass.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

#include <cmath>

namespace cel {

// Adds two icons, one for each body, to the base sky plot. SetPositionAndTime stores the inputs
// and requests a repaint; Draw lays out the plot through the base and then has Marks compute both
// places afresh.
SunMoonViewCtrl_t::SunMoonViewCtrl_t(int scheme) : SkyViewCtrlBase_t(scheme), images_(16, 16)
{
    RegisterControlClass(SunMoonViewCtrl_t::kClassName);
    const QImage strip = afx::LoadBitmapResource(kBitmapIcons);
    if (!strip.isNull()) images_.AddStrip(strip, pal::gui::Rgb(128, 128, 128));
}

void SunMoonViewCtrl_t::SetPositionAndTime(const geo::Position_t& position, glo::Time_t time)
{
    position_ = position;
    time_ = time;
    Refresh();
}

std::vector<SunMoonViewCtrl_t::Mark_t> SunMoonViewCtrl_t::Marks() const
{
    if (!position_ || !time_) return {};
    const SkyPlace_t sun = SunPlace(*position_, *time_), moon = MoonPlace(*position_, *time_);
    // The sign picks the cell while the absolute value picks the place: at -30 degrees a body sits
    // where +30 would, two thirds of the radius from the centre.
    return {{PolarToPoint(sun.azimuth, std::abs(sun.elevation)), sun.elevation >= 0 ? kSunUp : kSunDown},
            {PolarToPoint(moon.azimuth, std::abs(moon.elevation)), moon.elevation >= 0 ? kMoonUp : kMoonDown}};
}

void SunMoonViewCtrl_t::Draw(pal::gui::Dc_t& dc)
{
    SkyViewCtrlBase_t::Draw(dc);
    // Half of the 16-pixel icon is taken off to centre it.
    for (const Mark_t& m : Marks()) images_.Draw(dc, m.cell, {m.centre.x - 8, m.centre.y - 8});
}

} // namespace cel
