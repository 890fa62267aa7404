/*
 * Opens an MDR search index and decodes its fixed-size records into plain structs. MDB_mdr_open
 * reads the header into the sec array, opens the sort table, loads section 16 for compressed
 * names, then caches primary sort codes in fold, and each of these steps leans on the one before.
 * The record getters take a 1-based number, place a cursor through mdrRecord and pull fields off
 * it in stored order. Few field widths are fixed: they come from section flags, from map_width and
 * name_width, or from another section's count. Text is found by offset in section 15, or by label
 * through callbacks the caller installs.
 */
#include "mapengine/queries/MDB_Mdr.h"
#include "mapengine/queries/MDB_PostalSuffix.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_HeaderLayout.h"
#include "mapengine/reading/MDB_Huffman.h"
#include "mapengine/objects/MDB_LabelFmt.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The header fields before the descriptors: the common header, whose flag word is the index's
// format word, then an 8-byte block (21..28) read whole when the header reaches its end.
constexpr const char mdrMagic[] = "VELMOR MDR";
constexpr MDB_hdr_at_type mdrHdrFormatWord{"MDR format word", MDB_HDR_FLAG_WORD.offset, 2, 0};
constexpr std::uint16_t mdrSortBlockAt = MDB_HDR_COMMON_LENGTH;
constexpr std::uint16_t mdrDescriptorsAt = 29;  // the sort block's end
using MdrHdrField_t = MDB_hdr_field_type<MDB_mdr_type>;
constexpr MdrHdrField_t mdrHeaderLayout[] = {
    {"sort identifier", 23, 2, mdrDescriptorsAt,
     [](MDB_mdr_type& m, std::uint32_t v) { m.sort_id = static_cast<std::uint16_t>(v); }},
    {"sort version", 25, 2, mdrDescriptorsAt,
     [](MDB_mdr_type& m, std::uint32_t v) { m.sort_version = static_cast<std::uint16_t>(v); }},
};
static_assert(MDB_hdr_fits(mdrHeaderLayout, mdrDescriptorsAt), "the sort fields lie in the sort block");

// One row of the descriptor table: the 1-based section number, the descriptor's position from the
// start of the header, and the form that fixes its size and fields.
struct MdrDescriptor_t {
    std::uint8_t section;
    std::uint16_t offset;
    MDB_mdr_form form;
};

// The fields of each descriptor form, at offsets from the descriptor's first byte; a descriptor
// counts only when the header covers it whole, so every field needs the whole form.
using MdrSecField_t = MDB_hdr_field_type<MDB_mdr_sec_type>;
// Each size is the sum of its fields: 4+4+2+4 = 14 here, 4+4+4 = 12 for the short form, 4+4+1 = 9
// for the text form, and 14+4+4 = 22 for the long form.
constexpr std::uint16_t mdrStandardSize = 14;
constexpr std::uint16_t mdrShortSize = 12;
constexpr std::uint16_t mdrTextSize = 9;
constexpr std::uint16_t mdrLongSize = 22;
constexpr MdrSecField_t mdrStandardLayout[] = {
    {"section offset", 0, 4, mdrStandardSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.offset = v; }},
    {"section length", 4, 4, mdrStandardSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.length = v; }},
    {"record size", 8, 2, mdrStandardSize,
     [](MDB_mdr_sec_type& s, std::uint32_t v) { s.rec_size = static_cast<std::uint16_t>(v); }},
    {"section flags", 10, 4, mdrStandardSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.flags = v; }},
};
// This form carries no record size, so a section using it has no records until something else
// supplies rec_size and count. mdrReadHeader does that for section 10; section 17 keeps both at
// zero.
constexpr MdrSecField_t mdrShortLayout[] = {
    {"section offset", 0, 4, mdrShortSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.offset = v; }},
    {"section length", 4, 4, mdrShortSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.length = v; }},
    {"third word", 8, 4, mdrShortSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.word3 = v; }},
};
constexpr MdrSecField_t mdrTextLayout[] = {
    {"section offset", 0, 4, mdrTextSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.offset = v; }},
    {"section length", 4, 4, mdrTextSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.length = v; }},
    {"format byte", 8, 1, mdrTextSize,
     [](MDB_mdr_sec_type& s, std::uint32_t v) { s.format = static_cast<std::uint8_t>(v); }},
};
// The standard form followed by two more words.
constexpr MdrSecField_t mdrLongLayout[] = {
    {"section offset", 0, 4, mdrLongSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.offset = v; }},
    {"section length", 4, 4, mdrLongSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.length = v; }},
    {"record size", 8, 2, mdrLongSize,
     [](MDB_mdr_sec_type& s, std::uint32_t v) { s.rec_size = static_cast<std::uint16_t>(v); }},
    {"section flags", 10, 4, mdrLongSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.flags = v; }},
    {"extra word 1", 14, 4, mdrLongSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.extra[0] = v; }},
    {"extra word 2", 18, 4, mdrLongSize, [](MDB_mdr_sec_type& s, std::uint32_t v) { s.extra[1] = v; }},
};
static_assert(MDB_hdr_fits(mdrStandardLayout, mdrStandardSize) && MDB_hdr_fits(mdrShortLayout, mdrShortSize) &&
                  MDB_hdr_fits(mdrTextLayout, mdrTextSize) && MDB_hdr_fits(mdrLongLayout, mdrLongSize),
              "every descriptor field lies inside its form");

// Serves the compile-time table check as well as the header walk. The last branch takes whatever
// is not one of the three named forms, so a new form must be added here too or it is sized as the
// long one.
constexpr std::uint8_t mdrFormSize(MDB_mdr_form form)
{
    return static_cast<std::uint8_t>(form == MDB_MDR_STANDARD ? mdrStandardSize
                                     : form == MDB_MDR_SHORT  ? mdrShortSize
                                     : form == MDB_MDR_TEXT   ? mdrTextSize
                                                              : mdrLongSize);
}

// The section descriptors, back to back from the end of the sort block.
constexpr MdrDescriptor_t mdrDescriptors[MDB_MDR_SECTIONS] = {
    {1, 29, MDB_MDR_STANDARD},   {2, 43, MDB_MDR_STANDARD},   {3, 57, MDB_MDR_STANDARD},
    {4, 71, MDB_MDR_STANDARD},   {5, 85, MDB_MDR_STANDARD},   {6, 99, MDB_MDR_STANDARD},
    {7, 113, MDB_MDR_STANDARD},  {8, 127, MDB_MDR_STANDARD},  {9, 141, MDB_MDR_STANDARD},
    {10, 155, MDB_MDR_SHORT},    {11, 167, MDB_MDR_STANDARD}, {12, 181, MDB_MDR_STANDARD},
    {13, 195, MDB_MDR_STANDARD}, {14, 209, MDB_MDR_STANDARD}, {15, 223, MDB_MDR_TEXT},
    {16, 232, MDB_MDR_STANDARD}, {17, 246, MDB_MDR_SHORT},    {18, 258, MDB_MDR_STANDARD},
    {19, 272, MDB_MDR_STANDARD}, {20, 286, MDB_MDR_STANDARD}, {21, 300, MDB_MDR_STANDARD},
    {22, 314, MDB_MDR_STANDARD}, {23, 328, MDB_MDR_STANDARD}, {24, 342, MDB_MDR_STANDARD},
    {25, 356, MDB_MDR_STANDARD}, {26, 370, MDB_MDR_STANDARD}, {27, 384, MDB_MDR_STANDARD},
    {28, 398, MDB_MDR_STANDARD}, {29, 412, MDB_MDR_STANDARD}, {30, 426, MDB_MDR_LONG},
    {31, 448, MDB_MDR_LONG},     {32, 470, MDB_MDR_STANDARD}, {33, 484, MDB_MDR_STANDARD},
    {34, 498, MDB_MDR_STANDARD}, {35, 512, MDB_MDR_STANDARD}, {36, 526, MDB_MDR_STANDARD},
    {37, 540, MDB_MDR_STANDARD}, {38, 554, MDB_MDR_STANDARD},
};
// The last descriptor starts at 554 and takes 14 bytes, which gives 568. It is also the size of
// the header buffer, so it has to grow with the table.
constexpr std::uint16_t mdrHeaderEnd = 568;

// Walks the table adding up form sizes: section 1 at 29 plus 14 gives 43 for section 2, and
// section 10 at 155 plus 12 gives 167 for section 11. It also proves that row i holds section i +
// 1, which lets mdrReadHeader use row 14 for section 15.
constexpr bool mdrDescriptorsBackToBack()
{
    std::uint16_t at = mdrDescriptorsAt;
    for (int i = 0; i < MDB_MDR_SECTIONS; ++i) {
        if (mdrDescriptors[i].section != i + 1 || mdrDescriptors[i].offset != at) return false;
        at = static_cast<std::uint16_t>(at + mdrFormSize(mdrDescriptors[i].form));
    }
    return at == mdrHeaderEnd;
}
static_assert(mdrDescriptorsBackToBack(), "MDR descriptors must follow each other from offset 29 to 568");

// Sections whose offset, count and record size are kept as 16-bit values.
bool mdrSmallSection(int s) { return s == 2 || s == 3 || s == 4 || s == 32 || s == 33; }

// Stores a descriptor the header covers whole; d is its first byte.
void mdrStoreDescriptor(MDB_mdr_sec_type& sec, int section, const std::uint8_t* d, MDB_mdr_form form)
{
    const std::uint32_t size = mdrFormSize(form);
    switch (form) {
    case MDB_MDR_STANDARD: MDB_hdr_apply(d, size, mdrStandardLayout, sec); break;
    case MDB_MDR_LONG: MDB_hdr_apply(d, size, mdrLongLayout, sec); break;
    case MDB_MDR_SHORT: MDB_hdr_apply(d, size, mdrShortLayout, sec); break;
    case MDB_MDR_TEXT: MDB_hdr_apply(d, size, mdrTextLayout, sec); break;
    }
    // The short and text forms store no record size, so their count is left alone here.
    if (form == MDB_MDR_STANDARD || form == MDB_MDR_LONG) {
        // A trailing part shorter than a record is dropped: length 100 with record size 14 gives 7
        // records. A record size of zero gives no records instead of a division by zero.
        sec.count = sec.rec_size ? sec.length / sec.rec_size : 0;
        // Only the low 16 bits of the count are kept for these sections, so 65,537 records would
        // count as 1.
        if (mdrSmallSection(section)) sec.count &= 0xFFFF;
    }
}

// A cursor over record n (1-based) of a section: exactly its record size of bytes.
int mdrRecord(MDB_mdr_type* mdr, int s, std::uint32_t n, MDB_section_type* cur, const char* what)
{
    const MDB_mdr_sec_type& sec = mdr->sec[s];
    // Record numbers start at 1, so 0 is refused along with numbers past the count. That check
    // also keeps n - 1 below from wrapping around.
    if (n == 0 || n > sec.count || sec.rec_size == 0) return MDB_fail(what, sec.offset);
    // Widened to 64 bits before multiplying, since the product of a record number and a record
    // size can pass 32 bits. With offset 1000 and record size 10, record 3 starts at 1020.
    const std::uint64_t at = sec.offset + std::uint64_t(n - 1) * sec.rec_size;
    if (int st = MDB_section_open(cur, mdr->file, at, sec.rec_size, what)) return st;
    // A cursor holding less than a whole record is refused here, before a getter has taken any
    // field from it.
    if (cur->end - cur->start < sec.rec_size) return MDB_fail(what, at);
    return MDB_OK;
}

// Bytes needed to store v: 1 for 0 to 255, 2 up to 65,535. The status of MDB_byte_width is
// dropped, so a value above 32 bits still gives 5 or more, and mdrUint then refuses a field of
// that width.
std::uint8_t mdrWidthOf(std::uint64_t v)
{
    std::uint8_t w = 1;
    MDB_byte_width(v, &w);
    return w;
}

// Common reader for the variable-width fields. The result is 32 bits, so a width above 4, which
// flags or a record size can produce, fails instead of being cut short; the value is zeroed first
// and is therefore defined on that path.
int mdrUint(MDB_section_type* cur, unsigned width, std::uint32_t* v, const char* what)
{
    *v = 0;
    if (width > 4) return MDB_fail(what, cur->position);
    return MDB_section_uint(cur, width, v, what);
}

// Splits the byte that closes several record kinds: bit 7 is primary, bit 6 is listed, and the low
// six bits are the language. 0xC5 gives primary 1, listed 1, language 5.
void mdrTrailer(std::uint8_t t, std::uint8_t* language, std::uint8_t* primary, std::uint8_t* listed)
{
    *primary = (t & 0x80) ? 1 : 0;
    *listed = (t & 0x40) ? 1 : 0;
    *language = t & 0x3F;
}

} // namespace

// Gives null while no sort table is open, which is the normal state of an index opened without a
// sort name. The comparison and length functions hand that null on to the sort and label routines.
const MDB_srt_type* MDB_mdr_srt(const MDB_mdr_type* mdr)
{
    return MDB_srt_is_open(&mdr->srt) ? &mdr->srt : nullptr;
}

// Builds a per-byte cache of the primary codes so that comparing names needs no lookup in the sort
// table. It is built only where one byte can be judged by itself; otherwise ready stays false and
// callers take the general routines. Must run after the sort table is opened.
void MDB_mdr_fold_load(MDB_mdr_type* mdr)
{
    MDB_mdr_fold_type& f = mdr->fold;
    // Cleared before the early returns, so codes cached from an earlier sort table cannot be used
    // with a new one.
    f.ready = false;
    const MDB_srt_type* srt = MDB_mdr_srt(mdr);
    if (!srt || srt->con_table_len > 0 || (srt->flags & (1u << MDB_SRT_BACKWARD_BASE))) return;
    // The Windows double-byte code pages for Japanese, simplified Chinese, Korean and traditional
    // Chinese. A character there may span two bytes, which a table indexed by one byte cannot
    // describe.
    const bool dbcs = srt->code_page == 932 || srt->code_page == 936 || srt->code_page == 949 || srt->code_page == 950;
    if ((srt->flags & MDB_SRT_MULTIBYTE) && dbcs) return;
    // Byte 0 ends a string and has no codes; mdrFoldFill handles it before looking at the table,
    // so the loop starts at 1.
    f.count[0] = 0;
    for (unsigned c = 1; c < 256; ++c) {
        int length = 1;
        const int n = MDB_srt_char_codes(srt, static_cast<unsigned char>(c), 0, f.codes[c], &length);
        // Failures are folded into -1, the mark mdrFoldFill tests to stop a comparison. The cache
        // as a whole remains usable for strings without that byte.
        f.count[c] = static_cast<std::int8_t>(n < 0 ? -1 : n);
        f.length[c] = static_cast<std::uint8_t>(length);
    }
    // Set only once the table is complete, since a true value sends MDB_mdr_strncmp and
    // MDB_mdr_bytelen straight to it.
    f.ready = true;
}

namespace {

// One side of a primary-level comparison: the codes of its current character still to compare.
struct MdrFoldSide_t {
    // The next byte not yet turned into codes. It moves ahead of the comparison, because one
    // character can give several codes that are used up one at a time.
    const unsigned char* s;
    const std::uint16_t* code = nullptr;
    int pending = 0;
};

// Stands in for a string that has run out. A code of 0 sorts below any real code, so the shorter
// of two strings with an equal beginning comes first.
const std::uint16_t mdrFoldEnd[1] = {0};

// The codes of the side's next character that the level does not pass over (the end gives one
// code 0); false when a character's entry cannot be read.
bool mdrFoldFill(const MDB_mdr_fold_type& f, MdrFoldSide_t& side)
{
    for (;;) {
        const unsigned char c = *side.s;
        // The pointer stays on the terminator, so further calls keep giving the end code and never
        // run past the string.
        if (c == 0) {
            side.code = mdrFoldEnd;
            side.pending = 1;
            return true;
        }
        if (f.count[c] < 0) return false;
        ++side.s;
        // A first code of 0 marks a character without weight at this level, so the loop goes on to
        // the next one. Strings differing only by such a character inside them compare as equal.
        if (f.codes[c][0] != 0) {
            side.code = f.codes[c];
            side.pending = f.count[c];
            return true;
        }
    }
}

} // namespace

// Orders two names at the primary level, giving -1, 0 or 1. With the cache in use, n limits
// compared codes and not characters: a character with two codes uses up two of the n rounds.
signed char MDB_mdr_strncmp(const MDB_mdr_type* mdr, const char* a, const char* b, int n)
{
    const MDB_mdr_fold_type& f = mdr->fold;
    if (!f.ready) return MDB_srt_strncmp(MDB_mdr_srt(mdr), a, b, n, 0);
    MdrFoldSide_t sa{reinterpret_cast<const unsigned char*>(a)}, sb{reinterpret_cast<const unsigned char*>(b)};
    signed char result = 0;
    for (int i = 0; i < n; ++i) {
        // A side is finished only when its last character has no codes left to compare, not merely
        // when the pointer has reached the terminator.
        const bool doneA = sa.pending == 0 && *sa.s == 0;
        const bool doneB = sb.pending == 0 && *sb.s == 0;
        if (doneA && doneB) return result;
        if (doneA) return -1;
        // Remembered rather than returned, because what is left of a may be weightless. For a =
        // "x-" and b = "x" with a weightless "-", both sides then give code 0, no difference is
        // found, and the stored 1 still puts the longer string second.
        if (doneB) result = 1;
        // A character without a readable entry ends the comparison with what is known so far: 0,
        // or 1 if b had already ended.
        if (sa.pending == 0 && !mdrFoldFill(f, sa)) return result;
        if (sb.pending == 0 && !mdrFoldFill(f, sb)) return result;
        const std::uint16_t ca = *sa.code++, cb = *sb.code++;
        --sa.pending;
        --sb.pending;
        if (ca < cb) return -1;
        if (ca > cb) return 1;
    }
    return result;
}

// Adds up the lengths the sort table gave for the individual bytes when the cache was built, or
// asks the label routine when there is no cache. An empty string gives 0 on the cached path.
int MDB_mdr_bytelen(const MDB_mdr_type* mdr, const char* s)
{
    const MDB_mdr_fold_type& f = mdr->fold;
    if (!f.ready) return MDB_lbl_bytelen(MDB_mdr_srt(mdr), s);
    int total = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) total += f.length[*p];
    return total;
}

// Resets what describes one particular index. The file handle, the location and the label and map
// callbacks are not touched, so an open file has to be released beforehand and those callbacks
// survive a reopening. The progress callback is cleared and must be set again after each open.
void MDB_mdr_init(MDB_mdr_type* mdr)
{
    std::memset(mdr->name, 0, sizeof mdr->name);
    std::memset(mdr->srt_name, 0, sizeof mdr->srt_name);
    mdr->file_size = 0;
    mdr->hdr_length = 0;
    mdr->sort_id = mdr->sort_version = 0;
    for (auto& sec : mdr->sec) sec = MDB_mdr_sec_type{};
    mdr->map_width = mdr->name_width = 0;
    MDB_srt_clear(&mdr->srt);
    mdr->fold.ready = false;
    mdr->sec16.clear();
    mdr->sec16_table = MDB_huff_table_type{};
    mdr->progress = nullptr;
    mdr->progress_user = nullptr;
}

namespace {

// Reads the header in two steps: first the fixed start, which is checked for magic and format,
// then only as much as the stated length covers. Sections the header does not reach stay empty, so
// a short header is valid and simply offers fewer sections.
int mdrReadHeader(MDB_mdr_type* mdr)
{
    const std::string file_name = std::string(mdr->name) + ".MDR";
    if (int st = MDB_file_open(mdr->location, &mdr->file, file_name)) return st;
    mdr->file_size = mdr->file->size;
    // Zero-filled, so bytes beyond a short header never hold stray values.
    std::uint8_t h[mdrHeaderEnd] = {};
    constexpr std::uint32_t first = mdrHdrFormatWord.offset + mdrHdrFormatWord.width;
    static_assert(MDB_HDR_MAGIC.offset + MDB_HDR_MAGIC.width <= first && sizeof mdrMagic == MDB_HDR_MAGIC.width + 1,
                  "the first read holds the length, the magic and the format word");
    if (MDB_file_read_at(mdr->file, 0, h, first) != MDB_OK) return MDB_fail("MDR header", 0);
    if (std::memcmp(h + MDB_HDR_MAGIC.offset, mdrMagic, MDB_HDR_MAGIC.width) != 0)
        return MDB_fail("MDR header: magic", MDB_HDR_MAGIC.offset);
    if (MDB_hdr_get(h, mdrHdrFormatWord) != 1) return MDB_fail("MDR header: format word", mdrHdrFormatWord.offset);
    // The header length is compared as a signed value: a length with the top bit set reads
    // no more than the common header.
    mdr->hdr_length = static_cast<std::int16_t>(MDB_hdr_get(h, MDB_HDR_LENGTH));
    const std::int32_t length = mdr->hdr_length;
    // A shorter header has no whole sort block; sort_id and sort_version then stay 0, and the
    // descriptor loop below stops at its first row.
    if (length >= mdrDescriptorsAt) {
        // A header longer than 568 bytes is accepted and its surplus ignored, which also keeps the
        // read within h.
        const std::uint32_t have = static_cast<std::uint32_t>(std::min<std::int32_t>(length, mdrHeaderEnd));
        if (have > mdr->file_size) return MDB_fail("MDR header: header length", MDB_HDR_LENGTH.offset);
        if (MDB_file_read_at(mdr->file, mdrSortBlockAt, h + mdrSortBlockAt, have - mdrSortBlockAt) != MDB_OK)
            return MDB_fail("MDR header", mdrSortBlockAt);
        MDB_hdr_apply(h, have, mdrHeaderLayout, *mdr);
    }
    for (const MdrDescriptor_t& d : mdrDescriptors) {
        // Descriptors lie in ascending order, so the first one not covered whole ends the walk. A
        // header length of 57 gives sections 1 and 2 (29 + 14 = 43, 43 + 14 = 57) and nothing
        // after them.
        if (length < d.offset + mdrFormSize(d.form)) break;
        MDB_mdr_sec_type& sec = mdr->sec[d.section];
        mdrStoreDescriptor(sec, d.section, h + d.offset, d.form);
        // Every section must lie inside the file: counts and offsets taken from the header
        // then never reach outside it.
        if (sec.length && (std::uint64_t(sec.offset) + sec.length > mdr->file_size))
            return MDB_fail("MDR header: section outside the file", d.offset);
        // Map numbers run up to the count of section 1, so that count fixes how many bytes they
        // take in the other sections: 200 maps need one byte, 300 need two.
        if (d.section == 1) mdr->map_width = mdrWidthOf(sec.count);
        // Section 10 stores no record size, so it is derived once section 11 is known: one leading
        // byte plus the bytes needed for twice the count of section 11. 200 points give 400, hence
        // 2 + 1 = 3 bytes; 100 points give 200, hence 2 bytes. The length of section 10 is already
        // stored because its row comes first.
        if (d.section == 11) {
            MDB_mdr_sec_type& s10 = mdr->sec[10];
            s10.rec_size = static_cast<std::uint16_t>(mdrWidthOf(std::uint64_t(sec.count) * 2) + 1);
            // Capped at the number of points, so surplus bytes at the end of section 10 do not
            // count as records. The divisor is at least 2.
            s10.count = std::min(s10.length / s10.rec_size, sec.count);
        }
        // Name offsets take three bytes while the names fit in 0xFFFFFF bytes, and four beyond
        // that.
        if (d.section == 15) mdr->name_width = sec.length > 0xFFFFFF ? 4 : 3;
    }
    // Reached with zero when the header ends before section 1 or section 15; the smallest widths
    // are used so that no getter reads a field of width 0.
    if (mdr->map_width == 0) mdr->map_width = 1;
    if (mdr->name_width == 0) mdr->name_width = 3;
    // Format 0 is plain text and 1 is Huffman-coded, the two mdrReadRaw can read. The format of an
    // empty section does not matter. The reported position is 223 + 8 = 231, the format byte
    // itself.
    if (mdr->sec[15].format > 1 && mdr->sec[15].length) return MDB_fail("MDR header: name format", mdrDescriptors[14].offset + mdrTextLayout[2].offset);
    // Bits 0x38 are the trailing-field width that mdrListStreet takes from these street lists. If
    // one of the three sets it, bit 0x4000 is dropped from section 7, in memory only, so later
    // code sees adjusted flags and not those in the file.
    if ((mdr->sec[7].flags & 0x4000) &&
        ((mdr->sec[20].flags | mdr->sec[21].flags | mdr->sec[22].flags) & 0x38))
        mdr->sec[7].flags &= ~0x4000u;
    return MDB_OK;
}

} // namespace

// Opens or reopens an index; on failure both files are released and the status is returned. The
// struct must already be in a valid state, since its file handle is examined first, and name must
// not point into it, because MDB_mdr_init clears the stored names before the copy.
int MDB_mdr_open(MDB_mdr_type* mdr, const char* name, const char* srt_name, const MDB_map_location& location)
{
    if (!mdr || !name) return MDB_BAD_DATA;
    // Has to come before MDB_mdr_init, which resets the sort table while its file may still be
    // held.
    if (MDB_file_is_open(mdr->file)) {
        MDB_file_release(&mdr->file);
        MDB_file_release(&mdr->srt.file);
    }
    MDB_mdr_init(mdr);
    // strncpy writes no terminator for a name of ten characters or more, so the zeros left by
    // MDB_mdr_init supply it. The arrays therefore need room for at least eleven characters.
    std::strncpy(mdr->name, name, 10);
    if (srt_name) std::strncpy(mdr->srt_name, srt_name, 10);
    mdr->location = location;
    int st = mdrReadHeader(mdr);
    // The sort table is optional. Its identifier and version come from the header just read, so it
    // cannot be opened any earlier.
    if (st == MDB_OK && mdr->srt_name[0]) {
        const std::string srt_file = std::string(mdr->srt_name) + ".SRT";
        st = MDB_srt_open_at(&mdr->srt, location, srt_file.c_str(), mdr->sort_id, mdr->sort_version);
    }
    // Section 16 needs the header's offsets and counts, and the cache needs the opened sort table,
    // hence this order. A table that cannot be loaded fails the whole open.
    if (st == MDB_OK) st = MDB_mdr_load_sec16(mdr);
    if (st == MDB_OK) MDB_mdr_fold_load(mdr);
    // Only the files are given back here; section data already filled in stays in the struct and
    // must not be used after a failed open.
    if (st != MDB_OK) {
        MDB_file_release(&mdr->file);
        MDB_file_release(&mdr->srt.file);
    }
    return st;
}

// Accepts null. It releases the two files and nothing else, so names, section data and callbacks
// keep their values until the next open.
void MDB_mdr_close(MDB_mdr_type* mdr)
{
    if (!mdr) return;
    MDB_file_release(&mdr->file);
    MDB_file_release(&mdr->srt.file);
}

// Passing no function removes the callback and drops the user pointer with it. Call this after
// MDB_mdr_open, which clears both.
void MDB_mdr_set_progress(MDB_mdr_type* mdr, MDB_mdr_progress_fn fn, void* user)
{
    mdr->progress = fn;
    mdr->progress_user = fn ? user : nullptr;
}

// The function is called for names that the index holds only as a map and label pair. Without it,
// such names end in MDB_BAD_DATA.
void MDB_mdr_set_label_source(MDB_mdr_type* mdr, MDB_mdr_label_fn fn, void* user)
{
    mdr->label_fn = fn;
    mdr->label_user = fn ? user : nullptr;
}

// The open function lends a map for postal-code text and the close function takes it back. The
// close function may be null, in which case nothing is called when the map is done with.
void MDB_mdr_set_map_source(MDB_mdr_type* mdr, MDB_mdr_map_open_fn open, MDB_mdr_map_close_fn close, void* user)
{
    mdr->map_open = open;
    mdr->map_close = close;
    mdr->map_user = open ? user : nullptr;
}

// True means carry on. That is also the answer without a callback; a callback stops the work by
// returning 0.
bool MDB_mdr_progress(MDB_mdr_type* mdr)
{
    return !mdr->progress || mdr->progress(0, 0, mdr->progress_user) != 0;
}

// Keeps section 16 in memory for decoding Huffman-coded names. An absent or empty section is no
// error here; reading a name of format 1 will then fail in mdrReadRaw.
int MDB_mdr_load_sec16(MDB_mdr_type* mdr)
{
    const MDB_mdr_sec_type& sec = mdr->sec[16];
    mdr->sec16.clear();
    mdr->sec16_table = MDB_huff_table_type{};
    // Counts whole records only, so the product never exceeds the section length and the casts to
    // 32 bits below lose nothing.
    const std::uint64_t bytes = std::uint64_t(sec.rec_size) * sec.count;
    if (bytes == 0) return MDB_OK;
    // The section lies inside the file (checked at open), so this is bounded by the file.
    mdr->sec16.resize(static_cast<std::size_t>(bytes));
    if (MDB_file_read_at(mdr->file, sec.offset, mdr->sec16.data(), static_cast<std::uint32_t>(bytes)) != MDB_OK)
        return MDB_fail("MDR name table", sec.offset);
    // Parsing at open time catches a damaged table early. Name decoding itself works from the raw
    // bytes in sec16.
    if (MDB_huff_parse_bytes(mdr->sec16.data(), static_cast<std::uint32_t>(bytes), &mdr->sec16_table) != MDB_OK)
        return MDB_fail("MDR name table: not a Huffman table", sec.offset);
    return MDB_OK;
}

// Finds how many bytes a value needs: 0 and 255 give 1, 256 gives 2. The loop stops at 8, which
// keeps the shift below 64 bits. The width is written even when the result is an error.
int MDB_byte_width(std::uint64_t value, std::uint8_t* width)
{
    std::uint8_t w = 1;
    while (w < 8 && (value >> (8 * w)) != 0) ++w;
    *width = w;
    // Fields here are at most 32 bits wide, so a larger need is reported although the width itself
    // is right.
    return w > 4 ? MDB_BAD_DATA : MDB_OK;
}

// Gives the bits that hold every index from 0 to count - 1: 2 gives 1, 5 gives 3, 256 gives 8 and
// 257 gives 9. Counts 0 and 1 return themselves, so a single entry still takes one bit.
std::uint8_t MDB_bit_width(std::uint32_t count)
{
    if (count <= 1) return static_cast<std::uint8_t>(count);
    std::uint32_t v = count - 1;
    std::uint8_t bits = 0;
    while (v) {
        ++bits;
        v >>= 1;
    }
    return bits;
}

int MDB_mdr_get_map_id(MDB_mdr_type* mdr, std::uint32_t map_number, std::uint32_t* id)
{
    *id = 0;
    const MDB_mdr_sec_type& sec = mdr->sec[1];
    // The id fills the first four bytes of the record, so a smaller record size cannot hold one.
    if (map_number == 0 || map_number > sec.count || sec.rec_size < 4) return MDB_BAD_DATA;
    MDB_section_type cur;
    if (int st = mdrRecord(mdr, 1, map_number, &cur, "MDR map list")) return st;
    return MDB_section_u32(&cur, id, "MDR map list: map id");
}

namespace {
// What the search comparison needs, plus the status of its last read: the comparison can return
// only a small code, so the real error travels back to MDB_mdr_find_map here.
struct MdrFindMap_t {
    MDB_mdr_type* mdr;
    std::uint32_t key;
    int status;
};
// Tells how the map at a 0-based index compares with the key: 1 when its id is higher, 2 when
// lower, 0 on a match, 3 when it could not be read.
int mdrFindMapCompare(void* context, std::int32_t index)
{
    auto* c = static_cast<MdrFindMap_t*>(context);
    std::uint32_t id = 0;
    // Search indexes start at 0 and map numbers at 1, hence the added 1.
    if ((c->status = MDB_mdr_get_map_id(c->mdr, static_cast<std::uint32_t>(index) + 1, &id)) != MDB_OK) return 3;
    return id > c->key ? 1 : id < c->key ? 2 : 0;
}
} // namespace

// Turns a map id into its 1-based number by binary search, which relies on section 1 being ordered
// by id. The number is -1 unless the id is found.
int MDB_mdr_find_map(MDB_mdr_type* mdr, std::uint32_t id, std::int32_t* map_number)
{
    *map_number = -1;
    const std::uint32_t count = mdr->sec[1].count;
    // Without this, count - 1 below would wrap around for an empty list.
    if (count == 0) return MDB_NOT_FOUND;
    MdrFindMap_t c{mdr, id, MDB_OK};
    std::int32_t index = 0;
    const int found = MDB_bsearch(mdrFindMapCompare, &c, 0, static_cast<std::int32_t>(count - 1), &index);
    // Tested before the search result, so that a read failure is not reported as a missing map.
    if (c.status != MDB_OK) return c.status;
    if (found == 0) return MDB_NOT_FOUND;
    *map_number = index + 1;
    return MDB_OK;
}

// --- names

namespace {

// The text at a name offset as stored, control characters made blanks, not yet formatted.
int mdrReadRaw(MDB_mdr_type* mdr, std::uint32_t offset, char* buffer, int length)
{
    if (!buffer || length <= 0) return MDB_BAD_DATA;
    buffer[0] = 0;
    // The value that stands for no name, answered without reporting a failure. MDB_mdr_get_name
    // tests for the same value before it falls back on a street's label.
    if (offset == 0xFFFFFFFF) return MDB_NOT_FOUND;
    const MDB_mdr_sec_type& sec = mdr->sec[15];
    if (sec.length == 0 || offset >= sec.length) return MDB_fail("MDR name: offset past the names", sec.offset);
    const std::uint32_t left = sec.length - offset;
    if (sec.format == 0) {
        // Bounded by the buffer and by what is left of the section, since a name near the end may
        // have fewer bytes after it than the buffer holds.
        const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(length), left);
        if (MDB_file_read_at(mdr->file, std::uint64_t(sec.offset) + offset, buffer, n) != MDB_OK)
            return MDB_fail("MDR name", sec.offset + offset);
        // The text normally ends at its own terminator earlier on. This one closes a name that
        // fills the buffer, at the cost of its last byte.
        buffer[n - 1] = 0;
    } else if (sec.format == 1) {
        if (mdr->sec16.empty()) return MDB_fail("MDR name: no name table", sec.offset);
        std::uint8_t in[151];
        // The compressed length is not known beforehand, so the input is limited to 151 bytes, to
        // the buffer length and to the rest of the section, whichever is least.
        const std::uint32_t n = std::min<std::uint32_t>({151u, static_cast<std::uint32_t>(length), left});
        if (MDB_file_read_at(mdr->file, std::uint64_t(sec.offset) + offset, in, n) != MDB_OK)
            return MDB_fail("MDR name", sec.offset + offset);
        const int written = MDB_huff_decode(reinterpret_cast<std::uint8_t*>(buffer), -length, mdr->sec16.data(),
                                            static_cast<std::uint32_t>(mdr->sec16.size()), in, n, nullptr,
                                            nullptr, nullptr);
        // Clamped at both ends: 12 bytes written put the terminator at index 11, a count above
        // length puts it in the last place, and a zero or negative count puts it at index 0.
        buffer[std::max(0, std::min(written, length) - 1)] = 0;
        if (written <= 0) buffer[0] = 0;
    } else {
        return MDB_fail("MDR name: format", sec.offset);
    }
    for (char* p = buffer; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Codes 27 and 30 lie outside this range on purpose of the later steps: mdrStreetCut still
        // has to find them as separators.
        if ((c >= 8 && c <= 26) || c == 127) *p = ' ';
    }
    return MDB_OK;
}

} // namespace

int MDB_mdr_read_name(MDB_mdr_type* mdr, std::uint32_t offset, char* buffer, int length, std::uint32_t format_flags)
{
    if (int st = mdrReadRaw(mdr, offset, buffer, length)) return st;
    // The two masked options act on street names only and are dealt with in mdrStreetCut, so the
    // formatter does not get to see them.
    return MDB_fmt_label(buffer, length, format_flags & ~(MDB_MDR_FMT_FROM_START | MDB_MDR_FMT_BEFORE_SEP));
}

namespace {

// Fetches a text by map and label through the caller's function. Only the low 22 bits of the label
// are passed, which strips marks such as bit 31 set by MDB_mdr_get_poi.
int mdrLabel(MDB_mdr_type* mdr, std::uint32_t map, std::uint32_t label, char* buffer, int length,
             std::uint32_t flags)
{
    buffer[0] = 0;
    if (!mdr->label_fn) return MDB_BAD_DATA;
    return mdr->label_fn(mdr->label_user, map, label & 0x3FFFFF, buffer, length,
                         flags & ~(MDB_MDR_FMT_FROM_START | MDB_MDR_FMT_BEFORE_SEP));
}

// The name-start and separator options of street names, on the text as read.
int mdrStreetCut(char* buffer, int length, int kind, std::uint32_t flags, unsigned k)
{
    // Drops the first k bytes: "North Main" with k = 6 becomes "Main". This option wins when both
    // are set, unless k is 0. A k at or past the end leaves an empty text.
    if (kind == MDB_MDR_NAME_STREET_START && (flags & MDB_MDR_FMT_FROM_START) && k) {
        if (static_cast<int>(k) > length) return MDB_BAD_DATA;
        const std::size_t len = std::strlen(buffer);
        if (k >= len) buffer[0] = 0;
        else std::memmove(buffer, buffer + k, len - k + 1);
        return MDB_OK;
    }
    if (!(flags & MDB_MDR_FMT_BEFORE_SEP)) return MDB_OK;
    if (static_cast<int>(k) > length) return MDB_BAD_DATA;
    std::size_t len = std::strlen(buffer);
    std::size_t cut = 0;
    // The first separator decides. Code 30 turns into a blank that stays in front of the cut, so
    // "Main", 30, "Street" is cut to "Main" and a blank. Code 27 is taken out, so "Main", 27,
    // "str" is cut to "Main". Moving len - i bytes brings the terminator along.
    for (std::size_t i = 0; i < len; ++i) {
        if (buffer[i] == 30) {
            buffer[i] = ' ';
            cut = i + 1;
            break;
        }
        if (buffer[i] == 27) {
            std::memmove(buffer + i, buffer + i + 1, len - i);
            --len;
            cut = i;
            break;
        }
    }
    if (kind == MDB_MDR_NAME_STREET_START) {
        cut += k;
        if (cut >= static_cast<std::size_t>(length)) return MDB_BAD_DATA;
    }
    if (cut < len) buffer[cut] = 0;
    return MDB_OK;
}

} // namespace

// Writes the display text for a record. The kind tells how the untyped record is read, either as a
// certain struct or as an array of 32-bit words, so a wrong pairing goes unnoticed. A name offset
// is preferred where the section's flags say the records carry one; otherwise the text comes from
// the map by label.
int MDB_mdr_get_name(MDB_mdr_type* mdr, const void* record, int kind, char* buffer, int length,
                     std::uint32_t flags)
{
    if (!mdr || !record || !buffer || length <= 0) return MDB_BAD_DATA;
    buffer[0] = 0;
    const auto* words = static_cast<const std::uint32_t*>(record);
    switch (kind) {
    case MDB_MDR_NAME_POI: {
        MDB_mdr_poi_type poi;
        const int st = MDB_mdr_get_poi(mdr, &poi, words[0]);
        // Bit 0x2 is the one that makes MDB_mdr_get_poi read a name offset, so poi.name is filled
        // exactly when it is set.
        if (st == MDB_OK && (mdr->sec[11].flags & 0x2)) return MDB_mdr_read_name(mdr, poi.name, buffer, length, flags);
        if (st != MDB_OK) return st;
        return mdrLabel(mdr, poi.map, poi.label, buffer, length, flags);
    }
    case MDB_MDR_NAME_CITY: {
        const auto* city = static_cast<const MDB_mdr_city_type*>(record);
        if (mdr->sec[5].flags & 0x8) return MDB_mdr_read_name(mdr, city->name, buffer, length, flags);
        return mdrLabel(mdr, city->map, city->label, buffer, length, flags);
    }
    case MDB_MDR_NAME_STREET:
    case MDB_MDR_NAME_STREET_START: {
        const auto* street = static_cast<const MDB_mdr_street_type*>(record);
        const int st = street->name != 0xFFFFFFFF ? mdrReadRaw(mdr, street->name, buffer, length)
                                                  : mdrLabel(mdr, street->map, street->label, buffer, length, 0x100);
        if (st != MDB_OK) return st;
        // The cut has to come before formatting, because it looks for the separator codes in the
        // text as stored and counts name_start in its bytes.
        if (int cut = mdrStreetCut(buffer, length, kind, flags, street->name_start)) return cut;
        return MDB_fmt_label(buffer, length, flags & ~(MDB_MDR_FMT_FROM_START | MDB_MDR_FMT_BEFORE_SEP));
    }
    case MDB_MDR_NAME_POSTAL: {
        const auto* postal = static_cast<const MDB_mdr_postal_type*>(record);
        if (mdr->sec[6].flags & 0x4) return MDB_mdr_read_name(mdr, postal->name, buffer, length, flags);
        return MDB_BAD_DATA;  // the postal-code table of the map itself is not reachable from here
    }
    case MDB_MDR_NAME_WORD3:
    case MDB_MDR_NAME_WORD3B:
        if (mdr->sec[15].length == 0) return MDB_BAD_DATA;
        return MDB_mdr_read_name(mdr, words[2], buffer, length, flags);
    case MDB_MDR_NAME_OFFSET: return MDB_mdr_read_name(mdr, words[0], buffer, length, flags);
    case MDB_MDR_NAME_LABEL: return mdrLabel(mdr, words[0], words[1], buffer, length, flags);
    case MDB_MDR_NAME_REGION_ENTRY: {
        // Without a stored name, the entry's ref leads to a record of section 23, whose text field
        // is a label in the map it names.
        const auto* e = static_cast<const MDB_mdr_region_entry_type*>(record);
        if (mdr->sec[28].flags & 0x1) return MDB_mdr_read_name(mdr, e->name, buffer, length, flags);
        MDB_mdr_place_rec_type ref;
        if (int st = MDB_mdr_get_region_ref(mdr, &ref, e->ref)) return st;
        return mdrLabel(mdr, ref.map, ref.text, buffer, length, flags);
    }
    case MDB_MDR_NAME_COUNTRY_ENTRY: {
        const auto* e = static_cast<const MDB_mdr_country_entry_type*>(record);
        if (mdr->sec[29].flags & 0x1) return MDB_mdr_read_name(mdr, e->name, buffer, length, flags);
        MDB_mdr_place_rec_type ref;
        if (int st = MDB_mdr_get_country_ref(mdr, &ref, e->ref)) return st;
        return mdrLabel(mdr, ref.map, ref.text, buffer, length, flags);
    }
    case MDB_MDR_NAME_ADDRESS: {
        if (mdr->sec[35].flags & 0x1) return MDB_mdr_read_name(mdr, words[3], buffer, length, flags);
        // The postal-code text from the record's map: its suffix table's group and entry.
        if (!mdr->map_open) return MDB_BAD_DATA;
        MDB_map_type* map = nullptr;
        int st = mdr->map_open(mdr->map_user, words[0], &map);
        // A successful open may still hand back no map, which is treated as bad data. The length
        // is capped at 0xFFFF because the suffix routine receives it as a 16-bit value.
        if (st == MDB_OK && map)
            st = MDB_lbl_postal_suffix_text(map, words[1], static_cast<std::uint16_t>(words[2] & 0xFFFF), buffer,
                                            static_cast<std::uint16_t>(std::min(length, 0xFFFF)),
                                            flags & ~(MDB_MDR_FMT_FROM_START | MDB_MDR_FMT_BEFORE_SEP));
        else if (st == MDB_OK)
            st = MDB_BAD_DATA;
        // The map goes back whatever the status is, so a failed lookup does not keep it open.
        if (map && mdr->map_close) mdr->map_close(mdr->map_user, map);
        return st;
    }
    default: return MDB_BAD_DATA;
    }
}

// --- records

std::uint32_t MDB_obj_id_from_ref3(const std::uint8_t* ref)
{
    // The last two bytes form the high half and the first byte the low half: 05 34 12 gives
    // 0x12340005.
    return (std::uint32_t(ref[1]) | std::uint32_t(ref[2]) << 8) << 16 | ref[0];
}

// Decodes a city from section 5. The fields follow each other without gaps and the flags say which
// are there, so the reading order below is the stored layout and a skipped field would shift all
// that follow.
int MDB_mdr_get_city(MDB_mdr_type* mdr, MDB_mdr_city_type* out, std::uint32_t n)
{
    *out = MDB_mdr_city_type{};
    MDB_section_type cur;
    const char* what = "MDR city";
    if (int st = mdrRecord(mdr, 5, n, &cur, what)) return st;
    const std::uint32_t f = mdr->sec[5].flags;
    std::uint32_t v = 0;
    if (int st = mdrUint(&cur, mdr->map_width, &out->map, what)) return st;
    const unsigned iw = (f & 3) + 1;
    if (int st = mdrUint(&cur, iw, &v, what)) return st;
    // The top bit of the index is a separate flag here. With a two-byte index, 0x8005 gives
    // index_flag 1 and city index 5.
    if (f & 0x200) {
        const std::uint32_t top = 1u << (8 * iw - 1);
        out->index_flag = (v & top) ? 1 : 0;
        v &= ~top;
    }
    out->city_index = v;
    if (int st = mdrUint(&cur, 3, &out->label, what)) return st;
    if (f & 0x4) {
        if (int st = mdrUint(&cur, 2, &out->place_ref, what)) return st;
    }
    if (f & 0x8) {
        if (int st = mdrUint(&cur, mdr->name_width, &out->name, what)) return st;
    }
    // One field with two meanings: a street number sized by the record count of section 20, or a
    // position sized by its byte length. Bit 0x100 takes precedence.
    if (f & 0x100) {
        if (int st = mdrUint(&cur, mdrWidthOf(mdr->sec[20].count), &out->first_street, what)) return st;
    } else if (f & 0x800) {
        if (int st = mdrUint(&cur, mdrWidthOf(mdr->sec[20].length), &out->street_bits, what)) return st;
    }
    if (f & 0x400) {
        // Sized by the region entries, or by the country entries when the index has no region
        // entries.
        const std::uint32_t entries = mdr->sec[28].count ? mdr->sec[28].count : mdr->sec[29].count;
        if (int st = mdrUint(&cur, mdrWidthOf(entries), &out->place_entry, what)) return st;
    }
    if (f & 0x1000) {
        std::uint8_t t = 0;
        if (int st = MDB_section_u8(&cur, &t, what)) return st;
        mdrTrailer(t, &out->language, &out->primary, &out->listed);
    }
    out->primary_rec = n;
    // A city that is not primary reuses the street field for the number of its primary record, so
    // the value moves to primary_rec. A primary city points to itself.
    if (!out->primary) {
        if (f & 0x100) {
            out->primary_rec = out->first_street;
            out->first_street = 0;
        } else {
            out->primary_rec = out->street_bits;
        }
    }
    return MDB_OK;
}

namespace {

// Describes the optional parts of a street record, since section 7 and the street lists place the
// same options at different flag bits. The first three are masks where nonzero means present;
// trail_width is 0 to 7 bytes and k is 0 to 31 bits.
struct MdrStreetForm_t {
    std::uint32_t name, group, start;
    unsigned trail_width, k;
};

int mdrStreetPlain(MDB_mdr_type* mdr, int s, std::uint32_t n, const MdrStreetForm_t& form, MDB_mdr_street_type* out)
{
    MDB_section_type cur;
    const char* what = "MDR street";
    if (int st = mdrRecord(mdr, s, n, &cur, what)) return st;
    if (int st = mdrUint(&cur, mdr->map_width, &out->map, what)) return st;
    if (int st = mdrUint(&cur, 3, &out->label, what)) return st;
    if (form.name) {
        if (int st = mdrUint(&cur, mdr->name_width, &out->name, what)) {
            // Leaves the no-name value behind instead of a zero that would pass for a real offset.
            out->name = 0xFFFFFFFF;
            return st;
        }
    }
    if (form.start) {
        if (int st = MDB_section_u8(&cur, &out->name_start, what)) return st;
    }
    // The trailing bytes form one little-endian number packed from the bottom: one flag bit, k
    // bits, then the rest. Bytes 2B 01 with k = 3 give 299: the flag is 1, 149 remains, its low
    // three bits are 5 and trail_value is 18.
    if (form.trail_width) {
        std::uint8_t b[8] = {};
        if (int st = MDB_section_bytes(&cur, b, form.trail_width, what)) return st;
        std::uint64_t v = 0;
        for (unsigned i = form.trail_width; i-- > 0;) v = v << 8 | b[i];
        out->trail_flag = v & 1;
        v >>= 1;
        out->trail_bits = static_cast<std::uint32_t>(v & ((std::uint64_t(1) << form.k) - 1));
        // Only the low 32 bits are kept, although seven bytes with a small k can hold more.
        out->trail_value = static_cast<std::uint32_t>(v >> form.k);
    }
    return MDB_OK;
}

// Reads a list entry that merely points to a street. The whole record is one number with up to two
// flag bits at the bottom. With both flags set, 11 gives ref_flags 1, then 5, and leaves ref 2.
int mdrStreetRef(MDB_mdr_type* mdr, int s, std::uint32_t n, MDB_mdr_street_type* out)
{
    MDB_section_type cur;
    const char* what = "MDR street reference";
    if (int st = mdrRecord(mdr, s, n, &cur, what)) return st;
    const unsigned size = mdr->sec[s].rec_size;
    if (size > 4) return MDB_fail(what, cur.start);
    std::uint32_t v = 0;
    if (int st = mdrUint(&cur, size, &v, what)) return st;
    const std::uint32_t f = mdr->sec[s].flags;
    if (f & 0x8000) {
        out->ref_flags |= v & 1;
        v >>= 1;
    }
    if (f & 0x10000) {
        // The second bit lands at bit 2 when the first is present and at bit 1 when it stands
        // alone, so ref_flags must be read together with the section flags.
        out->ref_flags |= static_cast<std::uint8_t>((v & 1) << ((f & 0x8000) ? 2 : 1));
        v >>= 1;
    }
    out->ref = v;
    return MDB_OK;
}

int mdrListStreet(MDB_mdr_type* mdr, int s, MDB_mdr_street_type* out, std::uint32_t n)
{
    *out = MDB_mdr_street_type{};
    const std::uint32_t f = mdr->sec[s].flags;
    if (s == 20) {
        // Entries packed this way do not fill whole bytes, so they have no record to open;
        // MDB_mdr_get_street_bits reads them.
        if ((f & 0x20000) && (f & 0x40000)) return MDB_fail("MDR street: bit-packed city lists", mdr->sec[s].offset);
        if ((f & 0x800) || (f & 0x20000)) return mdrStreetRef(mdr, s, n, out);
    } else if (f & 0x1000) {
        return mdrStreetRef(mdr, s, n, out);
    }
    // The same options as in section 7 but at other positions: the width here is in bits 3 to 5
    // and k in bits 6 to 10, against bits 6 to 8 and 9 to 13 there.
    const MdrStreetForm_t form{f & 0x1, f & 0x2, f & 0x4, (f >> 3) & 7, (f >> 6) & 0x1F};
    return mdrStreetPlain(mdr, s, n, form, out);
}

} // namespace

int MDB_mdr_get_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n)
{
    *out = MDB_mdr_street_type{};
    const std::uint32_t f = mdr->sec[7].flags;
    const MdrStreetForm_t form{f & 0x1, f & 0x2, f & 0x20, (f >> 6) & 7, (f >> 9) & 0x1F};
    return mdrStreetPlain(mdr, 7, n, form, out);
}

int MDB_mdr_get_city_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n)
{
    return mdrListStreet(mdr, 20, out, n);
}
int MDB_mdr_get_region_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n)
{
    return mdrListStreet(mdr, 21, out, n);
}
int MDB_mdr_get_country_street(MDB_mdr_type* mdr, MDB_mdr_street_type* out, std::uint32_t n)
{
    return mdrListStreet(mdr, 22, out, n);
}

// Reads one entry of a bit-packed list in section 20. list_offset counts bytes from the section
// start, and entry counts from 0, unlike the record numbers elsewhere.
int MDB_mdr_get_street_bits(MDB_mdr_type* mdr, std::uint32_t* value, std::uint32_t list_offset, unsigned bits,
                            std::uint32_t entry)
{
    *value = 0;
    const MDB_mdr_sec_type& sec = mdr->sec[20];
    if (!((sec.flags & 0x20000) && (sec.flags & 0x40000)) || bits == 0 || bits > 32)
        return MDB_fail("MDR street bits", sec.offset);
    const std::uint64_t bit = std::uint64_t(entry) * bits;
    const unsigned s = static_cast<unsigned>(bit % 8);
    // Bytes touched by the value, its starting shift included. Entry 3 of 10 bits starts at bit
    // 30, so it begins 3 bytes in with shift 6 and takes (10 + 6 + 7) / 8 = 2 bytes. The worst
    // case, 32 bits with shift 7, takes 5, the size of b.
    const unsigned n = (bits + s + 7) / 8;
    const std::uint64_t at = std::uint64_t(list_offset) + bit / 8;
    if (at + n > sec.length) return MDB_fail("MDR street bits: past the section", sec.offset + at);
    std::uint8_t b[5] = {};
    if (MDB_file_read_at(mdr->file, sec.offset + at, b, n) != MDB_OK) return MDB_fail("MDR street bits", sec.offset + at);
    std::uint64_t v = 0;
    // Assembled low byte first in 64 bits, since five bytes do not fit in 32.
    for (unsigned i = n; i-- > 0;) v = v << 8 | b[i];
    v >>= s;
    *value = static_cast<std::uint32_t>(v & ((std::uint64_t(1) << bits) - 1));
    return MDB_OK;
}

// Decodes a point from section 11. Flags choose the width of the object reference and the label,
// and an alternative name takes its label and trailer from section 34 in a second step.
int MDB_mdr_get_poi(MDB_mdr_type* mdr, MDB_mdr_poi_type* out, std::uint32_t n)
{
    *out = MDB_mdr_poi_type{};
    MDB_section_type cur;
    const char* what = "MDR point";
    if (int st = mdrRecord(mdr, 11, n, &cur, what)) return st;
    const std::uint32_t f = mdr->sec[11].flags;
    if (int st = mdrUint(&cur, mdr->map_width, &out->map, what)) return st;
    if (f & 0x100) {
        std::uint32_t v = 0;
        if (int st = mdrUint(&cur, 4, &v, what)) return st;
        // Bits 12 to 27 move to the high half, the low 12 bits stay, and the top bit becomes
        // 0x8000: 0x80123456 gives 0x01238456. Bits 28 to 30 are dropped.
        out->object = ((v >> 12) & 0xFFFF) << 16 | (v & 0xFFF) | ((v & 0x80000000u) ? 0x8000 : 0);
    } else {
        std::uint8_t b[3];
        if (int st = MDB_section_bytes(&cur, b, 3, what)) return st;
        out->object = MDB_obj_id_from_ref3(b);
    }
    const unsigned lw = (f & 0x200) ? 4 : 3;
    std::uint32_t label = 0;
    if (int st = mdrUint(&cur, lw, &label, what)) return st;
    // The top bit of a three-byte label is a mark and not part of the number; it moves to bit 31,
    // so 0x800123 becomes 0x80000123.
    if (lw == 3 && (label & 0x800000)) label = (label & 0x7FFFFF) | 0x80000000u;
    out->label = label;
    if (f & 0x1) {
        // The flags allow widths from 2 to 5, and mdrUint refuses 5.
        if (int st = mdrUint(&cur, ((f >> 2) & 3) + 2, &out->place, what)) return st;
    }
    if (f & 0x2) {
        if (int st = mdrUint(&cur, mdr->name_width, &out->name, what)) {
            out->name = 0xFFFFFFFF;
            return st;
        }
    }
    if (f & 0x400) {
        std::uint8_t t = 0;
        if (int st = MDB_section_u8(&cur, &t, what)) return st;
        mdrTrailer(t, &out->language, &out->primary, &out->listed);
    }
    if (f & 0x800) {
        // An alternative name: the label field names a record of section 34.
        const std::uint32_t raw = lw == 3 ? (((label & 0x80000000u) ? 0x800000u : 0) | (label & 0x7FFFFF)) : label;
        // The bit below the label's top bit: 0x400000 for three bytes, 0x40000000 for four. A raw
        // label of 0x400007 thus names record 7 of section 34.
        const std::uint32_t mark = 1u << (8 * lw - 2);
        if (raw & mark) return MDB_mdr_get_poi_alt_name(mdr, out, raw & (mark - 1));
    }
    return MDB_OK;
}

// Replaces only the label and the trailer fields. The struct is not cleared, so map, object, place
// and name set by MDB_mdr_get_poi remain.
int MDB_mdr_get_poi_alt_name(MDB_mdr_type* mdr, MDB_mdr_poi_type* out, std::uint32_t n)
{
    MDB_section_type cur;
    const char* what = "MDR alternative name";
    if (int st = mdrRecord(mdr, 34, n, &cur, what)) return st;
    // The label width follows the flags of section 11, not those of section 34, because both hold
    // labels of the same kind.
    const unsigned lw = (mdr->sec[11].flags & 0x200) ? 4 : 3;
    std::uint32_t label = 0;
    if (int st = mdrUint(&cur, lw, &label, what)) return st;
    if (lw == 3 && (label & 0x800000)) label = (label & 0x7FFFFF) | 0x80000000u;
    std::uint8_t t = 0;
    if (int st = MDB_section_u8(&cur, &t, what)) return st;
    out->label = label;
    mdrTrailer(t, &out->language, &out->primary, &out->listed);
    return MDB_OK;
}

namespace {

// Where the fields of a region or a country entry come from: the sections that size them and
// the flag bits of the entry section that give them.
struct MdrAreaLayout_t {
    const char* what;
    int entries;                // the entry section
    int refs;                   // the reference section, whose count sizes the reference
    int streets;                // the street list, whose count (with the entries') sizes the first street
    int cities;                 // the section whose record size is the first city's width
    int regions;                // the same for the first region; -1: none
    std::uint32_t region_bit;   // the first region's flag
    unsigned extra_shift;       // the extra value's width (2 bits) stands here
    std::uint32_t word_bit;     // the extra word's flag
    std::uint32_t trailer_bit;  // the trailer byte's flag
    std::uint32_t address_bit;  // the address reference's flag
};

// The values are positional. Regions have no first-region field, hence -1 and a zero bit, and from
// the extra value on their flags sit one bit lower than those of countries.
constexpr MdrAreaLayout_t kMdrRegionEntry{"MDR region entry", 28, 23, 21, 27, -1, 0, 3, 0x20, 0x40, 0x80};
constexpr MdrAreaLayout_t kMdrCountryEntry{"MDR country entry", 29, 24, 22, 25, 26, 0x8, 4, 0x40, 0x80, 0x100};

// Shared decoder for sections 28 and 29, whose entries have the same order of fields but differ in
// flag bits and in the sections that size them. All such differences belong in the layout table,
// not in this body.
int mdrAreaEntry(MDB_mdr_type* mdr, const MdrAreaLayout_t& l, MDB_mdr_area_entry_type* out, std::uint32_t n)
{
    *out = MDB_mdr_area_entry_type{};
    MDB_section_type cur;
    const char* what = l.what;
    if (int st = mdrRecord(mdr, l.entries, n, &cur, what)) return st;
    const std::uint32_t f = mdr->sec[l.entries].flags;
    const bool t = f & l.trailer_bit;
    if (int st = mdrUint(&cur, mdrWidthOf(mdr->sec[l.refs].count), &out->ref, what)) return st;
    if (f & 0x1) {
        if (int st = mdrUint(&cur, mdr->name_width, &out->name, what)) return st;
    }
    if (f & 0x2) {
        // With a trailer the field may hold the number of another entry instead of a street, so it
        // must be wide enough for either. 200 streets and 300 entries need two bytes where the
        // streets alone would need one.
        const std::uint32_t most = std::max(mdr->sec[l.streets].count, t ? mdr->sec[l.entries].count : 0u);
        if (int st = mdrUint(&cur, mdrWidthOf(most), &out->first_street, what)) return st;
    }
    if (f & 0x4) {
        // The width is the record size of the city list, and mdrUint rejects a size above 4.
        if (int st = mdrUint(&cur, mdr->sec[l.cities].rec_size, &out->first_city, what)) return st;
    }
    if (l.regions >= 0 && (f & l.region_bit)) {
        if (int st = mdrUint(&cur, mdr->sec[l.regions].rec_size, &out->first_region, what)) return st;
    }
    if (const unsigned ew = (f >> l.extra_shift) & 3) {
        if (int st = mdrUint(&cur, ew, &out->extra, what)) return st;
    }
    if (f & l.word_bit) {
        if (int st = MDB_section_u16(&cur, &out->extra_word, what)) return st;
    }
    if (t) {
        std::uint8_t b = 0, lang = 0;
        if (int st = MDB_section_u8(&cur, &b, what)) return st;
        mdrTrailer(b, &lang, &out->primary, &out->listed);
        out->language = lang;
    }
    if (f & l.address_bit) {
        if (int st = mdrUint(&cur, mdrWidthOf(mdr->sec[35].count), &out->address_ref, what)) return st;
    }
    // For an entry that is not primary, the street field was the number of its primary entry, so
    // it moves there and first_street is cleared.
    if (!out->primary) {
        out->primary_entry = out->first_street;
        out->first_street = 0;
    }
    return MDB_OK;
}

} // namespace

int MDB_mdr_get_region_entry(MDB_mdr_type* mdr, MDB_mdr_region_entry_type* out, std::uint32_t n)
{
    return mdrAreaEntry(mdr, kMdrRegionEntry, out, n);
}

int MDB_mdr_get_country_entry(MDB_mdr_type* mdr, MDB_mdr_country_entry_type* out, std::uint32_t n)
{
    return mdrAreaEntry(mdr, kMdrCountryEntry, out, n);
}

namespace {
// Reads the short place records of sections 13, 14, 23 and 24. The meaning of text depends on the
// caller: a three-byte label in the last two, a name offset of name_width bytes in the first two.
int mdrPlaceRec(MDB_mdr_type* mdr, int s, std::uint32_t n, bool parent, bool label, MDB_mdr_place_rec_type* out)
{
    *out = MDB_mdr_place_rec_type{};
    MDB_section_type cur;
    const char* what = "MDR place record";
    if (int st = mdrRecord(mdr, s, n, &cur, what)) return st;
    if (int st = mdrUint(&cur, mdr->map_width, &out->map, what)) return st;
    if (int st = MDB_section_u16(&cur, &out->index, what)) return st;
    if (parent) {
        if (int st = MDB_section_u16(&cur, &out->parent, what)) return st;
    }
    return mdrUint(&cur, label ? 3 : mdr->name_width, &out->text, what);
}

// Here the whole record is a single number. The record sizes of sections 25 to 27 also set the
// widths of first_city and first_region in mdrAreaEntry.
int mdrCross(MDB_mdr_type* mdr, int s, std::uint32_t n, std::uint32_t* value)
{
    *value = 0;
    MDB_section_type cur;
    if (int st = mdrRecord(mdr, s, n, &cur, "MDR cross list")) return st;
    return mdrUint(&cur, mdr->sec[s].rec_size, value, "MDR cross list");
}
} // namespace

int MDB_mdr_get_region(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n)
{
    return mdrPlaceRec(mdr, 13, n, true, false, out);
}
int MDB_mdr_get_country(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n)
{
    return mdrPlaceRec(mdr, 14, n, false, false, out);
}
int MDB_mdr_get_region_ref(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n)
{
    return mdrPlaceRec(mdr, 23, n, true, true, out);
}
int MDB_mdr_get_country_ref(MDB_mdr_type* mdr, MDB_mdr_place_rec_type* out, std::uint32_t n)
{
    return mdrPlaceRec(mdr, 24, n, false, true, out);
}
int MDB_mdr_get_country_city(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* value)
{
    return mdrCross(mdr, 25, n, value);
}
int MDB_mdr_get_country_region(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* value)
{
    return mdrCross(mdr, 26, n, value);
}
int MDB_mdr_get_region_city(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* value)
{
    return mdrCross(mdr, 27, n, value);
}

int MDB_read_table_rec(MDB_mdr_type* mdr, MDB_mdr_table_rec_type* out, std::uint32_t n)
{
    *out = MDB_mdr_table_rec_type{};
    MDB_section_type cur;
    const char* what = "MDR point-type group";
    if (int st = mdrRecord(mdr, 9, n, &cur, what)) return st;
    if (int st = MDB_section_u8(&cur, &out->first, what)) return st;
    // One leading byte, then the rest of the record as a number. mdrRecord has already refused a
    // record size of 0, so the subtraction cannot wrap.
    return mdrUint(&cur, mdr->sec[9].rec_size - 1u, &out->value, what);
}

// Works like MDB_read_table_rec but on section 10, whose record size mdrReadHeader derived from
// the number of points: size 3 means one byte and a two-byte value.
int MDB_mdr_read_type_rec(MDB_mdr_type* mdr, MDB_mdr_table_rec_type* out, std::uint32_t n)
{
    *out = MDB_mdr_table_rec_type{};
    MDB_section_type cur;
    const char* what = "MDR point by type";
    if (int st = mdrRecord(mdr, 10, n, &cur, what)) return st;
    if (int st = MDB_section_u8(&cur, &out->first, what)) return st;
    return mdrUint(&cur, mdr->sec[10].rec_size - 1u, &out->value, what);
}

int MDB_mdr_get_postal_code(MDB_mdr_type* mdr, MDB_mdr_postal_type* out, std::uint32_t n)
{
    *out = MDB_mdr_postal_type{};
    MDB_section_type cur;
    const char* what = "MDR postal code";
    if (int st = mdrRecord(mdr, 6, n, &cur, what)) return st;
    const std::uint32_t f = mdr->sec[6].flags;
    if (int st = mdrUint(&cur, mdr->map_width, &out->map, what)) return st;
    // The low two flag bits hold the width less one, giving 1 to 4 bytes.
    if (int st = mdrUint(&cur, (f & 3) + 1, &out->id, what)) return st;
    if (f & 0x4) {
        if (int st = mdrUint(&cur, mdr->name_width, &out->name, what)) {
            out->name = 0xFFFFFFFF;
            return st;
        }
    }
    return MDB_OK;
}

// Reads an entry of section 8 or 12: a name prefix and the number stored after it. Other sections
// are refused, since the prefix length is taken from flag bits 8 to 15, which mean something else
// elsewhere.
int MDB_mdr_get_name_index(MDB_mdr_type* mdr, int section, std::uint32_t n, char* prefix, int length,
                           std::uint32_t* first)
{
    *first = 0;
    if (length <= 0) return MDB_BAD_DATA;
    prefix[0] = 0;
    if (section != 8 && section != 12) return MDB_BAD_DATA;
    MDB_section_type cur;
    const char* what = "MDR name index";
    if (int st = mdrRecord(mdr, section, n, &cur, what)) return st;
    const unsigned p = (mdr->sec[section].flags >> 8) & 0xFF;
    // The prefix must leave at least one byte for the number and one place in the buffer for the
    // terminator. Record size 7 with a prefix of 4 leaves a three-byte number.
    if (p == 0 || p >= mdr->sec[section].rec_size || static_cast<int>(p) >= length) return MDB_fail(what, cur.start);
    if (int st = MDB_section_bytes(&cur, prefix, p, what)) return st;
    prefix[p] = 0;
    return mdrUint(&cur, mdr->sec[section].rec_size - p, first, what);
}

int MDB_mdr_get_subtype_key(MDB_mdr_type* mdr, std::uint32_t n, std::uint16_t* key, std::uint32_t* first)
{
    *key = 0;
    *first = 0;
    MDB_section_type cur;
    const char* what = "MDR point-subtype index";
    if (int st = mdrRecord(mdr, 18, n, &cur, what)) return st;
    if (int st = MDB_section_u16(&cur, key, what)) return st;
    // The width comes from the flags and not from the record size, so bytes left over in a longer
    // record are ignored; a record that is too short makes the read run into the cursor's end.
    return mdrUint(&cur, (mdr->sec[18].flags & 3) + 1, first, what);
}

// Holds one number of 1 to 4 bytes, its width again taken from the low two bits of this section's
// own flags, not those of section 18.
int MDB_mdr_get_subtype_point(MDB_mdr_type* mdr, std::uint32_t n, std::uint32_t* ref)
{
    *ref = 0;
    MDB_section_type cur;
    if (int st = mdrRecord(mdr, 19, n, &cur, "MDR point by subtype")) return st;
    return mdrUint(&cur, (mdr->sec[19].flags & 3) + 1, ref, "MDR point by subtype");
}
