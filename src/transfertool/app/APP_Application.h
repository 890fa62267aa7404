#ifndef TRANSFERTOOL_APP_APPLICATION_H
#define TRANSFERTOOL_APP_APPLICATION_H
// APP_Application.h - Moravel's application object: the language file, the error reports, the
// frame run once inside the start-up guard, and the end.

#include "APP_Startup.h"
#include "APP_WizardFrame.h"
#include "dsk/dlg/DSK_MediaPrompter.h"
#include "mpl/MPL_ImageLocation.h"

#include <memory>
#include <string>
#include <vector>

class QDialog;
class QSocketNotifier;
class QTimer;

namespace pal::gui {
class Application_t;
}

namespace app {

// The program's switches: "--card FOLDER" offers a folder as a memory card (repeatable).
std::vector<std::string> ParseCardFolders(const std::vector<std::string>& arguments);

// A request to end (a logout, kill): every open dialog is cancelled as its Cancel button does,
// the innermost first, so that a transfer stops its worker and takes its temporary files away;
// then the frame is rejected and the program ends as after Cancel (its temporary folder goes
// too). The requests come through the pipe of the termination signals.
class TerminationWatch_t {
public:
    explicit TerminationWatch_t(QDialog& frame);
    ~TerminationWatch_t();
    TerminationWatch_t(const TerminationWatch_t&) = delete;
    TerminationWatch_t& operator=(const TerminationWatch_t&) = delete;

private:
    void CloseInnermost();

    QDialog& frame_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QTimer> closing_;
};

class Application_t {
public:
    Application_t(int& argc, char** argv);
    ~Application_t();
    // Runs the whole program; always false (the message loop never runs). ExitInstance() then
    // gives the exit code: 0 after a normal end of the frame, 1 after a failure.
    bool InitInstance();
    int ExitInstance() const noexcept { return exitCode_; }

    // Shows what the start-up guard made of a failure (a message or the fatal-error report).
    static void ShowOutcome(const StartupOutcome_t& outcome);

private:
    // Every map image opened while the program runs asks for its removed medium in this box.
    dsk::MediaPrompter_t mediaPrompter_;
    mpl::MediaPrompterScope_t mediaPrompterScope_{mediaPrompter_};
    std::unique_ptr<pal::gui::Application_t> gui_;
    std::vector<std::string> arguments_;
    int exitCode_ = 0;
};

// Moravel's fatal-error report: the entry goes to Moravel.log, and the user sees it with the
// log's path and the message that fits (5602, 5603 or 5608). Installed by InitInstance.
void ReportToLogAndUser(const err::ErrorInfo_t& info);

} // namespace app

#endif
