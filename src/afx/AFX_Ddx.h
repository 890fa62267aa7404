#ifndef AFX_DDX_H
#define AFX_DDX_H
// AFX_Ddx.h - dialog data exchange over the standard types.

#include "pal/gui/PAL_Dialog.h"

#include <cstdint>
#include <string>

namespace afx {

// A check box as a bool (checked is true).
void DDX_Check(pal::gui::DataExchange_t& dx, std::int32_t id, bool& value);
// Loading selects the first entry that begins with the text; saving stores the selected entry's text.
void DDX_CBString(pal::gui::DataExchange_t& dx, std::int32_t id, std::string& text);
// The control's whole text.
void DDX_Text(pal::gui::DataExchange_t& dx, std::int32_t id, std::string& text);

} // namespace afx

#endif
