// Coordinate streams. After a base byte (low 4 bits: longitude width index, high 4 bits:
// latitude width index) the stream holds, least significant bit first: per axis a sign scheme
// (1 and a sign bit: every delta has that sign, deltas are magnitudes of the table width;
// 0: deltas are signed, one bit wider, the most negative value an escape that adds 2^w - 1
// to the next value's magnitude), an optional extra-bits header, then a longitude and a
// latitude delta per point with its extra bits.
#include "mapengine/objects/MDB_Coords.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <mutex>

namespace {

// Bit widths of coordinate streams, indexed by a 4-bit value.
constexpr std::uint8_t kCoordsWidths[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23};

// MDB_coord_stream_read holds this lock for its whole run, because Peek opens the one coordinate
// stream kept in the map, and two reads at once on the same map would move each other's bit
// position.
std::mutex& StreamLock()
{
    static std::mutex lock;
    return lock;
}

// Scales a difference counted in units of a bits-wide coordinate up to the 32-bit scale. With 24
// bits the shift is 8, so -3 becomes -768, held as 0xFFFFFD00. Going through unsigned 64 bits
// keeps the shift of a negative value well defined, and adding the result to an unsigned
// coordinate wraps modulo 2^32.
std::uint32_t Shifted(std::int64_t delta, unsigned bits)
{
    const unsigned shift = bits >= 32 ? 0 : 32 - bits;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(delta) << shift);
}

// The stream over its bytes, cut where the file ends.
bool Peek(MDB_coord_reader_type* rd)
{
    rd->stream = &rd->map->rgn.coord_stream;
    return MDB_bits_open_range(rd->stream, rd->map->rgn.file, rd->position, rd->bytes_left, MDB_bit_order::lsb_first,
                               "RGN coordinate stream") == MDB_OK;
}

// A failed read is also how the point loops learn that the stream has run out, so callers treat
// false as an end and not as an error.
inline bool Bits(MDB_coord_reader_type* rd, unsigned n, std::uint32_t* v)
{
    return MDB_bits_get(rd->stream, v, n) == MDB_OK;
}

bool Signed(MDB_coord_reader_type* rd, unsigned n, std::int32_t* v)
{
    std::uint32_t u;
    if (!Bits(rd, n, &u)) return false;
    *v = MDB_sign_extend(u, n);
    return true;
}

// One difference of an axis.
bool Delta(MDB_coord_reader_type* rd, const MDB_coord_width_type& w, std::int64_t* d)
{
    // With a fixed sign the value is a bare magnitude of w.bits bits and there is no escape; 5
    // under a negative scheme gives -5.
    if (w.fixed) {
        std::uint32_t m;
        if (!Bits(rd, w.bits, &m)) return false;
        *d = w.negative ? -static_cast<std::int64_t>(m) : m;
        return true;
    }
    // For a 3-bit width the values are read as 4 signed bits and -8 is the escape, worth 7 each
    // time. The sequence -8, -8, 2 gives 14 + 2 = 16, and -8, -3 gives -3 - 7 = -10: the sign
    // comes from the last value alone.
    const std::int32_t escape = -(1 << w.bits);
    std::int64_t extra = 0;
    std::int32_t v;
    for (;;) {
        if (!Signed(rd, w.bits + 1u, &v)) return false;
        if (v != escape) break;
        extra += (std::int64_t{1} << w.bits) - 1;
    }
    *d = v >= 0 ? v + extra : v - extra;
    return true;
}

// Takes one bit, or two when the sign is fixed, so the longitude scheme has to be read before the
// latitude scheme for both to line up.
bool SignScheme(MDB_coord_reader_type* rd, MDB_coord_width_type* w)
{
    std::uint32_t b;
    if (!Bits(rd, 1, &b)) return false;
    w->fixed = b != 0;
    w->negative = false;
    if (w->fixed) {
        if (!Bits(rd, 1, &b)) return false;
        w->negative = b != 0;
    }
    return true;
}

void Widen(MDB_coord_reader_type* rd)
{
    const std::int32_t lat = rd->pos.lat;
    // East and west are kept as offsets from the start longitude, so a line that crosses the wrap
    // of the 32-bit range still widens the right side. From 0x7FFFFF00, a step of 0x200 lands on a
    // negative longitude, yet the offset is +0x200 and only east grows.
    const auto rel = static_cast<std::int32_t>(static_cast<std::uint32_t>(rd->pos.lon) - static_cast<std::uint32_t>(rd->start.lon));
    if (lat > rd->box.north) rd->box.north = lat;
    if (lat < rd->box.south) rd->box.south = lat;
    if (rel > rd->box.east) rd->box.east = rel;
    if (rel < rd->box.west) rd->box.west = rel;
}

// Returns the number of points including the start, so at least 1. With a null list it still
// counts them and builds the box.
int PolylinePoints(MDB_coord_reader_type* rd, std::vector<MDB_position_type>* points)
{
    int pushed = 0;
    const bool presence = (rd->stream_flags & 4) != 0;
    const bool keep = (rd->flags & 2) != 0;
    // The new position is built in next and stored only once its differences and extra bits are
    // complete, so a point cut off by the stream's end is dropped whole.
    for (;;) {
        if (points) points->push_back(rd->pos);
        ++pushed;
        std::int64_t dlon, dlat;
        if (!Delta(rd, rd->lon_w, &dlon) || !Delta(rd, rd->lat_w, &dlat)) break;
        MDB_position_type next = rd->pos;
        next.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(next.lon) + Shifted(dlon, rd->bits));
        next.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(next.lat) + Shifted(dlat, rd->bits));
        // The low byte of the latitude is cleared first because next is a copy of the last point
        // and would otherwise carry that point's extra value along. The bits are read even when
        // they are not kept, since the next difference starts after them.
        if (rd->extra > 0) {
            std::uint32_t here = 1, x = 0;
            if (presence && !Bits(rd, 1, &here)) break;
            if (here && !Bits(rd, rd->extra, &x)) break;
            next.lat = static_cast<std::int32_t>((static_cast<std::uint32_t>(next.lat) & ~0xFFu) | (keep ? x : 0));
        }
        rd->pos = next;
        Widen(rd);
    }
    // Turns the offsets gathered by Widen into absolute longitudes; this must happen once, after
    // the last point.
    rd->box.east = static_cast<std::int32_t>(static_cast<std::uint32_t>(rd->start.lon) + static_cast<std::uint32_t>(rd->box.east));
    rd->box.west = static_cast<std::int32_t>(static_cast<std::uint32_t>(rd->start.lon) + static_cast<std::uint32_t>(rd->box.west));
    return pushed;
}

// Each pair of differences corrects its own point and is not summed along the line. Points past
// the last complete pair keep their coarse position and still count in the box.
int PolylineRefine(MDB_coord_reader_type* rd, std::vector<MDB_position_type>* points)
{
    // The corrections end with the stream or at the caller's detail count, whichever comes
    // first; a shape refined up to that count is as good as one whose stream ran out there.
    int refined = 0;
    const std::size_t limit = std::min<std::size_t>(points->size(), rd->refine_limit);
    for (std::size_t i = 0; i < limit; ++i) {
        MDB_position_type& p = (*points)[i];
        std::int64_t dlon, dlat;
        if (!Delta(rd, rd->lon_w, &dlon) || !Delta(rd, rd->lat_w, &dlat)) break;
        p.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) + Shifted(dlon, rd->bits));
        p.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lat) + Shifted(dlat, rd->bits));
        ++refined;
    }
    MDB_points_box(*points, &rd->box);
    return refined;
}

} // namespace

// An empty list leaves the box as it was.
void MDB_points_box(const std::vector<MDB_position_type>& points, MDB_box_type* box)
{
    if (points.empty()) return;
    *box = {points[0].lat, points[0].lon, points[0].lat, points[0].lon};
    for (const MDB_position_type& p : points) MDB_box_extend(box, p.lat, p.lon);
}

// Needs map, bits, start, flags, position and bytes_left set beforehand, and refine_limit too for
// refining. Returns the number of points read or refined; in the points form 0 means the head of
// the stream could not be read.
int MDB_coord_stream_read(MDB_coord_reader_type* rd, std::vector<MDB_position_type>* points, int form)
{
    std::lock_guard<std::mutex> guard(StreamLock());
    if (rd->bits == 0 || rd->bits > 32 || !rd->map) return 0;
    rd->pos = rd->start;
    // Longitudes start at 0 because they are offsets from the start until PolylinePoints finishes.
    if (form == MDB_STREAM_POINTS) rd->box = {rd->start.lat, 0, rd->start.lat, 0};
    if (!Peek(rd)) return 0;
    rd->stream_flags = (rd->flags & 2) ? 8 : 0;
    std::uint32_t base;
    if (!Bits(rd, 8, &base)) return 0;
    // A base byte of 0x52 selects entry 2 for longitude, 4 bits, and entry 5 for latitude, 7 bits.
    rd->lon_w.bits = kCoordsWidths[base & 0xF];
    rd->lat_w.bits = kCoordsWidths[base >> 4];
    if (!SignScheme(rd, &rd->lon_w) || !SignScheme(rd, &rd->lat_w)) return 0;
    rd->extra = 0;
    if (rd->flags & 4) {
        std::uint32_t b, v;
        if (!Bits(rd, 1, &b)) return 0;
        if (b) {
            if (!Bits(rd, 4, &v)) return 0;
            // The lowest of the four bits announces a presence bit per point, the upper three hold
            // the width less one. A value of 5 means 3 extra bits with presence bits; the largest
            // width is 8, which just fills the latitude's low byte.
            rd->extra = static_cast<std::uint8_t>((v >> 1) + 1);
            if (v & 1) rd->stream_flags |= 4;
        }
    } else if (rd->flags & 1) {
        rd->extra = 1;
    }
    // The start point's extra bits come before the first difference and must be consumed even when
    // they are not wanted, or everything after them would be read out of place.
    if (rd->extra > 0) {
        std::uint32_t here = 1, x = 0;
        if ((rd->stream_flags & 4) && !Bits(rd, 1, &here)) return 0;
        if (here && !Bits(rd, rd->extra, &x)) return 0;
        if (rd->stream_flags & 8) rd->pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(rd->pos.lat) + x);
    }
    if (form == MDB_STREAM_REFINE) return points ? PolylineRefine(rd, points) : 0;
    return PolylinePoints(rd, points);
}

// Reads a plainer stream than MDB_coord_stream_read: no base byte or sign schemes, just signed
// pairs of bits + 1 bits whose most negative value ends the stream. With 4 bits the range is -15
// to 15, -16 ends it, and -3 moves a coordinate by -48. Widths above 8 are refused because the
// shift of 8 - w would turn negative.
int MDB_coord_refine(MDB_coord_reader_type* rd, std::vector<MDB_position_type>* points)
{
    if (!rd->map || rd->bits == 0 || rd->bits > 8) return 0;
    if (!Peek(rd)) return 0;
    const unsigned w = rd->bits;
    const std::int32_t end = -(1 << w);
    std::size_t both = 0;
    for (MDB_position_type& p : *points) {
        std::int32_t v;
        if (!Signed(rd, w + 1, &v) || v == end) break;
        p.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lon) + (static_cast<std::uint32_t>(v) << (8 - w)));
        if (!Signed(rd, w + 1, &v) || v == end) break;
        p.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(p.lat) + (static_cast<std::uint32_t>(v) << (8 - w)));
        ++both;
    }
    // Points without a full correction are removed, including one whose longitude was already
    // changed when the end came at its latitude. PolylineRefine, in contrast, keeps such points.
    points->resize(both);
    MDB_points_box(*points, &rd->box);
    return static_cast<int>(both);
}

namespace {

// Most-significant-first bits of a stream in RGN.
struct MsbBits_t {
    MDB_bits_type rd;

    std::uint64_t Left() const { return MDB_bits_left(&rd); }

    bool Take(unsigned n, std::uint32_t* v)
    {
        if (n > Left() || n > 32) return false;
        return MDB_bits_get_msb(&rd, v, n) == MDB_OK;
    }

    // Peeks a window, decodes one code from it and then consumes only that code's length. False
    // with status untouched means the stream ended, even in the middle of a code; false with
    // status set means the code was bad.
    bool Symbol(const MDB_huff_table_type* table, std::uint32_t* symbol, int* status)
    {
        std::uint32_t len = 0, window = 0, skipped = 0;
        if (Left() == 0) return false;
        if (MDB_bits_peek_msb(&rd, &window) != MDB_OK || MDB_huff_decode_symbol(table, window, symbol, &len) != MDB_OK) {
            *status = MDB_BAD_DATA;
            return false;
        }
        if (len > Left()) return false;
        return MDB_bits_get_msb(&rd, &skipped, len) == MDB_OK;
    }
};

} // namespace

// The geometry table must already be loaded. A stream that simply runs out is a success; on a bad
// code among the differences, the points decoded so far stay in the list.
int MDB_coord_table_stream(MDB_map_type* map, const MDB_table_stream_type* stream, MDB_position_type first,
                           std::vector<MDB_position_type>* points, MDB_box_type* box)
{
    const MDB_huff_table_type* table = stream->table;
    if (!table || !table->loaded) return MDB_BAD_DATA;
    const unsigned used = std::uint32_t{stream->level_bits} + stream->extra_bits;
    if (used == 0 || used > 32) return MDB_BAD_DATA;
    // Number of free bits below one coordinate unit: 20 level bits and 2 extra bits leave s = 10.
    const unsigned s = 32 - used;
    // The whole stream lies in the RGN file.
    const MDB_file_ptr& file = map->rgn.file;
    if (!MDB_file_is_open(file) || std::uint64_t{stream->position} + stream->length > file->size)
        return MDB_fail("RGN coordinate stream: past the file's end", stream->position);
    int status = MDB_OK;
    MsbBits_t in;
    if (stream->length == 0) return MDB_fail("RGN coordinate stream: empty", stream->position);
    if (int st = MDB_bits_open_range(&in.rd, file, stream->position, stream->length, MDB_bit_order::msb_first,
                                     "RGN coordinate stream"))
        return st;
    std::uint32_t b = 0;
    bool lonFixed, lonNeg = false, latFixed, latNeg = false;
    // Four bits cover the longest pair of sign schemes.
    if (in.Left() < 4) return MDB_BAD_DATA;
    in.Take(1, &b);
    lonFixed = b;
    if (lonFixed && in.Take(1, &b)) lonNeg = b;
    if (!in.Take(1, &b)) return MDB_BAD_DATA;
    latFixed = b;
    if (latFixed) {
        if (!in.Take(1, &b)) return MDB_BAD_DATA;
        latNeg = b;
    }
    bool hasExtra = false, presence = false, extraSymbols = false;
    unsigned extraCount = 0;
    if (in.Take(1, &b) && b) {
        hasExtra = true;
        if (!in.Take(1, &b)) return MDB_BAD_DATA;
        presence = b;
        if (!in.Take(1, &b)) return MDB_BAD_DATA;
        if (b) {
            if (!in.Take(1, &b)) return MDB_BAD_DATA;
            if (b) extraSymbols = true;
            else if (in.Take(3, &b)) extraCount = b + 1;
            else return MDB_BAD_DATA;
        } else {
            // The map's default width sits in bits 5 to 7, less one: 2 there means 3 bits. Only in
            // this default does 8 mean symbols; a width of 8 given by the stream itself stays
            // plain bits.
            extraCount = ((map->rgn.flags >> 5) & 7) + 1;
            if (extraCount == 8) extraSymbols = true;
        }
    }
    const bool keepFlags = (stream->detail & 0x8000) != 0;
    // One extra value: symbol or bits; false at the end of the stream.
    auto extraValue = [&](std::uint32_t* v, bool* present) {
        *v = 0;
        *present = true;
        // A point whose presence bit is 0 returns true with present false, so decoding goes on
        // instead of stopping.
        if (presence) {
            std::uint32_t p;
            if (!in.Take(1, &p)) return false;
            *present = p != 0;
            if (!*present) return true;
        }
        return extraSymbols ? in.Symbol(table, v, &status) : in.Take(extraCount, v);
    };
    // An extra value must stay below one coordinate unit, or the OR into the latitude would change
    // the position itself. With s = 8 the largest is 255.
    auto fits = [&](std::uint32_t v) { return s >= 32 || (v >> s) == 0; };

    MDB_position_type pos = first;
    // The first position comes in at level precision, and these two symbols fill the extra bits
    // beneath it. With s = 10 a symbol of 3 sets 0xC00. Both must decode before either is applied.
    if (stream->extra_bits > 0) {
        std::uint32_t u = 0, v = 0;
        if (in.Symbol(table, &u, &status) && in.Symbol(table, &v, &status)) {
            pos.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos.lon) | (s >= 32 ? 0 : u << s));
            pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos.lat) | (s >= 32 ? 0 : v << s));
        }
        if (status != MDB_OK) return status;
    }
    if (hasExtra) {
        std::uint32_t v;
        bool present;
        if (extraValue(&v, &present) && present && keepFlags) {
            if (!fits(v)) return MDB_BAD_DATA;
            pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos.lat) | (v & 0xFF));
        }
        if (status != MDB_OK) return status;
    }
    points->clear();
    points->push_back(pos);
    *box = {pos.lat, pos.lon, pos.lat, pos.lon};
    // A pair of zero differences ends the stream, but only once there are more points than this: a
    // line may open with one zero pair, an area with two.
    const std::size_t repeats = stream->area ? 2 : 1;
    auto signedDelta = [&](bool fixed, bool negative, std::uint32_t magnitude, std::int64_t* d) {
        bool neg = negative;
        // A zero magnitude has no sign bit in the stream; taking one would shift every later read.
        if (magnitude != 0 && !fixed) {
            std::uint32_t sign;
            if (!in.Take(1, &sign)) return false;
            neg = sign != 0;
        }
        *d = neg ? -static_cast<std::int64_t>(magnitude) : magnitude;
        return true;
    };
    // The low 15 bits of detail must be at least 2 for more than the first point to be decoded.
    while ((stream->detail & 0x7FFF) >= 2 && in.Left() > 0) {
        std::uint32_t u, v;
        std::int64_t dlon, dlat;
        if (!in.Symbol(table, &u, &status) || !signedDelta(lonFixed, lonNeg, u, &dlon)) break;
        if (!in.Symbol(table, &v, &status) || !signedDelta(latFixed, latNeg, v, &dlat)) break;
        if (u == 0 && v == 0 && points->size() > repeats) break;
        pos.lon = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos.lon) + Shifted(dlon, used));
        pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos.lat) + Shifted(dlat, used));
        if (hasExtra) {
            std::uint32_t x;
            bool present;
            // If the stream ends before this value, the point is still delivered, without it.
            if (extraValue(&x, &present) && present && keepFlags) {
                if (!fits(x)) return MDB_BAD_DATA;
                pos.lat = static_cast<std::int32_t>(static_cast<std::uint32_t>(pos.lat) | x);
            }
        }
        points->push_back(pos);
        MDB_box_extend(box, pos.lat, pos.lon);
    }
    return status;
}
