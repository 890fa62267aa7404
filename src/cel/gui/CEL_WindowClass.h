#ifndef CEL_WINDOWCLASS_H
#define CEL_WINDOWCLASS_H
// CEL_WindowClass.h - the window classes of the celestial controls: registered once per process
// for the dialog templates, with no widget of their own (the control object binds the item).

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

#include <string>

namespace cel {

// A name that cannot be registered fails an assertion.
inline void RegisterControlClass(const char* className)
{
    if (pal::gui::IsWindowClassRegistered(className)) return;
    const bool done = pal::gui::RegisterWindowClass(className, [](QWidget*) -> QWidget* { return nullptr; });
    glo::Assert(done || pal::gui::IsWindowClassRegistered(className), __FILE__, __LINE__);
}

} // namespace cel

#endif
