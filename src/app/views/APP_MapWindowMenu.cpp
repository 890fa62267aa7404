// APP_MapWindowMenu.cpp - the main map's context menu.

#include "APP_MapWindow.h"

namespace app {

void MapWindow_t::FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t point)
{
    map::Window_t::FillContextMenu(menu, point);
}

bool MapWindow_t::OnContextCommand(std::uint32_t flags, pal::gui::Point_t point, std::uint32_t id)
{
    return map::Window_t::OnContextCommand(flags, point, id);
}

std::optional<std::string> MapWindow_t::GetPropertiesMenuText()
{
    return map::Window_t::GetPropertiesMenuText();
}

std::optional<std::string> MapWindow_t::GetFeatureMenuText()
{
    return map::Window_t::GetFeatureMenuText();
}

void MapWindow_t::OnUpdateContextItem(CmdUi_t& ui)
{
    ui.enabled = true;
}

} // namespace app
