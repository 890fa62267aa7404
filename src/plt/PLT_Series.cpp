// PLT_Series.cpp - the linear interpolation along a curve and the projector.
#include "plt/PLT_Series.h"

#include "plt/PLT_Interpolate.h"
#include "plt/PLT_LinearScale.h"

namespace plt {


DataPoint_t LinearInterpFunctor_t::Interpolate(double x) const
{
    const double key = x + kInterpolationShift;
    // Both series are read through their interface, so the lookup and the result are in display
    // units.
    const double y = InterpolateKey(
        xs_->Size(), key, [this](std::size_t i) { return xs_->ValueAt(i); },
        [this](std::size_t i) { return ys_->ValueAt(i); });
    return {key, y};
}

double InterpolateAt(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    return InterpolateKey(
        xs.size(), x + kInterpolationShift, [&xs](std::size_t i) { return xs[i]; }, [&ys](std::size_t i) { return ys[i]; });
}

pal::gui::Point_t BasicProjector_t::DataToPixel(const DataPoint_t& point) const
{
    const pal::gui::Rect_t& r = *plot_;
    // Pixel rows grow downwards while values grow upwards, so the y offset is taken from the
    // bottom: bottom 210 and offset 50 give row 160.
    return {r.left + x_->ValueToPixel(r.right - r.left, point.first),
            r.bottom - y_->ValueToPixel(r.bottom - r.top, point.second)};
}

DataPoint_t BasicProjector_t::PixelToData(std::int32_t px, std::int32_t py) const
{
    const pal::gui::Rect_t& r = *plot_;
    // Only px is limited to the plot here; py is passed on as it comes.
    px = std::clamp(px, r.left, r.right);
    return {x_->PixelToValue(r.right - r.left, px - r.left), y_->PixelToValue(r.bottom - r.top, r.bottom - py)};
}

DataPoint_t BasicProjector_t::SnapToCurve(std::int32_t px, std::int32_t) const
{
    const pal::gui::Rect_t& r = *plot_;
    px = std::clamp(px, r.left, r.right);
    // The row is ignored: y comes from the curve, and the returned x is the functor's shifted key,
    // not the exact pixel value.
    return interpolation_->Interpolate(x_->PixelToValue(r.right - r.left, px - r.left));
}

} // namespace plt
