/*
 * Keeps the set of observers steady while a notification walks through it. Add and Remove write to
 * pending sets while busy_ is set, and ApplyDeferredSubscriptions moves these into observers_
 * afterwards.
 */
#include "udb/UDB_Observer.h"

#include "udb/UDB_Database.h"

namespace udb {

void Observer_t::WaypointsInserted(const std::vector<const WaypointEntry_t*>& entries)
{
    for (const WaypointEntry_t* entry : entries) WaypointInserted(entry->first, entry->second);
}

void Broadcaster_t::Add(Observer_t* observer)
{
    if (busy_)
        pendingAdditions_.insert(observer);
    else
        observers_.insert(observer);
}

void Broadcaster_t::Remove(Observer_t* observer)
{
    if (busy_)
        pendingRemovals_.insert(observer);
    else
        observers_.erase(observer);
}

void Broadcaster_t::BeginBroadcast()
{
    glo::Assert(!busy_, "UDB_Broadcaster", __LINE__);
    busy_ = true;
    pendingAdditions_.clear();
    pendingRemovals_.clear();
}

void Broadcaster_t::ApplyDeferredSubscriptions()
{
    busy_ = false;
    // Additions go in before removals, so an observer found in both sets ends up unregistered.
    for (Observer_t* o : pendingAdditions_) observers_.insert(o);
    for (Observer_t* o : pendingRemovals_) observers_.erase(o);
    pendingAdditions_.clear();
    pendingRemovals_.clear();
}

Detach_t::Detach_t(Observer_t& observer, Database_t& database) : observer_(observer), database_(database)
{
    database_.RemoveObserver(&observer_);
}

Detach_t::~Detach_t()
{
    // An exception leaving a destructor would end the program, so a failed registration is
    // dropped.
    try {
        database_.AddObserver(&observer_);
    } catch (...) {
    }
}

} // namespace udb
