#ifndef IOL_EXCEPTION_H
#define IOL_EXCEPTION_H
// IOL_Exception.h - the link layer's exceptions, and the text dump of a frame that a bad
// frame's message carries.

#include "glo/GLO_Exception.h"
#include "iol/IOL_Frame.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace iol {

class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {})
        : glo::CommunicationsError_t(sourceFile, line, std::move(message))
    {
    }
};

// A frame whose payload does not fit what its packet id promises; the message is the dump.
class BadFrame_t : public Exception_t {
public:
    BadFrame_t(const Frame_t& frame, const char* sourceFile, unsigned line);
    const Frame_t& GetFrame() const noexcept { return frame_; }

    // "Frame: (ID,DATA)", "ID: <id>" and the payload dump, each ending in a line break.
    static void DescribeFrame(const Frame_t& frame, std::ostream& out);

private:
    Frame_t frame_;
};

// The unit answered a send with the packet that stands for "abort" (code 1).
class Abort_t : public Exception_t {
public:
    Abort_t(const char* sourceFile, unsigned line, std::int32_t code) : Exception_t(sourceFile, line), code_(code) {}
    std::int32_t GetCode() const noexcept { return code_; }

private:
    std::int32_t code_;
};

// 16 bytes a line: offset, the bytes in hexadecimal, then the printable characters.
void DumpFrameBytes(const std::uint8_t* bytes, std::size_t length, std::ostream& out);

} // namespace iol

#endif
