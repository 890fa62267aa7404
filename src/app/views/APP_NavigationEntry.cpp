// APP_NavigationEntry.cpp - the entry points into route calculation and guidance.

#include "APP_MapWindowFind.h"
#include "APP_MapWindowTides.h"
#include "APP_NavigationEntry.h"

#include "APP_MapPrompts.h"
#include "APP_MapWindow.h"
#include "APP_NavigationLinks.h"
#include "APP_Pointer.h"
#include "APP_RouteEdit.h"
#include "APP_VesselUpdater.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "app/shell/APP_Document.h"
#include "app/link/APP_FrameServer.h"
#include "app/link/APP_Simulator.h"
#include "iol/IOL_Packet.h"
#include "pal/gui/PAL_WaitCursor.h"

#include <memory>

namespace app {

NavigationEntry_t& NavigationEntry_t::Instance()
{
    static NavigationEntry_t entry;
    return entry;
}

namespace {

// The legs into and out of the via point at index, calculated again (straight first, so that a
// cancelled calculation leaves straight legs); the via point's index afterwards.
std::size_t NavigationEntryLegsAround(udb::Route_t& route, std::size_t index, udb::Database_t& database)
{
    index = RouteLegs_t::Straighten(route, index, database);
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < index && i < route.points.size(); ++i)
        if (!route.points[i].id.IsRouteNode()) ++ordinal;
    std::set<std::size_t> legs;
    if (ordinal > 0) legs.insert(ordinal - 1);
    if (index + 1 < route.points.size()) legs.insert(ordinal);
    CalculateLegs(route, legs, database);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < route.points.size(); ++i) {
        if (route.points[i].id.IsRouteNode()) continue;
        if (seen++ == ordinal) return i;
    }
    return index;
}

// Guidance over the main map window: its product decides whether guidance can start, its map
// is the one routes are calculated on, and the map follows the vehicle and the next turn.
void NavigationEntryConnectNavigator(MapWindow_t* mapWindow)
{
    Navigator_t& navigator = Navigator_t::Instance();
    NavHost_t& host = navigator.GetHost();
    host.product = [mapWindow] {
        if (!mapWindow->HasProduct()) return NavProduct_t::kNone;
        return mapWindow->GetProduct().GetRoutingFlag() != 0 ? NavProduct_t::kCanRoute : NavProduct_t::kCannotRoute;
    };
    host.calculate = [mapWindow](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
        AutoRouteRequest_t request{RoutePreferences_t::Instance(), route, mapWindow->GetBaseMap(), database, false, heading, 500, false};
        AutoRouter_t(request).CalcRoute();
    };
    host.redrawMap = [mapWindow] { mapWindow->Redraw(); };
    host.followOnMap = [mapWindow] { NavigatorFollowOnMap(*mapWindow); };
    host.askYesNo = [](const std::string& question) {
        return MapPrompts_t::Instance().message(question, pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) == pal::gui::kIdYes;
    };
    auto wait = std::make_shared<std::unique_ptr<pal::gui::WaitCursor_t>>();
    host.waitCursor = [wait](bool on) {
        if (on) *wait = std::make_unique<pal::gui::WaitCursor_t>();
        else wait->reset();
    };
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    entry.goTo = [](const udb::WaypointId_t& key) { Navigator_t::Instance().GoTo(key); };
    entry.stopNavigation = [] { Navigator_t::Instance().StopNavigation(); };
}

} // namespace

void ConnectMapCommandEntries(FrameServer_t& frames, std::function<Simulator_t*()> simulator, VesselUpdater_t* updater,
                              std::function<void(std::uint32_t)> mainWindow, MapWindow_t* mapWindow)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    entry.sendToReceiver = [&frames](const iol::Packet_t& packet) { frames.SendPacket(packet, frames.timeout); };
    entry.simulatorRunning = [simulator] {
        Simulator_t* s = simulator ? simulator() : nullptr;
        return s != nullptr && s->IsRunning();
    };
    entry.setSimulatorPosition = [simulator](const geo::Position_t& position) {
        if (Simulator_t* s = simulator ? simulator() : nullptr) s->SetPosition(position);
        // The simulated vehicle jumps: the match starts afresh there.
        MmpServer_t::Instance().GetMatcher().SetPosition(position);
    };
    if (updater) entry.setVesselPosition = [updater](const geo::Position_t& position) { updater->SetPosition(position); };
    entry.sendToMainWindow = std::move(mainWindow);
    if (mapWindow == nullptr) return;

    // Route calculation on the map window's map; the route preferences are repaired now.
    (void)RoutePreferences_t::Instance();
    entry.routeMap = [mapWindow]() -> const mpl::Map_t* {
        return mapWindow->HasProduct() && mapWindow->GetBaseMap().IsOpen() ? &mapWindow->GetBaseMap() : nullptr;
    };
    const auto utility = [mapWindow](udb::RouteId_t& key, bool reverse) {
        if (!Document_t::Exists()) return;
        const mpl::Map_t closed;
        const mpl::Map_t& map = mapWindow->HasProduct() ? mapWindow->GetBaseMap() : closed;
        try {
            if (reverse)
                ReverseStoredRoute(map, key, Document_t::GetDatabase());
            else
                RecalculateRoute(map, key, Document_t::GetDatabase());
        } catch (const RouteAborted_t&) {
            // Cancelled or already reported: the command ends quietly.
        }
    };
    entry.recalculateStoredRoute = [utility](udb::RouteId_t& key) { utility(key, false); };
    entry.reverseStoredRoute = [utility](udb::RouteId_t& key) { utility(key, true); };
    RouteLegs_t::alongRoads = &NavigationEntryLegsAround;
    ConnectFindEntries(mapWindow);
    ConnectTideEntry(mapWindow);
    NavigationEntryConnectNavigator(mapWindow);
}

} // namespace app
