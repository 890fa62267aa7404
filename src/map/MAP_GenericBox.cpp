// MAP_GenericBox.cpp - map boxes across the 180-degree meridian.

#include "map/MAP_GenericBox.h"

#include "glo/GLO_Exception.h"

#include <cmath>
#include <vector>

namespace map {

namespace {

// Longitudes are semicircles, 2^32 to a full turn and 2^31 to 180 degrees. The east limit is one
// less than 2^31, the largest 32-bit value, and the poles lie at 2^30, or 90 degrees.
constexpr double kBoxRevolution = 4294967296.0;
constexpr double kBoxWest = -2147483648.0;
constexpr double kBoxEast = 2147483647.0;
constexpr double kBoxPole = 1073741824.0;

// Rounds and folds a longitude into 32 bits by dropping whole turns: 2147483648 becomes
// -2147483648. The step through 64 bits is needed because converting an out-of-range double
// straight to 32 bits is undefined.
std::int32_t BoxLongitudeOf(double x)
{
    const double r = std::round(x);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(r)));
}

} // namespace

template <class T>
void GenericBox_t<T>::Check(unsigned line) const
{
    if (empty_) throw glo::OutOfRange_t("MAP_GenericBox", line, "empty box");
}
// Check is defined in this file, not in the header, so each point type used with the template
// needs its instantiation here.
template class GenericBox_t<Point_t>;
template class GenericBox_t<ScrnPoint_t>;

GenericMapBox_t::GenericMapBox_t(const geo::Box_t& box)
    : GenericBox_t<Point_t>({double(box.West()), double(box.South())}, {double(box.West()), double(box.North())},
                            {double(box.East()), double(box.North())}, {double(box.East()), double(box.South())}, 0),
      wraps_(box.West() > box.East())
{
    // The base constructor only stores the corners; they are put in order here, once the wrap flag
    // is set.
    Rearrange();
}

GenericMapBox_t::GenericMapBox_t(const Point_t& topLeft, const Point_t& topRight, const Point_t& bottomRight,
                                 const Point_t& bottomLeft, double angle, bool wraps)
    : GenericBox_t<Point_t>(topLeft, topRight, bottomRight, bottomLeft, angle), wraps_(wraps)
{
    Rearrange();
}

// Moves a point west of the box's western edge one turn east, to match Unwrapped. With the edge at
// 2000000000, x = -2000000000 becomes 2294967296.
Point_t GenericMapBox_t::UnwrapPoint(Point_t p) const
{
    if (wraps_ && p.x < corners_[1].x) p.x += kBoxRevolution;
    return p;
}

// Returns a copy whose x values run on past 180 degrees instead of jumping back. The copy keeps
// its wrap flag.
GenericMapBox_t GenericMapBox_t::Unwrapped() const
{
    GenericMapBox_t copy(*this);
    if (!wraps_) return copy;
    const double west = corners_[1].x;
    for (Point_t& c : copy.corners_) {
        if (c.x < west) c.x += kBoxRevolution;
    }
    return copy;
}

// Shifts by one turn at most, so corners must lie within a turn of the valid range. Latitudes are
// held at the poles.
void GenericMapBox_t::Rewrap()
{
    for (Point_t& c : corners_) {
        if (c.x > kBoxEast) c.x -= kBoxRevolution;
        else if (c.x < kBoxWest) c.x += kBoxRevolution;
        c.y = std::clamp(c.y, -kBoxPole, kBoxPole);
    }
}

// Needs corners that still run on past the meridian, so it must come before Rewrap. The box wraps
// when either diagonal meets or touches the west or east limit.
void GenericMapBox_t::RecomputeWrap()
{
    const Point_t w1{kBoxWest, -kBoxPole}, w2{kBoxWest, kBoxPole};
    const Point_t e1{kBoxEast, -kBoxPole}, e2{kBoxEast, kBoxPole};
    wraps_ = false;
    for (const auto& d : {std::pair{corners_[1], corners_[3]}, std::pair{corners_[2], corners_[0]}}) {
        if (detail::BoxSegmentsMeet(d.first, d.second, w1, w2) || detail::BoxSegmentsMeet(d.first, d.second, e1, e2))
            wraps_ = true;
    }
}

Point_t GenericMapBox_t::Center() const
{
    Check(107);
    // For a box from 2000000000 east to -2000000000 the width is 294967296; adding half gives
    // 2147483648, which is brought back to -2147483648.
    double x = corners_[1].x + Width() / 2;
    if (x > kBoxEast) x -= kBoxRevolution;
    return {x, (corners_[0].y + corners_[2].y) / 2};
}

double GenericMapBox_t::Width() const
{
    Check(125);
    // Unsigned subtraction wraps modulo 2^32, which gives the right width across the meridian
    // without a separate case.
    return static_cast<std::uint32_t>(BoxLongitudeOf(corners_[3].x)) -
           static_cast<std::uint32_t>(BoxLongitudeOf(corners_[1].x));
}

void GenericMapBox_t::Rotate(double cx, double cy, double angle)
{
    if (empty_) return;
    const Point_t centre = UnwrapPoint({cx, cy});
    *static_cast<GenericBox_t<Point_t>*>(this) = Unwrapped();
    TurnCorners(centre.x, centre.y, angle);
    RecomputeWrap();
    Rewrap();
    // Set before Rearrange, which chooses its way of ordering the corners by the angle.
    angle_ = NormalizeDegrees(angle_ + angle);
    Rearrange();
}

void GenericMapBox_t::Normalize()
{
    if (empty_) return;
    *static_cast<GenericBox_t<Point_t>*>(this) = Unwrapped();
    GenericBox_t<Point_t>::Normalize();
    Rewrap();
}

bool GenericMapBox_t::Contains(const Point_t& p) const
{
    // The base version is named explicitly: a virtual call would come back to this override and
    // recurse without end.
    return Unwrapped().GenericBox_t<Point_t>::Contains(UnwrapPoint(p));
}

bool GenericMapBox_t::CrossesDiagonals(const Point_t& p, const Point_t& q) const
{
    return Unwrapped().GenericBox_t<Point_t>::CrossesDiagonals(UnwrapPoint(p), UnwrapPoint(q));
}

void GenericMapBox_t::Rearrange()
{
    glo::Assert(!empty_, "MAP_GenericMapBox", 145);
    if (!wraps_) {
        RearrangeCorners();
        return;
    }
    // At a whole quarter turn the corners are rebuilt axis-parallel, which leaves nothing to
    // match against the remembered corners: such a box is handled as one at angle 0.
    double whole = std::fmod(std::round(angle_), 360.0);
    if (whole < 0) whole += 360;
    if (whole == 0 || whole == 90 || whole == 180 || whole == 270) {
        RearrangeCorners();
        // The rebuilt corners have the smallest x second, but in a wrapping box the western edge
        // has the larger x, so second and fourth change places.
        std::swap(corners_[1], corners_[3]);
        return;
    }
    const Point_t remembered[4] = {corners_[2], corners_[0], corners_[1], corners_[3]};
    RearrangeCorners();
    std::vector<Point_t> others;
    for (const Point_t& c : remembered) {
        // The corners are only reordered, not recalculated, so exact comparison finds the two that
        // are neither lowest nor highest.
        if (c != corners_[2] && c != corners_[0]) others.push_back(c);
    }
    // Reached when all four corners coincide with the lowest or highest one, as in a box collapsed
    // to a line.
    if (others.empty()) others = {corners_[2], corners_[0]};
    glo::Assert(others.size() == 2, "MAP_GenericMapBox", 197);
    const bool firstWest = others[0].x >= others[1].x;
    corners_[1] = firstWest ? others[0] : others[1];
    corners_[3] = firstWest ? others[1] : others[0];
}

// With equal wrap flags the unwrapped boxes compare directly. Otherwise the plain box is tried in
// place and one turn east: for a wrapping box from 2000000000 to 2294967296, a plain corner at
// -2100000000 matches only as 2194967296.
bool GenericMapBox_t::IntersectsMapBox(const GenericMapBox_t& other) const
{
    if (wraps_ == other.wraps_) return Unwrapped().Intersects(other.Unwrapped());
    const GenericMapBox_t& wrapping = wraps_ ? *this : other;
    const GenericMapBox_t& plain = wraps_ ? other : *this;
    const GenericMapBox_t unwrapped = wrapping.Unwrapped();
    if (unwrapped.Intersects(plain)) return true;
    GenericMapBox_t moved(plain);
    moved.Translate(kBoxRevolution, 0);
    return unwrapped.Intersects(moved);
}

bool GenericMapBox_t::IntersectsBox(const geo::Box_t& box) const
{
    return IntersectsMapBox(GenericMapBox_t(box));
}

} // namespace map
