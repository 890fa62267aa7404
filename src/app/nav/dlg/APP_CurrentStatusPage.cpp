// APP_CurrentStatusPage.cpp - the current status page.

#include "app/nav/dlg/APP_CurrentStatusPage.h"

#include "glo/GLO_Exception.h"

namespace app {

// Builds the three child dialogs with the page, creates their windows over placeholder controls
// when the page is initialised, and hands the colour scheme on to them; a null server or navigator
// in sources means the program's own instance, whereas the three unit pointers must not be null.
CurrentStatusPage_t::CurrentStatusPage_t(const StatusUnits_t& units, const StatusSources_t& sources)
    : afx::ResizablePropertyPage_t(kTemplate),
      info_(*units.speed, *units.elevation, sources.positions ? *sources.positions : PvtServer_t::Instance(),
            sources.mmp ? *sources.mmp : MmpServer_t::Instance(), sources.lockOnRoad),
      compass_(sources.mmp ? *sources.mmp : MmpServer_t::Instance(),
               sources.navigator ? *sources.navigator : Navigator_t::Instance(),
               sources.positions ? *sources.positions : PvtServer_t::Instance(), sources.lockOnRoad),
      nav_(*units.distance, sources.navigator ? *sources.navigator : Navigator_t::Instance(), sources.timeOfDay)
{
}

void CurrentStatusPage_t::Place(pal::gui::Dialog_t& child, std::int32_t placeholder)
{
    pal::gui::Window_t* place = GetDlgItem(placeholder);
    glo::Assert(place != nullptr, __FILE__, __LINE__);
    // Created with the page as parent, so the placeholder's rectangle, given in the page's
    // coordinates, fits without conversion.
    glo::Assert(child.CreateModeless(this), __FILE__, __LINE__);
    child.MoveWindow(place->GetRectInParent());
    child.Show(true);
}

bool CurrentStatusPage_t::OnInitDialog()
{
    Place(info_, kInfoPlace);
    Place(compass_, kCompassPlace);
    Place(nav_, kNavPlace);
    return afx::ResizablePropertyPage_t::OnInitDialog();
}

void CurrentStatusPage_t::SetColorScheme(int scheme)
{
    colorScheme_ = scheme;
    info_.SetColorScheme(scheme);
    // The control inside the compass dialog is given the scheme as well as the dialog itself.
    compass_.GetCompass().SetColorScheme(scheme);
    compass_.SetColorScheme(scheme);
    nav_.SetColorScheme(scheme);
}

} // namespace app
