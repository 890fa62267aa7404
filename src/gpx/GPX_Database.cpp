/*
 * Moves waypoints, routes and tracks between the imported content and the user database.
 * ImportContent runs its three loops inside ImportAllOrNothing, so a failure in one of them undoes
 * what the others did. Waypoints go first, which lets a route point merge with an equal user
 * waypoint through AddWaypoint. One UserTimes_t is handed through all three loops and turns its
 * counts into warnings once the import has succeeded. ContentOfDatabase goes the opposite way and
 * only reads.
 */
#include "gpx/GPX_Database.h"

#include "gpx/GPX_Decimal.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPX_TrackRuns.h"
#include "jnl/JNL_Journal.h"
#include "pal/PAL_HugePages.h"
#include "udb/UDB_Database.h"
#include "xml/XML_String.h"

namespace gpx {

namespace {

constexpr std::int32_t kRouteWaypointType = udb::WaypointId_t::kMapPoint;  // 8

// Types 8 to 12 count as route waypoints, though the import creates its own route points with type
// 8. AddWaypoint tests the whole range, so an existing waypoint of type 9 also gives way to a user
// waypoint.
bool IsRouteWaypointType(std::int32_t type) { return type >= 8 && type <= 12; }

// Narrow text inside the program is UTF-8, which holds every character of a file.
std::string Narrow(const std::wstring& text) { return xml::ToNarrow(text); }

// Folds A to Z only: "FOOD" equals "food", while an accented capital stays different from its
// small letter.
wchar_t LowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    // Also keeps b[i] in range in the loop below.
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
    // Without an elevation in the file none is set, so a missing height does not turn into a
    // height of 0.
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

// The file's times as the user data keeps them, with a count of what it cannot keep.
class UserTimes_t {
public:
    // Gives an unset time both for a missing moment and for one the user data cannot hold, but
    // counts only the latter. A moment out of range returns before the fraction count, so it lands
    // in one warning at most.
    glo::Optional_t<glo::Time_t> Convert(const std::optional<Moment_t>& moment)
    {
        if (!moment) return glo::Optional_t<glo::Time_t>();
        const std::optional<glo::Time_t> time = ToUserTime(*moment);
        if (!time) {
            // Tests the count before it is raised, so only the first moment out of range is kept
            // as the warning's example.
            if (outside_++ == 0) firstOutside_ = *moment;
            return glo::Optional_t<glo::Time_t>();
        }
        if (moment->nanoseconds != 0) ++fractions_;
        return glo::Optional_t<glo::Time_t>(*time);
    }
    // A count of 0 adds no text; 1 gives "1 time" and 3 gives "3 times".
    void AddWarnings(std::vector<std::string>& warnings) const
    {
        if (outside_ != 0)
            warnings.push_back("Left out " + Count(outside_, "time") +
                               " outside 1970-01-01T00:00:00Z to 2038-01-19T03:14:07Z, all that the user data "
                               "holds (the first: " +
                               xml::ToNarrow(utcDateTimeConverter_t::ToText(firstOutside_)) + ").");
        if (fractions_ != 0)
            warnings.push_back("Rounded " + Count(fractions_, "time") +
                               " with fractions of a second to whole seconds, as the user data keeps them.");
    }
    static std::string Count(std::size_t count, const char* what)
    {
        return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
    }

private:
    std::size_t outside_ = 0;
    Moment_t firstOutside_;
    std::size_t fractions_ = 0;
};

// Builds the key and record of one file point and leaves the filing to the caller. The table is
// keyed by name, so a point without one gets a unique name from the database here.
Pair_t MakeWaypoint(udb::Database_t& database, const ImportedWaypoint_t& in, const CategoryNames_t& names,
                    UserTimes_t& times)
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
    record.time = times.Convert(in.time);
    record.link = Narrow(in.link);
    record.proximity = Opt(in.proximity);
    record.temperature = Opt(in.temperature);
    record.depth = Opt(in.depth);
    record.displayMode = in.displayMode;
    // Bit i of the record's categories stands for names[i]: with "Food" as names[3], the file's
    // "food" sets bit 3. If two names are equal the first one wins, and a category that matches
    // none sets no bit.
    for (const std::wstring& category : in.categories)
        for (std::size_t i = 0; i < names.size(); ++i)
            if (EqualNoCase(category, names[i])) {
                record.categories.set(i);
                break;
            }
    return pair;
}

} // namespace

// Say a user waypoint "Home" arrives. If a route waypoint "Home" holds an equal record, that
// entry's key becomes the user key; if its record differs, it is renamed and the new one is
// inserted as "Home". If a user waypoint "Home" with a different record is there, the arriving one
// is renamed instead. An arriving route point displaces nothing: it is merged or renamed.
void AddWaypoint(udb::Database_t& database, udb::WaypointId_t& key, const udb::Waypoint_t& record)
{
    const auto found = database.GetWaypoints().find(key);
    if (found == database.GetWaypoints().end()) {
        database.InsertWaypoint(key, record);
        return;
    }
    // A copy, because the key changes below alter the table entry that found points to.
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
        // The old entry must give up the name before InsertWaypoint files the new record under it.
        udb::WaypointId_t moved = existing;
        udb::MakeWaypointNameUnique(database, moved);
        database.ChangeWaypointKeyIfDifferent(existing, moved);
    } else {
        // This changes the caller's key as well, so a route refers to its point by the name the
        // point really got.
        udb::MakeWaypointNameUnique(database, key);
    }
    database.InsertWaypoint(key, record);
}

namespace {

// The route point's key and its position (that of the record it is filed under: a merged
// record is equal to it, position included).
udb::WaypointId_t AddRoutePoint(udb::Database_t& database, const ImportedWaypoint_t& in, const CategoryNames_t& names,
                                UserTimes_t& times, geo::Position_t& position)
{
    Pair_t pair = MakeWaypoint(database, in, names, times);
    pair.key.type = kRouteWaypointType;
    position = pair.record.position;
    // A free name, as most are: one search, the point stored as a route point shows it.
    udb::Waypoint_t fresh = pair.record;
    // Only the copy is changed and moved away; pair.record stays whole for AddWaypoint when the
    // name turns out to be taken.
    fresh.displayMode = 0;
    if (database.InsertWaypointIfAbsent(pair.key, std::move(fresh))) return pair.key;
    AddWaypoint(database, pair.key, pair.record);
    // After a merge the key may be that of a user waypoint, whose display mode must stay as it is.
    // Only a point filed with type 8 is set to display mode 0, as on the quick path above.
    if (pair.key.type == kRouteWaypointType) {
        pair.record.displayMode = 0;
        database.UpdateWaypoint(pair.key, pair.record);
    }
    return pair.key;
}

// A leg is kept with the point it starts from, so the leg from point 1 to point 2 can be set only
// once point 2 is read. Three points give two straight legs, and the last point keeps its empty
// path.
void ImportRoute(udb::Database_t& database, const ImportedRoute_t& in, const CategoryNames_t& names,
                 UserTimes_t& times)
{
    udb::Route_t route;
    route.points.reserve(in.points.size());
    geo::Position_t previous;
    for (const ImportedWaypoint_t& point : in.points) {
        geo::Position_t position;
        const udb::WaypointId_t key = AddRoutePoint(database, point, names, times, position);
        if (!route.points.empty()) route.points.back().leg.SetStraight(previous, position);
        route.points.emplace_back(key, udb::Path_t());
        previous = position;
    }
    // A route without points is not stored at all.
    if (route.points.empty()) return;
    // Once for the whole route, not after each point: a long route comes in linear time.
    route.UpdateBox();
    route.link = Narrow(in.link);
    udb::RouteId_t key;
    // Only a name that was really given is taken over and checked for a collision. An unnamed or
    // automatically named route goes to InsertRoute with the default key.
    if (!in.autoNamed && in.name) {
        key = udb::RouteId_t(udb::Name_t(Narrow(*in.name)));
        if (database.GetRoutes().count(key) != 0) database.MakeRouteKeyUnique(key);
    }
    database.InsertRoute(key, route);
}

// The track's name for its segment of that index (from 0): the track's own name for the first,
// the name and the segment's number for the others; an unnamed track's segments take the
// default name, each made unique.
udb::TrackId_t SegmentKey(udb::Database_t& database, const ImportedTrack_t& in, std::size_t segment,
                          const ImportSettings_t& settings)
{
    if (!in.name) return database.NewTrackId(udb::Name_t(Narrow(settings.defaultTrackName)));
    std::string name = Narrow(*in.name);
    // The index counts from 0 and the name from 1: the segments of "Ride" become "Ride", "Ride
    // (2)" and "Ride (3)".
    if (segment > 0) name += " (" + std::to_string(segment + 1) + ")";
    return udb::TrackId_t(udb::Name_t(name));
}

// Each segment of the track becomes a track of its own: the user data's tracks have no
// segments, and joining them would count the gap between them as travelled.
void ImportTrack(udb::Database_t& database, const ImportedTrack_t& in, const ImportSettings_t& settings,
                 UserTimes_t& times, std::vector<std::string>& warnings)
{
    const std::vector<std::pair<std::size_t, std::size_t>> segments = SegmentRanges(in);
    for (std::size_t s = 0; s < segments.size(); ++s) {
        // All points at once: the blocks and their summaries are made in one pass.
        std::vector<udb::Trackpoint_t> points;
        // The ranges are half-open: 0 and 5 mean points 0 to 4, so the difference is the number of
        // points.
        points.reserve(segments[s].second - segments[s].first);
        // Must follow reserve, which provides the memory, and precede the first point written into
        // it. As the full size is reserved, emplace_back does not move the points elsewhere later.
        pal::AskForHugePages(points.data(), points.capacity() * sizeof(udb::Trackpoint_t));
        for (std::size_t i = segments[s].first; i < segments[s].second; ++i) {
            const ImportedTrackPoint_t& point = in.points[i];
            // The optional values are moved in, not copied (each holds its value apart).
            udb::Trackpoint_t& out = points.emplace_back();
            out.position = Position(point.lat, point.lon, point.ele);
            out.time = times.Convert(point.time);
            if (point.depth) out.depth = glo::Optional_t<double>(*point.depth);
            if (point.temperature) out.temperature = glo::Optional_t<double>(*point.temperature);
        }
        udb::Track_t track;
        track.AssignPoints(std::move(points));
        track.link = Narrow(in.link);
        udb::TrackId_t key = SegmentKey(database, in, s, settings);
        // Each track is inserted before the next key is made, so this check also finds a track of
        // the same name from earlier in the same file.
        if (database.GetTracks().count(key) != 0) database.MakeTrackKeyUnique(key);
        database.InsertTrack(key, std::move(track));
    }
    if (segments.size() > 1)
        warnings.push_back("The " + std::to_string(segments.size()) + " segments of track \"" +
                           (in.name ? Narrow(*in.name) : Narrow(settings.defaultTrackName)) + "\" became " +
                           std::to_string(segments.size()) + " tracks.");
}

// Turns a stored waypoint back into the form MakeWaypoint takes. What is unset in the record stays
// missing in the result, so the export does not make up a time, depth or temperature.
ImportedWaypoint_t FromRecord(const udb::WaypointId_t& key, const udb::Waypoint_t& record,
                              const CategoryNames_t& names)
{
    ImportedWaypoint_t out;
    out.name = xml::ToWide(key.name.GetText());
    out.lat = UserDegrees(record.position.GetLatitude());
    out.lon = UserDegrees(record.position.GetLongitude());
    out.ele = Std(record.position.GetElevation());
    out.comment = xml::ToWide(record.comment);
    out.symbol = static_cast<SymbolCode_t>(record.symbol);
    if (record.time.IsSet()) out.time = Moment_t(record.time.Get());
    out.link = xml::ToWide(record.link);
    out.proximity = Std(record.proximity);
    out.temperature = Std(record.temperature);
    out.depth = Std(record.depth);
    out.displayMode = record.displayMode;
    // The record holds only bits, so the export writes the names handed in now, in index order.
    // Bits 0 and 3 give names[0], then names[3].
    for (std::size_t i = 0; i < names.size(); ++i)
        if (record.categories.test(i)) out.categories.push_back(names[i]);
    return out;
}

} // namespace

// The import keeps its progress in item, which is declared outside the try block so that the
// handler can still read it. Both handlers roll back before they throw. Only a glo::Exception_t is
// reworded, to "Nothing was imported: route 2 could not be added." and its own text; other
// exceptions pass on unchanged.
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

std::vector<std::string> ImportContent(udb::Database_t& database, const ImportedContent_t& content,
                                       const ImportSettings_t& settings)
{
    // A copy, since the content is const. ImportTrack appends its segment texts to it during the
    // import, and the time warnings follow at the end.
    std::vector<std::string> warnings = content.warnings;
    UserTimes_t times;
    ImportAllOrNothing(database, [&](std::string& where) {
        for (std::size_t i = 0; i < content.waypoints.size(); ++i) {
            where = "waypoint " + std::to_string(i + 1);
            Pair_t pair = MakeWaypoint(database, content.waypoints[i], settings.categoryNames, times);
            AddWaypoint(database, pair.key, pair.record);
        }
        for (std::size_t i = 0; i < content.routes.size(); ++i) {
            where = "route " + std::to_string(i + 1);
            ImportRoute(database, content.routes[i], settings.categoryNames, times);
        }
        for (std::size_t i = 0; i < content.tracks.size(); ++i) {
            where = "track " + std::to_string(i + 1);
            ImportTrack(database, content.tracks[i], settings, times, warnings);
        }
    });
    times.AddWarnings(warnings);
    return warnings;
}

ImportedContent_t ContentOfDatabase(const udb::Database_t& database, const CategoryNames_t& categoryNames)
{
    ImportedContent_t content;
    // A user waypoint that a route also uses comes out twice: here, and again as a point of that
    // route.
    for (const auto& [key, record] : database.GetWaypoints())
        if (key.type == udb::WaypointId_t::kUser) content.waypoints.push_back(FromRecord(key, record, categoryNames));
    for (const auto& [key, route] : database.GetRoutes()) {
        ImportedRoute_t out;
        out.name = xml::ToWide(key.name.GetText());
        // ImportRoute tests this mark and does not take over the name of a route that carries it.
        out.autoNamed = key.IsAutomatic();
        out.link = xml::ToWide(route.link);
        for (const udb::RouteWaypoint_t& point : route.points) {
            // The skip comes before the lookup, so a road point does not reach the assertion,
            // which demands a waypoint record for every remaining point.
            if (point.id.IsRouteNode()) continue;  // road points of a calculated route
            const auto found = database.GetWaypoints().find(point.id);
            glo::Assert(found != database.GetWaypoints().end(), "GPX_Document11", 744);
            out.points.push_back(FromRecord(found->first, found->second, categoryNames));
        }
        content.routes.push_back(std::move(out));
    }
    for (const auto& [key, track] : database.GetTracks()) {
        ImportedTrack_t out;
        out.name = xml::ToWide(key.Text());
        out.link = xml::ToWide(track.link);
        for (const udb::Trackpoint_t& point : track.Points()) {
            ImportedTrackPoint_t p;
            p.lat = UserDegrees(point.position.GetLatitude());
            p.lon = UserDegrees(point.position.GetLongitude());
            p.ele = Std(point.position.GetElevation());
            if (point.time.IsSet()) p.time = Moment_t(point.time.Get());
            p.depth = Std(point.depth);
            p.temperature = Std(point.temperature);
            out.points.push_back(p);
        }
        content.tracks.push_back(std::move(out));
    }
    return content;
}

} // namespace gpx
