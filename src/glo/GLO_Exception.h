#ifndef GLO_EXCEPTION_H
#define GLO_EXCEPTION_H
// GLO_Exception.h - the exception base of the whole system, the assertion, and the common failure kinds.
// Every exception carries the throw site's source file and line; assertions also carry a stack trace.

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace glo {

// Return addresses, innermost first.
using StackTrace_t = std::vector<std::uintptr_t>;

constexpr std::size_t kMaxStackTrace = 50;

class Exception_t : public std::exception {
public:
    // sourceFile must outlive the exception (a literal such as __FILE__).
    Exception_t(const char* sourceFile, unsigned line, std::string message, std::string extra);
    ~Exception_t() override = default;
    Exception_t(const Exception_t&) = default;
    Exception_t& operator=(const Exception_t&) = default;

    const char* what() const noexcept override { return message_.c_str(); }
    // Catchers that know where the failure happened append it to the message and throw on.
    void AppendMessage(const std::string& text) { message_ += text; }

    std::string GetDetail() const { return extra_; }
    const char* GetSourceFile() const noexcept { return sourceFile_; }
    unsigned GetLine() const noexcept { return line_; }
    const StackTrace_t& GetStackTrace() const noexcept { return trace_; }

    // Fills the trace with the calling thread's stack.
    void CaptureStackTrace();
    // Fills the trace by following saved frame pointers from the caller's frame.
    void WalkFramePointers();
    // Takes the trace a fault's own stack walk produced (win::WalkStack); falls back to the
    // frame-pointer walk when that walk found nothing.
    void CaptureStackTraceFrom(StackTrace_t walked);

protected:
    void SetMessage(std::string message) { message_ = std::move(message); }
    void SetTrace(StackTrace_t trace);

private:
    const char* sourceFile_;
    std::uint16_t line_;
    std::string message_;
    std::string extra_;
    StackTrace_t trace_;
};

// A failed internal consistency check; thrown by glo::Assert in every build.
class Assert_t : public Exception_t {
public:
    Assert_t(const char* sourceFile, unsigned line);
};

// Throws Assert_t (sourceFile, line) when condition is false.
inline void Assert(bool condition, const char* sourceFile, unsigned line)
{
    if (!condition) throw Assert_t(sourceFile, line);
}

// Value out of range, or a lookup that missed; base of every name-lookup miss.
class OutOfRange_t : public Exception_t {
public:
    OutOfRange_t(const char* sourceFile, unsigned line, std::string message = {});
};

// Base of every device-link failure.
class CommunicationsError_t : public Exception_t {
public:
    CommunicationsError_t(const char* sourceFile, unsigned line, std::string message = {});
};

class Timeout_t : public CommunicationsError_t {
public:
    Timeout_t(const char* sourceFile, unsigned line);
};

// A worker was asked to stop; the only exception a worker's top-level handler swallows.
class Terminate_t : public Exception_t {
public:
    Terminate_t(const char* sourceFile, unsigned line);
};

class WindowDoesNotExist_t : public Exception_t {
public:
    WindowDoesNotExist_t(const char* sourceFile, unsigned line);
};

// Text from the user that cannot be read. Carries a user-visible text, given directly
// or as a string id of the language resource file (resolved through the string loader).
class InvalidInput_t : public Exception_t {
public:
    InvalidInput_t(std::string text, const char* sourceFile, unsigned line);
    InvalidInput_t(std::uint32_t stringId, const char* sourceFile, unsigned line);
    // A string id whose "%0".. placeholders GetText fills with args.
    InvalidInput_t(std::uint32_t stringId, std::vector<std::string> args, const char* sourceFile, unsigned line);

    // The user-visible text: the given one, or the string loaded by id.
    std::string GetText() const;
    // The string id, or 0 when the exception was built from a text.
    std::uint32_t GetStringId() const noexcept { return stringId_; }
    const std::vector<std::string>& GetArgs() const noexcept { return args_; }

private:
    std::string text_;
    std::uint32_t stringId_ = 0;
    std::vector<std::string> args_;
};

class FileError_t : public Exception_t {
public:
    FileError_t(const char* sourceFile, unsigned line, std::string path);
    const std::string& GetPath() const noexcept { return path_; }

private:
    std::string path_;
};

class BadNumberFormat_t : public Exception_t {
public:
    BadNumberFormat_t(std::string text, const char* sourceFile, unsigned line);
};

class LocaleDoesNotExist_t : public Exception_t {
public:
    LocaleDoesNotExist_t(const char* sourceFile, unsigned line, std::string localeName);
};

// How string ids become texts. The resource library installs its loader when it is
// loaded; until then (and in tests without one) ids resolve to "#<id>".
using StringLoader_t = std::string (*)(std::uint32_t id);
StringLoader_t SetStringLoader(StringLoader_t loader);
std::string LoadString(std::uint32_t id);

} // namespace glo

#endif
