// APP_ContextMenu.cpp - the items of the main map window's context menu.

#include "APP_ContextMenu.h"

#include "app/shell/APP_Text.h"

namespace app {

namespace {

// Puts the map window's context menu together from a snapshot of the tool, selection and clipboard
// state, without changing any of them. BuildContextMenu first adds the group that belongs to the
// tool mode, then the groups shared by all modes, in a fixed order. The builder appends to the
// caller's vector and suppresses needless separators, so each group can simply ask for one before
// its items. Two flags carry decisions from the mode switch to the later part: whether the route
// commands are already in, and whether a finish command must close the menu.
class ContextMenuBuilder_t {
public:
    explicit ContextMenuBuilder_t(std::vector<pal::MenuItem_t>& menu) : menu_(menu) {}

    void Separator()
    {
        // Nothing is added at the top of the menu or right after another separator, so a group
        // whose conditions all fail leaves no double line.
        if (menu_.empty() || menu_.back().kind == pal::MenuItemKind_t::kSeparator) return;
        pal::MenuItem_t item;
        item.kind = pal::MenuItemKind_t::kSeparator;
        menu_.push_back(item);
    }
    void Add(std::uint32_t id, std::string text)
    {
        pal::MenuItem_t item;
        item.id = id;
        item.text = std::move(text);
        menu_.push_back(std::move(item));
    }
    void Add(std::uint32_t id, std::uint32_t textId) { Add(id, Text(textId)); }

private:
    // A reference to the vector that BuildContextMenu returns; it must outlive the builder.
    std::vector<pal::MenuItem_t>& menu_;
};

// Starts its own group, so the items specific to a mode have to be added before this call.
void ContextMenuCommonItems(ContextMenuBuilder_t& menu, const ContextMenuInput_t& in)
{
    menu.Separator();
    if (in.productCanRoute) menu.Add(kCmdGoTo, 413);
    if (in.selectedWaypointsHere != 0) menu.Add(kCmdNewRouteFromSelection, 9258);
    if (in.hasOpenMap) menu.Add(kCmdFindNearHere, 9150);
    menu.Separator();
    menu.Add(kCmdNewWaypointHere, 9090);
    menu.Add(kCmdMeasure, 9092);
}

// Adds no separator itself: the caller decides whether these commands continue the current group
// or start a new one.
void ContextMenuRouteItems(ContextMenuBuilder_t& menu)
{
    menu.Add(kCmdNavigateRoute, 414);
    menu.Add(kCmdCopyRoute, 8955);
    menu.Add(kCmdReverseRoute, 9264);
    menu.Add(kCmdRecalculateRoute, 9265);
}

} // namespace

// "Re&move\tDel" becomes "Remove"; text without either character comes back unchanged.
std::string ContextMenuForm(std::string text)
{
    const std::size_t amp = text.find('&');
    if (amp != std::string::npos) text.erase(amp, 1);
    const std::size_t tab = text.find('\t');
    if (tab != std::string::npos) text.erase(tab);
    return text;
}

std::vector<pal::MenuItem_t> BuildContextMenu(const ContextMenuInput_t& in)
{
    std::vector<pal::MenuItem_t> items;
    ContextMenuBuilder_t menu(items);
    // Exactly one route is required; with none or several selected under the point the route
    // commands are left out.
    const bool oneRoute = in.selectedRoutesHere == 1;
    bool routeItemsAdded = false;
    bool finishing = false;
    switch (in.toolMode) {
    case 0:
        // A single selected waypoint takes precedence over the route relation. Route commands are
        // not added here, so for one selected route they follow after the switch.
        if (in.selectedWaypointsHere == 1) {
            menu.Separator();
            menu.Add(kCmdMoveWaypoint, 9086);
            ContextMenuCommonItems(menu, in);
            break;
        }
        switch (in.routeRelation) {
        case 1:
        case 2:
        case 3:
            menu.Separator();
            // The two conditional chains must stay in step, as they pair command and text:
            // relation 1 inserts with 9087, 2 moves with 9088 and 3 extends with 9089.
            menu.Add(in.routeRelation == 1 ? kCmdInsertRoutePoint : in.routeRelation == 2 ? kCmdMoveRoutePoint : kCmdExtendRoute,
                     in.routeRelation == 1 ? 9087u : in.routeRelation == 2 ? 9088u : 9089u);
            if (oneRoute) {
                ContextMenuRouteItems(menu);
                routeItemsAdded = true;
            }
            ContextMenuCommonItems(menu, in);
            break;
        case 4:
            menu.Separator();
            menu.Add(kCmdSaveActiveRoute, 465);
            ContextMenuCommonItems(menu, in);
            break;
        default:
            ContextMenuCommonItems(menu, in);
            break;
        }
        break;
    case 2:
        // This mode leaves out the common items and ends with the finish command, whereas mode 3
        // keeps them and has no finish command.
        menu.Separator();
        menu.Add(kCmdRulerPoint, 9093);
        menu.Add(kCmdEndMeasuring, 9085);
        finishing = true;
        break;
    case 3:
        menu.Separator();
        menu.Add(kCmdStopRuler, 9085);
        ContextMenuCommonItems(menu, in);
        break;
    case 4:
        menu.Separator();
        menu.Add(kCmdToolClick, 9120);
        finishing = true;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        // Without a possible drop no separator is requested, and the route commands then open the
        // menu.
        if (in.canDropAtCursor) {
            menu.Separator();
            menu.Add(kCmdDropHere, 9094);
        }
        finishing = true;
        if (oneRoute) {
            ContextMenuRouteItems(menu);
            routeItemsAdded = true;
        }
        break;
    default:
        break;
    }
    // Catches the paths through the switch that did not add the route commands, without listing
    // them twice.
    if (oneRoute && !routeItemsAdded) {
        menu.Separator();
        ContextMenuRouteItems(menu);
    }
    if (!in.removalText.empty()) {
        menu.Separator();
        menu.Add(kCmdRemoveItem, in.removalText);
    }
    if (in.userDataSelected || in.canPaste) {
        menu.Separator();
        if (in.userDataSelected) {
            menu.Add(kCmdEditCut, 8957);
            menu.Add(kCmdEditCopy, 8958);
        }
        if (in.canPaste) menu.Add(kCmdEditPaste, 8959);
        if (in.anythingSelected) menu.Add(kCmdDeleteItem, Text(9065, {in.selectionDescription}));
    }
    if (in.offerSetPosition) {
        menu.Separator();
        menu.Add(kCmdSetPosition, 492);
    }
    // These two items are unconditional and join whatever group came before, so the menu is never
    // empty.
    menu.Add(kCmdSetHome, in.homeExists ? 552u : 533u);
    menu.Add(kCmdCelestialHere, 554);
    // The separator is requested only when an item is sure to follow, otherwise the menu could end
    // in a line.
    if (in.centreText || in.tideStation || in.propertiesText) menu.Separator();
    if (in.centreText) menu.Add(kCmdCenterItem, *in.centreText);
    // A tide station's item takes the place of the properties item; the two never appear together.
    if (in.tideStation) menu.Add(kCmdTideItem, in.tideText);
    else if (in.propertiesText) menu.Add(kCmdPropertiesItem, *in.propertiesText);
    // Added last so that the finish command closes the menu whatever groups came before it.
    if (finishing) {
        menu.Separator();
        menu.Add(kCmdFinish, 9095);
    }
    return items;
}

} // namespace app
