#ifndef APP_NAVTEXT_H
#define APP_NAVTEXT_H
// APP_NavText.h - the guidance texts of the language file: the messages that precede a target's
// name, the question before recalculating, and the names of the guided route and its start.

#include <cstdint>
#include <string>

namespace app {

enum NavTextId_t : std::uint32_t {
    kNavTextRecalculate = 424,  // the question when the route is left
    kNavTextDestination = 425,  // followed by the destination's name
    kNavTextViaPoint = 426,     // followed by the via point's name
    kNavTextArriving = 427,     // followed by the destination's name
    kNavTextRouteName = 464,    // the route guidance creates
    kNavTextStartName = 530,    // the start point of a calculated route
};

// The text of the language file; an English one when the file lacks it.
std::string NavText(NavTextId_t id);

} // namespace app

#endif
