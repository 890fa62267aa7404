/*
 * Selects the ids of a product's installed maps by walking its region list and keeping the leaf
 * regions that the availability cache reports as present. The box, polyline and list-all searches
 * share that walk and differ only in the test applied to each leaf. The results are appended to
 * the caller's vector, so ids already in it stay.
 */
#include "tdb/TDB_Utilities.h"

#include "tdb/TDB_Product.h"
#include "tdb/TDB_Region.h"

#include <algorithm>

namespace tdb {

namespace {

template <class Accept_t>
void ForEachInstalledMap(const Product_t& product, MapAvailabilityCache_t& cache, Accept_t accept)
{
    for (const auto& entry : product.GetRegions()) {
        const auto* leaf = dynamic_cast<const LeafRegion_t*>(entry.second);
        if (leaf != nullptr && cache.IsMapAvailable(product.GetCode(), entry.first)) accept(*leaf);
    }
}

} // namespace

BoundingBox_t ToBoundingBox(const geo::Box_t& box)
{
    return BoundingBox_t(box.North(), box.East(), box.South(), box.West());
}

void FindMapsInBox(const BoundingBox_t& box, const Product_t& product, std::vector<std::uint32_t>& maps,
                   MapAvailabilityCache_t& cache)
{
    ForEachInstalledMap(product, cache, [&](const LeafRegion_t& leaf) {
        if (box.Intersects(leaf.GetBoundingBox())) maps.push_back(leaf.GetId());
    });
}

void FindMapsAlongPolyline(const geo::Polyline_t& positions, const Product_t& product,
                           std::vector<std::uint32_t>& maps, MapAvailabilityCache_t& cache)
{
    glo::Assert(positions.size() >= 2, __FILE__, __LINE__);
    std::vector<std::uint32_t> candidates;
    // The box round the whole polyline narrows the maps once, cache lookups included; the segment
    // loop then only compares boxes.
    FindMapsInBox(ToBoundingBox(geo::Box_t::FromPolyline(positions)), product, candidates, cache);
    std::vector<std::uint32_t> found;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        const BoundingBox_t segment = ToBoundingBox(geo::Box_t::FromSegment({positions[i - 1], positions[i]}));
        for (std::uint32_t candidate : candidates)
            if (segment.Intersects(product.GetRegions().GetRegion(candidate).GetBoundingBox()))
                found.push_back(candidate);
    }
    // A map met by several segments is found once per segment. std::unique drops only neighbouring
    // repeats, hence the sort: 3, 7, 3 becomes 3, 7. Working in a local vector leaves the caller's
    // earlier entries unsorted and untouched.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    maps.insert(maps.end(), found.begin(), found.end());
}

void FindAvailableMaps(const Product_t& product, std::vector<std::uint32_t>& maps, MapAvailabilityCache_t& cache)
{
    ForEachInstalledMap(product, cache, [&](const LeafRegion_t& leaf) { maps.push_back(leaf.GetId()); });
}

} // namespace tdb
