// AFX_InitControlMember.cpp - binding control objects to dialog items.
#include "afx/AFX_InitControlMember.h"

#include <string>

namespace afx {

// Ties control objects to the items of a dialog: one function attaches a control object to the
// widget of an existing item and throws when there is no such item, the other hands out an item
// that has to exist.
BadControlInitialization_t::BadControlInitialization_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), {})
{
}

void InitControlMember(pal::gui::Window_t& dialog, std::int32_t id, pal::gui::Window_t& control)
{
    glo::Assert(!control.HasWindow(), __FILE__, __LINE__);
    glo::Assert(id != 0, __FILE__, __LINE__);
    glo::Assert(id != -1, __FILE__, __LINE__);
    pal::gui::Window_t* item = dialog.GetDlgItem(id);
    if (!item) {
        std::string message = "Resource Id: " + std::to_string(id);
        // A parent control id of 0 counts as none, so the second line of the message is left out.
        if (const std::int32_t parent = dialog.GetControlId()) message += "\nParent Id: " + std::to_string(parent);
        throw BadControlInitialization_t(__FILE__, __LINE__, std::move(message));
    }
    glo::Assert(control.Attach(item->GetWidget()), __FILE__, __LINE__);
}

pal::gui::Window_t& GetDlgItem(const pal::gui::Window_t& dialog, std::int32_t id)
{
    pal::gui::Window_t* item = dialog.GetDlgItem(id);
    glo::Assert(item != nullptr, __FILE__, __LINE__);
    return *item;
}

} // namespace afx
