// Label placement with real labels: grid cells, one name per cell and within 200 pixels,
// priorities, anchors inside areas, the longest visible segment, and no two placed labels
// overlapping after a crowded rendering (checked pairwise with Boost.Geometry).

#include "map/MAP_Dymo.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <random>

namespace {

using map::Dymo_t;
using map::IntPoint_t;
using map::Label_t;

struct DymoFixture_t : testing::Test {
    map::LabelMetrics_t metrics{[](int, unsigned char) { return map::LabelSize_t{7, 13}; }};
    map::LabelUnits_t units;

    static Dymo_t::LineTextReader_t Text(std::string text, std::uint32_t id)
    {
        return [text, id](bool) { return Dymo_t::LineText_t{text, id}; };
    }
};

TEST_F(DymoFixture_t, SmallScreenGivesFourByThreeCellsAndDropsTheEdgeStrip)
{
    Dymo_t d({0, 0, 640, 480}, metrics, units);
    EXPECT_EQ(d.Columns(), 4);
    EXPECT_EQ(d.Rows(), 3);
    EXPECT_EQ(d.Cells()[0].rect, (map::IntRect_t{0, 0, 159, 159}));
    EXPECT_EQ(d.CellAt({636, 10}), -1);
    EXPECT_EQ(d.CellAt({10, 477}), -1);
    EXPECT_EQ(d.CellAt({635, 476}), 11);
    map::PointLabelInput_t p;
    p.text = "Inn";
    p.featureClass = 1;
    EXPECT_FALSE(d.AddPointLabel(p, true, {636, 100}, 0x2B, 0));
    EXPECT_TRUE(d.AddPointLabel(p, true, {600, 100}, 0x2B, 0));
}

TEST_F(DymoFixture_t, OneRoadNameIsNotRepeatedWithin200Pixels)
{
    Dymo_t d({0, 0, 1000, 600}, metrics, units);
    const auto road = Text("Ring", 77);
    ASSERT_TRUE(d.AddLineLabel(1, true, {{100, 100}, {160, 100}}, 10, road));
    // Same name 150 pixels on (another cell): refused by the repeat rule.
    EXPECT_FALSE(d.AddLineLabel(1, true, {{250, 100}, {310, 100}}, 10, road));
    // 250 pixels on: placed.
    EXPECT_TRUE(d.AddLineLabel(1, true, {{350, 100}, {410, 100}}, 10, road));
    // The same name again in an occupied cell, far from the first: one name per cell.
    EXPECT_FALSE(d.AddLineLabel(1, true, {{100, 180}, {101, 180}}, 10, road));
    // Point labels of one name beside each other: only overlaps count.
    map::PointLabelInput_t p;
    p.text = "Well";
    p.labelId = 5;
    p.featureClass = 25;
    EXPECT_TRUE(d.AddPointLabel(p, true, {600, 400}, 0x2B, 0));
    EXPECT_TRUE(d.AddPointLabel(p, true, {600, 440}, 0x2B, 0));
    EXPECT_FALSE(d.AddPointLabel(p, true, {605, 405}, 0x2B, 0));
    // No label id, no label; without a text, none either.
    EXPECT_FALSE(d.AddLineLabel(1, false, {{700, 100}, {760, 100}}, 10, road));
    EXPECT_FALSE(d.AddLineLabel(1, true, {{700, 200}, {760, 200}}, 10, Text("", 9)));
    p.extendedKind = 0;
    EXPECT_FALSE(d.AddPointLabel(p, false, {800, 500}, 0x2B, 0));
}

TEST_F(DymoFixture_t, PriorityDecidesAndTiesKeepThePlacedLabel)
{
    Dymo_t d({0, 0, 800, 600}, metrics, units);
    Label_t placed;
    placed.InitArea(metrics, 1, 0, "Park", {300, 300}, 100);
    ASSERT_TRUE(d.Add(placed, d.CellAt({300, 300})));
    Label_t tie;
    tie.InitArea(metrics, 2, 0, "Pond", {310, 302}, 100);
    EXPECT_FALSE(d.Add(tie, d.CellAt({310, 302})));
    Label_t strong;
    strong.InitArea(metrics, 3, 0, "Town", {310, 302}, 150);
    EXPECT_TRUE(d.Add(strong, d.CellAt({310, 302})));
    ASSERT_EQ(d.Placed().size(), 1u);
    EXPECT_EQ(d.Placed()[0]->labelId, 3u);
    // Within a cell, descending priority, ties in arrival order.
    for (auto [id, prio, x] : {std::tuple{10u, 20, 20}, {11u, 40, 60}, {12u, 20, 100}}) {
        Label_t l;
        l.InitArea(metrics, id, 0, "ab", {x, 20}, prio);
        ASSERT_TRUE(d.Add(l, 0));
    }
    const auto& cell = d.Cells()[0].labels;
    ASSERT_EQ(cell.size(), 3u);
    EXPECT_EQ(cell[0].labelId, 11u);
    EXPECT_EQ(cell[1].labelId, 10u);
    EXPECT_EQ(cell[2].labelId, 12u);
}

TEST_F(DymoFixture_t, AreaAnchorsStayInsideHolesAndCrescents)
{
    const map::IntRect_t screen{0, 0, 800, 600};
    // A square: its centre.
    EXPECT_EQ(map::AreaLabelAnchor({{{100, 100}, {300, 100}, {300, 300}, {100, 300}}}, screen), (IntPoint_t{200, 200}));
    // Partly off screen: the centre of the visible part.
    EXPECT_EQ(map::AreaLabelAnchor({{{-200, 100}, {100, 100}, {100, 300}, {-200, 300}}}, screen), (IntPoint_t{50, 200}));
    // A ring (outer square with a hole, one part drawn alternately): the centre lies in the hole,
    // the search tries left before right, 5 pixels further each round. The hole covers pixels 150
    // to 249, so at 50 pixels the left probe (150) is still in it and the right one (250) is the
    // first inside; it moves 10 pixels further.
    const std::vector<IntPoint_t> ring = {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100},
                                          {150, 150}, {150, 250}, {250, 250}, {250, 150}, {150, 150}};
    const auto a = map::AreaLabelAnchor({ring}, screen);
    ASSERT_TRUE(a);
    EXPECT_EQ(*a, (IntPoint_t{200 + 50 + 10, 200}));
    // A crescent open to the right: the probe to the left finds it.
    const std::vector<IntPoint_t> crescent = {{100, 100}, {300, 100}, {300, 130}, {140, 130},
                                              {140, 270}, {300, 270}, {300, 300}, {100, 300}};
    const auto c = map::AreaLabelAnchor({crescent}, screen);
    ASSERT_TRUE(c);
    EXPECT_GE(c->x, 100);
    EXPECT_LT(c->x, 140);
    EXPECT_EQ(c->y, 200);
    // Wholly off screen, or degenerate: none; a later part can still give one.
    EXPECT_FALSE(map::AreaLabelAnchor({{{900, 100}, {1000, 100}, {1000, 300}}}, screen));
    EXPECT_EQ(map::AreaLabelAnchor({{{900, 100}, {1000, 100}, {1000, 300}}, {{10, 10}, {30, 10}, {30, 30}, {10, 30}}}, screen),
              (IntPoint_t{20, 20}));
    // Coordinates far outside the 16-bit range are held, not overflowed.
    EXPECT_EQ(map::AreaLabelAnchor({{{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000},
                                     {-2000000000, 2000000000}}}, screen),
              (IntPoint_t{400, 300}));
}

TEST_F(DymoFixture_t, AreasWithoutNamesOrOfClasses22And37GetNoLabel)
{
    Dymo_t d({0, 0, 800, 600}, metrics, units);
    const std::vector<std::vector<IntPoint_t>> square = {{{100, 100}, {300, 100}, {300, 300}, {100, 300}}};
    EXPECT_FALSE(d.AddAreaLabel(22, true, 4, "Sea", square));
    EXPECT_FALSE(d.AddAreaLabel(37, true, 4, "Sea", square));
    EXPECT_FALSE(d.AddAreaLabel(5, false, 4, "Sea", square));
    EXPECT_FALSE(d.AddAreaLabel(5, true, 4, "Sea", square, [](IntPoint_t) { return false; }));
    EXPECT_TRUE(d.AddAreaLabel(5, true, 4, "Sea", square));
    EXPECT_FALSE(d.AddAreaLabel(5, true, 4, "Sea", {{{110, 110}, {120, 110}, {120, 120}}}));  // name in the cell
}

TEST_F(DymoFixture_t, LinesLabelTheirLongestVisibleSegmentAndReadByScale)
{
    const map::IntRect_t screen{0, 0, 800, 600};
    const auto s = map::LongestVisibleSegment({{-500, 100}, {50, 100}, {60, 110}, {400, 110}}, screen);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, (IntPoint_t{60, 110}));
    EXPECT_EQ(s->second, (IntPoint_t{400, 110}));
    EXPECT_FALSE(map::LongestVisibleSegment({{-500, 100}, {-50, 100}}, screen));

    Dymo_t d(screen, metrics, units);
    std::vector<bool> asked;
    const auto reader = [&](bool detailed) {
        asked.push_back(detailed);
        return std::optional<Dymo_t::LineText_t>(Dymo_t::LineText_t{"Road", unsigned(asked.size())});
    };
    d.AddLineLabel(1, true, {{10, 10}, {100, 10}}, 350, reader);
    d.AddLineLabel(1, true, {{10, 300}, {100, 300}}, 349.9, reader);
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    // Depth lines convert their text; one that is no number gets no label.
    units.depthUnit = 1;
    Dymo_t depth(screen, metrics, units);
    EXPECT_FALSE(depth.AddLineLabel(23, true, {{10, 10}, {100, 10}}, 10, Text("abc", 1)));
    EXPECT_TRUE(depth.AddLineLabel(23, true, {{10, 10}, {100, 10}}, 10, Text("10", 1)));
    EXPECT_EQ(depth.Placed()[0]->text, "3.0");
}

// A crowded rendering: thousands of candidates of every kind; no two survivors may overlap,
// checked with an independent polygon library.
TEST_F(DymoFixture_t, PlacedLabelsNeverOverlap)
{
    namespace bg = boost::geometry;
    using BPoint_t = bg::model::d2::point_xy<double>;
    using BPolygon_t = bg::model::polygon<BPoint_t>;
    Dymo_t d({0, 0, 1280, 800}, metrics, units);
    std::mt19937 rng(2019);
    std::uniform_int_distribution<int> x(0, 1279), y(0, 799), len(20, 250), cls(0, 36), id(1, 400);
    std::uniform_real_distribution<double> dir(0, 2 * M_PI);
    const std::string names[] = {"Vaduz", "Schaan", "Landstrasse", "Rhein", "Am Bach", "Kirchplatz 3"};
    for (int i = 0; i < 2000; ++i) {
        const std::string& name = names[i % 6];
        switch (i % 3) {
        case 0: {
            map::PointLabelInput_t p;
            p.text = name;
            p.labelId = id(rng);
            p.featureClass = cls(rng);
            d.AddPointLabel(p, true, {x(rng), y(rng)}, 0x2B, 0);
            break;
        }
        case 1: {
            const IntPoint_t a{x(rng), y(rng)};
            const double t = dir(rng);
            const int n = len(rng);
            const std::uint32_t labelId = id(rng);
            d.AddLineLabel(cls(rng), true, {a, {a.x + int(n * std::cos(t)), a.y + int(n * std::sin(t))}}, 10,
                           Text(i % 7 == 0 ? std::string("\x03") + "A13" : name, labelId));
            break;
        }
        default: {
            const IntPoint_t c{x(rng), y(rng)};
            const int r = len(rng) / 2;
            d.AddAreaLabel(cls(rng), true, id(rng), name,
                           {{{c.x - r, c.y - r}, {c.x + r, c.y - r}, {c.x + r, c.y + r}, {c.x - r, c.y + r}}});
        }
        }
    }
    const auto placed = d.Placed();
    ASSERT_GT(placed.size(), 60u);
    std::vector<BPolygon_t> polys;
    for (const Label_t* l : placed) {
        BPolygon_t poly;
        for (const IntPoint_t& p : l->corners) bg::append(poly.outer(), BPoint_t(p.x, p.y));
        bg::append(poly.outer(), BPoint_t(l->corners[0].x, l->corners[0].y));
        bg::correct(poly);
        polys.push_back(poly);
    }
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            ASSERT_FALSE(placed[i]->Overlaps(*placed[j])) << i << " and " << j;
            ASSERT_FALSE(bg::intersects(polys[i], polys[j])) << i << " and " << j;
        }
}

} // namespace
