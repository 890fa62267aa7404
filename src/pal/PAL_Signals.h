#ifndef PAL_SIGNALS_H
#define PAL_SIGNALS_H
// PAL_Signals.h - processor faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL) reported before the process ends.
// A fault cannot be turned into a C++ exception that unwinds the faulting code safely;
// the handler reports it and the process then ends with the signal's default action.

#include <cstdint>

namespace pal {

enum class Access_t { Read = 0, Write = 1, Execute = 8 };

struct Fault_t {
    int signal = 0;
    int code = 0;                        // si_code
    std::uintptr_t programAddress = 0;   // the faulting instruction
    std::uintptr_t dataAddress = 0;      // SIGSEGV/SIGBUS: the address accessed
    Access_t access = Access_t::Read;
    bool stackOverflow = false;          // SIGSEGV just below the thread's stack
    const void* context = nullptr;       // the signal's ucontext_t
};

using FaultHandler_t = void (*)(const Fault_t&);

// Installs the process-wide handler (the last call wins) and gives the calling
// thread an alternate signal stack. Returns the previous handler.
FaultHandler_t InstallFaultHandler(FaultHandler_t handler);

// Gives the calling thread an alternate signal stack, so that a stack overflow
// on it can still be reported. Every thread that runs our code calls it once.
void EnsureAltStack();

// The frame pointer register of a signal context (for frame walks), or null.
const void* ContextFramePointer(const void* context);

} // namespace pal

#endif
