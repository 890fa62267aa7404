/*
 * Passes termination signals to ordinary code through a pipe: the handler writes the signal
 * number, and TakeTerminationRequest later drains it outside signal context.
 */
#include "pal/PAL_Termination.h"

#include "pal/PAL_Error.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace pal {

namespace {

// Global because the handler gets no other argument; -1 means that no pipe was made yet.
int g_terminationPipe[2] = {-1, -1};

void OnTerminationSignal(int signal)
{
    // Only async-signal-safe calls; a full pipe already holds a request.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_terminationPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

int TerminationRequestFd()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The pipe has to exist before the handlers are installed, as they write to it.
        // Non-blocking ends keep a full pipe from stalling the handler and let the draining read
        // return.
        if (::pipe2(g_terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) ThrowLastError("termination pipe");
        struct sigaction action {};
        action.sa_handler = &OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGHUP})
            if (::sigaction(signal, &action, nullptr) != 0) ThrowLastError("termination signal handler");
    });
    return g_terminationPipe[0];
}

int TakeTerminationRequest()
{
    if (g_terminationPipe[0] < 0) return 0;
    int last = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(g_terminationPipe[0], bytes, sizeof bytes);
        if (n > 0) {
            // Later bytes replace earlier ones: SIGTERM followed by SIGHUP returns SIGHUP.
            last = bytes[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return last;
    }
}

} // namespace pal
