// APP_AutoRouteDlg.cpp - the route calculation's progress dialog and worker.

#include "APP_AutoRouteDlg.h"

#include "app/link/APP_PvtServer.h"
#include "app/nav/APP_MmpServer.h"
#include "app/shell/APP_Text.h"
#include "dsk/DSK_Exceptions.h"
#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_Dialog.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_WorkerLadder.h"

namespace app {

namespace {

constexpr std::uint32_t kAutoRouteTitle = 8930;
constexpr std::uint32_t kAutoRouteLegText = 8931;

std::uint32_t AutoRouteThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<AutoRouteWork_t> work = params->GetUserDataAs<AutoRouteWork_t>();
    return tui::RunProgressWorker(
        params, [&](dio::UIAccessPoint_t& access) { AutoRouteDlg_t::RunWork(*work, access); }, "AutoRouteThread");
}

// The bar, sent only when it moves (a report reaches the dialog through a call that waits for
// the user-interface thread, and the engine reports at every step).
class AutoRouteBar_t {
public:
    explicit AutoRouteBar_t(tui::ProgressDlgIntf_t& progress) : progress_(progress) {}
    void Set(std::int32_t position)
    {
        if (position == last_) return;
        last_ = position;
        progress_.SetPos(position);
    }

private:
    tui::ProgressDlgIntf_t& progress_;
    std::int32_t last_ = -1;
};

} // namespace

std::uint32_t CurrentStartSpeed()
{
    const auto& fix = PvtServer_t::Instance().GetLastFix();
    if (!fix.IsSet()) return 0;
    const ioa::PvtData_t& pvt = fix.Get();
    return StartSpeedValue(pvt.HasFix(), pvt.eastVelocity, pvt.northVelocity);
}

std::uint32_t CurrentMatchedLink()
{
    // The map-matched position names its road by line and name only; no link id reaches the
    // engine from it.
    const auto& last = MmpServer_t::Instance().GetLastData();
    if (!last.IsSet() || last.Get().IsUnmatched()) return 0;
    return 0;
}

AutoRouteDlg_t::AutoRouteDlg_t(std::shared_ptr<AutoRouteWork_t> work, std::uint32_t progressDelay)
    : tui::ProgressDlg_t(nullptr, progressDelay, tui::kBarDeterminate, tui::kProgressTemplate,
                         std::make_unique<err::FatalDialog_t>()),
      work_(std::move(work))
{
}

AutoRouteDlg_t::~AutoRouteDlg_t() { thread_.reset(); }

bool AutoRouteDlg_t::OnInitDialog()
{
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    SetTitle(Text(kAutoRouteTitle));
    thread_ = std::make_unique<dio::Thread_t>(&AutoRouteThreadProc, tui::MakeChannelPost(Id()), work_, false);
    return result;
}

void AutoRouteDlg_t::StopWorker() { thread_.reset(); }

void AutoRouteDlg_t::RunWork(AutoRouteWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    tui::ProxyProgressDlg_t progress(progressRef);
    AutoRouteBar_t bar(progress);
    const auto legCount = static_cast<std::uint32_t>(work.legs.size());
    std::uint32_t percentBase = 0;
    std::uint32_t legsDone = 0;
    const auto stopped = [&access] { return access.IsTerminated(); };
    try {
        for (std::size_t i = 0; i < work.legs.size(); ++i) {
            if (stopped()) return;
            const LegQuery_t& leg = work.legs[i];
            progress.SetItemText(tui::kProgressText3, Text(kAutoRouteLegText, {leg.fromName, leg.toName}));
            LegOutcome_t outcome;
            outcome.viaIndex = leg.viaIndex;
            if (leg.fromMap.IsSet() && leg.toMap.IsSet()) {
                try {
                    MDB_rte_cfg_type cfg = work.configuration;
                    const glo::Optional_t<std::uint8_t> heading = i == 0 ? work.headingByte : glo::Optional_t<std::uint8_t>();
                    const std::uint32_t base = percentBase;
                    const std::vector<LegNode_t> nodes =
                        work.engine->Calculate(leg, cfg, heading, [&](int stage, int percent) {
                            if (stopped()) return false;
                            if (stage == 7 && percent >= 0)
                                bar.Set(EngineProgressBar(base, static_cast<std::uint32_t>(percent), legCount));
                            return true;
                        });
                    if (legCount != 0) percentBase += kLegShare / legCount;
                    const std::uint32_t convertBase = percentBase;
                    if (nodes.empty()) {
                        CloseLeg(outcome, leg.from, leg.to);
                    } else {
                        const auto geometry = [&work](std::uint32_t mapId, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
                            return work.engine->Geometry(mapId, roadId);
                        };
                        const auto converted = [&](std::size_t k, std::size_t n) {
                            bar.Set(ConversionProgressBar(convertBase, k, n, legCount));
                        };
                        if (!ConvertLegNodes(nodes, leg.from, leg.to, geometry, stopped, converted, outcome)) return;
                    }
                } catch (const dsk::MediaUnavailable_t&) {
                    // The rest of the leg is drawn straight.
                    CloseLeg(outcome, leg.from, leg.to);
                }
            } else {
                CloseLeg(outcome, leg.from, leg.to);
            }
            {
                std::lock_guard<std::mutex> hold(work.mutex);
                work.outcomes.push_back(std::move(outcome));
                work.engineCalls = work.engine ? work.engine->EngineCalls() : 0;
            }
            ++legsDone;
            if (legCount != 0) percentBase = legsDone * 100 / legCount;
            bar.Set(static_cast<std::int32_t>(percentBase));
        }
    } catch (const glo::Exception_t&) {
        // A calculation stopped by Cancel ends with the engine's failure: quietly.
        if (stopped()) throw glo::Terminate_t(__FILE__, __LINE__);
        throw;
    }
    if (stopped()) return;
    progress.SetDone();
    progress.End();
}

bool RunAutoRouteDialog(const std::shared_ptr<AutoRouteWork_t>& work, std::uint32_t progressDelay)
{
    AutoRouteDlg_t dialog(work, progressDelay);
    return dialog.DoModal() == pal::gui::kIdOk;
}

} // namespace app
