#include "vdx/VDX_Device.h"

#include <algorithm>

namespace vdx {

bool Meets(const OperationSet_t& supported, const OperationSet_t& required)
{
    return std::any_of(required.begin(), required.end(), [&](Operation_t op) { return supported.count(op) != 0; });
}

ItemSet_t ItemsOf(const OperationSet_t& operations, bool proximityWithWaypoints)
{
    ItemSet_t items;
    for (Operation_t op : operations) {
        switch (op) {
        case kSendMaps:
        case kReceiveMapList: items.insert(kItemMaps); break;
        case kSendWaypoints:
        case kReceiveWaypoints:
            items.insert(kItemWaypoints);
            if (proximityWithWaypoints) items.insert(kItemProximityWaypoints);
            break;
        case kSendRoutes:
        case kReceiveRoutes: items.insert(kItemRoutes); break;
        case kSendTracks:
        case kReceiveTracks: items.insert(kItemTracks); break;
        default: break;  // the unit's own operations move no items
        }
    }
    return items;
}

void Device_t::Send(const udb::Database_t&, const ItemSet_t&)
{
    throw glo::Assert_t("VDX_Device", 132);
}

const udb::Database_t& Device_t::Receive(const ItemSet_t&)
{
    throw glo::Assert_t("VDX_Device", 142);
}

} // namespace vdx
