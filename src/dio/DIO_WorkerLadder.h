#ifndef DIO_WORKERLADDER_H
#define DIO_WORKERLADDER_H
// DIO_WorkerLadder.h - the ladder of handlers with which every worker entry ends. The body runs
// in one try block; what each handler does with the error is up to the reporter:
//   glo::Terminate_t            nothing, the thread ends quietly;
//   dio::CallFailed_t           the user-interface side already reported it: only end the progress;
//   dio::Exception_t            the channel itself is broken: report on this thread, tell nobody;
//   win::StructuredException_t  report through the channel, then end the progress;
//   glo::Exception_t            the same, with the exception's own file and line;
//   std::exception              the same, with the worker's file, a line and the exception's text;
//   anything else               the same, with the text "Unknown error.".
// Each handler body is itself guarded: nothing leaves the ladder.

#include "dio/DIO_Exception.h"
#include "win/WIN_Exception.h"

#include <cstdint>
#include <functional>
#include <string>

namespace dio {

class WorkerReporter_t {
public:
    virtual ~WorkerReporter_t() = default;
    // On the worker thread itself, without the channel.
    virtual void ReportHere(const Exception_t& failure) = 0;
    // Through the channel to the owner's fatal-error reporter.
    virtual void Report(const char* sourceFile, unsigned line, const win::StructuredException_t& fault) = 0;
    virtual void Report(const glo::Exception_t& failure) = 0;
    virtual void Report(const char* sourceFile, unsigned line, const std::string& text) = 0;
    // Ends the progress display without marking the work done.
    virtual void EndProgress() = 0;
};

// Installs the fault translator for the calling thread, runs body under the ladder and
// returns 0. workerFile names the worker's source file in reports of foreign exceptions.
std::uint32_t RunWorker(const std::function<void()>& body, WorkerReporter_t& reporter, const char* workerFile);

} // namespace dio

#endif
