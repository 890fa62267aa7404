// APP_RoutePreferencesPage.cpp - the route page of the preferences sheet, its texts from the
// resource file.

#include "APP_RoutePreferencesPage.h"

#include "APP_MainFrame.h"
#include "app/shell/APP_Registry.h"
#include "app/views/APP_MapWindow.h"
#include "app/shell/APP_Text.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace app {

namespace {

// String ids that RoutePageText turns into the page's captions. A wrong number still compiles and
// simply shows another text.
constexpr std::uint32_t kPageVehicle = 62933, kPageFollowRoads = 62935, kPageStraightLines = 62936;
constexpr std::uint32_t kPageAvoidTolls = 62937, kPageAvoidUnpaved = 62938, kPageAvoidUTurns = 62939,
                        kPageAvoidCarpool = 62940, kPageAvoidances = 62941;
constexpr std::uint32_t kPageFaster = 62942, kPageShorter = 62943, kPageRoads = 62944, kPageMinorRoads = 62945,
                        kPageMajorRoads = 62946, kPageAvoidGroup = 62948,
                        kPageCalcGroup = 62934;
constexpr std::uint32_t kPageSpeeds = 62930;

// fromStdString decodes the text as UTF-8, so the resource strings have to arrive in that
// encoding.
QString RoutePageText(std::uint32_t id) { return QString::fromStdString(Text(id)); }

// The button comes back without a parent. The caller has to put it into a layout of the page,
// which then makes the page its owner.
QRadioButton* RoutePageRadio(const char* name, std::uint32_t text)
{
    auto* button = new QRadioButton(RoutePageText(text));
    button->setObjectName(name);
    return button;
}

} // namespace

// The names double as keys: the page turns the combo box text back into a type with FindSecond.
// Two entries with the same text could not be told apart, and a name that is not valid UTF-8 would
// not survive the trip through QString.
const glo::TwoWayLookupTable_t<std::uint8_t, std::string>& VehicleTypeTable()
{
    // Filled once, at the first call, so the names keep the wording that Text gave at that moment
    // for the rest of the run.
    static const glo::TwoWayLookupTable_t<std::uint8_t, std::string> table = [] {
        glo::TwoWayLookupTable_t<std::uint8_t, std::string> t;
        // Type number first, string id second. For example, type 4 takes its name from string 9110
        // and is the one kPedestrian stands for.
        const std::pair<std::uint8_t, std::uint32_t> entries[] = {{5, 9105}, {1, 9106}, {0, 9107}, {8, 9108},
                                                                   {9, 9109}, {4, 9110}, {2, 9111}, {6, 9112}};
        for (const auto& [type, text] : entries) t.Add(type, Text(text));
        return t;
    }();
    return table;
}

// Sets the widgets from the preferences first, then connects most of the signals, and settles the
// enabled state and modified_ last. Merely building the page must not count as a change by the
// user.
RoutePreferencesPage_t::RoutePreferencesPage_t(RoutePreferences_t& prefs, QWidget* parent)
    : PreferencePage_t(kTemplate, parent), prefs_(prefs)
{
    setObjectName("RoutePreferencesPage");
    const mat::UnitEntry_t& units =
        mat::UnitConverterTable_t::Instance().GetSpeedConverter(MapSettings().distanceUnitsType.Get());
    speeds_ = std::make_unique<DrivingSpeedsDialog_t>(prefs_, units);
    const auto& vehicles = VehicleTypeTable();
    const auto stored = vehicles.FindFirst(prefs_.vehicleType.Get());
    // A stored type the list does not offer shows the default type, which OK then stores.
    const bool unknownVehicle = stored == vehicles.end();
    // With a stored type of 7, which is not in the table, the default type's name is shown and
    // becomes vehicleText_. VehicleChanged then sees no difference, which is why modified_ is set
    // from unknownVehicle at the end.
    const auto shown = unknownVehicle ? vehicles.FindFirst(prefs_.vehicleType.GetDefault().Get()) : stored;
    vehicleText_ = shown == vehicles.end() ? std::string() : shown->second;
    // Without a product that takes avoidances the avoidances button stays disabled.
    avoidancesAvailable_ = !AvoidanceProducts().empty();

    auto* layout = new QVBoxLayout(this);
    // The widgets are created without a parent. Adding the layouts to the page's own layout
    // reparents them to the page, which deletes them, so the raw pointer members own nothing.
    auto* mode = new QHBoxLayout;
    followRoads_ = RoutePageRadio("FollowRoads", kPageFollowRoads);
    straightLines_ = RoutePageRadio("StraightLines", kPageStraightLines);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(followRoads_);
    modeGroup->addButton(straightLines_);
    (prefs_.useAutoroute.Get() ? followRoads_ : straightLines_)->setChecked(true);
    mode->addWidget(followRoads_);
    mode->addWidget(straightLines_);
    layout->addLayout(mode);

    auto* vehicleRow = new QFormLayout;
    vehicle_ = new QComboBox;
    vehicle_->setObjectName("VehicleType");
    for (const auto& [type, name] : vehicles) vehicle_->addItem(QString::fromStdString(name), type);
    // An empty vehicleText_ matches no entry and gives index -1. VehicleChanged and Write both
    // test for that before they look up a type.
    vehicle_->setCurrentIndex(vehicle_->findText(QString::fromStdString(vehicleText_)));
    vehicleRow->addRow(RoutePageText(kPageVehicle), vehicle_);
    layout->addLayout(vehicleRow);

    auto* avoid = new QGroupBox(RoutePageText(kPageAvoidGroup));
    avoid->setObjectName("AvoidGroup");
    auto* avoidLayout = new QVBoxLayout(avoid);
    // The order is shared by this array, the values below and the indexes 0 to 3 in Write.
    // Reordering one alone would store a box under another preference.
    const std::pair<const char*, std::uint32_t> boxes[4] = {{"AvoidTollRoads", kPageAvoidTolls},
                                                           {"AvoidUnpavedRoads", kPageAvoidUnpaved},
                                                           {"AvoidUTurns", kPageAvoidUTurns},
                                                           {"AvoidCarpoolLanes", kPageAvoidCarpool}};
    const bool values[4] = {prefs_.avoidTollRoads.Get(), prefs_.avoidUnpavedRoads.Get(), prefs_.avoidUTurns.Get(),
                            prefs_.avoidCarpoolLanes.Get()};
    for (std::size_t i = 0; i < avoid_.size(); ++i) {
        avoid_[i] = new QCheckBox(RoutePageText(boxes[i].second));
        avoid_[i]->setObjectName(boxes[i].first);
        avoid_[i]->setChecked(values[i]);
        avoidLayout->addWidget(avoid_[i]);
        // clicked is not emitted by setChecked, so loading the stored value does not mark the
        // page.
        connect(avoid_[i], &QCheckBox::clicked, this, [this] { MarkModified(); });
    }
    avoidances_ = new QPushButton(RoutePageText(kPageAvoidances));
    avoidances_->setObjectName("Avoidances");
    avoidLayout->addWidget(avoidances_);
    layout->addWidget(avoid);

    auto* calc = new QGroupBox(RoutePageText(kPageCalcGroup));
    calc->setObjectName("CalcGroup");
    auto* calcLayout = new QHBoxLayout(calc);
    faster_ = RoutePageRadio("Faster", kPageFaster);
    shorter_ = RoutePageRadio("Shorter", kPageShorter);
    auto* calcGroup = new QButtonGroup(this);
    calcGroup->addButton(faster_);
    calcGroup->addButton(shorter_);
    (prefs_.calcType.Get() == RoutePreferences_t::CalcType_t::kShorter ? shorter_ : faster_)->setChecked(true);
    calcLayout->addWidget(faster_);
    calcLayout->addWidget(shorter_);
    layout->addWidget(calc);

    auto* roadRow = new QHBoxLayout;
    road_ = new QSlider(Qt::Horizontal);
    road_->setObjectName("RoadsPref");
    // The slider position is the numeric value of RoadPref_t, cast directly both ways. QSlider
    // clamps to the range, so a stored 5 would appear as 3.
    road_->setRange(-3, 3);
    road_->setValue(static_cast<int>(prefs_.roadsPref.Get()));
    auto* roadLabel = new QLabel(RoutePageText(kPageRoads));
    // SetGroupsEnabled finds the labels and group boxes by these object names, so they must stay
    // the same in both places.
    roadLabel->setObjectName("RoadsLabel");
    auto* minor = new QLabel(RoutePageText(kPageMinorRoads));
    minor->setObjectName("MinorRoads");
    auto* major = new QLabel(RoutePageText(kPageMajorRoads));
    major->setObjectName("MajorRoads");
    roadRow->addWidget(roadLabel);
    roadRow->addWidget(minor);
    roadRow->addWidget(road_);
    roadRow->addWidget(major);
    layout->addLayout(roadRow);

    speedsButton_ = new QPushButton(RoutePageText(kPageSpeeds));
    speedsButton_->setObjectName("DrivingSpeeds");
    auto* speedsRow = new QHBoxLayout;
    speedsRow->addWidget(speedsButton_);
    speedsRow->addStretch();
    layout->addLayout(speedsRow);
    layout->addStretch();

    connect(followRoads_, &QRadioButton::clicked, this, [this] { RoutingModeChanged(); });
    connect(straightLines_, &QRadioButton::clicked, this, [this] { RoutingModeChanged(); });
    const bool storedShorter = shorter_->isChecked();
    const auto calcClicked = [this, storedShorter] {
        if (shorter_->isChecked() != storedShorter) MarkModified();
    };
    connect(faster_, &QRadioButton::clicked, this, calcClicked);
    connect(shorter_, &QRadioButton::clicked, this, calcClicked);
    // valueChanged is also emitted when code moves the slider, so this connection has to come
    // after the setValue above.
    connect(road_, &QSlider::valueChanged, this, [this] { MarkModified(); });
    connect(vehicle_, qOverload<int>(&QComboBox::activated), this, [this] { VehicleChanged(); });
    connect(speedsButton_, &QPushButton::clicked, this, [this] { RunSpeedsDialog(); });
    connect(avoidances_, &QPushButton::clicked, this, [this] { RunAvoidancesDialog(); });
    // With straight lines this disables everything below the mode buttons, and VehicleChanged then
    // returns without enabling anything. With roads followed, VehicleChanged narrows the state to
    // suit the vehicle.
    SetGroupsEnabled(followRoads_->isChecked(), true);
    VehicleChanged();
    modified_ = unknownVehicle;
}

RoutePreferencesPage_t::~RoutePreferencesPage_t() = default;

// Once made, the dialog lives as long as the page and keeps its edits between openings. Write
// takes a non-null pointer as the sign that there may be something to save.
RouteAvoidancesDialog_t& RoutePreferencesPage_t::AvoidancesDialog()
{
    if (!avoidancesDialog_) avoidancesDialog_ = std::make_unique<RouteAvoidancesDialog_t>();
    return *avoidancesDialog_;
}

void RoutePreferencesPage_t::RunAvoidancesDialog()
{
    const MainFrame_t* frame = MainFrame_t::Find();
    // The dialog is run with a null map when there is no main frame.
    const map::Window_t* mainMap = frame ? frame->GetMapWindow() : nullptr;
    AvoidancesDialog().Run(mainMap, this);
    // Whatever the dialog ended with, its edits are written when the page is confirmed; an
    // opening that changed nothing leaves the page as it was.
    if (AvoidancesDialog().Edits().HasUnsavedChanges()) MarkModified();
}

// "all" is false for straight lines and switches off every control named here. "byVehicle"
// additionally governs the calculation type, road preference and speeds. For a pedestrian the call
// is (true, false): the vehicle list and avoid boxes stay usable while Faster, Shorter, the slider
// and the speeds button go grey.
void RoutePreferencesPage_t::SetGroupsEnabled(bool all, bool byVehicle)
{
    vehicle_->setEnabled(all);
    // A Qt widget that was disabled explicitly is not enabled again by enabling its parent, so the
    // boxes are set one by one as well as their group.
    for (QCheckBox* box : avoid_) box->setEnabled(all);
    avoidances_->setEnabled(all && avoidancesAvailable_);
    for (QWidget* w : std::initializer_list<QWidget*>{faster_, shorter_, road_, speedsButton_}) w->setEnabled(all && byVehicle);
    // A name that matches no child is skipped silently.
    for (const char* name : {"CalcGroup", "RoadsLabel", "MinorRoads", "MajorRoads"})
        if (QWidget* w = findChild<QWidget*>(name)) w->setEnabled(all && byVehicle);
    if (QWidget* w = findChild<QWidget*>("AvoidGroup")) w->setEnabled(all);
}

void RoutePreferencesPage_t::RoutingModeChanged()
{
    if (followRoads_->isChecked()) {
        // Needed before VehicleChanged, which returns early when no vehicle is selected and would
        // otherwise leave the controls disabled.
        SetGroupsEnabled(true, true);
        VehicleChanged();
    } else {
        SetGroupsEnabled(false, false);
    }
    MarkModified();
}

// Runs both for a pick by the user and from the constructor and RoutingModeChanged, so it compares
// names and marks the page only if the vehicle differs from the one last loaded or written.
void RoutePreferencesPage_t::VehicleChanged()
{
    if (vehicle_->currentIndex() < 0) return;
    if (vehicle_->currentText().toStdString() != vehicleText_) MarkModified();
    // Without this test the call from the constructor would enable the controls again while
    // straight lines are chosen.
    if (!followRoads_->isChecked()) return;
    const auto found = VehicleTypeTable().FindSecond(vehicle_->currentText().toStdString());
    glo::Assert(found != VehicleTypeTable().end(), "RoutePreferencesPage", __LINE__);
    SetGroupsEnabled(true, found->first != kPedestrian);
}

void RoutePreferencesPage_t::RunSpeedsDialog()
{
    // The new speeds stay in the dialog object until Write calls Store. Cancel, or OK without a
    // change, does not mark the page.
    if (speeds_->Run() == pal::gui::kIdOk && speeds_->IsModified()) MarkModified();
}

// Does nothing on an unmodified page. Otherwise it goes through all the values, not just the one
// that was changed, and relies on the comparison in "set" to leave equal ones alone.
void RoutePreferencesPage_t::Write()
{
    if (!modified_) return;
    // Calls Set only for a value that differs, so clicking a box twice marks the page but does not
    // set its preference again.
    const auto set = [](auto& value, const auto& wanted) {
        if (value.Get() != wanted) value.Set(wanted);
    };
    set(prefs_.avoidTollRoads, avoid_[0]->isChecked());
    set(prefs_.avoidUnpavedRoads, avoid_[1]->isChecked());
    set(prefs_.avoidUTurns, avoid_[2]->isChecked());
    set(prefs_.avoidCarpoolLanes, avoid_[3]->isChecked());
    set(prefs_.useAutoroute, followRoads_->isChecked());
    set(prefs_.calcType, shorter_->isChecked() ? RoutePreferences_t::CalcType_t::kShorter : RoutePreferences_t::CalcType_t::kFaster);
    // A stored vehicle the list does not offer stays as it is until the user picks one.
    if (vehicle_->currentIndex() >= 0) {
        const auto found = VehicleTypeTable().FindSecond(vehicle_->currentText().toStdString());
        glo::Assert(found != VehicleTypeTable().end(), "RoutePreferencesPage", __LINE__);
        set(prefs_.vehicleType, found->first);
        // Makes the written vehicle the new reference for VehicleChanged, so picking it again
        // later is no change.
        vehicleText_ = found->second;
    }
    set(prefs_.roadsPref, static_cast<RoutePreferences_t::RoadPref_t>(road_->value()));
    speeds_->Store();
    if (avoidancesDialog_) {
        avoidancesDialog_->SaveAndNotify();
        // The main map shows the avoidances saved on its next paint.
        if (MainFrame_t* frame = MainFrame_t::Find())
            if (MapWindow_t* map = frame->GetMapWindow()) map->Redraw();
    }
    // Cleared last, so an exception on the way leaves the page modified and the next Write goes
    // through everything again.
    modified_ = false;
}

} // namespace app
