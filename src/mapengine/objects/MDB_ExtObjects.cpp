// MDB_ExtObjects.cpp - extended object records.
//
// Line or area: type, flags (bits 0-4 subtype, 5 label, 6 optional fields, 7 information),
// longitude and latitude deltas of the first point (16 bits each), the stream length S (a
// variable-length number, the base byte included), the stream, then label, information block,
// optional fields and trailing bytes. A point has no stream.

#include "mapengine/objects/MDB_ExtObjects.h"

#include "mapengine/objects/MDB_AddrGroup.h"
#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/objects/MDB_Coords.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"

namespace {

constexpr int kCursor[3] = {MDB_SEC_EXT_AREAS, MDB_SEC_EXT_LINES, MDB_SEC_EXT_POINTS};
constexpr int kOffset[3] = {MDB_EXT_AREAS, MDB_EXT_LINES, MDB_EXT_POINTS};
constexpr int kClass[3] = {MDB_INFO_CLASS_AREA, MDB_INFO_CLASS_LINE, MDB_INFO_CLASS_POINT};
constexpr std::uint16_t kTypeBase[3] = {0x80, 0x40, 0x100};

std::int32_t offset(std::int32_t base, std::int16_t delta, unsigned bits)
{
    const unsigned shift = bits >= 32 ? 0 : 32 - bits;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     (static_cast<std::uint32_t>(static_cast<std::int32_t>(delta)) << shift));
}

std::uint32_t fileSize(const MDB_map_type* map)
{
    return MDB_file_is_open(map->rgn.file) ? map->rgn.file->size : 0;
}

int prepare(MDB_map_type* map, std::uint16_t subdivision)
{
    int st = MDB_OK;
    if (subdivision == 0) return MDB_NOT_FOUND;
    if (map->tre.subdiv.number != subdivision) st = MDB_load_subdivision(map, subdivision, true);
    else if (!map->tre.subdiv.ext_loaded) st = MDB_load_ext_offsets(map, subdivision);
    if (st != MDB_OK) return st;
    return MDB_setup_sections(map);
}

// Number of trailing bytes: the sum of the 2-bit groups of the descriptor's word 3.
std::uint32_t trailingBytes(std::uint32_t word)
{
    std::uint32_t n = 0;
    for (; word; word >>= 2) n += word & 3;
    return n;
}

// The label of an extended record: bits 22 or 23 stand for no label.
std::int32_t extLabel(std::uint32_t v) { return (v & 0xC00000u) ? 0 : static_cast<std::int32_t>(v & 0x3FFFFF); }

struct Record_t {
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::int16_t dlon = 0, dlat = 0;
    std::uint32_t streamAt = 0, streamLength = 0;
    std::int32_t label = -1;
    std::int32_t infoAt = -1;
    std::int32_t firstField = -1;
    std::int64_t extraAt = -1;  // the object's extra-precision data, relative to the extra-data area
    // A block of grouped address points: where its data start and end, its member count.
    bool block = false;
    std::uint32_t blockAt = 0, blockEnd = 0, members = 0;
};

// The extent of a group block whose data start at *position: its member count (from the
// record's subtype, or from the block when that is 31) and its end.
int blockExtent(MDB_map_type* map, std::uint8_t subtype, std::uint32_t position, std::uint32_t* members,
                std::uint32_t* end)
{
    std::uint8_t h = 0;
    if (int st = MDB_record_at(map->rgn.file, position, &h, 1, "RGN extended object")) return st;
    if ((h & 0xE0) != 0xE0) return MDB_BAD_DATA;
    std::uint32_t pos = position + 1, length = 0;
    if (int st = MDB_fieldnum_at(map->rgn.file, &pos, &length, "RGN address group block: length")) return st;
    const std::uint64_t last = std::uint64_t{pos} + length;
    if (last > fileSize(map)) return MDB_BAD_DATA;
    *members = (subtype & 0x1Fu) + 1;
    if ((subtype & 0x1F) == 31) {
        std::uint8_t c = 0;
        if (int st = MDB_record_at(map->rgn.file, pos + ((h & 2) ? 2 : 1), &c, 1, "RGN extended object")) return st;
        *members = c + 1u;
    }
    *end = static_cast<std::uint32_t>(last);
    return MDB_OK;
}

// Extended lines and areas of the most detailed level carry extra-precision data unless their
// streams are table-coded.
bool hasShapeExtra(const MDB_map_type* map, int section)
{
    return section != MDB_EXT_SEC_POINTS && map->tre.subdiv.ext_bits > 0 && !(map->rgn.flags & 0x1E);
}

// Steps the extra-precision cursor of a section past one object's data.
int stepExtra(MDB_map_type* map, int section, Record_t* r)
{
    MDB_cursor_type& xp = map->rgn.xp_cursor[section];
    r->extraAt = xp.position;
    std::uint32_t pos = map->rgn.extra_area + xp.position, length = 0;
    const std::uint32_t before = pos;
    if (int st = MDB_fieldnum_at(map->rgn.file, &pos, &length, "RGN extra precision: length")) return st;
    const std::uint64_t next = std::uint64_t{xp.position} + (pos - before) + length;
    if (next > 0xFFFFFFFFu || std::uint64_t{map->rgn.extra_area} + next > map->rgn.file->size) return MDB_BAD_DATA;
    xp.position = static_cast<std::uint32_t>(next);
    ++xp.index;
    return MDB_OK;
}

// The extra-precision bits of extended point k: 2e + 2 bits each in the subdivision's
// extended-point range of the extra-data area.
int pointExtra(MDB_map_type* map, MDB_point_type* point, std::uint32_t k)
{
    const MDB_subdiv_type& s = map->tre.subdiv;
    const unsigned e = s.ext_bits;
    if (e == 0 || e > 8 || k == 0) return MDB_OK;
    const std::uint64_t bitOffset = std::uint64_t{2 * e + 2} * (k - 1);
    if (bitOffset / 8 >= s.ext_length[MDB_XP_EXT_POINTS] && s.ext_length[MDB_XP_EXT_POINTS] != 0) return MDB_BAD_DATA;
    const std::uint64_t at = std::uint64_t{map->rgn.extra_area} + s.ext_offset[MDB_XP_EXT_POINTS] + bitOffset / 8;
    return MDB_apply_point_extra(map, point, at, static_cast<unsigned>(bitOffset % 8), e);
}

// Reads the record at the cursor of the section and steps the cursor past it.
int walkRecord(MDB_map_type* map, int section, bool wanted, MDB_obj_info_type* info, Record_t* r)
{
    MDB_cursor_type& c = map->rgn.cursor[kCursor[section]];
    const std::uint64_t base64 = std::uint64_t{map->rgn.ext[section][0]} + map->tre.subdiv.ext_offset[kOffset[section]];
    if (c.position >= c.length) return MDB_NOT_FOUND;
    if (base64 + c.length > fileSize(map)) return MDB_BAD_DATA;
    const auto base = static_cast<std::uint32_t>(base64);
    std::uint8_t h[6];
    if (c.length - c.position < 6) return MDB_BAD_DATA;
    if (int st = MDB_record_at(map->rgn.file, base + c.position, h, 6, "RGN extended object")) return st;
    r->type = h[0];
    r->flags = h[1];
    r->dlon = static_cast<std::int16_t>(MDB_le16(h + 2));
    r->dlat = static_cast<std::int16_t>(MDB_le16(h + 4));
    std::uint32_t pos = base + c.position + 6;
    if (section != MDB_EXT_SEC_POINTS) {
        if (int st = MDB_fieldnum_at(map->rgn.file, &pos, &r->streamLength, "RGN extended object: stream length"))
            return st;
        r->streamAt = pos;
        if (r->streamLength > fileSize(map) - pos) return MDB_BAD_DATA;
        pos += r->streamLength;
        if (hasShapeExtra(map, section))
            if (int st = stepExtra(map, section, r)) return st;
    } else if (r->type == 10) {
        // A block of grouped address points: its members take the indexes from the cursor's on,
        // and the next record starts where the block ends. The cursor stays on the block for the
        // caller.
        r->block = true;
        r->blockAt = pos;
        if (int st = blockExtent(map, r->flags, pos, &r->members, &r->blockEnd)) return st;
        if (r->blockEnd <= pos || r->blockEnd - base > c.length) return MDB_BAD_DATA;
        return MDB_OK;
    }
    if (r->flags & 0x20) {
        std::uint8_t l[3];
        if (int st = MDB_record_at(map->rgn.file, pos, l, 3, "RGN extended object")) return st;
        r->label = extLabel(MDB_le24(l));
        pos += 3;
    }
    if (r->flags & 0x80) {
        r->infoAt = static_cast<std::int32_t>(pos);
        const std::uint16_t type = static_cast<std::uint16_t>(kTypeBase[section] + r->type);
        if (int st = MDB_info_read(map, kClass[section], type, r->flags & 0x1F, &pos, wanted ? info : nullptr))
            return st;
    }
    if (int st = MDB_ext_skip_fields(map, section, (r->flags & 0x40) != 0, &pos, &r->firstField)) return st;
    if (pos < base + c.position || pos - base > c.length) return MDB_BAD_DATA;
    c.position = pos - base;
    ++c.index;
    return MDB_OK;
}

// Moves the extended-point cursor past a group block whose record it stands on.
void stepBlock(MDB_map_type* map, const Record_t& r)
{
    MDB_cursor_type& c = map->rgn.cursor[MDB_SEC_EXT_POINTS];
    const std::uint32_t base = map->rgn.ext[MDB_EXT_SEC_POINTS][0] + map->tre.subdiv.ext_offset[MDB_EXT_POINTS];
    c.position = r.blockEnd - base;
    c.index = static_cast<std::uint16_t>(c.index + r.members);
}

// Walks the section up to the record of the wanted index (1-based); a group block holding the
// wanted index leaves the cursor on its record.
int walkTo(MDB_map_type* map, int section, std::uint32_t wanted, MDB_obj_info_type* info, Record_t* r)
{
    MDB_cursor_type& c = map->rgn.cursor[kCursor[section]];
    if (c.length == 0 || wanted == 0) return MDB_NOT_FOUND;
    if (wanted < c.index) {
        c.position = 0;
        c.index = 1;
        MDB_cursor_type& xp = map->rgn.xp_cursor[section];
        xp.position = xp.start;
        xp.index = 1;
    }
    while (c.index <= wanted) {
        const bool isWanted = c.index == wanted;
        *r = Record_t();
        if (int st = walkRecord(map, section, isWanted, info, r)) return st;
        if (r->block) {
            if (wanted < c.index + r->members) return MDB_OK;
            stepBlock(map, *r);
        }
    }
    return MDB_OK;
}

} // namespace

int MDB_ext_skip_fields(MDB_map_type* map, int section, bool has_fields, std::uint32_t* position,
                        std::int32_t* first_field)
{
    const std::uint32_t* d = map->rgn.ext[section];
    if (first_field) *first_field = -1;
    std::uint32_t pos = *position;
    if (has_fields && d[4] != 0) {
        const std::uint32_t mask = d[4];
        std::uint32_t presence = 0xFFFFFFFFu;
        if (mask & (1u << 29))
            if (int st = MDB_fieldnum_at(map->rgn.file, &pos, &presence, "RGN extended object: field presence"))
                return st;
        unsigned j = 0;
        for (unsigned i = 0; i < 29; ++i) {
            if (!(mask & (1u << i))) continue;
            const bool present = (presence >> j) & 1;
            if (present) {
                const unsigned pair = j % 16;
                const std::uint32_t word = d[5 + (pair == j ? 0 : 1)];
                const unsigned code = (word >> (2 * pair)) & 3;
                if (i == 0 && first_field) *first_field = static_cast<std::int32_t>(pos);
                std::uint32_t size = code + 1;
                if (code == 3 &&
                    MDB_fieldnum_at(map->rgn.file, &pos, &size, "RGN extended object: field size") != MDB_OK)
                    return MDB_BAD_DATA;
                if (size > fileSize(map) || pos > fileSize(map) - size) return MDB_BAD_DATA;
                pos += size;
            }
            ++j;
        }
    }
    pos += trailingBytes(d[3]);
    if (pos > fileSize(map)) return MDB_BAD_DATA;
    *position = pos;
    return MDB_OK;
}

bool MDB_ext_at_end(const MDB_map_type* map, int section)
{
    const MDB_cursor_type& c = map->rgn.cursor[kCursor[section]];
    // Members of a group block still to come keep the section open past the block's end.
    const MDB_addr_group_type& g = map->rgn.group;
    if (section == MDB_EXT_SEC_POINTS && g.subdivision != 0 && g.subdivision == map->rgn.cursor_subdiv &&
        g.run_pos != 0 && g.last_index + 1u < g.first_index + g.count)
        return false;
    return c.length == 0 || c.position >= c.length;
}

namespace {

// Reads the members of the group in the group state up to the wanted index.
int groupMembers(MDB_map_type* map, MDB_point_type* point, std::uint32_t wanted)
{
    MDB_addr_group_type& g = map->rgn.group;
    while (g.last_index < wanted) {
        if (int st = MDB_addr_group_next(map, point)) {
            g.subdivision = 0;
            return st;
        }
        ++g.last_index;
    }
    if (!MDB_criteria_check(map->query.criteria, point->type, point->subtype)) return MDB_NOT_FOUND;
    return MDB_OK;
}

} // namespace

int MDB_decode_ext_point(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    MDB_point_clear_decoded(point, info);
    if (int st = prepare(map, point->subdivision)) return st;
    const std::uint32_t wanted = point->index & 0x0FFF;
    MDB_addr_group_type& g = map->rgn.group;
    MDB_cursor_type& c = map->rgn.cursor[MDB_SEC_EXT_POINTS];
    if (g.subdivision == point->subdivision && wanted >= g.first_index && wanted < g.first_index + g.count) {
        // A member of the group read last: the ones after the member delivered go on from the
        // group state, earlier ones are read again from the block's record.
        if (g.run_pos != 0 && wanted > g.last_index) return groupMembers(map, point, wanted);
        c.position = g.record;
        c.index = g.first_index;
    }
    Record_t r;
    if (int st = walkTo(map, MDB_EXT_SEC_POINTS, wanted, info, &r)) return st;
    const MDB_subdiv_type& s = map->tre.subdiv;
    point->type = static_cast<std::uint16_t>(0x100 + r.type);
    point->subtype = r.flags & 0x1F;
    point->label = (r.flags & 0x20) ? r.label : -1;
    point->optfield = r.firstField;
    point->longitude = offset(s.centre.lon, r.dlon, s.bits);
    point->latitude = offset(s.centre.lat, r.dlat, s.bits);
    if (r.block) {
        // The block's position, corrected by the extra precision of its first member, starts
        // the group; the differences of the later members carry their full precision.
        point->optfield = -1;
        point->label = -1;
        g.subdivision = 0;
        g.first_index = c.index;
        g.record = c.position;
        if (int st = pointExtra(map, point, c.index)) return st;
        const int st = MDB_addr_group_first(map, point, r.blockAt);
        stepBlock(map, r);
        if (st != MDB_OK) return st;
        if (g.run_pos == 0 && r.members > 1) return MDB_BAD_DATA;
        g.subdivision = point->subdivision;
        g.last_index = g.first_index;
        return groupMembers(map, point, wanted);
    }
    if (int st = pointExtra(map, point, wanted)) return st;
    if (point->type >= 0x10B && point->type <= 0x111 && r.infoAt >= 0) {
        point->info = r.infoAt;
        point->label = (info && info->kind == 14) ? static_cast<std::int32_t>(info->number) : -1;
    }
    if (!MDB_criteria_check(map->query.criteria, point->type, point->subtype)) return MDB_NOT_FOUND;
    return MDB_OK;
}

int MDB_decode_ext_shape(MDB_map_type* map, MDB_shape_type* shape, std::uint32_t detail, MDB_obj_info_type* info,
                         bool is_area)
{
    MDB_obj_info_clear(info);
    if (int st = prepare(map, shape->subdivision)) return st;
    const int section = is_area ? MDB_EXT_SEC_AREAS : MDB_EXT_SEC_LINES;
    Record_t r;
    if (int st = walkTo(map, section, shape->index & 0x0FFF, info, &r)) return st;
    const MDB_subdiv_type& s = map->tre.subdiv;
    shape->points.clear();
    shape->type = static_cast<std::uint16_t>(kTypeBase[section] + r.type);
    shape->subtype = r.flags & 0x1F;
    shape->label = (r.flags & 0x20) ? r.label : 0;
    const MDB_position_type first{offset(s.centre.lat, r.dlat, s.bits), offset(s.centre.lon, r.dlon, s.bits)};
    if (!MDB_criteria_check(map->query.criteria, shape->type, shape->subtype)) return MDB_NOT_FOUND;
    const std::uint32_t level = detail & 0x7FFF;
    if (level == 0) return MDB_OK;
    shape->north = shape->south = first.lat;
    shape->east = shape->west = first.lon;
    if (level == 1) {
        shape->points.push_back(first);
        return MDB_OK;
    }
    MDB_rgn_info_type& rgn = map->rgn;
    if (rgn.flags & 0x1E) {
        if (!rgn.stream_table.loaded)
            if (MDB_huff_parse_table(map, static_cast<int>(((rgn.flags >> 1) & 0xF) - 1), &rgn.stream_table) != MDB_OK)
                return MDB_BAD_DATA;
        MDB_table_stream_type ts;
        ts.table = &rgn.stream_table;
        ts.position = r.streamAt;
        ts.length = r.streamLength;
        ts.level_bits = s.bits;
        ts.extra_bits = s.ext_bits;
        ts.detail = detail;
        ts.area = is_area;
        MDB_box_type box{};
        if (int st = MDB_coord_table_stream(map, &ts, first, &shape->points, &box)) return st;
        MDB_shape_set_box(shape, box);
        return shape->points.empty() ? MDB_NO_ROOM : MDB_OK;
    }
    MDB_coord_reader_type rd;
    rd.map = map;
    rd.bits = s.bits;
    rd.flags = 4;
    rd.bytes_left = r.streamLength;
    rd.start = first;
    rd.position = r.streamAt;
    if (MDB_coord_stream_read(&rd, &shape->points, MDB_STREAM_POINTS) == 0) return MDB_NO_ROOM;
    MDB_shape_set_box(shape, rd.box);
    if (r.extraAt < 0) return MDB_OK;
    // The refinement of the points by the object's extra-precision data, in the map's form.
    return MDB_refine_shape(map, shape, static_cast<std::uint32_t>(r.extraAt), s.bits, s.ext_bits, detail);
}
