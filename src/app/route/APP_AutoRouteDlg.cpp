// APP_AutoRouteDlg.cpp - the route calculation's progress dialog and worker.

#include "APP_AutoRouteDlg.h"

#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_Text.h"
#include "dsk/DSK_Exceptions.h"
#include "err/ERR_FatalDialog.h"
#include "pal/PAL_Event.h"
#include "pal/PAL_Thread.h"
#include "pal/gui/PAL_Dialog.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_WorkerLadder.h"

#include <chrono>
#include <deque>
#include <exception>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace app {

namespace {

constexpr std::uint32_t kAutoRouteTitle = 8930;
constexpr std::uint32_t kAutoRouteLegText = 8931;
// How long the worker stays awake for a leg the user-interface thread is adding before it
// sleeps (the leg usually comes sooner than a wake-up of 0.05-0.1 ms, a share of a short
// route's whole calculation; the worker's core is busy anyway from then on).
constexpr auto kAwakeForLeg = std::chrono::microseconds(500);
// How long the user-interface thread waits for the end of the last leg outside its event loop
// (asleep on the work's condition, woken by the worker at once, instead of by a post through
// the event loop).
constexpr auto kWatchEnd = std::chrono::milliseconds(3);
// The end of the last leg is watched for only after legs of at most this long on average (or
// when it is the first): a wake-up is then a real share of the calculation, and a dialog that
// waits through a long leg would not answer Cancel meanwhile.
constexpr auto kShortLeg = std::chrono::milliseconds(1);
// A longer last leg gives its early End once its engine reports this share of its search.
constexpr int kNoticePercent = 90;

// Waits awake, up to the limit, for done() to hold; what it last answered.
template <class Done_t>
bool AutoRouteAwakeWait(std::chrono::steady_clock::duration limit, const Done_t& done)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return done();
        std::this_thread::yield();
    }
    return true;
}

std::atomic<std::size_t> g_workerRuns{0};

std::uint32_t AutoRouteThreadProc(dio::ThreadParams_t* params)
{
    ++g_workerRuns;
    const std::shared_ptr<AutoRouteWork_t> work = params->GetUserDataAs<AutoRouteWork_t>();
    return tui::RunProgressWorker(
        params, [&](dio::UIAccessPoint_t& access) { AutoRouteDlg_t::RunWork(*work, access); }, "AutoRouteThread");
}

// A leg's line, of the text loaded once for the calculation (the worker makes one per leg).
std::string AutoRouteLegLine(const std::string& text, const LegQuery_t& leg) { return FillText(text, {leg.fromName, leg.toName}); }
// The first leg's line, which the dialog shows from the start.
std::string AutoRouteLegLine(const LegQuery_t& leg) { return AutoRouteLegLine(glo::LoadString(kAutoRouteLegText), leg); }

// The leg's line and the bar, sent at most every 50 milliseconds and only when they changed: a
// report reaches the dialog through a call that waits for the user-interface thread, the engine
// reports at every step, and faster changes are not seen. The dialog starts with the first leg's
// line, so the first report waits those 50 milliseconds too: a calculation shorter than that
// makes no call before its end and never waits for the dialog to appear.
class AutoRouteReport_t {
public:
    AutoRouteReport_t(tui::ProxyProgressDlg_t& progress, std::string shown)
        : progress_(progress), sent_(Clock_t::now()), text_(std::move(shown))
    {
    }
    void Text(std::string text)
    {
        if (text == text_) return;
        text_ = std::move(text);
        textDue_ = true;
        Send();
    }
    void Bar(std::int32_t position)
    {
        if (position == position_) return;
        position_ = position;
        barDue_ = true;
        Send();
    }
    // From now on the reports are queued without waiting: the user-interface thread may be
    // watching for the end and serve them only after it.
    void PostFromNow() { posted_ = true; }

private:
    using Clock_t = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{50};
    void Send()
    {
        const Clock_t::time_point now = Clock_t::now();
        if (now - sent_ < kInterval) return;
        sent_ = now;
        if (textDue_ && posted_) progress_.PostSetItemText(tui::kProgressText3, text_);
        else if (textDue_) progress_.SetItemText(tui::kProgressText3, text_);
        if (barDue_ && posted_) progress_.PostSetPos(position_);
        else if (barDue_) progress_.SetPos(position_);
        textDue_ = barDue_ = false;
    }

    tui::ProxyProgressDlg_t& progress_;
    Clock_t::time_point sent_;
    std::string text_;
    std::int32_t position_ = -1;
    bool textDue_ = false, barDue_ = false, posted_ = false;
};

// Makes the route points of the legs before the last on a thread beside the worker, while the
// worker's engine calculates the next leg. The engine's geometry is read only by the worker
// (loading it is not safe beside a calculation): it hands over a leg's nodes with its road
// stretches, or, of an engine that keeps its geometry through the next leg, with the roads the
// stretches are then read from beside it (the engine releases them first: Drain). A leg
// handed over is always finished, also after Cancel: the legs whose engine route was found are
// stored whole, as when the worker made their points itself before the next leg. Destroying
// it finishes the legs handed over and waits for its thread.
class AutoRouteBeside_t {
public:
    explicit AutoRouteBeside_t(AutoRouteWork_t& work) : work_(work) {}
    ~AutoRouteBeside_t()
    {
        try {
            Finish();
        } catch (...) {
            // Leaving on another exception (or a failure already reported): the legs finished
            // so far are in the work.
        }
    }
    AutoRouteBeside_t(const AutoRouteBeside_t&) = delete;
    AutoRouteBeside_t& operator=(const AutoRouteBeside_t&) = delete;

    // A leg handed over: its nodes and either its stretches, or the roads they are read from
    // (of an engine that keeps its geometry through the next leg; reading stopped after the
    // last of them when roadsEnded is set).
    struct Leg_t {
        LegOutcome_t outcome;  // its via point set
        geo::Position_t from, to;
        std::vector<LegNode_t> nodes;
        LegStretches_t stretches;
        std::vector<const mpl::RoadGeometry_t*> roads;
        bool fromRoads = false, roadsEnded = false;
    };

    void Hand(Leg_t leg)
    {
        if (thread_ == nullptr) {
            try {
                thread_ = std::make_unique<pal::Thread_t>([this]() -> std::uint32_t {
                    Run();
                    return 0;
                }, false, true);
            } catch (const std::exception&) {
                // No thread to be had: the worker makes the points itself.
                Build(leg);
                return;
            }
        }
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            legs_.push_back(std::move(leg));
        }
        handed_.notify_one();
    }

    // Waits until every leg handed over is in the work (the engine may then forget its
    // geometry).
    void Drain()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        idle_.wait(hold, [this] { return legs_.empty() && !building_; });
    }

    // Waits until every leg handed over is in the work and the thread has ended; a failure of
    // the thread is thrown here.
    void Finish()
    {
        if (thread_ == nullptr) return;
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            closing_ = true;
        }
        handed_.notify_one();
        thread_->Join(pal::kInfinite);
        thread_.reset();
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    void Run()
    {
        for (;;) {
            Leg_t leg;
            {
                std::unique_lock<std::mutex> hold(mutex_);
                handed_.wait(hold, [this] { return !legs_.empty() || closing_; });
                if (legs_.empty()) return;
                leg = std::move(legs_.front());
                legs_.pop_front();
                building_ = true;
            }
            if (!failure_) {
                try {
                    Build(leg);
                } catch (...) {
                    failure_ = std::current_exception();
                }
            }
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                building_ = false;
            }
            idle_.notify_all();
        }
    }

    void Build(Leg_t& leg)
    {
        const auto started = std::chrono::steady_clock::now();
        if (leg.fromRoads) {
            // The roads in the order the stretches read them; past the last one read, the
            // reading ends as it ended on the worker (a medium taken away).
            struct RoadsEnded_t {};
            std::size_t next = 0;
            try {
                PrepareLegStretches(leg.nodes, [&](std::uint32_t mapId, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
                    if (next == leg.roads.size()) throw RoadsEnded_t{};
                    const mpl::RoadGeometry_t& road = *leg.roads[next++];
                    glo::Assert(road.mapId == mapId && road.roadId == roadId, "AutoRouteThread", __LINE__);
                    return road;
                }, leg.stretches);
            } catch (const RoadsEnded_t&) {
                glo::Assert(leg.roadsEnded, "AutoRouteThread", __LINE__);
            }
        }
        BuildLegPoints(leg.nodes, leg.from, leg.to, leg.stretches, {}, {}, leg.outcome);
        const std::lock_guard<std::mutex> hold(work_.mutex);
        work_.besideTime += std::chrono::steady_clock::now() - started;
        work_.outcomes.push_back(std::move(leg.outcome));
    }

    AutoRouteWork_t& work_;
    std::mutex mutex_;
    std::condition_variable handed_;
    std::condition_variable idle_;
    std::deque<Leg_t> legs_;
    bool closing_ = false, building_ = false;
    std::exception_ptr failure_;  // read by the worker after the thread has ended
    std::unique_ptr<pal::Thread_t> thread_;
};

} // namespace

void AutoRouteWork_t::OpenLegs(std::size_t expected)
{
    const std::lock_guard<std::mutex> hold(mutex);
    legs.reserve(expected);
    legsExpected = expected;
    legsOpen = true;
    legsReady.store(legs.size(), std::memory_order_release);
}

void AutoRouteWork_t::AddLeg(LegQuery_t leg)
{
    {
        const std::lock_guard<std::mutex> hold(mutex);
        glo::Assert(!legsOpen || legs.size() < legsExpected, "AutoRouteDlg", __LINE__);
        legs.push_back(std::move(leg));
        if (legsOpen) legsReady.store(legs.size(), std::memory_order_release);
    }
    legAdded.notify_one();
}

void AutoRouteWork_t::CloseLegs()
{
    {
        const std::lock_guard<std::mutex> hold(mutex);
        legsOpen = false;
        legsReady.store(kAllLegs, std::memory_order_release);
    }
    legAdded.notify_one();
}

std::size_t AutoRouteWork_t::LegCount()
{
    const std::lock_guard<std::mutex> hold(mutex);
    // While open, the legs added so far are never more than expected.
    return legsOpen ? legsExpected : legs.size();
}

bool AutoRouteWork_t::TakeLeg(std::size_t i, LegQuery_t& leg)
{
    // The first leg is added while this thread starts: it usually comes sooner than a wake-up.
    AutoRouteAwakeWait(kAwakeForLeg, [&] { return legsReady.load(std::memory_order_acquire) > i; });
    std::unique_lock<std::mutex> hold(mutex);
    legAdded.wait(hold, [&] { return i < legs.size() || !legsOpen; });
    if (i >= legs.size()) return false;
    leg = legs[i];
    return true;
}

std::size_t AutoRouteWorkerRuns() { return g_workerRuns.load(); }

std::uint32_t CurrentStartSpeed()
{
    const auto& fix = PvtServer_t::Instance().GetLastFix();
    if (!fix.IsSet()) return 0;
    const ioa::PvtData_t& pvt = fix.Get();
    return StartSpeedValue(pvt.HasFix(), pvt.eastVelocity, pvt.northVelocity);
}

namespace {

MatchedLinkSource_t& MatchedLinkSource()
{
    static MatchedLinkSource_t source;
    return source;
}

} // namespace

glo::Optional_t<MatchedLink_t> CurrentMatchedLink()
{
    const MatchedLinkSource_t& source = MatchedLinkSource();
    return source ? source() : glo::Optional_t<MatchedLink_t>();
}

void SetMatchedLinkSource(MatchedLinkSource_t source) { MatchedLinkSource() = std::move(source); }

AutoRouteWorker_t::AutoRouteWorker_t(std::shared_ptr<AutoRouteWork_t> work)
    : work_(std::move(work)), channel_(std::make_shared<tui::LateChannel_t>())
{
}

void AutoRouteWorker_t::Start()
{
    if (thread_ != nullptr) return;
    thread_ = std::make_unique<dio::Thread_t>(&AutoRouteThreadProc, channel_->Post(), work_, false, true);
}

AutoRouteDlg_t::AutoRouteDlg_t(std::shared_ptr<AutoRouteWork_t> work, std::uint32_t progressDelay)
    : AutoRouteDlg_t(AutoRouteWorker_t(std::move(work)), progressDelay)
{
}

AutoRouteDlg_t::AutoRouteDlg_t(AutoRouteWorker_t worker, std::uint32_t progressDelay)
    : tui::ProgressDlg_t(nullptr, progressDelay, tui::kBarDeterminate, tui::kProgressTemplate,
                         std::make_unique<err::FatalDialog_t>()),
      work_(worker.work_),
      worker_(std::move(worker))
{
    // The route is stored once the dialog has gone: its widgets are freed afterwards.
    SetFreedLater(true);
}

void AutoRouteDlg_t::StartWorker() { worker_.Start(); }

AutoRouteDlg_t::~AutoRouteDlg_t() { worker_.thread_.reset(); }

bool AutoRouteDlg_t::OnInitDialog()
{
    const bool result = tui::ProgressDlg_t::OnInitDialog();
    // Most calculations of a few legs end within a frame: their window is never painted (the
    // painting would take a core from the engine's thread).
    AppearWithNextFrame();
    SetTitle(Text(kAutoRouteTitle));
    LegQuery_t first;
    if (work_->TakeLeg(0, first)) SetItemText(tui::kProgressText3, AutoRouteLegLine(first));
    // The worker's calls so far and from now on reach this window.
    worker_.channel_->Bind(Id());
    return result;
}

void AutoRouteDlg_t::StopWorker() { worker_.thread_.reset(); }

void AutoRouteDlg_t::End()
{
    if (work_->endNotice.load() && !noticeServed_) {
        // The worker's early End, posted as it started its last leg: watched for a while, then
        // left to the End the worker posts when it is done. A worker that stopped otherwise
        // sends what it has to say (a failure, then End) behind this call.
        noticeServed_ = true;
        using Work_t = AutoRouteWork_t;
        int state = Work_t::kRouting;
        {
            // Asleep, not spinning: a thread kept busy beside the worker's took a fifth to a
            // half from the last leg's engine time on a shared machine.
            std::unique_lock<std::mutex> hold(work_->mutex);
            const auto until = std::chrono::steady_clock::now() + kWatchEnd;
            const auto ended = [&] { return work_->endState.load() != Work_t::kRouting; };
            work_->endChanged.wait_until(hold, until, [&] { return ended() || work_->lastEngineDone.load(); });
            if (!ended() && work_->lastEngineDone.load()) {
                // The engine is done: the last route points and the worker's end follow within
                // a fraction of a millisecond, sooner than this thread would wake again.
                hold.unlock();
                AutoRouteAwakeWait(until - std::chrono::steady_clock::now(), ended);
                hold.lock();
                work_->endChanged.wait_until(hold, until, ended);
            }
            if (work_->endState.compare_exchange_strong(state, Work_t::kUnwatched) || state != Work_t::kFinished) return;
        }
    }
    bool finished = false;
    {
        const std::lock_guard<std::mutex> hold(work_->mutex);
        finished = work_->finished;
    }
    // Marked done without the dialog's "Close" button, which the user would not see: the dialog
    // ends with this call.
    if (finished && !IsDone()) tui::ProgressDlgBase_t::SetDone();
    tui::ProgressDlg_t::End();
}

void AutoRouteDlg_t::RunWork(AutoRouteWork_t& work, dio::UIAccessPoint_t& access)
{
    dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
    tui::ProxyProgressDlg_t progress(progressRef);
    LegQuery_t leg;
    const std::string legText = glo::LoadString(kAutoRouteLegText);
    AutoRouteReport_t report(progress, work.TakeLeg(0, leg) ? AutoRouteLegLine(legText, leg) : std::string());
    const auto legCount = static_cast<std::uint32_t>(work.LegCount());
    std::uint32_t percentBase = 0;
    std::uint32_t legsDone = 0;
    std::chrono::steady_clock::duration routedTime{};  // of the legs the engine routed so far
    std::size_t routed = 0;
    const auto stopped = [&access] { return access.IsTerminated(); };
    // However the worker leaves without finishing, a watching dialog stops watching.
    struct Leaving_t {
        AutoRouteWork_t& work;
        ~Leaving_t()
        {
            {
                const std::lock_guard<std::mutex> hold(work.mutex);
                if (work.endState.load() == AutoRouteWork_t::kFinished) return;
                work.endState.store(AutoRouteWork_t::kStopped);
            }
            work.endChanged.notify_all();
        }
    } leaving{work};
    try {
        AutoRouteBeside_t beside(work);
        // The engine forgets the geometry the legs beside still read only once they are done.
        struct Release_t {
            LegEngine_t* engine;
            ~Release_t()
            {
                if (engine != nullptr) engine->SetGeometryRelease({});
            }
        } release{work.engine.get()};
        if (release.engine != nullptr) release.engine->SetGeometryRelease([&beside] { beside.Drain(); });
        for (std::size_t i = 0; work.TakeLeg(i, leg); ++i) {
            if (stopped()) return;
            report.Text(AutoRouteLegLine(legText, leg));
            const bool shortLegs = routed == 0 || routedTime / routed <= kShortLeg;
            const auto noticeEnd = [&] {
                report.PostFromNow();
                work.endNotice.store(true);
                progress.PostEnd();
            };
            if (i + 1 == legCount && shortLegs && !work.endNotice.load()) noticeEnd();
            LegOutcome_t outcome;
            outcome.viaIndex = leg.viaIndex;
            if (leg.fromMap != nullptr && leg.toMap != nullptr) {
                try {
                    // The leg's own copy, which the engine may change; the avoided links are
                    // shared with the calculation's, not copied.
                    MDB_rte_cfg_type cfg = work.configuration;
                    const LegStart_t start = i == 0 ? work.start : LegStart_t();
                    const std::uint32_t base = percentBase;
                    const auto started = std::chrono::steady_clock::now();
                    if (i == 0) {
                        const std::lock_guard<std::mutex> hold(work.mutex);
                        work.firstLegBegun = started;
                    }
                    std::vector<LegNode_t> nodes =
                        work.engine->Calculate(leg, cfg, start, [&](int stage, int percent) {
                            if (stopped()) return false;
                            if (stage == 7 && percent >= 0)
                                report.Bar(EngineProgressBar(base, static_cast<std::uint32_t>(percent), legCount));
                            // A long last leg nearly done: the dialog is told now, so that it
                            // wakes while the engine finishes and watches for the end.
                            if (stage == 7 && percent >= kNoticePercent && i + 1 == legCount && !work.endNotice.load()) noticeEnd();
                            return true;
                        });
                    const auto engineDone = std::chrono::steady_clock::now();
                    if (i + 1 == legCount && work.endNotice.load()) {
                        {
                            const std::lock_guard<std::mutex> hold(work.mutex);
                            work.lastEngineDone.store(true);
                        }
                        work.endChanged.notify_all();
                    }
                    routedTime += engineDone - started;
                    ++routed;
                    if (legCount != 0) percentBase += kLegShare / legCount;
                    const std::uint32_t convertBase = percentBase;
                    if (nodes.empty()) {
                        CloseLeg(outcome, leg.from, leg.to);
                    } else {
                        const auto geometry = [&work](std::uint32_t mapId, std::uint32_t roadId) -> const mpl::RoadGeometry_t& {
                            return work.engine->Geometry(mapId, roadId);
                        };
                        // What the points need of the engine's road geometry is read here;
                        // the points of a leg before the last are made beside the worker
                        // while the engine calculates the next leg. A medium taken away
                        // while the geometry is read ends the leg straight where the
                        // stretches read so far end.
                        const bool handing = i + 1 < legCount;
                        AutoRouteBeside_t::Leg_t handed;
                        handed.fromRoads = handing && work.engine->GeometryKept();
                        LegStretches_t stretches;
                        try {
                            if (handed.fromRoads)
                                ReadLegRoads(nodes, geometry, handed.roads);
                            else
                                PrepareLegStretches(nodes, geometry, stretches);
                        } catch (const dsk::MediaUnavailable_t&) {
                            handed.roadsEnded = true;
                        }
                        if (handing) {
                            handed.outcome = std::move(outcome);
                            handed.from = leg.from;
                            handed.to = leg.to;
                            handed.nodes = std::move(nodes);
                            handed.stretches = std::move(stretches);
                            beside.Hand(std::move(handed));
                            {
                                const std::lock_guard<std::mutex> hold(work.mutex);
                                work.conversionTime += std::chrono::steady_clock::now() - engineDone;
                                work.engineTime = routedTime;
                                work.engineCalls = work.engine ? work.engine->EngineCalls() : 0;
                            }
                            ++legsDone;
                            if (legCount != 0) percentBase = legsDone * 100 / legCount;
                            report.Bar(static_cast<std::int32_t>(percentBase));
                            continue;
                        }
                        const auto converted = [&](std::size_t k, std::size_t n) {
                            report.Bar(ConversionProgressBar(convertBase, k, n, legCount));
                        };
                        const bool whole = BuildLegPoints(nodes, leg.from, leg.to, stretches, stopped, converted, outcome);
                        const std::lock_guard<std::mutex> hold(work.mutex);
                        work.conversionTime += std::chrono::steady_clock::now() - engineDone;
                        if (!whole) {
                            // Cancelled between two stretches: the points made so far stay,
                            // without the straight piece to the next via point.
                            work.outcomes.push_back(std::move(outcome));
                            work.engineTime = routedTime;
                            work.engineCalls = work.engine ? work.engine->EngineCalls() : 0;
                            return;
                        }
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
                work.engineTime = routedTime;
                work.engineCalls = work.engine ? work.engine->EngineCalls() : 0;
            }
            ++legsDone;
            if (legCount != 0) percentBase = legsDone * 100 / legCount;
            report.Bar(static_cast<std::int32_t>(percentBase));
        }
        // Every leg is in the work before the worker counts as finished.
        beside.Finish();
    } catch (const glo::Exception_t&) {
        // A calculation stopped by Cancel ends with the engine's failure: quietly.
        if (stopped()) throw glo::Terminate_t(__FILE__, __LINE__);
        throw;
    }
    if (stopped()) return;
    int before = AutoRouteWork_t::kRouting;
    {
        const std::lock_guard<std::mutex> hold(work.mutex);
        work.finished = true;
        work.legsDone = std::chrono::steady_clock::now();
        before = work.endState.exchange(AutoRouteWork_t::kFinished);
    }
    work.endChanged.notify_all();
    // The engine goes here rather than on the user-interface thread after the dialog: its maps
    // return to the shelf for the next calculation, with the road geometry it read.
    work.engine.reset();
    // Posted: the dialog ends (and waits for this thread) while the thread returns. A dialog
    // that watches, or has the early End still to serve, ends without it.
    if (!work.endNotice.load() || before == AutoRouteWork_t::kUnwatched) progress.PostEnd();
}

bool RunAutoRouteDialog(const std::shared_ptr<AutoRouteWork_t>& work, std::uint32_t progressDelay,
                        const AddAutoRouteLegs_t& addLegs)
{
    // The dialog is made once the worker has its first leg: the worker does not wait for it.
    AutoRouteWorker_t worker(work);
    if (addLegs) {
        // Closed also when adding fails: a worker started then ends after the legs it was
        // given (and is stopped with its thread, after this).
        struct Closer_t {
            AutoRouteWork_t& work;
            ~Closer_t() { work.CloseLegs(); }
        } closer{*work};
        if (!addLegs([&worker] { worker.Start(); })) return false;
    }
    AutoRouteDlg_t dialog(std::move(worker), progressDelay);
    dialog.StartWorker();
    const bool r = dialog.DoModal() == pal::gui::kIdOk;
    return r;
}

} // namespace app
