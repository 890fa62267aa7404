#ifndef APP_DRIVINGSPEEDS_H
#define APP_DRIVINGSPEEDS_H
// APP_DrivingSpeeds.h - the driving speeds dialog: the five custom road speeds of the route
// preferences in the user's speed unit, a spin button beside each, Defaults, and the unit named
// above them. The route preferences page owns the dialog and stores its speeds when it is
// accepted; an untouched speed is written back exactly as it was stored.

#include "app/route/APP_RoutePrefs.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_Dialog.h"

#include <array>
#include <cstdint>
#include <string>

namespace app {

// The arithmetic of the dialog: stored values are ten times a speed in metres per second.
// Shown: the whole number nearest to the stored value in display units divided by ten, halves
// away from zero, held to 1..32767. Entered: n display units in metres per second, times ten.
std::int32_t ShownSpeed(double stored, const mat::UnitEntry_t& units);
double StoredSpeed(std::int32_t shown, const mat::UnitEntry_t& units);

class DrivingSpeedsDialog_t : public pal::gui::Dialog_t {
public:
    static constexpr std::uint32_t kTemplate = 9383;
    static constexpr std::int32_t kUnitLabel = 8808;
    static constexpr std::int32_t kDefaults = 8819;
    struct Speed_t {
        std::int32_t edit;
        std::int32_t spin;
        double stored;
    };

    // Reads the five speeds (win::RegError_t for a speed that holds no value).
    DrivingSpeedsDialog_t(RoutePreferences_t& prefs, const mat::UnitEntry_t& units, pal::gui::Window_t* parent = nullptr);

    // Runs the dialog modally; anything changed in it (Defaults too) is dropped again unless it
    // ends with OK.
    std::int32_t Run();
    // Writes the speeds when something changed (nothing otherwise), then clears the mark.
    void Store();
    bool IsModified() const noexcept { return modified_; }
    const std::array<Speed_t, 5>& Speeds() const noexcept { return speeds_; }
    // Defaults (8819): the defaults in place of the stored values, the controls following.
    void RestoreDefaults();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void SetSpin(std::int32_t spin, std::int32_t value);

    RoutePreferences_t& prefs_;
    const mat::UnitEntry_t& units_;
    std::array<Speed_t, 5> speeds_;
    std::string unitLabel_;
    bool modified_ = false;
    bool loading_ = false;
};

} // namespace app

#endif
