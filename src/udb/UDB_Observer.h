/*
 * Defines the interface through which a database reports its changes, an empty implementation to
 * derive from, and the broadcaster that calls each registered observer. Send marks the broadcaster
 * busy, walks the set and then applies the registrations that were held back, also when an
 * observer throws. Observers are held as plain pointers, so whoever registers one must keep it
 * alive until its removal has taken effect.
 */
#ifndef UDB_OBSERVER_H
#define UDB_OBSERVER_H
// UDB_Observer.h - the observers of a database and the broadcaster that tells them of every change,
// in ascending address order. Registrations made while a notification runs take effect after it.

#include "udb/UDB_Map.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_Waypoint.h"

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace udb {

class Database_t;
// A stored waypoint: its key and its record.
using WaypointEntry_t = std::pair<const WaypointId_t, Waypoint_t>;

// Apart from WaypointsInserted and the destructor, every member is pure virtual, so a new
// notification has to be added to StdObserver_t as well or classes derived from it become
// abstract.
class Observer_t {
public:
    virtual ~Observer_t() = default;
    virtual void MapInserted(const Map_t&) = 0;
    virtual void MapErased(const Map_t&) = 0;
    virtual void MapsCleared() = 0;
    virtual void ActiveRouteCleared() = 0;
    virtual void ActiveRouteErased() = 0;
    virtual void ActiveRouteSet(const ActiveRoute_t&) = 0;
    virtual void Reserved(int) = 0;  // never sent
    // Carries both keys, so an observer that files its own data by key can move the entry.
    virtual void RouteKeyChanged(const RouteId_t& oldKey, const RouteId_t& newKey) = 0;
    virtual void RoutesCleared() = 0;
    virtual void RouteErased(const RouteId_t&) = 0;
    virtual void RouteInserted(const RouteId_t&, const Route_t&) = 0;
    virtual void RouteUpdated(const RouteId_t&, const Route_t&) = 0;
    virtual void TrackPointAppended(const TrackId_t&, const Trackpoint_t&) = 0;
    virtual void TrackKeyChanged(const TrackId_t& oldKey, const TrackId_t& newKey) = 0;
    virtual void TracksCleared() = 0;
    virtual void TrackErased(const TrackId_t&) = 0;
    virtual void TrackInserted(const TrackId_t&, const Track_t&) = 0;
    virtual void TrackPointsChanged(const TrackId_t&) = 0;
    virtual void TrackUpdated(const TrackId_t&, const Track_t&) = 0;
    virtual void WaypointKeyChanged(const WaypointId_t& oldKey, const WaypointId_t& newKey) = 0;
    virtual void WaypointsCleared() = 0;
    virtual void WaypointErased(const WaypointId_t&) = 0;
    virtual void WaypointInserted(const WaypointId_t&, const Waypoint_t&) = 0;
    // A run of waypoints stored as one change (a calculated route's points), in the order they
    // went in; unless overridden, one WaypointInserted each.
    virtual void WaypointsInserted(const std::vector<const WaypointEntry_t*>& entries);
    virtual void WaypointUpdated(const WaypointId_t&, const Waypoint_t&) = 0;
    virtual void MapSetReset() = 0;
    virtual void MapSetUpdated(const MapSet_t&) = 0;
    virtual void ChangeStarting() = 0;
    virtual void TransactionComplete(const std::uint32_t& changeFlags) = 0;
};

// Empty bodies let a derived class override just the notifications it needs. WaypointsInserted is
// left out on purpose of the forwarding: a derived WaypointInserted still receives each waypoint
// of a bulk run.
class StdObserver_t : public Observer_t {
public:
    void MapInserted(const Map_t&) override {}
    void MapErased(const Map_t&) override {}
    void MapsCleared() override {}
    void ActiveRouteCleared() override {}
    void ActiveRouteErased() override {}
    void ActiveRouteSet(const ActiveRoute_t&) override {}
    void Reserved(int) override {}
    void RouteKeyChanged(const RouteId_t&, const RouteId_t&) override {}
    void RoutesCleared() override {}
    void RouteErased(const RouteId_t&) override {}
    void RouteInserted(const RouteId_t&, const Route_t&) override {}
    void RouteUpdated(const RouteId_t&, const Route_t&) override {}
    void TrackPointAppended(const TrackId_t&, const Trackpoint_t&) override {}
    void TrackKeyChanged(const TrackId_t&, const TrackId_t&) override {}
    void TracksCleared() override {}
    void TrackErased(const TrackId_t&) override {}
    void TrackInserted(const TrackId_t&, const Track_t&) override {}
    void TrackPointsChanged(const TrackId_t&) override {}
    void TrackUpdated(const TrackId_t&, const Track_t&) override {}
    void WaypointKeyChanged(const WaypointId_t&, const WaypointId_t&) override {}
    void WaypointsCleared() override {}
    void WaypointErased(const WaypointId_t&) override {}
    void WaypointInserted(const WaypointId_t&, const Waypoint_t&) override {}
    void WaypointUpdated(const WaypointId_t&, const Waypoint_t&) override {}
    void MapSetReset() override {}
    void MapSetUpdated(const MapSet_t&) override {}
    void ChangeStarting() override {}
    void TransactionComplete(const std::uint32_t&) override {}
};

// Registrations made during a broadcast wait in two pending sets, since changing observers_ inside
// the loop of Send could invalidate its iterator. An observer removed during a broadcast may
// therefore still receive that notification.
class Broadcaster_t {
public:
    void Add(Observer_t* observer);
    void Remove(Observer_t* observer);
    bool IsBusy() const noexcept { return busy_; }

    // Calls the member on every observer; see the class comment for registrations during it.
    template <class F>
    void Send(F&& call)
    {
        // Stands before the try: a nested Send fails the assertion here, and its handler must not
        // clear the busy flag of the broadcast still running.
        BeginBroadcast();
        try {
            for (Observer_t* o : observers_) call(*o);
        } catch (...) {
            // An exception from one observer ends the round, so later ones are not called. The
            // pending changes must still be applied, or busy_ would stay set and the next Send
            // would assert.
            ApplyDeferredSubscriptions();
            throw;
        }
        ApplyDeferredSubscriptions();
    }

private:
    void BeginBroadcast();
    void ApplyDeferredSubscriptions();

    bool busy_ = false;
    // A set of addresses, so registering the same observer twice has the effect of registering it
    // once.
    std::set<Observer_t*> observers_;
    std::set<Observer_t*> pendingAdditions_;
    std::set<Observer_t*> pendingRemovals_;
};

// Unregisters the observer for its lifetime and registers it again at the end.
class Detach_t {
public:
    // Useful while an observer changes the database itself and does not want to hear of it.
    Detach_t(Observer_t& observer, Database_t& database);
    ~Detach_t();
    // A copy would register the observer again when the first of the two ended.
    Detach_t(const Detach_t&) = delete;
    Detach_t& operator=(const Detach_t&) = delete;

private:
    // Both are references, so the observer and the database must outlive this object.
    Observer_t& observer_;
    Database_t& database_;
};

} // namespace udb

#endif
