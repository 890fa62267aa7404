#ifndef UDB_RENDERPOLYLINE_H
#define UDB_RENDERPOLYLINE_H
// UDB_RenderPolyline.h - a user-data line drawn over the map view: a band in the kind's colour
// with a thin black centre line (dotted when zoomed out), a dot for every isolated point, and at
// close zoom a marker at every vertex that does not crowd the marker drawn before it.

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "map/MAP_Projector.h"
#include "pal/gui/PAL_Dc.h"
#include "udb/UDB_PolylineStyle.h"

#include <cstdint>
#include <vector>

namespace udb {

// The base width of the projector's scale (1, 3 or 5 pixels).
std::int32_t PolylineBaseWidth(const map::Projector_t& projector);

// The clip region, background colour and background mode of the context are as before
// afterwards, also when a drawing call throws. Kinds: 0 normal, 1 selected, 2 selected stretch.
void RenderPolyline(pal::gui::Dc_t& dc, const map::Projector_t& projector, const std::vector<geo::Position_t>& positions,
                    const geo::Box_t& box, std::int32_t kind);

// A dot in the kind's colour filling the outer square, with a black centre filling the inner.
void DrawPolylineMarker(pal::gui::Point_t at, pal::gui::Dc_t& dc, const MarkerSquare_t& inner,
                        const MarkerSquare_t& outer, std::int32_t kind);
// A marker at the current position unless its outer square meets the previous marker's; the
// previous position becomes the current one when the marker was drawn.
void DrawPolylineVertexMarker(const map::Projector_t& projector, geo::Position_t& previous,
                              const geo::Position_t& current, pal::gui::Dc_t& dc, const MarkerSquare_t& inner,
                              const MarkerSquare_t& outer, std::int32_t kind);

} // namespace udb

#endif
