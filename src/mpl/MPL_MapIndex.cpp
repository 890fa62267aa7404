// MPL_MapIndex.cpp - reading and searching the map index.

#include "mpl/MPL_MapIndex.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_File.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace mpl {

namespace {

constexpr std::uint32_t kMapIndexSignature = 0x7864694D;  // "Midx"
constexpr std::size_t kMapIndexHeader = 14;
constexpr std::size_t kMapIndexRecord = 12;

// Each byte goes through unsigned char first, since a plain char above 0x7F could be sign-extended
// and set all the higher bits. The caller must make sure that at + 4 lies within the string.
std::uint32_t MapIndexLe32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

} // namespace

std::vector<MapIndexRecord_t> ParseMapIndex(const std::string& bytes)
{
    // The size test stands first so that && stops before reading bytes that are not there.
    glo::Assert(bytes.size() >= 4 && MapIndexLe32(bytes, 0) == kMapIndexSignature, __FILE__, __LINE__);
    glo::Assert(bytes.size() >= 10 && MapIndexLe32(bytes, 6) >= kMapIndexRecord, __FILE__, __LINE__);
    std::vector<MapIndexRecord_t> records;
    // A file of 10 to 13 bytes has passed both checks but ends before its count is complete; it
    // gives an empty list, not a failure.
    if (bytes.size() < kMapIndexHeader) return records;
    // The count only reserves room, and never more than the file can hold.
    const std::size_t fits = (bytes.size() - kMapIndexHeader) / kMapIndexRecord;
    records.reserve(std::min<std::size_t>(MapIndexLe32(bytes, 10), fits));
    // The data's length ends the loop, not the count. With 45 bytes, records start at 14 and 26;
    // one at 38 would need 50, so 7 bytes are dropped.
    for (std::size_t at = kMapIndexHeader; at + kMapIndexRecord <= bytes.size(); at += kMapIndexRecord)
        records.push_back({MapIndexLe32(bytes, at), MapIndexLe32(bytes, at + 4), MapIndexLe32(bytes, at + 8)});
    return records;
}

std::vector<MapIndexRecord_t> ReadMapIndex(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw win::FileNotFound_t(__FILE__, __LINE__, path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseMapIndex(bytes);
}

glo::Optional_t<MapIndexRecord_t> FindInMapIndex(const std::vector<MapIndexRecord_t>& index, std::uint32_t mapId)
{
    const auto it = std::lower_bound(index.begin(), index.end(), mapId,
                                     [](const MapIndexRecord_t& r, std::uint32_t id) { return r.mapId < id; });
    // The search stops at the first id not below mapId, which may be a larger one: among 10, 20,
    // 30, looking for 25 lands on 30 and gives nothing.
    if (it == index.end() || it->mapId != mapId) return {};
    return *it;
}

} // namespace mpl
