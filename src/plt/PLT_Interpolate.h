#ifndef PLT_INTERPOLATE_H
#define PLT_INTERPOLATE_H
// PLT_Interpolate.h - the linear interpolation of the plots over any indexed data: the value at
// a key between the two samples around it, the first value before the first x and the last
// beyond the last. The x values ascend; n is at least 1.

#include <cstddef>

namespace plt {

// The curves are read 0.000001 past the asked x, so that x exactly at a sample takes the
// segment that ends there.
constexpr double kInterpolationShift = 0.000001;

template <class XAt>
std::size_t LowerBoundAt(std::size_t n, double key, const XAt& xAt)
{
    std::size_t lo = 0, hi = n;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (xAt(mid) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

template <class XAt, class YAt>
double InterpolateKey(std::size_t n, double key, const XAt& xAt, const YAt& yAt)
{
    const std::size_t i = LowerBoundAt(n, key, xAt);
    if (i == 0) return yAt(0);
    if (i == n) return yAt(n - 1);
    const double x0 = xAt(i - 1), x1 = xAt(i), y0 = yAt(i - 1), y1 = yAt(i);
    return y0 + (y1 - y0) * (key - x0) / (x1 - x0);
}

} // namespace plt

#endif
