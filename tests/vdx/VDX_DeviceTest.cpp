// The operation and item codes of the transfer targets: which devices meet a required set, the
// items a choice of operations moves, and the defaults of the interface.
#include "vdx/VDX_Device.h"

#include <gtest/gtest.h>

namespace {

using namespace vdx;

// One shared operation is enough: in the second case the device lacks waypoints but has the map
// list, and the answer is still true. An empty set shares nothing, so even an empty requirement is
// not met by a device that has operations.
TEST(VdxDevice, ADeviceMeetsARequiredSetWhenTheyShareAnOperation)
{
    struct Case_t {
        OperationSet_t supported, required;
        bool meets;
    } cases[] = {
        {{kSendMaps, kReceiveMapList}, {kSendMaps}, true},
        {{kSendMaps, kReceiveMapList}, {kReceiveWaypoints, kReceiveMapList}, true},
        {{kSendMaps}, {kSendWaypoints, kSendRoutes}, false},
        {{kSendMaps}, {}, false},
        {{}, {kSendMaps}, false},
    };
    for (const Case_t& c : cases) EXPECT_EQ(Meets(c.supported, c.required), c.meets);
}

TEST(VdxDevice, SendAndReceiveOfOneKindMoveOneItem)
{
    struct Case_t {
        OperationSet_t operations;
        // The flag has an effect beside waypoints alone: with routes and tracks it still gives two
        // items, and with date, screen and unit name none.
        bool proximity;
        ItemSet_t items;
    } cases[] = {
        {{kSendMaps}, false, {kItemMaps}},
        {{kReceiveMapList}, false, {kItemMaps}},
        {{kSendWaypoints, kReceiveWaypoints}, false, {kItemWaypoints}},
        {{kSendWaypoints}, true, {kItemWaypoints, kItemProximityWaypoints}},
        {{kSendRoutes, kReceiveTracks}, true, {kItemRoutes, kItemTracks}},
        {{kGetDateTime, kCaptureScreen, kSetUnitName}, true, {}},
    };
    for (const Case_t& c : cases) EXPECT_EQ(ItemsOf(c.operations, c.proximity), c.items);
}

TEST(VdxDevice, OperationsATargetLacksAreProgrammingErrors)
{
    // Just the name and the operations are supplied, so the three calls below run the defaults of
    // the interface. Asking about settings answers false; a receive the target cannot do throws
    // instead of returning quietly.
    class Plain_t : public Device_t {
    public:
        const std::string& Name() const override { return name_; }
        const OperationSet_t& Operations() const override { return operations_; }

    private:
        std::string name_ = "plain";
        OperationSet_t operations_;
    } device;
    EXPECT_FALSE(device.HasSettings({kSendMaps}));
    EXPECT_FALSE(device.HasSettingsFor(kSendMaps));
    EXPECT_THROW(device.Receive({kItemMaps}), glo::Assert_t);
}

} // namespace
