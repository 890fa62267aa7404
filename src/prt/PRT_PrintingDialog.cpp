// PRT_PrintingDialog.cpp - the dialog shown while a document prints.
#include "prt/PRT_PrintingDialog.h"

#include "afx/AFX_Resources.h"
#include "prt/PRT_PrintUnit.h"
#include "win/WIN_Resource.h"

#include <QCoreApplication>

namespace prt {

namespace {

// Builds the printing dialog from its template, shows it modelessly and turns Cancel into the
// process-wide abort flag that the page loop reads. The toolkit is installed here because the
// template is needed as a base-class argument, before the constructor's body runs.
pal::DialogTemplate_t PrintingDialogTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(kPrintingDialogTemplate);
}

} // namespace

PrintingDialog_t::PrintingDialog_t(pal::gui::Window_t* parent, std::string document, std::string printer, std::string port,
                                   std::uint32_t portStringId)
    : pal::gui::Dialog_t(kPrintingDialogTemplate, PrintingDialogTemplate(), parent),
      document_(std::move(document)), printer_(std::move(printer)), port_(std::move(port)), portStringId_(portStringId)
{
    // A cancel left from an earlier print would stop this one at once; clearing before the dialog
    // exists cannot lose a new one.
    PrintAbortFlag().store(false);
    CreateModeless(parent);
    Show(true);
}

bool PrintingDialog_t::OnInitDialog()
{
    SetText(QCoreApplication::applicationName().toStdString());
    if (auto* w = Item(201)) w->SetText(document_);
    if (auto* w = Item(202)) w->SetText(printer_);
    if (auto* w = Item(203)) w->SetText(win::LoadResourceString(portStringId_, __FILE__, __LINE__).Format(port_, __FILE__, __LINE__));
    if (Window_t* parent = GetParent()) {
        const pal::gui::Rect_t p = parent->GetWindowRect(), r = GetWindowRect();
        // Centres on the parent: left 100, width 800 and an own width of 300 give a new left of
        // 350.
        MoveWindow(r.Offset(p.left + (p.Width() - r.Width()) / 2 - r.left, p.top + (p.Height() - r.Height()) / 2 - r.top));
    }
    return true;
}

void PrintingDialog_t::OnCancel()
{
    PrintAbortFlag().store(true);
    EndDialog(pal::gui::kIdCancel);
}

} // namespace prt
