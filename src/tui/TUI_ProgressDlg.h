#ifndef TUI_PROGRESSDLG_H
#define TUI_PROGRESSDLG_H
// TUI_ProgressDlg.h - the modal progress dialog that owns one worker thread: up to three lines
// of text, a bar (determinate, or an indefinite animation) and Cancel. It is its worker's owner
// window for the channel and serves three call targets: itself (3/1), a message box (1/1) and
// the fatal-error reporter (2/1).
//
// A dialog made with a delay stays collapsed to zero size and appears, centred on its parent,
// only when the delay has passed and the work is then less than half done (or the bar is
// indefinite), so short operations never flash a window. A dialog that passed that point at
// half done or more appears after a second, longer wait if it is still running (so a stalled
// operation can always be cancelled).
//
// A concrete dialog starts its worker in OnInitDialog (after the base's) and stops it in
// StopWorker. Template 5884: bar 5880, text lines 5881-5883, Cancel 2.

#include "dio/DIO_LocalAccessPoint.h"
#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"
#include "tui/TUI_MessageBox.h"
#include "tui/TUI_ProgressDlgIntf.h"

#include <cstdint>
#include <memory>

namespace tui {

enum : std::int32_t {
    kProgressTemplate = 5884,
    kProgressBarItem = 5880,
    kProgressText1 = 5881,
    kProgressText2 = 5882,
    kProgressText3 = 5883,
    kProgressCloseLabel = 5885,   // string: Cancel's label once the work is done
    kProgressInitialText = 5886,  // string: the first text of item 5883
};

enum : int { kBarDeterminate = 0, kBarIndefinite = 1 };

// The item ids of a progress template and the strings the dialog shows of its own.
struct ProgressItems_t {
    std::int32_t bar = kProgressBarItem;
    std::int32_t text1 = kProgressText1;
    std::int32_t text2 = kProgressText2;
    std::int32_t text3 = kProgressText3;
    std::uint32_t closeLabel = kProgressCloseLabel;
    std::uint32_t initialText = kProgressInitialText;
};

// The animated bar of work whose length is unknown: 45-degree stripes 13 pixels wide on a
// 26-pixel period, moving right by one pixel every 25 ms while running.
class IndefiniteProgressCtrl_t : public pal::gui::Window_t {
public:
    static constexpr std::uint32_t kTimerId = 1;
    static constexpr std::uint32_t kTickMs = 25;
    static constexpr std::int32_t kPeriod = 26;

    // Takes the place of the dialog item (same rectangle and id); the item is hidden.
    bool Replace(pal::gui::Window_t& dialog, std::int32_t itemId);

    void SetRunning(bool running);
    bool IsRunning() const noexcept { return running_; }
    std::int32_t GetPhase() const noexcept { return phase_; }
    // Kept for the dialog's appearance rule; the picture does not show it.
    std::int32_t SetPos(std::int32_t position);
    std::int32_t GetPos() const noexcept { return position_; }
    // One animation step, as the timer makes it.
    void Tick();

    static std::int32_t BandCount(std::int32_t width) { return width / kPeriod + 2; }
    // Draws the picture of the phase over the whole rectangle.
    static void DrawStripes(pal::gui::Dc_t& dc, const pal::gui::Rect_t& rect, std::int32_t phase);

protected:
    void OnCreate() override;
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }
    void OnTimer(std::uint32_t timerId) override;

private:
    std::int32_t phase_ = 0;
    std::int32_t position_ = 0;
    bool running_ = true;
};

class ProgressDlgBase_t : public pal::gui::Dialog_t, public ProgressDlgIntf_t {
public:
    // reporter: the user-interface side's fatal-error reporter (must not be null).
    ProgressDlgBase_t(pal::gui::Window_t* parent, int barMode, std::uint32_t templateId,
                      std::unique_ptr<err::FatalDialogIntf_t> reporter, const ProgressItems_t& items = {});
    ~ProgressDlgBase_t() override;

    // --- what the worker drives (user-interface thread)
    void SetItemText(std::int32_t itemId, const std::string& text) override;
    void SetPos(std::int32_t position) override;
    void SetTitle(const std::string& text) override;
    void ShowBar() override;
    void HideBar() override;
    void StartIndefinite() override;
    void StopIndefinite() override;
    void DisableCancel() override;
    void EnableCancel() override;
    void HideCancel() override;
    void ShowCancel() override;
    void SetDone() override;
    void End() override;

    bool IsDone() const noexcept { return done_; }
    bool IsCancelUnavailable() const noexcept { return cancelUnavailable_; }
    int GetBarMode() const noexcept { return barMode_; }
    std::int32_t GetBarPos() const;
    IndefiniteProgressCtrl_t* GetIndefiniteBar() noexcept { return indefinite_.get(); }
    dio::LocalAccessPoint_t& GetLocalAccessPoint() noexcept { return local_; }
    const ProgressItems_t& Items() const noexcept { return items_; }

protected:
    // Serves the dialog's own calls (3/1) through reference instead: a dialog with another
    // interface on the channel binds its own reference over itself.
    void BindProgressRef(std::unique_ptr<dio::ReferenceIntf_t> reference);

    virtual void Collapse() = 0;
    virtual void CentreOnParent() = 0;
    // Stops the worker (destroys its thread object); called before the dialog ends by Cancel or OK.
    virtual void StopWorker() = 0;
    // Serves one channel call; a failure here is reported on this thread through the reporter.
    virtual void OnChannelMessage(const pal::gui::Message_t& message);

    bool OnInitDialog() override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;

    pal::gui::Window_t& BarWindow();
    pal::gui::Window_t& CancelButton();

private:
    void SetCloseBox(bool present);

    ProgressItems_t items_;
    bool cancelUnavailable_ = false;
    int barMode_;
    std::unique_ptr<pal::gui::Progress_t> determinate_;
    std::unique_ptr<IndefiniteProgressCtrl_t> indefinite_;
    bool done_ = false;
    std::unique_ptr<err::FatalDialogIntf_t> reporter_;
    MessageBox_t messageBox_;
    err::FatalDialogRef_t fatalRef_;
    MessageBoxRef_t messageBoxRef_;
    std::unique_ptr<dio::ReferenceIntf_t> progressRef_;
    dio::LocalAccessPoint_t local_;
    dio::UIServer_t server_{local_};
};

class ProgressDlg_t : public ProgressDlgBase_t {
public:
    static constexpr std::uint32_t kAppearTimerId = 1;
    static constexpr std::uint32_t kLateAppearTimerId = 2;
    // After the first wait, a dialog still collapsed appears at the latest after this many more.
    static constexpr std::uint32_t kLateAppearMs = 10000;
    // A dialog without delay that waits for the screen's next frame (AppearWithNextFrame):
    // work done sooner than that never makes its window appear.
    static constexpr std::uint32_t kFrameTimerId = 3;
    static constexpr std::uint32_t kFrameMs = 16;

    // delay 0: the dialog appears at once where its template places it.
    ProgressDlg_t(pal::gui::Window_t* parent, std::uint32_t delayMs, int barMode, std::uint32_t templateId,
                  std::unique_ptr<err::FatalDialogIntf_t> reporter, const ProgressItems_t& items = {});

    void SetDone() override;

    bool IsCollapsed() const noexcept { return collapsed_; }
    // The window rectangle the dialog had before it collapsed.
    const pal::gui::Rect_t& GetRememberedRect() const noexcept { return remembered_; }

    // The appearance timers, as the window layer calls them.
    void OnAppearTimer(std::uint32_t timerId);

protected:
    bool OnInitDialog() override;
    // Called after the base's OnInitDialog by a dialog whose work is often shorter than a frame
    // (a route of a few legs): without a delay, the dialog stays collapsed until the next frame
    // is due (kFrameMs) and then appears as a delayed one does, whatever the bar shows.
    // Cancel and the worker's calls work from the start. A dialog with a delay keeps its rule.
    void AppearWithNextFrame();
    void Collapse() override;
    void CentreOnParent() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(std::uint32_t timerId) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;

private:
    void Appear();

    pal::gui::Rect_t remembered_;
    std::uint32_t timerId_ = 0;
    std::uint32_t delayMs_;
    bool collapsed_ = false;
};

} // namespace tui

#endif
