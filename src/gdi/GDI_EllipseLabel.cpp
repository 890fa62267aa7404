/*
 * Places a boxed text near a point and draws it with a wedge pointing back. PlaceEllipseLabel
 * walks round an ellipse, takes the first box that is inside the bounds and clear of occupied, and
 * works out which side of it the wedge leaves from. DrawEllipseLabel draws the result and adds the
 * box to occupied, so labels drawn earlier get the first choice of places.
 */
#include "gdi/GDI_EllipseLabel.h"

#include "gdi/GDI_Selectors.h"

#include <algorithm>
#include <cmath>

namespace gdi {

using pal::gui::Point_t;
using pal::gui::Rect_t;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWedge = 0.12;

// Tells where the sine is negative, to restore the sign that a square root loses. These angles put
// the label below the point, as offsets are subtracted and y grows downwards.
bool InLowerHalf(double theta)
{
    return kPi < theta && theta < 2 * kPi;
}

} // namespace

// Strict comparisons: rectangles that share just an edge, or one that is empty, do not overlap.
bool AnyRectIntersects(const Rect_t& rect, const std::vector<Rect_t>& rects)
{
    return std::any_of(rects.begin(), rects.end(), [&](const Rect_t& r) {
        return std::max(rect.left, r.left) < std::min(rect.right, r.right) &&
               std::max(rect.top, r.top) < std::min(rect.bottom, r.bottom);
    });
}

bool PlaceEllipseLabel(Point_t point, pal::gui::Size_t textSize, const Rect_t& bounds,
                       const std::vector<Rect_t>& occupied, std::int32_t tipGap, EllipseLabelPlacement_t& placement)
{
    const std::int32_t hw = textSize.cx / 2, hh = textSize.cy / 2;
    const double a = hw + 29, b = hh + 29;
    const double px = point.x, py = point.y;

    // At most 42 tries, one full turn. No step lands on a multiple of pi, so t is not 0 in the
    // divisions below.
    for (double step = kPi / 4; step < kPi / 4 + 2 * kPi; step += 0.15) {
        double theta = step;
        while (theta > 2 * kPi) theta -= 2 * kPi;
        const double t = std::tan(theta);
        // Solves x = y / t with x^2 / a^2 + y^2 / b^2 = 1. Text of 60 x 14 gives a = 59 and b =
        // 36; at 45 degrees x and y are 30.7, so the point (200, 200) gets a box centred on (169,
        // 169).
        double y = std::sqrt(1.0 / (1.0 / (t * t * a * a) + 1.0 / (b * b)));
        if (InLowerHalf(theta)) y = -y;
        const double x = y / t;
        const std::int32_t cx = point.x - RoundToInt(x), cy = point.y - RoundToInt(y);
        const Rect_t box{cx - hw - 4, cy - hh - 4, cx + hw + 4, cy + hh + 4};
        if (!(bounds.left < box.left && bounds.top < box.top && box.right < bounds.right &&
              box.bottom < bounds.bottom)) {
            continue;
        }
        if (AnyRectIntersects(box, occupied)) continue;

        Point_t tip = point;
        if (tipGap != 0) {
            const double e = tipGap;
            // Moves the tip tipGap pixels along the ray towards the label: a gap of 10 at 45
            // degrees moves it 7 left and 7 up.
            double gy = std::sqrt(e * e / (1.0 / (t * t) + 1.0));
            if (InLowerHalf(theta)) gy = -gy;
            const double gx = gy / t;
            tip = {point.x - RoundToInt(gx), point.y - RoundToInt(gy)};
        }

        const Point_t tl{box.left, box.top}, tr{box.right, box.top}, br{box.right, box.bottom},
            bl{box.left, box.bottom};
        // Slopes of the wedge's two edges, 0.12 radian either side of the ray. They are taken
        // through the point itself, even when the tip has moved.
        const double lower = std::tan(theta - kWedge), upper = std::tan(theta + kWedge);
        auto sideY = [&](double slope, std::int32_t sideX) { return RoundToInt(py + slope * (sideX - px)); };

        enum class Side_t { kLeft, kRight, kBottom, kTop } side;
        if (std::fabs(t) < 0.4) {
            side = (kPi / 2 <= theta && theta < 3 * kPi / 2) ? Side_t::kLeft : Side_t::kRight;
            if (point.y < box.top || point.y > box.bottom) {
                const std::int32_t sideX = side == Side_t::kLeft ? box.left : box.right;
                const std::int32_t l1 = RoundToInt(lower * (sideX - px));
                const std::int32_t l2 = RoundToInt(upper * (sideX - px));
                const std::int32_t l = std::abs(l1) <= std::abs(l2) ? l1 : l2;
                // The flatter edge has not reached the box's height when it gets to the side, so
                // it would miss that side. With the box top 10 below the point and edges 6 and 14
                // down, 6 < 10 and the wedge goes to the top.
                if ((l >= 0 && l < std::abs(box.top - point.y)) || (l < 0 && -l < std::abs(box.bottom - point.y))) {
                    side = (0 <= theta && theta < kPi) ? Side_t::kBottom : Side_t::kTop;
                }
            }
        } else {
            side = (0 <= theta && theta < kPi) ? Side_t::kBottom : Side_t::kTop;
        }

        std::vector<Point_t>& out = placement.outline;
        out.clear();
        if (side == Side_t::kLeft || side == Side_t::kRight) {
            const std::int32_t sideX = side == Side_t::kLeft ? box.left : box.right;
            const std::int32_t y1 = sideY(lower, sideX), y2 = sideY(upper, sideX);
            const std::int32_t ya = std::min(y1, y2), yb = std::max(y1, y2);
            if (side == Side_t::kLeft) out = {tl, tr, br, bl, {box.left, yb}, tip, {box.left, ya}};
            else out = {tl, tr, {box.right, ya}, tip, {box.right, yb}, br, bl};
        } else {
            const std::int32_t sideYPos = side == Side_t::kBottom ? box.bottom : box.top;
            const std::int32_t x1 = RoundToInt(px + (sideYPos - py) / lower);
            const std::int32_t x2 = RoundToInt(px + (sideYPos - py) / upper);
            // Remembers which slope belongs to the right-hand foot. When a foot runs past a
            // corner, that corner is left out of the outline and the foot moves to the adjoining
            // side, at the height where the same edge crosses it.
            const bool swapped = x1 > x2;
            const std::int32_t xa = std::min(x1, x2), xb = std::max(x1, x2);
            const double rightSlope = swapped ? lower : upper;
            const double leftSlope = swapped ? upper : lower;
            if (side == Side_t::kBottom) {
                if (xa >= box.left && xb <= box.right) {
                    out = {tl, tr, br, {xb, box.bottom}, tip, {xa, box.bottom}, bl};
                } else if (xb > box.right) {
                    out = {tl, tr, {box.right, sideY(rightSlope, box.right)}, tip, {xa, box.bottom}, bl};
                } else {
                    out = {tl, tr, br, {xb, box.bottom}, tip, {box.left, sideY(leftSlope, box.left)}};
                }
            } else {
                if (xa >= box.left && xb <= box.right) {
                    out = {tl, {xa, box.top}, tip, {xb, box.top}, tr, br, bl};
                } else if (xb > box.right) {
                    out = {tl, {xa, box.top}, tip, {box.right, sideY(rightSlope, box.right)}, br, bl};
                } else {
                    out = {{box.left, sideY(leftSlope, box.left)}, tip, {xb, box.top}, tr, br, bl};
                }
            }
        }
        placement.box = box;
        placement.textOrigin = {cx - hw, cy - hh};
        placement.angle = theta;
        return true;
    }
    return false;
}

bool DrawEllipseLabel(pal::gui::Dc_t& dc, Point_t point, const std::string& text, std::int32_t boundsLeft,
                      std::int32_t boundsTop, std::int32_t boundsRight, std::int32_t boundsBottom,
                      std::vector<Rect_t>& occupied, std::int32_t tipGap)
{
    EllipseLabelPlacement_t placement;
    if (!PlaceEllipseLabel(point, dc.GetTextExtent(text), Rect_t{boundsLeft, boundsTop, boundsRight, boundsBottom},
                           occupied, tipGap, placement)) {
        return false;
    }
    // The polygon comes first, as a filled box drawn later would cover the text.
    dc.Polygon(placement.outline);
    occupied.push_back(placement.box);
    dc.TextOut(placement.textOrigin, text);
    return true;
}

} // namespace gdi
