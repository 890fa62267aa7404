// APP_FindNameDialog.cpp - Tarvik's find-by-name and recent-results dialogs.

#include "APP_FindNameDialog.h"

#include "APP_FindNearestDialog.h"
#include "APP_MapPrompts.h"
#include "APP_MapWindow.h"
#include "APP_NavigationEntry.h"
#include "APP_NewWaypointDialog.h"
#include "APP_Selection.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "fnd/FND_RecentResults.h"
#include "fnd/FND_Registry.h"
#include "fnd/FND_WaypointSearch.h"
#include "fnd/dlg/FND_ResultOnMap.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_WaypointPreferences.h"

#include <QTabWidget>

#include <ctime>

namespace app {

namespace {

// Connects the find library's dialogs to the map window and the document's waypoints. A dialog
// shows its results through MapFindView_t, which remembers the map's view first and can put it
// back. The buttons are set up in one place, and their actions lead to RunFindWaypoint for
// waypoints and for places that are to become one. While such a waypoint dialog runs,
// FindNameDialog_t observes the database: it notes the selected name when a change starts, follows
// it through renames and deletions, and searches again when the transaction completes.
constexpr std::uint32_t kFindOpeningProduct = 4403;
constexpr std::uint32_t kFindNoWaypointText = 7351;
constexpr std::uint32_t kFindPreferencesPage = 6204;
constexpr unsigned kFindResultZoom = 23;

void FindMessage(const std::string& text)
{
    MapPrompts_t::Instance().message(text, pal::gui::kMbOk | pal::gui::kMbIconWarning);
}

void FindShowWaypointCategory(int category)
{
    // Nothing is done when the category is shown already, which spares the views an update.
    if (CurrentWaypointCategory() == category) return;
    CurrentWaypointCategory() = category;
    if (Document_t::Exists() && Document_t::Get().updateViews) Document_t::Get().updateViews(0);
}

bool FindIsWaypointPage(const fnd::FindNameDialog_t& dialog)
{
    // The page is recognised by the parent of its name field; without a database there is no such
    // field, hence the null check first.
    return dialog.WaypointName() != nullptr && dialog.Pages()->currentWidget() == dialog.WaypointName()->parentWidget();
}

} // namespace

bool ShowFindProduct(MapWindow_t& window, std::uint32_t productCode)
{
    // Only the low 16 bits are compared: codes 0x10005 and 0x20005 count as the same product, and
    // the window is left alone. Code 0 stands for no product and succeeds without a change.
    if (productCode == 0 || (window.HasProduct() && (window.GetProduct().GetCode() & 0xFFFFu) == (productCode & 0xFFFFu)))
        return true;
    try {
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(productCode);
        window.ChangeProduct(product, Text(kFindOpeningProduct, {product.GetName()}), product.GetName());
        return true;
    } catch (const tdb::ProductDir_t::ProductNotFound_t&) {
        // No longer installed: the map stays on its product.
        return false;
    }
}

void MapFindView_t::Remember()
{
    // Restore() relies on these three values, so this has to run before a result moves the map.
    // Reference() gives out the same centre.
    centre_ = window_.GetProjector().GetCenter();
    level_ = window_.GetScale().GetLevel();
    product_ = window_.HasProduct() ? window_.GetProduct().GetCode() : 0;
}

void MapFindView_t::Restore()
{
    window_.ErasePopupsNow();
    // The product comes back before the zoom, because the level count below is read from the scale
    // table the window has by then. A remembered code of 0 leaves the current product in place.
    ShowFindProduct(window_, product_);
    window_.SetCenter(centre_);
    const unsigned count = window_.GetScale().GetTable().GetLevelCount();
    // GetLevel() and SelectZoomLevel() count from opposite ends: with 24 levels, a remembered
    // level 20 is selected as 24 - 1 - 20 = 3. The check keeps the unsigned subtraction from
    // wrapping when the table has fewer levels than the remembered one needs.
    if (level_ < count) window_.SelectZoomLevel(count - 1 - level_);
}

void MapFindView_t::Show(fnd::FindResult_t& result)
{
    window_.GoToFindResult(result);
}

QString MapFindView_t::DistanceText(double metres) const
{
    const fnd::DistanceUnit_t unit = UserDistanceUnit();
    if (unit.units == nullptr) return fnd::FindMapView_t::DistanceText(metres);
    // The unit's own digits ("341 m", "12.7 km"), as the other pages show distances: two
    // decimals of a metre ("341.45 m") are no precision a search result has.
    return QString::fromStdString(unit.units->FormatWithUnit(metres, true));
}

QIcon MapFindView_t::Icon(const fnd::FindResult_t& result) const
{
    return fnd::ResultIcon(result);
}

fnd::WaypointDefaults_t FindWaypointDefaults()
{
    const udb::WaypointPreferences_t& preferences = udb::WaypointPreferences();
    fnd::WaypointDefaults_t defaults;
    defaults.usePreferredSymbol = preferences.usersOptions.Get() == udb::WaypointPreferences_t::kPreferredSymbol;
    defaults.symbol = preferences.symbol.Get();
    defaults.display = preferences.display.Get();
    return defaults;
}

std::function<glo::Optional_t<double>(const geo::Position_t&)> FindElevation(MapWindow_t* window)
{
    // Without a window the returned function is empty, so test it before calling. Otherwise it
    // holds the plain pointer, and the window must outlive it.
    if (window == nullptr) return nullptr;
    return [window](const geo::Position_t& at) { return window->GetElevation(at); };
}

void RunFindWaypoint(fnd::FindResult_t& result, QWidget* parent, MapWindow_t* window, FindMode_t mode)
{
    // A document must be open, as its database is used for both kinds of result.
    udb::Database_t& database = Document_t::GetDatabase();
    if (result.searchType == fnd::FindResult_t::Waypoint) {
        // For a waypoint result this finds the key of the user's own waypoint, and no defaults or
        // elevation are passed. No key means the waypoint could not be found, for example because
        // it was deleted after the search.
        const std::optional<udb::WaypointId_t> key = fnd::MakeWaypoint(result, database, false, {}, nullptr);
        if (!key) {
            FindMessage(Text(kFindNoWaypointText, {result.name}));
            return;
        }
        NewWaypointDialog_t dialog(database, *key, parent,
                                   mode == FindMode_t::kRouteStops ? NewWaypointDialog_t::Purpose_t::kRouteStop
                                                                   : NewWaypointDialog_t::Purpose_t::kProperties);
        // The transaction is ended only when the dialog was accepted.
        if (NewWaypointDialog_t::Runner()(dialog)) database.EndTransaction();
        return;
    }
    const fnd::WaypointDefaults_t defaults = FindWaypointDefaults();
    // The waypoint is made inside the callback, so its creation is under the control of the
    // new-waypoint dialog. An empty return means that no waypoint was kept, and the recent results
    // stay as they are.
    const std::optional<udb::WaypointId_t> made =
        RunNewWaypointDialog(
        database, [&] { return *fnd::MakeWaypoint(result, database, true, defaults, FindElevation(window)); }, parent);
    if (!made) return;
    // The place became a waypoint: remembered as an accepted result is.
    fnd::Registry_t& settings = fnd::Registry_t::Instance();
    // The location is completed before the result is stored, so that the recent entry carries it.
    result.CompleteLocation();
    fnd::AddRecentResult(settings.recentResults, result, settings.RecentLimit(), static_cast<std::int64_t>(std::time(nullptr)));
}

void SetUpFindDialogButtons(fnd::FindDialogBase_t& dialog, MapWindow_t& window, FindMode_t mode,
                            std::function<void(fnd::FindResult_t&)> waypoint)
{
    // Both conditions count: the route stops page gets no Waypoint button even when an action is
    // given, and the map window gets none without an action.
    if (mode == FindMode_t::kMapWindow && waypoint) dialog.SetWaypointAction(std::move(waypoint));
    if (NavigationEntry_t::Instance().openPreferences)
        dialog.SetPreferencesAction([] { NavigationEntry_t::Instance().openPreferences(kFindPreferencesPage); });
    // The actions keep references to the window and the dialog, so both must live as long as the
    // buttons can be pressed.
    const auto show = [&window, &dialog, mode](fnd::FindResult_t& result) {
        if (result.searchType != fnd::FindResult_t::Waypoint) {
            fnd::ShowProperties(result, &window);
            return;
        }
        if (!Document_t::Exists()) return;
        // The two dialog classes each have their own WhileEditingWaypoints, so the type is found
        // out when the button is pressed. A dialog of another type, such as the recent results,
        // runs the waypoint dialog without following the changes.
        if (auto* named = dynamic_cast<FindNameDialog_t*>(&dialog)) {
            named->WhileEditingWaypoints([&] { RunFindWaypoint(result, &dialog, &window, mode); });
            return;
        }
        if (auto* nearest = dynamic_cast<FindNearestDialog_t*>(&dialog)) {
            nearest->WhileEditingWaypoints([&] { RunFindWaypoint(result, &dialog, &window, mode); });
            return;
        }
        RunFindWaypoint(result, &dialog, &window, mode);
    };
    const auto has = [&window](fnd::FindResult_t& result) {
        // A waypoint's properties need the document's database and nothing from the map, so an
        // open document is enough.
        if (result.searchType == fnd::FindResult_t::Waypoint) return Document_t::Exists();
        return fnd::HasProperties(result, &window);
    };
    dialog.SetPropertiesAction(has, show);
}

FindNameDialog_t::FindNameDialog_t(mpl::MapDirectory_t* directory, MapFindView_t& view, int page, MapWindow_t& window,
                                   udb::Database_t* database, FindMode_t mode)
    : fnd::FindNameDialog_t(directory, view, fnd::Registry_t::Instance(), page, window.GetWidget(), database,
                            window.HasProduct() ? window.GetProduct().GetCode() : 0),
      window_(window),
      database_(database),
      mode_(mode),
      categoryAtOpen_(CurrentWaypointCategory())
{
    std::function<void(fnd::FindResult_t&)> waypoint;
    // Without a database the function stays empty, which is how SetUpFindDialogButtons knows to
    // leave the Waypoint button out.
    if (database_ != nullptr) waypoint = [this](fnd::FindResult_t& result) { OnWaypoint(result); };
    SetUpFindDialogButtons(*this, window, mode, std::move(waypoint));
    // Waypoints found: the views show every category, so that the results are there too.
    SetWaypointsFound([] { FindShowWaypointCategory(kAllWaypointCategories); });
}

FindNameDialog_t::FindNameDialog_t(mpl::MapDirectory_t& directory, MapFindView_t& view, int page, MapWindow_t& window,
                                   udb::Database_t* database, FindMode_t mode)
    : FindNameDialog_t(&directory, view, page, window, database, mode)
{
}

void FindNameDialog_t::reject()
{
    // The category as the dialog found it; OK keeps the one the search chose.
    FindShowWaypointCategory(categoryAtOpen_);
    fnd::FindNameDialog_t::reject();
}

void FindNameDialog_t::OnWaypoint(fnd::FindResult_t& result)
{
    // The mode is left at its default, as this button exists only in dialogs opened from the map
    // window.
    WhileEditingWaypoints([&] { RunFindWaypoint(result, this, &window_); });
}

void FindNameDialog_t::WhileEditingWaypoints(const std::function<void()>& run)
{
    // A nested call just runs: registering again would add the observer twice, and the inner
    // call's end would stop the outer one from following changes.
    if (database_ == nullptr || editing_) {
        run();
        return;
    }
    // The destructor removes the observer and clears the flag on a normal return and on an
    // exception alike.
    struct Observing_t {
        udb::Database_t& database;
        udb::Observer_t* observer;
        bool& editing;
        Observing_t(udb::Database_t& d, udb::Observer_t* o, bool& e) : database(d), observer(o), editing(e)
        {
            database.AddObserver(observer);
            editing = true;
        }
        ~Observing_t()
        {
            database.RemoveObserver(observer);
            editing = false;
        }
    } observing(*database_, this, editing_);
    run();
}

void FindNameDialog_t::ChangeStarting()
{
    const int index = SelectedIndex();
    // Cleared first, so a name from an earlier change cannot survive when no waypoint is selected
    // now. The index is -1 without a selection and is checked before it is used.
    remembered_.clear();
    if (index >= 0 && Results()[static_cast<std::size_t>(index)].searchType == fnd::FindResult_t::Waypoint)
        remembered_ = Results()[static_cast<std::size_t>(index)].name;
}

void FindNameDialog_t::WaypointKeyChanged(const udb::WaypointId_t& oldKey, const udb::WaypointId_t& newKey)
{
    // The remembered name moves with each rename: after A became B and B became C, the search
    // below looks for C.
    if (!remembered_.empty() && udb::Name_t::IsEquivalent(oldKey.name, udb::Name_t(remembered_)))
        remembered_ = newKey.name.GetText();
}

void FindNameDialog_t::WaypointErased(const udb::WaypointId_t& key)
{
    if (key.name.GetText() == remembered_) remembered_.clear();
}

void FindNameDialog_t::WaypointsCleared()
{
    remembered_.clear();
}

void FindNameDialog_t::TransactionComplete(const std::uint32_t& changeFlags)
{
    // Bit 0 of the flags marks a change of waypoints. Other changes, or another page in front,
    // leave the results as they are.
    if ((changeFlags & 1u) == 0 || !FindIsWaypointPage(*this)) return;
    // Copied before the search, so that nothing running during Find() can alter the name that is
    // looked for.
    const std::string name = remembered_;
    Find();
    const std::vector<fnd::FindResult_t>& results = Results();
    if (name.empty() || results.empty() || results.front().searchType != fnd::FindResult_t::Waypoint) {
        // Selected as any search's results are: the name is not looked for again.
        remembered_.clear();
        return;
    }
    // The waypoint found again, by its name in any case; none selected when it is not.
    int found = -1;
    // The loop stops at the first match, so of several results with equal names the topmost is
    // selected.
    for (std::size_t i = 0; i < results.size() && found < 0; ++i)
        if (QString::fromStdString(results[i].name).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            found = static_cast<int>(i);
    Select(found);
    List()->setFocus();
}

FindRecentDialog_t::FindRecentDialog_t(MapFindView_t& view, MapWindow_t& window, udb::Database_t* database, FindMode_t mode)
    : fnd::RecentDialog_t(view, fnd::Registry_t::Instance(), window.GetWidget())
{
    std::function<void(fnd::FindResult_t&)> waypoint;
    if (database != nullptr)
        waypoint = [this, &window](fnd::FindResult_t& result) { RunFindWaypoint(result, this, &window); };
    SetUpFindDialogButtons(*this, window, mode, std::move(waypoint));
    // The list's size may change in the preferences: the remembered results are read again.
    if (NavigationEntry_t::Instance().openPreferences)
        SetPreferencesAction([this] {
            NavigationEntry_t::Instance().openPreferences(kFindPreferencesPage);
            Reload();
        });
}

} // namespace app
