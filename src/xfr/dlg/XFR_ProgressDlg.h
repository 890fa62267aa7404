#ifndef XFR_PROGRESSDLG_H
#define XFR_PROGRESSDLG_H
// XFR_ProgressDlg.h - the progress dialog behind every transfer of Moravel, with what its
// workers may do to it over the channel, and the thread entry every transfer worker uses.
//
// The dialog is the toolkit's progress dialog (tui) on template 5807 (bar 5800, texts 5801 to
// 5803, Cancel) with the transfer tool's own, shorter call set on key 3/1: SetItemText 0,
// SetPos 1, SetTitle 2, HideProgress 3, DisableCancel 4, EnableCancel 5, Finished 6, End 7.
// The message box (1/1) and the fatal-error dialog (2/1) are the toolkit's, with the same
// layout on the channel. Finished turns Cancel into string 5809; after it Enter and Cancel
// both end the dialog with OK, before it Enter does nothing and End ends it with Cancel.

#include "dio/DIO_Thread.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_ProgressDlg.h"

#include <cstdint>
#include <functional>
#include <string>

namespace xfr {

enum : std::int32_t {
    kProgressTemplate = 5807,
    kProgressBar = 5800,
    kProgressText1 = 5801,
    kProgressText2 = 5802,
    kProgressText3 = 5803,
    kProgressCloseLabel = 5809,   // string: Cancel's label once the work is done
    kProgressInitialText = 5810,  // string: the first text of item 5803
};

// Selectors on the channel.
enum : std::uint32_t {
    kSelSetItemText = 0, kSelSetPos = 1, kSelSetTitle = 2, kSelHideProgress = 3, kSelDisableCancel = 4,
    kSelEnableCancel = 5, kSelFinished = 6, kSelEnd = 7,
};

class ProgressDlgIntf_t {
public:
    virtual ~ProgressDlgIntf_t() = default;
    virtual void SetItemText(std::int32_t itemId, const std::string& text) = 0;
    virtual void SetPos(std::int32_t position) = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void HideProgress() = 0;
    virtual void DisableCancel() = 0;
    virtual void EnableCancel() = 0;
    virtual void Finished() = 0;
    virtual void End() = 0;
};

using MessageBoxIntf_t = tui::MessageBoxIntf_t;
using MessageBox_t = tui::MessageBox_t;
using MessageBoxRef_t = tui::MessageBoxRef_t;
using ProxyMessageBox_t = tui::ProxyMessageBox_t;
using IndefiniteProgressCtrl_t = tui::IndefiniteProgressCtrl_t;

// The user-interface side of 3/1: dispatches by selector onto one dialog.
class ProgressDlgRef_t : public tui::ProgressRefBase_t<ProgressDlgIntf_t> {
public:
    using ProgressRefBase_t::ProgressRefBase_t;
    void Call(dio::Stack_t& stack) override;
};

class ProxyProgressDlg_t : public ProgressDlgIntf_t, public tui::ProgressProxyBase_t {
public:
    using tui::ProgressProxyBase_t::ProgressProxyBase_t;
    void SetItemText(std::int32_t itemId, const std::string& text) override { CallSetItemText(itemId, text); }
    void SetPos(std::int32_t position) override { CallSetPos(position); }
    void SetTitle(const std::string& text) override { CallSetTitle(text); }
    void HideProgress() override { CallSimple(kSelHideProgress); }
    void DisableCancel() override { CallSimple(kSelDisableCancel); }
    void EnableCancel() override { CallSimple(kSelEnableCancel); }
    void Finished() override { CallSimple(kSelFinished); }
    void End() override { CallSimple(kSelEnd); }
};

// A transfer dialog starts its worker in OnInitDialog (after this one's) and stops it in
// StopWorker. Its own fatal-error dialog reports what goes wrong on the channel.
class ProgressDlg_t : public tui::ProgressDlg_t, public ProgressDlgIntf_t {
public:
    // templateId: 5807, or a template of the same items with more of its own.
    ProgressDlg_t(pal::gui::Window_t* parent, std::uint32_t delayMs, bool indefinite,
                  std::uint32_t templateId = kProgressTemplate);

    void SetItemText(std::int32_t itemId, const std::string& text) override;
    void SetPos(std::int32_t position) override;
    void SetTitle(const std::string& text) override;
    void HideProgress() override { HideBar(); }
    void DisableCancel() override;
    void EnableCancel() override;
    // Cancel becomes Close (string 5809) and takes the focus; the work is marked done.
    void Finished() override { tui::ProgressDlg_t::SetDone(); }
    void End() override;

protected:
    // The toolkit's initialisation, then the bar at 50 until the transfer sets its own start.
    bool OnInitDialog() override;
};

// The whole of a transfer thread's entry but the work: the worker's own access point, the
// ladder reporting through 2/1 and ending the dialog with End (7), then 0.
std::uint32_t RunTransferWorker(dio::ThreadParams_t* params, const std::function<void(dio::UIAccessPoint_t&)>& body,
                                const char* workerFile);

// Starts a transfer dialog's worker: entry runs on a thread of its own with data, its calls
// posted to dialog.
std::unique_ptr<dio::Thread_t> StartWorker(const ProgressDlg_t& dialog, dio::ThreadProc_t entry,
                                           std::shared_ptr<void> data);

} // namespace xfr

#endif
