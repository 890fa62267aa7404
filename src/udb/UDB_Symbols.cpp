/*
 * Ties symbol codes to name strings, image-list indexes and picker groups, and finds and checks
 * the bitmap files of custom symbols. A built-in code is its own image index, while a custom code
 * goes through SymbolIndexTable_t, which keeps codes and indexes unique so that both conversions
 * have one answer. MakeSymbolGroups joins the fixed group tables with the entries of that table.
 * The folder search uses a temporary table of the same kind to drop repeated numbers, and leaves
 * the content of the files to CheckSymbolBitmap.
 */
#include "udb/UDB_Symbols.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>

namespace udb {

namespace {

struct SymbolNameRule_t {
    Symbol_t first, last;
    std::int32_t offset;  // string = offset + code; a single string when first == last and offset < 0
};
// The ranges cover 0 to 220 without a gap, so each built-in code meets exactly one rule. Code 120
// gives 4948 + 120 = 5068. Codes 123 to 128 give 5070 to 5075, the single code 122 takes 5076, and
// 129 goes on at 5077, which is why 122 needs a rule of its own.
constexpr SymbolNameRule_t kSymbolNameRules[] = {
    {0, 118, 4720}, {119, 121, 4948}, {122, 122, -5076}, {123, 128, 4947}, {129, 138, 4948},
    {139, 139, -5087}, {140, 148, 4951}, {149, 154, 7351}, {155, 220, 7355},
};

struct GroupTable_t {
    std::uint32_t name;
    std::vector<Symbol_t> codes;
};

// The tables are built on the first call and shared afterwards. The order of the codes in a row is
// the order of the entries in the finished group.
const std::vector<GroupTable_t>& BuiltInGroups()
{
    static const std::vector<GroupTable_t> groups = [] {
        std::vector<GroupTable_t> g = {
            {7597, {61, 149, 49, 50, 152, 153, 68, 55, 117, 118, 48, 47, 46, 105, 38, 84, 40, 41, 106, 57, 95, 99, 67}},
            {7598, {8, 89, 39, 42, 44, 45, 62, 75, 76, 154, 91, 92, 98, 103, 63, 66}},
            {7599, {6, 11, 13, 77, 82, 58, 87, 59, 74, 78, 79, 90, 80, 86, 73, 81, 88}},
            {7600, {18, 140, 143, 3, 220, 16, 172, 146, 165, 169, 142, 145, 2, 219, 15, 173, 148, 166, 170, 141, 144, 168,
                    218, 175, 174, 147, 167, 171, 35, 65}},
            {7601, {43, 151, 139, 83, 10, 85, 94, 96, 1, 69, 70, 71, 72, 64, 56, 97, 101, 102, 60, 111, 112}},
            {7602, {0, 155, 161, 162, 37, 163, 157, 7, 150, 4, 5, 20, 51, 100, 104, 158, 159, 160, 164, 14, 19, 52, 53, 54, 93}},
            {7603, {107, 108, 109, 110, 113, 114, 115, 116}},
            {7604, {21, 22, 23, 28, 24, 32, 31, 27, 25, 29, 26, 33, 30, 34, 17, 36, 156, 9, 12}},
            {7605, {}},
            {7606, {176, 179, 182, 185, 177, 180, 183, 186, 178, 181, 184, 187}},
            {7607, {188, 191, 194, 197, 200, 203, 206, 209, 212, 215, 189, 192, 195, 198, 201, 204, 207, 210, 213, 216,
                    190, 193, 196, 199, 202, 205, 208, 211, 214, 217}},
        };
        // Index 8 is the row left empty above (name 7605); a row inserted before it would send
        // these codes to the wrong group.
        for (Symbol_t c = 119; c <= 138; ++c) g[8].codes.push_back(c);
        return g;
    }();
    return groups;
}

constexpr std::uint32_t kCustomGroupNameString = 7608;

// Starts at the highest byte and shifts down: the bytes 34 12 (hex) give 0x12, then 0x1234. The
// caller must have checked that at + size lies within bytes, and size may be at most 4. The cast
// keeps bytes from 0x80 up from being sign-extended.
std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, std::size_t size)
{
    std::uint32_t v = 0;
    for (std::size_t i = size; i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

bool Refuse(std::string* reason, const char* why)
{
    if (reason != nullptr) *reason = why;
    return false;
}

} // namespace

std::uint32_t SymbolNameString(Symbol_t symbol)
{
    if (symbol >= kFirstCustomSymbol && symbol <= kLastCustomSymbol) return kCustomSymbolNameString;
    for (const SymbolNameRule_t& r : kSymbolNameRules)
        if (symbol >= r.first && symbol <= r.last)
            return static_cast<std::uint32_t>(r.offset < 0 ? -r.offset : r.offset + symbol);
    // Reached by codes that belong to neither range, such as 300.
    throw glo::OutOfRange_t("UDB_Symbols", __LINE__, "symbol " + std::to_string(symbol));
}

bool SymbolIndexTable_t::Add(Symbol_t code, std::int32_t imageIndex)
{
    if (code < kFirstCustomSymbol || code > kLastCustomSymbol || Holds(code)) return false;
    // An image index already in use is refused as well, since SymbolOfImageIndex could not tell
    // two codes with the same index apart.
    if (symbols_.FindSecond(imageIndex) != symbols_.end()) return false;
    symbols_.Add(code, imageIndex);
    return true;
}

bool SymbolIndexTable_t::Holds(Symbol_t code) const
{
    return symbols_.FindFirst(code) != symbols_.end();
}

std::int32_t SymbolIndexTable_t::ImageIndexOfSymbol(Symbol_t symbol) const
{
    if (symbol <= kLastBuiltInSymbol) return symbol;
    const auto found = symbols_.FindFirst(symbol);
    return found == symbols_.end() ? kDefaultSymbol : found->second;
}

Symbol_t SymbolIndexTable_t::SymbolOfImageIndex(std::int32_t index) const
{
    if (index < kBuiltInSymbols) return index;
    const auto found = symbols_.FindSecond(index);
    return found == symbols_.end() ? kDefaultSymbol : found->first;
}

std::vector<std::pair<Symbol_t, std::uint32_t>> SymbolIndexTable_t::CustomSymbolEntries() const
{
    std::vector<std::pair<Symbol_t, std::int32_t>> pairs(symbols_.begin(), symbols_.end());
    // Pairs sort by code first. The code is then dropped: the first member of an entry holds the
    // image index, although its type is Symbol_t.
    std::sort(pairs.begin(), pairs.end());
    std::vector<std::pair<Symbol_t, std::uint32_t>> entries;
    for (const auto& p : pairs) entries.emplace_back(p.second, kCustomSymbolNameString);
    return entries;
}

std::vector<SymbolGroup_t> MakeSymbolGroups(const SymbolIndexTable_t& custom)
{
    std::vector<SymbolGroup_t> groups;
    for (const GroupTable_t& table : BuiltInGroups()) {
        SymbolGroup_t group{glo::LoadString(table.name), {}};
        // The code can stand in for the image index here because the two are equal for built-in
        // symbols.
        for (Symbol_t code : table.codes) group.entries.emplace_back(code, SymbolNameString(code));
        groups.push_back(std::move(group));
    }
    auto entries = custom.CustomSymbolEntries();
    if (!entries.empty()) groups.push_back({glo::LoadString(kCustomGroupNameString), std::move(entries)});
    return groups;
}

glo::Optional_t<std::int32_t> ParseCustomSymbolName(const std::string& fileName)
{
    const auto dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    // Nine digits at most, 999999999, fit in 32 bits, so std::stoi below cannot throw for range.
    // Leading zeros are accepted: "007.bmp" and "7.bmp" both give 7.
    if (stem.empty() || stem.size() > 9) return {};
    for (char c : stem)
        if (!std::isdigit(static_cast<unsigned char>(c))) return {};
    const std::int32_t n = std::stoi(stem);
    if (n < 0 || n > kLastCustomSymbol - kFirstCustomSymbol) return {};
    return n;
}

std::vector<std::pair<Symbol_t, std::string>> FindCustomSymbolFiles(const std::string& folder)
{
    std::vector<std::pair<Symbol_t, std::string>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return found;
    SymbolIndexTable_t seen;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first because the comparison starts four characters before the end
        // of the name.
        if (name.size() < 4 || ::strcasecmp(name.c_str() + name.size() - 4, ".bmp") != 0) continue;
        const auto n = ParseCustomSymbolName(name);
        if (!n.IsSet()) continue;
        const Symbol_t code = kFirstCustomSymbol + n.Get();
        // found grows only after a successful Add, so the index passed is always new and only a
        // repeated code is turned away. Which of two files with the same number wins depends on
        // the order readdir returns them.
        if (!seen.Add(code, kBuiltInSymbols + static_cast<std::int32_t>(found.size()))) continue;
        found.emplace_back(code, folder + "/" + name);
    }
    ::closedir(dir);
    return found;
}

bool CheckSymbolBitmap(const std::string& bytes, std::int32_t maxSide, std::string* reason)
{
    // File header: "BM", u32 file size, 4 reserved bytes, u32 offset of the pixels; then the
    // information header: u32 size (12 for the core form, 40 or more), width, height, planes, bits.
    if (bytes.size() > kMaxSymbolBitmapBytes) return Refuse(reason, "file too large");
    // 26 bytes are the 14 of the file header and the 12 of the core form, enough for every field
    // read up to the longer form's own size test.
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return Refuse(reason, "not a bitmap file");
    const std::uint32_t pixels = LittleEndian(bytes, 10, 4);
    const std::uint32_t headerSize = LittleEndian(bytes, 14, 4);
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0;
    if (headerSize == 12) {
        width = LittleEndian(bytes, 18, 2);
        height = LittleEndian(bytes, 20, 2);
        bits = LittleEndian(bytes, 24, 2);
    } else if (headerSize >= 40 && bytes.size() >= 14 + 40) {
        // Width and height are signed in this form. Held in 64 bits, even the lowest 32-bit height
        // can be negated below; a negative width is refused by the range test.
        width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
        height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
        bits = LittleEndian(bytes, 28, 2);
    } else {
        return Refuse(reason, "incomplete bitmap header");
    }
    if (height < 0) height = -height;  // top-down rows
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) return Refuse(reason, "bitmap size out of range");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Refuse(reason, "unsupported bits per pixel");
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    // The offset is compared first, so that the subtraction after it cannot wrap around.
    if (pixels > bytes.size() || rowBytes * static_cast<std::uint64_t>(height) > bytes.size() - pixels)
        return Refuse(reason, "pixel rows beyond the end of the file");
    return true;
}

// Only the pointer is kept, so a listener must be removed before it is destroyed.
void ImageBroadcaster_t::AddListener(ImageListener_t* listener)
{
    glo::Assert(listener != nullptr, "UDB_ImageBroadcaster", __LINE__);
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void ImageBroadcaster_t::RemoveListener(ImageListener_t* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void ImageBroadcaster_t::Notify() const
{
    // Going through a copy lets a listener add or remove listeners from within its callback
    // without upsetting the loop. One added meanwhile is first told at the next Notify; one
    // removed meanwhile is still in this round's copy.
    const std::vector<ImageListener_t*> copy = listeners_;
    for (ImageListener_t* l : copy) l->ImageListChanged();
}

} // namespace udb
