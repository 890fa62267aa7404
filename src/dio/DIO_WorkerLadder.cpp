/*
 * Runs a worker's body and turns what it throws into calls on the reporter, so that neither the
 * body's exceptions nor a handler's own reach the caller.
 */
#include "dio/DIO_WorkerLadder.h"

#include <exception>

namespace dio {

namespace {

template <class F>
void Guarded(F&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
    }
}

} // namespace

std::uint32_t RunWorker(const std::function<void()>& body, WorkerReporter_t& reporter, const char* workerFile)
{
    win::InstallStructuredExceptionTranslator();
    // Handlers are tried from top to bottom, so CallFailed_t must stand ahead of its base
    // Exception_t, and that ahead of glo::Exception_t.
    try {
        body();
    } catch (const glo::Terminate_t&) {
    } catch (const CallFailed_t&) {
        Guarded([&] { reporter.EndProgress(); });
    } catch (const Exception_t& e) {
        Guarded([&] { reporter.ReportHere(e); });
    } catch (const win::StructuredException_t& e) {
        const unsigned line = __LINE__;
        // Report and EndProgress are guarded separately, so the progress still ends when the
        // report throws.
        Guarded([&] { reporter.Report(workerFile, line, e); });
        Guarded([&] { reporter.EndProgress(); });
    } catch (const glo::Exception_t& e) {
        Guarded([&] { reporter.Report(e); });
        Guarded([&] { reporter.EndProgress(); });
    } catch (const std::exception& e) {
        const unsigned line = __LINE__;
        Guarded([&] { reporter.Report(workerFile, line, e.what()); });
        Guarded([&] { reporter.EndProgress(); });
    } catch (...) {
        const unsigned line = __LINE__;
        Guarded([&] { reporter.Report(workerFile, line, "Unknown error."); });
        Guarded([&] { reporter.EndProgress(); });
    }
    return 0;
}

} // namespace dio
