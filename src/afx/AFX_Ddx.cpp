// AFX_Ddx.cpp - data exchange over bool and std::string.
#include "afx/AFX_Ddx.h"

namespace afx {

void DDX_Check(pal::gui::DataExchange_t& dx, std::int32_t id, bool& value)
{
    int state = value ? 1 : 0;
    pal::gui::DDX_Check(dx, id, state);
    if (dx.IsSaving()) value = state == 1;
}

void DDX_CBString(pal::gui::DataExchange_t& dx, std::int32_t id, std::string& text) { pal::gui::DDX_CBString(dx, id, text); }

void DDX_Text(pal::gui::DataExchange_t& dx, std::int32_t id, std::string& text) { pal::gui::DDX_Text(dx, id, text); }

} // namespace afx
