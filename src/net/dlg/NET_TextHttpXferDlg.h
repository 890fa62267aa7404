#ifndef NET_TEXTHTTPXFERDLG_H
#define NET_TEXTHTTPXFERDLG_H
// NET_TextHttpXferDlg.h - an HTTP request run on a worker thread behind the modal progress
// dialog (template 5884, the moving bar): the phases of the exchange are shown by a companion
// thread, Cancel ends it at once, and the reply text comes back to the caller's slot. A failed
// exchange says string 7709 and ends the dialog with Cancel.
//
// The worker's request, the progress and the result are shared by the dialog, the worker and the
// companion, and both threads are waited for before the dialog goes: nothing outlives its owner.

#include "net/NET_HttpFile.h"
#include "tui/TUI_ProgressDlg.h"

#include <memory>
#include <optional>
#include <string>

namespace dio {
class Thread_t;
}

namespace net {

enum class Phase_t : std::uint32_t { kStart = 0, kRequest = 1, kReceiving = 2, kFinished = 3 };

// The text of a phase (items 5883): strings 7706, 7707, 7708.
std::string PhaseText(Phase_t phase);

class TextHttpXferDlg_t : public tui::ProgressDlg_t {
public:
    struct Job_t;

    TextHttpXferDlg_t(bool secure, Connection_t& connection, Verb_t verb, std::optional<std::string>& reply,
                      const std::string& objectPath, std::unique_ptr<err::FatalDialogIntf_t> reporter, const std::string& body);
    ~TextHttpXferDlg_t() override;

    void SetDone() override;

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    std::shared_ptr<Job_t> job_;
    std::optional<std::string>& reply_;
    std::unique_ptr<dio::Thread_t> thread_;
};

// Runs the exchange modally: the reply when the dialog ended with OK.
std::optional<std::string> PostText(Connection_t& connection, const std::string& objectPath, const std::string& body);

} // namespace net

#endif
