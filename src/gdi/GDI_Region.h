#ifndef GDI_REGION_H
#define GDI_REGION_H
// GDI_Region.h - a region that is always valid once constructed, combined in place.

#include "pal/gui/PAL_Dc.h"

#include <cstdint>

namespace gdi {

// Region types (GetBox).
enum : int { kNullRegion = 1, kSimpleRegion = 2, kComplexRegion = 3 };
enum : int { kRectRegion = 0, kEllipticRegion = 1 };

class Region_t : public pal::gui::Region_t {
public:
    // Empty.
    Region_t() = default;
    // Shape kRectRegion or kEllipticRegion (inscribed in the rectangle); another shape is an
    // assertion failure.
    Region_t(const pal::gui::Rect_t& rect, int shape);
    explicit Region_t(const pal::gui::Region_t& other) : pal::gui::Region_t(other) {}

    Region_t& Assign(const pal::gui::Region_t& other);
    Region_t& Union(const pal::gui::Region_t& other);
    Region_t& Subtract(const pal::gui::Region_t& other);
    Region_t& Intersect(const pal::gui::Region_t& other);
    // The bounding box ((0,0,0,0) when empty) and the region type.
    int GetBox(pal::gui::Rect_t& box) const;
    using pal::gui::Region_t::Contains;
    bool Contains(std::int32_t x, std::int32_t y) const { return pal::gui::Region_t::Contains({x, y}); }
};

// Fills the region with the brush; a missing region or brush draws nothing.
void FillRegion(pal::gui::Dc_t& dc, const pal::gui::Region_t* region, const pal::gui::Brush_t* brush);

} // namespace gdi

#endif
