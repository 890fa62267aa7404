#ifndef MAP_SLAVEMODEMANAGER_H
#define MAP_SLAVEMODEMANAGER_H
// MAP_SlaveModeManager.h - map synchronisation between programs: the view's centre and scale are
// sent to the other running map programs of the user, and a view received from one moves ours.
// The record is three little-endian doubles (latitude and longitude in degrees, degrees of
// latitude per pixel times 1e6) after a 4-byte little-endian code.

#include "map/MAP_Projector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace map {

constexpr std::size_t kSyncRecordSize = 28;
using SyncRecord_t = std::array<std::uint8_t, kSyncRecordSize>;

// Where records go: the other programs' channels.
class SyncTransport_t {
public:
    virtual ~SyncTransport_t() = default;
    // Peers other than this program.
    virtual std::size_t PeerCount() = 0;
    virtual void SendToPeers(const SyncRecord_t& record) = 0;
};

class SlaveModeManager_t {
public:
    SlaveModeManager_t();
    SlaveModeManager_t(const SlaveModeManager_t&) = delete;
    SlaveModeManager_t& operator=(const SlaveModeManager_t&) = delete;

    void SetEnabled(bool on) noexcept { enabled_ = on; }
    bool IsEnabled() const noexcept { return enabled_; }
    void SetApplying(bool on) noexcept { applying_ = on; }
    void SetTransport(SyncTransport_t* transport) noexcept { transport_ = transport; }

    // Sends the state when its centre or scale changed since the last one published.
    void Publish(const ProjectorState_t& state);
    // A received record (code and the 24 bytes after it); true when accepted as the pending view.
    // Views whose values are not finite, not within the world or whose scale is not positive are
    // refused.
    bool OnCopyData(std::uint32_t code, const std::uint8_t* data, std::size_t size, const ProjectorState_t& current);
    std::unique_ptr<ProjectorState_t> TakePendingView() { return std::move(pending_); }

    static SyncRecord_t Encode(std::uint32_t code, const ProjectorState_t& state);

private:
    bool enabled_ = false;
    bool applying_ = false;
    ProjectorState_t last_;
    std::unique_ptr<ProjectorState_t> pending_;
    SyncTransport_t* transport_ = nullptr;
};

SlaveModeManager_t& GetSlaveModeManager();

} // namespace map

#endif
