#ifndef AFX_INITCONTROLMEMBER_H
#define AFX_INITCONTROLMEMBER_H
// AFX_InitControlMember.h - binding a control object to a dialog item, and taking an item that
// must exist.

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>

namespace afx {

// A dialog item that a control object should be bound to does not exist.
class BadControlInitialization_t : public glo::Exception_t {
public:
    BadControlInitialization_t(const char* sourceFile, unsigned line, std::string message);
};

// Binds the dialog's item of that id to the control object. The object must not have a window
// yet and the id must be neither 0 nor -1 (glo::Assert_t); a missing item throws
// BadControlInitialization_t: "Resource Id: <id>", and "\nParent Id: <id>" when the dialog
// itself has a control id.
void InitControlMember(pal::gui::Window_t& dialog, std::int32_t id, pal::gui::Window_t& control);

// The dialog's item of that id; a missing item fails an assertion.
pal::gui::Window_t& GetDlgItem(const pal::gui::Window_t& dialog, std::int32_t id);

} // namespace afx

#endif
