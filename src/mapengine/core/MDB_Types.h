#ifndef MDB_TYPES_H
#define MDB_TYPES_H
// MDB_Types.h - every record of the engine's reading layer at once: the status codes
// (MDB_Status.h) and the per-map record with each subfile's part (MDB_MapRecord.h). New code
// includes the header it needs.

#include "mapengine/core/MDB_MapRecord.h"
#include "mapengine/core/MDB_Status.h"

#endif
