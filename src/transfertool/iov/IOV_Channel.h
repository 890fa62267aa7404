#ifndef IOV_CHANNEL_H
#define IOV_CHANNEL_H
// IOV_Channel.h - the user's data between the user-data database and a GPS unit: waypoints,
// proximity waypoints, category names, routes and tracks, each in the protocol and record types
// the unit lists.
//
// Every exchange has one shape: a records packet with the count, the data packets, a
// transfer-complete packet with the kind's command code (a receive first sends that code as a
// command). A kind whose protocol the unit does not list is skipped without error; a cancel (the
// link's terminate event) tells the unit to abort and leaves as glo::Terminate_t. Progress goes
// only through the progress object. Sending never changes the database; a receive stores as it
// goes, and what was stored before a failure stays.

#include "ioa/IOA_Channel.h"
#include "ioa/IOA_Phase.h"
#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/iov/IOV_Waypoint.h"
#include "udb/UDB_Database.h"
#include "win/WIN_RegValue.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace iov {

// The command codes that ask for one kind and end its transfer.
enum : std::uint16_t { kCodeProximity = 3, kCodeRoutes = 4, kCodeTracks = 6, kCodeWaypoints = 7, kCodeCategories = 121 };

// The sixteen waypoint category name settings, in order.
using CategorySettings_t = std::array<win::RegValue_t<std::string>*, 16>;

class Channel_t : public ioa::Channel_t {
public:
    // Identifies the unit over the link (product data and protocol list).
    explicit Channel_t(iol::Link_t& link);

    // Proximity waypoints (A400), then waypoints (A100), then category names (A101).
    void SendWaypoints(const udb::Database_t& database, ioa::Progress_t& progress);
    void SendRoutes(const udb::Database_t& database, ioa::Progress_t& progress);
    void SendTracks(const udb::Database_t& database, ioa::Progress_t& progress);

    // Into a database emptied before the first receive. The map set: the unit's map-set file is
    // fetched into localPath (the caller's, and it stays) and its maps read into the database; a
    // unit without the file leaves the database as it is.
    void ReceiveMapSet(udb::Database_t& database, const std::string& localPath, ioa::Progress_t& progress);
    void ReceiveWaypoints(udb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveRoutes(udb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveTracks(udb::Database_t& database, ioa::Progress_t& progress);

    // Switches the unit off (command 8).
    void TurnOff();

    // 200 ms between two transfers; glo::Terminate_t on a cancel.
    void Pause();

    bool SupportsA010() const;
    bool SupportsA904() const;
    // ioa::Exception_t unless the unit lists the command protocol.
    void RequireCommandProtocol() const;

    // The category settings the transfers use; by default the program's own.
    void SetCategorySettings(const CategorySettings_t& settings) { categories_ = settings; }

    // The name of a waypoint as the unit sent it, to the name it was stored under.
    std::map<std::string, std::string> waypointNameMap;

private:
    struct RouteTypes_t {
        std::unique_ptr<RouteHeader_t> header;
        std::unique_ptr<Waypoint_t> waypoint;
        std::unique_ptr<RteLink_t> link;
    };
    struct TrackTypes_t {
        std::unique_ptr<TrackHeader_t> header;
        std::unique_ptr<TrackPoint_t> point;
    };

    // The data-type entries that follow protocol A<number>, or false when it is not listed;
    // ioa::Exception_t when fewer than count follow.
    bool DataTypesOf(std::uint16_t number, std::size_t count, std::vector<ioa::Protocol_t>& types) const;
    std::unique_ptr<Waypoint_t> GetWaypointTypeFor(std::uint16_t protocol, bool requireCommands) const;
    std::unique_ptr<Waypoint_t> MakeWaypointType(const ioa::Protocol_t& entry) const;
    std::unique_ptr<RouteHeader_t> MakeRouteHeaderType(const ioa::Protocol_t& entry) const;
    std::unique_ptr<RteLink_t> MakeRouteLinkType(const ioa::Protocol_t& entry) const;
    std::unique_ptr<TrackPoint_t> MakeTrackPointType(const ioa::Protocol_t& entry) const;
    std::unique_ptr<TrackHeader_t> MakeTrackHeaderType(const ioa::Protocol_t& entry) const;
    std::unique_ptr<D120WptCat_t> GetCategoryType() const;
    bool GetRouteTypes(std::uint16_t protocol, RouteTypes_t& types) const;
    bool GetTrackTypes(std::uint16_t protocol, TrackTypes_t& types) const;
    const CategorySettings_t& Categories();

    // Runs a transfer; a cancel sends the abort command before it leaves.
    template <class Body_t>
    void Guarded(Body_t body);
    void SendRecords(std::size_t count);
    void SendComplete(std::uint16_t code, std::uint32_t timeout);

    void SendProximityA400(const udb::Database_t& database, ioa::Progress_t& progress);
    void SendWaypointsA100(const udb::Database_t& database, ioa::Progress_t& progress);
    void SendCategoriesA101(ioa::Progress_t& progress);
    void SendRoutesA200(const udb::Database_t& database, ioa::Progress_t& progress);
    void SendRoutesA201(const udb::Database_t& database, ioa::Progress_t& progress);
    bool SendRouteA200(const udb::Database_t& database, const udb::RouteId_t& key, const udb::Route_t& route,
                       std::uint32_t number, const RouteTypes_t& types, bool skipping, ioa::Progress_t& progress);
    void SendRoutePoint(const udb::Database_t& database, const udb::RouteWaypoint_t& point, Waypoint_t& type,
                        ioa::Progress_t& progress);
    void SendTracksA300(const udb::Database_t& database, ioa::Progress_t& progress);
    void SendTracksA301(const udb::Database_t& database, ioa::Progress_t& progress);

    // The receives (IOV_ChannelReceive.cpp).
    void ReceiveWaypointList(udb::Database_t& database, ioa::Progress_t& progress, std::uint16_t protocol,
                             std::uint16_t command, ioa::Phase_t phase,
                             std::vector<std::pair<udb::WaypointId_t, udb::Waypoint_t>>& deferred);
    void ReceiveCategoriesA101(ioa::Progress_t& progress);
    void ReceiveRoutesA200(udb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveRoutesA201(udb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveTracksA300(udb::Database_t& database, ioa::Progress_t& progress);
    void ReceiveTracksA301(udb::Database_t& database, ioa::Progress_t& progress, std::uint16_t protocol);
    void MapReceivedName(udb::WaypointId_t& key) const;
    // Asks for a kind: the command sent, the announced count read and the phase set.
    std::uint16_t OpenReceive(std::uint16_t code, ioa::Phase_t phase, ioa::Progress_t& progress);
    // The next frame; false at the transfer-complete packet, whose code must be the given one.
    bool NextFrame(iol::Frame_t& frame, std::optional<std::uint16_t> code);

    CategorySettings_t categories_{};
};

// Whether the name is made of whole valid characters of the runtime code page.
bool IsValidName(const std::string& name);
// The key itself when no track has it, else the first "name 001", "name 002", ... that is free.
udb::TrackId_t MakeTrackIdUnique(const udb::Database_t& database, const udb::TrackId_t& key);
// A route waypoint into the database: the key it is stored under (see the source for the rules).
udb::WaypointId_t StoreRouteWaypoint(udb::Database_t& database, const udb::WaypointId_t& key,
                                     const udb::Waypoint_t& waypoint, bool keepExisting);

} // namespace iov

#endif
