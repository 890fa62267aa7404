// The trimmer's names: read through the engine, compared in the index's sort order, and the
// prefix groups collected from them.
#include "mdr/MDR_Trimmer.h"

#include "mapengine/reading/MDB_Srt.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace mdr {

namespace {
constexpr int kNameChars = 151;

// One key of two texts: names hold no NUL.
std::string PairKey(const std::string& a, const std::string& b)
{
    std::string key;
    key.reserve(a.size() + b.size() + 1);
    key.append(a).push_back('\0');
    key.append(b);
    return key;
}
} // namespace

std::string Trimmer_t::Name(const void* record, int kind, std::uint32_t options, bool assert, const char* module, unsigned line)
{
    char buffer[kNameChars + 1] = {};
    if (MDB_mdr_get_name(&ctx_, record, kind, buffer, sizeof buffer, options) != MDB_OK) {
        if (assert) throw Assert_t(module, line);
        throw Exception_t(module, line);
    }
    return buffer;
}

// The first chars characters of a name that have a primary sort code: blanks, hyphens and the
// other characters the table passes over are left out, as comparisons leave them out, so that
// the prefixes of a sorted list are in order ("Imma" of "Immagass" before "ImMa" of "Im Malbun").
std::string Trimmer_t::PrimaryPrefix(const std::string& name, int chars) const
{
    if (!MDB_srt_is_open(&ctx_.srt)) return name.substr(0, static_cast<std::size_t>(std::max(chars, 0)));
    if (ByteSorted()) {
        // Each byte is a sort character: whether the table passes over it depends on the byte.
        std::string out;
        int kept = 0;
        for (const char* p = name.c_str(); *p && kept < chars; ++p)
            if (!IgnorableByte(static_cast<unsigned char>(*p))) {
                out.push_back(*p);
                ++kept;
            }
        return out;
    }
    std::string key = PairKey(name, std::string(1, static_cast<char>(chars)));
    auto known = primaryPrefixes_.find(key);
    if (known != primaryPrefixes_.end()) return known->second;
    std::string out;
    int kept = 0;
    for (const char* p = name.c_str(); *p && kept < chars;) {
        const char* q = MDB_srt_next_char(&ctx_.srt, p, nullptr);
        if (q == p) break;
        if (!MDB_srt_is_ignorable(&ctx_.srt, p, q)) {
            out.append(p, static_cast<std::size_t>(q - p));
            ++kept;
        }
        p = q;
    }
    primaryPrefixes_.emplace(std::move(key), out);
    return out;
}

// Equal bytes are equal in every sort order: the many repeats of one name (a street in several
// maps or parts, an empty partial text) skip the sort codes.
bool Trimmer_t::SamePrefix(const std::string& a, const std::string& b, int chars) const
{
    if (a == b) return true;
    const std::string pa = PrimaryPrefix(a, chars), pb = PrimaryPrefix(b, chars);
    if (pa == pb) return true;
    if (ByteSorted()) {
        if (auto same = SameFirstLevelCodes(pa, pb)) return *same;
    }
    std::string key = PairKey(pa, pb);
    auto known = samePrefix_.find(key);
    if (known != samePrefix_.end()) return known->second;
    const int n = std::max(MDB_lbl_bytelen(&ctx_.srt, pa.c_str()), MDB_lbl_bytelen(&ctx_.srt, pb.c_str())) + 1;
    const bool same = MDB_srt_strncmp(&ctx_.srt, pa.c_str(), pb.c_str(), n, 0) == 0;
    samePrefix_.emplace(std::move(key), same);
    return same;
}

bool Trimmer_t::SameAtFirstLevel(const std::string& a, const std::string& b) const
{
    if (a == b) return true;
    if (ByteSorted()) {
        if (auto same = SameFirstLevelCodes(a, b)) return *same;
    }
    std::string key = PairKey(a, b);
    auto known = sameFirstLevel_.find(key);
    if (known != sameFirstLevel_.end()) return known->second;
    const int n = std::max(MDB_lbl_bytelen(&ctx_.srt, a.c_str()), MDB_lbl_bytelen(&ctx_.srt, b.c_str())) + 1;
    const bool same = MDB_srt_strncmp(&ctx_.srt, a.c_str(), b.c_str(), n, 0) == 0;
    sameFirstLevel_.emplace(std::move(key), same);
    return same;
}

int Trimmer_t::CompareAll(const std::string& a, const std::string& b) const
{
    if (a == b) return 0;
    std::string key = PairKey(a, b);
    auto known = comparedAll_.find(key);
    if (known != comparedAll_.end()) return known->second;
    const int n = static_cast<int>(std::max(a.size(), b.size())) * 8 + 8;
    const int order = MDB_srt_strncmp(&ctx_.srt, a.c_str(), b.c_str(), n, 255);
    comparedAll_.emplace(std::move(key), order);
    return order;
}

// A table of one-byte characters without contractions, whose first level reads forward, and
// with a level after it (a table of one level breaks ties by bytes): each byte's codes decide
// the first level alone.
bool Trimmer_t::ByteSorted() const
{
    const std::uint32_t f = ctx_.srt.flags;
    return MDB_srt_is_open(&ctx_.srt) && (f & MDB_SRT_MULTIBYTE) == 0 && ctx_.srt.con_table_len == 0 &&
           (f & MDB_SRT_LEVELS_MASK) >= 1 && ((f >> MDB_SRT_BACKWARD_BASE) & 1) == 0;
}

bool Trimmer_t::IgnorableByte(unsigned char c) const
{
    if (ignorable_[c] < 0) {
        const char text[2] = {static_cast<char>(c), 0};
        ignorable_[c] = MDB_srt_is_ignorable(&ctx_.srt, text, text + 1) ? 1 : 0;
    }
    return ignorable_[c] == 1;
}

// The first-level codes of a name in a byte-sorted table: those of each byte the level does not
// pass over (a first code of 0), in order. False when a byte has none the table can give.
bool Trimmer_t::FirstLevelCodes(const std::string& name, std::vector<std::uint16_t>& out) const
{
    out.clear();
    for (unsigned char c : name) {
        ByteCodes_t& b = byteCodes_[c];
        if (b.count == ByteCodes_t::kUnknown) {
            int sortLength = 0;
            const int n = MDB_srt_char_codes(&ctx_.srt, c, 0, b.codes.data(), &sortLength);
            b.count = n >= 1 && n <= static_cast<int>(b.codes.size()) && n == sortLength ? static_cast<std::int8_t>(n)
                                                                                        : ByteCodes_t::kNone;
        }
        if (b.count == ByteCodes_t::kNone) return false;
        if (b.codes[0] != 0) out.insert(out.end(), b.codes.begin(), b.codes.begin() + b.count);
    }
    return true;
}

// Two names are equal at the first level when their codes are: the table's comparison over the
// whole sort length walks the same codes. Nothing when a name has a byte without codes.
std::optional<bool> Trimmer_t::SameFirstLevelCodes(const std::string& a, const std::string& b) const
{
    if (!FirstLevelCodes(a, codesA_) || !FirstLevelCodes(b, codesB_)) return std::nullopt;
    return codesA_ == codesB_;
}

PrefixEntry_t Trimmer_t::MakePrefix(const std::string& name, unsigned bytes, std::uint32_t value) const
{
    PrefixEntry_t e;
    const std::string prefix = PrimaryPrefix(name, static_cast<int>(bytes));
    std::memcpy(e.prefix.data(), prefix.data(), std::min<std::size_t>(bytes, prefix.size()));
    e.value = value;
    return e;
}

void Trimmer_t::AddPrefixGroup(int section, unsigned shift, std::uint32_t largest, unsigned bytes, std::vector<PrefixEntry_t> entries)
{
    if (entries.empty()) return;
    // The groups wait for the prefix index at the end: without the room their growth left.
    entries.shrink_to_fit();
    groups_.push_back({PrefixGroupWord(largest, bytes, bytes), std::move(entries)});
    header_.SetFlags(section, header_.Flags(section) | static_cast<std::uint32_t>(groups_.size()) << shift);
}

std::uint32_t Trimmer_t::PositionFrom(const std::vector<std::uint32_t>& kept, std::size_t* cursor, std::uint32_t start) const
{
    if (start == 0) return 0;
    while (*cursor < kept.size() && kept[*cursor] < start) ++*cursor;
    return *cursor < kept.size() ? static_cast<std::uint32_t>(*cursor + 1) : 0;
}

} // namespace mdr
