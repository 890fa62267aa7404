#ifndef VDX_DEVICE_H
#define VDX_DEVICE_H
// VDX_Device.h - the transfer targets of Moravel: the operation and item codes, the sets of
// them, and the interface every kind of device implements.

#include "glo/GLO_Exception.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace udb {
class Database_t;
}
namespace pal::gui {
class Dialog_t;
class Window_t;
}

namespace vdx {

enum Operation_t : std::uint32_t {
    kSendMaps = 0,
    kSendWaypoints = 1,
    kSendRoutes = 2,
    kSendTracks = 3,
    kReceiveMapList = 4,
    kReceiveWaypoints = 5,
    kReceiveRoutes = 6,
    kReceiveTracks = 7,
    kGetDateTime = 10,
    kCaptureScreen = 12,
    kSetUnitName = 13,
};

enum TransferItem_t : std::uint32_t {
    kItemMaps = 0,
    kItemWaypoints = 1,
    kItemProximityWaypoints = 2,
    kItemRoutes = 3,
    kItemTracks = 4,
};

using OperationSet_t = std::set<Operation_t>;
using ItemSet_t = std::set<TransferItem_t>;

// A device meets a required set when the two share at least one operation.
bool Meets(const OperationSet_t& supported, const OperationSet_t& required);
// The items the operations move (send and receive of one kind give the same item); proximity
// waypoints go with waypoints when asked.
ItemSet_t ItemsOf(const OperationSet_t& operations, bool proximityWithWaypoints);

// A transfer that did not finish: cancelled, or failed and already told to the user.
class IncompleteTransfer_t : public glo::Exception_t {
public:
    IncompleteTransfer_t(const char* sourceFile, unsigned line) : glo::Exception_t(sourceFile, line, {}, {}) {}
};

class Device_t {
public:
    virtual ~Device_t() = default;
    virtual const std::string& Name() const = 0;
    virtual const OperationSet_t& Operations() const = 0;
    virtual bool HasSettings(const OperationSet_t&) const { return false; }
    virtual bool HasSettingsFor(Operation_t) const { return false; }
    // The device's settings window as a child of parent, made on the first call and kept by the
    // device; none for a device without settings.
    virtual pal::gui::Dialog_t* CreateSettingsWindow(const OperationSet_t&, pal::gui::Window_t&) { return nullptr; }
    // Makes the settings window follow the chosen operations.
    virtual void UpdateSettingsWindow(const OperationSet_t&, pal::gui::Window_t&) {}
    // Runs the device's transfer dialog until it closes; IncompleteTransfer_t unless it succeeded.
    virtual void Send(const udb::Database_t& database, const ItemSet_t& items);
    // The received database, owned by the device until its next Receive.
    virtual const udb::Database_t& Receive(const ItemSet_t& items);
    // Called with the transfer dialog's bar (0 to 100, the step under way) each time it moves,
    // on the user-interface thread, so that a window behind the dialog can show it too. An
    // empty observer follows nothing.
    void FollowProgress(std::function<void(std::int32_t)> observer) { progressObserver_ = std::move(observer); }

protected:
    const std::function<void(std::int32_t)>& ProgressObserver() const { return progressObserver_; }

private:
    std::function<void(std::int32_t)> progressObserver_;
};

} // namespace vdx

#endif
