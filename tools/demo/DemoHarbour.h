#ifndef TOOLS_DEMO_DEMOHARBOUR_H
#define TOOLS_DEMO_DEMOHARBOUR_H
// DemoHarbour.h - the tide station of Demo Town's harbour: the harmonic constants of a real
// public-domain station (NOAA CO-OPS 8443970, Boston Harbor, as xtide-data gives them) at the
// town's standard time, written into the map's tide table.

#include "support/SUP_MapLbl.h"
#include "support/SUP_MapTide.h"

#include <cstdint>

namespace demo {

constexpr const char* kHarbourName = "Demo Town Harbour";
constexpr int kHarbourMinutes = 60;  // Central European Time

// The station's record as the map holds it.
support::TideStationRecord_t HarbourStation();
// Writes the station into the map's tide table and returns the number of the tide point's
// properties record (which names the point by `nameLabel`).
std::uint32_t AddHarbourTide(support::LblBuilder_t& lbl, std::uint32_t nameLabel);

} // namespace demo

#endif
