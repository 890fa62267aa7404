#ifndef PPC_EXCEPTIONS_H
#define PPC_EXCEPTIONS_H
// PPC_Exceptions.h - failures of the road to a Pocket PC handheld; each names the device.
#include "glo/GLO_Exception.h"

#include <cstdint>
#include <string>

namespace ppc {

class Exception_t : public glo::CommunicationsError_t {
public:
    Exception_t(const char* sourceFile, unsigned line, std::string deviceName, std::string message = {});
    const std::string& DeviceName() const noexcept { return deviceName_; }

private:
    std::string deviceName_;
};

// A remote call failed; carries the remote's last error and its text.
class Error_t : public Exception_t {
public:
    Error_t(const char* sourceFile, unsigned line, std::string deviceName, std::uint32_t code);
    std::uint32_t Code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

class InitializationError_t : public Error_t {
public:
    using Error_t::Error_t;
};

class UnknownApiVersion_t : public Exception_t {
public:
    UnknownApiVersion_t(const char* sourceFile, unsigned line, std::string deviceName, std::uint32_t version);
    std::uint32_t Version() const noexcept { return version_; }

private:
    std::uint32_t version_;
};

// A reply larger than the buffer that was given for it.
class MemoryOverflow_t : public Exception_t {
public:
    MemoryOverflow_t(const char* sourceFile, unsigned line, std::string deviceName);
};

class RemoteError_t : public Error_t {
public:
    using Error_t::Error_t;
};

class RemoteInstallationError_t : public Error_t {
public:
    using Error_t::Error_t;
};

// The text of a remote error code.
std::string ErrorText(std::uint32_t code);

} // namespace ppc

#endif
