#ifndef MAP_MPLPROPERTIES_H
#define MAP_MPLPROPERTIES_H
// MAP_MplProperties.h - the property dialogs of features found in product library maps: what
// the choice of dialog reads of a feature's object (its auxiliary kind, the extended point
// information) and the dialog made with the map's values: the city, region and postal code of
// points, a light's flashes and sectors, an exit's highway, the nautical chart a feature refers
// to and the text entities of paragraphs and charts.

#include "map/MAP_MarineText.h"
#include "map/MAP_NrstFeature.h"
#include "map/draw/MAP_FeatureProperties.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "pal/gui/PAL_Dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace map {

// The texts of a text entity of the map, in stored order; what a damaged entity holds before
// the damage, nothing for an entity the map lacks.
std::vector<TextEntity_t> ReadTextEntities(mpl::Map_t& map, std::uint32_t entity);
// The nautical chart record `number` (1-based) with its label texts; none when the map has no
// such record.
std::optional<MarineChart_t> ReadMarineChart(mpl::Map_t& map, std::uint32_t number);
// The chart dialog of record `number` with its rows and text entities; null without the record.
// The position is written in the grid, in degrees and minutes without one.
std::unique_ptr<MarineChartPropertiesDialog_t> MakeMarineChartDialog(mpl::Map_t& map, std::uint32_t number,
                                                                     const MarineUnits_t& units = {},
                                                                     const geo::Grid_t* grid = nullptr);

// The details of the feature's object; an empty record (no properties) for features of other
// maps or kinds.
NrstFeature_t::ObjectDetails_t ReadObjectDetails(const NrstFeature_t& feature);

// The tide dialog of a map's tide point (its object id and name), made by the tide displays,
// which build on this library and set it when the program starts; a maker that cannot make one
// tells the user why and gives null. Without a maker tide points have no properties dialog.
using TideDialogMaker_t = std::function<std::unique_ptr<pal::gui::Dialog_t>(mpl::Map_t& map, std::uint32_t pointId,
                                                                              const std::string& name)>;
TideDialogMaker_t& TideDialogMaker();

// The dialog of the feature's properties with its contents gathered, or null when it has none
// (or the dialog is one this build does not have: the tide dialog without its maker). A map
// that fails to give a text raises mpl::MdbException_t. Positions are written in the grid (the
// map window's).
std::unique_ptr<pal::gui::Dialog_t> MakePropertiesDialog(const NrstFeature_t& feature, const MarineUnits_t& units = {},
                                                         const geo::Grid_t* grid = nullptr);

// The depth and elevation units the map display settings choose for the marine lists; metres
// without settings.
MarineUnits_t DisplayMarineUnits();

// Runs the dialog modally; false when the feature has none, or when its map fails while the
// contents are gathered (the user is told so in a message box).
bool ShowProperties(const NrstFeature_t& feature, const MarineUnits_t& units = {}, const geo::Grid_t* grid = nullptr);

} // namespace map

#endif
