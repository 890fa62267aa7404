// The plot window and its layers painted into an image: a window too small for its axes shows
// only its frame; the curve changes colour where its tags do; the fill lies above the curve when
// it does not go to the bottom; symbols on the plot's right edge are drawn, those past it or on
// its bottom are not; the markers' labels and dimension texts.
#include "plt/PLT_BasicSelector.h"
#include "plt/PLT_Window.h"

#include "PltTestUnits.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>

namespace {

using plttest::Metric;

using pal::gui::Color_t;
using pal::gui::Rect_t;
using plt::ConverterDataType_t;

constexpr Color_t kGrey = 0x505050, kRed = 0x0000FF, kFill = 0xFEFFDD, kBand1 = 0x6694B9, kBand2 = 0xBDF39C;

plt::WindowSettings_t Settings()
{
    plt::WindowSettings_t s;
    s.frame = {pal::gui::PenStyle_t::kSolid, 1, 0};
    s.background = 0xFFFFFF;
    s.x = {"Distance", 0, 5, 2, 0};
    s.y = {"Elevation", 4, 5, 2, 0};
    s.stripes = {kBand1, kBand2, {pal::gui::PenStyle_t::kSolid, 1, 0}};
    s.area.lineWidth = 2;
    s.area.fill = kFill;
    return s;
}

class TestSelector_t : public plt::BasicSelector_t {
public:
    using plt::BasicSelector_t::BasicSelector_t;
    void OnLButtonDown(pal::gui::Window_t&, std::int32_t, std::int32_t) override {}
    void OnLButtonUp(pal::gui::Window_t&, std::int32_t, std::int32_t) override {}
    void OnMouseMove(pal::gui::Window_t&, std::int32_t, std::int32_t, std::uint32_t) override {}
    void OnRButtonDown(pal::gui::Window_t&, std::int32_t, std::int32_t) override {}
    void OnRButtonUp(pal::gui::Window_t&, std::int32_t, std::int32_t) override {}
    void OnSetCursor(pal::gui::Window_t&, std::int32_t, std::int32_t) override {}
};

// A profile of the curve: x in metres, y with colour tags.
struct Plot_t : plt::Window_t {
    Plot_t(const std::vector<double>& xs, const std::vector<std::pair<double, Color_t>>& ys)
        : plt::Window_t(Settings())
    {
        std::vector<ConverterDataType_t> xe, ye;
        for (double x : xs) xe.emplace_back(x, 0);
        for (const auto& y : ys) ye.emplace_back(y.first, static_cast<std::int32_t>(y.second));
        distances = plt::CurveSeries_t(xe, Metric(), plt::kSmallUnit);
        elevations = plt::CurveSeries_t(ye, Metric(), plt::kSmallUnit);
        auto x = std::make_unique<plt::LinearXScale_t>(Settings().x, distances);
        auto y = std::make_unique<plt::LinearYScale_t>(Settings().y, elevations);
        auto projector = std::make_unique<plt::BasicProjector_t>(PlotRect(), *x, *y, functor);
        auto selector = std::make_unique<TestSelector_t>(Settings().selector, *projector, distances, elevations, PlotRect());
        markers = selector.get();
        SetBackground(std::make_unique<plt::StripedBackground_t>(Settings().stripes, *y));
        AddPlot(std::make_unique<plt::AreaPlot_t>(Settings().area, *projector, distances, elevations));
        SetXScale(std::move(x));
        SetYScale(std::move(y));
        SetProjector(std::move(projector));
        SetSelector(std::move(selector));
    }
    QImage Picture(std::int32_t w, std::int32_t h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        Reset();
        Resize(w, h);
        pal::gui::Dc_t dc(&image);
        Paint(dc, w, h);
        dc.End();
        return image;
    }
    plt::CurveSeries_t distances, elevations;
    plt::LinearInterpFunctor_t functor{distances, elevations};
    TestSelector_t* markers = nullptr;
};

Color_t At(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return pal::gui::Rgb(static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)),
                         static_cast<std::uint8_t>(qBlue(p)));
}

// Whether the colour shows within r pixels of (x, y).
bool Near(const QImage& image, int x, int y, Color_t colour, int r = 2)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (image.rect().contains(x + dx, y + dy) && At(image, x + dx, y + dy) == colour) return true;
    return false;
}

TEST(PlotWindowLayers, ATooSmallWindowShowsOnlyItsFrame)
{
    Plot_t plot({0, 100, 200}, {{10, kGrey}, {50, kGrey}, {20, kGrey}});
    const QImage image = plot.Picture(70, 40);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const Color_t c = At(image, x, y);
            ASSERT_TRUE(c == 0xFFFFFF || c == 0) << x << "," << y;
        }
}

TEST(PlotWindowLayers, CurveColoursFillAndBands)
{
    // Grey, red, red, grey: each segment takes the colour of the point it ends at.
    Plot_t plot({0, 100, 200, 300}, {{100, kGrey}, {300, kRed}, {100, kRed}, {300, kGrey}});
    const QImage image = plot.Picture(500, 350);
    const Rect_t area = plot.PlotRect();
    ASSERT_GT(area.Width(), 100);
    const auto pixel = [&](double x, double y) { return plot.GetProjector().DataToPixel({x, y}); };
    const struct {
        double x, y;
        Color_t colour;
    } segments[] = {{50, 200, kRed}, {150, 200, kRed}, {250, 200, kGrey}};
    for (const auto& s : segments) {
        const pal::gui::Point_t p = pixel(s.x, s.y);
        EXPECT_TRUE(Near(image, p.x, p.y, s.colour)) << s.x;
        EXPECT_FALSE(Near(image, p.x, p.y, s.colour == kRed ? kGrey : kRed, 1)) << s.x;
    }
    // The fill covers the sky above the curve; the bands show below it.
    const pal::gui::Point_t top = pixel(200, 100);
    EXPECT_EQ(At(image, top.x, top.y - 20), kFill);
    const Color_t below = At(image, top.x, top.y + 20);
    EXPECT_TRUE(below == kBand1 || below == kBand2) << std::hex << below;
    // The lowest band is colour 1.
    EXPECT_EQ(At(image, area.left + 3, area.bottom - 1), kBand1);
}

// A projector that puts data (x, y) at pixel (x, y).
struct Identity_t : plt::ProjectorIntf_t {
    pal::gui::Point_t DataToPixel(const plt::DataPoint_t& p) const override
    {
        return {static_cast<std::int32_t>(p.first), static_cast<std::int32_t>(p.second)};
    }
    plt::DataPoint_t PixelToData(std::int32_t x, std::int32_t y) const override { return {double(x), double(y)}; }
    plt::DataPoint_t Interpolate(double x) const override { return {x, 0}; }
    plt::DataPoint_t SnapToCurve(std::int32_t x, std::int32_t) const override { return {double(x), 0}; }
};

TEST(PlotWindowLayers, SymbolsInsideThePlotOnly)
{
    const Rect_t plotRect{20, 20, 120, 80};
    const struct {
        double x, y;
        bool drawn;
    } rows[] = {{120, 50, true}, {121, 50, false}, {60, 80, false}, {20, 20, true}, {60, 79, true}};
    for (const auto& r : rows) {
        std::vector<plt::ConverterSymbolType_t> xs{{r.x, -1}}, ys{{r.y, 0}};
        const plt::SymbolSeries_t sx(xs, Metric(), plt::kSmallUnit), sy(ys, Metric(), plt::kSmallUnit);
        const Identity_t projector;
        plt::SymbolOverlay_t overlay({nullptr, {pal::gui::PenStyle_t::kSolid, 1, 0}, 0x00FF00}, projector, sx, sy);
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        pal::gui::Dc_t dc(&image);
        overlay.Draw(dc, plotRect);
        dc.End();
        EXPECT_EQ(At(image, static_cast<int>(r.x), static_cast<int>(r.y)) == 0x00FF00, r.drawn) << r.x << "," << r.y;
    }
}

TEST(PlotWindowLayers, MarkerTextsAndTheirDrawing)
{
    Plot_t plot({0, 1000, 2000}, {{400, kGrey}, {450.5, kGrey}, {420, kGrey}});
    plot.Picture(500, 350);  // lays out the plot rectangle
    plot.markers->SetMarkerA(plot.GetProjector().Interpolate(500));
    plot.markers->SetMarkerB(plot.GetProjector().Interpolate(1500));
    // Labels take the extra digit where it is not 0; the distance switches to the large unit at
    // the threshold, as the unit entry does.
    EXPECT_EQ(plot.markers->MarkerLabel(*plot.markers->MarkerA()), "500 m, 425.3 m");
    EXPECT_EQ(plot.markers->DistanceText(), "1 km");
    EXPECT_EQ(plot.markers->HeightText(), "10 m");
    const QImage image = plot.Picture(500, 350);
    const pal::gui::Point_t a = plot.GetProjector().DataToPixel(*plot.markers->MarkerA());
    // The crosshair runs across the plot through A.
    EXPECT_EQ(At(image, plot.PlotRect().left + 2, a.y), 0u);
    EXPECT_EQ(At(image, a.x, plot.PlotRect().bottom - 2), 0u);
}

} // namespace
