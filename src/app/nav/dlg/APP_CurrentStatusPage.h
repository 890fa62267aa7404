#ifndef APP_CURRENTSTATUSPAGE_H
#define APP_CURRENTSTATUSPAGE_H
// APP_CurrentStatusPage.h - the current status page of the information sheet: the information
// dialog, the compass dialog and the navigation dialog side by side, each laid over its
// placeholder in the page, and the day/night scheme handed to all three. The page fits the
// sheet's page area as the other pages do; the three dialogs keep their places.

#include "afx/AFX_PropertySheet.h"
#include "app/link/dlg/APP_CompassDialog.h"
#include "app/link/dlg/APP_InfoDialog.h"
#include "app/nav/dlg/APP_NavDialog.h"

namespace app {

// What the page's dialogs format values with: the map display's units.
struct StatusUnits_t {
    const mat::UnitEntry_t* speed = nullptr;
    const mat::UnitEntry_t* elevation = nullptr;
    const mat::UnitEntry_t* distance = nullptr;
};

// The servers and settings the page's dialogs read (null members: the program's own).
struct StatusSources_t {
    PvtServer_t* positions = nullptr;
    MmpServer_t* mmp = nullptr;
    Navigator_t* navigator = nullptr;
    std::function<bool()> lockOnRoad;
    std::function<std::string(glo::Time_t)> timeOfDay;
};

class CurrentStatusPage_t : public afx::ResizablePropertyPage_t {
public:
    enum : std::int32_t { kTemplate = 774, kInfoPlace = 1628, kCompassPlace = 1629, kNavPlace = 1630 };

    explicit CurrentStatusPage_t(const StatusUnits_t& units, const StatusSources_t& sources = {});

    // 0 day, 1 night.
    void SetColorScheme(int scheme);
    int GetColorScheme() const noexcept { return colorScheme_; }
    InfoDialog_t& GetInfoDialog() noexcept { return info_; }
    CompassDialog_t& GetCompassDialog() noexcept { return compass_; }
    NavDialog_t& GetNavDialog() noexcept { return nav_; }

protected:
    bool OnInitDialog() override;

private:
    void Place(pal::gui::Dialog_t& child, std::int32_t placeholder);

    int colorScheme_ = 0;
    InfoDialog_t info_;
    CompassDialog_t compass_;
    NavDialog_t nav_;
};

} // namespace app

#endif
