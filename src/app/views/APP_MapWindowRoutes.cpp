// APP_MapWindowRoutes.cpp - routes and guidance from the main map.

#include "APP_MapWindow.h"

namespace app {

void MapWindow_t::OnNewRoute() {}
void MapWindow_t::OnNewRouteAlt() {}
void MapWindow_t::OnUpdateNewRouteAlt(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::GoToPoint(pal::gui::Point_t) {}
void MapWindow_t::ReverseHeldRoute(pal::gui::Point_t) {}
void MapWindow_t::RecalculateHeldRoute(pal::gui::Point_t) {}
void MapWindow_t::SetPositionHere(pal::gui::Point_t) {}

} // namespace app
