// APP_FindNearestDialog.cpp - Tarvik's nearest dialogs.

#include "APP_FindNearestDialog.h"

#include "APP_Favorites.h"
#include "APP_MapPrompts.h"
#include "APP_MapWindow.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "fnd/FND_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "udb/UDB_Database.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Searches for the places or user waypoints nearest to a reference position and keeps the list in
// step while waypoints are edited. MapNearestSource_t supplies the open maps around the position,
// whereas RunSearch() answers the waypoint type from the database itself. The observer methods
// work as a sequence: the selected name is noted when a change starts, follows renames, and is
// looked for once the transaction completes. JRFindNearestDialog_t adds a button that saves the
// current search as a favourite and, on request, a second way to accept the dialog.
constexpr std::uint32_t kNearestFavoriteButton = 7224;
constexpr std::uint32_t kNearestReplaceFavorite = 476;
constexpr std::int32_t kNearestWaypointType = 201;

bool NearestHasUserWaypoints(const udb::Database_t* database)
{
    // A missing database and one without user waypoints are treated alike: the waypoint category
    // is not offered.
    return database != nullptr && !database->HasNoUserWaypoints();
}

} // namespace

bool MapNearestSource_t::HasOpenMap() const
{
    return window_.HasProduct() && window_.GetBaseMap().IsOpen();
}

std::vector<std::shared_ptr<mpl::Map_t>> MapNearestSource_t::OpenMaps(const geo::Position_t& centre, double radiusMetres,
                                                                      const thr::Event_t* terminate)
{
    // The window's box of a circle takes the radius for both axes: widened so that it covers
    // the circle east and west too.
    const double cosLat = std::max(std::cos(centre.GetLatitude() * (M_PI / 2147483648.0)), 1e-3);
    // At 60 degrees the cosine is 0.5, so the radius doubles: a degree of longitude is half as
    // long there. The added 1 makes up for the fraction lost in the cast, and the upper limit
    // keeps the value within the largest search radius.
    const double wide = std::min(radiusMetres / fnd::kMetresPerSemicircle / cosLat + 1.0, double(fnd::kMaxSearchSemicircles));
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    // Only maps opened with points are searched, as the others have no places to find.
    for (map::OpenedMap_t& opened : window_.OpenMapsInBox(geo::Circle_t(centre, std::uint32_t(wide)), terminate))
        if (opened.points) maps.push_back(std::make_shared<mpl::Map_t>(opened.map));
    // The base map steps in when no map in the box qualified, so the list is empty only if that is
    // closed too.
    if (maps.empty() && window_.GetBaseMap().IsOpen()) maps.push_back(std::make_shared<mpl::Map_t>(window_.GetBaseMap()));
    return maps;
}

std::uint32_t MapNearestSource_t::ProductCode() const
{
    // The window must have a product; callers ask HasOpenMap() first, which checks that.
    return window_.GetProduct().GetCode();
}

fnd::DistanceUnit_t UserDistanceUnit()
{
    // The setting is read at each call, so a unit changed in the preferences is seen the next
    // time. The result points to the converter table's entry and does not own it.
    return {&mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get())};
}

FindNearestDialog_t::FindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view,
                                         const geo::Position_t& reference, udb::Database_t* database, QWidget* parent)
    : fnd::NearestDialog_t(source, view, fnd::Registry_t::Instance(), reference, UserDistanceUnit(),
                           NearestHasUserWaypoints(database), parent),
      database_(database)
{
    // The function itself is handed over, not its result, so the dialog can ask for the unit again
    // later.
    SetUnitSource(UserDistanceUnit);
}

FindNearestDialog_t::FindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view,
                                         const geo::Position_t& reference, udb::Database_t* database,
                                         const fnd::Favorite_t& favorite, QWidget* parent)
    : fnd::NearestDialog_t(source, view, fnd::Registry_t::Instance(), reference, UserDistanceUnit(), favorite,
                           NearestHasUserWaypoints(database), parent),
      database_(database)
{
    SetUnitSource(UserDistanceUnit);
}

void FindNearestDialog_t::WhileEditingWaypoints(const std::function<void()>& run)
{
    if (database_ == nullptr) {
        run();
        return;
    }
    // Removing the observer in the destructor ends the following even when run() throws.
    struct Observing_t {
        udb::Database_t& database;
        udb::Observer_t* observer;
        Observing_t(udb::Database_t& d, udb::Observer_t* o) : database(d), observer(o) { database.AddObserver(observer); }
        ~Observing_t() { database.RemoveObserver(observer); }
    } observing(*database_, this);
    run();
}

bool FindNearestDialog_t::SelectedIsWaypoint() const
{
    const int index = SelectedIndex();
    return index >= 0 && Results()[static_cast<std::size_t>(index)].searchType == fnd::FindResult_t::Waypoint;
}

void FindNearestDialog_t::UpdateWaypointCategory()
{
    // Whether the category belongs in the tree is asked of the database each time, not counted
    // here. The combo boxes are filled last because they have to show the tree as it is after the
    // change.
    if (NearestHasUserWaypoints(database_))
        Tree().AddCustomItem();
    else
        Tree().RemoveCustomItem();
    FillCategoryCombos();
}

void FindNearestDialog_t::ChangeStarting()
{
    if (SelectedIsWaypoint()) remembered_ = Results()[static_cast<std::size_t>(SelectedIndex())].name;
}

void FindNearestDialog_t::WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey)
{
    if (!remembered_.empty() && udb::Name_t::IsEquivalent(oldKey.name, udb::Name_t(remembered_)))
        remembered_ = newKey.name.GetText();
}

void FindNearestDialog_t::WaypointErased(const udb::WaypointId_t& key)
{
    if (key.name.GetText() == remembered_) remembered_.clear();
    UpdateWaypointCategory();
}

void FindNearestDialog_t::WaypointsCleared()
{
    remembered_.clear();
    UpdateWaypointCategory();
}

void FindNearestDialog_t::WaypointInserted(const udb::WaypointId_t&, const udb::Waypoint_t&)
{
    UpdateWaypointCategory();
}

void FindNearestDialog_t::WaypointsInserted(const std::vector<const udb::WaypointEntry_t*>&)
{
    UpdateWaypointCategory();
}

void FindNearestDialog_t::TransactionComplete(const std::uint32_t& changeFlags)
{
    // The search is repeated only if waypoints changed (bit 0) and a waypoint is selected; a list
    // of map places keeps its selection.
    if ((changeFlags & 1u) == 0 || !SelectedIsWaypoint()) return;
    // Taken before OnFind(), so the new search cannot change the name that is compared below.
    const std::string name = remembered_;
    OnFind();
    // The waypoint found again, by its name in any case; none selected when it is gone.
    const std::vector<fnd::FindResult_t>& results = Results();
    int found = -1;
    // The type is compared as well as the name, so a map place of the same name is not selected in
    // the waypoint's stead.
    for (std::size_t i = 0; i < results.size() && found < 0; ++i)
        if (results[i].searchType == fnd::FindResult_t::Waypoint &&
            QString::fromStdString(results[i].name).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            found = static_cast<int>(i);
    Select(found);
}

std::vector<fnd::FindResult_t> FindNearestDialog_t::RunSearch()
{
    if (Type() != kNearestWaypointType) return fnd::NearestDialog_t::RunSearch();
    if (database_ == nullptr) return {};
    // The user's own waypoints are searched here, on the user-interface thread.
    return fnd::FindWaypointsNear(*database_, reference_, fnd::QuantiseDistance(Distance()), Containing(),
                                  settings_.ResultLimit(), source_.HasOpenMap() ? source_.ProductCode() : 0);
}

JRFindNearestDialog_t::JRFindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view,
                                             const geo::Position_t& reference, udb::Database_t* database, QWidget* parent)
    : FindNearestDialog_t(source, view, reference, database, parent)
{
    AddButtons();
}

JRFindNearestDialog_t::JRFindNearestDialog_t(fnd::NearestSource_t& source, fnd::FindMapView_t& view,
                                             const geo::Position_t& reference, udb::Database_t* database,
                                             const fnd::Favorite_t& favorite, QWidget* parent)
    : FindNearestDialog_t(source, view, reference, database, favorite, parent)
{
    AddButtons();
}

void JRFindNearestDialog_t::AddButtons()
{
    favorite_ = Buttons()->addButton(QString::fromStdString(Text(kNearestFavoriteButton)), QDialogButtonBox::ActionRole);
    favorite_->setObjectName("6259");
    favorite_->setAutoDefault(false);
    // Set here as well as in OnSearchTypeChanged(), since a base class constructor cannot reach
    // this class's override and the type may already be the waypoint one.
    favorite_->setEnabled(Type() != kNearestWaypointType);
    connect(favorite_, &QPushButton::clicked, this, [this] { OnSaveFavorite(); });
}

void JRFindNearestDialog_t::OfferGo(const QString& text)
{
    // A repeated call changes nothing: the first button stays, with its first text, and the
    // signals are not connected twice.
    if (go_ != nullptr) return;
    go_ = Buttons()->addButton(text, QDialogButtonBox::ActionRole);
    go_->setObjectName("413");
    go_->setAutoDefault(false);
    go_->setEnabled(false);
    connect(List(), &QTreeWidget::itemSelectionChanged, this, [this] {
        // The button follows OK at each change of selection, so OK has to be up to date by the
        // time this runs. Until the first change it stays disabled.
        go_->setEnabled(Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
    });
    connect(go_, &QPushButton::clicked, this, [this] {
        // Set before accept(), so that code running during the acceptance can already tell which
        // button was used. If the dialog was not accepted, the flag is taken back, and a later OK
        // is not mistaken for this button.
        goChosen_ = true;
        accept();
        if (result() != QDialog::Accepted) goChosen_ = false;
    });
}

void JRFindNearestDialog_t::OnSearchTypeChanged()
{
    favorite_->setEnabled(Type() != kNearestWaypointType);
}

std::function<bool(const std::string& name)>& JRFindNearestDialog_t::AskReplace()
{
    // The function is static and returned by reference, so a caller can put another question in
    // its place for all dialogs. By default, no message function means no replacement.
    static std::function<bool(const std::string&)> ask = [](const std::string& name) {
        const MapPrompts_t& prompts = MapPrompts_t::Instance();
        if (!prompts.message) return false;
        return prompts.message(Text(kNearestReplaceFavorite, {name}), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) ==
               pal::gui::kIdYes;
    };
    return ask;
}

bool JRFindNearestDialog_t::OnSaveFavorite()
{
    // The distance typed is taken over first, so that CurrentSearch() describes what the user
    // sees.
    ApplyDistance();
    fnd::FavoriteDialog_t dialog(CurrentSearch(), UserDistanceUnit(), this);
    if (fnd::FavoriteDialog_t::Runner()(dialog) != QDialog::Accepted) return false;
    const fnd::Favorite_t favorite = dialog.GetFavorite();
    if (!IsValidFavoriteName(favorite.name)) {
        if (MapPrompts_t::Instance().message)
            MapPrompts_t::Instance().message(Text(9269), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        return false;
    }
    const fnd::FavoritesKey_t& favorites = Favorites();
    // AskReplace() is called when the question comes up, so the function set at that moment is the
    // one that asks. The views are updated only after the favourite was stored.
    if (favorites.Add(favorite, [&favorite] { return AskReplace()(favorite.name); }) != fnd::FavoritesKey_t::AddResult_t::kStored)
        return false;
    // An open favourites page shows it.
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
    return true;
}

} // namespace app
