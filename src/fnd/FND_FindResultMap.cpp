// FND_FindResultMap.cpp - the parts of a find result that read its map: points and areas of
// interest and city points made into results, the position of a city of a map's own table
// refined to the city point of the detailed map, and the location text a city point gets
// before it is remembered.

#include "fnd/FND_FindResult.h"

#include "fnd/FND_NearestSearch.h"

#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "mpl/MPL_SearchParameters.h"
#include "mpl/MPL_Utilities.h"

#include <algorithm>

namespace fnd {

namespace {

constexpr std::uint32_t kFeatureNameFlags = 0x800;
constexpr std::uint32_t kFeaturePlaceFlags = 0x10;

// The point types of cities, every subtype.
const mpl::TypeFilter_t& CityTypeFilter()
{
    static const mpl::TypeFilter_t filter = mpl::MdbSearchParameters_t().BuildTypeFilter(202, 0);
    return filter;
}

// The whole map at its most detailed level.
mpl::Criteria_t WholeMapCriteria(mpl::Map_t& map)
{
    const MDB_map_info_type& info = map.MapInfo();
    mpl::Criteria_t criteria;
    criteria.bits = 0;
    for (std::uint8_t i = 0; i < info.level_count && i < MDB_LEVELS; ++i) criteria.bits = std::max(criteria.bits, info.level_bits[i]);
    if (criteria.bits == 0) criteria.bits = 24;
    criteria.box = geo::Box_t(info.box.north, info.box.south, info.box.east, info.box.west);
    return criteria;
}

// Of the city points of that name in the map, the one nearest to the position (of equal
// distances the first found).
glo::Optional_t<geo::Position_t> NearestCityPoint(mpl::Map_t& map, const std::string& name, const geo::Position_t& near)
{
    mpl::Criteria_t criteria = WholeMapCriteria(map);
    criteria.filter = CityTypeFilter();
    const MDB_srt_type* order = MDB_map_srt(map.Record());
    glo::Optional_t<geo::Position_t> best;
    std::uint32_t bestDistance = 0;
    for (const mpl::Point_t& p : map.SearchPoints(criteria)) {
        if (p.point.label < 0) continue;
        if (!mpl::LabelEqual(order, MapLabelText(map, static_cast<std::uint32_t>(p.point.label), kFeatureNameFlags), name)) continue;
        const geo::Position_t at(p.point.latitude, p.point.longitude);
        const std::uint32_t distance = geo::ArcDistance(at, near);
        if (best.IsSet() && distance >= bestDistance) continue;
        best.Assign(at);
        bestDistance = distance;
    }
    return best;
}

// The detailed map that covers the position: of the coverage areas of the map (a base map),
// else of the product's detailed maps, the first whose bounds hold it; null when none does.
std::shared_ptr<mpl::Map_t> CoveringDetailedMap(mpl::Map_t& map, std::uint32_t productCode, const geo::Position_t& at)
{
    try {
        return std::make_shared<mpl::Map_t>(
            mpl::MapBoundingPolys(map, MDB_position_type{at.GetLatitude(), at.GetLongitude()}, std::string(), 24));
    } catch (const mpl::Exception_t&) {
        // A base map without coverage areas (or a detailed map): the product's own list.
    }
    std::vector<std::shared_ptr<mpl::Map_t>> maps;
    try {
        maps = OpenProductDetailMaps(productCode != 0 ? productCode : map.GetMapKey());
    } catch (const glo::Exception_t&) {
        return nullptr;  // a product no longer installed: the position as found
    }
    for (std::shared_ptr<mpl::Map_t>& candidate : maps) {
        const geo::Box_t box = candidate->GetBoundingBox();
        if (!box.IsEmpty() && at.GetLatitude() >= box.South() && at.GetLatitude() <= box.North() &&
            box.ContainsLongitude(at.GetLongitude()))
            return candidate;
    }
    return nullptr;
}

} // namespace

std::int32_t CentreOf(std::int32_t a, std::int32_t b)
{
    return a / 2 + (b - b / 2);
}

bool FeatureKindType(std::uint8_t kind, std::uint16_t& type, std::uint32_t& physicalType)
{
    static constexpr std::uint16_t kPointTypes[] = {0x0D, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
                                                    0x30, 0x28, 0x59, 0x64, 0x65, 0x66, 0x12};
    physicalType = FindResult_t::Point;
    if (kind >= 1 && kind <= 14) {
        type = kPointTypes[kind - 1];
        return true;
    }
    physicalType = FindResult_t::Area;
    if (kind == 64) type = 0x49;
    else if (kind == 65 || kind == 66) type = 0x65;
    else return false;
    return true;
}

FindResult_t MakeFeatureResult(const std::shared_ptr<mpl::Map_t>& map, std::uint32_t productCode, const FeatureHit_t& hit,
                               std::uint32_t searchType)
{
    glo::Assert(map != nullptr && map->IsOpen(), __FILE__, __LINE__);
    FindResult_t result;
    result.featureId = hit.featureId;
    result.subtype = hit.subtype;
    result.searchType = searchType;
    result.productId = productCode;
    // A kind byte the index does not use is damage, not a place.
    glo::Assert(FeatureKindType(hit.kind, result.type, result.physicalType), __FILE__, __LINE__);
    if (result.physicalType == FindResult_t::Point) {
        const mpl::Point_t point = map->GetPoint(hit.featureId);
        result.position = geo::Position_t(point.point.latitude, point.point.longitude);
        result.name = map->GetPointLabel(point.point, kFeatureNameFlags);
    } else {
        const mpl::Area_t area = map->GetArea(hit.featureId);
        result.position = geo::Position_t(CentreOf(area.area.south, area.area.north), CentreOf(area.area.west, area.area.east));
        if (area.area.label > 0) result.name = MapLabelText(*map, static_cast<std::uint32_t>(area.area.label), kFeatureNameFlags);
    }
    const std::string region = hit.region.empty() ? SinglePlaceName(*map, 2) : hit.region;
    const std::string country = hit.country.empty() ? SinglePlaceName(*map, 3) : hit.country;
    result.locationName = JoinLocation(hit.city, region, country);
    result.map = map;
    return result;
}

geo::Position_t FindResult_t::GetPosition() const
{
    if (searchType != MapCity || !map) return position;
    if (refinedPosition.IsSet()) return refinedPosition.Get();
    try {
        std::shared_ptr<mpl::Map_t> detailed = CoveringDetailedMap(*map, productId, position);
        const glo::Optional_t<geo::Position_t> found =
            detailed ? NearestCityPoint(*detailed, name, position) : glo::Optional_t<geo::Position_t>();
        // Nothing kept when no point has the name: the next call looks again.
        if (!found.IsSet()) return position;
        refinedPosition = found;
        return found.Get();
    } catch (const mpl::Exception_t&) {
        return position;
    }
}

void FindResult_t::CompleteLocation()
{
    if (searchType != City || !locationName.empty() || GetMap() == nullptr || featureId == kNoFeature) return;
    const mpl::Point_t point = map->GetPoint(featureId);
    if (point.point.label < 0) return;
    for (std::uint32_t city = 1;; ++city) {
        MDB_point_addr_refs_type refs;
        refs.city = city;
        // The end of the city table (or a city that cannot be read) ends the walk.
        if (MDB_point_addr_refs(map->Record(), &refs, true) != MDB_OK) return;
        if (refs.city_label != point.point.label) continue;
        const auto label = [this](std::int32_t id) {
            return id > 0 ? MapLabelText(*map, static_cast<std::uint32_t>(id), kFeaturePlaceFlags) : std::string();
        };
        locationName = JoinLocation(std::string(), label(refs.region_label), label(refs.country_label));
        return;
    }
}

} // namespace fnd
