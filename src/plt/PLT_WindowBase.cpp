// PLT_WindowBase.cpp - the plot window base and the arrowheads.
#include "plt/PLT_WindowBase.h"

#include "afx/AFX_InitControlMember.h"
#include "gdi/GDI_Exception.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

namespace plt {

namespace {

// Carries a plot control from its binding to its repaints, and draws the straight lines and arrows
// that plots need. The constructor registers the window class, SubclassDlgItem attaches the object
// to the dialog's control and starts the derived plot, and from then on paint, size, mouse and
// scroll events reach the overrides here, which hand them to the derived class's virtual methods.
// The base keeps no state of its own between events. The line and arrow functions work on the
// context passed to them and its current pen.
void RegisterPlotClass()
{
    // No widget of its own: the template's control becomes a window that draws itself.
    if (!pal::gui::IsWindowClassRegistered(WindowBase_t::kClassName))
        pal::gui::RegisterWindowClass(WindowBase_t::kClassName, [](QWidget*) -> QWidget* { return nullptr; });
}

void PlotStroke(Dc_t& dc, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    dc.MoveTo({x0, y0});
    dc.LineTo({x1, y1});
}

} // namespace

void StraightLine(Dc_t& dc, pal::gui::Point_t from, pal::gui::Point_t to)
{
    const pal::gui::Pen_t& pen = dc.GetPen();
    // Other widths, styles or raster operations have to go through LineTo: a solid fill would lose
    // the thickness, the dashes or the mixing with the pixels below.
    const bool thinSolid = pen.width <= 1 && pen.style == pal::gui::PenStyle_t::kSolid &&
                           dc.GetRop2() == pal::gui::Rop2_t::kCopyPen;
    if (thinSolid && (from.x == to.x || from.y == to.y) && from != to) {
        // The end point itself is not drawn, as with LineTo.
        Rect_t r{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x), std::max(from.y, to.y)};
        if (from.y == to.y) {
            r.bottom = r.top + 1;
            // A line running left leaves out its left end, so the rectangle moves one pixel right:
            // from (10,5) to (3,5) fills {4,5,11,6}, the pixels 10 down to 4.
            if (to.x < from.x) r = {to.x + 1, r.top, from.x + 1, r.bottom};
        } else {
            r.right = r.left + 1;
            if (to.y < from.y) r = {r.left, to.y + 1, r.right, from.y + 1};
        }
        dc.FillSolidRect(r, pen.color);
        // LineTo would leave the current position at the end point, so both paths must do so for a
        // caller that continues the line.
        dc.MoveTo(to);
        return;
    }
    dc.MoveTo(from);
    dc.LineTo(to);
}

WindowBase_t::WindowBase_t() { RegisterPlotClass(); }

void WindowBase_t::SubclassDlgItem(pal::gui::Window_t& dialog, std::int32_t id)
{
    afx::InitControlMember(dialog, id, *this);
    // Runs before Resize, so that the derived plot has its starting state when the first size
    // reaches it.
    Initialise();
    const Rect_t client = GetClientRect();
    Resize(client.Width(), client.Height());
}

void WindowBase_t::OnPaint(Dc_t& dc, const Rect_t&)
{
    const Rect_t client = GetClientRect();
    if (client.IsEmpty()) return;
    // Declared before the memory context, so it is destroyed after the context that draws into it.
    pal::gui::Bitmap_t buffer(client.Width(), client.Height());
    if (buffer.IsNull()) throw gdi::RenderFailed_t("PLT_Window", __LINE__);
    Dc_t memory;
    memory.SelectBitmap(&buffer);
    if (!memory.HasTarget()) throw gdi::RenderFailed_t("PLT_Window", __LINE__);
    const pal::gui::Region_t clip(client);
    memory.SelectClipRegion(&clip);
    // The buffer is new at each paint and holds nothing of the last picture, so the whole plot is
    // drawn whatever the update rectangle says.
    Draw(memory);
    memory.SelectClipRegion(nullptr);
    memory.End();
    gdi::VerifyGdiCall(dc.BitBlt({0, 0}, {client.Width(), client.Height()}, memory, {0, 0}), Dc_t::LastError(), "PLT_Window", __LINE__);
}

void WindowBase_t::OnSize(std::int32_t width, std::int32_t height) { Resize(width, height); }

bool WindowBase_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    using pal::gui::MouseAction_t;
    const std::int32_t x = mouse.point.x, y = mouse.point.y;
    switch (mouse.action) {
    case MouseAction_t::kMove:
        SetCursorAt(x, y);
        OnMouseMove(x, y, mouse.flags);
        return true;
    case MouseAction_t::kLeftDown:
        // The flags must equal this one button exactly. A press with any further flag set is
        // consumed (true is returned) without reaching the plot.
        if (mouse.flags == pal::gui::kMkLButton) OnLeftDown(x, y);
        return true;
    case MouseAction_t::kLeftUp:
        if (mouse.flags == 0) OnLeftUp(x, y);
        return true;
    case MouseAction_t::kRightDown:
        if (mouse.flags == pal::gui::kMkRButton) OnRightDown(x, y);
        return true;
    case MouseAction_t::kRightUp:
        if (mouse.flags == 0) OnRightUp(x, y);
        return true;
    default:
        return false;
    }
}

void WindowBase_t::OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position)
{
    if (bar == pal::gui::ScrollBar_t::kVertical)
        OnVScroll(code, position, bar);
    else
        OnHScroll(code, position, bar);
}

Rect_t DrawArrowHead(Dc_t& dc, std::int32_t x, std::int32_t y, int direction, std::int32_t length, std::int32_t halfWidth)
{
    const std::int32_t L = length, W = halfWidth;
    switch (direction) {
    case 0:
        // Both strokes start at the tip, because LineTo leaves out its end point. Tip (100,50),
        // length 8 and half width 3 give strokes to (108,47) and (108,53) and the rectangle
        // {98,47,108,53}, two units past the tip.
        PlotStroke(dc, x, y, x + L, y - W);
        PlotStroke(dc, x, y, x + L, y + W);
        return {x - 2, y - W, x + L, y + W};
    case 1:
        PlotStroke(dc, x, y, x - W, y + L);
        PlotStroke(dc, x, y, x + W, y + L);
        return {x - W, y - 2, x + W, y + L};
    case 2:
        PlotStroke(dc, x, y, x - L, y - W);
        PlotStroke(dc, x, y, x - L, y + W);
        return {x - L, y - W, x + 2, y + W};
    case 3:
        PlotStroke(dc, x, y, x - W, y - L);
        PlotStroke(dc, x, y, x + W, y - L);
        return {x - W, y - L, x + W, y + 2};
    default:
        glo::Assert(false, "PLT_Window", __LINE__);
        return {};
    }
}

Rect_t DrawArrow(Dc_t& dc, std::int32_t x, std::int32_t y, int direction, std::int32_t length, std::int32_t halfWidth)
{
    const std::int32_t L = length, W = halfWidth;
    switch (direction) {
    case 0:
        PlotStroke(dc, x, y, x - L, y - W);
        PlotStroke(dc, x, y, x - L, y + W);
        PlotStroke(dc, x, y, x - 2 * L, y);
        return {x - 2 * L, y - W, x + 2, y + W};
    case 1:
        PlotStroke(dc, x, y, x - W, y - L);
        PlotStroke(dc, x, y, x + W, y - L);
        // The shaft is twice the head's length: tip (100,50), length 8 and half width 3 run it up
        // to (100,34) and return {97,34,103,52}.
        PlotStroke(dc, x, y, x, y - 2 * L);
        return {x - W, y - 2 * L, x + W, y + 2};
    case 2:
        // The head's own rectangle is dropped, since the shaft reaches twice as far.
        DrawArrowHead(dc, x, y, 0, L, W);
        PlotStroke(dc, x, y, x + 2 * L, y);
        return {x - 2, y - W, x + 2 * L, y + W};
    case 3:
        DrawArrowHead(dc, x, y, 1, L, W);
        PlotStroke(dc, x, y, x, y + 2 * L);
        return {x - W, y - 2, x + W, y + 2 * L};
    default:
        glo::Assert(false, "PLT_Window", __LINE__);
        return {};
    }
}

} // namespace plt
