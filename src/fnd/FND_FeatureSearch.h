#ifndef FND_FEATURESEARCH_H
#define FND_FEATURESEARCH_H
// FND_FeatureSearch.h - points of interest and cities found by name through the product's map
// directory: the names the name edits suggest, the text an edit keeps of what the user typed,
// the search that a worker runs over each place candidate, and the find result of a found
// point (its map's own point for the position and name, the index's place for the location).

#include "fnd/FND_FindResult.h"
#include "fnd/FND_NameSearch.h"
#include "mpl/MPL_MapDirectory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

// Kinds of a point search (GetFeatureSearchKind): points of interest, cities.
constexpr std::uint32_t kFeatureKindPoi = 0, kFeatureKindCity = 3;

// Everything a worker reads and the results it writes (shared with the caller).
struct FeatureSearchWork_t {
    mpl::MapDirectory_t* directory = nullptr;  // open for the whole run; nothing else uses it meanwhile
    mpl::CscFilter_t candidates;
    mpl::FeatureCriteria_t criteria;           // mode 3: the names that begin with the text
    std::uint32_t kind = kFeatureKindPoi;
    std::uint16_t limit = 50;
    std::vector<FindResult_t> results;
};

// Each candidate in turn (its place and maps in the criteria) until the results reach the
// limit, then the results in name order (FeatureResultLess_t). A cancel (the control's, or
// the engine stopped by it) ends the run with glo::Terminate_t.
void RunFeatureSearch(FeatureSearchWork_t& work, NameSearchControl_t& control);

// A point the directory found, in its map (opened by the caller): the map's point gives the
// position and the name (the index's name when the map's has none), the index's place the
// city (not for a city itself), region and country.
FindResult_t MakeFeatureResult(const mpl::FoundFeature_t& hit, std::uint32_t kind, mpl::MapDirectory_t& directory,
                               std::shared_ptr<mpl::Map_t> map);

// The names of the points of the criteria that begin with the text, each once, at most max:
// what a name edit suggests while the user types.
std::vector<std::string> FeatureNames(mpl::MapDirectory_t& directory, mpl::FeatureCriteria_t criteria,
                                      const std::string& text, std::size_t max);

// What a name edit keeps of a text (cut to 150 characters): the first point's name when the
// text is that whole name (case and accents aside), the text as typed when it is only the
// beginning of the name and partial text is accepted, else nothing (empty).
std::string SelectFeatureText(mpl::MapDirectory_t& directory, mpl::FeatureCriteria_t criteria, const std::string& text,
                              bool partial);

// The first characters of a UTF-8 text, at most max of them.
std::string CutText(const std::string& text, std::size_t max);

} // namespace fnd

#endif
