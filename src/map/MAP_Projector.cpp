// MAP_Projector.cpp - the north-up and the turned projector, their shared view state, the
// detail level and polyline projection with Liang-Barsky clipping.

#include "map/MAP_Projector.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cmath>

namespace map {

namespace {

// Converts between positions in semicircles and screen pixels, for a north-up view and for one
// turned by an angle. The shared base keeps scale, centre and screen rectangle; changing one of
// them runs Update, which calls the subclass's Rebuild to refresh the coefficients the conversions
// read. Longitudes are first unwrapped to the revolution around the centre, so the seam lies on
// the opposite meridian. Lines and boxes that cross the seam are projected as two copies one
// revolution apart, and each copy is clipped to the screen.
constexpr double kProjRevolution = 4294967296.0;      // 2^32 semicircles
constexpr double kProjHalfRevolution = 2147483648.0;  // 2^31
constexpr double kProjLatLimit = 1073741824.0;        // 2^30: the poles
constexpr double kProjSemicirclesPerRadian = 683565275.5764323;
constexpr double kProjDegreesPerRadian = 57.29577951308239;
// About 0.585, the number of bits one factor of 1.5 is worth; the detail offset counts in such
// factors.
const double kProjLog2Of15 = std::log(1.5) / std::log(2.0);
// About 0.259, which limits the east-west stretch to roughly 3.9 times from 75 degrees latitude on
// towards the poles.
const double kProjMinStretch = std::cos(75 / kProjDegreesPerRadian);

std::int32_t ProjLowBits(double rounded)
{
    // Out-of-range doubles would make the conversion undefined; keep them within int64 first.
    const double bounded = std::clamp(rounded, -9.0e18, 9.0e18);
    // Keeping the low 32 bits wraps a longitude round the globe: 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(bounded)));
}

} // namespace

// The result lies in 0 up to but not including 360, which the quadrant choice in
// AngledProjector_t::CornersToBox relies on. fmod keeps the sign of its argument, so -90 needs the
// added turn to become 270.
double NormalizeDegrees(double degrees) noexcept
{
    double a = std::fmod(degrees, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative remainder plus 360 can round to exactly 360.
    if (a >= 360.0) a = 0;
    return a;
}

// Appends the visible parts of the line as separate pieces and leaves pieces already in out alone.
// Each segment is clipped by itself and joined to the piece before it when it starts exactly where
// that one ended.
void ClipScrnPolyline(const ScrnPolyline_t& line, const ScrnRect_t& rect, ScrnPolylines_t& out)
{
    if (line.empty()) return;
    // A fresh piece is opened first so that nothing is added to the caller's last one; if it stays
    // empty it is removed at the end.
    out.emplace_back();
    if (line.size() == 1) {
        if (rect.Contains(line.front())) out.back().push_back(line.front());
        if (out.back().empty()) out.pop_back();
        return;
    }
    for (std::size_t i = 1; i < line.size(); ++i) {
        const ScrnPoint_t p0 = line[i - 1];
        const ScrnPoint_t p1 = line[i];
        const double dx = p1.x - p0.x;
        const double dy = p1.y - p0.y;
        bool kept = true;
        ScrnPoint_t start = p0;
        ScrnPoint_t end = p1;
        // A segment of no length has no direction to clip along, so its point alone decides.
        if (dx == 0 && dy == 0) {
            kept = rect.Contains(p0);
        } else {
            double tE = 0;
            double tL = 1;
            // Each row is one border as p and q, crossed at t = q / p: positive p enters the
            // rectangle there, negative p leaves it. With left border 0, a segment from x -10 to
            // 10 has p 20 and q 10 and enters at t 0.5.
            const double tests[4][2] = {{dx, rect.X1() - p0.x},
                                        {-dx, p0.x - rect.X2()},
                                        {dy, rect.Y1() - p0.y},
                                        {-dy, p0.y - rect.Y2()}};
            for (const auto& test : tests) {
                const double p = test[0];
                const double q = test[1];
                if (p > 0) {
                    const double t = q / p;
                    if (t > tL) { kept = false; break; }
                    if (t > tE) tE = t;
                } else if (p < 0) {
                    const double t = q / p;
                    if (t < tE) { kept = false; break; }
                    // tE is the latest entry and tL the earliest exit; once an entry lies beyond
                    // an exit the segment misses the rectangle.
                    if (t < tL) tL = t;
                } else if (q > 0) {
                    // The segment runs parallel to this border and on its outer side.
                    kept = false;
                    break;
                }
            }
            if (kept) {
                // Ends that were not cut keep the vertex's exact coordinates, because the joining
                // test below compares points for equality.
                if (tE > 0) start = {p0.x + tE * dx, p0.y + tE * dy};
                if (tL < 1) end = {p0.x + tL * dx, p0.y + tL * dy};
            }
        }
        ScrnPolyline_t& piece = out.back();
        if (!kept) {
            // A hidden segment closes the current piece, but a run of them leaves only one empty
            // piece open.
            if (!piece.empty()) out.emplace_back();
            continue;
        }
        if (piece.empty()) {
            piece.push_back(start);
        } else if (piece.back() != start) {
            // The line left the rectangle and came back within two neighbouring segments, so the
            // cut ends differ. Joining them would draw a line along or across the screen that is
            // not there.
            out.emplace_back();
            out.back().push_back(start);
        }
        out.back().push_back(end);
    }
    if (out.back().empty()) out.pop_back();
}

namespace {

// Sutherland-Hodgman: the convex polygon cut to one side of an axis line (keep x >= v when
// axis 0 and sign 1, x <= v when sign -1; y likewise for axis 1).
void ProjCutPolygon(std::vector<ScrnPoint_t>& poly, int axis, double v, double sign)
{
    if (poly.empty()) return;
    std::vector<ScrnPoint_t> out;
    out.reserve(poly.size() + 2);
    // Points on the border count as inside.
    const auto inside = [&](const ScrnPoint_t& p) { return sign * ((axis == 0 ? p.x : p.y) - v) >= 0; };
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const ScrnPoint_t& a = poly[i];
        const ScrnPoint_t& b = poly[(i + 1) % poly.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            const double da = (axis == 0 ? a.x : a.y) - v, db = (axis == 0 ? b.x : b.y) - v;
            // One end is inside and the other is not, so da and db differ and the division has a
            // non-zero divisor. For x from -10 to 30 and a border at 0, t is -10 / -40 = 0.25. The
            // cut coordinate is then set to v itself, which removes rounding error.
            const double t = da / (da - db);
            ScrnPoint_t c{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            (axis == 0 ? c.x : c.y) = v;
            out.push_back(c);
        }
    }
    poly.swap(out);
}

// Looks on which side of each edge the point lies; in a convex quad it is outside only if it is
// left of one edge and right of another. That works for corners in either turning order, and
// points on an edge count as inside.
bool ProjQuadContains(const ScrnPoint_t (&q)[4], const ScrnPoint_t& p)
{
    bool left = false, right = false;
    for (int i = 0; i < 4; ++i) {
        const ScrnPoint_t& a = q[i];
        const ScrnPoint_t& b = q[(i + 1) % 4];
        const double c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (c > 0) left = true;
        if (c < 0) right = true;
    }
    return !(left && right);
}

} // namespace

// Adds at most one piece, the visible part of the quad: a rectangle where possible, else a
// polygon. Corners that are not finite add nothing.
void AppendQuadRegion(const ScrnPoint_t (&q)[4], const ScrnRect_t& clip, RegionShape_t& out)
{
    if (clip.IsEmpty()) return;
    for (const ScrnPoint_t& p : q)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    // The two halves cover a first edge that is vertical and one that is horizontal.
    const bool axisParallel = (q[0].x == q[1].x && q[1].y == q[2].y && q[2].x == q[3].x && q[3].y == q[0].y) ||
                              (q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x);
    const auto asRect = [&out](const ScrnRect_t& r) {
        if (r.IsEmpty()) return;
        const IntRect_t i = r.Round();
        // A sliver that rounds to no width or height is dropped.
        if (i.left < i.right && i.top < i.bottom) out.push_back({true, i, {}});
    };
    if (axisParallel) {
        const double x1 = std::min({q[0].x, q[1].x, q[2].x, q[3].x}), x2 = std::max({q[0].x, q[1].x, q[2].x, q[3].x});
        const double y1 = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), y2 = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
        asRect(ScrnRect_t(x1, y1, x2, y2).Intersect(clip));
        return;
    }
    const ScrnPoint_t corners[4] = {{clip.X1(), clip.Y1()}, {clip.X2(), clip.Y1()}, {clip.X2(), clip.Y2()},
                                    {clip.X1(), clip.Y2()}};
    // The quad is convex, so holding the four corners means it covers the whole clip rectangle.
    if (std::all_of(corners, corners + 4, [&q](const ScrnPoint_t& c) { return ProjQuadContains(q, c); })) {
        asRect(clip);
        return;
    }
    std::vector<ScrnPoint_t> poly(q, q + 4);
    // Cutting is done in doubles before rounding. Corners may lie far outside the int range, and
    // clamping them first would change the slope of the edges.
    ProjCutPolygon(poly, 0, clip.X1(), 1);
    ProjCutPolygon(poly, 0, clip.X2(), -1);
    ProjCutPolygon(poly, 1, clip.Y1(), 1);
    ProjCutPolygon(poly, 1, clip.Y2(), -1);
    RegionPiece_t piece;
    for (const ScrnPoint_t& p : poly) {
        const IntPoint_t i{static_cast<int>(RoundClamped(p.x, INT32_MIN, INT32_MAX)),
                           static_cast<int>(RoundClamped(p.y, INT32_MIN, INT32_MAX))};
        // Neighbours that round to the same pixel are merged, also across the closing edge; fewer
        // than three points left enclose nothing.
        if (piece.polygon.empty() || (piece.polygon.back() != i && piece.polygon.front() != i)) piece.polygon.push_back(i);
    }
    if (piece.polygon.size() >= 3) out.push_back(std::move(piece));
}

// --- shared state

AbstProjector_t::AbstProjector_t(ProductSelection_t& selection, double scale, const geo::Position_t& centre,
                                 const IntRect_t& screenRect, int detailOffset)
    : selection_(selection), scale_(scale), centre_(centre), screenRect_(screenRect), visibleRect_(screenRect),
      detailOffset_(detailOffset)
{
    // Nothing is rebuilt here: while the base is under construction, a call to Rebuild would not
    // reach the subclass's version.
    selection_.AddListener(this);
}

// Registration belongs to the object's address, so a copy has to register itself as well as take
// over the values. Clone depends on this, since the copy's destructor unregisters it separately.
AbstProjector_t::AbstProjector_t(const AbstProjector_t& other)
    : Projector_t(other), ProductSelectionListener_t(other), selection_(other.selection_), scale_(other.scale_),
      centre_(other.centre_), screenRect_(other.screenRect_), visibleRect_(other.visibleRect_),
      changed_(other.changed_), detailOffset_(other.detailOffset_), wrapLongitude_(other.wrapLongitude_),
      sixteenBit_(other.sixteenBit_), lonLow_(other.lonLow_), lonHigh_(other.lonHigh_), xMin_(other.xMin_),
      xMax_(other.xMax_)
{
    selection_.AddListener(this);
}

AbstProjector_t::~AbstProjector_t()
{
    // An exception leaving a destructor would end the program, so a failure to unregister is
    // swallowed.
    try {
        selection_.RemoveListener(this);
    } catch (...) {
    }
}

void AbstProjector_t::Update()
{
    // Without a product the coefficients stay as they were, although the setters have already
    // stored their new value; they take effect at the next Update with a product.
    if (!selection_.HasProduct()) return;
    changed_ = true;
    const double latitude = centre_.GetLatitude();
    double f = std::cos(latitude / kProjSemicirclesPerRadian);
    if (f < kProjMinStretch) f = kProjMinStretch;
    // Scale is semicircles per pixel north-south; dividing by the cosine gives the east-west
    // value. At 60 degrees latitude f is 0.5, so a scale of 1000 becomes 2000.
    Rebuild(scale_ / f);
    // The meridian opposite the centre; unsigned arithmetic wraps where signed addition could
    // overflow.
    wrapLongitude_ = static_cast<std::uint32_t>(centre_.GetLongitude()) + 0x80000000u;
    // Each successful update resets the visible rectangle to the full screen.
    visibleRect_ = screenRect_;
}

void AbstProjector_t::SetScale(double scale)
{
    scale_ = scale;
    Update();
}

void AbstProjector_t::SetCenter(const geo::Position_t& centre)
{
    centre_ = centre;
    Update();
}

void AbstProjector_t::SetScreenRect(const IntRect_t& rect)
{
    screenRect_ = ScrnRect_t(rect);
    Update();
}

int AbstProjector_t::GetDetailBits() const
{
    // Equals 31 - log2(scale), limited to 0 to 32 and rounded up: a scale of 1024 gives 21 bits.
    double bits = 32 - std::log2(scale_) - 1;
    bits = std::max(std::min(bits, 32.0), 0.0);
    return static_cast<int>(std::ceil(bits));
}

int AbstProjector_t::GetAdjustedDetailBits() const
{
    // Each offset step counts as a scale finer by 1.5: at scale 1024 an offset of 2 gives 21 +
    // 1.17, rounded up to 23.
    double bits = 32 - std::log2(scale_) - 1 + detailOffset_ * kProjLog2Of15;
    bits = std::max(std::min(bits, 32.0), 0.0);
    return static_cast<int>(std::ceil(bits));
}

// One revolution either way is enough, since position longitudes and the centre both fit 32 bits.
// In degrees, with the centre at 170, -170 becomes 190 and lands right of it.
double AbstProjector_t::Unwrap(double longitude) const noexcept
{
    if (longitude >= lonHigh_) return longitude - kProjRevolution;
    if (longitude < lonLow_) return longitude + kProjRevolution;
    return longitude;
}

geo::Position_t AbstProjector_t::ScreenToPositionExact(double x, double y) const
{
    const Point_t p = ScreenToMap(x, y);
    // Latitude stops at the poles, while longitude wraps round in ProjLowBits.
    const double lat = std::clamp(RoundHalfAway(std::clamp(p.y, -kProjLatLimit, kProjLatLimit)), -kProjLatLimit,
                                  kProjLatLimit);
    return geo::Position_t(static_cast<std::int32_t>(lat), ProjLowBits(RoundHalfAway(p.x)));
}

geo::Position_t AbstProjector_t::ScreenToPosition(const IntPoint_t& point) const
{
    return ScreenToPositionExact(point.x, point.y);
}

geo::Box_t AbstProjector_t::GetScreenBox() const
{
    return CornersToBox(screenRect_);
}

geo::Box_t AbstProjector_t::GetVisibleBox() const
{
    return CornersToBox(ScrnRect_t(visibleRect_.Round()));
}

geo::Box_t AbstProjector_t::RectToBox(const IntRect_t& rect) const
{
    return CornersToBox(ScrnRect_t(rect));
}

IntPoint_t AbstProjector_t::GetCenterPoint() const
{
    return PositionToScreen(centre_);
}

int AbstProjector_t::PixelsToUnits(unsigned pixels) const
{
    const double units = GetScale() * pixels;
    // Uses the north-south scale and drops the fraction: 3 pixels at 2.5 units give 7.
    return static_cast<int>(std::clamp(std::trunc(units), double(INT32_MIN), double(INT32_MAX)));
}

geo::Circle_t AbstProjector_t::CircleAt(const IntPoint_t& point, unsigned radius) const
{
    return geo::Circle_t(ScreenToPosition(point), static_cast<std::uint32_t>(PixelsToUnits(radius)));
}

IntPoint_t AbstProjector_t::PositionToScreen(const geo::Position_t& position) const
{
    const ScrnPoint_t p = PositionToScreenExact(position);
    // Coordinates beyond the range stick to its edge instead of wrapping to the other side;
    // sixteenBit_ selects the narrower range.
    const std::int64_t lo = sixteenBit_ ? -8192 : INT32_MIN;
    const std::int64_t hi = sixteenBit_ ? 8191 : INT32_MAX;
    return {static_cast<int>(RoundClamped(p.x, lo, hi)), static_cast<int>(RoundClamped(p.y, lo, hi))};
}

RegionShape_t AbstProjector_t::WorldRegion(const ScrnRect_t& clip) const
{
    // The poles and the meridian opposite the centre, which is both the west and the east end.
    const auto west = static_cast<std::int32_t>(wrapLongitude_);
    // With the centre at 0, west is -2147483648 and east, one semicircle before it, is 2147483647,
    // so the quad spans the full turn without its ends falling together.
    const auto east = static_cast<std::int32_t>(wrapLongitude_ - 1);
    const std::int32_t north = 1 << 30, south = -(1 << 30);
    const ScrnPoint_t quad[4] = {PositionToScreenExact({north, east}), PositionToScreenExact({north, west}),
                                 PositionToScreenExact({south, west}), PositionToScreenExact({south, east})};
    RegionShape_t out;
    AppendQuadRegion(quad, clip, out);
    return out;
}

RegionShape_t AbstProjector_t::BoxToRegion(const geo::Box_t& box) const
{
    RegionShape_t out;
    if (box.IsEmpty()) return out;
    const auto corners = [this](std::int32_t north, std::int32_t south, std::int32_t east, std::int32_t west,
                                ScrnPoint_t (&quad)[4]) {
        quad[0] = PositionToScreenExact({north, west});
        quad[1] = PositionToScreenExact({north, east});
        quad[2] = PositionToScreenExact({south, east});
        quad[3] = PositionToScreenExact({south, west});
    };
    ScrnPoint_t quad[4];
    if (!box.ContainsLongitude(static_cast<std::int32_t>(wrapLongitude_))) {
        corners(box.North(), box.South(), box.East(), box.West(), quad);
        AppendQuadRegion(quad, screenRect_, out);
        return out;
    }
    // Moved east until it no longer straddles the wrap, projected, and moved back by the pixels
    // of the move; the same piece one revolution to the right is the other side's.
    const std::uint32_t d = static_cast<std::uint32_t>(centre_.GetLongitude()) -
                            static_cast<std::uint32_t>(box.Center().GetLongitude()) - 1u;
    const auto shifted = [d](std::int32_t lon) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(lon) + d);
    };
    corners(box.North(), box.South(), shifted(box.East()), shifted(box.West()), quad);
    const ScrnPoint_t v = DeltaToPixels(0, d);
    // One semicircle short of a full revolution, the largest span that fits 32 bits.
    const ScrnPoint_t w = DeltaToPixels(0, 0xFFFFFFFFu);
    for (ScrnPoint_t& p : quad) p = {p.x - v.x, p.y - v.y};
    AppendQuadRegion(quad, screenRect_, out);
    // The copies land at opposite ends of the projected world; one that misses the screen adds no
    // piece.
    for (ScrnPoint_t& p : quad) p = {p.x + w.x, p.y + w.y};
    AppendQuadRegion(quad, screenRect_, out);
    return out;
}

void AbstProjector_t::ProjectPolyline(const std::vector<geo::Position_t>& line, const geo::Box_t& box,
                                      ScrnPolylines_t& out) const
{
    const auto wrap = static_cast<std::int32_t>(wrapLongitude_);
    ScrnPolyline_t first;
    first.reserve(line.size());
    // The box must enclose the line, as it alone decides whether the seam is crossed.
    if (!box.ContainsLongitude(wrap)) {
        for (const geo::Position_t& p : line) first.push_back(PositionToScreenExact(p));
        ClipScrnPolyline(first, screenRect_, out);
        return;
    }
    const std::uint32_t d =
        static_cast<std::uint32_t>(centre_.GetLongitude()) - static_cast<std::uint32_t>(box.Center().GetLongitude());
    const ScrnPoint_t v = DeltaToPixels(0, d);
    const ScrnPoint_t w = DeltaToPixels(0, 0xFFFFFFFFu);
    ScrnPolyline_t second;
    second.reserve(line.size());
    for (const geo::Position_t& p : line) {
        // Moved next to the centre, the line no longer crosses the seam. Unwrapped in place,
        // neighbouring vertices could land at opposite ends of the world.
        geo::Position_t shifted(p.GetLatitude(),
                                static_cast<std::int32_t>(static_cast<std::uint32_t>(p.GetLongitude()) + d));
        const ScrnPoint_t s = PositionToScreenExact(shifted);
        const ScrnPoint_t a{s.x - v.x, s.y - v.y};
        first.push_back(a);
        second.push_back({a.x + w.x, a.y + w.y});
    }
    // The copies are clipped one by one so that no segment connects them.
    ClipScrnPolyline(first, screenRect_, out);
    ClipScrnPolyline(second, screenRect_, out);
}

PixelSize_t AbstProjector_t::ExtentToPixelSize(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    const ScrnPoint_t e = ExtentToPixels(latSpan, lonSpan);
    const std::int64_t hi = sixteenBit_ ? 65535 : INT32_MAX;
    return {RoundClamped(e.x, 0, hi), RoundClamped(e.y, 0, hi)};
}

bool AbstProjector_t::TakeChanged()
{
    // Reading clears the flag, so a change is reported to one caller only.
    const bool was = changed_;
    changed_ = false;
    return was;
}

void AbstProjector_t::CopyFrom(const Projector_t& other)
{
    // The first three setters each run Update; the angle is not among the values copied.
    SetScale(other.GetScale());
    SetCenter(other.GetCenter());
    SetScreenRect(other.GetScreenRect());
    SetDetailOffset(other.GetDetailOffset());
}

ProjectorState_t AbstProjector_t::GetState() const
{
    return {GetScale(), centre_, ScrnRect_t(screenRect_.Round()), GetAngle()};
}

// --- north up

void CosProjector_t::Rebuild(double sx)
{
    const double lat = centre_.GetLatitude();
    const double lon = centre_.GetLongitude();
    const double halfH = (screenRect_.Y2() - screenRect_.Y1()) * scale_ * 0.5;
    const double halfW = (screenRect_.X2() - screenRect_.X1()) * sx * 0.5;
    north_ = lat + halfH;
    south_ = lat - halfH;
    east_ = lon + halfW;
    west_ = lon - halfW;
    auto line = [](double s1, double t1, double s2, double t2, double& slope, double& offset) {
        // A screen without width or height gives slope 0, which ScreenToMap tests for before
        // dividing.
        if (s1 == s2) {
            slope = offset = 0;
            return;
        }
        slope = (t2 - t1) / (s2 - s1);
        offset = (s1 * t2 - s2 * t1) / (s1 - s2);
    };
    // For a screen 200 wide, centre 0 and 10 units per pixel, -1000 to 1000 maps to 0 to 200:
    // slope 0.1, offset 100.
    line(west_, screenRect_.X1(), east_, screenRect_.X2(), ax_, bx_);
    // North maps to the top, so this slope is negative.
    line(north_, screenRect_.Y1(), south_, screenRect_.Y2(), ay_, by_);
    const double r = ax_ * kProjRevolution;
    const double w = screenRect_.X2() - screenRect_.X1();
    // Widens the screen evenly to one revolution: with 200 pixels on screen and 1000 per
    // revolution the limits are -400 and 599.
    xMin_ = -(r - w) * 0.5;
    xMax_ = w + (r - w) * 0.5 - 1;
    const double m = (west_ + east_) * 0.5 - kProjHalfRevolution;
    lonLow_ = m >= 0 ? m + 0.5 : m - 0.5;
    lonHigh_ = lonLow_ + kProjRevolution;
}

ScrnPoint_t CosProjector_t::MapToScreen(double longitude, double latitude) const
{
    return {ax_ * longitude + bx_, ay_ * latitude + by_};
}

ScrnPoint_t CosProjector_t::PositionToScreenExact(const geo::Position_t& position) const
{
    ScrnPoint_t p = MapToScreen(Unwrap(position.GetLongitude()), position.GetLatitude());
    if (p.x > xMax_) p.x = xMax_;
    if (p.x < xMin_) p.x = xMin_;
    return p;
}

Point_t CosProjector_t::ScreenToMap(double x, double y) const
{
    // Points beyond one revolution are pulled to its edge, so the same place is not found twice.
    x = std::max(std::min(x, xMax_), xMin_);
    const double lon = ax_ == 0 ? 0 : (x - bx_) / ax_;
    const double lat = ay_ == 0 ? 0 : (y - by_) / ay_;
    return {lon, std::clamp(lat, -kProjLatLimit, kProjLatLimit)};
}

geo::Box_t CosProjector_t::CornersToBox(const ScrnRect_t& rect) const
{
    // Screen y grows downwards, so the south-west corner is at the larger y.
    const geo::Position_t sw = ScreenToPositionExact(rect.X1(), rect.Y2());
    const geo::Position_t ne = ScreenToPositionExact(rect.X2(), rect.Y1());
    return geo::Box_t(ne, sw);
}

ScrnPoint_t CosProjector_t::ExtentToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    // The latitude slope is negative; the minus sign makes the height positive.
    return {lonSpan * ax_, -(latSpan * ay_)};
}

ScrnPoint_t CosProjector_t::DeltaToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    return ExtentToPixels(latSpan, lonSpan);
}

PixelSize_t CosProjector_t::DeltaToPixelOffset(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    return ExtentToPixelSize(latSpan, lonSpan);
}

std::unique_ptr<Projector_t> CosProjector_t::Clone() const
{
    return std::make_unique<CosProjector_t>(*this);
}

// --- turned

AngledProjector_t::AngledProjector_t(ProductSelection_t& selection, double angle, double scale,
                                     const geo::Position_t& centre, const IntRect_t& screenRect, int detailOffset)
    : AbstProjector_t(selection, scale, centre, screenRect, detailOffset), angle_(angle)
{
}

void AngledProjector_t::SetAngle(double degrees)
{
    // The angle is stored as given; Rebuild derives the normalised one.
    angle_ = degrees;
    Update();
}

void AngledProjector_t::Rebuild(double sx)
{
    normAngle_ = NormalizeDegrees(angle_);
    const double cx = centre_.GetLongitude();
    const double cy = centre_.GetLatitude();
    sx_ = sx;
    px_ = cx / sx_;
    py_ = cy / scale_;
    // Chosen so that ox_ + px_ is the middle of the screen, about which the map turns; likewise
    // for y.
    ox_ = screenRect_.X1() + (screenRect_.X2() - screenRect_.X1()) * 0.5 - px_;
    oy_ = screenRect_.Y1() + (screenRect_.Y2() - screenRect_.Y1()) * 0.5 - py_;
    const double radians = normAngle_ / kProjDegreesPerRadian;
    s_ = std::sin(radians);
    c_ = std::cos(radians);
    lonLow_ = cx - kProjHalfRevolution;
    lonHigh_ = cx + kProjHalfRevolution;
    // These limits are unturned map pixels, unlike the north-up projector's screen coordinates,
    // and leave one pixel free at each side of the seam.
    xMin_ = lonLow_ / sx_ + 1;
    xMax_ = lonHigh_ / sx_ - 1;
}

ScrnPoint_t AngledProjector_t::MapToScreen(double longitude, double latitude) const
{
    const double dx = longitude / sx_ - px_;
    const double dy = latitude / scale_ - py_;
    // dx points east and dy north, in pixels from the centre. At 90 degrees, a point 10 pixels
    // north appears 10 to the right, and one 10 pixels east appears 10 below.
    return {ox_ + px_ + dx * c_ + dy * s_, oy_ + py_ - (dy * c_ - dx * s_)};
}

ScrnPoint_t AngledProjector_t::PositionToScreenExact(const geo::Position_t& position) const
{
    double x = Unwrap(position.GetLongitude()) / sx_;
    // Limited before turning, because the seam is a line of constant x only in the unturned map.
    x = std::max(std::min(x, xMax_), xMin_);
    const double dx = x - px_;
    const double dy = position.GetLatitude() / scale_ - py_;
    return {ox_ + px_ + dx * c_ + dy * s_, oy_ + py_ - (dy * c_ - dx * s_)};
}

Point_t AngledProjector_t::ScreenToMap(double x, double y) const
{
    const double dx = x - ox_ - px_;
    const double dy = -(y - oy_ - py_);
    // The opposite turn of MapToScreen: at 90 degrees, 10 pixels right of the middle is 10 north
    // of the centre.
    double mx = px_ + dx * c_ - dy * s_;
    const double my = py_ + dy * c_ + dx * s_;
    mx = std::max(std::min(mx, xMax_), xMin_);
    return {mx * sx_, std::clamp(my * scale_, -kProjLatLimit, kProjLatLimit)};
}

geo::Box_t AngledProjector_t::CornersToBox(const ScrnRect_t& rect) const
{
    const geo::Position_t tl = ScreenToPositionExact(rect.X1(), rect.Y1());
    const geo::Position_t tr = ScreenToPositionExact(rect.X2(), rect.Y1());
    const geo::Position_t br = ScreenToPositionExact(rect.X2(), rect.Y2());
    const geo::Position_t bl = ScreenToPositionExact(rect.X1(), rect.Y2());
    const double a = normAngle_;
    glo::Assert(a >= 0 && a < 360, "MAP_AngledConverter", 255);
    const geo::Position_t *w, *s, *e, *n;
    // Which corner reaches furthest in each direction depends on the quadrant. At 30 degrees north
    // leans to the right, so the top right corner is the northernmost and the top left the
    // westernmost.
    if (a < 90) { w = &tl; s = &bl; e = &br; n = &tr; }
    else if (a < 180) { w = &tr; s = &tl; e = &bl; n = &br; }
    else if (a < 270) { w = &br; s = &tr; e = &tl; n = &bl; }
    else { w = &bl; s = &br; e = &tr; n = &tl; }
    return geo::Box_t(n->GetLatitude(), s->GetLatitude(), e->GetLongitude(), w->GetLongitude());
}

GenericMapBox_t AngledProjector_t::RectToMapBox(const IntRect_t& rect) const
{
    const ScrnRect_t r(rect);
    const auto at = [this](double x, double y) {
        const geo::Position_t p = ScreenToPositionExact(x, y);
        return Point_t{double(p.GetLongitude()), double(p.GetLatitude())};
    };
    const geo::Box_t box = CornersToBox(r);
    // An east edge numerically below the west edge means the box crosses the 180 degree meridian.
    const bool wraps = !box.IsEmpty() && box.East() < box.West();
    return GenericMapBox_t(at(r.X1(), r.Y1()), at(r.X2(), r.Y1()), at(r.X2(), r.Y2()), at(r.X1(), r.Y2()), angle_, wraps);
}

ScrnPoint_t AngledProjector_t::ExtentToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    const double a = lonSpan / sx_;
    const double b = latSpan / scale_;
    // The rectangle (0,0)-(a,b) turned about the origin; its bounding width and height.
    const double xs[4] = {0, a * c_, a * c_ + b * s_, b * s_};
    const double ys[4] = {0, -a * s_, -a * s_ + b * c_, b * c_};
    const auto [xl, xh] = std::minmax_element(xs, xs + 4);
    const auto [yl, yh] = std::minmax_element(ys, ys + 4);
    return {*xh - *xl, *yh - *yl};
}

ScrnPoint_t AngledProjector_t::DeltaToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    const double a = lonSpan / sx_;
    const double b = latSpan / scale_;
    // Signed, unlike the extent above: a span to the north has negative y when the map is not
    // turned.
    return {a * c_ + b * s_, -(b * c_ - a * s_)};
}

PixelSize_t AngledProjector_t::DeltaToPixelOffset(std::uint32_t latSpan, std::uint32_t lonSpan) const
{
    const ScrnPoint_t d = DeltaToPixels(latSpan, lonSpan);
    // Keeps negative offsets, so the 16-bit range is the signed one.
    const std::int64_t lo = sixteenBit_ ? -32768 : INT32_MIN;
    const std::int64_t hi = sixteenBit_ ? 32767 : INT32_MAX;
    return {RoundClamped(d.x, lo, hi), RoundClamped(d.y, lo, hi)};
}

std::unique_ptr<Projector_t> AngledProjector_t::Clone() const
{
    // The copied angle and turn coefficients make the clone usable without another Rebuild.
    return std::make_unique<AngledProjector_t>(*this);
}

} // namespace map
