// SUP_MapNet.cpp - NET and NOD subfiles of small road networks.

#include "support/SUP_MapNet.h"

#include <algorithm>
#include <stdexcept>

namespace support {

namespace {

// Builds NET and NOD subfiles byte by byte from plain descriptions of roads, nodes and addresses.
// Small encoders turn house numbers, city lists, shapes and tables into byte blocks, which the
// network builders place behind headers. BuildNet lays out NET first, because the routing records
// in NOD hold road offsets. BuildGraphNod and BuildBitNet take their records in a rawer form, with
// flags and bit fields given by the caller. Most variable-size parts carry their length in front,
// so a part must be finished before it is appended.
std::uint32_t Signed(std::int64_t v, unsigned bits)
{
    // The two's complement range of the width: 4 bits hold -8 to 7, and -3 is stored as 13. Values
    // outside throw, as cutting them would change the house numbers without notice.
    const std::int64_t lo = -(std::int64_t{1} << (bits - 1)), hi = (std::int64_t{1} << (bits - 1)) - 1;
    if (v < lo || v > hi) throw std::out_of_range("house-number step does not fit its width");
    // A shift by 32 is undefined for a 32-bit value, hence the separate mask for the full width.
    return static_cast<std::uint32_t>(v) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
}

unsigned BitsOf(std::uint32_t v)
{
    // Zero needs 0 bits, 5 needs 3, 8 needs 4.
    unsigned n = 0;
    while (v >> n) ++n;
    return n;
}

// The stored (exclusive) end of an inclusive range.
std::int32_t StoredEnd(const HnumSide_t& s)
{
    // The end lies one past the last number in the direction of travel: 10 to 20 stores 21, 20 to
    // 10 stores 9. A single number stays as it is and gets length 0.
    return s.to > s.from ? s.to + 1 : s.to < s.from ? s.to - 1 : s.to;
}

void PutLeBytes(Bytes_t& out, std::uint32_t v, unsigned n)
{
    // Bytes above the n lowest are dropped, so the caller has to choose n wide enough.
    for (unsigned i = 0; i < n; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A size as the block's variable-length number.
void PutVarnum(Bytes_t& out, std::uint32_t v)
{
    // The lowest set bit of the first byte tells the size: one byte for 7 bits, two for 14, three
    // for 21. 200 becomes 22 03. The three-byte form is the longest here, so values must stay
    // below 0x200000.
    if (v < 0x80) {
        out.push_back(static_cast<std::uint8_t>(v << 1 | 1));
    } else if (v < 0x4000) {
        out.push_back(static_cast<std::uint8_t>((v & 0x3F) << 2 | 2));
        out.push_back(static_cast<std::uint8_t>(v >> 6));
    } else {
        out.push_back(static_cast<std::uint8_t>((v & 0x1F) << 3 | 4));
        PutLeBytes(out, v >> 5, 2);
    }
}

} // namespace

// Writes a header with the field widths and the start number, then one step or more per node,
// while tracking the state a reader would have. The second stream has wider header fields and may
// hold several ranges per node with formats and label masks; labels is the bit width of such a
// mask.
Bytes_t EncodeHnumStream(const HnumStream_t& s, bool second, std::uint8_t shift, unsigned labels, bool sideOrder)
{
    LsbBitWriter_t w;
    // Header: both widths two's complement (sign mode 2).
    const unsigned startBits = BitsOf(static_cast<std::uint32_t>(s.start));
    const unsigned low = second ? 5 : 4;
    std::uint32_t h;
    if (!second) {
        if (s.skipBits < 6 || s.skipBits > 21 || s.lengthBits < 4 || s.lengthBits > 18)
            throw std::out_of_range("stream widths");
        // From the low bit: sign mode, skip width less 6 in 4 bits, sign mode, length width less 3
        // in 4 bits. The checks above keep both widths inside their fields.
        h = 2 | (s.skipBits - 6) << 2 | 2u << 6 | (s.lengthBits - 3) << 8;
    } else {
        if (s.skipBits < 1 || s.skipBits > 32 || s.lengthBits < 1 || s.lengthBits > 32)
            throw std::out_of_range("stream widths");
        // The same order as in the first stream, but with 5-bit widths stored less 1, so widths
        // from 1 to 32 fit.
        h = 2 | (s.skipBits - 1) << 2 | 2u << 7 | (s.lengthBits - 1) << 9;
    }
    const unsigned longAt = second ? 14 : 12, fieldAt = second ? 15 : 13;
    if (s.longStart) {
        // In the long form the header field holds the low bits of the start number itself and the
        // rest follows. In a first stream 1234 (0x4D2) puts 2 in the field and 0x4D in the next
        // shift - 4 bits, so shift must not be below low.
        h |= 1u << longAt | (static_cast<std::uint32_t>(s.start) & ((1u << low) - 1)) << fieldAt;
        w.Put(h, second ? 20 : 17);
        w.Put(static_cast<std::uint32_t>(s.start) >> low, shift - low);
    } else {
        // In the short form the field holds the number's bit count, so the count must fit: up to
        // 15 bits in a first stream, 31 in a second. 1234 gives 11 and then its 11 bits.
        if (startBits >= (1u << low)) throw std::out_of_range("start number");
        h |= startBits << fieldAt;
        w.Put(h, second ? 20 : 17);
        w.Put(static_cast<std::uint32_t>(s.start), startBits);
    }
    // Both sides count from the start number until a range moves them.
    std::int64_t running[2] = {s.start, s.start};
    std::int64_t lastLength[2] = {0, 0};
    // The state before any step. A first range with these parities needs no parity step, so a
    // reader has to start from the same pair.
    std::uint8_t parity[2] = {static_cast<std::uint8_t>(sideOrder ? 1 : 2), static_cast<std::uint8_t>(sideOrder ? 2 : 1)};
    std::uint8_t format[2] = {0, 0};
    for (std::size_t n = 0; n < s.nodes.size(); ++n) {
        const auto& ranges = s.nodes[n];
        if (ranges.empty()) {
            std::size_t k = n;
            while (k < s.nodes.size() && s.nodes[k].empty() && k - n < 1024) ++k;
            const std::uint32_t count = static_cast<std::uint32_t>(k - n);
            if (count <= 32)
                w.Put(6 | (count - 1) << 4, 9);
            else
                w.Put(6 | 8 | (count - 1) << 4, 14);
            // The loop's own increment then moves on to the first node after the gap.
            n = k - 1;
            continue;
        }
        if (!second && ranges.size() != 1) throw std::invalid_argument("a first stream has one range per node");
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            const HnumRange_t& range = ranges[r];
            // Formats and label masks exist only in a second stream. A mask of 0 or more is
            // written each time it is given, even if it repeats the last one.
            const bool newFormat = second && (range.side[0].format != format[0] || range.side[1].format != format[1] ||
                                              range.labelMask >= 0);
            if (range.side[0].parity != parity[0] || range.side[1].parity != parity[1] || newFormat) {
                parity[0] = range.side[0].parity;
                parity[1] = range.side[1].parity;
                // The two lowest bits are 0, which tells this step from a number step (01) and a
                // gap (10). Parities 1 and 2 make 36, written as 4 and 4.
                const std::uint32_t six = static_cast<std::uint32_t>(parity[0]) << 2 | parity[1] << 4;
                w.Put(six & 7, 3);
                w.Put(six >> 3, 3);
                if (second) {
                    // Says what follows: bit 0 the first side's format, bit 1 the second's, bit 2
                    // a label mask. Unchanged formats are left out.
                    const std::uint32_t which = (range.side[0].format != format[0] ? 1 : 0) |
                                                (range.side[1].format != format[1] ? 2 : 0) |
                                                (range.labelMask >= 0 ? 4 : 0);
                    w.Put(which, 3);
                    for (int side = 0; side < 2; ++side)
                        if (which & (1u << side)) {
                            w.Put(range.side[side].format, 8);
                            // Kept in step with what was written, so that later ranges are
                            // compared with the reader's state.
                            format[side] = range.side[side].format;
                        }
                    if (which & 4) w.Put(static_cast<std::uint32_t>(range.labelMask), labels);
                }
            }
            w.Put(1, 3);  // a number step with its skip and length written
            // A parity of 0 means a side without numbers, so two non-zero parities call for two
            // skip and length pairs.
            if (parity[0] != 0 && parity[1] != 0) {
                w.Put(0, 2);
                for (int side = 0; side < 2; ++side) {
                    const HnumSide_t& v = range.side[side];
                    // The skip counts from the side's last stored end. From a running number of 1,
                    // the range 1 to 9 has skip 0 and length 9 and leaves 10; a next range from 11
                    // then has skip 1.
                    const std::int64_t skip = v.from - running[side], length = StoredEnd(v) - std::int64_t{v.from};
                    w.Put(Signed(skip, s.skipBits), s.skipBits);
                    w.Put(Signed(length, s.lengthBits), s.lengthBits);
                    if (side == 0) w.Put(0, 2);  // G: the second side's skip and length follow
                    running[side] = StoredEnd(v);
                    lastLength[side] = length;
                }
            } else {
                // Just the numbered side is written, with no bits to say which, since the parities
                // already tell.
                const int from = parity[0] != 0 ? 0 : 1;
                const HnumSide_t& v = range.side[from];
                const std::int64_t skip = v.from - running[from], length = StoredEnd(v) - std::int64_t{v.from};
                w.Put(Signed(skip, s.skipBits), s.skipBits);
                w.Put(Signed(length, s.lengthBits), s.lengthBits);
                // The side without numbers follows along, so a later two-sided step measures both
                // skips from this end.
                running[0] = running[1] = StoredEnd(v);
                lastLength[0] = lastLength[1] = length;
            }
            // A node of the second stream may have several ranges; the bit is 1 after its last
            // one.
            if (second) w.Put(r + 1 == ranges.size() ? 1 : 0, 1);
        }
    }
    return w.bytes;
}

// A run says how many nodes share the ids after it. Each id takes width bytes, and the number of
// ids is not written, so it has to suit the kind.
Bytes_t EncodeRuns(const std::vector<AddrRun_t>& runs, unsigned width)
{
    Bytes_t out;
    for (const AddrRun_t& run : runs) {
        if (run.nodes == 0 || run.nodes > 32 * 32) throw std::out_of_range("run length");
        const std::uint32_t n = run.nodes - 1;
        // One byte holds 3 bits of kind and 5 bits of count less 1. Kind 7 there announces the
        // two-byte form, so a real kind 7 takes that form too.
        if (n < 32 && run.kind != 7) {
            out.push_back(static_cast<std::uint8_t>(run.kind << 5 | n));
        } else {
            // The low 5 bits of the count stay here and the high 5 go with the real kind: 40 nodes
            // of kind 2 are E7 41.
            out.push_back(static_cast<std::uint8_t>(7 << 5 | (n & 0x1F)));
            out.push_back(static_cast<std::uint8_t>(run.kind << 5 | n >> 5));
        }
        for (std::uint32_t id : run.ids) PutLeBytes(out, id, width);
    }
    return out;
}

namespace {

void PutList(Bytes_t& out, const AddrList_t& list, unsigned width)
{
    // Mode 2 is one id for all nodes, modes 0 and 1 are runs behind a size of 1 or 2 bytes, and
    // mode 3 writes nothing.
    if (list.mode == 2) {
        PutLeBytes(out, list.single, width);
    } else if (list.mode < 2) {
        const Bytes_t runs = EncodeRuns(list.runs, width);
        PutLeBytes(out, static_cast<std::uint32_t>(runs.size()), list.mode + 1);
        out.insert(out.end(), runs.begin(), runs.end());
    }
}

void PutExtra(Bytes_t& out, const ExtraCity_t& e, std::uint32_t cities)
{
    // An id shares its bytes with 3 bits in a single entry and 2 in a list with kinds, so the
    // width comes from the city count shifted by as much. With 100 cities a plain list takes 1
    // byte per id and the other two forms take 2.
    const std::uint64_t shifted = e.single ? std::uint64_t{cities} << 3 : e.kinded ? std::uint64_t{cities} << 2 : cities;
    const unsigned width = shifted > 65536 ? 3 : shifted > 256 ? 2 : 1;
    if (e.single) {
        // Ids count from 1 but are stored from 0. Id 100 becomes 99: 3 in the top five bits of the
        // first byte and 3 in the second. Bit 2 stays clear, which marks a single city.
        const std::uint32_t v = e.id - 1;
        out.push_back(static_cast<std::uint8_t>((e.kind & 3) | (v & 0x1F) << 3));
        if (width >= 2) out.push_back(static_cast<std::uint8_t>(v >> 5));
        if (width == 3) out.push_back(static_cast<std::uint8_t>(v >> 13));
        return;
    }
    const Bytes_t runs = EncodeRuns(e.runs, width);
    // Wraps round for an empty list, but the check below throws before the value is used.
    const std::uint32_t n = static_cast<std::uint32_t>(runs.size()) - 1;
    if (runs.empty()) throw std::invalid_argument("an extra city list without runs");
    // The short form has 4 bits for the size less 1, so it takes lists of up to 16 bytes without
    // kinds.
    if (!e.kinded && n < 16) {
        out.push_back(static_cast<std::uint8_t>((e.kind & 3) | 4 | n << 4));
    } else {
        // Bit 3 marks the long form and bit 4 the kinds. The size less 1 is split into 3 bits here
        // and 8 in the next byte.
        out.push_back(static_cast<std::uint8_t>((e.kind & 3) | 4 | 8 | (e.kinded ? 0x10 : 0) | (n & 7) << 5));
        out.push_back(static_cast<std::uint8_t>(n >> 3));
    }
    out.insert(out.end(), runs.begin(), runs.end());
}

} // namespace

// Puts the parts in a fixed order: flags, mode word, postal codes, cities, first stream, extras,
// label mask list, next road. A part is found only by reading those before it, so the flag bits
// and the parts written must agree. A negative next means that no road follows.
Bytes_t EncodeAddress(const AddrData_t& a, std::uint8_t shift, unsigned labels, std::int64_t next)
{
    Bytes_t out;
    // The label mask fills the top four bits. A mask of 0 says that a list of masks by node comes
    // later.
    out.push_back(static_cast<std::uint8_t>(a.labelMask << 4 | (next >= 0 ? 8 : 0) | (a.extraByte ? 2 : 0) |
                                            (a.sideOrder ? 1 : 0)));
    // Modes 0 and 1 give the first stream a length of 1 or 2 bytes; 2 means there is none.
    const unsigned streamMode = !a.hasFirst ? 2 : a.longFirstLength ? 1 : 0;
    // The node count less 1 has the low 10 bits, so an address covers 1 to 1024 nodes.
    const std::uint32_t word = static_cast<std::uint32_t>(a.nodes - 1) | (a.postal.mode & 3) << 10 |
                               (a.city.mode & 3) << 12 | streamMode << 14;
    PutLeBytes(out, word, 2);
    PutList(out, a.postal, a.postalWidth);
    PutList(out, a.city, a.cityWidth);
    if (a.hasFirst) {
        const Bytes_t s = EncodeHnumStream(a.first, false, shift, labels, a.sideOrder);
        PutLeBytes(out, static_cast<std::uint32_t>(s.size()), streamMode + 1);
        out.insert(out.end(), s.begin(), s.end());
    }
    if (a.extraByte) {
        // Bits 5 and 6 hold the number of extra lists, so there can be at most 3.
        out.push_back(static_cast<std::uint8_t>((a.skipped & 3) | a.extra.size() << 5 | (a.hasSecond ? 0x80 : 0)));
        // A non-zero value k is followed by k + 1 filler bytes, so 2 puts in three.
        if (a.skipped & 3) out.insert(out.end(), (a.skipped & 3) + 1u, 0xEE);
        for (const ExtraCity_t& e : a.extra) PutExtra(out, e, a.cityCount);
        if (a.hasSecond) {
            const Bytes_t s = EncodeHnumStream(a.second, true, shift, labels, a.sideOrder);
            // The second stream sits in a part of its own: a flag byte, a length of 1 or 2 bytes
            // and the stream, with the size of the whole in front.
            Bytes_t part = {static_cast<std::uint8_t>(1 | (a.longSecondLength ? 2 : 0))};
            PutLeBytes(part, static_cast<std::uint32_t>(s.size()), a.longSecondLength ? 2 : 1);
            part.insert(part.end(), s.begin(), s.end());
            PutVarnum(out, static_cast<std::uint32_t>(part.size()));
            out.insert(out.end(), part.begin(), part.end());
        }
    }
    if (a.labelMask == 0) {
        Bytes_t list;
        for (const MaskRun_t& m : a.maskList) {
            // The top 2 bits give the size of the mask value in bytes, the low 6 the node count
            // less 1, so an entry covers up to 64 nodes.
            list.push_back(static_cast<std::uint8_t>(m.bytes << 6 | (m.nodes - 1)));
            PutLeBytes(list, m.value, m.bytes);
        }
        PutVarnum(out, static_cast<std::uint32_t>(list.size()));
        out.insert(out.end(), list.begin(), list.end());
    }
    if (next >= 0) PutLeBytes(out, static_cast<std::uint32_t>(next), 3);
    return out;
}

namespace {

constexpr std::uint32_t kNodHeader = 0x7F;
constexpr std::uint16_t kRecordFlags = (12 << 2) | (12 << 7);  // 20-bit NET offsets, 12-bit node offsets
// The width that Record's 12, 8 and 12 bits per road must add up to.
constexpr unsigned kEntryBits = 12 + 20;

// A routing record with the graph's roads; far nodes: node ids of the targets.
Bytes_t Record(const NetGraph_t& g, const std::vector<std::uint32_t>& netOffsets, std::uint32_t start,
               const std::vector<std::uint32_t>& firstNodeOffsets, const std::vector<std::uint32_t>& far)
{
    // The fixed part is filled in by position and the tables are appended behind it. The three
    // counts have one byte each, which limits roads and far nodes to 255.
    Bytes_t r(19, 0);
    PutLe(r, 0, kRecordFlags, 2);
    PutLe(r, 2, static_cast<std::uint32_t>(g.lonBase), 4);
    PutLe(r, 6, static_cast<std::uint32_t>(g.latBase), 4);
    PutLe(r, 10, 0, 4);
    PutLe(r, 14, kEntryBits, 2);
    r[16] = static_cast<std::uint8_t>(g.roads.size());
    r[17] = static_cast<std::uint8_t>(far.size());
    r[18] = static_cast<std::uint8_t>(g.roads.size());  // one class run per road
    MsbBitWriter_t bits;
    for (std::size_t i = 0; i < g.roads.size(); ++i) {
        const NetRoad_t& road = g.roads[i];
        // Together with the next 8 bits this makes up the 20-bit NET field. The offset has just
        // those 8 bits, so roads must lie below 256 in the NET data.
        std::uint32_t h = 0x100 | (road.oneWay ? 0x08 : 0) | (road.onePiece ? 0x200 : 0) |
                          (road.firstShape ? 0x400 : 0) | (road.upper ? 0x800 : 0);
        bits.Put(h, 12);
        bits.Put(netOffsets[i], 8);
        // A distance back from this record to the road's first node, so start must not be below
        // that node's offset.
        bits.Put(start - firstNodeOffsets[i], 12);
    }
    r.insert(r.end(), bits.bytes.begin(), bits.bytes.end());
    for (std::uint32_t id : far) {
        r.push_back(id & 0xFF);
        r.push_back((id >> 8) & 0xFF);
        r.push_back((id >> 16) & 0xFF);
    }
    for (std::size_t i = 0; i < g.roads.size(); ++i) {
        // A class run is the class and the index of the first road it applies to; with one run per
        // road nothing has to be merged.
        r.push_back(g.roads[i].cls & 0x3F);
        r.push_back(static_cast<std::uint8_t>(i));
    }
    return r;
}

} // namespace

// NET comes first, then the node lists, then two routing records around the nodes. Node positions
// follow from the size of record 0, so sizes are measured before the real values are filled in.
BuiltNet_t BuildNet(const NetGraph_t& g)
{
    BuiltNet_t out;
    // NET: each road's piece list, read backwards, then its record. Laid out twice, so that an
    // address block can name a later road's offset.
    Bytes_t roads;
    std::vector<std::uint32_t> offsets(g.roads.size(), 0);
    // The first pass writes 0 for a next road. An offset takes 3 bytes whatever its value, so the
    // second pass puts the roads at the same places with the right offsets.
    for (int pass = 0; pass < 2; ++pass) {
    roads.clear();
    out.roadOffsets.clear();
    for (const NetRoad_t& road : g.roads) {
        Bytes_t geometry;  // in reading order
        if (!road.onePiece || road.upper) {
            geometry.push_back(0x01);  // block length, a 1-byte number (not used)
            if (!road.onePiece) {
                MsbBitWriter_t bits;
                // One more than the counts given, and at least 2, so a road of several pieces
                // needs a count.
                const std::uint32_t n = static_cast<std::uint32_t>(road.counts.size() + 1);
                const std::uint32_t dCode = (road.countWidth - 4) / 2;
                if (n <= 4) {
                    // The top two bits hold n - 2, and 3 there means that n follows in 8 bits. Two
                    // counts of width 6 make n = 3 and the code 5. Widths 4, 6, 8 and 10 have the
                    // codes 0 to 3.
                    bits.Put(((n - 2) << 2) | dCode, 4);
                } else {
                    bits.Put((3u << 2) | dCode, 4);
                    bits.Put(n, 8);
                }
                for (std::uint16_t c : road.counts) bits.Put(c, road.countWidth);
                geometry.insert(geometry.end(), bits.bytes.begin(), bits.bytes.end());
            }
            geometry.insert(geometry.end(), road.blocks.begin(), road.blocks.end());
        } else if (road.firstShape) {
            geometry.insert(geometry.end(), road.blocks.begin(), road.blocks.end());
        }
        if (road.kind >= 0) {
            // With a kind set, the bytes before the record are the kind and its lists, so any
            // piece list made above is dropped.
            if (!geometry.empty()) geometry.clear();  // the bytes before the record are these
            geometry.push_back(static_cast<std::uint8_t>(road.kind));
            if (road.kind & 1)
                for (std::size_t i = 0; i < road.directions.size(); i += 2)
                    geometry.push_back(static_cast<std::uint8_t>(
                        (road.directions[i] & 15) | (i + 1 < road.directions.size() ? road.directions[i + 1] << 4 : 0)));
            // Bits 2 and 3 of the kind give half the width of a language value; 0 means no such
            // list.
            const unsigned bits = ((road.kind >> 2) & 3) * 2;
            if (bits) {
                MsbBitWriter_t w;
                for (std::uint8_t l : road.languages) w.Put(l, bits);
                geometry.insert(geometry.end(), w.bytes.begin(), w.bytes.end());
            }
        }
        geometry.push_back(0);  // keeps records apart
        // A reader walks back from the record, so the bytes are stored last to first.
        std::reverse(geometry.begin(), geometry.end());
        roads.insert(roads.end(), geometry.begin(), geometry.end());
        // Taken after the piece list and before the labels: a road's offset names its record, not
        // the bytes in front.
        out.roadOffsets.push_back(static_cast<std::uint32_t>(roads.size()));
        // Record: labels, flag byte, length, one level count, the line references.
        std::vector<std::uint32_t> labels = road.labels;
        // A record has at least one label, since the end of the list is marked on a label.
        if (labels.empty()) labels.push_back(road.label);
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const bool value = i < road.labelValues.size() && road.labelValues[i] >= 0;
            // The label has 22 bits, bit 22 says that a 3-byte value follows and bit 23 marks the
            // last. Labels 0x10 and 0x20 give 10 00 00 and 20 00 80.
            const std::uint32_t e =
                (labels[i] & 0x3FFFFF) | (value ? 0x400000 : 0) | (i + 1 == labels.size() ? 0x800000 : 0);
            roads.insert(roads.end(), {static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8),
                                       static_cast<std::uint8_t>(e >> 16)});
            if (value) {
                const auto v = static_cast<std::uint32_t>(road.labelValues[i]);
                roads.insert(roads.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v >> 16)});
            }
        }
        // The tables hang on the node block, so a road with a table but no nodes needs the block
        // too.
        const bool nodeBlock = road.hasNodes || !road.linkTable.empty() || !road.signTable.empty() || road.markKind;
        roads.push_back(static_cast<std::uint8_t>((road.kind >= 0 ? 0x00 : 0x04) | (road.hasAddress ? 0x02 : 0) |
                                                  (nodeBlock ? 0x40 : 0)));
        roads.insert(roads.end(), {static_cast<std::uint8_t>(road.length), static_cast<std::uint8_t>(road.length >> 8),
                                   static_cast<std::uint8_t>(road.length >> 16)});
        roads.push_back(static_cast<std::uint8_t>(0x80 | road.lineIds.size()));
        // Bits 8 to 15 of an id are not stored: 0x00050003 becomes 03 05 00. The count before has
        // 7 bits, so a road takes at most 127 lines.
        for (std::uint32_t id : road.lineIds)
            roads.insert(roads.end(), {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 16),
                                       static_cast<std::uint8_t>(id >> 24)});
        if (nodeBlock) {
            const bool tables = !road.linkTable.empty() || !road.signTable.empty() || road.markKind;
            roads.push_back(static_cast<std::uint8_t>((road.hasNodes ? 0x01 : 0) | (road.nodeClass & 7) << 1 |
                                                      (road.nodeLevel & 7) << 4 | (tables ? 0x80 : 0)));
            if (road.hasNodes) {
                const std::size_t steps = road.stepNodes.size();
                PutLe(roads, roads.size(), road.firstNodeId, 3);
                PutLe(roads, roads.size(), static_cast<std::uint32_t>(steps), 2);
                // One bit per step, lowest first; 10 steps take 2 bytes.
                Bytes_t bitmap((steps + 7) / 8, 0);
                for (std::size_t i = 0; i < steps; ++i)
                    if (road.stepNodes[i]) bitmap[i / 8] = static_cast<std::uint8_t>(bitmap[i / 8] | 1u << (i % 8));
                roads.insert(roads.end(), bitmap.begin(), bitmap.end());
            }
            if (tables) {
                // Says which tables follow. They are copied as given, so a table must bring its
                // own length.
                roads.push_back(static_cast<std::uint8_t>((road.linkTable.empty() ? 0 : 1) | (road.signTable.empty() ? 0 : 2) |
                                                          (road.markKind & 3) << 2));
                roads.insert(roads.end(), road.linkTable.begin(), road.linkTable.end());
                roads.insert(roads.end(), road.signTable.begin(), road.signTable.end());
                roads.insert(roads.end(), road.markTable.begin(), road.markTable.end());
            }
        }
        if (road.hasAddress) {
            // An index into the roads; at throws if there is no such road.
            const int next = road.address.nextRoad;
            const Bytes_t a = EncodeAddress(road.address, g.shiftValue, static_cast<unsigned>(labels.size()),
                                            next >= 0 ? std::int64_t{offsets.at(static_cast<std::size_t>(next))} : -1);
            roads.insert(roads.end(), a.begin(), a.end());
        }
    }
    // The second pass reads these as the next-road offsets.
    offsets = out.roadOffsets;
    }
    const std::uint32_t netData = 0x40;
    out.net = SubfileHeader("NET", g.geometryTable ? 67 : 59);
    if (g.geometryTable) PutLe(out.net, 0x3B, static_cast<std::uint32_t>(g.geometryTable) << 2, 4);
    PutLe(out.net, 0x15, netData, 4);
    PutLe(out.net, 0x19, static_cast<std::uint32_t>(roads.size()), 4);
    out.net[0x1D] = 0;
    // The shift is stored less 5 beside a byte that announces it: 12 becomes 7. A shift of 0
    // leaves both bytes 0.
    if (g.shiftValue) {
        out.net[0x35] = 1;
        out.net[0x36] = static_cast<std::uint8_t>(g.shiftValue - 5);
    }
    out.net.resize(netData, 0);
    out.net.insert(out.net.end(), roads.begin(), roads.end());
    if (!g.segments.empty()) {
        // The segment table: per segment the road's offset in 3 bytes.
        PutLe(out.net, 0x1E, static_cast<std::uint32_t>(out.net.size()), 4);
        // Both table fields are set before the entries are appended, because the table's offset is
        // the size of the file up to here.
        PutLe(out.net, 0x22, static_cast<std::uint32_t>(3 * g.segments.size()), 4);
        for (std::uint16_t r : g.segments) {
            const std::uint32_t v = out.roadOffsets.at(r);
            out.net.insert(out.net.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                           static_cast<std::uint8_t>(v >> 16)});
        }
    }

    // NOD: record 0 with the nodes after it, record 1 naming them.
    std::vector<std::uint32_t> far;
    // Lists each link target once, in order of first use; a link then names its target by its
    // place in this list.
    for (const NetNode_t& node : g.nodes)
        for (const auto& link : node.links)
            if (std::find(far.begin(), far.end(), link.second) == far.end()) far.push_back(link.second);
    // Node offsets follow record 0; every node header is 4 bytes and its list a few more.
    std::vector<Bytes_t> nodeBytes;
    for (const NetNode_t& node : g.nodes) {
        Bytes_t b = {0x40};  // 12-bit deltas, 9-bit targets
        MsbBitWriter_t bits;
        // Twelve bits in two's complement: -1 is 0xFFF.
        bits.Put(static_cast<std::uint32_t>(node.dlon) & 0xFFF, 12);
        bits.Put(static_cast<std::uint32_t>(node.dlat) & 0xFFF, 12);
        // The end of a node's list is marked on its last entry, so a node without links gets one
        // filler entry.
        if (node.links.empty()) {
            bits.Put(0x90, 8);  // kind 2 with a heading, last
            bits.Put(0, 8);
        }
        for (std::size_t i = 0; i < node.links.size(); ++i) {
            const bool last = i + 1 == node.links.size();
            // The top bit marks the last link, so a single one is 0xC0. The road index comes after
            // it, then the target's index in 8 bits and a closing 1.
            bits.Put((i == 0 ? 0x40 : 0x60) | (last ? 0x80 : 0), 8);  // forward link with target and road
            bits.Put(node.links[i].first, 8);
            const auto at = std::find(far.begin(), far.end(), node.links[i].second) - far.begin();
            bits.Put(static_cast<std::uint32_t>(at) << 1 | 1, 9);
        }
        b.insert(b.end(), bits.bytes.begin(), bits.bytes.end());
        nodeBytes.push_back(b);
    }
    std::vector<std::uint32_t> netOffsets(out.roadOffsets);
    // Sizes do not depend on the offsets, so lay out once with placeholders.
    const std::vector<std::uint32_t> zeros(g.roads.size(), 0);
    const std::uint32_t rec0Size =
        static_cast<std::uint32_t>(Record(g, netOffsets, 0, zeros, std::vector<std::uint32_t>(far.size())).size());
    std::vector<std::uint32_t> nodeOffset;
    // The nodes follow record 0 without gaps, so the first lies right at its end.
    std::uint32_t at = rec0Size;
    for (const Bytes_t& b : nodeBytes) {
        nodeOffset.push_back(at);
        at += static_cast<std::uint32_t>(b.size());
    }
    // Also the start of record 1.
    const std::uint32_t end0 = at;
    for (std::uint32_t off : nodeOffset) out.nodeIds.push_back(off);
    std::vector<std::uint32_t> farIds;
    // Link targets are indexes into g.nodes and must be in range, as nothing checks them here.
    for (std::uint32_t n : far) farIds.push_back(nodeOffset[n]);
    // Record 0 starts at 0 and gets distances of 0. Record 1 counts back from its own start: at
    // 200, with a road's first node at 60, the distance is 140.
    std::vector<std::uint32_t> first0(g.roads.size(), 0), first1;
    for (const NetRoad_t& road : g.roads) first1.push_back(nodeOffset[road.firstNode]);
    Bytes_t section = Record(g, netOffsets, 0, first0, farIds);
    for (const Bytes_t& b : nodeBytes) section.insert(section.end(), b.begin(), b.end());
    Bytes_t rec1 = Record(g, netOffsets, end0, first1, {});
    section.insert(section.end(), rec1.begin(), rec1.end());
    const std::uint32_t end1 = static_cast<std::uint32_t>(section.size());

    out.nod = SubfileHeader("NOD", kNodHeader);
    const std::uint32_t sectionAt = 0x80;
    const std::uint32_t tableAt = sectionAt + end1;
    PutLe(out.nod, 0x67, sectionAt, 4);
    PutLe(out.nod, 0x6B, end1, 4);
    PutLe(out.nod, 0x6F, 2, 2);
    PutLe(out.nod, 0x71, tableAt, 4);
    // Two entries of two bytes.
    PutLe(out.nod, 0x75, 4, 4);
    PutLe(out.nod, 0x79, 2, 2);
    PutLe(out.nod, 0x7B, 1, 4);  // 2-byte entries
    out.nod.resize(sectionAt, 0);
    out.nod.insert(out.nod.end(), section.begin(), section.end());
    // The entries are the section offsets where record 0's nodes end and where record 1 ends. With
    // two bytes each, the section must stay below 65536.
    out.nod.push_back(end0 & 0xFF);
    out.nod.push_back((end0 >> 8) & 0xFF);
    out.nod.push_back(end1 & 0xFF);
    out.nod.push_back((end1 >> 8) & 0xFF);
    return out;
}

// Builds one group of road references: a size, a byte of width codes, the base, the packed counts,
// then the single entries and the pairs.
Bytes_t RoadRefGroup(std::uint8_t base, const std::vector<std::uint8_t>& single,
                     const std::vector<std::pair<std::uint8_t, std::uint8_t>>& pairs)
{
    // Width codes: 4-bit counts for c1 and c3 when present.
    std::uint8_t codes = 0;
    std::uint32_t packed = 0;
    unsigned width = 0;
    if (!single.empty()) {
        codes |= 1;
        // Counts are stored less 1 in 4 bits, so a list holds up to 16 entries. Three singles and
        // two pairs pack into 0x12; an empty list takes no bits.
        packed |= static_cast<std::uint32_t>(single.size() - 1) << width;
        width += 4;
    }
    if (!pairs.empty()) {
        codes |= 1 << 4;
        packed |= static_cast<std::uint32_t>(pairs.size() - 1) << width;
        width += 4;
    }
    Bytes_t body = {codes, base};
    for (unsigned i = 0; i < (width + 7) / 8; ++i) body.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
    body.insert(body.end(), single.begin(), single.end());
    for (const auto& p : pairs) {
        body.push_back(p.first);
        body.push_back(p.second);
    }
    // The size leaves itself out: a body of 6 bytes gives 0D. One byte holds it, so the body must
    // stay below 128 bytes.
    const auto head = static_cast<std::uint8_t>(body.size() << 1 | 1);
    body.insert(body.begin(), head);
    return body;
}

// Collects the block as single bits first and packs them last, because the block's length decides
// how many of the first bits go into the head.
Bytes_t ShapeBlock(const ShapeBlock_t& block, const std::vector<std::pair<std::uint32_t, unsigned>>& codes)
{
    // The bits of the block from its flags on, one per entry.
    std::vector<std::uint8_t> bits;
    const auto put = [&bits](std::uint32_t v, unsigned n) {
        for (unsigned i = n; i-- > 0;) bits.push_back(static_cast<std::uint8_t>((v >> i) & 1));
    };
    const auto symbol = [&](std::uint32_t v) {
        // A pair in codes is the code and its length for the value at that index, so codes must
        // reach the largest magnitude and run length used.
        if (v >= codes.size()) throw std::out_of_range("symbol without a code");
        put(codes[v].first, codes[v].second);
    };
    // 0 stands for signs given with each value, 10 for all positive and 11 for all negative.
    const auto scheme = [&](int sign) {
        if (sign == 0)
            put(0, 1);
        else
            put(sign < 0 ? 3 : 2, 2);
    };
    const auto value = [&](std::int32_t d, int sign) {
        symbol(static_cast<std::uint32_t>(d < 0 ? -d : d));
        // Zero has no sign bit. Under a fixed sign nothing is written for it, so the values must
        // already agree with the block's sign: -3 in a mixed block is symbol 3 and a 1.
        if (sign == 0 && d != 0) put(d < 0 ? 1 : 0, 1);
    };
    put(block.nodeBits, 1);
    put(block.backwards, 1);
    put(block.flagRuns, 1);
    scheme(block.lonSign);
    scheme(block.latSign);
    for (const auto& run : block.runs) {
        // There are two ways to end a run: a point count in front, or a bit after each point that
        // is 1 on the last.
        if (!block.flagRuns) symbol(static_cast<std::uint32_t>(run.size()));
        for (std::size_t i = 0; i < run.size(); ++i) {
            value(run[i].dlon, block.lonSign);
            value(run[i].dlat, block.latSign);
            if (block.nodeBits) put(run[i].node, 1);
            if (block.flagRuns) put(i + 1 == run.size(), 1);
        }
    }
    if (block.endMark) {
        if (block.flagRuns) {
            // The end mark is a point that does not move, or in the counted form a run of length
            // 0.
            value(0, block.lonSign);
            value(0, block.latSign);
            if (block.nodeBits) put(0, 1);
        } else {
            symbol(0);
        }
    }
    // The field code's value takes the first 2, 6 or 10 bits (by the block's length), the bytes
    // after it the rest.
    const auto pack = [&](std::size_t from) {
        Bytes_t out;
        for (std::size_t i = from; i < bits.size(); ++i) {
            if ((i - from) % 8 == 0) out.push_back(0);
            out.back() = static_cast<std::uint8_t>(out.back() | bits[i] << (7 - (i - from) % 8));
        }
        // A block has at least one data byte, even if the head took all the bits.
        if (out.empty()) out.push_back(0);
        return out;
    };
    const auto head = [&](unsigned n) {
        std::uint32_t v = 0;
        // Missing bits count as 0.
        for (unsigned i = 0; i < n; ++i) v = v << 1 | (i < bits.size() ? bits[i] : 0);
        return v;
    };
    Bytes_t data = pack(2);
    Bytes_t out;
    if (data.size() <= 31) {
        // The short head has bit 0 clear, 2 block bits and a 5-bit size: 5 bytes with first bits
        // 10 give 2C.
        out.push_back(static_cast<std::uint8_t>(data.size() << 3 | head(2) << 1));
    } else if (pack(6).size() <= 255) {
        // The head now takes 6 bits instead of 2, so the data is packed again from bit 6 and can
        // come out shorter.
        data = pack(6);
        out.push_back(static_cast<std::uint8_t>(head(6) << 2 | 1));
        out.push_back(static_cast<std::uint8_t>(data.size()));
    } else {
        data = pack(10);
        if (data.size() > 0xFFF) throw std::length_error("shape block too long");
        const std::uint32_t v = head(10);
        out.push_back(static_cast<std::uint8_t>((v & 0x3F) << 2 | 3));
        // The 12-bit size shares two bytes with the upper 4 of the 10 head bits; the lower 6 are
        // in the first byte.
        const std::uint32_t word = static_cast<std::uint32_t>(data.size()) << 4 | v >> 6;
        out.push_back(static_cast<std::uint8_t>(word));
        out.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes_t EncodeBitRoad(const BitRoad_t& r)
{
    Bytes_t out;
    // Bits 2 to 4 are the caller's. The others are derived from the content, so they agree with
    // what is written below.
    std::uint8_t flags = static_cast<std::uint8_t>(r.flags & 0x1C);
    if (!r.labels.empty()) flags |= 0x01;
    if (r.hasBlock) flags |= 0x02;
    if (r.hasTail) flags |= 0x20;
    out.push_back(flags);
    for (std::size_t i = 0; i < r.labels.size(); ++i) {
        // A missing flag counts as not set.
        const bool flag = i < r.labelFlags.size() && r.labelFlags[i];
        PutLeBytes(out, (r.labels[i] & 0x3FFFFF) | (flag ? 0x400000u : 0) | (i + 1 == r.labels.size() ? 0x800000u : 0), 3);
    }
    if (r.hasBlock) {
        PutVarnum(out, static_cast<std::uint32_t>(r.block.size()));
        out.insert(out.end(), r.block.begin(), r.block.end());
    }
    // Without a tail its fields are ignored, even if they are filled in.
    if (!r.hasTail) return out;
    // The value width doubles as its own code in bits 1 and 2, so it has to be 0, 2, 4 or 6.
    std::uint8_t tail = static_cast<std::uint8_t>((r.valueBits & 6) | (r.tailValue & 3) << 6);
    if (!r.fourBit.empty()) tail |= 0x01;
    if (r.nextRoad >= 0) tail |= 0x08;
    if (r.hasLinkTable) tail |= 0x10;
    if (r.hasSignTable) tail |= 0x20;
    out.push_back(tail);
    const auto group = [&](const std::vector<std::uint8_t>& v, unsigned bits) {
        // A new writer per group starts each one on a byte of its own.
        MsbBitWriter_t w;
        for (std::uint8_t x : v) w.Put(x, bits);
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
    };
    if (!r.fourBit.empty()) group(r.fourBit, 4);
    if (r.valueBits) group(r.values, r.valueBits);
    if (r.nextRoad >= 0) PutLeBytes(out, static_cast<std::uint32_t>(r.nextRoad), 3);
    for (const auto* b : {r.hasLinkTable ? &r.linkTable : nullptr, r.hasSignTable ? &r.signTable : nullptr})
        if (b) {
            // A table that is announced but empty is still written, with size 0.
            PutVarnum(out, static_cast<std::uint32_t>(b->size()));
            out.insert(out.end(), b->begin(), b->end());
        }
    return out;
}

// Puts the roads one after another behind the header and answers their offsets if offsets is not
// null.
Bytes_t BuildBitNet(const std::vector<BitRoad_t>& roads, std::uint8_t shift, std::vector<std::uint32_t>* offsets)
{
    const std::uint32_t data = 0x70;
    Bytes_t net = SubfileHeader("NET", 0x64);
    net.resize(data, 0);
    if (offsets) offsets->clear();
    for (const BitRoad_t& r : roads) {
        while ((net.size() - data) % (1u << shift)) net.push_back(0);
        // Offsets count units of 1 << shift, so records are padded to such a unit first. With
        // shift 2 a 5-byte record puts the next at byte 8, offset 2.
        if (offsets) offsets->push_back(static_cast<std::uint32_t>((net.size() - data) >> shift));
        const Bytes_t b = EncodeBitRoad(r);
        net.insert(net.end(), b.begin(), b.end());
    }
    PutLe(net, 0x43, data, 4);
    // Known only now that all roads are in place.
    PutLe(net, 0x47, static_cast<std::uint32_t>(net.size() - data), 4);
    net[0x4B] = shift;
    return net;
}

Bytes_t MsbBits(const std::vector<std::pair<std::uint32_t, unsigned>>& fields)
{
    MsbBitWriter_t w;
    for (const auto& f : fields) w.Put(f.first, f.second);
    return w.bytes;
}

// Writes one routing record, its nodes at the places GraphNodeId gives, a table with one entry,
// and the optional boundary tables and extra bytes. Counts come from the lists, but the flags are
// the caller's and must match what the lists hold.
BuiltNod_t BuildGraphNod(const GraphNod_t& g)
{
    const GraphRecord_t& r = g.record;
    Bytes_t rec;
    PutLeBytes(rec, r.flags, 2);
    PutLeBytes(rec, static_cast<std::uint32_t>(r.lon), 4);
    PutLeBytes(rec, static_cast<std::uint32_t>(r.lat), 4);
    PutLeBytes(rec, r.netBase, 4);
    PutLeBytes(rec, r.roadBits, 2);
    rec.push_back(static_cast<std::uint8_t>(r.roads.size()));
    rec.push_back(static_cast<std::uint8_t>(r.far.size()));
    rec.push_back(static_cast<std::uint8_t>(r.runs.size()));
    // The mask count exists only under flag 0x800, while the masks below are written whenever
    // given, so masks need that flag.
    if (r.flags & 0x800) rec.push_back(static_cast<std::uint8_t>(r.masks.size()));
    MsbBitWriter_t table;
    for (const auto& entry : r.roads) {
        unsigned used = 0;
        for (const auto& f : entry) {
            table.Put(f.first, f.second);
            used += f.second;
        }
        // Entries have a fixed width: a longer one would shift those after it, and a shorter one
        // is filled with zero bits.
        if (used > r.roadBits) throw std::out_of_range("road entry longer than its width");
        for (; used < r.roadBits; ++used) table.Put(0, 1);
    }
    rec.insert(rec.end(), table.bytes.begin(), table.bytes.end());
    for (std::uint32_t id : r.far) PutLeBytes(rec, id, 3);
    for (const auto& run : r.runs) {
        // The second member of the pair goes first.
        rec.push_back(run.second);
        rec.push_back(run.first);
    }
    for (std::uint16_t m : r.masks) PutLeBytes(rec, m, 2);
    // The low two flag bits give the size of the length field. With 0 there is no length, so the
    // tail should be empty.
    PutLeBytes(rec, static_cast<std::uint32_t>(r.tail.size()), r.flags & 3);
    rec.insert(rec.end(), r.tail.begin(), r.tail.end());
    if (r.flags & 0x1000) rec.push_back(r.option);
    // The record has to end before the first node's place, or the resize below would cut it.
    if (rec.size() > GraphNodeId(0)) throw std::out_of_range("routing record too long");
    Bytes_t section = rec;
    for (std::size_t k = 0; k < r.nodes.size(); ++k) {
        if (r.nodes[k].size() > 0x80) throw std::out_of_range("node too long");
        // Fills the gap up to the node's place with zeros.
        section.resize(GraphNodeId(static_cast<std::uint32_t>(k)), 0);
        section.insert(section.end(), r.nodes[k].begin(), r.nodes[k].end());
    }
    section.resize(GraphNodeId(static_cast<std::uint32_t>(r.nodes.size())), 0);
    const std::uint32_t sectionAt = 0x80;
    BuiltNod_t out;
    out.section = sectionAt;
    out.nod = SubfileHeader("NOD", kNodHeader);
    PutLe(out.nod, 0x1D, g.flags, 4);
    const std::uint32_t end = static_cast<std::uint32_t>(section.size());
    const std::uint32_t tableAt = sectionAt + end;
    PutLe(out.nod, 0x67, sectionAt, 4);
    PutLe(out.nod, 0x6B, g.noSection ? 0 : end, 4);
    PutLe(out.nod, 0x6F, 2, 2);
    PutLe(out.nod, 0x71, tableAt, 4);
    PutLe(out.nod, 0x75, 2, 4);
    PutLe(out.nod, 0x79, 2, 2);
    PutLe(out.nod, 0x7B, 1, 4);
    out.nod.resize(sectionAt, 0);
    out.nod.insert(out.nod.end(), section.begin(), section.end());
    // The single table entry is the end of the section, in two bytes.
    PutLeBytes(out.nod, end, 2);
    PutLe(out.nod, 0x39, g.boundarySize, 2);
    if (!g.boundary.empty()) {
        // The offset is the file size before the table is appended. An empty table leaves its
        // offset and length at 0.
        PutLe(out.nod, 0x31, static_cast<std::uint32_t>(out.nod.size()), 4);
        PutLe(out.nod, 0x35, static_cast<std::uint32_t>(g.boundary.size()), 4);
        out.nod.insert(out.nod.end(), g.boundary.begin(), g.boundary.end());
    }
    if (!g.boundary2.empty()) {
        out.nod[0x3B] = g.boundaryLevel;
        PutLe(out.nod, 0x3F, static_cast<std::uint32_t>(out.nod.size()), 4);
        PutLe(out.nod, 0x43, static_cast<std::uint32_t>(g.boundary2.size()), 4);
        out.nod.insert(out.nod.end(), g.boundary2.begin(), g.boundary2.end());
    }
    // Tells the caller where the extra bytes start in the file.
    out.extra = static_cast<std::uint32_t>(out.nod.size());
    out.nod.insert(out.nod.end(), g.extra.begin(), g.extra.end());
    return out;
}

Bytes_t NetVarLen(std::uint32_t v)
{
    // The same tags as in PutVarnum, with a fourth size whose three low bits are 0 and which holds
    // 29 bits. 300 becomes B2 04.
    if (v < 0x80) return {static_cast<std::uint8_t>(v << 1 | 1)};
    if (v < 0x4000) return {static_cast<std::uint8_t>((v & 0x3F) << 2 | 2), static_cast<std::uint8_t>(v >> 6)};
    if (v < 0x200000)
        return {static_cast<std::uint8_t>((v & 0x1F) << 3 | 4), static_cast<std::uint8_t>(v >> 5),
                static_cast<std::uint8_t>(v >> 13)};
    return {static_cast<std::uint8_t>((v & 0x1F) << 3), static_cast<std::uint8_t>(v >> 5), static_cast<std::uint8_t>(v >> 13),
            static_cast<std::uint8_t>(v >> 21)};
}

namespace {

// The code k (width 2 << k bits) of the narrowest of 2, 4, 8 and 16 bits that holds v.
unsigned NetWidthCode(std::uint32_t v)
{
    unsigned k = 0;
    while (k < 3 && v >= (1u << (2u << k))) ++k;
    if (v >= 0x10000) throw std::out_of_range("a table value beyond 16 bits");
    return k;
}

Bytes_t NetWithLength(const Bytes_t& body)
{
    // The length does not count itself.
    Bytes_t out = NetVarLen(static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

} // namespace

// Packs the entries at one fixed size, chosen from the largest values in the table, so a first
// pass has to look at all of them.
Bytes_t EncodeNodeLinkTable(const std::vector<NodeLinkEntry_t>& entries, bool byteCount)
{
    std::uint32_t most0 = 0, most1 = 0, mostGroup = 0;
    for (const NodeLinkEntry_t& e : entries) {
        most0 = std::max(most0, e.step);
        most1 = std::max(most1, e.refStep);
        mostGroup = std::max(mostGroup, e.group);
    }
    if (mostGroup >= 16) throw std::out_of_range("a sign group beyond 15");
    const unsigned k0 = NetWidthCode(most0), k1 = NetWidthCode(most1);
    // The two low bits of a group fit beside the road offset. The two high bits need a field of
    // their own, present for all entries as soon as one group is 4 or more.
    const bool third = mostGroup >= 4;
    const unsigned w0 = 2u << k0, w1 = 2u << k1, w2 = third ? 2 : 0;
    // The packed fields rounded up to bytes, plus 3 for the road: two 4-bit fields make 4 bytes.
    const std::size_t entrySize = (w0 + w1 + w2 + 7) / 8 + 3;
    Bytes_t body = {static_cast<std::uint8_t>(k0 | k1 << 2 | (third ? 0x10 : 0) | (byteCount ? 0x20 : 0))};
    if (byteCount) {
        const std::uint32_t n = static_cast<std::uint32_t>(entrySize * entries.size());
        if (n < 128) {
            // Bit 0 tells whether a second byte follows: 200 is 91 01. Two bytes hold sizes below
            // 32768.
            body.push_back(static_cast<std::uint8_t>(n << 1));
        } else {
            body.push_back(static_cast<std::uint8_t>((n % 128) << 1 | 1));
            body.push_back(static_cast<std::uint8_t>(n / 128));
        }
    }
    for (const NodeLinkEntry_t& e : entries) {
        const std::uint64_t packed = e.step | std::uint64_t{e.refStep} << w0 | std::uint64_t{e.group >> 2} << (w0 + w1);
        // Happens when both steps take 16 bits and the group field is there. The 34 bits need a
        // fifth byte, which then holds just the group's high bits.
        if (w0 + w1 + w2 >= 33) {
            PutLe(body, body.size(), static_cast<std::uint32_t>(packed), 4);
            body.push_back(static_cast<std::uint8_t>(e.group >> 2));
        } else {
            for (std::size_t i = 0; i < (w0 + w1 + w2 + 7) / 8; ++i) body.push_back(static_cast<std::uint8_t>(packed >> (8 * i)));
        }
        // Group 6 leaves 2 here, above the 22-bit road offset, and 1 in the group field.
        PutLe(body, body.size(), (e.road & 0x3FFFFF) | (e.group & 3) << 22, 3);
    }
    return NetWithLength(body);
}

// Encodes the groups of all steps first, because the index in front of them holds their offsets
// and its field widths depend on their total size.
Bytes_t EncodeSignTable(const std::vector<SignStep_t>& steps)
{
    Bytes_t groups;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> index;  // (step, offset of its groups)
    for (const SignStep_t& s : steps) {
        // The offset is taken before the step's groups are added. A step without groups has the
        // same offset as the next one.
        index.push_back({s.step, static_cast<std::uint32_t>(groups.size())});
        for (const auto& group : s.groups) {
            // A placeholder for the byte that says which of the three lists are present.
            Bytes_t g = {0};
            for (unsigned list = 0; list < 3; ++list) {
                std::vector<std::pair<std::uint8_t, std::uint32_t>> of;
                for (const auto& e : group)
                    if (e.first / 2 == list) of.push_back(e);
                if (of.empty()) continue;
                g[0] = static_cast<std::uint8_t>(g[0] | 1u << list);
                for (std::size_t i = 0; i < of.size(); ++i)
                    PutLe(g, g.size(), (of[i].second & 0x3FFFFF) | (of[i].first & 1u) << 22 | (i + 1 == of.size() ? 0x800000u : 0), 3);
            }
            const Bytes_t withLength = NetWithLength(g);
            groups.insert(groups.end(), withLength.begin(), withLength.end());
        }
    }
    std::uint32_t mostStep = 0;
    for (const auto& [step, offset] : index) mostStep = std::max(mostStep, step);
    // The total size of the groups is no smaller than any offset, so its width fits them all.
    const unsigned k0 = NetWidthCode(mostStep), k1 = NetWidthCode(static_cast<std::uint32_t>(groups.size()));
    const unsigned w0 = 2u << k0, w1 = 2u << k1;
    const bool wide = index.size() > 255;
    Bytes_t body = {static_cast<std::uint8_t>(k0 | k1 << 2 | (wide ? 0x10 : 0))};
    PutLe(body, body.size(), static_cast<std::uint32_t>(index.size()), wide ? 2 : 1);
    for (const auto& [step, offset] : index) {
        // The step is in the low bits with the offset above it. With 4-bit steps and 8-bit
        // offsets, step 3 at offset 20 is 0x143, stored as 43 01.
        const std::uint64_t v = step | std::uint64_t{offset} << w0;
        for (std::size_t i = 0; i < (w0 + w1 + 7) / 8; ++i) body.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    body.insert(body.end(), groups.begin(), groups.end());
    return NetWithLength(body);
}

} // namespace support
