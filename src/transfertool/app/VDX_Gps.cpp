/*
 * Runs exchanges with a GPS unit on USB or a serial port: transfers of maps and user data,
 * pictures, the date and time, and the unit's name. A transfer runs on a worker thread behind a
 * modal dialog while a second thread shows its progress; a picture needs just the worker. Dialog
 * and worker share one work object, and the caller reads its result under the mutex after DoModal
 * returns, so the done flag and not the dialog's return value tells success. Links come from
 * OpenLink, which the USB and serial classes supply, and a serial link starts at 9600 whatever
 * speed was chosen.
 */
#include "VDX_Gps.h"

#include "APP_RemovableMedia.h"
#include "APP_Text.h"
#include "APP_UserData.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "ios/IOS_SerialLink.h"
#include "iou/IOU_Device.h"
#include "iou/IOU_UsbLink.h"
#include "spo/SPO_Exception.h"
#include "tui/TUI_Channel.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_Environment.h"
#include "win/WIN_SmartTempFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vdx {

namespace {

constexpr std::uint32_t kTransferTemplate = 5850;
constexpr std::int32_t kTurnOffBox = 5851;
constexpr std::uint32_t kSpeedTemplate = 8409;
constexpr std::int32_t kSpeedCombo = 8410;
// The order matters: SpeedWindow_t selects the first entry when the stored speed is not in this
// list.
const char* const kSpeeds[] = {"115200", "57600", "38400", "19200", "9600"};

// The variable counts as set even when its value is empty. Messages still go to stderr then, but
// no box is shown and a yes/no question is answered with no.
bool Quiet() { return std::getenv("MORAVEL_QUIET_MESSAGES") != nullptr; }

// Called while SpeedWindow_t's base class arguments are evaluated, so the toolkit is installed
// before that dialog is constructed.
pal::DialogTemplate_t Template(std::uint32_t id)
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(id);
}


// Fractions of a second are cut off, and the hour field appears from 3600 s on: 65000 ms gives
// 1:05, 3725999 ms gives 3725 s and so 1:02:05.
std::string RemainingText(std::uint32_t ms)
{
    const std::uint32_t s = ms / 1000;
    char text[32];
    if (s >= 3600) std::snprintf(text, sizeof text, "%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u", s / 60, s % 60);
    return text;
}

// What the display thread of a transfer reads: the transfer's progress (shared, so that a
// display thread left to end on its own never reads freed memory), the direction and whether the
// transfer turns the unit off itself.
struct DisplayWork_t {
    std::shared_ptr<ioa::Progress_t> progress;
    int direction = 0;
    bool turnsOff = false;
};

// A phase without a text (id 0) leaves the line of the step before it standing.
void ShowStep(xfr::ProxyProgressDlg_t& dialog, const ioa::Progress_t& progress, int direction)
{
    if (const std::uint32_t text = GpsStepText(progress.GetPhase(), direction)) dialog.SetItemText(xfr::kProgressText1, app::Text(text));
}

// A data step whose count has not moved for this long: the unit has stopped answering (the link
// tries again until its own time-out ends the transfer).
constexpr std::uint64_t kSilentUnitMs = 3000;

// Whether the unit has gone quiet in a data step: the done count unchanged for kSilentUnitMs.
class SilenceWatch_t {
public:
    // Has to be called repeatedly, since it compares with the reading of the call before. A change
    // of phase or count restarts the clock: with the count stuck since a call at 10.0 s, a call at
    // 12.0 s gives false and one at 13.0 s gives true.
    bool Silent(const ioa::Progress_t& progress)
    {
        const auto now = std::chrono::steady_clock::now();
        const ioa::Phase_t phase = progress.GetPhase();
        const std::uint32_t done = progress.GetDone();
        if (phase != phase_ || done != done_) {
            phase_ = phase;
            done_ = done;
            since_ = now;
            return false;
        }
        // In these phases a count that stands still is not taken as silence, however long it
        // lasts.
        const bool dataStep = phase != ioa::Phase_t::kStart && phase != ioa::Phase_t::kImageBuild &&
                              phase != ioa::Phase_t::kIndexBuild && phase != ioa::Phase_t::kWaitingForUnit;
        return dataStep && now - since_ >= std::chrono::milliseconds(kSilentUnitMs);
    }

private:
    ioa::Phase_t phase_ = ioa::Phase_t::kStart;
    std::uint32_t done_ = 0;
    // Started at construction, so that a first reading equal to the initial phase and count is
    // measured from here.
    std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
};

// Sets the bar, then exactly one text: waiting for the unit, unit silent, per cent alone, or per
// cent with the time left. The order of the tests decides which one wins.
void ShowPercent(xfr::ProxyProgressDlg_t& dialog, const ioa::Progress_t& progress, SilenceWatch_t& silence)
{
    const std::uint32_t total = progress.GetTotal();
    // Adding half the total rounds to the nearest: 2 of 3 gives (200 + 1) / 3 = 67. The product is
    // taken in 64 bits because a count above 42949672 times 100 no longer fits in 32. A total of 0
    // gives 0 per cent; it is read once, so the value tested is the value divided by.
    const auto percent = static_cast<std::int32_t>(total ? (std::uint64_t(progress.GetDone()) * 100 + total / 2) / total : 0);
    dialog.SetPos(percent);
    if (progress.GetPhase() == ioa::Phase_t::kWaitingForUnit) return dialog.SetItemText(xfr::kProgressText2, app::Text(5730));
    // A unit gone quiet: said so, with no time left that only grows.
    if (silence.Silent(progress)) return dialog.SetItemText(xfr::kProgressText2, app::Text(20512, {std::to_string(percent)}));
    // At 0 per cent there is nothing to estimate from, and the division below would be by zero.
    if (percent <= 0) return dialog.SetItemText(xfr::kProgressText2, app::Text(5728, {std::to_string(percent)}));
    const std::uint64_t elapsed = progress.GetElapsedMilliseconds();
    // Assumes the rest goes as fast as the part done: 30 s spent at 25 per cent leaves 30 * 75 /
    // 25 = 90 s. The min keeps the difference from going negative when the count runs past the
    // total.
    const auto left = static_cast<std::uint32_t>(elapsed * static_cast<std::uint32_t>(100 - std::min(percent, 100)) /
                                                 static_cast<std::uint32_t>(percent));
    dialog.SetItemText(xfr::kProgressText2, app::Text(5729, {std::to_string(percent), RemainingText(left)}));
}

// The display: the step at every change of phase, the per cent and the time left at least once a
// second, and the closing texts once the transfer has finished.
void RunDisplay(const DisplayWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    xfr::ProxyProgressDlg_t dialog(progressRef);
    const ioa::Progress_t& progress = *work.progress;
    SilenceWatch_t silence;
    ShowStep(dialog, progress, work.direction);
    ShowPercent(dialog, progress, silence);
    while (progress.GetPhase() != ioa::Phase_t::kDone) {
        // The result is the index in the list: 0 is the terminate event, 1 a change of progress.
        // The time-out matches neither and just refreshes the per cent and the time left, which
        // also lets the silence watch notice a unit that reports nothing.
        const int woken = thr::WaitForAny({&access.GetTerminateEvent(), &progress.GetChangeEvent()}, 1000);
        if (woken == 0) throw glo::Terminate_t(__FILE__, __LINE__);
        if (woken == 1) ShowStep(dialog, progress, work.direction);
        // The phase is read again because the transfer can finish during the wait; the closing
        // texts then follow without another estimate.
        if (progress.GetPhase() != ioa::Phase_t::kDone) ShowPercent(dialog, progress, silence);
    }
    dialog.SetItemText(xfr::kProgressText1, "");
    dialog.SetTitle(app::Text(5711));
    dialog.SetItemText(xfr::kProgressText2, app::Text(work.direction == 0 ? 5712 : 5713));
    dialog.SetItemText(xfr::kProgressText3, work.turnsOff ? app::Text(5796) : std::string());
    dialog.SetPos(100);
    dialog.Finished();
    dialog.HideProgress();
}

std::uint32_t GpsDisplayThreadProc(dio::ThreadParams_t* params)
{
    // The thread holds its own share of the work, so the progress stays valid even if the
    // transfer's worker has already let go of it.
    const std::shared_ptr<DisplayWork_t> work = params->GetUserDataAs<DisplayWork_t>();
    return xfr::RunTransferWorker(
        params, [&](dio::UIAccessPoint_t& access) { RunDisplay(*work, access); }, "GpsProgressThread");
}

std::uint32_t GpsThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<GpsWork_t> work = params->GetUserDataAs<GpsWork_t>();
    return xfr::RunTransferWorker(
        params, [&](dio::UIAccessPoint_t& access) { GpsXferDialog_t::RunWork(*work, access); }, "GpsXferThread");
}

} // namespace

// A direction other than 0 counts as receiving: kRoutes gives 5720 for direction 0 and 5721 for 1.
// The start, build and waiting phases have one text for both directions, and kDone falls to the
// default because RunDisplay writes the closing texts itself.
std::uint32_t GpsStepText(ioa::Phase_t phase, int direction)
{
    const bool send = direction == 0;
    switch (phase) {
    case ioa::Phase_t::kStart: return 5714;
    case ioa::Phase_t::kImageBuild: return 5717;
    case ioa::Phase_t::kIndexBuild: return 5716;
    case ioa::Phase_t::kWaitingForUnit: return 5715;
    case ioa::Phase_t::kCategories: return send ? 5778 : 5779;
    case ioa::Phase_t::kProximityWaypoints: return send ? 5726 : 5727;
    case ioa::Phase_t::kWaypoints: return send ? 5724 : 5725;
    case ioa::Phase_t::kRoutes: return send ? 5720 : 5721;
    case ioa::Phase_t::kTracks: return send ? 5722 : 5723;
    case ioa::Phase_t::kMapStep: return send ? 5718 : 5719;
    default: return 0;
    }
}

// Derives the offer from the protocol numbers the unit reports together with their data types.
// Sending and receiving of a kind are added as a pair from the same test, so a unit has both or
// neither.
OperationSet_t GpsOperations(const ioa::Protocols_t& protocols, const ioa::ProductData_t& product)
{
    static const std::set<std::uint16_t> waypoint{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 150, 151, 152, 154, 155, 400, 403};
    // The data type numbers accepted for the parts of a route or track. The order of these sets in
    // the calls below matters, as in header, waypoint, link for A201.
    static const std::set<std::uint16_t> header{200, 201, 202}, link{210}, point{300, 301, 302}, trackHeader{310, 311, 312};
    const auto a = [&](std::uint16_t number, const std::vector<std::set<std::uint16_t>>& types = {}) {
        return protocols.Supports({'A', number}, types);
    };
    OperationSet_t operations;
    const auto add = [&](std::initializer_list<Operation_t> list) { operations.insert(list); };
    if (a(900)) add({kSendMaps, kReceiveMapList});
    if (a(100, {waypoint}) || a(400, {waypoint})) add({kSendWaypoints, kReceiveWaypoints});
    // Either variant is enough. A200 is accepted without link records, A201 needs them; in the
    // same way A300 tracks come without a header while A301 and A302 need one.
    if (a(200, {header, waypoint}) || a(201, {header, waypoint, link})) add({kSendRoutes, kReceiveRoutes});
    if (a(300, {point}) || a(301, {trackHeader, point}) || a(302, {trackHeader, point})) add({kSendTracks, kReceiveTracks});
    if (a(600)) add({kGetDateTime});
    if (a(601)) add({kSetUnitName});
    // Screen capture depends on the product id alone, as no protocol number is asked for it.
    if (bio::ScreenModels().count(product.productId)) add({kCaptureScreen});
    return operations;
}

// --- The transfer dialog

GpsXferDialog_t::GpsXferDialog_t(std::shared_ptr<GpsWork_t> work)
    : xfr::ProgressDlg_t(nullptr, 0, false, kTransferTemplate),
      work_(std::move(work))
{
}

// The thread goes first, while the dialog it reports to is still whole.
GpsXferDialog_t::~GpsXferDialog_t() { thread_.reset(); }

bool GpsXferDialog_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    SetTitle(app::Text(work_->params.direction == 0 ? 5781 : 5782, {work_->unitName}));
    SetItemText(xfr::kProgressText3, "");
    SetPos(0);
    try {
        SetTurnOffChecked(Settings().turnOff.Get());
    } catch (const glo::Exception_t&) {
        // an unreadable setting leaves the box as the template has it
    }
    // Must be set before the worker starts: RunWork reads it without a lock to give the display
    // thread its way to the dialog.
    work_->dialog = Id();
    thread_ = xfr::StartWorker(*this, &GpsThreadProc, work_);
    return result;
}

// Null when the control is missing or is no button; both callers then treat the box as absent,
// which reads as not ticked.
static QAbstractButton* TurnOffBox(const pal::gui::Window_t& dialog)
{
    return qobject_cast<QAbstractButton*>(afx::GetDlgItem(dialog, kTurnOffBox).GetWidget());
}

void GpsXferDialog_t::SetTurnOffChecked(bool checked)
{
    if (QAbstractButton* box = TurnOffBox(*this)) box->setChecked(checked);
}

bool GpsXferDialog_t::TurnOffChecked() const
{
    const QAbstractButton* box = TurnOffBox(*this);
    return box && box->isChecked();
}

// Switches the unit off at once if the box is already ticked when the work ends. A box ticked
// later is handled in OnCancel, when the finished dialog is closed.
void GpsXferDialog_t::Finished()
{
    xfr::ProgressDlg_t::Finished();
    if (TurnOffChecked() && !turnedOff_) TurnOff();
}

void GpsXferDialog_t::OnCancel()
{
    // The choice is stored, and the unit switched off, just for a finished transfer. Cancelling a
    // running one changes neither the setting nor the unit.
    if (IsDone()) {
        try {
            Settings().turnOff.Set(TurnOffChecked());
        } catch (const glo::Exception_t&) {
            // the box still does its work for this transfer
        }
        if (!turnedOff_ && TurnOffChecked()) TurnOff();
    }
    xfr::ProgressDlg_t::OnCancel();
}

void GpsXferDialog_t::TurnOff()
{
    // Set before the attempt, so that a failed one is not repeated by the other caller of TurnOff.
    turnedOff_ = true;
    try {
        // Nothing else knows this local event, so it cannot break the waits of the link. The link
        // is a new one, separate from the worker's.
        const thr::Event_t terminate(true);
        const std::unique_ptr<iol::Link_t> link = work_->params.openLink(terminate);
        iov::Channel_t(*link).TurnOff();
    } catch (const glo::CommunicationsError_t&) {
        // a unit that went away meanwhile is off or cannot be reached: nothing to tell
    }
}

void GpsXferDialog_t::StopWorker() { thread_.reset(); }

// Runs on the worker thread, so it reaches the dialog and the message boxes through proxies. It
// starts the display thread, carries out the transfer and then either ends the dialog itself (not
// done) or lets the display show the closing texts and leaves the dialog open for the user.
void GpsXferDialog_t::RunWork(GpsWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    dio::RemoteReference_t boxRef(dio::kMessageBoxInterface, access);
    xfr::ProxyProgressDlg_t dialog(progressRef);
    xfr::ProxyMessageBox_t box(boxRef);
    GpsUi_t ui;
    ui.tell = [&](const std::string& text) {
        std::fprintf(stderr, "Moravel: %s\n", text.c_str());
        if (!Quiet()) box.Show(text, 0x30, 0);
    };
    ui.askYesNo = [&](const std::string& text) {
        std::fprintf(stderr, "Moravel: %s\n", text.c_str());
        // Result 6 is the one taken as yes. In quiet mode the box is never opened, so the answer
        // is no without anyone being asked.
        return !Quiet() && box.Show(text, 0x134, 0) == 6;
    };
    ui.setTitle = [&](const std::string& text) { dialog.SetTitle(text); };
    ui.setNote = [&](const std::string& text) { dialog.SetItemText(xfr::kProgressText3, text); };
    // Shared with the display thread and not a local object, since that thread may still read the
    // progress after this function has returned.
    auto display = std::make_shared<DisplayWork_t>();
    display->progress = std::make_shared<ioa::Progress_t>(0, ioa::Phase_t::kStart);
    display->direction = work.params.direction;
    display->turnsOff = work.params.turnOffWhenDone;
    auto displayThread = std::make_unique<dio::Thread_t>(&GpsDisplayThreadProc, tui::MakeChannelPost(work.dialog), display, false);
    RunGpsTransfer(work.params, ui, access.GetTerminateEvent(), *display->progress, work.outcome);
    bool done = false;
    {
        // Only read under the lock: the dialog's thread takes it once the dialog has ended, and
        // that can be while this thread still asks the dialog for something.
        std::lock_guard<std::mutex> hold(work.outcome.mutex);
        done = work.outcome.done;
    }
    if (!done) {
        // The display is stopped before the dialog is told to end, so it shows no closing texts
        // for a transfer that did not finish.
        displayThread.reset();  // stops it quietly
        return dialog.End();
    }
    // Finished: the display shows the closing texts and ends; a cancel meanwhile stops it.
    while (!displayThread->HasEnded() && !access.IsTerminated()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// --- Pictures out of the unit

namespace {

// The bar at the per cent of the bytes received, rounded to the nearest.
class PictureProgress_t : public thr::Progress_t {
public:
    explicit PictureProgress_t(xfr::ProxyProgressDlg_t& dialog) : dialog_(dialog) {}

protected:
    void OnChange() override
    {
        const std::uint32_t total = GetTotal();
        // Works in half per cents and rounds up: 2 of 3 gives 400 / 3 = 133, then (133 + 1) / 2 =
        // 67. The product is 64 bits wide, so large counts do not overflow.
        const auto percent = static_cast<std::int32_t>(total ? (std::uint64_t(GetDone()) * 200 / total + 1) / 2 : 0);
        // Calls that do not move the whole per cent end here, which spares a call to the dialog
        // for every small step of the count.
        if (percent == shown_) return;
        shown_ = percent;
        dialog_.SetPos(percent);
    }

private:
    xfr::ProxyProgressDlg_t& dialog_;
    // No per cent has this value, so the first report gets through even when it is 0.
    std::int32_t shown_ = -1;
};

std::uint32_t PictureThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<PictureWork_t> work = params->GetUserDataAs<PictureWork_t>();
    return xfr::RunTransferWorker(
        params, [&](dio::UIAccessPoint_t& access) { GpsPictureDialog_t::RunWork(*work, access); }, "GpsPictureThread");
}

// The serial link of a picture once its speed was changed: set back to 9600 when it goes.
struct LineSpeed_t {
    LineSpeed_t() = default;
    LineSpeed_t(const LineSpeed_t&) = delete;
    LineSpeed_t& operator=(const LineSpeed_t&) = delete;
    ~LineSpeed_t()
    {
        // The pointer is never cleared, so this also runs after SwitchBackTo9600 has already set
        // the port back. The link must therefore outlive this object.
        if (changed) ForceBackTo9600(*changed);
    }
    ios::SerialLink_t* changed = nullptr;
};

// Asks the unit back to 9600 bits per second and leaves the port there; false when the unit did
// not take it.
bool SwitchBackTo9600(ios::SerialLink_t& link)
{
    bool taken = false;
    try {
        link.ChangeBaudRate(9600);
        // The rate is checked as well, so a change that returns without an error but leaves
        // another rate still counts as not taken.
        taken = link.GetRate() == 9600;
    } catch (const glo::CommunicationsError_t&) {
    } catch (const glo::Terminate_t&) {
        // the dialog is closing: only the port is set back
    }
    // Reached after success, after a communications error and after a terminate, so the port does
    // not depend on the unit's answer.
    ForceBackTo9600(link);
    return taken;
}

// The message of a failure of the link or the unit; 0 for one that is told elsewhere.
std::uint32_t PictureFailureText(const PictureWork_t& work)
{
    // Throws the exception being handled once more to sort it by type. It may be called only
    // inside a catch handler; without a current exception this ends the program. The handlers are
    // tried from top to bottom, so the general CommunicationsError_t has to stay last.
    try {
        throw;
    } catch (const glo::Timeout_t&) {
        return work.usb ? 8603 : 8604;
    } catch (const iol::Abort_t& e) {
        // Other codes give 0: no box is shown, but the dialog still ends.
        return e.GetCode() == 1 ? 8606 : e.GetCode() == 2 ? 8607 : 0;
    } catch (const spo::Exception_t&) {
        return 8604;  // the port went away or refuses: the unit cannot be reached
    } catch (const iou::Exception_t&) {
        return 8603;
    } catch (const glo::CommunicationsError_t&) {
        return 8608;  // what came is no picture
    }
}

} // namespace

GpsPictureDialog_t::GpsPictureDialog_t(std::shared_ptr<PictureWork_t> work, std::string title)
    : xfr::ProgressDlg_t(nullptr, 0, false), work_(std::move(work)), title_(std::move(title))
{
}

GpsPictureDialog_t::~GpsPictureDialog_t() { thread_.reset(); }

bool GpsPictureDialog_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    // Over the window the user works in (the unit dialog), and so are the boxes it owns, not at a
    // corner of the screen.
    QWidget* self = GetWidget() ? GetWidget()->window() : nullptr;
    // The active modal widget may be this very dialog; the active window is tried then, and if
    // that is missing or also this dialog, the position stays as it is.
    QWidget* over = QApplication::activeModalWidget();
    if (!over || over == self) over = QApplication::activeWindow();
    // Puts centre over centre: with the other window's centre at (800, 500) and a dialog of 400 by
    // 200, whose own centre is (199, 99), the corner goes to (601, 401).
    if (self && over && over != self) self->move(over->frameGeometry().center() - self->rect().center());
    SetTitle(title_);
    SetItemText(xfr::kProgressText1, app::Text(5714));
    SetPos(0);
    thread_ = xfr::StartWorker(*this, &PictureThreadProc, work_);
    return result;
}

// Opens the link, receives the picture, publishes it and only then asks the unit back to 9600.
// Failures are told here and end the dialog; the caller learns of them through work.done staying
// false.
void GpsPictureDialog_t::RunWork(PictureWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    dio::RemoteReference_t boxRef(dio::kMessageBoxInterface, access);
    xfr::ProxyProgressDlg_t dialog(progressRef);
    xfr::ProxyMessageBox_t box(boxRef);
    PictureProgress_t progress(dialog);
    const auto tell = [&](std::uint32_t text, std::uint32_t style) {
        std::fprintf(stderr, "Moravel: %s\n", app::Text(text).c_str());
        if (!Quiet()) box.Show(app::Text(text), style, 0);
    };
    bio::Bitmap_t bitmap;
    // Declared before speed on purpose: locals are destroyed in reverse order, so the link still
    // exists when speed's destructor sets the port back through its pointer.
    std::unique_ptr<iol::Link_t> link;
    LineSpeed_t speed;  // the port goes back to 9600 before the link closes, whatever happens
    try {
        link = work.openLink(access.GetTerminateEvent());
        // Null for a unit without a line speed or a link that is not serial; ready then leaves the
        // speed alone.
        auto* serial = work.serialSpeed ? dynamic_cast<ios::SerialLink_t*>(link.get()) : nullptr;
        const auto ready = [&] {
            if (serial) {
                // Noted before the change is tried, so that a change failing halfway still has the
                // port set back.
                speed.changed = serial;
                serial->ChangeBaudRate(static_cast<std::uint32_t>(*work.serialSpeed));
            }
            // Comes after the speed change, so Cancel still works if that takes long or fails.
            if (work.screenShot) dialog.DisableCancel();
            dialog.SetItemText(xfr::kProgressText3, app::Text(8601));
        };
        // Kept in a local until complete; a broken transfer leaves nothing in the shared work.
        bitmap = work.receive(*link, progress, ready);
    } catch (const glo::Terminate_t&) {
        throw;  // the dialog is closing already
    } catch (const glo::CommunicationsError_t&) {
        const std::uint32_t text = PictureFailureText(work);
        // A unit that still answers is asked back to 9600 too; one that does not is left to
        // fall back by itself.
        if (speed.changed && text != 8603 && text != 8604) SwitchBackTo9600(*speed.changed);
        // A text of 0 is told nowhere.
        if (text) tell(text, text == 8603 || text == 8604 ? 0 : 0x30);
        return dialog.End();
    } catch (const bio::NoScreenModel_t&) {
        tell(8600, 0);
        return dialog.End();
    }
    {
        // Picture and flag change together under the lock, and before the speed is switched back,
        // so trouble on the way to 9600 cannot cost the user a complete picture.
        std::lock_guard<std::mutex> hold(work.mutex);
        work.bitmap = std::move(bitmap);
        work.done = true;
    }
    // The picture is the user's now: a unit that stays at the high speed is told, not a failure.
    if (speed.changed && !SwitchBackTo9600(*speed.changed) && !access.IsTerminated()) tell(8602, 0);
    // A dialog that is closing already is not asked to finish or end again.
    if (access.IsTerminated()) return;
    dialog.Finished();
    dialog.End();
}

// The work is good for one call, since the bitmap is moved out of it.
bio::Bitmap_t ReceivePicture(std::shared_ptr<PictureWork_t> work, const std::string& title)
{
    {
        // The inner block destroys the dialog, and with it its thread object, before the result is
        // looked at.
        GpsPictureDialog_t dialog(work, title);
        dialog.DoModal();
    }
    std::lock_guard<std::mutex> hold(work->mutex);
    // The flag decides, not how the dialog was closed: a cancel that comes after the picture was
    // stored still returns it.
    if (!work->done) throw IncompleteTransfer_t(__FILE__, __LINE__);
    return std::move(work->bitmap);
}

// --- The speed window

SpeedWindow_t::SpeedWindow_t() : pal::gui::Dialog_t(kSpeedTemplate, Template(kSpeedTemplate)) {}

static QComboBox* SpeedCombo(const pal::gui::Window_t& window)
{
    auto* combo = qobject_cast<QComboBox*>(afx::GetDlgItem(window, kSpeedCombo).GetWidget());
    glo::Assert(combo != nullptr, __FILE__, __LINE__);
    return combo;
}

bool SpeedWindow_t::OnInitDialog()
{
    QComboBox* combo = SpeedCombo(*this);
    combo->clear();
    for (const char* speed : kSpeeds) combo->addItem(speed);
    std::string stored;
    try {
        stored = Settings().serialBaudRate.Get();
    } catch (const glo::Exception_t&) {
    }
    // A stored speed missing from the list, such as 14400, gives -1 and so selects entry 0, which
    // is 115200. A setting that could not be read ends the same way.
    const int index = combo->findText(QString::fromStdString(stored));
    combo->setCurrentIndex(index >= 0 ? index : 0);
    return pal::gui::Dialog_t::OnInitDialog();
}

// If the combo is not editable, Qt ignores a text that is not in its list and the choice stays as
// it was.
void SpeedWindow_t::Choose(const std::string& text) { SpeedCombo(*this)->setCurrentText(QString::fromStdString(text)); }

std::int32_t SpeedWindow_t::TakeBaudRate()
{
    const QComboBox* combo = SpeedCombo(*this);
    // Returns before the setting is written, so the stored speed survives when nothing is chosen.
    if (combo->currentIndex() < 0) return 115200;
    const std::string text = combo->currentText().toStdString();
    char* end = nullptr;
    const long speed = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number from 1 to 921600: 57600 passes, while an empty text, 57600x
    // or 0 fails the assertion.
    glo::Assert(end != text.c_str() && *end == 0 && speed > 0 && speed <= 921600, "VDX_SerialGps", 118);
    try {
        Settings().serialBaudRate.Set(text);
    } catch (const glo::Exception_t&) {
        // the speed holds for this transfer all the same
    }
    return static_cast<std::int32_t>(speed);
}

// --- The targets

Gps_t::Gps_t(std::string name, const ioa::Protocols_t& protocols, const ioa::ProductData_t& product, bool serial)
    : name_(std::move(name)), operations_(GpsOperations(protocols, product))
{
    // GpsOperations adds this operation from A601 alone without knowing the kind of line, so it is
    // taken out afterwards.
    if (serial) operations_.erase(kSetUnitName);
}

// Fills one work object, runs the modal dialog over it and throws IncompleteTransfer_t unless the
// outcome is marked done.
void Gps_t::RunTransfer(int direction, const ItemSet_t& items, udb::Database_t& database)
{
    // Declared first, so it is destroyed last and the image file's name stays reserved until the
    // dialog has gone.
    const win::SmartTempFile_t image(win::GetTempFolder(), "tmp");
    auto work = std::make_shared<GpsWork_t>();
    GpsXferParams_t& p = work->params;
    p.items = items;
    p.database = &database;
    p.direction = direction;
    p.imagePath = image.GetName();
    // Worked out here, before the worker starts, and just for a send that includes maps.
    if (direction == 0 && items.count(kItemMaps)) p.maps = MapsToSend(database, items);
    p.openLink = [this](const thr::Event_t& terminate) { return OpenLink(terminate); };
    p.freeSpace = &vdx::FreeSpace;
    // The derived class adds its path or its port and speed. For a serial unit this reads the
    // speed window and stores the choice, so it belongs here and not on the worker thread.
    Describe(p);
    work->unitName = name_;
    // Kept before the dialog runs, so LastResultText can also explain a failed transfer. After the
    // return just the outcome may be used: the database pointer in the parameters may no longer be
    // valid.
    last_ = work;
    GpsXferDialog_t dialog(work);
    dialog.DoModal();
    std::lock_guard<std::mutex> hold(work->outcome.mutex);
    if (!work->outcome.done) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

void Gps_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    // A send only reads the database.
    RunTransfer(0, items, const_cast<udb::Database_t&>(database));
}

const udb::Database_t& Gps_t::Receive(const ItemSet_t& items)
{
    // Replaces the database of the previous Receive, so a reference returned by that call is no
    // longer valid. If the transfer throws, the new one stays here, possibly partly filled, but is
    // not handed out.
    received_ = std::make_unique<udb::Database_t>("", 3);
    RunTransfer(1, items, *received_);
    received_->EndTransaction();
    return *received_;
}

// Runs on the caller's thread without a dialog, and nothing sets the local event, so the caller
// waits until the unit answers or the link gives up. The link is declared before the channel that
// uses it and so outlives it.
glo::Time_t Gps_t::GetDateTime()
{
    const thr::Event_t terminate(true);
    const std::unique_ptr<iol::Link_t> link = OpenLink(terminate);
    ioa::Channel_t channel(*link);
    return channel.GetDateTime().ToTime();
}

void Gps_t::SetUnitName(const std::string& name)
{
    const thr::Event_t terminate(true);
    const std::unique_ptr<iol::Link_t> link = OpenLink(terminate);
    ioa::Channel_t channel(*link);
    channel.SendUnitName(name);
}

bio::Bitmap_t Gps_t::CaptureScreen()
{
    auto work = std::make_shared<PictureWork_t>();
    work->openLink = [this](const thr::Event_t& terminate) { return OpenLink(terminate); };
    work->receive = [](iol::Link_t& link, thr::Progress_t& progress, const std::function<void()>& ready) {
        ioa::Channel_t channel(link);
        // Called once the channel stands and before the capture, because it changes the line speed
        // and turns Cancel off.
        ready();
        return bio::CaptureScreen(channel, progress);
    };
    // Used just to ask the derived class for the line speed; the rest of the structure is dropped.
    // On a serial unit this stores the window's choice as the setting too.
    GpsXferParams_t line;
    Describe(line);
    work->serialSpeed = line.serialSpeed;
    // Picks the message for a unit that does not answer: 8603 on USB, 8604 on a serial port.
    work->usb = dynamic_cast<const UsbGps_t*>(this) != nullptr;
    work->screenShot = true;
    return ReceivePicture(work, app::Text(20400, {name_}));
}

// An unfinished transfer gives the message it left behind. A finished one is described by its
// maps, with a second sentence if records went along, else by its records, and by 20211 when both
// counts are 0.
std::string Gps_t::LastResultText() const
{
    if (!last_) return {};
    std::lock_guard<std::mutex> hold(last_->outcome.mutex);
    const GpsOutcome_t& outcome = last_->outcome;
    if (!outcome.done) return outcome.message;
    app::UserDataCounts_t data;
    data.waypoints = outcome.waypointsSent;
    data.routes = outcome.routesSent;
    data.tracks = outcome.tracksSent;
    const std::size_t records = data.waypoints + data.routes + data.tracks;
    if (outcome.maps) {
        std::string text = app::CountText(20508, 20210, outcome.maps, {win::FormatByteCount(outcome.imageBytes), name_});
        if (records) text += " " + app::Text(20195, {app::DescribeCounts(data)});
        return text;
    }
    if (records) return app::Text(app::CountTextId(records, 20212, 20213), {app::DescribeCounts(data), name_});
    return app::Text(20211, {name_});
}

UsbGps_t::UsbGps_t(std::string name, std::string path, const ioa::Protocols_t& protocols, const ioa::ProductData_t& product)
    : Gps_t(std::move(name), protocols, product, false), path_(std::move(path))
{
}

std::vector<bio::ImageEntry_t> UsbGps_t::GetImageList()
{
    const thr::Event_t terminate(true);
    const std::unique_ptr<iol::Link_t> link = OpenLink(terminate);
    bio::Channel_t channel(*link);
    return channel.GetImageList();
}

bio::Bitmap_t UsbGps_t::ReceiveImage(const bio::ImageEntry_t& image)
{
    auto work = std::make_shared<PictureWork_t>();
    work->openLink = [this](const thr::Event_t& terminate) { return OpenLink(terminate); };
    // Copied out so that the function kept in the work does not refer to the caller's image.
    const std::uint16_t id = image.id;
    work->receive = [id](iol::Link_t& link, thr::Progress_t& progress, const std::function<void()>& ready) {
        bio::Channel_t channel(link);
        ready();
        return channel.ReceiveImage(id, progress);
    };
    // The work keeps its defaults here: no speed change, USB wording, and Cancel available to the
    // end.
    return ReceivePicture(work, app::Text(20401, {image.name}));
}

std::unique_ptr<iol::Link_t> UsbGps_t::OpenLink(const thr::Event_t& terminate) const
{
    return std::make_unique<iou::UsbLink_t>(terminate, iou::GetProvider().Open(path_));
}

SerialGps_t::SerialGps_t(std::string name, const ioa::Protocols_t& protocols, const ioa::ProductData_t& product, std::string port)
    : Gps_t(std::move(name), protocols, product, true), port_(std::move(port))
{
}

SerialGps_t::~SerialGps_t() { speed_.reset(); }

// With neither maps nor screen capture there is no speed to choose, and CreateSettingsWindow must
// not be called.
bool SerialGps_t::HasSettings(const OperationSet_t& operations) const
{
    return operations.count(kSendMaps) != 0 || operations.count(kCaptureScreen) != 0;
}

bool SerialGps_t::HasSettingsFor(Operation_t operation) const { return operation == kSendMaps || operation == kCaptureScreen; }

// The window is made once and kept, so a later call returns the same one and ignores its parent
// argument. This object owns it; the caller must not delete it.
pal::gui::Dialog_t* SerialGps_t::CreateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent)
{
    glo::Assert(HasSettings(operations), "VDX_SerialGps", 33);
    if (!speed_) {
        auto window = std::make_unique<SpeedWindow_t>();
        glo::Assert(window->CreateModeless(&parent), __FILE__, __LINE__);
        // Stored after the window was created, so a failed creation does not leave a half-made
        // window behind.
        speed_ = std::move(window);
    }
    return speed_.get();
}

// Without a window the answer is 115200, even if another speed is stored in the settings.
std::int32_t SerialGps_t::GetBaudRate() { return speed_ ? speed_->TakeBaudRate() : 115200; }

std::unique_ptr<iol::Link_t> SerialGps_t::OpenLink(const thr::Event_t& terminate) const
{
    // The chosen speed is not applied here; for a picture, ready raises it once the unit is
    // identified.
    return std::make_unique<ios::SerialLink_t>(terminate, port_, 9600);
}

void SerialGps_t::Describe(GpsXferParams_t& params)
{
    params.serialPort = port_;
    params.serialSpeed = GetBaudRate();
}

} // namespace vdx
