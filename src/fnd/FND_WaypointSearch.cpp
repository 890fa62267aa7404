#include "fnd/FND_WaypointSearch.h"

#include "map/MAP_FeatureTypeTable.h"
#include "map/MAP_PointSymbol.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_CodePage.h"

namespace fnd {

bool BeginsNoCase(std::string_view name, std::string_view text)
{
    std::size_t a = 0, b = 0;
    while (b < text.size()) {
        if (a >= name.size()) return false;
        const pal::DecodedChar_t x = pal::DecodeChar(pal::kUtf8CodePage, name.substr(a));
        const pal::DecodedChar_t y = pal::DecodeChar(pal::kUtf8CodePage, text.substr(b));
        if (x.length == 0 || y.length == 0) {
            // Bytes that are no character compare as they are.
            if (name[a] != text[b]) return false;
            ++a;
            ++b;
            continue;
        }
        if (pal::ToUpper(x.ch) != pal::ToUpper(y.ch)) return false;
        a += x.length;
        b += y.length;
    }
    return true;
}

bool ContainsNoCase(std::string_view name, std::string_view text)
{
    if (text.empty()) return true;
    for (std::size_t at = 0; at < name.size(); ++at) {
        // Starts of characters only (continuation bytes of UTF-8 are skipped).
        if ((static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) continue;
        if (BeginsNoCase(name.substr(at), text)) return true;
    }
    return false;
}

std::vector<FindResult_t> FindWaypoints(const udb::Database_t& database, const std::string& text, std::size_t limit,
                                        std::uint32_t productCode)
{
    // The table orders names by their bytes, so names that differ only in case need not lie
    // together: every name is looked at.
    std::vector<FindResult_t> results;
    for (const auto& [key, waypoint] : database.GetWaypoints()) {
        if (results.size() >= limit) break;
        if (key.type != udb::WaypointId_t::kUser || !BeginsNoCase(key.name.GetText(), text)) continue;
        results.push_back(MakeWaypointResult(key.name.GetText(), waypoint.position, productCode,
                                             static_cast<std::uint16_t>(waypoint.symbol)));
    }
    return results;
}

namespace {

// The key type of a map place by the kind of search that found it.
std::int32_t MapPlaceKeyType(const FindResult_t& result)
{
    switch (result.searchType) {
    case FindResult_t::PointOfInterest:
        return result.physicalType == FindResult_t::Area ? udb::WaypointId_t::kMapArea : udb::WaypointId_t::kMapPoint;
    case FindResult_t::Address: return udb::WaypointId_t::kMapAddress;
    case FindResult_t::Intersection: return udb::WaypointId_t::kMapIntersection;
    // Cities of either kind and housing areas are places at a point.
    default: return udb::WaypointId_t::kMapPoint;
    }
}

// A class outside the waypoints' class rules: the symbol comes from the picture alone.
constexpr std::int32_t kNoFeatureClass = 0;

// The symbol of a waypoint made of a found place, by what the place's picture shows: a point
// of interest takes its picture's symbol when the user chose symbols from features; a city its
// size class's symbol (else its picture's), whoever's waypoint it becomes. None: the symbol
// stays as the preferences gave it.
std::optional<udb::Symbol_t> PlaceSymbol(const FindResult_t& result, const WaypointDefaults_t& defaults)
{
    const int image = map::SymbolImageFor(result.type, result.subtype);
    if (result.searchType == FindResult_t::PointOfInterest && !defaults.usePreferredSymbol)
        return udb::SymbolForFeatureClass(kNoFeatureClass, static_cast<std::uint32_t>(image));
    if (result.searchType == FindResult_t::City)
        return udb::SymbolForFeatureClass(map::GetFeatureTypeTable().Find(result.type, result.subtype),
                                          static_cast<std::uint32_t>(image));
    return std::nullopt;
}

} // namespace

std::optional<udb::WaypointId_t> MakeWaypoint(FindResult_t& result, udb::Database_t& database, bool asUserWaypoint,
                                              const WaypointDefaults_t& defaults,
                                              const std::function<glo::Optional_t<double>(const geo::Position_t&)>& elevation)
{
    if (result.searchType == FindResult_t::Waypoint) {
        const auto found = database.GetWaypoints().find(udb::WaypointId_t(udb::Name_t(result.name)));
        if (found == database.GetWaypoints().end()) return std::nullopt;
        return found->first;
    }
    mpl::Map_t* map = result.GetMap();
    const std::uint32_t mapId = map != nullptr && map->IsOpen() ? map->GetMapId() : 0;
    udb::WaypointId_t key(udb::Name_t(result.name), asUserWaypoint ? udb::WaypointId_t::kUser : MapPlaceKeyType(result), {},
                          mapId, result.featureId, std::vector<std::uint8_t>(udb::WaypointId_t::kRefBytes, 0xFF), result.type,
                          0xFFFFFFFFu);
    udb::Waypoint_t waypoint;
    waypoint.position = result.GetPosition();
    waypoint.displayMode = 1;
    waypoint.symbol = 18;
    if (defaults.usePreferredSymbol && !asUserWaypoint) {
        waypoint.displayMode = defaults.display;
        waypoint.symbol = defaults.symbol;
    }
    if (!asUserWaypoint && result.searchType != FindResult_t::City && result.searchType != FindResult_t::MapCity)
        waypoint.displayMode = 0;
    if (result.searchType == FindResult_t::PointOfInterest) waypoint.refHigh = result.subtype;
    if (const std::optional<udb::Symbol_t> symbol = PlaceSymbol(result, defaults)) waypoint.symbol = *symbol;
    if (!waypoint.position.GetElevation().IsSet() && elevation) {
        const glo::Optional_t<double> height = elevation(waypoint.position);
        if (height.IsSet()) waypoint.position.SetElevation(height);
    }
    if (key.name.IsEmpty()) database.MakeUniqueWaypointName(key);
    else udb::MakeWaypointNameUnique(database, key);
    database.InsertNewWaypoint(key, waypoint);
    return key;
}

} // namespace fnd
