// The feature image list: recoloured marine pictures added once per key, their pixels and
// measures, and point symbols drawn centred on their point.

#include "map/draw/MAP_FeatureImages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A strip of 140 pictures of 8 x 8 pixels on magenta: picture n holds a 4 x 4 square of yellow
// (body 1) over pale yellow (light A) for the buoys, blue and green for the beacons.
QImage ImagesMarineStrip()
{
    const int s = 8;
    QImage strip(140 * s, s, QImage::Format_RGB32);
    strip.fill(qRgb(255, 0, 255));
    for (int n = 0; n < 140; ++n)
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x) {
                QRgb c = y < 4 ? qRgb(255, 255, 0) : qRgb(255, 255, 128);
                if (n >= 129) c = x < 4 ? qRgb(0, 0, 255) : qRgb(0, 255, 0);
                strip.setPixel(n * s + x, y, c);
            }
    return strip;
}

map::PointSymbolInput_t ImagesBuoy(std::uint8_t subtype, std::uint8_t body, std::uint8_t light)
{
    map::PointSymbolInput_t p;
    p.type = 0x102;
    p.subtype = subtype;
    p.auxKind = 8;
    p.auxByte1 = body;
    p.auxByte2 = light;
    return p;
}

TEST(MapFeatureImages, MarinePicturesAreAddedOncePerKey)
{
    gdi::DibSection_t strip;
    strip.LoadImage(ImagesMarineStrip());
    map::ImageList_t images(strip, 8);
    const int before = images.GetImageCount();
    ASSERT_EQ(before, 140);
    const auto a = images.MarineImageFor(ImagesBuoy(19, 1, 2));  // template 83, red body, green light
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, before);
    EXPECT_EQ(images.MarineImageFor(ImagesBuoy(19, 1, 2)), a);
    EXPECT_EQ(images.MarineImageFor(ImagesBuoy(21, 1, 2)), a);  // 83 directly: the same key
    EXPECT_EQ(images.GetImageCount(), before + 1);
    const QImage& picture = images.Get(*a);
    EXPECT_EQ(picture.pixel(3, 2) & 0xFFFFFF, 0xFF0000u);  // body red (QRgb)
    EXPECT_EQ(picture.pixel(3, 4) & 0xFFFFFF, 0x00FF00u);  // light green
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);             // magenta is transparent
    // Another colour: another picture; unlit: its light placeholders transparent.
    const auto unlit = images.MarineImageFor(ImagesBuoy(19, 1, 0));
    ASSERT_TRUE(unlit);
    EXPECT_NE(*unlit, *a);
    EXPECT_EQ(qAlpha(images.Get(*unlit).pixel(3, 4)), 0);
    EXPECT_EQ(images.Get(*unlit).pixel(3, 2) & 0xFFFFFF, 0xFF0000u);
    // The template's measures follow the new picture.
    EXPECT_EQ(images.GetOpaqueSize(*a), images.GetOpaqueSize(83));
    // Beacons (map B) measured on their own picture: black left half, right half transparent.
    map::PointSymbolInput_t beacon;
    beacon.type = 0x104;
    beacon.subtype = 10;
    const auto b = images.MarineImageFor(beacon);
    ASSERT_TRUE(b);
    EXPECT_EQ(images.Get(*b).pixel(2, 3) & 0xFFFFFF, 0u);
    EXPECT_EQ(qAlpha(images.Get(*b).pixel(4, 3)), 0);
    EXPECT_EQ(images.GetOpaqueSize(*b).cx, 4);
    EXPECT_EQ(images.RecolouredCount(), 3u);
    // Points that are not recoloured, and templates beyond the strip.
    EXPECT_FALSE(images.MarineImageFor(ImagesBuoy(23, 1, 2)));
    gdi::DibSection_t shortStrip;
    shortStrip.LoadImage(ImagesMarineStrip().copy(0, 0, 8 * 10, 8));
    map::ImageList_t few(shortStrip, 8);
    EXPECT_FALSE(few.MarineImageFor(ImagesBuoy(19, 1, 2)));
    EXPECT_EQ(map::FeatureIconFor(ImagesBuoy(19, 1, 2), few.MarineSource()), 85);
    EXPECT_EQ(map::FeatureIconFor(ImagesBuoy(19, 1, 2), images.MarineSource()), *a);
}

TEST(MapFeatureImages, SymbolsAreDrawnCentredWithTransparency)
{
    gdi::DibSection_t strip;
    strip.LoadImage(ImagesMarineStrip());
    map::ImageList_t images(strip, 8);
    QImage target(40, 40, QImage::Format_RGB32);
    target.fill(Qt::white);
    pal::gui::Dc_t dc(&target);
    map::PointSymbolInput_t p;
    p.type = 0x2F;
    p.subtype = 1;  // picture 14
    map::PointSymbol_t s;
    s.Place(p, {20, 20}, 8, 8);
    EXPECT_EQ(s.image, 14);
    map::DrawPointSymbol(dc, s, images);
    dc.End();
    EXPECT_EQ(target.pixel(16, 16) & 0xFFFFFF, 0xFFFFFFu);  // magenta corner left the map alone
    EXPECT_EQ(target.pixel(18, 18) & 0xFFFFFF, 0xFFFF00u);  // yellow square
    EXPECT_EQ(map::OpaqueColumns(s, images).first, 4);
}

} // namespace

namespace {

// The pictures of the language file: every feature picture, and marine templates that carry
// the placeholders the recolouring replaces.
TEST(MapFeatureImages, LanguageFilePicturesHoldTheMarineTemplates)
{
    for (const bool large : {false, true}) {
        map::ImageList_t& images = map::GetFeatureImages(large);
        const int side = large ? 24 : 16;
        EXPECT_EQ(images.ImageSize(), side);
        ASSERT_GE(images.GetImageCount(), 151);
        const auto holds = [&](int index, QRgb colour) {
            const QImage& p = images.Get(index);
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x)
                    if (qAlpha(p.pixel(x, y)) != 0 && (p.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
            return false;
        };
        for (int t : {83, 85, 86, 88, 90, 93, 95, 98, 100}) {
            SCOPED_TRACE(testing::Message() << "template " << t << (large ? " large" : ""));
            for (QRgb c : {qRgb(255, 255, 0), qRgb(0, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 128),
                           qRgb(0, 0, 255)})
                EXPECT_TRUE(holds(t, c)) << std::hex << c;
        }
        EXPECT_FALSE(holds(84, qRgb(255, 255, 128)));  // unlit
        // A red buoy with a green light from the real templates.
        const auto red = images.MarineImageFor(ImagesBuoy(19, 1, 2));
        ASSERT_TRUE(red);
        EXPECT_TRUE(holds(*red, qRgb(255, 0, 0)));
        EXPECT_TRUE(holds(*red, qRgb(0, 255, 0)));
        EXPECT_FALSE(holds(*red, qRgb(255, 255, 0)));
        EXPECT_FALSE(holds(*red, qRgb(255, 255, 128)));
    }
    gdi::ImageList_t shields(4400, 27, 27, 4, 0x808080);
    EXPECT_GE(shields.GetImageCount(), 8);
}

} // namespace

namespace {

// The points of interest of the products velmor-mapgen makes, one of each category: each is
// drawn with a pictogram of its own (a white sign on its group's colour), never the same picture
// as another category, and towns with a picture of their own too.
TEST(MapFeatureImages, EachCategoryHasItsOwnPictogram)
{
    struct Category_t {
        const char* name;
        std::uint16_t type;
        std::uint8_t subtype;
    };
    const Category_t categories[] = {
        {"restaurant", 0x2A, 0}, {"hotel", 0x2B, 1},     {"camp site", 0x2B, 3}, {"museum", 0x2C, 2},
        {"library", 0x2C, 3},    {"attraction", 0x2C, 4}, {"school", 0x2C, 5},  {"pub", 0x2D, 2},
        {"shop", 0x2E, 0},       {"pharmacy", 0x2E, 5},  {"fuel", 0x2F, 1},     {"post office", 0x2F, 5},
        {"bank", 0x2F, 6},       {"station", 0x2F, 8},   {"parking", 0x2F, 11}, {"hospital", 0x30, 2},
        {"town hall", 0x30, 3},  {"airport", 0x59, 0},   {"town", 0x08, 0},
    };
    for (const bool large : {false, true}) {
        map::ImageList_t& images = map::GetFeatureImages(large);
        std::vector<QImage> seen;
        for (const Category_t& c : categories) {
            SCOPED_TRACE(testing::Message() << c.name << (large ? " large" : ""));
            map::PointSymbolInput_t in;
            in.type = c.type;
            in.subtype = c.subtype;
            const QImage p = images.Get(map::FeatureIconFor(in)).convertToFormat(QImage::Format_ARGB32);
            // The sign: the white pixels of the picture (a plain coloured disc has none).
            int marks = 0;
            for (int y = 0; y < p.height(); ++y)
                for (int x = 0; x < p.width(); ++x) marks += qAlpha(p.pixel(x, y)) != 0 && qGray(p.pixel(x, y)) > 225;
            EXPECT_GE(marks, large ? 12 : 6);
            for (std::size_t k = 0; k < seen.size(); ++k)
                EXPECT_TRUE(seen[k] != p) << "the same picture as " << categories[k].name;
            seen.push_back(p);
        }
    }
}

} // namespace

namespace {

// The holder of the feature images: made in the size the setting asks for, made again only when
// that size changes, its listeners told then (in the order they came, a listener that leaves
// while they are told not told), and a build that fails keeps the list in use.
TEST(MapFeatureImages, TheHolderRebuildsOnlyForAnotherSizeAndTellsItsListeners)
{
    bool large = false, fail = false;
    std::vector<std::int32_t> built;
    map::FeatureImages_t holder([&] { return large; },
                                [&](std::int32_t size) {
                                    if (fail) throw std::runtime_error("no pictures");
                                    built.push_back(size);
                                    gdi::DibSection_t strip;
                                    strip.LoadImage(ImagesMarineStrip().scaled(140 * 4 * size, 4 * size));
                                    return std::make_unique<map::ImageList_t>(strip, 4 * size);
                                });
    std::vector<std::string> told;
    struct Listener_t : map::ImageListener_t {
        std::vector<std::string>& told;
        std::string name;
        std::function<void()> also;
        Listener_t(std::vector<std::string>& t, std::string n) : told(t), name(std::move(n)) {}
        void ImageListChanged() override
        {
            told.push_back(name);
            if (also) also();
        }
    } first(told, "first"), second(told, "second"), third(told, "third");
    EXPECT_EQ(0, holder.GetSize());
    holder.AddListener(&first);
    holder.AddListener(&second);
    holder.AddListener(&first);  // once
    holder.AddListener(&third);
    second.also = [&] { holder.RemoveListener(&third); };

    map::ImageList_t* small = holder.Images();  // made on first use, nobody told
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(4, small->ImageSize());
    EXPECT_EQ(1, holder.GetSize());
    EXPECT_TRUE(told.empty());
    holder.Refresh();  // the same size: nothing made, nobody told
    EXPECT_EQ((std::vector<std::int32_t>{1}), built);
    EXPECT_TRUE(told.empty());

    large = true;
    holder.Refresh();
    EXPECT_EQ((std::vector<std::int32_t>{1, 2}), built);
    EXPECT_EQ(2, holder.GetSize());
    ASSERT_NE(nullptr, holder.Images());
    EXPECT_EQ(8, holder.Images()->ImageSize());
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), told);  // third left while second was told
    EXPECT_FALSE(holder.Rebuild());

    // A build that fails leaves the large pictures in use and tells nobody.
    told.clear();
    large = false;
    fail = true;
    EXPECT_THROW(holder.Refresh(), std::runtime_error);
    EXPECT_EQ(2, holder.GetSize());
    EXPECT_EQ(8, holder.Images()->ImageSize());
    EXPECT_TRUE(told.empty());
    fail = false;
    holder.RemoveListener(&second);
    holder.RemoveListener(&second);  // not there any more: ignored
    holder.Refresh();
    EXPECT_EQ((std::vector<std::string>{"first"}), told);
    EXPECT_EQ(4, holder.Images()->ImageSize());

    // A first build that fails gives no pictures (points are drawn as markers), and is tried
    // again by the next refresh only.
    map::FeatureImages_t broken([] { return false; }, [&](std::int32_t) -> std::unique_ptr<map::ImageList_t> {
        built.push_back(-1);
        throw std::runtime_error("no pictures");
    });
    EXPECT_EQ(nullptr, broken.Images());
    EXPECT_EQ(nullptr, broken.Images());
    EXPECT_EQ(-1, built.back());
    EXPECT_EQ(std::count(built.begin(), built.end(), -1), 1);
    EXPECT_THROW(broken.Refresh(), std::runtime_error);
    EXPECT_EQ(std::count(built.begin(), built.end(), -1), 2);
}

} // namespace
