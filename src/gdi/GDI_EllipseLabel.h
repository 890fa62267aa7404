#ifndef GDI_ELLIPSELABEL_H
#define GDI_ELLIPSELABEL_H
// GDI_EllipseLabel.h - the callout label: a boxed text with a pointed wedge, placed on an
// ellipse around a point so that it lies inside the bounds and clear of labels already placed.

#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gdi {

// True when the rectangle overlaps (non-empty intersection) any of the rectangles.
bool AnyRectIntersects(const pal::gui::Rect_t& rect, const std::vector<pal::gui::Rect_t>& rects);

// Where a label goes: its box, text origin and outline (box corners and the wedge).
struct EllipseLabelPlacement_t {
    pal::gui::Rect_t box;
    pal::gui::Point_t textOrigin;
    std::vector<pal::gui::Point_t> outline;
    double angle = 0;
};

// Finds the first place on the ellipse, from 45 degrees (up and to the left of the point) on
// clockwise in steps of 0.15 radian; false when none fits.
bool PlaceEllipseLabel(pal::gui::Point_t point, pal::gui::Size_t textSize, const pal::gui::Rect_t& bounds,
                       const std::vector<pal::gui::Rect_t>& occupied, std::int32_t tipGap,
                       EllipseLabelPlacement_t& placement);

// Places and draws the label with the context's pen, brush, font and colours, appends its box
// to occupied and returns true; returns false and draws nothing when no place is found.
bool DrawEllipseLabel(pal::gui::Dc_t& dc, pal::gui::Point_t point, const std::string& text, std::int32_t boundsLeft,
                      std::int32_t boundsTop, std::int32_t boundsRight, std::int32_t boundsBottom,
                      std::vector<pal::gui::Rect_t>& occupied, std::int32_t tipGap);

} // namespace gdi

#endif
