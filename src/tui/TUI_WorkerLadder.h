#ifndef TUI_WORKERLADDER_H
#define TUI_WORKERLADDER_H
// TUI_WorkerLadder.h - the worker ladder of a progress dialog's worker: reports go through the
// channel to the dialog's fatal-error reporter (2/1) and end the dialog (3/1); a broken
// channel is reported on the worker itself.

#include "dio/DIO_Proxy.h"
#include "dio/DIO_Thread.h"
#include "dio/DIO_WorkerLadder.h"
#include "tui/TUI_ProgressDlgIntf.h"

#include <functional>

namespace tui {

class WorkerLadder_t : public dio::WorkerReporter_t {
public:
    // endSelector: the progress interface's End on the channel.
    explicit WorkerLadder_t(dio::AccessPointIntf_t& accessPoint, std::uint32_t endSelector = kSelEnd);

    void ReportHere(const dio::Exception_t& failure) override;
    void Report(const char* sourceFile, unsigned line, const win::StructuredException_t& fault) override;
    void Report(const glo::Exception_t& failure) override;
    void Report(const char* sourceFile, unsigned line, const std::string& text) override;
    void EndProgress() override;

private:
    dio::RemoteReference_t fatal_;
    dio::RemoteReference_t progress_;
    std::uint32_t endSelector_;
};

// The whole of a progress dialog's thread procedure but the work: takes the worker's own copy
// of the access point, runs body with it under the ladder (the thread has a way to the user:
// pal::gui::HasWayToUser), returns 0.
std::uint32_t RunProgressWorker(dio::ThreadParams_t* params, const std::function<void(dio::UIAccessPoint_t&)>& body,
                                const char* workerFile, std::uint32_t endSelector = kSelEnd);

} // namespace tui

#endif
