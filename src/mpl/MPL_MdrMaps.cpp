/*
 * Lets a search index open maps by its own map numbers. The two callbacks turn the engine's user
 * pointer back into the context, which owns the one open map; the engine gets only a borrowed
 * record. Opening goes from map number to map id to located map, then lends the index's sort table
 * if needed.
 */
#include "mpl/MPL_MdrMaps.h"

#include "mapengine/reading/MDB_Srt.h"
#include "mpl/MPL_Exception.h"

namespace mpl {

namespace {

int MdrMapsOpen(void* user, std::uint32_t mapNumber, MDB_map_type** map)
{
    return OpenMdrMap(*static_cast<MdrMapContext_t*>(user), mapNumber, map);
}

void MdrMapsClose(void* user, MDB_map_type*)
{
    CloseMdrMap(*static_cast<MdrMapContext_t*>(user));
}

} // namespace

int OpenMdrMap(MdrMapContext_t& context, std::uint32_t mapNumber, MDB_map_type** map)
{
    // Destroying the previous map here ends the life of the record handed out before, even if this
    // call then fails.
    context.open.reset();
    if (map != nullptr) *map = nullptr;
    if (context.mdr == nullptr || map == nullptr) return MDB_BAD_DATA;
    std::uint32_t mapId = 0;
    if (int status = MDB_mdr_get_map_id(context.mdr, mapNumber, &mapId)) return status;
    try {
        context.open = std::make_unique<Map_t>(LocateMap(context.familyId, mapId, context.sources));
    } catch (const Exception_t&) {
        return MDB_BAD_DATA;
    }
    MDB_map_type* record = context.open->Record();
    const MDB_srt_type* own = MDB_map_srt(record);
    if (const MDB_srt_type* shared = MDB_mdr_srt(context.mdr); shared != nullptr && own == nullptr) {
        // The index's sort table, through a handle of the map's own.
        record->srt_file = MDB_file_private_copy(shared->file);
        record->labels.srt.file = record->srt_file;
        if (int status = MDB_read_srt(&record->labels.srt, context.mdr->sort_id, context.mdr->sort_version)) {
            // The caller's pointer is still null here, because it is set only after the sort table
            // has been read.
            context.open.reset();
            return status;
        }
    }
    *map = record;
    return MDB_OK;
}

int CloseMdrMap(MdrMapContext_t& context)
{
    context.open.reset();
    return MDB_OK;
}

void InstallMdrMapSource(MdrMapContext_t& context)
{
    MDB_mdr_set_map_source(context.mdr, &MdrMapsOpen, &MdrMapsClose, &context);
}

} // namespace mpl
