/*
 * Answers which catalogue items a product has by matching its listed point types against the
 * search parameters, once per product. Results stay in the cache when the source is replaced;
 * Clear drops them.
 */
#include "mpl/MPL_MdrSupportedFeatures.h"

#include "glo/GLO_Exception.h"
#include "mpl/MPL_SearchParameters.h"

namespace mpl {

MdrSupportedFeatures_t& MdrSupportedFeatures_t::Instance()
{
    static MdrSupportedFeatures_t instance;
    return instance;
}

PoiTypeSource_t MdrSupportedFeatures_t::SetPoiTypeSource(PoiTypeSource_t source)
{
    std::swap(source, source_);
    return source;
}

const std::set<Items_t>& MdrSupportedFeatures_t::Get(std::uint16_t productId)
{
    auto it = cache_.find(productId);
    // An empty set is a cached answer too, so a product without items is not read again.
    if (it != cache_.end()) return it->second;
    SubtypeMap_t types;
    if (productId != 0 && source_) types = source_(productId);
    // Matching always uses the point-type catalogue; both catalogues share the item ids.
    std::set<Items_t> items;
    if (!types.empty()) {
        const MdbSearchParameters_t parameters(false);
        for (const auto& [type, bits] : types) {
            const std::set<Items_t> found = parameters.ItemsFor(type, bits);
            items.insert(found.begin(), found.end());
        }
        if (!items.empty()) items.insert(kItemAllPoi);
    }
    auto [entry, inserted] = cache_.emplace(productId, std::move(items));
    // Insertion could fail only if the source had itself filled this product's entry during the
    // call above.
    glo::Assert(inserted, __FILE__, __LINE__);
    return entry->second;
}

} // namespace mpl
