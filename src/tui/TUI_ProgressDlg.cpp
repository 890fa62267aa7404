#include "tui/TUI_ProgressDlg.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "dio/DIO_Exception.h"
#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Selectors.h"
#include "glo/GLO_Exception.h"
#include "tui/TUI_Channel.h"
#include "win/WIN_Resource.h"

#include <exception>

namespace tui {

using pal::gui::Rect_t;

// --- the indefinite bar

bool IndefiniteProgressCtrl_t::Replace(pal::gui::Window_t& dialog, std::int32_t itemId)
{
    pal::gui::Window_t* item = dialog.GetDlgItem(itemId);
    if (item == nullptr) return false;
    const Rect_t rect = item->GetRectInParent();
    item->Show(false);
    item->SetControlId(-1);
    return Create(&dialog, rect, pal::gui::kWsChild | pal::gui::kWsVisible, itemId);
}

void IndefiniteProgressCtrl_t::OnCreate()
{
    if (running_) SetTimer(kTimerId, kTickMs);
}

void IndefiniteProgressCtrl_t::SetRunning(bool running)
{
    if (running == running_) return;
    running_ = running;
    if (running_ && HasWindow()) SetTimer(kTimerId, kTickMs);
}

std::int32_t IndefiniteProgressCtrl_t::SetPos(std::int32_t position)
{
    const std::int32_t previous = position_;
    position_ = position;
    return previous;
}

void IndefiniteProgressCtrl_t::OnTimer(std::uint32_t timerId)
{
    if (timerId != kTimerId) return;
    if (!running_) {
        KillTimer(kTimerId);
        return;
    }
    Tick();
}

void IndefiniteProgressCtrl_t::Tick()
{
    if (!running_) return;
    if (HasWindow()) KillTimer(kTimerId);
    phase_ = (phase_ + 1) % kPeriod;
    if (HasWindow()) {
        Invalidate(true);
        UpdateNow();
        SetTimer(kTimerId, kTickMs);
    }
}

void IndefiniteProgressCtrl_t::DrawStripes(pal::gui::Dc_t& dc, const Rect_t& rect, std::int32_t phase)
{
    dc.FillRect(rect, pal::gui::Brush_t::Solid(pal::gui::GetSysColor(pal::gui::SysColor_t::kScrollBar)));
    gdi::ObjectSelector_t pens(dc);
    pens.Select(pal::gui::Pen_t{pal::gui::PenStyle_t::kSolid, 1,
                                pal::gui::GetSysColor(pal::gui::SysColor_t::kHighlight)});
    const std::int32_t height = rect.bottom - rect.top;
    std::int32_t x = rect.left + phase - kPeriod;
    for (std::int32_t band = 0; band < BandCount(rect.Width()); ++band, x += kPeriod) {
        for (std::int32_t i = 1; i <= 13; ++i) {
            dc.MoveTo({x + i, rect.top});
            dc.LineTo({x + height + i, rect.bottom});
        }
    }
}

void IndefiniteProgressCtrl_t::OnPaint(pal::gui::Dc_t& dc, const Rect_t&)
{
    const Rect_t client = GetClientRect();
    if (client.IsEmpty()) return;
    pal::gui::Bitmap_t picture(client.Width(), client.Height());
    if (picture.IsNull()) throw gdi::RenderFailed_t(__FILE__, __LINE__, 8);
    {
        pal::gui::Dc_t memory;
        memory.SelectBitmap(&picture);
        DrawStripes(memory, client, phase_);
        memory.End();
        memory.SelectBitmap(nullptr);
    }
    gdi::VerifyGdiCall(dc.DrawImage(pal::gui::Point_t{0, 0}, picture.Image()), __FILE__, __LINE__);
}

// --- the dialog base

namespace {

pal::DialogTemplate_t LoadTemplate(std::uint32_t templateId)
{
    afx::InstallToolkit();
    return pal::gui::LoadDialogTemplate(templateId);
}

} // namespace

ProgressDlgBase_t::ProgressDlgBase_t(pal::gui::Window_t* parent, int barMode, std::uint32_t templateId,
                                     std::unique_ptr<err::FatalDialogIntf_t> reporter, const ProgressItems_t& items)
    : pal::gui::Dialog_t(templateId, LoadTemplate(templateId), parent),
      items_(items),
      barMode_(barMode),
      reporter_((glo::Assert(reporter != nullptr, __FILE__, __LINE__), std::move(reporter))),
      fatalRef_(*reporter_),
      messageBoxRef_(messageBox_)
{
    if (barMode_ == kBarDeterminate) determinate_ = std::make_unique<pal::gui::Progress_t>();
    else indefinite_ = std::make_unique<IndefiniteProgressCtrl_t>();
    local_.Register({dio::kFatalDialogInterface, 1}, fatalRef_);
    local_.Register({dio::kMessageBoxInterface, 1}, messageBoxRef_);
    BindProgressRef(std::make_unique<ProgressDlgRef_t>(*this));
}

void ProgressDlgBase_t::BindProgressRef(std::unique_ptr<dio::ReferenceIntf_t> reference)
{
    glo::Assert(reference != nullptr, __FILE__, __LINE__);
    if (progressRef_) local_.Unregister({dio::kProgressDlgInterface, 1});
    progressRef_ = std::move(reference);
    local_.Register({dio::kProgressDlgInterface, 1}, *progressRef_);
}

ProgressDlgBase_t::~ProgressDlgBase_t()
{
    local_.Unregister({dio::kProgressDlgInterface, 1});
    // The bars belong to this object, the window to the layer: destroy the window first so no
    // control outlives its object.
    try {
        if (HasWindow()) Destroy();
    } catch (...) {
    }
}

bool ProgressDlgBase_t::OnInitDialog()
{
    pal::gui::Dialog_t::OnInitDialog();
    messageBox_.SetOwner(Id());
    if (determinate_) {
        afx::InitControlMember(*this, items_.bar, *determinate_);
        determinate_->SetRange(0, 100);
    } else {
        glo::Assert(indefinite_->Replace(*this, items_.bar), __FILE__, __LINE__);
    }
    SetItemText(items_.text2, "");
    SetItemText(items_.text3, win::LoadResourceString(items_.initialText, __FILE__, __LINE__).GetText());
    SetItemText(items_.text1, "");
    afx::GetDlgItem(*this, items_.text1).SetFocus();
    return false;
}

std::int64_t ProgressDlgBase_t::OnMessage(const pal::gui::Message_t& message)
{
    if (message.message == kChannelMessage) {
        OnChannelMessage(message);
        return 0;
    }
    return pal::gui::Dialog_t::OnMessage(message);
}

void ProgressDlgBase_t::OnChannelMessage(const pal::gui::Message_t& message)
{
    try {
        ServeChannelMessage(server_, message);
    } catch (const glo::Exception_t& e) {
        // The worker has been released with the failure; the user hears of it here.
        try {
            reporter_->Report(err::MakeErrorInfo(e));
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            err::ErrorInfo_t info;
            info.sourceFile = __FILE__;
            info.line = __LINE__;
            info.message = e.what();
            reporter_->Report(info);
        } catch (...) {
        }
    }
}

pal::gui::Window_t& ProgressDlgBase_t::BarWindow()
{
    pal::gui::Window_t* bar = determinate_ ? static_cast<pal::gui::Window_t*>(determinate_.get()) : indefinite_.get();
    glo::Assert(bar != nullptr && bar->HasWindow(), __FILE__, __LINE__);
    return *bar;
}

pal::gui::Window_t& ProgressDlgBase_t::CancelButton()
{
    pal::gui::Window_t* cancel = GetDlgItem(pal::gui::kIdCancel);
    glo::Assert(cancel != nullptr, __FILE__, __LINE__);
    return *cancel;
}

std::int32_t ProgressDlgBase_t::GetBarPos() const
{
    if (determinate_) {
        glo::Assert(determinate_->HasWindow(), __FILE__, __LINE__);
        return determinate_->GetPos();
    }
    glo::Assert(indefinite_ != nullptr, __FILE__, __LINE__);
    return indefinite_->GetPos();
}

void ProgressDlgBase_t::SetItemText(std::int32_t itemId, const std::string& text)
{
    afx::GetDlgItem(*this, itemId).SetText(text);
}

void ProgressDlgBase_t::SetPos(std::int32_t position)
{
    BarWindow();
    if (determinate_) determinate_->SetPos(position);
    else indefinite_->SetPos(position);
}

void ProgressDlgBase_t::SetTitle(const std::string& text)
{
    SetText(text);
}

void ProgressDlgBase_t::ShowBar()
{
    BarWindow().Show(true);
}

void ProgressDlgBase_t::HideBar()
{
    BarWindow().Show(false);
}

void ProgressDlgBase_t::StartIndefinite()
{
    if (barMode_ != kBarIndefinite) return;
    glo::Assert(indefinite_ != nullptr, __FILE__, __LINE__);
    indefinite_->SetRunning(true);
}

void ProgressDlgBase_t::StopIndefinite()
{
    if (barMode_ != kBarIndefinite) return;
    glo::Assert(indefinite_ != nullptr, __FILE__, __LINE__);
    indefinite_->SetRunning(false);
}

void ProgressDlgBase_t::SetCloseBox(bool present)
{
    if (present) ModifyStyle(0, pal::gui::kWsSysMenu);
    else ModifyStyle(pal::gui::kWsSysMenu, 0);
}

void ProgressDlgBase_t::DisableCancel()
{
    CancelButton().Enable(false);
    SetCloseBox(false);
    cancelUnavailable_ = true;
}

void ProgressDlgBase_t::EnableCancel()
{
    CancelButton().Enable(true);
    SetCloseBox(true);
    cancelUnavailable_ = false;
}

void ProgressDlgBase_t::HideCancel()
{
    if (cancelUnavailable_) return;
    CancelButton().Show(false);
    SetCloseBox(false);
    cancelUnavailable_ = true;
}

void ProgressDlgBase_t::ShowCancel()
{
    if (!cancelUnavailable_) return;
    CancelButton().Show(true);
    SetCloseBox(true);
    cancelUnavailable_ = false;
}

void ProgressDlgBase_t::SetDone()
{
    done_ = true;
}

void ProgressDlgBase_t::End()
{
    EndDialog(done_ ? pal::gui::kIdOk : pal::gui::kIdCancel);
}

// --- the dialog with delayed appearance

ProgressDlg_t::ProgressDlg_t(pal::gui::Window_t* parent, std::uint32_t delayMs, int barMode,
                             std::uint32_t templateId, std::unique_ptr<err::FatalDialogIntf_t> reporter,
                             const ProgressItems_t& items)
    : ProgressDlgBase_t(parent, barMode, templateId, std::move(reporter), items), delayMs_(delayMs)
{
}

bool ProgressDlg_t::OnInitDialog()
{
    const bool result = ProgressDlgBase_t::OnInitDialog();
    remembered_ = GetWindowRect();
    if (delayMs_ > 0) {
        Collapse();
        timerId_ = kAppearTimerId;
        SetTimer(timerId_, delayMs_);
    }
    return result;
}

void ProgressDlg_t::AppearWithNextFrame()
{
    if (delayMs_ > 0 || !HasWindow() || timerId_ != 0) return;
    Collapse();
    timerId_ = kFrameTimerId;
    SetTimer(timerId_, kFrameMs);
}

void ProgressDlg_t::Collapse()
{
    collapsed_ = true;
    MoveWindow(Rect_t{0, 0, 0, 0}, false);
}

void ProgressDlg_t::CentreOnParent()
{
    pal::gui::Window_t* parent = GetParent();
    glo::Assert(parent != nullptr, __FILE__, __LINE__);
    const std::int32_t w = remembered_.Width(), h = remembered_.Height();
    const Rect_t p = parent->GetWindowRect();
    const std::int32_t x = (p.left + p.right) / 2 - w / 2;
    const std::int32_t y = (p.top + p.bottom) / 2 - h / 2;
    MoveWindow(Rect_t{x, y, x + w, y + h}, true);
}

void ProgressDlg_t::Appear()
{
    collapsed_ = false;
    if (GetParent() != nullptr) CentreOnParent();
    else MoveWindow(remembered_, true);
}

void ProgressDlg_t::OnAppearTimer(std::uint32_t timerId)
{
    if (timerId == kLateAppearTimerId && collapsed_) {
        KillTimer(kLateAppearTimerId);
        Appear();
        return;
    }
    if (timerId_ == 0 || timerId != timerId_) return;
    KillTimer(timerId_);
    timerId_ = 0;
    if (timerId == kFrameTimerId) {
        if (collapsed_) Appear();
        return;
    }
    if (GetBarMode() == kBarIndefinite || GetBarPos() < 50) {
        Appear();
    } else {
        SetTimer(kLateAppearTimerId, kLateAppearMs);
    }
}

void ProgressDlg_t::OnTimer(std::uint32_t timerId)
{
    OnAppearTimer(timerId);
}

void ProgressDlg_t::SetDone()
{
    pal::gui::Window_t& cancel = CancelButton();
    cancel.SetFocus();
    cancel.SetText(win::LoadResourceString(Items().closeLabel, __FILE__, __LINE__).GetText());
    ProgressDlgBase_t::SetDone();
}

void ProgressDlg_t::OnOK()
{
    if (!IsDone()) return;
    StopWorker();
    EndDialog(pal::gui::kIdOk);
}

void ProgressDlg_t::OnCancel()
{
    if (IsCancelUnavailable()) return;
    StopWorker();
    EndDialog(IsDone() ? pal::gui::kIdOk : pal::gui::kIdCancel);
}

bool ProgressDlg_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    if (key.alt) return false;
    if (key.key == pal::gui::kVkReturn) {
        OnOK();
        return true;
    }
    if (key.key == pal::gui::kVkEscape) {
        OnCancel();
        return true;
    }
    return false;
}

} // namespace tui
