// MAP_Tool.cpp - the tool defaults, the hand tool and the zoom tool.

#include "map/gui/MAP_Tool.h"

#include "glo/GLO_Exception.h"
#include "map/gui/MAP_Window.h"

namespace map {

Qt::CursorShape ToolCursorShape(int cursorId, bool leftDown)
{
    switch (cursorId) {
    // The button state matters for this id alone.
    case 1: return leftDown ? Qt::ClosedHandCursor : Qt::OpenHandCursor;  // hand: pans
    case 2: return Qt::CrossCursor;                                        // zoom
    case 8707: return Qt::ArrowCursor;                                     // pointer
    case 8712: return Qt::CrossCursor;                                     // waypoint
    case 8713: return Qt::CrossCursor;                                     // ruler
    case 8715: return Qt::SizeAllCursor;                                   // moving a point
    case 8716: return Qt::PointingHandCursor;                              // editing a route
    default: return Qt::ArrowCursor;
    }
}

AbstTool_t::AbstTool_t(int cursor) : cursor_(cursor)
{
    if (cursor == 0) throw glo::Assert_t("MAP_AbstTool", 40);
}

void AbstTool_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t)
{
    // The state comes from the move's own flags, so a release that was not reported is noticed at
    // the next move.
    leftDown_ = (flags & pal::gui::kMkLButton) != 0;
    rightDown_ = (flags & pal::gui::kMkRButton) != 0;
}

HandTool_t::HandTool_t(Window_t& window) : AbstTool_t(1), window_(window) {}

void HandTool_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point)
{
    AbstTool_t::OnLButtonDown(flags, point);
    last_ = point;
}

void HandTool_t::OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    // Read first, because the base call clears the button state. That call in turn precedes the
    // pan, so IsLeftDown() is already false while PanBy() runs.
    const bool wasDown = IsLeftDown();
    AbstTool_t::OnLButtonUp(flags, point);
    // Pans by what is left since the last move; without such a rest the release still asks for a
    // full redraw.
    if (wasDown && (point.x != last_.x || point.y != last_.y)) window_.PanBy(last_.x - point.x, last_.y - point.y);
    else if (wasDown) window_.Redraw();
}

void HandTool_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point)
{
    const bool wasDown = IsLeftDown();
    AbstTool_t::OnMouseMove(flags, point);
    // A move that finds the button no longer held does not pan.
    if (wasDown && IsLeftDown() && (point.x != last_.x || point.y != last_.y)) {
        window_.PanBy(last_.x - point.x, last_.y - point.y);
        // Moving the reference on makes each pan cover just the new step: x going 10, 13, 18 pans
        // by -3, then -5.
        last_ = point;
    }
}

Zoomer_t::Zoomer_t(Window_t& window) : AbstTool_t(2), window_(window) {}

void Zoomer_t::OnLButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    AbstTool_t::OnLButtonUp(flags, point);
    window_.CenterAndZoomIn(point);
}

void Zoomer_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    AbstTool_t::OnRButtonUp(flags, point);
    window_.ZoomOut();
}

} // namespace map
