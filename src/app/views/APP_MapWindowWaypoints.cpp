// APP_MapWindowWaypoints.cpp - waypoints made on the main map and the home waypoint.

#include "APP_MapWindow.h"

#include "APP_MapObjects.h"
#include "APP_NewWaypointDialog.h"
#include "APP_Selection.h"
#include "APP_Vessel.h"
#include "APP_WaypointBuilder.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "map/MAP_FeatureTypeTable.h"
#include "map/MAP_NrstFeature.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "udb/UDB_WaypointPreferences.h"

namespace app {

namespace {

// Turns a screen point, a position or a map feature into a waypoint in the document's database.
// The creation methods form a chain: a point becomes a position, the position is matched with the
// map features drawn there, and the feature goes to InsertWaypointFromFeature with settings built
// from this window and the user's preferences. The new-waypoint dialog enters the chain at the
// position, the route-point search at the point or the feature. The home waypoint bypasses the
// chain and is stored directly.
constexpr std::uint32_t kMapWindowHomeName = 529;

// The settings are built afresh for each insertion, so a changed preference counts from the next
// waypoint on. The elevation callback holds a reference to the window, so the settings must not
// outlive it.
WaypointBuildSettings_t MapWindowWaypointSettings(MapWindow_t& window)
{
    WaypointBuildSettings_t settings;
    settings.mapOpen = window.HasProduct() && window.GetBaseMap().IsOpen();
    settings.category = CurrentWaypointCategory();
    udb::WaypointPreferences_t& preferences = udb::WaypointPreferences();
    settings.featureNames = preferences.usersOptions.Get() != udb::WaypointPreferences_t::kPreferredSymbol;
    settings.preferredSymbol = preferences.symbol.Get();
    settings.preferredDisplay = preferences.display.Get();
    settings.elevationAt = [&window](const geo::Position_t& position) { return window.GetElevation(position); };
    // The window's feature records carry their values in metres already.
    settings.creationText = [] { return WaypointCreationText(); };
    settings.symbolForMapPoint = [](std::uint16_t type, std::uint8_t subtype) {
        return udb::SymbolForFeatureClass(map::GetFeatureTypeTable().Find(type, subtype), type);
    };
    // A map that is not an MplNearestMap_t fails the dynamic_cast and gets id 0.
    settings.mapIdOf = [](const map::NearestMap_t& map) -> std::uint32_t {
        const auto* mpl = dynamic_cast<const map::MplNearestMap_t*>(&map);
        return mpl ? const_cast<map::MplNearestMap_t*>(mpl)->Map().GetMapId() : 0;
    };
    return settings;
}

geo::Position_t MapWindowPositionOf(const MapWindow_t& window, pal::gui::Point_t point)
{
    return window.GetProjector().ScreenToPosition(map::IntPoint_t{point.x, point.y});
}

} // namespace

void MapWindow_t::StoreHomeWaypoint(const geo::Position_t& position)
{
    StoreHomeWaypointIn(Document_t::GetDatabase(), Text(kMapWindowHomeName), position);
}

void MapWindow_t::OnSetHomeHere()
{
    StoreHomeWaypoint(vessel_ ? vessel_->GetPosition() : GetProjector().GetCenter());
}

void MapWindow_t::OnNewWaypoint()
{
    // The vessel's position is turned into whole pixels here and back into a position by
    // RunNewWaypointDialogAt, so it is only as fine as one pixel at the present scale.
    const map::IntPoint_t centre = GetProjector().GetCenterPoint();
    pal::gui::Point_t point{centre.x, centre.y};
    if (vessel_) {
        const map::IntPoint_t at = GetProjector().PositionToScreen(vessel_->GetPosition());
        point = {at.x, at.y};
    }
    RunNewWaypointDialogAt(point);
}

udb::WaypointId_t MapWindow_t::CreateWaypointAtPoint(pal::gui::Point_t point, bool routePoint)
{
    return CreateWaypointAtPosition(MapWindowPositionOf(*this, point), routePoint);
}

udb::WaypointId_t MapWindow_t::CreateWaypointAtPosition(const geo::Position_t& position, bool routePoint)
{
    const map::IntPoint_t at = GetProjector().PositionToScreen(position);
    // The map's own features only: no user data.
    const std::vector<map::NrstFeature_t> features = map::Window_t::FindFeaturesAt({at.x, at.y}, false);
    // With no feature found, a default one without a position is passed on, and the waypoint stays
    // at the requested position. A feature with its own position draws the waypoint onto it.
    const map::NrstFeature_t feature = features.empty() ? map::NrstFeature_t() : features.front();
    return CreateWaypointFromFeature(feature, feature.position ? *feature.position : position, routePoint);
}

udb::WaypointId_t MapWindow_t::CreateWaypointFromFeature(const map::NrstFeature_t& feature, const geo::Position_t& position,
                                                         bool routePoint)
{
    return InsertWaypointFromFeature(Document_t::GetDatabase(), feature, position, routePoint,
                                     MapWindowWaypointSettings(*this));
}

udb::WaypointId_t MapWindow_t::WaypointForRoutePoint(pal::gui::Point_t point)
{
    // Existing waypoints are preferred to new ones: first the held one, then, if no map feature is
    // under the cursor, the first in set order of those at the point. A waypoint is created only
    // after these fail.
    if (heldWaypoint_.IsSet()) return heldWaypoint_.Get();
    const map::NrstFeature_t& held = GetFeatureUnderCursor();
    if (held.kind == map::NrstFeature_t::kNone) {
        const udb::WaypointIdSet_t here = WaypointsAtPoint(point);
        if (!here.empty()) return *here.begin();
        return CreateWaypointAtPoint(point, true);
    }
    return CreateWaypointFromFeature(held, held.position ? *held.position : MapWindowPositionOf(*this, point), true);
}

void MapWindow_t::RunNewWaypointDialogAt(pal::gui::Point_t point)
{
    // A point without a map position throws glo::OutOfRange_t before anything is made.
    const geo::Position_t position = MapWindowPositionOf(*this, point);
    // The callback refers to a local position, so it may run only while this method does.
    RunNewWaypointDialog(Document_t::GetDatabase(), [this, &position] { return CreateWaypointAtPosition(position, false); },
                         GetWidget());
    MarkForRedraw();
    if (HasWindow()) Invalidate(true);
}

} // namespace app
