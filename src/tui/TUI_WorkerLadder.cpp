#include "tui/TUI_WorkerLadder.h"

#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_Application.h"
#include "tui/TUI_ProgressDlgIntf.h"

namespace tui {

WorkerLadder_t::WorkerLadder_t(dio::AccessPointIntf_t& accessPoint, std::uint32_t endSelector)
    : fatal_(dio::kFatalDialogInterface, accessPoint),
      progress_(dio::kProgressDlgInterface, accessPoint),
      endSelector_(endSelector)
{
}

namespace {

// Ends a progress dialog whatever its interface: only the selector of End is needed.
class EndCall_t : public ProgressProxyBase_t {
public:
    using ProgressProxyBase_t::ProgressProxyBase_t;
    void End(std::uint32_t selector) { CallSimple(selector); }
};

} // namespace

void WorkerLadder_t::ReportHere(const dio::Exception_t& failure)
{
    err::FatalDialog_t report(failure);
}

void WorkerLadder_t::Report(const char* sourceFile, unsigned line, const win::StructuredException_t& fault)
{
    err::ProxyFatalDialog_t report(fatal_, sourceFile, line, fault);
}

void WorkerLadder_t::Report(const glo::Exception_t& failure)
{
    err::ProxyFatalDialog_t report(fatal_, failure);
}

void WorkerLadder_t::Report(const char* sourceFile, unsigned line, const std::string& text)
{
    err::ProxyFatalDialog_t report(fatal_, sourceFile, line, text);
}

void WorkerLadder_t::EndProgress()
{
    EndCall_t(progress_).End(endSelector_);
}

std::uint32_t RunProgressWorker(dio::ThreadParams_t* params, const std::function<void(dio::UIAccessPoint_t&)>& body,
                                const char* workerFile, std::uint32_t endSelector)
{
    dio::Assert(params != nullptr, __FILE__, __LINE__);
    dio::UIAccessPoint_t access = params->GetAccessPoint();
    WorkerLadder_t ladder(access, endSelector);
    // The dialog serves the user-interface thread until the worker ends: the worker may ask the
    // user (a map's medium to put back); a question ends when the dialog stops the worker.
    const pal::gui::UserWayScope_t way(access.GetTerminateEvent().Handle());
    return dio::RunWorker([&] { body(access); }, ladder, workerFile);
}

} // namespace tui
