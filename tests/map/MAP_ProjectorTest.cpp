// The north-up and the turned projector: conversions both ways, the longitude window, polyline
// projection and clipping, and the ground distance of a pixel checked with GeographicLib.

#include "map/MAP_Projector.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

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

} // namespace
