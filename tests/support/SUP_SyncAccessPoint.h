#ifndef SUP_SYNCACCESSPOINT_H
#define SUP_SYNCACCESSPOINT_H
// SUP_SyncAccessPoint.h - the cross-thread call layer without threads or windows: an access
// point that serves every call at once on a local access point and keeps the bytes it was
// handed, for tests of what a proxy puts on the channel.

#include "dio/DIO_LocalAccessPoint.h"

#include <cstdint>
#include <vector>

namespace support {

class SyncAccess_t : public dio::AccessPointIntf_t {
public:
    explicit SyncAccess_t(dio::LocalAccessPoint_t& local) : local_(&local) {}
    void Call(dio::Stack_t& stack) override
    {
        posted = stack.GetBytes();
        local_->Call(stack);
    }
    std::vector<std::uint8_t> posted;

private:
    dio::LocalAccessPoint_t* local_;
};

} // namespace support

#endif
