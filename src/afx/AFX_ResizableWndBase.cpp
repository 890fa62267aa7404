// AFX_ResizableWndBase.cpp - the anchor manager.
#include "afx/AFX_ResizableWndBase.h"

#include "afx/AFX_InitControlMember.h"
#include "glo/GLO_Exception.h"

#include <QPointer>

namespace afx {

// Takes the item's present rectangle in the parent as its reference position, so call it once the
// item stands where the layout wants it and the parent has the matching size.
void ResizableWndBase_t::AddAnchor(std::int32_t id, int horizontal, int vertical)
{
    glo::Assert(parent_ != nullptr, __FILE__, __LINE__);
    pal::gui::Window_t& item = GetDlgItem(*parent_, id);
    RecordAnchor(item, item.GetRectInParent(), horizontal, vertical);
}

void ResizableWndBase_t::AddAnchorWindow(pal::gui::Window_t& child, int horizontal, int vertical)
{
    glo::Assert(parent_ != nullptr, __FILE__, __LINE__);
    RecordAnchor(child, parent_->ScreenToClient(child.GetWindowRect()), horizontal, vertical);
}

void ResizableWndBase_t::AddAnchorRect(std::int32_t id, const pal::gui::Rect_t& rect, int horizontal, int vertical)
{
    glo::Assert(parent_ != nullptr, __FILE__, __LINE__);
    RecordAnchor(GetDlgItem(*parent_, id), rect, horizontal, vertical);
}

void ResizableWndBase_t::RecordAnchor(pal::gui::Window_t& child, const pal::gui::Rect_t& r, int horizontal, int vertical)
{
    glo::Assert(parent_ != nullptr, __FILE__, __LINE__);
    // Every offset is measured against the client size at this moment, so the rectangle passed in
    // must belong to the parent's present size, not to a later one.
    const pal::gui::Rect_t c = parent_->GetClientRect();
    Anchor_t a;
    a.widget = child.GetWidget();
    if (horizontal == kAnchorNear || horizontal == kAnchorBoth) a.left = r.left;
    if (horizontal == kAnchorFar || horizontal == kAnchorBoth) a.right = c.right - r.right;
    // Stores how far the near edge lies before the centre line. In a client area 400 wide a child
    // at 150 gives 200 - 150 = 50, and at a width of 600 OnResize places it at 300 - 50 = 250.
    if (horizontal == kAnchorCenter) a.hcenter = (c.right - c.left) / 2 - r.left;
    if (vertical == kAnchorNear || vertical == kAnchorBoth) a.top = r.top;
    if (vertical == kAnchorFar || vertical == kAnchorBoth) a.bottom = c.bottom - r.bottom;
    if (vertical == kAnchorCenter) a.vcenter = (c.bottom - c.top) / 2 - r.top;
    for (Anchor_t& existing : anchors_) {
        if (existing.widget == a.widget) {
            existing = a;
            return;
        }
    }
    anchors_.push_back(a);
}

void ResizableWndBase_t::OnResize(std::int32_t width, std::int32_t height)
{
    glo::Assert(parent_ != nullptr, __FILE__, __LINE__);
    for (const Anchor_t& a : anchors_) {
        QWidget* w = a.widget;
        // QPointer turns null when its widget is destroyed, so an anchored child has to live until
        // ClearAnchors has dropped its record.
        glo::Assert(w != nullptr, __FILE__, __LINE__);
        const QRect g = w->geometry();
        // QRect::right() is left + width - 1, so the exclusive right and bottom edges are computed
        // here to match the distances RecordAnchor stored.
        const pal::gui::Rect_t r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        pal::gui::Rect_t n;
        if (a.left) {
            n.left = *a.left;
            n.right = a.right ? width - *a.right : n.left + r.Width();
        } else if (a.right) {
            n.right = width - *a.right;
            n.left = n.right - r.Width();
        } else if (a.hcenter) {
            n.left = width / 2 - *a.hcenter;
            n.right = n.left + r.Width();
        } else {
            // Reached when RecordAnchor was given a horizontal mode outside the four known ones,
            // which leaves left, right and hcenter all unset.
            throw glo::Assert_t(__FILE__, __LINE__);
        }
        if (a.top) {
            n.top = *a.top;
            n.bottom = a.bottom ? height - *a.bottom : n.top + r.Height();
        } else if (a.bottom) {
            n.bottom = height - *a.bottom;
            n.top = n.bottom - r.Height();
        } else if (a.vcenter) {
            n.top = height / 2 - *a.vcenter;
            n.bottom = n.top + r.Height();
        } else {
            throw glo::Assert_t(__FILE__, __LINE__);
        }
        if (n == r) continue;
        // A stretched child can come out negative in a small parent: left 10 and right 20 at width
        // 25 give edges 10 and 5, so the size is held at 0.
        w->setGeometry(n.left, n.top, std::max(0, n.Width()), std::max(0, n.Height()));
        if (n.Width() == r.Width()) {
            if (pal::gui::Window_t* child = pal::gui::Window_t::FromWidget(w)) child->UpdateNow();
            else w->update();
        }
    }
}

void ResizableWndBase_t::ClearAnchors()
{
    glo::Assert(parent_ != nullptr, __FILE__, __LINE__);
    anchors_.clear();
}

} // namespace afx
