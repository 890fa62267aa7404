// APP_DialogScheme.cpp - the status dialogs' background.

#include "app/link/dlg/APP_DialogScheme.h"

namespace app {

// On false nothing was painted and the caller must let its base class erase.
bool EraseSchemeBackground(pal::gui::Window_t& dialog, pal::gui::Dc_t& dc, int scheme)
{
    if (scheme != 1) return false;
    dc.FillSolidRect(dialog.GetClientRect(), 0x000000u);
    return true;
}

void RepaintForScheme(pal::gui::Window_t& dialog)
{
    if (!dialog.HasWindow()) return;
    // Asks for an erase too, since the scheme colours the background.
    dialog.Invalidate(true);
    dialog.UpdateNow();
}

} // namespace app
