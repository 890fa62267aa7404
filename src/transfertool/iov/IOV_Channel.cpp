// IOV_Channel.cpp - choosing the unit's protocols and record types, and sending waypoints,
// category names, routes and tracks.

#include "transfertool/iov/IOV_Channel.h"

#include "glo/GLO_MBString.h"
#include "ioa/IOA_Packet.h"
#include "thr/THR_Delay.h"
#include "udb/UDB_WaypointPreferences.h"

#include <algorithm>

namespace iov {
namespace {

// Sends waypoints, category names, routes and tracks from the database to the unit. Each transfer
// finds its protocol in the unit's list, takes the entries behind it as record types and makes one
// object per type, which is refilled for each packet. The records packet states the count ahead of
// the data, so each transfer first works out what will go; counting and sending must make the same
// choices, and for routes both walk the points with NextRoutePoint. The packets go out inside
// Guarded, after the checks that can still leave a transfer out.
constexpr std::uint32_t kRouteTimeout = 15000;
// 32767, the most packets one transfer may announce; SendRecords relies on it when it narrows the
// count to 16 bits.
constexpr std::size_t kMaxRecords = 0x7FFF;

bool IsTurnPoint(const udb::WaypointId_t& key)
{
    return key.IsRouteNode();
}

// The point after position: with skipping, generated turn points without guidance text are
// passed over (the first point of a route is always sent).
std::size_t NextRoutePoint(const udb::Database_t& database, const udb::Route_t& route, std::size_t position, bool skipping)
{
    // The caller must stand on an existing point. The result may equal points.size(), which is how
    // the walking loops learn that the route is over.
    glo::Assert(position < route.points.size(), "UDB_Route", __LINE__);
    ++position;
    if (!skipping) return position;
    // With points U1, T1 (no text), T2 (with text), U2, where the T are turn points, the walk goes
    // 0, 2, 3 and then 4, the end. A turn point at the very end of the route is passed over like
    // the others.
    for (; position < route.points.size(); ++position) {
        const udb::WaypointId_t& key = route.points[position].id;
        if (!IsTurnPoint(key)) break;
        // A turn point that has no entry in the waypoint table counts as one without text and is
        // passed over too.
        const auto it = database.GetWaypoints().find(key);
        if (it != database.GetWaypoints().end() && !it->second.roadName.empty()) break;
    }
    return position;
}

std::size_t CountRoutePoints(const udb::Database_t& database, const udb::Route_t& route, bool skipping)
{
    if (route.points.empty()) return 0;
    // The first point counts without a test, since the sending loops also start at 0 whatever that
    // point is. The four points of the example in NextRoutePoint give 3.
    std::size_t count = 1;
    for (std::size_t at = NextRoutePoint(database, route, 0, skipping); at < route.points.size();
         at = NextRoutePoint(database, route, at, skipping))
        ++count;
    return count;
}

void Step(ioa::Progress_t& progress)
{
    progress.Step();
}

} // namespace

Channel_t::Channel_t(iol::Link_t& link) : ioa::Channel_t(link) {}

// --- Protocols and record types

bool Channel_t::SupportsA010() const
{
    return GetProtocols().Supports({'A', 10});
}

bool Channel_t::SupportsA904() const
{
    return GetProtocols().Supports({'A', 904});
}

void Channel_t::RequireCommandProtocol() const
{
    if (!SupportsA010()) throw ioa::Exception_t("IOA_Channel", __LINE__);
}

bool Channel_t::DataTypesOf(std::uint16_t number, std::size_t count, std::vector<ioa::Protocol_t>& types) const
{
    const auto& entries = GetProtocols().entries;
    // The list is flat: a protocol entry is followed directly by its record entries, so their
    // meaning lies in their position. The first match is used if the protocol is listed twice.
    const auto it = std::find(entries.begin(), entries.end(), ioa::Protocol_t{'A', number});
    if (it == entries.end()) return false;
    const auto at = static_cast<std::size_t>(it - entries.begin());
    // Must come before the assign, which would otherwise read past the end. With 5 entries, the
    // protocol at index 2 and count 3, only 5 - 2 - 1 = 2 entries follow, so it throws. The
    // subtraction cannot wrap because at is below the size.
    if (entries.size() - at - 1 < count) throw ioa::Exception_t("IOV_Channel", __LINE__);
    types.assign(it + 1, it + 1 + static_cast<std::ptrdiff_t>(count));
    // A list whose record entries are no record types is the unit's fault, not ours.
    for (const ioa::Protocol_t& type : types)
        if (type.tag != 'D') throw ioa::Exception_t("IOV_Channel", __LINE__);
    return true;
}

// Chooses by number alone; DataTypesOf has already made sure that the tag is 'D'. An unknown
// number throws instead of giving null, so it ends the transfer with an error, while a protocol
// that is not listed only skips it.
std::unique_ptr<Waypoint_t> Channel_t::MakeWaypointType(const ioa::Protocol_t& entry) const
{
    switch (entry.number) {
    case 100: return std::make_unique<D100Wpt_t>();
    case 101: return std::make_unique<D101Wpt_t>();
    case 102: return std::make_unique<D102Wpt_t>();
    case 103: return std::make_unique<D103Wpt_t>();
    case 104: return std::make_unique<D104Wpt_t>();
    case 105: return std::make_unique<D105Wpt_t>();
    case 106: return std::make_unique<D106Wpt_t>();
    case 107: return std::make_unique<D107Wpt_t>();
    case 108: return std::make_unique<D108Wpt_t>();
    // The one number that does not settle the class by itself: the choice also depends on whether
    // the unit lists A904.
    case 109: return SupportsA904() ? std::make_unique<D109BWpt_t>() : std::make_unique<D109Wpt_t>();
    case 110: return std::make_unique<D110Wpt_t>();
    case 150: return std::make_unique<D150Wpt_t>();
    case 151: return std::make_unique<D151Wpt_t>();
    case 152: return std::make_unique<D152Wpt_t>();
    case 154: return std::make_unique<D154Wpt_t>();
    case 155: return std::make_unique<D155Wpt_t>();
    case 400: return std::make_unique<D400Prx_t>();
    case 403: return std::make_unique<D403Prx_t>();
    default: throw DataTypeNotFound_t("IOV_Channel", __LINE__);
    }
}

std::unique_ptr<RouteHeader_t> Channel_t::MakeRouteHeaderType(const ioa::Protocol_t& entry) const
{
    switch (entry.number) {
    case 200: return std::make_unique<D200RteHdr_t>();
    case 201: return std::make_unique<D201RteHdr_t>();
    case 202: return std::make_unique<D202RteHdr_t>();
    default: throw DataTypeNotFound_t("IOV_Channel", __LINE__);
    }
}

std::unique_ptr<RteLink_t> Channel_t::MakeRouteLinkType(const ioa::Protocol_t& entry) const
{
    if (entry.number != 210) throw DataTypeNotFound_t("IOV_Channel", __LINE__);
    return std::make_unique<D210RteLink_t>();
}

std::unique_ptr<TrackPoint_t> Channel_t::MakeTrackPointType(const ioa::Protocol_t& entry) const
{
    switch (entry.number) {
    case 300: return std::make_unique<D300TrkPt_t>();
    case 301: return std::make_unique<D301TrkPt_t>();
    case 302: return std::make_unique<D302TrkPt_t>();
    default: throw DataTypeNotFound_t("IOV_Channel", __LINE__);
    }
}

std::unique_ptr<TrackHeader_t> Channel_t::MakeTrackHeaderType(const ioa::Protocol_t& entry) const
{
    switch (entry.number) {
    case 310: return std::make_unique<D310TrkHdr_t>();
    case 311: return std::make_unique<D311TrkHdr_t>();
    case 312: return std::make_unique<D312TrkHdr_t>();
    default: throw DataTypeNotFound_t("IOV_Channel", __LINE__);
    }
}

// A100 and A400 records (requireCommands: the command protocol must be listed too).
std::unique_ptr<Waypoint_t> Channel_t::GetWaypointTypeFor(std::uint16_t protocol, bool requireCommands) const
{
    // Comes before the lookup, so a unit without the command protocol fails with an exception even
    // if it does not list the wanted protocol either. Null is left to mean only that the protocol
    // is not listed.
    if (requireCommands) RequireCommandProtocol();
    std::vector<ioa::Protocol_t> types;
    if (!DataTypesOf(protocol, 1, types)) return nullptr;
    auto type = MakeWaypointType(types[0]);
    // The same record classes serve A100, A400 and the route protocols, so the object is told
    // which one it travels under before it is first filled.
    type->SetProtocol({'A', protocol});
    return type;
}

std::unique_ptr<D120WptCat_t> Channel_t::GetCategoryType() const
{
    RequireCommandProtocol();
    std::vector<ioa::Protocol_t> types;
    if (!DataTypesOf(101, 1, types)) return nullptr;
    // A101 is accepted with record type 120 only; any other number is an error, not a reason to
    // skip.
    if (types[0].number != 120) throw DataTypeNotFound_t("IOV_Channel", __LINE__);
    return std::make_unique<D120WptCat_t>();
}

bool Channel_t::GetRouteTypes(std::uint16_t protocol, RouteTypes_t& types) const
{
    std::vector<ioa::Protocol_t> entries;
    // The entries stand in a fixed order: header, waypoint and, for A201 only, the link between
    // two points. With A200 the link stays null, so only the A201 code may use it.
    if (!DataTypesOf(protocol, protocol == 201 ? 3 : 2, entries)) return false;
    types.header = MakeRouteHeaderType(entries[0]);
    types.waypoint = MakeWaypointType(entries[1]);
    types.waypoint->SetProtocol({'A', protocol});
    types.link = protocol == 201 ? MakeRouteLinkType(entries[2]) : nullptr;
    return true;
}

bool Channel_t::GetTrackTypes(std::uint16_t protocol, TrackTypes_t& types) const
{
    std::vector<ioa::Protocol_t> entries;
    // A300 lists a point type alone, and the null header says so. Any other number passed here is
    // taken to list a header type first and the point type second.
    if (protocol == 300) {
        if (!DataTypesOf(300, 1, entries)) return false;
        types.header = nullptr;
        types.point = MakeTrackPointType(entries[0]);
        return true;
    }
    if (!DataTypesOf(protocol, 2, entries)) return false;
    types.header = MakeTrackHeaderType(entries[0]);
    types.point = MakeTrackPointType(entries[1]);
    return true;
}

const CategorySettings_t& Channel_t::Categories()
{
    // Filled on first use. Only the first slot is tested, so settings given through
    // SetCategorySettings stay in place as long as their first pointer is not null.
    if (categories_[0] == nullptr) {
        auto& names = udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames();
        // The copy writes into a fixed array of 16, so the number of names has to match before it
        // starts.
        glo::Assert(names.size() == categories_.size(), "IOV_Channel", __LINE__);
        std::copy(names.begin(), names.end(), categories_.begin());
    }
    return categories_;
}

// --- The shape of every exchange

template <class Body_t>
void Channel_t::Guarded(Body_t body)
{
    try {
        body();
    } catch (const glo::Terminate_t&) {
        // Only a cancel sends the abort command; other exceptions pass through without it. The
        // rethrow lets the caller see the cancel and stops the transfers that would have followed.
        Abort();
        throw;
    }
}

void Channel_t::SendRecords(std::size_t count)
{
    // Keeps the cast below from changing the count: 65537 would otherwise be announced as 1.
    glo::Assert(count <= kMaxRecords, "IOV_Channel", __LINE__);
    GetLink().SendPacket(ioa::RecordsPacket_t(static_cast<std::uint16_t>(count)), GetLink().timeout);
}

// The timeout is a parameter because the route transfers wait with kRouteTimeout here, while the
// other kinds use the link's own value.
void Channel_t::SendComplete(std::uint16_t code, std::uint32_t timeout)
{
    GetLink().SendPacket(ioa::TransferCompletePacket_t(code), timeout);
}

void Channel_t::TurnOff() { SendCommand(8); }

void Channel_t::Pause()
{
    // Called between transfers and so outside Guarded: a cancel during the wait leaves without an
    // abort command.
    thr::Delay(200, GetLink().abortEvent);
}

// --- Waypoints and categories

void Channel_t::SendWaypoints(const udb::Database_t& database, ioa::Progress_t& progress)
{
    // Each step returns quietly when it has nothing to send or its protocol is not listed, and the
    // pauses run all the same. An exception from one step leaves out the steps after it.
    SendProximityA400(database, progress);
    Pause();
    SendWaypointsA100(database, progress);
    Pause();
    SendCategoriesA101(progress);
}

void Channel_t::SendProximityA400(const udb::Database_t& database, ioa::Progress_t& progress)
{
    // Holds pointers into the waypoint table instead of copies; they stay good because nothing
    // changes the database during the send.
    std::vector<const udb::WaypointTable_t::value_type*> sent;
    // A waypoint chosen here is sent again by SendWaypointsA100, whose only condition is the key
    // type 0.
    for (const auto& entry : database.GetWaypoints())
        if (entry.first.type == 0 && entry.second.proximity.IsSet()) sent.push_back(&entry);
    // Tested before the unit's protocols are looked at, so a database without proximity waypoints
    // raises no error on a unit that lacks the command protocol.
    if (sent.empty()) return;
    auto type = GetWaypointTypeFor(400, true);
    if (!type) return;
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kProximityWaypoints, static_cast<std::uint32_t>(sent.size()));
        SendRecords(sent.size());
        for (const auto* entry : sent) {
            Step(progress);
            type->FromUdb(entry->first, entry->second);
            GetLink().SendPacket(*type, GetLink().timeout);
        }
        SendComplete(kCodeProximity, GetLink().timeout);
    });
}

void Channel_t::SendWaypointsA100(const udb::Database_t& database, ioa::Progress_t& progress)
{
    const auto& table = database.GetWaypoints();
    const auto count = static_cast<std::size_t>(
        std::count_if(table.begin(), table.end(), [](const auto& entry) { return entry.first.type == 0; }));
    if (count == 0) return;
    auto type = GetWaypointTypeFor(100, true);
    if (!type) return;
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kWaypoints, static_cast<std::uint32_t>(count));
        SendRecords(count);
        for (const auto& entry : table) {
            // Must be the same test as in the count above, or the unit would get more or fewer
            // packets than announced.
            if (entry.first.type != 0) continue;
            Step(progress);
            type->FromUdb(entry.first, entry.second);
            GetLink().SendPacket(*type, GetLink().timeout);
        }
        SendComplete(kCodeWaypoints, GetLink().timeout);
    });
}

void Channel_t::SendCategoriesA101(ioa::Progress_t& progress)
{
    // The names come from the settings, not from the database, so all 16 records go even when the
    // database is empty.
    const CategorySettings_t& settings = Categories();
    auto type = GetCategoryType();
    if (!type) return;
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kCategories, static_cast<std::uint32_t>(settings.size()));
        SendRecords(settings.size());
        for (const auto* setting : settings) {
            Step(progress);
            type->FromCategory(*setting);
            GetLink().SendPacket(*type, GetLink().timeout);
        }
        SendComplete(kCodeCategories, GetLink().timeout);
    });
}

// --- Routes

void Channel_t::SendRoutes(const udb::Database_t& database, ioa::Progress_t& progress)
{
    // Checked first, so unlike the waypoint transfers this throws for a unit without the command
    // protocol even when there are no routes.
    RequireCommandProtocol();
    // A unit that lists both protocols gets A200. One that lists neither gets no routes, and no
    // error is raised.
    if (GetProtocols().Supports({'A', 200})) SendRoutesA200(database, progress);
    else if (GetProtocols().Supports({'A', 201})) SendRoutesA201(database, progress);
}

// A generated turn point goes with its map reference left out unless the unit takes route
// points as they are (A904).
void Channel_t::SendRoutePoint(const udb::Database_t& database, const udb::RouteWaypoint_t& point, Waypoint_t& type,
                               ioa::Progress_t& progress)
{
    const auto it = database.GetWaypoints().find(point.id);
    // A route point holds only the key and the leg used here; the rest of the record comes from
    // the waypoint table, so each point that is sent needs an entry there.
    glo::Assert(it != database.GetWaypoints().end(), "IOV_Channel", __LINE__);
    if (!SupportsA904() && IsTurnPoint(point.id)) {
        // The change is made on a copy, since the database is const. Eight 0xFF bytes take the
        // place of the reference.
        udb::WaypointId_t key = point.id;
        key.refBytes.assign(8, 0xFF);
        type.FromUdb(key, it->second);
    } else {
        type.FromUdb(point.id, it->second);
    }
    GetLink().SendPacket(type, kRouteTimeout);
    Step(progress);
}

void Channel_t::SendRoutesA200(const udb::Database_t& database, ioa::Progress_t& progress)
{
    if (database.GetRoutes().empty()) return;
    RouteTypes_t types;
    if (!GetRouteTypes(200, types)) return;
    // A unit with A904 gets every point; for the others the turn points without guidance text are
    // dropped.
    const bool skipping = !SupportsA904();
    const auto& active = database.GetActiveRoute();
    const udb::ActiveRoute_t* entry = active.empty() ? nullptr : &active.front();
    // The routes that go, with their numbers: the active route as 0, then the table's routes from
    // 1 on. A route whose number the header cannot carry uses up its number but is left out, and
    // the records packet announces only what goes, so that the unit waits for no packet that
    // never comes.
    struct Planned_t {
        const udb::RouteId_t* key;
        const udb::Route_t* route;
        std::uint32_t number;
    };
    std::vector<Planned_t> plan;
    std::size_t n = 0;
    const auto add = [&](const udb::RouteId_t& key, const udb::Route_t& route, std::uint32_t number) {
        try {
            // A trial run: the header is filled only to learn whether it can carry the number.
            // SendRouteA200 fills the same object again before it is sent.
            types.header->FromUdb(key, number);
        } catch (const glo::OutOfRange_t&) {
            return;
        }
        plan.push_back({&key, &route, number});
        // One packet for the header and one for each point that goes, so a route with 3 sent
        // points adds 4 and a route without points adds 1.
        n += 1 + CountRoutePoints(database, route, skipping);
    };
    if (entry != nullptr) {
        const auto it = database.GetRoutes().find(entry->key);
        glo::Assert(it != database.GetRoutes().end(), "IOV_Channel", __LINE__);
        add(entry->key, it->second, 0);
    }
    std::uint32_t number = 1;
    for (const auto& route : database.GetRoutes()) {
        const bool isActive = entry != nullptr && !udb::Name_t::IsDifferent(route.first.name, entry->key.name);
        // The active route has already gone as number 0. If its value is 0 it is not repeated;
        // otherwise it also goes under a table number. With routes A, B, C and B active, value 0
        // gives B=0, A=1, C=2, and any other value gives B=0, A=1, B=2, C=3.
        if (isActive && entry->value == 0) continue;
        add(route.first, route.second, number++);
    }
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kRoutes, static_cast<std::uint32_t>(n));
        SendRecords(n);
        for (const Planned_t& p : plan) SendRouteA200(database, *p.key, *p.route, p.number, types, skipping, progress);
        SendComplete(kCodeRoutes, kRouteTimeout);
    });
}

// False when the header cannot carry the number: the route is left out.
bool Channel_t::SendRouteA200(const udb::Database_t& database, const udb::RouteId_t& key, const udb::Route_t& route,
                              std::uint32_t number, const RouteTypes_t& types, bool skipping, ioa::Progress_t& progress)
{
    try {
        // One header object serves all routes and still holds the last one tried in the plan, so
        // it has to be filled again here.
        types.header->FromUdb(key, number);
    } catch (const glo::OutOfRange_t&) {
        return false;
    }
    GetLink().SendPacket(*types.header, GetLink().timeout);
    // Takes the same path as CountRoutePoints, which keeps the packets equal to the announced
    // count. A route without points sends its header only.
    for (std::size_t at = 0; at < route.points.size(); at = NextRoutePoint(database, route, at, skipping))
        SendRoutePoint(database, route.points[at], *types.waypoint, progress);
    // Stands for the header packet; the points made their own steps in SendRoutePoint. The steps
    // of all routes thus add up to the total given to SetPhase.
    Step(progress);
    return true;
}

void Channel_t::SendRoutesA201(const udb::Database_t& database, ioa::Progress_t& progress)
{
    if (database.GetRoutes().empty()) return;
    RouteTypes_t types;
    if (!GetRouteTypes(201, types)) return;
    const bool skipping = !SupportsA904();
    std::size_t n = 0;
    for (const auto& route : database.GetRoutes()) {
        n += 1;
        // With k sent points there are k - 1 links, so a route takes 1 + 2k - 1 packets: 6 for 3
        // points. The test for an empty route is needed because the unsigned 2 * 0 - 1 would wrap.
        if (!route.second.points.empty()) n += 2 * CountRoutePoints(database, route.second, skipping) - 1;
    }
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kRoutes, static_cast<std::uint32_t>(n));
        SendRecords(n);
        // Numbers run from 0 in table order; here the active route gets no special place.
        std::uint32_t number = 0;
        for (const auto& [key, route] : database.GetRoutes()) {
            types.header->FromUdb(key, number++);
            GetLink().SendPacket(*types.header, GetLink().timeout);
            // A link follows every sent point that another sent point follows.
            for (std::size_t at = 0, next = 0; at < route.points.size(); at = next) {
                const udb::RouteWaypoint_t& point = route.points[at];
                SendRoutePoint(database, point, *types.waypoint, progress);
                // Worked out before the link is sent, because a link may go only if another point
                // really follows. With U1, a passed-over turn point and U2, the packets are
                // header, U1, link, U2, and the link carries the leg of U1.
                next = NextRoutePoint(database, route, at, skipping);
                if (next >= route.points.size()) break;
                // A turn point sent to a unit without A904 gets an empty path instead of its leg.
                types.link->FromPath(!SupportsA904() && IsTurnPoint(point.id) ? udb::Path_t() : point.leg);
                GetLink().SendPacket(*types.link, kRouteTimeout);
                Step(progress);
            }
            // The step for the header, also taken when the loop ended early or the route has no
            // points.
            Step(progress);
        }
        SendComplete(kCodeRoutes, kRouteTimeout);
    });
}

// --- Tracks

void Channel_t::SendTracks(const udb::Database_t& database, ioa::Progress_t& progress)
{
    RequireCommandProtocol();
    // A300 wins when the unit lists both; with neither, no tracks go and no error is raised.
    if (GetProtocols().Supports({'A', 300})) SendTracksA300(database, progress);
    else if (GetProtocols().Supports({'A', 301})) SendTracksA301(database, progress);
}

void Channel_t::SendTracksA300(const udb::Database_t& database, ioa::Progress_t& progress)
{
    TrackTypes_t types;
    if (!GetTrackTypes(300, types)) return;
    std::size_t n = 0;
    // There are no track headers here, so only points count and a track without points leaves no
    // trace in the transfer.
    for (const auto& track : database.GetTracks()) n += track.second.PointCount();
    if (n == 0) return;
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kTracks, static_cast<std::uint32_t>(n));
        SendRecords(n);
        for (const auto& track : database.GetTracks()) {
            // Set anew for each track: without headers, this flag on the first point is what tells
            // the record where a new track starts.
            bool first = true;
            for (const udb::Trackpoint_t& point : track.second.Points()) {
                types.point->FromUdb(point, first);
                first = false;
                GetLink().SendPacket(*types.point, GetLink().timeout);
                Step(progress);
            }
        }
        SendComplete(kCodeTracks, GetLink().timeout);
    });
}

void Channel_t::SendTracksA301(const udb::Database_t& database, ioa::Progress_t& progress)
{
    std::size_t n = 0;
    // The extra 1 is the header, so tracks of 2 and 0 points make 3 + 1 = 4 packets. An empty
    // track still goes as a header alone, and the sum is 0 only when there are no tracks.
    for (const auto& track : database.GetTracks()) n += 1 + track.second.PointCount();
    if (n == 0) return;
    TrackTypes_t types;
    if (!GetTrackTypes(301, types)) return;
    Guarded([&] {
        progress.SetPhase(ioa::Phase_t::kTracks, static_cast<std::uint32_t>(n));
        SendRecords(n);
        for (const auto& [key, track] : database.GetTracks()) {
            // The header must go out before the points, as they carry no track key of their own:
            // FromUdb below gets just the point and the flag.
            types.header->FromUdb(key, track);
            GetLink().SendPacket(*types.header, GetLink().timeout);
            Step(progress);
            bool first = true;
            for (const udb::Trackpoint_t& point : track.Points()) {
                types.point->FromUdb(point, first);
                first = false;
                GetLink().SendPacket(*types.point, GetLink().timeout);
                Step(progress);
            }
        }
        SendComplete(kCodeTracks, GetLink().timeout);
    });
}

} // namespace iov
