/*
 * Converts text between Windows code pages, UTF-8 and wide characters, one code point at a time.
 * Code pages other than UTF-8 go through a table built from ICU on first use and then shared
 * read-only by all threads; UTF-8 is decoded and encoded by arithmetic. The whole-text functions
 * that decode bytes share Walk, which picks the decoder once and steps one byte past anything
 * undecodable. Encoding goes through EncodeChar, whose false result the callers turn into a
 * question mark.
 */
#include "pal/PAL_CodePage.h"

#include "pal/PAL_Error.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace pal {
namespace {

// Marks "no character"; it lies above 0x10FFFF, so no decoded code point can equal it.
constexpr char32_t kNone = 0xFFFFFFFF;

// One supported code page. A null icuName marks UTF-8, which has no table, and the functions below
// branch on that. leads holds two first/last pairs, where a zero first byte means the pair is
// unused.
struct CodePageDef_t {
    std::uint32_t codePage;
    const char* icuName;
    // Lead-byte ranges of the double-byte code pages, as the system reports them.
    std::array<std::uint8_t, 4> leads;
};

// TableOf uses an entry's position here as the index of its table, so a new code page needs only a
// new row.
const CodePageDef_t kCodePages[] = {
    {874, "windows-874-2000", {}},
    {932, "ibm-943_P15A-2003", {0x81, 0x9F, 0xE0, 0xFC}},
    {936, "windows-936-2000", {0x81, 0xFE, 0, 0}},
    {949, "windows-949-2000", {0x81, 0xFE, 0, 0}},
    {950, "windows-950-2000", {0x81, 0xFE, 0, 0}},
    {1250, "windows-1250", {}},
    {1251, "windows-1251", {}},
    {1252, "windows-1252", {}},
    {1253, "windows-1253", {}},
    {1254, "windows-1254", {}},
    {1255, "windows-1255", {}},
    {1256, "windows-1256", {}},
    {1257, "windows-1257", {}},
    {1258, "windows-1258", {}},
    {kUtf8CodePage, nullptr, {}},
};
constexpr std::size_t kCodePageCount = sizeof(kCodePages) / sizeof(kCodePages[0]);

const CodePageDef_t* FindDef(std::uint32_t codePage) noexcept
{
    for (const auto& d : kCodePages)
        if (d.codePage == codePage) return &d;
    return nullptr;
}

// Like FindDef, but throws for an unknown code page, so callers can use the reference unchecked.
const CodePageDef_t& Def(std::uint32_t codePage)
{
    if (const CodePageDef_t* d = FindDef(codePage)) return *d;
    throw SystemError_t(EINVAL, "unknown code page " + std::to_string(codePage));
}

// Decode and encode tables of one Windows code page, built once from ICU and read-only afterwards.
struct Table_t {
    bool doubleByte = false;
    // True for bytes that start a two-byte character and so mean nothing alone.
    std::array<bool, 256> lead{};
    std::array<char32_t, 256> single{};
    // Indexed by both bytes: 0x81 followed by 0x40 is entry 0x8140. Pairs without a character hold
    // kNone.
    std::vector<char32_t> pair;                  // (lead << 8 | trail), double-byte pages only
    std::unordered_map<char32_t, std::uint16_t> encode;  // > 0xFF: lead << 8 | trail
    bool keepsAscii = false;                     // bytes below 0x80 decode to themselves
};

// Owns one ICU converter for the time a table is being built. It is not copyable because the
// destructor closes the handle.
struct Converter_t {
    explicit Converter_t(const char* name)
    {
        UErrorCode e = U_ZERO_ERROR;
        cnv = ucnv_open(name, &e);
        if (U_FAILURE(e) || cnv == nullptr) throw SystemError_t(ENOENT, std::string("no converter ") + name);
        e = U_ZERO_ERROR;
        // With the stop callbacks an unmappable input is reported as an error. ICU's default would
        // write a substitution character, and the tables would then record false mappings.
        ucnv_setToUCallBack(cnv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
        ucnv_setFromUCallBack(cnv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
    }
    ~Converter_t() { ucnv_close(cnv); }
    Converter_t(const Converter_t&) = delete;
    Converter_t& operator=(const Converter_t&) = delete;

    char32_t Decode(const char* bytes, int n)
    {
        UChar out[4];
        UErrorCode e = U_ZERO_ERROR;
        const int32_t len = ucnv_toUChars(cnv, out, 4, bytes, n, &e);
        // One code point takes at most two UTF-16 units, so a longer result means several
        // characters and is refused.
        if (U_FAILURE(e) || len <= 0 || len > 2) return kNone;
        char32_t c = 0;
        int32_t i = 0;
        U16_NEXT(out, i, len, c);
        // Two units that are not a surrogate pair leave i at 1 while len is 2, so they also count
        // as no single character.
        return i == len ? c : kNone;
    }

    // Encoded bytes (1 or 2) or -1.
    int Encode(char32_t ch, char* bytes)
    {
        UChar in[2];
        int32_t n = 0;
        UBool bad = false;
        U16_APPEND(in, n, 2, static_cast<UChar32>(ch), bad);
        if (bad) return -1;
        UErrorCode e = U_ZERO_ERROR;
        // The capacity of 4 means the caller's buffer must have room for four bytes, although only
        // results of one or two are accepted.
        const int32_t len = ucnv_fromUChars(cnv, bytes, 4, in, n, &e);
        if (U_FAILURE(e) || len < 1 || len > 2) return -1;
        return len;
    }

    UConverter* cnv = nullptr;
};

// Gives an undecodable byte a character of its own so that it survives a round trip: 0x81 becomes
// U+0081, and 0xFF becomes U+F7FF in the private use area.
char32_t StandIn(unsigned byte) noexcept
{
    return byte >= 0x80 && byte <= 0x9F ? static_cast<char32_t>(byte) : 0xF700 + byte;
}

std::unique_ptr<Table_t> BuildTable(const CodePageDef_t& def)
{
    auto t = std::make_unique<Table_t>();
    Converter_t cnv(def.icuName);
    // Expands the lead ranges into flags: 932 marks 0x81 to 0x9F and 0xE0 to 0xFC. The test for a
    // zero first byte keeps an unused pair from marking byte 0 as a lead.
    for (std::size_t i = 0; i + 1 < def.leads.size(); i += 2)
        for (unsigned b = def.leads[i]; def.leads[i] != 0 && b <= def.leads[i + 1]; ++b) t->lead[b] = true;
    t->doubleByte = def.leads[0] != 0;

    // Adds the reverse mapping of c. When several codes decode to the same character, only the one
    // the converter itself would produce is kept. A failed encoding yields 0xFFFF, which matches
    // no code, since the highest lead byte in the list is 0xFE.
    auto addEncode = [&](char32_t c, std::uint16_t code) {
        if (c == kNone || t->encode.count(c) != 0) return;
        char bytes[4];
        const int n = cnv.Encode(c, bytes);
        // Keep only the converter's preferred round-trip form of a character.
        const std::uint16_t preferred = n == 1   ? static_cast<std::uint8_t>(bytes[0])
                                        : n == 2 ? static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[0]) << 8 |
                                                                              static_cast<std::uint8_t>(bytes[1]))
                                                 : 0xFFFF;
        if (preferred == code) t->encode.emplace(c, code);
    };

    for (unsigned b = 0; b < 256; ++b) {
        if (t->lead[b]) {
            t->single[b] = kNone;
            continue;
        }
        const char byte = static_cast<char>(b);
        char32_t c = cnv.Decode(&byte, 1);
        if (c == kNone) {
            c = StandIn(b);
            t->encode.emplace(c, static_cast<std::uint16_t>(b));
        }
        t->single[b] = c;
        addEncode(c, static_cast<std::uint16_t>(b));
    }
    t->keepsAscii = true;
    // A single lead byte or remapped byte below 0x80 is enough to clear the flag.
    for (unsigned b = 0; b < 0x80; ++b) t->keepsAscii = t->keepsAscii && !t->lead[b] && t->single[b] == b;
    if (t->doubleByte) {
        // A flat array of 65536 entries (256 KiB) makes a pair lookup one index operation.
        t->pair.assign(65536, kNone);
        for (unsigned l = 0; l < 256; ++l) {
            if (!t->lead[l]) continue;
            // Trail byte 0 is left out, so a lead byte before a NUL stays undecodable and the NUL
            // is not swallowed into a character.
            for (unsigned tr = 1; tr < 256; ++tr) {
                const char bytes[2] = {static_cast<char>(l), static_cast<char>(tr)};
                const char32_t c = cnv.Decode(bytes, 2);
                const auto code = static_cast<std::uint16_t>(l << 8 | tr);
                t->pair[code] = c;
                addEncode(c, code);
            }
        }
    }
    return t;
}

// Returns the table of a code page, building it on the first request. def must be an element of
// kCodePages itself, not a copy, because the index comes from its address.
const Table_t& TableOf(const CodePageDef_t& def)
{
    static std::once_flag once[kCodePageCount];
    static std::unique_ptr<Table_t> tables[kCodePageCount];
    // A table once built is found without the once flag's call.
    static std::atomic<const Table_t*> built[kCodePageCount];
    const auto i = static_cast<std::size_t>(&def - kCodePages);
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished table.
    if (const Table_t* t = built[i].load(std::memory_order_acquire)) return *t;
    // If BuildTable throws, the flag stays unset and the next call tries again.
    std::call_once(once[i], [&] {
        tables[i] = BuildTable(def);
        built[i].store(tables[i].get(), std::memory_order_release);
    });
    return *tables[i];
}

// Decodes the first UTF-8 character of s, which must not be empty. For E2 82 AC the lead gives 2,
// the next byte makes it 0x82 and the last 0x20AC, with length 3. A malformed or cut sequence
// gives length 0.
DecodedChar_t DecodeUtf8(std::string_view s) noexcept
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {1, b0};
    std::size_t n = 0;
    char32_t c = 0;
    char32_t min = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads above
    // 0xF4 because they would exceed U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2, c = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) n = 3, c = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) n = 4, c = b0 & 0x07, min = 0x10000;
    else return {};
    if (s.size() < n) return {};
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return {};
        c = c << 6 | (b & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 would give 0, below 0x800. The upper limit is
    // still needed because F4 90 80 80 passes the lead test but gives 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
    return {n, c};
}

// A character as UTF-8 into a buffer with room for four bytes: the end of what it wrote (the
// buffer itself for a value that is no character).
char* PutUtf8(char32_t c, char* w) noexcept
{
    if (c < 0x80) {
        *w++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *w++ = static_cast<char>(0xC0 | c >> 6);
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        // Surrogates and values above U+10FFFF write nothing; EncodeUtf8 recognises the failure by
        // the unmoved pointer.
        return w;
    } else if (c < 0x10000) {
        *w++ = static_cast<char>(0xE0 | c >> 12);
        *w++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *w++ = static_cast<char>(0xF0 | c >> 18);
        *w++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *w++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return w;
}

bool EncodeUtf8(char32_t c, std::string& out)
{
    char bytes[4];
    const char* end = PutUtf8(c, bytes);
    out.append(bytes, static_cast<std::size_t>(end - bytes));
    return end != bytes;
}

DecodedChar_t DecodeWith(const Table_t& t, std::string_view s) noexcept
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (!t.lead[b0]) return {1, t.single[b0]};
    if (s.size() < 2) return {};
    const char32_t c = t.pair[static_cast<std::size_t>(b0) << 8 | static_cast<unsigned char>(s[1])];
    if (c == kNone) return {};
    return {2, c};
}

// Walks bytes character by character; onChar(ch) for each decoded one, onBad() per undecodable byte.
template <typename OnChar_t, typename OnBad_t>
void Walk(std::uint32_t codePage, std::string_view s, OnChar_t onChar, OnBad_t onBad)
{
    // Looked up before the loop, so an unknown code page throws even for empty text.
    const CodePageDef_t& def = Def(codePage);
    const Table_t* t = def.icuName != nullptr ? &TableOf(def) : nullptr;
    while (!s.empty()) {
        const DecodedChar_t d = t != nullptr ? DecodeWith(*t, s) : DecodeUtf8(s);
        if (d.length == 0) {
            onBad();
            // Only one byte is dropped, so the byte after a bad lead is decoded afresh: in 932,
            // 0x81 0x00 gives one onBad and then the character 0.
            s.remove_prefix(1);
        } else {
            onChar(d.ch);
            s.remove_prefix(d.length);
        }
    }
}

} // namespace

bool IsKnownCodePage(std::uint32_t codePage) noexcept
{
    return FindDef(codePage) != nullptr;
}

const std::vector<std::uint32_t>& KnownCodePages()
{
    // Built on the first call; initialising a function-local static is thread-safe.
    static const std::vector<std::uint32_t> all = [] {
        std::vector<std::uint32_t> v;
        for (const auto& d : kCodePages) v.push_back(d.codePage);
        return v;
    }();
    return all;
}

bool KeepsAscii(std::uint32_t codePage)
{
    const CodePageDef_t* def = FindDef(codePage);
    if (def == nullptr) return false;
    // UTF-8 answers at once; for other pages this may build the table.
    return def->icuName == nullptr || TableOf(*def).keepsAscii;
}

CodePageInfo_t GetCodePageInfo(std::uint32_t codePage)
{
    const CodePageDef_t& def = Def(codePage);
    CodePageInfo_t info;
    if (def.icuName == nullptr) {
        // UTF-8 is reported with its lead bytes, so that callers that test for a lead-byte range
        // treat UTF-8 text as multibyte text.
        info.maxCharSize = 4;
        info.leadByte[0] = 0xC2;
        info.leadByte[1] = 0xF4;
    } else if (def.leads[0] != 0) {
        info.maxCharSize = 2;
        // Copies at most two pairs; the rest of the larger leadByte array stays zero and ends the
        // list.
        for (std::size_t i = 0; i < def.leads.size(); ++i) info.leadByte[i] = def.leads[i];
    }
    return info;
}

DecodedChar_t DecodeChar(std::uint32_t codePage, std::string_view bytes)
{
    // Empty input returns before the code page is checked, so it does not throw even for an
    // unknown one.
    if (bytes.empty()) return {};
    const CodePageDef_t& def = Def(codePage);
    if (def.icuName == nullptr) return DecodeUtf8(bytes);
    return DecodeWith(TableOf(def), bytes);
}

bool IsIncompleteChar(std::uint32_t codePage, std::string_view bytes)
{
    if (bytes.empty()) return false;
    const CodePageDef_t& def = Def(codePage);
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    // In a table page only a lone lead byte can be waiting for more; a single-byte page has no
    // leads and always answers false.
    if (def.icuName != nullptr) return bytes.size() == 1 && TableOf(def).lead[b0];
    // The length the lead byte announces, or 0 when it starts no multi-byte character. E2 82 needs
    // 3, has 2, and is incomplete; E2 41 is simply wrong, because 0x41 is no continuation byte.
    const std::size_t need = b0 >= 0xC2 && b0 <= 0xDF ? 2 : b0 >= 0xE0 && b0 <= 0xEF ? 3 : b0 >= 0xF0 && b0 <= 0xF4 ? 4 : 0;
    if (need == 0 || bytes.size() >= need) return false;
    for (std::size_t i = 1; i < bytes.size(); ++i)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return false;
    return true;
}

bool EncodeChar(std::uint32_t codePage, char32_t ch, std::string& out)
{
    const CodePageDef_t& def = Def(codePage);
    if (def.icuName == nullptr) return EncodeUtf8(ch, out);
    const Table_t& t = TableOf(def);
    const auto it = t.encode.find(ch);
    if (it == t.encode.end()) return false;
    // A code above 0xFF is written lead byte first: 0x8140 becomes 0x81, 0x40.
    if (it->second > 0xFF) out += static_cast<char>(it->second >> 8);
    out += static_cast<char>(it->second & 0xFF);
    return true;
}

std::string ToUtf8(std::uint32_t codePage, std::string_view bytes)
{
    // Written into a run buffer on the stack and appended a run at a time: a short name's
    // string is of its own length (no heap where it fits in the string itself), a long text's
    // grows as it is written rather than taking three times the bytes at once.
    constexpr std::size_t kRun = 256;
    // The flush runs after every character, so at most 255 bytes are pending when the next one is
    // written. Four more reach 259, within the 260 available.
    char run[kRun + 4];
    char* w = run;
    std::string out;
    const auto flushFull = [&] {
        if (w < run + kRun) return;
        out.append(run, static_cast<std::size_t>(w - run));
        w = run;
    };
    Walk(codePage, bytes, [&](char32_t c) { w = PutUtf8(c, w); flushFull(); }, [&] { *w++ = '?'; flushFull(); });
    // Appends the last partial run, which flushFull leaves behind.
    out.append(run, static_cast<std::size_t>(w - run));
    return out;
}

std::string FromUtf8(std::uint32_t codePage, std::string_view utf8)
{
    std::string out;
    // Enough for every code page, since no character needs more bytes in the target than in UTF-8
    // and a question mark replaces at least one byte.
    out.reserve(utf8.size());
    Walk(kUtf8CodePage, utf8, [&](char32_t c) { if (!EncodeChar(codePage, c, out)) out += '?'; },
         [&] { out += '?'; });
    return out;
}

std::wstring ToWide(std::uint32_t codePage, std::string_view bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    Walk(codePage, bytes, [&](char32_t c) { out += static_cast<wchar_t>(c); }, [&] { out += L'?'; });
    return out;
}

std::string FromWide(std::uint32_t codePage, std::wstring_view text)
{
    // Called only for its exception; with empty text the loop would never check the code page.
    Def(codePage);
    std::string out;
    out.reserve(text.size());
    for (const wchar_t w : text)
        if (!EncodeChar(codePage, static_cast<char32_t>(w), out)) out += '?';
    return out;
}

std::size_t Utf8CutLength(std::string_view utf8, std::size_t limit) noexcept
{
    if (utf8.size() <= limit) return utf8.size();
    // The text is longer than limit here, so utf8[n] is in range. It is the first byte cut off,
    // and while it continues a character the cut moves back: 61 E2 82 AC with limit 3 goes to 2,
    // then 1, and keeps only the 61.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::size_t CharCount(std::uint32_t codePage, std::string_view bytes)
{
    std::size_t n = 0;
    Walk(codePage, bytes, [&](char32_t) { ++n; }, [&] { ++n; });
    return n;
}

bool IsValidText(std::uint32_t codePage, std::string_view bytes)
{
    // Walk has no early exit, so the whole text is read even after the first bad byte.
    bool valid = true;
    Walk(codePage, bytes, [](char32_t) {}, [&] { valid = false; });
    return valid;
}

// Maps one code point to one, so a letter whose capital form needs two characters, such as U+00DF,
// is returned unchanged.
char32_t ToUpper(char32_t ch) noexcept { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(ch))); }
char32_t ToLower(char32_t ch) noexcept { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(ch))); }
bool IsSpace(char32_t ch) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(ch)); }
bool IsBlank(char32_t ch) noexcept { return u_isblank(static_cast<UChar32>(ch)); }
bool IsAlpha(char32_t ch) noexcept { return u_isUAlphabetic(static_cast<UChar32>(ch)); }
bool IsUpper(char32_t ch) noexcept { return u_isUUppercase(static_cast<UChar32>(ch)); }
bool IsLower(char32_t ch) noexcept { return u_isULowercase(static_cast<UChar32>(ch)); }
// ICU's punctuation class omits symbols such as '$' and '+'. The second half adds them for ASCII,
// counting every visible character that is neither letter nor digit, as C's ispunct does.
bool IsPunct(char32_t ch) noexcept { return u_ispunct(static_cast<UChar32>(ch)) || (ch < 0x80 && u_isgraph(static_cast<UChar32>(ch)) && !u_isalnum(static_cast<UChar32>(ch))); }
bool IsControl(char32_t ch) noexcept { return u_iscntrl(static_cast<UChar32>(ch)); }

} // namespace pal
