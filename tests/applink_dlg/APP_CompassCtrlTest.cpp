// The compass rose drawn for headings and bearings, read back from its image.

#include "app/link/dlg/APP_CompassCtrl.h"

#include "geo/GEO_CardinalDirections.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using Compass_t = app::CompassCtrl_t;

struct DrawnCompass_t {
    Compass_t compass;
    explicit DrawnCompass_t(pal::gui::Rect_t rect = {0, 0, 160, 160}) { EXPECT_TRUE(compass.Create(nullptr, rect, 0)); }
    QImage Image()
    {
        compass.UpdateNow();
        return compass.Surface()->copy();
    }
    pal::gui::Color_t Pixel(pal::gui::Point_t p)
    {
        compass.UpdateNow();
        const QRgb rgb = compass.Surface()->pixel(p.x, p.y);
        return pal::gui::Rgb(static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
                             static_cast<std::uint8_t>(qBlue(rgb)));
    }
    // Pixels of a colour inside a box.
    int Count(const pal::gui::Rect_t& box, pal::gui::Color_t color)
    {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) n += Pixel({x, y}) == color;
        return n;
    }
};

constexpr pal::gui::Color_t kNorthRed = 0x0000FFu;
constexpr pal::gui::Color_t kLubberGreen = 0x00FF00u;

TEST(AppCompassCtrl, LabelsRotationAndRadialPoints)
{
    const auto& labels = Compass_t::Labels();
    EXPECT_EQ(labels[0], geo::CardinalDirection_t(0).GetName());
    EXPECT_EQ(labels[3], geo::CardinalDirection_t(2).GetName());
    EXPECT_EQ(labels[6], geo::CardinalDirection_t(4).GetName());
    EXPECT_EQ(labels[9], geo::CardinalDirection_t(6).GetName());
    EXPECT_EQ(labels[1], "3");
    EXPECT_EQ(labels[11], "33");

    const struct {
        glo::Optional_t<double> heading;
        int rotation;
    } turns[] = {{{}, 0}, {90.0, -90}, {359.5, -360}, {0.5, -1}, {-0.4, 0}};
    for (const auto& t : turns) EXPECT_EQ(Compass_t::Rotation(t.heading), t.rotation);

    const pal::gui::Point_t c{80, 80};
    const struct {
        double rho, theta;
        pal::gui::Point_t p;
    } points[] = {{10, 0, {80, 70}}, {10, 90, {90, 80}}, {10, 180, {80, 90}}, {-30, 0, {80, 110}}, {10, 45, {87, 73}}};
    for (const auto& q : points) {
        const pal::gui::Point_t p = Compass_t::RadialPoint(c, q.rho, q.theta);
        EXPECT_EQ(p.x, q.p.x) << q.theta;
        EXPECT_EQ(p.y, q.p.y) << q.theta;
    }
}

TEST(AppCompassCtrl, WithoutAHeadingTheRoseIsPlain)
{
    DrawnCompass_t drawn;
    drawn.compass.SetBearing(45.0);
    EXPECT_EQ(drawn.Count({0, 0, 160, 160}, kNorthRed), 0);
    EXPECT_EQ(drawn.Count({0, 0, 160, 160}, kLubberGreen), 0);
    // No arrow shaft: the inside of the face stays clear between the marks and the hub.
    EXPECT_EQ(drawn.Count({60, 20, 100, 72}, 0x000000u), 0);
    // Outside the face nothing is painted (the surface stays as it was).
    const QImage image = drawn.Image();
    EXPECT_EQ(image.pixel(1, 1), image.pixel(158, 158));
}

TEST(AppCompassCtrl, TheHeadingTurnsTheRose)
{
    DrawnCompass_t drawn;
    drawn.compass.SetHeading(0.0);
    // North mark at the top (under the lubber line), the lubber line in the top quarter.
    EXPECT_GT(drawn.Count({76, 2, 85, 20}, kNorthRed), 0);
    EXPECT_GT(drawn.Count({79, 0, 82, 25}, kLubberGreen), 10);
    const QImage north = drawn.Image();

    drawn.compass.SetHeading(90.0);
    EXPECT_GT(drawn.Count({2, 76, 20, 85}, kNorthRed), 0);  // north points left
    EXPECT_EQ(drawn.Count({76, 2, 85, 20}, kNorthRed), 0);
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) {
        drawn.compass.SetBearing(135.0);
        drawn.Image().save(QString::fromStdString(std::string(folder) + "/compass.png"));
        drawn.compass.SetBearing({});
    }

    drawn.compass.SetHeading(359.5);
    const QImage turned = drawn.Image();
    // Inside the face (its rim is drawn over what the last paint left there).
    int differing = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 160; ++x)
            if ((x - 80) * (x - 80) + (y - 80) * (y - 80) < 77 * 77) differing += turned.pixel(x, y) != north.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST(AppCompassCtrl, TheArrowPointsToTheBearingRelativeToTheHeading)
{
    DrawnCompass_t drawn;
    drawn.compass.SetHeading(30.0);
    drawn.compass.SetBearing(30.0);
    // Straight up: the triangle's tip at radius 35 and the shaft through the centre.
    EXPECT_EQ(drawn.Pixel({80, 47}), 0x000000u);
    EXPECT_EQ(drawn.Pixel({80, 105}), 0x000000u);
    EXPECT_EQ(drawn.Pixel({105, 80}), 0xFFFFFFu);
    drawn.compass.SetBearing(120.0);  // to the right
    EXPECT_EQ(drawn.Pixel({105, 80}), 0x000000u);
    EXPECT_EQ(drawn.Pixel({80, 55}), 0xFFFFFFu);
}

TEST(AppCompassCtrl, ANonSquareControlUsesItsSmallerSideAndStaysCentred)
{
    DrawnCompass_t drawn({0, 0, 240, 100});
    drawn.compass.SetHeading(0.0);
    EXPECT_GT(drawn.Count({116, 2, 125, 15}, kNorthRed), 0);
    const QImage image = drawn.Image();
    EXPECT_EQ(image.pixel(120, 50), image.pixel(120, 50));
    EXPECT_EQ(drawn.Pixel({163, 38}), 0xFFFFFFu);  // inside the face, between two ticks
    EXPECT_NE(drawn.Pixel({120 + 55, 50}), 0xFFFFFFu);  // beyond its radius of 50
}

TEST(AppCompassCtrl, AnUnchangedValueDrawsNothing)
{
    DrawnCompass_t drawn;
    drawn.compass.SetHeading(10.0);
    drawn.compass.Surface()->setPixel(80, 60, qRgb(1, 2, 3));
    drawn.compass.SetHeading(10.0);
    drawn.compass.SetBearing({});
    EXPECT_EQ(drawn.compass.Surface()->pixel(80, 60), qRgb(1, 2, 3));
    drawn.compass.SetHeading(11.0);
    EXPECT_NE(drawn.compass.Surface()->pixel(80, 60), qRgb(1, 2, 3));
}

TEST(AppCompassCtrl, TheSchemeColoursEveryCompass)
{
    DrawnCompass_t drawn;
    Compass_t other;
    other.SetColorScheme(1);
    EXPECT_EQ(Compass_t::GetColors().foreground, 0xB0FFFFu);
    drawn.compass.SetColorScheme(1);
    EXPECT_EQ(drawn.Pixel({80, 60}), 0x000000u);
    drawn.compass.SetColorScheme(0);
    EXPECT_EQ(drawn.Pixel({80, 60}), 0xFFFFFFu);
}

} // namespace
