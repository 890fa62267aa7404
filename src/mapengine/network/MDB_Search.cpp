// MDB_Search.cpp - object searches over the query rectangle.
//
// Points and areas come in two passes over the subdivision walk, standard objects first, then
// the extended ones; lines take their forms subdivision by subdivision: standard lines, then
// the subdivision's extended lines.

#include "mapengine/network/MDB_Search.h"

#include "mapengine/objects/MDB_ExtObjects.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/objects/MDB_RoadRefs.h"

namespace {

// An object id keeps its index in the low 12 bits, below the flags for extended objects and road
// references; the subdivision number fills the upper 16 bits of a search state.
constexpr std::uint32_t kIndexMask = 0x0FFF;

// Makes a kind's criteria the running ones for the life of one call.
struct ActiveCriteria_t {
    // The destructor clears the pointer on every return path, so criteria of one search do not
    // stay in force for whatever decodes next.
    MDB_query_type& q;
    ActiveCriteria_t(MDB_query_type& query, MDB_criteria_type* criteria) : q(query) { q.criteria = criteria; }
    ~ActiveCriteria_t() { q.criteria = nullptr; }
};

std::uint32_t stateId(std::uint16_t subdivision, std::uint32_t flags, std::uint32_t index)
{
    return static_cast<std::uint32_t>(subdivision) << 16 | flags | (index & kIndexMask);
}

bool cursorAtEnd(const MDB_cursor_type& c) { return c.length == 0 || c.position >= c.start + c.length; }

// The filter has to be built first, because the wanted classes are derived from it. MDB_NOT_FOUND
// here means that no filter could be made for the kind, and the walk is then not reset.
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

// Points and areas: the standard pass over the walk, then the extended pass (ext_bit of the TRE
// extended flags) over it again. Returns the next object inside the rectangles.
template <typename Decode, typename Accept>
int twoPasses(MDB_map_type* map, int kind, std::uint8_t kinds, std::uint32_t extBit, int extField, Decode decode,
              Accept accept)
{
    MDB_query_type& q = map->query;
    // The state holds the object tried last, not the one to try next. An index of 0 means that the
    // subdivision is finished, or that none has been entered yet, and the walk must move on.
    std::uint32_t& state = q.object[kind];
    for (;;) {
        std::uint16_t sub = static_cast<std::uint16_t>(state >> 16);
        std::uint32_t index = state & kIndexMask;
        const std::uint32_t ext = state & MDB_ID_EXTENDED;
        if (sub != 0 && index != 0) {
            ++index;
        } else {
            const int st = MDB_next_subdivision(map, q.level);
            // The standard pass has run out. Subdivision 0 with the extended flag makes the next
            // turn start the walk again, and the flag keeps this branch from being taken twice, so
            // the second exhaustion is returned as MDB_NOT_FOUND.
            if (st == MDB_NOT_FOUND && !ext && (map->tre.ext_flags & extBit)) {
                MDB_reset_walk(map);
                state = stateId(0, MDB_ID_EXTENDED, 0);
                continue;
            }
            if (st != MDB_OK) return st;
            MDB_subdiv_type& s = map->tre.subdiv;
            sub = s.number;
            if (ext) {
                if (!s.ext_loaded)
                    if (int le = MDB_load_ext_offsets(map, sub)) return le;
                // Objects count from 1, so 0 marks a subdivision without objects of this kind and
                // pass.
                index = s.ext_length[extField] != 0 ? 1 : 0;
            } else {
                index = (s.kinds & kinds) ? 1 : 0;
            }
            if (index == 0) {
                // The extended flag is kept, so skipping a subdivision does not drop the search
                // back to the standard pass.
                state = stateId(sub, ext, 0);
                continue;
            }
        }
        // Stored before decoding, so a later call goes on behind this object whatever decoding
        // returns.
        state = stateId(sub, ext, index);
        bool atEnd = false;
        const int st = decode(sub, static_cast<std::uint16_t>(ext | index), ext != 0, &atEnd);
        // Only the state is marked as finished; the object just decoded can still be returned
        // below.
        if (atEnd) state = stateId(sub, ext, 0);
        if (st == MDB_OK) {
            if (accept()) return MDB_OK;
            continue;
        }
        // MDB_NOT_FOUND from the decoder passes over one object. Other statuses go to the caller,
        // who may call again to continue after it.
        if (st != MDB_NOT_FOUND) return st;
    }
}

// A standard point, line or area by id, or an extended one.
int decodePoint(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    return (point->index & MDB_ID_EXTENDED) ? MDB_decode_ext_point(map, point, info) : MDB_point_decode(map, point, info);
}

int decodeArea(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info)
{
    return (area->index & MDB_ID_EXTENDED) ? MDB_decode_ext_shape(map, area, detail, info, true)
                                           : MDB_area_decode(map, area, info, detail);
}

// The loaded subdivision with its sections set up, standing at road-reference entry n.
int roadRefAt(MDB_map_type* map, std::uint16_t sub, std::uint32_t n)
{
    // Loading is skipped when the subdivision is already current, which is the usual case while a
    // search steps through its road references.
    if (map->tre.subdiv.number != sub)
        if (int st = MDB_load_subdivision(map, sub, false)) return st;
    if (int st = MDB_setup_sections(map)) return st;
    const MDB_roadref_cursor_type& c = map->labels.roadref;
    // The cursor stands on the entry before n, so one step is enough. With before 10 and index 2,
    // asking for entry 13 takes this path; other entries above 1 need a seek.
    if (n > 1 && c.subdivision == sub && c.before + c.index + 1 == n) return MDB_roadref_next(map);
    if (n == 1) {
        if (int st = MDB_roadref_group(map, 0)) return st;
        return MDB_roadref_next(map);
    }
    return MDB_roadref_seek(map, n);
}

// The road line of road-reference entry n of a subdivision, read on that subdivision's level.
// *exhausted tells that there is no entry n.
int roadLine(MDB_map_type* map, MDB_line_type* line, std::uint16_t sub, std::uint32_t n, std::uint32_t detail,
             MDB_obj_info_type* info, bool* exhausted = nullptr)
{
    // Only a failure to reach entry n sets *exhausted. A road line that itself returns
    // MDB_NOT_FOUND leaves it false, which lets MDB_line_next pass over that road and try the
    // following entry.
    if (int st = roadRefAt(map, sub, n)) {
        if (exhausted) *exhausted = st == MDB_NOT_FOUND;
        return st;
    }
    MDB_obj_info_clear(info);
    MDB_query_type& q = map->query;
    // The search level is lent to the road read and put back at once, because MDB_line_next passes
    // q.level to MDB_next_subdivision and a changed value would lead the walk to another level.
    const std::uint8_t level = q.level;
    q.level = map->tre.subdiv.level;
    const int st = MDB_road_line(map, line, detail);
    q.level = level;
    // The id is set after the read and carries the road-reference flag, so the returned line can
    // be handed to MDB_line_get and takes this path again.
    line->shape.subdivision = sub;
    line->shape.index = static_cast<std::uint16_t>(MDB_ID_ROAD_REF | (n & kIndexMask));
    return st;
}

int decodeLine(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    // The extended flag wins when both flags are set, so the road path needs it to be clear.
    if (line->shape.index & MDB_ID_ROAD_REF && !(line->shape.index & MDB_ID_EXTENDED))
        return roadLine(map, line, line->shape.subdivision, line->shape.index & kIndexMask, detail, info);
    if (!(line->shape.index & MDB_ID_EXTENDED)) return MDB_line_decode(map, line, detail, info);
    // The extended decoder is given only the shape and cannot set these two fields; without the
    // reset they would keep the values of the line decoded before.
    line->direction = 0;
    line->net_road = -1;
    return MDB_decode_ext_shape(map, &line->shape, detail, info, false);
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
    // A map that lists its point types but has no standard point: only extended points.
    if (!(q.object[MDB_KIND_POINTS] & MDB_ID_EXTENDED) && overview.offset != 0 && overview.count == 0) {
        // The walk is restarted and the state flagged as extended, which skips the empty standard
        // pass. The flag also keeps later calls from coming here and restarting the search.
        MDB_reset_walk(map);
        if (!(map->tre.ext_flags & 4)) return MDB_NOT_FOUND;
        q.object[MDB_KIND_POINTS] = stateId(0, MDB_ID_EXTENDED, 0);
    }
    const auto decode = [&](std::uint16_t sub, std::uint16_t index, bool ext, bool* atEnd) {
        // The decoder finds its object by the id in the caller's record, so subdivision and index
        // go in before each call.
        point->subdivision = sub;
        point->index = index;
        const int st = decodePoint(map, point, info);
        // Besides the end of the section, an error other than MDB_NOT_FOUND finishes the
        // subdivision, and the next call goes on with the following one.
        if (ext) {
            *atEnd = MDB_ext_at_end(map, MDB_EXT_SEC_POINTS) || (st != MDB_OK && st != MDB_NOT_FOUND);
            return st;
        }
        const MDB_rgn_info_type& rgn = map->rgn;
        // Indexed points take 8 bytes each and are numbered first. With 40 bytes, indexes 1 to 5
        // belong to them, so a points cursor at its end does not finish the subdivision before
        // index 5 is reached.
        const std::uint32_t indexed = rgn.cursor[MDB_SEC_INDEXED].length / 8;
        *atEnd = rgn.cursor_subdiv == sub && index >= indexed && cursorAtEnd(rgn.cursor[MDB_SEC_POINTS]);
        // The cursors belong to another subdivision and say nothing about this one; after a
        // failure it is left rather than tried index by index.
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
    // Either of the two kind bits admits a subdivision to the standard pass, and bit 4 of the
    // extended flags decides whether there is a second pass.
    return twoPasses(map, MDB_KIND_POINTS, 0x01 | 0x02, 4, MDB_EXT_POINTS, decode, accept);
}

int MDB_point_get(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    if (!map || !point) return MDB_BAD_DATA;
    // A fetch by id must not be filtered, so no criteria are in force. The search state in
    // q.object is not changed here.
    map->query.criteria = nullptr;
    return decodePoint(map, point, info);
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
    // As for points: areas listed with an offset but no entries leave only the extended pass.
    if (!(q.object[MDB_KIND_AREAS] & MDB_ID_EXTENDED) && overview.offset != 0 && overview.count == 0) {
        MDB_reset_walk(map);
        if (!(map->tre.ext_flags & 1)) return MDB_NOT_FOUND;
        q.object[MDB_KIND_AREAS] = stateId(0, MDB_ID_EXTENDED, 0);
    }
    const auto decode = [&](std::uint16_t sub, std::uint16_t index, bool ext, bool* atEnd) {
        area->subdivision = sub;
        area->index = index;
        MDB_obj_info_clear(info);
        const int st = decodeArea(map, area, detail, info);
        const MDB_rgn_info_type& rgn = map->rgn;
        // MDB_NO_ROOM does not finish an extended section: the status goes to the caller and the
        // following areas can still be read. A standard section is finished by its cursor alone,
        // whatever the status.
        if (ext)
            *atEnd = MDB_ext_at_end(map, MDB_EXT_SEC_AREAS) || (st != MDB_OK && st != MDB_NOT_FOUND && st != MDB_NO_ROOM);
        else
            *atEnd = rgn.cursor_subdiv != sub || cursorAtEnd(rgn.cursor[MDB_SEC_AREAS]);
        return st;
    };
    // Areas are tested by their bounding box, so one can be accepted although its outline misses
    // the rectangle. Touching the secondary rectangle with any part of the box rejects it.
    const auto accept = [&] {
        const MDB_box_type box{area->north, area->east, area->south, area->west};
        std::uint8_t in = 0, out = 0;
        MDB_box_overlap(&box, &q.box, &in);
        MDB_box_overlap(&box, &q.secondary, &out);
        return in && !out;
    };
    return twoPasses(map, MDB_KIND_AREAS, 0x08, 1, MDB_EXT_AREAS, decode, accept);
}

int MDB_area_get(MDB_map_type* map, MDB_area_type* area, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !area) return MDB_BAD_DATA;
    map->query.criteria = nullptr;
    return decodeArea(map, area, detail, info);
}

int MDB_line_first(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (int st = startSearch(map, MDB_KIND_LINES, MDB_OVERVIEW_LINES, MDB_FILTER_LINES)) return st;
    return MDB_line_next(map, line, detail, info);
}

// Each subdivision is worked through completely before the walk moves on: standard lines, then
// road references, then extended lines, with the phase held in the state's flags. Unlike for
// points and areas, the stored index is the next one to read, not the last one tried.
int MDB_line_next(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !line) return MDB_BAD_DATA;
    MDB_query_type& q = map->query;
    ActiveCriteria_t active(q, &q.kind_criteria[MDB_KIND_LINES]);
    std::uint32_t& state = q.object[MDB_KIND_LINES];
    const bool extLines = map->tre.ext_flags & 2;
    // The extended phase of the loaded subdivision, when it has extended lines.
    const auto extendedPhase = [&](std::uint16_t sub, std::uint32_t* next) {
        // The result goes into *next as a ready state, with 0 for no such phase; the return value
        // only reports whether the offsets could be loaded.
        MDB_subdiv_type& s = map->tre.subdiv;
        *next = 0;
        if (!extLines) return MDB_OK;
        if (!s.ext_loaded && MDB_load_ext_offsets(map, sub) != MDB_OK) return MDB_BAD_DATA;
        if (s.ext_length[MDB_EXT_LINES] != 0) *next = stateId(sub, MDB_ID_EXTENDED, 1);
        return MDB_OK;
    };
    // The road phase follows the standard lines when the subdivision has road references.
    const auto afterStandard = [&](std::uint16_t sub, std::uint32_t* next) {
        // The kinds are read from the loaded subdivision, so they count only while that is still
        // the one being searched.
        if (map->tre.subdiv.number == sub && (map->tre.subdiv.kinds & 0x10)) {
            *next = stateId(sub, MDB_ID_ROAD_REF, 1);
            return MDB_OK;
        }
        return extendedPhase(sub, next);
    };
    for (;;) {
        std::uint16_t sub = static_cast<std::uint16_t>(state >> 16);
        std::uint32_t index = state & kIndexMask;
        if (sub == 0 || index == 0) {
            const int st = MDB_next_subdivision(map, q.level);
            if (st != MDB_OK) return st;
            sub = map->tre.subdiv.number;
            if (map->tre.subdiv.kinds & 0x04) {
                state = stateId(sub, 0, 1);
            } else {
                std::uint32_t next = 0;
                if (afterStandard(sub, &next)) return MDB_BAD_DATA;
                // Without a further phase the index becomes 0, which sends the next turn to the
                // following subdivision.
                state = next ? next : stateId(sub, 0, 0);
                if (!next) continue;
            }
            // Every phase starts at index 1. The flags are taken from the state below, after this
            // block may have changed the phase.
            index = 1;
        }
        const bool ext = state & MDB_ID_EXTENDED;
        const bool road = !ext && (state & MDB_ID_ROAD_REF);
        int st;
        if (road) {
            bool exhausted = false;
            st = roadLine(map, line, sub, index, detail, info, &exhausted);
            // The state moves on before the result is looked at, so a road that is filtered out,
            // off the rectangle or failing is not read again.
            state = stateId(sub, MDB_ID_ROAD_REF, index + 1);
            // The road references have run out, so the subdivision goes on with its extended lines
            // or is finished. No line was read in this turn, hence the jump back to the top.
            if (exhausted) {
                std::uint32_t next = 0;
                if (extendedPhase(sub, &next)) return MDB_BAD_DATA;
                state = next ? next : stateId(sub, 0, 0);
                continue;
            }
            if (index + 1 > kIndexMask) state = stateId(sub, 0, 0);
        } else {
            line->shape.subdivision = sub;
            line->shape.index = static_cast<std::uint16_t>((ext ? MDB_ID_EXTENDED : 0) | index);
            st = decodeLine(map, line, detail, info);
            const MDB_rgn_info_type& rgn = map->rgn;
            state = stateId(sub, ext ? MDB_ID_EXTENDED : 0, index + 1);
            // Extended lines are the last phase, so their end, or an error that is neither
            // MDB_NOT_FOUND nor MDB_NO_ROOM, finishes the subdivision.
            if (ext) {
                if (MDB_ext_at_end(map, MDB_EXT_SEC_LINES) || (st != MDB_OK && st != MDB_NOT_FOUND && st != MDB_NO_ROOM))
                    state = stateId(sub, 0, 0);
            } else if (rgn.cursor_subdiv != sub || cursorAtEnd(rgn.cursor[MDB_SEC_LINES])) {
                // The last standard line may just have been decoded; the state already points to
                // the next phase while that line still goes through the test below.
                std::uint32_t next = 0;
                if (afterStandard(sub, &next)) return MDB_BAD_DATA;
                state = next ? next : stateId(sub, 0, 0);
            }
        }
        if (st == MDB_OK) {
            // Lines are compared with the query rectangle by bounding box; the secondary one is
            // not consulted here.
            const MDB_box_type box{line->shape.north, line->shape.east, line->shape.south, line->shape.west};
            std::uint8_t in = 0;
            MDB_box_overlap(&box, &q.box, &in);
            if (in) return MDB_OK;
            continue;
        }
        if (st != MDB_NOT_FOUND) return st;
    }
}

int MDB_line_get(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    if (!map || !line) return MDB_BAD_DATA;
    // With no criteria in force, the id alone chooses between standard line, road reference and
    // extended line.
    map->query.criteria = nullptr;
    return decodeLine(map, line, detail, info);
}
