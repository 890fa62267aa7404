#include "pal/PAL_Signals.h"

#include "pal/PAL_CrashRecord.h"

#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace pal {

namespace {

std::atomic<FaultHandler_t> g_handler{nullptr};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

std::uintptr_t ProgramCounter(const ucontext_t* uc)
{
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

Access_t AccessKind(const ucontext_t* uc)
{
#if defined(__x86_64__)
    // Page-fault error code: bit 1 write, bit 4 instruction fetch.
    auto err = static_cast<unsigned long>(uc->uc_mcontext.gregs[REG_ERR]);
    if (err & 0x10) return Access_t::Execute;
    if (err & 0x2) return Access_t::Write;
#else
    (void)uc;
#endif
    return Access_t::Read;
}

bool NearStackEnd(std::uintptr_t address)
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* base = nullptr;
    size_t size = 0;
    bool near = false;
    if (pthread_attr_getstack(&attr, &base, &size) == 0) {
        auto low = reinterpret_cast<std::uintptr_t>(base);
        near = address + 65536 >= low && address < low + 4096;
    }
    pthread_attr_destroy(&attr);
    return near;
}

void OnFault(int sig, siginfo_t* info, void* context)
{
    auto* uc = static_cast<const ucontext_t*>(context);
    Fault_t fault;
    fault.signal = sig;
    fault.code = info->si_code;
    fault.programAddress = ProgramCounter(uc);
    fault.dataAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    fault.context = context;
    if (sig == SIGSEGV) {
        fault.access = AccessKind(uc);
        fault.stackOverflow = NearStackEnd(fault.dataAddress);
    }
    // First what the next start reads. Once it is written, nothing but async-signal-safe calls
    // follow: the fault may have struck inside the allocator or with a lock held, where the
    // handler's exceptions and texts would hang. Without a record the handler is all there is.
    if (!WriteCrashRecord(fault))
        if (FaultHandler_t handler = g_handler.load()) handler(fault);

    // End the process with the signal's own default action (core dump, exit status).
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);
}

} // namespace

namespace {

// The alternate stack of one thread, released when the thread ends.
class AltStack_t {
public:
    AltStack_t()
    {
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
        const std::size_t size = 64 * 1024;
        memory_ = std::malloc(size);
        if (memory_ == nullptr) return;
        stack_t ss{};
        ss.ss_sp = memory_;
        ss.ss_size = size;
        ss.ss_flags = 0;
        if (sigaltstack(&ss, nullptr) != 0) {
            std::free(memory_);
            memory_ = nullptr;
        }
    }
    ~AltStack_t()
    {
        if (memory_ == nullptr) return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(memory_);
    }
    AltStack_t(const AltStack_t&) = delete;
    AltStack_t& operator=(const AltStack_t&) = delete;

private:
    void* memory_ = nullptr;
};

} // namespace

void EnsureAltStack()
{
    thread_local AltStack_t stack;
    (void)stack;
}

FaultHandler_t InstallFaultHandler(FaultHandler_t handler)
{
    FaultHandler_t previous = g_handler.exchange(handler);
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true)) {
        struct sigaction sa{};
        sa.sa_sigaction = OnFault;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        for (int sig : kSignals) sigaction(sig, &sa, nullptr);
    }
    EnsureAltStack();
    return previous;
}

const void* ContextFramePointer(const void* context)
{
    if (context == nullptr) return nullptr;
    auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
    return reinterpret_cast<const void*>(uc->uc_mcontext.regs[29]);
#else
    (void)uc;
    return nullptr;
#endif
}

} // namespace pal
