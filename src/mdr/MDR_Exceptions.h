#ifndef MDR_EXCEPTIONS_H
#define MDR_EXCEPTIONS_H
// MDR_Exceptions.h - the failures of the search-index trimmer. Its callers turn Exception_t
// and Assert_t into the program's general exception, keeping module, line and message; Abort_t
// (the progress callback asked to stop) passes through to them.

#include <cstdint>
#include <exception>
#include <string>

namespace mdr {

class Exception_t : public std::exception {
public:
    // module must outlive the exception (a literal).
    Exception_t(const char* module, unsigned line, std::string message = {});
    const char* what() const noexcept override { return message_.c_str(); }
    const char* GetModule() const noexcept { return module_; }
    unsigned GetLine() const noexcept { return line_; }

private:
    const char* module_;
    unsigned line_;
    std::string message_;
};

// A broken consistency check or a request the trimmer cannot serve; the message is empty.
class Assert_t : public Exception_t {
public:
    Assert_t(const char* module, unsigned line) : Exception_t(module, line) {}
};

// The progress callback returned false.
class Abort_t : public std::exception {
public:
    const char* what() const noexcept override { return "search index trim stopped"; }
};

// Throws Assert_t when condition is false.
void Verify(bool condition, const char* module, unsigned line);

// Bytes that hold n: 0 for 0, 1 up to 255, 2 up to 65535, 3 up to 16777215, else 4.
unsigned ByteWidth(std::uint64_t n);
// The engine's width: as ByteWidth, but 1 for 0; values that need more than 4 bytes fail with
// Exception_t.
unsigned EngineWidth(std::uint64_t n, const char* module, unsigned line);

} // namespace mdr

#endif
