#ifndef CEL_CELESTIALINFODIALOG_H
#define CEL_CELESTIALINFODIALOG_H
// CEL_CelestialInfoDialog.h - the sun and the moon at a place on a day (template 10301): when
// both rise and set, the moon's phase as a picture with the days to the nearest new or full
// moon, and where both stand in the sky at the chosen time. Date and time are picked in the
// user's time settings between 2 January 1990 and the start of 2038.

#include "afx/AFX_Dialog.h"
#include "afx/AFX_WindowUtilities.h"
#include "cel/gui/CEL_Celestial.h"
#include "cel/gui/CEL_MoonPhasesCtrl.h"
#include "cel/gui/CEL_SunMoonViewCtrl.h"
#include "pal/gui/PAL_Controls.h"

#include <functional>

namespace cel {

// The computer's zone or the user's fixed offset, by the time settings.
class CelestialUserUtcOffset_t : public afx::UserUtcOffsetBase_t {
public:
    glo::TimeSpan_t OffsetAt(glo::Time_t time) const override;
    glo::TimeSpan_t OffsetAtLocal(const std::tm& local) const override;
};

class CelestialInfoDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 10301, kNow = 10300, kMoon = 10302, kPhaseText = 10304, kDate = 10305, kTime = 10306,
        kSunrise = 10340, kSunset = 10341, kMoonrise = 10342, kMoonset = 10343, kSky = 10346,
    };
    enum : std::uint32_t { kStrNoEvent = 10344 };

    CelestialInfoDialog_t(const geo::Position_t& position, glo::Time_t time, int scheme = 0,
                          pal::gui::Window_t* parent = nullptr);
    ~CelestialInfoDialog_t() override;

    // Runs a dialog modally; tests answer instead of the user.
    static std::function<std::int32_t(CelestialInfoDialog_t&)>& Runner();

    // 00:00 of the time's calendar day in the user's time settings.
    static glo::Time_t StartOfDay(glo::Time_t time);
    // An event's text: the time in the user's format without seconds and the zone, or the
    // text of a day without it.
    static std::string EventText(const std::optional<glo::Time_t>& event);

    const geo::Position_t& GetPosition() const noexcept { return position_; }
    glo::Time_t GetTime() const noexcept { return time_; }
    const DayEvents_t& GetEvents() const noexcept { return events_; }
    int GetRefreshCount() const noexcept { return refreshes_; }
    std::string GetItemText(std::int32_t id) const;
    afx::DateTimeCtrl_t& Pickers() noexcept { return dateTime_; }
    MoonPhasesCtrl_t& Moon() noexcept { return moonPhases_; }
    SunMoonViewCtrl_t& Sky() noexcept { return sunMoonView_; }

    void OnNow();
    void OnDateTimeChange();

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void Refresh();
    bool LocalTime() const;

    geo::Position_t position_;
    glo::Time_t time_;
    MoonPhasesCtrl_t moonPhases_;
    CelestialUserUtcOffset_t utcOffsetSource_;
    afx::DateTimeCtrl_t dateTime_;
    pal::gui::Static_t phaseText_;
    DayEvents_t events_;
    pal::gui::Static_t eventTexts_[4];
    SunMoonViewCtrl_t sunMoonView_;
    bool settingPickers_ = false;
    int refreshes_ = 0;
};

} // namespace cel

#endif
