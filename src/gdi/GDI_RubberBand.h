#ifndef GDI_RUBBERBAND_H
#define GDI_RUBBERBAND_H
// GDI_RubberBand.h - the rubber-band marquee and the XOR line that tools draw on a window while
// the mouse drags. Both invert pixels, so drawing twice restores the window; both draw through
// a client context at any time, outside painting.

#include "glo/GLO_NonCopyable.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>

namespace gdi {

class Marquee_t : public glo::NonCopyable_t {
public:
    // Captures the mouse for the window and draws the marquee once (both corners at start).
    Marquee_t(pal::gui::Window_t& window, pal::gui::Point_t start, const pal::gui::Brush_t& brush,
              std::int32_t width, bool clamp);
    // Erases (errors swallowed) and releases the capture.
    ~Marquee_t();

    // Draws or erases: four bands of the width just outside the rectangle, inverted.
    void Draw();
    pal::gui::Point_t ClampPoint(pal::gui::Point_t point) const;
    void MoveCorner(pal::gui::Point_t point);
    // Normalised: left the smaller x, top the smaller y.
    pal::gui::Rect_t GetRect() const;

private:
    pal::gui::Point_t first_;
    pal::gui::Point_t second_;
    pal::gui::Brush_t brush_;
    pal::gui::Window_t* window_;
    std::int32_t width_;
    bool clamp_;
};

class XorLine_t : public glo::NonCopyable_t {
public:
    // Start and end at the point; draws at once.
    XorLine_t(pal::gui::Window_t& window, pal::gui::Point_t point, std::int32_t width, bool clamp);

    void Draw();
    void MoveEnd(pal::gui::Point_t point);
    // Draws once (erasing the line), swallowing any exception.
    void EraseNoThrow() noexcept;

    pal::gui::Point_t GetStart() const noexcept { return start_; }
    pal::gui::Point_t GetEnd() const noexcept { return end_; }

private:
    pal::gui::Point_t start_;
    pal::gui::Point_t end_;
    pal::gui::Window_t* window_;
    std::int32_t width_;
    bool clamp_;
};

// Limits the point to the client rectangle shrunk by inset on every side.
pal::gui::Point_t ClampToClient(const pal::gui::Window_t& window, pal::gui::Point_t point, std::int32_t inset);

} // namespace gdi

#endif
