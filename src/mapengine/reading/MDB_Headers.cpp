// Subfile headers. Every subfile starts with a common header:
//   0 u16 header length, 2 ten bytes "VELMOR XXX", 12 u16 flag word, 14 u16 year,
//   16 month, 17 day, 18 hour, 19 minute, 20 second.
// A field is taken only when the header length reaches it; the tables below say which.
#include "mapengine/reading/MDB_Map.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Dem.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_HeaderLayout.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Srt.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// The most bytes taken from each header into its buffer; what a longer header holds beyond them is
// not read. A field added past one of these sizes needs the size raised with it, which the
// static_asserts after the layouts check at build time.
constexpr std::uint32_t kTreBlock = 202;
constexpr std::uint32_t kRgnMax = 125;
constexpr std::uint32_t kNetMax = 100;
constexpr std::uint32_t kNodMax = 128;

bool MagicIs(const std::uint8_t* header, const char* letters)
{
    // Seven characters of prefix leave room for exactly three letters, ten bytes in all. The
    // comparison is exact, so lower-case letters in the file do not match.
    char magic[11] = "VELMOR ";
    std::memcpy(magic + 7, letters, 3);
    return std::memcmp(header + MDB_HDR_MAGIC.offset, magic, MDB_HDR_MAGIC.width) == 0;
}

std::string Join(const char* name, const char* ext)
{
    return std::string(name) + ext;
}

// Reads up to max bytes of a header whose 16-bit length comes first; the rest of buf stays 0.
// Returns the header length through *length.
int ReadHeader(const MDB_file_ptr& file, std::uint32_t offset, std::uint8_t* buf, std::uint32_t max,
               std::uint16_t* length)
{
    std::uint8_t lenBytes[2];
    if (int status = MDB_record_at(file, offset, lenBytes, 2, "header length")) return status;
    *length = MDB_le16(lenBytes);
    // A header under 14 bytes would end before the flag word at 12 does, and the callers test that
    // word right after this returns.
    if (*length < 14) return MDB_fail("header length", offset);
    // Zeroed first because the callers look at fixed places in buf without asking the length
    // again. A header of 60 bytes read with max 100 leaves 40 zeros; one of 300 bytes fills all
    // 100, while *length still says 300.
    std::memset(buf, 0, max);
    return MDB_record_at(file, offset, buf, std::min<std::uint32_t>(*length, max), "header");
}

// count := length / record size as signed numbers; unusable values leave the section empty.
std::int32_t SignedCount(std::uint32_t length, std::uint16_t recSize)
{
    if (recSize == 0) return 0;
    // A length of 2^31 or more turns negative here and counts as 0. Otherwise a partial record at
    // the end is dropped: 100 bytes of 14-byte records give 7.
    const auto l = static_cast<std::int32_t>(length);
    return l < 0 ? 0 : l / static_cast<std::int32_t>(recSize);
}

// The TRE header's overview sections of lines, areas and points: offset, length, record size,
// then the class entries their type filters reserve room for.
struct TreOverviewLayout_t {
    MDB_hdr_at_type offset, length, rec_size, class_room;
};
constexpr TreOverviewLayout_t kTreOverviews[3] = {
    {{"line overview offset", 0x4A, 4, 75}, {"line overview length", 0x4E, 4, 75},
     {"line overview record size", 0x52, 2, 75}, {"line overview class room", 0x54, 1, 75}},
    {{"area overview offset", 0x58, 4, 89}, {"area overview length", 0x5C, 4, 89},
     {"area overview record size", 0x60, 2, 89}, {"area overview class room", 0x62, 1, 89}},
    {{"point overview offset", 0x66, 4, 113}, {"point overview length", 0x6A, 4, 113},
     {"point overview record size", 0x6E, 2, 113}, {"point overview class room", 0x70, 1, 113}},
};

bool Overview(const std::uint8_t* h, const TreOverviewLayout_t& layout, MDB_overview_type* section)
{
    section->offset = MDB_hdr_get(h, layout.offset);
    section->rec_size = static_cast<std::uint16_t>(MDB_hdr_get(h, layout.rec_size));
    const std::int32_t count = SignedCount(MDB_hdr_get(h, layout.length), section->rec_size);
    // The count goes into 16 bits, so a larger one is refused instead of being cut to a wrong
    // smaller number.
    if (count > 0xFFFF) return false;
    section->count = static_cast<std::uint16_t>(count);
    return true;
}

// TRE header, read as one block of kTreBlock bytes whatever its length; a field counts only
// where the header reaches it (the extended sections also need a creation year of 2001 on).
constexpr MDB_hdr_at_type kTreNorth{"north edge", 0x15, 3, 21};
constexpr MDB_hdr_at_type kTreEast{"east edge", 0x18, 3, 21};
constexpr MDB_hdr_at_type kTreSouth{"south edge", 0x1B, 3, 21};
constexpr MDB_hdr_at_type kTreWest{"west edge", 0x1E, 3, 21};
constexpr MDB_hdr_at_type kTreLevelsOffset{"level section offset", 0x21, 4, 21};
constexpr MDB_hdr_at_type kTreLevelsLength{"level section length", 0x25, 4, 21};  // low 16 bits: bytes
constexpr MDB_hdr_at_type kTreSubdivOffset{"subdivision section offset", 0x29, 4, 21};
constexpr MDB_hdr_at_type kTreFlags{"TRE flag word", 0x3F, 4, 64};
constexpr MDB_hdr_at_type kTreDateRuleWord{"date rule word", 0x45, 2, 0};
constexpr MDB_hdr_at_type kTreMapId{"map id", 0x74, 4, 117};  // low 28 bits
constexpr MDB_hdr_at_type kTreExtOffset{"extended-offset section offset", 0x7C, 4, 135};
constexpr MDB_hdr_at_type kTreExtLength{"extended-offset section length", 0x80, 4, 135};
constexpr MDB_hdr_at_type kTreExtRecSize{"extended-offset record size", 0x84, 2, 135};
constexpr MDB_hdr_at_type kTreExtFlags{"extended-offset section flags", 0x86, 4, 135};
constexpr MDB_hdr_at_type kTreExtOverviews{"extended overview sections offset", 0x8A, 4, 149};
constexpr MDB_hdr_at_type kTreExtOverviewRecSize{"extended overview record size", 0x92, 2, 149};
constexpr MDB_hdr_at_type kTreExtOverviewCounts{"extended overview counts", 0x94, 2, 149};  // lines, areas, points
constexpr std::uint16_t kTreLongHeader = 171;  // the routing graph needs a header this long
constexpr MDB_hdr_at_type kTreSelectionOffset{"level selection section offset", 0xBC, 4, 199};
constexpr MDB_hdr_at_type kTreSelectionLength{"level selection section length", 0xC0, 4, 199};
constexpr MDB_hdr_at_type kTreSelectionRecSize{"level selection record size", 0xC4, 2, 199};
constexpr std::uint16_t kTreExtendedYear = 2001;
// The level selection record size is the field farthest out: 0xC4 + 2 = 198 bytes, within the 202
// of the block.
static_assert(kTreSelectionRecSize.offset + kTreSelectionRecSize.width <= kTreBlock, "the TRE block holds every field");

// Reads the level records, four bytes each: level number with a flag in the top bit, coordinate
// bits, and a 16-bit subdivision count. The first pass stores the counts in first_subdiv, the
// second replaces them with the number of each level's first subdivision.
int OpenTreLevels(MDB_map_type* map, const std::uint8_t* h)
{
    MDB_tre_info_type& tre = map->tre;
    const std::uint32_t bytes = MDB_hdr_get(h, kTreLevelsLength) & 0xFFFF;
    const std::uint32_t records = bytes / 4;
    // Keeps the local buffer below from overflowing, as it has room for MDB_LEVELS records.
    if (records > MDB_LEVELS) return MDB_BAD_DATA;
    std::uint8_t levels[MDB_LEVELS * 4];
    if (records > 0) {
        const int status = MDB_record_at(tre.file, MDB_hdr_get(h, kTreLevelsOffset), levels, records * 4, "TRE level records");
        if (status != MDB_OK) return status;
    }
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint8_t* r = levels + 4 * i;
        const unsigned number = r[0] & 0x7F;
        // The number comes from the file and indexes arrays and shifts a bit below, so it is
        // checked before any use.
        if (number >= MDB_LEVELS) return MDB_BAD_DATA;
        const std::uint16_t count = MDB_le16(r + 2);
        total += count;
        // Still a count at this point; the loop after this one turns it into a subdivision number.
        tre.first_subdiv[number] = count;
        tre.coord_bits[number] = r[1];
        // The coordinate bits are the default here; MDB_read_tre_hdr replaces them where the level
        // selection section has a value other than 0.
        tre.select_bits[number] = r[1];
        // Bits are only cleared here, so a level whose top bit is set, or that has no record,
        // keeps the bit the mask had before the call.
        if (!(r[0] & 0x80)) tre.hidden_mask = static_cast<std::uint16_t>(tre.hidden_mask & ~(1u << number));
        tre.lowest_level = static_cast<std::uint8_t>(std::min<unsigned>(tre.lowest_level, number));
        tre.highest_level = static_cast<std::uint8_t>(std::max<unsigned>(tre.highest_level, number));
    }
    // Subdivisions are numbered from 1, highest level first. With 1 at level 3, 4 at level 2 and
    // 20 at level 0, the first numbers are 1, 2 and 6, and running ends at 26. A level without
    // subdivisions keeps 0, which is never a valid number and which MDB_read_net_hdr takes as
    // "level not there".
    std::uint32_t running = 1;
    for (int number = MDB_LEVELS - 1; number >= 0; --number) {
        const std::uint32_t count = tre.first_subdiv[number];
        if (count == 0) continue;
        tre.first_subdiv[number] = static_cast<std::uint16_t>(running);
        running += count;
    }
    // Subdivision numbers are 16 bits wide in object ids; one more record closes the table.
    if (running > 0xFFFF) return MDB_BAD_DATA;
    tre.total_subdivs = static_cast<std::uint16_t>(total);
    return MDB_OK;
}

// VMP container: a flag word whose low 15 bits are 1, container flags whose low 3 bits are 0
// or 1, then one 32-bit slot per subfile holding the header offset of that subfile (0: none).
constexpr std::uint16_t kVmpFlagWordAt = 12;
constexpr std::uint16_t kVmpFlagsAt = 21;
struct VmpSlot_t {
    char letters[3];  // the extension's first letters, upper case; a second letter of 0 matches any
    std::uint16_t offset;
    const char* name;
};
// Tried in order: "NO" before "N".
constexpr VmpSlot_t kVmpSlots[] = {
    {"T", 25, "VMP container: TRE slot"}, {"R", 29, "VMP container: RGN slot"},
    {"L", 33, "VMP container: LBL slot"}, {"NO", 41, "VMP container: NOD slot"},
    {"N", 37, "VMP container: NET slot"}, {"D", 45, "VMP container: DEM slot"},
};

} // namespace

// Opens the file that holds the subfile and tells where its header starts. When the image has a
// container for the map, the container is used and the offset comes from its slot; otherwise the
// subfile is a file of its own and the offset stays 0. Users of the handle therefore add
// hdr_offset to header positions in both cases.
int MDB_open_subfile(MDB_file_ptr* file, const char* name, const char* ext, MDB_map_location location,
                     std::uint32_t* hdr_offset)
{
    *hdr_offset = 0;
    // Each map of an image is asked by name, so an image may mix containers and separate files.
    const std::string container = Join(name, ".VMP");
    const bool inContainer = MDB_file_exists(container, location);
    int status = MDB_file_open(location, file, inContainer ? container : Join(name, ext));
    if (status != MDB_OK) return status;
    if (!inContainer) return MDB_OK;

    // From here on the container is open, and several checks can still fail. The guard empties the
    // handle on any of those returns, and when a source throws, so a caller never holds a
    // container whose subfile was not found.
    struct ReleaseOnFail_t {
        MDB_file_ptr* file;
        bool armed = true;
        ~ReleaseOnFail_t()
        {
            if (armed) MDB_file_release(file);
        }
    } guard{file};

    const char* letters = ext[0] == '.' ? ext + 1 : ext;
    const VmpSlot_t* slot = nullptr;
    // For ".NET" the pair "NO" fails on its second letter and "N" matches, giving the slot at 37;
    // ".NOD" stops at "NO" and gets 41.
    for (const VmpSlot_t& s : kVmpSlots)
        if (std::toupper(static_cast<unsigned char>(letters[0])) == s.letters[0] &&
            (s.letters[1] == '\0' || std::toupper(static_cast<unsigned char>(letters[1])) == s.letters[1])) {
            slot = &s;
            break;
        }
    if (!slot) return MDB_fail("VMP container: no slot for the extension", 0);
    std::uint8_t word[4];
    if ((status = MDB_record_at(*file, kVmpFlagWordAt, word, 2, "VMP container: flag word")) != MDB_OK) return status;
    if ((MDB_le16(word) & 0x7FFF) != 1) return MDB_fail("VMP container: flag word", kVmpFlagWordAt);
    if ((status = MDB_record_at(*file, kVmpFlagsAt, word, 4, "VMP container: container flags")) != MDB_OK) return status;
    if ((MDB_le32(word) & 7) > 1) return MDB_fail("VMP container: container flags", kVmpFlagsAt);
    if ((status = MDB_record_at(*file, slot->offset, word, 4, slot->name)) != MDB_OK) return status;
    *hdr_offset = MDB_le32(word);
    // An empty slot means that the container lacks this subfile. That is a failure here, with no
    // second try at a separate file; callers for which the subfile is optional turn it into
    // success themselves.
    if (*hdr_offset == 0) return MDB_fail(slot->name, slot->offset);
    // Last step before success: the handle now belongs to the caller.
    guard.armed = false;
    return MDB_OK;
}

// Builds an id for a map whose header carries none: from the digits of its name or, failing that,
// from its creation time.
std::uint32_t MDB_map_id_from_name(const char* name, std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                   std::uint8_t minute)
{
    const char* colon = std::strchr(name, ':');
    const char* text = colon ? colon + 1 : name;
    bool digits = true;
    std::uint64_t number = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') {
            digits = false;
            break;
        }
        // The mask keeps a long row of digits from overflowing. It does not touch the low 18 bits,
        // the only ones used afterwards.
        number = (number * 10 + static_cast<unsigned>(*p - '0')) & 0xFFFFFFFFFFull;
    }
    // The name "12345678" with month 5 gives 24910 from the low 18 bits, plus (5 & 3) << 18 =
    // 262144, so 287054. A colon with nothing after it counts as number 0, while an empty name
    // without a colon goes on to the creation time.
    if (digits && (colon || *text != '\0'))
        return static_cast<std::uint32_t>(number & 0x3FFFF) + (static_cast<std::uint32_t>(month & 3) << 18);
    // Minutes since the start of the year, with 31 days to a month: month 1, day 2, 03:04 gives
    // (24 + 3) * 60 + 4 = 1624. Only 16 bits are kept, so times 65536 minutes apart share an id.
    const std::uint32_t minutes =
        (((static_cast<std::uint32_t>(month) - 1) * 31 + day - 1) * 24 + hour) * 60 + minute;
    const std::uint32_t id = minutes & 0xFFFF;
    // An id of 0 is not given out on this path; 0xFFFF takes its place.
    return id == 0 ? 0xFFFF : id;
}

// Reads the TRE header and fills the map's box, level tables, overview sections and extended
// sections. It has to run before MDB_read_net_hdr, which takes first_subdiv from here. On failure
// the parts read so far stay in the record.
int MDB_read_tre_hdr(MDB_map_type* map, std::uint32_t* map_id, bool* long_header)
{
    MDB_tre_info_type& tre = map->tre;
    *long_header = false;
    int status = MDB_open_subfile(&tre.file, map->name, ".TRE", map->location, &tre.hdr_offset);
    if (status != MDB_OK) return status;

    // The header is read as one block; a small file may end before the block does.
    std::uint8_t h[kTreBlock] = {};
    const std::uint32_t size = tre.file->size;
    // Also keeps the subtraction on the next line from wrapping below 0.
    if (tre.hdr_offset >= size) return MDB_BAD_DATA;
    const std::uint32_t n = std::min(kTreBlock, size - tre.hdr_offset);
    // The block is read whatever length the header states, so bytes past a short header are
    // whatever follows it in the file, not zeros as after ReadHeader. That is why the optional
    // fields below are checked against len.
    if ((status = MDB_record_at(tre.file, tre.hdr_offset, h, n, "TRE header")) != MDB_OK) return status;
    const auto len = static_cast<std::uint16_t>(MDB_hdr_get(h, MDB_HDR_LENGTH));
    const std::uint32_t flagWord = MDB_hdr_get(h, MDB_HDR_FLAG_WORD);
    // The header, cut to 202 bytes, must lie inside the file. With 190 bytes left, a header of 188
    // passes and one of 300 fails, since it needs all 202.
    if (n < MDB_HDR_COMMON_LENGTH || len < MDB_HDR_COMMON_LENGTH || std::min<std::uint32_t>(len, kTreBlock) > n || !MagicIs(h, "TRE") ||
        (flagWord != 1 && flagWord != 0x8001))
        return MDB_fail("TRE header: length, magic or flag word", tre.hdr_offset);
    tre.hdr_length = len;

    // Comes before the extended sections, which need total_subdivs, and before the level
    // selection, which needs the lowest and highest level.
    if ((status = OpenTreLevels(map, h)) != MDB_OK) return status;

    map->box.north = MDB_map_units(MDB_le24s(h + kTreNorth.offset));
    map->box.east = MDB_map_units(MDB_le24s(h + kTreEast.offset));
    map->box.south = MDB_map_units(MDB_le24s(h + kTreSouth.offset));
    map->box.west = MDB_map_units(MDB_le24s(h + kTreWest.offset));
    // Equal edges stand for a box around the whole circle. Moving east back by one unit gives an
    // unsigned width of 0xFFFFFFFF, where the plain difference would be 0 and the box a single
    // line.
    if (map->box.west == map->box.east)
        map->box.east = static_cast<std::int32_t>(static_cast<std::uint32_t>(map->box.east) - 1);

    const auto year = static_cast<std::uint16_t>(MDB_hdr_get(h, MDB_HDR_YEAR));
    const auto month = static_cast<std::uint8_t>(MDB_hdr_get(h, MDB_HDR_MONTH));
    const auto day = static_cast<std::uint8_t>(MDB_hdr_get(h, MDB_HDR_DAY));
    const auto hour = static_cast<std::uint8_t>(MDB_hdr_get(h, MDB_HDR_HOUR));
    const auto minute = static_cast<std::uint8_t>(MDB_hdr_get(h, MDB_HDR_MINUTE));
    *map_id = MDB_hdr_has(len, kTreMapId) ? (MDB_hdr_get(h, kTreMapId) & 0x0FFFFFFF)
                                          : MDB_map_id_from_name(map->name, month, day, hour, minute);
    tre.date_rule = month == 2 && day == 2 && year == 2001 && MDB_hdr_get(h, kTreMapId) != 2125566 &&
                    MDB_hdr_get(h, kTreDateRuleWord) == 11;
    tre.subdiv_offset = MDB_hdr_get(h, kTreSubdivOffset);

    if (MDB_hdr_has(len, kTreFlags)) tre.flags = MDB_hdr_get(h, kTreFlags);
    for (int i = 0; i < 3; ++i) {
        // Asking for the offset field is enough, as the four fields of one overview share their
        // minimum length. A section the header does not reach keeps what the record held.
        if (!MDB_hdr_has(len, kTreOverviews[i].offset)) continue;
        if (!Overview(h, kTreOverviews[i], &tre.overview[i]))
            return MDB_fail("TRE header: overview record count", tre.hdr_offset + kTreOverviews[i].length.offset);
        // Only the low six bits count, so the room is at most 63 entries.
        tre.class_room[i] = MDB_hdr_get(h, kTreOverviews[i].class_room) & 0x3F;
    }

    const bool extended = year >= kTreExtendedYear;
    if (extended && MDB_hdr_has(len, kTreExtOffset)) {
        tre.ext_offset = MDB_hdr_get(h, kTreExtOffset);
        tre.ext_rec_size = static_cast<std::uint16_t>(MDB_hdr_get(h, kTreExtRecSize));
        tre.ext_flags = MDB_hdr_get(h, kTreExtFlags);
        if (tre.ext_rec_size != 0) {
            const std::int32_t records = SignedCount(MDB_hdr_get(h, kTreExtLength), tre.ext_rec_size);
            if (records > 0) {
                // There is one record more than the subdivisions they serve. More than
                // total_subdivs + 1 records would push ext_first below 1, so they are refused.
                if (records - 1 > tre.total_subdivs) return MDB_fail("TRE header: extended-offset records", tre.hdr_offset);
                tre.ext_count = static_cast<std::uint16_t>(records - 1);
                // The records belong to the last subdivisions. With 40 subdivisions and 31
                // records, ext_count is 30 and ext_first is 40 - 30 + 1 = 11, so subdivisions 11
                // to 40 have extended offsets.
                tre.ext_first = static_cast<std::uint16_t>(tre.total_subdivs - tre.ext_count + 1);
            }
        }
    }
    if (extended && MDB_hdr_has(len, kTreExtOverviews)) {
        const auto recSize = static_cast<std::uint16_t>(MDB_hdr_get(h, kTreExtOverviewRecSize));
        // Only the first section's offset is stored; the three lie back to back with one record
        // size. From 1000 with 4-byte records and counts of 10 and 5, the sections start at 1000,
        // 1040 and 1060.
        std::uint32_t at = MDB_hdr_get(h, kTreExtOverviews);
        for (int i = 0; i < 3; ++i) {
            tre.ext_overview[i].offset = at;
            tre.ext_overview[i].rec_size = recSize;
            // The low 12 bits are the count, at most 4095; the upper four are dropped.
            tre.ext_overview[i].count = MDB_le16(h + kTreExtOverviewCounts.offset + 2 * i) & 0x0FFF;
            at += static_cast<std::uint32_t>(tre.ext_overview[i].count) * recSize;
        }
    }
    if (len >= kTreLongHeader) *long_header = true;
    if (MDB_hdr_has(len, kTreSelectionOffset)) {
        const std::uint32_t offset = MDB_hdr_get(h, kTreSelectionOffset);
        const std::uint32_t length = MDB_hdr_get(h, kTreSelectionLength);
        const auto recSize = static_cast<std::uint16_t>(MDB_hdr_get(h, kTreSelectionRecSize));
        std::uint32_t entries = recSize == 0 ? length : length / recSize;
        // One entry per level from lowest to highest: with levels 0 to 4, at most 5 entries are
        // read however long the section is. This keeps the index lowest_level + i within the level
        // tables. When no level was found, nothing is read.
        if (tre.highest_level >= tre.lowest_level)
            entries = std::min<std::uint32_t>(entries, tre.highest_level - tre.lowest_level + 1u);
        else
            entries = 0;
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint8_t bits;
            // Only the first byte of each record is used. The position is worked out in 64 bits,
            // so a large offset from the file cannot wrap around to a low position.
            status = MDB_record_at(tre.file, std::uint64_t{offset} + std::uint64_t{i} * recSize, &bits, 1,
                                   "TRE level selection record");
            if (status != MDB_OK) return status;
            // A value of 0 leaves the level's coordinate bits in place as its selection bits.
            if (bits != 0) tre.select_bits[tre.lowest_level + i] = bits;
        }
    }
    if (extended && !*long_header) return MDB_fail("TRE header: too short for its year", tre.hdr_offset);
    return MDB_OK;
}

namespace {

using RgnRec_t = MDB_rgn_info_type;
constexpr std::uint16_t kRgnExtAt = 0x1D;  // three descriptors of 7 words: extended areas, lines, points
constexpr std::uint16_t kRgnExtMinLength = 105;
constexpr MDB_hdr_field_type<RgnRec_t> kRgnLayout[] = {
    {"data section offset", 0x15, 4, 0, [](RgnRec_t& r, std::uint32_t v) { r.data_offset = v; }},
    {"data section length", 0x19, 4, 0, [](RgnRec_t& r, std::uint32_t v) { r.data_size = v; }},
    {"table section offset", 0x71, 4, 113, [](RgnRec_t& r, std::uint32_t v) { r.table_offset = v; }},
    {"table section length", 0x75, 4, 113, [](RgnRec_t& r, std::uint32_t v) { r.table_length = v; }},
    {"RGN flag word", 0x79, 4, 113, [](RgnRec_t& r, std::uint32_t v) { r.flags = v; }},
};
// The three descriptors end at 29 + 84 = 113, where the table section offset begins, and the RGN
// flag word ends at 121 + 4 = 125, exactly the buffer's size.
static_assert(MDB_hdr_fits(kRgnLayout, kRgnMax) && kRgnExtAt + 3 * 28 <= kRgnMax, "the RGN header buffer holds every field");
// The block after a flagged header: a 16-bit length, then the extra-data area, a spare word and
// the refinement form.
constexpr std::uint32_t kRgnBlockMax = 14;
constexpr MDB_hdr_at_type kRgnBlockLength{"RGN header block length", 0, 2, 0};
constexpr MDB_hdr_at_type kRgnBlockExtraArea{"extra area offset", 2, 4, 0};
constexpr MDB_hdr_at_type kRgnBlockExtraUnused{"spare word", 6, 4, 0};
constexpr MDB_hdr_at_type kRgnBlockRefineForm{"refine form", 10, 4, 0};

} // namespace

// Reads the RGN header, then the short block behind it when the flag word announces one. Any
// failure is passed on, so a map cannot be opened without a readable RGN.
int MDB_read_rgn_hdr(MDB_map_type* map)
{
    MDB_rgn_info_type& rgn = map->rgn;
    int status = MDB_open_subfile(&rgn.file, map->name, ".RGN", map->location, &rgn.hdr_offset);
    if (status != MDB_OK) return status;
    std::uint8_t h[kRgnMax];
    std::uint16_t len = 0;
    if ((status = ReadHeader(rgn.file, rgn.hdr_offset, h, kRgnMax, &len)) != MDB_OK) return status;
    if (!MagicIs(h, "RGN") || MDB_hdr_get(h, MDB_HDR_FLAG_WORD) != 1) return MDB_fail("RGN header: magic or flag word", rgn.hdr_offset);
    rgn.hdr_length = len;
    // The caches and decoding tables belong to the data of one RGN file. They are emptied before
    // the new offsets are stored, so that nothing decoded earlier is used with this one.
    for (int i = 0; i < 4; ++i) {
        rgn.huff_cache[i].clear();
        rgn.huff_stale[i] = 0;
    }
    rgn.stream_table = MDB_huff_table_type{};
    rgn.address_table = MDB_huff_table_type{};
    rgn.cursor_subdiv = 0;
    // Stores only the fields the header reaches; the others keep the value the record had. The
    // test of rgn.flags below therefore relies on a record that was cleared before the call if the
    // header is shorter than 113 bytes.
    MDB_hdr_apply(h, len, kRgnLayout, rgn);
    // Seven words per descriptor, 28 bytes apart: word 2 of descriptor 1 is read at 29 + 28 + 8 =
    // 65. Words past the end of the header read as 0 from the cleared buffer.
    if (len >= kRgnExtMinLength)
        for (int k = 0; k < 3; ++k)
            for (int w = 0; w < 7; ++w) rgn.ext[k][w] = MDB_le32(h + kRgnExtAt + 28 * k + 4 * w);
    if (rgn.flags & 1) {
        // The block starts right behind the header, at hdr_offset + len.
        if (len > kRgnMax) return MDB_fail("RGN header: flagged header too long", rgn.hdr_offset);
        std::uint8_t block[kRgnBlockMax] = {};
        const std::uint64_t at = std::uint64_t{rgn.hdr_offset} + len;
        if ((status = MDB_record_at(rgn.file, at, block, 2, "RGN header block: length")) != MDB_OK) return status;
        // The length includes its own two bytes and is cut to the 14 bytes known here. A block of
        // 10 bytes needs 8 more, which fill the extra area and the spare word; refine_form lies at
        // 10 and stays 0. With a length of 2 or less nothing more is read.
        const std::uint32_t blockLen = std::min<std::uint32_t>(MDB_hdr_get(block, kRgnBlockLength), sizeof block);
        if (blockLen > 2 && (status = MDB_record_at(rgn.file, at + 2, block + 2, blockLen - 2, "RGN header block")) != MDB_OK)
            return status;
        rgn.extra_area = MDB_hdr_get(block, kRgnBlockExtraArea);
        rgn.extra_unused = MDB_hdr_get(block, kRgnBlockExtraUnused);
        rgn.refine_form = MDB_hdr_get(block, kRgnBlockRefineForm);
    }
    return MDB_OK;
}

namespace {

// A section descriptor of 14 bytes: offset, length, record size, last word; offsets from the
// descriptor's first byte.
constexpr MDB_hdr_at_type kLblDescOffset{"section offset", 0, 4, 0};
constexpr MDB_hdr_at_type kLblDescLength{"section length", 4, 4, 0};
constexpr MDB_hdr_at_type kLblDescRecSize{"section record size", 8, 2, 0};
constexpr MDB_hdr_at_type kLblDescWord{"section word", 10, 4, 0};
constexpr std::uint16_t kLblTextEntityBytesAt = 12;  // text entities: the word's upper two bytes, kept as bytes

void LblDescriptor(const std::uint8_t* b, MDB_lbl_section_type* s)
{
    s->offset = MDB_hdr_get(b, kLblDescOffset);
    const std::uint32_t length = MDB_hdr_get(b, kLblDescLength);
    s->rec_size = static_cast<std::uint16_t>(MDB_hdr_get(b, kLblDescRecSize));
    // Derived once for the users of the section: a record size of 0 gives a count of 0, and a
    // partial last record is not counted. The byte length is kept beside it.
    s->count = SignedCount(length, s->rec_size);
    s->length = length;
    s->word = MDB_hdr_get(b, kLblDescWord);
}

// LBL blocks of their own form (the others are section descriptors).
enum LblBlock_t : int {
    // Negative, so that these values can share the section field of LblBlockAt_t with the section
    // indexes; ReadLblBlocks tells the two kinds apart by the sign.
    kLblLabels = -1,       // label section: offset, length, offset shift, encoding
    kLblPointProps = -2,   // point properties: offset, length, offset shift, a word
    kLblSortInfo = -3,     // code page, two sort ids, four words of the sort description
    kLblSpareWord = -4,    // one word, kept
    kLblTideTables = -5,   // three words: the tide station tables
    kLblPostalSuffix = -6, // three words: the postal-code suffix table
};

// The LBL header as blocks, each read when the header reaches its end; section descriptors
// are offset, length, record size and a word (MDB_lbl_section_type).
struct LblBlockAt_t {
    const char* name;
    std::uint16_t at;
    std::uint8_t size;
    int section;  // an MDB_lbl_section, or an LblBlock_t
};
// The entries must stay in order of their offsets, because ReadLblBlocks stops at the first one
// the header does not reach. They follow each other without gaps: the label section ends at 0x15 +
// 10 = 0x1F, where the countries begin.
constexpr LblBlockAt_t kLblLayout[] = {
    {"label section", 0x15, 10, kLblLabels},
    {"countries", 0x1F, 14, MDB_LBL_COUNTRIES},
    {"regions", 0x2D, 14, MDB_LBL_REGIONS},
    {"cities", 0x3B, 14, MDB_LBL_CITIES},
    {"point index", 0x49, 14, MDB_LBL_POINT_INDEX},
    {"point properties", 0x57, 13, kLblPointProps},
    {"point types", 0x64, 14, MDB_LBL_POINT_TYPES},
    {"postal codes", 0x72, 14, MDB_LBL_POSTAL_CODES},
    {"highways", 0x80, 14, MDB_LBL_HIGHWAYS},
    {"exits", 0x8E, 14, MDB_LBL_EXITS},
    {"highway data", 0x9C, 14, MDB_LBL_HIGHWAY_DATA},
    {"sort description", 0xAA, 22, kLblSortInfo},
    {"spare word", 0xC0, 4, kLblSpareWord},
    {"tide station tables", 0xC4, 12, kLblTideTables},
    {"marine features", 0xD0, 14, MDB_LBL_MARINE},
    {"text entities", 0xDE, 14, MDB_LBL_TEXT_ENTITIES},
    {"prefectures", 0xEC, 14, MDB_LBL_PREFECTURES},
    {"Japanese cities", 0xFA, 14, MDB_LBL_JP_CITIES},
    {"housing areas", 0x108, 14, MDB_LBL_HOUSING_AREAS},
    {"multilingual labels", 0x116, 14, MDB_LBL_MULTILINGUAL},
    {"word table", 0x124, 14, MDB_LBL_WORD_TABLE},
    {"number prefixes", 0x132, 14, MDB_LBL_NUMBER_PREFIXES},
    {"number suffixes", 0x140, 14, MDB_LBL_NUMBER_SUFFIXES},
    {"postal-code suffixes", 0x14E, 12, kLblPostalSuffix},
};
// The size of the largest block, the sort description. A larger entry in the layout needs this
// raised, as it sizes the buffer the blocks are read into.
constexpr std::uint8_t kLblBlockMax = 22;

// The flag byte's place bits from the country, region and city descriptors' last words.
void LblPlaceFlags(MDB_lbl_info_type& lbl, int section, const std::uint8_t* b)
{
    // Called for all section descriptors but acts on three of them. Bits are only set, never
    // cleared, so they add to what lbl.flags already holds.
    const std::uint32_t word = MDB_hdr_get(b, kLblDescWord);
    if (section == MDB_LBL_COUNTRIES && (word & 1)) lbl.flags |= 0x08;
    if (section == MDB_LBL_REGIONS && (word & 1)) lbl.flags |= 0x04;
    if (section == MDB_LBL_CITIES) {
        if (word & 1) lbl.flags |= 0x01;
        // The other way round from the tests above: this bit is set when the top bit of the word
        // is clear. A city word of 1 sets 0x01 and 0x02, while 0x80000001 sets only 0x01.
        if (!(word & 0x80000000u)) lbl.flags |= 0x02;
    }
}

// The fields of the label, point property and sort blocks, from the block's first byte.
constexpr MDB_hdr_at_type kLblBlockOffset{"offset", 0, 4, 0};
constexpr MDB_hdr_at_type kLblBlockLength{"length", 4, 4, 0};
constexpr MDB_hdr_at_type kLblBlockShift{"offset shift", 8, 1, 0};
constexpr MDB_hdr_at_type kLblLabelEncoding{"label encoding", 9, 1, 0};
constexpr MDB_hdr_at_type kLblPointPropsWord{"point properties word", 9, 4, 0};
constexpr MDB_hdr_at_type kLblCodePage{"code page", 0, 2, 0};
constexpr MDB_hdr_at_type kLblSortId1{"sort id", 2, 2, 0};
constexpr MDB_hdr_at_type kLblSortId2{"second sort id", 4, 2, 0};
constexpr std::uint16_t kLblSortWordsAt = 6;  // four words of the sort description

void LblOwnBlock(MDB_lbl_info_type& lbl, int block, const std::uint8_t* b)
{
    switch (block) {
    case kLblLabels:
        lbl.label_offset = MDB_hdr_get(b, kLblBlockOffset);
        lbl.label_length = MDB_hdr_get(b, kLblBlockLength);
        lbl.label_shift = static_cast<std::uint8_t>(MDB_hdr_get(b, kLblBlockShift));
        lbl.encoding = static_cast<std::uint8_t>(MDB_hdr_get(b, kLblLabelEncoding));
        break;
    case kLblPointProps: {
        // Kept among the ordinary sections, but the block has an offset shift where they have a
        // record size. rec_size and count are therefore not set here, and the extent has to be
        // taken from length.
        MDB_lbl_section_type& s = lbl.section[MDB_LBL_POINT_PROPS];
        s.offset = MDB_hdr_get(b, kLblBlockOffset);
        s.length = MDB_hdr_get(b, kLblBlockLength);
        lbl.point_props_shift = static_cast<std::uint8_t>(MDB_hdr_get(b, kLblBlockShift));
        s.word = MDB_hdr_get(b, kLblPointPropsWord);
        break;
    }
    case kLblSortInfo:
        lbl.code_page = static_cast<std::uint16_t>(MDB_hdr_get(b, kLblCodePage));
        lbl.sort_id[0] = static_cast<std::uint16_t>(MDB_hdr_get(b, kLblSortId1));
        lbl.sort_id[1] = static_cast<std::uint16_t>(MDB_hdr_get(b, kLblSortId2));
        // Four words from byte 6 on end at 6 + 16 = 22, the full size of the block.
        for (int i = 0; i < 4; ++i) lbl.sort_words[i] = MDB_le32(b + kLblSortWordsAt + 4 * i);
        break;
    case kLblSpareWord: lbl.spare_word = MDB_le32(b); break;
    case kLblTideTables:
        for (int i = 0; i < 3; ++i) lbl.tide_words[i] = MDB_le32(b + 4 * i);
        break;
    case kLblPostalSuffix:
        for (int i = 0; i < 3; ++i) lbl.postal_suffix[i] = MDB_le32(b + 4 * i);
        break;
    default: break;
    }
}

// Reads the header block by block rather than through one buffer, so a longer header needs only a
// longer layout table.
int ReadLblBlocks(MDB_lbl_info_type& lbl, std::uint16_t len)
{
    for (const LblBlockAt_t& block : kLblLayout) {
        // A header of 196 bytes (0xC4) includes the spare word, which ends at 0xC0 + 4 = 196, but
        // not the tide tables, which end at 208, so reading stops there. That is a normal end:
        // sections further on stay as the record had them.
        if (len < block.at + block.size) break;
        std::uint8_t b[kLblBlockMax];
        const int status = MDB_record_at(lbl.file, lbl.hdr_offset + block.at, b, block.size, "LBL header block");
        // Done before the status is looked at, so text from an earlier map is gone even when
        // reading this block fails.
        if (block.section == MDB_LBL_MULTILINGUAL) lbl.work[1].clear();
        if (status != MDB_OK) return status;
        if (block.section < 0) {
            LblOwnBlock(lbl, block.section, b);
            continue;
        }
        LblDescriptor(b, &lbl.section[block.section]);
        // The same two bytes are also the upper half of the section's word, which LblDescriptor
        // has just stored.
        if (block.section == MDB_LBL_TEXT_ENTITIES) std::memcpy(lbl.text_entity_bytes, b + kLblTextEntityBytesAt, 2);
        LblPlaceFlags(lbl, block.section, b);
    }
    return MDB_OK;
}

} // namespace

int MDB_read_lbl_hdr(MDB_map_type* map)
{
    MDB_lbl_info_type& lbl = map->lbl;
    int status = MDB_open_subfile(&lbl.file, map->name, ".LBL", map->location, &lbl.hdr_offset);
    if (status != MDB_OK) return status;
    lbl.work[0].clear();
    std::uint8_t h[14];
    // Fourteen bytes reach to the end of the flag word, all that is needed to recognise the
    // header; the rest is left to ReadLblBlocks.
    if ((status = MDB_record_at(lbl.file, lbl.hdr_offset, h, 14, "LBL header")) != MDB_OK)
        return status;
    if (!MagicIs(h, "LBL") || MDB_hdr_get(h, MDB_HDR_FLAG_WORD) != 1) return MDB_fail("LBL header: magic or flag word", lbl.hdr_offset);
    lbl.hdr_length = MDB_le16(h);
    // The first block ends at byte 31, so a shorter header gives success without any section, not
    // even the labels.
    return ReadLblBlocks(lbl, lbl.hdr_length);
}

namespace {

using NetRec_t = MDB_net_info_type;
// NET header. Sections are offset, length and a shift byte or a 16-bit record size.
constexpr MDB_hdr_field_type<NetRec_t> kNetLayout[] = {
    {"road section offset", 0x15, 4, 30, [](NetRec_t& n, std::uint32_t v) { n.roads.offset = v; }},
    {"road section length", 0x19, 4, 30, [](NetRec_t& n, std::uint32_t v) { n.roads.length = v; }},
    {"road offset shift", 0x1D, 1, 30, [](NetRec_t& n, std::uint32_t v) { n.roads.shift = static_cast<std::uint8_t>(v); }},
    {"segment section offset", 0x1E, 4, 39, [](NetRec_t& n, std::uint32_t v) { n.segments.offset = v; }},
    {"segment section length", 0x22, 4, 39, [](NetRec_t& n, std::uint32_t v) { n.segments.length = v; }},
    {"segment offset shift", 0x26, 1, 39,
     [](NetRec_t& n, std::uint32_t v) { n.segments.shift = static_cast<std::uint8_t>(v); }},
    {"sorted road section offset", 0x27, 4, 55, [](NetRec_t& n, std::uint32_t v) { n.sorted.offset = v; }},
    {"sorted road section length", 0x2B, 4, 55, [](NetRec_t& n, std::uint32_t v) { n.sorted.length = v; }},
    {"sorted road record size", 0x2F, 2, 55,
     [](NetRec_t& n, std::uint32_t v) { n.sorted.rec_size = static_cast<std::uint16_t>(v); }},
    {"spare word", 0x37, 4, 56, [](NetRec_t& n, std::uint32_t v) { n.spare_word = v; }},
    {"NET flag word", 0x3B, 4, 60, [](NetRec_t& n, std::uint32_t v) { n.flags = v; }},
    {"road flag word", 0x3F, 4, 60, [](NetRec_t& n, std::uint32_t v) { n.road_flags = v; }},
    {"bit-stream road section offset", 0x43, 4, 68, [](NetRec_t& n, std::uint32_t v) { n.bit_roads.offset = v; }},
    {"bit-stream road section length", 0x47, 4, 68, [](NetRec_t& n, std::uint32_t v) { n.bit_roads.length = v; }},
    {"bit-stream road offset shift", 0x4B, 1, 68,
     [](NetRec_t& n, std::uint32_t v) { n.bit_roads.shift = static_cast<std::uint8_t>(v); }},
    {"road index offset", 0x56, 4, 68, [](NetRec_t& n, std::uint32_t v) { n.road_index.offset = v; }},
    {"road index length", 0x5A, 4, 68, [](NetRec_t& n, std::uint32_t v) { n.road_index.length = v; }},
    {"road index record size", 0x5E, 2, 68,
     [](NetRec_t& n, std::uint32_t v) { n.road_index.rec_size = static_cast<std::uint16_t>(v); }},
    {"road index key width", 0x60, 4, 68, [](NetRec_t& n, std::uint32_t v) { n.road_index_key = v; }},
};
// The road index key width ends at 0x60 + 4 = 100, exactly the size of the buffer.
static_assert(MDB_hdr_fits(kNetLayout, kNetMax), "the NET header buffer holds every field");
// With the sorted road section: when the byte at kNetShiftFlagAt is 1, the byte after it plus
// 5 is the NET shift value.
constexpr std::uint16_t kNetSortedMinLength = 55;
constexpr std::uint16_t kNetShiftFlagAt = 0x35;
constexpr std::uint16_t kNetShiftAt = 0x36;
// The sorted roads as a table of bit-sized records (offset, length, record size in bits),
// taken only when the sorted road section gives no records.
constexpr std::uint16_t kNetMoreMinLength = 68;
constexpr std::uint16_t kNetBitSortedAt = 0x4C;
constexpr std::uint16_t kNetBitSortedMinLength = 0x56;

} // namespace

// The NET subfile is optional, and every path returns MDB_OK. A caller cannot learn from the
// status whether there is road data; the record itself, for example net.file and hdr_length, has
// to be looked at.
int MDB_read_net_hdr(MDB_map_type* map)
{
    MDB_net_info_type& net = map->net;
    net.work.clear();
    net.sorted.count = 0;
    std::uint32_t offset2 = 0;
    // file2 is a second object on the same subfile, with its own position and blocks, so that two
    // places can be read in turn without disturbing each other. If only the first opens it is
    // released again, so the handles are used as a pair. offset2 is dropped, as it equals
    // hdr_offset.
    if (MDB_open_subfile(&net.file, map->name, ".NET", map->location, &net.hdr_offset) != MDB_OK ||
        MDB_open_subfile(&net.file2, map->name, ".NET", map->location, &offset2) != MDB_OK) {
        if (net.file) MDB_file_release(&net.file);
        return MDB_OK;
    }
    std::uint8_t h[kNetMax];
    std::uint16_t len = 0;
    if (ReadHeader(net.file, net.hdr_offset, h, kNetMax, &len) != MDB_OK) return MDB_OK;
    if (!MagicIs(h, "NET") || MDB_hdr_get(h, MDB_HDR_FLAG_WORD) != 1) return MDB_OK;
    net.hdr_length = len;
    MDB_hdr_apply(h, len, kNetLayout, net);
    if (len >= kNetSortedMinLength) {
        // Whole bytes per record here; a record size of 0 gives a count of 0 and leaves the way
        // open for the table with bit-sized records below.
        net.sorted.count = net.sorted.rec_size ? net.sorted.length / net.sorted.rec_size : 0;
        if (h[kNetShiftFlagAt] == 1) net.shift_value = static_cast<std::uint8_t>(h[kNetShiftAt] + 5);
    }
    if (len >= kNetMoreMinLength) {
        // Can be read before the length test, as ReadHeader left zeros past the end of the header.
        const std::uint16_t bits = MDB_le16(h + kNetBitSortedAt + 8);
        if (net.sorted.count == 0 && len >= kNetBitSortedMinLength && bits != 0) {
            net.sorted.offset = MDB_le32(h + kNetBitSortedAt);
            net.sorted.length = MDB_le32(h + kNetBitSortedAt + 4);
            net.sorted.rec_size = bits;
            // A table of 100 bytes with 20-bit records holds 800 / 20 = 40 of them. The product is
            // taken in 64 bits because length * 8 may not fit 32.
            net.sorted.count = static_cast<std::uint32_t>(static_cast<std::uint64_t>(net.sorted.length) * 8 / bits);
            // Tells readers of the table that rec_size now counts bits, not bytes.
            net.sorted_in_bits = true;
        }
        net.road_index.count = net.road_index.rec_size ? net.road_index.length / net.road_index.rec_size : 0;
    }
    // Numbers the levels that have subdivisions without gaps. If levels 0, 1 and 3 have some and
    // level 2 has none, the indexes are 0, 1, 0xFF and 2. This needs the TRE levels to have been
    // read, since first_subdiv is 0 for a level that is not there.
    std::uint8_t next = 0;
    for (int level = 0; level < MDB_LEVELS; ++level)
        net.level_index[level] = map->tre.first_subdiv[level] != 0 ? next++ : 0xFF;

    // Single bits of the NET flag word imply groups of bits in the road flags. They are added with
    // OR to those from the header, so a bit the header sets itself is never lost. Any one bit of
    // the ranges 7 to 10 and 11 to 13 is enough.
    const std::uint32_t f = net.flags;
    if (f & (1u << 5)) net.road_flags |= 0x442010;
    if (f & (1u << 6)) net.road_flags |= 0x400010;
    if (f & (0xFu << 7)) net.road_flags |= 0x442010;
    if (f & (0x7u << 11)) net.road_flags |= 0x4000000;
    return MDB_OK;
}

namespace {

using NodField_t = MDB_hdr_field_type<MDB_nod_info_type>;
using NodRec_t = MDB_nod_info_type;
// The sets of read blocks of a NOD handle (8 blocks of 4 KB each).
constexpr std::size_t kNodReadSets = 8;

// NOD header; the meaning of the fields is the routing graph's (MDB_RoadNet.cpp, MDB_Graph.cpp).
constexpr NodField_t kNodLayout[] = {
    {"classic node section offset", 0x15, 4, 49, [](NodRec_t& n, std::uint32_t v) { n.classic_offset = v; }},
    {"classic node section length", 0x19, 4, 49, [](NodRec_t& n, std::uint32_t v) { n.classic_length = v; }},
    {"NOD flag word", 0x1D, 4, 49, [](NodRec_t& n, std::uint32_t v) { n.flags = v; }},
    {"group shift", 0x21, 1, 49, [](NodRec_t& n, std::uint32_t v) { n.group_shift = static_cast<std::uint8_t>(v); }},
    {"node shift", 0x22, 1, 49, [](NodRec_t& n, std::uint32_t v) { n.node_shift = static_cast<std::uint8_t>(v); }},
    {"classic road entry size", 0x23, 2, 49,
     [](NodRec_t& n, std::uint32_t v) { n.classic_road_size = static_cast<std::uint16_t>(v); }},
    {"spare word 1", 0x25, 4, 49, [](NodRec_t& n, std::uint32_t v) { n.spare_words[0] = v; }},
    {"spare word 2", 0x29, 4, 49, [](NodRec_t& n, std::uint32_t v) { n.spare_words[1] = v; }},
    {"boundary table offset", 0x31, 4, 63, [](NodRec_t& n, std::uint32_t v) { n.boundary_offset = v; }},
    {"boundary table length", 0x35, 4, 63, [](NodRec_t& n, std::uint32_t v) { n.boundary_length = v; }},
    {"boundary record size", 0x39, 2, 63,
     [](NodRec_t& n, std::uint32_t v) { n.boundary_rec_size = static_cast<std::uint16_t>(v); }},
    {"second boundary table level", 0x3B, 1, 71,
     [](NodRec_t& n, std::uint32_t v) { n.boundary2_level = static_cast<std::uint8_t>(v & 7); }},
    {"second boundary table offset", 0x3F, 4, 71, [](NodRec_t& n, std::uint32_t v) { n.boundary2_offset = v; }},
    {"second boundary table length", 0x43, 4, 71, [](NodRec_t& n, std::uint32_t v) { n.boundary2_length = v; }},
    {"node section offset", 0x67, 4, 104, [](NodRec_t& n, std::uint32_t v) { n.node_offset = v; }},
    {"node section length", 0x6B, 4, 104, [](NodRec_t& n, std::uint32_t v) { n.node_length = v; }},
    {"class run size", 0x6F, 2, 104,
     [](NodRec_t& n, std::uint32_t v) { n.class_run_size = static_cast<std::uint16_t>(v); }},
    {"record table offset", 0x71, 4, 104, [](NodRec_t& n, std::uint32_t v) { n.record_table_offset = v; }},
    {"record table length", 0x75, 4, 104, [](NodRec_t& n, std::uint32_t v) { n.record_table_length = v; }},
    {"record table step", 0x79, 2, 104,
     [](NodRec_t& n, std::uint32_t v) { n.record_table_step = static_cast<std::uint16_t>(v); }},
    {"record table flags", 0x7B, 4, 104, [](NodRec_t& n, std::uint32_t v) { n.record_table_flags = v; }},
};
static_assert(MDB_hdr_fits(kNodLayout, kNodMax), "the NOD header buffer holds every field");
// Up to eight words for the routing side's table, in headers longer than 67 bytes.
constexpr std::uint16_t kNodTableAt = 0x47;
constexpr std::uint16_t kNodTableMinLength = 68;
// The caches of the routing record and node readers start afresh with a header this long.
constexpr std::uint16_t kNodCacheMinLength = 104;

} // namespace

// Takes a bare NOD record instead of a map, and may be called again on a record that is already
// open. Unlike for NET, a subfile that cannot be opened or recognised is an error for the caller
// to handle.
int MDB_read_nod_hdr(MDB_nod_info_type* nod, const char* name, MDB_map_location location, std::uint32_t* table,
                     int table_size)
{
    // MDB_file_open refuses a handle that already holds a file, so the handles of an earlier call
    // have to be emptied first.
    if (MDB_file_is_open(nod->file)) {
        MDB_file_release(&nod->file);
        if (nod->file2) MDB_file_release(&nod->file2);
    }
    // Needed before MDB_hdr_apply, which leaves fields beyond the header's length untouched;
    // without it they would keep values of the graph read before.
    MDB_nod_info_clear(nod);
    nod->work.clear();
    std::uint32_t offset2 = 0;
    int status = MDB_open_subfile(&nod->file, name, ".NOD", location, &nod->hdr_offset);
    if (status != MDB_OK) return status;
    if ((status = MDB_open_subfile(&nod->file2, name, ".NOD", location, &offset2)) != MDB_OK) return status;
    // A route search reads nodes and their records all over the graph.
    MDB_file_read_sets(nod->file, kNodReadSets);
    // Both handles get the larger cache, up to 8 * 8 * 4096 bytes = 256 KB each. It is set before
    // the header is read because changing the number of sets drops the blocks loaded so far.
    MDB_file_read_sets(nod->file2, kNodReadSets);
    std::uint8_t h[kNodMax];
    std::uint16_t len = 0;
    if ((status = ReadHeader(nod->file, nod->hdr_offset, h, kNodMax, &len)) != MDB_OK) return status;
    if (!MagicIs(h, "NOD") || MDB_hdr_get(h, MDB_HDR_FLAG_WORD) != 1) return MDB_fail("NOD header: magic or flag word", nod->hdr_offset);
    nod->hdr_length = len;
    MDB_hdr_apply(h, len, kNodLayout, *nod);
    if (table) {
        // All entries are cleared first, so the caller finds 0 wherever the header has no word. At
        // most eight are filled: with a table of ten, the last two stay 0, and in a header of 79
        // bytes only the words at 71 and 75 are there.
        for (int i = 0; i < table_size; ++i) table[i] = 0;
        if (len >= kNodTableMinLength)
            for (int i = 0; i < table_size && i < 8; ++i) table[i] = MDB_le32(h + kNodTableAt + 4 * i);
    }
    if (len >= kNodCacheMinLength) {
        // Entries of the previous graph must not be taken for entries of this one. The index cache
        // starts from 0, the other two from -1, and the stale marks go together with the contents.
        std::fill(std::begin(nod->index_cache), std::end(nod->index_cache), 0u);
        std::fill(std::begin(nod->class_cache), std::end(nod->class_cache), -1);
        std::fill(std::begin(nod->record_cache), std::end(nod->record_cache), -1);
        nod->index_cache_stale = nod->class_cache_stale = nod->record_cache_stale = false;
    }
    return MDB_OK;
}

int MDB_open_srt(MDB_map_type* map)
{
    // A map that names no sort table needs none, and that is success.
    if (map->sort_name[0] == '\0') return MDB_OK;
    // Opened and read now, so that a damaged sort table fails the opening of its map.
    return MDB_srt_open(map, Join(map->sort_name, ".SRT").c_str());
}

int MDB_open_dem(MDB_map_type* map)
{
    // Starts from an empty record, so that a map without a DEM file, the return below, has no
    // elevation data from an earlier use.
    MDB_dem_info_clear(&map->dem);
    if (MDB_open_subfile(&map->dem.file, map->name, ".DEM", map->location, &map->dem.hdr_offset) != MDB_OK)
        return MDB_OK;
    // --- elevation data: the header and level records are read now (MDB_Dem.cpp); a DEM of
    // another version, unit or without a usable level is no DEM, a damaged one fails the map.
    const int status = MDB_read_dem_hdr(map, 0);
    if (status == MDB_OK) return MDB_OK;
    // Whatever the reason, a DEM that was not read completely is taken out as a whole: the file is
    // released and the record cleared, so later code sees either full elevation data or none. Only
    // then is it decided whether the map fails too.
    MDB_file_release(&map->dem.file);
    MDB_dem_info_clear(&map->dem);
    // MDB_NOT_FOUND means that the DEM is of no use but does no harm, and the map opens without
    // it; any other status is passed on.
    return status == MDB_NOT_FOUND ? MDB_OK : status;
}
// --- end elevation data
