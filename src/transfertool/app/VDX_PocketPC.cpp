/*
 * Presents a Pocket PC as a transfer device: it offers the settings window for the storage
 * location, runs each transfer behind a modal dialog and words the result. Send and Receive both
 * go through RunTransfer, which fills a request, opens the dialog and throws if the outcome is not
 * done. The dialog starts a worker that calls RunPpcTransfer and reports back through a dialog
 * proxy. Request and outcome are shared between the two threads, and the outcome's results are
 * read under its mutex.
 */
#include "VDX_PocketPC.h"

#include "APP_RemovableMedia.h"
#include "APP_Text.h"
#include "APP_UserData.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_Environment.h"
#include "win/WIN_SmartTempFile.h"



namespace vdx {

namespace {

// Handed to the thread as its user data; the shared pointers keep request and outcome alive for as
// long as the worker holds them, whatever becomes of the dialog.
struct Work_t {
    std::shared_ptr<PpcRequest_t> request;
    std::shared_ptr<PpcOutcome_t> outcome;
};

// The progress that shows its phase and its whole per cent in the dialog as they change.
class ShownProgress_t : public ioa::Progress_t {
public:
    ShownProgress_t(xfr::ProxyProgressDlg_t& dialog, int direction) : ioa::Progress_t(0, ioa::Phase_t::kStart), dialog_(dialog), direction_(direction) {}

protected:
    void OnChange() override
    {
        const ioa::Phase_t phase = GetPhase();
        // Widened before multiplying, as 50,000,000 times 100 would not fit 32 bits; a total of 0
        // shows as 0 per cent. Small steps that leave the whole per cent unchanged cause no call
        // to the dialog.
        const auto percent = static_cast<std::int32_t>(GetTotal() ? std::uint64_t(GetDone()) * 100 / GetTotal() : 0);
        if (phase != shownPhase_) {
            shownPhase_ = phase;
            const std::uint32_t text = PhaseText(phase);
            if (text) dialog_.SetItemText(xfr::kProgressText1, app::Text(text));
        }
        if (percent != shownPercent_) {
            shownPercent_ = percent;
            dialog_.SetPos(percent);
        }
    }

private:
    std::uint32_t PhaseText(ioa::Phase_t phase) const
    {
        // Direction 0 is a send and takes the first text of each pair. A result of 0 means the
        // phase has no text, and the line shown before stays.
        switch (phase) {
        case ioa::Phase_t::kIndexBuild: return 20141;
        case ioa::Phase_t::kImageBuild: return 20142;
        case ioa::Phase_t::kCategories:
        case ioa::Phase_t::kWaypoints: return direction_ == 0 ? 20153 : 20154;
        case ioa::Phase_t::kTracks: return direction_ == 0 ? 20155 : 20156;
        case ioa::Phase_t::kMapStep: return direction_ == 0 ? 20157 : 20158;
        default: return 0;
        }
    }

    xfr::ProxyProgressDlg_t& dialog_;
    int direction_;
    ioa::Phase_t shownPhase_ = ioa::Phase_t::kStart;
    // No real percentage is -1, so the first change sets the bar even at 0.
    std::int32_t shownPercent_ = -1;
};

std::uint32_t PpcThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<Work_t> work = params->GetUserDataAs<Work_t>();
    return xfr::RunTransferWorker(
        params,
        [&](dio::UIAccessPoint_t& access) {
            dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
            xfr::ProxyProgressDlg_t dialog(progressRef);
            ShownProgress_t progress(dialog, work->request->direction);
            RunPpcTransfer(*work->request, progress, *work->outcome, [&] { return access.IsTerminated(); }, &vdx::FreeSpace);
            bool done = false;
            {
                // The lock covers only the copy of the flag, so it is not held during the dialog
                // calls that follow.
                std::lock_guard<std::mutex> hold(work->outcome->mutex);
                done = work->outcome->done;
            }
            // A cancelled or failed run closes the dialog at once; its message stays in the
            // outcome for LastResultText.
            if (!done) return dialog.End();
            dialog.SetItemText(xfr::kProgressText1, app::Text(20159));
            dialog.SetItemText(xfr::kProgressText2, "");
            dialog.SetItemText(xfr::kProgressText3, "");
            dialog.SetPos(100);
            dialog.Finished();
            dialog.HideProgress();
        },
        "PpcThread");
}

} // namespace

PpcXferDialog_t::PpcXferDialog_t(std::shared_ptr<PpcRequest_t> request, std::shared_ptr<PpcOutcome_t> outcome)
    : xfr::ProgressDlg_t(nullptr, 0, false),
      request_(std::move(request)),
      outcome_(std::move(outcome))
{
}

// The thread object goes first, while the base dialog it was started on still exists.
PpcXferDialog_t::~PpcXferDialog_t() { thread_.reset(); }

bool PpcXferDialog_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    SetTitle(app::Text(request_->direction == 0 ? 5731 : 5732));
    SetItemText(xfr::kProgressText1, "");
    SetPos(0);
    auto work = std::make_shared<Work_t>(Work_t{request_, outcome_});
    // Started last: a worker already running could have its first text and position overwritten by
    // the blank line and the 0 set above.
    thread_ = xfr::StartWorker(*this, &PpcThreadProc, work);
    return result;
}

void PpcXferDialog_t::StopWorker() { thread_.reset(); }

PocketPC_t::PocketPC_t(std::string name) : name_(std::move(name)) {}

PocketPC_t::~PocketPC_t()
{
    settings_.reset();
    received_.reset();
}

const OperationSet_t& PocketPC_t::Operations() const
{
    // Static because the caller gets a reference, which must outlive the call.
    static const OperationSet_t operations{kSendMaps, kSendWaypoints, kSendTracks, kReceiveMapList, kReceiveWaypoints, kReceiveTracks};
    return operations;
}

bool PocketPC_t::HasSettings(const OperationSet_t& operations) const
{
    return operations.count(kSendMaps) != 0 || operations.count(kReceiveMapList) != 0;
}

bool PocketPC_t::HasSettingsFor(Operation_t operation) const { return operation == kSendMaps || operation == kReceiveMapList; }

pal::gui::Dialog_t* PocketPC_t::CreateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent)
{
    glo::Assert(HasSettings(operations), __FILE__, __LINE__);
    // The window is made once and handed out again on later calls. It is stored only after
    // CreateModeless has succeeded, so a failure leaves settings_ null; the caller gets a plain
    // pointer and settings_ remains the owner.
    if (!settings_) {
        auto settings = std::make_unique<ppc::SettingsDialog_t>(operations.count(kSendMaps) != 0, Settings().ppcLocation.Get());
        glo::Assert(settings->CreateModeless(&parent), __FILE__, __LINE__);
        settings_ = std::move(settings);
    }
    return settings_.get();
}

void PocketPC_t::UpdateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t&)
{
    // The locations are also what a receive of the map list reads from.
    const bool maps = operations.count(kSendMaps) != 0 || operations.count(kReceiveMapList) != 0;
    // The flag starts false, so a first call without map operations returns here and needs no
    // window.
    if (maps == listActive_) return;
    glo::Assert(settings_ != nullptr, __FILE__, __LINE__);
    settings_->Enable(maps);  // the first time, the handheld is asked for its locations
    listActive_ = maps;
}

void PocketPC_t::RunTransfer(int direction, const ItemSet_t& items, udb::Database_t& database, const MapChoice_t& maps)
{
    // Declared ahead of the dialog so that the temporary file lasts until DoModal has returned.
    const win::SmartTempFile_t image(win::GetTempFolder(), "tmp");
    auto request = std::make_shared<PpcRequest_t>();
    request->database = &database;
    // The request carries the item kinds as plain numbers, the codes that the transfer tests for.
    for (TransferItem_t item : items) request->kinds.insert(static_cast<std::uint32_t>(item));
    request->direction = direction;
    request->imagePath = image.GetName();
    request->maps = maps;
    lastLocation_.clear();
    if (settings_ && request->kinds.count(kItemMaps)) {
        request->location = settings_->GetChosenLocation();
        if (!request->location) {
            app::Tell(app::Text(8409, {name_}));
            throw IncompleteTransfer_t(__FILE__, __LINE__);
        }
        lastLocation_ = ppc::ToUtf8(request->location->name);
        // Stored before the transfer runs, so the choice is remembered even if the transfer then
        // fails.
        Settings().ppcLocation.Set(lastLocation_);
    }
    // A new record for each run keeps counts and messages of an earlier transfer out of this one.
    outcome_ = std::make_shared<PpcOutcome_t>();
    PpcXferDialog_t dialog(request, outcome_);
    dialog.DoModal();
    std::lock_guard<std::mutex> hold(outcome_->mutex);
    // The exception carries no reason; that stays in outcome_, which is kept for LastResultText.
    if (!outcome_->done) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

void PocketPC_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    MapChoice_t maps;
    if (items.count(kItemMaps)) maps = MapsToSend(database, items);
    // The transfer only reads the database it sends.
    RunTransfer(0, items, const_cast<udb::Database_t&>(database), maps);
}

const udb::Database_t& PocketPC_t::Receive(const ItemSet_t& items)
{
    // Replaces the previous result, so a reference returned by an earlier Receive is no longer
    // valid.
    received_ = std::make_unique<udb::Database_t>("", 3);
    RunTransfer(1, items, *received_, {});
    received_->EndTransaction();
    return *received_;
}

std::string PocketPC_t::LastResultText() const
{
    if (!outcome_) return {};
    std::lock_guard<std::mutex> hold(outcome_->mutex);
    // Empty after a cancel, otherwise the reason for the failure.
    if (!outcome_->done) return outcome_->message;
    // The counts choose the sentences: 3 maps and 2 refused records give the map text with size
    // and location, then the refusal text; without maps the shorter text 20152 opens the result.
    std::string text = outcome_->maps ? app::CountText(20506, 20150, outcome_->maps,
                                                              {win::FormatByteCount(outcome_->imageBytes), name_, lastLocation_})
                                      : app::Text(20152, {name_});
    if (outcome_->waypointsSent || outcome_->tracksSent) {
        app::UserDataCounts_t sent;
        sent.waypoints = outcome_->waypointsSent;
        sent.tracks = outcome_->tracksSent;
        text += " " + app::Text(20195, {app::DescribeCounts(sent)});
    }
    if (outcome_->refused) text += " " + app::Text(20151, {std::to_string(outcome_->refused)});
    return text;
}

} // namespace vdx
