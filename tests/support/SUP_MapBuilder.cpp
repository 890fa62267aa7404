/*
 * Turns a map description into the bytes of its subfiles, as separate files or inside one
 * container. BuildMap passes a MapBuild_t through the steps in a fixed order: subdivisions are
 * numbered, Huffman tables chosen, and the data of each subdivision encoded, while offsets are
 * recorded under the subdivision numbers. Assemble then lays out the TRE and RGN subfiles from
 * those buffers. The offsets relate the two subfiles, so the order in which bytes are appended in
 * one function must match the sums made in another.
 */
#include "support/SUP_MapBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <tuple>

namespace support {

namespace {

// Delta widths in bits, chosen by a 4-bit index. They grow by one up to index 9 and by two after
// that.
constexpr std::uint8_t kWidths[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 21, 23};

// A variable-length number: 7, 14, 21 or 29 value bits after the size bits.
void PutVarNum(Bytes_t& b, std::uint32_t v)
{
    // The lowest set bit of the first byte tells the length: bit 0 for one byte, bit 1 for two,
    // bit 2 for three, and none of these for four. 0x1234 takes two bytes: 0x1234 << 2 | 2 is
    // 0x48D2, stored as D2 48.
    if (v < 0x80) {
        b.push_back(static_cast<std::uint8_t>(v << 1 | 1));
    } else if (v < 0x4000) {
        b.push_back(static_cast<std::uint8_t>(v << 2 | 2));
        b.push_back(static_cast<std::uint8_t>(v >> 6));
    } else if (v < 0x200000) {
        b.push_back(static_cast<std::uint8_t>(v << 3 | 4));
        b.push_back(static_cast<std::uint8_t>(v >> 5));
        b.push_back(static_cast<std::uint8_t>(v >> 13));
    } else {
        // Holds 29 bits; higher bits of v are lost.
        b.push_back(static_cast<std::uint8_t>(v << 3));
        b.push_back(static_cast<std::uint8_t>(v >> 5));
        b.push_back(static_cast<std::uint8_t>(v >> 13));
        b.push_back(static_cast<std::uint8_t>(v >> 21));
    }
}

// The field record of a grouped address point: a field code with the body's length, the
// position and number flags and the number (completed by a byte when the group's number
// width asks for more bits than the code holds), then the body.
Bytes_t AddrField(const MapAddrMember_t& m, std::uint32_t groupValue)
{
    // Text wins over a raw body, and without either the body is the 22-bit label in 3 bytes. Only
    // text sets the position flag.
    Bytes_t body;
    if (!m.text.empty()) body = m.text;
    else if (!m.body.empty()) body = m.body;
    else PutLe(body, 0, m.label & 0x3FFFFF, 3);
    const std::uint32_t length = static_cast<std::uint32_t>(body.size());
    const std::uint32_t pos = m.text.empty() ? 0 : 1;
    // Bits 17 and 18 of the group value, which come from the extension, give a number width of 4,
    // 6, 8 or 10 bits. Extension 3 gives (3 << 17 >> 16 & 6) + 4 = 10.
    const std::uint32_t width = ((groupValue >> 16) & 6) + 4;
    Bytes_t out;
    if (m.number < 0) {
        // The one-byte code has 5 bits for the length, and its clear bit 0 sets it apart from the
        // longer codes.
        if (length > 31) throw std::invalid_argument("field body too long for a 1-byte code");
        out.push_back(static_cast<std::uint8_t>(length << 3 | pos << 1));
    } else if (width <= 4) {
        // Bit 1 of value marks a number, and its low 4 bits follow. Number 5 without text gives 2
        // | 5 << 2 = 22, and the code byte 22 << 2 | 1 = 0x59.
        const std::uint32_t value = pos | 2 | (static_cast<std::uint32_t>(m.number) & 0xF) << 2;
        out.push_back(static_cast<std::uint8_t>(value << 2 | 1));
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        // The value has 10 bits: 6 go into the first byte and 4 share a 16-bit word with the
        // length. Number 300 at width 10 and a 3-byte body give CB 32 00, then 01 for the number's
        // upper bits.
        const std::uint32_t value = pos | 2 | (static_cast<std::uint32_t>(m.number) & 0xFF) << 2;
        out.push_back(static_cast<std::uint8_t>((value & 0x3F) << 2 | 3));
        PutLe(out, out.size(), (value >> 6) | length << 4, 2);
        if (width > 8) out.push_back(static_cast<std::uint8_t>(m.number >> 8));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The data of a group block, from its header byte on.
Bytes_t GroupBlock(const MapExtPoint_t& p, const std::vector<std::pair<std::uint32_t, unsigned>>& codes)
{
    // Everything after the length field is collected in rest first, because the block states its
    // length ahead of it.
    const std::size_t n = p.members.size();
    Bytes_t rest;
    PutLe(rest, 0, p.base, p.base > 0xFF ? 2 : 1);
    // The point's flag byte counts up to 31 members as n - 1. From 32 on it holds 31 and this byte
    // carries the count, so 32 members are stored as 31 in both places.
    if (n >= 32) rest.push_back(static_cast<std::uint8_t>(n - 1));
    if (p.extension >= 0) rest.push_back(static_cast<std::uint8_t>(p.extension));
    // The low 17 bits are base + 1 and the extension starts at bit 17, where AddrField looks for
    // the number width.
    std::uint32_t value = (p.base + 1u) & 0x1FFFF;
    if (p.extension >= 0) value |= static_cast<std::uint32_t>(p.extension) << 17;
    for (const MapAddrMember_t& m : p.members) {
        const Bytes_t f = AddrField(m, value);
        rest.insert(rest.end(), f.begin(), f.end());
    }
    for (const MapAddrMember_t& m : p.members) rest.push_back(static_cast<std::uint8_t>((m.kind & 7) << 5 | (m.subtype & 0x1F)));
    // Differences exist only from the second member on, so a block of one has no bit stream.
    if (n > 1) {
        MsbBitWriter_t w;
        int signs[2] = {p.lonSign, p.latSign};
        for (int axis = 0; axis < 2; ++axis) {
            // 2 asks for the sign to be derived: both directions give 0 (a sign per value), only
            // negative ones -1, and otherwise 1, also when the differences are zero.
            if (signs[axis] == 2) {
                bool pos = false, neg = false;
                for (std::size_t i = 1; i < n; ++i) {
                    const std::int32_t d = axis ? p.members[i].dlat : p.members[i].dlon;
                    pos = pos || d > 0;
                    neg = neg || d < 0;
                }
                signs[axis] = pos && neg ? 0 : neg ? -1 : 1;
            }
            // One bit says whether the axis has a common sign, and a second one, present only
            // then, whether it is negative.
            w.Put(signs[axis] ? 1 : 0, 1);
            if (signs[axis]) w.Put(signs[axis] < 0 ? 1 : 0, 1);
        }
        for (std::size_t i = 1; i < n; ++i)
            for (int axis = 0; axis < 2; ++axis) {
                const std::int32_t d = axis ? p.members[i].dlat : p.members[i].dlon;
                // The magnitude is the index of its code, so a table of 16 codes reaches
                // differences up to 15.
                const auto mag = static_cast<std::size_t>(std::llabs(d));
                if (mag >= codes.size()) throw std::invalid_argument("difference beyond the geometry codes");
                w.Put(codes[mag].first, codes[mag].second);
                // Zero gets no sign bit, even on an axis with mixed signs.
                if (signs[axis] == 0 && d != 0) w.Put(d < 0 ? 1 : 0, 1);
            }
        rest.insert(rest.end(), w.bytes.begin(), w.bytes.end());
    }
    // Bit 1 tells of a 2-byte base and bit 2 of an extension byte; base 300 without an extension
    // gives 0xE2.
    Bytes_t out = {static_cast<std::uint8_t>(0xE0 | (p.base > 0xFF ? 2 : 0) | (p.extension >= 0 ? 4 : 0))};
    PutVarNum(out, static_cast<std::uint32_t>(rest.size()));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// How one axis of a delta stream is stored. When fixed, a single sign in the stream header serves
// the whole axis and the values are plain magnitudes; otherwise each value has one more bit and
// carries its own sign. negative matters only when fixed.
struct Axis_t {
    bool fixed = false;
    bool negative = false;
    int width = 0;  // index into kWidths
};

// Chooses a sign scheme and the narrowest width for one axis's deltas.
Axis_t ChooseAxis(const std::vector<std::int32_t>& d, int forced, bool signedDeltas)
{
    // A common sign is used when the deltas do not point both ways, unless the shape asks for
    // signed ones. Deltas 3, 10 and 7 are of that kind; their largest is 10, which exceeds 3 and 7
    // but fits 15, so the index is 2 and the width 4 bits.
    Axis_t axis;
    bool anyPos = false, anyNeg = false;
    std::int64_t most = 0;
    for (std::int32_t v : d) {
        anyPos = anyPos || v > 0;
        anyNeg = anyNeg || v < 0;
        most = std::max<std::int64_t>(most, std::llabs(v));
    }
    axis.fixed = !signedDeltas && !(anyPos && anyNeg);
    axis.negative = anyNeg;
    // A forced value is an index into kWidths, not a number of bits, and is taken without checking
    // it against the deltas.
    if (forced >= 0) {
        axis.width = forced;
        return axis;
    }
    axis.width = 15;
    for (int i = 0; i < 16; ++i) {
        const std::int64_t limit = axis.fixed ? (std::int64_t{1} << kWidths[i]) - 1 : (std::int64_t{1} << kWidths[i]) - 1;
        if (most <= limit) {
            axis.width = i;
            break;
        }
    }
    return axis;
}

void PutDelta(LsbBitWriter_t& w, const Axis_t& axis, std::int32_t d)
{
    const unsigned width = kWidths[axis.width];
    if (axis.fixed) {
        w.Put(static_cast<std::uint32_t>(std::llabs(d)), width);
        return;
    }
    // Values wider than the field go out as escapes that each add 2^w - 1 to the magnitude.
    const std::int64_t m = (std::int64_t{1} << width) - 1;
    // The escape is the lowest value of the signed field, so it cannot be mistaken for a delta.
    // With width 2 and d = -7, m is 3, escapes is 6 / 3 = 2 and the rest is -1, so the 3-bit
    // fields are 4, 4 and 7. Taking 1 off mag leaves a rest of 1 to m, never 0, after an escape.
    const std::int64_t mag = std::llabs(d);
    const std::int64_t escapes = mag > m ? (mag - 1) / m : 0;
    for (std::int64_t i = 0; i < escapes; ++i) w.Put(1u << width, width + 1);
    const std::int64_t v = d >= 0 ? mag - escapes * m : -(mag - escapes * m);
    w.Put(static_cast<std::uint32_t>(v) & ((1u << (width + 1)) - 1), width + 1);
}

Bytes_t Encode(const MapShape_t& shape, const Axis_t& lon, const Axis_t& lat)
{
    // The order of the bits is the format: sign scheme of longitude, then latitude, then the start
    // point's flag if there are flags, then the deltas with their flags.
    LsbBitWriter_t w;
    w.Put(lon.fixed ? 1 : 0, 1);
    if (lon.fixed) w.Put(lon.negative ? 1 : 0, 1);
    w.Put(lat.fixed ? 1 : 0, 1);
    if (lat.fixed) w.Put(lat.negative ? 1 : 0, 1);
    // Flags missing from the description count as 0.
    auto flag = [&](std::size_t i) -> std::uint32_t {
        return i < shape.pointFlags.size() ? shape.pointFlags[i] & 1 : 0;
    };
    // The start point has a flag but no delta, so a shape with n deltas has n + 1 flags.
    if (shape.flagBits) w.Put(flag(0), 1);
    for (std::size_t i = 0; i < shape.deltas.size(); ++i) {
        PutDelta(w, lon, shape.deltas[i].first);
        PutDelta(w, lat, shape.deltas[i].second);
        if (shape.flagBits) w.Put(flag(i + 1), 1);
    }
    Bytes_t out;
    // Two width indexes share the first byte, longitude in the low half. The bit stream follows
    // from the next byte on.
    out.push_back(static_cast<std::uint8_t>(lon.width | (lat.width << 4)));
    out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    return out;
}

// Bits taken by one delta pair without escapes; the signed form costs one more bit per axis.
unsigned PointBits(const Axis_t& lon, const Axis_t& lat, bool flagBits)
{
    return kWidths[lon.width] + (lon.fixed ? 0 : 1) + kWidths[lat.width] + (lat.fixed ? 0 : 1) + (flagBits ? 1 : 0);
}

// A subdivision of the description with what the build learns about it. number, firstChild and
// lastChild come from NumberSubdivisions, rgnOffset and kinds from EncodeSubdivisions, and
// TreBytes writes them out. subdiv points into the description, which has to outlive it.
struct Flat_t {
    const MapSubdiv_t* subdiv;
    int depth;
    std::uint16_t number = 0;
    // Stays 0 without children; numbers start at 1, so 0 names no subdivision.
    std::uint16_t firstChild = 0;
    bool lastChild = false;
    std::uint32_t rgnOffset = 0;
    // One bit per section present, set in the order in which the sections are stored.
    std::uint8_t kinds = 0;
};

struct Overview_t {
    std::uint8_t type, subtype, maxLevel;
};

} // namespace

// Overwrites in place or grows the buffer with zeros as needed, so passing bytes.size() appends.
// Bits of value above width bytes are dropped: 0x123456 in 2 bytes becomes 56 34. width must not
// exceed 4, as the shift would pass 32 bits.
void PutLe(Bytes_t& bytes, std::size_t at, std::uint32_t value, unsigned width)
{
    if (bytes.size() < at + width) bytes.resize(at + width);
    for (unsigned i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

Bytes_t SubfileHeader(const std::string& kind, std::uint16_t length, std::uint16_t flagWord, std::uint16_t year)
{
    // The fields below reach past byte 19, so the buffer is made at least 21 bytes long and cut to
    // the wanted length at the end.
    Bytes_t h(std::max<std::size_t>(length, 21), 0);
    PutLe(h, 0, length, 2);
    const std::string magic = "VELMOR " + kind;
    std::memcpy(h.data() + 2, magic.data(), std::min<std::size_t>(magic.size(), 10));
    PutLe(h, 12, flagWord, 2);
    PutLe(h, 14, year, 2);
    // Fixed month, day, hour and minute; TreBytes puts the description's own values in their
    // place.
    h[16] = 3;
    h[17] = 4;
    h[18] = 5;
    h[19] = 6;
    h.resize(length);
    return h;
}

Bytes_t HuffTable(std::uint8_t k, std::uint8_t e, std::uint8_t w, bool packed, const std::vector<HuffRecord_t>& records,
                  const std::vector<HuffLookup_t>& lookup, const std::vector<std::uint32_t>& symbols)
{
    // Code and symbol sizes are given in bits but stored in whole bytes, so a 9-bit symbol takes
    // 2.
    const unsigned eBytes = (e + 7) / 8, wBytes = (w + 7) / 8;
    Bytes_t t = {static_cast<std::uint8_t>(k | (packed ? 0x10 : 0)), e, static_cast<std::uint8_t>(records.size()), w, 0x01};
    for (const HuffRecord_t& r : records) {
        PutLe(t, t.size(), r.first, eBytes);
        t.push_back(r.length);
        t.push_back(static_cast<std::uint8_t>(r.symbolIndex));
    }
    for (const HuffLookup_t& l : lookup) {
        // The low bit tells a complete entry from a partial one; the other seven hold the length
        // or low part.
        t.push_back(static_cast<std::uint8_t>((l.complete ? 1 : 0) | (l.lengthOrLow << 1)));
        PutLe(t, t.size(), l.symbolOrHigh, wBytes);
    }
    if (packed) {
        // Packed symbols follow one another without byte alignment, w bits each.
        LsbBitWriter_t bits;
        for (std::uint32_t sym : symbols) bits.Put(sym, w);
        t.insert(t.end(), bits.bytes.begin(), bits.bytes.end());
    } else {
        for (std::uint32_t sym : symbols) PutLe(t, t.size(), sym, wBytes);
    }
    // Length field: 1 byte up to 127, else 2 bytes.
    Bytes_t out;
    // Uses the size bits of PutVarNum, and the length does not count itself. 200 bytes give 200 <<
    // 2 | 2 = 0x322, stored as 22 03.
    if (t.size() < 0x80) {
        out.push_back(static_cast<std::uint8_t>((t.size() << 1) | 1));
    } else {
        out.push_back(static_cast<std::uint8_t>((t.size() << 2) | 2));
        out.push_back(static_cast<std::uint8_t>(t.size() >> 6));
    }
    out.insert(out.end(), t.begin(), t.end());
    return out;
}

Bytes_t EncodeStream(const MapShape_t& shape)
{
    std::vector<std::int32_t> dl, da;
    for (const auto& d : shape.deltas) {
        dl.push_back(d.first);
        da.push_back(d.second);
    }
    // The axes are chosen on their own, so one may have a common sign while the other does not.
    Axis_t lon = ChooseAxis(dl, shape.lonWidth, shape.signedDeltas);
    Axis_t lat = ChooseAxis(da, shape.latWidth, shape.signedDeltas);
    // Padding bits at the end must not hold a whole point, or the reader would find one more.
    for (;;) {
        // Two deltas at 2 bits per axis with common signs take 4 + 2 * 4 = 12 bits and leave 4
        // spare, enough for a false third point. Widening latitude to 3 bits gives 4 + 2 * 5 = 14,
        // and the 2 spare bits are fewer than the 5 of a point.
        const unsigned pointBits = PointBits(lon, lat, shape.flagBits);
        const std::size_t payload = (lon.fixed ? 2 : 1) + (lat.fixed ? 2 : 1) + (shape.flagBits ? 1 : 0) +
                                    shape.deltas.size() * pointBits;
        const std::size_t spare = (8 - payload % 8) % 8;
        // A forced latitude width is kept whatever the padding. Otherwise the loop ends early,
        // since at most 7 bits are spare and each turn makes the points larger.
        if (spare < pointBits || shape.latWidth >= 0 || lat.width == 15) return Encode(shape, lon, lat);
        ++lat.width;
    }
}

namespace {

// The extra-precision data of one shape: a delta stream of corrections (form 0) or a list of
// fixed-width corrections closed by the end value (form 1).
Bytes_t RefineBytes(const MapShape_t& shape, unsigned e, unsigned form)
{
    // The corrections are treated as a shape of their own, with widths and signs chosen afresh.
    if (form == 0) {
        MapShape_t corrections;
        corrections.deltas = shape.refine;
        return EncodeStream(corrections);
    }
    LsbBitWriter_t bits;
    // Corrections are two's complement in e + 1 bits. With e = 2 a field has 3 bits and -1 is
    // stored as 7.
    const std::uint32_t mask = (1u << (e + 1)) - 1;
    for (const auto& c : shape.refine) {
        bits.Put(static_cast<std::uint32_t>(c.first) & mask, e + 1);
        bits.Put(static_cast<std::uint32_t>(c.second) & mask, e + 1);
    }
    // The end value is the lowest number the field can hold, so no correction may use it: with e =
    // 2 it is 4, which leaves -3 to 3 for corrections.
    bits.Put(1u << e, e + 1);
    return bits.bytes;
}

} // namespace

namespace {

// Offsets into MapBuild_t::extra where the corrections of one subdivision's areas, lines and
// points begin. They are written in that order, so the start of one kind is the end of the kind
// before it.
struct ExtraAt_t {
    std::uint32_t areas, lines, points;
};

// What the steps of BuildMap hand on to one another.
struct MapBuild_t {
    explicit MapBuild_t(const MapDesc_t& d) : desc(d) {}
    // A reference, as are the pointers in byDepth, so the description must stay alive and
    // unchanged during the build.
    const MapDesc_t& desc;
    BuiltMap_t built;
    std::vector<std::vector<Flat_t>> byDepth;  // the subdivisions by level, coarsest first
    std::uint8_t lowest = 8;                    // the most detailed level
    // RGN data of every subdivision, in number order, and the extra-precision data of those
    // of the most detailed level (per subdivision: areas, lines, points).
    Bytes_t data;
    Bytes_t extra;
    // Extra bits of precision per coordinate; 0 turns off the extra data and the sections that go
    // with it.
    unsigned e = 0;
    std::map<std::uint16_t, ExtraAt_t> extraAt;
    // The extended-point section, and per subdivision where its points start in it and in the
    // extra-data area.
    Bytes_t extPoints;
    std::map<std::uint16_t, std::uint32_t> extPointAt, extPointExtraAt;
    bool hasExt = false, hasBlocks = false;
    std::vector<Bytes_t> tables;
    // Counted from 1 in the order of tables; 0 means that none is named.
    int geometryTable = 0;
    // Code and code length, indexed by the magnitude of a difference. They have to describe the
    // table that geometryTable names, or a reader would decode something else.
    std::vector<std::pair<std::uint32_t, unsigned>> codes;
    // Bit cls - 1 is set when a subdivision holds a point of that class.
    std::map<std::uint16_t, std::uint8_t> classMask;
    std::map<std::pair<int, int>, std::uint8_t> maxLevel[3];  // lines, areas, points: (type, subtype)
    std::uint32_t dataEnd = 0;
    std::uint16_t running = 1;  // one past the last subdivision number
};

// Numbers the subdivisions level by level, coarsest first, children in order, and lists the
// numbers in the description's depth-first order for the caller.
void NumberSubdivisions(MapBuild_t& b)
{
    const MapDesc_t& desc = b.desc;
    auto& built = b.built;
    auto& byDepth = b.byDepth;
    auto& lowest = b.lowest;
    // Number the subdivisions level by level, coarsest first, children in order.
    byDepth.resize(desc.levels.size());
    std::vector<std::pair<const MapSubdiv_t*, std::size_t>> queue;
    for (std::size_t i = 0; i < desc.subdivs.size(); ++i) {
        Flat_t f{&desc.subdivs[i], 0};
        // The last top-level subdivision is marked too, as if the whole list had one parent.
        f.lastChild = i + 1 == desc.subdivs.size();
        byDepth[0].push_back(f);
    }
    // Going level by level keeps siblings next to one another, so a first child's number and the
    // last-child mark are enough to describe a family.
    for (std::size_t d = 0; d + 1 < byDepth.size(); ++d)
        for (Flat_t& parent : byDepth[d])
            for (std::size_t i = 0; i < parent.subdiv->children.size(); ++i) {
                Flat_t f{&parent.subdiv->children[i], static_cast<int>(d + 1)};
                f.lastChild = i + 1 == parent.subdiv->children.size();
                byDepth[d + 1].push_back(f);
            }
    std::uint16_t& running = b.running;
    running = 1;
    // With roots A (children C and D) and B (child E), the numbers are A 1, B 2, C 3, D 4 and E 5.
    for (auto& level : byDepth)
        for (Flat_t& f : level) f.number = running++;
    for (std::size_t d = 0; d + 1 < byDepth.size(); ++d) {
        std::size_t next = 0;
        for (Flat_t& parent : byDepth[d]) {
            // next counts the children of the parents before this one. For parents with 2, 0 and 3
            // children, the first takes entry 0 and the third entry 2 of the level below.
            if (!parent.subdiv->children.empty()) parent.firstChild = byDepth[d + 1][next].number;
            next += parent.subdiv->children.size();
        }
    }
    // Depth-first order of the description, for the caller.
    std::map<const MapSubdiv_t*, std::uint16_t> numberOf;
    // Keyed by address, because equal-looking subdivisions may occur more than once in the
    // description.
    for (auto& level : byDepth)
        for (Flat_t& f : level) numberOf[f.subdiv] = f.number;
    struct Walk_t {
        static void Run(const MapSubdiv_t& s, const std::map<const MapSubdiv_t*, std::uint16_t>& n,
                        std::vector<std::uint16_t>& out)
        {
            // Subdivisions nested deeper than there are levels were never numbered, so at() throws
            // std::out_of_range for them. In the example of A to E above, the result is 1, 3, 4,
            // 2, 5.
            out.push_back(n.at(&s));
            for (const MapSubdiv_t& c : s.children) Run(c, n, out);
        }
    };
    for (const MapSubdiv_t& s : desc.subdivs) Walk_t::Run(s, numberOf, built.numbers);

    // The smallest level number is the most detailed one; only its subdivisions get extra
    // precision, and their records have no child field.
    for (const MapLevel_t& l : desc.levels) lowest = std::min(lowest, l.number);
}

// Whether the map has extended points and blocks of them, and the Huffman tables it carries
// (a default geometry table for blocks when the description names none).
void ChooseTables(MapBuild_t& b)
{
    const MapDesc_t& desc = b.desc;
    auto& byDepth = b.byDepth;
    auto& e = b.e;
    auto& hasExt = b.hasExt;
    auto& hasBlocks = b.hasBlocks;
    auto& tables = b.tables;
    auto& geometryTable = b.geometryTable;
    auto& codes = b.codes;
    e = desc.extraBits;
    for (const auto& level : byDepth)
        for (const Flat_t& f : level)
            for (const MapExtPoint_t& p : f.subdiv->extPoints) {
                hasExt = true;
                // A block of one member writes no differences and so asks for no geometry table.
                hasBlocks = hasBlocks || p.members.size() > 1;
            }
    tables = desc.tables;
    geometryTable = desc.geometryTable;
    codes = desc.geometryCodes;
    if (hasBlocks && geometryTable == 0) {
        std::vector<std::uint32_t> symbols;
        for (std::uint32_t i = 0; i < 16; ++i) symbols.push_back(i);
        // One length of 4 bits covers the 16 symbols, so each magnitude from 0 to 15 is its own
        // code. Greater differences make GroupBlock throw.
        tables.push_back(HuffTable(0, 4, 8, false, {{0, 4, 0}}, {}, symbols));
        geometryTable = static_cast<int>(tables.size());
        // Codes from the description would not belong to the table just added.
        codes.clear();
        for (std::uint32_t i = 0; i < 16; ++i) codes.push_back({i, 4});
    }
}

// The RGN data, extra-precision data and extended points of every subdivision.
void EncodeSubdivisions(MapBuild_t& b)
{
    const MapDesc_t& desc = b.desc;
    auto& byDepth = b.byDepth;
    auto& lowest = b.lowest;
    auto& data = b.data;
    auto& extra = b.extra;
    auto& e = b.e;
    auto& extraAt = b.extraAt;
    auto& extPoints = b.extPoints;
    auto& extPointAt = b.extPointAt;
    auto& extPointExtraAt = b.extPointExtraAt;
    auto& codes = b.codes;
    auto& classMask = b.classMask;
    auto& maxLevel = b.maxLevel;
    auto& dataEnd = b.dataEnd;
    for (std::size_t d = 0; d < byDepth.size(); ++d) {
        const std::uint8_t levelNumber = desc.levels[d].number;
        for (Flat_t& f : byDepth[d]) {
            const MapSubdiv_t& s = *f.subdiv;
            // Taken before this subdivision's bytes are appended. As the data lies in number
            // order, it also marks the end of the one before.
            f.rgnOffset = static_cast<std::uint32_t>(data.size());
            std::vector<Bytes_t> sections;
            // Must be called in ascending order of the kind bits: only the bits say which sections
            // are present, and position tells them apart.
            auto add = [&](std::uint8_t kind, Bytes_t bytes) {
                f.kinds = static_cast<std::uint8_t>(f.kinds | kind);
                sections.push_back(std::move(bytes));
            };
            auto note = [&](int k, int type, int subtype) {
                // Keeps the highest level number, so the coarsest level, at which a type occurs. A
                // new entry starts at 0.
                auto& m = maxLevel[k][{type, subtype}];
                m = std::max(m, levelNumber);
            };
            auto pointBytes = [&](const std::vector<MapPoint_t>& points, bool indexed) {
                Bytes_t b;
                for (const MapPoint_t& p : points) {
                    const std::size_t at = b.size();
                    // 22 bits of label; bit 22 tells of info and bit 23 of a subtype byte after
                    // the 8-byte record. Indexed points have neither bit nor byte, whatever the
                    // description says.
                    std::uint32_t ref = p.label & 0x3FFFFF;
                    if (!indexed && p.info) ref |= 1u << 22;
                    if (!indexed && p.subtype >= 0) ref |= 1u << 23;
                    b.push_back(p.type);
                    PutLe(b, at + 1, ref, 3);
                    PutLe(b, at + 4, static_cast<std::uint16_t>(p.dlon), 2);
                    PutLe(b, at + 6, static_cast<std::uint16_t>(p.dlat), 2);
                    if (!indexed && p.subtype >= 0) b.push_back(static_cast<std::uint8_t>(p.subtype));
                    // The class shares the key with the subtype, from bit 8 up, so that types
                    // differing only in class get separate entries. TreBytes takes the two apart
                    // again.
                    note(2, p.type, (indexed || p.subtype < 0 ? 0 : p.subtype) | (desc.pointClasses ? p.cls << 8 : 0));
                    if (p.cls) classMask[f.number] = static_cast<std::uint8_t>(classMask[f.number] | (1u << (p.cls - 1)));
                }
                return b;
            };
            auto shapeBytes = [&](const std::vector<MapShape_t>& shapes, bool lines) {
                Bytes_t b;
                for (const MapShape_t& sh : shapes) {
                    const Bytes_t stream = EncodeStream(sh);
                    // The stored length leaves out the byte with the width indexes.
                    const std::size_t len = stream.size() - 1;
                    // Lines have 6 bits of type because bit 6 is their direction, while areas use
                    // 7. Bit 7 announces a 2-byte length: 300 bytes set it and store 2C 01.
                    std::uint8_t type = static_cast<std::uint8_t>(sh.type & (lines ? 0x3F : 0x7F));
                    if (lines && sh.direction) type |= 0x40;
                    if (len > 0xFF) type |= 0x80;
                    std::uint32_t ref = sh.label & 0x3FFFFF;
                    if (lines && sh.netRoad) ref |= 1u << 23;
                    // Per-point flags set both top bits of the reference, so they imply the bit
                    // that netRoad sets alone.
                    if (lines && sh.flagBits) ref |= 3u << 22;
                    const std::size_t at = b.size();
                    b.push_back(type);
                    PutLe(b, at + 1, ref, 3);
                    PutLe(b, at + 4, static_cast<std::uint16_t>(sh.dlon), 2);
                    PutLe(b, at + 6, static_cast<std::uint16_t>(sh.dlat), 2);
                    PutLe(b, at + 8, static_cast<std::uint32_t>(len), len > 0xFF ? 2 : 1);
                    b.insert(b.end(), stream.begin(), stream.end());
                    note(lines ? 0 : 1, sh.type & (lines ? 0x3F : 0x7F), 0);
                }
                return b;
            };
            // The sequence of these calls fixes the sequence of sections in the file.
            if (!s.points.empty()) add(0x01, pointBytes(s.points, false));
            if (!s.indexed.empty()) add(0x02, pointBytes(s.indexed, true));
            if (!s.lines.empty()) add(0x04, shapeBytes(s.lines, true));
            if (!s.areas.empty()) add(0x08, shapeBytes(s.areas, false));
            if (!s.roadRefs.empty()) add(0x10, s.roadRefs);
            extPointAt[f.number] = static_cast<std::uint32_t>(extPoints.size());
            for (const MapExtPoint_t& p : s.extPoints) {
                const std::size_t at = extPoints.size();
                // Any member makes the point a block, even a single one; its own label, info and
                // subtype are then not written.
                const bool block = !p.members.empty();
                const std::size_t n = p.members.size();
                // For a block the low bits hold the member count less one, with 31 meaning that
                // GroupBlock adds a count byte. Otherwise they are the subtype, and the upper bits
                // announce a label and info.
                const std::uint8_t flags = block ? static_cast<std::uint8_t>(n >= 32 ? 31 : n - 1)
                                                 : static_cast<std::uint8_t>((p.subtype & 0x1F) | (p.label ? 0x20 : 0) |
                                                                             (p.info.empty() ? 0 : 0x80));
                extPoints.push_back(block ? 10 : p.type);
                extPoints.push_back(flags);
                PutLe(extPoints, at + 2, static_cast<std::uint16_t>(p.dlon), 2);
                PutLe(extPoints, at + 4, static_cast<std::uint16_t>(p.dlat), 2);
                if (block) {
                    const Bytes_t data = GroupBlock(p, codes);
                    extPoints.insert(extPoints.end(), data.begin(), data.end());
                } else {
                    if (p.label) PutLe(extPoints, extPoints.size(), p.label & 0x3FFFFF, 3);
                    extPoints.insert(extPoints.end(), p.info.begin(), p.info.end());
                }
            }
            if (e > 0 && levelNumber == lowest) {
                ExtraAt_t at;
                // Gives each shape's corrections a length in front, one byte below 128 and two
                // from there on, as HuffTable does.
                auto shapesExtra = [&](const std::vector<MapShape_t>& shapes) {
                    for (const MapShape_t& sh : shapes) {
                        const Bytes_t r = RefineBytes(sh, e, desc.refineForm);
                        if (r.size() < 0x80) {
                            extra.push_back(static_cast<std::uint8_t>((r.size() << 1) | 1));
                        } else {
                            extra.push_back(static_cast<std::uint8_t>((r.size() << 2) | 2));
                            extra.push_back(static_cast<std::uint8_t>(r.size() >> 6));
                        }
                        extra.insert(extra.end(), r.begin(), r.end());
                    }
                };
                // Each start is noted before its kind is appended. A kind without entries thus has
                // the same offset as the next one.
                at.areas = static_cast<std::uint32_t>(extra.size());
                shapesExtra(s.areas);
                at.lines = static_cast<std::uint32_t>(extra.size());
                shapesExtra(s.lines);
                at.points = static_cast<std::uint32_t>(extra.size());
                LsbBitWriter_t bits;
                const std::uint32_t mask = (1u << (e + 1)) - 1;
                // The indexed points come before the others here, although their section in the
                // RGN data comes after. Point corrections form one bit stream with no lengths or
                // end value, so their order alone matches them to points.
                for (const auto* list : {&s.indexed, &s.points})
                    for (const MapPoint_t& p : *list) {
                        bits.Put(static_cast<std::uint32_t>(p.refineLon) & mask, e + 1);
                        bits.Put(static_cast<std::uint32_t>(p.refineLat) & mask, e + 1);
                    }
                extra.insert(extra.end(), bits.bytes.begin(), bits.bytes.end());
                extraAt[f.number] = at;
                // Extended points: one slot per index, a block's first member with its
                // corrections and its other members with none.
                extPointExtraAt[f.number] = static_cast<std::uint32_t>(extra.size());
                LsbBitWriter_t xbits;
                for (const MapExtPoint_t& p : s.extPoints) {
                    xbits.Put(static_cast<std::uint32_t>(p.refineLon) & mask, e + 1);
                    xbits.Put(static_cast<std::uint32_t>(p.refineLat) & mask, e + 1);
                    for (std::size_t i = 1; i < p.members.size(); ++i) xbits.Put(0, 2 * (e + 1));
                }
                extra.insert(extra.end(), xbits.bytes.begin(), xbits.bytes.end());
            }
            // A 2-byte offset precedes the data for each section but the first, which begins right
            // after this table.
            const std::size_t table = sections.empty() ? 0 : 2 * (sections.size() - 1);
            Bytes_t own(table, 0);
            for (std::size_t i = 0; i < sections.size(); ++i) {
                // Offsets count from the start of the subdivision's own data. Sections of 8, 20
                // and 5 bytes have a 4-byte table, so the first starts at 4 and the stored offsets
                // are 12 and 32.
                if (i > 0) PutLe(own, 2 * (i - 1), static_cast<std::uint32_t>(own.size()), 2);
                own.insert(own.end(), sections[i].begin(), sections[i].end());
            }
            data.insert(data.end(), own.begin(), own.end());
        }
    }
    dataEnd = static_cast<std::uint32_t>(data.size());
}

// The TRE subfile: header, levels, subdivisions and the sections that point into RGN.
Bytes_t TreBytes(const MapBuild_t& b, std::uint32_t base)
{
    // The body is built first and the header filled in as positions become known. base is where
    // this subfile starts in its container, or 0 on its own, and the offsets put in the header
    // include it.
    const MapDesc_t& desc = b.desc;
    const std::uint16_t running = b.running;
    const auto& byDepth = b.byDepth;
    const auto& lowest = b.lowest;
    const auto& extra = b.extra;
    const auto& e = b.e;
    const auto& extraAt = b.extraAt;
    const auto& extPoints = b.extPoints;
    const auto& extPointAt = b.extPointAt;
    const auto& extPointExtraAt = b.extPointExtraAt;
    const auto& hasExt = b.hasExt;
    const auto& classMask = b.classMask;
    const auto& maxLevel = b.maxLevel;
    const auto& dataEnd = b.dataEnd;
    Bytes_t h = SubfileHeader("TRE", desc.treHeaderLength, 1, desc.year);
    h[16] = desc.month;
    h[17] = desc.day;
    h[18] = desc.hour;
    h[19] = desc.minute;
    Bytes_t body;
    const std::uint32_t levelsAt = base + desc.treHeaderLength;
    for (std::size_t d = 0; d < desc.levels.size(); ++d) {
        const MapLevel_t& l = desc.levels[d];
        // A 4-byte record: level number with bit 7 for a hidden level, coordinate bits, and a
        // 16-bit count of subdivisions.
        body.push_back(static_cast<std::uint8_t>(l.number | (l.hidden ? 0x80 : 0)));
        body.push_back(l.bits);
        PutLe(body, body.size(), static_cast<std::uint32_t>(byDepth[d].size()), 2);
    }
    const std::uint32_t subdivAt = levelsAt + static_cast<std::uint32_t>(body.size());
    for (std::size_t d = 0; d < byDepth.size(); ++d) {
        const bool detailed = desc.levels[d].number == lowest;
        for (const Flat_t& f : byDepth[d]) {
            const MapSubdiv_t& s = *f.subdiv;
            const std::size_t at = body.size();
            // Four kind bits share the word with the offset, so the RGN data must stay below 2^28
            // bytes. The fifth, for road references, goes into the top bit of the half height.
            PutLe(body, at, f.rgnOffset | (static_cast<std::uint32_t>(f.kinds & 0xF) << 28), 4);
            PutLe(body, at + 4, static_cast<std::uint32_t>(s.lon), 3);
            PutLe(body, at + 7, static_cast<std::uint32_t>(s.lat), 3);
            PutLe(body, at + 10, (s.halfWidth & 0x7FFF) | (f.lastChild ? 0x8000 : 0), 2);
            PutLe(body, at + 12, (s.halfHeight & 0x7FFF) | ((f.kinds & 0x10) ? 0x8000 : 0), 2);
            // Subdivisions of the most detailed level have 14-byte records, the others 16 bytes. A
            // reader has to know the level before it can step from record to record.
            if (!detailed) PutLe(body, at + 14, f.firstChild, 2);
        }
    }
    PutLe(body, body.size(), dataEnd, 4);  // closes the last subdivision's data
    if (e > 0 || desc.pointClasses || hasExt) {
        // One record per subdivision from extFirst on, and a closing one: the offset of its
        // extended points, the class mask of its points, then the extra-precision offsets
        // of its extended points, areas, lines and points.
        std::uint32_t extFlags = 0;
        if (hasExt) extFlags |= 0x4;
        if (desc.pointClasses) extFlags |= 0x400 | (1u << 8) | (1u << 10);
        // The number of extra bits sits from bit 11 up, and the flags beside it go with the four
        // offsets written below.
        if (e > 0) extFlags |= (static_cast<std::uint32_t>(e) << 11) | 0x4000 | 0x8000 | 0x10000;
        const std::uint32_t offset = levelsAt + static_cast<std::uint32_t>(body.size());
        const auto end = static_cast<std::uint32_t>(extra.size());
        // The closing record is made first, with the ends of the sections. The loop then runs
        // backwards, so that a subdivision without data can borrow the offset of the one after it.
        ExtraAt_t last{end, end, end};
        std::uint32_t lastExt = end;
        std::vector<ExtraAt_t> records(1, last);
        std::vector<std::uint8_t> masks(1, 0);
        std::vector<std::uint32_t> extOffsets(1, static_cast<std::uint32_t>(extPoints.size())), extExtra(1, end);
        // The test for n >= 1 stops the unsigned counter before it wraps when extFirst is 0.
        for (std::uint16_t n = static_cast<std::uint16_t>(running - 1); n >= desc.extFirst && n >= 1; --n) {
            auto it = extraAt.find(n);
            // Gives an empty range: when the next subdivision's areas start at 40, this one gets
            // 40 for its areas, lines and points.
            if (it != extraAt.end()) last = it->second;
            else last.points = last.lines = last.areas;
            auto xt = extPointExtraAt.find(n);
            if (xt != extPointExtraAt.end()) lastExt = xt->second;
            records.insert(records.begin(), last);
            masks.insert(masks.begin(), classMask.count(n) ? classMask.at(n) : 0);
            extOffsets.insert(extOffsets.begin(), extPointAt.count(n) ? extPointAt.at(n) : extOffsets.front());
            extExtra.insert(extExtra.begin(), lastExt);
        }
        // Has to agree with what the loop below writes. With extended points, classes and extra
        // bits it is 4 + 1 + 12 + 4 = 21.
        const std::uint16_t recSize = static_cast<std::uint16_t>((hasExt ? 4 : 0) + (desc.pointClasses ? 1 : 0) +
                                                                 (e > 0 ? 12 + (hasExt ? 4 : 0) : 0));
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (hasExt) PutLe(body, body.size(), extOffsets[i], 4);
            if (desc.pointClasses) body.push_back(masks[i]);
            if (e > 0 && hasExt) PutLe(body, body.size(), extExtra[i], 4);
            if (e > 0) {
                PutLe(body, body.size(), records[i].areas, 4);
                PutLe(body, body.size(), records[i].lines, 4);
                PutLe(body, body.size(), records[i].points, 4);
            }
        }
        // A header shorter than 0x8A bytes loses some or all of these fields when h is cut to its
        // length below.
        PutLe(h, 0x7C, offset, 4);
        PutLe(h, 0x80, static_cast<std::uint32_t>(records.size() * recSize), 4);
        PutLe(h, 0x84, recSize, 2);
        PutLe(h, 0x86, extFlags, 4);
    }
    const std::uint32_t subdivLength = levelsAt + static_cast<std::uint32_t>(body.size()) - subdivAt;
    struct OvAt_t {
        std::uint32_t at, roomAt;
        std::uint16_t recSize;
    };
    // Header position, the header length needed to hold the entry, and the record size, for lines,
    // areas and points. An entry has 4 + 4 + 2 bytes, so the one at 0x4A needs a header of 0x54.
    OvAt_t kOv[3] = {{0x4A, 0x54, 2}, {0x58, 0x62, 2}, {0x66, 0x70, 3}};
    // The class adds a byte to the point records; the same condition writes it below.
    if (desc.pointClasses) kOv[2].recSize = 4;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t offset = levelsAt + static_cast<std::uint32_t>(body.size());
        // The map is ordered by type and then subtype, and the records come out in that order.
        for (const auto& [key, level] : maxLevel[k]) {
            body.push_back(static_cast<std::uint8_t>(key.first));
            body.push_back(level);
            if (k == 2) body.push_back(static_cast<std::uint8_t>(key.second));
            if (k == 2 && desc.pointClasses) body.push_back(static_cast<std::uint8_t>(key.second >> 8));
        }
        const std::uint32_t length = static_cast<std::uint32_t>(maxLevel[k].size()) * kOv[k].recSize;
        if (desc.treHeaderLength >= kOv[k].roomAt) {
            PutLe(h, kOv[k].at, maxLevel[k].empty() ? 0 : offset, 4);
            PutLe(h, kOv[k].at + 4, length, 4);
            PutLe(h, kOv[k].at + 8, kOv[k].recSize, 2);
        }
    }
    std::int32_t north = desc.north, east = desc.east, south = desc.south, west = desc.west;
    // Four zeros mean that the description gives no bounds, and they are then taken from the
    // top-level subdivisions.
    if (!north && !east && !south && !west && !desc.subdivs.empty()) {
        const unsigned shift = 24 - desc.levels[0].bits;
        north = south = desc.subdivs[0].lat;
        east = west = desc.subdivs[0].lon;
        for (const MapSubdiv_t& s : desc.subdivs) {
            // Half sizes are in units of the top level, positions in 24-bit units. At 20 bits the
            // shift is 4, so a half width of 100 covers 1600. A zero size counts as 0x8000, one
            // more than the 15-bit field can say.
            const std::int32_t hw = (s.halfWidth ? s.halfWidth : 0x8000) << shift;
            const std::int32_t hh = (s.halfHeight ? s.halfHeight : 0x8000) << shift;
            north = std::max(north, s.lat + hh);
            south = std::min(south, s.lat - hh);
            east = std::max(east, s.lon + hw);
            west = std::min(west, s.lon - hw);
        }
    }
    // Negative bounds keep their low 24 bits, which is their two's complement form in 3 bytes.
    PutLe(h, 0x15, static_cast<std::uint32_t>(north), 3);
    PutLe(h, 0x18, static_cast<std::uint32_t>(east), 3);
    PutLe(h, 0x1B, static_cast<std::uint32_t>(south), 3);
    PutLe(h, 0x1E, static_cast<std::uint32_t>(west), 3);
    PutLe(h, 0x21, levelsAt, 4);
    PutLe(h, 0x25, static_cast<std::uint32_t>(4 * desc.levels.size()), 4);
    PutLe(h, 0x29, subdivAt, 4);
    PutLe(h, 0x2D, subdivLength, 4);
    // These fields are written only when the header is long enough to hold them whole.
    if (desc.treHeaderLength >= 0x43) PutLe(h, 0x3F, desc.treFlags, 4);
    if (desc.treHeaderLength >= 0x47 && desc.familyWord != 0) PutLe(h, 0x43, desc.familyWord, 4);
    if (desc.treHeaderLength >= 0x78) PutLe(h, 0x74, desc.mapId, 4);
    h.resize(desc.treHeaderLength);
    h.insert(h.end(), body.begin(), body.end());
    return h;
}

// The RGN subfile: header, the block after a flagged header, data, tables, extra data and
// extended points.
Bytes_t RgnBytes(const MapBuild_t& b, std::uint32_t base)
{
    // Lays out header, optional block, data, tables, extra data and extended points without gaps.
    // The offsets below are sums of the sizes before them, so they have to change together with
    // the order of the inserts at the end.
    const MapDesc_t& desc = b.desc;
    const auto& data = b.data;
    const auto& extra = b.extra;
    const auto& e = b.e;
    const auto& extPoints = b.extPoints;
    const auto& hasExt = b.hasExt;
    const auto& tables = b.tables;
    const auto& dataEnd = b.dataEnd;
    Bytes_t h = SubfileHeader("RGN", desc.rgnHeaderLength, 1, desc.year);
    const std::uint32_t block = e > 0 ? 14 : 0;
    // Subdivision offsets in TRE count from here, so the 14-byte block does not shift them.
    const std::uint32_t dataAt = base + desc.rgnHeaderLength + block;
    PutLe(h, 0x15, dataAt, 4);
    PutLe(h, 0x19, dataEnd, 4);
    Bytes_t tableBytes;
    for (const Bytes_t& t : tables) tableBytes.insert(tableBytes.end(), t.begin(), t.end());
    // Without room in the header the tables are still written to the body, but nothing points to
    // them.
    if (desc.rgnHeaderLength >= 0x79) {
        PutLe(h, 0x71, tableBytes.empty() ? 0 : dataAt + dataEnd, 4);
        PutLe(h, 0x75, static_cast<std::uint32_t>(tableBytes.size()), 4);
    }
    const std::uint32_t extAt = dataAt + dataEnd + static_cast<std::uint32_t>(tableBytes.size() + extra.size());
    if (hasExt) {
        // Fails here instead of writing extended points whose header entry would be missing.
        if (desc.rgnHeaderLength < 0x71) throw std::invalid_argument("RGN header too short for extended points");
        PutLe(h, 0x55, extAt, 4);
        PutLe(h, 0x59, static_cast<std::uint32_t>(extPoints.size()), 4);
    }
    // Goes with the 14-byte block after the header, and is cut off again if the header ends before
    // it.
    if (block) PutLe(h, 0x79, 1, 4);
    h.resize(desc.rgnHeaderLength);
    if (block) {
        Bytes_t b(14, 0);
        PutLe(b, 0, 14, 2);
        // Start of the extra data, to which the offsets in the TRE records are relative.
        PutLe(b, 2, dataAt + dataEnd + static_cast<std::uint32_t>(tableBytes.size()), 4);
        PutLe(b, 10, desc.refineForm, 4);
        h.insert(h.end(), b.begin(), b.end());
    }
    h.insert(h.end(), data.begin(), data.end());
    h.insert(h.end(), tableBytes.begin(), tableBytes.end());
    h.insert(h.end(), extra.begin(), extra.end());
    h.insert(h.end(), extPoints.begin(), extPoints.end());
    return h;
}

// The subfiles as separate files or in a VMP container, with the description's raw ones.
BuiltMap_t Assemble(MapBuild_t& b)
{
    // Builders take the start position as an argument because it is known only once the parts
    // before them have been laid out.
    const MapDesc_t& desc = b.desc;
    auto& built = b.built;
    auto& hasBlocks = b.hasBlocks;
    auto& geometryTable = b.geometryTable;
    auto buildTre = [&b](std::uint32_t base) { return TreBytes(b, base); };
    auto buildRgn = [&b](std::uint32_t base) { return RgnBytes(b, base); };
    auto buildLbl = [&](std::uint32_t base) {
        Bytes_t h = SubfileHeader("LBL", 31, 1, desc.year);
        PutLe(h, 0x15, base + 31, 4);
        h.push_back(0);  // the label section: an empty label at offset 0
        return h;
    };
    auto buildSimple = [&](const char* kind, std::uint16_t length) {
        return [kind, length, &desc](std::uint32_t) { return SubfileHeader(kind, length, 1, desc.year); };
    };

    // One subfile: its extension, the function that makes its bytes, and the position in the
    // container's header where its offset goes. Slot 0 stands for a kind that gets no entry there.
    struct Part_t {
        std::string ext;
        std::function<Bytes_t(std::uint32_t)> build;
        int slot;
    };
    std::vector<Part_t> parts = {{"TRE", buildTre, 25}, {"RGN", buildRgn, 29}, {"LBL", buildLbl, 33}};
    if (hasBlocks) {
        // A NET header that names the geometry table.
        const std::uint32_t word = static_cast<std::uint32_t>(geometryTable) << 2;
        // Blocks bring in this header even when the description asks for no NET. It is 67 bytes
        // long because the field at 0x3B, which is 59, would lie just past the 59-byte form used
        // otherwise. The table number sits above the lowest two bits.
        parts.push_back({"NET", [word, &desc](std::uint32_t) {
                             Bytes_t h = SubfileHeader("NET", 67, 1, desc.year);
                             PutLe(h, 0x3B, word, 4);
                             return h;
                         }, 37});
    } else if (desc.withNet) {
        parts.push_back({"NET", buildSimple("NET", 59), 37});
    }
    if (desc.withNod) parts.push_back({"NOD", buildSimple("NOD", 63), 41});
    for (const auto& raw : desc.raw) {
        const std::string& ext = raw.first;
        const Bytes_t& bytes = raw.second;
        auto it = std::find_if(parts.begin(), parts.end(), [&](const Part_t& p) { return p.ext == ext; });
        Bytes_t copy = bytes;
        // Raw bytes are used as given. Offsets inside them are not moved by base, so in a
        // container the description must already allow for the position.
        auto fixed = [copy](std::uint32_t) { return copy; };
        static const std::map<std::string, int> kSlots = {{"TRE", 25}, {"RGN", 29}, {"LBL", 33},
                                                          {"NET", 37}, {"NOD", 41}, {"DEM", 45}};
        // A raw part takes the place of the built one with the same extension and keeps its
        // position in the order; others go to the end.
        if (it != parts.end()) it->build = fixed;
        else parts.push_back({ext, fixed, kSlots.count(ext) ? kSlots.at(ext) : 0});
    }

    if (!desc.container) {
        // Each subfile starts its own file, so its offsets count from 0.
        for (const Part_t& p : parts) built.files[desc.name + "." + p.ext] = p.build(0);
        return built;
    }
    Bytes_t vmp(64, 0);
    PutLe(vmp, 0, 64, 2);
    PutLe(vmp, 12, 1, 2);
    for (const Part_t& p : parts) {
        // Subfiles follow the 64-byte header directly. TRE gets base 64 and RGN 64 plus the size
        // of TRE, and their inner offsets count from the container's start.
        const auto base = static_cast<std::uint32_t>(vmp.size());
        Bytes_t bytes = p.build(base);
        if (p.slot) PutLe(vmp, static_cast<std::size_t>(p.slot), base, 4);
        vmp.insert(vmp.end(), bytes.begin(), bytes.end());
    }
    built.files[desc.name + ".VMP"] = std::move(vmp);
    return built;
}

} // namespace

BuiltMap_t BuildMap(const MapDesc_t& desc)
{
    // The top-level subdivisions go into the first level's list, which must therefore exist.
    if (desc.levels.empty()) throw std::invalid_argument("a map needs a level");
    MapBuild_t b(desc);
    // Each step reads what the ones before it left in b: encoding needs the numbers and the
    // geometry codes, and assembling needs the recorded offsets.
    NumberSubdivisions(b);
    ChooseTables(b);
    EncodeSubdivisions(b);
    return Assemble(b);
}

void BuiltMap_t::InstallInto(MemImage_t& image) const
{
    for (const auto& [name, bytes] : files) image.Put(name, bytes);
}

} // namespace support
