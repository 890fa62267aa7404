// APP_WaypointBuilder.cpp - waypoints from places on the map.

#include "APP_WaypointBuilder.h"

#include "APP_RouteEdit.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_UserTimeStr.h"
#include "glo/GLO_Exception.h"

namespace app {

namespace {

// StoreHomeWaypointIn gives this symbol on both of its paths, so overwriting the home waypoint
// also resets a symbol the user had changed.
constexpr udb::Symbol_t kWaypointBuilderHomeSymbol = 10;

// Only spaces go; tabs and line ends stay. A text of nothing but spaces comes back empty, which
// DraftWaypointFromFeature relies on to put the creation text in its place.
std::string WaypointBuilderTrimRight(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace

udb::WaypointId_t PlainWaypointKey(const udb::Name_t& name)
{
    // StoreHomeWaypointIn searches and inserts with a key from here, so both carry the same filler
    // in the reference fields. For a route point on a map feature, DraftWaypointFromFeature
    // overwrites the type and part of that filler.
    return udb::WaypointId_t(name, udb::WaypointId_t::kUser, std::string(), 0, 0xFFFFFFFFu,
                             std::vector<std::uint8_t>(udb::WaypointId_t::kRefBytes, 0xFF), 0, 0xFFFFFFFFu);
}

// A kind outside the five yields kUser, which DraftWaypointFromFeature reads as "no map
// reference": even a route point then becomes a plain user waypoint.
std::int32_t WaypointTypeForFeatureKind(int kind)
{
    switch (kind) {
    case map::NrstFeature_t::kPoint: return udb::WaypointId_t::kMapPoint;          // 8
    case map::NrstFeature_t::kJunction: return udb::WaypointId_t::kMapIntersection;  // 10
    case map::NrstFeature_t::kAddress: return udb::WaypointId_t::kMapAddress;      // 11
    case map::NrstFeature_t::kLine: return udb::WaypointId_t::kMapLine;            // 12
    case map::NrstFeature_t::kArea: return udb::WaypointId_t::kMapArea;            // 9
    default: return udb::WaypointId_t::kUser;
    }
}

bool IsSoundingType(std::uint16_t type)
{
    // Decides where a feature's value ends up: with type 36 it becomes the waypoint's depth, with
    // type 38 the elevation of its position.
    return type == 35 || type == 36 || type == 37 || type == 67 || type == 98;
}

// Works on the feature and settings alone and leaves the key's name empty;
// InsertWaypointFromFeature names it against the database. Each callback in the settings may be
// unset and is tested before its call.
WaypointDraft_t DraftWaypointFromFeature(const map::NrstFeature_t& feature, const geo::Position_t& position,
                                         bool routePoint, const WaypointBuildSettings_t& settings)
{
    WaypointDraft_t draft;
    udb::Waypoint_t& w = draft.record;
    w = udb::Waypoint_t();
    w.position = position;
    w.comment.clear();
    w.displayMode = 1;
    w.symbol = udb::kDefaultSymbol;
    std::int32_t type = udb::WaypointId_t::kUser;
    const bool hasNames = !feature.names.empty();
    if (settings.mapOpen) {
        if (hasNames) {
            draft.featureName = feature.names.front();
            type = WaypointTypeForFeatureKind(feature.kind);
            if (feature.kind == map::NrstFeature_t::kPoint && settings.symbolForMapPoint)
                w.symbol = settings.symbolForMapPoint(feature.type, feature.subtype);
            w.comment = feature.names.front() + feature.extraText;
            // The feature's own position replaces the given one, so this has to come before the
            // elevation lookup below, which asks for w.position.
            if (feature.position) w.position = *feature.position;
            if (routePoint) w.displayMode = 0;
            if (feature.value) {
                if (IsSoundingType(feature.type)) {
                    // Without a converter the value is stored unchanged, which means it is taken
                    // as metres already.
                    const double depth = settings.depthToMetres ? settings.depthToMetres(*feature.value) : *feature.value;
                    w.depth.Assign(depth);
                } else {
                    const double elevation =
                        settings.elevationToMetres ? settings.elevationToMetres(*feature.value) : *feature.value;
                    w.position.SetElevation(glo::Optional_t<double>(elevation));
                }
            }
        }
        // An elevation from the feature, or one that came with the given position, wins over the
        // maps. A sounding sets only the depth, so the maps are still asked for the elevation
        // there.
        if (!w.position.GetElevation().IsSet() && settings.elevationAt) {
            const glo::Optional_t<double> elevation = settings.elevationAt(w.position);
            if (elevation.IsSet()) w.position.SetElevation(elevation);
        }
    }
    // Trimmed before the test for empty, so that a comment of blanks counts as none and gets the
    // creation text.
    w.comment = WaypointBuilderTrimRight(w.comment);
    if (w.comment.empty() && settings.creationText) w.comment = WaypointBuilderTrimRight(settings.creationText());

    draft.key = PlainWaypointKey(udb::Name_t());
    // Only a route point on a feature of a known kind refers to the map. Without feature.map the
    // type is still set, but the reference keeps the plain key's filler.
    if (type != udb::WaypointId_t::kUser && routePoint) {
        draft.key.type = type;
        if (feature.map) {
            draft.key.refValue1 = settings.mapIdOf ? settings.mapIdOf(*feature.map) : 0;
            draft.key.refValue2 = feature.objectId;
            draft.key.refWord = feature.type;
        }
    } else {
        // Categories 0 to 15 are bit positions; 16 stands for all lists and so sets no bit.
        if (settings.category >= 0 && settings.category < 16)
            w.categories.set(static_cast<std::size_t>(settings.category));
        // Runs after the feature had its say, so with feature names switched off the preferred
        // symbol and display mode replace the ones chosen for a map point above.
        if (!hasNames || !settings.featureNames) {
            w.symbol = settings.preferredSymbol;
            w.displayMode = settings.preferredDisplay;
        }
    }
    return draft;
}

udb::WaypointId_t InsertWaypointFromFeature(udb::Database_t& database, const map::NrstFeature_t& feature,
                                            const geo::Position_t& position, bool routePoint,
                                            const WaypointBuildSettings_t& settings)
{
    WaypointDraft_t draft = DraftWaypointFromFeature(feature, position, routePoint, settings);
    // A feature name is kept as the base and made unique; otherwise the key still has its empty
    // name and the database supplies one. Both calls change draft.key in place, so they must come
    // before the insert.
    if (draft.featureName.IsSet() && settings.featureNames) {
        draft.key.name = udb::Name_t(draft.featureName.Get());
        udb::MakeWaypointNameUnique(database, draft.key);
    } else {
        database.MakeUniqueWaypointName(draft.key);
    }
    const auto inserted = database.InsertNewWaypoint(draft.key, draft.record);
    return inserted->first;
}

udb::WaypointId_t StoreHomeWaypointIn(udb::Database_t& database, const std::string& name, const geo::Position_t& position)
{
    const udb::WaypointId_t key = PlainWaypointKey(udb::Name_t(name));
    udb::Waypoint_t record;
    record.position = position;
    record.displayMode = 1;
    record.symbol = kWaypointBuilderHomeSymbol;
    const auto found = database.GetWaypoints().find(key);
    udb::WaypointId_t stored = key;
    if (found == database.GetWaypoints().end()) {
        stored = database.InsertNewWaypoint(key, record)->first;
    } else {
        // The key held by the database is used from here on, for the update, the legs and the
        // return value.
        stored = found->first;
        // Only the old time survives an overwrite; the other fields come from the fresh record, so
        // an earlier comment or category is lost.
        record.time = found->second.time;
        database.UpdateWaypoint(stored, record);
        // Comes after the update so that the legs are worked out from the new position, and before
        // EndTransaction so that both belong to one transaction.
        RecalculateLegsAround(database, stored);
    }
    database.EndTransaction();
    return stored;
}

std::string WaypointCreationText()
{
    // One time object feeds both the date and the time, so the two cannot fall on different sides
    // of midnight.
    const glo::Time_t now;
    const UserTimeStr_t text(now);
    std::string result = text.FormatDate() + " " + text.FormatTime();
    if (text.HasUtcOffset()) result += " (" + text.FormatUtcOffset() + ")";
    return result;
}

} // namespace app
