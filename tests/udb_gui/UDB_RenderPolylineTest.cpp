// Tests of user-data lines drawn over a north-up map view on an offscreen picture.

#include "geo/GEO_Polyline.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Projector.h"
#include "udb/gui/UDB_RenderPolyline.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <set>
#include <vector>

namespace {

// Dividing metres per pixel by this gives the semicircles per pixel that the projector takes as
// its scale; 50 metres per pixel comes to about 5358.7.
constexpr double kRplMetresPerSemicircle = 0.009330691929342794;
// Equals the fill of the picture, so a pixel that still reads as this value has not been drawn on.
constexpr std::uint32_t kRplGrey = 0x808080;

class RplSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t* l) override { listeners.insert(l); }
    void RemoveListener(map::ProductSelectionListener_t* l) override { listeners.erase(l); }
    std::set<map::ProductSelectionListener_t*> listeners;
};

// A 200 x 200 view centred on 0 N 0 E at the given metres per pixel, drawn on a grey picture.
struct RplView_t {
    explicit RplView_t(double metresPerPixel)
        : projector(selection, metresPerPixel / kRplMetresPerSemicircle, geo::Position_t{}, {0, 0, 200, 200}, 0),
          image(200, 200, QImage::Format_RGB32), dc(&image)
    {
        projector.SetScale(metresPerPixel / kRplMetresPerSemicircle);
        image.fill(QColor(0x80, 0x80, 0x80));
    }
    geo::Position_t At(int x, int y) const { return projector.ScreenToPosition({x, y}); }
    // The mask drops the alpha byte, which is 0xFF in this format, so that opaque black compares
    // equal to 0.
    std::uint32_t Pixel(int x, int y) const { return image.pixel(x, y) & 0xFFFFFFu; }

    // The order of the members matters: the projector's constructor is given the selection and the
    // drawing context's is given the picture, and members are built in the order declared here.
    RplSelection_t selection;
    map::CosProjector_t projector;
    QImage image;
    pal::gui::Dc_t dc;
};

geo::Box_t RplBox(const std::vector<geo::Position_t>& line)
{
    geo::Polyline_t polyline;
    polyline.assign(line.begin(), line.end());
    return geo::Box_t::FromPolyline(polyline);
}

} // namespace

TEST(UdbRenderPolyline, BandAndCentreLineFollowTheScale)
{
    struct Case_t {
        double metresPerPixel;
        // Full width of the coloured band in pixels, 4 more than the base width: a band of 7 has a
        // base width of 3.
        std::int32_t band;
        bool solidCentre;
    };
    for (const Case_t& c : {Case_t{50, 7, true}, Case_t{200, 5, false}, Case_t{5, 9, true}}) {
        RplView_t view(c.metresPerPixel);
        EXPECT_EQ(udb::PolylineBaseWidth(view.projector), c.band - 4) << c.metresPerPixel;
        const std::vector<geo::Position_t> line{view.At(20, 100), view.At(100, 100), view.At(180, 100)};
        view.dc.SetBkColor(0x123456);
        view.dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
        udb::RenderPolyline(view.dc, view.projector, line, RplBox(line), 1);
        EXPECT_EQ(view.dc.GetBkColor(), 0x123456u);
        // SetBkMode returns the mode it replaces, which is how the mode left by the drawing is
        // read. Both background values set before the call must come back unchanged.
        EXPECT_EQ(view.dc.SetBkMode(pal::gui::BkMode_t::kOpaque), pal::gui::BkMode_t::kTransparent);

        const std::uint32_t yellow = 0xFFFF00;  // as the picture stores red, green, blue
        // Rounded down, so the odd widths lie evenly about row 100: for 7 the half is 3, rows 97
        // and 103 must be yellow and rows 95 and 105 untouched.
        const int half = c.band / 2;
        EXPECT_EQ(view.Pixel(60, 100 - half), yellow) << c.metresPerPixel;
        EXPECT_EQ(view.Pixel(60, 100 + half), yellow) << c.metresPerPixel;
        EXPECT_EQ(view.Pixel(60, 100 - half - 2), kRplGrey) << c.metresPerPixel;
        EXPECT_EQ(view.Pixel(60, 100 + half + 2), kRplGrey) << c.metresPerPixel;
        int black = 0;
        // Columns 40 to 79 lie between the vertices at 20 and 100 and clear of their markers, so
        // the count sees the centre line alone: all 40 when solid, only part of them when dotted.
        for (int x = 40; x < 80; ++x) black += view.Pixel(x, 100) == 0 ? 1 : 0;
        if (c.solidCentre) {
            EXPECT_EQ(black, 40) << c.metresPerPixel;
        } else {
            EXPECT_GT(black, 5) << c.metresPerPixel;
            EXPECT_LT(black, 35) << c.metresPerPixel << ": dotted";
        }
        // At close zoom every vertex has a marker whose black centre is wider than the centre line.
        EXPECT_EQ(view.Pixel(100, 99) == 0, c.solidCentre) << c.metresPerPixel;
        // Row 99 is one above the centre line, so black there can only come from a marker. The
        // solidCentre flag serves as the expected answer because the scales with a solid centre
        // are also those with vertex markers.
        EXPECT_EQ(view.Pixel(20, 99) == 0, c.solidCentre) << c.metresPerPixel;
        EXPECT_EQ(view.Pixel(60, 99), yellow) << c.metresPerPixel << ": no marker between the vertices";
    }
}

TEST(UdbRenderPolyline, SinglePointsGetAMarkerAndEmptyListsNothing)
{
    RplView_t view(200);  // no vertex markers at this scale, isolated points still get one
    view.dc.SetBkColor(0x123456);
    udb::RenderPolyline(view.dc, view.projector, {}, geo::Box_t{}, 0);
    EXPECT_EQ(view.dc.GetBkColor(), 0x123456u);
    for (int xy = 0; xy < 200; xy += 7) EXPECT_EQ(view.Pixel(xy, xy), kRplGrey);

    // The last argument selects the colour: 1 gave yellow in the test above, 2 gives cyan here,
    // and 3 is refused by an assertion.
    const std::vector<geo::Position_t> one{view.At(100, 100)};
    udb::RenderPolyline(view.dc, view.projector, one, RplBox(one), 2);
    EXPECT_EQ(view.Pixel(100, 100), 0x00FFFFu) << "a cyan dot";
    EXPECT_EQ(view.Pixel(104, 100), kRplGrey);
    EXPECT_EQ(view.Pixel(110, 100), kRplGrey) << "no line";

    // Closer in, the dot has a black centre.
    RplView_t close(50);
    const std::vector<geo::Position_t> near{close.At(100, 100)};
    udb::RenderPolyline(close.dc, close.projector, near, RplBox(near), 2);
    EXPECT_EQ(close.Pixel(100, 100), 0u);
    EXPECT_EQ(close.Pixel(98, 100), 0x00FFFFu);
    EXPECT_EQ(close.Pixel(105, 100), kRplGrey);

    EXPECT_THROW(udb::RenderPolyline(view.dc, view.projector, one, RplBox(one), 3), glo::Assert_t);
}

TEST(UdbRenderPolyline, VertexMarkersSkipThoseThatCrowdTheLastDrawn)
{
    RplView_t view(50);
    const udb::PolylineStyle_t style = udb::MakePolylineStyle(view.projector.GetScale());
    ASSERT_EQ(style.bandWidth, 7);
    // Passed by reference and moved only when a marker is drawn, so it holds the last drawn marker
    // rather than the last vertex. No marker is drawn at 50 itself.
    geo::Position_t previous = view.At(50, 100);
    const geo::Position_t p54 = view.At(54, 100), p58 = view.At(58, 100), p62 = view.At(62, 100);
    udb::DrawPolylineVertexMarker(view.projector, previous, p54, view.dc, style.inner, style.outer, 0);
    EXPECT_EQ(view.projector.PositionToScreen(previous).x, 50) << "4 pixels from the last marker: skipped";
    EXPECT_EQ(view.Pixel(54, 100), kRplGrey);
    udb::DrawPolylineVertexMarker(view.projector, previous, p58, view.dc, style.inner, style.outer, 0);
    EXPECT_EQ(view.projector.PositionToScreen(previous).x, 58) << "8 pixels from the last marker";
    EXPECT_EQ(view.Pixel(58, 100), 0u);
    EXPECT_EQ(view.Pixel(56, 100), 0xFFFFFFu);
    // From 58 to 62 is 4 pixels, too close. Measured from 50 it would be 12, more than the 8 that
    // was enough above, so this step fails if the drawn marker was not stored.
    udb::DrawPolylineVertexMarker(view.projector, previous, p62, view.dc, style.inner, style.outer, 0);
    EXPECT_EQ(view.projector.PositionToScreen(previous).x, 58) << "tested against the drawn marker at 58";
}
