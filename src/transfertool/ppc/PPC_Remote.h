#ifndef PPC_REMOTE_H
#define PPC_REMOTE_H
// PPC_Remote.h - the remote interface to a Pocket PC handheld: a connection opened with a time
// limit, the handheld library's functions called by name with a block of input bytes and answered
// with a block of reply bytes, a write stream for the map image, and the last error of a failed
// call.
//
// This system has no remote interface of its own to a real handheld on Linux: the remotes are
// made by the factory installed with SetRemoteFactory (the simulated handheld of the tests and the
// demo); without one every connection fails, so no Pocket PC is ever found.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ppc {

// Error codes of failed calls the program tells apart.
constexpr std::uint32_t kErrorFileNotFound = 2;      // the library is missing on the handheld
constexpr std::uint32_t kErrorProcNotFound = 120;    // the function is missing in it
constexpr std::uint32_t kErrorRemoteFailed = 1064;   // the function failed on the handheld
constexpr std::uint32_t kErrorNotConnected = 1167;   // no handheld attached
constexpr std::uint32_t kErrorTimeout = 1460;

class RemoteStream_t {
public:
    virtual ~RemoteStream_t() = default;
    // False when the write failed; written tells how many bytes were taken.
    virtual bool Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) = 0;
    // Finishes the stream: the handheld keeps what was written.
    virtual void Release() = 0;
};

class Remote_t {
public:
    virtual ~Remote_t() = default;
    // 0 when connected within timeoutMs, else the failure (LastError tells why).
    virtual std::int32_t Init(std::uint32_t timeoutMs) = 0;
    virtual void Uninit() = 0;
    // 0 on success with the reply filled; non-zero on failure.
    virtual std::int32_t Invoke(const std::u16string& library, const std::u16string& function,
                                const std::vector<std::uint8_t>& input, std::vector<std::uint8_t>& reply) = 0;
    // Opens the function's write stream; 0 on success.
    virtual std::int32_t InvokeStream(const std::u16string& library, const std::u16string& function,
                                      const std::vector<std::uint8_t>& input, std::unique_ptr<RemoteStream_t>& stream) = 0;
    virtual std::uint32_t LastError() const = 0;
};

using RemoteFactory_t = std::function<std::unique_ptr<Remote_t>()>;
// The factory every connection uses from now on; an empty one: no handheld can be reached.
void SetRemoteFactory(RemoteFactory_t factory);
// A new remote of the installed factory (one that never connects without one).
std::unique_ptr<Remote_t> MakeRemote();

} // namespace ppc

#endif
