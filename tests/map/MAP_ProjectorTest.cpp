// The north-up and the turned projector: conversions both ways, the longitude window, polyline
// projection and clipping, and the ground distance of a pixel checked with GeographicLib.

#include "map/MAP_Projector.h"

#include <GeographicLib/Geodesic.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace {

using map::IntPoint_t;
using map::IntRect_t;

constexpr double kDeg = 2147483648.0 / 180.0;  // semicircles per degree

geo::Position_t Deg(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

class FakeSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return selected; }
    void AddListener(map::ProductSelectionListener_t* l) override { listeners.insert(l); }
    void RemoveListener(map::ProductSelectionListener_t* l) override { listeners.erase(l); }
    void Notify()
    {
        for (auto* l : listeners) l->OnProductSelectionChanged();
    }
    bool selected = true;
    std::set<map::ProductSelectionListener_t*> listeners;
};

// 640 x 480 window, 0.001 degrees of latitude per pixel.
constexpr double kScale = 0.001 * kDeg;
const IntRect_t kWindow{0, 0, 640, 480};

struct Projectors {
    FakeSelection_t selection;
    map::CosProjector_t cos{selection, kScale, Deg(47.1, 9.5), kWindow, 0};
    map::AngledProjector_t angled{selection, 0, kScale, Deg(47.1, 9.5), kWindow, 0};
    Projectors()
    {
        cos.SetScale(kScale);
        angled.SetScale(kScale);
    }
};

TEST(MapProjector, CentreGoesToTheWindowCentreAndBack)
{
    Projectors p;
    for (map::Projector_t* pr : {static_cast<map::Projector_t*>(&p.cos), static_cast<map::Projector_t*>(&p.angled)}) {
        EXPECT_EQ(pr->GetCenterPoint(), (IntPoint_t{320, 240}));
        for (const IntPoint_t pt : {IntPoint_t{0, 0}, IntPoint_t{639, 17}, IntPoint_t{100, 479}}) {
            EXPECT_EQ(pr->PositionToScreen(pr->ScreenToPosition(pt)), pt);
        }
        // North is up, east to the right.
        const IntPoint_t ne = pr->PositionToScreen(Deg(47.2, 9.6));
        EXPECT_GT(ne.x, 320);
        EXPECT_LT(ne.y, 240);
    }
    p.angled.SetAngle(0);
    EXPECT_NEAR(p.cos.GetScale(), kScale, 1e-6);
    EXPECT_DOUBLE_EQ(p.angled.GetScale(), kScale);
    EXPECT_NEAR(p.cos.GetLongitudeScale(), p.angled.GetLongitudeScale(), 1e-6);
}

TEST(MapProjector, APixelSpansTheSameGroundDistanceAcrossAndAlong)
{
    // On a sphere the east step of one pixel and the north step are equally long.
    const GeographicLib::Geodesic sphere(6371000, 0);
    for (const double lat : {0.0, 30.0, 47.1, 70.0}) {
        FakeSelection_t sel;
        map::CosProjector_t pr(sel, kScale, Deg(lat, 9.5), kWindow, 0);
        pr.SetScale(kScale);
        const geo::Position_t c = pr.ScreenToPosition({320, 240});
        const geo::Position_t e = pr.ScreenToPosition({420, 240});
        const geo::Position_t n = pr.ScreenToPosition({320, 140});
        double east = 0, north = 0;
        sphere.Inverse(c.GetLatitudeDegrees(), c.GetLongitudeDegrees(), e.GetLatitudeDegrees(),
                       e.GetLongitudeDegrees(), east);
        sphere.Inverse(c.GetLatitudeDegrees(), c.GetLongitudeDegrees(), n.GetLatitudeDegrees(),
                       n.GetLongitudeDegrees(), north);
        EXPECT_NEAR(east / north, 1.0, 2e-3) << lat;
    }
}

TEST(MapProjector, StretchStopsAt75DegreesAndTheCentreStaysInRange)
{
    FakeSelection_t sel;
    map::CosProjector_t at75(sel, kScale, Deg(75, 0), kWindow, 0);
    map::CosProjector_t at80(sel, kScale, Deg(80, 0), kWindow, 0);
    at75.SetScale(kScale);
    at80.SetScale(kScale);
    EXPECT_NEAR(at75.GetLongitudeScale() / at80.GetLongitudeScale(), 1, 1e-7);
    map::CosProjector_t pole(sel, kScale, Deg(90, 0), kWindow, 0);
    pole.SetScale(kScale);
    EXPECT_EQ(pole.GetCenter().GetLatitude(), 1 << 30);
    // Positions beyond the top of the window still come back within the poles.
    EXPECT_EQ(pole.ScreenToPosition({320, -1000}).GetLatitude(), 1 << 30);
}

TEST(MapProjector, LongitudesLieWithinHalfARevolutionOfTheCentre)
{
    FakeSelection_t sel;
    map::CosProjector_t pr(sel, kScale, Deg(0, 0), kWindow, 0);
    pr.SetScale(1000 * kScale);  // a tenth of a revolution across
    // 190 degrees east is 170 degrees west.
    EXPECT_EQ(pr.PositionToScreenExact(Deg(0, 190 - 360)).x, pr.PositionToScreenExact(Deg(0, -170)).x);
    EXPECT_LT(pr.PositionToScreenExact(Deg(0, -170)).x, 320);
    EXPECT_EQ(static_cast<std::int32_t>(*pr.GetWrapLongitude()), INT32_MIN);
}

TEST(MapProjector, EmptyWindowAndNoProduct)
{
    FakeSelection_t sel;
    map::CosProjector_t flat(sel, kScale, Deg(10, 10), IntRect_t{0, 0, 100, 0}, 0);
    flat.SetScale(kScale);
    EXPECT_EQ(flat.GetScale(), 0);

    sel.selected = false;
    map::CosProjector_t idle(sel, kScale, Deg(10, 10), kWindow, 0);
    idle.SetScale(kScale);
    EXPECT_FALSE(idle.TakeChanged());  // stored only
    sel.selected = true;
    sel.Notify();
    EXPECT_TRUE(idle.TakeChanged());
    EXPECT_FALSE(idle.TakeChanged());
    EXPECT_EQ(idle.GetCenterPoint(), (IntPoint_t{320, 240}));
}

TEST(MapProjector, ListenerRegistrationFollowsTheProjectorsLife)
{
    FakeSelection_t sel;
    {
        map::AngledProjector_t pr(sel, 30, kScale, Deg(1, 1), kWindow, 0);
        auto copy = pr.Clone();
        EXPECT_EQ(sel.listeners.size(), 2u);
    }
    EXPECT_TRUE(sel.listeners.empty());
}

TEST(MapProjector, TurnedMapPutsTheBearingOppositeTheAngleUp)
{
    FakeSelection_t sel;
    map::AngledProjector_t pr(sel, 90, kScale, Deg(0, 0), kWindow, 0);
    pr.SetScale(kScale);
    // Turned clockwise by 90 degrees: west is up, north to the right.
    const IntPoint_t west = pr.PositionToScreen(Deg(0, -0.05));
    const IntPoint_t north = pr.PositionToScreen(Deg(0.05, 0));
    EXPECT_EQ(west, (IntPoint_t{320, 190}));
    EXPECT_EQ(north, (IntPoint_t{370, 240}));
    for (const IntPoint_t pt : {IntPoint_t{0, 0}, IntPoint_t{639, 17}, IntPoint_t{100, 479}}) {
        EXPECT_EQ(pr.PositionToScreen(pr.ScreenToPosition(pt)), pt);
    }
    // The geographic box of the turned window: 480 pixels across in longitude, 640 in latitude.
    const geo::Box_t box = pr.GetScreenBox();
    EXPECT_NEAR((box.North() - box.South()) / kDeg, 0.640, 1e-6);
    EXPECT_NEAR((box.East() - box.West()) / kDeg, 0.480, 1e-6);
    // A turned extent: the bounding rectangle of the turned span.
    const map::ScrnPoint_t ext = pr.ExtentToPixels(static_cast<std::uint32_t>(0.1 * kDeg), 0);
    EXPECT_NEAR(ext.x, 100, 1e-3);
    EXPECT_NEAR(ext.y, 0, 1e-3);
    EXPECT_EQ(pr.GetState().angle, 90);
}

TEST(MapProjector, CopyFromLeavesTheAngleAndDetailFollowsTheScale)
{
    FakeSelection_t sel;
    map::CosProjector_t from(sel, kScale, Deg(5, 6), IntRect_t{0, 0, 200, 100}, 2);
    from.SetScale(4096);
    map::AngledProjector_t to(sel, 45, 1, Deg(0, 0), kWindow, 0);
    to.CopyFrom(from);
    EXPECT_EQ(to.GetAngle(), 45);
    EXPECT_NEAR(to.GetScale(), 4096, 1e-6);
    EXPECT_EQ(to.GetCenter(), from.GetCenter());
    EXPECT_EQ(to.GetScreenRect(), (IntRect_t{0, 0, 200, 100}));
    EXPECT_EQ(to.GetDetailOffset(), 2);
    // 32 - 12 - 1 = 19 bits; offset 2 adds 1.17, rounded up with the rest.
    EXPECT_EQ(from.GetDetailBits(), 19);
    EXPECT_EQ(from.GetAdjustedDetailBits(), 21);
    from.SetScale(0.25);  // limited to 32
    EXPECT_EQ(from.GetDetailBits(), 32);
}

TEST(MapProjector, SixteenBitWindowsClampFarPoints)
{
    FakeSelection_t sel;
    map::CosProjector_t pr(sel, kScale, Deg(0, 0), kWindow, 0);
    pr.SetScale(kScale);
    pr.SetSixteenBitCoordinates(true);
    EXPECT_EQ(pr.PositionToScreen(Deg(40, 40)), (IntPoint_t{8191, -8192}));
    pr.SetSixteenBitCoordinates(false);
    EXPECT_EQ(pr.PositionToScreen(Deg(40, 40)), (IntPoint_t{40320, -39760}));
}

TEST(MapProjector, PolylineAcrossTheWrapMeridianComesAsTwoCopies)
{
    FakeSelection_t sel;
    // Centre at 0: the wrap meridian is 180 degrees. The window spans 360 degrees of longitude.
    map::CosProjector_t pr(sel, 360 * kDeg / 640, Deg(0, 0), IntRect_t{0, 0, 640, 480}, 0);
    pr.SetScale(360 * kDeg / 640);
    const std::vector<geo::Position_t> line{Deg(10, 170), Deg(10, -170)};
    const geo::Box_t box(Deg(10, -170), Deg(10, 170));
    map::ScrnPolylines_t pieces;
    pr.ProjectPolyline(line, box, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    // One copy ends at the east edge, the other starts at the west edge, one revolution apart.
    // The first copy lies one revolution west and shows its eastern end at the west edge.
    EXPECT_NEAR(pieces[0].front().x, 0, 1e-9);
    EXPECT_NEAR(pieces[0].back().x, 17.8, 0.1);
    EXPECT_NEAR(pieces[1].front().x, 622.2, 0.1);
    EXPECT_NEAR(pieces[1].back().x, 640, 1e-9);
    for (const auto& piece : pieces) {
        EXPECT_NEAR(piece.front().y, piece.back().y, 1e-9);
    }
}

TEST(MapClipScrnPolyline, PiecesJoinWhereClippedPointsMeet)
{
    using map::ScrnPoint_t;
    const map::ScrnRect_t r(0, 0, 100, 100);
    struct Case {
        const char* name;
        map::ScrnPolyline_t line;
        map::ScrnPolylines_t want;
    } cases[] = {
        {"inside stays one piece", {{10, 10}, {50, 50}, {90, 10}}, {{{10, 10}, {50, 50}, {90, 10}}}},
        {"leaves and comes back", {{50, 50}, {150, 50}, {150, 80}, {50, 80}},
         {{{50, 50}, {100, 50}}, {{100, 80}, {50, 80}}}},
        {"touches the edge", {{-10, 0}, {110, 0}}, {{{0, 0}, {100, 0}}}},
        {"a single point inside", {{5, 5}}, {{{5, 5}}}},
        {"a single point outside", {{-5, 5}}, {}},
        {"wholly outside", {{-5, 5}, {-5, 50}}, {}},
        {"zero-length segment inside", {{5, 5}, {5, 5}, {6, 6}}, {{{5, 5}, {5, 5}, {6, 6}}}},
    };
    for (const Case& c : cases) {
        map::ScrnPolylines_t out;
        map::ClipScrnPolyline(c.line, r, out);
        EXPECT_EQ(out, c.want) << c.name;
    }
}

TEST(MapProjector, AnglesNormaliseIntoOneTurn)
{
    EXPECT_EQ(map::NormalizeDegrees(-90), 270);
    EXPECT_EQ(map::NormalizeDegrees(720), 0);
    EXPECT_LT(map::NormalizeDegrees(-1e-15), 360);
}

// --- window regions of the world and of map boxes

namespace bg = boost::geometry;
using BgPoint_t = bg::model::d2::point_xy<double>;
using BgPolygon_t = bg::model::polygon<BgPoint_t, true, true>;

double RegionArea(const map::RegionShape_t& shape)
{
    double area = 0;
    for (const map::RegionPiece_t& piece : shape) {
        if (piece.isRect) {
            area += double(piece.rect.right - piece.rect.left) * (piece.rect.bottom - piece.rect.top);
            continue;
        }
        double twice = 0;
        for (std::size_t i = 0; i < piece.polygon.size(); ++i) {
            const IntPoint_t& a = piece.polygon[i];
            const IntPoint_t& b = piece.polygon[(i + 1) % piece.polygon.size()];
            twice += double(a.x) * b.y - double(b.x) * a.y;
        }
        area += std::abs(twice) / 2;
    }
    return area;
}

// Whether the point lies in one of the pieces (even-odd rule for the polygons).
bool RegionContains(const map::RegionShape_t& shape, double x, double y)
{
    for (const map::RegionPiece_t& piece : shape) {
        if (piece.isRect) {
            if (x >= piece.rect.left && x < piece.rect.right && y >= piece.rect.top && y < piece.rect.bottom) return true;
            continue;
        }
        bool odd = false;
        const auto& pts = piece.polygon;
        for (std::size_t i = 0, k = pts.size() - 1; i < pts.size(); k = i++) {
            if ((pts[i].y > y) != (pts[k].y > y) &&
                x < double(pts[k].x - pts[i].x) * (y - pts[i].y) / double(pts[k].y - pts[i].y) + pts[i].x)
                odd = !odd;
        }
        if (odd) return true;
    }
    return false;
}

// The area Boost.Geometry finds for the window points of the four positions (in order around
// them) cut to the window rectangle.
double BoostCoveredArea(const map::Projector_t& pr, const geo::Position_t (&corners)[4], const IntRect_t& window)
{
    BgPolygon_t quad, rect;
    for (const geo::Position_t& c : corners) {
        const map::ScrnPoint_t p = pr.PositionToScreenExact(c);
        bg::append(quad.outer(), BgPoint_t(p.x, p.y));
    }
    bg::correct(quad);
    for (const auto& [x, y] : {std::pair{window.left, window.top}, {window.right, window.top},
                               {window.right, window.bottom}, {window.left, window.bottom}})
        bg::append(rect.outer(), BgPoint_t(x, y));
    bg::correct(rect);
    std::vector<BgPolygon_t> out;
    bg::intersection(quad, rect, out);
    double area = 0;
    for (const BgPolygon_t& p : out) area += bg::area(p);
    return area;
}

// 640 x 480 on the equator: the world is 480 pixels wide (one revolution) and 240 tall.
constexpr double kWorldScale = 2147483648.0 / 240;

TEST(MapProjectorRegion, TheWorldCoversThePartOfTheWindowInsideThePolesAndTheWrap)
{
    FakeSelection_t sel;
    map::CosProjector_t cos(sel, kWorldScale, Deg(0, 0), kWindow, 0);
    cos.SetScale(kWorldScale);
    const map::RegionShape_t world = cos.GetScreenMapRegion();
    ASSERT_EQ(world.size(), 1u);
    EXPECT_TRUE(world[0].isRect);
    // The east end is the last pixel column before the wrap.
    EXPECT_EQ(world[0].rect, (IntRect_t{80, 120, 559, 360}));
    EXPECT_EQ(cos.GetVisibleMapRegion().size(), 1u);
    // Zoomed in, the world covers the whole window.
    cos.SetScale(kScale);
    ASSERT_EQ(cos.GetScreenMapRegion().size(), 1u);
    EXPECT_EQ(cos.GetScreenMapRegion()[0].rect, kWindow);

    // Turned, the world is a turned box cut to the window; its area is what Boost.Geometry finds.
    const std::int32_t wrap = INT32_MIN, east = INT32_MAX;  // 180 degrees and the semicircle before it
    const std::int32_t north = 1 << 30, south = -(1 << 30);
    const geo::Position_t corners[4] = {{north, east}, {north, wrap}, {south, wrap}, {south, east}};
    for (double angle : {0.0, 30.0, 90.0, 135.0, 300.0}) {
        SCOPED_TRACE(angle);
        map::AngledProjector_t angled(sel, angle, kWorldScale, Deg(0, 0), kWindow, 0);
        angled.SetScale(kWorldScale);
        const map::RegionShape_t turned = angled.GetScreenMapRegion();
        ASSERT_EQ(turned.size(), 1u);
        EXPECT_NEAR(RegionArea(turned), BoostCoveredArea(angled, corners, kWindow), 700);
        EXPECT_LE(RegionArea(turned), 480.0 * 240 + 700);
        for (const IntPoint_t& p : turned[0].polygon) {
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, 640);
            EXPECT_GE(p.y, 0);
            EXPECT_LE(p.y, 480);
        }
    }
}

TEST(MapProjectorRegion, BoxAcrossTheWrapMeridianComesAsItsTwoPieces)
{
    FakeSelection_t sel;
    // Centre at 0: the window spans 360 degrees of longitude and the wrap is at 180.
    map::CosProjector_t pr(sel, 360 * kDeg / 640, Deg(0, 0), kWindow, 0);
    pr.SetScale(360 * kDeg / 640);
    const geo::Box_t plain(Deg(10, 40), Deg(-10, 10));  // north-east, south-west
    const map::RegionShape_t one = pr.BoxToRegion(plain);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].rect, (IntRect_t{338, 222, 391, 258}));
    // 170 east to 170 west: the east end at the window's west edge, the west end at its east.
    const geo::Box_t across(Deg(10, -170), Deg(-10, 170));
    const map::RegionShape_t two = pr.BoxToRegion(across);
    ASSERT_EQ(two.size(), 2u);
    std::vector<IntRect_t> rects{two[0].rect, two[1].rect};
    std::sort(rects.begin(), rects.end(), [](const IntRect_t& a, const IntRect_t& b) { return a.left < b.left; });
    EXPECT_EQ(rects[0], (IntRect_t{0, 222, 18, 258}));
    EXPECT_EQ(rects[1], (IntRect_t{622, 222, 640, 258}));
    // A box away from the window gives nothing; the empty box too.
    pr.SetScale(kScale);
    EXPECT_TRUE(pr.BoxToRegion(across).empty());
    EXPECT_TRUE(pr.BoxToRegion(geo::Box_t()).empty());

    // Turned: a window pixel where the world shows is in the region exactly when the position
    // under it lies in the box (but for pixels on the region's edge).
    const std::int32_t n10 = Deg(10, 0).GetLatitude();
    const std::int32_t e170 = Deg(0, 170).GetLongitude(), w170 = -e170;
    for (double angle : {30.0, 200.0}) {
        SCOPED_TRACE(angle);
        map::AngledProjector_t angled(sel, angle, 360 * kDeg / 640, Deg(0, 0), kWindow, 0);
        angled.SetScale(360 * kDeg / 640);
        const map::RegionShape_t turned = angled.BoxToRegion(across);
        ASSERT_FALSE(turned.empty());
        const map::RegionShape_t world = angled.GetScreenMapRegion();
        long inside = 0, wrong = 0;
        for (int y = 0; y < 480; y += 2)
            for (int x = 0; x < 640; x += 2) {
                if (!RegionContains(world, x + 0.5, y + 0.5)) continue;
                const geo::Position_t p = angled.ScreenToPosition({x, y});
                const bool inBox = std::abs(p.GetLatitude()) <= n10 &&
                                   (p.GetLongitude() >= e170 || p.GetLongitude() <= w170);
                inside += inBox;
                wrong += inBox != RegionContains(turned, x + 0.5, y + 0.5);
            }
        EXPECT_GT(inside, 100);
        EXPECT_LT(wrong, inside / 8);
    }
}

TEST(MapProjectorRegion, RectToMapBoxTurnsWithTheProjectorAndMarksTheMeridian)
{
    FakeSelection_t sel;
    map::CosProjector_t cos(sel, kScale, Deg(47.1, 9.5), kWindow, 0);
    cos.SetScale(kScale);
    const IntRect_t r{100, 50, 300, 250};
    const map::GenericMapBox_t north = cos.RectToMapBox(r);
    const geo::Box_t box = cos.RectToBox(r);
    EXPECT_FALSE(north.Wraps());
    EXPECT_EQ(north.Angle(), 0);
    EXPECT_NEAR(north.Width(), double(box.East()) - box.West(), 1);
    EXPECT_NEAR(north.Height(), double(box.North()) - box.South(), 1);

    map::AngledProjector_t angled(sel, 30, kScale, Deg(47.1, 9.5), kWindow, 0);
    angled.SetScale(kScale);
    const map::GenericMapBox_t turned = angled.RectToMapBox(r);
    EXPECT_FALSE(turned.Wraps());
    EXPECT_EQ(turned.Angle(), 30);
    // Each window corner's position is a corner of the box.
    for (const IntPoint_t c : {IntPoint_t{100, 50}, IntPoint_t{300, 50}, IntPoint_t{300, 250}, IntPoint_t{100, 250}}) {
        const geo::Position_t p = angled.ScreenToPosition(c);
        const map::Point_t m{double(p.GetLongitude()), double(p.GetLatitude())};
        const map::Point_t corners[4] = {turned.First(), turned.Second(), turned.Third(), turned.Fourth()};
        EXPECT_TRUE(std::any_of(corners, corners + 4, [&m](const map::Point_t& k) {
            return std::abs(k.x - m.x) < 2 && std::abs(k.y - m.y) < 2;
        })) << c.x << "," << c.y;
    }
    // A window over the 180-degree meridian.
    map::AngledProjector_t far(sel, 30, kScale, Deg(0, 179.9), kWindow, 0);
    far.SetScale(kScale);
    EXPECT_TRUE(far.RectToMapBox({0, 0, 640, 480}).Wraps());
}

} // namespace
