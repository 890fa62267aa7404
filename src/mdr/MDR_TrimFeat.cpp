// The trimmer's point passes: the points of interest, their categories and their types.
#include "mdr/MDR_Trimmer.h"

#include <algorithm>

namespace mdr {

namespace {
constexpr const char* kFeatModule = "mdr_trim_feat";

// Bytes of a section 10 entry for an index of count points.
unsigned CategoryEntrySize(std::uint64_t count)
{
    // One subtype byte plus the point number, whose top bit is kept for the name flag: one number
    // byte serves up to 127 points, and 300 points need two, so 3 in all.
    return count < 0x80 ? 2 : count < 0x8000 ? 3 : count < 0x800000 ? 4 : 5;
}

// The type of a point by its category and the entry's subtype byte.
TypeKey_t PoiGroupKey(std::uint8_t category, std::uint8_t s)
{
    static const std::uint8_t types[] = {0, 0, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0, 0x59, 0x64, 0x65, 0x66, 0x12};
    // In these two categories the entry's byte is the type itself; from 2 to 14 otherwise the
    // category gives the type and the byte is the subtype.
    if (category == 1 || category == 9) return {2, s, 0};
    if (category >= 2 && category <= 14 && category != 9) return {2, types[category], s};
    if (category >= 64 && category <= 66) return {4, s, 0};
    // Categories outside the handled ranges, such as 0 or 15, stop the trim.
    throw Assert_t(kFeatModule, __LINE__);
}
} // namespace

// The string offset is the last field of a point record. Points count from 1, so point * size is
// the end of the record: for point 2, size 12 and width 3 the field starts at 24 - 3 = 21.
std::uint32_t Trimmer_t::PointStringOffset(std::uint32_t point)
{
    const std::uint32_t size = source_.RecSize(11);
    Verify(size >= stringWidth_, kFeatModule, __LINE__);
    return ReadUint(std::int64_t(source_.Offset(11)) + std::int64_t(point) * size - stringWidth_, stringWidth_);
}

// Fills keptPoints_, which the sparse index and both passes below depend on, so it has to run
// before them.
std::uint32_t Trimmer_t::WritePoints(std::uint32_t position)
{
    const std::uint32_t f = source_.Flags(11), size = source_.RecSize(11);
    const unsigned place = (f & 1) ? ((f >> 2) & 3) + 2 : 0;
    // The copy below takes the map number, 6 bytes and the place from each record, so a shorter
    // one is refused before anything is read.
    if (source_.Length(11) && size < oldMapWidth_ + 6 + place) throw Exception_t(kFeatModule, __LINE__, "point record size");
    keptPoints_ = CollectPerMapList(0, 0);
    header_.SetRecSize(11, static_cast<std::uint16_t>(newMapWidth_ + 6 + place));
    // Bits 5-7 held the source's prefix group.
    header_.SetFlags(11, header_.Flags(11) & ~0xE2u);
    // This asks the source's flags: bit 1 is cleared in the new header because the new records
    // carry no string offset, yet the names are still read for the prefix entries.
    const bool names = !multiByte_ && (f & 0x2);
    std::vector<std::uint8_t> src(size), rec;
    std::vector<PrefixEntry_t> entries;
    std::string lastPrefix;
    std::uint32_t written = 0;
    for (std::size_t k = 0; k < keptPoints_.size(); ++k) {
        const std::uint32_t x = keptPoints_[k], n = static_cast<std::uint32_t>(k + 1);
        ReadAt(std::int64_t(source_.Offset(11)) + std::int64_t(x - 1) * size, src.data(), size);
        PutUint(rec, NewMapNumber(GetUint(src.data(), oldMapWidth_)), newMapWidth_);
        rec.insert(rec.end(), src.begin() + oldMapWidth_, src.begin() + oldMapWidth_ + 6);
        if (place) {
            std::uint32_t ref = GetUint(src.data() + oldMapWidth_ + 6, place);
            // For a place of 3 bytes this is 0x800000.
            const std::uint32_t top = 1u << (8 * place - 1);
            // Flag 0x10 together with the top bit marks a city number, which has to be translated;
            // other values pass through as they are. The new city numbers must be known by now,
            // and Trim writes the cities before the points.
            if ((f & 0x10) && (ref & top) && (ref & ~top)) {
                // A point near a map's edge may name a city of the next map: when that map is
                // not kept, the point keeps no city.
                auto city = cityNumbers_.find(ref & ~top);
                ref = city == cityNumbers_.end() ? 0 : city->second | top;
            }
            PutUint(rec, ref, place);
        }
        if (names) {
            const std::uint32_t offset = GetUint(src.data() + size - stringWidth_, stringWidth_);
            const std::string name = Name(&offset, MDB_MDR_NAME_OFFSET, 0, false, kFeatModule, __LINE__);
            // Names with the same first four characters in a row share one entry, which points to
            // the first of them.
            if (entries.empty() || !SamePrefix(name, lastPrefix, 4)) {
                entries.push_back(MakePrefix(name, 4, n));
                lastPrefix = name;
            }
        }
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
        if (k % 256 == 0) ReportProgress(position);
    }
    AddPrefixGroup(11, 5, static_cast<std::uint32_t>(keptPoints_.size()), 4, std::move(entries));
    return written;
}

// Writes section 9 and then section 10 without a gap, and returns their lengths in that order, as
// Trim places them. It also collects pointTypes_ and the flag mask for WritePointTypes.
std::pair<std::uint32_t, std::uint32_t> Trimmer_t::WritePointCategories(std::uint32_t position)
{
    // Cleared before the early returns, so that WritePointTypes finds nothing left over and writes
    // nothing.
    pointTypes_.clear();
    pointMaskSet_ = false;
    if (source_.Length(9) == 0) return {0, 0};
    const std::vector<std::uint32_t> k1 = CollectPerMapList(1, 0);
    // Each kept point must have one category entry, no more and no fewer.
    if (k1.size() != keptPoints_.size()) throw Exception_t(kFeatModule, __LINE__, "points by category do not match the points");
    if (k1.empty()) return {0, 0};
    const std::uint32_t sourcePoints = ctx_.sec[11].count;
    // The entry size follows the number of points, so it can shrink: 40000 source points take 4
    // bytes an entry, 300 kept ones 3.
    const unsigned o = CategoryEntrySize(sourcePoints), t = CategoryEntrySize(k1.size());
    // The top bit of the number bytes: 0x8000 for an entry of 3 bytes.
    const std::uint32_t newFlag = 1u << (8 * t - 9), sourceFlag = 1u << (8 * o - 9);
    pointFlagMask_ = ~newFlag;
    pointMaskSet_ = true;
    // Twice the count leaves a bit above the point number for the name flag.
    const unsigned n9 = ByteWidth(k1.size()), w18 = ByteWidth(keptPoints_.size()), w19 = ByteWidth(2ull * keptPoints_.size());
    header_.SetRecSize(9, static_cast<std::uint16_t>(1 + n9));
    header_.SetRecSize(18, static_cast<std::uint16_t>(w18 + 2));
    header_.SetFlags(18, w18 + 3);
    header_.SetRecSize(19, static_cast<std::uint16_t>(w19));
    header_.SetFlags(19, w19 ? w19 - 1 : 0);
    // Section 9: the categories that keep an entry, with their new starts.
    const std::uint32_t r9 = source_.RecSize(9);
    // One byte of category code and a start of 1 to 4 bytes, the most GetUint can return.
    if (r9 < 2 || r9 > 5) throw Exception_t(kFeatModule, __LINE__, "category record size");
    const std::uint32_t categories = source_.Length(9) / r9;
    std::vector<std::uint8_t> src(r9), next(r9), rec;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> kept;  // code, kept entries
    std::size_t cursor = 0;
    std::uint32_t written9 = 0, so = 0;
    for (std::uint32_t i = 0; i < categories; ++i) {
        ReadAt(std::int64_t(source_.Offset(9)) + std::int64_t(i) * r9, src.data(), r9);
        // A category ends where the next begins; the last one ends after the last source point.
        std::uint32_t end = sourcePoints + 1;
        if (i + 1 < categories) {
            // -1 reads on from the end of the previous read, which is the next category's record.
            ReadAt(-1, next.data(), r9);
            end = GetUint(next.data() + 1, r9 - 1);
        }
        // The cursor runs once through k1, which must be ascending. With category starts 1 and 11
        // and kept entries 3, 8 and 12, the counts are 2 and 1 and the new starts 1 and 3.
        std::uint32_t count = 0;
        while (cursor < k1.size() && k1[cursor] < end) ++cursor, ++count;
        // A category that lost all its points gets no record.
        if (!count) continue;
        rec.push_back(src[0]);
        PutUint(rec, 1 + so, n9);
        written9 += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
        kept.emplace_back(src[0], count);
        so += count;
    }
    Verify(so == k1.size(), kFeatModule, __LINE__);
    // Section 10: each kept entry with its new point number and name flag.
    std::uint32_t written10 = 0;
    std::size_t category = 0;
    std::uint32_t left = kept.empty() ? 0 : kept[0].second;
    std::uint8_t prevSubtype = 0;
    std::uint32_t prevOffset = 0;
    std::vector<std::uint8_t> entry(o);
    pointTypes_.resize(k1.size());
    for (std::size_t j = 0; j < k1.size(); ++j) {
        bool newCategory = j == 0;
        // The kept counts tell where a category ends, since the entries themselves do not name it.
        if (left == 0) {
            ++category;
            Verify(category < kept.size(), kFeatModule, __LINE__);
            left = kept[category].second;
            newCategory = true;
        }
        --left;
        ReadAt(std::int64_t(source_.Offset(10)) + std::int64_t(o) * (k1[j] - 1), entry.data(), o);
        const std::uint8_t subtype = entry[0];
        // The flag is taken off at its source position, which can differ from the new one.
        const std::uint32_t old = GetUint(entry.data() + 1, o - 1) & ~sourceFlag;
        // The binary search needs keptPoints_ ascending. The place found is the new number: with
        // 4, 9 and 20 kept, old point 9 becomes 2.
        auto it = std::lower_bound(keptPoints_.begin(), keptPoints_.end(), old);
        Verify(it != keptPoints_.end() && *it == old, kFeatModule, __LINE__);
        std::uint32_t ref = static_cast<std::uint32_t>(it - keptPoints_.begin() + 1);
        const std::uint32_t offset = (source_.Flags(11) & 0x2) ? PointStringOffset(old) : 0;
        // The flag marks an entry whose name differs from the one before. It is also set when the
        // subtype or category changes, and is worked out anew because neighbours may have been
        // dropped.
        if (j == 0 || newCategory || subtype != prevSubtype || offset != prevOffset) ref |= newFlag;
        prevSubtype = subtype;
        prevOffset = offset;
        rec.push_back(subtype);
        PutUint(rec, ref, t - 1);
        written10 += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
        const TypeKey_t key = PoiGroupKey(kept[category].first, subtype);
        seen_.insert(key);
        // Kind, type and subtype are packed so that sorting by key sorts by them in turn: 2, 0x2A
        // and 3 give (512 + 42) * 32 + 3 = 17731.
        pointTypes_[j] = {static_cast<std::uint16_t>((key.kind * 256u + key.type) * 32u + key.subtype), ref};
        if (j % 256 == 0) ReportProgress(position);
    }
    return {written9, written10};
}

// count records of size bytes, made by put, written 1024 bytes' worth at a time.
template <typename Put_t>
std::uint32_t Trimmer_t::WriteInBlocks(std::uint32_t& position, std::size_t count, std::uint32_t size, Put_t put)
{
    // A size of 3 gives blocks of 341 records. The size must not be 0, which both calls below rule
    // out first; a size over 1024 still gets one record a block.
    const std::size_t block = std::max<std::size_t>(1, 1024 / size);
    std::vector<std::uint8_t> rec;
    std::uint32_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        put(rec, i);
        // The last block may be shorter and is written at the end of the count.
        if ((i + 1) % block == 0 || i + 1 == count) {
            written += static_cast<std::uint32_t>(rec.size());
            WriteRecord(rec, position);
        }
    }
    return written;
}

// Works from what WritePointCategories left behind and writes section 19 before section 18,
// matching the order of the returned lengths.
std::pair<std::uint32_t, std::uint32_t> Trimmer_t::WritePointTypes(std::uint32_t position)
{
    const unsigned w19 = ByteWidth(2ull * keptPoints_.size()), w18 = ByteWidth(keptPoints_.size());
    if (w19 == 0 || pointTypes_.empty()) return {0, 0};
    Verify(pointMaskSet_, kFeatModule, __LINE__);
    const std::uint32_t mask = pointFlagMask_;
    // The flag is masked out, or flagged points would sort behind all the others: with flag 0x80,
    // point 2 stored as 0x82 must come before point 5.
    std::sort(pointTypes_.begin(), pointTypes_.end(), [mask](const PointType_t& a, const PointType_t& b) {
        return a.key != b.key ? a.key < b.key : (a.ref & mask) < (b.ref & mask);
    });
    std::vector<std::pair<std::uint16_t, std::uint32_t>> starts;
    for (std::size_t i = 0; i < pointTypes_.size(); ++i)
        if (i == 0 || pointTypes_[i].key != pointTypes_[i - 1].key) starts.emplace_back(pointTypes_[i].key, static_cast<std::uint32_t>(i + 1));
    // A closing record gives the last type an end as well. Three entries, two of one key and one
    // of another, give starts 1 and 3 and a closing 4.
    starts.emplace_back(0xFFFF, static_cast<std::uint32_t>(pointTypes_.size() + 1));
    const std::uint32_t written19 = WriteInBlocks(position, pointTypes_.size(), w19, [&](std::vector<std::uint8_t>& rec, std::size_t i) {
        PutUint(rec, pointTypes_[i].ref, w19);
    });
    std::uint32_t written18 = 0;
    const std::uint32_t size18 = header_.RecSize(18);
    if (size18) {
        // The record size was set by WritePointCategories from the same count, and the start below
        // is written with that width.
        Verify(size18 == 2 + w18, kFeatModule, __LINE__);
        written18 = WriteInBlocks(position, starts.size(), size18, [&](std::vector<std::uint8_t>& rec, std::size_t i) {
            PutUint(rec, starts[i].first, 2);
            PutUint(rec, starts[i].second, w18);
        });
    }
    pointTypes_.clear();
    return {written19, written18};
}

} // namespace mdr
