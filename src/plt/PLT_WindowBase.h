#ifndef PLT_WINDOWBASE_H
#define PLT_WINDOWBASE_H
// PLT_WindowBase.h - the window under the plots (elevation profiles): a dialog control of class
// "VelmorPlotCtrl" that paints double-buffered (the derived plot draws everything into a memory
// context, which is copied to the window in one blit) and turns mouse, size and scroll input
// into the plot's operations. Also the arrowheads of the profile selectors' measurement lines.

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>

namespace plt {

using pal::gui::Dc_t;
using pal::gui::Rect_t;

class WindowBase_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "VelmorPlotCtrl";

    // Registers the window class for dialog templates when it is not known yet.
    WindowBase_t();
    ~WindowBase_t() override = default;

    // Binds the dialog's plot control (a custom control of this class), then Initialise and
    // Resize with the client size.
    void SubclassDlgItem(pal::gui::Window_t& dialog, std::int32_t id);

    // --- scales: the owner of a plot calls these; the base never does.
    // Zoom both scales in, out, or back to the whole data, and repaint.
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomAll() = 0;
    // True when both scales can zoom in; when either can zoom out.
    virtual bool CanZoomIn() const = 0;
    virtual bool CanZoomOut() const = 0;

protected:
    virtual void Initialise() = 0;
    virtual void Resize(std::int32_t width, std::int32_t height) = 0;
    // Draws the whole plot, background included, into a memory context of the client size.
    virtual void Draw(Dc_t& dc) = 0;
    virtual void OnLeftDown(std::int32_t x, std::int32_t y) = 0;
    virtual void OnLeftUp(std::int32_t x, std::int32_t y) = 0;
    virtual void OnMouseMove(std::int32_t x, std::int32_t y, std::uint32_t flags) = 0;
    virtual void OnRightDown(std::int32_t x, std::int32_t y) = 0;
    virtual void OnRightUp(std::int32_t x, std::int32_t y) = 0;
    // Sets the cursor for a point of the client area (the class has none of its own).
    virtual void SetCursorAt(std::int32_t x, std::int32_t y) = 0;
    virtual void OnVScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t bar) = 0;
    virtual void OnHScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t bar) = 0;

    void OnPaint(Dc_t& dc, const Rect_t& update) override;
    bool OnEraseBackground(Dc_t&) override { return true; }  // the paint covers everything
    void OnSize(std::int32_t width, std::int32_t height) override;
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;
    void OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position) override;
};

// A line from one point up to (not including) the other with the context's pen. Horizontal and
// vertical lines of a thin solid pen drawn over are filled as one rectangle: the same pixels as
// the pixel-by-pixel line, in a fraction of the time on a large plot.
void StraightLine(Dc_t& dc, pal::gui::Point_t from, pal::gui::Point_t to);

// Arrow directions: 0 tip left, 1 tip up, 2 tip right, 3 tip down (for DrawArrowHead); DrawArrow
// points the other way round (0 right, 1 down, 2 left, 3 up). Other values: glo::Assert_t.
// Both draw with the context's pen and return the bounding rectangle.
Rect_t DrawArrowHead(Dc_t& dc, std::int32_t x, std::int32_t y, int direction, std::int32_t length, std::int32_t halfWidth);
Rect_t DrawArrow(Dc_t& dc, std::int32_t x, std::int32_t y, int direction, std::int32_t length, std::int32_t halfWidth);

} // namespace plt

#endif
