// MDB_Search.cpp - object searches over the query rectangle.
//
// Points and areas come in two passes over the subdivision walk, standard objects first, then
// the extended ones; lines take their forms subdivision by subdivision. The extended pass runs
// only where an extended-object decoder stands behind it: until then a map's extended objects
// are passed over, which also keeps a search from circling over objects it cannot read.

#include "mapengine/core/MDB_Search.h"

#include "mapengine/core/MDB_Geometry.h"
#include "mapengine/core/MDB_Levels.h"
#include "mapengine/core/MDB_Objects.h"

namespace {

// Mask for the object index in the low 12 bits of a search state. Indexes count from 1, which
// leaves 0 free to mean that no object is current.
constexpr std::uint32_t kIndexMask = 0x0FFF;

// Makes a kind's criteria the running ones for the life of one call.
struct ActiveCriteria_t {
    MDB_query_type& q;
    ActiveCriteria_t(MDB_query_type& query, MDB_criteria_type* criteria) : q(query) { q.criteria = criteria; }
    // The destructor clears the pointer instead of restoring an earlier one, so these do not nest
    // on one query: the inner one would leave the rest of the outer call without criteria.
    ~ActiveCriteria_t() { q.criteria = nullptr; }
};

// Packs the place where a search resumes. Subdivision 5 with index 3 gives 0x00050003, and
// 0x00050000 tells the next step to leave subdivision 5.
std::uint32_t stateId(std::uint16_t subdivision, std::uint32_t flags, std::uint32_t index)
{
    return static_cast<std::uint32_t>(subdivision) << 16 | flags | (index & kIndexMask);
}

// An empty section counts as ended whatever its position holds.
bool cursorAtEnd(const MDB_cursor_type& c) { return c.length == 0 || c.position >= c.start + c.length; }

// Sets up one kind's filter and then rewinds the walk. The three integers index separate tables,
// so they must name the same kind of object. When no type filter can be built the search ends with
// MDB_NOT_FOUND before the walk is reset.
int startSearch(MDB_map_type* map, int kind, int overview, int filter)
{
    MDB_tre_info_type& tre = map->tre;
    MDB_criteria_type* criteria = &map->query.kind_criteria[kind];
    if (!MDB_build_type_filter(map, criteria, &tre.overview[overview], &tre.ext_overview[overview],
                               tre.class_room[overview], &map->filter[filter]))
        return MDB_NOT_FOUND;
    map->query.classes = MDB_wanted_classes(map, &map->filter[filter], criteria);
    return MDB_reset_walk(map);
}

// The standard pass of points or areas: the next object of the kind inside the rectangles.
template <typename Decode, typename Accept>
int standardPass(MDB_map_type* map, int kind, std::uint8_t kinds, Decode decode, Accept accept)
{
    // The state is held by reference in the query, one per kind, so it outlasts the call and the
    // next call resumes from it.
    MDB_query_type& q = map->query;
    std::uint32_t& state = q.object[kind];
    for (;;) {
        std::uint16_t sub = static_cast<std::uint16_t>(state >> 16);
        std::uint32_t index = state & kIndexMask;
        // Both halves must be nonzero to go on within a subdivision. State 0x00050003 leads to
        // index 4 of subdivision 5; a zero index asks the walk for another subdivision.
        if (sub != 0 && index != 0) {
            ++index;
        } else {
            const int st = MDB_next_subdivision(map, q.level);
            // The walk's own status ends the search, including the one it gives when no
            // subdivision is left.
            if (st != MDB_OK) return st;
            sub = map->tre.subdiv.number;
            // A subdivision without any of the wanted kind bits is stored with index 0, so the
            // loop walks past it without decoding.
            index = (map->tre.subdiv.kinds & kinds) ? 1 : 0;
            if (index == 0) {
                state = stateId(sub, 0, 0);
                continue;
            }
        }
        // Stored before decoding, so an object that is rejected or fails to decode is not tried
        // again by the next call.
        state = stateId(sub, 0, index);
        bool atEnd = false;
        const int st = decode(sub, static_cast<std::uint16_t>(index), &atEnd);
        // Reaching the end changes only where the search resumes; the object just decoded is still
        // offered to accept below.
        if (atEnd) state = stateId(sub, 0, 0);
        if (st == MDB_OK) {
            if (accept()) return MDB_OK;
            continue;
        }
        // MDB_NOT_FOUND from a decode skips that object and the loop goes on. Any other failure
        // goes to the caller, with the state already past the object.
        if (st != MDB_NOT_FOUND) return st;
    }
}

} // namespace

int MDB_point_first(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    if (int st = startSearch(map, MDB_KIND_POINTS, MDB_OVERVIEW_POINTS, MDB_FILTER_POINTS)) return st;
    return MDB_point_next(map, point, info);
}

int MDB_point_next(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    if (!map || !point) return MDB_BAD_DATA;
    MDB_query_type& q = map->query;
    ActiveCriteria_t active(q, &q.kind_criteria[MDB_KIND_POINTS]);
    const MDB_overview_type& overview = map->tre.overview[MDB_OVERVIEW_POINTS];
    // A map that lists its point types but has no standard point: only extended points, which
    // this search passes over.
    if (overview.offset != 0 && overview.count == 0) return MDB_NOT_FOUND;
    // Names the object in the caller's record, which is where the decoder takes it from. The
    // section cursors are shared by the whole map, so the end test must read them right after the
    // decode.
    const auto decode = [&](std::uint16_t sub, std::uint16_t index, bool* atEnd) {
        point->subdivision = sub;
        point->index = index;
        const int st = MDB_point_decode(map, point, info);
        const MDB_rgn_info_type& rgn = map->rgn;
        // Indexed points are numbered first, at 8 bytes each. A 40-byte section holds 5, so below
        // index 5 the subdivision cannot be finished, even if the plain points section is empty.
        const std::uint32_t indexed = rgn.cursor[MDB_SEC_INDEXED].length / 8;
        *atEnd = rgn.cursor_subdiv == sub && index >= indexed && cursorAtEnd(rgn.cursor[MDB_SEC_POINTS]);
        // When the cursors do not belong to this subdivision and the decode failed, they cannot
        // tell where its points end, so the subdivision is left instead of trying further indexes.
        if (rgn.cursor_subdiv != sub && st != MDB_OK) *atEnd = true;
        return st;
    };
    // The secondary rectangle excludes: a point inside both rectangles is passed over.
    const auto accept = [&] {
        const MDB_position_type pos{point->latitude, point->longitude};
        std::uint8_t in = 0, out = 0;
        MDB_point_in_box(&q.box, &pos, &in);
        MDB_point_in_box(&q.secondary, &pos, &out);
        return in && !out;
    };
    return standardPass(map, MDB_KIND_POINTS, 0x01 | 0x02, decode, accept);
}

// Decodes the one point named by the subdivision and index already in the record. No rectangle is
// tested and the search state is not changed here.
int MDB_point_get(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    if (!map || !point) return MDB_BAD_DATA;
    // Clears the running criteria so that the filter of a search does not bear on an object asked
    // for directly.
    map->query.criteria = nullptr;
    return MDB_point_decode(map, point, info);
}

int MDB_area_first(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (int st = startSearch(map, MDB_KIND_AREAS, MDB_OVERVIEW_AREAS, MDB_FILTER_AREAS)) return st;
    return MDB_area_next(map, area, detail, info);
}

int MDB_area_next(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !area) return MDB_BAD_DATA;
    MDB_query_type& q = map->query;
    ActiveCriteria_t active(q, &q.kind_criteria[MDB_KIND_AREAS]);
    const MDB_overview_type& overview = map->tre.overview[MDB_OVERVIEW_AREAS];
    // The same early end as for points: a type list that is present but counts no standard object.
    // With a zero offset the count is not consulted and the walk runs.
    if (overview.offset != 0 && overview.count == 0) return MDB_NOT_FOUND;
    const auto decode = [&](std::uint16_t sub, std::uint16_t index, bool* atEnd) {
        area->subdivision = sub;
        area->index = index;
        // Cleared for each candidate, so details of an area that was passed over do not stay in
        // the result.
        MDB_obj_info_clear(info);
        const int st = MDB_area_decode(map, area, info, detail);
        // Unlike points, cursors that belong to another subdivision end this one even after a
        // successful decode.
        const MDB_rgn_info_type& rgn = map->rgn;
        *atEnd = rgn.cursor_subdiv != sub || cursorAtEnd(rgn.cursor[MDB_SEC_AREAS]);
        return st;
    };
    // Tests the area's bounding box, not its outline. Any overlap with the secondary rectangle
    // rejects the area, even where it also reaches into the main one.
    const auto accept = [&] {
        const MDB_box_type box{area->north, area->east, area->south, area->west};
        std::uint8_t in = 0, out = 0;
        MDB_box_overlap(&box, &q.box, &in);
        MDB_box_overlap(&box, &q.secondary, &out);
        return in && !out;
    };
    return standardPass(map, MDB_KIND_AREAS, 0x08, decode, accept);
}

int MDB_area_get(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !area) return MDB_BAD_DATA;
    map->query.criteria = nullptr;
    return MDB_area_decode(map, area, info, detail);
}

int MDB_line_first(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (int st = startSearch(map, MDB_KIND_LINES, MDB_OVERVIEW_LINES, MDB_FILTER_LINES)) return st;
    return MDB_line_next(map, line, detail, info);
}

int MDB_line_next(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !line) return MDB_BAD_DATA;
    MDB_query_type& q = map->query;
    ActiveCriteria_t active(q, &q.kind_criteria[MDB_KIND_LINES]);
    const auto decode = [&](std::uint16_t sub, std::uint16_t index, bool* atEnd) {
        line->shape.subdivision = sub;
        line->shape.index = index;
        const int st = MDB_line_decode(map, line, detail, info);
        const MDB_rgn_info_type& rgn = map->rgn;
        *atEnd = rgn.cursor_subdiv != sub || cursorAtEnd(rgn.cursor[MDB_SEC_LINES]);
        return st;
    };
    // Only the main rectangle counts for lines, so a line that also overlaps the secondary one is
    // still returned.
    const auto accept = [&] {
        const MDB_box_type box{line->shape.north, line->shape.east, line->shape.south, line->shape.west};
        std::uint8_t in = 0;
        MDB_box_overlap(&box, &q.box, &in);
        return in != 0;
    };
    return standardPass(map, MDB_KIND_LINES, 0x04, decode, accept);
}

int MDB_line_get(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !line) return MDB_BAD_DATA;
    map->query.criteria = nullptr;
    return MDB_line_decode(map, line, detail, info);
}
