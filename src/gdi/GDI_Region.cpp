/*
 * Combines regions in place: each operation writes its result back into the object and returns it,
 * so calls can be chained.
 */
#include "gdi/GDI_Region.h"

#include "glo/GLO_Exception.h"

namespace gdi {

using pal::gui::RegionOp_t;

Region_t::Region_t(const pal::gui::Rect_t& rect, int shape)
    : pal::gui::Region_t(shape == kEllipticRegion ? pal::gui::Region_t::Ellipse(rect) : pal::gui::Region_t(rect))
{
    // The base is already built when this check runs, and any shape but the elliptic one has given
    // it the plain rectangle.
    glo::Assert(shape == kRectRegion || shape == kEllipticRegion, __FILE__, __LINE__);
}

Region_t& Region_t::Assign(const pal::gui::Region_t& other)
{
    Combine(other, other, RegionOp_t::kCopy);
    return *this;
}

Region_t& Region_t::Union(const pal::gui::Region_t& other)
{
    Combine(*this, other, RegionOp_t::kOr);
    return *this;
}

Region_t& Region_t::Subtract(const pal::gui::Region_t& other)
{
    Combine(*this, other, RegionOp_t::kDiff);
    return *this;
}

Region_t& Region_t::Intersect(const pal::gui::Region_t& other)
{
    Combine(*this, other, RegionOp_t::kAnd);
    return *this;
}

int Region_t::GetBox(pal::gui::Rect_t& box) const
{
    if (IsEmpty()) {
        box = {};
        return kNullRegion;
    }
    box = pal::gui::Region_t::GetBox();
    // The empty case has returned above, so a single rectangle means simple, and a region made of
    // several, such as a large ellipse, is complex.
    return GetQRegion().rectCount() == 1 ? kSimpleRegion : kComplexRegion;
}

void FillRegion(pal::gui::Dc_t& dc, const pal::gui::Region_t* region, const pal::gui::Brush_t* brush)
{
    if (region == nullptr || brush == nullptr) return;
    dc.FillRegion(*region, *brush);
}

} // namespace gdi
