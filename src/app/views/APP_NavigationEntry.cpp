// APP_NavigationEntry.cpp - the empty entry points into route calculation and guidance.

#include "APP_NavigationEntry.h"

#include "APP_VesselUpdater.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/APP_Simulator.h"
#include "iol/IOL_Packet.h"

namespace app {

NavigationEntry_t& NavigationEntry_t::Instance()
{
    static NavigationEntry_t entry;
    return entry;
}

void ConnectMapCommandEntries(FrameServer_t& frames, std::function<Simulator_t*()> simulator, VesselUpdater_t* updater,
                              std::function<void(std::uint32_t)> mainWindow)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    entry.sendToReceiver = [&frames](const iol::Packet_t& packet) { frames.SendPacket(packet, frames.timeout); };
    entry.simulatorRunning = [simulator] {
        Simulator_t* s = simulator ? simulator() : nullptr;
        return s != nullptr && s->IsRunning();
    };
    entry.setSimulatorPosition = [simulator](const geo::Position_t& position) {
        if (Simulator_t* s = simulator ? simulator() : nullptr) s->SetPosition(position);
    };
    if (updater) entry.setVesselPosition = [updater](const geo::Position_t& position) { updater->SetPosition(position); };
    entry.sendToMainWindow = std::move(mainWindow);
}

} // namespace app
