// PAL_Application.cpp - the application object, idle hooks and calls marshalled to the
// user-interface thread.
#include "pal/gui/PAL_Application.h"

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_WindowBridge.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace pal::gui {

namespace {
// Set by the Application_t constructor and cleared by its destructor; null outside that span.
std::atomic<Application_t*> g_instance{nullptr};

// Keys held down, as seen by an application-wide filter.
std::mutex g_keysMutex;
// A set, because Qt can show the filter one press several times on its way to the parents;
// repeated inserts and erases then do no harm.
std::set<std::uint32_t> g_keysDown;
std::atomic<std::uint32_t> g_modifiers{0};  // 1 shift, 2 control, 4 alt

// Watches events on their way through the application and lets each one pass by returning false.
// Keys go into a set under the mutex, while the modifiers are one atomic word, so IsKeyDown can
// read both from another thread.
class KeyTracker_t : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->isAutoRepeat()) break;
            const std::uint32_t vk = KeyFromQt(*k).key;
            std::lock_guard<std::mutex> lock(g_keysMutex);
            if (vk != 0) {
                if (e->type() == QEvent::KeyPress) g_keysDown.insert(vk);
                else g_keysDown.erase(vk);
            }
            Track(k->modifiers());
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            // Mouse events carry the modifiers too, which corrects the state when a modifier
            // changed without a key event arriving here.
            Track(static_cast<QInputEvent*>(e)->modifiers());
            break;
        // Releases that happen while another application is active do not arrive, so everything
        // held is forgotten; otherwise a key could seem down for good.
        case QEvent::ApplicationDeactivate: {
            std::lock_guard<std::mutex> lock(g_keysMutex);
            g_keysDown.clear();
            g_modifiers = 0;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static void Track(Qt::KeyboardModifiers m)
    {
        g_modifiers = (m & Qt::ShiftModifier ? 1u : 0u) | (m & Qt::ControlModifier ? 2u : 0u) | (m & Qt::AltModifier ? 4u : 0u);
    }
};
}

bool IsKeyDown(std::uint32_t vk)
{
    // Shift, control and alt are answered from the modifier bits and not from the set, so they
    // also follow what mouse events report.
    if (vk == kVkShift) return g_modifiers & 1u;
    if (vk == kVkControl) return g_modifiers & 2u;
    if (vk == kVkMenu) return g_modifiers & 4u;
    std::lock_guard<std::mutex> lock(g_keysMutex);
    return g_keysDown.count(vk) != 0;
}

namespace {

HandlerFailureHandler_t g_failureHandler;
// Only ever grows. Run and ProcessEvents note it beforehand and compare afterwards, which is how
// they learn that a handler failed inside them.
int g_failures = 0;
// True only while the failure handler runs; a further error then must not end the loop that shows
// the report.
bool g_inFailure = false;
bool g_ending = false;  // from a failure until the loops it ended have returned
bool g_mainLoopRunning = false;
std::vector<QEventLoop*> g_loops;  // ours, innermost last

// Every loop ends: the main loop, when it runs, takes the nested ones with it; before it runs
// (a dialog of the start-up), our loops, the toolkit's dialogs and menus are ended one by one.
void EndAllLoops()
{
    if (g_mainLoopRunning) {
        QCoreApplication::exit(1);
        return;
    }
    for (QEventLoop* loop : g_loops) loop->exit(1);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    while (QWidget* popup = QApplication::activePopupWidget()) {
        // A popup that refuses to close would be returned again and again, so the loop gives up on
        // it.
        if (!popup->close()) break;
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible()) dialog->reject();
}

// Counts each key press it delivers before Qt walks it from the receiver up to the parents, and
// stops what a handler on the user-interface thread throws before it reaches the toolkit.
class QtApplication_t final : public QApplication {
public:
    QtApplication_t(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress) CountKeyPressDelivery();
        // Exceptions on other threads are not caught here, since the failure state and the loops
        // belong to the user-interface thread.
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        // Taken before the call: the handler may delete the receiver before it throws.
        const char* receiverClass = receiver != nullptr ? receiver->metaObject()->className() : "nothing";
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            // valueToKey gives null for event types without a name, such as a custom type 1001,
            // and the number stands in for it.
            const std::string place = "handler of event " + (name ? std::string(name) : std::to_string(static_cast<int>(type))) + " for " + receiverClass;
            CatchHandlerFailure(place.c_str());
            LoopReturned();  // pumped from outside any loop: nothing left to wait for
            return true;
        }
    }
};

} // namespace

// Needs a real exception: rethrow_exception must not be given a null pointer.
std::string DescribeFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of unknown type";
    }
}

HandlerFailureHandler_t SetHandlerFailureHandler(HandlerFailureHandler_t handler)
{
    // After the swap the parameter holds the previous handler, which the caller can keep and set
    // again later.
    std::swap(handler, g_failureHandler);
    return handler;
}

int HandlerFailureCount() noexcept { return g_failures; }

// Works from inside a catch block, where current_exception finds the error; without one it returns
// at once. The first failure is counted, reported and ends the loops. Later ones go only to stderr
// until LoopReturned or Run clears g_ending, so one error and its after-effects give the user one
// report.
void CatchHandlerFailure(const char* place) noexcept
{
    const std::exception_ptr failure = std::current_exception();
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const HandlerFailed_t&) {
        return;  // a loop ended by a failure already handled, unwinding its opener
    } catch (...) {
    }
    try {
        if (g_inFailure || g_ending) {
            std::fprintf(stderr, "while ending after an error, another one in the %s: %s\n", place, DescribeFailure(failure).c_str());
            if (!g_inFailure) EndAllLoops();  // the report shown stays until the user closes it
            return;
        }
        ++g_failures;
        g_inFailure = true;
        // Set before the handler runs and left set afterwards, because loops that are still
        // unwinding may raise further errors.
        g_ending = true;
        std::fprintf(stderr, "an error left the %s: %s\n", place, DescribeFailure(failure).c_str());
        if (g_failureHandler) g_failureHandler(failure, place);
    } catch (...) {
        std::fprintf(stderr, "the error could not be reported\n");
    }
    // Reached even when the handler itself threw, so the loops end in either case.
    g_inFailure = false;
    EndAllLoops();
}

// The loop is kept by address and must outlive the scope, since EndAllLoops calls exit on it.
LoopScope_t::LoopScope_t(QEventLoop& loop) : loop_(&loop), failuresBefore_(g_failures) { g_loops.push_back(loop_); }

LoopScope_t::~LoopScope_t()
{
    // Removes the loop by value and not from the end, so scopes need not close in strict reverse
    // order.
    g_loops.erase(std::remove(g_loops.begin(), g_loops.end(), loop_), g_loops.end());
    LoopReturned();
}

void LoopReturned() noexcept
{
    // With two nested loops ended by one failure, the return of the inner one leaves g_ending set;
    // only when no loop of any kind is left does the next error count as a new one.
    if (g_loops.empty() && !g_mainLoopRunning && QThread::currentThread()->loopLevel() == 0) g_ending = false;
}

struct Application_t::Impl_t {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<QObject> keys;
    std::map<int, IdleListener_t> idle;
    int nextIdle = 1;
    bool idleAgainQueued = false;
    bool inIdle = false;
};

Application_t::Application_t(int& argc, char** argv) : impl_(std::make_unique<Impl_t>())
{
    impl_->app = std::make_unique<QtApplication_t>(argc, argv);
    QApplication::setFont(Font_t(DefaultGuiLogFont()).GetQFont());
    QApplication::setDoubleClickInterval(500);
    g_instance.store(this);
    impl_->keys = std::make_unique<KeyTracker_t>();
    impl_->app->installEventFilter(impl_->keys.get());
    Impl_t* impl = impl_.get();
    // The dispatcher exists only once the application object has been made. It announces that it
    // is about to block when no events are left to handle, which is the moment taken for an idle
    // pass.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, impl->app.get(), [impl] {
            // A listener that pumps events can bring the dispatcher here again; inIdle keeps that
            // from starting a pass within the pass.
            if (impl->inIdle || impl->idle.empty()) return;
            // Holds back queued modal calls for the whole pass, as a listener may pump events.
            const ModalFence_t fence;
            impl->inIdle = true;
            bool again = false;
            const auto listeners = impl->idle;  // a listener may remove itself
            for (const auto& [handle, listener] : listeners) {
                try {
                    // The copy still holds listeners removed during this pass. If listener 1
                    // removes listener 2, count finds no 2 and it is not called.
                    if (impl->idle.count(handle) && listener()) again = true;
                } catch (...) {
                    CatchHandlerFailure("idle pass");
                }
            }
            impl->inIdle = false;
            if (again && !impl->idleAgainQueued) {
                impl->idleAgainQueued = true;
                // The timer does no work of its own: it wakes the dispatcher, which handles
                // pending events and then comes to the next idle pass. The flag keeps it to one
                // timer at a time.
                QTimer::singleShot(0, impl->app.get(), [impl] { impl->idleAgainQueued = false; });
            }
        });
    }
}

Application_t::~Application_t()
{
    // The filter is taken out and destroyed while the application object still exists.
    if (impl_->keys) impl_->app->removeEventFilter(impl_->keys.get());
    impl_->keys.reset();
    g_instance.store(nullptr);
}

Application_t* Application_t::Instance() noexcept { return g_instance.load(); }

bool Application_t::IsUiThread() noexcept
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object every thread counts as the user-interface thread, so callers
    // go ahead directly.
    return !app || QThread::currentThread() == app->thread();
}

int Application_t::Run()
{
    const int failuresBefore = g_failures;
    g_mainLoopRunning = true;
    const int code = QApplication::exec();
    g_mainLoopRunning = false;
    // The main loop has taken the nested loops with it, so the ending is over and later errors are
    // reported afresh.
    g_ending = false;
    // A failure replaces the exit code: the caller gets the exception even if Quit had set a code.
    if (g_failures != failuresBefore) throw HandlerFailed_t();
    return code;
}

void Application_t::Quit(int code) { QApplication::exit(code); }

void Application_t::ProcessEvents(std::uint32_t milliseconds)
{
    if (!QCoreApplication::instance()) return;
    // A handler that failed in here ends the caller's work as it ends a modal dialog's opener.
    const int failuresBefore = g_failures;
    if (milliseconds == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Delivers what the first pass posted, and the pass after it handles what came of that.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds && g_failures == failuresBefore) {
            // This call returns as soon as nothing is pending, so the short sleep keeps the loop
            // from using a whole processor. For 50 milliseconds with 12 gone, the next call may
            // take up to 38.
            QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(milliseconds - timer.elapsed()));
            QThread::msleep(1);
        }
    }
    if (g_failures != failuresBefore) {
        LoopReturned();
        throw HandlerFailed_t();
    }
}

int Application_t::AddIdleListener(IdleListener_t listener)
{
    // Handles start at 1 and are not given out again after removal, so an old handle does not
    // remove a newer listener.
    const int handle = impl_->nextIdle++;
    impl_->idle[handle] = std::move(listener);
    return handle;
}

void Application_t::RemoveIdleListener(int handle) { impl_->idle.erase(handle); }

QApplication& Application_t::Qt() noexcept { return *impl_->app; }

void RunOnUi(const std::function<void()>& fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking call queued to the caller's own thread would wait for itself for ever, so on that
    // thread fn runs directly.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    std::exception_ptr failure;
    // The caller sleeps until fn is done, which keeps the captured references valid. It must not
    // hold anything the user-interface thread is waiting for, or both stand still.
    QMetaObject::invokeMethod(
        app, [&] {
            try {
                fn();
            } catch (...) {
                // Carried back and thrown again on the calling thread; the handler guard in notify
                // does not see it.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure) std::rethrow_exception(failure);
}

namespace {

thread_local const UserWayScope_t* t_userWay = nullptr;  // the innermost scope

} // namespace

// The scopes of a thread form a chain through outer_, so they must end in reverse order on the
// thread that made them.
UserWayScope_t::UserWayScope_t() noexcept : outer_(t_userWay) { t_userWay = this; }
UserWayScope_t::UserWayScope_t(const pal::Event_t& terminate) : terminate_(terminate), outer_(t_userWay)
{
    t_userWay = this;
}
UserWayScope_t::~UserWayScope_t() { t_userWay = outer_; }

// Scopes without an event are passed over, so an inner plain scope still answers with the event of
// an outer one. The pointer leads into that scope and is valid only while it lives.
const pal::Event_t* UserWayScope_t::Terminate() noexcept
{
    for (const UserWayScope_t* scope = t_userWay; scope != nullptr; scope = scope->outer_)
        if (scope->terminate_) return &*scope->terminate_;
    return nullptr;
}

bool UserWayEnded()
{
    const pal::Event_t* terminate = UserWayScope_t::Terminate();
    return terminate != nullptr && terminate->IsSignalled();
}

bool HasWayToUser()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    // The user-interface thread can reach the user unless a fence is up; another thread needs an
    // open UserWayScope_t.
    if (QThread::currentThread() == app->thread()) return !InModalFence();
    return t_userWay != nullptr;
}

// Queued even when called on the user-interface thread, so fn runs after the caller has gone on.
// Without an application it runs at once on the calling thread.
void PostToUi(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

namespace {

int g_fenceDepth = 0;
std::deque<std::function<void()>> g_modalQueue;
bool g_modalRunning = false;
bool g_modalPumpQueued = false;

void PumpModalQueue();

// Looks again after a while: the queue waits for a fence to end or a dialog to close, neither
// of which tells.
void SchedulePump(int milliseconds)
{
    // One timer is enough for the whole queue. A request for 0 milliseconds does not shorten a
    // wait of 50 already under way.
    if (g_modalPumpQueued || !QCoreApplication::instance()) return;
    g_modalPumpQueued = true;
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), [] {
        g_modalPumpQueued = false;
        PumpModalQueue();
    });
}

void PumpModalQueue()
{
    if (g_modalQueue.empty()) return;
    if (!CanStartModal()) {
        SchedulePump(50);
        return;
    }
    // Taken off the queue before it runs, because the call may open a nested loop and queue
    // further calls meanwhile.
    std::function<void()> open = std::move(g_modalQueue.front());
    g_modalQueue.pop_front();
    // What the call throws goes on to the handler guard of the timer's event, as any handler's
    // failure (one that ended the dialog, HandlerFailed_t, is already reported there).
    struct Running_t {
        Running_t() { g_modalRunning = true; }
        ~Running_t()
        {
            g_modalRunning = false;
            // Runs on a throw as well, so one failed call does not leave the rest of the queue
            // waiting.
            if (!g_modalQueue.empty()) SchedulePump(0);
        }
    } const running;
    open();
    LoopReturned();
}

} // namespace

// Counted and not just flagged, so an inner fence that ends leaves the outer one in force.
ModalFence_t::ModalFence_t() noexcept { ++g_fenceDepth; }

ModalFence_t::~ModalFence_t() { --g_fenceDepth; }

bool InModalFence() noexcept { return g_fenceDepth > 0; }

bool CanStartModal()
{
    if (g_fenceDepth > 0 || g_modalRunning) return false;
    // A plain QCoreApplication has no widgets, so no modal widget can be in the way and none is
    // asked for.
    return !qobject_cast<QApplication*>(QCoreApplication::instance()) || QApplication::activeModalWidget() == nullptr;
}

void QueueModal(std::function<void()> open)
{
    if (!QCoreApplication::instance()) {
        open();
        return;
    }
    g_modalQueue.push_back(std::move(open));
    // Even when a modal call could start now, it waits for the timer, so QueueModal returns before
    // open runs.
    SchedulePump(0);
}

std::size_t QueuedModalCount() noexcept { return g_modalQueue.size(); }

Rect_t GetVirtualScreenRect()
{
    Rect_t r;
    if (!QGuiApplication::instance()) return {0, 0, 1024, 768};
    bool first = true;
    for (QScreen* screen : QGuiApplication::screens()) {
        const Rect_t s = FromQRect(screen->geometry());
        // Starts from the first screen and not from an empty rectangle, which would wrongly pull
        // in the origin. Screens {0, 0, 1920, 1080} and {-1280, 0, 0, 1024} give {-1280, 0, 1920,
        // 1080}.
        if (first) r = s;
        else r = {std::min(r.left, s.left), std::min(r.top, s.top), std::max(r.right, s.right), std::max(r.bottom, s.bottom)};
        first = false;
    }
    if (first) return {0, 0, 1024, 768};
    return r;
}

} // namespace pal::gui
