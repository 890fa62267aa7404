/*
 * Builds the failures of the road to a handheld and keeps the one factory that supplies remotes.
 * MakeRemote runs a copy of the factory last given to SetRemoteFactory; with none installed, or
 * when it returns null, the caller still gets an object, whose connections and calls fail. The
 * exception classes pass through one base that keeps the device name, and ErrorText supplies the
 * wording for those that carry a remote error code.
 */
#include "PPC_Exceptions.h"

#include "PPC_Remote.h"

#include <mutex>

namespace ppc {

namespace {

struct Factory_t {
    std::mutex mutex;
    RemoteFactory_t factory;
};

// A function-local static is built on the first call, once even among threads, so a factory can be
// installed from another file's static initializer.
Factory_t& TheFactory()
{
    static Factory_t factory;
    return factory;
}

// Stands in for the remote interface where none is installed: nothing is ever attached.
class NoRemote_t : public Remote_t {
public:
    std::int32_t Init(std::uint32_t) override { return -1; }
    void Uninit() override {}
    std::int32_t Invoke(const std::u16string&, const std::u16string&, const std::vector<std::uint8_t>&,
                        std::vector<std::uint8_t>&) override
    {
        return -1;
    }
    std::int32_t InvokeStream(const std::u16string&, const std::u16string&, const std::vector<std::uint8_t>&,
                              std::unique_ptr<RemoteStream_t>&) override
    {
        return -1;
    }
    std::uint32_t LastError() const override { return kErrorNotConnected; }
};

} // namespace

void SetRemoteFactory(RemoteFactory_t factory)
{
    std::lock_guard<std::mutex> hold(TheFactory().mutex);
    TheFactory().factory = std::move(factory);
}

std::unique_ptr<Remote_t> MakeRemote()
{
    RemoteFactory_t factory;
    {
        // The lock covers only the copy. The factory runs after it is released, so one that itself
        // calls SetRemoteFactory does not wait on a mutex its own thread holds.
        std::lock_guard<std::mutex> hold(TheFactory().mutex);
        factory = TheFactory().factory;
    }
    std::unique_ptr<Remote_t> remote = factory ? factory() : nullptr;
    if (!remote) remote = std::make_unique<NoRemote_t>();
    return remote;
}

std::string ErrorText(std::uint32_t code)
{
    switch (code) {
    case kErrorFileNotFound: return "The system cannot find the file specified.";
    case kErrorProcNotFound: return "The specified procedure could not be found.";
    case kErrorRemoteFailed: return "An exception occurred in the service when handling the control request.";
    case kErrorNotConnected: return "Element not found: no Pocket PC is attached.";
    case kErrorTimeout: return "This operation returned because the timeout period expired.";
    default: return "Error " + std::to_string(code) + ".";
    }
}

// An empty message becomes the device name plus a general text. The base is built before
// deviceName_, so the name is read for that text before it is moved into the member.
Exception_t::Exception_t(const char* sourceFile, unsigned line, std::string deviceName, std::string message)
    : glo::CommunicationsError_t(sourceFile, line, message.empty() ? deviceName + ": transfer error" : std::move(message)),
      deviceName_(std::move(deviceName))
{
}

Error_t::Error_t(const char* sourceFile, unsigned line, std::string deviceName, std::uint32_t code)
    : Exception_t(sourceFile, line, deviceName, deviceName + ": " + ErrorText(code)), code_(code)
{
}

UnknownApiVersion_t::UnknownApiVersion_t(const char* sourceFile, unsigned line, std::string deviceName, std::uint32_t version)
    : Exception_t(sourceFile, line, deviceName, deviceName + ": unknown interface version " + std::to_string(version)),
      version_(version)
{
}

MemoryOverflow_t::MemoryOverflow_t(const char* sourceFile, unsigned line, std::string deviceName)
    : Exception_t(sourceFile, line, deviceName, deviceName + ": the reply does not fit its buffer")
{
}

} // namespace ppc
