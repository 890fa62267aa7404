#ifndef MDB_OBJINFO_H
#define MDB_OBJINFO_H
// MDB_ObjInfo.h - the information record that extended objects carry (values, ranges, lights,
// labels), filled by the object reads.

#include "mapengine/core/MDB_Types.h"

struct MDB_obj_info_type {
    std::uint8_t kind = 0;  // 0: no information
};

#endif
