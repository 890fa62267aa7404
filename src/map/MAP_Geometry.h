#ifndef MAP_GEOMETRY_H
#define MAP_GEOMETRY_H
// MAP_Geometry.h - the plain geometry values of the map display: window and map-plane points,
// window rectangles (double and integer), rounding to pixels and integer segment clipping.

#include <cstdint>

namespace map {

// Half away from zero, the rounding of the whole map display.
double RoundHalfAway(double value) noexcept;
// Rounded and saturated into [low, high]; a value that is not a number gives low.
std::int64_t RoundClamped(double value, std::int64_t low, std::int64_t high) noexcept;

struct ScrnPoint_t {
    double x = 0;
    double y = 0;
    bool operator==(const ScrnPoint_t& o) const { return x == o.x && y == o.y; }
    bool operator!=(const ScrnPoint_t& o) const { return !(*this == o); }
};

// x is the longitude, y the latitude, both semicircles.
struct Point_t {
    double x = 0;
    double y = 0;
    bool operator==(const Point_t& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point_t& o) const { return !(*this == o); }
};

struct IntPoint_t {
    int x = 0;
    int y = 0;
    bool operator==(const IntPoint_t& o) const { return x == o.x && y == o.y; }
    bool operator!=(const IntPoint_t& o) const { return !(*this == o); }
};

struct IntRect_t {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const IntRect_t& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// A window rectangle in doubles, or the empty rectangle. The corners must be in order
// (glo::Assert_t otherwise).
class ScrnRect_t {
public:
    ScrnRect_t() = default;
    explicit ScrnRect_t(const IntRect_t& rect);
    ScrnRect_t(double x1, double y1, double x2, double y2);

    bool IsEmpty() const noexcept { return empty_; }
    double X1() const noexcept { return x1_; }
    double Y1() const noexcept { return y1_; }
    double X2() const noexcept { return x2_; }
    double Y2() const noexcept { return y2_; }
    // Inclusive edges.
    bool Contains(const ScrnPoint_t& p) const noexcept;
    // The common part, or the empty rectangle.
    ScrnRect_t Intersect(const ScrnRect_t& other) const;
    // Each corner rounded half away from zero.
    IntRect_t Round() const noexcept;

private:
    bool empty_ = true;
    double x1_ = 0;
    double y1_ = 0;
    double x2_ = 0;
    double y2_ = 0;
};

// Clips the segment (p1, p2) to rect (edges included) in place, in integer arithmetic; true when
// any part remains. The end points may come back exchanged (ordered by x, then by falling y).
bool ClipSegment(IntPoint_t& p1, IntPoint_t& p2, const IntRect_t& rect);

} // namespace map

#endif
