// Map labels: line angles and rotated fonts, shield and text boxes, point texts with units,
// the exact overlap test (checked against Boost.Geometry), text measuring and the halo.

#include "map/MAP_Label.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <random>

namespace {

using map::IntPoint_t;
using map::Label_t;

// Every character 7 pixels wide and 13 high, except 'W' (11) and 'i' (3); calls are counted.
struct LabelFixedMeter_t {
    int calls = 0;
    // The lambda holds this, so a copied or moved meter would go on counting in the object it came
    // from. The tests create it in place and pass metrics by reference.
    map::LabelMetrics_t metrics{[this](int, unsigned char c) {
        ++calls;
        return map::LabelSize_t{c == 'W' ? 11 : (c == 'i' ? 3 : 7), 13};
    }};
};

TEST(MapLabel, LineAnglesSnapToThreeDegreesAndPickTheirRotatedFont)
{
    struct Case_t {
        IntPoint_t a, b;
        int angle, font, priorityBonus;
        bool axisAligned;
    };
    // Angles are in tenths of a degree and snap to steps of 30. The first row has atan(50 / 100) =
    // 26.57 degrees, or 265.7 tenths, which is nearest to 270. Font kLabelFontR0 + 30 stands for
    // angle 0 and one font follows per step: 270 / 30 = 9 gives + 39, and 3150, which is 45
    // degrees below zero, gives 30 - 15 = + 15.
    const Case_t cases[] = {
        {{100, 100}, {200, 50}, 270, map::kLabelFontR0 + 39, 0, false},  // 26.6 degrees
        {{200, 50}, {100, 100}, 270, map::kLabelFontR0 + 39, 0, false},  // ends swapped
        {{50, 10}, {50, 300}, 900, map::kLabelFontR0 + 60, 1, true},     // vertical
        {{0, 0}, {1000, 9}, 0, map::kLabelFontR0 + 30, 1, true},         // 359.5 wraps to 0
        {{0, 0}, {300, 0}, 0, map::kLabelFontR0 + 30, 1, true},
        {{0, 0}, {100, 100}, 3150, map::kLabelFontR0 + 15, 0, false},    // falling 45 degrees
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y);
        LabelFixedMeter_t m;
        Label_t l;
        l.InitLine(m.metrics, 5, c.a, c.b, 40, "Main Street");
        EXPECT_EQ(l.angle, c.angle);
        EXPECT_EQ(l.font, c.font);
        // Lines whose snapped angle is horizontal or vertical gain one point of priority.
        EXPECT_EQ(l.priority, 40 + c.priorityBonus);
        EXPECT_EQ(l.axisAligned, c.axisAligned);
        EXPECT_EQ(l.style, 1);
        // Reading the escapement back from the font ties the index arithmetic of InitLine to that
        // of LabelFontChoiceFor; if one changes alone, text is drawn at an angle its box does not
        // have.
        EXPECT_EQ(map::LabelFontChoiceFor(l.font, 13).escapement, c.angle);
    }
    // Text reading right to left is turned half round onto the same font.
    EXPECT_EQ(map::RotatedLabelFontFor(1500), map::RotatedLabelFontFor(3300));
    // Half a turn is 1800, so 2100 becomes 300, just as 1500 and 3300 are half a turn apart.
    EXPECT_EQ(map::RotatedLabelFontFor(2100), map::RotatedLabelFontFor(300));
}

TEST(MapLabel, HorizontalAndVerticalLineLabelsSitBesideTheLine)
{
    LabelFixedMeter_t m;
    Label_t h;
    h.InitLine(m.metrics, 1, {100, 200}, {300, 200}, 10, "Oak");  // 21 x 13, anchor (200, 200)
    // The box is (188, 183, 214, 200), where 10 is 21 / 2 in integers. Its lower edge lies on the
    // line itself, and the text at (190, 185) has a margin of 2 at the left, top and bottom and 3
    // at the right.
    EXPECT_EQ(h.Bounds(), (map::IntRect_t{200 - 10 - 2, 200 - 13 - 4, 200 + 10 + 4, 200}));
    EXPECT_EQ(h.textX, 190);
    EXPECT_EQ(h.textY, 185);
    Label_t v;
    v.InitLine(m.metrics, 1, {100, 100}, {100, 300}, 10, "Oak");  // anchor (100, 200), reads upward
    // The same margins turned by a quarter: the box is (83, 186, 100, 212) with its right edge on
    // the line. The text starts at the bottom, y = 210, and runs 21 pixels up to 189.
    EXPECT_EQ(v.Bounds(), (map::IntRect_t{100 - 13 - 4, 200 - 10 - 4, 100, 200 + 10 + 2}));
    EXPECT_EQ(v.textX, 100 - 13 - 2);
    EXPECT_EQ(v.textY, 210);
}

TEST(MapLabel, RotatedCornersAreRelabelledByExtremes)
{
    LabelFixedMeter_t m;
    Label_t l;
    l.InitLine(m.metrics, 1, {100, 100}, {200, 50}, 10, "Bridge Road");
    ASSERT_FALSE(l.axisAligned);
    // Code that reads corners of a slanted label may rely on this order: bottom, left, top, right.
    const auto& p = l.corners;
    for (const IntPoint_t& q : p) {
        EXPECT_LE(p[1].x, q.x);  // P1 leftmost
        EXPECT_GE(p[3].x, q.x);  // P3 rightmost
        EXPECT_GE(p[0].y, q.y);  // P0 lowest on screen
        EXPECT_LE(p[2].y, q.y);  // P2 highest
    }
    // The quadrilateral is centred on the segment's midpoint along the text.
    const map::IntRect_t b = l.Bounds();
    // The midpoint has x = (100 + 200) / 2 = 150; the tolerance takes up the uneven margins and
    // the rounding to whole pixels.
    EXPECT_NEAR((b.left + b.right) / 2.0, 150, 4);
}

TEST(MapLabel, ShieldsCutTheirTextAndTakeTheirSize)
{
    LabelFixedMeter_t m;
    Label_t small;
    // The first byte selects the shield and the name follows it. The literal is built in two parts
    // because a hex escape swallows all hex digits after it, so "\x02A1" would be read as one
    // character.
    small.InitLine(m.metrics, 3, {0, 100}, {200, 100}, 50, std::string("\x02") + "A1 north");
    EXPECT_EQ(small.style, 3);
    // The name is cut at the space, while the code byte stays in front of it in the stored text.
    EXPECT_EQ(small.text, std::string("\x02") + "A1");
    // The line is horizontal, yet a shield does not get the extra point that plain line text gets.
    EXPECT_EQ(small.priority, 50);
    // A shield is centred on the line's midpoint (100, 100): 13 to either side plus a margin of 2
    // gives 85 to 115 both ways.
    EXPECT_EQ(small.Bounds(), (map::IntRect_t{100 - 13 - 2, 100 - 13 - 2, 100 + 13 + 2, 100 + 13 + 2}));
    Label_t wide;
    wide.InitLine(m.metrics, 3, {0, 100}, {200, 100}, 50, std::string("\x01") + "E605");
    EXPECT_EQ(wide.style, 2);
    // Four characters of 7 plus 6 make 34, and 13 plus 6 make 19. In style 4 the 21 pixels of
    // "E60" also grow by 6, but the height follows the width to 27. Style 1 is plain text and has
    // no shield size.
    EXPECT_EQ(map::ShieldSize(m.metrics, "E605", 2), (map::LabelSize_t{4 * 7 + 6, 19}));
    EXPECT_EQ(map::ShieldSize(m.metrics, "E60", 4), (map::LabelSize_t{27, 27}));
    EXPECT_EQ(map::ShieldSize(m.metrics, "E605", 1), (map::LabelSize_t{0, 0}));
    // Codes beyond 6 are plain text.
    Label_t plain;
    plain.InitLine(m.metrics, 3, {0, 100}, {200, 100}, 50, std::string("\x07") + "X");
    EXPECT_EQ(plain.style, 1);
}

TEST(MapLabel, PointTextsFollowTheDisplayUnits)
{
    struct Case_t {
        unsigned cls;
        int extendedKind;
        const char* text;
        double value;
        int valueUnit;
        int depthUnit, elevationUnit;
        const char* shown;
    };
    // The conversions by hand: 10 x 0.3048 = 3.048 shows as "3.0", 1000 x 0.3048 = 304.8 as "305",
    // 25 / 1.8288 = 13.67 as "13.7" and 123 / 10 as "12.3". Class 28 keeps its decimal even when
    // it is zero, whereas a depth passed as a value loses it.
    const Case_t cases[] = {
        {28, 0, "12", 0, 2, 0, 1, "12.0"},       // depth in unit 0 shown in unit 0
        {28, 0, "10", 0, 2, 1, 1, "3.0"},        // 10 feet in metres
        {28, 0, "abc", 0, 2, 1, 1, ""},          // no number: empty, dropped by the grid
        {29, 0, "1000", 0, 2, 1, 1, "305"},      // feet to metres, no decimals
        {29, 0, "1000", 0, 2, 1, 0, "1000"},
        {1, 2, "", 25, 2, 1, 1, "25"},           // a depth value: ".0" dropped
        {1, 2, "", 25, 2, 2, 1, "13.7"},         // in fathoms
        {1, 3, "", 123, 3, 1, 1, "12.3"},        // decimetres of elevation
        {1, 3, "Peak", 123, 3, 1, 1, "Peak"},    // the text wins over the value
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls << " text " << c.text);
        LabelFixedMeter_t m;
        map::PointLabelInput_t in;
        in.featureClass = c.cls;
        in.text = c.text;
        in.extendedKind = c.extendedKind;
        in.value = c.value;
        in.valueUnit = c.valueUnit;
        map::LabelUnits_t units;
        units.depthUnit = c.depthUnit;
        units.elevationUnit = c.elevationUnit;
        Label_t l;
        l.InitPoint(m.metrics, in, units, {100, 100}, 20);
        EXPECT_EQ(l.text, c.shown);
    }
}

TEST(MapLabel, PointLabelsTakeClassFontsColoursAndPlaces)
{
    // The colour scheme is shared by all labels and outlives a test, so it is set here before any
    // colour is checked and put back to 0 after the change below.
    map::SetLabelColorScheme(0);
    LabelFixedMeter_t m;
    map::PointLabelInput_t in;
    in.text = "Town";  // 28 x 13
    in.symbolOpaqueColumn = 9;
    in.featureClass = 1;
    Label_t town;
    town.InitPoint(m.metrics, in, {}, {100, 100}, 242);
    EXPECT_EQ(town.font, map::kLabelFontF11);
    EXPECT_EQ(town.colour, map::PaletteIndex(0));
    // Half of column 9 is 4 in integers, which moves the text from 100 to 104. Its height of 13 is
    // taken off y, so the text ends at the anchor's height: 100 - 13 = 87.
    EXPECT_EQ(town.textX, 104);  // right of the symbol by half its opaque column
    EXPECT_EQ(town.textY, 87);
    EXPECT_EQ(town.Bounds(), (map::IntRect_t{102, 85, 104 + 28 + 3, 87 + 13 + 2}));
    EXPECT_TRUE(town.fold);

    in.featureClass = 15;  // centred
    Label_t centred;
    centred.InitPoint(m.metrics, in, {}, {100, 100}, 1);
    EXPECT_EQ(centred.font, map::kLabelFontF15);
    // Centring takes off half the width, 28 / 2 = 14, and still adds the 4 for the symbol, giving
    // 90. Vertically 13 / 2 = 6 is taken off.
    EXPECT_EQ(centred.textX, 100 - 14 + 4);
    EXPECT_EQ(centred.textY, 100 - 6);

    in.featureClass = 24;
    Label_t secondary;
    secondary.InitPoint(m.metrics, in, {}, {100, 100}, 1);
    EXPECT_EQ(secondary.colour, map::PaletteIndex(2));
    map::SetLabelColorScheme(1);
    // InitPoint looks the colour up anew under the current scheme, so a label has to be
    // initialised again after a change of scheme.
    secondary.InitPoint(m.metrics, in, {}, {100, 100}, 1);
    EXPECT_EQ(secondary.colour, map::PaletteIndex(9));
    map::SetLabelColorScheme(0);
    // A scheme number outside the known ones is refused by an exception.
    EXPECT_THROW(map::SetLabelColorScheme(2), glo::Assert_t);

    in.featureClass = 34;
    Label_t unfolded;
    unfolded.InitPoint(m.metrics, in, {}, {100, 100}, 1);
    EXPECT_FALSE(unfolded.fold);
    // A colour code from the map outside the colour table keeps the label colour.
    in.featureClass = 1;
    in.extendedKind = 5;
    in.colourCode = 200;
    Label_t coloured;
    // The code comes from map data, so a value out of range must neither throw nor read past the
    // table; it falls back to the class colour. Code 3 below lies inside the table and replaces
    // that colour.
    EXPECT_NO_THROW(coloured.InitPoint(m.metrics, in, {}, {100, 100}, 1));
    EXPECT_EQ(coloured.colour, map::PaletteIndex(0));
    in.colourCode = 3;
    coloured.InitPoint(m.metrics, in, {}, {100, 100}, 1);
    EXPECT_EQ(coloured.colour, map::GetColor(3, 0));
}

TEST(MapLabel, AreaLabelsCentreOnTheirAnchor)
{
    LabelFixedMeter_t m;
    Label_t l;
    l.InitArea(m.metrics, 9, 5, "Lake", {300, 200}, 160);  // 28 x 13, F8
    EXPECT_EQ(l.font, map::kLabelFontF8);
    // An area label has no symbol to step around, so the text starts at 300 - 14 = 286 and 200 -
    // 13 / 2 = 194. The margins are those of a point label: 2 at the left, top and bottom, 3 at
    // the right.
    EXPECT_EQ(l.textX, 286);
    EXPECT_EQ(l.textY, 194);
    EXPECT_EQ(l.Bounds(), (map::IntRect_t{284, 192, 286 + 28 + 3, 194 + 13 + 2}));
    EXPECT_EQ(l.kind, Label_t::kArea);
    EXPECT_TRUE(l.fold);
}

TEST(MapLabel, MeasuringAsksEachCharacterOncePerFont)
{
    LabelFixedMeter_t m;
    EXPECT_EQ(m.metrics.Measure(map::kLabelFontF10, "Wiki"), (map::LabelSize_t{11 + 3 + 7 + 3, 13}));
    // "Wiki" has four characters but three different ones; the second i comes from the cache, and
    // so does all of "kiWi" below.
    EXPECT_EQ(m.calls, 3);
    m.metrics.Measure(map::kLabelFontF10, "kiWi");
    EXPECT_EQ(m.calls, 3);
    m.metrics.Measure(map::kLabelFontF7, "Wi");
    // The cache is kept per font, so W and i are asked for again under F7, taking the count from 3
    // to 5.
    EXPECT_EQ(m.calls, 5);
    EXPECT_EQ(m.metrics.Measure(map::kLabelFontF7, ""), (map::LabelSize_t{0, 0}));
    m.metrics.Clear();
    m.metrics.Measure(map::kLabelFontF10, "W");
    // The empty text asked for nothing, and after Clear the W has to be measured once more, hence
    // 6.
    EXPECT_EQ(m.calls, 6);
    // Measuring may make the fonts, which empties the cache under the running measurement.
    map::LabelMetrics_t* self = nullptr;
    // The callback empties the cache that Measure is filling, so Measure must not keep a reference
    // or iterator into it across the call. It needs a pointer filled in afterwards, because the
    // object does not exist yet when the lambda is written.
    map::LabelMetrics_t clearing([&self](int, unsigned char) {
        self->Clear();
        return map::LabelSize_t{5, 9};
    });
    self = &clearing;
    // Three characters of 5 make 15: the sizes already added up survive the clearing.
    EXPECT_EQ(clearing.Measure(map::kLabelFontF10, "abc"), (map::LabelSize_t{15, 9}));
}

TEST(MapLabel, FoldingGivesMixedCaseWords)
{
    // A space or hyphen starts a new word and an apostrophe does not, so "JOHN'S" becomes
    // "John's". Bytes above 0x7F count as part of the word: the letter after one is lowered, not
    // raised. Literals are split where a hex escape would otherwise take in the following E.
    const std::pair<const char*, const char*> cases[] = {
        {"MAIN STREET", "Main Street"}, {"ST. JOHN'S", "St. John's"}, {"A13-NORD", "A13-Nord"},
        {"\xC4USSERE STRA\xDF" "E", "\xC4ussere Stra\xDF" "e"}, {"\x8A" "KODA", "\x8A" "koda"}, {"", ""},
        {"already Mixed", "Already Mixed"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(map::FoldLabelText(in), out) << in;
}

TEST(MapLabel, FontsAreMadeFromTheMapFont)
{
    EXPECT_EQ(map::LabelFontChoiceFor(map::kLabelFontF10, 13).pointTenths, 130);
    // 78 is 0.6 of the 130 tenths that F10 gets from the same map font.
    EXPECT_EQ(map::LabelFontChoiceFor(map::kLabelFontF6u, 13).pointTenths, 78);
    EXPECT_TRUE(map::LabelFontChoiceFor(map::kLabelFontF6u, 13).underline);
    EXPECT_EQ(map::LabelFontChoiceFor(map::kLabelFontS12, 13).pixelHeight, 12);
    // The product is 107.9 and the fraction is dropped, not rounded.
    EXPECT_EQ(map::LabelFontChoiceFor(map::kLabelFontR0, 13).pointTenths, 107);  // 13 x 10 x 0.83
    EXPECT_EQ(map::LabelFontChoiceFor(map::kLabelFontR0, 13).escapement, 2700);
    // Sixty steps of 30 from 2700 make 4500, which is 900 after a full turn of 3600. The rotated
    // fonts thus run from straight down through level to straight up.
    EXPECT_EQ(map::LabelFontChoiceFor(map::kLabelFontR0 + 60, 13).escapement, 900);
    // The count itself is the first index past the last font.
    EXPECT_THROW(map::LabelFontChoiceFor(map::kLabelFontCount, 13), glo::Assert_t);
}

Label_t LabelRect(int l, int t, int r, int b)
{
    // SetRect takes the edges as left, top, right, bottom.
    Label_t x;
    x.SetRect(l, t, r, b);
    return x;
}

TEST(MapLabel, OverlapEdgesAndTouchingCorners)
{
    // Axis-aligned boxes sharing only an edge overlap (the bounding check is inclusive).
    EXPECT_TRUE(LabelRect(0, 0, 10, 10).Overlaps(LabelRect(10, 0, 20, 10)));
    EXPECT_FALSE(LabelRect(0, 0, 10, 10).Overlaps(LabelRect(11, 0, 20, 10)));
    // A diamond whose bounding box touches a rectangle's corner region but stays clear of it.
    Label_t diamond;
    diamond.axisAligned = false;
    // Corners set by hand must follow the order InitLine leaves: bottom, left, top, right. The
    // upper left edge is the line x + y = 30. The rectangle's corner (12, 12) sums to 24 and stays
    // outside although the bounding boxes overlap; (16, 16) sums to 32 and lies inside.
    diamond.corners = {IntPoint_t{20, 30}, IntPoint_t{10, 20}, IntPoint_t{20, 10}, IntPoint_t{30, 20}};
    EXPECT_FALSE(diamond.Overlaps(LabelRect(0, 0, 12, 12)));
    EXPECT_FALSE(LabelRect(0, 0, 12, 12).Overlaps(diamond));
    EXPECT_TRUE(diamond.Overlaps(LabelRect(0, 0, 16, 16)));
    // A thin cross: no corner of either inside the other, the diagonals cross.
    Label_t bar;
    bar.axisAligned = false;
    // The bar is a few pixels wide and runs from y = -1 to 60, while the rectangle covers x 0 to
    // 40 and y 28 to 32. Tests of corners alone would miss this overlap.
    bar.corners = {IntPoint_t{21, 60}, IntPoint_t{19, 0}, IntPoint_t{21, -1}, IntPoint_t{23, 59}};
    EXPECT_TRUE(bar.Overlaps(LabelRect(0, 28, 40, 32)));
}

// Independent check: random rotated line labels against Boost.Geometry's polygon intersection.
TEST(MapLabel, OverlapAgreesWithBoostGeometry)
{
    namespace bg = boost::geometry;
    using BPoint_t = bg::model::d2::point_xy<double>;
    using BPolygon_t = bg::model::polygon<BPoint_t>;
    const auto toPolygon = [](const Label_t& l) {
        BPolygon_t poly;
        for (const IntPoint_t& p : l.corners) bg::append(poly.outer(), BPoint_t(p.x, p.y));
        bg::append(poly.outer(), BPoint_t(l.corners[0].x, l.corners[0].y));
        // The corner order may run either way round, and Boost expects the polygon's own
        // direction, so correct reverses the ring where needed. The first corner was appended
        // again above to close it.
        bg::correct(poly);
        return poly;
    };
    std::mt19937 rng(19);
    std::uniform_int_distribution<int> coord(0, 400);
    std::uniform_int_distribution<int> len(30, 200);
    std::uniform_real_distribution<double> dir(0, 2 * M_PI);
    const std::string names[] = {"Elm", "High Street", "Riverside Walk", "Ko"};
    LabelFixedMeter_t m;
    std::vector<Label_t> labels;
    while (labels.size() < 200) {
        const IntPoint_t a{coord(rng), coord(rng)};
        const double d = dir(rng);
        const int n = len(rng);
        const IntPoint_t b{a.x + int(n * std::cos(d)), a.y + int(n * std::sin(d))};
        if (a == b) continue;
        Label_t l;
        // The names give widths from 14 pixels for "Ko" to 94 for "Riverside Walk", so short and
        // long boxes meet at random angles.
        l.InitLine(m.metrics, 1, a, b, 10, names[labels.size() % 4]);
        labels.push_back(l);
    }
    int checked = 0, overlapping = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
            const BPolygon_t pi = toPolygon(labels[i]);
            const BPolygon_t pj = toPolygon(labels[j]);
            // Polygons that merely touch count as intersecting, which matches the inclusive edges
            // of Overlaps. The corners are whole numbers and therefore exact as doubles.
            const bool expected = bg::intersects(pi, pj);
            ASSERT_EQ(labels[i].Overlaps(labels[j]), expected) << "labels " << i << " and " << j;
            ASSERT_EQ(labels[j].Overlaps(labels[i]), expected) << "labels " << j << " and " << i;
            ++checked;
            overlapping += expected;
        }
    }
    // Guards against a sample in which nearly all pairs lie apart and the agreement would prove
    // little.
    EXPECT_GT(overlapping, 50);
    EXPECT_EQ(checked, 200 * 199 / 2);
}

TEST(MapLabel, HaloLightensPixelsNearADarkTextsBrightness)
{
    struct Case_t {
        std::uint32_t pixel, text, expected;
    };
    // Brightness is the sum of the three channels and d the distance between pixel and text. Below
    // 540, v = 295 - d / 3 is added to each channel and capped at 255. For 0x960000, d is 150 and
    // v is 245: red 150 + 245 is capped, green and blue become 0xF5. For 0x102030 under 0x404040,
    // d = |96 - 192| = 96.
    const Case_t cases[] = {
        {0x000000, 0x000000, 0xFFFFFF},  // d 0, v 295: capped
        {0x303030, 0x000000, 0xFFFFFF},  // d 144, v 247
        {0xB4B4B4, 0x000000, 0xB4B4B4},  // d 540 is not below 540
        {0x960000, 0x000000, 0xFFF5F5},  // d 150, v 245
        {0x0000FA, 0x000000, 0xD4D4FF},  // d 250, v 212: only blue capped
        {0x808080, 0xFFFFFF, 0x808080},  // a light text (c 765) gets no lightening
        {0x102030, 0x404040, 0xFFFFFF},  // d 96 from the text's own brightness
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(map::LightenForHalo(c.pixel, c.text), c.expected) << std::hex << c.pixel << " under " << c.text;
}

} // namespace
