#include "fnd/FND_WaypointSearch.h"

#include "pal/PAL_CodePage.h"

namespace fnd {

bool BeginsNoCase(const std::string& name, const std::string& text)
{
    std::size_t a = 0, b = 0;
    while (b < text.size()) {
        if (a >= name.size()) return false;
        const pal::DecodedChar_t x = pal::DecodeChar(pal::kUtf8CodePage, std::string_view(name).substr(a));
        const pal::DecodedChar_t y = pal::DecodeChar(pal::kUtf8CodePage, std::string_view(text).substr(b));
        if (x.length == 0 || y.length == 0) {
            // Bytes that are no character compare as they are.
            if (name[a] != text[b]) return false;
            ++a;
            ++b;
            continue;
        }
        if (pal::ToUpper(x.ch) != pal::ToUpper(y.ch)) return false;
        a += x.length;
        b += y.length;
    }
    return true;
}

std::vector<FindResult_t> FindWaypoints(const udb::Database_t& database, const std::string& text, std::size_t limit,
                                        std::uint32_t productCode)
{
    // The table orders names by their bytes, so names that differ only in case need not lie
    // together: every name is looked at.
    std::vector<FindResult_t> results;
    for (const auto& [key, waypoint] : database.GetWaypoints()) {
        if (results.size() >= limit) break;
        if (key.type != udb::WaypointId_t::kUser || !BeginsNoCase(key.name.GetText(), text)) continue;
        results.push_back(MakeWaypointResult(key.name.GetText(), waypoint.position, productCode,
                                             static_cast<std::uint16_t>(waypoint.symbol)));
    }
    return results;
}

} // namespace fnd
