#ifndef MAP_REGION_H
#define MAP_REGION_H
// MAP_Region.h - the window regions a projector describes (the world's part of the window, a
// map box's part) made into drawing regions.

#include "map/MAP_Projector.h"
#include "pal/gui/PAL_Dc.h"

namespace map {

// The union of the pieces; an empty shape gives the empty region.
pal::gui::Region_t MakeRegion(const RegionShape_t& shape);

} // namespace map

#endif
