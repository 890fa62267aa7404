#ifndef DIO_EXCEPTION_H
#define DIO_EXCEPTION_H
// DIO_Exception.h - failures of the cross-thread call layer itself. The layer checks its own
// invariants with dio::Assert, which throws dio::Exception_t (not glo::Assert_t), so that a
// worker's ladder can tell a broken channel from an ordinary error.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace dio {

class Exception_t : public glo::Exception_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {}, std::string extra = {});
};

// Throws Exception_t (sourceFile, line) with an empty message when condition is false.
inline void Assert(bool condition, const char* sourceFile, unsigned line)
{
    if (!condition) throw Exception_t(sourceFile, line);
}

// A pop asked for more bytes than the stack holds. The message names the requested size, the
// stack size and the stack's bytes.
class BadStackException_t : public Exception_t {
public:
    BadStackException_t(const char* sourceFile, unsigned line, std::string message);
};

// A failed system call of the layer (a post to a window that is gone, a failed wait). Message:
// the system text of the code; extra text: the code in decimal.
class WindowsError_t : public Exception_t {
public:
    WindowsError_t(const char* sourceFile, unsigned line, std::uint32_t code);
    std::uint32_t GetCode() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

// The user-interface side of a call failed; the failure was reported there, and the worker
// is released with this instead of being left waiting. Message and extra text are the
// original failure's, with its source file and line.
class CallFailed_t : public Exception_t {
public:
    CallFailed_t(const char* sourceFile, unsigned line, std::string message, std::string extra);
};

// Thrown by a worker to end its work at once after it has told the user why; the worker that
// throws it catches it ahead of its ladder.
class ExitThread_t {};

} // namespace dio

#endif
