#ifndef SPO_EXCEPTION_H
#define SPO_EXCEPTION_H
// SPO_Exception.h - failures of a serial port: short transfers, failed system calls (with a
// text in the user's terms) and line errors reported by the driver.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace spo {

// A read or write moved fewer bytes than asked.
class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string message = {})
        : glo::CommunicationsError_t(sourceFile, line, std::move(message))
    {
    }
};

// A system call on the port failed; code is the errno value.
class CommFileError_t : public Exception_t {
public:
    CommFileError_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string message);
    std::uint32_t GetCode() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

// Line-error bits, in the order their texts take precedence.
enum : std::uint32_t {
    kCeMode = 0x8000,
    kCeBreak = 0x10,
    kCeDnsSelect = 0x800,
    kCeFrame = 0x8,
    kCeIoError = 0x400,
    kCeOutOfPaper = 0x1000,
    kCeOverrun = 0x2,
    kCeParallelTimeout = 0x200,
    kCeRxOverflow = 0x1,
    kCeRxParity = 0x4,
    kCeTxFull = 0x100,
};

// The port reported line errors; the message names the first error of the mask.
class CommError_t : public Exception_t {
public:
    CommError_t(const char* sourceFile, unsigned line, std::uint32_t mask);
    std::uint32_t GetMask() const noexcept { return mask_; }
    static std::string DescribeMask(std::uint32_t mask);

private:
    std::uint32_t mask_;
};

} // namespace spo

#endif
