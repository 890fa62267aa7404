/*
 * Opens a map's subfiles into one per-map record, and resets, copies and closes such records.
 * Opening closes whatever the record still holds, clears it, then reads the headers with TRE
 * first, and sets the map id only when every required step has succeeded. Opening, copying and
 * closing go through the same list of file handles. Since a record holds pointers and handles that
 * refer to its own parts, copying assigns the whole record first and then redirects these to the
 * copy.
 */
#include "mapengine/reading/MDB_Map.h"

#include "mapengine/reading/MDB_Dem.h"

#include <cstring>

namespace {

constexpr MDB_box_type kEmptyBox = {-0x40000000 - 1, 0x7FFFFFFF, -0x40000000 - 1, 0x7FFFFFFF};

// Every file handle a record holds, TRE first.
template <typename Map, typename Fn>
void ForEachHandle(Map& map, Fn fn)
{
    // A handle added to the record must be listed here, or copying, closing and the open test will
    // pass over it. The handle inside the loaded sort table is not listed; the copy treats it
    // separately.
    fn(map.tre.file);
    fn(map.rgn.file);
    fn(map.lbl.file);
    fn(map.net.file);
    fn(map.net.file2);
    fn(map.nod.file);
    fn(map.nod.file2);
    fn(map.srt_file);
    fn(map.dem.file);
}

// dst needs room for 11 bytes: at most 10 characters and the final zero. A longer name is cut, and
// a null one gives an empty string.
void CopyName(char* dst, const char* src)
{
    std::size_t n = 0;
    if (src)
        while (n < 10 && src[n] != '\0') ++n;
    std::memcpy(dst, src ? src : "", n);
    dst[n] = '\0';
}

void FreeFilter(MDB_type_filter_type& filter)
{
    filter = MDB_type_filter_type{};
}

} // namespace

const MDB_box_type* MDB_empty_box()
{
    return &kEmptyBox;
}

void MDB_init_map_rec(MDB_map_type* map)
{
    // The location is moved aside because the assignment would reset it too.
    MDB_map_location location = std::move(map->location);
    *map = MDB_map_type{};
    map->location = std::move(location);
}

void MDB_copy_map_rec(MDB_map_type* dst, const MDB_map_type* src)
{
    if (dst == src) return;
    *dst = *src;
    ForEachHandle(*dst, [](MDB_file_ptr& file) { file = MDB_file_private_copy(file); });
    // The loaded sort table reads through the record's sort-table handle.
    MDB_file_ptr& srt = dst->labels.srt.file;
    // If the source's sort table shares the record's handle, the copy must share its own new one,
    // so this comes after the handles are replaced. Any other handle gets a private copy.
    srt = src->labels.srt.file == src->srt_file ? dst->srt_file : MDB_file_private_copy(srt);
    // The assignment above also copied the criteria pointer, which still points into the source.
    MDB_copy_query_state(&dst->query, &src->query);
    dst->rgn.coord_stream = MDB_bits_type{};  // the source's stream reads the source's file object
    // --- elevation data: the selected DEM level points into the work space of the record's
    // own thread; the copy selects a level over a work space of its own.
    MDB_dem_reset_tile_state(dst);
    // --- end elevation data
}

void MDB_map_copy_init(MDB_map_type* map)
{
    *map = MDB_map_type{};
}

void MDB_map_copy_free(MDB_map_type* map)
{
    // Closing keeps the names and the location; the reset after it clears them as well.
    MDB_close_map(map);
    *map = MDB_map_type{};
}

void MDB_copy_query_state(MDB_query_type* dst, const MDB_query_type* src)
{
    if (dst == src) return;
    *dst = *src;
    // The running search's criteria point into the record they belong to.
    dst->criteria = nullptr;
    // A pointer to the source's kind_criteria[1] becomes one to the copy's kind_criteria[1]. A
    // pointer to anything else ends as null.
    for (int i = 0; i < 3; ++i)
        if (src->criteria == &src->kind_criteria[i]) dst->criteria = &dst->kind_criteria[i];
}

void MDB_nod_info_clear(MDB_nod_info_type* nod)
{
    // The handles are taken out first, so clearing the fields does not drop the open files.
    MDB_file_ptr file = std::move(nod->file);
    MDB_file_ptr file2 = std::move(nod->file2);
    *nod = MDB_nod_info_type{};
    nod->file = std::move(file);
    nod->file2 = std::move(file2);
}

void MDB_dem_info_clear(MDB_dem_info_type* dem)
{
    MDB_file_ptr file = std::move(dem->file);
    *dem = MDB_dem_info_type{};
    dem->file = std::move(file);
}

void MDB_criteria_clear(MDB_criteria_type* criteria)
{
    criteria->mode = 0;
    criteria->types.clear();
}

MDB_nod_info_type* MDB_nod_info_copy(MDB_nod_info_type* dst, const MDB_nod_info_type* src)
{
    if (dst != src) *dst = *src;
    return dst;
}

void MDB_reset_query(MDB_map_type* map)
{
    MDB_query_type& q = map->query;
    q.box = {0x40000000, 0x7FFFFFFF, -0x40000000, INT32_MIN};
    q.secondary = kEmptyBox;
    // Taken from the TRE part, so opening resets the query only after the headers are read.
    q.level = map->tre.lowest_level;
    q.criteria = nullptr;
    for (MDB_criteria_type& c : q.kind_criteria) MDB_criteria_clear(&c);
}

void MDB_close_map(MDB_map_type* map)
{
    map->map_id = 0;
    for (MDB_type_filter_type& filter : map->filter) FreeFilter(filter);
    // The TRE handle is told apart by its address and left for the end, after the state below has
    // been cleared.
    ForEachHandle(*map, [&map](MDB_file_ptr& file) {
        if (&file != &map->tre.file && file) MDB_file_release(&file);
    });
    for (int i = 0; i < 4; ++i) {
        // Assigning a new vector gives up the storage, which clear() would keep.
        map->rgn.huff_cache[i] = std::vector<std::uint8_t>();
        map->rgn.huff_stale[i] = 0;
    }
    map->lbl.work[0] = std::vector<std::uint8_t>();
    map->lbl.work[1] = std::vector<std::uint8_t>();
    map->net.work = std::vector<std::uint8_t>();
    map->rgn.stream_table = MDB_huff_table_type{};
    map->rgn.address_table = MDB_huff_table_type{};
    map->nod.geometry_table = MDB_huff_table_type{};
    map->tre.subdiv.number = 0;
    map->rgn.cursor_subdiv = 0;
    // The loaded sort table, word and multilingual tables and road caches go with the map.
    map->labels = MDB_label_part_type{};
    if (map->tre.file) MDB_file_release(&map->tre.file);
}

int MDB_open_map(MDB_map_type* map, const char* name, const char* sort_name, MDB_map_location location)
{
    bool open = false;
    ForEachHandle(*map, [&open](MDB_file_ptr& file) { open = open || MDB_file_is_open(file); });
    if (open) MDB_close_map(map);
    MDB_init_map_rec(map);
    CopyName(map->name, name);
    CopyName(map->sort_name, sort_name);
    // The location came in by value, so the caller may even pass the record's own, despite the
    // reset above.
    map->location = std::move(location);

    // A file callback may throw: the record must not be left half open.
    struct CloseOnThrow_t {
        MDB_map_type* map;
        bool armed = true;
        ~CloseOnThrow_t()
        {
            // This also runs on every early return below, so a failed status needs no close of its
            // own.
            if (armed) MDB_close_map(map);
        }
    } guard{map};

    std::uint32_t mapId = 0;
    bool longTre = false;
    int status = MDB_read_tre_hdr(map, &mapId, &longTre);
    if (status == MDB_OK) status = MDB_read_rgn_hdr(map);
    if (status == MDB_OK) status = MDB_read_lbl_hdr(map);
    if (status != MDB_OK) return status;
    // The status is not looked at, so it cannot stop the opening.
    MDB_read_net_hdr(map);

    // A failure here is not fatal: the map opens without the NOD header. When the header does
    // read, a long TRE header is required.
    status = MDB_read_nod_hdr(&map->nod, map->name, map->location, nullptr, 0);
    if (status == MDB_OK) {
        if (!longTre) return MDB_BAD_DATA;
        // Bit 8 of the NOD flags replaces bit 5 of the TRE flags: 0x100 sets 0x20, and 0 clears
        // it.
        map->tre.flags = (map->tre.flags & ~0x20u) | (((map->nod.flags >> 8) & 1u) << 5);
    }

    status = MDB_open_srt(map);
    if (status != MDB_OK) return status;
    status = MDB_open_dem(map);
    if (status != MDB_OK) return status;

    MDB_reset_query(map);
    map->map_id = mapId;
    guard.armed = false;
    return MDB_OK;
}
