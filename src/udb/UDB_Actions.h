/*
 * Supplies the undo entries that the database writes to its journal. An entry takes copies of the
 * keys and old records when a change is made, and its Undo calls the opposite operation on the
 * same Database_t. Two marker entries frame the changes that belong to one transaction. Most
 * entries are stamped out by two macros, one for a key alone and one for a key with a record.
 */
#ifndef UDB_ACTIONS_H
#define UDB_ACTIONS_H
// UDB_Actions.h - the journal actions of a database: each holds copies of what its undo needs and
// undoes one change by running the inverse database operation.

#include "jnl/JNL_Journal.h"
#include "udb/UDB_Database.h"

namespace udb {

// Derived is the entry's own class, which lets the base make a copy of the complete entry without
// a Clone in each class.
template <class Derived>
class DatabaseAction_t : public journal::Action_t {
public:
    explicit DatabaseAction_t(Database_t& database) : database_(&database) {}
    // The cast holds as long as Derived names the object's actual class; a class derived further
    // would be copied without its own members.
    journal::Action_t* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }

protected:
    Database_t& Db() const { return *database_; }

private:
    // Not owned: the database has to outlive the entries that point to it.
    Database_t* database_;
};

class StartTransaction_t : public DatabaseAction_t<StartTransaction_t> {
public:
    using DatabaseAction_t::DatabaseAction_t;
    // This is the first entry of its transaction. When the entries are undone from last to first,
    // its turn comes after the changes, and the observers then get one completion for all of them.
    void Undo() override { Db().EndTransaction(); }
    bool IsTransactionStart() const override { return true; }
};

class TransactionComplete_t : public journal::Action_t {
public:
    // The marker changes no data, so there is nothing to reverse and no database to keep.
    // BeginChange looks for it to decide whether a new transaction starts.
    void Undo() override {}
    bool IsTransactionComplete() const override { return true; }
    journal::Action_t* Clone() const override { return new TransactionComplete_t; }
};

// An action holding one key (and for some a record) whose undo is one call.
#define UDB_KEY_ACTION(Name, KeyType, UndoCall)                                          \
    class Name : public DatabaseAction_t<Name> {                                         \
    public:                                                                              \
        Name(Database_t& db, const KeyType& key) : DatabaseAction_t(db), key_(key) {}   \
        void Undo() override { UndoCall; }                                               \
                                                                                         \
    private:                                                                             \
        KeyType key_;                                                                    \
    }

// The second constructor takes over the record of an entry that is about to leave its table, which
// spares copying a long route. UndoCall is pasted into a member function, so it can use key_,
// record_ and Db() and may hold several statements.
#define UDB_RECORD_ACTION(Name, KeyType, RecordType, UndoCall)                                                   \
    class Name : public DatabaseAction_t<Name> {                                                                 \
    public:                                                                                                      \
        Name(Database_t& db, const KeyType& key, const RecordType& record)                                       \
            : DatabaseAction_t(db), key_(key), record_(record)                                                   \
        {                                                                                                        \
        }                                                                                                        \
        Name(Database_t& db, const KeyType& key, RecordType&& record)                                            \
            : DatabaseAction_t(db), key_(key), record_(std::move(record))                                        \
        {                                                                                                        \
        }                                                                                                        \
        void Undo() override { UndoCall; }                                                                       \
                                                                                                                 \
    private:                                                                                                     \
        KeyType key_;                                                                                            \
        RecordType record_;                                                                                      \
    }

// EraseWaypoint leaves a waypoint that a route still names, so a later entry that put it into a
// route has to be undone before this one.
UDB_KEY_ACTION(WptInsert_t, WaypointId_t, Db().EraseWaypoint(key_));
UDB_RECORD_ACTION(WptErase_t, WaypointId_t, Waypoint_t, Db().InsertWaypoint(key_, record_));
// record_ is the waypoint as it was before the update.
UDB_RECORD_ACTION(WptUpdate_t, WaypointId_t, Waypoint_t, Db().UpdateWaypoint(key_, record_));
// key_ is the old key and record_ the new one. A rename of A to B holds key_ A and record_ B, and
// its undo renames B to A.
UDB_RECORD_ACTION(WptChangeKey_t, WaypointId_t, WaypointId_t, Db().ChangeWaypointKeyIfDifferent(record_, key_));
UDB_KEY_ACTION(RteInsert_t, RouteId_t, Db().EraseRoute(key_));
// InsertRoute takes the key by reference and may rewrite it; the local copy keeps the entry's own
// key unchanged.
UDB_RECORD_ACTION(RteErase_t, RouteId_t, Route_t, RouteId_t k = key_; Db().InsertRoute(k, record_));
UDB_RECORD_ACTION(RteUpdate_t, RouteId_t, Route_t, RouteId_t k = key_; Db().UpdateRoute(k, record_));
UDB_RECORD_ACTION(RteChangeKey_t, RouteId_t, RouteId_t, Db().ChangeRouteKey(record_, key_));
UDB_KEY_ACTION(TrkInsert_t, TrackId_t, Db().EraseTrack(key_));
UDB_RECORD_ACTION(TrkErase_t, TrackId_t, Track_t, Db().InsertTrack(key_, record_));
UDB_RECORD_ACTION(TrkUpdate_t, TrackId_t, Track_t, Db().UpdateTrack(key_, record_));
UDB_RECORD_ACTION(TrkChangeKey_t, TrackId_t, TrackId_t, Db().ChangeTrackKey(record_, key_));
UDB_KEY_ACTION(MapInsert_t, Map_t, Db().EraseMap(key_));
// A map entry is its own key, so the key alone restores it.
UDB_KEY_ACTION(MapErase_t, Map_t, Db().InsertMap(key_));
// key_ holds the whole active route that was erased, not just the key of its route.
UDB_KEY_ACTION(Rt0Erase_t, ActiveRoute_t, Db().SetActiveRoute(key_));
UDB_KEY_ACTION(VolUpdate_t, MapSet_t, Db().SetMapSet(key_));

#undef UDB_KEY_ACTION
#undef UDB_RECORD_ACTION

// A run of waypoints stored or erased as one change.
class WptInsertRun_t : public DatabaseAction_t<WptInsertRun_t> {
public:
    // The keys are moved in, so the caller's list is given up.
    WptInsertRun_t(Database_t& db, std::vector<WaypointId_t>&& keys) : DatabaseAction_t(db), keys_(std::move(keys)) {}
    void Undo() override { Db().EraseWaypoints(keys_); }

private:
    std::vector<WaypointId_t> keys_;
};

class WptEraseRun_t : public DatabaseAction_t<WptEraseRun_t> {
public:
    WptEraseRun_t(Database_t& db, std::vector<WaypointRecord_t>&& entries)
        : DatabaseAction_t(db), entries_(std::move(entries))
    {
    }
    // The whole run goes back in one call, which checks the keys against the table before it
    // stores the first waypoint.
    void Undo() override { Db().InsertWaypoints(entries_); }

private:
    std::vector<WaypointRecord_t> entries_;
};

class Rt0Insert_t : public DatabaseAction_t<Rt0Insert_t> {
public:
    using DatabaseAction_t::DatabaseAction_t;
    void Undo() override { Db().EraseActiveRoute(); }
};

} // namespace udb

#endif
