// Routes and waypoints drawn over a map view: pixels read back at the projected positions on an
// offscreen picture, and the whole over the demo map in the map window.

#include "DemoTown.h"
#include "DemoView.h"

#include "gdi/GDI_DibSection.h"
#include "gdi/GDI_Exception.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Projector.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/gui/MAP_Styles.h"
#include "map/gui/MAP_Window.h"
#include "support/TestSupport.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Waypoint.h"
#include "udb/gui/UDB_DrawRoute.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kDrwMetresPerSemicircle = 0.009330691929342794;
constexpr double kDrwPi = 3.14159265358979323846;
constexpr std::uint32_t kDrwGrey = 0x808080;
constexpr std::int32_t kDrwSide = 16;

// A colour value (red in the low byte) as the picture stores it (red in the high byte).
std::uint32_t DrwRgb(pal::gui::Color_t c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }
std::uint32_t DrwEntry(unsigned entry) { return DrwRgb(map::PaletteColor(entry)); }

class DrwSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t* l) override { listeners.insert(l); }
    void RemoveListener(map::ProductSelectionListener_t* l) override { listeners.erase(l); }
    std::set<map::ProductSelectionListener_t*> listeners;
};

// Symbols: magenta cells (transparent) with a blue 6 x 6 square in the middle.
std::unique_ptr<udb::WaypointImages_t> DrwImages()
{
    gdi::DibSection_t strip;
    strip.Create(udb::kBuiltInSymbols * kDrwSide, kDrwSide);
    std::uint32_t* p = strip.GetPixels();
    for (std::int32_t i = 0; i < strip.GetWidth() * kDrwSide; ++i) p[i] = gdi::PixelOf(udb::kSymbolMaskColour);
    for (std::int32_t s = 0; s < udb::kBuiltInSymbols; ++s)
        for (std::int32_t y = 5; y < 11; ++y)
            for (std::int32_t x = 5; x < 11; ++x) p[y * strip.GetWidth() + s * kDrwSide + x] = gdi::PixelOf(0xFF0000);
    return std::make_unique<udb::WaypointImages_t>(strip, kDrwSide, "");
}

// A 300 x 200 view centred on the given place at the given metres per pixel, drawn on grey.
struct DrwView_t {
    explicit DrwView_t(double metresPerPixel, geo::Position_t centre = {})
        : projector(selection, metresPerPixel / kDrwMetresPerSemicircle, centre, {0, 0, 300, 200}, 0),
          image(300, 200, QImage::Format_RGB32), dc(&image)
    {
        projector.SetScale(metresPerPixel / kDrwMetresPerSemicircle);
        image.fill(QColor(0x80, 0x80, 0x80));
    }
    geo::Position_t At(int x, int y) const { return projector.ScreenToPosition({x, y}); }
    std::uint32_t Pixel(int x, int y) const { return image.pixel(x, y) & 0xFFFFFFu; }
    int Count(std::uint32_t rgb, int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(200, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(300, x1); ++x) n += Pixel(x, y) == rgb ? 1 : 0;
        return n;
    }

    DrwSelection_t selection;
    map::CosProjector_t projector;
    QImage image;
    pal::gui::Dc_t dc;
};

// A route through the positions: point i names "P<i>", its leg runs straight to point i + 1,
// the last leg is empty.
udb::Route_t DrwRoute(const std::vector<geo::Position_t>& at)
{
    udb::Route_t route;
    for (std::size_t i = 0; i < at.size(); ++i) {
        udb::Path_t leg;
        if (i + 1 < at.size()) leg.SetStraight(at[i], at[i + 1]);
        route.points.emplace_back(udb::WaypointId_t(udb::Name_t("P" + std::to_string(i))), leg);
    }
    route.UpdateBox();
    return route;
}

udb::Waypoint_t DrwWaypoint(const geo::Position_t& at, udb::DisplayMode_t mode, const std::string& comment = {})
{
    udb::Waypoint_t w;
    w.position = at;
    w.displayMode = mode;
    w.comment = comment;
    return w;
}

geo::Position_t DrwDegrees(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

void DrwSavePng(const QImage& image, const std::string& name)
{
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        EXPECT_TRUE(image.save(QString::fromStdString(std::string(folder) + "/" + name + ".png")));
    }
}

} // namespace

// Each style draws a 7-pixel band in its colour with a 1-pixel centre line of palette entry 0 over
// it; only style 1 adds arrows (palette entry 4), and not when they are suppressed. The context's
// pen, background colour and mode are as before afterwards.
TEST(UdbDrawRoute, StylesDrawBandCentreLineAndArrows)
{
    struct Case_t {
        std::int32_t style;
        bool suppress;
        std::uint32_t band;
        bool arrows;
    };
    const std::uint32_t fill = DrwEntry(4);
    for (const Case_t& c : {Case_t{0, false, 0xFF00FF, false}, Case_t{1, false, 0xFFFF00, true},
                            Case_t{1, true, 0xFFFF00, false}, Case_t{2, false, 0x00FF00, false}}) {
        SCOPED_TRACE(c.style);
        DrwView_t view(10);
        const udb::Route_t route = DrwRoute({view.At(10, 100), view.At(150, 100), view.At(290, 100)});
        const pal::gui::Pen_t pen{pal::gui::PenStyle_t::kDash, 2, 0x123456};
        view.dc.SelectPen(pen);
        view.dc.SetBkColor(0x654321);
        view.dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
        udb::DrawRoute(route, view.dc, view.projector, c.style, c.suppress);
        EXPECT_EQ(view.dc.GetPen(), pen);
        EXPECT_EQ(view.dc.GetBkColor(), 0x654321u);
        EXPECT_EQ(view.dc.SetBkMode(pal::gui::BkMode_t::kOpaque), pal::gui::BkMode_t::kTransparent);

        // Away from any arrow (the first tip stands at 28 + 14 pixels or further).
        for (int x : {14, 20}) {
            EXPECT_EQ(view.Pixel(x, 100), DrwEntry(0)) << x;
            for (int d : {1, 3}) {
                EXPECT_EQ(view.Pixel(x, 100 - d), c.band) << x << " " << d;
                EXPECT_EQ(view.Pixel(x, 100 + d), c.band) << x << " " << d;
            }
            EXPECT_EQ(view.Pixel(x, 100 - 5), kDrwGrey) << x;
            EXPECT_EQ(view.Pixel(x, 100 + 5), kDrwGrey) << x;
        }
        // The band goes on across the joint of the two legs.
        const std::uint32_t joint = view.Pixel(150, 97);
        EXPECT_TRUE(joint == c.band || (c.arrows && (joint == fill || joint == DrwEntry(0)))) << std::hex << joint;
        EXPECT_EQ(view.Count(fill, 0, 0, 300, 200) > 0, c.arrows);
    }
    DrwView_t view(10);
    const udb::Route_t route = DrwRoute({view.At(10, 100), view.At(290, 100)});
    EXPECT_THROW(udb::DrawRoute(route, view.dc, view.projector, 3, false), glo::Assert_t);
    EXPECT_THROW(udb::DrawRoute(route, view.dc, view.projector, -1, false), glo::Assert_t);
    // A context without a target is a failed drawing, not a silent blank.
    pal::gui::Dc_t nowhere;
    EXPECT_THROW(udb::DrawRoute(route, nowhere, view.projector, 0, false), gdi::RenderFailed_t);
    EXPECT_THROW(udb::DrawRouteLegs(route, nowhere, view.projector), gdi::RenderFailed_t);
    const auto images = DrwImages();
    EXPECT_THROW(udb::DrawWaypoint(DrwWaypoint(view.At(10, 10), 1), nowhere, view.projector, false, "W", images.get()),
                 gdi::RenderFailed_t);
    EXPECT_THROW(udb::DrawWaypointAsRoutePoint(DrwWaypoint(view.At(10, 10), 1), nowhere, view.projector, "W",
                                               route.points.front().id, route, images.get()),
                 gdi::RenderFailed_t);
}

// The arrows stand where the spacing of the view's detail bits puts them: a tip 14 pixels after
// every gap of the spacing, filled with entry 4, and plain band between them.
TEST(UdbDrawRoute, ArrowsOfTheViewFollowItsDetailBits)
{
    for (double metres : {2.0, 10.0, 60.0}) {
        SCOPED_TRACE(metres);
        DrwView_t view(metres);
        const int bits = view.projector.GetDetailBits();
        const int spacing = std::max(bits - 5, 2) * 14;
        const udb::Route_t route = DrwRoute({view.At(0, 100), view.At(299, 100)});
        udb::DrawRoute(route, view.dc, view.projector, 1, false);
        const int x0 = udb::RouteScreenPieces(route, view.projector).front().front().x;
        for (int tip = x0 + spacing + 14; tip < 290; tip += spacing + 14) {
            EXPECT_EQ(view.Pixel(tip - 7, 100), DrwEntry(4)) << tip;  // inside the head, over the centre line
            EXPECT_EQ(view.Pixel(tip - 7, 99), DrwEntry(4)) << tip;
            EXPECT_EQ(view.Pixel(tip + 3, 100), DrwEntry(0)) << tip;  // just ahead of the tip
            EXPECT_EQ(view.Pixel(tip - 14 - spacing / 2, 98), 0xFFFF00u) << tip;  // in the gap
        }
    }
}

TEST(UdbDrawRoute, ArrowSpacingAngleAndHead)
{
    EXPECT_EQ(udb::RouteArrowSpacing(6), 28);
    EXPECT_EQ(udb::RouteArrowSpacing(12), 98);
    EXPECT_EQ(udb::RouteArrowSpacing(0), 28);
    EXPECT_EQ(udb::RouteArrowSpacing(24), 266);
    // Against atan2 turned into [0, 2 pi) with y downwards.
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) {
            const double want = dx == 0 && dy == 0 ? 0 : std::fmod(std::atan2(dy, dx) + 2 * kDrwPi, 2 * kDrwPi);
            EXPECT_NEAR(udb::RouteSegmentAngle({10, 10}, {10 + dx, 10 + dy}), want, 1e-12) << dx << " " << dy;
        }
    struct Head_t {
        double angle;
        pal::gui::Point_t a, b;
    };
    for (const Head_t& h : {Head_t{0, {86, 104}, {86, 96}}, Head_t{kDrwPi / 2, {96, 86}, {104, 86}},
                            Head_t{kDrwPi, {114, 96}, {114, 104}}, Head_t{kDrwPi / 4, {87, 93}, {93, 87}}}) {
        const auto corners = udb::RouteArrowHead({100, 100}, h.angle);
        EXPECT_EQ(corners[0], (pal::gui::Point_t{100, 100})) << h.angle;
        EXPECT_EQ(corners[1], h.a) << h.angle;
        EXPECT_EQ(corners[2], h.b) << h.angle;
    }
}

// Tips measured along the line across corners and pieces; zero-length pairs add nothing.
TEST(UdbDrawRoute, ArrowTipsAcrossCornersPiecesAndRepeatedPoints)
{
    using P = pal::gui::Point_t;
    struct Case_t {
        const char* name;
        udb::ScreenPieces_t pieces;
        std::int32_t spacing;
        std::vector<P> tips;
    };
    const Case_t cases[] = {
        {"straight, bits 6", {{{0, 0}, {130, 0}}}, 28, {{42, 0}, {84, 0}, {126, 0}}},
        {"straight, bits 12", {{{0, 0}, {230, 0}}}, 98, {{112, 0}, {224, 0}}},
        {"round a corner", {{{0, 0}, {20, 0}, {20, 50}}}, 28, {{20, 22}}},
        {"across pieces", {{{0, 0}, {20, 0}}, {{100, 0}, {100, 30}}}, 28, {{100, 22}}},
        {"repeated points", {{{0, 0}, {0, 0}, {30, 0}, {30, 0}, {30, 0}, {50, 0}}}, 28, {{42, 0}}},
        {"too short", {{{0, 0}, {41, 0}}}, 28, {}},
        {"one point", {{{5, 5}}}, 28, {}},
        {"none", {}, 28, {}},
    };
    for (const Case_t& c : cases) {
        const std::vector<udb::RouteArrow_t> arrows = udb::RouteArrowTips(c.pieces, c.spacing);
        ASSERT_EQ(arrows.size(), c.tips.size()) << c.name;
        for (std::size_t i = 0; i < arrows.size(); ++i) EXPECT_EQ(arrows[i].tip, c.tips[i]) << c.name << " " << i;
    }
    // The head round the corner points along the chord from the gap's end (20, 8) to the tip.
    const auto corner = udb::RouteArrowTips(cases[2].pieces, 28);
    EXPECT_NEAR(corner[0].angle, kDrwPi / 2, 1e-12);
}

// A one-point route and a route wholly off the view draw nothing; a route across the 180-degree
// meridian is drawn as one line through the middle of a view centred there.
TEST(UdbDrawRoute, OnePointOffScreenAndTheWrapMeridian)
{
    {
        DrwView_t view(10);
        udb::DrawRoute(DrwRoute({view.At(150, 100)}), view.dc, view.projector, 1, false);
        udb::DrawRoute(DrwRoute({view.At(10, -400), view.At(290, -400)}), view.dc, view.projector, 1, false);
        udb::DrawRouteLegs(DrwRoute({view.At(-900, 10), view.At(-900, 190)}), view.dc, view.projector);
        EXPECT_EQ(view.Count(kDrwGrey, 0, 0, 300, 200), 300 * 200);
    }
    for (double centre : {180.0, 179.999, -179.999}) {
        SCOPED_TRACE(centre);
        DrwView_t view(2, DrwDegrees(10, centre));
        // 40 pixels either side of the meridian, the short way round.
        const double step = 80 * 2 / (111320 * std::cos(10 * kDrwPi / 180));
        const udb::Route_t route = DrwRoute({DrwDegrees(10, 180 - step / 2), DrwDegrees(10, -180 + step / 2)});
        udb::DrawRoute(route, view.dc, view.projector, 2, false);
        const map::IntPoint_t meridian = view.projector.PositionToScreen(DrwDegrees(10, 180));
        ASSERT_GT(meridian.x, 50);
        ASSERT_LT(meridian.x, 250);
        for (int dx : {-35, -1, 0, 1, 35}) EXPECT_EQ(view.Pixel(meridian.x + dx, meridian.y - 2), 0x00FF00u) << dx;
        EXPECT_EQ(view.Pixel(meridian.x - 45, meridian.y - 2), kDrwGrey);
        EXPECT_EQ(view.Pixel(meridian.x + 45, meridian.y - 2), kDrwGrey);
        // Nothing anywhere else (no copy a world away drawn across the view).
        EXPECT_EQ(view.Count(0x00FF00, 0, 0, 300, meridian.y - 5), 0);
    }
}

// The legs of the road-avoidance map: red hatching within 6 pixels of each leg, nothing beyond,
// background restored.
TEST(UdbDrawRoute, LegsAreRedHatchedBands)
{
    DrwView_t view(10);
    const udb::Route_t route = DrwRoute({view.At(20, 60), view.At(280, 60), view.At(280, 190)});
    view.dc.SetBkColor(0x111111);
    view.dc.SetBkMode(pal::gui::BkMode_t::kOpaque);
    udb::DrawRouteLegs(route, view.dc, view.projector);
    EXPECT_EQ(view.dc.GetBkColor(), 0x111111u);
    EXPECT_EQ(view.dc.SetBkMode(pal::gui::BkMode_t::kTransparent), pal::gui::BkMode_t::kOpaque);
    const std::uint32_t red = 0xFF0000;
    EXPECT_GT(view.Count(red, 30, 54, 270, 67), 100);
    EXPECT_EQ(view.Count(red, 0, 0, 300, 52), 0);
    EXPECT_EQ(view.Count(red, 0, 69, 270, 200), 0);
    EXPECT_GT(view.Count(red, 273, 70, 288, 180), 100);
    // Hatched, not filled: background shows between the hatch lines; white never (transparent).
    EXPECT_GT(view.Count(kDrwGrey, 30, 55, 270, 66), 100);
    EXPECT_EQ(view.Count(0xFFFFFF, 0, 0, 300, 200), 0);
}

// The symbol's image centred on the position, the highlight box under it, the proximity circle
// at the radius the view's scale gives, and the label box to the right and above.
TEST(UdbDrawWaypoint, SymbolHighlightCircleAndLabel)
{
    const auto images = DrwImages();
    struct Case_t {
        const char* name;
        udb::DisplayMode_t mode;
        bool highlighted;
        std::string comment;
        bool label;
        unsigned labelEntry;
    };
    const Case_t cases[] = {
        {"symbol only", 0, false, "", false, 1},
        {"symbol only, highlighted", 0, true, "", true, 6},
        {"name", 1, false, "", true, 1},
        {"name, highlighted", 1, true, "", true, 6},
        {"comment", 2, false, "Old mill", true, 1},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        for (double metres : {10.0, 20.0}) {
            DrwView_t view(metres);
            udb::Waypoint_t w = DrwWaypoint(view.At(100, 120), c.mode, c.comment);
            w.proximity = 500.0;
            udb::DrawWaypoint(w, view.dc, view.projector, c.highlighted, "Mill", images.get());
            // The symbol: the blue square covers 5 to 10 of the 16-pixel cell from (92, 112).
            EXPECT_EQ(view.Pixel(100, 120), 0x0000FFu);
            EXPECT_EQ(view.Pixel(97, 117), 0x0000FFu);
            EXPECT_EQ(view.Pixel(95, 120), c.highlighted ? DrwEntry(6) : kDrwGrey);
            EXPECT_EQ(view.Pixel(92, 113), c.highlighted ? DrwEntry(0) : kDrwGrey);  // box outline
            // The circle: 500 m, entry 4, the radius in pixels of the scale.
            const int r = static_cast<int>(std::lround(500 / metres));
            int onCircle = 0;
            for (int d = -1; d <= 1; ++d) onCircle += view.Pixel(100 - r + d, 120) == DrwEntry(4) ? 1 : 0;
            EXPECT_GE(onCircle, 1) << metres;
            EXPECT_NE(view.Pixel(100 - r + 4, 120), DrwEntry(4)) << metres;
            EXPECT_NE(view.Pixel(100 - r - 4, 120), DrwEntry(4)) << metres;
            // The label box stands above and to the right of the symbol's centre.
            const int boxPixels = view.Count(DrwEntry(c.labelEntry), 100, 90, 200, 125);
            EXPECT_EQ(boxPixels > 20, c.label) << metres << " " << boxPixels;
        }
    }
}

// The label box hugs the measured text from the symbol's corner margin; an empty comment leaves
// a box 4 pixels wide. The label font follows the map font once it is released.
TEST(UdbDrawWaypoint, LabelBoxPlacementAndFont)
{
    const auto images = DrwImages();
    const pal::gui::Point_t margin = images->GetCornerOffset(images->ImageIndexOfSymbol(udb::kDefaultSymbol));
    for (const std::string& comment : {std::string(), std::string("Weir")}) {
        SCOPED_TRACE(comment);
        DrwView_t view(10);
        udb::DrawWaypoint(DrwWaypoint(view.At(100, 120), 2, comment), view.dc, view.projector, false, "Mill",
                          images.get());
        view.dc.SelectFont(udb::WaypointLabelFont());
        const pal::gui::Size_t text = view.dc.GetTextExtent(comment);
        const int left = 100 + margin.x - 2, right = 100 + margin.x + text.cx + 2;
        const int top = 120 - text.cy + margin.y, bottom = 120 + margin.y;
        // The outline of entry 0 on the box's edges, entry 1 inside, grey outside.
        EXPECT_EQ(view.Pixel(left, (top + bottom) / 2), DrwEntry(0));
        EXPECT_EQ(view.Pixel(right - 1, (top + bottom) / 2), DrwEntry(0));
        EXPECT_EQ(view.Pixel(left + 1, top), DrwEntry(0));
        EXPECT_EQ(view.Pixel(left + 1, bottom - 1), DrwEntry(0));
        EXPECT_EQ(view.Pixel(left + 1, top + 1), DrwEntry(1));
        EXPECT_EQ(view.Pixel(right, (top + bottom) / 2), kDrwGrey);
        EXPECT_EQ(view.Pixel(left + 1, top - 1), kDrwGrey);
        if (comment.empty()) {
            EXPECT_EQ(right - left, 4);
            const int mid = (top + bottom) / 2;
            EXPECT_EQ(300 - view.Count(kDrwGrey, 0, mid, 300, mid + 1), 4);  // the whole box in its row
        } else {
            EXPECT_GT(view.Count(DrwEntry(0), left + 2, top + 2, right - 2, bottom - 2), 5);  // the text
        }
    }

    const pal::gui::LogFont_t before = map::LabelMapFont();
    udb::ReleaseWaypointLabelFont();
    pal::gui::LogFont_t font = before;
    font.height = 20;
    map::SetLabelMapFont(font);
    EXPECT_EQ(udb::WaypointLabelFont().GetLogFont().height, -22);  // 166 tenths of a point at 96 dpi
    font.height = 10;
    map::SetLabelMapFont(font);
    EXPECT_EQ(udb::WaypointLabelFont().GetLogFont().height, -22);  // kept until released
    udb::ReleaseWaypointLabelFont();
    EXPECT_EQ(udb::WaypointLabelFont().GetLogFont().height, -11);
    // A font chosen by the user holds its character height as a negative height: the same size.
    font.height = -20;
    map::SetLabelMapFont(font);
    udb::ReleaseWaypointLabelFont();
    EXPECT_EQ(udb::WaypointLabelFont().GetLogFont().height, -22);
    map::SetLabelMapFont(before);
    udb::ReleaseWaypointLabelFont();
}

// The first point of a route in a box of entry 21, the last in entry 4, others as plain
// waypoints; a route that starts and ends at one waypoint gives it the first point's colour.
TEST(UdbDrawWaypoint, RoutePointsOfTheFirstAndLastKind)
{
    const auto images = DrwImages();
    struct Case_t {
        const char* key;
        std::vector<const char*> route;
        udb::DisplayMode_t mode;
        unsigned box;  // 0: no box
    };
    const Case_t cases[] = {
        {"A", {"A", "B", "C"}, 1, 21}, {"A", {"A", "B", "C"}, 0, 21}, {"C", {"A", "B", "C"}, 1, 4},
        {"B", {"A", "B", "C"}, 1, 0},  {"B", {"A", "B", "C"}, 0, 0},  {"A", {"A", "B", "A"}, 1, 21},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.mode));
        DrwView_t view(10);
        udb::Route_t route;
        for (const char* name : c.route) route.points.emplace_back(udb::WaypointId_t(udb::Name_t(name)), udb::Path_t());
        udb::DrawWaypointAsRoutePoint(DrwWaypoint(view.At(100, 120), c.mode), view.dc, view.projector, "Mill",
                                      udb::WaypointId_t(udb::Name_t(c.key)), route, images.get());
        EXPECT_EQ(view.Pixel(100, 120), 0x0000FFu);
        EXPECT_EQ(view.Pixel(94, 120), c.box ? DrwEntry(c.box) : kDrwGrey);
        EXPECT_EQ(view.Pixel(92, 120), c.box ? DrwEntry(0) : kDrwGrey);
        EXPECT_EQ(view.Count(DrwEntry(1), 100, 90, 200, 125) > 20, c.mode != 0);  // the label box, entry 1
    }
}

// A waypoint off the view leaves the picture as it was, even with its circle partly inside.
TEST(UdbDrawWaypoint, OffScreenWaypointsAndTheWrapMeridian)
{
    const auto images = DrwImages();
    {
        DrwView_t view(10);
        udb::DrawWaypoint(DrwWaypoint(view.At(-500, 100), 1), view.dc, view.projector, true, "Far", images.get());
        EXPECT_EQ(view.Count(kDrwGrey, 0, 0, 300, 200), 300 * 200);
        udb::Waypoint_t near = DrwWaypoint(view.At(-30, 100), 0);
        near.proximity = 500.0;
        udb::DrawWaypoint(near, view.dc, view.projector, false, "Near", images.get());
        EXPECT_GT(view.Count(DrwEntry(4), 0, 50, 30, 150), 0);  // the circle's eastern arc
    }
    // A waypoint just east of the meridian in a view centred just west of it.
    DrwView_t view(10, DrwDegrees(0, 179.995));
    udb::Waypoint_t w = DrwWaypoint(DrwDegrees(0, -179.995), 0);
    w.proximity = 300.0;
    udb::DrawWaypoint(w, view.dc, view.projector, false, "East", images.get());
    const map::IntPoint_t at = view.projector.PositionToScreen(w.position);
    EXPECT_NEAR(at.x, 150 + 111, 2);
    EXPECT_EQ(view.Pixel(at.x, at.y), 0x0000FFu);
    EXPECT_GT(view.Count(DrwEntry(4), at.x - 32, at.y - 2, at.x - 28, at.y + 3), 0);
    EXPECT_GT(view.Count(DrwEntry(4), at.x + 28, at.y - 2, at.x + 32, at.y + 3), 0);
}

namespace {

const std::string& DrwDemoFolder()
{
    static support::TempDir_t folder;
    static const std::string path = [] {
        demo::MakeDemoProduct(folder.Path() + "/demo");
        return folder.Path() + "/demo";
    }();
    return path;
}

// A map window that draws a database's user data over the labels.
class DrwWindow_t : public map::Window_t {
public:
    DrwWindow_t() : map::Window_t(false) {}
    void DrawOverlaysOverLabels(pal::gui::Dc_t& dc) override
    {
        udb::DrawUserData(*database, dc, GetProjector(), view, images);
    }
    const udb::Database_t* database = nullptr;
    udb::UserDataView_t view;
    udb::WaypointImages_t* images = nullptr;
};

} // namespace

// Over the demo map in the map window: the selected route's band, a stored route's band, the
// symbols at their projected places and the first and last points of the selected route.
TEST(UdbDrawRoute, OverTheDemoMapInTheMapWindow)
{
    const auto images = DrwImages();
    DrwWindow_t window;
    ASSERT_TRUE(window.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, DrwDemoFolder());
    window.SetCenter(DrwDegrees(52.55, 9.35));
    window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(5));
    const map::Projector_t& projector = window.GetProjector();
    const std::vector<geo::Position_t> at{projector.ScreenToPosition({60, 240}), projector.ScreenToPosition({200, 150}),
                                          projector.ScreenToPosition({340, 60}), projector.ScreenToPosition({340, 240}),
                                          projector.ScreenToPosition({900, 150})};
    udb::Database_t database{udb::Name_t("WPT"), 10};
    const std::vector<std::string> names{"P0", "P1", "P2", "Q", "Far"};
    for (std::size_t i = 0; i < at.size(); ++i) database.InsertWaypoint(udb::WaypointId_t(names[i]), DrwWaypoint(at[i], 1));
    const auto routeOf = [&](const std::vector<std::size_t>& points) {
        udb::Route_t route;
        for (std::size_t i = 0; i < points.size(); ++i) {
            udb::Path_t leg;
            if (i + 1 < points.size()) leg.SetStraight(at[points[i]], at[points[i + 1]]);
            route.points.emplace_back(udb::WaypointId_t(names[points[i]]), leg);
        }
        route.UpdateBox();
        return route;
    };
    udb::RouteId_t walk(udb::Name_t("Walk")), other(udb::Name_t("Other"));
    database.InsertRoute(walk, routeOf({0, 1, 2}));
    database.InsertRoute(other, routeOf({1, 3}));
    database.EndTransaction();
    window.database = &database;
    window.view.selectedRoute = walk;
    window.images = images.get();
    const QImage image = window.RenderImage().convertToFormat(QImage::Format_RGB32);
    DrwSavePng(image, "udb-route-over-demo-map");
    const auto count = [&](std::uint32_t rgb, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += (image.pixel(x, y) & 0xFFFFFFu) == rgb ? 1 : 0;
        return n;
    };
    // The bands half-way along the first leg of each route.
    EXPECT_GT(count(0xFFFF00, 125, 190, 136, 201), 10);
    EXPECT_GT(count(0xFF00FF, 265, 190, 276, 201), 10);
    for (std::size_t i = 0; i < 4; ++i) {
        const map::IntPoint_t s = projector.PositionToScreen(at[i]);
        EXPECT_EQ(image.pixel(s.x, s.y) & 0xFFFFFFu, 0x0000FFu) << names[i];
    }
    // First point boxed in entry 21, last in entry 4, the stored route's end plain.
    EXPECT_EQ(image.pixel(54, 240) & 0xFFFFFFu, DrwEntry(21));
    EXPECT_EQ(image.pixel(334, 60) & 0xFFFFFFu, DrwEntry(4));
    EXPECT_NE(image.pixel(334, 240) & 0xFFFFFFu, DrwEntry(4));
    EXPECT_NE(image.pixel(334, 240) & 0xFFFFFFu, DrwEntry(21));
}

// Without a list of its own the waypoint takes its symbol from the process-wide images.
TEST(UdbDrawWaypoint, ProcessWideImagesByDefault)
{
    DrwView_t view(10);
    udb::Waypoint_t w = DrwWaypoint(view.At(100, 120), 1);
    udb::DrawWaypoint(w, view.dc, view.projector, false, "Mill");
    const udb::WaypointImages_t* images = udb::GetWaypointImages().GetImages();
    ASSERT_NE(images, nullptr);
    const pal::gui::Size_t size = images->GetImageSize();
    // Some of the symbol's cell is covered.
    EXPECT_LT(view.Count(kDrwGrey, 100 - size.cx / 2, 120 - size.cy / 2, 100 + size.cx / 2, 120 + size.cy / 2),
              size.cx * size.cy);
    EXPECT_GT(view.Count(DrwEntry(1), 100, 90, 200, 125), 20);  // the label box
}

// The view's choices: the guided route green over the hatched legs, the stored one magenta, the
// highlighted waypoint boxed, and a selected route that is not in the database drawn as stored.
TEST(UdbDrawRoute, UserDataOfADatabaseInTheViewsStyles)
{
    const auto images = DrwImages();
    DrwView_t view(10);
    udb::Database_t database{udb::Name_t("WPT"), 10};
    const std::vector<geo::Position_t> at{view.At(20, 50), view.At(280, 50), view.At(20, 150), view.At(280, 150)};
    const std::vector<std::string> names{"A", "B", "C", "D"};
    for (std::size_t i = 0; i < at.size(); ++i) database.InsertWaypoint(udb::WaypointId_t(names[i]), DrwWaypoint(at[i], 0));
    udb::RouteId_t guided(udb::Name_t("Guided")), stored(udb::Name_t("Stored"));
    const auto straight = [&](std::size_t from, std::size_t to) {
        udb::Route_t route;
        udb::Path_t leg;
        leg.SetStraight(at[from], at[to]);
        route.points.emplace_back(udb::WaypointId_t(names[from]), leg);
        route.points.emplace_back(udb::WaypointId_t(names[to]), udb::Path_t());
        route.UpdateBox();
        return route;
    };
    database.InsertRoute(guided, straight(0, 1));
    database.InsertRoute(stored, straight(2, 3));
    database.EndTransaction();
    udb::UserDataView_t choice;
    choice.guidedRoute = guided;
    choice.selectedRoute = udb::RouteId_t(udb::Name_t("Gone"));
    choice.legs = true;
    choice.highlighted = udb::WaypointId_t("D");
    udb::DrawUserData(database, view.dc, view.projector, choice, images.get());
    EXPECT_EQ(view.Pixel(150, 48), 0x00FF00u);
    EXPECT_GT(view.Count(0xFF0000, 40, 44, 260, 46), 0);  // hatching beyond the band
    EXPECT_EQ(view.Pixel(150, 148), 0xFF00FFu);
    EXPECT_EQ(view.Pixel(275, 150), DrwEntry(6));  // D's highlight box
    EXPECT_EQ(view.Pixel(25, 148), 0xFF00FFu);     // C plain: band, no box
}
