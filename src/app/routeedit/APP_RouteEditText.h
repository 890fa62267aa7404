#ifndef APP_ROUTEEDITTEXT_H
#define APP_ROUTEEDITTEXT_H
// APP_RouteEditText.h - the texts of the avoidances dialog, its tools, list and rename dialogs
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
};

inline std::string RouteEditText(std::uint32_t id) { return Text(id); }

} // namespace app

#endif
