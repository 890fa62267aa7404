#ifndef APP_CELESTIALINFODIALOG_H
#define APP_CELESTIALINFODIALOG_H
// APP_CelestialInfoDialog.h - the sun and moon at a place and time: sunrise and sunset of the
// day (UTC), the sun's azimuth and elevation, and the moon's age and lit fraction.

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

namespace app {

struct CelestialInfo_t {
    std::optional<std::int32_t> sunrise, sunset;  // seconds of the UTC day; none: polar day or night
    double sunAzimuth = 0, sunElevation = 0;       // degrees
    double moonAge = 0;                            // days since the last new moon
    double moonIllumination = 0;                   // 0 new to 1 full
};

CelestialInfo_t ComputeCelestialInfo(const geo::Position_t& position, const glo::Time_t& time);

class CelestialInfoDialog_t : public QDialog {
    Q_OBJECT
public:
    CelestialInfoDialog_t(const geo::Position_t& position, const glo::Time_t& time, QWidget* parent = nullptr);
    const std::string& GetText() const noexcept { return text_; }

    // Runs the dialog modally; tests answer instead of the user.
    static std::function<void(CelestialInfoDialog_t&)>& Runner();

private:
    std::string text_;
};

} // namespace app

#endif
