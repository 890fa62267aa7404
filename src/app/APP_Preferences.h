#ifndef APP_PREFERENCES_H
#define APP_PREFERENCES_H
// APP_Preferences.h - the preferences sheet with its display, info-bar, units, position and time
// pages, the route page, the pages of APP_PreferencePages.h and the GPS power page, and the
// snapshot of the settings other windows depend on.

#include <QDialog>

#include "glo/GLO_Time.h"

#include <ctime>
#include <functional>
#include <string>

#include "app/shell/APP_Registry.h"
#include "pal/gui/PAL_Dc.h"

#include <QFont>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace geo {
class PositionPreferencesPage_t;
}
namespace afx {
class PropertyPage_t;
}
namespace map {
class Registry_t;
}
namespace pal::gui {
class Window_t;
}

namespace app {

class BluetoothPwrPreferencesPage_t;
class DebugPreferencesPage_t;
class FrameServer_t;
class PreferencePage_t;

// The settings that windows other than the sheet show, as they were at the last look. Missing
// map display settings read as their zero values.
struct PreferencesSnapshot_t {
    std::int32_t detail = 0;
    std::int32_t distanceUnits = 0;
    std::string elevationUnitsName;
    std::int32_t depthUnits = 0;
    std::int32_t areaUnits = 0;
    std::int32_t headingKind = 0;
    double userMagVar = 0;
    std::int32_t grid = 0;
    std::int32_t datum = 0;
    std::int32_t displayServices = 0;
    bool displaySoundings = false;
    bool displaySectors = false;
    bool displayDemShading = false;
    std::int32_t displayRouteAvoidances = 0;
    FontRecord_t mapFont;
    std::int32_t displayTracks = 0;
    std::int32_t displayRoutes = 0;
    std::int32_t vesselSize = 0;
    std::int32_t colorScheme = 0;
    std::int32_t infoBar[4] = {};

    static PreferencesSnapshot_t Take(Registry_t& settings);
};

// What the windows do when the settings they show changed (the main frame implements it; every
// default does nothing).
class PreferencesTargets_t {
public:
    virtual ~PreferencesTargets_t() = default;
    virtual void UpdateFieldLabels() {}
    virtual void SetDetail(std::int32_t) {}
    virtual void UpdateSelectionPane() {}
    virtual void RepaintFrame() {}
    // The zoom levels of the new unit system, and the map invalidated.
    virtual void ReloadZoomUnits(std::int32_t) {}
    virtual void ReleaseFonts() {}
    virtual void EvaluateColorScheme() {}
    virtual void StartColorSchemeTimer() {}
    virtual void StopColorSchemeTimer() {}
    virtual void NotifyColorListeners() {}
    virtual void ApplyVesselSize() {}
    // The scale list, the layout and the zoom menu again, and the map drawn again in full.
    virtual void RedrawMap() {}
    virtual void UpdateGridPane() {}
    virtual void UpdateFormView() {}
};

// Compares now with the snapshot, tells the targets what changed and brings the snapshot up to
// date; avoidancesEdited: the route page edited the avoidances.
void ApplyPreferenceChanges(PreferencesSnapshot_t& snapshot, const PreferencesSnapshot_t& now, bool avoidancesEdited,
                            PreferencesTargets_t& targets);

// The page shown when a sheet was last closed or applied (0 at program start).
extern std::int32_t LastPreferencesPage;

// The text of an info-bar data type (0 to 10); 0 for another value.
std::uint32_t InfoBarTypeTextId(std::int32_t type);

// Whether an installed product (not the built-in base map) is meant for route calculation.
bool AnyRoutableProduct();

// The preferences sheet: the pages copy the settings when the sheet is built and write back
// only what changed, on OK or Apply. applied is called after each write (the frame refreshes
// what depends on the settings).
class PreferencesSheet_t : public QDialog {
    Q_OBJECT
public:
    // startTemplate: the page of that template is shown first (0: the page shown last); the
    // route page is there only with routable products, the GPS power page only once a unit sent
    // its battery state to frames (the program's frame server by default), the debug page only
    // while "ShowDebug" is on.
    PreferencesSheet_t(Registry_t& settings, std::function<void()> applied, QWidget* parent = nullptr, std::uint32_t startTemplate = 0,
                       bool routable = false, FrameServer_t* frames = nullptr);
    ~PreferencesSheet_t() override;
    // Writes the pages' values; false (and the page shown with a message) when a value is refused.
    // After a write: the preferences change count is raised and the targets told what changed.
    bool Apply();
    QTabWidget* Pages() const noexcept { return pages_; }
    // Enabled once the user changed something, disabled again by each write.
    QPushButton* ApplyButton() const noexcept { return applyButton_; }
    // The index of the page built from templateId; -1 when the sheet has none.
    int PageIndex(std::uint32_t templateId) const;
    const PreferencesSnapshot_t& Snapshot() const noexcept { return snapshot_; }
    void SetTargets(PreferencesTargets_t* targets) noexcept { targets_ = targets; }
    geo::PositionPreferencesPage_t* PositionPage() const noexcept { return position_.get(); }
    BluetoothPwrPreferencesPage_t* PowerPage() const noexcept { return power_.get(); }
    // The route page's mark: the avoidances were edited while the sheet was open.
    bool avoidancesEdited = false;
    // OK and Cancel end here: the page shown is remembered.
    void done(int result) override;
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
    static constexpr int kDisplayLists = 8;
    QComboBox* display_[kDisplayLists] = {};
    int displayShown_[kDisplayLists] = {};
    bool displayChanged_ = false;
    QComboBox* fields_[4] = {};
    std::int32_t fieldValues_[4] = {};
    bool infoBarChanged_ = false;
    QComboBox* elevation_ = nullptr;
    QComboBox* depth_ = nullptr;
    QComboBox* area_ = nullptr;
    QComboBox* temperature_ = nullptr;
    std::unique_ptr<pal::gui::Window_t> positionHost_;
    std::unique_ptr<geo::PositionPreferencesPage_t> position_;
    std::unique_ptr<pal::gui::Window_t> powerHost_;
    std::unique_ptr<BluetoothPwrPreferencesPage_t> power_;
    // The pages of the toolkit's widgets that check and write themselves, in tab order.
    std::vector<PreferencePage_t*> ownPages_;
    QPushButton* applyButton_ = nullptr;
    void OfferApplyOnEdits();
    // The steps of building the sheet, in the order of its tabs: the pages of its own (display,
    // info bar, units and heading, time), the pages that check and write themselves, the pages
    // only some products and units have, then the start page and the buttons.
    void BuildDisplayPage(map::Registry_t* mapSettings);
    void BuildInfoBarPage();
    void BuildUnitsPage(map::Registry_t* mapSettings);
    void BuildTimePage();
    void AddOwnPage(PreferencePage_t* page, std::uint32_t title);
    void AddLaterPages(bool routable, FrameServer_t* frames);
    void FinishSheet(std::uint32_t startTemplate);
    // A page of the dialog toolkit in a tab of its own.
    QWidget* HostPage(afx::PropertyPage_t& page, pal::gui::Window_t& host, const char* name);
    PreferencesSnapshot_t snapshot_;
    PreferencesTargets_t* targets_ = nullptr;
    int startPage_ = 0;
    bool startPageRequested_ = false;
    void RememberPage();
    QComboBox* orientation_ = nullptr;
    QCheckBox* localTime_ = nullptr;
    QDoubleSpinBox* offset_ = nullptr;
    DebugPreferencesPage_t* debug_ = nullptr;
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
// The waypoint symbol pictures follow the map display's large-images setting (as the map's
// feature pictures do); installed at the start, before the pictures are first made.
void InstallLargeImagesSetting();

// Sets the computer's clock (through set, clock_settime by default) and returns the message for
// the user: the time it now shows, what right is missing, or that it could not be set. Never
// throws: a missing right is a message, not an error.
std::string SetComputerClock(glo::Time_t time, const std::function<int(const timespec&)>& set = {});

} // namespace app

#endif
