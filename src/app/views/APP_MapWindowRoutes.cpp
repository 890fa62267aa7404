// APP_MapWindowRoutes.cpp - routes and guidance from the main map: new routes, guidance to a
// point, reversing and recalculating the held route, the position set by hand.

#include "APP_MapWindow.h"

#include "APP_MapPrompts.h"
#include "APP_NavigationEntry.h"
#include "APP_RouteEdit.h"
#include "APP_Selection.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "ioa/IOA_Packet.h"
#include "iol/IOL_Frame.h"
#include "iol/IOL_Packet.h"
#include "map/MAP_NrstFeature.h"
#include "pal/gui/PAL_CommonDialogs.h"

namespace app {

namespace {

constexpr double kMapRoutesPi = 3.14159265358979323846;

// The receiver's set-position packet: latitude and longitude in radians, two doubles.
class MapRoutesSetPosition_t : public iol::Packet_t {
public:
    explicit MapRoutesSetPosition_t(const geo::Position_t& position)
        : iol::Packet_t(ioa::kPidSetPosition),
          latitude(position.GetLatitude() * kMapRoutesPi / 2147483648.0),
          longitude(position.GetLongitude() * kMapRoutesPi / 2147483648.0)
    {
    }
    iol::Frame_t Write() const override
    {
        iol::FrameStream_t stream;
        stream.Put(latitude).Put(longitude);
        return MakeFrame(stream);
    }

    double latitude, longitude;
};

// Whether the route has legs calculated along roads (which only route calculation can redo).
bool MapRoutesHasRoadLegs(const udb::Route_t& route)
{
    for (const udb::RouteWaypoint_t& p : route.points)
        if (p.id.IsRouteNode() || p.leg.type == udb::Path_t::kCalculated) return true;
    return false;
}

} // namespace

void MapWindow_t::OnNewRoute()
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    const bool ok = entry.newRouteDialog && entry.newRouteDialog(false);
    if (ok && MapSettings().displayRoutes.Get() != map::Registry_t::DisplayUserData_t::All &&
        MapPrompts_t::Instance().message(Text(489), pal::gui::kMbYesNo | pal::gui::kMbIconQuestion) == pal::gui::kIdYes)
        MapSettings().displayRoutes.Set(map::Registry_t::DisplayUserData_t::All);
    Redraw();
}

void MapWindow_t::OnNewRouteAlt()
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (entry.newRouteDialog && !Selection_t::Instance().GetUserWaypoints().empty()) entry.newRouteDialog(true);
}

void MapWindow_t::OnUpdateNewRouteAlt(CmdUi_t& ui)
{
    ui.enabled = static_cast<bool>(NavigationEntry_t::Instance().newRouteDialog) &&
                 !Selection_t::Instance().GetUserWaypoints().empty();
}

void MapWindow_t::GoToPoint(pal::gui::Point_t point)
{
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (!entry.goTo) return;  // guidance is not part of the program yet
    const map::NrstFeature_t held = GetFeatureUnderCursor();
    // Guided from here on: the map follows the vessel again, wherever it was moved to.
    const auto follow = [this] {
        FollowFlags_t flags = GetFollowFlags();
        flags.follow = true;
        SetFollowFlags(flags);
    };
    if (held.kind == map::NrstFeature_t::kWaypoint && heldWaypoint_.IsSet()) {
        entry.goTo(heldWaypoint_.Get());
        follow();
        return;
    }
    udb::Database_t& database = Document_t::GetDatabase();
    // The temporary waypoint leaves no undo step behind.
    journal::JournalRestorer_t noJournal(database, nullptr);
    udb::WaypointId_t key;
    if (held.names.empty() || held.kind == map::NrstFeature_t::kRoute || held.kind == map::NrstFeature_t::kTrack) {
        key = CreateWaypointAtPoint(point, true);
    } else {
        const geo::Position_t at =
            held.position ? *held.position : GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y});
        key = CreateWaypointFromFeature(held, at, true);
    }
    try {
        entry.goTo(key);
    } catch (...) {
        database.EraseWaypoint(key);
        database.EndTransaction();
        throw;
    }
    database.EraseWaypoint(key);
    database.EndTransaction();
    follow();
}

void MapWindow_t::ReverseHeldRoute(pal::gui::Point_t)
{
    glo::Assert(heldRoute_.IsSet(), __FILE__, __LINE__);
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    udb::RouteId_t key = heldRoute_.Get();
    if (entry.reverseStoredRoute) {
        entry.reverseStoredRoute(key);
        heldRoute_ = key;
        return;
    }
    // Without route calculation only routes of straight legs are reversed (the menu offers no
    // more); the reversed legs are straight again.
    udb::Database_t& database = Document_t::GetDatabase();
    const auto found = database.GetRoutes().find(key);
    glo::Assert(found != database.GetRoutes().end(), __FILE__, __LINE__);
    if (MapRoutesHasRoadLegs(found->second)) return;
    udb::Route_t copy = found->second;
    copy.Reverse();
    for (std::size_t i = 0; i < copy.points.size(); ++i) {
        if (i + 1 < copy.points.size()) copy.points[i].leg = udb::Path_t(copy.points[i].id, copy.points[i + 1].id, database);
        else copy.points[i].leg = udb::Path_t();
    }
    copy.UpdateBox();
    database.UpdateRoute(key, copy);
    database.EndTransaction();
    heldRoute_ = key;
}

void MapWindow_t::RecalculateHeldRoute(pal::gui::Point_t)
{
    glo::Assert(heldRoute_.IsSet(), __FILE__, __LINE__);
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    // Recalculating along roads is route calculation's; without it the command is disabled.
    if (!entry.recalculateStoredRoute) return;
    udb::RouteId_t key = heldRoute_.Get();
    entry.recalculateStoredRoute(key);
    heldRoute_ = key;
}

void MapWindow_t::SetPositionHere(pal::gui::Point_t point)
{
    const geo::Position_t position = GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y});
    NavigationEntry_t& entry = NavigationEntry_t::Instance();
    if (entry.sendToReceiver) entry.sendToReceiver(MapRoutesSetPosition_t(position));
    // Guidance goes on: the navigator finds the vessel off its route and calculates it afresh
    // from here, as after a wrong turn.
    if (entry.IsSimulatorRunning() && entry.setSimulatorPosition) entry.setSimulatorPosition(position);
    if (entry.setVesselPosition) entry.setVesselPosition(position);
}

} // namespace app
