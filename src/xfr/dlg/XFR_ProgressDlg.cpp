/*
 * Fits the toolkit's progress dialog to the transfer tool's shorter call set. A worker's call
 * arrives as a selector, ProgressDlgRef_t hands it to the ProgressDlgIntf_t side of the dialog,
 * and thin overrides pass it on to the toolkit base. StartWorker creates the thread whose calls
 * are posted to the dialog, and RunTransferWorker wraps the work done there.
 */
#include "xfr/dlg/XFR_ProgressDlg.h"

#include "dio/DIO_Exception.h"
#include "err/ERR_FatalDialog.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_WorkerLadder.h"

namespace xfr {

// The table's order is part of the protocol: entry 0 is selector 3, so kSelFinished (6) is entry
// 3. Selectors 0 to 2 carry arguments and are not in it.
void ProgressDlgRef_t::Call(dio::Stack_t& stack)
{
    // Selectors 3 to 7.
    static void (ProgressDlgIntf_t::*const kSimple[])() = {
        &ProgressDlgIntf_t::HideProgress, &ProgressDlgIntf_t::DisableCancel, &ProgressDlgIntf_t::EnableCancel,
        &ProgressDlgIntf_t::Finished,     &ProgressDlgIntf_t::End,
    };
    tui::ServeProgressCall(stack, *target_, kSimple);
}

namespace {

tui::ProgressItems_t TransferItems()
{
    tui::ProgressItems_t items;
    items.bar = kProgressBar;
    items.text1 = kProgressText1;
    items.text2 = kProgressText2;
    items.text3 = kProgressText3;
    items.closeLabel = kProgressCloseLabel;
    items.initialText = kProgressInitialText;
    return items;
}

} // namespace

ProgressDlg_t::ProgressDlg_t(pal::gui::Window_t* parent, std::uint32_t delayMs, bool indefinite, std::uint32_t templateId)
    : tui::ProgressDlg_t(parent, delayMs, indefinite ? tui::kBarIndefinite : tui::kBarDeterminate, templateId,
                         std::make_unique<err::FatalDialog_t>(), TransferItems())
{
    BindProgressRef(std::make_unique<ProgressDlgRef_t>(static_cast<xfr::ProgressDlgIntf_t&>(*this)));
}

bool ProgressDlg_t::OnInitDialog()
{
    // The toolkit sets up its items first; a position set earlier could be lost. Its result is
    // returned unchanged.
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    SetPos(50);
    return result;
}

void ProgressDlg_t::SetItemText(std::int32_t itemId, const std::string& text)
{
    // The qualified name is essential: an unqualified call would come back to this override and
    // recurse without end. The same holds for the forwarders below.
    tui::ProgressDlg_t::SetItemText(itemId, text);
}

void ProgressDlg_t::SetPos(std::int32_t position) { tui::ProgressDlg_t::SetPos(position); }

void ProgressDlg_t::SetTitle(const std::string& text) { tui::ProgressDlg_t::SetTitle(text); }

void ProgressDlg_t::DisableCancel() { tui::ProgressDlg_t::DisableCancel(); }

void ProgressDlg_t::EnableCancel() { tui::ProgressDlg_t::EnableCancel(); }

void ProgressDlg_t::End() { tui::ProgressDlg_t::End(); }

std::uint32_t RunTransferWorker(dio::ThreadParams_t* params, const std::function<void(dio::UIAccessPoint_t&)>& body,
                                const char* workerFile)
{
    return tui::RunProgressWorker(params, body, workerFile, kSelEnd);
}

std::unique_ptr<dio::Thread_t> StartWorker(const ProgressDlg_t& dialog, dio::ThreadProc_t entry, std::shared_ptr<void> data)
{
    // The post is made from the dialog's Id, and the thread shares ownership of data.
    return std::make_unique<dio::Thread_t>(entry, tui::MakeChannelPost(dialog.Id()), std::move(data), false);
}

} // namespace xfr
