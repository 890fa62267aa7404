/*
 * Gives system errors, settings store errors and processor faults one exception form with readable
 * text. Error codes pass through a formatter into Error_t or RegError_t. A fault signal reaches
 * OnFault, which maps it to a structured exception code, fills an ExceptionPointers_t and calls
 * the thread's translator; the StructuredException_t thrown there walks the stack and is caught
 * again in OnFault for the reporter. InstallStructuredExceptionTranslator must run before faults
 * take this path.
 */
#include "win/WIN_Exception.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Registry.h"
#include "pal/PAL_Signals.h"
#include "pal/PAL_StackTrace.h"
#include "pal/PAL_Thread.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace win {

// Takes code as an errno value. The first line carries the number, so the message says something
// even when the system has no text for it.
std::string FormatErrorMessage(std::uint32_t code)
{
    std::string text = "System error " + std::to_string(code) + "\n";
    std::string system = pal::ErrorText(static_cast<int>(code));
    if (system.size() > 255) system.resize(255);
    if (!system.empty()) text += system + "\n";
    return text;
}

// Reads errno at this moment, so nothing that may change it should run between the failing call
// and this constructor.
Error_t::Error_t(const char* sourceFile, unsigned line)
    : Error_t(sourceFile, line, static_cast<std::uint32_t>(errno)) {}

Error_t::Error_t(const char* sourceFile, unsigned line, std::uint32_t code)
    : Error_t(sourceFile, line, code, FormatErrorMessage(code)) {}

Error_t::Error_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::to_string(code)), code_(code) {}

std::string FormatRegistryErrorMessage(std::uint32_t code)
{
    // The registry store reports the registry's own code numbers, which are not errno values.
    static const struct {
        std::uint32_t code;
        const char* text;
    } texts[] = {
        {pal::kRegNotFound, "No such file or directory"},
        {pal::kRegAccessDenied, "Access denied"},
        {pal::kRegOutOfMemory, "Not enough memory"},
        {pal::kRegInvalidParameter, "Invalid parameter"},
        {pal::kRegBusy, "The settings store is in use by another program"},
        {pal::kRegNoMoreItems, "No more items"},
        {pal::kRegBadDatabase, "The settings database is damaged"},
        {pal::kRegCantOpen, "The settings key cannot be opened"},
        {pal::kRegCantRead, "The settings key cannot be read"},
        {pal::kRegCantWrite, "The settings key cannot be written"},
        {pal::kRegKeyDeleted, "The settings key has been deleted"},
    };
    // A code outside the table falls through to the errno wording, so the table has to list each
    // registry code that needs its own text.
    for (const auto& t : texts)
        if (t.code == code) return "Settings store error " + std::to_string(code) + "\n" + t.text + "\n";
    return FormatErrorMessage(code);
}

// The message takes name before the move, because the base is initialised ahead of name_.
RegError_t::RegError_t(const char* sourceFile, unsigned line, std::string name, std::uint32_t code)
    : Error_t(sourceFile, line, code, FormatRegistryErrorMessage(code) + "; Reg name: " + name),
      name_(std::move(name)) {}

void ThrowSystemError(const char* sourceFile, unsigned line, int code)
{
    throw Error_t(sourceFile, line, static_cast<std::uint32_t>(code));
}

namespace {

// Null means no wording is known and makes the caller print the number. An access violation is
// also null here, as FormatStructuredException handles it first.
const char* KindText(std::uint32_t code)
{
    switch (code) {
    case kGuardPageViolation: return "Guard page at ";
    case kDatatypeMisalignment: return "Data type misalignment at ";
    case kBreakpoint: return "Breakpoint at ";
    case kSingleStep: return "Single step at ";
    case kInPageError: return "In page error at ";
    case kInvalidHandle: return "Invalid handle at ";
    case kIllegalInstruction: return "Illegal instruction at ";
    case kNoncontinuableException: return "Non-continuable exception at ";
    case kInvalidDisposition: return "Invalid disposition at ";
    case kArrayBoundsExceeded: return "Array bounds exceeded at ";
    case kFloatDenormalOperand: return "Float denormal operand at ";
    case kFloatDivideByZero: return "Float divide by zero at ";
    case kFloatInexactResult: return "Float inexact result at ";
    case kFloatInvalidOperation: return "Float invalid operation at ";
    case kFloatOverflow: return "Float overflow at ";
    case kFloatStackCheck: return "Float stack check at ";
    case kFloatUnderflow: return "Float underflow at ";
    case kIntegerDivideByZero: return "Integer divide by zero at ";
    case kIntegerOverflow: return "Integer overflow at ";
    case kPrivilegedInstruction: return "Privileged instruction at ";
    case kStackOverflow: return "Stack overflow at ";
    default: return nullptr;
    }
}

// Addresses are 64-bit here: at least eight digits, never truncated.
std::string Hex(std::uintptr_t value, bool upper, int minDigits)
{
    char buffer[32];
    // The width is only a minimum: 0x1F with eight digits gives "0000001F", and a longer address
    // keeps all its digits. Sixteen digits at most fit the buffer easily.
    std::snprintf(buffer, sizeof buffer, upper ? "%0*llX" : "%0*llx", minDigits,
                  static_cast<unsigned long long>(value));
    return buffer;
}

} // namespace

std::string FormatStructuredException(std::uint32_t code, const ExceptionPointers_t& pointers)
{
    std::string text;
    if (code == kAccessViolation) {
        // For an access violation the first parameter tells the access, zero being a read, and the
        // second is the data address. OnFault fills them in this order.
        text = pointers.parameters[0] == 0 ? "Read" : "Write";
        text += " access violation at data address 0x" + Hex(pointers.parameters[1], false, 1) + ",\n";
    } else if (const char* kind = KindText(code)) {
        text = kind;
    } else {
        text = "Exception: 0x" + Hex(code, true, 1) + " at ";
    }
    return text + "program address 0x" + Hex(pointers.address, true, 8) + ".";
}

StructuredException_t::StructuredException_t(const char* sourceFile, unsigned line, std::uint32_t code,
                                             const ExceptionPointers_t* pointers)
    : glo::Exception_t(sourceFile, line,
                       FormatStructuredException(code, pointers ? *pointers : ExceptionPointers_t{}),
                       "0x" + Hex(pointers ? pointers->address : 0, true, 8)),
      code_(code),
      pointers_(pointers),
      address_(pointers ? pointers->address : 0)
{
    // The trace comes from the fault's own record, so that it starts at the faulting instruction
    // and not in this constructor.
    glo::StackTrace_t walked;
    WalkStack(pointers, walked);
    CaptureStackTraceFrom(std::move(walked));
}

// The record belongs to whoever raised the fault; in OnFault it is a local variable. code_ and
// address_ are copies and do not depend on it.
StructuredException_t::~StructuredException_t() { pointers_ = nullptr; }

// The result is 1 in every case, so a caller learns from trace whether anything was found. It
// stays empty for a null record, a zero address, or a fault address not on the captured stack when
// there is no context either.
int WalkStack(const ExceptionPointers_t* pointers, glo::StackTrace_t& trace)
{
    trace.clear();
    if (pointers == nullptr || pointers->address == 0) return 1;
    // Inside a signal handler the unwinder passes through the signal frame; keep what lies
    // from the faulting instruction outwards.
    glo::StackTrace_t whole = pal::CaptureStack(glo::kMaxStackTrace * 2);
    // Frames ahead of the match belong to the signal handling and are dropped. Capturing twice the
    // limit leaves room for them.
    auto at = std::find(whole.begin(), whole.end(), pointers->address);
    if (at != whole.end()) {
        trace.assign(at, whole.end());
    } else if (pointers->context != nullptr) {
        // The frame pointer leads only to the callers, so the faulting address is put in by hand;
        // the walk is one shorter to keep the total within the limit.
        trace.push_back(pointers->address);
        glo::StackTrace_t rest = pal::WalkFrames(pal::ContextFramePointer(pointers->context),
                                                 glo::kMaxStackTrace - 1);
        trace.insert(trace.end(), rest.begin(), rest.end());
    }
    if (trace.size() > glo::kMaxStackTrace) trace.resize(glo::kMaxStackTrace);
    return 1;
}

void TranslateStructuredException(std::uint32_t code, const ExceptionPointers_t* pointers)
{
    throw StructuredException_t("WIN_Exception.cpp", 32, code, pointers);
}

namespace {

// Each thread has its own translator; null makes OnFault use TranslateStructuredException.
thread_local Translator_t t_translator = nullptr;
// A kept thread's next entry starts without a translator of its own.
[[maybe_unused]] const bool g_translatorReset = (pal::AddThreadEntryReset([] { t_translator = nullptr; }), true);

void DefaultReporter(const StructuredException_t& fault)
{
    std::string text = "Fatal error: " + std::string(fault.what()) + "\n";
    for (std::uintptr_t address : fault.GetStackTrace())
        text += "  0x" + Hex(address, true, 8) + " " + pal::DescribeAddress(address) + "\n";
    // Goes straight to descriptor 2, past the stdio and iostream buffers. The result is taken and
    // ignored because there is nowhere left to report a failure.
    ssize_t ignored = ::write(2, text.data(), text.size());
    (void)ignored;
}

// Never null: it starts with the default, and SetFaultReporter swaps a null for that same default.
std::atomic<FaultReporter_t> g_reporter{DefaultReporter};

std::uint32_t FaultCode(const pal::Fault_t& fault)
{
    switch (fault.signal) {
    case SIGSEGV:
        return fault.stackOverflow ? kStackOverflow : kAccessViolation;
    case SIGBUS:
        // Only a misaligned address is told apart; other bus errors count as a failed page access.
        return fault.code == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
    case SIGILL:
        return (fault.code == ILL_PRVOPC || fault.code == ILL_PRVREG) ? kPrivilegedInstruction
                                                                      : kIllegalInstruction;
    case SIGFPE:
        switch (fault.code) {
        case FPE_INTDIV: return kIntegerDivideByZero;
        case FPE_INTOVF: return kIntegerOverflow;
        case FPE_FLTDIV: return kFloatDivideByZero;
        case FPE_FLTOVF: return kFloatOverflow;
        case FPE_FLTUND: return kFloatUnderflow;
        case FPE_FLTRES: return kFloatInexactResult;
        case FPE_FLTSUB: return kArrayBoundsExceeded;
        // Takes invalid operations and whatever else the signal code may hold.
        default: return kFloatInvalidOperation;
        }
    default:
        // Keeps an unlisted signal recognisable by its number: signal 6 becomes 0xE0000006.
        return 0xE0000000u | static_cast<std::uint32_t>(fault.signal);
    }
}

void OnFault(const pal::Fault_t& fault)
{
    ExceptionPointers_t pointers;
    pointers.code = FaultCode(fault);
    pointers.address = fault.programAddress;
    pointers.context = fault.context;
    // Only these two signals carry a data address; for others the parameter count is not set here.
    if (fault.signal == SIGSEGV || fault.signal == SIGBUS) {
        pointers.numberParameters = 2;
        pointers.parameters[0] = static_cast<std::uintptr_t>(fault.access);
        pointers.parameters[1] = fault.dataAddress;
    }
    // A fault on a thread that never installed a translator is still translated and reported.
    Translator_t translator = t_translator ? t_translator : TranslateStructuredException;
    // No exception may leave the handler. One of another type is swallowed without a report, and a
    // translator that merely returns gives none either.
    try {
        translator(pointers.code, &pointers);
    } catch (const StructuredException_t& e) {
        if (FaultReporter_t reporter = g_reporter.load()) reporter(e);
    } catch (...) {
    }
}

} // namespace

// Sets the translator for the calling thread only and returns the one it had, null on a first
// call.
Translator_t InstallStructuredExceptionTranslator()
{
    Translator_t previous = t_translator;
    t_translator = TranslateStructuredException;
    pal::InstallFaultHandler(OnFault);
    return previous;
}

// Returns the reporter replaced, so that it can be restored; null brings back the default.
FaultReporter_t SetFaultReporter(FaultReporter_t reporter)
{
    return g_reporter.exchange(reporter ? reporter : DefaultReporter);
}

} // namespace win
