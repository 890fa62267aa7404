// APP_MapWindowHooks.cpp - what the main map window puts into the map display's hooks: detailed
// maps, redraws, hover popups, the zoom steps that keep the vessel's place, the status panes,
// the scroll texts and printing.

#include "APP_MapWindow.h"

#include "APP_NavigationLinks.h"
#include "APP_Pointer.h"
#include "APP_Ruler.h"
#include "APP_Selection.h"
#include "APP_Vessel.h"
#include "APP_VesselUpdater.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_NrstFeature.h"
#include "map/gui/MAP_DirectionArrow.h"
#include "mat/MAT_UnitConverterTable.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

// Supplies the main window's versions of the map display's hooks, many of which add a condition or
// a step to the base class's own work. The four zoom steps share ZoomKeepingVessel, which holds
// the followed vessel at its pixel and preserves the follow flags. Redraw and selection changes
// feed OverlaysChanged, and Draw clears the selection's part once the base class has drawn. Pane
// texts come from the update handlers at the end or from the scroll handlers, and reach the status
// bar through the optional callback setPaneText.
std::string MapWindowHooksFill(std::uint32_t id, const std::string& argument)
{
    std::string text;
    try {
        text = glo::LoadString(id);
    } catch (...) {
        text = "%0";
    }
    const auto at = text.find("%0");
    if (at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

} // namespace

bool MapWindow_t::DrawsDetailedMaps() const
{
    return map::Window_t::DrawsDetailedMaps() && Registry_t::Instance().drawDetailedMaps.Get();
}

void MapWindow_t::Redraw()
{
    // Set even without a window, so that OverlaysChanged reports the change later.
    overlayDirty_ = true;
    if (HasWindow()) Invalidate(true);
}

const geo::Grid_t& MapWindow_t::GetGrid() const
{
    return geo::GetSettings().GetGrid();
}

unsigned MapWindow_t::GetPopupHoldRadius(const map::NrstFeature_t& feature) const
{
    if (feature.kind == map::NrstFeature_t::kRoute || feature.kind == map::NrstFeature_t::kTrack) return 6;
    return map::Window_t::GetPopupHoldRadius(feature);
}

bool MapWindow_t::WantsHoverPopups() const
{
    // An empty selection or one of two or more objects allows popups; exactly one selected object
    // suppresses them, as does the zoom tool.
    return GetTool() != zoomTool_.get() && Selection_t::Instance().Total() != 1;
}

// Runs a zoom step and then scrolls so that a followed vessel stays at its pixel: if the step
// moves it from (100, 200) to (150, 260), the map scrolls by (50, 60). Without following or
// without a marker the step runs plainly.
template <class Step>
void MapWindow_t::ZoomKeepingVessel(Step step, bool centreOnVessel)
{
    // Zooming by hand ends the combined follow and auto zoom mode. The flags must be cleared
    // before they are saved below, or the last line would bring them back.
    if (follow_ && autoZoom_ && IsGuidanceActive()) {
        follow_ = false;
        autoZoom_ = false;
    }
    const FollowFlags_t flags = GetFollowFlags();
    if (flags.follow && vessel_) {
        const pal::gui::Point_t p1 = VesselScreenPoint();
        // A vessel off the screen has no pixel to keep (nor has one in a view never shown, as
        // before a window's first product): a step that centres on it leaves it in the middle.
        const bool keepPixel = !centreOnVessel || OnScreen(p1);
        step();
        // SetCenter clears the follow flags; they are restored at the end.
        if (centreOnVessel) SetCenter(vessel_->GetPosition());
        const pal::gui::Point_t p2 = VesselScreenPoint();
        if (keepPixel) ScrollBy(p2.x - p1.x, p2.y - p1.y);
    } else {
        step();
    }
    SetFollowFlags(flags);
}

void MapWindow_t::ZoomIn()
{
    // With false, the vessel's pixel is kept even when it lies off the screen.
    ZoomKeepingVessel([this] { map::Window_t::ZoomIn(); }, false);
}

void MapWindow_t::ZoomOut()
{
    ZoomKeepingVessel([this] { map::Window_t::ZoomOut(); }, false);
}

void MapWindow_t::ZoomToMostDetailed()
{
    // With true, the vessel is centred after the step and then moved back to its old pixel if that
    // was on the screen.
    ZoomKeepingVessel([this] { map::Window_t::ZoomToMostDetailed(); }, true);
}

void MapWindow_t::ZoomToFullExtent()
{
    ZoomKeepingVessel([this] { map::Window_t::ZoomToFullExtent(); }, true);
}

void MapWindow_t::Draw(pal::gui::Dc_t& target)
{
    map::Window_t::Draw(target);
    // The selection counts as changed until the base class has finished drawing.
    Selection_t::Instance().SetChanged(false);
    popupReset_ = false;
}

void MapWindow_t::ToolPreDraw(pal::gui::Dc_t& target)
{
    map::Window_t::ToolPreDraw(target);
    // Shapes are brought up to date before the overlays are drawn, because the markers may have
    // moved since the last drawing.
    if (vessel_) vessel_->UpdateShape();
    if (pvtVessel_ && NavPreferences_t::Instance().GetShowPvtVessel()) pvtVessel_->UpdateShape();
    if (IsTrackUp() && directionArrow_) directionArrow_->UpdateShape();
}

void MapWindow_t::Print(pal::gui::Dc_t& printer)
{
    // The two printing failures are reported by text id through showPrintError if it is set; other
    // exceptions pass on to the caller.
    try {
        map::Window_t::Print(printer);
    } catch (const StretchDibNotSupportedException_t&) {
        if (showPrintError) showPrintError(9077);
    } catch (const UnknownPrintException_t&) {
        if (showPrintError) showPrintError(9078);
    }
}

bool MapWindow_t::OverlaysChanged() const
{
    return overlayDirty_ || Selection_t::Instance().IsChanged();
}

bool MapWindow_t::IsQuickDrawing() const
{
    if (!IsDragging()) return false;
    // Dragging a map that follows a vessel gets the full drawing.
    return !(follow_ && vessel_);
}

void MapWindow_t::ShowToolStatusText()
{
    if (!setPaneText) return;
    try {
        setPaneText(kPaneToolStatus, GetPaneText(kPaneToolStatus));
        const std::string position = GetPaneText(kPanePosition);
        // An empty position, as when the cursor is off the map, leaves the pane's last text in
        // place; the tool pane is set even when empty.
        if (!position.empty()) setPaneText(kPanePosition, position);
    } catch (const std::exception&) {
        // a status text that cannot be made leaves the panes as they are
    }
}

void MapWindow_t::OnHorzThumbTrack(std::int32_t distance)
{
    const unsigned pixels = static_cast<unsigned>(std::abs(distance));
    const mat::UnitEntry_t& units = mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    // The sign picks the text and the size becomes a distance at the current level: -40 fills text
    // 9070 with the length of 40 pixels in the user's units.
    scrollText_ = MapWindowHooksFill(distance < 0 ? 9070 : 9071,
                                     GetScale().GetTable().FormatPixelDistance(GetScale().GetLevel(), pixels, units));
    if (setPaneText) setPaneText(kPanePosition, scrollText_);
}

void MapWindow_t::OnVertThumbTrack(std::int32_t distance)
{
    const unsigned pixels = static_cast<unsigned>(std::abs(distance));
    const mat::UnitEntry_t& units = mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
    // As for the horizontal bar, with 9072 for negative distances and 9073 for the rest.
    scrollText_ = MapWindowHooksFill(distance < 0 ? 9072 : 9073,
                                     GetScale().GetTable().FormatPixelDistance(GetScale().GetLevel(), pixels, units));
    if (setPaneText) setPaneText(kPanePosition, scrollText_);
}

// ----- update handlers of the zoom commands and the panes

void MapWindow_t::OnUpdateZoomIn(CmdUi_t& ui)
{
    // Level 0 is the most detailed, so there is nothing left to zoom in to.
    ui.enabled = GetScale().GetLevel() != 0;
}

void MapWindow_t::OnUpdateZoomOut(CmdUi_t& ui)
{
    // Adding 1 to the level rather than taking 1 from the count keeps the test right for an empty
    // table. With 10 levels, level 9 disables the command.
    ui.enabled = GetScale().GetLevel() + 1 < GetScale().GetTable().GetLevelCount();
}

void MapWindow_t::OnUpdateZoomToMostDetailed(CmdUi_t& ui)
{
    ui.enabled = GetScale().GetLevel() != 0;
}

void MapWindow_t::OnUpdateZoomToLeastDetailed(CmdUi_t& ui)
{
    ui.enabled = true;
}

void MapWindow_t::OnUpdateToolPane(CmdUi_t& ui)
{
    std::string text;
    // Both pointers can be null and then compare equal, so the ruler is tested as well.
    if (GetTool() == rulerTool_.get() && rulerTool_) text = rulerTool_->GetStatusText();
    ui.text = text;
}

void MapWindow_t::OnUpdatePositionPane(CmdUi_t& ui)
{
    ui.text = std::string();
    if (!HasWindow()) return;
    QWidget* widget = GetWidget();
    const QPoint global = QCursor::pos();
    // Another window or widget lying over the map at the cursor leaves the pane empty.
    if (QApplication::widgetAt(global) != widget) return;
    const QPoint local = widget->mapFromGlobal(global);
    if (!widget->rect().contains(local)) return;
    ui.text = PositionPaneText({local.x(), local.y()});
}

std::string MapWindow_t::PositionPaneText(pal::gui::Point_t point)
{
    const geo::Position_t position = GetProjector().ScreenToPosition({point.x, point.y});
    std::string text = PositionText(position);
    glo::Optional_t<double> elevation = position.GetElevation();
    // A height carried by the position comes first, then the elevation model at that pixel; with
    // neither, the text is the position alone.
    if (!elevation.IsSet()) elevation = DemElevationAt(point);
    if (elevation.IsSet()) {
        char buffer[32];
        // Rounds to whole metres: 12.6 gives "13 m".
        std::snprintf(buffer, sizeof buffer, "%.0f m", elevation.Get());
        text += ", ";
        text += buffer;
    }
    return text;
}

} // namespace app
