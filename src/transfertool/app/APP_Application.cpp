#include "APP_Application.h"

#include "APP_ErrorLog.h"
#include "APP_Text.h"
#include "pal/PAL_Registry.h"
#include "pal/PAL_Termination.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Window.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Resource.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <optional>
#include <cstdlib>

namespace app {

namespace {

// Tests and runs without a display set MORAVEL_QUIET_MESSAGES: messages go to standard error.
bool Quiet() { return std::getenv("MORAVEL_QUIET_MESSAGES") != nullptr; }

void ShowMessage(const std::string& text, bool error)
{
    std::fprintf(stderr, "Moravel: %s\n", text.c_str());
    if (Quiet()) return;
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon, "Moravel", QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

// The user's settings file, before anything reads it: a damaged one is moved aside (kept) and
// Moravel starts with default settings; the user is told once where it is. What else keeps the
// file from being read goes to the start's guard.
void CheckUserSettings()
{
    pal::Registry_t::ForHive(pal::Hive_t::User)->Verify();
    for (const pal::RegSetAside_t& file : pal::Registry_t::TakeSetAsideFiles())
        ShowMessage(Text(8948, {file.path, file.reason, file.movedTo, "Moravel"}), false);
}

std::string VersionText()
{
    try {
        return win::GetAppMetaData().GetVersionText();
    } catch (const std::exception&) {
        return "?";
    }
}

} // namespace

TerminationWatch_t::TerminationWatch_t(QDialog& frame)
    : frame_(frame), notifier_(std::make_unique<QSocketNotifier>(pal::TerminationRequestFd(), QSocketNotifier::Read)),
      closing_(std::make_unique<QTimer>())
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        const int signal = pal::TakeTerminationRequest();
        if (signal == 0 || closing_->isActive()) return;
        std::fprintf(stderr, "Moravel: signal %d: ending\n", signal);
        closing_->start(20);
        CloseInnermost();
    });
    QObject::connect(closing_.get(), &QTimer::timeout, [this] { CloseInnermost(); });
}

TerminationWatch_t::~TerminationWatch_t() = default;

void TerminationWatch_t::CloseInnermost()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &frame_) return frame_.reject();
    if (pal::gui::Window_t* window = pal::gui::Window_t::FromWidget(modal))
        pal::gui::Window_t::Send(window->Id(), {pal::gui::kMsgCommand, pal::gui::kIdCancel | (pal::gui::kBnClicked << 16), 0, {}});
    else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
}

std::vector<std::string> ParseCardFolders(const std::vector<std::string>& arguments)
{
    std::vector<std::string> folders;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--card") folders.push_back(arguments[++i]);
    return folders;
}

// "--palm FOLDER": the Palm folder of this run instead of the one of the settings.
std::optional<std::string> ParsePalmFolder(const std::vector<std::string>& arguments)
{
    std::optional<std::string> folder;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "--palm") folder = arguments[++i];
    return folder;
}

void ReportToLogAndUser(const err::ErrorInfo_t& info)
{
    const std::string entry = err::EntryText(info, "Moravel", VersionText());
    const err::LogResult_t log = err::AppendToLog(entry, "Moravel");
    std::string buildType = "Release", contact;
    try {
        buildType = win::GetAppMetaData().GetBuildType();
        contact = win::GetAppMetaData().GetBetaContact();
    } catch (const std::exception&) {
    }
    const std::uint32_t id = err::ReportMessageId(log.written, buildType);
    std::string message;
    try {
        message = id == 5608 ? Text(id, {contact}) : Text(id);
    } catch (const std::exception&) {
        message = "Moravel has met an error it cannot recover from and will close.";
    }
    ShowMessage(entry + "\nLog: " + (log.path.empty() ? "-" : log.path) + "\n\n" + message, true);
}

Application_t::Application_t(int& argc, char** argv) : arguments_(argv + 1, argv + argc)
{
    gui_ = std::make_unique<pal::gui::Application_t>(argc, argv);
}

Application_t::~Application_t() = default;

void Application_t::ShowOutcome(const StartupOutcome_t& outcome)
{
    if (outcome.kind == StartupOutcome_t::kFatal) {
        ReportToLogAndUser(outcome.report);
        return;
    }
    if (outcome.kind != StartupOutcome_t::kMessage) return;
    if (outcome.logEntry) err::AppendToLog(err::EntryText(outcome.report, "Moravel", VersionText()), "Moravel");
    ShowMessage(Text(outcome.stringId, {"Moravel"}), true);
}

bool Application_t::InitInstance()
{
    // 1. The language file; without it not one text can be shown but this one.
    const std::string problem = win::CheckResourceModule();
    if (!problem.empty()) {
        std::fprintf(stderr, "Moravel: %s\n", problem.c_str());
        ShowMessage("Incorrect or missing language file.  Please reinstall Moravel_LANG.res. ", false);
        exitCode_ = 1;
        return false;
    }
    err::SetReportSink(&ReportToLogAndUser);
    // 2. The frame, run once inside the guard.
    const std::vector<std::string> cards = ParseCardFolders(arguments_);
    std::unique_ptr<WizardFrame_t> frame;
    // What escapes a handler of the wizard ends it and goes through the same guard.
    std::exception_ptr handlerFailure;
    const pal::gui::HandlerFailureHandler_t previous = pal::gui::SetHandlerFailureHandler(
        [&handlerFailure](std::exception_ptr failure, const std::string&) { handlerFailure = std::move(failure); });
    const StartupOutcome_t outcome = RunStartupGuard([&] {
        CheckUserSettings();
        frame = std::make_unique<WizardFrame_t>(ListProductMaps(tdb::ProductDir_t::Instance()),
                                                DeviceSources_t{{}, cards, ParsePalmFolder(arguments_)});
        const TerminationWatch_t termination(*frame);
        frame->exec();
        pal::gui::LoopReturned();
        if (handlerFailure) std::rethrow_exception(handlerFailure);
    });
    pal::gui::SetHandlerFailureHandler(previous);
    if (frame) frame->close();
    frame.reset();
    ShowOutcome(outcome);
    exitCode_ = outcome.kind == StartupOutcome_t::kNormal ? 0 : 1;
    return false;
}

} // namespace app
