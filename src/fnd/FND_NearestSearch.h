#ifndef FND_NEARESTSEARCH_H
#define FND_NEARESTSEARCH_H
// FND_NearestSearch.h - the places of a category near a position: the points of the maps that
// cover a circle whose names contain a text, strictly inside the circle, nearest first (equal
// distances by name), at most a given number; the search distance as the dialogs keep it (whole
// semicircles of arc on the equator, at most a quarter of the earth); the find results made of
// the hits; the user's own waypoints near a position.

#include "fnd/FND_FindResult.h"
#include "geo/GEO_Polyline.h"
#include "mpl/MPL_Map.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace udb {
class Database_t;
}

namespace fnd {

// Metres of one semicircle of arc on the equator (a 2^32-th of its length).
constexpr double kMetresPerSemicircle = 40075016.68557844 / 4294967296.0;
// The radius of the sphere the distances are measured on.
constexpr double kEarthRadius = 6378137.0;
// The longest search distance: a quarter of the earth's circumference.
constexpr std::uint32_t kMaxSearchSemicircles = 1u << 30;

// Metres as whole semicircles, cut toward zero, at most kMaxSearchSemicircles (the clamp comes
// first, in floating point, so a huge or invalid distance cannot overflow); negative gives 0.
std::uint32_t DistanceToSemicircles(double metres);
// The distance as the dialogs keep it: the whole semicircles of DistanceToSemicircles in metres.
double QuantiseDistance(double metres);
// The distance of a typed number of display units: at least 0.1 of the unit, quantised.
// metresPerUnit: metres of one display unit.
double TypedDistance(double units, double metresPerUnit);

// Metres along the great circle between two positions on the sphere of kEarthRadius.
double SphereDistance(const geo::Position_t& a, const geo::Position_t& b);

// The kind of search (FindResult_t::SearchType_t) of a category type: 202 gives cities, 206 and
// 220 to 234 points of interest; glo::Assert_t for any other type.
std::uint32_t GetFeatureSearchKind(std::int32_t type);

struct NearestQuery_t {
    geo::Position_t centre;
    double radius = 0;           // metres; hits lie strictly inside
    mpl::TypeFilter_t categories;  // the point types (mode 1) searched
    std::string text;            // UTF-8; the names must contain it (case aside); empty: any
    std::uint16_t maxCount = 50;
    // Whether the maps' in-memory point indexes are used (built at a map's first search); off,
    // every search reads the points from the maps' files. The results are the same.
    bool useIndex = true;
};

struct NearestHit_t {
    std::string name;    // the point's label as the user reads it (UTF-8)
    double distance = 0;  // metres from the centre
    geo::Position_t position;
    std::uint32_t objectId = 0;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
    std::shared_ptr<mpl::Map_t> map;
};

// Every detailed map of an installed product, opened for a nearest search (those that do not
// open are left out): what the map window opens when a circle covers the whole product.
std::vector<std::shared_ptr<mpl::Map_t>> OpenProductDetailMaps(std::uint32_t productCode);

// The search over open maps (each map's state is kept as it was). cancelled is polled before
// each map and between candidate points, and inside the maps' scans; true throws
// glo::Terminate_t. The hits of all maps are merged, ordered and cut to maxCount.
std::vector<NearestHit_t> SearchNearestPoints(const std::vector<std::shared_ptr<mpl::Map_t>>& maps,
                                              const NearestQuery_t& query, const std::function<bool()>& cancelled);

// The name of a kind of point as the category tree has it (the sub-category's, else the
// category's); empty for a kind the tree does not list.
std::string PointKindName(std::uint16_t type, std::uint8_t subtype);

// The find result of a hit (one without a name called by its kind): its name and position, the city (when the point's address names
// one), region and country of its map as the location text.
FindResult_t MakeNearestResult(const NearestHit_t& hit, std::uint32_t productCode, std::uint32_t searchKind);

// The user's own waypoints strictly inside the circle (radius in metres) whose names contain the
// text (case aside), nearest first, at most limit of them.
std::vector<FindResult_t> FindWaypointsNear(const udb::Database_t& database, const geo::Position_t& centre, double radius,
                                            const std::string& text, std::size_t limit, std::uint32_t productCode);

} // namespace fnd

#endif
