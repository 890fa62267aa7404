#ifndef MAP_NEARBYFEATURES_H
#define MAP_NEARBYFEATURES_H
// MAP_NearbyFeatures.h - what lies under a pixel of the map window: the searches of the hover
// popups and the right click merged into one result in a fixed order (points, special points,
// the road junction, lines, areas), its feature records, the texts of the feature-choice menu
// and the escaping of names for menus. The window gives the search its maps, centre and radius
// (8 pixels at the current scale).

#include "map/MAP_Categories.h"
#include "map/MAP_Nearest.h"
#include "map/MAP_NrstFeature.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace map {

struct NearbyResult_t {
    std::vector<Nearest_t::NearestPoint_t> points;
    std::vector<Nearest_t::NearestPoint_t> specialPoints;  // type 29, subtypes 0 and 1
    Nearest_t::NearestIntersection_t junction;
    bool junctionFound = false;
    std::string junctionText;
    std::vector<Nearest_t::NearestLine_t> lines;
    std::vector<Nearest_t::NearestArea_t> areas;

    std::size_t Count() const
    {
        return points.size() + specialPoints.size() + lines.size() + areas.size() + (junctionFound ? 1 : 0);
    }
};

// The excluding point filter of the search: the fixed rows, the special points (searched on
// their own) and, unless a popup request stands within the search bounds, the points the map
// does not draw.
CategoryFilter_t NearbyPointFilter(const CategoryFilter_t* hiddenPoints);

// Runs the searches over the search object's maps and merges them: at most 25 points and 25
// special points, the junction, lines one per name (without the road classes when a junction
// was found), and areas (only the two always-listed area kinds when anything else was found).
NearbyResult_t FindNearbyFeatures(Nearest_t& search, const CategoryFilter_t& pointFilter);

// One record per entry in result order: points as kind 3 with the feature images, the junction
// as kind 4, lines as kind 6, areas as kind 7.
std::vector<NrstFeature_t> NearbyFeatureRecords(const NearbyResult_t& result, Window_t* window, const void* images,
                                                const NrstFeature_t::ImageFor_t& imageFor,
                                                mat::ElevationUnits_t elevationUnit);

// The items of the feature-choice menu in result order (already escaped for a menu); a
// point's category name comes from categoryOf when it has one.
using CategoryNameOf_t = std::function<std::optional<std::string>(std::uint16_t type, std::uint8_t subtype)>;
std::vector<std::string> FeatureChoiceTexts(const NearbyResult_t& result, const CategoryNameOf_t& categoryOf = {});

// '&' doubled, runs of double quotes reduced to one.
std::string EscapeMenuText(std::string text);

} // namespace map

#endif
