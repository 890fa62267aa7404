#ifndef DIO_LOCALACCESSPOINT_H
#define DIO_LOCALACCESSPOINT_H
// DIO_LocalAccessPoint.h - the user-interface side of the channel: the registered call targets
// of one owner window by key, and the server that carries out one posted call on them.
// User-interface thread only.

#include "dio/DIO_CallRecord.h"
#include "dio/DIO_Reference.h"

#include <map>
#include <memory>

namespace dio {

// Does not own the references; their owners register and unregister them.
class LocalAccessPoint_t : public AccessPointIntf_t {
public:
    // A key already present is a dio::Assert failure.
    void Register(const Key_t& key, ReferenceIntf_t& reference);
    void Unregister(const Key_t& key) noexcept;
    bool IsRegistered(const Key_t& key) const { return references_.count(key) != 0; }

    // Pops the key, calls the registered reference and, unless one-way, pushes the key back.
    void Call(Stack_t& stack) override;

private:
    std::map<Key_t, ReferenceIntf_t*> references_;
};

class UIServer_t {
public:
    explicit UIServer_t(LocalAccessPoint_t& local) : local_(&local) {}
    virtual ~UIServer_t() = default;

    // Carries out one posted call and releases its worker. A call whose worker has already
    // given up (terminate) is dropped unserved. When the call fails here, the worker is
    // released with the failure (it throws dio::CallFailed_t) and the exception goes on to the
    // owner window's handler, which reports it on this thread.
    virtual void Serve(const std::shared_ptr<CallRecord_t>& call);

private:
    LocalAccessPoint_t* local_;
};

} // namespace dio

#endif
