#ifndef APP_DIALOGS_H
#define APP_DIALOGS_H
// APP_Dialogs.h - the shell's small dialogs: the caution dialog at start-up, the home query, the
// about box, the go-to-position dialog and the preferences sheet with its display, status-row,
// units, time and debug pages.

#include <QDialog>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;

namespace app {

class Registry_t;

// A modal dialog whose title is bold and blue, with the caution text and an OK button.
class CautionDialog_t : public QDialog {
    Q_OBJECT
public:
    explicit CautionDialog_t(QWidget* parent = nullptr);
};

// Asks whether the map's centre is to be the home position: Yes or No.
bool AskHomeQuery(QWidget* parent);

// The program's picture (bitmap 111) with the name, version and copyright lines painted over it.
class AboutBox_t : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox_t(QWidget* parent = nullptr);
};

// Latitude and longitude in degrees from the user; empty when cancelled.
std::optional<std::pair<double, double>> AskGoToPosition(QWidget* parent, double latitude, double longitude);
// Reads "47.1410 9.5215", "47.1410, 9.5215" or "N47.1410 E9.5215"; empty when it is no position.
std::optional<std::pair<double, double>> ParsePosition(const QString& text);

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

} // namespace app

#endif
