#ifndef VDX_RECEIVEDDATA_H
#define VDX_RECEIVEDDATA_H
// VDX_ReceivedData.h - the database a receive fills, emptied before the device's data come in.

#include "udb/UDB_Database.h"

namespace vdx {

// Takes out every waypoint, route, track and map; with clearJournal the undo journal goes too.
inline void EmptyForReceive(udb::Database_t& database, bool clearJournal)
{
    database.EraseAllWaypoints();
    database.EraseAllRoutes();
    database.EraseAllTracks();
    database.EraseAllMaps();
    if (journal::Journal_t* undo = clearJournal ? database.GetJournal() : nullptr) undo->Clear();
}

} // namespace vdx

#endif
