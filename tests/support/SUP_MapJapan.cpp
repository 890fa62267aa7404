// SUP_MapJapan.cpp - the Japanese address tables of real places, in code page 932.

#include "support/SUP_MapJapan.h"

#include "support/SUP_MapBytes.h"

#include <unicode/ucnv.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace support {

// Keeps a fixed set of Japanese places and writes them into an LBL builder as three linked tables.
// Each place's two names are converted to code page 932, added as labels and stored in its record
// by label offset. Parents name their first child by one-based record number, so the order of the
// lists is part of the data.
const JapanTables_t& JapanPlaces()
{
    static const JapanTables_t places = {
        {{"愛知県", "アイチケン", 0}, {"青森県", "アオモリケン", 0}, {"岐阜県", "ギフケン", 0}},
        {{"岡崎市", "オカザキシ", 1}, {"豊田市", "トヨタシ", 1}, {"名古屋市", "ナゴヤシ", 1},
         {"青森市", "アオモリシ", 2}, {"弘前市", "ヒロサキシ", 2}, {"岐阜市", "ギフシ", 3}},
        {{"康生町", "コウセイチョウ", 1, 34.955, 137.163}, {"挙母町", "コロモチョウ", 2, 35.085, 137.155},
         {"大須", "オオス", 3, 35.159, 136.902}, {"栄", "サカエ", 3, 35.168, 136.909},
         {"名駅", "メイエキ", 3, 35.171, 136.882}, {"新町", "シンマチ", 4, 40.827, 140.737},
         {"土手町", "ドテマチ", 5, 40.600, 140.470}, {"柳ケ瀬", "ヤナガセ", 6, 35.417, 136.760}},
    };
    return places;
}

std::string Cp932(const std::string& utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, void (*)(UConverter*)> to(ucnv_open("windows-932", &status), ucnv_close);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no converter for code page 932");
    std::unique_ptr<UConverter, void (*)(UConverter*)> from(ucnv_open("UTF-8", &status), ucnv_close);
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no UTF-8 converter");
    // A character takes at most two bytes in code page 932 and at least one in UTF-8, so this is
    // room enough: 愛知県 is 9 bytes, gets 22 and uses 6.
    std::string out(utf8.size() * 2 + 4, '\0');
    const int n = ucnv_convert("windows-932", "UTF-8", out.data(), static_cast<int32_t>(out.size()), utf8.data(),
                               static_cast<int32_t>(utf8.size()), &status);
    if (U_FAILURE(status)) throw std::runtime_error("cannot convert a text to code page 932");
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::vector<std::uint32_t> AddJapanTables(LblBuilder_t& lbl)
{
    const JapanTables_t& t = JapanPlaces();
    // Must come before the first AddLabel, which picks the label form from the encoding; 9 gives
    // plain bytes ended by NUL.
    lbl.codePage = 932;
    lbl.encoding = 9;
    std::vector<std::uint32_t> display;
    // A parent's record names its first child; its last is the one before the next parent's
    // first.
    const auto firstChild = [](const std::vector<JapanPlace_t>& children, std::uint32_t parent) {
        // Record numbers count from 1 and 0 means no child: for city 3 the first match is index 2,
        // so area 3.
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i].parent == parent) return static_cast<std::uint32_t>(i + 1);
        return std::uint32_t{0};
    };
    const auto places = [&](const std::vector<JapanPlace_t>& list, const std::vector<JapanPlace_t>& children, LblSection_t& sec) {
        sec.recSize = 7;
        for (std::size_t i = 0; i < list.size(); ++i) {
            display.push_back(lbl.AddLabel(Cp932(list[i].display)));
            // Seven bytes, as recSize says: display label, search label, first child. The child
            // has one byte, so the child table must stay below 256 records.
            sec.bytes += Le(display.back(), 3) + Le(lbl.AddLabel(Cp932(list[i].search)), 3) +
                         Le(firstChild(children, static_cast<std::uint32_t>(i + 1)), 1);
        }
    };
    places(t.prefectures, t.cities, lbl.prefectures);
    places(t.cities, t.areas, lbl.jpCities);
    lbl.housingAreas.recSize = 12;
    for (const JapanPlace_t& a : t.areas) {
        display.push_back(lbl.AddLabel(Cp932(a.display)));
        lbl.housingAreas.bytes += Le(display.back(), 3) + Le(lbl.AddLabel(Cp932(a.search)), 3) + Le(MapUnits24(a.lat), 3) +
                                   Le(MapUnits24(a.lon), 3);
    }
    return display;
}

std::uint32_t MapUnits24(double degrees)
{
    // A full circle is 2^24 units, and the mask wraps negative degrees: 90 gives 0x400000, -90
    // gives 0xC00000.
    return static_cast<std::uint32_t>(std::lround(degrees * (1 << 24) / 360.0)) & 0xFFFFFF;
}

} // namespace support
