// Calls from a worker to user-interface objects: the two-way and one-way roads, the key and
// selector checks, cancellation, a closed window, failures on the serving side, the worker
// ladder, and a worker abandoned by its owner.

#include "DIO_FakeWindow.h"

#include "dio/DIO_Exception.h"
#include "dio/DIO_LocalAccessPoint.h"
#include "dio/DIO_Proxy.h"
#include "dio/DIO_Thread.h"
#include "dio/DIO_UIAccessPoint.h"
#include "dio/DIO_WorkerLadder.h"
#include "err/ERR_FatalDialog.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A small interface of the kind that crosses threads: a two-way call with a result and a
// one-way call.
class CounterIntf_t {
public:
    virtual ~CounterIntf_t() = default;
    virtual std::int32_t Add(std::int32_t amount, const std::string& note) = 0;
    virtual void Post(const std::string& note) = 0;
};

// The target records what reaches it, so a test can tell a call that was served from one that was
// dropped.
class Counter_t : public CounterIntf_t {
public:
    std::int32_t Add(std::int32_t amount, const std::string& note) override
    {
        // Throws before total and notes change, so a failed Add leaves the counter as it was.
        if (note == "fail") throw std::runtime_error("bad note");
        total += amount;
        notes.push_back(note);
        return total;
    }
    void Post(const std::string& note) override
    {
        // Recorded before the throw, so "fail late" shows up in posted although the call ends in a
        // failure.
        posted.push_back(note);
        if (note == "fail late") throw std::runtime_error("after the release");
    }
    std::int32_t total = 0;
    std::vector<std::string> notes;
    std::vector<std::string> posted;
};

// Serving side of the interface: it unpacks the stack, calls the target and packs the result.
// Selector 0 is Add and 1 is Post, and these numbers and the argument order must match what
// ProxyCounter_t sends.
class CounterRef_t : public dio::ReferenceIntf_t {
public:
    explicit CounterRef_t(CounterIntf_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override
    {
        // The selector has to be on top here, so the key that travels above it must already have
        // been popped.
        const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
        if (selector == 0) {
            // Arguments come off in the reverse of the order in which Add of the proxy pushed
            // them: note first, then amount.
            const std::string note = stack.PopString();
            const std::int32_t amount = stack.PopInt32(__FILE__, __LINE__);
            // Bytes left over after the arguments would mean that proxy and reference disagree
            // about the signature.
            dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
            stack.PushInt32(target_->Add(amount, note));
        } else if (selector == 1) {
            const std::string note = stack.PopString();
            dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
            // From here on the caller may run on and destroy its stack. The note was copied out
            // beforehand, and this branch returns without touching the stack again, so the
            // selector echo below is skipped.
            stack.SignalReply();
            target_->Post(note);
            return;
        } else {
            throw dio::Exception_t(__FILE__, __LINE__);
        }
        // A two-way reply carries the selector above the result. Add of the proxy pops just the
        // result, so the echo has to be taken off before its Call returns.
        stack.PushUInt32(selector);
    }

private:
    CounterIntf_t* target_;
};

// Worker side of the interface: each method packs its arguments into a fresh stack and hands it to
// Call with the selector that CounterRef_t expects.
class ProxyCounter_t : public CounterIntf_t, public dio::Proxy_t {
public:
    using dio::Proxy_t::Proxy_t;
    std::int32_t Add(std::int32_t amount, const std::string& note) override
    {
        dio::Stack_t stack;
        stack.PushInt32(amount);
        stack.PushString(note);
        Call(0, stack);
        const std::int32_t result = stack.PopInt32(__FILE__, __LINE__);
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        return result;
    }
    void Post(const std::string& note) override
    {
        dio::Stack_t stack;
        // Must be set before Call. The method reads no result afterwards, because the serving side
        // may still be working when Call returns.
        stack.oneWay = true;
        stack.PushString(note);
        Call(1, stack);
    }
    // Sends a selector without arguments, so a number that CounterRef_t does not know can be
    // tried.
    void Raw(std::uint32_t selector)
    {
        dio::Stack_t stack;
        Call(selector, stack);
    }
};

// The user-interface side of one owner window.
struct Owner_t {
    // Runs after all members are built, so the table receives a finished reference. The
    // declaration order matters: reference needs counter, and server needs local.
    Owner_t()
    {
        local.Register({7, 1}, reference);
    }
    diotest::FakeWindow_t window;
    Counter_t counter;
    CounterRef_t reference{counter};
    dio::LocalAccessPoint_t local;
    dio::UIServer_t server{local};
    // Shared by the access points of a test. Once set it stays set, so calls made later see it
    // too.
    thr::Event_t terminate{nullptr, true, false, nullptr};
};

TEST(DioCall, TwoWayCallCarriesArgumentsResultsAndEchoes)
{
    Owner_t owner;
    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);

    // A two-way call blocks until it is served, and the test thread does the serving, so the calls
    // have to come from another thread.
    auto worker = std::async(std::launch::async, [&] {
        dio::RemoteReference_t remote({7, 1}, access);
        ProxyCounter_t proxy(remote);
        return std::vector<std::int32_t>{proxy.Add(5, "first"), proxy.Add(-2, "")};
    });

    // What travels: the arguments, the selector, then the key on top.
    auto call = owner.window.Take();
    ASSERT_NE(call, nullptr);
    // Numbers lie low byte first, and a text lies reversed above its zero byte so that popping
    // yields it forwards. The 22 bytes are amount 5 (4), "first" (1 + 5), selector 0 (4), then the
    // key as 7 and 1 (8).
    const std::vector<std::uint8_t> expected{5, 0, 0, 0, 0, 't', 's', 'r', 'i', 'f', 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(call->stack.GetBytes(), expected);
    // The first call was taken by hand to look at its bytes, so it is served directly; the second
    // goes through ServeOne.
    owner.server.Serve(call);
    ASSERT_TRUE(owner.window.ServeOne(owner.server));

    // The total goes from 0 to 5 with the first call and to 3 with the second, which also shows
    // that negative amounts and empty notes survive the trip.
    EXPECT_EQ(worker.get(), (std::vector<std::int32_t>{5, 3}));
    EXPECT_EQ(owner.counter.notes, (std::vector<std::string>{"first", ""}));
}

TEST(DioCall, OneWayCallReturnsBeforeTheWorkIsDone)
{
    Owner_t owner;
    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
    // Fulfilled after both Post calls have returned normally; an exception out of either would
    // keep it from being set.
    std::promise<void> workerDone;

    std::thread worker([&] {
        dio::RemoteReference_t remote({7, 1}, access);
        ProxyCounter_t proxy(remote);
        proxy.Post("one");
        proxy.Post("fail late");
        workerDone.set_value();
    });

    // The target signals as soon as it has the arguments; the worker runs on and destroys its
    // stacks while the target is still busy (and even when the target then fails).
    auto call = owner.window.Take();
    ASSERT_NE(call, nullptr);
    owner.server.Serve(call);
    ASSERT_TRUE(owner.window.ServeOne(owner.server));
    // The throw comes after SignalReply, so it is counted on the window's side and the worker
    // never hears of it.
    EXPECT_EQ(owner.window.failures, 1);
    EXPECT_EQ(workerDone.get_future().wait_for(5s), std::future_status::ready);
    worker.join();
    EXPECT_EQ(owner.counter.posted, (std::vector<std::string>{"one", "fail late"}));
}

// A posted call (a worker's last call before it returns) does not wait at all: the worker's
// side returns with the call still queued, and a failure while it is served is reported there.
TEST(DioCall, APostedCallReturnsAtOnceAndIsServedLater)
{
    Owner_t owner;
    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
    // No worker thread is used here: the test thread posts the calls and later serves them itself.
    dio::RemoteReference_t remote({7, 1}, access);
    // On the serving thread itself: a call that waited would never return.
    for (const char* note : {"posted", "fail"}) {
        dio::Stack_t stack;
        stack.oneWay = true;
        stack.posted = true;
        // Packed by hand in the order the proxy uses for Add: amount, note, then selector 0. The
        // proxy itself never sets posted.
        stack.PushInt32(4);
        stack.PushString(note);
        stack.PushUInt32(0);
        remote.Call(stack);
        // The bytes have left the caller's stack, which is destroyed at the end of each pass while
        // the call is still queued.
        EXPECT_TRUE(stack.IsEmpty());
    }
    EXPECT_EQ(owner.counter.total, 0) << "nothing served yet";
    ASSERT_TRUE(owner.window.ServeOne(owner.server));
    ASSERT_TRUE(owner.window.ServeOne(owner.server));
    // "posted" adds 4 to 0, and "fail" throws before its 4 is added.
    EXPECT_EQ(owner.counter.total, 4);
    EXPECT_EQ(owner.counter.notes, (std::vector<std::string>{"posted"}));
    EXPECT_EQ(owner.window.failures, 1);

    owner.window.Close();
    dio::Stack_t late;
    late.oneWay = true;
    late.posted = true;
    late.PushUInt32(1);
    EXPECT_THROW(remote.Call(late), dio::WindowsError_t) << "a window that is gone still refuses the post";
}

// Each case fails on the serving side before a reply is signalled. The failure must then reach
// both ends: the worker as CallFailed_t and the window's handler as an exception out of Serve.
TEST(DioCall, ServingSideFailuresReleaseTheWorkerWithTheError)
{
    struct Case {
        const char* what;
        std::function<void(ProxyCounter_t&, dio::Stack_t&)> call;
        std::string message;
    };
    // The message is what the worker should find in CallFailed_t: the text of a standard
    // exception, or an empty text for a layer exception built from file and line alone. The last
    // entry's function does nothing, because the worker recognises that case by its name.
    const std::vector<Case> cases = {
        {"target throws", [](ProxyCounter_t& p, dio::Stack_t&) { p.Add(1, "fail"); }, "bad note"},
        {"unknown selector", [](ProxyCounter_t& p, dio::Stack_t&) { p.Raw(9); }, ""},
        {"one-way with a bad selector", [](ProxyCounter_t&, dio::Stack_t&) {}, ""},
    };
    for (const Case& c : cases) {
        Owner_t owner;
        dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
        auto worker = std::async(std::launch::async, [&]() -> std::string {
            dio::RemoteReference_t remote({7, 1}, access);
            ProxyCounter_t proxy(remote);
            dio::Stack_t stack;
            try {
                // Neither proxy method can send a one-way call with a wrong selector, so the stack
                // is built here. Selector 5 matches no branch of CounterRef_t, which throws before
                // SignalReply; the caller is therefore still waiting and receives the error.
                if (std::string(c.what) == "one-way with a bad selector") {
                    dio::Stack_t oneWay;
                    oneWay.oneWay = true;
                    oneWay.PushUInt32(5);
                    remote.Call(oneWay);
                } else {
                    c.call(proxy, stack);
                }
            } catch (const dio::CallFailed_t& e) {
                return std::string("failed:") + e.what();
            }
            // Comes back when no failure reached the worker, and so makes the comparison below
            // fail.
            return "returned";
        });
        ASSERT_TRUE(owner.window.ServeOne(owner.server)) << c.what;
        EXPECT_EQ(owner.window.failures, 1) << c.what << ": the failure also goes on to the window's handler";
        // Checked before get, which would otherwise block for as long as the worker does.
        ASSERT_EQ(worker.wait_for(5s), std::future_status::ready) << c.what << ": the worker was left waiting";
        EXPECT_EQ(worker.get(), "failed:" + c.message) << c.what;
    }
}

TEST(DioCall, UnknownKeyAndDuplicateRegistrationAreLayerFailures)
{
    Owner_t owner;
    Counter_t other;
    CounterRef_t otherRef(other);
    // A key can be registered once per table; {7, 1} was taken by the constructor of Owner_t.
    EXPECT_THROW(owner.local.Register({7, 1}, otherRef), dio::Exception_t);
    // Another owner has its own table and may use the same key.
    dio::LocalAccessPoint_t second;
    EXPECT_NO_THROW(second.Register({7, 1}, otherRef));

    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
    auto worker = std::async(std::launch::async, [&] {
        // {7, 2} differs from the registered key in its second number alone, so both numbers must
        // count in the lookup.
        dio::RemoteReference_t remote({7, 2}, access);
        ProxyCounter_t proxy(remote);
        proxy.Add(1, "x");
    });
    ASSERT_TRUE(owner.window.ServeOne(owner.server));
    EXPECT_THROW(worker.get(), dio::CallFailed_t);
}

TEST(DioCall, TerminateWakesABlockedCallAndTheLateCallIsDropped)
{
    Owner_t owner;
    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
    auto worker = std::async(std::launch::async, [&] {
        dio::RemoteReference_t remote({7, 1}, access);
        ProxyCounter_t proxy(remote);
        proxy.Add(1, "never served");
    });
    // Taking the call without serving it proves that the worker has posted before terminate is
    // set. Setting it earlier would test a call refused at the start, which is the second half of
    // this test.
    auto call = owner.window.Take();
    ASSERT_NE(call, nullptr);
    owner.terminate.Set();
    EXPECT_THROW(worker.get(), glo::Terminate_t);

    // The worker's frame is gone; the queued call still holds its own record and is dropped.
    owner.server.Serve(call);
    // An empty list shows that Serve dropped the call and did not run Add for a caller that had
    // gone.
    EXPECT_TRUE(owner.counter.notes.empty());

    // Once set, every later call ends the same way, before anything is served.
    auto later = std::async(std::launch::async, [&] {
        dio::RemoteReference_t remote({7, 1}, access);
        ProxyCounter_t proxy(remote);
        proxy.Add(1, "late");
    });
    EXPECT_THROW(later.get(), glo::Terminate_t);
}

TEST(DioCall, AReplyAlreadyThereWinsOverTerminate)
{
    Owner_t owner;
    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
    // A window that serves at once, then sets terminate before the worker looks.
    dio::UIAccessPoint_t serving(
        [&](std::shared_ptr<dio::CallRecord_t> call) {
            owner.server.Serve(call);
            // Serve has already stored the reply by now, so when the post returns both the reply
            // and terminate are set, and the caller has to look at the reply first.
            owner.terminate.Set();
            return true;
        },
        owner.terminate);
    // Posting and serving happen on this one thread, inside the call itself, so the order of the
    // two events is fixed.
    dio::RemoteReference_t remote({7, 1}, serving);
    ProxyCounter_t proxy(remote);
    EXPECT_EQ(proxy.Add(4, "answered"), 4);
}

TEST(DioCall, AClosedWindowFailsThePost)
{
    Owner_t owner;
    // From now on the function from MakePost returns false, which the caller sees as
    // WindowsError_t.
    owner.window.Close();
    dio::UIAccessPoint_t access(owner.window.MakePost(), owner.terminate);
    dio::RemoteReference_t remote({7, 1}, access);
    ProxyCounter_t proxy(remote);
    try {
        proxy.Add(1, "x");
        FAIL();
    } catch (const dio::WindowsError_t& e) {
        // The detail is the error code as decimal text.
        EXPECT_EQ(e.GetDetail(), std::to_string(e.GetCode()));
        EXPECT_FALSE(std::string(e.what()).empty());
    }

    // A window that goes after taking the post drops the message unserved: the worker is
    // released with the same failure instead of waiting for its terminate event.
    dio::UIAccessPoint_t dropping(
        [](std::shared_ptr<dio::CallRecord_t> call) {
            // The ticket takes over the record and is destroyed at the end of this function
            // without having been served, and that releases the caller. Returning true still
            // reports the post as accepted, so the error cannot come from a refused post.
            dio::CallTicket_t dropped(std::move(call));
            return true;
        },
        owner.terminate);
    dio::RemoteReference_t droppingRemote({7, 1}, dropping);
    ProxyCounter_t droppingProxy(droppingRemote);
    EXPECT_THROW(droppingProxy.Add(1, "x"), dio::WindowsError_t);
    // Wait(0) polls the event. It is still unset, so the ticket released the caller and not
    // terminate.
    EXPECT_FALSE(owner.terminate.Wait(0));
}

// Records which rung of the ladder a failure reached.
struct RecordingReporter_t : dio::WorkerReporter_t {
    void ReportHere(const dio::Exception_t& e) override { log.push_back(std::string("here:") + e.what()); }
    void Report(const char*, unsigned, const win::StructuredException_t&) override { log.push_back("fault"); }
    void Report(const glo::Exception_t& e) override { log.push_back(std::string("report:") + e.what()); }
    void Report(const char* file, unsigned, const std::string& text) override
    {
        // A wrong file name changes the logged text, so the comparison of the logs catches it too.
        log.push_back(std::string("text:") + text + (std::string(file) == "worker.cpp" ? "" : " (wrong file)"));
    }
    void EndProgress() override
    {
        log.push_back("end");
        // Logged before the throw, so "end" is in the log even when this step fails.
        if (throwOnEnd) throw dio::WindowsError_t(__FILE__, __LINE__, 32);
    }
    std::vector<std::string> log;
    bool throwOnEnd = false;
};

// Runs one body per kind of exception through RunWorker and compares which reporter methods were
// called, and in what order.
TEST(DioLadder, EachKindOfFailureReachesItsRung)
{
    struct Case {
        std::function<void()> body;
        std::vector<std::string> log;
    };
    // A normal end and Terminate_t report nothing. CallFailed_t just ends the progress, as the
    // serving side has already had the failure. A broken stack is reported on the spot, without a
    // call to EndProgress. The remaining kinds are reported and then end the progress, down to a
    // thrown int, which gets a fixed text.
    const std::vector<Case> cases = {
        {[] {}, {}},
        {[] { throw glo::Terminate_t(__FILE__, __LINE__); }, {}},
        {[] { throw dio::CallFailed_t(__FILE__, __LINE__, "shown already", ""); }, {"end"}},
        {[] { throw dio::BadStackException_t(__FILE__, __LINE__, "short"); }, {"here:short"}},
        {[] { throw glo::OutOfRange_t(__FILE__, __LINE__, "range"); }, {"report:range", "end"}},
        {[] { throw std::out_of_range("index"); }, {"text:index", "end"}},
        {[] { throw 42; }, {"text:Unknown error.", "end"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        RecordingReporter_t reporter;
        // The worker's result is 0 in each case, so it does not tell whether the body failed.
        EXPECT_EQ(dio::RunWorker(cases[i].body, reporter, "worker.cpp"), 0u);
        EXPECT_EQ(reporter.log, cases[i].log) << "case " << i;
    }

    // A failing handler is swallowed and the next step still runs.
    RecordingReporter_t reporter;
    reporter.throwOnEnd = true;
    EXPECT_NO_THROW(dio::RunWorker([] { throw std::runtime_error("x"); }, reporter, "worker.cpp"));
    EXPECT_EQ(reporter.log, (std::vector<std::string>{"text:x", "end"}));
}

TEST(DioLadder, FatalReportTravelsToTheOwnersReporter)
{
    // Stands at the owner's end and keeps a copy of each report for the checks below.
    struct Capture_t : err::FatalDialogIntf_t {
        void Report(const err::ErrorInfo_t& info) override { reports.push_back(info); }
        std::vector<err::ErrorInfo_t> reports;
    } capture;
    err::FatalDialogRef_t reference(capture);
    dio::LocalAccessPoint_t local;
    local.Register({dio::kFatalDialogInterface, 1}, reference);
    dio::UIServer_t server(local);
    thr::Event_t terminate(nullptr, true, false, nullptr);
    // Serves each call inside the post, so every report has arrived by the time its proxy is
    // constructed.
    dio::UIAccessPoint_t access(
        [&](std::shared_ptr<dio::CallRecord_t> call) {
            server.Serve(call);
            return true;
        },
        terminate);
    dio::RemoteReference_t remote(dio::kFatalDialogInterface, access);

    glo::OutOfRange_t failure("GEO_Thing.cpp", 77, "out of the map");
    // Taken before the report is sent, because the trace has to cross with it and is compared
    // below.
    failure.CaptureStackTrace();
    // Constructing the proxy is what sends the report, so the three objects are not used again.
    err::ProxyFatalDialog_t report(remote, failure);
    err::ProxyFatalDialog_t text(remote, "worker.cpp", 12, std::string("Unknown error."));
    // A fault of the worker: the address of the faulting instruction goes across, not the code.
    win::ExceptionPointers_t pointers;
    pointers.code = win::kAccessViolation;
    pointers.address = 0x7f12345678abull;
    const win::StructuredException_t fault("WIN_Exception.cpp", 32, win::kAccessViolation, &pointers);
    err::ProxyFatalDialog_t faulted(remote, "worker.cpp", 40, fault);

    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_TRUE(capture.reports[2].hasProgramAddress);
    EXPECT_EQ(capture.reports[2].programAddress, 0x7f12345678abull);
    EXPECT_EQ(capture.reports[2].line, 40u);
    EXPECT_EQ(capture.reports[0].sourceFile, "GEO_Thing.cpp");
    EXPECT_EQ(capture.reports[0].line, 77u);
    EXPECT_EQ(capture.reports[0].message, "out of the map");
    EXPECT_EQ(capture.reports[0].stackTrace, failure.GetStackTrace());
    EXPECT_FALSE(capture.reports[0].hasProgramAddress);
    EXPECT_EQ(capture.reports[1].message, "Unknown error.");
    EXPECT_EQ(capture.reports[1].line, 12u);
}

// The argument block of a worker whose owner gives up on it.
struct Results_t {
    // The two flags are atomic because owner and worker both use them. The vector is not, and
    // stays with the worker alone.
    std::atomic<bool> release{false};
    std::vector<int> values;
    std::atomic<bool> finished{false};
};

// Keeps running after its owner has given up, then writes into the shared block and asks for its
// access point, both of which must still be valid.
std::uint32_t SlowWorker(dio::ThreadParams_t* params)
{
    // Holding the block here keeps it alive until the worker returns, even after the owner has
    // dropped its own pointer.
    auto results = params->GetUserDataAs<Results_t>();
    // Ignores the terminate event for a while, as a long engine call would.
    while (!results->release.load()) std::this_thread::sleep_for(5ms);
    for (int i = 0; i < 1000; ++i) results->values.push_back(i);
    dio::UIAccessPoint_t access = params->GetAccessPoint();
    EXPECT_TRUE(access.IsTerminated()) << "an abandoned worker still sees the terminate event";
    results->finished.store(true);
    return 0;
}

std::uint32_t QuickWorker(dio::ThreadParams_t* params)
{
    params->GetUserDataAs<Results_t>()->finished.store(true);
    return 0;
}

TEST(DioThread, StopOnAnEndedThreadDoesNotSetTerminate)
{
    diotest::FakeWindow_t window;
    auto results = std::make_shared<Results_t>();
    dio::Thread_t thread(&QuickWorker, window.MakePost(), results, false);
    while (!results->finished.load()) std::this_thread::sleep_for(1ms);
    while (!thread.HasEnded()) std::this_thread::sleep_for(1ms);
    // The wait on HasEnded is needed besides the one on finished, because the flag is set while
    // the thread is still running. With the thread over, Stop can succeed with no time to wait and
    // has no reason to set terminate.
    EXPECT_TRUE(thread.Stop(0));
    EXPECT_FALSE(thread.GetTerminateEvent().Wait(0));
}

TEST(DioThread, AnAbandonedWorkerWritesOnlyIntoWhatItShares)
{
    auto results = std::make_shared<Results_t>();
    // Observes the block without owning it, so it expires when the last real owner lets go.
    std::weak_ptr<Results_t> watch = results;
    {
        diotest::FakeWindow_t window;
        auto thread = std::make_unique<dio::Thread_t>(&SlowWorker, window.MakePost(), results, false);
        // The worker does not look at terminate before release is set, so the 20 ms run out and
        // Stop reports failure.
        EXPECT_FALSE(thread->Stop(20));
        thread.reset(); // waits its 3000 ms and abandons the worker
    }
    // The owner lets go of its results too; the worker still holds them.
    results->release.store(true);
    // Comes after release is set, since the flag lives in the block that this pointer gives up.
    results.reset();
    // Waits in steps of 5 ms for at least 2.5 s in all, and stops as soon as the block is gone.
    for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(watch.expired()) << "the worker ended and freed the block it shared";
}

} // namespace
