/*
 * Turns failures into ErrorInfo_t records and delivers each to one process-wide sink, on the
 * calling thread or through a cross-thread call. On the worker side a constructor fills the record
 * and Report flattens it onto a stack; the reference pops the fields in mirrored order, checks the
 * result and passes it to its target. Push order and pop order must match exactly, so a field
 * added on one side needs its mirrored place on the other. FatalDialog_t ends at the sink in
 * g_sink, which is never null.
 */
#include "err/ERR_FatalDialog.h"

#include "dio/DIO_Exception.h"

#include <atomic>
#include <cstdio>
#include <sstream>

namespace err {

namespace {

enum : std::uint32_t { kReportSelector = 0 };

void WriteToStandardError(const ErrorInfo_t& info)
{
    std::ostringstream text;
    text << "Fatal error in " << info.sourceFile << ", line " << info.line << ":\n" << info.message << '\n';
    if (!info.extra.empty()) text << info.extra << '\n';
    if (info.hasProgramAddress) text << "Program address: 0x" << std::hex << info.programAddress << std::dec << '\n';
    for (std::uintptr_t address : info.stackTrace) text << "  0x" << std::hex << address << '\n';
    std::fputs(text.str().c_str(), stderr);
}

// Starts with the standard error writer, so a report made before SetReportSink still comes out. It
// is atomic because one thread may report while another swaps the sink.
std::atomic<ReportSink_t> g_sink{&WriteToStandardError};

} // namespace

ErrorInfo_t MakeErrorInfo(const glo::Exception_t& failure)
{
    ErrorInfo_t info;
    // A std::string must not be built from a null pointer, so a missing file name becomes empty
    // text.
    info.sourceFile = failure.GetSourceFile() != nullptr ? failure.GetSourceFile() : "";
    info.line = failure.GetLine();
    info.message = failure.what();
    info.extra = failure.GetDetail();
    info.stackTrace = failure.GetStackTrace();
    return info;
}

ReportSink_t SetReportSink(ReportSink_t sink)
{
    // Null puts the standard error writer back, which lets Report call the sink without a test.
    // The previous sink is returned so that a caller can restore it.
    return g_sink.exchange(sink != nullptr ? sink : &WriteToStandardError);
}

FatalDialog_t::FatalDialog_t(const glo::Exception_t& failure)
{
    Report(MakeErrorInfo(failure));
}

void FatalDialog_t::Report(const ErrorInfo_t& info)
{
    g_sink.load()(info);
}

void FatalDialogRef_t::Call(dio::Stack_t& stack)
{
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    if (selector != kReportSelector) throw dio::Exception_t(__FILE__, __LINE__);
    ErrorInfo_t info;
    info.sourceFile = stack.PopString();
    info.line = stack.PopUInt32(__FILE__, __LINE__);
    info.message = stack.PopString();
    info.extra = stack.PopString();
    info.hasProgramAddress = stack.PopUInt32(__FILE__, __LINE__) != 0;
    const std::uint32_t addressLow = stack.PopUInt32(__FILE__, __LINE__);
    const std::uint32_t addressHigh = stack.PopUInt32(__FILE__, __LINE__);
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 0x7F and
    // low 0x10 give 0x7F00000010.
    info.programAddress = static_cast<std::uint64_t>(addressHigh) << 32 | addressLow;
    const std::uint32_t count = stack.PopUInt32(__FILE__, __LINE__);
    // The count is checked before the loop relies on it: two 32-bit words per address make 8
    // bytes, so a size of 40 admits at most 5 addresses.
    dio::Assert(count <= stack.GetSize() / 8, __FILE__, __LINE__);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t low = stack.PopUInt32(__FILE__, __LINE__);
        const std::uint32_t high = stack.PopUInt32(__FILE__, __LINE__);
        info.stackTrace.push_back(static_cast<std::uintptr_t>(static_cast<std::uint64_t>(high) << 32 | low));
    }
    // Anything left over means the two sides disagree on the layout; this is checked before the
    // target sees the report.
    dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
    target_->Report(info);
    if (!stack.oneWay) stack.PushUInt32(selector);
}

ProxyFatalDialog_t::ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const glo::Exception_t& failure)
    : dio::Proxy_t(reference)
{
    Report(MakeErrorInfo(failure));
}

ProxyFatalDialog_t::ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const char* sourceFile, unsigned line,
                                       const win::StructuredException_t& fault)
    : dio::Proxy_t(reference)
{
    // Message, detail and stack trace come from the fault; file and line are then replaced by the
    // caller's.
    ErrorInfo_t info = MakeErrorInfo(fault);
    info.sourceFile = sourceFile;
    info.line = line;
    // The faulting instruction's address; the fault's code is in the message.
    info.hasProgramAddress = true;
    info.programAddress = fault.GetProgramAddress();
    Report(info);
}

ProxyFatalDialog_t::ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const char* sourceFile, unsigned line,
                                       const std::exception& failure)
    : ProxyFatalDialog_t(reference, sourceFile, line, std::string(failure.what()))
{
}

ProxyFatalDialog_t::ProxyFatalDialog_t(dio::ReferenceIntf_t& reference, const char* sourceFile, unsigned line,
                                       const std::string& text)
    : dio::Proxy_t(reference)
{
    ErrorInfo_t info;
    info.sourceFile = sourceFile;
    info.line = line;
    info.message = text;
    Report(info);
}

void ProxyFatalDialog_t::Report(const ErrorInfo_t& info)
{
    dio::Stack_t stack;
    // Pushed in reverse of the reference's pops.
    for (auto it = info.stackTrace.rbegin(); it != info.stackTrace.rend(); ++it) {
        // The high half goes first so that the low half is popped first. Widening keeps the shift
        // valid where addresses have 32 bits.
        const auto value = static_cast<std::uint64_t>(*it);
        stack.PushUInt32(static_cast<std::uint32_t>(value >> 32));
        stack.PushUInt32(static_cast<std::uint32_t>(value));
    }
    // Pushed after the addresses, so the reference knows how many to pop before it reaches them.
    stack.PushUInt32(static_cast<std::uint32_t>(info.stackTrace.size()));
    stack.PushUInt32(static_cast<std::uint32_t>(info.programAddress >> 32));
    stack.PushUInt32(static_cast<std::uint32_t>(info.programAddress));
    stack.PushUInt32(info.hasProgramAddress ? 1 : 0);
    stack.PushString(info.extra);
    stack.PushString(info.message);
    stack.PushUInt32(info.line);
    stack.PushString(info.sourceFile);
    dio::Proxy_t::Call(kReportSelector, stack);
}

} // namespace err
