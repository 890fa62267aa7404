/*
 * Resets an information record to its defaults; a null pointer is ignored.
 */
#include "mapengine/core/MDB_ObjInfo.h"

void MDB_obj_info_clear(MDB_obj_info_type* info)
{
    if (info) *info = MDB_obj_info_type{};
}
