// Popups off screen: markers and text popups for the features under the cursor, stacking and
// edges, saving and restoring the pixels they cover, rebuilding only when something changed,
// and the request popup.

#include "map/draw/MAP_Popup.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

namespace {

using map::NrstFeature_t;

geo::Position_t PopupDeg(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

struct PopupSelection_t : map::ProductSelection_t {
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

struct PopupTestHost_t : map::PopupHost_t {
    bool hint = false;
    std::vector<map::IntRect_t> invalidated;
    map::IntRect_t ClientRect() const override { return {0, 0, 400, 300}; }
    bool ShowsHint() const override { return hint; }
    pal::gui::Color_t Resolve(std::uint32_t c) const override { return c == 0x01000001 ? 0xC0FFFF : (c & 0xFFFFFF); }
    void Invalidate(const map::IntRect_t& r) override { invalidated.push_back(r); }
};

struct PopupFixture_t : testing::Test {
    PopupSelection_t selection;
    map::CosProjector_t projector{selection, 0.001 * 2147483648.0 / 180.0, PopupDeg(47.1, 9.5), map::IntRect_t{0, 0, 400, 300}, 0};
    PopupTestHost_t host;
    QImage image{400, 300, QImage::Format_RGB32};
    pal::gui::Dc_t dc{&image};
    PopupFixture_t()
    {
        projector.SetScale(0.001 * 2147483648.0 / 180.0);
        image.fill(qRgb(10, 120, 30));
    }
    NrstFeature_t Feature(std::vector<std::string> names, NrstFeature_t::Kind_t kind, std::optional<map::IntPoint_t> at)
    {
        NrstFeature_t f;
        f.names = std::move(names);
        f.kind = kind;
        if (at) f.position = projector.ScreenToPosition(*at);
        return f;
    }
};

TEST_F(PopupFixture_t, OneFeatureGetsAMarkerAndOnePopupWithoutImage)
{
    map::PopupWindowList_t list;
    const std::vector<NrstFeature_t> one = {Feature({"Rathaus"}, NrstFeature_t::kPoint, map::IntPoint_t{100, 150})};
    ASSERT_TRUE(list.Update(dc, {90, 140}, one, projector, host));
    list.Show(dc, one, host);
    ASSERT_EQ(list.Popups().size(), 2u);
    auto* pip = dynamic_cast<const map::PipWindow_t*>(list.Popups()[0].get());
    ASSERT_TRUE(pip);
    EXPECT_FALSE(pip->IsJunction());
    EXPECT_EQ(pip->Rect(), (map::IntRect_t{97, 147, 104, 154}));
    const map::IntRect_t r = list.Popups()[1]->Rect();
    EXPECT_EQ(r.left, 105);   // 5 right of the marker's point
    EXPECT_EQ(r.bottom, 145); // 5 above it
    EXPECT_EQ(list.Text(), "Rathaus");
    dc.End();
    EXPECT_EQ(image.pixel(100, 150) & 0xFFFFFF, 0u);  // a black marker
    EXPECT_EQ(image.pixel(r.left + 2, r.top + 2) & 0xFFFFFF, 0xFFFFC0u);  // entry 1 as the background (COLORREF)
    // Resting without moving rebuilds nothing; the cursor leaving the radius is seen.
    EXPECT_FALSE(list.Update(dc, {95, 145}, one, projector, host));
    EXPECT_FALSE(list.CursorLeft({106, 150}));
    EXPECT_TRUE(list.CursorLeft({109, 150}));
    // Erasing puts the map back, pixel for pixel.
    list.Erase(dc, host);
    dc.End();
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, qRgb(10, 120, 30) & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(host.invalidated.size(), 2u);
    EXPECT_THROW(list.Popups()[1]->Erase(dc, host), glo::Exception_t);  // never drawn again
}

// A context over an image that, like a window's, notes each part it drew on (the part copied
// to the screen when a window's context ends).
struct PopupTouchDc_t : pal::gui::Dc_t {
    using pal::gui::Dc_t::Dc_t;
    std::vector<pal::gui::Rect_t> touched;
    void Touched(const pal::gui::Rect_t& r) override { touched.push_back(r); }
    bool Covers(const map::IntRect_t& r) const
    {
        QRegion all;
        for (const auto& t : touched) all += QRect(t.left, t.top, t.right - t.left, t.bottom - t.top);
        return QRegion(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)).subtracted(all).isEmpty();
    }
};

TEST_F(PopupFixture_t, ErasingTellsTheContextWhatItPutBack)
{
    // On a map that is not drawn again (the vessel standing still) only what the context reports
    // reaches the screen: the pixels an erase puts back must be reported, or the popup stays.
    PopupTouchDc_t touchDc(&image);
    map::PopupWindowList_t list;
    const std::vector<NrstFeature_t> two = {Feature({"Rathaus"}, NrstFeature_t::kPoint, map::IntPoint_t{100, 150}),
                                            Feature({"Kirchstrasse"}, NrstFeature_t::kLine, std::nullopt)};
    ASSERT_TRUE(list.Update(touchDc, {100, 150}, two, projector, host));
    list.Show(touchDc, two, host);
    ASSERT_EQ(list.Popups().size(), 3u);
    std::vector<map::IntRect_t> rects;
    for (const auto& p : list.Popups()) rects.push_back(p->Rect());
    touchDc.touched.clear();
    list.Erase(touchDc, host);
    touchDc.End();
    for (const map::IntRect_t& r : rects) EXPECT_TRUE(touchDc.Covers(r)) << r.left << "," << r.top;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, qRgb(10, 120, 30) & 0xFFFFFF) << x << "," << y;
    // A popup cut by the window's edge puts back only what lies inside.
    map::PopupWindowList_t edge;
    const std::vector<NrstFeature_t> corner = {Feature({"Kirchstrasse", "Bahnhofstrasse"}, NrstFeature_t::kJunction,
                                                        map::IntPoint_t{399, 299})};
    edge.Update(touchDc, {399, 299}, corner, projector, host);
    edge.Show(touchDc, corner, host);
    edge.Erase(touchDc, host);
    touchDc.End();
    for (int y = 280; y < 300; ++y)
        for (int x = 380; x < 400; ++x) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, qRgb(10, 120, 30) & 0xFFFFFF) << x << "," << y;
}

TEST_F(PopupFixture_t, OnlyFeaturesWithSomethingToSayGetAPopup)
{
    struct Case_t {
        std::vector<std::string> names;
        std::string extra;
        bool shown;
    };
    const Case_t cases[] = {
        {{"Rheinpark"}, "", true},
        {{}, "", false},             // an unnamed wood
        {{""}, "", false},           // an unnamed road
        {{" ", "\t"}, "", false},    // names of blanks only
        {{""}, " 1200 m", true},     // no name, but an elevation to show
        {{"", "Landstrasse"}, "", true},
    };
    for (const Case_t& c : cases) {
        NrstFeature_t f = Feature(c.names, NrstFeature_t::kArea, std::nullopt);
        f.extraText = c.extra;
        EXPECT_EQ(map::HasPopupText(f), c.shown) << (c.names.empty() ? std::string("(none)") : c.names.front()) << c.extra;
    }
}

TEST_F(PopupFixture_t, FourFeaturesStackUpwardsWithTheHintLowest)
{
    host.hint = true;
    std::vector<NrstFeature_t> four;
    for (const char* n : {"Eins", "Zwei", "Drei", "Vier"}) four.push_back(Feature({n}, NrstFeature_t::kArea, std::nullopt));
    map::PopupWindowList_t list;
    ASSERT_TRUE(list.Update(dc, {100, 250}, four, projector, host));
    list.Show(dc, four, host);
    ASSERT_EQ(list.Popups().size(), 4u);  // no marker: areas have no position
    std::vector<std::string> texts;
    for (const auto& p : list.Popups()) texts.push_back(dynamic_cast<const map::PopupWindow_t&>(*p).Text());
    EXPECT_EQ(texts[1], "Drei");
    EXPECT_EQ(texts[2], "Zwei");
    EXPECT_EQ(texts[3], "Eins");
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(list.Popups()[i]->Rect().bottom, list.Popups()[i - 1]->Rect().top + 1);  // one shared row
}

TEST_F(PopupFixture_t, JunctionsJoinTheirNamesAndPopupsStayInside)
{
    map::PopupWindowList_t list;
    const std::vector<NrstFeature_t> j = {Feature({"Kirchstrasse", "Bahnhofstrasse"}, NrstFeature_t::kJunction,
                                                   map::IntPoint_t{395, 5})};
    list.Update(dc, {395, 5}, j, projector, host);
    list.Show(dc, j, host);
    ASSERT_EQ(list.Popups().size(), 2u);
    EXPECT_TRUE(dynamic_cast<const map::PipWindow_t&>(*list.Popups()[0]).IsJunction());
    EXPECT_EQ(list.Text(), "Kirchstrasse / Bahnhofstrasse");
    const map::IntRect_t r = list.Popups()[1]->Rect();
    EXPECT_EQ(r.right, 400);  // moved left to the edge
    EXPECT_EQ(r.top, 0);      // and down to the top
    // A text from the map is drawn as it stands, markup and all.
    const std::vector<NrstFeature_t> markup = {Feature({"<b>Bar</b> & Grill"}, NrstFeature_t::kPoint, std::nullopt)};
    map::PopupWindowList_t other;
    other.Update(dc, {50, 100}, markup, projector, host);
    other.Show(dc, markup, host);
    EXPECT_EQ(other.Text(), "<b>Bar</b> & Grill");
    EXPECT_THROW(other.Popups()[0]->SetRect({0, 0, 10, 10}), glo::Exception_t);  // moved after saving
}

TEST_F(PopupFixture_t, RequestPopupsShowOnlyVisiblePositions)
{
    map::PopupInfo_t info;
    info.Set(&host, &projector, "Ziel", projector.ScreenToPosition({200, 150}), false);
    EXPECT_TRUE(info.Draw(dc));
    dc.End();
    EXPECT_EQ(image.pixel(200, 150) & 0xFFFFFF, 0u);
    EXPECT_EQ(image.pixel(210, 140) & 0xFFFFFF, 0xFFFFFFu);  // white request popup
    info.Set(&host, &projector, "Far", PopupDeg(10, 10), false);
    EXPECT_FALSE(info.Draw(dc));
    info.Clear();
    EXPECT_FALSE(info.Draw(dc));
}

} // namespace
