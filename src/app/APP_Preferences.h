#ifndef APP_PREFERENCES_H
#define APP_PREFERENCES_H
// APP_Preferences.h - the preferences sheet with its display, status-row, units, time and debug
// pages.

#include <QDialog>

#include "glo/GLO_Time.h"

#include <ctime>
#include <functional>
#include <string>

#include "app/shell/APP_Registry.h"
#include "pal/gui/PAL_Dc.h"

#include <QFont>

#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace app {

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
    // The map font button's choice, as the font dialog gives it (tests call it directly).
    void ChooseMapFont(const QFont& font);

    // The centre of the main map, for the automatic variation shown on the units page.
    std::function<std::optional<std::pair<double, double>>()> mapCentre;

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
    QComboBox* distance_ = nullptr;
    QComboBox* heading_ = nullptr;
    QLineEdit* variation_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    std::optional<FontRecord_t> chosenFont_;
    void ShowHeadingChoice();
};

// "E12.3" for 12.34 degrees east, "W4.0" for 4 degrees west.
std::string VariationText(double degrees);
// "E2.5", "W 3.5": the degrees (east positive) folded into [-180, 180); empty with the refusal's
// text id: 9021 without a leading upper-case E or W, 9022 when no number follows.
std::optional<double> ParseVariation(const std::string& text, std::uint32_t* refusal);

// The stored font record and the toolkit's fonts.
FontRecord_t FontRecordFromQFont(const QFont& font);
QFont QFontFromRecord(const FontRecord_t& record);
pal::gui::LogFont_t LogFontFromRecord(const FontRecord_t& record);
// The stored map font, when there is one, for the map's labels and popups.
void ApplyStoredMapFont(Registry_t& settings);

// Sets the computer's clock (through set, clock_settime by default) and returns the message for
// the user: the time it now shows, what right is missing, or that it could not be set. Never
// throws: a missing right is a message, not an error.
std::string SetComputerClock(glo::Time_t time, const std::function<int(const timespec&)>& set = {});

} // namespace app

#endif
