#ifndef APP_AUTOROUTEDLG_H
#define APP_AUTOROUTEDLG_H
// APP_AutoRouteDlg.h - the route calculation's progress dialog and its worker thread: the legs
// one by one through the engine, the dialog's line naming the leg, the bar (the engine's reports
// fill each leg's first 80 per cent, the conversion the rest), Cancel.
//
// Everything the worker reads was taken on the user-interface thread before it started (the
// legs with their ends and maps, the configuration, the start heading, the start speed and the
// matched link, the engine with its copies of the maps); it writes only into the shared work
// record. So a worker that outlives the dialog (stopping waits at most 3000 ms) touches nothing
// of its caller's.

#include "app/route/APP_AutoRouter.h"
#include "dio/DIO_Thread.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_ProgressDlg.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace app {

// What the user-interface thread hands the worker and gets back, shared by both.
struct AutoRouteWork_t {
    MDB_rte_cfg_type configuration;
    std::unique_ptr<LegEngine_t> engine;
    LegStart_t start;  // the first leg's: heading, start speed, matched link

    // The legs: all given before the worker starts, or opened with their count (OpenLegs) and
    // added while the worker runs, then closed when the last is in (the user-interface thread
    // chooses the later via points' maps while the engine routes the first leg). The worker
    // waits for a leg not yet added; what it reads besides the legs (configuration, engine,
    // start) is in place before the first leg is added.
    void OpenLegs(std::size_t expected);
    void AddLeg(LegQuery_t leg);
    void CloseLegs();  // no more legs (also when the user-interface thread failed to make them)
    std::size_t LegCount();  // the legs the bar is shared among
    // Leg i (waits until it is added); false when the legs were closed before it.
    bool TakeLeg(std::size_t i, LegQuery_t& leg);
    std::vector<LegQuery_t> legs;  // guarded by mutex once the worker runs
    // While the legs are open, how many were added (read without the lock); else kAllLegs.
    static constexpr std::size_t kAllLegs = ~std::size_t(0);
    std::atomic<std::size_t> legsReady{kAllLegs};

    std::mutex mutex;  // guards what follows and the legs
    std::condition_variable legAdded;
    std::size_t legsExpected = 0;  // while the legs are open
    bool legsOpen = false;
    std::vector<LegOutcome_t> outcomes;  // the legs finished, in the order they were done
    std::size_t engineCalls = 0;
    // The worker's time in the engine's calls and in the conversion of their results, and the
    // time the legs before the last took to become route points beside the worker (while the
    // engine calculated the next leg).
    std::chrono::steady_clock::duration engineTime{}, conversionTime{}, besideTime{};
    // When the worker began its first leg's engine call and when it had every leg done.
    std::chrono::steady_clock::time_point firstLegBegun{}, legsDone{};
    bool finished = false;  // every leg done: the dialog's End marks the work done first

    // The end of the work as both threads see it. When the worker starts its last leg it posts
    // an early End (endNotice): the user-interface thread wakes while the engine still routes
    // and waits for the end a short while (kWatchEnd) on endChanged instead of sleeping in its
    // event loop until a later post wakes it. The worker posts End again at the end only when
    // nobody waits any more. endState changes under mutex once the worker runs, and endChanged
    // is told of each change.
    enum : int { kRouting = 0, kUnwatched = 1, kFinished = 2, kStopped = 3 };
    std::atomic<int> endState{kRouting};
    std::atomic<bool> endNotice{false};
    // The last leg's engine call has returned (set under mutex, endChanged told): what is left
    // is short, and a watching dialog stays awake for it instead of waiting for a wake-up.
    std::atomic<bool> lastEngineDone{false};
    std::condition_variable endChanged;
};

// The worker of one calculation before its dialog exists: its thread and the channel its calls
// wait in until the dialog names its window. Destroying it stops a started worker (3000 ms).
class AutoRouteWorker_t {
public:
    explicit AutoRouteWorker_t(std::shared_ptr<AutoRouteWork_t> work);
    // Starts the worker on a kept thread (a calculation after the last one starts without a
    // thread being made, a wait that on a busy machine cost more than short routes themselves);
    // a second call does nothing.
    void Start();

private:
    friend class AutoRouteDlg_t;
    std::shared_ptr<AutoRouteWork_t> work_;
    std::shared_ptr<tui::LateChannel_t> channel_;
    std::unique_ptr<dio::Thread_t> thread_;
};

class AutoRouteDlg_t : public tui::ProgressDlg_t {
public:
    // The worker is started first (StartWorker): it calculates while the dialog's window is
    // built, its calls waiting in the channel until the dialog names its window.
    AutoRouteDlg_t(std::shared_ptr<AutoRouteWork_t> work, std::uint32_t progressDelay);
    // Over a worker made (and maybe started) before the dialog, which then owns it.
    AutoRouteDlg_t(AutoRouteWorker_t worker, std::uint32_t progressDelay);
    // Starts the worker (AutoRouteWorker_t::Start); a second call does nothing.
    void StartWorker();
    ~AutoRouteDlg_t() override;

    // The worker's own procedure (the thread entry's body), for tests that run it directly.
    static void RunWork(AutoRouteWork_t& work, dio::UIAccessPoint_t& access);

    // Ends the dialog; as done (IDOK) when the worker finished every leg, so that the worker
    // ends with this one call, posted without waiting for the user-interface thread.
    void End() override;

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    std::shared_ptr<AutoRouteWork_t> work_;
    AutoRouteWorker_t worker_;
    bool noticeServed_ = false;
};

// How many workers have run in this process (their thread procedure entered).
std::size_t AutoRouteWorkerRuns();

// The start speed and the matched link from the position and map-matching servers, read on the
// user-interface thread.
std::uint32_t CurrentStartSpeed();
glo::Optional_t<MatchedLink_t> CurrentMatchedLink();
// The map matcher, which builds on the route calculation, gives the road it matched through this
// source when its server is made; without one no road is matched.
using MatchedLinkSource_t = std::function<glo::Optional_t<MatchedLink_t>()>;
void SetMatchedLinkSource(MatchedLinkSource_t source);

// Runs the dialog modally over the work; true when the worker finished every leg. addLegs,
// when given, adds the open work's legs (and first puts in place what the worker reads with
// them) before the dialog is made; it starts the worker through its argument as soon as it
// knows a leg will come (the worker's thread then wakes while it makes the legs), else the
// worker starts when it returns. The legs are closed after it however it ends. When it
// answers false there is nothing to calculate: the dialog does not run (false; a worker it
// started ends without a leg, and none is started when it started none).
using AddAutoRouteLegs_t = std::function<bool(const std::function<void()>& startWorker)>;
bool RunAutoRouteDialog(const std::shared_ptr<AutoRouteWork_t>& work, std::uint32_t progressDelay,
                        const AddAutoRouteLegs_t& addLegs = {});

} // namespace app

#endif
