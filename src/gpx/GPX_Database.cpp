#include "gpx/GPX_Database.h"

#include "gpx/GPX_Exception.h"
#include "jnl/JNL_Journal.h"
#include "udb/UDB_Database.h"
#include "xml/XML_String.h"

namespace gpx {

namespace {

constexpr std::int32_t kRouteWaypointType = udb::WaypointId_t::kMapPoint;  // 8

bool IsRouteWaypointType(std::int32_t type) { return type >= 8 && type <= 12; }

// Narrow text inside the program is UTF-8, which holds every character of a file.
std::string Narrow(const std::wstring& text) { return xml::ToNarrow(text); }

wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

geo::Position_t Position(double lat, double lon, const std::optional<double>& ele)
{
    geo::Position_t position;
    position.SetLatitudeDegrees(lat);
    position.SetLongitudeDegrees(lon);
    if (ele) position.SetElevation(*ele);
    return position;
}

template <class T>
glo::Optional_t<T> Opt(const std::optional<T>& value)
{
    return value ? glo::Optional_t<T>(*value) : glo::Optional_t<T>();
}

template <class T>
std::optional<T> Std(const glo::Optional_t<T>& value)
{
    return value.IsSet() ? std::optional<T>(value.Get()) : std::nullopt;
}

struct Pair_t {
    udb::WaypointId_t key;
    udb::Waypoint_t record;
};

Pair_t MakeWaypoint(udb::Database_t& database, const ImportedWaypoint_t& in, const CategoryNames_t& names)
{
    Pair_t pair;
    if (in.name)
        pair.key.name = udb::Name_t(Narrow(*in.name));
    else
        database.MakeUniqueWaypointName(pair.key);
    udb::Waypoint_t& record = pair.record;
    record.position = Position(in.lat, in.lon, in.ele);
    record.SetText(Narrow(in.comment));
    record.symbol = static_cast<udb::Symbol_t>(in.symbol);
    record.time = Opt(in.time);
    record.link = Narrow(in.link);
    record.proximity = Opt(in.proximity);
    record.temperature = Opt(in.temperature);
    record.depth = Opt(in.depth);
    record.displayMode = in.displayMode;
    for (const std::wstring& category : in.categories)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (EqualNoCase(category, names[i])) {
                record.categories.set(i);
                break;
            }
    return pair;
}

} // namespace

void AddWaypoint(udb::Database_t& database, udb::WaypointId_t& key, const udb::Waypoint_t& record)
{
    const auto found = database.GetWaypoints().find(key);
    if (found == database.GetWaypoints().end()) {
        database.InsertWaypoint(key, record);
        return;
    }
    const udb::WaypointId_t existing = found->first;
    const bool existingIsRoute = IsRouteWaypointType(existing.type);
    if (found->second == record) {
        if (key.type == udb::WaypointId_t::kUser && existingIsRoute)
            database.ChangeWaypointKeyIfDifferent(existing, key);  // a user waypoint now
        else
            key = existing;
        return;
    }
    if (key.type == udb::WaypointId_t::kUser && existingIsRoute) {
        udb::WaypointId_t moved = existing;
        udb::MakeWaypointNameUnique(database, moved);
        database.ChangeWaypointKeyIfDifferent(existing, moved);
    } else {
        udb::MakeWaypointNameUnique(database, key);
    }
    database.InsertWaypoint(key, record);
}

namespace {

udb::WaypointId_t AddRoutePoint(udb::Database_t& database, const ImportedWaypoint_t& in, const CategoryNames_t& names)
{
    Pair_t pair = MakeWaypoint(database, in, names);
    pair.key.type = kRouteWaypointType;
    AddWaypoint(database, pair.key, pair.record);
    if (pair.key.type == kRouteWaypointType) {
        pair.record.displayMode = 0;
        database.UpdateWaypoint(pair.key, pair.record);
    }
    return pair.key;
}

void ImportRoute(udb::Database_t& database, const ImportedRoute_t& in, const CategoryNames_t& names)
{
    udb::Route_t route;
    for (const ImportedWaypoint_t& point : in.points) {
        const udb::WaypointId_t key = AddRoutePoint(database, point, names);
        const udb::Path_t leg = route.points.empty() ? udb::Path_t()
                                                     : udb::Path_t(route.points.back().id, key, database);
        route.AppendWaypoint(key, leg);
    }
    if (route.points.empty()) return;
    route.link = Narrow(in.link);
    udb::RouteId_t key;
    if (!in.autoNamed && in.name) {
        key = udb::RouteId_t(udb::Name_t(Narrow(*in.name)));
        if (database.GetRoutes().count(key) != 0) database.MakeRouteKeyUnique(key);
    }
    database.InsertRoute(key, route);
}

void ImportTrack(udb::Database_t& database, const ImportedTrack_t& in, const ImportSettings_t& settings)
{
    if (in.points.empty()) return;
    // All points at once: the blocks and their summaries are made in one pass.
    std::vector<udb::Trackpoint_t> points;
    points.reserve(in.points.size());
    for (const ImportedTrackPoint_t& point : in.points)
        points.emplace_back(Position(point.lat, point.lon, point.ele), Opt(point.time), Opt(point.depth),
                            Opt(point.temperature));
    udb::Track_t track;
    track.AssignPoints(std::move(points));
    udb::TrackId_t key = in.name ? udb::TrackId_t(udb::Name_t(Narrow(*in.name)))
                                 : database.NewTrackId(udb::Name_t(Narrow(settings.defaultTrackName)));
    if (database.GetTracks().count(key) != 0) database.MakeTrackKeyUnique(key);
    database.InsertTrack(key, track);
}

ImportedWaypoint_t FromRecord(const udb::WaypointId_t& key, const udb::Waypoint_t& record,
                              const CategoryNames_t& names)
{
    ImportedWaypoint_t out;
    out.name = xml::ToWide(key.name.GetText());
    out.lat = record.position.GetLatitudeDegrees();
    out.lon = record.position.GetLongitudeDegrees();
    out.ele = Std(record.position.GetElevation());
    out.comment = xml::ToWide(record.comment);
    out.symbol = static_cast<SymbolCode_t>(record.symbol);
    out.time = Std(record.time);
    out.link = xml::ToWide(record.link);
    out.proximity = Std(record.proximity);
    out.temperature = Std(record.temperature);
    out.depth = Std(record.depth);
    out.displayMode = record.displayMode;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (record.categories.test(i)) out.categories.push_back(names[i]);
    return out;
}

} // namespace

void ImportAllOrNothing(udb::Database_t& database, const std::function<void(std::string& item)>& import)
{
    journal::UndoJournal_t journal(database);
    std::string item;
    try {
        import(item);
    } catch (glo::Exception_t& e) {
        journal.Rollback();
        throw InvalidGpxFile_t(__FILE__, __LINE__,
                               "Nothing was imported: " + item + " could not be added. " + e.what());
    } catch (...) {
        journal.Rollback();
        throw;
    }
}

void ImportContent(udb::Database_t& database, const ImportedContent_t& content, const ImportSettings_t& settings)
{
    ImportAllOrNothing(database, [&](std::string& where) {
        for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
            where = "waypoint " + std::to_string(i + 1);
            Pair_t pair = MakeWaypoint(database, content.waypoints[i], settings.categoryNames);
            AddWaypoint(database, pair.key, pair.record);
        }
        for (std::size_t i = 0; i < content.routes.size(); ++i) {
            where = "route " + std::to_string(i + 1);
            ImportRoute(database, content.routes[i], settings.categoryNames);
        }
        for (std::size_t i = 0; i < content.tracks.size(); ++i) {
            where = "track " + std::to_string(i + 1);
            ImportTrack(database, content.tracks[i], settings);
        }
    });
}

ImportedContent_t ContentOfDatabase(const udb::Database_t& database, const CategoryNames_t& categoryNames,
                                    bool allPoints)
{
    ImportedContent_t content;
    for (const auto& [key, record] : database.GetWaypoints())
        if (key.type == udb::WaypointId_t::kUser) content.waypoints.push_back(FromRecord(key, record, categoryNames));
    for (const auto& [key, route] : database.GetRoutes()) {
        ImportedRoute_t out;
        out.name = xml::ToWide(key.name.GetText());
        out.autoNamed = key.IsAutomatic();
        out.link = xml::ToWide(route.link);
        for (const udb::RouteWaypoint_t& point : route.points) {
            if (point.id.IsRouteNode() && !allPoints) continue;  // turn points of a calculated route
            const auto found = database.GetWaypoints().find(point.id);
            glo::Assert(found != database.GetWaypoints().end(), allPoints ? "GPX_Document10" : "GPX_Document11",
                        allPoints ? 456 : 744);
            out.points.push_back(FromRecord(found->first, found->second, categoryNames));
        }
        content.routes.push_back(std::move(out));
    }
    for (const auto& [key, track] : database.GetTracks()) {
        ImportedTrack_t out;
        out.name = xml::ToWide(key.Text());
        for (const udb::Trackpoint_t& point : track.Points()) {
            ImportedTrackPoint_t p;
            p.lat = point.position.GetLatitudeDegrees();
            p.lon = point.position.GetLongitudeDegrees();
            p.ele = Std(point.position.GetElevation());
            p.time = Std(point.time);
            p.depth = Std(point.depth);
            p.temperature = Std(point.temperature);
            out.points.push_back(p);
        }
        content.tracks.push_back(std::move(out));
    }
    return content;
}

} // namespace gpx
