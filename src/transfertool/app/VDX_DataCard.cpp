#include "VDX_DataCard.h"

#include "APP_RemovableMedia.h"
#include "APP_Text.h"
#include "thr/THR_Event.h"
#include "transfertool/usb/USB_Exceptions.h"
#include "transfertool/usb/USB_LibUsb.h"
#include "vdx/VDX_CardImage.h"
#include "win/WIN_Environment.h"
#include "win/WIN_SmartTempFile.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vdx {

namespace {

constexpr std::uint32_t kDcpQuestionStyle = 0x134;  // Yes and No, No the default, exclamation
constexpr std::uint32_t kDcpMessageStyle = 0x30;
constexpr std::int32_t kDcpAnswerYes = 6;
constexpr unsigned kProgrammerPaths = 32;

struct DcpWork_t {
    std::shared_ptr<DcpRequest_t> request;
    std::shared_ptr<DcpOutcome_t> outcome;
};

// The phase and its whole per cent in the dialog as they change.
class DcpShownProgress_t : public usb::Progress_t {
public:
    DcpShownProgress_t(xfr::ProxyProgressDlg_t& dialog, int direction)
        : usb::Progress_t(0, usb::Phase_t::kStart), dialog_(dialog), direction_(direction)
    {
    }

protected:
    void OnChange() override
    {
        const usb::Phase_t phase = GetPhase();
        const std::uint32_t total = GetTotal();
        const auto percent = static_cast<std::uint32_t>(total ? (std::uint64_t(GetDone()) * 200 / total + 1) / 2 : 0);
        if (phase != shownPhase_) {
            shownPhase_ = phase;
            if (const std::uint32_t text = PhaseText(phase)) dialog_.SetItemText(xfr::kProgressText1, app::Text(text));
        }
        if (static_cast<std::int32_t>(percent) != shownPercent_) {
            shownPercent_ = static_cast<std::int32_t>(percent);
            dialog_.SetPos(static_cast<std::int32_t>(percent));
            const std::string p = std::to_string(percent);
            dialog_.SetItemText(xfr::kProgressText2, percent == 0 ? app::Text(5728, {p})
                                                                  : app::Text(5729, {p, FormatTimeRemaining(GetElapsedMilliseconds(), percent)}));
        }
    }

private:
    std::uint32_t PhaseText(usb::Phase_t phase) const
    {
        const bool send = direction_ == 0;
        switch (phase) {
        case usb::Phase_t::kStart: return 5714;
        case usb::Phase_t::kImageBuild: return 5717;
        case usb::Phase_t::kIndexBuild: return 5716;
        case usb::Phase_t::kErase: return 5760;
        case usb::Phase_t::kProximityWaypoints: return send ? 5726 : 5727;
        case usb::Phase_t::kWaypoints: return send ? 5724 : 5725;
        case usb::Phase_t::kRoutes: return send ? 5720 : 5721;
        case usb::Phase_t::kTracks: return send ? 5722 : 5723;
        case usb::Phase_t::kWriteImage: return 5748;
        case usb::Phase_t::kVerify: return 5749;
        default: return 0;
        }
    }

    xfr::ProxyProgressDlg_t& dialog_;
    int direction_;
    usb::Phase_t shownPhase_ = usb::Phase_t::kStart;
    std::int32_t shownPercent_ = -1;
};

void RunDcpWorker(DcpWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    xfr::ProxyProgressDlg_t dialog(progressRef);
    dio::RemoteReference_t boxRef(dio::kMessageBoxInterface, access);
    xfr::ProxyMessageBox_t box(boxRef);
    DcpShownProgress_t progress(dialog, work.request->direction);
    DcpUi_t ui;
    ui.text = [](std::uint32_t id, const std::vector<std::string>& args) { return app::Text(id, args); };
    ui.ask = [&](const std::string& text) { return box.Show(text, kDcpQuestionStyle, 0) == kDcpAnswerYes; };
    ui.tell = [&](const std::string& text) { box.Show(text, kDcpMessageStyle, 0); };
    ui.freeSpace = [](const std::string& folder) { return vdx::FreeSpace(folder); };
    RunDcpTransfer(*work.request, progress, *work.outcome, access.GetTerminateEvent(), ui);
    DcpOutcome_t& outcome = *work.outcome;
    bool done = false;
    std::string message;
    {
        std::lock_guard<std::mutex> hold(outcome.mutex);
        done = outcome.done;
        message = outcome.message;
    }
    if (!done) {
        if (!message.empty()) box.Show(message, kDcpMessageStyle, 0);
        return dialog.End();
    }
    dialog.SetItemText(xfr::kProgressText1, app::Text(20221));
    dialog.SetItemText(xfr::kProgressText2, "");
    dialog.SetItemText(xfr::kProgressText3, "");
    dialog.SetPos(100);
    dialog.Finished();
    dialog.HideProgress();
}

std::uint32_t DcpThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<DcpWork_t> work = params->GetUserDataAs<DcpWork_t>();
    return xfr::RunTransferWorker(params, [&](dio::UIAccessPoint_t& access) { RunDcpWorker(*work, access); },
                                  "VDX_DcpXferThread");
}

// What is told after each transfer with a programmer (the demo build saves its card file).
std::function<void()>& AfterTransfer()
{
    static std::function<void()> observer;
    return observer;
}

} // namespace

DcpXferDialog_t::DcpXferDialog_t(std::shared_ptr<DcpRequest_t> request, std::shared_ptr<DcpOutcome_t> outcome)
    : xfr::ProgressDlg_t(nullptr, 0, false),
      request_(std::move(request)),
      outcome_(std::move(outcome))
{
}

DcpXferDialog_t::~DcpXferDialog_t() { StopWorker(); }

bool DcpXferDialog_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    SetTitle(app::Text(request_->direction == 0 ? 20176 : 20177));
    SetItemText(xfr::kProgressText1, "");
    SetPos(0);
    auto work = std::make_shared<DcpWork_t>(DcpWork_t{request_, outcome_});
    thread_ = xfr::StartWorker(*this, &DcpThreadProc, work);
    return result;
}

void DcpXferDialog_t::StopWorker()
{
    if (!thread_) return;
    for (int wait = 0; wait < 100 && !thread_->Stop(30); ++wait) usb::AbortTransfers(request_->devicePath);
    thread_.reset();
}

DataCardProgrammer_t::DataCardProgrammer_t(std::string path, std::string name)
    : path_(std::move(path)), name_(name.empty() ? app::Text(8404) : std::move(name))
{
}

std::string ProgrammerPath(unsigned number) { return "vlmr1200-" + std::to_string(number); }

void SetDataCardTransferObserver(std::function<void()> observer) { AfterTransfer() = std::move(observer); }

const OperationSet_t& DataCardProgrammer_t::Operations() const
{
    static const OperationSet_t operations{kSendMaps,       kSendWaypoints,    kSendRoutes,    kSendTracks,
                                           kReceiveMapList, kReceiveWaypoints, kReceiveRoutes, kReceiveTracks};
    return operations;
}

void DataCardProgrammer_t::RunTransfer(int direction, const ItemSet_t& items, udb::Database_t& database,
                                       const MapChoice_t& maps)
{
    const win::SmartTempFile_t image(win::GetTempFolder(), "doc");
    auto request = std::make_shared<DcpRequest_t>();
    request->devicePath = path_;
    request->database = &database;
    request->direction = direction;
    request->imagePath = image.GetName();
    request->maps = maps;
    for (TransferItem_t item : items) request->kinds.insert(static_cast<int>(item));
    outcome_ = std::make_shared<DcpOutcome_t>();
    {
        DcpXferDialog_t dialog(request, outcome_);
        dialog.DoModal();
    }
    if (AfterTransfer()) AfterTransfer()();
    std::lock_guard<std::mutex> hold(outcome_->mutex);
    if (!outcome_->done) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

void DataCardProgrammer_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    MapChoice_t maps;
    if (items.count(kItemMaps)) maps = MapsToSend(database, items);
    // The transfer only reads the database it sends.
    RunTransfer(0, items, const_cast<udb::Database_t&>(database), maps);
}

const udb::Database_t& DataCardProgrammer_t::Receive(const ItemSet_t& items)
{
    received_ = std::make_unique<udb::Database_t>("", 3);
    RunTransfer(1, items, *received_, {});
    received_->EndTransaction();
    return *received_;
}

std::string DataCardProgrammer_t::LastResultText() const
{
    if (!outcome_) return {};
    std::lock_guard<std::mutex> hold(outcome_->mutex);
    if (!outcome_->done) return outcome_->message;
    if (outcome_->maps == 0) return app::Text(20152, {name_});
    return app::CountText(20507, 20178, outcome_->maps, {win::FormatByteCount(outcome_->imageBytes), name_});
}

std::vector<std::unique_ptr<Device_t>> FindDataCardProgrammers()
{
    // Real programmers are reached through libusb when the user names them; otherwise only a
    // driver installed by the program's host (a test, the demo build) answers.
    static const bool libUsb = [] {
        if (std::getenv("VELMOR_USB_PROGRAMMERS")) usb::UseLibUsbProgrammers();
        return true;
    }();
    (void)libUsb;
    std::vector<std::string> paths;
    const thr::Event_t never;
    for (unsigned number = 0; number < kProgrammerPaths; ++number) {
        const std::string path = ProgrammerPath(number);
        try {
            usb::EzUsbDevice_t probe(never, path);
        } catch (const usb::EzUsbDeviceError_t&) {
            continue;  // no programmer at this path
        }
        paths.push_back(path);
    }
    // More than one: each named with its number, so that the one remembered can be told apart.
    std::vector<std::unique_ptr<Device_t>> found;
    for (std::size_t i = 0; i < paths.size(); ++i)
        found.push_back(std::make_unique<DataCardProgrammer_t>(
            paths[i], paths.size() > 1 ? app::Text(8404) + " " + std::to_string(i + 1) : std::string()));
    return found;
}

} // namespace vdx
