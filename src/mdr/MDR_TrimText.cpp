// The trimmer's names: read through the engine, compared in the index's sort order, and the
// prefix groups collected from them.
#include "mdr/MDR_Trimmer.h"

#include "mapengine/reading/MDB_Srt.h"

#include <algorithm>
#include <cstring>

namespace mdr {

namespace {
constexpr int kNameChars = 151;
}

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
    return out;
}

// Equal bytes are equal in every sort order: the many repeats of one name (a street in several
// maps or parts, an empty partial text) skip the sort codes.
bool Trimmer_t::SamePrefix(const std::string& a, const std::string& b, int chars) const
{
    if (a == b) return true;
    const std::string pa = PrimaryPrefix(a, chars), pb = PrimaryPrefix(b, chars);
    const int n = std::max(MDB_lbl_bytelen(&ctx_.srt, pa.c_str()), MDB_lbl_bytelen(&ctx_.srt, pb.c_str())) + 1;
    return MDB_srt_strncmp(&ctx_.srt, pa.c_str(), pb.c_str(), n, 0) == 0;
}

bool Trimmer_t::SameAtFirstLevel(const std::string& a, const std::string& b) const
{
    if (a == b) return true;
    const int n = std::max(MDB_lbl_bytelen(&ctx_.srt, a.c_str()), MDB_lbl_bytelen(&ctx_.srt, b.c_str())) + 1;
    return MDB_srt_strncmp(&ctx_.srt, a.c_str(), b.c_str(), n, 0) == 0;
}

int Trimmer_t::CompareAll(const std::string& a, const std::string& b) const
{
    if (a == b) return 0;
    const int n = static_cast<int>(std::max(a.size(), b.size())) * 8 + 8;
    return MDB_srt_strncmp(&ctx_.srt, a.c_str(), b.c_str(), n, 255);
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
