// FND_JpnAddressSearch.cpp - prefectures, cities and housing areas of a map's own tables.

#include "fnd/FND_JpnAddressSearch.h"

#include "mapengine/reading/MDB_Srt.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "mpl/MPL_MapDirectory.h"
#include "pal/PAL_CodePage.h"

#include <algorithm>

namespace fnd {

namespace {

constexpr std::uint32_t kJpnDisplayFlags = 0x800;  // folded for display
constexpr std::uint32_t kJpnPlaceFlags = 0x10;     // prefecture and city names of a location

// Widens hi before the shift, since a 16-bit value would be promoted to a signed int: lo 2 and hi
// 1 give 0x00010002. Two halves of 0xFFFF give 0xFFFFFFFF, which MapLabelText treats as an absent
// label.
std::uint32_t JpnLabel(std::uint16_t lo, std::uint16_t hi) { return std::uint32_t(hi) << 16 | lo; }

// Uses the same 1252 fallback as MapLabelText, so typed keys and shown labels are converted alike.
std::uint32_t JpnCodePage(const mpl::Map_t& map) { return map.GetCodePage() != 0 ? map.GetCodePage() : 1252; }

// The typed text as the searches take it: in the map's code page, letters in upper case (the
// single-byte ones; a multibyte character stays as it is).
std::string JpnSearchKey(const mpl::Map_t& map, std::string text)
{
    // Upper-casing has to happen before the conversion. In UTF-8 every byte of a multibyte
    // character is 0x80 or above, but in a double-byte code page a trail byte can fall in the
    // range a to z and would be altered.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return pal::FromUtf8(JpnCodePage(map), text);
}

mpl::Map_t::JpnSearch_t JpnLevelSearch(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text)
{
    // Prefectures are the top level, so whatever parent the caller passes is replaced by 0.
    const mpl::MdbJpnCriteria_t criteria{JpnSearchKey(map, text), 0, level == JpnLevel_t::Prefecture ? 0 : parent};
    switch (level) {
    case JpnLevel_t::Prefecture: return map.JpnPrefectureSearch(criteria);
    case JpnLevel_t::City: return map.JpnCitySearch(criteria);
    case JpnLevel_t::HousingArea: break;
    }
    return map.JpnHousingAreaSearch(criteria);
}

MDB_jpn_harea_type JpnHousingArea(mpl::Map_t& map, std::uint32_t number)
{
    MDB_jpn_harea_type area;
    mpl::ThrowOnMdbError(MDB_jpn_harea_get(map.Record(), number, &area), __FILE__, __LINE__, mpl::MdbCheck_t::kStrict,
                         map.GetMapId());
    return area;
}

// The search label (the reading) of record number of a level.
std::uint32_t JpnSearchLabel(mpl::Map_t& map, JpnLevel_t level, std::uint32_t number)
{
    // The same number means a different record at each level. Housing areas have their own record
    // type, while cities and prefectures share one.
    if (level == JpnLevel_t::HousingArea) {
        const MDB_jpn_harea_type area = JpnHousingArea(map, number);
        return JpnLabel(area.search_lo, area.search_hi);
    }
    const MDB_jpn_place_type place = level == JpnLevel_t::City ? map.GetJpnCity(number) : map.GetJpnPrefecture(number);
    return JpnLabel(place.search_lo, place.search_hi);
}

// The byte offsets after each character of a UTF-8 text, 0 first: entry n ends the first n
// characters.
std::vector<std::size_t> JpnCharacterEnds(const std::string& text)
{
    // The leading 0 makes entry n usable directly as a prefix length. "aé" is the bytes 61 C3 A9
    // and gives 0, 1, 3; an empty text gives just 0.
    std::vector<std::size_t> ends{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i + 1 == text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) ends.push_back(i + 1);
    return ends;
}

} // namespace

bool HasJpnAddresses(mpl::Map_t& map)
{
    // The open check must stay first, so that the record is not read on a closed map.
    return map.IsOpen() && map.Record()->lbl.section[MDB_LBL_PREFECTURES].length != 0;
}

std::vector<JpnPlace_t> JpnSuggestions(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text,
                                       std::size_t max)
{
    std::vector<JpnPlace_t> places;
    // The limit below is tested only after an entry is added, so a max of 0 would otherwise return
    // one place.
    if (max == 0) return places;
    const MDB_srt_type* order = MDB_map_srt(map.Record());
    std::string last;
    for (const mpl::FoundMdbJpnPlace_t& found : JpnLevelSearch(map, level, parent, text)) {
        const std::uint32_t search = JpnSearchLabel(map, level, found.number);
        // Kept as the map stores it, because LabelEqual compares with the map's own sort table;
        // the UTF-8 form goes only into the suggestion.
        std::string reading = map.GetLabel(search, 0);
        // The test for an empty list keeps a first reading that is itself empty from counting as a
        // repeat of the initial last. Of a run of equal readings the first record's number is the
        // one offered.
        if (!places.empty() && mpl::LabelEqual(order, reading, last)) continue;
        places.push_back({MapLabelText(map, search, 0), MapLabelText(map, found.display, kJpnDisplayFlags), found.number});
        if (places.size() >= max) break;
        last = std::move(reading);
    }
    return places;
}

bool JpnMatches(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text)
{
    // Held in a variable so that begin and end belong to the same search.
    auto range = JpnLevelSearch(map, level, parent, text);
    return range.begin() != range.end();
}

std::string JpnRestrictText(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text,
                            std::size_t caret, bool& beep)
{
    // From here on lengths are counted in characters, and ends turns them into byte offsets, so no
    // prefix cuts a character in half.
    const std::vector<std::size_t> ends = JpnCharacterEnds(text);
    const std::size_t chars = ends.size() - 1;
    const auto prefix = [&](std::size_t n) { return text.substr(0, ends[n]); };
    const auto matches = [&](std::size_t n) { return JpnMatches(map, level, parent, prefix(n)); };
    // A caret past the end would index beyond ends.
    caret = std::min(caret, chars);
    beep = !matches(caret);
    if (!beep) {
        // Grows one character at a time and stops at the first failure. With "ABCD", caret 2, and
        // matches for "AB" and "ABC" only, the result is "ABC".
        std::size_t n = caret;
        while (n < chars && matches(n + 1)) ++n;
        return prefix(n);
    }
    // Tries caret - 1 down to 1: from caret 3 it tests two characters, then one. With caret 0 or 1
    // the body does not run and the result is empty.
    for (std::size_t n = caret; n-- > 1;)
        if (matches(n)) return prefix(n);
    return std::string();
}

// The address must hold real record numbers, since each one is looked up directly; 0 means any
// only in search criteria. The map must not be null.
FindResult_t MakeJpnAddressResult(const std::shared_ptr<mpl::Map_t>& map, const JpnAddress_t& address)
{
    FindResult_t result;
    result.searchType = FindResult_t::JapaneseAddress;
    result.map = map;
    // Product and map numbers are stored beside the map so that GetMap can reopen it after
    // ReleaseMapData.
    result.productId = map->GetProductId();
    result.mapId = map->GetMapId();
    const MDB_jpn_harea_type area = JpnHousingArea(*map, address.area);
    result.name = MapLabelText(*map, JpnLabel(area.display_lo, area.display_hi), kJpnDisplayFlags);
    result.position = geo::Position_t(area.lat, area.lon);
    const MDB_jpn_place_type city = map->GetJpnCity(address.city);
    const MDB_jpn_place_type prefecture = map->GetJpnPrefecture(address.prefecture);
    const std::string cityText = MapLabelText(*map, JpnLabel(city.display_lo, city.display_hi), kJpnPlaceFlags);
    std::string location = MapLabelText(*map, JpnLabel(prefecture.display_lo, prefecture.display_hi), kJpnPlaceFlags);
    // Each separator depends on the text before it: "P" and "C" give "P, C, ", a city alone gives
    // "C, ", and two empty names leave the location empty.
    if (!location.empty() && !cityText.empty()) location += ", ";
    location += cityText;
    if (!location.empty()) location += ", ";
    result.locationName = std::move(location);
    return result;
}

std::vector<FindResult_t> FindJpnAddresses(const std::shared_ptr<mpl::Map_t>& map, const JpnAddress_t& criteria,
                                           std::size_t limit)
{
    std::vector<FindResult_t> results;
    // The criteria may hold zeros, but the enumeration yields one prefecture, city and area number
    // per housing area. The limit is passed down to it, so no results are built only to be
    // dropped.
    for (const auto& [p, c, a] : map->ListJpnAddressAreas(criteria.prefecture, criteria.city, criteria.area, limit))
        results.push_back(MakeJpnAddressResult(map, JpnAddress_t{p, c, a}));
    return results;
}

} // namespace fnd
