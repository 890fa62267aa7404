#ifndef MPL_CATEGORY_H
#define MPL_CATEGORY_H
// MPL_Category.h - the two catalogues of the category tree: one by the point types and subtypes
// of the maps' own point records, one by the category codes of the products' map directories.
// Both use the same item ids and names. Every entry is built once, on first use, and lives to
// the end of the process; the first use must be on one thread.

#include "mpl/MPL_ItemComponent.h"

#include <vector>

namespace mpl {

enum class CatalogueKind_t { kPointTypes, kMapDirectory };

// The top-level entries of a catalogue, in the order the root receives them (202, 206, 221,
// 220, 227, 229, 222, 223, 230, 224, 231, 225, 226, 232, 228, 233, 234), without the custom entry.
const std::vector<ItemComponent_t*>& CatalogueTopLevel(CatalogueKind_t kind);
// The custom entry 201 (point types only).
ItemComponent_t* CatalogueCustomItem();

} // namespace mpl

#endif
