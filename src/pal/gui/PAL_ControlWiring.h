#ifndef PAL_CONTROLWIRING_H
#define PAL_CONTROLWIRING_H
// PAL_ControlWiring.h - inside the window layer: connecting a control widget's signals to the
// notices its window object sends, and the default window object of a control widget.

#include "pal/gui/PAL_Window.h"

#include <memory>

class QWidget;

namespace pal::gui {

// Once per widget; the notices go to whichever object owns the widget when they fire.
void WireControl(QWidget* widget);
// A window object of the class that fits the widget, bound to it.
std::unique_ptr<Window_t> MakeDefaultControl(QWidget* widget);

} // namespace pal::gui

#endif
