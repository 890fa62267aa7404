// IOV_ChannelReceive.cpp - receiving waypoints, category names, routes and tracks from the unit,
// and the rules by which they are stored: names the database cannot hold are cut and made
// unique, routes refer to the waypoints as they were stored, the track log is cut into tracks.

#include "transfertool/iov/IOV_Channel.h"

#include "bin/BIN_FileStream.h"
#include "geo/GEO_GreatCircle.h"
#include "glo/GLO_StrictMBString.h"
#include "ioa/IOA_Packet.h"
#include "iol/IOL_Exception.h"
#include "udb/UDB_Exceptions.h"

#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <sstream>

namespace iov {
namespace {

// Receives waypoints, categories, routes, tracks and the map set from the unit and stores them in
// the database. A transfer opens with a command and an announced record count, reads frames until
// the unit's completion frame, and checks the count it read. Names that would be cut are held back
// and stored after the valid ones, so that a shortened name gives way to a name already there.
// Waypoints have to be received before routes, because receiving them fills waypointNameMap,
// through which route points find the names their waypoints were stored under.
bool IsMapType(std::int32_t type)
{
    return type >= 8 && type <= 12;
}

// Pads to at least three digits and cuts nothing: 7 gives "007", 42 gives "042" and 1000 gives
// "1000".
std::string ThreeDigits(std::uint64_t n)
{
    std::ostringstream out;
    out << std::setw(3) << std::setfill('0') << n;
    return out.str();
}

// The code of a transfer-complete frame.
std::uint16_t CompleteCode(const iol::Frame_t& frame)
{
    return ioa::TransferCompletePacket_t(frame).value;
}

// Being marked noreturn lets callers use it as a plain guard: the code after the call can rely on
// the condition it tested.
[[noreturn]] void Unexpected(unsigned line)
{
    throw ioa::Exception_t("IOV_Channel", line);
}

// Both numbers count records of all kinds in the transfer, headers and links as well as points, so
// a receiver must count a frame even when it stores nothing from it.
void CheckCount(std::size_t received, std::size_t announced)
{
    if (received != announced) throw ioa::Exception_t("IOV_Channel", __LINE__);
}

// Routes as they arrive under A200: by name (the database's order), then the active byte.
struct RouteOrder_t {
    // Only the name and the active flag decide the order; the other fields of the route key are
    // ignored. A route sent both as a listed and as the active one gives two neighbouring entries,
    // (name, 0) before (name, 1), which lets ReceiveRoutesA200 look up each kind separately.
    bool operator()(const std::pair<udb::RouteId_t, int>& a, const std::pair<udb::RouteId_t, int>& b) const
    {
        if (a.first.name < b.first.name) return true;
        if (b.first.name < a.first.name) return false;
        return a.second < b.second;
    }
};
using ReceivedRoutes_t = std::multimap<std::pair<udb::RouteId_t, int>, udb::Route_t, RouteOrder_t>;
using Deferred_t = std::vector<std::pair<udb::RouteId_t, udb::Route_t>>;

// Compares the point names place by place; classes, positions and legs play no part. Routes of
// different length differ, and two routes without points count as the same.
bool SameNames(const udb::Route_t& a, const udb::Route_t& b)
{
    if (a.points.size() != b.points.size()) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (udb::Name_t::IsDifferent(a.points[i].id.name, b.points[i].id.name)) return false;
    return true;
}

// Call this after the routes with valid names are in, so that a cut name that collides is the one
// that changes. Keys are cut one at a time against the current database, so two deferred names
// that shrink to the same text are told apart as well.
void StoreDeferredRoutes(Deferred_t& deferred, udb::Database_t& database)
{
    for (auto& [key, route] : deferred) {
        key.name = udb::Name_t(glo::MbValidPrefix(key.name.GetText()));
        // The cut name is no longer handled as an automatic one, so the check on the next line
        // applies to it whatever the unit sent.
        key.autoNamed = 0;
        if (database.GetRoutes().count(key) != 0) database.MakeRouteKeyUnique(key);
        database.InsertRoute(key, route);
    }
}

// The leg to a new point: great-circle points from the route's last point, else the path as is.
void AppendRoutePoint(udb::Database_t& database, udb::Route_t& route, const udb::WaypointId_t& key, udb::Path_t leg)
{
    // The first point has no predecessor, so its leg is passed on unchanged. For later points both
    // ends must already be stored as waypoints, since their positions are read from the database;
    // a missing one is a failed assertion.
    if (!route.points.empty()) {
        const auto from = database.GetWaypoints().find(route.points.back().id);
        glo::Assert(from != database.GetWaypoints().end(), "IOV_Channel", __LINE__);
        const auto to = database.GetWaypoints().find(key);
        glo::Assert(to != database.GetWaypoints().end(), "IOV_Channel", __LINE__);
        // Only the line and its box are replaced; what else the leg carries from the unit stays.
        // The box is computed from the new points and must follow them.
        leg.points = geo::GreatCirclePolyline(from->second.position, to->second.position);
        leg.box = udb::BoxOfPoints(leg.points);
    }
    route.AppendWaypoint(key, leg);
}

} // namespace

// A name is valid when cutting it to its valid prefix removes nothing.
bool IsValidName(const std::string& name)
{
    return glo::MbValidPrefix(name) == name;
}

// Returns the key unchanged when it is free, else tries numbered suffixes from 001 until one is
// free. With "Ridge" and "Ridge 001" stored, "Ridge" becomes "Ridge 002". It reserves nothing, so
// the caller must insert the track before asking for the next name.
udb::TrackId_t MakeTrackIdUnique(const udb::Database_t& database, const udb::TrackId_t& key)
{
    if (database.GetTracks().count(key) == 0) return key;
    for (std::uint64_t n = 1;; ++n) {
        const udb::TrackId_t candidate(key.Text() + " " + ThreeDigits(n));
        if (database.GetTracks().count(candidate) == 0) return candidate;
    }
}

// A received route waypoint: a new one is stored; one equal to the stored one is that one; when
// the type keeps existing waypoints, a unit waypoint meets a stored unit waypoint as the stored
// one, and pushes a stored map waypoint aside to a unique name; otherwise it gets a unique name.
udb::WaypointId_t StoreRouteWaypoint(udb::Database_t& database, const udb::WaypointId_t& key,
                                     const udb::Waypoint_t& waypoint, bool keepExisting)
{
    // The returned key may differ from the one passed in, in name or in class, so routes must be
    // built with the returned key.
    const auto stored = database.GetWaypoints().find(key);
    if (stored == database.GetWaypoints().end()) {
        database.InsertWaypoint(key, waypoint);
        return key;
    }
    // Hands back the stored key and not the received one, because the lookup can match a key whose
    // class differs.
    if (stored->second == waypoint) return stored->first;
    if (keepExisting && !IsMapType(key.type)) {
        if (!IsMapType(stored->first.type)) return stored->first;
        udb::WaypointId_t moved = stored->first;
        // A separate copy of the old key is needed because the next call renames moved, and the
        // database has to be given both the old and the new key.
        const udb::WaypointId_t old = stored->first;
        udb::MakeWaypointNameUnique(database, moved);
        database.ChangeWaypointKey(old, moved);
        // The map waypoint has left this key by now, so the unit's waypoint can take it under the
        // name it was sent with.
        database.InsertWaypoint(key, waypoint);
        return key;
    }
    udb::WaypointId_t unique = key;
    udb::MakeWaypointNameUnique(database, unique);
    database.InsertWaypoint(unique, waypoint);
    return unique;
}

// The announced count sizes the progress phase and is returned so that the caller can compare it
// with the records it really read.
std::uint16_t Channel_t::OpenReceive(std::uint16_t code, ioa::Phase_t phase, ioa::Progress_t& progress)
{
    SendCommand(code);
    const std::uint16_t announced = ReceiveRecords();
    progress.SetPhase(phase, announced);
    return announced;
}

// True means the frame holds a record to handle, false that the transfer is complete. When a code
// is given, a completion frame for another command is an error; without one, any completion frame
// ends the loop.
bool Channel_t::NextFrame(iol::Frame_t& frame, std::optional<std::uint16_t> code)
{
    GetLink().Receive(frame, GetLink().timeout);
    if (frame.id != ioa::kPidTransferComplete) return true;
    if (code && CompleteCode(frame) != *code) Unexpected(__LINE__);
    return false;
}

// Only names that had to be cut are in the map; others pass through untouched. A route point sent
// under an overlong name thus refers to the waypoint stored under the cut name and does not create
// a second one.
void Channel_t::MapReceivedName(udb::WaypointId_t& key) const
{
    const auto it = waypointNameMap.find(key.name.GetText());
    if (it != waypointNameMap.end()) key.name = udb::Name_t(it->second);
}

// --- The map set

void Channel_t::ReceiveMapSet(udb::Database_t& database, const std::string& localPath, ioa::Progress_t& progress)
{
    // The two steps are fetching the file and reading it into the database.
    progress.SetPhase(ioa::Phase_t::kMapStep, 2);
    try {
        GetFile({0, 10, "DOVENHAL.DVH"}, localPath);
    } catch (const ioa::VftpTransferError_t& error) {
        // Code 2 is treated as having no map set to load: the phase is shown as finished and the
        // transfer goes on. Other transfer errors go to the caller.
        if (error.code != 2) throw;
        progress.SetDone(progress.GetTotal());
        return;
    } catch (const iol::Abort_t&) {
        // The unit is told about the abort before the exception travels on, so that its side of
        // the file transfer does not stay open.
        GetLink().SendPacket(ioa::VftpError_t(0, {}), GetLink().timeout);
        throw;
    }
    progress.Step();
    bin::basic_ifstream in(localPath);
    glo::Assert(in.is_open(), "IOV_Channel", __LINE__);
    try {
        database.ReadOldFile(in);
    } catch (const udb::BadStream_t&) {
        // A file that cannot be read does not fail the transfer; the database ends up without maps
        // and the step still counts as done.
        database.EraseAllMaps();
    }
    progress.Step();
}

// --- Waypoints and categories

void Channel_t::ReceiveWaypoints(udb::Database_t& database, ioa::Progress_t& progress)
{
    // The map describes one transfer only; entries left from an earlier one would rename route
    // points wrongly.
    waypointNameMap.clear();
    std::vector<std::pair<udb::WaypointId_t, udb::Waypoint_t>> deferred;
    // The proximity list comes first on purpose of the rule in ReceiveWaypointList: a key already
    // stored is not replaced. A waypoint sent in both lists therefore keeps the version from the
    // proximity list.
    ReceiveWaypointList(database, progress, 400, kCodeProximity, ioa::Phase_t::kProximityWaypoints, deferred);
    Pause();
    ReceiveWaypointList(database, progress, 100, kCodeWaypoints, ioa::Phase_t::kWaypoints, deferred);
    Pause();
    ReceiveCategoriesA101(progress);
    // Runs after both lists, when the valid names are all in place, so that a cut name is checked
    // against them.
    for (auto& [key, waypoint] : deferred) {
        const std::string sent = key.name.GetText();
        key.name = udb::Name_t(glo::MbValidPrefix(sent));
        if (database.GetWaypoints().count(key) != 0) udb::MakeWaypointNameUnique(database, key);
        // Recorded after the name was made unique, so the map leads from the name as sent to the
        // name finally stored.
        waypointNameMap[sent] = key.name.GetText();
        database.InsertWaypoint(key, waypoint);
    }
}

void Channel_t::ReceiveWaypointList(udb::Database_t& database, ioa::Progress_t& progress, std::uint16_t protocol,
                                    std::uint16_t command, ioa::Phase_t phase,
                                    std::vector<std::pair<udb::WaypointId_t, udb::Waypoint_t>>& deferred)
{
    // Without a record type for this protocol nothing is requested and the list is skipped without
    // an error.
    auto type = GetWaypointTypeFor(protocol, true);
    if (!type) return;
    Guarded([&] {
        const std::uint16_t announced = OpenReceive(command, phase, progress);
        std::size_t count = 0;
        iol::Frame_t frame;
        while (NextFrame(frame, command)) {
            if (frame.id != type->id) Unexpected(__LINE__);
            ++count;
            progress.Step();
            type->Read(frame);
            udb::WaypointId_t key;
            udb::Waypoint_t waypoint;
            type->ToUdb(key, waypoint);
            // Invalid names are set aside without a lookup, as their final form is known only
            // after the cut. A valid name that is already taken is dropped.
            if (!IsValidName(key.name.GetText())) deferred.emplace_back(key, waypoint);
            else if (database.GetWaypoints().count(key) == 0) database.InsertWaypoint(key, waypoint);
        }
        CheckCount(count, announced);
    });
}

// A unit that sends more than the sixteen names sends data we cannot place: the transfer fails
// with a message instead of a failed program check.
void Channel_t::ReceiveCategoriesA101(ioa::Progress_t& progress)
{
    // The settings are filled by position: the first name received goes to the first entry, and so
    // on. If fewer names arrive than there are entries, the remaining ones are left as they were.
    const CategorySettings_t& settings = Categories();
    auto type = GetCategoryType();
    if (!type) return;
    Guarded([&] {
        const std::uint16_t announced = OpenReceive(kCodeCategories, ioa::Phase_t::kCategories, progress);
        std::size_t count = 0;
        iol::Frame_t frame;
        while (NextFrame(frame, kCodeCategories)) {
            if (frame.id != type->id) Unexpected(__LINE__);
            progress.Step();
            type->Read(frame);
            // Has to come before the next line, which uses count as an index.
            if (count >= settings.size()) Unexpected(__LINE__);
            type->ToCategory(*settings[count]);
            ++count;
        }
        CheckCount(count, announced);
    });
}

// --- Routes

void Channel_t::ReceiveRoutes(udb::Database_t& database, ioa::Progress_t& progress)
{
    RequireCommandProtocol();
    // One protocol is used, with A200 preferred when the unit supports both. A unit with neither
    // leaves the database unchanged and raises no error.
    if (GetProtocols().Supports({'A', 200})) ReceiveRoutesA200(database, progress);
    else if (GetProtocols().Supports({'A', 201})) ReceiveRoutesA201(database, progress);
}

// Collects the whole transfer into a sorted multimap before storing routes, because the active
// route may also be sent as a listed one and the two can be compared only when both are complete.
// The waypoints, in contrast, are stored as they arrive, since legs are computed from stored
// positions.
void Channel_t::ReceiveRoutesA200(udb::Database_t& database, ioa::Progress_t& progress)
{
    RouteTypes_t types;
    if (!GetRouteTypes(200, types)) return;
    ReceivedRoutes_t received;
    std::optional<udb::RouteId_t> activeKey;
    Guarded([&] {
        const std::uint16_t announced = OpenReceive(kCodeRoutes, ioa::Phase_t::kRoutes, progress);
        std::size_t count = 0;
        std::optional<std::pair<udb::RouteId_t, int>> current;
        udb::Route_t route;
        // A route is complete only when the next header or the end of the transfer arrives, so
        // this runs at both places. Before the first header current is empty and nothing is added.
        const auto close = [&] {
            if (current) received.emplace(*current, route);
        };
        iol::Frame_t frame;
        while (NextFrame(frame, kCodeRoutes)) {
            if (frame.id == types.header->id) {
                close();
                ++count;
                progress.Step();
                types.header->Read(frame);
                udb::RouteId_t key;
                bool active = false;
                types.header->ToUdb(key, active);
                // The flag becomes the second part of the sort key: 1 for the active route, 0 for
                // a listed one.
                current = std::make_pair(key, active ? 1 : 0);
                if (active) activeKey = key;
                route = udb::Route_t();
                continue;
            }
            // A waypoint before the first header has no route to belong to and is refused like an
            // unknown record.
            if (frame.id != types.waypoint->id || !current) Unexpected(__LINE__);
            // Counted before the record is read, so that a locked point, though left out of the
            // route, still matches the announced count.
            ++count;
            progress.Step();
            udb::WaypointId_t key;
            udb::Waypoint_t waypoint;
            try {
                types.waypoint->Read(frame);
                types.waypoint->ToUdb(key, waypoint);
            } catch (const WaypointLocked_t&) {
                continue;  // a point the unit keeps to itself is left out of the route
            }
            MapReceivedName(key);
            udb::Path_t leg;
            types.waypoint->GetPath(leg);
            // Cleared before the lookup, so a proximity distance from a route record neither takes
            // part in the comparison with a stored waypoint nor enters the database with a new
            // one.
            waypoint.proximity = glo::Optional_t<double>();
            const udb::WaypointId_t storedKey =
                StoreRouteWaypoint(database, key, waypoint, types.waypoint->KeepExisting());
            AppendRoutePoint(database, route, storedKey, leg);
        }
        close();
        CheckCount(count, announced);
    });

    // The active route is stored before the others and so has first claim to its name. A listed
    // route of the same name but with different points stays in the collection and goes through
    // the naming rules below.
    if (activeKey) {
        auto active = received.find(std::make_pair(*activeKey, 1));
        glo::Assert(active != received.end(), "IOV_Channel", __LINE__);
        std::uint8_t alsoListed = 0;
        // Looks among the listed routes of the same name for one with the same points. One match
        // is removed as a duplicate and remembered in alsoListed, which becomes the value of the
        // active route entry.
        const auto range = received.equal_range(std::make_pair(*activeKey, 0));
        for (auto it = range.first; it != range.second; ++it) {
            if (SameNames(it->second, active->second)) {
                received.erase(it);
                alsoListed = 1;
                break;
            }
        }
        // An active route without points is not stored and no active route is set; the loop below
        // skips it too.
        if (!active->second.points.empty()) {
            // The key is copied because the entry it comes from is erased before the active route
            // is set. The erase keeps the loop below from storing the route a second time.
            udb::RouteId_t key = active->first.first;
            database.InsertRoute(key, active->second);
            received.erase(active);
            udb::ActiveRoute_t entry;
            entry.key = key;
            entry.value = alsoListed;
            database.SetActiveRoute(entry);
        }
    }
    Deferred_t deferred;
    for (auto& [key, route] : received) {
        if (route.points.empty()) continue;
        udb::RouteId_t name = key.first;
        if (!IsValidName(name.name.GetText())) {
            deferred.emplace_back(name, route);
            continue;
        }
        // Automatic names go in without this check; others that are taken get a unique name first.
        if (!name.IsAutomatic() && database.GetRoutes().count(name) != 0) database.MakeRouteKeyUnique(name);
        database.InsertRoute(name, route);
    }
    StoreDeferredRoutes(deferred, database);
}

// Stores each route as soon as it is complete. A header, point, link, point, header, point
// sequence is six records and gives two routes, of two points and of one.
void Channel_t::ReceiveRoutesA201(udb::Database_t& database, ioa::Progress_t& progress)
{
    RouteTypes_t types;
    if (!GetRouteTypes(201, types)) return;
    Deferred_t deferred;
    Guarded([&] {
        const std::uint16_t announced = OpenReceive(kCodeRoutes, ioa::Phase_t::kRoutes, progress);
        enum class State_t { kStart, kAfterHeader, kAfterWaypoint, kAfterLink } state = State_t::kStart;
        std::size_t count = 0;
        udb::RouteId_t key;
        udb::Route_t route;
        udb::Path_t leg;
        // Called only after at least one point, so routes without points are not stored. The key
        // is that of the last header, so this must run before the next header is read.
        const auto close = [&] {
            if (!key.IsAutomatic() && database.GetRoutes().count(key) != 0) database.MakeRouteKeyUnique(key);
            if (IsValidName(key.name.GetText())) database.InsertRoute(key, route);
            else deferred.emplace_back(key, route);
            route = udb::Route_t();
        };
        const auto header = [&](const iol::Frame_t& frame) {
            types.header->Read(frame);
            bool active = false;
            types.header->ToUdb(key, active);
            // Clears the link of the previous route, so that the first point of the new one starts
            // with an empty leg.
            leg = udb::Path_t();
            route = udb::Route_t();
        };
        const auto point = [&](const iol::Frame_t& frame, bool afterLink) {
            udb::WaypointId_t pointKey;
            udb::Waypoint_t waypoint;
            types.waypoint->Read(frame);
            types.waypoint->ToUdb(pointKey, waypoint);
            MapReceivedName(pointKey);
            const udb::WaypointId_t stored =
                StoreRouteWaypoint(database, pointKey, waypoint, types.waypoint->KeepExisting());
            // A point after a link gets the great-circle line from its predecessor; the first
            // point of a route has none and is appended directly.
            if (afterLink) AppendRoutePoint(database, route, stored, leg);
            else route.AppendWaypoint(stored, leg);
        };
        // The state machine of the packets: header, then points with a link between two.
        iol::Frame_t frame;
        // No code is given, so this transfer accepts a completion frame whatever command it names.
        while (NextFrame(frame, std::nullopt)) {
            const bool isHeader = frame.id == types.header->id, isPoint = frame.id == types.waypoint->id;
            const bool isLink = frame.id == types.link->id;
            if (!isHeader && !isPoint && !isLink) Unexpected(__LINE__);
            ++count;
            progress.Step();
            switch (state) {
            case State_t::kStart:
                if (!isHeader) Unexpected(__LINE__);
                header(frame);
                state = State_t::kAfterHeader;
                break;
            case State_t::kAfterHeader:
                if (isLink) Unexpected(__LINE__);
                // A header right after a header replaces it: the earlier route had no points and
                // is dropped.
                if (isHeader) {
                    header(frame);
                } else {
                    point(frame, false);
                    state = State_t::kAfterWaypoint;
                }
                break;
            case State_t::kAfterWaypoint:
                if (isPoint) Unexpected(__LINE__);
                if (isLink) {
                    types.link->Read(frame);
                    types.link->ToPath(leg);
                    state = State_t::kAfterLink;
                } else {
                    // The order matters: close() stores under the current key, which header()
                    // overwrites.
                    close();
                    header(frame);
                    state = State_t::kAfterHeader;
                }
                break;
            case State_t::kAfterLink:
                if (!isPoint) Unexpected(__LINE__);
                point(frame, true);
                state = State_t::kAfterWaypoint;
                break;
            }
        }
        // A link promises another point, so a transfer that ends here is incomplete. Ending after
        // a header, or with no records, is accepted and leaves nothing more to store.
        if (state == State_t::kAfterLink) Unexpected(__LINE__);
        if (state == State_t::kAfterWaypoint) close();
        CheckCount(count, announced);
    });
    StoreDeferredRoutes(deferred, database);
}

// --- Tracks

void Channel_t::ReceiveTracks(udb::Database_t& database, ioa::Progress_t& progress)
{
    RequireCommandProtocol();
    // The first supported protocol in the order A300, A301, A302 is used; with none of them
    // nothing is received.
    if (GetProtocols().Supports({'A', 300})) ReceiveTracksA300(database, progress);
    else if (GetProtocols().Supports({'A', 301})) ReceiveTracksA301(database, progress, 301);
    else if (GetProtocols().Supports({'A', 302})) ReceiveTracksA301(database, progress, 302);
}

// The unit's track log, cut into tracks where a point starts a new one: "Track 001", "Track 002"...
void Channel_t::ReceiveTracksA300(udb::Database_t& database, ioa::Progress_t& progress)
{
    TrackTypes_t types;
    if (!GetTrackTypes(300, types)) return;
    Guarded([&] {
        const std::uint16_t announced = OpenReceive(kCodeTracks, ioa::Phase_t::kTracks, progress);
        std::size_t count = 0;
        std::uint64_t n = 0;
        udb::Track_t track;
        std::vector<udb::Trackpoint_t> points;
        // Numbers only the tracks that are really stored, so the names have no gaps.
        const auto store = [&] {
            ++n;
            track.AssignPoints(std::move(points));
            // A vector that was moved from has no guaranteed contents, so it is cleared before it
            // collects the next track.
            points.clear();
            database.InsertTrack(udb::TrackId_t("Track " + ThreeDigits(n)), track);
            track = udb::Track_t();
        };
        iol::Frame_t frame;
        while (NextFrame(frame, kCodeTracks)) {
            if (frame.id != types.point->id) Unexpected(__LINE__);
            ++count;
            progress.Step();
            types.point->Read(frame);
            udb::Trackpoint_t point;
            bool newTrack = false;
            types.point->ToUdb(point, newTrack);
            // A new-track mark on the very first point stores nothing, as there are no points
            // before it. With five points and marks on the first and fourth, points 1 to 3 become
            // "Track 001" and 4 to 5 "Track 002".
            if (newTrack && !points.empty()) store();
            points.push_back(point);
        }
        if (!points.empty()) store();
        CheckCount(count, announced);
    });
}

// Here a header names the track and carries its settings, and the points follow. A new-track mark
// inside them cuts off a further piece with the same name and settings. Serves both A301 and A302,
// which differ in how a repeated name is treated.
void Channel_t::ReceiveTracksA301(udb::Database_t& database, ioa::Progress_t& progress, std::uint16_t protocol)
{
    TrackTypes_t types;
    if (!GetTrackTypes(protocol, types)) return;
    std::vector<std::pair<udb::TrackId_t, udb::Track_t>> deferred;
    // Under A302 a second track of one name is refused as the unit sent it, but the pieces of one
    // track that its new-track marks cut apart each get a name of their own, as under A301.
    const auto insert = [&](const udb::TrackId_t& key, const udb::Track_t& track, bool piece) {
        if (protocol == 301 || piece) database.InsertTrack(MakeTrackIdUnique(database, key), track);
        else database.InsertTrack(key, track);
    };
    Guarded([&] {
        const std::uint16_t announced = OpenReceive(kCodeTracks, ioa::Phase_t::kTracks, progress);
        enum class State_t { kStart, kAfterHeader, kInTrack } state = State_t::kStart;
        std::size_t count = 0;
        udb::TrackId_t key;
        udb::Track_t settings;
        std::vector<udb::Trackpoint_t> points;
        // Cleared by a header and set once a piece has been stored, so the first piece is inserted
        // as a whole track and the later ones get numbered names.
        bool piece = false;  // a later piece of the header's track
        const auto store = [&] {
            // Works on a copy, because later pieces of the same track need the header's settings
            // again.
            udb::Track_t track = settings;
            track.AssignPoints(points);
            points.clear();
            if (IsValidName(key.Text())) insert(key, track, piece);
            else deferred.emplace_back(key, track);
            piece = true;
        };
        iol::Frame_t frame;
        while (NextFrame(frame, kCodeTracks)) {
            ++count;
            progress.Step();
            if (frame.id == types.header->id) {
                // Must precede the reading of the header, which overwrites the key and settings
                // the collected points belong to. A header followed directly by another header
                // stores no track.
                if (state == State_t::kInTrack && !points.empty()) store();
                types.header->Read(frame);
                types.header->ToUdb(key, settings);
                points.clear();
                piece = false;
                state = State_t::kAfterHeader;
                continue;
            }
            if (frame.id != types.point->id || state == State_t::kStart) Unexpected(__LINE__);
            types.point->Read(frame);
            udb::Trackpoint_t point;
            bool newTrack = false;
            types.point->ToUdb(point, newTrack);
            // A mark on the first point after a header cuts nothing, since the header has already
            // begun the track.
            if (state == State_t::kInTrack && newTrack && !points.empty()) store();
            points.push_back(point);
            state = State_t::kInTrack;
        }
        if (!points.empty()) store();
        CheckCount(count, announced);
    });
    for (auto& [key, track] : deferred) {
        udb::TrackId_t cut(glo::MbValidPrefix(key.Text()));
        // The insert below adds an A302 track under the key it is given, so a cut name that is
        // taken must be changed here. Under A301 insert does this itself through
        // MakeTrackIdUnique.
        if (protocol == 302 && database.GetTracks().count(cut) != 0) database.MakeTrackKeyUnique(cut);
        insert(cut, track, false);
    }
}

} // namespace iov
