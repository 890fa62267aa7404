#ifndef APP_PREFERENCEPAGES_H
#define APP_PREFERENCEPAGES_H
// APP_PreferencePages.h - the preferences pages of the waypoint defaults, the waypoint category
// names, the find limits, the navigation voice and debug mode, in the toolkit's widgets, with the
// settings they edit. Each page copies its settings when it is built, checks what the user typed
// before the sheet writes anything, and writes only when the user changed something on it.

#include "app/nav/APP_NavPreferences.h"
#include "fnd/FND_Registry.h"
#include "app/shell/APP_Registry.h"
#include "udb/UDB_Symbols.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSlider;

namespace app {

// A refused value: a message box, or standard error where messages are quiet
// (TARVIK_QUIET_MESSAGES).
void ShowPreferenceRefusal(QWidget* parent, const std::string& text);

// A page of the sheet. Validate is asked of every page before any page writes.
class PreferencePage_t : public QWidget {
    Q_OBJECT
public:
    explicit PreferencePage_t(std::uint32_t templateId, QWidget* parent = nullptr);
    std::uint32_t TemplateId() const noexcept { return templateId_; }
    // False, after telling the user, when a value on a changed page is refused.
    virtual bool Validate() { return true; }
    // Writes the page's values when the user changed any; clears the mark.
    virtual void Write() = 0;
    bool IsModified() const noexcept { return modified_; }

signals:
    // The user changed something on the page, also through a dialog it opened.
    void Modified();

protected:
    void MarkModified()
    {
        modified_ = true;
        emit Modified();
    }
    bool modified_ = false;

private:
    std::uint32_t templateId_;
};

// How a typed waypoint name length reads: 0 empty or not only digits, 1 below 3, 2 usable.
int NameLengthStatus(const std::string& text);
// The form of the names new waypoints get: the prefix without blanks cut to length - 3
// characters, then "001" (length 3 or more).
std::string WaypointNameExample(const std::string& prefix, std::uint32_t length);

// The defaults of new waypoints: name prefix, symbol, display mode, whether map features and
// find results keep their own, and the name length; the document's database is told the new
// prefix and length.
class WaypointPreferencesPage_t : public PreferencePage_t, public udb::ImageListener_t {
    Q_OBJECT
public:
    enum : std::uint32_t { kTemplate = 8726 };
    explicit WaypointPreferencesPage_t(QWidget* parent = nullptr);
    ~WaypointPreferencesPage_t() override;
    bool Validate() override;
    void Write() override;
    // The symbol list follows a new list of symbol pictures.
    void ImageListChanged() override;

private:
    void FillSymbols();
    void LengthChanged(const QString& text);
    void UpdatePreview();

    QLineEdit* prefix_ = nullptr;
    QComboBox* symbol_ = nullptr;
    QComboBox* display_ = nullptr;
    QRadioButton* preferred_ = nullptr;  // value 0: new waypoints take the defaults above
    QRadioButton* feature_ = nullptr;    // value 1: they keep what the feature gives
    QComboBox* length_ = nullptr;
    QLabel* preview_ = nullptr;
    std::int32_t symbolImage_ = 0;
    std::int32_t choice_ = 1;
    bool listening_ = false;
};

// The names of the sixteen waypoint categories; an emptied name goes back to its default.
class WaypointCategoryPreferencesPage_t : public PreferencePage_t {
    Q_OBJECT
public:
    enum : std::uint32_t { kTemplate = 9271 };
    explicit WaypointCategoryPreferencesPage_t(QWidget* parent = nullptr);
    void Write() override;

private:
    std::array<QLineEdit*, 16> names_{};
    std::array<std::string, 16> defaults_;
};

// The navigation page: how early voice prompts come (0 to 100), which prompts are spoken, whether
// an alert sounds before a prompt, and what happens when the vehicle leaves the route.
class NavPreferencesPage_t : public PreferencePage_t {
    Q_OBJECT
public:
    enum : std::uint32_t { kTemplate = 759 };
    explicit NavPreferencesPage_t(QWidget* parent = nullptr, NavPreferences_t& settings = NavPreferences_t::Instance(),
                                  VoiceSettings_t& voice = VoiceSettings_t::Instance());
    void Write() override;

private:
    void AddTestVoiceButton(QFormLayout* form);

    NavPreferences_t& settings_;
    VoiceSettings_t& voice_;
    QSlider* distance_ = nullptr;
    QComboBox* mode_ = nullptr;
    QComboBox* alert_ = nullptr;
    QComboBox* recalc_ = nullptr;
};

// The number after the first " : " of a debug row; none without one.
std::optional<std::uint32_t> DebugRowValue(const std::string& row);

// The debug page (shown in debug mode): debug mode itself, the receiver's raw-fix marker, and
// the navigation values of the list, edited in place by a second click on a row.
class DebugPreferencesPage_t : public PreferencePage_t {
    Q_OBJECT
public:
    enum : std::uint32_t { kTemplate = 768 };
    DebugPreferencesPage_t(Setting_t<bool>& showDebug, QWidget* parent = nullptr,
                           NavPreferences_t& settings = NavPreferences_t::Instance());
    void Write() override;
    // Whether the last write changed the raw-fix marker (the map then shows its markers anew).
    bool MarkerChanged() const noexcept { return markerChanged_; }

private:
    Setting_t<bool>& showDebug_;
    NavPreferences_t& settings_;
    QCheckBox* debug_ = nullptr;
    QCheckBox* pvt_ = nullptr;
    QListWidget* rows_ = nullptr;
    int lastSelection_ = -1;
    bool markerChanged_ = false;
};

} // namespace app

namespace fnd {

class PreferencesPage_t : public app::PreferencePage_t {
    Q_OBJECT
public:
    enum : std::uint32_t { kTemplate = 6204 };
    explicit PreferencesPage_t(QWidget* parent = nullptr, Registry_t& settings = Registry_t::Instance());
    bool Validate() override;
    void Write() override;

private:
    Registry_t& settings_;
    QLineEdit* edits_[3] = {};
    std::uint16_t values_[3] = {};
};

} // namespace fnd

#endif
