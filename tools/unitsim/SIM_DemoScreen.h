#ifndef SIM_DEMOSCREEN_H
#define SIM_DEMOSCREEN_H
// SIM_DemoScreen.h - a screen to show for the simulated unit's screen shot: the packets a unit
// of the wide 16-colour kind (its default product) sends, a 160 x 240 picture of a compass rose
// on coloured bands, in pieces of 192 bytes.

#include "iol/IOL_Frame.h"

#include <vector>

namespace sim {

std::vector<iol::Frame_t> DemoScreenPackets();

} // namespace sim

#endif
