// APP_TimeCompareDialog.cpp - the clock comparison dialog.

#include "app/link/dlg/APP_TimeCompareDialog.h"

#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Controls.h"

namespace app {

namespace {

pal::DialogTemplate_t TimeCompareTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(TimeCompareDialog_t::kTemplate);
}

std::string FillTimes(std::string text, const std::string& unitTime, const std::string& computerTime)
{
    const std::string marks[2] = {"%0", "%1"};
    const std::string values[2] = {unitTime, computerTime};
    for (int i = 0; i < 2; ++i)
        for (std::size_t at = text.find(marks[i]); at != std::string::npos; at = text.find(marks[i], at + values[i].size()))
            text.replace(at, 2, values[i]);
    return text;
}

} // namespace

TimeCompareDialog_t::TimeCompareDialog_t(std::string text, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, TimeCompareTemplate(), parent), text_(std::move(text))
{
}

bool TimeCompareDialog_t::OnInitDialog()
{
    if (pal::gui::Window_t* item = GetDlgItem(kText)) item->SetText(text_);
    return true;
}

bool TimeCompareDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (code == pal::gui::kBnClicked && (sourceId == kTakeUnitTime || sourceId == kTakeComputerTime || sourceId == kLeaveClocks)) {
        EndDialog(sourceId);
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

std::int32_t TimeCompareQuestion_t::Ask(const std::string& unitTime, const std::string& computerTime)
{
    TimeCompareDialog_t dialog(FillTimes(glo::LoadString(415), unitTime, computerTime), parent_);
    return dialog.DoModal();
}

} // namespace app
