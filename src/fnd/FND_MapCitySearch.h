#ifndef FND_MAPCITYSEARCH_H
#define FND_MAPCITYSEARCH_H
// FND_MapCitySearch.h - the cities of one map's own place tables found by name: the names that
// begin with a text (letters compared without their case) as suggestions, and the cities of a
// name as find results at their city points, with their region and country as location.

#include "fnd/FND_FindResult.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

// At most max names (UTF-8, for display) of the map's cities that begin with the text, each once,
// in the table's order; none for an empty text.
std::vector<std::string> MapCityNames(mpl::Map_t& map, const std::string& text, std::size_t max);

// The cities whose names begin with the text, in the table's order, at most limit of them (the
// search stops there); a city without a point of its own has no position and is left out.
std::vector<FindResult_t> FindMapCities(const std::shared_ptr<mpl::Map_t>& map, const std::string& text, std::size_t limit,
                                        std::uint32_t productCode);

} // namespace fnd

#endif
