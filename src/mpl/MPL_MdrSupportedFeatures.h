#ifndef MPL_MDRSUPPORTEDFEATURES_H
#define MPL_MDRSUPPORTEDFEATURES_H
// MPL_MdrSupportedFeatures.h - which catalogue items a product's map directory holds points of:
// computed once per product from the point types the directory lists, then kept for the run.
// User-interface thread only.

#include "glo/GLO_NonCopyable.h"
#include "mpl/MPL_ItemComponent.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace mpl {

// The point types (with their subtype bits) a product's map directory lists; empty when the
// product has no open directory. Failures (the directory's own exceptions) pass out.
using PoiTypeSource_t = std::function<SubtypeMap_t(std::uint16_t productId)>;

class MdrSupportedFeatures_t : private glo::NonCopyable_t {
public:
    virtual ~MdrSupportedFeatures_t() = default;
    static MdrSupportedFeatures_t& Instance();

    // The map directory installs how point types are read; none (the start) lists nothing.
    // Returns the previous source.
    PoiTypeSource_t SetPoiTypeSource(PoiTypeSource_t source);

    // The items of a product, computed on the first request; product 0 has none. A failure
    // caches nothing, so the next request tries again.
    const std::set<Items_t>& Get(std::uint16_t productId);
    bool IsSupported(std::uint16_t productId, Items_t item) { return Get(productId).count(item) != 0; }
    bool HasFeatures(std::uint16_t productId) { return !Get(productId).empty(); }

    // Forgets every product (tests, a new catalogue).
    void Clear() { cache_.clear(); }

private:
    MdrSupportedFeatures_t() = default;
    PoiTypeSource_t source_;
    std::map<std::uint16_t, std::set<Items_t>> cache_;
};

} // namespace mpl

#endif
