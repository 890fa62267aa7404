#include "VDX_PalmXferDialog.h"

#include "APP_Text.h"
#include "vdx/VDX_CardImage.h"
#include "win/WIN_Environment.h"

namespace vdx {

namespace {

std::uint32_t PalmThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<PalmWork_t> work = params->GetUserDataAs<PalmWork_t>();
    return xfr::RunTransferWorker(
        params, [&](dio::UIAccessPoint_t& access) { PalmXferDialog_t::RunWork(*work, access); }, "PalmThread");
}

} // namespace

PalmXferDialog_t::PalmXferDialog_t(std::shared_ptr<PalmWork_t> work)
    : xfr::ProgressDlg_t(nullptr, 0, false),
      work_(std::move(work))
{
}

PalmXferDialog_t::~PalmXferDialog_t() { thread_.reset(); }

bool PalmXferDialog_t::OnInitDialog()
{
    const bool result = xfr::ProgressDlg_t::OnInitDialog();
    SetTitle(app::Text(5731));
    SetItemText(xfr::kProgressText1, app::Text(20140));
    SetItemText(xfr::kProgressText2, work_->user);
    SetPos(0);
    thread_ = xfr::StartWorker(*this, &PalmThreadProc, work_);
    return result;
}

void PalmXferDialog_t::StopWorker() { thread_.reset(); }

void PalmXferDialog_t::RunWork(PalmWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    xfr::ProxyProgressDlg_t progress(progressRef);
    progress.SetTitle(app::Text(5781, {app::Text(5795)}));
    const auto phase = [&](PalmPhase_t p) {
        static const std::uint32_t kTexts[] = {20140, 20141, 20142, 20143};
        if (p < kPalmDone) {
            progress.SetItemText(xfr::kProgressText1, app::Text(kTexts[p]));
            progress.SetPos(static_cast<std::int32_t>(p) * 25);
        }
    };
    RunPalmSend(work, phase, [&] { return access.IsTerminated(); }, &vdx::FreeSpace);
    bool done = false;
    std::size_t maps = 0;
    std::uint64_t bytes = 0;
    {
        std::lock_guard<std::mutex> hold(work.mutex);
        done = work.done;
        maps = work.maps;
        bytes = work.bytes;
    }
    if (!done) {
        progress.End();
        return;
    }
    progress.SetItemText(xfr::kProgressText1, app::CountText(20504, 20144, maps, {win::FormatByteCount(bytes)}));
    progress.SetItemText(xfr::kProgressText2, work.location);
    progress.SetItemText(xfr::kProgressText3, "");
    progress.SetPos(100);
    progress.Finished();
    progress.HideProgress();
}

} // namespace vdx
