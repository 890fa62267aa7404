#ifndef FND_SUPPORTEDFEATURES_H
#define FND_SUPPORTEDFEATURES_H
// FND_SupportedFeatures.h - which categories of points of interest a product's search index
// actually holds, read from the index's type lists (its type groups and the subtypes of their
// points), so that the find dialogs offer those categories alone.

#include "mpl/MPL_ItemComponent.h"

#include <cstdint>

struct MDB_mdr_type;

namespace fnd {

// Type group -> subtype bits of the points the index lists under it (subtypes 0 to 31); empty
// for an index without type lists. Engine failures throw mpl::MdbException_t.
mpl::SubtypeMap_t IndexTypeGroups(MDB_mdr_type* mdr);

// The map point types (with their subtype bits) of the categories the groups stand for: each
// category entry of the index's catalogue that names a group and its subtypes gives those point
// types of the same entry of the point-type catalogue that no entry the groups lack shares.
// Entries of a whole category are left to their subcategories.
mpl::SubtypeMap_t PointTypesOfGroups(const mpl::SubtypeMap_t& groups);

// The source of the supported categories: the point types the search index of the product
// family lists (the family's product whose index is open, or opens); empty without an index
// or when its type lists cannot be read (every category is then offered).
mpl::SubtypeMap_t DirectoryPoiTypes(std::uint16_t productFamily);
// Installs DirectoryPoiTypes as the categories' source (once; later calls change nothing).
void InstallSupportedFeatureSource();

} // namespace fnd

#endif
