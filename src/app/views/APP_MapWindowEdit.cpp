// APP_MapWindowEdit.cpp - editing the selection on the main map and the clipboard.

#include "APP_MapWindow.h"

namespace app {

void MapWindow_t::OnDeleteSelection() {}
void MapWindow_t::OnRemoveWaypointsFromRoute() {}
void MapWindow_t::OnCopyRoute() {}
void MapWindow_t::OnEditCut() {}
void MapWindow_t::OnEditCopy() {}
void MapWindow_t::OnEditPaste() {}
void MapWindow_t::OnZoomToSelection() {}
void MapWindow_t::OnSelectionProperties() {}
void MapWindow_t::OnUpdateDeleteSelection(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateRemoveWaypointsFromRoute(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateCopyRoute(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateEditCutCopy(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateEditPaste(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateZoomToSelection(CmdUi_t& ui) { ui.enabled = false; }
void MapWindow_t::OnUpdateSelectionProperties(CmdUi_t& ui) { ui.enabled = false; }

std::optional<std::string> MapWindow_t::RemoveFromRouteText(bool) const
{
    return std::nullopt;
}

} // namespace app
