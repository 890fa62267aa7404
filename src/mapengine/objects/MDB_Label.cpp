// MDB_Label.cpp - label texts: where a label lies, its encodings, escapes and multilingual form.

#include "mapengine/objects/MDB_Label.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/objects/MDB_LabelFmt.h"
#include "mapengine/objects/MDB_LabelHuff.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Srt.h"

#include "pal/PAL_CodePage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int kWorkSize = 152;
constexpr int kMlWork = 150;

bool isDbcsCodePage(std::uint16_t cp) { return cp == 932 || cp == 936 || cp == 949 || cp == 950; }
constexpr bool isLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool isBlanked(unsigned char b) { return (b >= 8 && b <= 26) || b == 127; }

// Bytes of a subfile from pos, never at or past limit, taken byte by byte straight from the
// file's blocks. The file handle outlives the object (it is the map record's own).
class Bytes_t {
public:
    Bytes_t(const MDB_file_ptr& file, std::uint32_t pos, std::uint32_t limit)
        : file_(file), position_(pos), end_(std::max(pos, limit))
    {
    }

    // 0, or 1 when the bytes cannot be had or the limit is reached.
    int Next(unsigned char* b)
    {
        if (avail_ == 0 && (avail_ = Peek()) == 0) return MDB_BAD_DATA;
        *b = *data_++;
        --avail_;
        ++position_;
        return MDB_OK;
    }
    std::uint32_t Position() const { return position_; }
    // The bytes of the block at hand not taken yet (none before the first Next).
    std::uint32_t Buffered(const std::uint8_t** data) const
    {
        *data = data_;
        return avail_;
    }
    void Skip(std::uint32_t n)
    {
        data_ += n;
        avail_ -= n;
        position_ += n;
    }

private:
    // The bytes from the position to the end of its block or the limit; 0, noted, when there
    // are none.
    std::uint32_t Peek()
    {
        const std::uint32_t n = position_ < end_ ? MDB_file_peek_at(file_, position_, &data_, nullptr) : 0;
        if (n == 0) {
            MDB_fail("LBL label text", position_);
            return 0;
        }
        return std::min(n, end_ - position_);
    }

    const MDB_file_ptr& file_;
    std::uint32_t position_;
    std::uint32_t end_;
    const std::uint8_t* data_ = nullptr;
    std::uint32_t avail_ = 0;
};

// Output into a caller buffer, cut at size - 1 and always terminated.
class Out_t {
public:
    Out_t(char* buf, int size) : buf_(buf), cap_(size > 0 ? size - 1 : 0) { if (size > 0) buf_[0] = 0; }
    void Put(unsigned char c)
    {
        seen_ |= static_cast<std::uint8_t>((c < 0x20 ? MDB_TEXT_CONTROL : 0) | (c >= 0x80 ? MDB_TEXT_HIGH : 0));
        if (len_ < cap_) buf_[len_++] = static_cast<char>(c);
        buf_[len_] = 0;
    }
    // What the bytes put so far hold (MDB_TEXT_CONTROL, MDB_TEXT_HIGH); Saw adds to it for
    // bytes written at Tail().
    std::uint8_t Seen() const { return seen_; }
    void Saw(std::uint8_t bits) { seen_ |= bits; }
    bool Full() const { return len_ >= cap_; }
    int Length() const { return len_; }
    // Room for characters written at Tail() and then added by Commit.
    char* Tail() { return buf_ + len_; }
    int Room() const { return cap_ - len_; }
    void Commit(int n)
    {
        len_ += n;
        buf_[len_] = 0;
    }

private:
    char* buf_;
    int cap_;
    int len_ = 0;
    std::uint8_t seen_ = 0;
};

// 6-bit character sets.
int sixbit(int set, int code)
{
    if (set == 1) {
        if (code == 0) return 0x60;
        if (code <= 26) return 'a' + code - 1;
        if (code <= 30) return 0x7B + code - 27;
        if (code == 43) return 0x1B;
        if (code == 44) return 0x1C;
        return ' ';
    }
    if (set == 2) {
        if (code == 0) return 0x40;
        if (code <= 15) return 0x21 + code - 1;
        if (code <= 25) return ' ';
        if (code <= 31) return 0x3A + code - 26;
        if (code == 32) return 0xB0;
        if (code >= 43 && code <= 47) return 0x5B + code - 43;
        return ' ';
    }
    if (code == 0) return ' ';
    if (code <= 26) return 'A' + code - 1;
    if (code >= 29 && code <= 31) return code;  // separator and markers
    if (code >= 32 && code <= 41) return '0' + code - 32;
    if (code == 42) return 0x01;
    if (code >= 43 && code <= 47) return 0x02 + code - 43;
    return ' ';
}

int readSixBit(Bytes_t& in, Out_t& out, std::uint32_t start, std::uint32_t* end)
{
    int codes = 0;
    int set = 0;
    bool done = false;
    const auto take = [&](int code) {
        ++codes;
        if (code >= 48) { done = true; return; }
        if (set == 0 && (code == 27 || code == 28)) { set = code - 26; return; }
        if (out.Full()) { done = true; return; }
        out.Put(static_cast<unsigned char>(sixbit(set, code)));
        set = 0;
    };
    int st = MDB_OK;
    while (!done) {
        unsigned char b1, b2, b3;
        if ((st = in.Next(&b1))) break;
        take(b1 >> 2);
        if (done || (b1 & 3) == 3) break;  // the next code is at least 48 whatever follows
        if ((st = in.Next(&b2))) break;
        take(((b1 & 3) << 4) | (b2 >> 4));
        if (done || (b2 & 0x0F) >= 12) break;
        if ((st = in.Next(&b3))) break;
        take(((b2 & 0x0F) << 2) | (b3 >> 6));
        if (done) break;
        take(b3 & 0x3F);
    }
    *end = start + static_cast<std::uint32_t>((6 * codes + 7) / 8);
    return st;
}

int readSevenBit(Bytes_t& in, Out_t& out, std::uint32_t* end)
{
    for (;;) {
        unsigned char b;
        if (int st = in.Next(&b)) return st;
        const bool last = b & 0x80;
        unsigned char c = b & 0x7F;
        if ((c >= 7 && c <= 26) || c == 127) c = ' ';
        out.Put(c);
        if (last) break;
    }
    *end = in.Position();
    return MDB_OK;
}

// How readEightBit takes each byte: as it is, as a blank, as the end of a run (a NUL or an
// escape), or as a lead byte (the end of a run in a double-byte code page).
enum : std::uint8_t { kByteKept, kByteBlanked, kByteStop, kByteLead };

struct ByteKinds_t {
    std::uint8_t kind[256];
    std::uint8_t seen[256];  // what the byte as written is (a blank for a blanked one)
    constexpr ByteKinds_t() : kind(), seen()
    {
        for (unsigned b = 0; b < 256; ++b) {
            kind[b] = b == 0 || b == 7 ? kByteStop : isBlanked(static_cast<unsigned char>(b)) ? kByteBlanked
                                                   : isLead(static_cast<unsigned char>(b))    ? kByteLead
                                                                                              : kByteKept;
            if (kind[b] != kByteBlanked) seen[b] = (b < 0x20 ? MDB_TEXT_CONTROL : 0) | (b >= 0x80 ? MDB_TEXT_HIGH : 0);
        }
    }
};
constexpr ByteKinds_t kByteKinds;

// The bytes of the block at hand up to the first NUL, escape or lead byte, as readEightBit
// takes them one by one: a label's text is mostly such a run.
void takePlainRun(Bytes_t& in, Out_t& out, bool dbcs)
{
    const std::uint8_t* p = nullptr;
    const std::uint32_t n = in.Buffered(&p);
    char* w = out.Tail();
    const auto ends = [dbcs](std::uint8_t kind) { return kind >= kByteStop && (kind == kByteStop || dbcs); };
    // The bytes that fit are written as they are taken, those past the room only taken.
    const std::uint32_t fit = std::min<std::uint32_t>(n, static_cast<std::uint32_t>(std::max(out.Room(), 0)));
    std::uint32_t i = 0;
    std::uint8_t seen = 0;
    for (; i < fit; ++i) {
        const std::uint8_t kind = kByteKinds.kind[p[i]];
        if (ends(kind)) break;
        w[i] = kind == kByteBlanked ? ' ' : static_cast<char>(p[i]);
        seen |= kByteKinds.seen[p[i]];
    }
    const int written = static_cast<int>(i);
    if (i == fit)
        while (i < n && !ends(kByteKinds.kind[p[i]])) ++i;
    out.Commit(written);
    out.Saw(seen);
    in.Skip(i);
}

int readEightBit(Bytes_t& in, Out_t& out, bool dbcs, bool encoding10, std::uint32_t* end, std::uint32_t* payload)
{
    int escapes = 0;
    for (;;) {
        takePlainRun(in, out, dbcs);
        unsigned char b;
        if (int st = in.Next(&b)) return st;
        if (b == 0) break;
        if (dbcs && isLead(b)) {
            unsigned char second;
            if (int st = in.Next(&second)) return st;
            out.Put(b);
            out.Put(second);
            continue;
        }
        if (b == 7) {
            if (++escapes > 2) return MDB_NO_ROOM;
            unsigned char kind;
            if (int st = in.Next(&kind)) return st;
            if (kind == 0 && !encoding10) break;
            unsigned length = kind >> 6;
            if (kind < 64) {
                unsigned char n;
                if (int st = in.Next(&n)) return st;
                if (n == 0 && !encoding10) break;
                length = n;
            }
            *payload += length;
            continue;
        }
        out.Put(isBlanked(b) ? ' ' : b);
    }
    *end = in.Position();
    return MDB_OK;
}

// Escapes of a decoded compressed label: removed, their payload lengths summed.
int takeEscapes(char* text, bool dbcs, std::uint32_t* payload)
{
    auto* s = reinterpret_cast<unsigned char*>(text);
    std::size_t r = 0, w = 0;
    int escapes = 0;
    while (s[r]) {
        const unsigned char b = s[r];
        if (dbcs && isLead(b)) {
            if (s[r + 1] == 0) return MDB_BAD_DATA;
            s[w++] = s[r++];
            s[w++] = s[r++];
            continue;
        }
        if (b == 7) {
            if (++escapes > 4) return MDB_NO_ROOM;
            const unsigned char kind = s[r + 1];
            if (kind == 0) { r += 1; break; }
            if (kind >= 64) {
                *payload += kind >> 6;
                r += 2;
            } else {
                if (s[r + 2] == 0) { r += 2; break; }
                *payload += s[r + 2];
                r += 3;
            }
            continue;
        }
        s[w++] = isBlanked(b) ? ' ' : b;
        ++r;
    }
    s[w] = 0;
    return MDB_OK;
}

// Where a label offset points: file, position and the end of the bytes a label may use.
int locate(MDB_map_type* map, std::uint32_t offset, const MDB_file_ptr** file, std::uint32_t* pos, std::uint32_t* limit)
{
    if (offset == MDB_LABEL_ABSENT) return MDB_NOT_FOUND;
    if (offset & 0x80000000u) {
        *file = &map->rgn.file;
        *pos = offset & 0x7FFFFFFFu;
        *limit = MDB_file_is_open(map->rgn.file) ? map->rgn.file->size : 0;
        return MDB_OK;
    }
    const MDB_lbl_info_type& lbl = map->lbl;
    const std::uint64_t p = (static_cast<std::uint64_t>(offset) << (lbl.label_shift & 31)) + lbl.label_offset;
    const std::uint64_t end = static_cast<std::uint64_t>(lbl.label_offset) + lbl.label_length;
    if (p >= end) return MDB_NOT_FOUND;
    *file = &lbl.file;
    *pos = static_cast<std::uint32_t>(p);
    *limit = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu));
    return MDB_OK;
}

std::uint32_t lblFileSize(const MDB_map_type* map)
{
    return MDB_file_is_open(map->lbl.file) ? map->lbl.file->size : 0;
}

// Loads a table of the LBL subfile whole; its length may not exceed the subfile.
int loadLblBytes(MDB_map_type* map, std::uint32_t offset, std::uint32_t length, std::vector<std::uint8_t>& out)
{
    const std::uint32_t size = lblFileSize(map);
    if (offset > size || length > size - offset) return MDB_BAD_DATA;
    try {
        out.assign(length, 0);
    } catch (const std::bad_alloc&) {
        return MDB_NO_ROOM;
    }
    return MDB_record_at(map->lbl.file, offset, out.data(), length, "LBL label bytes");
}

int readMultilingualTable(MDB_map_type* map)
{
    MDB_label_part_type& part = map->labels;
    if (part.ml_loaded) return MDB_OK;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_MULTILINGUAL];
    if (sec.rec_size < 3) return MDB_BAD_DATA;
    std::vector<std::uint8_t> bytes;
    if (int st = loadLblBytes(map, sec.offset, sec.length, bytes)) return st;
    const std::size_t n = bytes.size() / sec.rec_size;
    part.ml_entries.resize(n);
    for (std::size_t i = 0; i < n; ++i) part.ml_entries[i] = MDB_le24(bytes.data() + i * sec.rec_size);
    part.ml_loaded = true;
    return MDB_OK;
}

// A length field: a field number (MDB_Bytes.h).
int readVarLength(Bytes_t& in, std::uint32_t* value)
{
    std::uint8_t b[4] = {};
    if (int st = in.Next(&b[0])) return st;
    const unsigned size = MDB_fieldnum_size(b[0]);
    for (unsigned i = 1; i < size; ++i)
        if (int st = in.Next(&b[i])) return st;
    *value = MDB_fieldnum_value(b, size);
    return MDB_OK;
}

// An 8-bit text (escapes and control bytes kept) of at most length bytes.
int readPlainBytes(Bytes_t& in, std::uint32_t length, char* out, int size)
{
    Out_t o(out, size);
    for (std::uint32_t i = 0; i < length; ++i) {
        unsigned char b;
        if (int st = in.Next(&b)) return st;
        if (b == 0) break;
        o.Put(b);
    }
    return MDB_OK;
}

int readMultilingual(MDB_map_type* map, std::uint32_t position, char* text, int size, std::uint32_t* end)
{
    if (size < 2) return MDB_NO_ROOM;
    text[0] = text[1] = 0;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_MULTILINGUAL];
    const std::uint32_t flags = sec.word;
    Bytes_t in(map->lbl.file, position, lblFileSize(map));
    std::uint32_t length = 0;
    if (int st = readVarLength(in, &length)) return st;
    const std::uint32_t formStart = in.Position();
    *end = formStart + length;
    if (length == 0) return MDB_OK;
    const unsigned headerBytes = (flags >> 2) & 3;
    unsigned language = (flags >> 7) & 7;
    std::uint32_t textStart = formStart;
    if (headerBytes) {
        unsigned char h;
        if (int st = in.Next(&h)) return st;
        language = (h >> 1) & 0x0F;
        textStart = formStart + headerBytes;
    }
    if (headerBytes > length) return MDB_BAD_DATA;
    char work[kMlWork];
    work[0] = 0;
    const std::uint32_t textLength = length - headerBytes;
    if (flags & 2) {
        std::uint32_t unused = 0;
        if (int st = MDB_lbl_huff_text(map, static_cast<int>((flags >> 4) & 7), map->lbl.file, textStart,
                                       textStart + textLength, work, kMlWork, &unused))
            return st;
    } else {
        Bytes_t body(map->lbl.file, textStart, textStart + textLength);
        if (int st = readPlainBytes(body, textLength, work, kMlWork)) return st;
    }
    if (int st = readMultilingualTable(map)) return st;
    const auto& table = map->labels.ml_entries;
    text[0] = static_cast<char>(language);
    Out_t out(text + 1, size - 1);
    bool wrote = false;
    for (const char* p = work; *p && !out.Full(); ++p) {
        const unsigned c = static_cast<unsigned char>(*p);
        if (c - 1 >= table.size()) return MDB_BAD_DATA;
        const std::uint32_t entry = table[c - 1];
        if (!(entry & 0x800000u)) {
            out.Put(static_cast<unsigned char>(entry & 0xFF));
            wrote = true;
            continue;
        }
        if ((entry & 0x400000u) && wrote) out.Put(' ');
        const MDB_file_ptr* file = nullptr;
        std::uint32_t pos = 0, limit = 0;
        if (int st = locate(map, entry & 0x3FFFFFu, &file, &pos, &limit)) return st == MDB_NOT_FOUND ? MDB_BAD_DATA : st;
        char word[kMlWork];
        word[0] = 0;
        if (flags & 2) {
            std::uint32_t unused = 0;
            if (int st = MDB_lbl_huff_text(map, static_cast<int>((flags >> 4) & 7), *file, pos, limit, word, kMlWork, &unused))
                return st;
        } else {
            Bytes_t body(*file, pos, limit);
            if (int st = readPlainBytes(body, limit - pos, word, kMlWork)) return st;
        }
        for (const char* w = word; *w; ++w) out.Put(static_cast<unsigned char>(*w));
        wrote = true;
    }
    return MDB_OK;
}

} // namespace

int MDB_sixbit_char(int code, char* ch)
{
    if (code < 0 || code > 63) return MDB_BAD_DATA;
    if (ch) *ch = static_cast<char>(code >= 48 || code == 27 || code == 28 ? ' ' : sixbit(0, code));
    return MDB_OK;
}

int MDB_lbl_expand_words(MDB_map_type* map, char* text, int size)
{
    if (!map || !text || size <= 0) return MDB_BAD_DATA;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_WORD_TABLE];
    if (sec.length == 0) return MDB_OK;
    const unsigned entry = sec.rec_size;
    if (entry == 0 || entry > 4) return MDB_BAD_DATA;
    MDB_label_part_type& part = map->labels;
    if (!part.words_loaded) {
        if (int st = loadLblBytes(map, sec.offset, sec.length, part.words)) return st;
        part.words_loaded = true;
    }
    const std::string src(text, strnlen(text, static_cast<std::size_t>(size)));
    Out_t out(text, size);
    bool atStart = true;
    bool afterWord = false;
    unsigned char prev = 0;
    for (std::size_t i = 0; i < src.size() && !out.Full(); ++i) {
        const auto b = static_cast<unsigned char>(src[i]);
        if (b == 7) {
            // The escape and its kind and length bytes pass unchanged.
            out.Put(b);
            if (i + 1 < src.size()) {
                const auto kind = static_cast<unsigned char>(src[++i]);
                out.Put(kind);
                if (kind < 64 && i + 1 < src.size()) out.Put(static_cast<unsigned char>(src[++i]));
            }
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(b) * entry;
        if (at + entry > part.words.size()) return MDB_BAD_DATA;
        const std::uint32_t value = MDB_le_n(part.words.data() + at, entry);
        if (value == 0) {
            if (afterWord && !(b == 0x1C || b == 0x1F || b == ' ' || atStart || prev == 0x1E || prev == 0x1B))
                out.Put(' ');
            afterWord = false;
            out.Put(b);
            prev = b;
            atStart = false;
            continue;
        }
        const bool separated = value & 0x800000u;
        if (separated && !atStart && !(prev == ' ' || prev == 0x1E || prev == 0x1B)) out.Put(' ');
        const MDB_file_ptr* file = nullptr;
        std::uint32_t pos = 0, limit = 0;
        if (int st = locate(map, value & 0x7FFFFFu, &file, &pos, &limit)) return st == MDB_NOT_FOUND ? MDB_BAD_DATA : st;
        std::string word(static_cast<std::size_t>(size - out.Length()), '\0');
        std::uint32_t unused = 0;
        if (int st = MDB_lbl_huff_text(map, 0, *file, pos, limit, &word[0], static_cast<int>(word.size()), &unused))
            return st;
        word.resize(std::strlen(word.c_str()));
        for (char w : word) out.Put(static_cast<unsigned char>(w));
        if (!word.empty()) prev = static_cast<unsigned char>(word.back());
        atStart = false;
        afterWord = separated;
    }
    return MDB_OK;
}

int MDB_lbl_read_text(MDB_map_type* map, std::uint32_t offset, char* text, int size, std::uint32_t flags,
                      std::uint32_t* end, std::uint8_t* seen)
{
    if (!map || !text || size <= 0) return MDB_BAD_DATA;
    text[0] = 0;
    // Unknown until the text is read by a decoder that tells.
    if (seen) *seen = MDB_TEXT_CONTROL | MDB_TEXT_HIGH;
    if (offset == 0) {
        if (seen) *seen = 0;
        return MDB_OK;
    }
    const MDB_file_ptr* file = nullptr;
    std::uint32_t pos = 0, limit = 0;
    if (int st = locate(map, offset, &file, &pos, &limit)) return st;
    if (flags & MDB_LBLF_MULTILINGUAL) flags = MDB_LBLF_MULTILINGUAL;
    const int encoding = map->lbl.encoding;
    if (encoding < 6 || encoding > 12 || encoding == 8) return MDB_OK;
    const bool dbcs = isDbcsCodePage(map->lbl.code_page);
    Bytes_t in(*file, pos, limit);
    Out_t out(text, size);
    std::uint32_t after = pos;
    std::uint32_t payload = 0;
    int st = MDB_OK;
    bool told = true;  // whether out saw every byte of the text
    switch (encoding) {
    case 6: st = readSixBit(in, out, pos, &after); break;
    case 7: st = readSevenBit(in, out, &after); break;
    case 9:
    case 10: st = readEightBit(in, out, encoding == 10 && dbcs, encoding == 10, &after, &payload); break;
    default:
        told = false;
        st = MDB_lbl_huff_text(map, 0, *file, pos, limit, text, size, &after);
        if (st == MDB_OK) st = MDB_lbl_expand_words(map, text, size);
        if (st == MDB_OK) st = takeEscapes(text, encoding == 12 && dbcs, &payload);
        break;
    }
    if (st != MDB_OK) {
        text[0] = 0;
        return st;
    }
    after += payload;
    if (flags & MDB_LBLF_MULTILINGUAL) {
        if (size < 2) return MDB_NO_ROOM;
        if (map->lbl.section[MDB_LBL_MULTILINGUAL].word & 1) {
            st = readMultilingual(map, after, text, size, &after);
            if (st != MDB_OK) {
                text[0] = text[1] = 0;
                return st;
            }
        } else {
            text[0] = text[1] = 0;
        }
        MDB_fmt_label(text + 1, size - 1, flags);
    } else if (!told || (out.Seen() & MDB_TEXT_CONTROL) || (flags & (MDB_FMT_SECOND_ONLY | MDB_FMT_AFTER_MARKED))) {
        MDB_fmt_label(text, size, flags);
    } else if (seen) {
        // A text without control bytes that takes no part of itself is its own format.
        *seen = out.Seen();
    }
    if (end) *end = after;
    return MDB_OK;
}

namespace {

// What a code page's labels become as user-interface text, worked out once per code page and
// thread rather than per label: the page's own number is looked up among the known ones, and
// a page of single bytes gets each byte's UTF-8.
struct UiPage_t {
    std::uint32_t mapPage = 0xFFFFFFFFu;  // as the map gives it
    std::uint32_t page = 0;               // the one its texts are read in
    bool keepsAscii = false;
    bool singleByte = false;
    std::uint8_t length[256] = {};
    char utf8[256][4] = {};
};

void buildUiPage(UiPage_t& p, std::uint32_t mapPage)
{
    p.mapPage = mapPage;
    p.page = mapPage && pal::IsKnownCodePage(mapPage) ? mapPage : pal::kDefaultAnsiCodePage;
    p.keepsAscii = pal::KeepsAscii(p.page);
    p.singleByte = true;
    for (unsigned b = 1; b < 256 && p.singleByte; ++b) {
        const std::string byte(1, static_cast<char>(b));
        p.singleByte = !pal::IsIncompleteChar(p.page, byte);
        const std::string utf8 = pal::ToUtf8(p.page, byte);
        p.singleByte = p.singleByte && utf8.size() <= sizeof p.utf8[b];
        if (!p.singleByte) break;
        p.length[b] = static_cast<std::uint8_t>(utf8.size());
        std::memcpy(p.utf8[b], utf8.data(), utf8.size());
    }
}

const UiPage_t& uiPage(std::uint32_t mapPage)
{
    // A few pages at once, for threads that read maps of different pages in turn.
    constexpr std::size_t kPages = 4;
    thread_local UiPage_t pages[kPages];
    thread_local std::size_t next = 0;
    for (const UiPage_t& p : pages)
        if (p.mapPage == mapPage) return p;
    UiPage_t& p = pages[next];
    next = (next + 1) % kPages;
    buildUiPage(p, mapPage);
    return p;
}

// The UTF-8 of a text of single bytes: the whole characters that fit in size - 1 bytes.
void singleBytesToUtf8(const UiPage_t& p, char* text, std::size_t length, int size)
{
    char out[4 * kWorkSize];
    const std::size_t room = static_cast<std::size_t>(size - 1);
    std::size_t n = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t k = p.length[b];
        if (n + k > room) break;
        std::memcpy(out + n, p.utf8[b], 4);
        n += k;
    }
    std::memcpy(text, out, n);
    text[n] = 0;
}

} // namespace

bool MDB_label_ui_keeps_ascii(const MDB_map_type* map)
{
    return map && uiPage(map->lbl.code_page).keepsAscii;
}

void MDB_label_to_ui_text(const MDB_map_type* map, char* text, int size)
{
    if (!map || !text || size <= 0) return;
    const UiPage_t& page = uiPage(map->lbl.code_page);
    const std::size_t length = strnlen(text, static_cast<std::size_t>(size));
    if (page.singleByte && length < static_cast<std::size_t>(kWorkSize)) {
        singleBytesToUtf8(page, text, length, size);
        return;
    }
    const std::string utf8 = pal::ToUtf8(page.page, std::string_view(text, length));
    const std::size_t n = pal::Utf8CutLength(utf8, static_cast<std::size_t>(size - 1));
    std::memcpy(text, utf8.data(), n);
    text[n] = 0;
}
