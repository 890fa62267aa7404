#ifndef WIN_EXCEPTION_H
#define WIN_EXCEPTION_H
// WIN_Exception.h - failed system calls (win::Error_t, win::RegError_t) and processor faults
// (win::StructuredException_t), with the fault translation every thread installs first.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace win {

// "System error <code>\n" and the system's own text for the code (an errno value, "Permission
// denied"), followed by a line break; nothing after the first line break when there is no text.
std::string FormatErrorMessage(std::uint32_t code);

// "Settings store error <code>\n" and its text for the codes of the registry store (registry
// numbering: 5 access denied,
// 87 invalid parameter, 259 no more items, 1009 damaged database ...).
std::string FormatRegistryErrorMessage(std::uint32_t code);

class Error_t : public glo::Exception_t {
public:
    // Takes the calling thread's last error (errno) at construction.
    Error_t(const char* sourceFile, unsigned line);
    Error_t(const char* sourceFile, unsigned line, std::uint32_t code);

    std::uint32_t GetCode() const noexcept { return code_; }

protected:
    Error_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string message);

private:
    std::uint32_t code_;
};

// A failed registry call: the message of win::Error_t, then "; Reg name: " and the key or value name.
class RegError_t : public Error_t {
public:
    RegError_t(const char* sourceFile, unsigned line, std::string name, std::uint32_t code);
    const std::string& GetName() const noexcept { return name_; }

private:
    std::string name_;
};

// Fault codes, as the error report names them.
enum : std::uint32_t {
    kGuardPageViolation = 0x80000001,
    kDatatypeMisalignment = 0x80000002,
    kBreakpoint = 0x80000003,
    kSingleStep = 0x80000004,
    kAccessViolation = 0xC0000005,
    kInPageError = 0xC0000006,
    kInvalidHandle = 0xC0000008,
    kIllegalInstruction = 0xC000001D,
    kNoncontinuableException = 0xC0000025,
    kInvalidDisposition = 0xC0000026,
    kArrayBoundsExceeded = 0xC000008C,
    kFloatDenormalOperand = 0xC000008D,
    kFloatDivideByZero = 0xC000008E,
    kFloatInexactResult = 0xC000008F,
    kFloatInvalidOperation = 0xC0000090,
    kFloatOverflow = 0xC0000091,
    kFloatStackCheck = 0xC0000092,
    kFloatUnderflow = 0xC0000093,
    kIntegerDivideByZero = 0xC0000094,
    kIntegerOverflow = 0xC0000095,
    kPrivilegedInstruction = 0xC0000096,
    kStackOverflow = 0xC00000FD,
};

// What is known of a processor fault. For an access violation parameter 0 is the kind of
// access (0 read, 1 write, 8 execute) and parameter 1 the data address.
struct ExceptionPointers_t {
    std::uint32_t code = 0;
    std::uintptr_t address = 0;        // the faulting instruction
    std::uint32_t numberParameters = 0;
    std::uintptr_t parameters[2] = {0, 0};
    const void* context = nullptr;     // the signal's machine context, when there is one
};

class StructuredException_t : public glo::Exception_t {
public:
    StructuredException_t(const char* sourceFile, unsigned line, std::uint32_t code,
                          const ExceptionPointers_t* pointers);
    StructuredException_t(const StructuredException_t&) = default;
    ~StructuredException_t() override;

    std::uint32_t GetCode() const noexcept { return code_; }
    std::uintptr_t GetProgramAddress() const noexcept { return address_; }
    // The fault's record; valid only while the fault is being handled.
    const ExceptionPointers_t* GetPointers() const noexcept { return pointers_; }

private:
    std::uint32_t code_;
    const ExceptionPointers_t* pointers_;
    std::uintptr_t address_;
};

// The message of a fault: kind part, then "program address 0x<address>.".
std::string FormatStructuredException(std::uint32_t code, const ExceptionPointers_t& pointers);

// Fills trace from the fault's context, innermost (the faulting instruction) first; returns 1.
int WalkStack(const ExceptionPointers_t* pointers, glo::StackTrace_t& trace);

using Translator_t = void (*)(std::uint32_t code, const ExceptionPointers_t* pointers);

// Throws win::StructuredException_t for the fault.
[[noreturn]] void TranslateStructuredException(std::uint32_t code, const ExceptionPointers_t* pointers);

// Makes TranslateStructuredException the calling thread's translator and returns the previous one.
// A fault on the thread is translated and the exception handed to the fault reporter; the process
// then ends (a fault cannot unwind the faulting code safely). Every thread calls this first.
Translator_t InstallStructuredExceptionTranslator();

// Where a translated fault goes before the process ends; the fatal-error report installs itself
// here. The default writes the message and the stack trace to standard error.
using FaultReporter_t = void (*)(const StructuredException_t& fault);
FaultReporter_t SetFaultReporter(FaultReporter_t reporter);

// Turns a platform-layer failure into win::Error_t at the throw site.
[[noreturn]] void ThrowSystemError(const char* sourceFile, unsigned line, int code);

} // namespace win

#endif
