#ifndef MAP_MPLLABELS_H
#define MAP_MPLLABELS_H
// MAP_MplLabels.h - the map window's side of labels and symbols for maps of the map product
// library: the label texts of points, lines and areas read with their options, handed to the
// placement grid, and what a point's symbol choice reads of its record.

#include "map/MAP_Dymo.h"
#include "map/MAP_PointSymbol.h"
#include "mpl/MPL_Map.h"

#include <vector>

namespace map {

// A point's type, subtype and auxiliary information for its symbol (marine colours, category
// pictures). The engine's information record keeps the bytes after the kind in code1, code2.
PointSymbolInput_t PointSymbolInputOf(const mpl::Point_t& point);

// Adds the label of a drawn point (at its screen position) to the grid; true when placed.
bool AddMapPointLabel(Dymo_t& dymo, mpl::Map_t& map, const mpl::Point_t& point, IntPoint_t at,
                      const PointSymbol_t& symbol, int symbolOpaqueColumn);
// Adds the label of one drawn screen part of a line; scaleValue is the projector's scale.
bool AddMapLineLabel(Dymo_t& dymo, mpl::Map_t& map, const mpl::Line_t& line, const std::vector<IntPoint_t>& part,
                     double scaleValue, const Dymo_t::ClipTest_t& clip = {});
// Adds the label of a drawn area given as screen polygons.
bool AddMapAreaLabel(Dymo_t& dymo, mpl::Map_t& map, const mpl::Area_t& area,
                     const std::vector<std::vector<IntPoint_t>>& parts, const Dymo_t::ClipTest_t& clip = {});

} // namespace map

#endif
