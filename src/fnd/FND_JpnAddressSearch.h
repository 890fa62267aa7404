#ifndef FND_JPNADDRESSSEARCH_H
#define FND_JPNADDRESSSEARCH_H
// FND_JpnAddressSearch.h - the Japanese address scheme of one map's own tables: prefectures, the
// cities of a prefecture and the housing areas of a city, suggested by their readings while the
// user types, and the housing areas below a chosen place as find results. Texts are UTF-8; the
// searches compare them in the map's code page and sort order.

#include "fnd/FND_FindResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

enum class JpnLevel_t { Prefecture = 0, City = 1, HousingArea = 2 };

// Whether the map is open and has a table of prefectures.
bool HasJpnAddresses(mpl::Map_t& map);

// One suggestion: the reading the searches match (value), the written name shown (display) and
// the record number of its table (1-based).
struct JpnPlace_t {
    std::string value;
    std::string display;
    std::uint32_t number = 0;
    bool operator==(const JpnPlace_t& o) const { return value == o.value && display == o.display && number == o.number; }
};

// The places of a level for a typed text. Prefectures: those whose reading begins with the text,
// in table order. Cities and housing areas: the children of the parent (a prefecture, a city;
// 0 has none) from the first whose reading does not sort before the text to the parent's last
// child, whether or not they begin with it (the last child alone when every reading sorts
// before). A reading equal to the one listed just before adds nothing; at most max entries.
std::vector<JpnPlace_t> JpnSuggestions(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text,
                                       std::size_t max);

// Whether the level's search for the text finds anything at all.
bool JpnMatches(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text);

// The part of a typed text (upper case) that the level accepts, with the caret at character
// caret: from the caret on the longest prefix that still matches; when the text up to the caret
// does not match, beep is set and the longest shorter prefix that matches is kept (or nothing).
std::string JpnRestrictText(mpl::Map_t& map, JpnLevel_t level, std::uint32_t parent, const std::string& text,
                            std::size_t caret, bool& beep);

// A place of the address scheme: record numbers; 0 in a criterion means any.
struct JpnAddress_t {
    std::uint32_t prefecture = 0, city = 0, area = 0;
};

// The housing areas below the criteria (a prefecture, and in it a city, and in it an area: the
// one address; a prefecture and a city: the city's areas; a prefecture only: the areas of its
// cities; none: every area of the map), in prefecture, city and area number order, at most
// limit of them: the enumeration stops there.
std::vector<FindResult_t> FindJpnAddresses(const std::shared_ptr<mpl::Map_t>& map, const JpnAddress_t& criteria,
                                           std::size_t limit);

// The find result of one housing area: its display name, at its position, with its prefecture
// and city as location text ("prefecture, city, ").
FindResult_t MakeJpnAddressResult(const std::shared_ptr<mpl::Map_t>& map, const JpnAddress_t& address);

} // namespace fnd

#endif
