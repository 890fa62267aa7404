#ifndef APP_MAPWINDOWTIDES_H
#define APP_MAPWINDOWTIDES_H
// APP_MapWindowTides.h - where the map window opens the tide dialog of a tide station point and
// the sun and moon dialog of a place.

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <cstdint>
#include <string>

namespace mpl {
class Map_t;
}
namespace pal::gui {
class Window_t;
}

namespace app {

// The tide dialog of the map's tide point (one day from now); a station its map cannot give is
// reported in a message box. Fills the navigation entry point for the map window's commands.
// A station whose data the prediction cannot use (no constituents, an unknown one) is reported too.
void ShowTideDialog(mpl::Map_t& map, std::uint32_t pointId, const std::string& title, pal::gui::Window_t* parent);
void ConnectTideEntry(pal::gui::Window_t* mapWindow);

// The sun and moon dialog for a place and a time.
void ShowCelestialDialog(const geo::Position_t& position, glo::Time_t time, pal::gui::Window_t* parent);

} // namespace app

#endif
