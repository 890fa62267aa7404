// Label drawing off screen: the fonts made from the map font, measuring, turned text staying
// inside its label box, the halo only by day, and road shields as pictures and frames.

#include "map/draw/MAP_LabelDraw.h"
#include "map/draw/MAP_Popup.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using map::Label_t;

// Entry 0 black text, entry 1 white, entry 50 a light night text.
const map::MapPalette_t& LabelTestPalette()
{
    static const map::MapPalette_t p = [] {
        std::vector<pal::gui::Color_t> e(64, 0x808080);
        e[0] = 0x000000;
        e[1] = 0xFFFFFF;
        e[2] = 0x202020;
        e[50] = 0xE0E0E0;
        return map::PaletteFrom(e);
    }();
    return p;
}

struct LabelCanvas_t {
    QImage image;
    pal::gui::Dc_t dc;
    explicit LabelCanvas_t(QRgb fill = qRgb(128, 128, 128))
        : image([fill] {
              QImage i(400, 300, QImage::Format_RGB32);
              i.fill(fill);
              return i;
          }()),
          dc(&image)
    {
    }
    QImage Done()
    {
        dc.End();
        return image;
    }
};

// The box of every pixel that differs from the background.
QRect LabelChangedBox(const QImage& image, QRgb background)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(MapLabelDraw, FontsFollowTheMapFontAndMeasureEachCharacterOnce)
{
    map::CreateLabelFonts();
    const auto& f10 = map::GetLabelFont(map::kLabelFontF10);
    const auto& f15 = map::GetLabelFont(map::kLabelFontF15);
    EXPECT_GT(-f15.GetLogFont().height, -f10.GetLogFont().height);
    EXPECT_EQ(map::GetLabelFont(map::kLabelFontR0 + 10).GetLogFont().escapement, 3000);
    EXPECT_TRUE(map::GetLabelFont(map::kLabelFontF6u).GetLogFont().underline);
    map::LabelMetrics_t& m = map::GetLabelMetrics();
    const map::LabelSize_t vaduz = m.Measure(map::kLabelFontF10, "Vaduz");
    EXPECT_GT(vaduz.cx, 20);
    EXPECT_GT(vaduz.cy, 8);
    const std::size_t cached = m.CachedCharacters();
    m.Measure(map::kLabelFontF10, "zuVad");
    EXPECT_EQ(m.CachedCharacters(), cached);
    // A larger map font makes larger label fonts; the cache starts anew.
    pal::gui::LogFont_t big = map::LabelMapFont();
    big.height = 20;
    map::SetLabelMapFont(big);
    EXPECT_EQ(m.CachedCharacters(), 0u);
    EXPECT_GT(m.Measure(map::kLabelFontF10, "Vaduz").cx, vaduz.cx);
    big.height = 13;
    map::SetLabelMapFont(big);
    EXPECT_EQ(m.Measure(map::kLabelFontF10, "Vaduz"), vaduz);
    // A font chosen by the user keeps its character height as a negative height: the label and
    // popup fonts have the same sizes as for the positive height.
    std::vector<std::int32_t> heights[2];
    for (const std::int32_t height : {13, -13}) {
        big.height = height;
        map::SetLabelMapFont(big);
        map::ReleasePopupResources();
        for (const int font : {int{map::kLabelFontF10}, int{map::kLabelFontF6u}, map::kLabelFontR0 + 3})
            heights[height < 0].push_back(map::GetLabelFont(font).GetLogFont().height);
        for (const bool large : {false, true}) heights[height < 0].push_back(map::PopupFont(large).GetLogFont().height);
        EXPECT_EQ(m.Measure(map::kLabelFontF10, "Vaduz"), vaduz) << height;
    }
    EXPECT_EQ(heights[1], heights[0]);
    EXPECT_EQ(heights[0][0], -17);  // 13 points at 96 dots per inch
    big.height = 13;
    map::SetLabelMapFont(big);
    map::ReleasePopupResources();
    // Code page 1252 text: one character per byte.
    EXPECT_EQ(map::LabelTextToUtf8("Z\xFCrich \x80"), "Z\xC3\xBCrich \xE2\x82\xAC");
}

TEST(MapLabelDraw, TurnedTextStaysInsideItsLabel)
{
    map::SetLabelColorScheme(1);  // no halo: only the text changes pixels
    const QRgb white = qRgb(255, 255, 255);
    for (const auto& seg : {std::pair<map::IntPoint_t, map::IntPoint_t>{{100, 150}, {300, 150}},
                            {{200, 50}, {200, 250}}, {{120, 220}, {280, 80}}, {{120, 80}, {280, 220}},
                            {{150, 250}, {250, 60}}}) {
        SCOPED_TRACE(testing::Message() << seg.first.x << "," << seg.first.y << " - " << seg.second.x << ","
                                        << seg.second.y);
        LabelCanvas_t c(white);
        Label_t l;
        l.InitLine(map::GetLabelMetrics(), 1, seg.first, seg.second, 10, "Landstrasse");
        map::DrawLabel(c.dc, l, nullptr, {0, 0, 400, 300}, LabelTestPalette());
        const QRect drawn = LabelChangedBox(c.Done(), white);
        ASSERT_FALSE(drawn.isEmpty());
        const map::IntRect_t b = l.Bounds();
        EXPECT_GE(drawn.left(), b.left - 2);
        EXPECT_LE(drawn.right(), b.right + 2);
        EXPECT_GE(drawn.top(), b.top - 2);
        EXPECT_LE(drawn.bottom(), b.bottom + 2);
        // And it fills most of the label's length.
        EXPECT_GT(std::max(drawn.width(), drawn.height()), std::max(b.right - b.left, b.bottom - b.top) / 2);
    }
}

TEST(MapLabelDraw, HaloOnlyByDayAroundTheText)
{
    const QRgb grey = qRgb(60, 60, 60);  // dark map: black text gets a light rim
    Label_t l;
    map::SetLabelColorScheme(0);
    l.InitArea(map::GetLabelMetrics(), 1, 0, "Schaan", {200, 150}, 10);
    const auto lightPixels = [](const QImage& i) {
        int n = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x) n += qGray(i.pixel(x, y)) > 200;
        return n;
    };
    LabelCanvas_t day(grey);
    map::DrawLabel(day.dc, l, nullptr, {0, 0, 400, 300}, LabelTestPalette());
    const QImage dayImage = day.Done();
    EXPECT_GT(lightPixels(dayImage), 40);
    const QRect lit = LabelChangedBox(dayImage, grey);
    const map::IntRect_t b = l.Bounds();
    EXPECT_GE(lit.left(), b.left);
    EXPECT_LE(lit.right(), b.right);
    // Clipped away: nothing changes.
    LabelCanvas_t clipped(grey);
    map::DrawLabel(clipped.dc, l, nullptr, {0, 0, 50, 50}, LabelTestPalette());
    EXPECT_TRUE(LabelChangedBox(clipped.Done(), grey).isEmpty());
    // By night the label colour is entry 50 and there is no halo: only text pixels change.
    map::SetLabelColorScheme(1);
    l.InitArea(map::GetLabelMetrics(), 1, 0, "Schaan", {200, 150}, 10);
    LabelCanvas_t night(grey);
    map::DrawLabel(night.dc, l, nullptr, {0, 0, 400, 300}, LabelTestPalette());
    const QImage nightImage = night.Done();
    int foreign = 0;
    for (int y = 0; y < nightImage.height(); ++y)
        for (int x = 0; x < nightImage.width(); ++x) {
            const QRgb p = nightImage.pixel(x, y) & 0xFFFFFF;
            // Text pixels are blends of the grey and the light text colour, never lighter than it.
            foreign += qGray(p) > 0xE0 + 2;
        }
    EXPECT_EQ(foreign, 0);
    EXPECT_GT(lightPixels(nightImage), 10);
    map::SetLabelColorScheme(0);
}

// The map window fills its picture (overlays, the vessel) in the device context's opaque mode
// before the names go on: a name drawn after such a fill is the same as on a fresh picture, its
// letters on the map, not on a box of the context's background colour.
TEST(MapLabelDraw, NamesAreTheSameAfterAnOpaqueFill)
{
    const QRgb grey = qRgb(60, 60, 60);
    for (const int scheme : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "scheme " << scheme);
        map::SetLabelColorScheme(scheme);
        Label_t area, line;
        area.InitArea(map::GetLabelMetrics(), 1, 0, "Schaan", {200, 150}, 10);
        line.InitLine(map::GetLabelMetrics(), 1, {60, 260}, {340, 180}, 10, "Landstrasse");
        const auto draw = [&](bool filledFirst) {
            LabelCanvas_t c(grey);
            if (filledFirst) {
                c.dc.SetBkMode(pal::gui::BkMode_t::kOpaque);
                c.dc.SetBkColor(0xFFFFFF);
                c.dc.FillRect({0, 0, 4, 4}, pal::gui::Brush_t::Solid(0x3C3C3C));
            }
            for (const Label_t* l : {&area, &line}) map::DrawLabel(c.dc, *l, nullptr, {0, 0, 400, 300}, LabelTestPalette());
            return c.Done();
        };
        const QImage fresh = draw(false), afterFill = draw(true);
        ASSERT_FALSE(LabelChangedBox(fresh, grey).isEmpty());
        int differing = 0;
        for (int y = 4; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x) differing += fresh.pixel(x, y) != afterFill.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }
    map::SetLabelColorScheme(0);
}

TEST(MapLabelDraw, ShieldsArePicturesOrFrames)
{
    map::SetLabelColorScheme(0);
    // Shield pictures: image n filled with a colour of its own.
    pal::gui::ImageList_t shields(27, 27);
    for (int i = 0; i < 8; ++i) {
        QImage img(27, 27, QImage::Format_ARGB32);
        img.fill(qRgb(0, 40 * i, 200));
        shields.Add(img);
    }
    const QRgb white = qRgb(255, 255, 255);
    Label_t shortOne;
    shortOne.InitLine(map::GetLabelMetrics(), 1, {100, 100}, {300, 100}, 10, std::string("\x03") + "13");
    ASSERT_EQ(shortOne.style, 4);
    LabelCanvas_t a(white);
    map::DrawLabel(a.dc, shortOne, &shields, {0, 0, 400, 300}, LabelTestPalette());
    const QImage ai = a.Done();
    EXPECT_EQ(ai.pixel(200 - 13, 100 - 13) & 0xFFFFFF, qRgb(0, 160, 200) & 0xFFFFFF);  // picture 4
    EXPECT_EQ(ai.pixel(200 + 13, 100 + 13) & 0xFFFFFF, qRgb(0, 160, 200) & 0xFFFFFF);
    EXPECT_EQ(ai.pixel(200 + 14, 100) & 0xFFFFFF, white & 0xFFFFFF);

    // A long number of style 5: a red rounded frame with a blue band, white text over it.
    Label_t longOne;
    longOne.InitLine(map::GetLabelMetrics(), 1, {100, 100}, {300, 100}, 10, std::string("\x04") + "E43A");
    ASSERT_EQ(longOne.style, 5);
    LabelCanvas_t b(white);
    map::DrawLabel(b.dc, longOne, &shields, {0, 0, 400, 300}, LabelTestPalette());
    const QImage bi = b.Done();
    const map::LabelSize_t size = map::ShieldSize(map::GetLabelMetrics(), "E43A", 5);
    EXPECT_EQ(bi.pixel(200 - size.cx / 2 + 2, 100 - size.cy / 2 + 1) & 0xFFFFFF, 0xFF0000u);  // red top band
    EXPECT_EQ(bi.pixel(200 - size.cx / 2 + 2, 100) & 0xFFFFFF, 0x0000FFu);                     // blue inset
    EXPECT_EQ(LabelChangedBox(bi, white).width(), size.cx);
    // Long numbers of styles 2 and 3 have no frame and draw nothing.
    Label_t none;
    none.InitLine(map::GetLabelMetrics(), 1, {100, 100}, {300, 100}, 10, std::string("\x01") + "A1234");
    LabelCanvas_t n(white);
    map::DrawLabel(n.dc, none, &shields, {0, 0, 400, 300}, LabelTestPalette());
    EXPECT_TRUE(LabelChangedBox(n.Done(), white).isEmpty());
}

// The shield pictures come from the language file's strip: a short number of style 4 shows the
// strip's fifth picture (read here straight from the authored file), its grey left transparent.
TEST(MapLabelDraw, ShieldPicturesAreTheLanguageFilesStrip)
{
    const pal::gui::ImageList_t* shields = map::GetLabelShieldImages();
    ASSERT_NE(shields, nullptr);
    EXPECT_EQ(shields, map::GetLabelShieldImages());  // made once
    const QImage strip(QString(VELMOR_SOURCE_DIR) + "/lang/tarvik/bitmaps/map_shields.png");
    ASSERT_FALSE(strip.isNull());
    ASSERT_GE(strip.width(), 8 * 27);
    map::SetLabelColorScheme(0);
    Label_t shield;
    shield.InitLine(map::GetLabelMetrics(), 1, {100, 100}, {300, 100}, 10, std::string("\x03") + "13");
    ASSERT_EQ(shield.style, 4);
    const QRgb white = qRgb(255, 255, 255);
    LabelCanvas_t c(white);
    map::DrawLabel(c.dc, shield, shields, {0, 0, 400, 300}, LabelTestPalette());
    const QImage drawn = c.Done();
    int opaque = 0, opaqueSame = 0, clear = 0, clearWhite = 0;
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x) {
            const QRgb want = strip.pixel(4 * 27 + x, y) & 0xFFFFFF;
            const QRgb got = drawn.pixel(200 - 13 + x, 100 - 13 + y) & 0xFFFFFF;
            if (want == 0x808080) {
                ++clear;
                clearWhite += got == (white & 0xFFFFFF);
            } else {
                ++opaque;
                opaqueSame += got == want;
            }
        }
    ASSERT_GT(opaque, 0);
    EXPECT_GT(double(opaqueSame) / opaque, 0.6);  // the text covers the rest
    if (clear > 0) EXPECT_GT(double(clearWhite) / clear, 0.9);
}

TEST(MapLabelDraw, DrawsEveryPlacedLabel)
{
    map::SetLabelColorScheme(1);
    map::Dymo_t d({0, 0, 400, 300}, map::GetLabelMetrics(), {});
    d.AddAreaLabel(5, true, 1, "Vaduz", {{{20, 20}, {120, 20}, {120, 80}, {20, 80}}});
    d.AddAreaLabel(5, true, 2, "Triesen", {{{220, 180}, {380, 180}, {380, 280}, {220, 280}}});
    ASSERT_EQ(d.Placed().size(), 2u);
    const QRgb white = qRgb(255, 255, 255);
    LabelCanvas_t c(white);
    map::DrawLabels(c.dc, d, nullptr, {0, 0, 400, 300}, LabelTestPalette());
    const QImage i = c.Done();
    EXPECT_FALSE(LabelChangedBox(i.copy(0, 0, 200, 150), white).isEmpty());
    EXPECT_FALSE(LabelChangedBox(i.copy(200, 150, 200, 150), white).isEmpty());
    EXPECT_TRUE(LabelChangedBox(i.copy(200, 0, 200, 150), white).isEmpty());
    map::SetLabelColorScheme(0);
}

// The halo's brightness test reads the text colour as the palette gives it, not the bytes of
// the palette reference: a light secondary colour (entry 2) gets no halo, a dark one does.
TEST(MapLabelDraw, HaloFollowsThePaletteColourOfTheText)
{
    map::SetLabelColorScheme(0);
    const QRgb grey = qRgb(60, 60, 60);
    const auto lightened = [&](pal::gui::Color_t entry2) {
        std::vector<pal::gui::Color_t> e(64, 0);
        e[2] = entry2;
        LabelCanvas_t c(grey);
        map::PointLabelInput_t in;
        in.text = "Well";
        in.featureClass = 24;  // drawn in the secondary colour
        Label_t l;
        l.InitPoint(map::GetLabelMetrics(), in, {}, {200, 150}, 10);
        EXPECT_EQ(l.colour, map::PaletteIndex(2));
        map::DrawLabel(c.dc, l, nullptr, {0, 0, 400, 300}, map::PaletteFrom(e));
        const QImage i = c.Done();
        int n = 0;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x) n += qGray(i.pixel(x, y)) > 200 && qGray(i.pixel(x, y)) < 250;
        return n;
    };
    EXPECT_EQ(lightened(0xC8C8C8), 0);  // RGB sum 600: no halo (the reference's bytes sum to 2)
    EXPECT_GT(lightened(0x202020), 20);
}

TEST(MapLabelDraw, ShieldStyleTwoMeasuresInTheSmallerFont)
{
    map::LabelMetrics_t& m = map::GetLabelMetrics();
    EXPECT_LT(map::ShieldSize(m, "E6050", 2).cx, map::ShieldSize(m, "E6050", 3).cx);
    EXPECT_EQ(map::ShieldSize(m, "E6050", 3), map::ShieldSize(m, "E6050", 7));
}

} // namespace
