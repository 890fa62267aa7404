#ifndef PAL_APPLICATION_H
#define PAL_APPLICATION_H
// PAL_Application.h - the application object: the toolkit's event loop on the thread that made
// it (the user-interface thread), idle hooks, calls marshalled onto that thread, and the
// desktop's size for the foundation. One per process; tests make one with the offscreen platform.

#include "pal/PAL_Event.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QApplication;
class QEventLoop;

namespace pal::gui {

class Application_t {
public:
    // Makes the toolkit's application object. argc and argv must live as long as this object.
    Application_t(int& argc, char** argv);
    ~Application_t();
    Application_t(const Application_t&) = delete;
    Application_t& operator=(const Application_t&) = delete;

    static Application_t* Instance() noexcept;
    static bool IsUiThread() noexcept;

    // The message loop; returns the code given to Quit.
    int Run();
    void Quit(int code = 0);
    // Handles the waiting events (and posted messages) and returns; with a time, keeps
    // handling for that many milliseconds. Throws HandlerFailed_t when a handler failed in it.
    static void ProcessEvents(std::uint32_t milliseconds = 0);

    // Called each time the loop has handled its events and is about to wait. A listener
    // returning true asks to be called again before the loop waits (more idle work to do).
    using IdleListener_t = std::function<bool()>;
    int AddIdleListener(IdleListener_t listener);
    void RemoveIdleListener(int handle);

    // The main window (null: none yet); modeless dialogs and message boxes use it as owner.
    void SetMainWindow(WindowId_t id) noexcept { mainWindow_ = id; }
    WindowId_t GetMainWindow() const noexcept { return mainWindow_; }

    // The toolkit's own application object.
    QApplication& Qt() noexcept;

private:
    struct Impl_t;
    std::unique_ptr<Impl_t> impl_;
    WindowId_t mainWindow_ = kNoWindow;
};

// Runs fn on the user-interface thread and waits for it; on that thread itself, runs it at
// once. An exception from fn is passed back to the caller. Without an application object
// fn runs on the calling thread.
void RunOnUi(const std::function<void()>& fn);
// Queues fn for the user-interface thread and returns at once.
void PostToUi(std::function<void()> fn);

// Whether the calling thread may wait for the user (AskUser): the user-interface thread of an
// application outside a modal fence, and a worker while a UserWayScope_t lives on it. Any other
// thread has no way to the user: the user-interface thread may be waiting for it.
bool HasWayToUser();
// Marks the calling thread as one whose owner keeps serving the user-interface thread until it
// ends (a progress dialog's worker). Scopes nest. Given the worker's terminate event, the
// questions it asks end once its owner sets the event (AskUser).
class UserWayScope_t {
public:
    UserWayScope_t() noexcept;
    explicit UserWayScope_t(const pal::Event_t& terminate);
    ~UserWayScope_t();
    UserWayScope_t(const UserWayScope_t&) = delete;
    UserWayScope_t& operator=(const UserWayScope_t&) = delete;

    // The terminate event of the calling thread's innermost scope that has one; null without.
    static const pal::Event_t* Terminate() noexcept;

private:
    std::optional<pal::Event_t> terminate_;
    const UserWayScope_t* outer_;
};
// Whether the owner of the calling thread's way to the user has set its terminate event: a
// question ended without an answer then (the worker stops).
bool UserWayEnded();

// Modal dialogs start from the event loop, one at a time. Never from inside a look at the waiting
// input or an idle pass: the dialog's own loop would run inside theirs, with the input held for
// the window below, and take no clicks or keys. While a ModalFence_t lives (the input probes, the
// idle pass), InModalFence answers true and queued dialogs wait.
class ModalFence_t {
public:
    ModalFence_t() noexcept;
    ~ModalFence_t();
    ModalFence_t(const ModalFence_t&) = delete;
    ModalFence_t& operator=(const ModalFence_t&) = delete;
};
bool InModalFence() noexcept;
// Whether a modal dialog may open now: no fence, no modal window shown, no queued dialog running.
bool CanStartModal();
// Queues open (a call that runs a modal dialog) for the event loop, which makes it when a dialog
// may start, in the order queued, the next one only once the one before has closed. Without an
// application object open runs at once.
void QueueModal(std::function<void()> open);
// The queued dialogs not yet opened (tests).
std::size_t QueuedModalCount() noexcept;

// What an event handler throws stops where the loop called it, never inside the toolkit. The
// first such failure goes to the failure handler (the program's report, shown at once), then
// every loop is told to end: an error that escapes a handler is the end of the program. Failures
// while the loops end are written to standard error only.
using HandlerFailureHandler_t = std::function<void(std::exception_ptr failure, const std::string& place)>;
// Returns the previous handler; without one the failure is written to standard error.
HandlerFailureHandler_t SetHandlerFailureHandler(HandlerFailureHandler_t handler);
// What a failure says: its what(), or that it was of an unknown type.
std::string DescribeFailure(const std::exception_ptr& failure);
// Inside a catch block where the loop called a handler: notes the exception in flight.
void CatchHandlerFailure(const char* place) noexcept;
// How many failures were noted (a loop compares the count before and after).
int HandlerFailureCount() noexcept;
// Thrown where one of our loops (a modal dialog, the main loop) returns because a handler
// failed inside it, so that the code that opened it goes no further. Already reported.
class HandlerFailed_t : public std::runtime_error {
public:
    HandlerFailed_t() : std::runtime_error("an event handler failed") {}
};
// Where a loop that is not one of ours (a message box's, a plain dialog's exec) has returned:
// once no loop runs any more, the loops a failure ended have all returned and the next failure
// is reported again.
void LoopReturned() noexcept;
// A loop of ours while it runs: the failure handling ends it; Failed tells whether a failure was
// noted since it began (its opener then throws HandlerFailed_t).
class LoopScope_t {
public:
    explicit LoopScope_t(QEventLoop& loop);
    ~LoopScope_t();
    LoopScope_t(const LoopScope_t&) = delete;
    LoopScope_t& operator=(const LoopScope_t&) = delete;
    bool Failed() const noexcept { return HandlerFailureCount() != failuresBefore_; }

private:
    QEventLoop* loop_;
    int failuresBefore_;
};

// Whether a key is held down now, as the user-interface thread has seen the keyboard
// (GetAsyncKeyState); kVkShift, kVkControl and kVkMenu follow the modifiers of the last input.
bool IsKeyDown(std::uint32_t virtualKey);

// The rectangle of all screens together (screen coordinates).
Rect_t GetVirtualScreenRect();

} // namespace pal::gui

#endif
