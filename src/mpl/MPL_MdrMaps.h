#ifndef MPL_MDRMAPS_H
#define MPL_MDRMAPS_H
// MPL_MdrMaps.h - the maps behind a search index's records: its address and intersection
// searches open the map of a record's map number (the product family's map of that id, found
// through the family's map index) and close it when done. One map is open at a time.

#include "mapengine/queries/MDB_Mdr.h"
#include "mpl/MPL_Utilities.h"

#include <cstdint>
#include <memory>

namespace mpl {

struct MdrMapContext_t {
    MDB_mdr_type* mdr = nullptr;
    std::uint16_t familyId = 0;
    ProductSources_t sources;
    std::unique_ptr<Map_t> open;  // the map handed out, until it is closed
};

// Opens the map of the index's map number into the context and hands out its record: 0; the
// index's status when the number is out of range (1) or unreadable; 1 when the map cannot be
// located or opened. A map without a sort table of its own reads the index's; when that fails
// the map is closed again and the status returned. Never throws.
int OpenMdrMap(MdrMapContext_t& context, std::uint32_t mapNumber, MDB_map_type** map);
// Closes the map the context holds, if any. 0.
int CloseMdrMap(MdrMapContext_t& context);

// Makes the index's searches open their maps through the context (which must outlive them).
void InstallMdrMapSource(MdrMapContext_t& context);

} // namespace mpl

#endif
