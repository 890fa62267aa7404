/*
 * Builds the bytes of a search index, and a small routable map to search in, for tests.
 * BuildSearchIndex sorts the given content, writes records into an array indexed by section
 * number, and hands that array to BuildRawSearchIndex, which lays out the header and the data.
 * Record numbers start at 1 and 0 stands for "none". Sections refer to one another by these
 * numbers and take field widths from each other's sizes, so the order of the steps matters. Names
 * go through one shared pool that becomes section 15 after the last name is added. The optional
 * per-map blocks are appended last, because they need final file offsets.
 */
#include "support/SUP_MapSearch.h"

#include "mapengine/reading/MDB_Srt.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <tuple>

namespace support {

namespace {

// Appends the low width bytes of v, least significant first: 0x1234 with width 2 gives 34 12.
// Higher bytes are dropped without an error, so the caller picks a width that holds the value.
void sxPut(Bytes_t& out, std::uint64_t v, unsigned width)
{
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Smallest number of bytes, 1 to 4, that holds v: 0 and 255 give 1, 256 gives 2. Zero still takes
// one byte, so a field sized from an empty section keeps a place in its record.
unsigned sxWidth(std::uint64_t v)
{
    unsigned w = 1;
    while (w < 4 && (v >> (8 * w))) ++w;
    return w;
}

// The index's order of names: the sort table at every level, else bytes.
class SxOrder_t {
public:
    // An empty srtBytes leaves open_ false, and the methods then compare plain bytes. Otherwise
    // the table is opened from an in-memory image, and a failure throws, so no index is built in
    // an unintended order.
    explicit SxOrder_t(const std::string& srtBytes, std::uint16_t id, std::uint16_t version)
    {
        if (srtBytes.empty()) return;
        auto image = std::make_shared<MemImage_t>();
        image->Put("SORT.SRT", Bytes_t(srtBytes.begin(), srtBytes.end()));
        if (MDB_srt_open_at(&srt_, MemImage_t::Location(image), "SORT.SRT", id, version) != 0)
            throw std::runtime_error("search index: the sort table does not open");
        open_ = true;
    }
    // Full comparison for sorting and for telling entries apart. The length limit grows with the
    // longer name, so it lies beyond the end of both: names of 4 and 7 bytes give 7 * 8 + 8 = 64.
    int Compare(const std::string& a, const std::string& b) const
    {
        if (!open_) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
        const int n = static_cast<int>(std::max(a.size(), b.size())) * 8 + 8;
        return MDB_srt_strncmp(&srt_, a.c_str(), b.c_str(), n, 255);
    }
    // Equal at the primary level over the first chars characters of both.
    bool SamePrefix(const std::string& a, const std::string& b, int chars) const
    {
        // Both names are cut by Prefix first, so characters the table ignores do not use up any of
        // the chars positions. Level 0 is passed here, where Compare passes 255.
        const std::string pa = Prefix(a, chars), pb = Prefix(b, chars);
        const int n = std::max(MDB_lbl_bytelen(Srt(), pa.c_str()), MDB_lbl_bytelen(Srt(), pb.c_str())) + 1;
        return MDB_srt_strncmp(Srt(), pa.c_str(), pb.c_str(), n, 0) == 0;
    }
    // The first chars characters of s that have a primary sort code (blanks, dots and other
    // characters the table ignores are left out, as they are in comparisons).
    std::string Prefix(const std::string& s, int chars) const
    {
        // Without a table a character is one byte, and a name shorter than chars is returned
        // whole.
        if (!open_) return s.substr(0, std::min<std::size_t>(static_cast<std::size_t>(chars), s.size()));
        std::string out;
        int kept = 0;
        // The loop counts kept characters, not bytes, so with multi-byte characters the result can
        // be longer than chars bytes. It is shorter when the name runs out first.
        for (const char* p = s.c_str(); *p && kept < chars;) {
            const char* q = MDB_srt_next_char(&srt_, p, nullptr);
            // A character step that does not advance would repeat forever, so the walk ends there.
            if (q == p) break;
            if (!Ignorable(p, q)) {
                out.append(p, static_cast<std::size_t>(q - p));
                ++kept;
            }
            p = q;
        }
        return out;
    }
    // Puts the character in front of a letter and compares one position at the primary level; if
    // the letter still matches, the character added nothing. Two letters are needed: "a" itself
    // passes the first probe, since "aa" and "a" agree in one position, but fails the second,
    // where "ab" meets "b".
    bool Ignorable(const char* p, const char* q) const
    {
        for (const char* letter : {"a", "b"}) {
            const std::string probe = std::string(p, static_cast<std::size_t>(q - p)) + letter;
            if (MDB_srt_strncmp(&srt_, probe.c_str(), letter, 1, 0) != 0) return false;
        }
        return true;
    }
    // Null when no table was opened, which tells the comparison functions that there is no table
    // to use.
    const MDB_srt_type* Srt() const { return open_ ? &srt_ : nullptr; }

private:
    MDB_srt_type srt_;
    bool open_ = false;
};

// One section while it is being filled. The bytes hold the records without any framing, and a
// recSize of 0 means that no fixed record size was set. BuildRawSearchIndex writes word3 only for
// sections 10 and 17, and format only for section 15.
struct SxSection_t {
    Bytes_t bytes;
    std::uint16_t recSize = 0;
    std::uint32_t flags = 0;
    std::uint32_t word3 = 0;
    std::uint8_t format = 0;
};

// Names of section 15. Offset 0 holds an empty name: a decoded place reference of 0 means
// "none", so no real name may sit there.
class SxNames_t {
public:
    SxNames_t() : bytes_(1, 0) {}
    // Returns the offset of a zero-terminated copy of s and stores equal strings once. On a new
    // pool "AB" gets offset 1 and takes bytes 1 to 3, so the next new name gets 4. Offsets stay
    // valid, as the pool only grows.
    std::uint32_t Add(const std::string& s)
    {
        auto it = at_.find(s);
        if (it != at_.end()) return it->second;
        const auto off = static_cast<std::uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
        at_[s] = off;
        return off;
    }
    const Bytes_t& Bytes() const { return bytes_; }

private:
    Bytes_t bytes_;
    std::map<std::string, std::uint32_t> at_;
};

// Order of items by a key string, then by their position.
template <typename Key>
std::vector<std::uint32_t> sxSorted(std::size_t n, const SxOrder_t& order, Key key)
{
    // Sorts positions rather than items, so callers can map each record back to its input. The
    // stable sort keeps items with equal keys in input order, which makes the output repeatable.
    std::vector<std::uint32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0u);
    std::stable_sort(idx.begin(), idx.end(), [&](std::uint32_t a, std::uint32_t b) {
        return order.Compare(key(a), key(b)) < 0;
    });
    return idx;
}

// A name-prefix block: a record at each new prefix of chars characters.
void sxPrefixBlock(Bytes_t& out, const std::vector<std::string>& names, const SxOrder_t& order)
{
    constexpr int chars = 2;
    // Both the record layout and chars are encoded here: 1 + 4 + 24 + 256 = 0x11D. A change to the
    // prefix length or to the target width has to change this word and the writes below together.
    constexpr std::uint16_t flags = 1 | (2 << 1) | (3 << 3) | ((chars - 1) << 8);  // 3-byte targets, 5-byte records
    Bytes_t block;
    sxPut(block, flags, 2);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Looks only at the name before, so names must come in the index's order; otherwise one
        // prefix would get several records.
        if (i && order.SamePrefix(names[i], names[i - 1], chars)) continue;
        std::string p = order.Prefix(names[i], chars);
        // Pads a short prefix with zero bytes and cuts one with multi-byte characters, so that
        // each record is exactly 2 + 3 bytes.
        p.resize(chars, '\0');
        block.insert(block.end(), p.begin(), p.end());
        // The target is the number of the first record with this prefix. For the names AB, AC, B,
        // Hilltop and three times Riverton, the targets are 1, 2, 3, 4 and 5.
        sxPut(block, i + 1, 3);
    }
    // The length goes in front of the block, so the block is built aside first. Five records take
    // 2 + 25 = 27 bytes, and the length is then the single byte 55.
    PutSearchVlen(out, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

// A name-prefix block over a list of runs, one per place (streets by city, region or country):
// each run has records of its own, the first at the run's first record.
void sxPlacePrefixBlock(Bytes_t& out, const std::vector<std::vector<std::string>>& runs, const SxOrder_t& order)
{
    constexpr int chars = 2;
    constexpr std::uint16_t flags = 1 | (2 << 1) | (3 << 3) | ((chars - 1) << 8);
    Bytes_t block;
    sxPut(block, flags, 2);
    // Number of records in the runs before this one. Targets count through the whole section, not
    // within a run.
    std::size_t at = 0;
    for (const std::vector<std::string>& names : runs) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // i restarts at 0 for each run, so its first name gets a record even when the run
            // before ended with the same prefix.
            if (i && order.SamePrefix(names[i], names[i - 1], chars)) continue;
            std::string p = order.Prefix(names[i], chars);
            p.resize(chars, '\0');
            block.insert(block.end(), p.begin(), p.end());
            // With runs of 3 and 2 names, the second run's first target is 3 + 0 + 1 = 4.
            sxPut(block, at + i + 1, 3);
        }
        at += names.size();
    }
    PutSearchVlen(out, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
}

// A street or point name index (sections 8 and 12).
SxSection_t sxNameIndex(const std::vector<std::string>& names, const SxOrder_t& order, std::uint8_t chars)
{
    SxSection_t s;
    // Sized for one more than the number of names, so 255 names already get 2-byte record numbers.
    const unsigned w = sxWidth(names.size() + 1);
    s.recSize = static_cast<std::uint16_t>(chars + w);
    // The prefix length is stored from bit 8 of the flags upwards, and it has to agree with the
    // chars bytes that each record starts with.
    s.flags = std::uint32_t(chars) << 8;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i && order.SamePrefix(names[i], names[i - 1], chars)) continue;
        std::string p = order.Prefix(names[i], chars);
        p.resize(chars, '\0');
        s.bytes.insert(s.bytes.end(), p.begin(), p.end());
        sxPut(s.bytes, i + 1, w);
    }
    return s;
}

// The per-map blocks behind the index, and their offsets into the map list: each block of 62
// bytes (length, then offset and count of each list, offsets from the block's start) followed
// by its lists of record numbers, each list's numbers as wide as its section's record count.
void sxAppendMapBlocks(Bytes_t& file, const SxSection_t* sec, std::uint32_t mapCount, unsigned mapW, unsigned refW10, bool compact)
{
    auto count = [&](int s) { return sec[s].recSize ? static_cast<std::uint32_t>(sec[s].bytes.size() / sec[s].recSize) : 0u; };
    auto mapOf = [&](int s, std::uint32_t n) {
        std::uint32_t v = 0;
        for (unsigned i = mapW; i-- > 0;) v = v << 8 | sec[s].bytes[(n - 1) * sec[s].recSize + i];
        return v;
    };
    // Unlike sxWidth this gives 0 for an empty section, whose lists hold no numbers to write.
    auto width = [](std::uint32_t n) -> unsigned { return n == 0 ? 0 : n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; };
    // The position in this array is the list's position in each block, so the order is part of the
    // format. Slot 1, section 10, is handled differently in several places below.
    const int targets[8] = {11, 10, 7, 5, 6, 20, 21, 22};
    std::vector<std::array<std::vector<std::uint32_t>, 8>> lists(mapCount + 1);
    for (int l = 0; l < 8; ++l) {
        const int s = targets[l];
        if (s == 10) {
            const std::size_t entry = 1 + refW10, n = sec[10].bytes.size() / entry;
            // Clears the top bit of a reference, which marks the start of a run of equal names.
            // With 2-byte references the mask is 0x7FFF.
            const std::uint32_t mask = (1u << (8 * refW10 - 1)) - 1;
            for (std::size_t k = 0; k < n; ++k) {
                std::uint32_t ref = 0;
                // The 1 skips the subtype byte in front of the reference.
                for (unsigned i = refW10; i-- > 0;) ref = ref << 8 | sec[10].bytes[k * entry + 1 + i];
                // The entry has no map of its own, so the map comes from the point record it
                // refers to. What is listed is the entry's own number in section 10, not the
                // point's.
                lists[mapOf(11, ref & mask)][1].push_back(static_cast<std::uint32_t>(k + 1));
            }
            continue;
        }
        for (std::uint32_t n = 1; n <= count(s); ++n) {
            // A compact list's record is a reference to a street, whose map it is.
            std::uint32_t map = 0;
            if (compact && s >= 20) {
                std::uint32_t ref = 0;
                for (unsigned i = sec[s].recSize; i-- > 0;) ref = ref << 8 | sec[s].bytes[(n - 1) * sec[s].recSize + i];
                map = mapOf(7, ref);
            } else {
                map = mapOf(s, n);
            }
            lists[map][static_cast<std::size_t>(l)].push_back(n);
        }
    }
    // Reads the file offset of section 1 from its descriptor, the first one in the header, at byte
    // 29.
    const std::uint32_t sec1 = static_cast<std::uint32_t>(file[29] | file[30] << 8 | file[31] << 16 | std::uint32_t(file[32]) << 24);
    for (std::uint32_t m = 1; m <= mapCount; ++m) {
        const auto at = static_cast<std::uint32_t>(file.size());
        // Fills bytes 4 to 7 of this map's entry in section 1. The offset is the file size before
        // the block is appended, which is where the block will start.
        for (unsigned i = 0; i < 4; ++i) file[sec1 + (m - 1) * 8 + 4 + i] = static_cast<std::uint8_t>(at >> (8 * i));
        Bytes_t block, data;
        // 62 is 2 bytes of length, eight 4-byte offsets and seven 4-byte counts: 2 + 32 + 28. The
        // list of section 10 has no count.
        sxPut(block, 62, 2);
        for (int l = 0; l < 8; ++l) {
            // Section 10 has at most one entry per point, so the number of points in section 11
            // bounds its entry numbers too.
            const unsigned w = width(targets[l] == 10 ? count(11) : count(targets[l]));
            const auto& list = lists[m][static_cast<std::size_t>(l)];
            // Offsets run over the data gathered so far. If the first list holds three 1-byte
            // numbers, the offsets are 62 and 65. An empty list has the same offset as the list
            // after it.
            sxPut(block, 62 + data.size(), 4);
            if (l != 1) sxPut(block, list.size(), 4);
            for (std::uint32_t v : list) sxPut(data, v, w);
        }
        file.insert(file.end(), block.begin(), block.end());
        file.insert(file.end(), data.begin(), data.end());
    }
}

} // namespace

// Repeats names on purpose: Arland and code 9490 occur in three maps, Riverton is three cities
// that belong to a country without a region, and Main Street is three streets. This covers merged
// entries, runs of equal names and ties that only the map or the input order settles. Streets and
// points name their city by its position in the list, counted from 0.
SearchIndexContent_t SampleSearchContent()
{
    SearchIndexContent_t s;
    s.mapIds = {101, 102, 103};
    s.countries = {{"Arland", 1, 1}, {"Arland", 2, 1}, {"Arland", 3, 1}, {"Brisk", 3, 2}};
    s.regions = {{"North", 1, 1, 1}, {"South", 2, 1, 1}, {"Hills", 3, 1, 2}};
    s.cities = {
        {"AB", 1, 1, 1, 0, 0x100},       // 0
        {"AC", 1, 2, 1, 0, 0x110},       // 1
        {"B", 2, 1, 1, 0, 0x120},        // 2: in South
        {"Riverton", 1, 3, 0, 1, 0x130}, // 3
        {"Riverton", 2, 2, 0, 1, 0x140}, // 4
        {"Riverton", 3, 1, 0, 1, 0x150}, // 5
        {"Hilltop", 3, 2, 1, 0, 0x160},  // 6: in Hills, Brisk
    };
    s.streets = {
        {"Main Street", 1, 0, 0x200, 0},   // 0 in AB
        {"Main Street", 1, 3, 0x210, 0},   // 1 in Riverton (map 1)
        {"Mill Lane", 1, 0, 0x220, 0},     // 2 in AB
        {"Via Roma", 2, 2, 0x230, 4},      // 3 in B, indexed as "Roma"
        {"Market Square", 3, 6, 0x240, 0}, // 4 in Hilltop
        {"Abbey Road", 1, 1, 0x250, 0},    // 5 in AC
        {"Main Street", 2, 4, 0x260, 0},   // 6 in Riverton (map 2)
    };
    s.pois = {
        {"Bakery Hub", 1, 2, 1, 0, 0x00010001, 0x300},  // 0
        {"Bank North", 1, 2, 2, 1, 0x00010002, 0x310},  // 1
        {"Cafe Luna", 2, 3, 2, 2, 0x00020001, 0x320},   // 2
        {"Castle", 3, 3, 0, 6, 0x00030001, 0x330},      // 3
        {"Bar Roma", 2, 3, 2, 2, 0x00020002, 0x340},    // 4
        {"Bakery Hub", 2, 2, 1, 2, 0x00020003, 0x350},  // 5
    };
    s.postals = {{"9490", 1, 1}, {"9490", 2, 1}, {"9490", 3, 1}, {"9491", 1, 2}, {"9485", 2, 2}};
    return s;
}

// Labels come first, as roads refer to them; the road network is built next, as lines refer to
// road offsets; the map comes last. Two roads share the label Main St but differ in house numbers
// and city, so a search by name alone finds both.
SearchTestMap_t BuildSearchTestMap()
{
    SearchTestMap_t out;
    LblBuilder_t lbl;
    out.main = lbl.AddLabel("Main St");
    out.cross = lbl.AddLabel("Cross Rd");
    // Gives one side the numbers a to b and the other a + 1 to b + 1: for 2 and 20, the ranges are
    // 2 to 20 and 3 to 21.
    auto numbered = [](std::int32_t a, std::int32_t b, std::int32_t city) {
        AddrData_t d;
        d.nodes = 1;
        d.postal.mode = 2;
        d.postal.single = 9;
        d.city.mode = 2;
        d.city.single = city;
        d.first.start = a;
        d.first.nodes = {{HnumRange_t{{HnumSide_t{a, b, 1, 0}, HnumSide_t{a + 1, b + 1, 2, 0}}}}};
        return d;
    };
    NetGraph_t g;
    g.shiftValue = 10;
    g.nodes.resize(2);
    g.nodes[0].links = {{0, 1}};
    NetRoad_t r0;
    r0.labels = {out.main};
    r0.hasAddress = true;
    r0.address = numbered(2, 20, 5);
    r0.lineIds = {0x00010001};
    NetRoad_t r1;
    r1.labels = {out.cross};
    r1.lineIds = {0x00010002};
    // Copies the label and the address flag as well as the address; only the address and the line
    // reference are replaced afterwards.
    NetRoad_t r2 = r0;
    r2.address = numbered(30, 40, 6);
    r2.lineIds = {0x00010003};
    g.roads = {r0, r1, r2};
    BuiltNet_t net = BuildNet(g);
    // Taken before anything is appended, so it is where the list of sorted roads starts.
    const auto at = static_cast<std::uint32_t>(net.net.size());
    // Roads in label order: Cross Rd, then the two Main St roads. A different label text may need
    // a different order here.
    for (int road : {1, 0, 2})
        for (int i = 0; i < 3; ++i) net.net.push_back(static_cast<std::uint8_t>(net.roadOffsets[road] >> (8 * i)));
    // Describes the appended list in the NET header: its offset, then its 9 bytes, then its record
    // size of 3. These must change together with the number of roads.
    PutLe(net.net, 0x27, at, 4);
    PutLe(net.net, 0x2B, 9, 4);
    PutLe(net.net, 0x2F, 3, 2);
    MapDesc_t d;
    d.levels = {{0, 24}};
    MapSubdiv_t sub;
    sub.lat = 0x080000;
    sub.lon = 0x100000;
    sub.halfWidth = 0x1000;
    sub.halfHeight = 0x1000;
    // With netRoad set, the label field carries a road's offset in the NET data instead of a
    // label, so lines can only be made after BuildNet.
    const auto line = [&](std::uint32_t road, std::int16_t dlon, std::int16_t dlat,
                          std::vector<std::pair<std::int32_t, std::int32_t>> deltas) {
        MapShape_t l;
        l.type = 6;
        l.netRoad = true;
        l.label = road;
        l.dlon = dlon;
        l.dlat = dlat;
        l.deltas = std::move(deltas);
        l.flagBits = true;
        // One flag per point, which is one more than the deltas: two deltas join three points.
        l.pointFlags.assign(l.deltas.size() + 1, 0);
        return l;
    };
    sub.lines = {line(net.roadOffsets[0], 0, 0, {{0, 100}, {0, 100}}), line(net.roadOffsets[1], -100, 100, {{100, 0}, {100, 0}}),
                 line(net.roadOffsets[2], 2000, 0, {{0, 100}, {0, 100}})};
    d.subdivs.push_back(sub);
    const std::string lblBytes = lbl.Build();
    d.raw["LBL"] = Bytes_t(lblBytes.begin(), lblBytes.end());
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    out.image = std::make_shared<MemImage_t>(16);
    BuildMap(d).InstallInto(*out.image);
    out.mapName = d.name;
    out.roads = net.roadOffsets;
    return out;
}

// The low bits of the first byte tell the length: a set bit 0 means 1 byte with 7 bits of value,
// 10 means 2 bytes with 14 bits, and 000 means 4 bytes with 29 bits. So 300 is stored as B2 04:
// 300 = 4 * 64 + 44, and 44 * 4 + 2 = 0xB2.
void PutSearchVlen(Bytes_t& out, std::uint32_t v)
{
    if (v < 0x80) {
        out.push_back(static_cast<std::uint8_t>(v << 1 | 1));
    } else if (v < 0x4000) {
        out.push_back(static_cast<std::uint8_t>((v & 0x3F) << 2 | 2));
        out.push_back(static_cast<std::uint8_t>(v >> 6));
    } else {
        // 5 bits go in the first byte and 24 in the next three, so 2^29 is the first value that
        // has no form.
        if (v >= (1u << 29)) throw std::runtime_error("search index: number too large");
        out.push_back(static_cast<std::uint8_t>((v & 0x1F) << 3));
        sxPut(out, v >> 5, 3);
    }
}

// The vectors in info run parallel to the content's vectors: element i is the record or entry
// number of input item i, and 0 means it has none. Pass null if they are not needed. Throws when
// the sort table does not open or the names outgrow their offsets.
Bytes_t BuildSearchIndex(const SearchIndexContent_t& indexContent, SearchIndexInfo_t* info)
{
    const SxOrder_t order(indexContent.srt, indexContent.sortId, indexContent.sortVersion);
    SearchIndexInfo_t local;
    // Filled even when the caller passes no info, because later sections read the record numbers
    // back from it.
    SearchIndexInfo_t& out = info ? *info : local;
    out = SearchIndexInfo_t{};
    SxNames_t names;
    // Indexed by section number, so element 0 stays unused.
    SxSection_t sec[39];

    const std::uint32_t mapCount = static_cast<std::uint32_t>(indexContent.mapIds.size());
    // Map numbers in the content count from 1 in the order of mapIds. Many sections store them in
    // this width: three maps take 1 byte.
    const unsigned mapW = sxWidth(mapCount);
    for (std::uint32_t id : indexContent.mapIds) sxPut(sec[1].bytes, id, 4);
    sec[1].recSize = 4;

    // Countries and regions of the maps (sections 14 and 13), by map and index.
    auto countryName = [&](std::uint32_t map, std::uint16_t index) -> std::string {
        for (const auto& c : indexContent.countries)
            if (c.map == map && c.index == index) return c.name;
        return {};
    };
    // The pointer refers into indexContent, which stays unchanged while the index is built. Null
    // means there is no such region.
    auto regionOf = [&](std::uint32_t map, std::uint16_t index) -> const SxRegion_t* {
        for (const auto& r : indexContent.regions)
            if (r.map == map && r.index == index) return &r;
        return nullptr;
    };
    // Name offsets are 3 bytes: the names section stays below 16 MiB for any fixture.
    {
        std::vector<const SxCountry_t*> c;
        for (const auto& x : indexContent.countries) c.push_back(&x);
        std::sort(c.begin(), c.end(), [](auto* a, auto* b) { return std::tie(a->map, a->index) < std::tie(b->map, b->index); });
        for (auto* x : c) {
            sxPut(sec[14].bytes, x->map, mapW);
            sxPut(sec[14].bytes, x->index, 2);
            sxPut(sec[14].bytes, names.Add(x->name), 3);
        }
        sec[14].recSize = static_cast<std::uint16_t>(mapW + 5);
        std::vector<const SxRegion_t*> r;
        for (const auto& x : indexContent.regions) r.push_back(&x);
        std::sort(r.begin(), r.end(), [](auto* a, auto* b) { return std::tie(a->map, a->index) < std::tie(b->map, b->index); });
        for (auto* x : r) {
            sxPut(sec[13].bytes, x->map, mapW);
            sxPut(sec[13].bytes, x->index, 2);
            sxPut(sec[13].bytes, x->country, 2);
            sxPut(sec[13].bytes, names.Add(x->name), 3);
        }
        sec[13].recSize = static_cast<std::uint16_t>(mapW + 7);
    }

    // Country and region entries: one per name (regions: per name and country name), sorted by
    // name; each entry's references (sections 24 and 23) are a run sorted by map.
    auto regionCountryName = [&](std::uint32_t i) { return countryName(indexContent.regions[i].map, indexContent.regions[i].country); };
    std::vector<std::uint32_t> countryOrder(indexContent.countries.size()), regionOrder(indexContent.regions.size());
    std::iota(countryOrder.begin(), countryOrder.end(), 0u);
    std::iota(regionOrder.begin(), regionOrder.end(), 0u);
    // The map decides among equal names, which is what leaves each entry's run of references
    // sorted by map.
    std::stable_sort(countryOrder.begin(), countryOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (int r = order.Compare(indexContent.countries[a].name, indexContent.countries[b].name)) return r < 0;
        return indexContent.countries[a].map < indexContent.countries[b].map;
    });
    std::stable_sort(regionOrder.begin(), regionOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (int r = order.Compare(indexContent.regions[a].name, indexContent.regions[b].name)) return r < 0;
        if (int r = order.Compare(regionCountryName(a), regionCountryName(b))) return r < 0;
        return indexContent.regions[a].map < indexContent.regions[b].map;
    });
    out.countryEntry.assign(indexContent.countries.size(), 0);
    out.regionEntry.assign(indexContent.regions.size(), 0);
    // Element 0 is a filler so that entry numbers start at 1. Arland in three maps followed by
    // Brisk gives 0, 1, 4: entry 1 starts at reference 1 and entry 2 at reference 4.
    std::vector<std::uint32_t> countryEntryRef(1, 0), regionEntryRef(1, 0);  // per entry: its first reference
    for (std::size_t k = 0; k < countryOrder.size(); ++k) {
        // A new entry starts where the name differs from the one before under the index's order,
        // so names the sort table holds equal share an entry.
        if (k == 0 || order.Compare(indexContent.countries[countryOrder[k]].name, indexContent.countries[countryOrder[k - 1]].name) != 0)
            countryEntryRef.push_back(static_cast<std::uint32_t>(k + 1));
        // Stored under the input position. The sample's countries get the entries 1, 1, 1, 2.
        out.countryEntry[countryOrder[k]] = static_cast<std::uint32_t>(countryEntryRef.size() - 1);
    }
    for (std::size_t k = 0; k < regionOrder.size(); ++k) {
        const std::uint32_t a = regionOrder[k];
        // Name and country name must both match to join the entry before, the same keys the sort
        // put first.
        if (k == 0 || order.Compare(indexContent.regions[a].name, indexContent.regions[regionOrder[k - 1]].name) != 0 ||
            order.Compare(regionCountryName(a), regionCountryName(regionOrder[k - 1])) != 0)
            regionEntryRef.push_back(static_cast<std::uint32_t>(k + 1));
        out.regionEntry[a] = static_cast<std::uint32_t>(regionEntryRef.size() - 1);
    }
    const std::uint32_t countryEntries = static_cast<std::uint32_t>(countryEntryRef.size() - 1);
    const std::uint32_t regionEntries = static_cast<std::uint32_t>(regionEntryRef.size() - 1);
    // Returns 0 for a pair that is not listed, and callers then leave the item out of that place's
    // list.
    auto countryEntryOf = [&](std::uint32_t map, std::uint16_t index) -> std::uint32_t {
        for (std::size_t i = 0; i < indexContent.countries.size(); ++i)
            if (indexContent.countries[i].map == map && indexContent.countries[i].index == index) return out.countryEntry[i];
        return 0;
    };
    auto regionEntryOf = [&](std::uint32_t map, std::uint16_t index) -> std::uint32_t {
        for (std::size_t i = 0; i < indexContent.regions.size(); ++i)
            if (indexContent.regions[i].map == map && indexContent.regions[i].index == index) return out.regionEntry[i];
        return 0;
    };

    // Cities, sorted by name, region and country.
    auto cityRegionName = [&](const SxCity_t& c) {
        const SxRegion_t* r = c.region ? regionOf(c.map, c.region) : nullptr;
        return r ? r->name : std::string();
    };
    // A city with a known region takes the region's country; its own country field counts only
    // without one.
    auto cityCountryName = [&](const SxCity_t& c) {
        const SxRegion_t* r = c.region ? regionOf(c.map, c.region) : nullptr;
        return countryName(c.map, r ? r->country : c.country);
    };
    std::vector<std::uint32_t> cityOrder(indexContent.cities.size());
    std::iota(cityOrder.begin(), cityOrder.end(), 0u);
    // Equally named cities are told apart by region, then country, then map, so the three
    // Rivertons of the sample come out in map order.
    std::stable_sort(cityOrder.begin(), cityOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        const SxCity_t &x = indexContent.cities[a], &y = indexContent.cities[b];
        if (int r = order.Compare(x.name, y.name)) return r < 0;
        if (int r = order.Compare(cityRegionName(x), cityRegionName(y))) return r < 0;
        if (int r = order.Compare(cityCountryName(x), cityCountryName(y))) return r < 0;
        return x.map < y.map;
    });
    out.cityRec.assign(indexContent.cities.size(), 0);
    // Turns the order around, from input position to record number. The sample's cities get 1, 2,
    // 3, 5, 6, 7, 4, as Hilltop sorts before Riverton.
    for (std::size_t k = 0; k < cityOrder.size(); ++k) out.cityRec[cityOrder[k]] = static_cast<std::uint32_t>(k + 1);

    // Streets (section 7) by indexed name, then full name; and by city (section 20), region (21)
    // and country (22): per place in place order, each run by indexed name.
    auto indexed = [&](std::uint32_t i) { return indexContent.streets[i].name.substr(std::min<std::size_t>(indexContent.streets[i].nameStart, indexContent.streets[i].name.size())); };
    std::vector<std::uint32_t> streetOrder(indexContent.streets.size());
    std::iota(streetOrder.begin(), streetOrder.end(), 0u);
    std::stable_sort(streetOrder.begin(), streetOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (int r = order.Compare(indexed(a), indexed(b))) return r < 0;
        return order.Compare(indexContent.streets[a].name, indexContent.streets[b].name) < 0;
    });
    out.streetRec.assign(indexContent.streets.size(), 0);
    // Needed before the place lists are written, since compact lists store these numbers. The
    // sample's streets get 2, 3, 6, 7, 5, 1, 4.
    for (std::size_t k = 0; k < streetOrder.size(); ++k) out.streetRec[streetOrder[k]] = static_cast<std::uint32_t>(k + 1);

    // Place entries of each city: its region entry, and its country entry.
    auto cityRegionEntry = [&](const SxCity_t& c) { return c.region ? regionEntryOf(c.map, c.region) : 0u; };
    auto cityCountryEntry = [&](const SxCity_t& c) {
        const SxRegion_t* r = c.region ? regionOf(c.map, c.region) : nullptr;
        return countryEntryOf(c.map, r ? r->country : c.country);
    };

    // Element 0 is unused. There are never more entries than regions or countries, so these sizes
    // suffice also when entries merge several maps.
    std::vector<std::vector<std::uint32_t>> byCity(indexContent.cities.size() + 1), byRegion(indexContent.regions.size() + 1),
        byCountry(indexContent.countries.size() + 1);
    // Going through the streets in sorted order leaves each place's list sorted without another
    // sort.
    for (std::uint32_t k : streetOrder) {
        const SxStreet_t& s = indexContent.streets[k];
        // A street without a valid city still has its record in section 7, but it is in none of
        // the place lists, and its cityStreetRec stays 0.
        if (s.city < 0 || static_cast<std::size_t>(s.city) >= indexContent.cities.size()) continue;
        const SxCity_t& c = indexContent.cities[static_cast<std::size_t>(s.city)];
        // Indexed by the city's record number, not its input position, so that the lists are
        // written in the order of section 5.
        byCity[out.cityRec[static_cast<std::size_t>(s.city)]].push_back(k);
        if (std::uint32_t e = cityRegionEntry(c)) byRegion[e].push_back(k);
        if (std::uint32_t e = cityCountryEntry(c)) byCountry[e].push_back(k);
    }
    // Plain street records: map, label, name, name start.
    const std::string* previousName = nullptr;
    auto streetRecord = [&](Bytes_t& b, const SxStreet_t& s) {
        sxPut(b, s.map, mapW);
        // Only the low 23 bits of the label are stored, which leaves the top bit of the field
        // clear.
        sxPut(b, s.label & 0x7FFFFF, 3);
        sxPut(b, names.Add(s.name), 3);
        b.push_back(s.nameStart);
        // 1 where the full name differs from the record before, 0 for a repeat. The texts are
        // compared exactly, not by the sort table.
        if (indexContent.partialFields) b.push_back(!previousName || *previousName != s.name ? 1 : 0);
        previousName = &s.name;
    };
    // The extra byte that streetRecord adds per record; the record sizes below rely on the two
    // agreeing.
    const unsigned fieldW = indexContent.partialFields ? 1 : 0;
    for (std::uint32_t k : streetOrder) streetRecord(sec[7].bytes, indexContent.streets[k]);
    sec[7].recSize = static_cast<std::uint16_t>(mapW + 7 + fieldW);
    sec[7].flags = 0x1 | 0x20 | (indexContent.partialFields ? (1u << 6 | 1u << 9) : 0u);
    std::vector<std::uint32_t> cityFirstStreet(indexContent.cities.size() + 1, 0), regionFirstStreet(indexContent.regions.size() + 1, 0),
        countryFirstStreet(indexContent.countries.size() + 1, 0);
    out.cityStreetRec.assign(indexContent.streets.size(), 0);
    // Writes the lists one after another as a single section, counts its records from 1 and notes
    // where each place's run starts. A place without streets keeps 0. In the sample the seven
    // cities start at 1, 3, 4, 5, 6, 7 and 0.
    auto writeList = [&](int s, const std::vector<std::vector<std::uint32_t>>& lists, std::vector<std::uint32_t>& firsts,
                         std::vector<std::uint32_t>* recs) {
        std::uint32_t n = 0;
        for (std::size_t place = 1; place < lists.size(); ++place) {
            if (lists[place].empty()) continue;
            firsts[place] = n + 1;
            previousName = nullptr;
            for (std::uint32_t k : lists[place]) {
                // A compact record is just the street's number in section 7, as wide as the number
                // of streets requires.
                if (indexContent.compactStreetLists)
                    sxPut(sec[s].bytes, out.streetRec[k], sxWidth(indexContent.streets.size()));
                else
                    streetRecord(sec[s].bytes, indexContent.streets[k]);
                ++n;
                // Only the list by city asks for this: a street's number in section 20 differs
                // from its number in section 7.
                if (recs) (*recs)[k] = n;
            }
        }
        sec[s].recSize = static_cast<std::uint16_t>(mapW + 7 + fieldW);
        sec[s].flags = 0x1 | 0x4 | (indexContent.partialFields ? (1u << 3 | 1u << 6) : 0u);
        // Replaces the size and flags set just above, because a compact record has none of the
        // full record's fields.
        if (indexContent.compactStreetLists) {
            sec[s].recSize = static_cast<std::uint16_t>(sxWidth(indexContent.streets.size()));
            sec[s].flags = s == 20 ? 0x800 : 0x1000;
        }
    };
    writeList(20, byCity, cityFirstStreet, &out.cityStreetRec);
    writeList(21, byRegion, regionFirstStreet, nullptr);
    writeList(22, byCountry, countryFirstStreet, nullptr);

    // City records: map, index (2), label, place reference, name, first street, place entry.
    const std::uint32_t cities = static_cast<std::uint32_t>(indexContent.cities.size());
    // Wide enough for the largest record number in section 20, so the lists must be written before
    // the cities. The lower bound of 1 keeps the divisor from being 0.
    const unsigned streetW = sxWidth(sec[20].bytes.size() / std::max<std::uint16_t>(sec[20].recSize, 1));
    // The last place field is a region entry when there are any regions at all, otherwise a
    // country entry. The width follows the same choice as the value written below.
    const unsigned entryW = sxWidth(indexContent.regions.empty() ? countryEntries : regionEntries);
    // One city with a trailer adds the byte to each city record, since records have one size.
    // Cities without a trailer then get 0xC0.
    const bool trailers = std::any_of(indexContent.cities.begin(), indexContent.cities.end(), [](const SxCity_t& c) { return c.trailer >= 0; });
    for (std::uint32_t k = 0; k < cities; ++k) {
        const std::uint32_t i = cityOrder[k];
        const SxCity_t& c = indexContent.cities[i];
        Bytes_t& b = sec[5].bytes;
        sxPut(b, c.map, mapW);
        sxPut(b, c.index, 2);
        sxPut(b, c.label & 0x7FFFFF, 3);
        // A region index is stored as it is and a country index with 0x4000 added, so region 1 is
        // 0x0001 and country 1 is 0x4001. 0 means neither.
        sxPut(b, c.region ? c.region : (c.country ? 0x4000u | c.country : 0u), 2);
        sxPut(b, names.Add(c.name), 3);
        sxPut(b, cityFirstStreet[k + 1], streetW);
        sxPut(b, indexContent.regions.empty() ? cityCountryEntry(c) : cityRegionEntry(c), entryW);
        if (trailers) sxPut(b, c.trailer >= 0 ? static_cast<std::uint32_t>(c.trailer) : 0xC0u, 1);
    }
    // The sum of the widths written above, in the same order; a new field has to be added in both
    // places.
    sec[5].recSize = static_cast<std::uint16_t>(mapW + 2 + 3 + 2 + 3 + streetW + entryW + (trailers ? 1 : 0));
    sec[5].flags = 0x1 | 0x4 | 0x8 | 0x100 | 0x400 | (trailers ? 0x1000u : 0u);

    // Cross lists: cities by region (27) and by country (25), regions by country (26).
    std::vector<std::vector<std::uint32_t>> citiesOfRegion(indexContent.regions.size() + 1), citiesOfCountry(indexContent.countries.size() + 1),
        regionsOfCountry(indexContent.countries.size() + 1);
    // Cities are visited by record number, so each list comes out sorted. A city with a region is
    // listed under its region and also under the country.
    for (std::uint32_t k = 0; k < cities; ++k) {
        const SxCity_t& c = indexContent.cities[cityOrder[k]];
        if (std::uint32_t e = cityRegionEntry(c)) citiesOfRegion[e].push_back(k + 1);
        if (std::uint32_t e = cityCountryEntry(c)) citiesOfCountry[e].push_back(k + 1);
    }
    for (std::size_t i = 0; i < indexContent.regions.size(); ++i) {
        const std::uint32_t e = out.regionEntry[i];
        if (std::uint32_t ce = countryEntryOf(indexContent.regions[i].map, indexContent.regions[i].country)) {
            auto& list = regionsOfCountry[ce];
            // A region that occurs in several maps is one entry, so it would otherwise be added
            // once per map.
            if (std::find(list.begin(), list.end(), e) == list.end()) list.push_back(e);
        }
    }
    // The regions were visited in input order, which need not be the order of their entry numbers.
    for (auto& list : regionsOfCountry) std::sort(list.begin(), list.end());
    // Like writeList, but a record is only a number. The sample's regions by country are 2, 3, 1,
    // with Arland starting at 1 and Brisk at 3. The record size is set even with no records,
    // because sections 28 and 29 use it as a field width.
    auto writeCross = [&](int s, const std::vector<std::vector<std::uint32_t>>& lists, std::uint32_t values,
                          std::vector<std::uint32_t>& firsts) {
        const unsigned w = sxWidth(values);
        firsts.assign(lists.size(), 0);
        std::uint32_t n = 0;
        for (std::size_t e = 1; e < lists.size(); ++e) {
            if (lists[e].empty()) continue;
            firsts[e] = n + 1;
            for (std::uint32_t v : lists[e]) {
                sxPut(sec[s].bytes, v, w);
                ++n;
            }
        }
        sec[s].recSize = static_cast<std::uint16_t>(w);
    };
    std::vector<std::uint32_t> regionFirstCity, countryFirstCity, countryFirstRegion;
    // These must precede the region and country entries, which store the first positions found
    // here.
    writeCross(27, citiesOfRegion, cities, regionFirstCity);
    writeCross(25, citiesOfCountry, cities, countryFirstCity);
    writeCross(26, regionsOfCountry, static_cast<std::uint32_t>(indexContent.regions.size()), countryFirstRegion);

    // Region references and entries.
    const unsigned refW23 = sxWidth(indexContent.regions.size());
    const unsigned firstStreetW21 = sxWidth(sec[21].bytes.size() / std::max<std::uint16_t>(sec[21].recSize, 1));
    // Written in the sorted order, so the positions kept in regionEntryRef are record numbers of
    // section 23. Three zero bytes stand where section 13 has the name offset.
    for (std::uint32_t i : regionOrder) {
        const SxRegion_t& r = indexContent.regions[i];
        sxPut(sec[23].bytes, r.map, mapW);
        sxPut(sec[23].bytes, r.index, 2);
        sxPut(sec[23].bytes, r.country, 2);
        sxPut(sec[23].bytes, 0, 3);
    }
    for (std::uint32_t e = 1; e <= regionEntries; ++e) {
        // An entry takes its name from its first reference, the one in the lowest map.
        const SxRegion_t& r = indexContent.regions[regionOrder[regionEntryRef[e] - 1]];
        sxPut(sec[28].bytes, regionEntryRef[e], refW23);
        sxPut(sec[28].bytes, names.Add(r.name), 3);
        sxPut(sec[28].bytes, regionFirstStreet[e], firstStreetW21);
        // A city is in at most one region's list, so a first position cannot exceed the number of
        // cities and fits the width of section 27's records.
        sxPut(sec[28].bytes, regionFirstCity[e], sec[27].recSize);
    }
    sec[23].recSize = static_cast<std::uint16_t>(mapW + 7);
    sec[28].recSize = static_cast<std::uint16_t>(refW23 + 3 + firstStreetW21 + sec[27].recSize);
    sec[28].flags = 0x1 | 0x2 | 0x4;
    const unsigned refW24 = sxWidth(indexContent.countries.size());
    const unsigned firstStreetW22 = sxWidth(sec[22].bytes.size() / std::max<std::uint16_t>(sec[22].recSize, 1));
    // Same scheme as for regions: references in sorted order, then one entry per country name
    // pointing at its first reference.
    for (std::uint32_t i : countryOrder) {
        const SxCountry_t& c = indexContent.countries[i];
        sxPut(sec[24].bytes, c.map, mapW);
        sxPut(sec[24].bytes, c.index, 2);
        sxPut(sec[24].bytes, 0, 3);
    }
    for (std::uint32_t e = 1; e <= countryEntries; ++e) {
        const SxCountry_t& c = indexContent.countries[countryOrder[countryEntryRef[e] - 1]];
        sxPut(sec[29].bytes, countryEntryRef[e], refW24);
        sxPut(sec[29].bytes, names.Add(c.name), 3);
        sxPut(sec[29].bytes, countryFirstStreet[e], firstStreetW22);
        sxPut(sec[29].bytes, countryFirstCity[e], sec[25].recSize);
        sxPut(sec[29].bytes, countryFirstRegion[e], sec[26].recSize);
    }
    sec[24].recSize = static_cast<std::uint16_t>(mapW + 5);
    sec[29].recSize = static_cast<std::uint16_t>(refW24 + 3 + firstStreetW22 + sec[25].recSize + sec[26].recSize);
    sec[29].flags = 0x1 | 0x2 | 0x4 | 0x8;

    // Points of interest by name; the place field names a city record (top bit).
    const auto poiOrder = sxSorted(indexContent.pois.size(), order, [&](std::uint32_t i) { return indexContent.pois[i].name; });
    out.poiRec.assign(indexContent.pois.size(), 0);
    for (std::size_t k = 0; k < poiOrder.size(); ++k) out.poiRec[poiOrder[k]] = static_cast<std::uint32_t>(k + 1);
    // The place field is 2 bytes, or 3 when a city record number needs more than 15 bits.
    const unsigned placeW = cities < 0x8000 ? 2 : 3;
    // The mark sits in the top bit of whichever width was chosen: 0x8000 or 0x800000. Castle lies
    // in Hilltop, city record 4, so its place is 0x8004.
    const std::uint32_t placeTop = 1u << (8 * placeW - 1);
    for (std::uint32_t i : poiOrder) {
        const SxPoi_t& p = indexContent.pois[i];
        Bytes_t& b = sec[11].bytes;
        sxPut(b, p.map, mapW);
        // The low byte of the object number comes first, then its bits 16 to 31: 0x00020003 is
        // stored as 03 02 00. Bits 8 to 15 are not stored.
        b.push_back(static_cast<std::uint8_t>(p.object & 0xFF));
        sxPut(b, p.object >> 16, 2);
        sxPut(b, p.label & 0x7FFFFF, 3);
        // p.city must be negative or a valid position in the list of cities, and cityRec must be
        // filled by now.
        const std::uint32_t place = p.city >= 0 ? placeTop | out.cityRec[static_cast<std::size_t>(p.city)] : 0u;
        sxPut(b, place, placeW);
        sxPut(b, names.Add(p.name), 3);
    }
    sec[11].recSize = static_cast<std::uint16_t>(mapW + 3 + 3 + placeW + 3);
    // The last term records how many bytes beyond 2 the place field takes, so it has to follow
    // placeW.
    sec[11].flags = 0x1 | 0x2 | 0x10 | ((placeW - 2) << 2);

    // Point types: groups (9) with their points by number (10); subtype keys (18, 19).
    const std::uint32_t pois = static_cast<std::uint32_t>(indexContent.pois.size());
    // Doubling the count keeps the top bit of a reference free for the run mark: 127 points fit in
    // 1 byte, while 128 need 2.
    const unsigned refW10 = sxWidth(std::uint64_t(pois) * 2);
    // An ordered map, so section 9 lists the groups in ascending order and each group's points are
    // adjacent in section 10.
    std::map<std::uint8_t, std::vector<std::uint32_t>> groups;  // group -> point records
    std::map<std::uint16_t, std::vector<std::uint32_t>> keys;
    auto keyBase = [](std::uint8_t g) -> std::uint16_t {
        static const std::map<std::uint8_t, std::uint16_t> bases = {
            {2, 0x4540}, {3, 0x4560}, {4, 0x4580}, {5, 0x45A0}, {6, 0x45C0}, {7, 0x45E0}, {8, 0x4600},
            {9, 0x4600}, {10, 0x4B20}, {11, 0x4C80}, {12, 0x4CA0}, {13, 0x4CC0}, {14, 0x4240}};
        auto it = bases.find(g);
        return it == bases.end() ? 0 : it->second;
    };
    for (std::uint32_t k = 0; k < pois; ++k) {
        const SxPoi_t& p = indexContent.pois[poiOrder[k]];
        // Group 0 means the point belongs to no group; it is then found by name only.
        if (!p.group) continue;
        groups[p.group].push_back(k + 1);
        // The bases have their low five bits clear, so a subtype below 32 can be set with an or:
        // group 2 with subtype 1 gives 0x4541. Groups without a base get no key.
        if (keyBase(p.group) && p.subtype < 32) keys[static_cast<std::uint16_t>(keyBase(p.group) | p.subtype)].push_back(k + 1);
    }
    auto subtypeOf = [&](std::uint32_t rec) { return indexContent.pois[poiOrder[rec - 1]].subtype; };
    // Tells whether the name differs from that of the point record before. Record numbers start at
    // 1, so rec - 2 is the position of that neighbour, and record 1 must be handled first.
    auto runStart = [&](std::uint32_t rec) {
        return rec == 1 || order.Compare(indexContent.pois[poiOrder[rec - 1]].name, indexContent.pois[poiOrder[rec - 2]].name) != 0;
    };
    std::uint32_t n10 = 0;
    const unsigned w9 = sxWidth(pois + 1);
    for (const auto& g : groups) {
        sec[9].bytes.push_back(g.first);
        // Only the first entry is stored; a group ends where the next one begins.
        sxPut(sec[9].bytes, n10 + 1, w9);
        for (std::uint32_t rec : g.second) {
            sec[10].bytes.push_back(subtypeOf(rec));
            // Both Bakery Hub points and Bank North are in group 2 as records 1, 2 and 3. With
            // 1-byte references they become 0x81, 0x02 and 0x83.
            sxPut(sec[10].bytes, rec | (runStart(rec) ? 1u << (8 * refW10 - 1) : 0u), refW10);
            ++n10;
        }
    }
    sec[9].recSize = static_cast<std::uint16_t>(1 + w9);
    sec[10].recSize = static_cast<std::uint16_t>(1 + refW10);
    sec[10].word3 = 0;
    std::uint32_t n19 = 0;
    for (const auto& k : keys) {
        sxPut(sec[18].bytes, k.first, 2);
        // As in section 9, only the number of the first reference in section 19 is stored for each
        // key.
        sxPut(sec[18].bytes, n19 + 1, 3);
        for (std::uint32_t rec : k.second) {
            sxPut(sec[19].bytes, rec | (runStart(rec) ? 0x800000u : 0u), 3);
            ++n19;
        }
    }
    sec[18].recSize = 5;
    sec[18].flags = 2;
    sec[19].recSize = 3;
    sec[19].flags = 2;

    // Postal codes by code.
    const auto postalOrder = sxSorted(indexContent.postals.size(), order, [&](std::uint32_t i) { return indexContent.postals[i].code; });
    out.postalRec.assign(indexContent.postals.size(), 0);
    for (std::size_t k = 0; k < postalOrder.size(); ++k) {
        const SxPostal_t& p = indexContent.postals[postalOrder[k]];
        // The sample's codes get 2, 3, 4, 5, 1: 9485 sorts first, and the equal codes 9490 keep
        // their input order.
        out.postalRec[postalOrder[k]] = static_cast<std::uint32_t>(k + 1);
        sxPut(sec[6].bytes, p.map, mapW);
        sxPut(sec[6].bytes, p.id, 2);
        sxPut(sec[6].bytes, names.Add(p.code), 3);
    }
    sec[6].recSize = static_cast<std::uint16_t>(mapW + 5);
    sec[6].flags = 0x1 | 0x4;

    // Address data, in the order given.
    for (const SxAddressData_t& a : indexContent.addressData) {
        sxPut(sec[35].bytes, a.map, 4);
        sxPut(sec[35].bytes, a.group, 4);
        sxPut(sec[35].bytes, a.entry, 4);
        // The name offset takes 4 bytes here, like the other fields of this section, not 3 as in
        // the other records.
        sxPut(sec[35].bytes, names.Add(a.text), 4);
    }
    sec[35].recSize = 16;
    sec[35].flags = indexContent.addressNames ? 0x1 : 0;

    // Narrowing of the name searches.
    std::vector<std::string> cityNames, streetNames, poiNames;
    for (std::uint32_t i : cityOrder) cityNames.push_back(indexContent.cities[i].name);
    // The part each street is sorted by, not its full name. Prefixes of the full names would not
    // be in ascending order along section 7.
    for (std::uint32_t i : streetOrder) streetNames.push_back(indexed(i));
    for (std::uint32_t i : poiOrder) poiNames.push_back(indexContent.pois[i].name);
    // Prefix blocks take precedence: with both options set, sections 8 and 12 stay empty.
    if (indexContent.prefixBlocks) {
        sxPrefixBlock(sec[17].bytes, cityNames, order);
        sxPrefixBlock(sec[17].bytes, streetNames, order);
        sxPrefixBlock(sec[17].bytes, poiNames, order);
        // Each section's flags hold the number of its block, counted from 1 in the order written
        // above, at a bit position of that section's own. Reordering the calls would point
        // searches at the wrong block.
        sec[5].flags |= 1u << 5;
        sec[7].flags |= 2u << 2;
        sec[11].flags |= 3u << 5;
        // The streets of each city, region and country (blocks 4, 5 and 6).
        const auto runs = [&](const std::vector<std::vector<std::uint32_t>>& lists) {
            std::vector<std::vector<std::string>> out;
            for (std::size_t place = 1; place < lists.size(); ++place) {
                // Leaves out empty places just as writeList does, so the record numbers counted
                // over the runs match those of sections 20 to 22.
                if (lists[place].empty()) continue;
                out.emplace_back();
                for (std::uint32_t k : lists[place]) out.back().push_back(indexed(k));
            }
            return out;
        };
        sxPlacePrefixBlock(sec[17].bytes, runs(byCity), order);
        sxPlacePrefixBlock(sec[17].bytes, runs(byRegion), order);
        sxPlacePrefixBlock(sec[17].bytes, runs(byCountry), order);
        sec[20].flags |= 4u << 12;
        sec[21].flags |= 5u << 13;
        sec[22].flags |= 6u << 13;
    } else if (indexContent.nameIndexes) {
        sec[8] = sxNameIndex(streetNames, order, indexContent.indexPrefix);
        sec[12] = sxNameIndex(poiNames, order, indexContent.indexPrefix);
    }

    // Has to follow the last call of names.Add, as this copies the pool.
    sec[15].bytes = names.Bytes();
    if (sec[15].bytes.size() > 0xFFFFFF) throw std::runtime_error("search index: names do not fit 3-byte offsets");

    // Replaces the 4-byte map list with entries of 8 bytes: the id, then 4 zero bytes that
    // sxAppendMapBlocks overwrites with the block's offset.
    if (indexContent.perMapBlocks) {
        sec[1].bytes.clear();
        for (std::uint32_t id : indexContent.mapIds) sxPut(sec[1].bytes, id, 8);  // block offsets follow
        sec[1].recSize = 8;
        sec[1].flags = 0x1;
    }
    std::map<int, SxRawSection_t> raw;
    // A section with neither bytes nor flags is not passed on, so its descriptor is all zeros,
    // including the record size.
    for (int s = 1; s <= 38; ++s)
        if (!sec[s].bytes.empty() || sec[s].flags)
            raw[s] = SxRawSection_t{sec[s].bytes, sec[s].recSize, sec[s].flags, sec[s].word3, sec[s].format};
    Bytes_t file = BuildRawSearchIndex(raw, 568, indexContent.sortId, indexContent.sortVersion);
    if (indexContent.perMapBlocks) sxAppendMapBlocks(file, sec, mapCount, mapW, refW10, indexContent.compactStreetLists);
    return file;
}

// Lays out a file from ready-made sections. The header can be cut short to imitate shorter
// headers: headerLength is stored as given, while the bytes actually kept are limited to between
// 14 and 568.
Bytes_t BuildRawSearchIndex(const std::map<int, SxRawSection_t>& sections, std::uint16_t headerLength,
                            std::uint16_t sortId, std::uint16_t sortVersion)
{
    constexpr std::uint16_t fullHeader = 568;
    Bytes_t h(fullHeader, 0);
    h[0] = headerLength & 0xFF;
    h[1] = static_cast<std::uint8_t>(headerLength >> 8);
    std::memcpy(h.data() + 2, "VELMOR MDR", 10);
    h[12] = 1;
    h[23] = static_cast<std::uint8_t>(sortId);
    h[24] = static_cast<std::uint8_t>(sortId >> 8);
    h[25] = static_cast<std::uint8_t>(sortVersion);
    h[26] = static_cast<std::uint8_t>(sortVersion >> 8);
    const std::size_t kept = std::max<std::size_t>(14, std::min<std::size_t>(headerLength, fullHeader));
    Bytes_t data;
    // Position of the next descriptor, the first being at byte 29. It moves on by each
    // descriptor's size, so a wrong size would shift all later ones.
    std::uint16_t at = 29;
    for (int s = 1; s <= 38; ++s) {
        auto it = sections.find(s);
        const SxRawSection_t empty;
        const SxRawSection_t& sec = it == sections.end() ? empty : it->second;
        const auto offset = static_cast<std::uint32_t>(kept + data.size());
        const auto length = static_cast<std::uint32_t>(sec.bytes.size());
        Bytes_t d;
        // An empty section gets offset 0 instead of the place where its data would have been.
        sxPut(d, length ? offset : 0, 4);
        sxPut(d, length, 4);
        // Descriptors differ in size: 12 bytes for sections 10 and 17, 9 for section 15, 22 for
        // sections 30 and 31, and 14 for the others.
        if (s == 10 || s == 17) {
            sxPut(d, sec.word3, 4);
        } else if (s == 15) {
            d.push_back(sec.format);
        } else {
            sxPut(d, sec.recSize, 2);
            sxPut(d, sec.flags, 4);
            if (s == 30 || s == 31) sxPut(d, 0, 8);
        }
        // Data is kept only when the whole descriptor lies inside the kept header; a shorter
        // header therefore leaves out the section's bytes as well as its description.
        if (at + d.size() <= kept) data.insert(data.end(), sec.bytes.begin(), sec.bytes.end());
        std::copy(d.begin(), d.end(), h.begin() + at);
        at = static_cast<std::uint16_t>(at + d.size());
    }
    // Checks the descriptor sizes: 29 + 33 * 14 + 2 * 12 + 9 + 2 * 22 = 568.
    if (at != fullHeader) throw std::logic_error("search index: header layout");
    // Descriptors are written into a full header in any case and cut off here, which is why the
    // offsets above count from kept.
    Bytes_t file(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(kept));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

} // namespace support
