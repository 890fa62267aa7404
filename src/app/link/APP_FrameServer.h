#ifndef APP_FRAMESERVER_H
#define APP_FRAMESERVER_H
// APP_FrameServer.h - the user-interface thread's end of the device link: connection statuses,
// the frame listener interface, the dispatcher that keeps the connected unit's identity and
// hands frames to listeners by packet id, and the queue of frames waiting to be sent.
//
// The dispatcher walks a copy of its registry, so listeners may register and unregister from
// inside a call; a listener removed during a broadcast is not called afterwards.

#include "glo/GLO_Optional.h"
#include "ioa/IOA_Identity.h"
#include "ioa/IOA_Packet.h"
#include "iol/IOL_Link.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace app {

class ConnectionStatus_t {
public:
    enum Status_t : std::int32_t {
        kNoUnit = 0,      // no unit; the link is being (re)opened
        kIdentified = 1,  // the unit's identity frames were delivered
        kLost = 2,        // link lost or stopped
        kFailed = 3,      // the receive thread ended on an error: ask whether to restart
    };
};

class FrameListener_t : public ConnectionStatus_t {
public:
    virtual ~FrameListener_t() = default;
    virtual void OnFrame(const iol::Frame_t& frame) = 0;
    virtual void OnConnectionStatus(Status_t status) = 0;
};

// The queue shared by the user-interface thread (pushes) and the receive thread (pops, clears).
class SharedTxQueue_t {
public:
    virtual ~SharedTxQueue_t() = default;
    static SharedTxQueue_t& Instance();
    void Push(const iol::Frame_t& frame);
    bool TryPop(iol::Frame_t& frame);
    void Clear();
    std::size_t GetSize() const;

private:
    mutable std::mutex mutex_;
    std::deque<iol::Frame_t> queue_;
};

class FrameServer_t : public FrameListener_t, public iol::Link_t {
public:
    explicit FrameServer_t(SharedTxQueue_t& queue = SharedTxQueue_t::Instance());
    static FrameServer_t& Instance();

    void AddListener(FrameListener_t* listener, std::uint16_t packetId);
    void RemoveListener(FrameListener_t* listener, std::uint16_t packetId);

    // A frame that cannot be decoded is reported to the error log and dropped: a unit never
    // reaches the fatal-error path with a damaged frame.
    void OnFrame(const iol::Frame_t& frame) override;
    void OnConnectionStatus(Status_t status) override;

    // Nothing is ever received here: a frame with id 0 at once.
    void Receive(iol::Frame_t& frame, std::uint32_t timeout) override;
    // Queues a copy for the receive thread.
    void Send(const iol::Frame_t& frame, std::uint32_t timeout) override;

    const glo::Optional_t<Status_t>& GetStatus() const noexcept { return status_; }
    const glo::Optional_t<ioa::ProductData_t>& GetProductData() const noexcept { return productData_; }
    const glo::Optional_t<ioa::Protocols_t>& GetProtocols() const noexcept { return protocols_; }
    const glo::Optional_t<ioa::UnitIdPacket_t>& GetUnitId() const noexcept { return unitId_; }
    const glo::Optional_t<ioa::UnitNamePacket_t>& GetUnitName() const noexcept { return unitName_; }
    const glo::Optional_t<ioa::Power169Packet_t>& GetPowerSetting169() const noexcept { return power169_; }
    const glo::Optional_t<ioa::Power171Packet_t>& GetPowerSetting171() const noexcept { return power171_; }
    bool HasPowerSettings() const noexcept { return hasPowerSettings_; }
    // Whether any unit sent its battery state since the program started (a lost connection
    // does not forget it).
    bool BatteryReportedThisRun() const noexcept { return batteryReported_; }

    // Status 3: ask the user whether to restart the link and, on yes, restart it.
    void SetRestartHandlers(std::function<bool()> ask, std::function<void()> restart);
    // Where damaged frames are reported (standard error by default).
    void SetErrorLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }

private:
    void NoteIdentity(const iol::Frame_t& frame);
    void ForgetIdentity();
    bool IsRegistered(FrameListener_t* listener, std::uint16_t packetId) const;

    SharedTxQueue_t* queue_;
    std::map<FrameListener_t*, std::set<std::uint16_t>> registry_;
    glo::Optional_t<Status_t> status_;
    glo::Optional_t<ioa::ProductData_t> productData_;
    glo::Optional_t<ioa::Protocols_t> protocols_;
    glo::Optional_t<ioa::UnitIdPacket_t> unitId_;
    glo::Optional_t<ioa::UnitNamePacket_t> unitName_;
    glo::Optional_t<ioa::Power169Packet_t> power169_;
    glo::Optional_t<ioa::Power171Packet_t> power171_;
    bool hasPowerSettings_ = false;
    bool batteryReported_ = false;
    std::function<bool()> askRestart_;
    std::function<void()> restart_;
    std::function<void(const std::string&)> log_;
};

} // namespace app

#endif
