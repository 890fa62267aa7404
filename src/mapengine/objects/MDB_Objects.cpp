// RGN objects of the loaded subdivision.
//
// TRE subdivision record (16 bytes; 14 on the most detailed level):
//   0 u32 bits 0-27 RGN data offset, bits 28-31 kinds; 4 s24 centre longitude; 7 s24 centre
//   latitude; 10 u16 half width (bit 15 last child); 12 u16 half height (bit 15 road
//   references); 14 u16 first child. A half size of 0 stands for 0x8000 level units.
// RGN subdivision data: 16-bit pointers for each present kind after the first (points,
// indexed points, lines, areas, road references), then the sections.
// Standard point: 0 type, 1 u24 reference (bit 22 information, bit 23 subtype follows),
//   4 s16 longitude delta, 6 s16 latitude delta, 8 subtype.
// Standard line or area: 0 type (bit 7: 2-byte stream length), 1 u24 reference, 4 s16 and
//   6 s16 first point, 8 stream length S (1 or 2 bytes), then base byte and S bytes.
#include "mapengine/objects/MDB_Objects.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/objects/MDB_Coords.h"
#include "mapengine/objects/MDB_ExtObjects.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>

namespace {

// Bit of each section kind in the order the sections lie in RGN: points, indexed points, lines,
// areas, road references. MDB_setup_sections uses the index in this array as the section number.
constexpr std::uint8_t kKinds[5] = {0x01, 0x02, 0x04, 0x08, 0x10};

// How far a level's units are shifted to become semicircles: 24 bits give 8, so one unit is 256
// semicircles.
std::uint32_t Shift(unsigned bits)
{
    return bits >= 32 ? 0 : 32 - bits;
}

std::int32_t Offset(std::int32_t base, std::int32_t delta, unsigned bits)
{
    // The delta is widened with its sign, shifted as unsigned and added modulo 2^32, which avoids
    // signed overflow and lets longitudes wrap at 180 degrees. At 24 bits a delta of -3 moves the
    // base by -768.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(base) +
                                     static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(delta)) << Shift(bits)));
}

// Bit 15 of raw is a flag and is masked off. A raw size of 100 at 24 bits gives 25600; a size of 0
// at 16 bits gives 0x8000 << 16, exactly half a circle, which is also the upper limit.
std::uint32_t HalfSize(std::uint16_t raw, unsigned bits)
{
    const std::uint64_t units = (raw & 0x7FFF) ? (raw & 0x7FFF) : 0x8000;
    const std::uint64_t v = units << Shift(bits);
    return v > 0x80000000ull ? 0x80000000u : static_cast<std::uint32_t>(v);
}

// Reads at an offset from the start of the loaded subdivision's data; the section cursors count
// from the same point.
int ReadRgn(MDB_map_type* map, std::uint32_t relative, void* dst, std::uint32_t n)
{
    const std::uint64_t at = std::uint64_t{map->rgn.data_offset} + map->tre.subdiv.rgn_offset + relative;
    return MDB_record_at(map->rgn.file, at, dst, n, "RGN object record");
}

// Signed correction of e + 1 bits, as a semicircle offset.
std::uint32_t Correction(std::uint32_t raw, unsigned e)
{
    // Scaled against a unit of 256 semicircles. With e = 3 the four bits run from -8 to 7 in steps
    // of 32, so raw 0xF means -32. e must not exceed 8 or the shift count would go negative.
    return static_cast<std::uint32_t>(MDB_sign_extend(raw, e + 1)) << (8 - e);
}

// Corrections are packed without padding, 2e + 2 bits a point, so the k-th is found by arithmetic
// alone. k counts from 1. With e = 2 and k = 3 the correction starts at bit 12: byte 1, bit 4.
int PointExtraPrecision(MDB_map_type* map, MDB_point_type* point, std::uint32_t k)
{
    const MDB_subdiv_type& s = map->tre.subdiv;
    const unsigned e = s.ext_bits;
    const std::uint64_t bitOffset = std::uint64_t{2 * e + 2} * (k - 1);
    const std::uint64_t at = std::uint64_t{map->rgn.extra_area} + s.ext_offset[MDB_XP_POINTS] + bitOffset / 8;
    return MDB_apply_point_extra(map, point, at, static_cast<unsigned>(bitOffset % 8), e);
}

// Every decoder here calls this first. It loads the subdivision unless it is the current one, adds
// extended offsets if they are wanted and not there yet, and makes the section cursors match.
// Repeated calls for one subdivision keep the cursors where they are.
int LoadFor(MDB_map_type* map, std::uint16_t subdivision, bool ext)
{
    int status = MDB_OK;
    if (map->tre.subdiv.number != subdivision || subdivision == 0)
        status = MDB_load_subdivision(map, subdivision, ext);
    else if (ext && !map->tre.subdiv.ext_loaded)
        status = MDB_load_ext_offsets(map, subdivision);
    if (status != MDB_OK) return status;
    return MDB_setup_sections(map);
}

} // namespace

int MDB_apply_point_extra(MDB_map_type* map, MDB_point_type* point, std::uint64_t at, unsigned first, unsigned e)
{
    if (e == 0 || e > 8 || first > 7) return MDB_BAD_DATA;
    // The worst case, e = 8 and first = 7, is 18 + 7 bits, which fits in the four bytes of b.
    const unsigned n = (2 * e + 2 + first + 7) / 8;  // at most 4
    std::uint8_t b[4] = {};
    if (int status = MDB_record_at(map->rgn.file, at, b, n, "RGN extra precision bits")) return status;
    const std::uint32_t v = MDB_le_n(b, n) >> first;
    const std::uint32_t mask = (1u << (e + 1)) - 1;
    // Longitude is in the lower e + 1 bits, latitude in the next e + 1. The sums are unsigned so
    // that they wrap instead of overflowing.
    point->longitude = static_cast<std::int32_t>(static_cast<std::uint32_t>(point->longitude) + Correction(v & mask, e));
    point->latitude = static_cast<std::int32_t>(static_cast<std::uint32_t>(point->latitude) + Correction((v >> (e + 1)) & mask, e));
    return MDB_OK;
}

// Finds the level of subdivision n, reads its TRE record and fills map->tre.subdiv. The section
// cursors are not touched; MDB_setup_sections must follow before objects are read.
int MDB_load_subdivision(MDB_map_type* map, std::uint16_t n, bool want_ext)
{
    MDB_tre_info_type& tre = map->tre;
    MDB_subdiv_type& s = tre.subdiv;
    // 0 marks the subdivision as not loaded until the last step has succeeded, so after a failure
    // the next LoadFor loads again instead of using half-filled fields.
    s.number = 0;
    if (n == 0 || n > tre.total_subdivs) return MDB_BAD_DATA;
    int level = -1;
    // Takes the first level whose starting number is not above n, which relies on lower level
    // indexes having higher starting numbers. With starts 40, 8 and 1, subdivision 10 belongs to
    // level 1. A start of 0 marks an unused level.
    for (int i = 0; i < MDB_LEVELS; ++i)
        if (tre.first_subdiv[i] != 0 && tre.first_subdiv[i] <= n) {
            level = i;
            break;
        }
    if (level < 0) return MDB_BAD_DATA;
    const std::uint8_t bits = tre.coord_bits[level];
    if (bits == 0 || bits > 32) return MDB_BAD_DATA;
    const bool detailed = level == tre.lowest_level;
    const unsigned e = (tre.ext_flags >> 11) & 7;
    std::uint8_t extBits = 0;
    // Extra precision applies to the most detailed level alone. Its offsets are in the
    // extended-offset records, so those are loaded whether or not the caller asked.
    if (detailed && e != 0) {
        extBits = static_cast<std::uint8_t>(e);
        want_ext = true;
    }
    const std::uint16_t f = tre.first_subdiv[level];
    // Records before the detailed level take 16 bytes, those within it 14. With f = 40 and n = 42
    // the record lies at 16 * 39 + 14 * 2 = 652.
    const std::uint32_t at = detailed ? 16u * (f - 1u) + 14u * (n - f) : 16u * (n - 1u);
    std::uint8_t r[20];
    // The record plus the first four bytes of what follows it, as the next RGN offset is needed
    // for the length. The last record therefore also needs four bytes after it.
    const std::uint32_t size = detailed ? 18 : 20;
    const std::uint64_t pos = std::uint64_t{tre.subdiv_offset} + at;
    if (int status = MDB_record_at(tre.file, pos, r, size, "TRE subdivision record")) return status;

    const std::uint32_t word = MDB_le32(r);
    s.level = static_cast<std::uint8_t>(level);
    s.bits = bits;
    s.ext_bits = extBits;
    s.rgn_offset = word & 0x0FFFFFFF;
    // The difference of the low 16 bits of both offsets, modulo 65536. From 0x1FFF0 to 0x20010 it
    // is 0x0010 - 0xFFF0, which gives 0x20.
    s.rgn_length = static_cast<std::uint16_t>(MDB_le16(r + size - 4) - (word & 0xFFFF));
    const std::uint16_t hw = MDB_le16(r + 10), hh = MDB_le16(r + 12);
    s.kinds = static_cast<std::uint8_t>((word >> 28) | ((hh & 0x8000) ? 0x10 : 0));
    s.centre.lon = MDB_map_units(MDB_le24s(r + 4));
    s.centre.lat = MDB_map_units(MDB_le24s(r + 7));
    s.half_width = HalfSize(hw, bits);
    s.half_height = HalfSize(hh, bits);
    const std::uint32_t lon = static_cast<std::uint32_t>(s.centre.lon), lat = static_cast<std::uint32_t>(s.centre.lat);
    s.box.north = static_cast<std::int32_t>(lat + s.half_height);
    s.box.south = static_cast<std::int32_t>(lat - s.half_height);
    // With a half width of 0x80000000, east and west would wrap to the same longitude and the box
    // would look empty. One less on the east side makes it span the full circle: for centre 0,
    // from -2147483648 to 2147483647.
    s.box.east = static_cast<std::int32_t>(lon + s.half_width - (s.half_width == 0x80000000u ? 1 : 0));
    s.box.west = static_cast<std::int32_t>(lon - s.half_width);
    s.last_child = (hw & 0x8000) != 0;
    // A detailed record has no child field; bytes 14 and 15 of r already belong to the record
    // behind it.
    s.first_child = detailed ? 0 : MDB_le16(r + 14);
    if (want_ext) {
        const int extStatus = MDB_load_ext_offsets(map, n);
        if (extStatus != MDB_OK) return extStatus;
    } else {
        // Clears what the previous subdivision left, so its extended offsets cannot be taken for
        // this one's.
        s.ext_loaded = false;
        std::fill(std::begin(s.ext_offset), std::end(s.ext_offset), 0u);
        std::fill(std::begin(s.ext_length), std::end(s.ext_length), 0u);
        s.class_mask = 0;
    }
    s.number = n;
    return MDB_OK;
}

// Reads the extended-offset record of subdivision n and the one after it; the differences between
// the two are the lengths. The flags decide which fields a record contains.
int MDB_load_ext_offsets(MDB_map_type* map, std::uint16_t n)
{
    const MDB_tre_info_type& tre = map->tre;
    MDB_subdiv_type& s = map->tre.subdiv;
    std::fill(std::begin(s.ext_offset), std::end(s.ext_offset), 0u);
    std::fill(std::begin(s.ext_length), std::end(s.ext_length), 0u);
    s.class_mask = 0;
    // Set before the early returns: a subdivision without extended data counts as loaded, with
    // lengths of 0, and is not looked up again.
    s.ext_loaded = true;
    const std::uint16_t first = tre.ext_first;
    if (first == 0 || n < first || n > tre.total_subdivs) return MDB_OK;
    const std::uint32_t flags = tre.ext_flags;
    // The fields of a record, in their order: which offset each fills, -1 the class mask.
    int fields[MDB_EXT_FIELDS + 1];
    int count = 0;
    unsigned bytes = 0;
    const unsigned classBytes = ((flags >> 4) & 3) + 1;
    static constexpr std::uint32_t kExtBits[3] = {0x1, 0x2, 0x4};
    // Fields are packed with no gaps for absent ones, so the order of the add calls is the layout.
    // Flags 0x403 give areas at 0, lines at 4 and a one-byte class mask at 8, 9 bytes in all.
    auto add = [&](int field, unsigned size) {
        fields[count++] = field;
        bytes += size;
    };
    for (int i = 0; i < 3; ++i)
        if (flags & kExtBits[i]) add(MDB_EXT_AREAS + i, 4);
    if (flags & 0x400) add(-1, classBytes);
    if (flags & 0x3800) {
        static constexpr std::uint32_t kXpBits[6] = {0x1, 0x2, 0x4, 0x4000, 0x8000, 0x10000};
        for (int i = 0; i < 6; ++i)
            if (flags & kXpBits[i]) add(MDB_XP_EXT_AREAS + i, 4);
    }
    if (bytes == 0) return MDB_OK;
    // A record may be longer than the known fields; the rest is ignored, and ext_rec_size is what
    // steps from record to record.
    if (tre.ext_rec_size < bytes) return MDB_BAD_DATA;
    // The fields of record n, then the same fields of the next record.
    std::uint8_t two[2][4 * MDB_EXT_FIELDS + 4];
    // For the last subdivision the second pass reads one record further, so the table has to end
    // with a closing record.
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint64_t at = std::uint64_t{tre.ext_offset} + static_cast<std::uint64_t>(n - first + pass) * tre.ext_rec_size;
        if (int status = MDB_record_at(tre.file, at, two[pass], bytes, "TRE extended-offset record")) return status;
    }
    std::uint32_t values[2][MDB_EXT_FIELDS] = {};
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint8_t* p = two[pass];
        for (int i = 0; i < count; ++i) {
            if (fields[i] < 0) {
                // The mask is taken from the subdivision's own record; in the second one it is
                // just stepped over.
                if (pass == 0) s.class_mask = MDB_le_n(p, classBytes);
                p += classBytes;
            } else {
                values[pass][fields[i]] = MDB_le32(p);
                p += 4;
            }
        }
    }
    // A field the flags leave out is 0 in both records and so gets offset 0 and length 0.
    for (int i = 0; i < MDB_EXT_FIELDS; ++i) {
        s.ext_offset[i] = values[0][i];
        s.ext_length[i] = values[1][i] - values[0][i];
    }
    return MDB_OK;
}

// Splits the loaded subdivision's RGN data into sections and puts each cursor on its first object.
// Must run after MDB_load_subdivision, as it relies on the kinds, offset and length found there.
int MDB_setup_sections(MDB_map_type* map)
{
    MDB_rgn_info_type& rgn = map->rgn;
    const MDB_subdiv_type& s = map->tre.subdiv;
    if (s.number == 0) return MDB_BAD_DATA;
    // Leaves the cursors alone for the same subdivision. The decoders depend on this to continue
    // from the last object instead of scanning the section again.
    if (rgn.cursor_subdiv == s.number) return MDB_OK;
    // Cleared until all cursors are set, so a failure halfway makes the next call start over.
    rgn.cursor_subdiv = 0;
    std::uint32_t start[5] = {}, length[5] = {};
    if (s.kinds & 0x1F) {
        if (rgn.data_size != 0 && std::uint64_t{s.rgn_offset} + s.rgn_length > rgn.data_size) return MDB_BAD_DATA;
        int present[5];
        int count = 0;
        for (int k = 0; k < 5; ++k)
            if (s.kinds & kKinds[k]) present[count++] = k;
        // The first section needs no pointer, as it starts right behind the table. Points, lines
        // and areas in 100 bytes with pointers 20 and 60 give a 4-byte table and sections 4-20,
        // 20-60 and 60-100.
        const std::uint32_t table = 2u * static_cast<std::uint32_t>(count - 1);
        std::uint8_t pointers[8] = {};
        if (table > 0) {
            const int status = ReadRgn(map, 0, pointers, table);
            if (status != MDB_OK) return status;
        }
        std::uint32_t from = table;
        for (int i = 0; i < count; ++i) {
            // A section ends where the next begins; the last one ends with the subdivision's data.
            const std::uint32_t to = i + 1 < count ? MDB_le16(pointers + 2 * i) : s.rgn_length;
            // Sections follow each other inside the subdivision's data.
            if (to < from || to > s.rgn_length) return MDB_BAD_DATA;
            start[present[i]] = from;
            length[present[i]] = to - from;
            from = to;
        }
    }
    static constexpr int kCursor[4] = {MDB_SEC_POINTS, MDB_SEC_INDEXED, MDB_SEC_LINES, MDB_SEC_AREAS};
    // Start and current position are equal and the index is 1: the cursor stands before the first
    // object.
    for (int k = 0; k < 4; ++k) rgn.cursor[kCursor[k]] = {start[k], start[k], length[k], 1};
    rgn.road_start = static_cast<std::uint16_t>(start[4]);
    rgn.road_length = static_cast<std::uint16_t>(length[4]);
    if (!s.ext_loaded && ((map->tre.ext_flags & 7) || s.ext_bits)) {
        const int status = MDB_load_ext_offsets(map, s.number);
        if (status != MDB_OK) return status;
    }
    rgn.cursor[MDB_SEC_EXT_AREAS] = {0, 0, s.ext_length[MDB_EXT_AREAS], 1};
    rgn.cursor[MDB_SEC_EXT_LINES] = {0, 0, s.ext_length[MDB_EXT_LINES], 1};
    rgn.cursor[MDB_SEC_EXT_POINTS] = {0, 0, s.ext_length[MDB_EXT_POINTS], 1};
    // Extra-precision cursors run beside the object cursors; entries 3 and 4 are the ones used for
    // standard areas and lines.
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t o = s.ext_offset[MDB_XP_EXT_AREAS + i];
        rgn.xp_cursor[i] = {o, o, s.ext_length[MDB_XP_EXT_AREAS + i], 1};
    }
    rgn.cursor_subdiv = s.number;
    return MDB_OK;
}

// Without types everything passes. In mode 1 a set bit accepts the subtype, in any other mode it
// rejects it: if type 0x2A has mask 0x1, mode 1 passes just its subtype 0, while the other modes
// pass everything but that.
bool MDB_criteria_test(const MDB_criteria_type* criteria, std::uint16_t type, std::uint8_t subtype)
{
    if (criteria->types.empty()) return true;
    const auto it = criteria->types.find(type);
    const bool bit = it != criteria->types.end() && ((it->second >> (subtype & 31)) & 1);
    if (criteria->mode == 1) return bit;
    return !bit;
}

bool MDB_criteria_check(const MDB_criteria_type* criteria, std::uint16_t type, std::uint8_t subtype)
{
    return !criteria || MDB_criteria_test(criteria, type, subtype);
}

// Index and subdivision are left alone, since they tell the decoder which point to read.
void MDB_point_clear_decoded(MDB_point_type* point, MDB_obj_info_type* info)
{
    point->label = -1;
    point->info = -1;
    point->optfield = -1;
    point->group_value = 0;
    point->group_number = -1;
    MDB_obj_info_clear(info);
}

// Decodes the point named by subdivision and index. Indexes run first through the indexed points,
// whose fixed size allows direct access, then through the standard points, which have to be walked
// because some carry a subtype byte.
int MDB_point_decode(MDB_map_type* map, MDB_point_type* point, MDB_obj_info_type* info)
{
    MDB_point_clear_decoded(point, info);
    const bool ext = (point->index & MDB_ID_EXTENDED) != 0;
    int status = LoadFor(map, point->subdivision, ext);
    if (status != MDB_OK) return status;
    MDB_rgn_info_type& rgn = map->rgn;
    const MDB_subdiv_type& s = map->tre.subdiv;
    if (ext) return MDB_decode_ext_point(map, point, info);
    MDB_cursor_type& pts = rgn.cursor[MDB_SEC_POINTS];
    MDB_cursor_type& idx = rgn.cursor[MDB_SEC_INDEXED];
    if (pts.length == 0 && idx.length == 0) return MDB_NOT_FOUND;
    const std::uint32_t index = point->index & 0x0FFF;
    const std::uint32_t indexed = idx.length / 8;
    if (index == 0) return MDB_NOT_FOUND;
    std::uint8_t r[9] = {};
    bool isIndexed = false;
    if (index <= indexed) {
        const std::uint32_t at = idx.start + 8 * (index - 1);
        if ((status = ReadRgn(map, at, r, 8)) != MDB_OK) return status;
        idx.position = at + 8;
        idx.index = static_cast<std::uint16_t>(index + 1);
        isIndexed = true;
        // A pass over the subdivision starts at index 1, so the standard points are rewound for it
        // as well.
        if (index == 1) {
            pts.position = pts.start;
            pts.index = 1;
        }
    } else {
        // With an indexed section of 24 bytes there are three indexed points, so index 5 is the
        // second standard point.
        const std::uint32_t wanted = index - indexed;
        // The walk goes forward, so a point before the cursor means starting again from the
        // section's first record.
        if (pts.index > wanted || pts.position < pts.start) {
            pts.position = pts.start;
            pts.index = 1;
        }
        const std::uint32_t end = pts.start + pts.length;
        for (;;) {
            // Ending exactly at a record boundary means there is no such point; a remainder
            // shorter than a record means damaged data.
            if (pts.position + 8 > end) return pts.position >= end ? MDB_NOT_FOUND : MDB_BAD_DATA;
            if ((status = ReadRgn(map, pts.position, r, 8)) != MDB_OK) return status;
            const std::uint32_t size = (r[3] & 0x80) ? 9 : 8;
            if (pts.position + size > end) return MDB_BAD_DATA;
            // The ninth byte is fetched for the wanted point alone; for those passed over its size
            // is all that matters.
            if (size == 9 && pts.index == wanted && (status = ReadRgn(map, pts.position + 8, r + 8, 1)) != MDB_OK)
                return status;
            pts.position += size;
            // The index moves on even for the wanted point and so stays in step with the position.
            // Reading points in rising order then costs one record each.
            if (pts.index++ == wanted) break;
        }
    }
    point->type = r[0];
    const std::uint32_t ref = MDB_le24(r + 1);
    // Bits 22 and 23 have a meaning in standard points alone. An indexed point has subtype 0 and
    // its reference is taken as a label.
    point->subtype = (!isIndexed && (ref & 0x800000)) ? static_cast<std::uint8_t>(r[8] & 0x3F) : 0;
    if (!isIndexed && (ref & 0x400000)) point->info = static_cast<std::int32_t>(ref & 0x3FFFFF);
    else point->label = static_cast<std::int32_t>(ref & 0x3FFFFF);
    point->longitude = Offset(s.centre.lon, static_cast<std::int16_t>(MDB_le16(r + 4)), s.bits);
    point->latitude = Offset(s.centre.lat, static_cast<std::int16_t>(MDB_le16(r + 6)), s.bits);
    // The full index is passed, not the one within the section: the corrections of both point
    // sections form one sequence, indexed points first.
    if (s.ext_bits > 0 && (status = PointExtraPrecision(map, point, index)) != MDB_OK) return status;
    // Tested after the cursor has moved, so a rejected point does not stop the caller from asking
    // for the next index.
    if (!MDB_criteria_check(map->query.criteria, point->type, point->subtype)) return MDB_NOT_FOUND;
    return MDB_OK;
}

// Improves an already decoded shape with the extra precision data at extra_at, an offset in the
// extra area where a length comes before the data.
int MDB_refine_shape(MDB_map_type* map, MDB_shape_type* shape, std::uint32_t extra_at, unsigned bits, unsigned ext_bits,
                     std::uint32_t detail)
{
    std::uint32_t pos = map->rgn.extra_area + extra_at, length = 0;
    if (int st = MDB_fieldnum_at(map->rgn.file, &pos, &length, "RGN extra precision: length")) return st;
    MDB_coord_reader_type rd;
    rd.map = map;
    rd.bytes_left = length;
    rd.position = pos;
    // Stays -1 for forms that are not handled, and the shape then keeps its normal precision with
    // MDB_OK. 0 is the result that becomes MDB_NO_ROOM.
    int refined = -1;
    switch (map->rgn.refine_form & 3) {
    case 0:
        // This form is a coordinate stream of its own at the higher resolution, limited by detail;
        // the next one holds corrections of ext_bits for the points already there.
        rd.bits = static_cast<std::uint8_t>(bits + ext_bits);
        rd.refine_limit = detail & 0x7FFF;
        refined = MDB_coord_stream_read(&rd, &shape->points, MDB_STREAM_REFINE);
        break;
    case 1:
        rd.bits = static_cast<std::uint8_t>(ext_bits);
        refined = MDB_coord_refine(&rd, &shape->points);
        break;
    default: break;
    }
    if (refined == 0) return MDB_NO_ROOM;
    // Refined points may lie outside the old box, so it is replaced by the reader's.
    if (refined > 0) MDB_shape_set_box(shape, rd.box);
    return MDB_OK;
}

// Shared by lines and areas. Walks the cursor to the wanted record, then decodes as much as the
// low 15 bits of detail ask for: 0 type and label, 1 the first point as well, more the whole
// stream. Label and type keep their flag bits, which the callers interpret and remove.
int MDB_decode_std_shape(MDB_map_type* map, MDB_cursor_type* cursor, MDB_shape_type* shape, std::uint32_t detail,
                         MDB_cursor_type* xp_cursor)
{
    shape->subtype = 0;
    int status = LoadFor(map, shape->subdivision, false);
    if (status != MDB_OK) return status;
    const MDB_subdiv_type& s = map->tre.subdiv;
    // The cursor's address tells lines from areas, so callers must pass the map's own cursor and
    // not a copy.
    const bool lines = cursor == &map->rgn.cursor[MDB_SEC_LINES];
    if (cursor->length == 0) return MDB_NOT_FOUND;
    const std::uint32_t wanted = shape->index & 0x0FFF;
    if (wanted == 0) return MDB_NOT_FOUND;
    const unsigned e = s.ext_bits;
    // Both cursors go back together. Extra precision entries vary in length and are found just by
    // walking, so entry and object must keep the same number.
    if (wanted < cursor->index) {
        cursor->index = 1;
        cursor->position = cursor->start;
        xp_cursor->index = 1;
        xp_cursor->position = xp_cursor->start;
    }
    const std::uint32_t end = cursor->start + cursor->length;
    std::uint8_t h[10];
    std::uint32_t headerSize = 0, streamLength = 0, streamAt = 0, extraAt = 0;
    while (cursor->index <= wanted) {
        // The shortest record is a 9-byte header and the base byte, so ten bytes can be read
        // before the header size is known.
        if (cursor->position + 10 > end) return cursor->position >= end ? MDB_NOT_FOUND : MDB_BAD_DATA;
        if ((status = ReadRgn(map, cursor->position, h, 10)) != MDB_OK) return status;
        headerSize = (h[0] & 0x80) ? 10 : 9;
        streamLength = (h[0] & 0x80) ? MDB_le16(h + 8) : h[8];
        // The stored stream length does not count the base byte, hence the + 1 here and in the
        // step below.
        if (cursor->position + headerSize + streamLength + 1 > end) return MDB_BAD_DATA;
        streamAt = cursor->position + headerSize;
        cursor->position += headerSize + streamLength + 1;
        ++cursor->index;
        if (e > 0) {
            extraAt = xp_cursor->position;
            std::uint32_t pos = map->rgn.extra_area + xp_cursor->position, length = 0;
            const std::uint32_t before = pos;
            if ((status = MDB_fieldnum_at(map->rgn.file, &pos, &length, "RGN extra precision: length")) != MDB_OK) return status;
            // Moves over the length number itself, pos - before bytes, and the data it announces.
            // This is done for passed shapes too; extraAt ends up at the wanted shape's entry.
            xp_cursor->position += (pos - before) + length;
            ++xp_cursor->index;
        }
    }
    shape->points.clear();
    shape->type = h[0] & 0x7F;
    shape->label = static_cast<std::int32_t>(MDB_le24(h + 1));
    // Bit 6 is a line's direction, not part of its type, so the criteria must not see it.
    const std::uint16_t type = lines ? (h[0] & 0x3F) : (h[0] & 0x7F);
    MDB_position_type first{0, 0};
    if ((detail & 0x7FFF) > 0) {
        first.lon = Offset(s.centre.lon, static_cast<std::int16_t>(MDB_le16(h + 4)), s.bits);
        first.lat = Offset(s.centre.lat, static_cast<std::int16_t>(MDB_le16(h + 6)), s.bits);
    }
    if (!MDB_criteria_check(map->query.criteria, type, 0)) return MDB_NOT_FOUND;
    const std::uint32_t level = detail & 0x7FFF;
    // The points are empty at this level and the shape's box is left as the caller had it.
    if (level == 0) return MDB_OK;
    if (level == 1) {
        shape->points.push_back(first);
        shape->north = shape->south = first.lat;
        shape->east = shape->west = first.lon;
    } else {
        MDB_coord_reader_type rd;
        rd.map = map;
        rd.bits = s.bits;
        const bool flagBits = lines && (shape->label & 0xC00000) == 0xC00000;
        // Bit 0 is set for a line whose label has bits 22 and 23 both set; bit 1 is added if the
        // caller also asked for the flag bits.
        rd.flags = static_cast<std::uint8_t>((flagBits ? 1 : 0) | (flagBits && (detail & MDB_DETAIL_FLAG_BITS) ? 2 : 0));
        rd.bytes_left = streamLength + 1;
        rd.start = first;
        rd.position = map->rgn.data_offset + s.rgn_offset + streamAt;
        if (MDB_coord_stream_read(&rd, &shape->points, MDB_STREAM_POINTS) == 0) return MDB_NO_ROOM;
        MDB_shape_set_box(shape, rd.box);
    }
    // A shape cut down to its first point is refined as well.
    if (e > 0) return MDB_refine_shape(map, shape, extraAt, s.bits, e, detail);
    return MDB_OK;
}

int MDB_line_decode(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_obj_info_type* info)
{
    MDB_obj_info_clear(info);
    line->direction = 0;
    line->net_road = -1;
    MDB_shape_type& shape = line->shape;
    if (shape.index & MDB_ID_EXTENDED) return MDB_decode_ext_shape(map, &shape, detail, info, false);
    // Lines built from road references come with the routing graph's road records.
    if (shape.index & MDB_ID_ROAD_REF) return MDB_NOT_FOUND;
    const int status = MDB_decode_std_shape(map, &map->rgn.cursor[MDB_SEC_LINES], &shape, detail,
                                            &map->rgn.xp_cursor[4]);
    // MDB_NO_ROOM passes through: the header has been read by then, so type, direction and label
    // are still worked out before the status is returned.
    if (status != MDB_OK && status != MDB_NO_ROOM) return status;
    // Must come before the mask below, which removes the direction bit.
    line->direction = (shape.type >> 6) & 1;
    shape.type &= 0x3F;
    // Bit 23 turns the reference into a road in NET, so a line has either net_road or a label and
    // the other one is -1.
    if (shape.label & 0x800000) {
        line->net_road = shape.label & 0x3FFFFF;
        shape.label = -1;
    } else {
        shape.label &= 0x3FFFFF;
    }
    return status;
}

int MDB_area_decode(MDB_map_type* map, MDB_area_type* area, MDB_obj_info_type* info, std::uint32_t detail)
{
    MDB_obj_info_clear(info);
    if (area->index & MDB_ID_EXTENDED) return MDB_decode_ext_shape(map, area, detail, info, true);
    const int status = MDB_decode_std_shape(map, &map->rgn.cursor[MDB_SEC_AREAS], area, detail, &map->rgn.xp_cursor[3]);
    if (status == MDB_OK) area->label &= 0x3FFFFF;
    return status;
}

// Takes bits a to b, both included, counted from the lowest bit of the first byte. For bytes A5
// 0F, bits 4 to 9 are (0x0FA5 >> 4) & 0x3F, which is 58.
int MDB_get_bits(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t a, std::uint32_t b, std::uint32_t* value)
{
    if (!bytes || !value || b < a || b - a >= 32) return MDB_BAD_DATA;
    if (b / 8 >= length) return MDB_NOT_FOUND;
    // 64 bits wide because 32 bits that start inside a byte touch five bytes.
    std::uint64_t v = 0;
    for (std::uint32_t i = a / 8; i <= b / 8; ++i) v |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i - a / 8));
    v >>= a % 8;
    const std::uint32_t n = b - a + 1;
    *value = static_cast<std::uint32_t>(n == 32 ? v : v & ((std::uint64_t{1} << n) - 1));
    return MDB_OK;
}

// The number of bits needed for value, at least 1: 0 and 1 give 1, 5 gives 3. The limit of 32 also
// keeps the shift count below the width of the type.
int MDB_bit_length(std::uint32_t value)
{
    int n = 1;
    while (n < 32 && (value >> n) != 0) ++n;
    return n;
}
