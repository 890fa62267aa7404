// MDB_Srt.cpp - sort table opening and collation.
//
// SRT layout (little-endian): file header of 29 bytes (magic "VELMOR SRT" at 2, flag word 1 at
// 12, descriptor count at 21, descriptor table offset at 23, descriptor size at 27); descriptors
// of 16 bytes (two kept words, section offset at 8); a 52-byte section header whose offsets are
// relative to the section. Character entry of code c at char_table + (c - 1) * entry size: flag
// byte (0x04 starts contractions, 0x08 may end one, bits 4-6 codes - 1), K bytes of contraction
// offset when there is a contraction table, then the character's sort code record.

#include "mapengine/reading/MDB_Srt.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_HeaderLayout.h"
#include "mapengine/reading/MDB_MapRecord.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>
#include <cstring>

namespace {

// Finds one sort section in a sort table file and orders strings by it, level by level.
// MDB_read_srt selects the section, turns its table offsets into file offsets and caches the
// character entries; the later lookups work from that record, so it must have succeeded first.
// stepChar and prevChar decide where characters begin, fillCodes turns a character into codes, and
// compareLevel matches the codes of two strings pair by pair. Searching, ignorable tests and
// length counts are built on these steps. With no open file, the string functions fall back to
// single bytes.
constexpr char kMagic[] = "VELMOR SRT";
constexpr std::uint32_t kMaxCodeSize = 16;  // primary (2) + 7 levels of 8 bits, with room to spare
// Code counts come from a 3-bit field plus 1, both in character entries and in contraction
// records, so 8 is the largest possible and arrays of this size cannot overflow.
constexpr int kMaxCodes = 8;

// Positional read that leaves the shared file object alone, so that copies of a record on other
// threads can compare strings at the same time.
bool readAt(const MDB_srt_type* srt, std::uint32_t pos, void* dst, std::uint32_t n)
{
    const MDB_file_ptr& f = srt->file;
    if (!MDB_file_is_open(f)) return false;
    // Testing pos first keeps the subtraction from wrapping, and no sum is formed that could
    // overflow. With a size of 100 and pos 90, n may be at most 10.
    if (pos > f->size || n > f->size - pos) return false;
    return f->source->ReadAt(pos, dst, n);
}

// The Windows double-byte code pages: Japanese, Simplified Chinese, Korean and Traditional
// Chinese.
bool isDbcsCodePage(std::uint16_t cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }

// With either table present, a character can span several bytes or yield several codes, so strings
// have to be walked through their entries. Without both, stepChar counts one code per character.
bool tableDriven(const MDB_srt_type* srt) { return srt->exp_table_len > 0 || srt->con_table_len > 0; }
bool multiByte(const MDB_srt_type* srt) { return (srt->flags & MDB_SRT_MULTIBYTE) != 0; }
bool isOpen(const MDB_srt_type* srt) { return srt && MDB_file_is_open(srt->file); }
// The flags store the number of levels less one, so a table has at least one level.
int levelCount(const MDB_srt_type* srt) { return static_cast<int>(srt->flags & MDB_SRT_LEVELS_MASK) + 1; }

// Bytes of the contraction offset in a character entry.
std::uint32_t offsetBytes(const MDB_srt_type* srt)
{
    if (srt->con_table_len == 0) return 0;
    // The offset is as wide as the table length needs: a length of 0xFF gives 1 byte, 0x100 gives
    // 2. Testing k < 4 first keeps the shift below 32 bits.
    std::uint32_t k = 1;
    while (k < 4 && (srt->con_table_len >> (8 * k)) != 0) ++k;
    return k;
}

// A lead byte of a 2-byte character (and a second byte that is not the terminator).
bool isDoubleByte(const MDB_srt_type* srt, const unsigned char* p)
{
    // p[1] is read only after p[0] has proved to be at least 0x81, so p[0] is not the terminator
    // and the next byte exists.
    return multiByte(srt) && isDbcsCodePage(srt->code_page) && p[0] >= 0x81 && p[0] <= 0xFE && p[1] != 0;
}

struct CharEntry_t {
    std::uint8_t flags = 0;
    std::uint32_t contraction = 0;  // relative to the contraction table
    std::uint8_t code[kMaxCodeSize] = {};

    bool startsContractions() const { return flags & 0x04; }
    bool endsContractions() const { return flags & 0x08; }
    // Flags of 0x30 give 4 codes; clear bits still mean one code.
    int codes() const { return ((flags >> 4) & 7) + 1; }
};

// Entries start at code 1, so the terminator has none and fails. With entries of 5 bytes, 'A'
// (0x41) lies at 64 * 5 = 320. The fixed buffer suffices because offsetBytes gives at most 4 and
// MDB_read_srt refuses code sizes above kMaxCodeSize.
bool readEntry(const MDB_srt_type* srt, unsigned char c, CharEntry_t& e)
{
    if (c == 0) return false;
    const std::uint32_t k = offsetBytes(srt);
    std::uint8_t buf[1 + 4 + kMaxCodeSize];
    const std::uint32_t n = 1 + k + srt->code_size;
    const std::uint32_t at = (c - 1u) * srt->char_entry_size;
    // The cache may be absent or shorter than 255 entries; an entry that is not wholly inside it
    // is read from the file instead.
    if (srt->chars && at + n <= srt->chars->size())
        std::memcpy(buf, srt->chars->data() + at, n);
    else if (!readAt(srt, srt->char_table + at, buf, n))
        return false;
    e.flags = buf[0];
    e.contraction = MDB_le_n(buf + 1, k);
    std::memcpy(e.code, buf + 1 + k, srt->code_size);
    return true;
}

// Every comparison reads character entries: the table (255 entries at most) is read once.
void cacheCharTable(MDB_srt_type& t)
{
    constexpr std::uint32_t kMaxCached = 64u << 10;
    // 65536 / 255 is 257, so larger entries are left uncached, and 255 * char_entry_size below
    // stays at 65535 or less.
    if (t.char_entry_size == 0 || t.char_entry_size > kMaxCached / 255) return;
    const std::uint32_t n = std::min(t.char_table_len, 255 * t.char_entry_size);
    auto bytes = std::make_shared<std::string>(n, '\0');
    // Failing here is no error: chars stays unset and readEntry goes to the file for each entry.
    if (n == 0 || !readAt(&t, t.char_table, bytes->data(), n)) return;
    t.chars = std::move(bytes);
}

// The code of one level in a sort code record.
std::uint16_t levelCode(const MDB_srt_type* srt, const std::uint8_t* rec, int level)
{
    const bool widePrimary = srt->flags & MDB_SRT_WIDE_PRIMARY;
    // A wide primary takes two bytes, little-endian; otherwise it is the first byte alone.
    if (level == 0) return widePrimary && srt->code_size >= 2 ? MDB_le16(rec) : rec[0];
    const unsigned primaryBits = widePrimary ? 16 : 8;
    if (srt->flags & MDB_SRT_WIDE_LEVELS) {
        // One byte per level after the primary: with a wide primary, level 2 is at (16 + 8) / 8 =
        // byte 3.
        const unsigned at = (primaryBits + 8 * (level - 1)) / 8;
        return at < srt->code_size ? rec[at] : 0;
    }
    // Two levels share a byte, the odd one in the low half. With a wide primary, levels 1 and 2
    // are the low and high halves of byte 2, and level 3 is the low half of byte 3. A level beyond
    // the record reads as 0, which fillCodes takes as ignorable when it is a character's first
    // code.
    const unsigned at = (primaryBits + 4 * (level - 1)) / 8;
    if (at >= srt->code_size) return 0;
    return (level & 1) ? rec[at] & 0x0F : rec[at] >> 4;
}

struct Contraction_t {
    std::uint32_t position = 0;  // of its sort code records
    // Bytes of the string that the contraction covers, 2 to 9.
    int length = 0;
    int codes = 0;
};

// The contraction that starts at s, whose first character has entry e.
bool matchContraction(const MDB_srt_type* srt, const unsigned char* s, const CharEntry_t& e, Contraction_t& out)
{
    if (s[1] == 0) return false;
    CharEntry_t second;
    // Cheap rejection before any contraction record is read: the second byte's entry must carry
    // the flag for ending contractions, even when the contraction would be longer than two bytes.
    if (!readEntry(srt, s[1], second) || !second.endsContractions()) return false;
    const std::uint32_t end = srt->con_table + srt->con_table_len;
    std::uint32_t pos = srt->con_table + e.contraction;
    while (pos < end) {
        // Room for the head byte and the longest contraction, 7 + 2 = 9 bytes.
        std::uint8_t head[1 + 9];
        if (!readAt(srt, pos, head, 1)) return false;
        // The head byte packs both counts: 0x0A has 2 in its low three bits and 1 in the next
        // three, giving 3 codes and a length of 3 bytes.
        const int codes = (head[0] & 7) + 1;
        const int length = ((head[0] >> 3) & 7) + 2;
        if (end - pos < 1u + length || !readAt(srt, pos + 1, head + 1, length)) return false;
        // The search runs through consecutive records and ends at the first one with another
        // starting byte. The first full match wins, so a longer contraction is found before its
        // own prefix only if it stands earlier in the table.
        if (head[1] != s[0]) return false;
        // The test for 0 stops the comparison at the end of the string, so a contraction longer
        // than the remaining text neither matches nor reads past it.
        int i = 0;
        while (i < length && s[i] != 0 && head[1 + i] == s[i]) ++i;
        if (i == length) {
            out.position = pos + 1 + length;
            out.length = length;
            out.codes = codes;
            return true;
        }
        // Skips head, characters and code records: length 3 with 2 codes of 4 bytes is 1 + 3 + 8 =
        // 12 bytes.
        pos += 1 + length + static_cast<std::uint32_t>(codes) * srt->code_size;
    }
    return false;
}

// One sort character at p: its byte length and number of sort codes.
int stepChar(const MDB_srt_type* srt, const unsigned char* p, int* codes)
{
    // One byte and one code also stand when the entry cannot be read. The step is therefore at
    // least 1, which lets the loops that walk a string come to an end.
    int n = 1;
    int c = 1;
    if (isDoubleByte(srt, p)) {
        n = 2;
    } else if (tableDriven(srt)) {
        CharEntry_t e;
        if (readEntry(srt, *p, e)) {
            if (srt->con_table_len > 0 && e.startsContractions()) {
                Contraction_t con;
                if (matchContraction(srt, p, e, con)) {
                    n = con.length;
                    c = con.codes;
                }
            } else {
                c = e.codes();
            }
        }
    }
    if (codes) *codes = c;
    return n;
}

// isOpen comes first and accepts null, so callers may pass a null table and get byte steps.
bool walksCharacters(const MDB_srt_type* srt) { return isOpen(srt) && (multiByte(srt) || tableDriven(srt)); }

// One side of a comparison. Positions are indexes into the string; -1 lies before its start.
struct Side_t {
    const unsigned char* s = nullptr;
    long pos = 0;
    int next = 0;   // index of the next pending code
    int count = 0;  // codes of the current character; next == count: none pending
    std::uint16_t code[kMaxCodes] = {};

    bool pending() const { return next < count; }
};

long prevChar(const MDB_srt_type* srt, const unsigned char* s, long pos)
{
    // Whether a byte begins a character depends on the bytes before it, so the string is walked
    // from its start. With a 2-byte character at 1 and pos 3, the walk visits 0, 1 and 3 and
    // returns 1. The cost grows with pos.
    if (pos <= 0 || !walksCharacters(srt)) return pos - 1;
    long at = 0;
    long last = 0;
    while (at < pos && s[at] != 0) {
        last = at;
        at += stepChar(srt, s + at, nullptr);
    }
    return last;
}

// The codes at a level of a character that is no contraction: its own record, or for an
// expanding character the expansion records that its primary code numbers from 1. The count, or
// -1 when an expansion record lies outside the table or cannot be read.
int entryCodes(const MDB_srt_type* srt, const CharEntry_t& e, int level, std::uint16_t* codes)
{
    if (e.codes() == 1) {
        codes[0] = levelCode(srt, e.code, level);
        return 1;
    }
    // For an expanding character the primary is a record number, not a weight. With primary 5 and
    // code size 4, the first record is at offset 16, the next at 20, and so on for each code. The
    // level asked for is then taken from those records.
    const std::uint32_t first = levelCode(srt, e.code, 0);
    if (first == 0) return -1;
    std::uint8_t rec[kMaxCodeSize];
    for (int i = 0; i < e.codes(); ++i) {
        const std::uint32_t at = (first - 1 + i) * srt->code_size;
        if (at + srt->code_size > srt->exp_table_len || !readAt(srt, srt->exp_table + at, rec, srt->code_size))
            return -1;
        codes[i] = levelCode(srt, rec, level);
    }
    return e.codes();
}

// Reads the codes of the next character of a side that is not ignorable at the level. False
// when an entry cannot be read.
bool fillCodes(const MDB_srt_type* srt, Side_t& side, int level, bool backward)
{
    // Repeats past characters whose first code is 0 at this level. At the end of the string it
    // leaves a single 0 code, which sorts below every real code.
    for (;;) {
        side.next = 0;
        side.count = 1;
        side.code[0] = 0;
        if (backward ? side.pos < 0 : side.s[side.pos] == 0) return true;
        const unsigned char* p = side.s + side.pos;
        if (isDoubleByte(srt, p)) {
            // Double-byte characters have no entry: their two bytes form the code at every level,
            // so 0x81 0x40 gives 0x8140 and they sort by byte value.
            side.code[0] = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
        } else {
            CharEntry_t e;
            if (!readEntry(srt, *p, e)) return false;
            Contraction_t con;
            std::uint8_t rec[kMaxCodeSize];
            if (srt->con_table_len > 0 && e.startsContractions() && matchContraction(srt, p, e, con)) {
                side.count = con.codes;
                for (int i = 0; i < con.codes; ++i) {
                    if (!readAt(srt, con.position + i * srt->code_size, rec, srt->code_size)) return false;
                    side.code[i] = levelCode(srt, rec, level);
                }
            } else {
                side.count = entryCodes(srt, e, level, side.code);
                if (side.count < 0) return false;
            }
        }
        if (backward)
            side.pos = prevChar(srt, side.s, side.pos);
        else
            side.pos += stepChar(srt, p, nullptr);
        if (side.code[0] != 0) return true;
    }
}

signed char compareLevel(const MDB_srt_type* srt, const char* a, const char* b, int n, int level)
{
    // Each level has its own direction bit in the flags.
    const bool backward = (srt->flags >> (MDB_SRT_BACKWARD_BASE + level)) & 1;
    Side_t sa, sb;
    sa.s = reinterpret_cast<const unsigned char*>(a);
    sb.s = reinterpret_cast<const unsigned char*>(b);
    if (backward) {
        for (Side_t* side : {&sa, &sb}) {
            // Backward levels start at the last of the first n characters, or of the whole string
            // if it is shorter. An empty string gives -1, which counts as finished at once.
            const char* end = MDB_srt_skip_chars(srt, reinterpret_cast<const char*>(side->s), n);
            side->pos = prevChar(srt, side->s, end - reinterpret_cast<const char*>(side->s));
        }
    }
    signed char result = 0;
    // Each round uses up one code per side, so n limits codes here; an expanding character takes
    // several rounds.
    for (int i = 0; i < n; ++i) {
        const bool doneA = !sa.pending() && (backward ? sa.pos < 0 : sa.s[sa.pos] == 0);
        const bool doneB = !sb.pending() && (backward ? sb.pos < 0 : sb.s[sb.pos] == 0);
        if (doneA && doneB) return result;
        if (doneA) return -1;
        // b has ended, but a may hold nothing except ignorable characters. Their end code 0 then
        // equals b's, and this 1 still ranks the longer string higher, as the -1 above does for b.
        if (doneB) result = 1;
        // An unreadable entry ends the level with the result so far, normally 0, because the
        // comparison has no way to report an error.
        if (!sa.pending() && !fillCodes(srt, sa, level, backward)) return result;
        if (!sb.pending() && !fillCodes(srt, sb, level, backward)) return result;
        const std::uint16_t ca = sa.code[sa.next];
        const std::uint16_t cb = sb.code[sb.next];
        if (ca < cb) return -1;
        if (ca > cb) return 1;
        ++sa.next;
        ++sb.next;
    }
    return result;
}

// Narrowing strncmp's result directly could lose it: 256 would become 0.
signed char sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

} // namespace

void MDB_srt_clear(MDB_srt_type* srt)
{
    if (!srt) return;
    // The handle survives the reset while the cached character table goes, so callers that want
    // the file gone release it themselves.
    MDB_file_ptr keep = std::move(srt->file);
    *srt = MDB_srt_type{};
    srt->file = std::move(keep);
}

bool MDB_srt_is_open(const MDB_srt_type* srt) { return isOpen(srt); }

namespace {

// Sort table file: after the common header the number of sort descriptions, where their table
// starts and its record size; a description's word at 8 is where its section starts.
constexpr MDB_hdr_at_type kSrtCount{"sort description count", 21, 2, 0};
constexpr MDB_hdr_at_type kSrtTable{"sort description table", 23, 4, 0};
constexpr MDB_hdr_at_type kSrtRecSize{"sort description size", 27, 2, 0};
// Ends right after the description size: 27 + 2.
constexpr std::uint32_t kSrtHeaderBytes = 29;
// A sort section; its tables' offsets are relative to the section's start.
constexpr MDB_hdr_at_type kSrtSortId{"sort id", 2, 2, 0};
constexpr MDB_hdr_at_type kSrtVersion{"sort version", 4, 2, 0};
constexpr MDB_hdr_at_type kSrtCodePage{"code page", 6, 2, 0};
constexpr MDB_hdr_at_type kSrtFlags{"sort flags", 8, 4, 0};
constexpr MDB_hdr_at_type kSrtCharTable{"character table", 12, 4, 0};
constexpr MDB_hdr_at_type kSrtCharTableLength{"character table length", 16, 4, 0};
constexpr MDB_hdr_at_type kSrtCharEntrySize{"character entry size", 20, 4, 0};
constexpr MDB_hdr_at_type kSrtExpTable{"expansion table", 28, 4, 0};
constexpr MDB_hdr_at_type kSrtExpTableLength{"expansion table length", 32, 4, 0};
constexpr MDB_hdr_at_type kSrtCodeSize{"code size", 36, 4, 0};
constexpr MDB_hdr_at_type kSrtSpareWord{"spare word", 40, 4, 0};
constexpr MDB_hdr_at_type kSrtConTable{"contraction table", 44, 4, 0};
constexpr MDB_hdr_at_type kSrtConTableLength{"contraction table length", 48, 4, 0};
// Ends right after the contraction table length: 48 + 4.
constexpr std::uint32_t kSrtSectionBytes = 52;

} // namespace

// Takes the first section with this sort id and at least min_version, not the newest. Values are
// gathered in a separate record and moved in last, so a failure leaves srt unchanged.
int MDB_read_srt(MDB_srt_type* srt, std::uint16_t sort_id, std::uint16_t min_version)
{
    if (!isOpen(srt)) return MDB_BAD_DATA;
    std::uint8_t hdr[kSrtHeaderBytes];
    MDB_section_type file;
    // The section starts at 0 and is cut at the file's end, so offsets passed to the seeks below
    // are plain file offsets.
    if (int st = MDB_section_open(&file, srt->file, 0, UINT64_MAX, "sort table")) return st;
    if (int st = MDB_section_bytes(&file, hdr, sizeof hdr, "sort table header")) return st;
    if (std::memcmp(hdr + MDB_HDR_MAGIC.offset, kMagic, MDB_HDR_MAGIC.width) != 0 ||
        MDB_hdr_get(hdr, MDB_HDR_FLAG_WORD) != 1)
        return MDB_fail("sort table header: magic or flag word", 0);
    const auto count = static_cast<std::uint16_t>(MDB_hdr_get(hdr, kSrtCount));
    const std::uint32_t table = MDB_hdr_get(hdr, kSrtTable);
    const auto recSize = static_cast<std::uint16_t>(MDB_hdr_get(hdr, kSrtRecSize));
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t desc[16];
        std::uint8_t sec[kSrtSectionBytes];
        // 64-bit arithmetic keeps a large table offset plus i * recSize from wrapping to a
        // valid-looking position. recSize serves only as the stride; 16 bytes are read whatever it
        // says.
        if (int st = MDB_section_seek(&file, table + std::uint64_t{i} * recSize, "sort table: section descriptor"))
            return st;
        if (int st = MDB_section_bytes(&file, desc, sizeof desc, "sort table: section descriptor")) return st;
        const std::uint32_t start = MDB_le32(desc + 8);
        if (int st = MDB_section_seek(&file, start, "sort table: section header")) return st;
        if (int st = MDB_section_bytes(&file, sec, sizeof sec, "sort table: section header")) return st;
        if (MDB_hdr_get(sec, kSrtSortId) != sort_id || MDB_hdr_get(sec, kSrtVersion) < min_version) continue;
        MDB_srt_type t;
        t.file = srt->file;
        t.section = start;
        t.code_page = static_cast<std::uint16_t>(MDB_hdr_get(sec, kSrtCodePage));
        t.flags = MDB_hdr_get(sec, kSrtFlags);
        // Adding start here makes the table positions file offsets, which the readers use
        // directly.
        t.char_table = start + MDB_hdr_get(sec, kSrtCharTable);
        t.char_table_len = MDB_hdr_get(sec, kSrtCharTableLength);
        t.char_entry_size = MDB_hdr_get(sec, kSrtCharEntrySize);
        t.exp_table = start + MDB_hdr_get(sec, kSrtExpTable);
        t.exp_table_len = MDB_hdr_get(sec, kSrtExpTableLength);
        t.code_size = MDB_hdr_get(sec, kSrtCodeSize);
        t.kept40 = MDB_hdr_get(sec, kSrtSpareWord);
        t.con_table = start + MDB_hdr_get(sec, kSrtConTable);
        t.con_table_len = MDB_hdr_get(sec, kSrtConTableLength);
        t.desc[0] = MDB_le32(desc);
        t.desc[1] = MDB_le32(desc + 4);
        // Entries are read into fixed records: a table whose records do not fit them is bad data.
        const std::uint32_t primaryBytes = (t.flags & MDB_SRT_WIDE_PRIMARY) ? 2 : 1;
        // The upper limit protects the fixed buffers that records are copied into. A contraction
        // table of 300 bytes needs 2 offset bytes, so with code size 4 entries must have at least
        // 1 + 2 + 4 = 7 bytes. An unfit section ends the search; later descriptors are not tried.
        if (t.code_size < primaryBytes || t.code_size > kMaxCodeSize ||
            t.char_entry_size < 1 + offsetBytes(&t) + t.code_size)
            return MDB_BAD_DATA;
        cacheCharTable(t);
        *srt = std::move(t);
        return MDB_OK;
    }
    return MDB_NOT_FOUND;
}

int MDB_srt_open_at(MDB_srt_type* srt, const MDB_map_location& location, const char* file_name,
                    std::uint16_t sort_id, std::uint16_t version)
{
    if (!srt || !file_name) return MDB_BAD_DATA;
    // Released before clearing, because MDB_srt_clear would keep the old handle.
    MDB_file_release(&srt->file);
    MDB_srt_clear(srt);
    if (int st = MDB_file_open(location, &srt->file, file_name)) return st;
    // The top bit of the version is dropped before it serves as the minimum: 0x8002 asks for 2 or
    // later.
    const int st = MDB_read_srt(srt, sort_id, static_cast<std::uint16_t>(version & 0x7FFF));
    if (st != MDB_OK) {
        MDB_file_release(&srt->file);
        MDB_srt_clear(srt);
    }
    return st;
}

const char* MDB_srt_next_char(const MDB_srt_type* srt, const char* pos, int* codes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pos);
    int n = 1;
    // The terminator yields the same position and 0 codes, so a loop that steps with this function
    // must test for the end itself.
    if (*p == 0) {
        if (codes) *codes = 0;
        return pos;
    }
    if (isOpen(srt))
        n = stepChar(srt, p, codes);
    else if (codes)
        *codes = 1;
    return pos + n;
}

const char* MDB_srt_prev_char(const MDB_srt_type* srt, const char* pos, const char* start)
{
    // A table that is not open is passed as null and gives byte steps. When pos equals start, the
    // result is start - 1.
    return start + prevChar(isOpen(srt) ? srt : nullptr, reinterpret_cast<const unsigned char*>(start), pos - start);
}

const char* MDB_srt_skip_chars(const MDB_srt_type* srt, const char* s, int n)
{
    // n counts characters, so a contraction or a double-byte character uses up one of them; the
    // walk also stops at the terminator.
    const bool walk = walksCharacters(srt);
    for (int i = 0; i < n && *s; ++i)
        s += walk ? stepChar(srt, reinterpret_cast<const unsigned char*>(s), nullptr) : 1;
    return s;
}

bool MDB_srt_is_ignorable(const MDB_srt_type* srt, const char* p, const char* q)
{
    char probe[20];
    // Cut to 18 bytes to leave room for the letter and the terminator.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(q - p), sizeof probe - 2);
    std::memcpy(probe, p, n);
    // Ignorable text is skipped, so text plus letter has the same first primary code as the letter
    // alone. Two letters are needed: text that itself sorts like "a" passes the first round and
    // fails the second.
    for (const char* letter : {"a", "b"}) {
        probe[n] = letter[0];
        probe[n + 1] = 0;
        if (MDB_srt_strncmp(srt, probe, letter, 1, 0) != 0) return false;
    }
    return true;
}

int MDB_lbl_strlen(const MDB_srt_type* srt, const char* s, int* sort_len)
{
    // Without multibyte or table-driven characters, both lengths are the byte count. Otherwise a
    // plain character and one expanding to 2 codes give a count of 2 and a sort length of 3.
    if (!walksCharacters(srt)) {
        const int n = static_cast<int>(std::strlen(s));
        if (sort_len) *sort_len = n;
        return n;
    }
    int count = 0;
    int total = 0;
    while (*s) {
        int codes = 1;
        s += stepChar(srt, reinterpret_cast<const unsigned char*>(s), &codes);
        ++count;
        total += codes;
    }
    if (sort_len) *sort_len = total;
    return count;
}

int MDB_lbl_bytelen(const MDB_srt_type* srt, const char* s)
{
    // The result is the number of sort codes, which is certain to equal the byte count only when
    // strings are not walked by character.
    int len = 0;
    MDB_lbl_strlen(srt, s, &len);
    return len;
}

signed char MDB_srt_strncmp(const MDB_srt_type* srt, const char* a, const char* b, int n, int highest_level)
{
    if (!isOpen(srt)) return n > 0 ? sign(std::strncmp(a, b, static_cast<std::size_t>(n))) : 0;
    const int levels = levelCount(srt);
    // Levels run from the strongest down, so a primary difference outweighs any later one.
    for (int level = 0; level <= highest_level && level < levels; ++level)
        if (signed char r = compareLevel(srt, a, b, n, level)) return r;
    // A highest_level equal to or above the level count asks for a byte comparison to break ties:
    // with 3 levels, 2 returns 0 for strings alike in all of them, and 3 goes on to strncmp. There
    // n counts bytes.
    if (highest_level < levels) return 0;
    return n > 0 ? sign(std::strncmp(a, b, static_cast<std::size_t>(n))) : 0;
}

const char* MDB_srt_strstr(const MDB_srt_type* srt, const char* haystack, const char* needle, int* index, int* length)
{
    // Without a table the index and length are in bytes; with one they are in characters. Neither
    // is written when nothing is found.
    if (!isOpen(srt)) {
        const char* at = std::strstr(haystack, needle);
        if (at) {
            if (index) *index = static_cast<int>(at - haystack);
            if (length) *length = static_cast<int>(std::strlen(needle));
        }
        return at;
    }
    int sortLen = 0;
    const int c = MDB_lbl_strlen(srt, needle, &sortLen);
    const int h = MDB_lbl_strlen(srt, haystack, nullptr);
    if (h < c) return nullptr;
    const char* at = haystack;
    for (int i = 0; i <= h - c; ++i) {
        // Only the primary level counts, so text that differs from the needle at later levels
        // still matches.
        if (MDB_srt_strncmp(srt, at, needle, c, 0) == 0) {
            if (index) *index = i;
            if (length) {
                if (!tableDriven(srt)) {
                    *length = c;
                } else {
                    int chars = 0;
                    int sum = 0;
                    const char* p = at;
                    // Contractions and expansions let matching text have another number of
                    // characters than the needle, so characters are counted until their codes
                    // reach the needle's sort length. For a sort length of 3, characters of 2 and
                    // 1 codes give 2.
                    while (sum < sortLen && *p) {
                        int codes = 1;
                        p = MDB_srt_next_char(srt, p, &codes);
                        sum += codes;
                        ++chars;
                    }
                    *length = chars;
                }
            }
            return at;
        }
        at = MDB_srt_next_char(srt, at, nullptr);
    }
    return nullptr;
}

// Returns the number of codes written, up to 8, or -1 when there is no entry or an expansion
// cannot be read. It sees one character alone, so contractions play no part.
int MDB_srt_char_codes(const MDB_srt_type* srt, unsigned char c, int level, std::uint16_t codes[8], int* sort_length)
{
    *sort_length = 1;
    if (!isOpen(srt) || c == 0) return -1;
    CharEntry_t e;
    if (!readEntry(srt, c, e)) return -1;
    // The sort length of a plain table counts bytes.
    *sort_length = tableDriven(srt) ? e.codes() : 1;
    return entryCodes(srt, e, level, codes);
}

unsigned char MDB_srt_base_char(const MDB_srt_type* srt, unsigned char c)
{
    // On code page 1252 everything below 0x5B, capitals and digits included, is its own base.
    if (!isOpen(srt) || c < 32 || (srt->code_page == 1252 && c < 0x5B)) return c;
    CharEntry_t e;
    // An expanding character's primary is a record number and cannot be compared with the weights
    // of others.
    if (!readEntry(srt, c, e) || e.codes() != 1) return c;
    const std::uint16_t primary = levelCode(srt, e.code, 0);
    // Searching upwards makes the lowest code with the same primary win: 'a' becomes 'A' if the
    // table gives both one primary. If none matches, c is returned.
    for (unsigned k = 1; k < c; ++k) {
        if (k == 0x1E || k == 0x1F) continue;
        CharEntry_t other;
        if (!readEntry(srt, static_cast<unsigned char>(k), other)) return c;
        if (levelCode(srt, other.code, 0) == primary) return static_cast<unsigned char>(k);
    }
    return c;
}

int MDB_srt_open(MDB_map_type* map, const char* file_name)
{
    if (!map || !file_name) return MDB_BAD_DATA;
    MDB_srt_type& srt = map->labels.srt;
    // The map and its label sort table hold separate handles, so both are released before the new
    // file is opened.
    MDB_file_release(&map->srt_file);
    MDB_file_release(&srt.file);
    MDB_srt_clear(&srt);
    if (int st = MDB_file_open(map->location, &map->srt_file, file_name)) return st;
    srt.file = map->srt_file;
    const int st = MDB_read_srt(&srt, map->lbl.sort_id[0], static_cast<std::uint16_t>(map->lbl.sort_id[1] & 0x7FFF));
    if (st != MDB_OK) {
        MDB_file_release(&srt.file);
        MDB_file_release(&map->srt_file);
        MDB_srt_clear(&srt);
    }
    return st;
}

const MDB_srt_type* MDB_map_srt(MDB_map_type* map)
{
    if (!map || !MDB_file_is_open(map->srt_file)) return nullptr;
    MDB_srt_type& srt = map->labels.srt;
    // Differing handles mean the table has not been read from the map's current file. The handle
    // is set before reading and MDB_srt_clear keeps it, so even a failed attempt leaves the two
    // equal.
    if (srt.file != map->srt_file) {
        MDB_srt_clear(&srt);
        srt.file = map->srt_file;
        // A table that cannot be read stays cleared (code size 0) and is not tried again.
        if (MDB_read_srt(&srt, map->lbl.sort_id[0], static_cast<std::uint16_t>(map->lbl.sort_id[1] & 0x7FFF)) != MDB_OK)
            MDB_srt_clear(&srt);
    }
    // A successful read requires a code size of at least 1, so 0 marks a table that cannot be
    // used.
    return srt.code_size ? &srt : nullptr;
}
