#ifndef FND_RESULTONMAP_H
#define FND_RESULTONMAP_H
// FND_ResultOnMap.h - a find result on the map window and in the lists: its picture in the
// feature images, its popup on the map (a point with its picture, an area or address by its
// name at its position, a user waypoint with its symbol), and the properties dialog of the map
// feature it stands for.

#include "fnd/FND_FindResult.h"
#include "map/MAP_NrstFeature.h"

#include <QIcon>

namespace map {
class ImageList_t;
class Window_t;
} // namespace map

namespace fnd {

// The index of the result's picture in the feature images (images may be null: the symbol
// table's choice); a result without its map whose picture is a late one (82 on) gets 1.
// glo::Assert_t for a user waypoint, whose symbol is its type.
int ResultImage(const FindResult_t& result, map::ImageList_t* images);

// The picture a results list shows for the result: a waypoint's symbol of the waypoint images,
// else its feature picture; an empty icon when the lists have none.
QIcon ResultIcon(const FindResult_t& result);

// The picture of the row that says nothing was found: the feature images' plain marker (type 0,
// subtype 255); an empty icon when there are no pictures.
QIcon NoResultsIcon();

// Marks the result on the map window with a popup.
void ShowOnMap(FindResult_t& result, map::Window_t& window);

// The map feature the result stands for (kind 3 a point, 7 an area); kind 8 (none) for a result
// without a feature or without its map.
map::NrstFeature_t ResultFeature(FindResult_t& result, map::Window_t* window);
// Whether the feature has a properties dialog, and that dialog run (false when it has none or
// its map failed; the user is told).
bool HasProperties(FindResult_t& result, map::Window_t* window);
bool ShowProperties(FindResult_t& result, map::Window_t* window);

} // namespace fnd

#endif
