#ifndef APP_GUIDANCEBOX_H
#define APP_GUIDANCEBOX_H
// APP_GuidanceBox.h - the auto zoom's box while guiding: the road from the vehicle to the next
// turn with margins (in track up a screen box even about the vehicle), the level that fits it and
// whether the view already holds it. Works on a copy of the window's projector only.

#include "geo/GEO_Position.h"
#include "map/MAP_GenericBox.h"
#include "map/MAP_Projector.h"
#include "map/MAP_ZoomScale.h"

#include <vector>

namespace app {

// Screen coordinates the track-up search works within (those of 16-bit drawing calls).
constexpr double kGuidanceScreenLow = -8192;
constexpr double kGuidanceScreenHigh = 8191;

// path: the vehicle first, the next turn last (GuidancePath of the navigator). The box reaches a
// twentieth of the view beyond both ends. North up it is the geographic box; track up it is a
// screen rectangle of a projector copy (turned as the view), found level by level from the most
// detailed until no corner lies on the screen limits, and made even about the vehicle's x so
// that the vehicle stays on the window's vertical centre line. An empty path gives the empty box.
map::GenericMapBox_t ComputeGuidanceBox(const map::Projector_t& view, const map::UnitsZoomScaleIntf_t& table,
                                        const std::vector<geo::Position_t>& path, bool trackUp);

// The resolution of map coordinates.
constexpr int kGuidanceMapBits = 24;

// The most detailed level (the table's index, 0 the most detailed) at which the box is strictly
// smaller than the view's window both ways, but not more detailed than finest nor than the maps
// can show (the view's detail bits at most one beyond the map coordinates' 24: finer levels of
// the metric tables would only say "Zoomed in beyond the map detail"); the coarsest level when
// it fits nowhere.
unsigned GuidanceFitLevel(const map::Projector_t& view, const map::UnitsZoomScaleIntf_t& table,
                          const map::GenericMapBox_t& box, unsigned finest);

// Whether moving the map cannot show more of the box: the view holds all of it, or it is wider
// or taller than the window.
bool GuidanceBoxInView(const map::Projector_t& view, const map::GenericMapBox_t& box);

geo::Position_t GuidanceBoxCentre(const map::GenericMapBox_t& box);

} // namespace app

#endif
