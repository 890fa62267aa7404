/*
 * Gives the texts of the route and avoidances dialogs fixed numbers and turns such a number into a
 * string through Text of the application shell. No state is kept here; the stops page, for
 * instance, calls RouteEditText and converts the result to a Qt string for its buttons and
 * messages. The number is all that reaches Text, so a changed value asks for a different text.
 */
#ifndef APP_ROUTEEDITTEXT_H
#define APP_ROUTEEDITTEXT_H
// APP_RouteEditText.h - the texts of the route dialog with its stops, and of the avoidances
// dialog, its tools, list and rename dialogs
// (lang/tarvik/route_edit.vrc).

#include "app/shell/APP_Text.h"

#include <cstdint>
#include <string>

namespace app {

enum RouteEditTextId_t : std::uint32_t {
    kTextStart = 64600,
    kTextEnd = 64601,
    kTextNoAvoidances = 64602,
    kTextNoRoadFound = 64603,
    kTextRoad = 64604,
    kTextAllProducts = 64605,
    kTextKind = 64606,
    kTextMapProduct = 64607,
    kTextDelete = 64608,
    kTextProperties = 64609,
    kTextDialogTitle = 64610,
    kTextProductLabel = 64611,
    kTextPickRoad = 64612,
    kTextPickStart = 64613,
    kTextPickEnd = 64614,
    kTextPickArea = 64615,
    kTextSelect = 64616,
    kTextZoomIn = 64617,
    kTextZoomOut = 64618,
    kTextRoadTitle = 64619,
    kTextAreaTitle = 64620,
    kTextName = 64621,
    kTextNameEmpty = 64622,
    kTextNameTaken = 64623,
    kTextHint = 64624,
    kTextArea = 64625,
    kTextNoProduct = 64626,
    // The numbers jump from 64626 to 64630, so an enumerator added just above without a value
    // would become 64627 and leave the values below unchanged.
    kTextRouteTitle = 64630,
    kTextRouteName = 64631,
    kTextAutoName = 64632,
    kTextShowOnMap = 64633,
    kTextShowRoute = 64634,
    kTextNavigate = 64635,
    kTextStops = 64636,
    kTextEndOfRoute = 64637,
    kTextStopsFolded = 64638,
    kTextRouteNameEmpty = 64639,
    kTextRouteNameTaken = 64640,
    kTextRecalculate = 64641,
    kTextReverse = 64642,
    kTextAddWaypoints = 64643,
    kTextStopProperties = 64644,
    kTextProfile = 64645,
    kTextUndo = 64646,
    kTextRedo = 64647,
    kTextCut = 64648,
    kTextCopy = 64649,
    kTextPaste = 64650,
    kTextDeleteStops = 64651,
    kTextMoveUp = 64652,
    kTextMoveDown = 64653,
    kTextFindByName = 64654,
    kTextFindRecent = 64655,
    kTextLink = 64656,
    kTextDirections = 64657,
    kTextSelectAll = 64658,
    kTextAddStop = 64659,
    kTextFindNearest = 64660,
    kTextFindNearStop = 64661,
};

// Takes a plain number, to which the unscoped enum converts implicitly.
inline std::string RouteEditText(std::uint32_t id) { return Text(id); }

} // namespace app

#endif
