#ifndef APP_WAYPOINTBUILDER_H
#define APP_WAYPOINTBUILDER_H
// APP_WaypointBuilder.h - user waypoints made from places on the map: the home waypoint, and a
// waypoint that takes its name, symbol, text, elevation or depth and map reference from the map
// feature under a point. The map window supplies what it knows of the map through the settings.

#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "map/MAP_NrstFeature.h"
#include "udb/UDB_Database.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {

// What the builder needs of the map window, the preferences and the clock.
struct WaypointBuildSettings_t {
    bool mapOpen = false;                  // the window's map is open
    int category = 16;                     // the waypoint lists' category (16: all)
    bool featureNames = true;              // "User's Options" is not 0
    udb::Symbol_t preferredSymbol = udb::kDefaultSymbol;  // "Symbol"
    udb::DisplayMode_t preferredDisplay = 1;              // "Display"
    // The elevation of the maps at a position (metres), when they have one.
    std::function<glo::Optional_t<double>(const geo::Position_t&)> elevationAt;
    // A feature's value in the display units to metres: elevation and depth.
    std::function<double(double)> elevationToMetres;
    std::function<double(double)> depthToMetres;
    // The text of a waypoint that has none: the creation time.
    std::function<std::string()> creationText;
    // The symbol of a map point (object type and subtype).
    std::function<udb::Symbol_t(std::uint16_t, std::uint8_t)> symbolForMapPoint;
    // The map id of a feature's map.
    std::function<std::uint32_t(const map::NearestMap_t&)> mapIdOf;
};

// The plain user-waypoint key with a name: type 0, no region, no map reference.
udb::WaypointId_t PlainWaypointKey(const udb::Name_t& name);
// The waypoint type a feature of that kind stands for in a route (0 for none).
std::int32_t WaypointTypeForFeatureKind(int kind);
// Object types whose value is a depth.
bool IsSoundingType(std::uint16_t type);

// The key and record a waypoint from the feature at the position gets (the name not yet unique).
struct WaypointDraft_t {
    udb::WaypointId_t key;
    udb::Waypoint_t record;
    glo::Optional_t<std::string> featureName;  // the name the feature gives, before uniqueness
};
WaypointDraft_t DraftWaypointFromFeature(const map::NrstFeature_t& feature, const geo::Position_t& position,
                                         bool routePoint, const WaypointBuildSettings_t& settings);
// Drafts, names (unique in the database) and inserts the waypoint; returns its key. The caller
// ends the transaction.
udb::WaypointId_t InsertWaypointFromFeature(udb::Database_t& database, const map::NrstFeature_t& feature,
                                            const geo::Position_t& position, bool routePoint,
                                            const WaypointBuildSettings_t& settings);

// Inserts the home waypoint (the given name, symbol 10, display mode 1, empty text) at the
// position, or overwrites the record of the waypoint of that name, whose routes get straight legs
// next to it; ends the transaction.
udb::WaypointId_t StoreHomeWaypointIn(udb::Database_t& database, const std::string& name,
                                      const geo::Position_t& position);

// The creation-time text: short date, time, and the fixed UTC offset in parentheses when the user
// chose one (else nothing).
std::string WaypointCreationText();

} // namespace app

#endif
