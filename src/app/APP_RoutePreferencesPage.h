#ifndef APP_ROUTEPREFERENCESPAGE_H
#define APP_ROUTEPREFERENCESPAGE_H
// APP_RoutePreferencesPage.h - the route page of the preferences sheet: routes along the roads or
// as straight lines, the roads to avoid, faster or shorter, the vehicle and the road class
// preference, and the driving speeds dialog it owns. The values are read when the page is built
// and written only when the user changed something on it.

#include "APP_PreferencePages.h"

#include "app/route/APP_DrivingSpeeds.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/routeedit/APP_RouteAvoidDialog.h"
#include "glo/GLO_TwoWayLookupTable.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;

namespace app {

// The vehicles offered, in the order of the list: type number and display name.
const glo::TwoWayLookupTable_t<std::uint8_t, std::string>& VehicleTypeTable();

class RoutePreferencesPage_t : public PreferencePage_t {
    Q_OBJECT
public:
    enum : std::uint32_t { kTemplate = 8725 };
    // The type whose routes ignore the calculation type, the road preference and the speeds.
    static constexpr std::uint8_t kPedestrian = 4;

    explicit RoutePreferencesPage_t(RoutePreferences_t& prefs = RoutePreferences_t::Instance(), QWidget* parent = nullptr);
    ~RoutePreferencesPage_t() override;
    void Write() override;

    // The driving speeds dialog run modally from its button (tests answer it themselves).
    DrivingSpeedsDialog_t& SpeedsDialog() noexcept { return *speeds_; }
    // The avoidances dialog run from its button, made at the first use; its edits are written
    // by Write (tests drive it themselves).
    RouteAvoidancesDialog_t& AvoidancesDialog();

private:
    void RoutingModeChanged();
    void VehicleChanged();
    void RunSpeedsDialog();
    void RunAvoidancesDialog();
    void SetGroupsEnabled(bool all, bool byVehicle);

    RoutePreferences_t& prefs_;
    std::unique_ptr<DrivingSpeedsDialog_t> speeds_;
    std::unique_ptr<RouteAvoidancesDialog_t> avoidancesDialog_;
    QComboBox* vehicle_ = nullptr;
    QSlider* road_ = nullptr;
    QRadioButton* followRoads_ = nullptr;
    QRadioButton* straightLines_ = nullptr;
    QRadioButton* faster_ = nullptr;
    QRadioButton* shorter_ = nullptr;
    std::array<QCheckBox*, 4> avoid_{};
    QPushButton* avoidances_ = nullptr;
    QPushButton* speedsButton_ = nullptr;
    std::string vehicleText_;  // the stored vehicle's name; empty for a type the list does not offer
    bool avoidancesAvailable_ = false;  // an installed product takes avoidances
};

} // namespace app

#endif
