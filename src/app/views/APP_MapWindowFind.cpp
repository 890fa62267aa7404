// APP_MapWindowFind.cpp - find, favourites and point information from the main map. Find by
// name, find nearest (also from a favourite) and the recent results open their dialogs through
// the navigation entry points; the chosen result is centred with a popup, or guided to when the
// dialog was asked to go there. Favourites are stored here; Set Home and Go finds the home's
// place and guides there; the sun and moon information is shown for the vessel's place or a
// point of the map.

#include "APP_MapWindow.h"
#include "APP_MapWindowFind.h"

#include "APP_MapWindowTides.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "APP_Favorites.h"
#include "APP_FindNameDialog.h"
#include "APP_FindNearestDialog.h"
#include "APP_MapPrompts.h"
#include "APP_NavigationEntry.h"
#include "APP_NavigationLinks.h"
#include "APP_Vessel.h"
#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "APP_NewWaypointDialog.h"
#include "fnd/FND_Registry.h"
#include "glo/GLO_MBString.h"
#include "fnd/FND_WaypointSearch.h"
#include "udb/UDB_WaypointPreferences.h"
#include "fnd/dlg/FND_FeaturePage.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_ResultOnMap.h"
#include "map/MAP_NrstFeature.h"
#include "mpl/MPL_MapDirectory.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QTabWidget>

#include <algorithm>
#include <memory>

namespace app {

namespace {

constexpr std::uint32_t kMapFindGoToText = 413;
constexpr std::uint32_t kMapFindCityPage = 6208;
constexpr std::uint32_t kMapFindSetHomeTitle = 533;
constexpr std::uint32_t kMapFindHomeName = 529;

bool MapFindHasOpenMap(const MapWindow_t& window)
{
    return window.HasProduct() && window.GetBaseMap().IsOpen();
}

bool MapFindProductCanRoute(const MapWindow_t& window)
{
    return window.HasProduct() && window.GetProduct().GetRoutingFlag() != 0;
}

// The time of the position server's last real fix, else now.
glo::Time_t MapFindInfoTime()
{
    const glo::Optional_t<ioa::PvtData_t>& fix = PvtServer_t::Instance().GetLastFix();
    if (fix.IsSet() && fix.Get().HasFix()) return fix.Get().GetTime();
    return glo::Time_t();
}

constexpr std::uint32_t kMapFindNoIndexText = 7349;
constexpr std::uint32_t kMapFindNoWaypointText = 7351;
constexpr unsigned kMapFindResultZoom = 23;

void MapFindMessage(const std::string& text)
{
    MapPrompts_t::Instance().message(text, pal::gui::kMbOk | pal::gui::kMbIconWarning);
}

// Guides to a result through the navigator (a map place becomes a waypoint first); false when
// guidance is not there.
bool MapFindGuideTo(fnd::FindResult_t& result)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.goTo || !Document_t::Exists()) return false;
    udb::Database_t& database = Document_t::GetDatabase();
    std::optional<udb::WaypointId_t> key = fnd::MakeWaypoint(result, database, false, {}, nullptr);
    if (!key) return false;
    // A unique waypoint name drops the blanks ("43 Städtle" became "43Städtle"): the guidance
    // shows the place as it was found whenever that name fits and is free.
    if (result.searchType != fnd::FindResult_t::Waypoint) {
        udb::WaypointId_t named = *key;
        named.name = udb::Name_t(result.name);
        const std::string text = named.name.GetText();
        if (text != key->name.GetText() && glo::MbCharCount(text) <= database.GetWaypointNameLength() &&
            database.GetWaypoints().count(named) == 0) {
            database.ChangeWaypointKey(*key, named);
            key = named;
        }
    }
    entry.goTo(*key);
    return true;
}

// A find dialog's way to go to its result: with an OK text, OK itself guides there; otherwise,
// where the product can be routed, a Go To button beside OK does. go tells which ended it.
void MapFindOfferGo(fnd::FindDialogBase_t& dialog, MapWindow_t& window, const std::string& okText, bool& go)
{
    if (!okText.empty()) {
        dialog.SetOkText(QString::fromStdString(okText));
        go = true;
        return;
    }
    if (!MapFindProductCanRoute(window) || !NavigationEntry_t::Instance().goTo) return;
    dialog.AddExtraButton(QString::fromStdString(Text(kMapFindGoToText)), [&dialog, &go](fnd::FindResult_t&) {
        go = true;
        dialog.accept();
        if (dialog.result() != QDialog::Accepted) go = false;
    });
}

// The result chosen in find by name (on a page, 0 for its first), or none; go is set when the
// user chose to be guided there.
std::optional<fnd::FindResult_t> MapFindChooseByName(MapWindow_t& window, std::uint32_t page, FindMode_t mode,
                                                     const std::string& okText, bool& go)
{
    if (!window.HasProduct()) return std::nullopt;
    mpl::MapDirectory_t* directory = nullptr;
    try {
        directory = mpl::OpenMapDirectoryForProduct(window.GetProduct().GetCode());
    } catch (const glo::Exception_t& e) {
        MapFindMessage(e.what());
        return std::nullopt;
    }
    // Without a search index the dialog still finds the user's waypoints and the cities (and
    // Japanese addresses) of the map under the centre by name.
    MapFindView_t view(window);
    const int shown = page == 6211   ? fnd::FindNameDialog_t::kIntersectionPage
                      : page == 6209 ? fnd::FindNameDialog_t::kWaypointPage
                                     : fnd::FindNameDialog_t::kAddressPage;
    udb::Database_t* waypoints = Document_t::Exists() ? &Document_t::GetDatabase() : nullptr;
    FindNameDialog_t dialog(directory, view, shown, window, waypoints, mode);
    if (mode == FindMode_t::kMapWindow) MapFindOfferGo(dialog, window, okText, go);
    // The points of interest of the product's index, and its cities when it holds them as points.
    fnd::FeaturePagesAdded_t indexPages;
    if (directory != nullptr) {
        try {
            indexPages = fnd::AddFeaturePages(dialog, *directory, fnd::Registry_t::Instance(), window.GetProduct().GetCode(), page);
        } catch (const glo::Exception_t& e) {
            // A damaged index: what it says, and the dialog without its point pages.
            MapFindMessage(e.what());
        }
    }
    // The cities of the map under the window's centre, from its own place tables, and its
    // Japanese addresses when it has them.
    try {
        std::vector<map::OpenedMap_t> here = window.OpenMapsInBox(geo::Circle_t(window.GetProjector().GetCenter(), 0), nullptr);
        if (!here.empty()) {
            auto map = std::make_shared<mpl::Map_t>(here.front().map);
            if (indexPages.cities == nullptr) dialog.AddMapCityPage(map, page == kMapFindCityPage || (directory == nullptr && page != 6209));
            dialog.AddJpnAddressPage(map, false);
        }
    } catch (const glo::Exception_t&) {
        // No city page without a map there.
    }
    if (dialog.Pages()->count() == 0) {
        MapFindMessage(Text(kMapFindNoIndexText));
        go = false;
        return std::nullopt;
    }
    if (fnd::FindNameDialog_t::Runner()(dialog) != QDialog::Accepted || !dialog.Chosen()) {
        go = false;
        return std::nullopt;
    }
    return *dialog.Chosen();
}

std::optional<fnd::FindResult_t> MapFindChooseRecent(MapWindow_t& window, FindMode_t mode, const std::string& okText,
                                                     bool& go)
{
    MapFindView_t view(window);
    FindRecentDialog_t dialog(view, window, Document_t::Exists() ? &Document_t::GetDatabase() : nullptr, mode);
    if (mode == FindMode_t::kMapWindow) MapFindOfferGo(dialog, window, okText, go);
    if (fnd::RecentDialog_t::Runner()(dialog) != QDialog::Accepted || !dialog.Chosen()) {
        go = false;
        return std::nullopt;
    }
    return *dialog.Chosen();
}

// Guidance started: the map follows the vessel again (the search had moved it to the result).
void MapFindFollowVessel(MapWindow_t& window)
{
    MapWindow_t::FollowFlags_t flags = window.GetFollowFlags();
    flags.follow = true;
    window.SetFollowFlags(flags);
    window.CenterOnVessel();
}

// The chosen result centred, or guided to when the user asked for that (and guidance is there).
bool MapFindTake(MapWindow_t& window, std::optional<fnd::FindResult_t> chosen, bool go)
{
    if (!chosen) return false;
    if (go && MapFindGuideTo(*chosen)) {
        MapFindFollowVessel(window);
        return true;
    }
    window.GoToFindResult(*chosen);
    return true;
}

bool MapFindByName(MapWindow_t& window, std::uint32_t page)
{
    bool go = false;
    std::optional<fnd::FindResult_t> chosen = MapFindChooseByName(window, page, FindMode_t::kMapWindow, std::string(), go);
    return MapFindTake(window, std::move(chosen), go);
}

bool MapFindRecent(MapWindow_t& window, const std::string& okText)
{
    bool go = false;
    std::optional<fnd::FindResult_t> chosen = MapFindChooseRecent(window, FindMode_t::kMapWindow, okText, go);
    return MapFindTake(window, std::move(chosen), go);
}

// The result chosen in the nearest dialog around the centre (a new search or a favourite's), or
// none. With an OK text OK carries it; without, Go To is offered where the product can be routed
// and wanted (go is then set when the user chose it).
std::optional<fnd::FindResult_t> MapFindChooseNearest(MapWindow_t& window, const geo::Position_t& centre, const std::string& okText,
                                                      const Favorite_t* favorite, bool offerGo, bool& go)
{
    go = false;
    MapFindView_t view(window);
    MapNearestSource_t source(window);
    udb::Database_t* database = Document_t::Exists() ? &Document_t::GetDatabase() : nullptr;
    std::unique_ptr<JRFindNearestDialog_t> dialog =
        favorite ? std::make_unique<JRFindNearestDialog_t>(source, view, centre, database, *favorite, window.GetWidget())
                 : std::make_unique<JRFindNearestDialog_t>(source, view, centre, database, window.GetWidget());
    // Waypoint, Properties (a map feature's, a waypoint's) and Preferences, as find by name has them.
    std::function<void(fnd::FindResult_t&)> waypoint;
    if (database != nullptr) {
        JRFindNearestDialog_t* d = dialog.get();
        waypoint = [d, &window](fnd::FindResult_t& result) { d->WhileEditingWaypoints([&] { RunFindWaypoint(result, d, &window); }); };
    }
    SetUpFindDialogButtons(*dialog, window, FindMode_t::kMapWindow, std::move(waypoint));
    if (!okText.empty()) {
        dialog->SetOkText(QString::fromStdString(okText));
    } else if (offerGo && MapFindProductCanRoute(window) && NavigationEntry_t::Instance().goTo) {
        dialog->OfferGo(QString::fromStdString(Text(kMapFindGoToText)));
    }
    dialog->Open();
    if (fnd::NearestDialog_t::Runner()(*dialog) != QDialog::Accepted || !dialog->Chosen()) return std::nullopt;
    go = dialog->GoChosen();
    return *dialog->Chosen();
}

// The nearest dialog around a position, for a new search or a favourite's. With an OK text, OK
// guides to the chosen place; without, Go To does where the product can be routed.
bool MapFindNearest(MapWindow_t& window, const glo::Optional_t<geo::Position_t>& reference, const std::string& okText,
                    const Favorite_t* favorite)
{
    if (!MapFindHasOpenMap(window)) return false;
    const geo::Position_t centre = reference.IsSet() ? reference.Get() : window.GetProjector().GetCenter();
    bool go = false;
    std::optional<fnd::FindResult_t> chosen = MapFindChooseNearest(window, centre, okText, favorite, true, go);
    if (!chosen) return false;
    if ((!okText.empty() || go) && MapFindGuideTo(*chosen)) {
        MapFindFollowVessel(window);
        return true;
    }
    window.GoToFindResult(*chosen);
    return true;
}

void MapFindShowCelestial(MapWindow_t& window, const geo::Position_t& position, const glo::Time_t& time)
{
    ShowCelestialDialog(position, time, &window);
}

} // namespace

void MapWindow_t::OnFind()
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!MapFindHasOpenMap(*this) || !entry.findByName) return;
    const FollowFlags_t saved = GetFollowFlags();
    if (entry.findByName(0)) return;
    SetFollowFlags(saved);
    ErasePopupsNow();
}

void MapWindow_t::OnFindPage(std::uint32_t id)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!MapFindHasOpenMap(*this) || !entry.findByName) return;
    static const std::uint32_t kPages[] = {6207, 6209, 6210, 6211, 6208};
    if (id < 33887 || id > 33891) return;
    const FollowFlags_t saved = GetFollowFlags();
    const bool ok = entry.findByName(kPages[id - 33887]);
    SetFollowFlags(saved);
    if (!ok) ErasePopupsNow();
}

void MapWindow_t::OnFindNearCurrentPosition()
{
    if (!MapFindHasOpenMap(*this)) return;
    const glo::Optional_t<geo::Position_t> matched = MatchedPosition();
    if (!matched.IsSet()) {
        MapPrompts_t::Instance().message(Text(462), pal::gui::kMbOkCancel);
        return;
    }
    FindNear(matched.Get(), true, std::string());
}

void MapWindow_t::OnGoToNearCurrentPosition()
{
    if (!MapFindHasOpenMap(*this)) return;
    const glo::Optional_t<geo::Position_t> matched = MatchedPosition();
    if (!matched.IsSet()) {
        MapPrompts_t::Instance().message(Text(462), pal::gui::kMbOkCancel);
        return;
    }
    FindNear(matched.Get(), true, Text(kMapFindGoToText));
}

void MapWindow_t::OnGoToRecent()
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.findRecent) return;
    const FollowFlags_t saved = GetFollowFlags();
    // Guided there, the map follows the vessel; otherwise it is left as it was.
    if (entry.findRecent(Text(kMapFindGoToText))) return;
    SetFollowFlags(saved);
    ErasePopupsNow();
}

void MapWindow_t::OnFindRecent()
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.findRecent) return;
    const FollowFlags_t saved = GetFollowFlags();
    if (entry.findRecent(std::string())) return;
    SetFollowFlags(saved);
    ErasePopupsNow();
}

void MapWindow_t::OnAddFavorite()
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    Favorite_t favorite;
    if (!entry.favoriteDialog || !entry.favoriteDialog(favorite)) return;
    if (!IsValidFavoriteName(favorite.name)) {
        MapPrompts_t::Instance().message(Text(9269), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        return;
    }
    const auto ask = [&favorite] {
        return MapPrompts_t::Instance().message(Text(476, {favorite.name}), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) ==
               pal::gui::kIdYes;
    };
    if (Favorites().Add(favorite, ask) == fnd::FavoritesKey_t::AddResult_t::kStored && Document_t::Exists() &&
        Document_t::Get().updateViews)
        Document_t::Get().updateViews(0);
}

void MapWindow_t::OnCelestialInfo()
{
    if (vessel_) {
        MapFindShowCelestial(*this, vessel_->GetPosition(), MapFindInfoTime());
        return;
    }
    MapFindShowCelestial(*this, GetProjector().GetCenter(), glo::Time_t());
}

void MapWindow_t::OnUpdateFind(CmdUi_t& ui)
{
    ui.enabled = MapFindHasOpenMap(*this) && static_cast<bool>(NavigationEntry_t::Instance().findByName);
}

void MapWindow_t::OnUpdateFindPage(CmdUi_t& ui)
{
    ui.enabled = MapFindHasOpenMap(*this) && MapFindProductCanRoute(*this) &&
                 static_cast<bool>(NavigationEntry_t::Instance().findByName);
}

void MapWindow_t::OnUpdateFindNearCurrentPosition(CmdUi_t& ui)
{
    ui.enabled = MapFindHasOpenMap(*this) && static_cast<bool>(NavigationEntry_t::Instance().findNear);
}

void MapWindow_t::OnUpdateGoToNearCurrentPosition(CmdUi_t& ui)
{
    ui.enabled = MapFindHasOpenMap(*this) && MapFindProductCanRoute(*this) &&
                 static_cast<bool>(NavigationEntry_t::Instance().findNear);
}

void MapWindow_t::OnUpdateGoToRecent(CmdUi_t& ui)
{
    ui.enabled = MapFindProductCanRoute(*this) && static_cast<bool>(NavigationEntry_t::Instance().findRecent);
}

bool MapWindow_t::FindNear(const geo::Position_t& reference, bool, const std::string& okText)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.findNear) return false;
    const bool follow = GetFollowFlags().follow;
    const bool ok = entry.findNear(glo::Optional_t<geo::Position_t>(reference), okText);
    if (!ok) ErasePopupsNow();
    FollowFlags_t flags = GetFollowFlags();
    flags.follow = follow;
    SetFollowFlags(flags);
    return ok;
}

bool MapWindow_t::FindNearFavorite(const geo::Position_t& reference, bool, const std::string& okText,
                                   const fnd::Favorite_t& favorite)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.findNearFavorite) return false;
    const bool follow = GetFollowFlags().follow;
    const bool ok = entry.findNearFavorite(glo::Optional_t<geo::Position_t>(reference), okText, favorite);
    if (!ok) ErasePopupsNow();
    FollowFlags_t flags = GetFollowFlags();
    flags.follow = follow;
    SetFollowFlags(flags);
    return ok;
}

bool MapWindow_t::FindNearPoint(pal::gui::Point_t point)
{
    const geo::Position_t position = GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y});
    return !FindNear(position, false, std::string());
}

void MapWindow_t::GoToFindResult(const fnd::FindResult_t& result)
{
    ErasePopupsNow();
    // A result of another product: that product is shown (unless it is gone).
    ShowFindProduct(*this, result.productId);
    // The position first: a refined one is kept with the caller's result.
    const geo::Position_t at = result.GetPosition();
    fnd::FindResult_t shown = result;
    SetCenter(at);
    SetZoomLevel(kMapFindResultZoom);
    fnd::ShowOnMap(shown, *this);
}

void ConnectFindEntries(MapWindow_t* mapWindow)
{
    if (mapWindow == nullptr) return;
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    entry.findByName = [mapWindow](std::uint32_t page) { return MapFindByName(*mapWindow, page); };
    entry.findRecent = [mapWindow](const std::string& okText) { return MapFindRecent(*mapWindow, okText); };
    entry.findNear = [mapWindow](const glo::Optional_t<geo::Position_t>& reference, const std::string& okText) {
        return MapFindNearest(*mapWindow, reference, okText, nullptr);
    };
    entry.findNearFavorite = [mapWindow](const glo::Optional_t<geo::Position_t>& reference, const std::string& okText,
                                         const fnd::Favorite_t& favorite) {
        return MapFindNearest(*mapWindow, reference, okText, &favorite);
    };
    entry.favoriteDialog = [mapWindow](fnd::Favorite_t& favorite) {
        fnd::FavoriteDialog_t dialog(UserDistanceUnit(), mapWindow->GetWidget());
        if (fnd::FavoriteDialog_t::Runner()(dialog) != QDialog::Accepted) return false;
        favorite = dialog.GetFavorite();
        return true;
    };
}

bool CanSetHomeAndGo(const MapWindow_t& window)
{
    return MapFindHasOpenMap(window) && static_cast<bool>(NavigationEntry_t::Instance().findByName) &&
           static_cast<bool>(NavigationEntry_t::Instance().goTo) && Document_t::Exists();
}

bool SetHomeAndGo(MapWindow_t& window)
{
    if (!CanSetHomeAndGo(window) || !window.HasProduct()) return false;
    mpl::MapDirectory_t* directory = mpl::OpenMapDirectoryForProduct(window.GetProduct().GetCode());
    if (directory == nullptr) {
        MapFindMessage(Text(kMapFindNoIndexText));
        return false;
    }
    const MapWindow_t::FollowFlags_t saved = window.GetFollowFlags();
    MapFindView_t view(window);
    fnd::FindNameDialog_t dialog(*directory, view, fnd::Registry_t::Instance(), fnd::FindNameDialog_t::kAddressPage,
                                 window.GetWidget(), nullptr, window.GetProduct().GetCode());
    std::string title = Text(kMapFindSetHomeTitle);
    title.erase(std::remove(title.begin(), title.end(), '&'), title.end());
    dialog.setWindowTitle(QString::fromStdString(title));
    if (fnd::FindNameDialog_t::Runner()(dialog) != QDialog::Accepted || !dialog.Chosen()) {
        window.SetFollowFlags(saved);
        window.ErasePopupsNow();
        return false;
    }
    window.StoreHomeWaypoint(dialog.Chosen()->GetPosition());
    window.SetFollowFlags(saved);
    NavigationEntry_t::Instance().goTo(udb::WaypointId_t(Text(kMapFindHomeName)));
    return true;
}

void MapWindow_t::ShowTideAt(pal::gui::Point_t)
{
    const map::NrstFeature_t& held = GetFeatureUnderCursor();
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.tideDialog) return;  // the tide subsystem is not part of the program
    glo::Assert(held.map != nullptr, __FILE__, __LINE__);
    auto* nearest = dynamic_cast<map::MplNearestMap_t*>(held.map.get());
    if (nearest == nullptr || !nearest->Map().IsOpen()) return;
    entry.tideDialog(nearest->Map(), held.objectId, held.names.empty() ? std::string() : held.names.front());
}

void MapWindow_t::ShowCelestialAt(pal::gui::Point_t point)
{
    MapFindShowCelestial(*this, GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y}), MapFindInfoTime());
}

std::optional<udb::WaypointId_t> FindStopWaypoint(MapWindow_t& window, bool recent)
{
    if (!Document_t::Exists()) return std::nullopt;
    bool go = false;
    std::optional<fnd::FindResult_t> chosen = recent ? MapFindChooseRecent(window, FindMode_t::kRouteStops, std::string(), go)
                                                     : MapFindChooseByName(window, 0, FindMode_t::kRouteStops, std::string(), go);
    window.ErasePopupsNow();
    if (!chosen) return std::nullopt;
    return fnd::MakeWaypoint(*chosen, Document_t::GetDatabase(), true, FindWaypointDefaults(), FindElevation(&window));
}

std::optional<udb::WaypointId_t> FindStopWaypointNear(MapWindow_t& window, const geo::Position_t& reference, const std::string& okText)
{
    if (!Document_t::Exists() || !MapFindHasOpenMap(window)) return std::nullopt;
    bool go = false;
    std::optional<fnd::FindResult_t> chosen = MapFindChooseNearest(window, reference, okText, nullptr, false, go);
    window.ErasePopupsNow();
    if (!chosen) return std::nullopt;
    return fnd::MakeWaypoint(*chosen, Document_t::GetDatabase(), true, FindWaypointDefaults(), FindElevation(&window));
}

} // namespace app
