// APP_MapWindowFind.cpp - find, favourites and point information from the main map. The find
// dialogs are not part of the program yet: their commands are disabled and reach them through
// the navigation entry points once they exist. Favourites are stored here; the sun and moon
// information is shown for the vessel's place or a point of the map.

#include "APP_MapWindow.h"

#include "APP_CelestialInfoDialog.h"
#include "APP_Favorites.h"
#include "APP_MapPrompts.h"
#include "APP_NavigationEntry.h"
#include "APP_NavigationLinks.h"
#include "APP_Vessel.h"
#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "map/MAP_NrstFeature.h"
#include "pal/gui/PAL_CommonDialogs.h"

namespace app {

namespace {

constexpr std::uint32_t kMapFindGoToText = 413;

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

void MapFindShowCelestial(MapWindow_t& window, const geo::Position_t& position, const glo::Time_t& time)
{
    CelestialInfoDialog_t dialog(position, time, window.GetWidget());
    CelestialInfoDialog_t::Runner()(dialog);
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
    const bool ok = entry.findRecent(Text(kMapFindGoToText));
    SetFollowFlags(saved);
    if (!ok) ErasePopupsNow();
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
    const FavoriteStore_t store(FavoritesKey());
    const auto ask = [&favorite] {
        return MapPrompts_t::Instance().message(Text(476, {favorite.name}), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) ==
               pal::gui::kIdYes;
    };
    if (store.Add(favorite, ask) == FavoriteStore_t::AddResult_t::kStored && Document_t::Exists() &&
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

bool MapWindow_t::FindNearFavorite(const geo::Position_t& reference, bool, const std::string& okText, const fnd::Favorite_t&)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.findNear) return false;
    const bool follow = GetFollowFlags().follow;
    const bool ok = entry.findNear(glo::Optional_t<geo::Position_t>(reference), okText);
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

void MapWindow_t::GoToFindResult(const fnd::FindResult_t&)
{
    // Find results exist only with the find dialogs; their entry point guides to the result.
}

void MapWindow_t::ShowTideAt(pal::gui::Point_t)
{
    const map::NrstFeature_t& held = GetFeatureUnderCursor();
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.tideDialog) return;  // the tide subsystem is not part of the program yet
    glo::Assert(held.map != nullptr, __FILE__, __LINE__);
    entry.tideDialog(held.names.empty() ? std::string() : held.names.front());
}

void MapWindow_t::ShowCelestialAt(pal::gui::Point_t point)
{
    MapFindShowCelestial(*this, GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y}), MapFindInfoTime());
}

} // namespace app
