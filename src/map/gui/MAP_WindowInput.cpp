// MAP_WindowInput.cpp - mouse input handed to the current tool, the view keys, the wheel, tool
// switching and activation.

#include "map/gui/MAP_Window.h"

#include "map/gui/MAP_Tool.h"

#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_NrstFeature.h"
#include "map/draw/MAP_FeatureImages.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "map/draw/MAP_Popup.h"
#include "map/gui/MAP_InputProbe.h"
#include "map/gui/MAP_Styles.h"
#include "pal/gui/PAL_Application.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include <algorithm>

namespace map {

// What the popups need of their window.
class WindowPopupHost_t : public PopupHost_t {
public:
    explicit WindowPopupHost_t(Window_t& window) : window_(window) {}
    IntRect_t ClientRect() const override { return window_.GetProjector().GetScreenRect(); }
    unsigned KeepRadius(const NrstFeature_t& f) const override { return window_.GetPopupHoldRadius(f); }
    bool ShowsHint() const override { return window_.WantsHoverHint(); }
    pal::gui::Color_t Resolve(std::uint32_t colour) const override { return ResolveMapColor(colour); }
    // Left empty: the window takes popups off and puts them back itself, with Erase and Redraw on
    // a client context, so a request here schedules no paint.
    void Invalidate(const IntRect_t&) override {}

private:
    // A reference, so the host must not outlive the window it was made for.
    Window_t& window_;
};

std::unique_ptr<PopupHost_t> Window_t::MakePopupHost() { return std::make_unique<WindowPopupHost_t>(*this); }

// Opens the bracket that EndToolEvent closes around a tool's handler. While popups have an anchor,
// the caller's point is replaced by it, so the tool acts on the anchored place and not on the raw
// cursor position. The popups' pixels are taken off the surface so that the tool draws on the bare
// map, but the popups stay in the list for EndToolEvent to put back.
void Window_t::BeginToolEvent(pal::gui::Point_t& point)
{
    if (!popups_ || !popups_->Anchor()) return;
    point = {popups_->Anchor()->x, popups_->Anchor()->y};
    if (HasWindow() && Surface()) {
        pal::gui::ClientDc_t dc(*this);
        popups_->Erase(dc, *popupHost_);
    }
}

void Window_t::EndToolEvent()
{
    // The list is looked at afresh because the handler may have emptied it, for instance through
    // ErasePopups; then there is nothing to put back.
    if (!popups_ || popups_->Popups().empty() || !HasWindow() || !Surface()) return;
    pal::gui::ClientDc_t dc(*this);
    popups_->Redraw(dc, *popupHost_);
}

// Empties the popup list in either case; the flag decides whether their pixels are taken off the
// surface first. Erase has to come before DeleteAll, since it works from the popups still in the
// list.
void Window_t::ErasePopups(bool erase)
{
    if (!popups_ || popups_->Popups().empty()) return;
    if (erase && HasWindow() && Surface()) {
        pal::gui::ClientDc_t dc(*this);
        popups_->Erase(dc, *popupHost_);
    }
    popups_->DeleteAll();
}

std::vector<NrstFeature_t> Window_t::FindFeaturesAt(pal::gui::Point_t point, bool quietCheck)
{
    const NearbyResult_t found = FindNearbyFeatures(point);
    // The look at waiting input comes after the search, so input that arrived while it ran also
    // discards the result. The caller can't tell this empty answer from a place without features.
    if (quietCheck && HasWindow()) {
        InputProbe_t::Scope_t scope;
        for (const HeldInput_t& in : InputProbe_t::Peek())
            if (in.kind != HeldInput_t::Kind_t::kOther && InputProbe_t::IsFor(in, GetWidget())) return {};
    }
    const void* images = nullptr;
    NrstFeature_t::ImageFor_t imageFor;
    std::vector<NrstFeature_t> records = NearbyFeatureRecords(found, this, images, imageFor, mat::ElevationUnits_t::Metres);
    // One record a feature: a junction on the edge of two maps, or a feature that two of the maps
    // drawn there both hold, is found in each of them.
    std::vector<NrstFeature_t> once;
    for (NrstFeature_t& f : records) {
        // Positions must match exactly, and two features without a position are the same when kind
        // and names agree. The first of a group is kept and the order stays: A, A, B becomes A, B.
        const auto same = [&](const NrstFeature_t& o) {
            return o.kind == f.kind && o.names == f.names && o.position.has_value() == f.position.has_value() &&
                   (!f.position || (o.position->GetLatitude() == f.position->GetLatitude() &&
                                    o.position->GetLongitude() == f.position->GetLongitude()));
        };
        if (std::none_of(once.begin(), once.end(), same)) once.push_back(std::move(f));
    }
    return once;
}

// Repeated calls do nothing once a handle is held; without an application none is taken, so a
// later call can still register. The listener holds this and is valid only while the window lives.
void Window_t::ListenForIdle()
{
    if (idleHandle_ >= 0 || !pal::gui::Application_t::Instance()) return;
    idleHandle_ = pal::gui::Application_t::Instance()->AddIdleListener([this] {
        OnIdle();
        return false;
    });
}

void Window_t::OnIdle()
{
    if (!isActive_ || isDragging_ || !HasWindow()) return;
    QWidget* w = GetWidget();
    const QPoint global = QCursor::pos();
    QWidget* under = QApplication::widgetAt(global);
    // widgetAt answers the topmost widget, so a child or another window lying over the map stops
    // the hover here.
    if (under != w) return;
    const QPoint local = w->mapFromGlobal(global);
    if (!w->rect().contains(local)) return;
    // The cheap tests stand before this wait, so it is reached only when a hover could follow. The
    // point used below was read before it.
    if (!WaitQuiet(100)) return;
    HoverAt({local.x(), local.y()});
    ShowToolStatusText();
}

void Window_t::HoverAt(pal::gui::Point_t point)
{
    if (!WantsHoverPopups()) return;
    try {
        std::vector<NrstFeature_t> features = FindFeaturesAt(point, true);
        features.erase(std::remove_if(features.begin(), features.end(),
                                      [](const NrstFeature_t& f) { return !HasPopupText(f); }),
                       features.end());
        // Finding nothing leaves popups already shown in place; a later mouse move takes them down
        // through DispatchMouse.
        if (features.empty()) return;
        if (!popups_) return;
        pal::gui::ClientDc_t dc(*this);
        if (!popups_->Update(dc, {point.x, point.y}, features, GetProjector(), *popupHost_)) return;
        if (currentTool_) {
            // No mouse event is at hand here, so the flags are rebuilt from the buttons the tool
            // believes are down.
            std::uint32_t flags = 0;
            if (currentTool_->IsLeftDown()) flags |= pal::gui::kMkLButton;
            if (currentTool_->IsRightDown()) flags |= pal::gui::kMkRButton;
            IntPoint_t anchor{point.x, point.y};
            // The tool is snapped to the first feature's own position; without one it stays at the
            // cursor. It is moved before Show, so whatever it draws is on the surface before the
            // popups go over it.
            if (features.front().position) anchor = GetProjector().PositionToScreen(*features.front().position);
            currentTool_->OnMouseMove(flags, {anchor.x, anchor.y});
        }
        popups_->Show(dc, features, *popupHost_);
    } catch (const glo::OutOfRange_t&) {
        // The whole hover is given up, so OnHoverShown is not reached either.
        return;
    }
    // Unlike the check in FindFeaturesAt, this one counts input waiting for any widget, not just
    // this window's.
    bool waiting = false;
    {
        InputProbe_t::Scope_t scope;
        for (const HeldInput_t& in : InputProbe_t::Peek()) waiting |= in.kind != HeldInput_t::Kind_t::kOther;
    }
    if (!waiting) OnHoverShown();
}

void Window_t::SetTool(Tool_t* tool)
{
    if (tool == currentTool_) return;
    // A tool in the middle of a press is not replaced: the request is dropped silently, and a
    // caller that needs to know must compare the current tool afterwards.
    if (currentTool_ && (currentTool_->IsLeftDown() || currentTool_->IsRightDown())) return;
    if (currentTool_) {
        ErasePopups(true);
        currentTool_->Deactivate();
    }
    // The pointer is stored and nothing is deleted here, so the tool must stay alive while it is
    // current. Null is allowed and leaves the window without a tool.
    currentTool_ = tool;
    if (currentTool_) currentTool_->Activate();
    UpdateToolCursor();
}

void Window_t::OnActivateChange(bool active)
{
    isActive_ = active;
    if (!currentTool_) return;
    if (active) {
        currentTool_->Activate();
    } else {
        // Popups must go now: while the window is inactive, DispatchMouse returns before the test
        // that would take them down.
        ErasePopups(true);
        currentTool_->Deactivate();
    }
    UpdateToolCursor();
}

bool Window_t::OnMouse(const pal::gui::MouseInput_t& in)
{
    // The cursor is worked out after the event, because the event may have changed the tool or its
    // button state, and both decide the shape.
    const bool handled = DispatchMouse(in);
    UpdateToolCursor();
    return handled;
}

void Window_t::UpdateToolCursor()
{
    QWidget* w = HasWindow() ? GetWidget() : nullptr;
    if (!w) return;
    if (!currentTool_ || !isActive_) {
        w->setCursor(Qt::ArrowCursor);
        return;
    }
    if (currentTool_->OnSetCursor()) return;  // the tool has set its own
    w->setCursor(ToolCursorShape(currentTool_->GetCursor(), currentTool_->IsLeftDown()));
}

bool Window_t::DispatchMouse(const pal::gui::MouseInput_t& in)
{
    using Action_t = pal::gui::MouseAction_t;
    if (in.action == Action_t::kMove) {
        if (!isActive_) return true;
        // isDragging_ still holds the value of the previous move here. Popups under the cursor
        // therefore survive the first move of a drag and go on the second.
        if (popups_ && !popups_->Popups().empty() && (popups_->CursorLeft({in.point.x, in.point.y}) || isDragging_))
            ErasePopups(true);
        bool first = false;
        // The first move after the pointer was away reaches the tool as OnMouseEnter, later ones
        // as OnMouseMove; OnMouseLeave clears the flag again.
        if (!isTrackingLeave_) {
            if (HasWindow()) TrackMouseLeave();
            isTrackingLeave_ = true;
            first = true;
        }
        if (!currentTool_) return true;
        // Both conditions are needed: a button pressed elsewhere and dragged in sets the event's
        // flag, but the tool never saw the press, so that is no drag.
        isDragging_ = (in.flags & pal::gui::kMkLButton) && currentTool_->IsLeftDown();
        pal::gui::Point_t p = in.point;
        const bool button = in.flags & (pal::gui::kMkLButton | pal::gui::kMkRButton);
        // With a button held the popups are lifted for the tool's drawing. Otherwise just the
        // point is snapped: a cursor at (105, 52) with the anchor at (100, 50) gives the tool
        // (100, 50).
        if (button) BeginToolEvent(p);
        else if (popups_ && popups_->Anchor()) p = {popups_->Anchor()->x, popups_->Anchor()->y};
        if (first) currentTool_->OnMouseEnter(in.flags, p);
        else currentTool_->OnMouseMove(in.flags, p);
        if (button) EndToolEvent();
        return true;
    }
    if (in.action == Action_t::kLeftDown || in.action == Action_t::kRightDown) {
        if (HasWindow()) SetFocus();
    }
    // Comes before the tool hears of the release: ZoomIn and ZoomOut return at once while
    // isDragging_ is set, so a tool that zooms on release would get no zoom.
    if (in.action == Action_t::kLeftUp) EndDragging();
    if (in.action == Action_t::kRightUp) {
        if (!currentTool_) {
            isDragging_ = false;
            return true;
        }
        pal::gui::Point_t p = in.point;
        BeginToolEvent(p);
        currentTool_->ResetRightButton();
        currentTool_->OnRButtonUp(in.flags, p);
        EndToolEvent();
        // The window's own handler runs after the tool's and gets the real cursor point, not the
        // anchor.
        OnRButtonUp(in.flags, in.point);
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

void Window_t::EndDragging()
{
    isDragging_ = false;
    // The picture drawn while dragging is a quick one: the whole view is drawn again.
    if (lastRenderQuick_) {
        redrawPending_ = true;
        if (HasWindow()) Invalidate(false);
    }
}

void Window_t::OnMouseLeave()
{
    isTrackingLeave_ = false;
    ErasePopups(true);
    if (contextPoint_) return;
    if (currentTool_) {
        // OnMouseLeave takes no point; this one exists because BeginToolEvent needs an argument.
        pal::gui::Point_t p;
        BeginToolEvent(p);
        currentTool_->OnMouseLeave();
        EndToolEvent();
    }
    if (isDragging_) {
        isDragging_ = false;
        // The centre does not move; the call is made for its redraw flag and repaint, which
        // replace the picture left by the interrupted drag.
        SetCenter(GetProjector().GetCenter());
    }
}

bool Window_t::OnMouseWheel(const pal::gui::WheelInput_t& in)
{
    // The wheel zooms: away from the user in, towards the user out.
    if (in.horizontal || in.delta == 0) return false;
    // Just the sign counts: a delta of 360 zooms one step, as 120 does.
    if (in.delta > 0) ZoomIn();
    else ZoomOut();
    return true;
}

bool Window_t::OnKeyDown(const pal::gui::KeyInput_t& key)
{
    using pal::gui::ScrollCode_t;
    // The keys reuse the scroll bar steps. The position is 0 because line and page codes don't
    // read it. A zoom key counts as handled even at the end of the zoom range.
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
