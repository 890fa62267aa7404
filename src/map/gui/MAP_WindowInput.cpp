// MAP_WindowInput.cpp - mouse input handed to the current tool, the view keys, the wheel, tool
// switching and activation.

#include "map/gui/MAP_Window.h"

#include "map/gui/MAP_Tool.h"

namespace map {

void Window_t::SetTool(Tool_t* tool)
{
    if (tool == currentTool_) return;
    if (currentTool_ && (currentTool_->IsLeftDown() || currentTool_->IsRightDown())) return;
    if (currentTool_) currentTool_->Deactivate();
    currentTool_ = tool;
    if (currentTool_) currentTool_->Activate();
}

void Window_t::OnActivateChange(bool active)
{
    isActive_ = active;
    if (!currentTool_) return;
    if (active) currentTool_->Activate();
    else currentTool_->Deactivate();
}

bool Window_t::OnMouse(const pal::gui::MouseInput_t& in)
{
    using Action_t = pal::gui::MouseAction_t;
    if (in.action == Action_t::kMove) {
        if (!isActive_) return true;
        bool first = false;
        if (!isTrackingLeave_) {
            if (HasWindow()) TrackMouseLeave();
            isTrackingLeave_ = true;
            first = true;
        }
        if (!currentTool_) return true;
        isDragging_ = (in.flags & pal::gui::kMkLButton) && currentTool_->IsLeftDown();
        pal::gui::Point_t p = in.point;
        const bool button = in.flags & (pal::gui::kMkLButton | pal::gui::kMkRButton);
        if (button) BeginToolEvent(p);
        if (first) currentTool_->OnMouseEnter(in.flags, p);
        else currentTool_->OnMouseMove(in.flags, p);
        if (button) EndToolEvent();
        return true;
    }
    if (in.action == Action_t::kLeftDown || in.action == Action_t::kRightDown) {
        if (HasWindow()) SetFocus();
    }
    if (in.action == Action_t::kLeftUp) isDragging_ = false;
    if (in.action == Action_t::kRightUp) {
        isDragging_ = false;
        if (!currentTool_) return true;
        pal::gui::Point_t p = in.point;
        BeginToolEvent(p);
        currentTool_->ResetRightButton();
        currentTool_->OnRButtonUp(in.flags, p);
        EndToolEvent();
        return true;
    }
    if (!currentTool_) return true;
    pal::gui::Point_t p = in.point;
    BeginToolEvent(p);
    switch (in.action) {
    case Action_t::kLeftDown: currentTool_->OnLButtonDown(in.flags, p); break;
    case Action_t::kLeftUp: currentTool_->OnLButtonUp(in.flags, p); break;
    case Action_t::kLeftDoubleClick: currentTool_->OnLButtonDblClk(in.flags, p); break;
    case Action_t::kRightDown: currentTool_->OnRButtonDown(in.flags, p); break;
    case Action_t::kRightDoubleClick: currentTool_->OnRButtonDblClk(in.flags, p); break;
    default: break;
    }
    EndToolEvent();
    return true;
}

void Window_t::OnMouseLeave()
{
    isTrackingLeave_ = false;
    if (contextPoint_) return;
    if (currentTool_) {
        pal::gui::Point_t p;
        BeginToolEvent(p);
        currentTool_->OnMouseLeave();
        EndToolEvent();
    }
    if (isDragging_) {
        isDragging_ = false;
        SetCenter(GetProjector().GetCenter());
    }
}

bool Window_t::OnMouseWheel(const pal::gui::WheelInput_t& in)
{
    // The wheel zooms: away from the user in, towards the user out.
    if (in.horizontal || in.delta == 0) return false;
    if (in.delta > 0) ZoomIn();
    else ZoomOut();
    return true;
}

bool Window_t::OnKeyDown(const pal::gui::KeyInput_t& key)
{
    using pal::gui::ScrollCode_t;
    switch (key.key) {
    case pal::gui::kVkUp: OnVScroll(ScrollCode_t::kLineUp, 0); return true;
    case pal::gui::kVkDown: OnVScroll(ScrollCode_t::kLineDown, 0); return true;
    case pal::gui::kVkPrior: OnVScroll(ScrollCode_t::kPageUp, 0); return true;
    case pal::gui::kVkNext: OnVScroll(ScrollCode_t::kPageDown, 0); return true;
    case pal::gui::kVkLeft: OnHScroll(ScrollCode_t::kLineUp, 0); return true;
    case pal::gui::kVkRight: OnHScroll(ScrollCode_t::kLineDown, 0); return true;
    case pal::gui::kVkHome: OnHScroll(ScrollCode_t::kPageUp, 0); return true;
    case pal::gui::kVkEnd: OnHScroll(ScrollCode_t::kPageDown, 0); return true;
    case pal::gui::kVkAdd: case pal::gui::kVkOemPlus: ZoomIn(); return true;
    case pal::gui::kVkSubtract: case pal::gui::kVkOemMinus: ZoomOut(); return true;
    default: return false;
    }
}

} // namespace map
