#ifndef APP_NAVDIALOG_H
#define APP_NAVDIALOG_H
// APP_NavDialog.h - the navigation information dialog of the current status page: distance and
// travel time to the next manoeuvre and to the destination, and the arrival time at each, read
// from the navigator when its progress changes; the fields look inactive while no guidance runs.

#include "app/link/dlg/APP_GpsFieldCtrl.h"
#include "app/nav/APP_Navigator.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_Dialog.h"

#include <array>
#include <functional>
#include <string>

namespace app {

class NavDialog_t : public pal::gui::Dialog_t, public NavListener_t {
public:
    enum : std::int32_t { kTemplate = 753, kFirstField = 1577 };
    enum : std::uint32_t { kStrFirstLabel = 432 };

    // distanceUnits: the map display's distance unit; timeOfDay: a time as the user reads it,
    // without seconds (null: in the zone of the time settings).
    NavDialog_t(const mat::UnitEntry_t& distanceUnits, Navigator_t& navigator = Navigator_t::Instance(),
                std::function<std::string(glo::Time_t)> timeOfDay = nullptr, pal::gui::Window_t* parent = nullptr);
    ~NavDialog_t() override;

    void SetColorScheme(int scheme);
    int GetColorScheme() const noexcept { return colorScheme_; }
    GpsFieldCtrl_t& GetField(std::size_t index) { return fields_.at(index); }

    void OnProgress() override;
    void OnState(std::int32_t state) override;

protected:
    bool OnInitDialog() override;
    // The night scheme's black background.
    bool OnEraseBackground(pal::gui::Dc_t& dc) override;

private:
    const mat::UnitEntry_t* distanceUnits_;
    Navigator_t* navigator_;
    std::function<std::string(glo::Time_t)> timeOfDay_;
    std::array<GpsFieldCtrl_t, 6> fields_;
    int colorScheme_ = 0;
    bool registered_ = false;
};

// The hours and minutes of a time in the zone of the time settings.
std::string NavTimeOfDay(glo::Time_t time);

} // namespace app

#endif
