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

bool Trimmer_t::SamePrefix(const std::string& a, const std::string& b, int chars) const
{
    const char* ea = MDB_srt_skip_chars(&ctx_.srt, a.c_str(), chars);
    const char* eb = MDB_srt_skip_chars(&ctx_.srt, b.c_str(), chars);
    const std::string pa(a.c_str(), ea), pb(b.c_str(), eb);
    const int n = std::max(MDB_lbl_bytelen(&ctx_.srt, pa.c_str()), MDB_lbl_bytelen(&ctx_.srt, pb.c_str())) + 1;
    return MDB_srt_strncmp(&ctx_.srt, pa.c_str(), pb.c_str(), n, 0) == 0;
}

bool Trimmer_t::SameAtFirstLevel(const std::string& a, const std::string& b) const
{
    const int n = std::max(MDB_lbl_bytelen(&ctx_.srt, a.c_str()), MDB_lbl_bytelen(&ctx_.srt, b.c_str())) + 1;
    return MDB_srt_strncmp(&ctx_.srt, a.c_str(), b.c_str(), n, 0) == 0;
}

int Trimmer_t::CompareAll(const std::string& a, const std::string& b) const
{
    const int n = static_cast<int>(std::max(a.size(), b.size())) * 8 + 8;
    return MDB_srt_strncmp(&ctx_.srt, a.c_str(), b.c_str(), n, 255);
}

PrefixEntry_t Trimmer_t::MakePrefix(const std::string& name, unsigned bytes, std::uint32_t value)
{
    PrefixEntry_t e;
    std::memcpy(e.prefix.data(), name.data(), std::min<std::size_t>(bytes, name.size()));
    e.value = value;
    return e;
}

void Trimmer_t::AddPrefixGroup(int section, unsigned shift, std::uint32_t largest, unsigned bytes, std::vector<PrefixEntry_t> entries)
{
    if (entries.empty()) return;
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
