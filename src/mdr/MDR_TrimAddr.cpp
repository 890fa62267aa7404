// The trimmer's address passes: postal codes.
#include "mdr/MDR_Trimmer.h"

#include <algorithm>

namespace mdr {

namespace {
constexpr const char* kAddrModule = "mdr_trim_addr";
}

// The position parameter is a copy that WriteRecord moves on; the caller gets the byte count and
// adds it to its own position. That count must equal the bytes written, or the offsets of the
// following sections no longer match the output.
std::uint32_t Trimmer_t::WritePostalCodes(std::uint32_t position)
{
    const std::uint32_t size = source_.RecSize(6), flags = source_.Flags(6);
    const unsigned refBytes = (flags & 3) + 1;
    if (source_.Length(6) == 0) {
        // A source section without records skips the size check below but still gets its new
        // record size in the header.
        header_.SetRecSize(6, static_cast<std::uint16_t>(newMapWidth_ + refBytes));
        return 0;
    }
    if (size < oldMapWidth_ + refBytes) throw Exception_t(kAddrModule, __LINE__, "postal code record size");
    header_.SetRecSize(6, static_cast<std::uint16_t>(newMapWidth_ + refBytes));
    std::vector<std::uint8_t> src(size), rec;
    std::uint32_t written = 0;
    for (std::uint32_t x : CollectPerMapList(4, 0)) {
        // Record numbers start at 1, hence x - 1; the product is taken in 64 bits so that it
        // cannot wrap.
        ReadAt(std::int64_t(source_.Offset(6)) + std::int64_t(x - 1) * size, src.data(), size);
        // The map number is encoded again at the new width and the reference bytes follow
        // unchanged; whatever comes after them in the source record is left out. With an old width
        // of 2, a new width of 1 and refBytes 3, 5 source bytes become 4.
        PutUint(rec, NewMapNumber(GetUint(src.data(), oldMapWidth_)), newMapWidth_);
        rec.insert(rec.end(), src.begin() + oldMapWidth_, src.begin() + oldMapWidth_ + refBytes);
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
    }
    return written;
}

} // namespace mdr

namespace mdr {

namespace {
// The name as the index sorts it: from its name start on ("Roma" of "Via Roma").
constexpr std::uint32_t kNameOptions = 6, kFirstPartOptions = 0x40004, kSecondPartOptions = 0x20004;

// Bits needed to hold v: 0 gives 0, 5 gives 3.
unsigned BitLength(std::uint64_t v)
{
    unsigned n = 0;
    while (v) ++n, v >>= 1;
    return n;
}

int StreetReader(MDB_mdr_type* mdr, int section, MDB_mdr_street_type* out, std::uint32_t n)
{
    switch (section) {
    case 7: return MDB_mdr_get_street(mdr, out, n);
    case 20: return MDB_mdr_get_city_street(mdr, out, n);
    case 21: return MDB_mdr_get_region_street(mdr, out, n);
    default: return MDB_mdr_get_country_street(mdr, out, n);
    }
}
} // namespace

struct Trimmer_t::StreetGroup_t {
    struct Street_t {
        std::uint32_t map = 0, label = 0;
        std::uint8_t extra = 0;
        std::string name, first, second;
    };
    std::vector<Street_t> streets;
};

// Measures the partial-name field for a source that has none: n bits for the second text's number,
// the bits of the first text's number, and one bit that marks the start of a name. The kept
// streets must come with names equal at the first level side by side, because a run ends at the
// first name that differs.
void Trimmer_t::PartialWidths(const std::vector<std::uint32_t>& kept, unsigned* bytes, unsigned* n)
{
    std::size_t most1 = 0, most2 = 0;
    std::vector<std::string> firsts, seconds;
    std::string runName;
    auto closeRun = [&] {
        for (auto* list : {&firsts, &seconds}) {
            std::sort(list->begin(), list->end());
            list->erase(std::unique(list->begin(), list->end()), list->end());
        }
        // The field has one width for the whole section, so the run with the most distinct texts
        // decides it. The texts are counted over a whole run, while CloseStreetGroup numbers them
        // per name and so needs no more numbers than this.
        most1 = std::max(most1, firsts.size());
        most2 = std::max(most2, seconds.size());
        firsts.clear();
        seconds.clear();
    };
    for (std::size_t k = 0; k < kept.size(); ++k) {
        MDB_mdr_street_type s;
        if (MDB_mdr_get_street(&ctx_, &s, kept[k]) != MDB_OK) throw Exception_t(kAddrModule, __LINE__);
        const std::string name = Name(&s, MDB_MDR_NAME_STREET_START, kNameOptions, true, kAddrModule, __LINE__);
        if (k && !SameAtFirstLevel(name, runName)) closeRun();
        runName = name;
        firsts.push_back(Name(&s, MDB_MDR_NAME_STREET, kFirstPartOptions, true, kAddrModule, __LINE__));
        seconds.push_back(Name(&s, MDB_MDR_NAME_STREET, kSecondPartOptions, true, kAddrModule, __LINE__));
    }
    // The last run has no following name to close it.
    closeRun();
    *n = BitLength(most2);
    // With at most 5 first and 3 second texts in a run, n is 2 and bits is 2 + 3 + 1 = 6, which
    // rounds up to one byte.
    const unsigned bits = *n + BitLength(most1) + 1;
    // CloseStreetGroup builds the field in 32 bits.
    Verify(bits <= 32, kAddrModule, __LINE__);
    *bytes = (bits + 7) / 8;
}

// The flags and record sizes of the street sections for a partial-name field of fieldBytes
// bytes and n bits of second partial text.
void Trimmer_t::StreetFlags(int section, unsigned fieldBytes, unsigned n)
{
    // Bit 5 of the section 7 flags decides on the extra byte for all street sections, so a change
    // here must also be made in the two writers.
    const bool extra = (source_.Flags(7) & 0x20) != 0;
    const auto size = static_cast<std::uint16_t>(newMapWidth_ + 3 + (extra ? 1 : 0) + fieldBytes);
    // Section 7 keeps the field width in bits 6 to 8 and n from bit 9 on; the mask spares bit 5,
    // the extra byte. A width of 2 and n of 3 give 0x80 | 0x600, and 0x682 with bit 1.
    if (section == 7) {
        // Bits 2-4 held the source's prefix group, which the new prefix index does not have.
        std::uint32_t f = (header_.Flags(7) & ~0x3FDCu) | 0x2 | fieldBytes << 6 | n << 9;
        header_.SetFlags(7, f);
    } else {
        // The street fields of the section 7 record, no compact form, no old prefix group.
        std::uint32_t f = (header_.Flags(section) & ~0xFFFFu) | 0x2 | (fieldBytes | n << 3) << 3;
        // Outside section 7 the extra byte is bit 2, the width starts at bit 3 and n at bit 6: a
        // width of 2 and n of 3 give 0xD0 before the other bits.
        if (extra) f |= 0x4;
        header_.SetFlags(section, f);
    }
    header_.SetRecSize(section, size);
}

// Section 7 has to be written before the other street sections: it fills keptStreets_, which Trim
// hands to the sparse index, and settles partialBytes_ and partialN_, which later sections without
// a field of their own take over. Records that have a field go to CopyStreets; the others are
// gathered into groups and numbered by CloseStreetGroup.
std::uint32_t Trimmer_t::WriteStreets(std::uint32_t position, int section)
{
    if (section != 7 && section != 20 && section != 21 && section != 22) throw Exception_t(kAddrModule, __LINE__);
    const std::uint32_t s7 = source_.Flags(7);
    const std::uint32_t own = source_.Flags(section);
    // The compact bit is 0x800 in section 20 and 0x1000 in sections 21 and 22; section 7 is what
    // compact records refer to and has no such form.
    const bool compact = section == 20 ? (own & 0x800) != 0 : section != 7 && (own & 0x1000) != 0;
    const bool hasField = section == 7 ? ((s7 >> 6) & 7) != 0 : ((own >> 3) & 7) != 0;
    if ((section == 21 && noRegions_) || (section == 22 && noCountries_)) return 0;
    const unsigned list = section == 7 ? 2 : section == 20 ? 5 : section == 21 ? 6 : 7;
    const std::vector<std::uint32_t> kept = CollectPerMapList(list, 0);
    unsigned fieldBytes = partialBytes_, n = partialN_;
    if (section == 7) {
        keptStreets_ = kept;
        // A field already in the source keeps its layout, since CopyStreets carries its values
        // over; the widths are measured when there is none.
        if (hasField) {
            partialBytes_ = (s7 >> 6) & 7;
            partialN_ = (s7 >> 9) & 0x1F;
        } else {
            PartialWidths(kept, &partialBytes_, &partialN_);
        }
        fieldBytes = partialBytes_;
        n = partialN_;
    } else if (compact) {
        // References to section 7 records take that section's field.
        if (((s7 >> 6) & 7) == 0) throw Exception_t(kAddrModule, __LINE__, "compact streets without partial names");
        fieldBytes = (s7 >> 6) & 7;
        n = (s7 >> 9) & 0x1F;
    } else if (hasField) {
        fieldBytes = (own >> 3) & 7;
        n = (own >> 6) & 0x1F;
    }
    StreetFlags(section, fieldBytes, n);
    // This comes after StreetFlags, so the header describes the record layout even when no street
    // is kept.
    if (kept.empty()) return 0;
    if (section == 20) Verify(!boundaries_.empty(), kAddrModule, __LINE__);
    if (compact || hasField) return CopyStreets(position, section, kept, compact, fieldBytes, n);
    const bool extra = (s7 & 0x20) != 0, prefixes = !multiByte_ && section != 20;
    // The boundaries: where each kept place's streets begin in the source.
    std::size_t bAt = 1;
    // Entry 0 of boundaries_ is not used, and a 0 stands for a place without a start. One call
    // passes all starts up to above: with starts 5, 0, 5, 9 and above 7 it stops at 9.
    auto nextBoundary = [&](std::uint32_t above) {
        while (bAt < boundaries_.size() && (boundaries_[bAt] == 0 || boundaries_[bAt] <= above)) ++bAt;
    };
    if (section != 7) nextBoundary(0);
    // 0 means that no further boundary lies ahead, which is the case throughout section 7.
    auto boundary = [&]() -> std::uint32_t { return section != 7 && bAt < boundaries_.size() ? boundaries_[bAt] : 0; };
    prefixCounts_.clear();
    std::vector<PrefixEntry_t> entries;
    std::uint32_t count = 0, written = 0;
    std::string lastPrefix, prevName;
    MDB_mdr_street_type prev;
    StreetGroup_t group;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::uint32_t r = kept[k];
        MDB_mdr_street_type s;
        if (StreetReader(&ctx_, section, &s, r) != MDB_OK) throw Exception_t(kAddrModule, __LINE__);
        const std::uint32_t b = boundary();
        // The record at the boundary itself may have been dropped, so the first kept record at or
        // past it begins the place.
        const bool atBoundary = b != 0 && r >= b;
        std::uint32_t label = s.label & 0x3FFFFF;
        // Bit 23 marks a record whose name differs from the one before. It is worked out from the
        // kept neighbours because the source's first record of a name may be gone. The test on k
        // comes first since prev is not filled until the first pass ends.
        if (k == 0 || s.name != prev.name || (extra && s.name_start != prev.name_start) || atBoundary) label |= 0x800000;
        StreetGroup_t::Street_t st{NewMapNumber(s.map), label, s.name_start,
                                   Name(&s, MDB_MDR_NAME_STREET_START, kNameOptions, true, kAddrModule, __LINE__),
                                   Name(&s, MDB_MDR_NAME_STREET, kFirstPartOptions, true, kAddrModule, __LINE__),
                                   Name(&s, MDB_MDR_NAME_STREET, kSecondPartOptions, true, kAddrModule, __LINE__)};
        if (prefixes) {
            // The count belongs to the place that has just ended. When the first kept record is
            // itself at a boundary, a 0 goes in ahead of the real counts.
            if (atBoundary) {
                prefixCounts_.push_back(count);
                count = 0;
            }
            // A new place gets a prefix entry even if its first name shares the last prefix, so
            // that its entries can be counted apart from its neighbour's.
            if (k == 0 || atBoundary || !SamePrefix(st.name, lastPrefix, 4)) {
                // The entry points to the record by its new number, starting at 1.
                entries.push_back(MakePrefix(st.name, 4, static_cast<std::uint32_t>(k + 1)));
                lastPrefix = st.name;
                ++count;
            }
        }
        // The group is closed before this street joins, as the street belongs to the next one.
        // Equality at the first level is enough to stay in a group; finer differences are sorted
        // out when it closes.
        if (k && (atBoundary || !SameAtFirstLevel(st.name, prevName))) CloseStreetGroup(group, position, written);
        if (atBoundary) nextBoundary(r);
        prevName = st.name;
        prev = s;
        // st is moved from here, so prevName and lastPrefix must have taken the name already.
        group.streets.push_back(std::move(st));
        if (k % 256 == 0) ReportProgress(position);
    }
    // The last group is still open when the loop ends.
    CloseStreetGroup(group, position, written);
    if (prefixes && !entries.empty()) {
        // The last place has no following boundary, so its count is added here.
        prefixCounts_.push_back(count);
        AddPrefixGroup(section, section == 7 ? 2 : 13, static_cast<std::uint32_t>(kept.size()), 4, std::move(entries));
    }
    return written;
}

// Streets that carry their partial-name field already (or refer to section 7 records that do):
// the records keep their order and their partial indexes; a run of names equal at every level
// is a group, whose first record starts a name.
std::uint32_t Trimmer_t::CopyStreets(std::uint32_t position, int section, const std::vector<std::uint32_t>& kept, bool compact,
                                     unsigned fieldBytes, unsigned n)
{
    const bool extra = (source_.Flags(7) & 0x20) != 0, prefixes = !multiByte_ && section != 20;
    std::size_t bAt = 1;
    auto nextBoundary = [&](std::uint32_t above) {
        while (bAt < boundaries_.size() && (boundaries_[bAt] == 0 || boundaries_[bAt] <= above)) ++bAt;
    };
    if (section != 7) nextBoundary(0);
    // bAt starts at 1 and stops at the size, so this fails just when boundaries_ is empty.
    if (section != 7) Verify(bAt <= boundaries_.size(), kAddrModule, __LINE__);
    prefixCounts_.clear();
    std::vector<PrefixEntry_t> entries;
    std::uint32_t count = 0, written = 0;
    std::string lastPrefix, prevName;
    MDB_mdr_street_type prev;
    std::vector<std::uint8_t> rec;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const std::uint32_t r = kept[k];
        MDB_mdr_street_type s;
        if (StreetReader(&ctx_, section, &s, r) != MDB_OK) throw Exception_t(kAddrModule, __LINE__);
        // A compact record is replaced by the section 7 record it refers to, and map, label, name
        // and field all come from there. The boundary test below still uses r, the number in this
        // section.
        if (compact && MDB_mdr_get_street(&ctx_, &s, s.ref) != MDB_OK) throw Exception_t(kAddrModule, __LINE__);
        const std::uint32_t b = section != 7 && bAt < boundaries_.size() ? boundaries_[bAt] : 0;
        const bool atBoundary = b != 0 && r >= b;
        const std::string name = Name(&s, MDB_MDR_NAME_STREET_START, kNameOptions, true, kAddrModule, __LINE__);
        const bool groupStart = k == 0 || atBoundary || CompareAll(name, prevName) != 0;
        std::uint32_t label = s.label & 0x3FFFFF;
        if (groupStart || s.name != prev.name || (extra && s.name_start != prev.name_start)) label |= 0x800000;
        if (prefixes) {
            if (atBoundary) {
                prefixCounts_.push_back(count);
                count = 0;
            }
            if (k == 0 || atBoundary || !SamePrefix(name, lastPrefix, 4)) {
                entries.push_back(MakePrefix(name, 4, static_cast<std::uint32_t>(k + 1)));
                lastPrefix = name;
                ++count;
            }
        }
        // With n at 0 the second number has no bits of its own and would run into the first.
        Verify(s.trail_bits == 0 || n > 0, kAddrModule, __LINE__);
        // From the top: first number, n bits of second number, start bit. With n 3, trail_value 2
        // and trail_bits 5 the field is 32 + 10 + 1 = 43. The start bit is set anew because the
        // group's first source record may not be kept.
        const std::uint64_t field = (std::uint64_t(s.trail_value) << (n + 1)) + (std::uint64_t(s.trail_bits) << 1) + (groupStart ? 1 : 0);
        // The sum is made in 64 bits so that a value too large for a short field is caught here:
        // one byte takes up to 255.
        Verify(fieldBytes >= 4 || field < (std::uint64_t(1) << (8 * fieldBytes)), kAddrModule, __LINE__);
        PutUint(rec, NewMapNumber(s.map), newMapWidth_);
        PutUint(rec, label, 3);
        if (extra) rec.push_back(s.name_start);
        PutUint(rec, static_cast<std::uint32_t>(field), fieldBytes);
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
        if (atBoundary) nextBoundary(r);
        prevName = name;
        prev = s;
        if (k % 256 == 0) ReportProgress(position);
    }
    if (prefixes && !entries.empty()) {
        prefixCounts_.push_back(count);
        AddPrefixGroup(section, section == 7 ? 2 : 13, static_cast<std::uint32_t>(kept.size()), 4, std::move(entries));
    }
    return written;
}

// Writes the gathered streets and leaves the group empty on each path, ready for the next one.
// Both position and written are the caller's own and move on with each record.
void Trimmer_t::CloseStreetGroup(StreetGroup_t& g, std::uint32_t& position, std::uint32_t& written)
{
    if (g.streets.empty()) return;
    const bool extra = (source_.Flags(7) & 0x20) != 0;
    std::vector<std::uint8_t> rec;
    auto put = [&](const StreetGroup_t::Street_t& street, std::uint32_t field) {
        PutUint(rec, street.map, newMapWidth_);
        PutUint(rec, street.label, 3);
        if (extra) rec.push_back(street.extra);
        // The width is partialBytes_ because streets reach this method only from sections without
        // a field of their own.
        PutUint(rec, field, partialBytes_);
        written += static_cast<std::uint32_t>(rec.size());
        WriteRecord(rec, position);
    };
    // A street alone: its name and partial texts are the first of their lists, and it starts
    // its name.
    if (g.streets.size() == 1) {
        // Field 1 is the start bit with both numbers 0.
        put(g.streets[0], 1);
        g.streets.clear();
        return;
    }
    // One name with the same partial texts throughout (a street in several maps or parts): all
    // of them the first of their lists, in their order, the first starting the name.
    const auto& head = g.streets.front();
    if (std::all_of(g.streets.begin(), g.streets.end(), [&](const StreetGroup_t::Street_t& s) {
            return s.name == head.name && s.first == head.first && s.second == head.second;
        })) {
        for (std::size_t i = 0; i < g.streets.size(); ++i) put(g.streets[i], i == 0 ? 1 : 0);
        g.streets.clear();
        return;
    }
    // Duplicates and order both go by CompareAll, and a text's number is its place in the result:
    // Roma, Adda, Roma becomes Adda 0 and Roma 1. The texts come by value so that the caller's
    // list keeps its order.
    auto numbering = [&](std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) { return CompareAll(a, b) < 0; });
        texts.erase(std::unique(texts.begin(), texts.end(), [&](const std::string& a, const std::string& b) { return CompareAll(a, b) == 0; }),
                    texts.end());
        return texts;
    };
    // t is one of the sorted texts: the only one needs no comparison.
    auto indexOf = [&](const std::vector<std::string>& sorted, const std::string& t) {
        if (sorted.size() == 1) return std::uint32_t(0);
        // The search needs the same comparison that numbering sorted by.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), t, [&](const std::string& a, const std::string& b) { return CompareAll(a, b) < 0; });
        return static_cast<std::uint32_t>(it - sorted.begin());
    };
    std::vector<std::string> allNames;
    for (const auto& s : g.streets) allNames.push_back(s.name);
    const std::vector<std::string> names = numbering(allNames);
    struct Out_t {
        std::uint32_t nameIndex, field;
        const StreetGroup_t::Street_t* street;
    };
    // The partial texts of each name, numbered once per name.
    std::vector<std::uint32_t> nameOf;
    // Numbers start again at 0 for each name, as a group can hold several names that are equal at
    // the first level alone.
    std::vector<std::vector<std::string>> firsts(names.size()), seconds(names.size());
    for (const auto& s : g.streets) {
        nameOf.push_back(indexOf(names, s.name));
        firsts[nameOf.back()].push_back(s.first);
        seconds[nameOf.back()].push_back(s.second);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        firsts[i] = numbering(std::move(firsts[i]));
        seconds[i] = numbering(std::move(seconds[i]));
    }
    std::vector<Out_t> out;
    for (std::size_t k = 0; k < g.streets.size(); ++k) {
        const auto& s = g.streets[k];
        const std::uint32_t i1 = indexOf(firsts[nameOf[k]], s.first), i2 = indexOf(seconds[nameOf[k]], s.second);
        Verify(i2 == 0 || partialN_ > 0, kAddrModule, __LINE__);
        // With partialN_ 2, first number 1 and second number 2 the field is (2 + 4) << 1 = 12,
        // leaving bit 0 free for the start bit. The entry points into g.streets, which must stay
        // unchanged until the last put.
        out.push_back({nameOf[k], (i2 + (i1 << partialN_)) << 1, &s});
    }
    // Streets of one name keep the order in which they were gathered.
    std::stable_sort(out.begin(), out.end(), [](const Out_t& a, const Out_t& b) { return a.nameIndex < b.nameIndex; });
    // The start bit can be set only now, when the final order is known.
    for (std::size_t i = 0; i < out.size(); ++i)
        put(*out[i].street, out[i].field | (i == 0 || out[i].nameIndex != out[i - 1].nameIndex ? 1u : 0u));
    g.streets.clear();
}

} // namespace mdr
