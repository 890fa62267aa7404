#ifndef ERR_FATALDIALOG_H
#define ERR_FATALDIALOG_H
// ERR_FatalDialog.h - the fatal-error reporter as the worker threads and progress dialogs use
// it: its interface, the reporter object, and the cross-thread pair (key 2/1) through which a
// worker reports on the user-interface thread.
//
// How a report reaches the user is decided by the report sink that the error reporting
// installs (SetReportSink); until then reports go to standard error.

#include "dio/DIO_Proxy.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"

#include <cstdint>
#include <exception>
#include <string>

namespace err {

struct ErrorInfo_t {
    std::string sourceFile;
    unsigned line = 0;
    std::string message;
    std::string extra;
    bool hasProgramAddress = false;
    std::uint64_t programAddress = 0;
    // Return addresses for the report only; never followed.
    glo::StackTrace_t stackTrace;
};

ErrorInfo_t MakeErrorInfo(const glo::Exception_t& failure);

class FatalDialogIntf_t {
public:
    virtual ~FatalDialogIntf_t() = default;
    virtual void Report(const ErrorInfo_t& info) = 0;
};

// Where reports end up. Called on whichever thread reports; must be thread-safe.
using ReportSink_t = void (*)(const ErrorInfo_t& info);
ReportSink_t SetReportSink(ReportSink_t sink);

class FatalDialog_t : public FatalDialogIntf_t {
public:
    // A reporter that reports only when asked (the progress dialogs' user-interface side).
    FatalDialog_t() = default;
    // Reports the failure at once on the calling thread.
    explicit FatalDialog_t(const glo::Exception_t& failure);
    void Report(const ErrorInfo_t& info) override;
};

// User-interface side: unmarshals a report and hands it to its target.
class FatalDialogRef_t : public dio::ReferenceIntf_t {
public:
    explicit FatalDialogRef_t(FatalDialogIntf_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override;

private:
    FatalDialogIntf_t* target_;
};

// Worker side: each constructor reports at once through the reference (a two-way call).
class ProxyFatalDialog_t : public FatalDialogIntf_t, public dio::Proxy_t {
public:
    ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const glo::Exception_t& failure);
    ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const char* sourceFile, unsigned line,
                       const win::StructuredException_t& fault);
    ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const char* sourceFile, unsigned line,
                       const std::exception& failure);
    ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const char* sourceFile, unsigned line,
                       const std::string& text);

    void Report(const ErrorInfo_t& info) override;
};

} // namespace err

#endif
