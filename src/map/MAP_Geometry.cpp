// MAP_Geometry.cpp - rounding, window rectangles and integer segment clipping.

#include "map/MAP_Geometry.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace map {

// Saturating rounding, ordered window rectangles and integer segment clipping. A rectangle gets
// its corners through a constructor that asserts their order, and Round passes them through
// RoundClamped, so a huge coordinate becomes an int limit. ClipSegment classifies both ends
// against the rectangle, settles the plain cases by clamping, and computes edge crossings for
// slanted segments.
double RoundHalfAway(double value) noexcept
{
    return std::round(value);
}

std::int64_t RoundClamped(double value, std::int64_t low, std::int64_t high) noexcept
{
    // NaN compares false with both limits and would otherwise reach the integer cast, which is
    // undefined for it.
    if (std::isnan(value)) return low;
    const double r = std::round(value);
    if (r <= static_cast<double>(low)) return low;
    if (r >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(r);
}

ScrnRect_t::ScrnRect_t(const IntRect_t& rect)
    : empty_(false), x1_(rect.left), y1_(rect.top), x2_(rect.right), y2_(rect.bottom)
{
    glo::Assert(x1_ <= x2_, "MAP_ScrnRect", 85);
    glo::Assert(y1_ <= y2_, "MAP_ScrnRect", 86);
}

ScrnRect_t::ScrnRect_t(double x1, double y1, double x2, double y2)
    : empty_(false), x1_(x1), y1_(y1), x2_(x2), y2_(y2)
{
    // A NaN corner fails these tests too, because the comparison is false.
    glo::Assert(x1_ <= x2_, "MAP_ScrnRect", 70);
    glo::Assert(y1_ <= y2_, "MAP_ScrnRect", 71);
}

bool ScrnRect_t::Contains(const ScrnPoint_t& p) const noexcept
{
    return !empty_ && p.x >= x1_ && p.x <= x2_ && p.y >= y1_ && p.y <= y2_;
}

ScrnRect_t ScrnRect_t::Intersect(const ScrnRect_t& other) const
{
    // The empty rectangle stores zeros, so without this test it would act as the single point (0,
    // 0).
    if (empty_ || other.empty_) return {};
    const double l = std::max(x1_, other.x1_);
    const double t = std::max(y1_, other.y1_);
    const double r = std::min(x2_, other.x2_);
    const double b = std::min(y2_, other.y2_);
    // Touching edges still count: x ranges 0..10 and 10..20 give a rectangle of zero width at 10.
    if (l > r || t > b) return {};
    return ScrnRect_t(l, t, r, b);
}

IntRect_t ScrnRect_t::Round() const noexcept
{
    // The empty rectangle rounds to four zeros, so callers must ask IsEmpty first.
    const std::int64_t lo = INT32_MIN;
    const std::int64_t hi = INT32_MAX;
    return {static_cast<int>(RoundClamped(x1_, lo, hi)), static_cast<int>(RoundClamped(y1_, lo, hi)),
            static_cast<int>(RoundClamped(x2_, lo, hi)), static_cast<int>(RoundClamped(y2_, lo, hi))};
}

namespace {

enum ClipOutcode_e : unsigned { kClipLeft = 1, kClipRight = 2, kClipBelow = 4, kClipAbove = 8 };

// Window y grows downwards, so a point above the rectangle has y smaller than top.
unsigned ClipOutcodeOf(const IntPoint_t& p, const IntRect_t& r)
{
    unsigned code = 0;
    if (p.y < r.top) code |= kClipAbove;
    else if (p.y > r.bottom) code |= kClipBelow;
    if (p.x > r.right) code |= kClipRight;
    else if (p.x < r.left) code |= kClipLeft;
    return code;
}

} // namespace

bool ClipSegment(IntPoint_t& p1, IntPoint_t& p2, const IntRect_t& rect)
{
    if (p2.x < p1.x || (p2.x == p1.x && p1.y < p2.y)) std::swap(p1, p2);
    const unsigned c1 = ClipOutcodeOf(p1, rect);
    const unsigned c2 = ClipOutcodeOf(p2, rect);
    // A shared bit puts both ends beyond the same edge.
    if (c1 & c2) return false;
    if (c1 == 0 && c2 == 0) return true;
    // Both ends share one y, already known to be within the rectangle, so clamping x is exact.
    if (p1.y == p2.y) {
        p1.x = std::clamp(p1.x, rect.left, rect.right);
        p2.x = std::clamp(p2.x, rect.left, rect.right);
        return true;
    }
    if (p1.x == p2.x) {
        p1.y = std::clamp(p1.y, rect.top, rect.bottom);
        p2.y = std::clamp(p2.y, rect.top, rect.bottom);
        return true;
    }
    bool have = false;
    IntPoint_t candidate;
    if (c1 == 0) { candidate = p1; have = true; }
    else if (c2 == 0) { candidate = p2; have = true; }
    // 64-bit products: window coordinates far apart would overflow int.
    const std::int64_t dx = std::int64_t(p2.x) - p1.x;
    const std::int64_t dy = std::int64_t(p2.y) - p1.y;
    const unsigned combined = c1 | c2;
    for (unsigned bit : {kClipAbove, kClipBelow, kClipLeft, kClipRight}) {
        if (!(combined & bit)) continue;
        IntPoint_t crossing;
        bool accepted = false;
        if (bit == kClipAbove || bit == kClipBelow) {
            const int y = bit == kClipAbove ? rect.top : rect.bottom;
            // Past the two straight cases dx and dy are non-zero. The quotient truncates toward
            // zero.
            const std::int64_t x = (std::int64_t(y) - p1.y) * dx / dy + p1.x;
            accepted = x >= rect.left && x <= rect.right;
            crossing = {static_cast<int>(x), y};
        } else {
            const int x = bit == kClipLeft ? rect.left : rect.right;
            // For (-5,2) to (5,7) and left 0, y is 5 * 5 / 10 + 2 = 4.
            const std::int64_t y = (std::int64_t(x) - p1.x) * dy / dx + p1.y;
            accepted = y >= rect.top && y <= rect.bottom;
            crossing = {x, static_cast<int>(y)};
        }
        if (!accepted) continue;
        if (!have) {
            candidate = crossing;
            have = true;
        } else if (crossing != candidate) {
            p1 = candidate;
            p2 = crossing;
            return true;
        }
    }
    if (!have) return false;
    // Only one point remains, so the segment shrinks to it and still counts as visible.
    p1 = p2 = candidate;
    return true;
}

} // namespace map
