// APP_MapWindowFind.cpp - find, favourites and point information from the main map.

#include "APP_MapWindow.h"

namespace app {

void MapWindow_t::OnFind() {}
void MapWindow_t::OnFindPage(std::uint32_t) {}
void MapWindow_t::OnFindNearCurrentPosition() {}
void MapWindow_t::OnGoToNearCurrentPosition() {}
void MapWindow_t::OnGoToRecent() {}
void MapWindow_t::OnFindRecent() {}
void MapWindow_t::OnAddFavorite() {}
void MapWindow_t::OnCelestialInfo() {}
void MapWindow_t::OnUpdateFind(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateFindPage(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateFindNearCurrentPosition(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateGoToNearCurrentPosition(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateGoToRecent(CmdUi_t& ui) { ui.enabled = false; }

bool MapWindow_t::FindNear(const geo::Position_t&, bool, const std::string&)
{
    return false;
}

bool MapWindow_t::FindNearFavorite(const geo::Position_t&, bool, const std::string&, const fnd::Favorite_t&)
{
    return false;
}

bool MapWindow_t::FindNearPoint(pal::gui::Point_t)
{
    return true;
}

void MapWindow_t::GoToFindResult(const fnd::FindResult_t&) {}
void MapWindow_t::ShowTideAt(pal::gui::Point_t) {}
void MapWindow_t::ShowCelestialAt(pal::gui::Point_t) {}

} // namespace app
