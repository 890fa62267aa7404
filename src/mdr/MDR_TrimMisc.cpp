// The trimmer's shared machinery: the map list and per-map lists, the type lists, the prefix
// index and the sparse name indexes.
#include "mdr/MDR_Trimmer.h"

#include <algorithm>
#include <cmath>

namespace mdr {

namespace {
constexpr const char* kMiscModule = "mdr_trim_misc";

// Offsets in a per-map block of each list's offset and element count. List 1 shares list 0's
// count.
struct ListField_t {
    unsigned offset, count;
};
// Each pair gives byte positions inside a map's block, and both values are read as four bytes. The
// last pair ends at byte 62, so it still fits the 64 bytes kept per map.
constexpr ListField_t kListFields[8] = {{2, 6}, {10, 6}, {14, 18}, {22, 26}, {30, 34}, {38, 42}, {46, 50}, {54, 58}};
// The section each list refers to.
constexpr int kListSection[8] = {11, 10, 7, 5, 6, 20, 21, 22};

// Double-byte lead bytes of the East Asian code pages.
bool IsLeadByte(std::uint16_t codePage, std::uint8_t b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}
} // namespace

// Packs a group's layout into one word that WritePrefixIndex unpacks again: bit 0 set, then value
// width less 1, record size less 2, prefix bytes less 1 and the character count. Two prefix bytes
// with a two-byte value give 1 + 2 + 16 + 256 = 0x113.
std::uint16_t PrefixGroupWord(std::uint32_t largestValue, unsigned prefixBytes, unsigned characters)
{
    Verify(prefixBytes >= 1 && prefixBytes < 16, kMiscModule, __LINE__);
    const unsigned valueWidth = std::max(1u, ByteWidth(largestValue));
    const unsigned recSize = prefixBytes + valueWidth;
    std::uint32_t word = 1 | (valueWidth - 1) << 1 | (recSize - 2) << 3 | (prefixBytes - 1) << 8;
    // A character count of 0 in the word means that characters and bytes agree, so
    // WritePrefixIndex then writes the prefix uncut.
    if (characters != prefixBytes) {
        Verify(characters >= 1 && characters <= 7, kMiscModule, __LINE__);
        word |= characters << 12;
    }
    return static_cast<std::uint16_t>(word);
}

// The low bits tell a reader how many bytes the length takes: 1 for one byte, 10 for two, 100 for
// three, 000 for four. A length of 100 becomes 201 in one byte, 300 becomes 1202 in two. The tag
// leaves 29 bits at most for the length.
std::vector<std::uint8_t> EncodeGroupLength(std::uint32_t length)
{
    std::vector<std::uint8_t> out;
    if (length < 128) {
        PutUint(out, length * 2 + 1, 1);
    } else if (length <= 0x3FFF) {
        PutUint(out, length * 4 + 2, 2);
    } else if (length <= 0x1FFFFF) {
        PutUint(out, length * 8 + 4, 3);
    } else {
        Verify(length < (1u << 29), kMiscModule, __LINE__);
        PutUint(out, length * 8, 4);
    }
    return out;
}

// Depends on WriteMapList having filled renumber_; a map that was not kept is an error here, not a
// 0.
std::uint32_t Trimmer_t::NewMapNumber(std::uint32_t oldNumber) const
{
    auto it = renumber_.find(oldNumber);
    Verify(it != renumber_.end(), kMiscModule, __LINE__);
    return it->second;
}

// Keeps the source's order of maps, not that of mapIds. Besides the ids it writes, it leaves
// behind kept_, renumber_ and both map widths, which the per-map lists and the place passes depend
// on, so it has to run before them.
std::uint32_t Trimmer_t::WriteMapList(const std::vector<std::uint32_t>& mapIds, std::uint32_t position, bool sizeOnly)
{
    const std::uint32_t offset = source_.Offset(1), size = source_.RecSize(1);
    // Records of an id and a block offset; anything smaller cannot be trimmed.
    Verify(size >= 8, kMiscModule, __LINE__);
    const std::uint32_t count = source_.Length(1) / size;
    oldMapWidth_ = ByteWidth(count);
    header_.SetRecSize(1, 4);
    header_.SetFlags(1, 0);
    kept_.clear();
    renumber_.clear();
    std::vector<std::uint8_t> rec;
    std::uint32_t written = 0;
    for (std::uint32_t i = 1; i <= count; ++i) {
        // The position is worked out anew for each record, because reading a kept map's block
        // moves the stream away from the list.
        const std::int64_t at = std::int64_t(offset) + std::int64_t(i - 1) * size;
        const std::uint32_t id = ReadUint(at, 4);
        if (std::find(mapIds.begin(), mapIds.end(), id) == mapIds.end()) continue;
        // Taken before the push, hence the 1 added: with source maps 2 and 4 kept, 2 becomes 1 and
        // 4 becomes 2.
        renumber_[i] = static_cast<std::uint32_t>(kept_.size() + 1);
        MapEntry_t m;
        m.oldNumber = i;
        m.blockOffset = ReadUint(-1, 4);
        const std::uint32_t length = ReadUint(m.blockOffset, 2);
        // Bytes past the block's 64 are not fields of it.
        ReadAt(m.blockOffset, m.block.data(), std::min<std::uint32_t>(length, MAP_BLOCK_BYTES));
        kept_.push_back(m);
        if (!sizeOnly) {
            PutUint(rec, id, 4);
            WriteRecord(rec, position);
            written += 4;
        }
    }
    // Fails when a wanted id is not in the source, and also when an id is repeated in either list.
    Verify(kept_.size() == mapIds.size(), kMiscModule, __LINE__);
    newMapWidth_ = ByteWidth(mapIds.size());
    return written;
}

std::uint32_t Trimmer_t::ListTarget(unsigned list) const
{
    if (list == 1) {
        // Section 10 has no record size: its entries are sized by the point count.
        const std::uint32_t points = ctx_.sec[11].count;
        // The steps come at half of each byte range: 127 points give entries of 2 bytes, 128 give
        // 3. With 200 points, a section of 900 bytes has 300 entries.
        const unsigned entry = points < 0x80 ? 2 : points < 0x8000 ? 3 : points < 0x800000 ? 4 : 5;
        return source_.Length(10) / entry;
    }
    return ctx_.sec[kListSection[list]].count;
}

unsigned Trimmer_t::ListWidth(unsigned list) const
{
    // List 1 is the exception: its elements are as wide as section 11's count needs, while
    // ListTarget limits their values by section 10's entries.
    return ByteWidth(list == 1 ? ctx_.sec[11].count : ctx_.sec[kListSection[list]].count);
}

// Returns old record numbers in ascending order, for one kept map by its new number or for all of
// them when map is 0. Callers search the result by bisection or with a forward cursor, so the
// order matters.
std::vector<std::uint32_t> Trimmer_t::CollectPerMapList(unsigned list, std::uint32_t map)
{
    Verify(list <= 7 && map <= kept_.size(), kMiscModule, __LINE__);
    const std::size_t first = map ? map - 1 : 0, last = map ? map : kept_.size();
    const unsigned width = ListWidth(list);
    const std::uint32_t target = ListTarget(list);
    // Summed in 64 bits, so that damaged counts cannot wrap round to a total that passes the check
    // below.
    std::uint64_t total = 0;
    for (std::size_t i = first; i < last; ++i) total += GetUint(kept_[i].block.data() + kListFields[list].count, 4);
    // Every record belongs to one map: more elements than the section has records is damage,
    // and must not size the list.
    if (total > target || (total && width == 0)) throw Exception_t(kMiscModule, __LINE__, "per-map list longer than its section");
    std::vector<std::uint32_t> out;
    out.reserve(total);
    // A whole number of elements, so none is split between two reads: width 3 gives 4095 bytes, or
    // 1365 elements. With width 0 the total is 0 as well, so the loop that divides by width is not
    // entered.
    const std::uint32_t chunk = width ? width * (4096 / width) : 0;
    std::vector<std::uint8_t> buf(chunk);
    // Where each map's elements begin; runs in ascending order are merged rather than sorted.
    std::vector<std::size_t> runs;
    bool ascending = true;
    for (std::size_t i = first; i < last; ++i) {
        runs.push_back(out.size());
        const MapEntry_t& m = kept_[i];
        std::uint32_t left = GetUint(m.block.data() + kListFields[list].count, 4);
        std::int64_t at = std::int64_t(m.blockOffset) + GetUint(m.block.data() + kListFields[list].offset, 4);
        while (left) {
            const std::uint32_t n = std::min<std::uint32_t>(left, chunk / width);
            ReadAt(at, buf.data(), n * width);
            at = -1;
            for (std::uint32_t k = 0; k < n; ++k) {
                const std::uint32_t v = GetUint(buf.data() + k * width, width);
                if (v == 0 || v > target) throw Exception_t(kMiscModule, __LINE__, "per-map list element out of range");
                // Compared within the current map's run only, since the next map's run may well
                // begin lower.
                if (out.size() > runs.back() && v < out.back()) ascending = false;
                out.push_back(v);
            }
            left -= n;
        }
    }
    if (!ascending) {
        std::sort(out.begin(), out.end());
        return out;
    }
    // Pairs of neighbouring runs merged, until one is left.
    runs.push_back(out.size());
    // The end of the list closes runs, so a size of 2 means one run. Bounds 0, 4, 7, 9 become 0,
    // 7, 9 and then 0, 9; an odd run is carried over unmerged.
    while (runs.size() > 2) {
        std::vector<std::size_t> merged;
        for (std::size_t k = 0; k + 1 < runs.size(); k += 2) {
            merged.push_back(runs[k]);
            if (k + 2 < runs.size())
                std::inplace_merge(out.begin() + static_cast<std::ptrdiff_t>(runs[k]), out.begin() + static_cast<std::ptrdiff_t>(runs[k + 1]),
                                   out.begin() + static_cast<std::ptrdiff_t>(runs[k + 2]));
        }
        merged.push_back(runs.back());
        runs = std::move(merged);
    }
    return out;
}

// Copies unchanged the records whose type is in seen_, so that set must be complete before this is
// called.
std::uint32_t Trimmer_t::FilterTypeList(std::uint32_t position, std::uint8_t kind)
{
    const int sec = kind == 0 ? 2 : kind == 4 ? 3 : kind == 2 ? 4 : 0;
    Verify(sec != 0, kMiscModule, __LINE__);
    const std::uint32_t length = source_.Length(sec), size = source_.RecSize(sec);
    if (length == 0) return 0;
    if (size == 0 || length % size) throw Exception_t(kMiscModule, __LINE__, "type list record size");
    std::vector<std::uint8_t> rec(size);
    std::uint32_t written = 0;
    // Sections follow one another: the stream stands where this one begins.
    Verify(out_.tellp() == std::streampos(position), kMiscModule, __LINE__);
    // Reads nothing; it only places the source stream for the sequential reads of the loop.
    ReadAt(source_.Offset(sec), nullptr, 0);
    for (std::uint32_t i = 0; i < length / size; ++i) {
        ReadAt(-1, rec.data(), size);
        // For kind 2 the record's last byte is part of the key; for the others that part is 0, and
        // entries of seen_ must be built alike to match.
        const TypeKey_t key{kind, rec[0], kind == 2 ? rec[size - 1] : std::uint8_t(0)};
        if (!seen_.count(key)) continue;
        WriteAt(-1, rec.data(), size);
        written += size;
    }
    return written;
}

std::uint32_t Trimmer_t::WritePrefixIndex(std::uint32_t position)
{
    std::uint32_t written = 0;
    std::vector<std::uint8_t> rec;
    for (const PrefixGroup_t& g : groups_) {
        const unsigned recSize = ((g.word >> 3) & 0x1F) + 2, bytes = ((g.word >> 8) & 0xF) + 1;
        const unsigned valueWidth = ((g.word >> 1) & 3) + 1, chars = (g.word >> 12) & 7;
        Verify(bytes + valueWidth == recSize, kMiscModule, __LINE__);
        // The length covers the two bytes of the word and the entries, but not itself: 10 entries
        // of 4 bytes give 42, encoded as 85.
        rec = EncodeGroupLength(static_cast<std::uint32_t>(recSize * g.entries.size() + 2));
        PutUint(rec, g.word, 2);
        for (const PrefixEntry_t& e : g.entries) {
            std::array<std::uint8_t, 16> p = e.prefix;
            if (chars) {
                unsigned k = chars;
                for (unsigned i = 0; i < chars && i < p.size(); ++i)
                    if (IsLeadByte(ctx_.srt.code_page, p[i])) ++k;
                Verify(k <= bytes, kMiscModule, __LINE__);
                std::fill(p.begin() + k, p.end(), 0);
            }
            rec.insert(rec.end(), p.begin(), p.begin() + bytes);
            PutUint(rec, e.value, valueWidth);
        }
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
    }
    return written;
}

// Thins the source's index to suit the kept records. Both kept and the numbers in the source index
// must ascend, because the cursor only moves forward.
std::uint32_t Trimmer_t::WriteSparseIndex(std::uint32_t position, int section, const std::vector<std::uint32_t>& kept)
{
    Verify(section == 8 || section == 12, kMiscModule, __LINE__);
    const std::uint32_t length = source_.Length(section), size = source_.RecSize(section), flags = source_.Flags(section);
    if (length == 0) return 0;
    // The low byte counts units of 1024 and the next 16 bits give the prefix length: flags of
    // 0x0404 mean a spacing of 4096 and a prefix of 4 bytes.
    const std::uint32_t spacing = (flags & 0xFF) * 1024, prefix = (flags >> 8) & 0xFFFF;
    if (size <= prefix || size - prefix > 4 || length % size) throw Exception_t(kMiscModule, __LINE__, "name index record size");
    const unsigned numberWidth = size - prefix;
    const unsigned w = kept.size() <= 0xFF ? 1 : kept.size() <= 0xFFFF ? 2 : kept.size() <= 0xFFFFFF ? 3 : 4;
    header_.SetRecSize(section, static_cast<std::uint16_t>(prefix + w));
    const std::uint32_t count = length / size;
    if (count < 2) return 0;
    std::vector<std::uint8_t> first(size), rec(size), out;
    ReadAt(source_.Offset(section), first.data(), size);
    // For a spacing of 4096 this is 3686; an entry is written once more kept records than that lie
    // behind the last one.
    const auto threshold = static_cast<std::uint64_t>(std::floor(0.9 * spacing));
    std::size_t cursor = 0;
    std::uint64_t accumulated = 0;
    std::uint32_t written = 0;
    for (std::uint32_t i = 1; i < count; ++i) {
        ReadAt(-1, rec.data(), size);
        const std::uint32_t n = GetUint(rec.data() + prefix, numberWidth);
        std::size_t below = 0;
        while (cursor < kept.size() && kept[cursor] < n) ++cursor, ++below;
        // No kept record is left at or after n, so neither this entry nor a later one would have
        // anything to point to.
        if (cursor == kept.size()) break;
        accumulated += below;
        if (accumulated <= threshold) continue;
        // The opening entry, which points to record 1, waits for a second one to be due; a short
        // list thus gets no index at all.
        if (written == 0) {
            out.assign(first.begin(), first.begin() + prefix);
            PutUint(out, 1, w);
            written += static_cast<std::uint32_t>(out.size());
            WriteRecord(out, position);
        }
        out.assign(rec.begin(), rec.begin() + prefix);
        // With 5, 9 and 20 kept and n = 10, two lie below, so the entry points to new record 3.
        PutUint(out, static_cast<std::uint32_t>(cursor + 1), w);
        written += static_cast<std::uint32_t>(out.size());
        WriteRecord(out, position);
        accumulated = 0;
    }
    return written;
}

} // namespace mdr
