#ifndef APP_PREFERENCES_H
#define APP_PREFERENCES_H
// APP_Preferences.h - the preferences sheet with its display, status-row, units, time and debug
// pages.

#include <QDialog>

#include "glo/GLO_Time.h"

#include <ctime>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;

namespace app {

class Registry_t;

// The preferences sheet: the pages copy the settings when the sheet is built and write back
// only what changed, on OK or Apply. applied is called after each write (the frame refreshes
// what depends on the settings).
class PreferencesSheet_t : public QDialog {
    Q_OBJECT
public:
    PreferencesSheet_t(Registry_t& settings, std::function<void()> applied, QWidget* parent = nullptr);
    // Writes the pages' values; false (and the page shown with a message) when a value is refused.
    bool Apply();
    QTabWidget* Pages() const noexcept { return pages_; }

private:
    Registry_t& settings_;
    std::function<void()> applied_;
    QTabWidget* pages_ = nullptr;
    QComboBox* scheme_ = nullptr;
    QComboBox* detail_ = nullptr;
    QComboBox* vesselSize_ = nullptr;
    QCheckBox* lockOnRoad_ = nullptr;
    QComboBox* fields_[4] = {};
    QComboBox* orientation_ = nullptr;
    QCheckBox* localTime_ = nullptr;
    QDoubleSpinBox* offset_ = nullptr;
    QCheckBox* debug_ = nullptr;
};

// Sets the computer's clock (through set, clock_settime by default) and returns the message for
// the user: the time it now shows, what right is missing, or that it could not be set. Never
// throws: a missing right is a message, not an error.
std::string SetComputerClock(glo::Time_t time, const std::function<int(const timespec&)>& set = {});

} // namespace app

#endif
