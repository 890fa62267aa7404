#ifndef NET_HTTPXFERDIALOG_H
#define NET_HTTPXFERDIALOG_H
// NET_HttpXferDialog.h - files downloaded on a worker thread behind the modal progress dialog
// (template 5884, the percentage bar): a companion thread shows the phase, the percentage and,
// from the seventh rise on, the remaining time. OK when every file came whole (the caller's
// list then holds one path per file), Cancel when it was cancelled, did not fit (string 7710)
// or failed (string 7709).

#include "net/NET_Download.h"
#include "tui/TUI_ProgressDlg.h"

#include <memory>
#include <string>
#include <vector>

namespace dio {
class Thread_t;
}

namespace net {

// The remaining time of a run that has taken elapsedMs for percent of the work: strings
// 10400 (hours and minutes), 10401 (minutes, rounded up) or 10402 (seconds).
std::string RemainingTimeText(double elapsedMs, double percent);
std::string RemainingTimeText(std::uint32_t remainingMs);

class HttpXferDialog_t : public tui::ProgressDlg_t {
public:
    struct Job_t;

    // The files go to folder; settings gives trust, agent and proxy handling.
    HttpXferDialog_t(const Connection_t& settings, std::vector<XferFile_t> files, std::string folder,
                     std::shared_ptr<SmartTempFileList_t> list, bool closeAtEnd);
    ~HttpXferDialog_t() override;

    void SetDone() override;

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    std::shared_ptr<Job_t> job_;
    bool closeAtEnd_;
    std::unique_ptr<dio::Thread_t> thread_;
};

} // namespace net

#endif
