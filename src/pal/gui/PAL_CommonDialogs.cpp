// PAL_CommonDialogs.cpp - message boxes, file dialogs and links.
#include "pal/gui/PAL_CommonDialogs.h"

#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace pal::gui {

namespace {

// Puts message boxes, file dialogs and links in front of the user, or in front of a handler
// installed in their place. A box or file dialog copies its handler, moves to the user-interface
// thread with RunOnUi and runs the handler there or, without one, the Qt dialog. AskUser takes a
// longer way for workers: it posts a PendingBox_t, which waits out modal fences and ends early on
// the worker's terminate event, while the worker polls a future. Links pass CheckLink before a
// handler or the desktop gets them. One mutex guards the three handlers.
std::mutex g_handlerMutex;
MessageBoxHandler_t g_boxHandler;
FileDialogHandler_t g_fileHandler;
OpenLinkHandler_t g_linkHandler;

// Hands out a copy so that the lock is released before the handler runs. A handler may then open
// another box or replace itself without blocking on this non-recursive mutex.
template <class T>
T Copy(const T& handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return handler;
}

// The answer when nobody chose: kIdCancel where the box has Cancel, kIdAbort for
// abort/retry/ignore and kIdNo for yes/no. A plain box has one button, hence kIdOk.
std::int32_t DefaultAnswer(std::uint32_t flags)
{
    switch (flags & kMbTypeMask) {
    case kMbOkCancel: case kMbYesNoCancel: case kMbRetryCancel: return kIdCancel;
    case kMbAbortRetryIgnore: return kIdAbort;
    case kMbYesNo: return kIdNo;
    default: return kIdOk;
    }
}

// ended (when given) is looked at while the box shows: once it answers true the box closes
// without a choice.
std::int32_t ShowBox(const MessageBoxRequest_t& request, const std::function<bool()>& ended)
{
    QWidget* owner = nullptr;
    if (Window_t* w = Window_t::FromId(request.owner)) owner = w->GetWidget();
    QMessageBox box(owner);
    box.setText(QString::fromStdString(request.text));
    box.setWindowTitle(QString::fromStdString(request.caption));
    switch (request.flags & kMbIconMask) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    if (request.flags & kMbTopmost) box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    // The buttons in the order the kMbDefButton flags count them, each with the id to return for
    // it. Used again after the box closes to turn Qt's button back into an id.
    std::vector<std::pair<QMessageBox::StandardButton, std::int32_t>> buttons;
    switch (request.flags & kMbTypeMask) {
    case kMbOkCancel: buttons = {{QMessageBox::Ok, kIdOk}, {QMessageBox::Cancel, kIdCancel}}; break;
    case kMbAbortRetryIgnore: buttons = {{QMessageBox::Abort, kIdAbort}, {QMessageBox::Retry, kIdRetry}, {QMessageBox::Ignore, kIdIgnore}}; break;
    case kMbYesNoCancel: buttons = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}, {QMessageBox::Cancel, kIdCancel}}; break;
    case kMbYesNo: buttons = {{QMessageBox::Yes, kIdYes}, {QMessageBox::No, kIdNo}}; break;
    case kMbRetryCancel: buttons = {{QMessageBox::Retry, kIdRetry}, {QMessageBox::Cancel, kIdCancel}}; break;
    default: buttons = {{QMessageBox::Ok, kIdOk}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const auto& b : buttons) all |= b.first;
    box.setStandardButtons(all);
    // Index into buttons. kMbDefButton3 on a yes/no box gives 2 with two buttons, so the test
    // below leaves the default to Qt.
    std::size_t def = 0;
    if (request.flags & kMbDefButton2) def = 1;
    if (request.flags & kMbDefButton3) def = 2;
    if (def < buttons.size()) box.setDefaultButton(buttons[def].first);
    QTimer watch;
    // The timer fires inside the box's own event loop, so the terminate event is noticed within
    // about 50 ms without the user touching the box.
    if (ended) {
        QObject::connect(&watch, &QTimer::timeout, &box, [&box, &ended] {
            if (ended()) box.reject();
        });
        watch.start(50);
    }
    // Compared after exec: if a handler failed while the box's loop ran, its closing is no answer,
    // and the exception stops the caller.
    const int failuresBefore = HandlerFailureCount();
    box.exec();
    LoopReturned();
    if (HandlerFailureCount() != failuresBefore) throw HandlerFailed_t();
    // The terminate event wins over a click made at the same moment: a stopped worker gets the
    // default answer.
    if (ended && ended()) return DefaultAnswer(request.flags);
    const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
    for (const auto& b : buttons)
        if (b.first == chosen) return b.second;
    return DefaultAnswer(request.flags);
}

// An empty text ends the list. The example below splits into six parts, the last two empty, so the
// loop stops at index 4. An empty filter gives one part and no pair, hence an empty result.
QString QtFilter(const std::string& filter)
{
    // "Text|a;b|Text|c||" -> "Text (a b);;Text (c)"
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << parts[i] + " (" + patterns + ")";
    }
    return out.join(";;");
}

// The answer of a handler, or of the box shown (until ended, when given).
std::int32_t Answer(const MessageBoxRequest_t& request, const std::function<bool()>& ended)
{
    const MessageBoxHandler_t handler = Copy(g_boxHandler);
    std::int32_t answer = DefaultAnswer(request.flags);
    // A handler can answer without an application object, since RunOnUi then calls it on the
    // calling thread. A real box cannot be shown, so the default stands.
    if (!QApplication::instance() && !handler) return answer;
    RunOnUi([&] { answer = handler ? handler(request) : ShowBox(request, ended); });
    return answer;
}

// A worker's box waiting for the user-interface thread; ended once the worker's terminate event
// (when it has one) is set.
struct PendingBox_t {
    MessageBoxRequest_t request;
    std::optional<pal::Event_t> terminate;
    std::promise<std::int32_t> answer;

    bool Ended() const { return terminate && terminate->IsSignalled(); }
};

// Runs on the user-interface thread and settles the promise once, by a value or an exception;
// until then the timer's copy of pending keeps it alive. The terminate event is looked at before
// the fence, so a stopped worker's box does not keep polling.
void ShowUnfenced(const std::shared_ptr<PendingBox_t>& pending)
{
    if (pending->Ended()) {
        // The worker has stopped waiting: the box is not shown any more.
        pending->answer.set_value(DefaultAnswer(pending->request.flags));
        return;
    }
    if (InModalFence()) {
        // The fence ends without telling: looked at again after a while.
        QTimer::singleShot(50, QCoreApplication::instance(), [pending] { ShowUnfenced(pending); });
        return;
    }
    try {
        std::function<bool()> ended;
        if (pending->terminate) ended = [pending] { return pending->Ended(); };
        pending->answer.set_value(Answer(pending->request, ended));
    } catch (...) {
        // Carried over to the worker, where answer.get() throws it, instead of escaping into the
        // event loop.
        pending->answer.set_exception(std::current_exception());
    }
}

bool IsSafeFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // Answered before the permission test, as directories normally carry execute bits. stat
    // follows symbolic links, so the target is what counts.
    if (S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) return false;
    // The desktop's opener would start programs and launchers: never from a link.
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return false;
    const QString lower = QString::fromStdString(path).toLower();
    return !lower.endsWith(".desktop");
}

} // namespace

MessageBoxHandler_t SetMessageBoxHandler(MessageBoxHandler_t handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return std::exchange(g_boxHandler, std::move(handler));
}

std::int32_t MessageBox(const MessageBoxRequest_t& request)
{
    return Answer(request, nullptr);
}

std::int32_t AskUser(const MessageBoxRequest_t& request)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) return MessageBox(request);
    auto pending = std::make_shared<PendingBox_t>();
    pending->request = request;
    // Terminate() belongs to the calling thread, so it is read here on the worker, not in the
    // posted call.
    if (const pal::Event_t* terminate = UserWayScope_t::Terminate()) pending->terminate = *terminate;
    // The copy and the future are taken before pending is moved into the posted call; after that
    // this function no longer reaches the box.
    const std::optional<pal::Event_t> terminate = pending->terminate;
    std::future<std::int32_t> answer = pending->answer.get_future();
    // The posted call alone holds the box: dropped without running (its loop gone), it breaks
    // the promise and the worker does not wait for ever.
    PostToUi([pending = std::move(pending)] { ShowUnfenced(pending); });
    // A stopped worker does not wait for the user-interface thread (its owner may be waiting for
    // the worker): the box ends there on its own.
    while (answer.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (terminate && terminate->IsSignalled()) return DefaultAnswer(request.flags);
    try {
        return answer.get();
    } catch (const std::future_error& e) {
        if (e.code() != std::future_errc::broken_promise) throw;
        return DefaultAnswer(request.flags);  // never asked: as if the user had cancelled
    }
}

bool EnvironmentSwitchOn(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

std::int32_t MessageBox(WindowId_t owner, const std::string& text, const std::string& caption, std::uint32_t flags)
{
    return MessageBox(MessageBoxRequest_t{owner, text, caption, flags});
}

FileDialogHandler_t SetFileDialogHandler(FileDialogHandler_t handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return std::exchange(g_fileHandler, std::move(handler));
}

std::optional<std::string> RunFileDialog(const FileDialogRequest_t& request)
{
    const FileDialogHandler_t handler = Copy(g_fileHandler);
    std::optional<std::string> result;
    if (!QApplication::instance() && !handler) return result;
    RunOnUi([&] {
        if (handler) {
            result = handler(request);
            return;
        }
        QWidget* owner = nullptr;
        if (Window_t* w = Window_t::FromId(request.owner)) owner = w->GetWidget();
        const QString title = QString::fromStdString(request.title);
        const QString start = QString::fromStdString(request.initialPath);
        const QString filter = QtFilter(request.filter);
        const QString chosen = request.save ? QFileDialog::getSaveFileName(owner, title, start, filter, nullptr, QFileDialog::DontUseNativeDialog)
                                            : QFileDialog::getOpenFileName(owner, title, start, filter, nullptr, QFileDialog::DontUseNativeDialog);
        if (!chosen.isEmpty()) result = chosen.toStdString();
    });
    return result;
}

std::optional<std::string> CheckLink(const std::string& link)
{
    const QString text = QString::fromStdString(link).trimmed();
    if (text.isEmpty()) return std::nullopt;
    // Trimming took the white space at the ends; a control character left in the text, a line
    // break or tab included, refuses the link.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return std::nullopt;
    if (text.startsWith('/')) {
        if (!IsSafeFile(text.toStdString())) return std::nullopt;
        return QUrl::fromLocalFile(text).toString(QUrl::FullyEncoded).toStdString();
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https") {
        if (url.host().isEmpty()) return std::nullopt;
        return url.toString(QUrl::FullyEncoded).toStdString();
    }
    if (scheme == "file") {
        // A file URL naming another machine is refused; an empty host and localhost both mean this
        // one.
        if (!url.host().isEmpty() && url.host() != "localhost") return std::nullopt;
        const QString local = url.toLocalFile();
        if (local.isEmpty() || !IsSafeFile(local.toStdString())) return std::nullopt;
        // Rebuilt from the path that was checked, so a query or fragment of the given link does
        // not go along.
        return QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded).toStdString();
    }
    return std::nullopt;
}

OpenLinkHandler_t SetOpenLinkHandler(OpenLinkHandler_t handler)
{
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    return std::exchange(g_linkHandler, std::move(handler));
}

bool OpenLink(const std::string& link)
{
    const std::optional<std::string> url = CheckLink(link);
    if (!url) return false;
    // The check has been made by now, so a handler gets the encoded URL and is not called for a
    // refused link.
    const OpenLinkHandler_t handler = Copy(g_linkHandler);
    if (handler) return handler(*url);
    bool opened = false;
    RunOnUi([&] { opened = QDesktopServices::openUrl(QUrl(QString::fromStdString(*url), QUrl::StrictMode)); });
    return opened;
}

} // namespace pal::gui
