#ifndef MAP_GENERICBOX_H
#define MAP_GENERICBOX_H
// MAP_GenericBox.h - quadrilaterals that may be turned by an angle: the area a turned map window
// shows in map coordinates, and map boxes across the 180-degree meridian.

#include "geo/GEO_Box.h"
#include "map/MAP_Geometry.h"

#include <algorithm>
#include <cmath>

namespace map {

double NormalizeDegrees(double degrees) noexcept;

namespace detail {
// Orientation of c against the line a-b: > 0 left, < 0 right, 0 on it.
template <class T>
double BoxCross(const T& a, const T& b, const T& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
// Whether segments p-q and a-b meet (touching counts).
template <class T>
bool BoxSegmentsMeet(const T& p, const T& q, const T& a, const T& b)
{
    const double d1 = BoxCross(a, b, p), d2 = BoxCross(a, b, q);
    const double d3 = BoxCross(p, q, a), d4 = BoxCross(p, q, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](const T& s, const T& e, const T& r) {
        return std::min(s.x, e.x) <= r.x && r.x <= std::max(s.x, e.x) && std::min(s.y, e.y) <= r.y &&
               r.y <= std::max(s.y, e.y);
    };
    return (d1 == 0 && on(a, b, p)) || (d2 == 0 && on(a, b, q)) || (d3 == 0 && on(p, q, a)) ||
           (d4 == 0 && on(p, q, b));
}
} // namespace detail

// Corners are kept so that the first has the smallest y, the second the smallest x, the third
// the largest y and the fourth the largest x. Corner, angle, centre and size accessors of the
// empty box throw glo::OutOfRange_t.
template <class T>
class GenericBox_t {
public:
    GenericBox_t() = default;
    // Corners in any order; they are rearranged.
    GenericBox_t(const T& a, const T& b, const T& c, const T& d, double angle)
        : empty_(false), corners_{a, b, c, d}, angle_(NormalizeDegrees(angle))
    {
    }
    virtual ~GenericBox_t() = default;

    bool IsEmpty() const noexcept { return empty_; }
    const T& First() const { return Corner(0, 65); }
    const T& Second() const { return Corner(1, 79); }
    const T& Third() const { return Corner(2, 51); }
    const T& Fourth() const { return Corner(3, 93); }
    double Angle() const
    {
        Check(154);
        return angle_;
    }

    virtual T Center() const
    {
        Check(107);
        return {(corners_[1].x + corners_[3].x) / 2, (corners_[0].y + corners_[2].y) / 2};
    }
    virtual double Width() const
    {
        Check(125);
        return corners_[3].x - corners_[1].x;
    }
    virtual double Height() const
    {
        Check(140);
        return corners_[2].y - corners_[0].y;
    }
    virtual void Rotate(double cx, double cy, double angle)
    {
        TurnCorners(cx, cy, angle);
        angle_ = NormalizeDegrees(angle_ + angle);
        Rearrange();
    }
    virtual void Normalize()
    {
        if (empty_) return;
        SetAxisParallel(corners_[1].x, corners_[0].y, corners_[3].x, corners_[2].y);
        angle_ = 0;
    }
    virtual bool Contains(const T& p) const
    {
        if (empty_) return false;
        bool left = false, right = false;
        for (int i = 0; i < 4; ++i) {
            const double c = detail::BoxCross(corners_[i], corners_[(i + 1) % 4], p);
            if (c > 0) left = true;
            if (c < 0) right = true;
        }
        return !(left && right);
    }
    virtual bool CrossesDiagonals(const T& p, const T& q) const
    {
        if (empty_) return false;
        return detail::BoxSegmentsMeet(p, q, corners_[1], corners_[3]) ||
               detail::BoxSegmentsMeet(p, q, corners_[2], corners_[0]);
    }
    virtual bool ContainsBox(const GenericBox_t& other) const
    {
        if (empty_ || other.empty_) return false;
        for (const T& c : other.corners_) {
            if (!Contains(c)) return false;
        }
        return true;
    }
    virtual bool Intersects(const GenericBox_t& other) const
    {
        if (empty_ || other.empty_) return false;
        if (other.corners_[3].x < corners_[1].x || other.corners_[1].x > corners_[3].x ||
            other.corners_[2].y < corners_[0].y || other.corners_[0].y > corners_[2].y)
            return false;
        if (angle_ == 0 && other.angle_ == 0) return true;
        for (const T& c : other.corners_) {
            if (Contains(c)) return true;
        }
        // And the other way round: a box whose corner pokes into the other one overlaps it even
        // when none of the other's corners lies inside it.
        for (const T& c : corners_) {
            if (other.Contains(c)) return true;
        }
        return CrossesDiagonals(other.corners_[1], other.corners_[3]) ||
               CrossesDiagonals(other.corners_[2], other.corners_[0]);
    }
    virtual void Rearrange() { RearrangeCorners(); }

    void Translate(double dx, double dy)
    {
        for (T& c : corners_) {
            c.x += dx;
            c.y += dy;
        }
    }

protected:
    void Check(unsigned line) const;
    const T& Corner(int i, unsigned line) const
    {
        Check(line);
        return corners_[i];
    }
    void SetAxisParallel(double x1, double y1, double x2, double y2)
    {
        corners_[0] = {x1, y1};
        corners_[1] = {x1, y2};
        corners_[2] = {x2, y2};
        corners_[3] = {x2, y1};
    }
    void TurnCorners(double cx, double cy, double angle)
    {
        const double a = NormalizeDegrees(angle) / 57.29577951308239;
        const double s = std::sin(a), c = std::cos(a);
        for (T& p : corners_) {
            const T q{cx + s * (p.y - cy) + c * (p.x - cx), cy + c * (p.y - cy) - s * (p.x - cx)};
            p = q;
        }
    }
    void RearrangeCorners()
    {
        if (empty_) return;
        double whole = std::fmod(std::round(angle_), 360.0);
        if (whole < 0) whole += 360;
        if (whole == 0 || whole == 90 || whole == 180 || whole == 270) {
            double x1 = corners_[0].x, x2 = x1, y1 = corners_[0].y, y2 = y1;
            for (const T& c : corners_) {
                x1 = std::min(x1, c.x);
                x2 = std::max(x2, c.x);
                y1 = std::min(y1, c.y);
                y2 = std::max(y2, c.y);
            }
            SetAxisParallel(x1, y1, x2, y2);
            return;
        }
        T minX = corners_[0], maxX = corners_[0], minY = corners_[0], maxY = corners_[0];
        for (int i : {3, 1, 2}) {
            const T& c = corners_[i];
            if (c.x < minX.x) minX = c;
            else if (c.x > maxX.x) maxX = c;
            if (c.y > maxY.y) maxY = c;
            else if (c.y < minY.y) minY = c;
        }
        corners_[0] = minY;
        corners_[1] = minX;
        corners_[2] = maxY;
        corners_[3] = maxX;
    }

    bool empty_ = true;
    T corners_[4]{};
    double angle_ = 0;
};

// A box in map coordinates (x longitude, y latitude, semicircles) that may cross the 180-degree
// meridian (the wrap flag); its second corner is then the western one with the larger x.
class GenericMapBox_t : public GenericBox_t<Point_t> {
public:
    GenericMapBox_t() = default;
    explicit GenericMapBox_t(const geo::Box_t& box);
    // Corners as a map window sees them: top-left, top-right, bottom-right, bottom-left.
    GenericMapBox_t(const Point_t& topLeft, const Point_t& topRight, const Point_t& bottomRight,
                    const Point_t& bottomLeft, double angle, bool wraps);

    bool Wraps() const noexcept { return wraps_; }

    Point_t Center() const override;
    double Width() const override;
    void Rotate(double cx, double cy, double angle) override;
    void Normalize() override;
    bool Contains(const Point_t& p) const override;
    bool CrossesDiagonals(const Point_t& p, const Point_t& q) const override;
    void Rearrange() override;
    bool IntersectsMapBox(const GenericMapBox_t& other) const;
    bool IntersectsBox(const geo::Box_t& box) const;

private:
    GenericMapBox_t Unwrapped() const;
    Point_t UnwrapPoint(Point_t p) const;
    void Rewrap();
    void RecomputeWrap();

    bool wraps_ = false;
};

} // namespace map

#endif
