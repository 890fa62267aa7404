// APP_CelestialInfoDialog.cpp - the sun and moon dialog.

#include "APP_CelestialInfoDialog.h"

#include "utl/UTL_Sun.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace app {

namespace {

// Works out sunrise, sunset, the sun's direction and the moon's phase for a place and moment, and
// presents them as text. The sun values come from the utl routines, which take time counted from
// the receiver's base, while the moon values come from counting mean cycles in Unix time and do
// not depend on the position. The dialog computes and formats everything once in its constructor,
// so the label and GetText show the same string.
constexpr double kCelestialPi = 3.14159265358979323846;
// Seconds from 1970-01-01 to the receiver calendar's base, 1989-12-31 00:00 UTC.
constexpr std::int64_t kCelestialBaseOffset = 631065600;
// A new moon (2000-01-06 18:14 UTC) and the mean synodic month in days.
constexpr double kCelestialNewMoonUnix = 947182440.0;
constexpr double kCelestialSynodicMonth = 29.530588853;

// Takes non-negative seconds of the day and drops the odd seconds instead of rounding: 23459 gives
// 06:30 UTC.
std::string CelestialClock(std::int32_t seconds)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d UTC", seconds / 3600, seconds / 60 % 60);
    return text;
}

} // namespace

CelestialInfo_t ComputeCelestialInfo(const geo::Position_t& position, const glo::Time_t& time)
{
    CelestialInfo_t info;
    const std::int64_t unix = time.GetSeconds();
    // Times at or before the base become 0, since the unsigned conversion would otherwise wrap to
    // a far future date. The moon calculation below uses the unclamped time.
    const std::uint32_t stamp = unix > kCelestialBaseOffset ? static_cast<std::uint32_t>(unix - kCelestialBaseOffset) : 0;
    const utl_semi_position_type at{position.GetLatitude(), position.GetLongitude()};
    std::int32_t rise = 0, set = 0;
    utl_sun_rise_set(&at, stamp, rise, set);
    // The "no event" value leaves the optional empty, which the dialog prints as "none".
    if (rise != kUtlNoSunEvent) info.sunrise = rise;
    if (set != kUtlNoSunEvent) info.sunset = set;
    float azimuth = 0, elevation = 0;
    utl_sun_az_el(at, stamp, azimuth, elevation);
    // Radians to degrees, with negative azimuths brought into 0 to 360: -90 becomes 270, and 90
    // goes through 450 back to 90.
    info.sunAzimuth = std::fmod(azimuth * 180.0 / kCelestialPi + 360.0, 360.0);
    info.sunElevation = elevation * 180.0 / kCelestialPi;
    const double days = (static_cast<double>(unix) - kCelestialNewMoonUnix) / 86400.0;
    // fmod keeps the sign of its argument, so times before the reference new moon give a negative
    // remainder. One day before it, -1 becomes about 28.53; the outer fmod brings results that
    // were already positive back below one cycle.
    info.moonAge = std::fmod(std::fmod(days, kCelestialSynodicMonth) + kCelestialSynodicMonth, kCelestialSynodicMonth);
    // Age 0 gives 0, a quarter of the cycle (about 7.4 days) gives 0.5 and half of it (about 14.8
    // days) gives 1.
    info.moonIllumination = (1 - std::cos(2 * kCelestialPi * info.moonAge / kCelestialSynodicMonth)) / 2;
    return info;
}

CelestialInfoDialog_t::CelestialInfoDialog_t(const geo::Position_t& position, const glo::Time_t& time, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Sun and Moon"));
    const CelestialInfo_t info = ComputeCelestialInfo(position, time);
    char line[160];
    std::snprintf(line, sizeof line, "Position: %.5f, %.5f\n", position.GetLatitudeDegrees(), position.GetLongitudeDegrees());
    text_ = line;
    text_ += "Sunrise: " + (info.sunrise ? CelestialClock(*info.sunrise) : std::string("none")) + "\n";
    text_ += "Sunset: " + (info.sunset ? CelestialClock(*info.sunset) : std::string("none")) + "\n";
    std::snprintf(line, sizeof line, "Sun: azimuth %.0f\u00b0, elevation %.0f\u00b0\nMoon: %.1f days old, %.0f %% lit",
                  info.sunAzimuth, info.sunElevation, info.moonAge, info.moonIllumination * 100);
    text_ += line;
    // fromStdString reads UTF-8, so the degree signs in the text rely on narrow literals being
    // encoded that way. The dialog as parent owns the label and buttons.
    auto* label = new QLabel(QString::fromStdString(text_), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(buttons);
}

std::function<void(CelestialInfoDialog_t&)>& CelestialInfoDialog_t::Runner()
{
    // The static lives as long as the program and is returned by reference, so an assigned
    // replacement stays in force until it is assigned again.
    static std::function<void(CelestialInfoDialog_t&)> runner = [](CelestialInfoDialog_t& dialog) { dialog.exec(); };
    return runner;
}

} // namespace app
