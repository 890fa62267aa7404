// APP_Preferences.cpp - the preferences sheet in the toolkit's widgets, its texts from the
// resource file.

#include "APP_Preferences.h"

#include "APP_Application.h"
#include "APP_PreferencePages.h"
#include "APP_RoutePreferencesPage.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/dlg/APP_BluetoothPwrPage.h"
#include "app/shell/APP_Registry.h"
#include "geo/GEO_HeadingNames.h"
#include "geo/dlg/GEO_PositionPreferencesPage.h"
#include "mat/MAT_AreaUnits.h"
#include "mat/MAT_DepthUnits.h"
#include "mat/MAT_ElevUnits.h"
#include "mat/MAT_TemperatureUnits.h"
#include "pal/gui/PAL_Window.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/gui/UDB_WaypointImages.h"
#include "win/WIN_TimeSettings.h"
#include "geo/GEO_MagVar.h"
#include "geo/GEO_Settings.h"
#include "map/MAP_Constants.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_FeatureImages.h"
#include "map/draw/MAP_LabelDraw.h"
#include "mat/MAT_DistUnitsNames.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSlider>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

// Builds the tabbed preferences dialog, stores what the user confirms and tells the running
// program what changed. The constructor fills the tabs from the settings objects, and FinishSheet
// then takes a snapshot of the values the rest of the program reacts to. Apply checks the time
// offset, the typed variation and the sheet's own pages before it writes, then takes a second
// snapshot and hands both to ApplyPreferenceChanges, which calls the targets for the differences.
// The free functions below convert between stored values and what widgets show: info bar texts,
// variation and font records.
QString PrefText(std::uint32_t id, const std::vector<std::string>& args = {})
{
    return QString::fromStdString(Text(id, args));
}

// A page's tab, marked with the template it stands for.
void PrefAddPage(QTabWidget* pages, QWidget* page, std::uint32_t templateId, std::uint32_t title)
{
    // PageIndex looks a tab up by this property. Tab positions can't serve for that, because the
    // route, power and debug tabs are present only under certain conditions.
    page->setProperty("template", templateId);
    pages->addTab(page, PrefText(title));
}

// Fills a list with the names of a unit table and selects the stored unit; a stored unit the
// list does not hold leaves the list without a selection.
template <class Unit_t, class Name_t>
QComboBox* PrefUnitList(const char* name, int count, std::int32_t stored, Name_t unitName)
{
    // The unit's number is kept as item data, so Apply reads the value and not the row. A stored
    // number outside 0 to count - 1 makes findData return -1; the list then has no selection, and
    // Apply leaves that setting as it is.
    auto* list = new QComboBox;
    list->setObjectName(name);
    for (int i = 0; i < count; ++i) list->addItem(QString::fromStdString(unitName(static_cast<Unit_t>(i))), i);
    list->setCurrentIndex(list->findData(stored));
    return list;
}

// A snapshot compares elevation units by name. A stored number that makes the name lookup throw
// yields an empty name here, so taking a snapshot does not fail on it.
std::string PrefElevationName(std::int32_t units)
{
    try {
        return mat::ElevationUnitsName(static_cast<mat::ElevationUnits_t>(units));
    } catch (const glo::Exception_t&) {
        return {};
    }
}

} // namespace

// Zero-based tab index, kept in memory for the run, so the first sheet opens on the first tab
// unless a page is requested. RememberPage updates it, and FinishSheet limits it to the tabs that
// exist.
std::int32_t LastPreferencesPage = 0;

// Gives the text id of an info bar data type, or 0 for a type outside 0 to 10. The order of the
// table is the numbering of the types: type 4 gives 442 and type 5 gives 432. The mapping fields
// offer only the first five entries, the routing fields all eleven.
std::uint32_t InfoBarTypeTextId(std::int32_t type)
{
    static const std::uint32_t texts[11] = {441, 407, 408, 409, 442, 432, 433, 434, 435, 436, 437};
    return type >= 0 && type <= 10 ? texts[type] : 0;
}

// Reads the current settings into plain values that can be compared later. It only reads, so it
// can be called before and after a write; Apply relies on that to find the differences.
PreferencesSnapshot_t PreferencesSnapshot_t::Take(Registry_t& settings)
{
    PreferencesSnapshot_t s;
    s.detail = settings.detail.Get();
    // Without a map registry these fields keep their initial values. Two snapshots taken that way
    // agree on them, so no map change is reported.
    if (map::Registry_t* m = map::GetRegistry()) {
        s.distanceUnits = static_cast<std::int32_t>(m->distanceUnitsType.Get());
        s.elevationUnitsName = PrefElevationName(m->elevationUnits.Get());
        s.depthUnits = m->depthUnits.Get();
        s.areaUnits = m->areaUnits.Get();
        s.displayServices = static_cast<std::int32_t>(m->displayServices.Get());
        s.displaySoundings = m->displaySoundings.Get();
        s.displaySectors = m->displaySectors.Get();
        s.displayDemShading = m->displayDemShading.Get();
        s.displayRouteAvoidances = static_cast<std::int32_t>(m->displayRouteAvoidances.Get());
        s.displayTracks = static_cast<std::int32_t>(m->displayTracks.Get());
        s.displayRoutes = static_cast<std::int32_t>(m->displayRoutes.Get());
    }
    const geo::Settings_t& position = geo::GetSettings();
    s.headingKind = static_cast<std::int32_t>(position.GetHeading().GetId());
    s.userMagVar = position.GetUserMagVar();
    s.grid = static_cast<std::int32_t>(position.GetGrid().GetId());
    s.datum = static_cast<std::int32_t>(position.GetDatum().id);
    // Where no font is stored the record stays at its default. Storing a first font therefore
    // shows up as a change, unless it equals that default record.
    if (settings.mapFont.IsSet()) s.mapFont = settings.mapFont.Get();
    s.vesselSize = static_cast<std::int32_t>(settings.vesselSize.Get());
    s.colorScheme = static_cast<std::int32_t>(settings.colorScheme.Get());
    // The order is that of the info bar lists: two mapping fields, then two routing fields.
    // ApplyPreferenceChanges compares the four as one block.
    s.infoBar[0] = static_cast<std::int32_t>(settings.mappingData1.Get());
    s.infoBar[1] = static_cast<std::int32_t>(settings.mappingData2.Get());
    s.infoBar[2] = static_cast<std::int32_t>(settings.routingData1.Get());
    s.infoBar[3] = static_cast<std::int32_t>(settings.routingData2.Get());
    return s;
}

// Compares the two snapshots, calls the targets for what differs and brings snap up to date in
// place, so a second Apply without further edits finds no differences. The redraw is collected in
// a flag and done once near the end, after fonts, colours, zoom units and vessel size are in
// place. avoidancesEdited forces that redraw for a change the snapshots do not hold.
void ApplyPreferenceChanges(PreferencesSnapshot_t& snap, const PreferencesSnapshot_t& now, bool avoidancesEdited, PreferencesTargets_t& targets)
{
    // These flags are worked out before anything is copied into snap. Later steps overwrite its
    // fields, and a comparison made after that would find no change.
    const bool distance = snap.distanceUnits != now.distanceUnits;
    const bool elevation = snap.elevationUnitsName != now.elevationUnitsName;
    const bool depth = snap.depthUnits != now.depthUnits;
    const bool area = snap.areaUnits != now.areaUnits;
    const bool heading = snap.headingKind != now.headingKind;
    const bool infoBar = !std::equal(snap.infoBar, snap.infoBar + 4, now.infoBar);
    // The info bar's labels name the fields and their units.
    if (infoBar || elevation || depth || area || distance) {
        targets.UpdateFieldLabels();
        std::copy(now.infoBar, now.infoBar + 4, snap.infoBar);
    }
    bool redraw = false;
    if (snap.detail != now.detail) {
        snap.detail = now.detail;
        targets.SetDetail(now.detail);
        redraw = true;
    }
    // Distance units and heading appear again further down: here they refresh the selection pane
    // and the frame, below they also lead to a map redraw.
    if (distance || heading) {
        targets.UpdateSelectionPane();
        targets.RepaintFrame();
    }
    if (distance) {
        redraw = true;
        targets.ReloadZoomUnits(now.distanceUnits);
        snap.distanceUnits = now.distanceUnits;
    }
    if (!(snap.mapFont == now.mapFont)) {
        redraw = true;
        // The stored record is updated before the fonts are released. The new label font itself
        // was already set by ApplyStoredMapFont, which Apply calls before it gets here.
        snap.mapFont = now.mapFont;
        targets.ReleaseFonts();
    }
    if (snap.colorScheme != now.colorScheme) {
        redraw = true;
        // The old scheme is needed after snap is overwritten, to see whether the automatic mode
        // was left. Going to Automatic evaluates the scheme and starts the timer, leaving it stops
        // the timer, and a change between two fixed schemes touches neither. The colour listeners
        // are told in each of these cases, after the timer step.
        const std::int32_t before = snap.colorScheme;
        snap.colorScheme = now.colorScheme;
        if (now.colorScheme == static_cast<std::int32_t>(Scheme_t::Automatic)) {
            targets.EvaluateColorScheme();
            targets.StartColorSchemeTimer();
        } else if (before == static_cast<std::int32_t>(Scheme_t::Automatic)) {
            targets.StopColorSchemeTimer();
        }
        targets.NotifyColorListeners();
    }
    if (snap.vesselSize != now.vesselSize) {
        // snap.vesselSize is not updated here. Setting redraw guarantees that the block below
        // runs, and that block copies it.
        targets.ApplyVesselSize();
        redraw = true;
    } else if (!redraw) {
        redraw = elevation;
    }
    const bool display = snap.displayServices != now.displayServices || snap.displaySoundings != now.displaySoundings ||
                         snap.displaySectors != now.displaySectors || snap.displayDemShading != now.displayDemShading ||
                         snap.displayRouteAvoidances != now.displayRouteAvoidances ||
                         snap.displayTracks != now.displayTracks || snap.displayRoutes != now.displayRoutes;
    // A difference in any field copied in this block also makes the condition true, so none of
    // them can stay out of date when the block is skipped. A new field that should redraw the map
    // needs both parts: a place in the condition and a copy below. With only the first, the map
    // would redraw on each later Apply.
    if (redraw || depth || area || heading || snap.userMagVar != now.userMagVar || display || avoidancesEdited) {
        targets.RedrawMap();
        snap.elevationUnitsName = now.elevationUnitsName;
        snap.depthUnits = now.depthUnits;
        snap.areaUnits = now.areaUnits;
        snap.headingKind = now.headingKind;
        snap.userMagVar = now.userMagVar;
        snap.displayServices = now.displayServices;
        snap.displaySoundings = now.displaySoundings;
        snap.displaySectors = now.displaySectors;
        snap.displayDemShading = now.displayDemShading;
        snap.displayRouteAvoidances = now.displayRouteAvoidances;
        snap.displayTracks = now.displayTracks;
        snap.displayRoutes = now.displayRoutes;
        snap.vesselSize = now.vesselSize;
    }
    // Grid and datum refresh only the position display in the frame; by themselves they do not
    // redraw the map.
    if (snap.grid != now.grid || snap.datum != now.datum) {
        targets.UpdateGridPane();
        targets.RepaintFrame();
        snap.grid = now.grid;
        snap.datum = now.datum;
    }
    // Runs on each call, also when the snapshots are equal.
    targets.UpdateFormView();
}

bool AnyRoutableProduct()
{
    // Asked once a run: the installed products do not change while the program runs.
    static const bool routable = [] {
        // The built-in product is skipped, and one other product with a routing flag is enough. If
        // the directory throws, the answer is false, and that answer is kept for the run like any
        // other.
        try {
            for (const auto& [code, product] : tdb::ProductDir_t::Instance())
                if (code != tdb::ProductDir_t::kBuiltInCode && product.GetRoutingFlag() != 0) return true;
        } catch (const std::exception&) {
        }
        return false;
    }();
    return routable;
}

// The order of the build calls is the order of the tabs. FinishSheet has to come last: it counts
// the tabs, takes the first snapshot and connects the widgets that exist by then. A page added
// after it would not enable the Apply button.
PreferencesSheet_t::PreferencesSheet_t(Registry_t& settings, std::function<void()> applied, QWidget* parent, std::uint32_t startTemplate,
                                       bool routable, FrameServer_t* frames)
    : QDialog(parent), settings_(settings), applied_(std::move(applied))
{
    setObjectName("PreferencesSheet");
    setWindowTitle(PrefText(8988));
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    layout->addWidget(pages_);

    map::Registry_t* mapSettings = map::GetRegistry();
    BuildDisplayPage(mapSettings);
    BuildInfoBarPage();
    BuildUnitsPage(mapSettings);
    // Position: the position library's page in a tab of its own.
    positionHost_ = std::make_unique<pal::gui::Window_t>();
    // The page and its host are members because the tab holds only their window. Apply calls the
    // page later, and the destructor releases the page before the host.
    position_ = std::make_unique<geo::PositionPreferencesPage_t>();
    PrefAddPage(pages_, HostPage(*position_, *positionHost_, "PositionPageHost"), 5382, 9389);

    // Waypoint defaults and category names.
    AddOwnPage(new WaypointPreferencesPage_t, 9400);
    AddOwnPage(new WaypointCategoryPreferencesPage_t, 9409);

    BuildTimePage();
    AddLaterPages(routable, frames);
    FinishSheet(startTemplate);
}

// Pages added here take part in Apply: Validate and Write run over ownPages_ in the order of
// adding. The list does not own them; the tab widget becomes their parent and deletes them.
void PreferencesSheet_t::AddOwnPage(PreferencePage_t* page, std::uint32_t title)
{
    ownPages_.push_back(page);
    PrefAddPage(pages_, page, page->TemplateId(), title);
}

void PreferencesSheet_t::BuildDisplayPage(map::Registry_t* mapSettings)
{
    // Display.
    auto* display = new QWidget;
    auto* df = new QFormLayout(display);
    scheme_ = new QComboBox;
    scheme_->setObjectName("ColorScheme");
    scheme_->addItems({PrefText(8971), PrefText(8969), PrefText(8970)});
    // The row is the enum value, and Apply casts it straight back, so the order of the items must
    // follow the enum. The clamp keeps a selection for a stored value out of range: 7 would show
    // as row 2, and the next Apply would store 2.
    scheme_->setCurrentIndex(std::clamp(static_cast<int>(settings_.colorScheme.Get()), 0, 2));
    df->addRow(PrefText(9343), scheme_);
    detail_ = new QComboBox;
    detail_->setObjectName("Detail");
    // The map display's detail names, least detail first, as the detail menu and the view bar list them.
    for (const auto& [detail, name] : map::DisplayModeNames()) detail_->addItem(QString::fromStdString(name), detail);
    // The detail value is limited to the range of the map before it is looked up. Apply reads it
    // back from the item data, so the rows may come in any order.
    detail_->setCurrentIndex(detail_->findData(std::clamp(settings_.detail.Get(), map::kLeastDetail, map::kMostDetail)));
    df->addRow(PrefText(9344), detail_);
    vesselSize_ = new QComboBox;
    vesselSize_->addItems({PrefText(9358), PrefText(9359), PrefText(9360), PrefText(9361)});
    vesselSize_->setCurrentIndex(std::clamp(static_cast<int>(settings_.vesselSize.Get()), 0, 3));
    df->addRow(PrefText(9345), vesselSize_);
    lockOnRoad_ = new QCheckBox(PrefText(9346));
    lockOnRoad_->setChecked(settings_.lockOnRoad.Get());
    df->addRow(lockOnRoad_);
    // What the map shows, from the map display settings: the lists' items stand for the values
    // 0, 1, 2 in order (for the switches: shown, hidden).
    if (mapSettings) {
        struct List_t {
            const char* name;
            std::uint32_t label;
            std::vector<std::uint32_t> items;
            int index;
        };
        // The position in this table is a contract with Apply, which reads the lists as index(0)
        // to index(7); a row moved here must move there too. For switches, row 0 means shown, so
        // true maps to 0. The large images list runs the other way: row 0 is off and row 1 is on.
        const List_t lists[kDisplayLists] = {
            {"DisplayServices", 9393, {451, 9144, 9145}, static_cast<int>(mapSettings->displayServices.Get())},
            {"DisplaySoundings", 9394, {9144, 9145}, mapSettings->displaySoundings.Get() ? 0 : 1},
            {"DisplaySectors", 9395, {9144, 9145}, mapSettings->displaySectors.Get() ? 0 : 1},
            {"DisplayRouteAvoidances", 9396, {451, 9144, 9145}, static_cast<int>(mapSettings->displayRouteAvoidances.Get())},
            {"DisplayTracks", 9397, {419, 420, 9026}, static_cast<int>(mapSettings->displayTracks.Get())},
            {"DisplayRoutes", 9398, {419, 420}, static_cast<int>(mapSettings->displayRoutes.Get())},
            {"DisplayLargeImages", 9399, {421, 423}, mapSettings->displayLargeImages.Get() ? 1 : 0},
            {"DisplayDemShading", 9384, {9144, 9145}, mapSettings->displayDemShading.Get() ? 0 : 1},
        };
        for (int i = 0; i < kDisplayLists; ++i) {
            auto* list = new QComboBox;
            list->setObjectName(lists[i].name);
            for (std::uint32_t item : lists[i].items) list->addItem(PrefText(item));
            // A stored value the list does not offer shows no selection (and is kept unless chosen).
            list->setCurrentIndex(lists[i].index >= 0 && lists[i].index < list->count() ? lists[i].index : -1);
            // Remembers the row that stands for the stored value, or -1 for none. The handler
            // below compares with it, so choosing the same row again does not count as a change.
            // Apply sets it anew after writing.
            displayShown_[i] = list->currentIndex();
            connect(list, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, i](int index) {
                if (index >= 0 && index != displayShown_[i]) displayChanged_ = true;
            });
            df->addRow(PrefText(lists[i].label), list);
            display_[i] = list;
        }
    }
    fontButton_ = new QPushButton(PrefText(9375));
    fontButton_->setObjectName("MapFont");
    connect(fontButton_, &QPushButton::clicked, this, [this] {
        bool ok = false;
        FontRecord_t current;
        // The dialog starts from the font chosen earlier in this sheet, if there is one, then from
        // the stored font, then from the font the map labels use now. A font picked here is only
        // held in chosenFont_ until Apply stores it, so Cancel drops it.
        if (settings_.mapFont.IsSet()) {
            current = settings_.mapFont.Get();
        } else {
            current.height = map::LabelMapFont().height;
            current.weight = map::LabelMapFont().weight;
            current.faceName = map::LabelMapFont().faceName;
        }
        const QFont start = QFontFromRecord(current);
        const QFont font = QFontDialog::getFont(&ok, chosenFont_ ? QFontFromRecord(*chosenFont_) : start, this, PrefText(9376),
                                                QFontDialog::ScalableFonts);
        if (ok) ChooseMapFont(font);
    });
    df->addRow(PrefText(9376), fontButton_);
    PrefAddPage(pages_, display, 766, 9338);
}

void PreferencesSheet_t::BuildInfoBarPage()
{
    // Info bar: the data types of its two fields while mapping (0 to 4) and while guiding (0 to
    // 10). A selection is read through its item data, never its position. A stored type the
    // list does not offer shows the field's default, written only with another change on the page.
    auto* info = new QWidget;
    auto* inf = new QFormLayout(info);
    Setting_t<Registry_t::DataType_t>* values[4] = {&settings_.mappingData1, &settings_.mappingData2, &settings_.routingData1,
                                                          &settings_.routingData2};
    const std::uint32_t labels[4] = {9347, 9348, 9349, 9350};
    const char* names[4] = {"MappingData1", "MappingData2", "RoutingData1", "RoutingData2"};
    const std::int32_t defaults[4] = {2, 1, 5, 7};
    for (int i = 0; i < 4; ++i) {
        fields_[i] = new QComboBox;
        fields_[i]->setObjectName(names[i]);
        // The first two fields are the mapping ones with types 0 to 4, the last two the routing
        // ones with types 0 to 10. A stored 7 is thus valid for a routing field, but in the first
        // mapping field it is replaced by the default 2.
        const int types = i < 2 ? 5 : 11;
        for (int type = 0; type < types; ++type) fields_[i]->addItem(PrefText(InfoBarTypeTextId(type)), type);
        const std::int32_t stored = static_cast<std::int32_t>(values[i]->Get());
        fieldValues_[i] = stored >= 0 && stored < types ? stored : defaults[i];
        fields_[i]->setCurrentIndex(fields_[i]->findData(fieldValues_[i]));
        // Connected after the first selection is made, so filling the list does not mark the page
        // as changed. Once set, the mark stays until Apply, even if the user goes back to the old
        // type.
        connect(fields_[i], qOverload<int>(&QComboBox::currentIndexChanged), this, [this, i] {
            if (fields_[i]->currentIndex() >= 0 && fields_[i]->currentData().toInt() != fieldValues_[i]) infoBarChanged_ = true;
        });
        inf->addRow(PrefText(labels[i]), fields_[i]);
    }
    inf->addRow(new QLabel(PrefText(9368)));
    PrefAddPage(pages_, info, 771, 9339);
}

void PreferencesSheet_t::BuildUnitsPage(map::Registry_t* mapSettings)
{
    // Units and heading.
    auto* units = new QWidget;
    auto* uf = new QFormLayout(units);
    orientation_ = new QComboBox;
    orientation_->addItems({PrefText(9353), PrefText(9354)});
    // Anything other than TrackUp shows as the first row, and Apply reads the two rows back the
    // same way.
    orientation_->setCurrentIndex(settings_.orientation.Get() == Registry_t::Orientation_t::TrackUp ? 1 : 0);
    uf->addRow(PrefText(9352), orientation_);
    distance_ = new QComboBox;
    distance_->setObjectName("DistanceUnits");
    for (const auto& [units, name] : mat::DistUnitsNames()) distance_->addItem(QString::fromStdString(mat::GetDistUnitsName(units)), static_cast<int>(units));
    // A stored unit that is not in the list leaves no selection, and Apply then keeps the stored
    // value.
    if (mapSettings) distance_->setCurrentIndex(distance_->findData(static_cast<int>(mapSettings->distanceUnitsType.Get())));
    uf->addRow(PrefText(9351), distance_);
    elevation_ = PrefUnitList<mat::ElevationUnits_t>("ElevationUnits", 2, mapSettings ? mapSettings->elevationUnits.Get() : 0,
                                                     [](mat::ElevationUnits_t u) { return mat::ElevationUnitsName(u); });
    uf->addRow(PrefText(9385), elevation_);
    depth_ = PrefUnitList<mat::DepthUnits_t>("DepthUnits", 3, mapSettings ? mapSettings->depthUnits.Get() : 0,
                                             [](mat::DepthUnits_t u) { return mat::DepthUnitsName(u); });
    uf->addRow(PrefText(9386), depth_);
    area_ = PrefUnitList<mat::AreaUnits_t>("AreaUnits", 4, mapSettings ? mapSettings->areaUnits.Get() : 0,
                                           [](mat::AreaUnits_t u) { return mat::AreaUnitsName(u); });
    uf->addRow(PrefText(9387), area_);
    temperature_ = PrefUnitList<mat::TemperatureUnits_t>("TemperatureUnits", 2, mapSettings ? mapSettings->temperatureUnits.Get() : 0,
                                                         [](mat::TemperatureUnits_t u) { return mat::TemperatureUnitsName(u); });
    uf->addRow(PrefText(9388), temperature_);
    heading_ = new QComboBox;
    heading_->setObjectName("Heading");
    for (geo::Headings_t kind : {geo::kTrueHeading, geo::kAutoMagHeading, geo::kUserMagHeading, geo::kGridHeading, geo::kCardinalHeading})
        heading_->addItem(QString::fromStdString(geo::HeadingName(kind)), static_cast<int>(kind));
    // A heading kind that is not in the list falls back to the first row, true heading, because
    // Apply and ShowHeadingChoice read the item data without checking for an empty selection.
    heading_->setCurrentIndex(std::max(0, heading_->findData(static_cast<int>(geo::GetSettings().GetHeading().GetId()))));
    uf->addRow(PrefText(9373), heading_);
    variation_ = new QLineEdit;
    variation_->setObjectName("MagVariation");
    uf->addRow(PrefText(9374), variation_);
    // Connected only now because ShowHeadingChoice uses variation_, which did not exist when the
    // heading was selected above. FinishSheet makes the first call to fill the field.
    connect(heading_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ShowHeadingChoice(); });
    PrefAddPage(pages_, units, 8724, 9340);
}

void PreferencesSheet_t::BuildTimePage()
{
    // Time.
    auto* time = new QWidget;
    auto* tf = new QFormLayout(time);
    localTime_ = new QCheckBox(PrefText(9355));
    localTime_->setObjectName("UseLocalTime");
    win::TimeSettings_t& times = win::GetTimeSettings();
    localTime_->setChecked(times.useLocalTime.Get());
    tf->addRow(localTime_);
    offset_ = new QDoubleSpinBox;
    offset_->setObjectName("UtcOffset");
    // The box takes more than the -12 to +13 hours that Apply accepts. A typed 20 therefore stays
    // visible and is refused with a message, where a narrower box would not let it be entered.
    offset_->setRange(-24, 24);
    offset_->setDecimals(2);
    offset_->setSingleStep(0.5);
    // A stored offset outside -12 to +13 hours is no time zone: the default (0) is stored instead.
    const double seconds = times.userUtcOffset.Get().GetSeconds();
    // The range test is negated so that a value that is not a number would count as outside too.
    // The replacement is stored while the page is being built, so it remains even if the sheet is
    // cancelled.
    if (!(seconds >= -12 * 3600.0 && seconds <= 13 * 3600.0)) times.userUtcOffset.Set(glo::TimeSpan_t(0));
    offset_->setValue(times.userUtcOffset.Get().GetSeconds() / 3600.0);
    // The offset matters only while local time is off. Apply skips its range check under the same
    // condition, so a disabled box cannot block the sheet.
    offset_->setEnabled(!localTime_->isChecked());
    connect(localTime_, &QCheckBox::toggled, offset_, [this](bool on) { offset_->setEnabled(!on); });
    tf->addRow(PrefText(9356), offset_);
    PrefAddPage(pages_, time, 8729, 9341);
}

void PreferencesSheet_t::AddLaterPages(bool routable, FrameServer_t* frames)
{
    // Find limits and navigation voice.
    AddOwnPage(new fnd::PreferencesPage_t, 9411);
    AddOwnPage(new NavPreferencesPage_t, 9415);

    // Routes, with a routable product only.
    if (routable) AddOwnPage(new RoutePreferencesPage_t, 9390);

    // The GPS receiver's power options, once a unit reported its battery during this run.
    if (!frames) frames = &FrameServer_t::Instance();
    // Without a battery report power_ stays empty, which is why Apply tests it before use.
    if (frames->BatteryReportedThisRun()) {
        powerHost_ = std::make_unique<pal::gui::Window_t>();
        power_ = std::make_unique<BluetoothPwrPreferencesPage_t>(*frames);
        PrefAddPage(pages_, HostPage(*power_, *powerHost_, "PowerPageHost"), BluetoothPwrPreferencesPage_t::kTemplate, 9422);
    }

    // Debug, only while "ShowDebug" is on.
    if (settings_.showDebug.IsSet() && settings_.showDebug.Get()) {
        // Kept in a member of its own as well as in ownPages_, because Apply asks this page after
        // writing whether the raw-fix marker changed.
        debug_ = new DebugPreferencesPage_t(settings_.showDebug);
        AddOwnPage(debug_, 9342);
    }
}

void PreferencesSheet_t::FinishSheet(std::uint32_t startTemplate)
{
    // Taken after the pages are built and before the user can edit anything, so the first Apply
    // compares with the settings as they were when the sheet opened.
    snapshot_ = PreferencesSnapshot_t::Take(settings_);
    startPage_ = LastPreferencesPage;
    if (startTemplate != 0) {
        startPage_ = PageIndex(startTemplate);
        // A requested template must have a tab. PageIndex gives -1 for one that is not in this
        // sheet, for example the debug page while debug mode is off.
        glo::Assert(startPage_ >= 0 && startPage_ < pages_->count(), "PreferencesPropertySheet", __LINE__);
        startPageRequested_ = true;
    }
    // The remembered index can come from a sheet with more tabs. With index 10 remembered and 10
    // tabs now, the last one, index 9, is opened.
    if (startPage_ >= pages_->count()) startPage_ = pages_->count() - 1;
    ShowHeadingChoice();
    pages_->setCurrentIndex(std::max(0, startPage_));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    // OK closes the sheet only if Apply succeeded. After a refusal it stays open on the page with
    // the refused value.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    applyButton_ = buttons->button(QDialogButtonBox::Apply);
    connect(applyButton_, &QPushButton::clicked, this, [this] {
        // The page is remembered before Apply runs, because a refusal switches to another tab.
        // Remembering also ends the special treatment of a requested start page, so closing on
        // that page afterwards stores it.
        RememberPage();
        Apply();
    });
    layout()->addWidget(buttons);
    OfferApplyOnEdits();
}

// Connects to the widgets found at this moment, mostly through signals that come from the user
// only: activated, textEdited and clicked do not fire when code sets a value. The variation text
// filled in by ShowHeadingChoice therefore does not enable Apply, while the heading choice that
// led to it does.
void PreferencesSheet_t::OfferApplyOnEdits()
{
    // Apply is offered once the user changed something on a page, and again after each write.
    applyButton_->setEnabled(false);
    auto offer = [this] { applyButton_->setEnabled(true); };
    for (QComboBox* list : pages_->findChildren<QComboBox*>()) {
        connect(list, qOverload<int>(&QComboBox::activated), this, offer);
        if (list->isEditable()) connect(list, &QComboBox::editTextChanged, this, offer);
    }
    for (QLineEdit* edit : pages_->findChildren<QLineEdit*>()) connect(edit, &QLineEdit::textEdited, this, offer);
    // Plain push buttons are left out because pressing one changes no value by itself. The map
    // font button enables Apply through ChooseMapFont, and the sheet's own pages report through
    // Modified.
    for (QAbstractButton* button : pages_->findChildren<QAbstractButton*>())
        if (button->isCheckable()) connect(button, &QAbstractButton::clicked, this, offer);
    // Scroll bars are sliders to the toolkit too; without this test, scrolling a list would count
    // as an edit.
    for (QAbstractSlider* slider : pages_->findChildren<QAbstractSlider*>())
        if (!qobject_cast<QScrollBar*>(slider)) connect(slider, &QAbstractSlider::actionTriggered, this, offer);
    for (QAbstractSpinBox* box : pages_->findChildren<QAbstractSpinBox*>())
        if (auto* number = qobject_cast<QDoubleSpinBox*>(box)) connect(number, &QDoubleSpinBox::valueChanged, this, offer);
    for (QListWidget* list : pages_->findChildren<QListWidget*>()) connect(list, &QListWidget::itemChanged, this, offer);
    // Changes made in a dialog a page opened (avoidances, driving speeds).
    for (PreferencePage_t* page : pages_->findChildren<PreferencePage_t*>()) connect(page, &PreferencePage_t::Modified, this, offer);
}

PreferencesSheet_t::~PreferencesSheet_t()
{
    // The hosted pages' windows live in their tabs: they go first, then their hosts' objects.
    power_.reset();
    powerHost_.reset();
    position_.reset();
    positionHost_.reset();
}

// Puts a page of the other window library into a tab. The host is attached to the tab first,
// because the page creates its window inside the host. Page and host stay with the caller and must
// live as long as the tab shows them; the returned tab passes to the tab widget when it is added.
QWidget* PreferencesSheet_t::HostPage(afx::PropertyPage_t& page, pal::gui::Window_t& host, const char* name)
{
    auto* tab = new QWidget;
    tab->setObjectName(name);
    host.Attach(tab);
    page.CreateModeless(&host);
    if (QWidget* widget = page.GetWidget()) {
        auto* holder = new QVBoxLayout(tab);
        holder->setContentsMargins(0, 0, 0, 0);
        // The size the page was created with becomes its minimum, so the layout cannot squeeze its
        // contents; the stretch below takes up spare height. If the page has no widget, the tab
        // stays empty.
        widget->setMinimumSize(widget->size());
        holder->addWidget(widget);
        holder->addStretch();
    }
    return tab;
}

// Returns the tab index for a template, or -1 when this sheet has no such tab.
int PreferencesSheet_t::PageIndex(std::uint32_t templateId) const
{
    for (int i = 0; i < pages_->count(); ++i)
        if (pages_->widget(i)->property("template").toUInt() == templateId) return i;
    return -1;
}

// With page 2 remembered and the sheet opened on requested page 5, closing on 5 leaves 2 in place,
// while closing on 3 stores 3.
void PreferencesSheet_t::RememberPage()
{
    // A sheet opened on a requested page and closed on it leaves the remembered page alone.
    const int active = pages_->currentIndex();
    if (!startPageRequested_ || active != startPage_) LastPreferencesPage = active;
    startPageRequested_ = false;
}

// OK, Cancel and closing the window through the toolkit's reject all end here, so the page is
// remembered whatever the result.
void PreferencesSheet_t::done(int result)
{
    RememberPage();
    QDialog::done(result);
}

// Returns false when a value is refused: the tab concerned is shown, and none of the writes below
// has happened yet. The checks must therefore stay ahead of the first write. When it succeeds, the
// sheet is still usable: the change marks are cleared and the snapshot is renewed for the next
// Apply.
bool PreferencesSheet_t::Apply()
{
    // The time page refuses an offset outside -12 to +13 hours and stays open.
    const double hours = offset_->value();
    if (!localTime_->isChecked() && (hours < -12 || hours > 13)) {
        pages_->setCurrentIndex(PageIndex(8729));
        ShowPreferenceRefusal(this, Text(9362));
        return false;
    }
    const auto heading = static_cast<geo::Headings_t>(heading_->currentData().toInt());
    std::optional<double> variation;
    // The text is parsed only for the user's own variation. For other kinds the field is read-only
    // and may be empty, and parsing it would refuse a valid choice.
    if (heading == geo::kUserMagHeading) {
        std::uint32_t refusal = 0;
        variation = ParseVariation(variation_->text().toStdString(), &refusal);
        if (!variation) {
            pages_->setCurrentIndex(PageIndex(8724));
            variation_->setFocus();
            ShowPreferenceRefusal(this, Text(refusal));
            return false;
        }
    }
    for (PreferencePage_t* page : ownPages_)
        if (!page->Validate()) {
            pages_->setCurrentWidget(page);
            return false;
        }
    // Writes only when nothing is stored yet or the value differs. A setting that was never stored
    // is therefore written on the first Apply, even if the user left its default alone.
    auto set = [](auto& value, auto v) {
        if (!value.IsSet() || !(value.Get() == v)) value.Set(v);
    };
    set(settings_.colorScheme, static_cast<Scheme_t>(scheme_->currentIndex()));
    set(settings_.detail, detail_->currentData().toInt());
    set(settings_.vesselSize, static_cast<Registry_t::VesselSize_t>(vesselSize_->currentIndex()));
    set(settings_.lockOnRoad, lockOnRoad_->isChecked());
    // One changed field writes all four. A default shown in place of an unknown stored type is
    // stored at this point, and not when the sheet is merely confirmed.
    if (infoBarChanged_) {
        Setting_t<Registry_t::DataType_t>* values[4] = {&settings_.mappingData1, &settings_.mappingData2, &settings_.routingData1,
                                                              &settings_.routingData2};
        for (int i = 0; i < 4; ++i) {
            if (fields_[i]->currentIndex() >= 0) fieldValues_[i] = fields_[i]->currentData().toInt();
            values[i]->Set(static_cast<Registry_t::DataType_t>(fieldValues_[i]));
        }
        infoBarChanged_ = false;
    }
    set(settings_.orientation, orientation_->currentIndex() == 1 ? Registry_t::Orientation_t::TrackUp : Registry_t::Orientation_t::NorthUp);
    win::TimeSettings_t& times = win::GetTimeSettings();
    if (times.useLocalTime.Get() != localTime_->isChecked()) times.useLocalTime.Set(localTime_->isChecked());
    // The box holds hours and the setting a time span in seconds: 5.5 becomes 19800. Comparing
    // seconds avoids a write when nothing changed.
    const glo::TimeSpan_t offset(hours * 3600);
    if (times.userUtcOffset.Get().GetSeconds() != offset.GetSeconds()) times.userUtcOffset.Set(offset);
    if (map::Registry_t* mapSettings = map::GetRegistry()) {
        const auto units = static_cast<mat::DistUnitsTypes_t>(distance_->currentData().toInt());
        // Without a selection the item data converts to 0, which would look like a real unit, so
        // the row is tested before the value is stored.
        if (distance_->currentIndex() >= 0 && mapSettings->distanceUnitsType.Get() != units) mapSettings->distanceUnitsType.Set(units);
        if (displayChanged_ && display_[0]) {
            // All of them, once one changed; a list without a selection keeps its value.
            auto index = [this](int i) { return display_[i]->currentIndex(); };
            using Display_t = map::Registry_t::Display_t;
            using UserData_t = map::Registry_t::DisplayUserData_t;
            // Read before the writes below, so that the symbol pictures are reloaded only if the
            // size setting really changed.
            const bool large = mapSettings->displayLargeImages.Get();
            if (index(0) >= 0) mapSettings->displayServices.Set(static_cast<Display_t>(index(0)));
            if (index(1) >= 0) mapSettings->displaySoundings.Set(index(1) == 0);
            if (index(2) >= 0) mapSettings->displaySectors.Set(index(2) == 0);
            if (index(3) >= 0) mapSettings->displayRouteAvoidances.Set(static_cast<Display_t>(index(3)));
            if (index(4) >= 0) mapSettings->displayTracks.Set(static_cast<UserData_t>(index(4)));
            if (index(5) >= 0) mapSettings->displayRoutes.Set(static_cast<UserData_t>(index(5)));
            // Row 1 means large here, while for the switches around it row 0 means on, as in the
            // table in BuildDisplayPage.
            if (index(6) >= 0) mapSettings->displayLargeImages.Set(index(6) == 1);
            if (index(7) >= 0) mapSettings->displayDemShading.Set(index(7) == 0);
            for (int i = 0; i < kDisplayLists; ++i) displayShown_[i] = display_[i]->currentIndex();
            displayChanged_ = false;
            // The map's feature pictures and the symbol pictures in the new size at once, and
            // their listeners told.
            map::GetFeatureImages().Refresh();
            if (large != mapSettings->displayLargeImages.Get()) udb::GetWaypointImages().ReloadAndNotify();
        }
        const std::pair<QComboBox*, win::RegValue_t<std::int32_t>*> lists[4] = {
            {elevation_, &mapSettings->elevationUnits}, {depth_, &mapSettings->depthUnits}, {area_, &mapSettings->areaUnits},
            {temperature_, &mapSettings->temperatureUnits}};
        for (const auto& [list, value] : lists)
            if (list->currentIndex() >= 0 && value->Get() != list->currentData().toInt()) value->Set(list->currentData().toInt());
    }
    // The hosted pages have their own Apply and are called only if their window was created.
    if (position_ && position_->HasWindow()) position_->Apply();
    for (PreferencePage_t* page : ownPages_) page->Write();
    if (power_ && power_->HasWindow()) power_->Apply();
    geo::Settings_t& position = geo::GetSettings();
    // Heading and variation are written after the position page and the own pages, so the choice
    // made on the units page is the one that stays.
    if (position.GetHeading().GetId() != heading) position.SetHeadingType(heading);
    if (variation && *variation != position.GetUserMagVar()) position.SetUserMagVar(*variation);
    if (chosenFont_) {
        set(settings_.mapFont, *chosenFont_);
        // Clearing the choice keeps a later Apply from storing the same font again. The stored
        // font is then passed to the map's label drawing before ApplyPreferenceChanges releases
        // fonts and redraws.
        chosenFont_.reset();
        ApplyStoredMapFont(settings_);
    }
    // Every confirmation counts (the list pages refill), and the windows follow what changed.
    if (Application_t* application = Application_t::Instance()) ++application->preferencesChangeCount;
    // The raw-fix marker switched: the map shows its markers anew.
    if (targets_ && debug_ && debug_->MarkerChanged()) {
        targets_->ApplyVesselSize();
        targets_->RedrawMap();
    }
    // The second snapshot is taken after the writes and the page calls above, so it includes what
    // they stored. snapshot_ is updated by the call and serves as the starting point for the next
    // Apply.
    if (targets_) ApplyPreferenceChanges(snapshot_, PreferencesSnapshot_t::Take(settings_), avoidancesEdited, *targets_);
    avoidancesEdited = false;
    if (applied_) applied_();
    applyButton_->setEnabled(false);
    return true;
}

void PreferencesSheet_t::ChooseMapFont(const QFont& font)
{
    chosenFont_ = FontRecordFromQFont(font);
    fontButton_->setText(QString::fromStdString(chosenFont_->faceName));
    // The choice comes from a dialog and from no connected widget, so Apply is enabled here. The
    // button is tested because FinishSheet creates it only after the pages.
    if (applyButton_) applyButton_->setEnabled(true);
}

// Fills the variation field for the selected heading kind and sets whether it can be edited. It
// replaces the text each time, so a variation typed but not applied is lost when the user switches
// to another kind and back; the stored one appears again.
void PreferencesSheet_t::ShowHeadingChoice()
{
    // The user's variation is edited; the automatic one is shown; other kinds have none.
    const auto kind = static_cast<geo::Headings_t>(heading_->currentData().toInt());
    variation_->setEnabled(kind == geo::kUserMagHeading || kind == geo::kAutoMagHeading);
    variation_->setReadOnly(kind != geo::kUserMagHeading);
    QString text;
    if (kind == geo::kUserMagHeading) {
        text = QString::fromStdString(VariationText(geo::GetSettings().GetUserMagVar()));
    } else if (kind == geo::kAutoMagHeading) {
        // Without a map centre, or without a function that gives one, the automatic variation
        // cannot be worked out and the field stays empty.
        if (const auto centre = mapCentre ? mapCentre() : std::nullopt) {
            geo::Position_t p;
            p.SetLatitudeDegrees(centre->first);
            p.SetLongitudeDegrees(centre->second);
            text = QString::fromStdString(VariationText(geo::MagneticVariation(p)));
        }
    }
    variation_->setText(text);
}

// East is positive and zero counts as east: 3.25 degrees west, held as -3.25, starts with W, and 0
// gives E0.0. The sign is carried by the letter alone, in the form ParseVariation reads.
std::string VariationText(double degrees)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%c%.1f", degrees >= 0 ? 'E' : 'W', std::fabs(degrees));
    return buffer;
}

// Reads a capital E or W followed by a number and returns degrees, east positive. On failure it
// returns nothing and, if refusal is given, stores the text id to show: 9021 when the letter is
// missing, 9022 when the number is bad. Blanks before the letter and around the number are
// allowed, so " W 3.5 " gives -3.5, while "3.5" and "e3.5" are refused.
std::optional<double> ParseVariation(const std::string& text, std::uint32_t* refusal)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || (text[first] != 'E' && text[first] != 'W')) {
        if (refusal) *refusal = 9021;
        return std::nullopt;
    }
    const std::string rest = text.substr(first + 1);
    const char* begin = rest.c_str();
    char* end = nullptr;
    // strtod reports a number out of range only through errno and does not reset it, so a value
    // left from an earlier call would refuse a good number.
    errno = 0;
    const double number = std::strtod(begin, &end);
    // The whole rest is the number (blanks around it allowed), and a finite one.
    const bool tail = end && std::string(end).find_first_not_of(" \t") == std::string::npos;
    // end equal to begin means no number was read, as for "E" alone. The tail test refuses "E3x",
    // and the last test refuses words such as "inf" and "nan", which strtod accepts.
    if (end == begin || !tail || errno == ERANGE || !std::isfinite(number)) {
        if (refusal) *refusal = 9022;
        return std::nullopt;
    }
    const double v = text[first] == 'E' ? number : -number;
    // Wraps the angle into -180 up to but not including 180. E190 becomes 190 - 360 * floor(370 /
    // 360) = -170, and E180 becomes -180; W10 stays -10.
    return v - 360 * std::floor((v + 180) / 360);
}

// Only height, weight, the three style flags and the face name are taken from the font; the other
// fields keep the record's defaults. Weight is reduced to 700 or 400, and the name is cut to 31
// bytes.
FontRecord_t FontRecordFromQFont(const QFont& font)
{
    FontRecord_t record;
    // Character height in pixels, negative as the record keeps it; points at 96 dots per inch
    // where the font has no pixel size.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(std::lround(font.pointSizeF() * 96 / 72));
    record.height = -std::max(1, pixels);
    record.weight = font.bold() ? 700 : 400;
    record.flags[0] = font.italic() ? 1 : 0;
    record.flags[1] = font.underline() ? 1 : 0;
    record.flags[2] = font.strikeOut() ? 1 : 0;
    record.faceName = font.family().toStdString().substr(0, 31);
    return record;
}

// The reverse of FontRecordFromQFont, used to start the font dialog. An empty face name takes the
// application's default family, and a weight of 600 or more counts as bold.
QFont QFontFromRecord(const FontRecord_t& record)
{
    QFont font(record.faceName.empty() ? QFont().family() : QString::fromStdString(record.faceName));
    // The sign of the height is dropped and the size kept within 6 to 200 pixels. A height of 0
    // names no size, so the next line replaces the clamped 6 by 13.
    font.setPixelSize(std::clamp(std::abs(record.height), 6, 200));
    if (record.height == 0) font.setPixelSize(13);
    font.setBold(record.weight >= 600);
    font.setItalic(record.flags[0] != 0);
    font.setUnderline(record.flags[1] != 0);
    font.setStrikeOut(record.flags[2] != 0);
    return font;
}

pal::gui::LogFont_t LogFontFromRecord(const FontRecord_t& record)
{
    pal::gui::LogFont_t lf;
    lf.height = record.height;
    lf.width = record.width;
    lf.escapement = record.escapement;
    lf.orientation = record.orientation;
    lf.weight = record.weight;
    // The eight flag bytes have fixed places: italic, underline, strike-out, character set, output
    // precision, clip precision, quality, then pitch and family. FontRecordFromQFont fills the
    // first three in the same order.
    lf.italic = record.flags[0];
    lf.underline = record.flags[1];
    lf.strikeOut = record.flags[2];
    lf.charSet = record.flags[3];
    lf.outPrecision = record.flags[4];
    lf.clipPrecision = record.flags[5];
    lf.quality = record.flags[6];
    lf.pitchAndFamily = record.flags[7];
    lf.faceName = record.faceName;
    return lf;
}

void ApplyStoredMapFont(Registry_t& settings)
{
    // With no stored font the label font in use is left alone.
    if (settings.mapFont.IsSet()) map::SetLabelMapFont(LogFontFromRecord(settings.mapFont.Get()));
}

void InstallLargeImagesSetting()
{
    // The registry is looked up on each call and not captured, so a changed setting takes effect
    // at the next question. Before a registry exists the answer is false.
    udb::SetLargeImagesSetting([] {
        const map::Registry_t* display = map::GetRegistry();
        return display != nullptr && display->displayLargeImages.Get();
    });
}

// Sets the system clock to whole seconds and returns the text to show, for success as well as for
// failure. A given set function takes the place of the system call; it must return 0 for success
// and set errno on failure.
std::string SetComputerClock(glo::Time_t time, const std::function<int(const timespec&)>& set)
{
    timespec value{};
    value.tv_sec = time.GetSeconds();
    // Cleared first so that a set function that fails without touching errno gets the general
    // text, and not the one for missing permission because of an older error.
    errno = 0;
    const int result = set ? set(value) : ::clock_settime(CLOCK_REALTIME, &value);
    if (result != 0) return Text(errno == EPERM ? 8972 : 8966);
    return Text(8965, {UserTimeStr_t(time).FormatDateTime()});
}

} // namespace app
