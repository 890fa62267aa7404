#ifndef MAP_LOCALSYNCCHANNEL_H
#define MAP_LOCALSYNCCHANNEL_H
// MAP_LocalSyncChannel.h - the channel map synchronisation travels on: one local seqpacket socket
// per program in a folder of the user's runtime folder that only the user may enter; every peer's
// user is checked on each connection.

#include "map/MAP_SlaveModeManager.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace map {

class SyncChannelError_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LocalSyncChannel_t : public SyncTransport_t {
public:
    using Receiver_t = std::function<void(std::uint32_t code, const std::uint8_t* data, std::size_t size)>;

    // $XDG_RUNTIME_DIR/velmor-mapsync, made with mode 0700 when missing. Throws
    // SyncChannelError_t when the runtime folder is unset or not absolute, or the folder is a
    // link, not a folder, not the user's, or open to others.
    static std::string DefaultFolder();
    // Binds this program's socket in the folder (checked as above).
    explicit LocalSyncChannel_t(const std::string& folder);
    ~LocalSyncChannel_t() override;
    LocalSyncChannel_t(const LocalSyncChannel_t&) = delete;
    LocalSyncChannel_t& operator=(const LocalSyncChannel_t&) = delete;

    // The listening socket, for the event loop to watch.
    int Fd() const noexcept { return listenFd_; }
    // Accepts the waiting connections and passes each well-formed record of the user's own
    // programs to receive; others are dropped. Returns the number passed on.
    int Receive(const Receiver_t& receive);

    std::size_t PeerCount() override;
    void SendToPeers(const SyncRecord_t& record) override;

private:
    std::string folder_;
    std::string path_;
    int listenFd_ = -1;
};

} // namespace map

#endif
