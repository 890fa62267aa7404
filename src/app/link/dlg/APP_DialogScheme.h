#ifndef APP_DIALOGSCHEME_H
#define APP_DIALOGSCHEME_H
// APP_DialogScheme.h - the background of the status dialogs under the day/night scheme: black
// for the night scheme (1), the system's dialog colour otherwise.

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

namespace app {

// For a dialog's OnEraseBackground: true when it painted the night background.
bool EraseSchemeBackground(pal::gui::Window_t& dialog, pal::gui::Dc_t& dc, int scheme);
// Repaints the dialog after its scheme changed.
void RepaintForScheme(pal::gui::Window_t& dialog);

} // namespace app

#endif
