// Label placement: grid geometry, admission by priority, repeats, and no two placed labels
// overlapping.

#include "map/MAP_LabelGrid.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using map::LabelKind_e;
using map::PlacedLabel_t;
using map::ScrnPoint_t;

PlacedLabel_t MakeLabel(unsigned id, LabelKind_e kind, int priority, double x, double y, double w, double h,
                        double angle = 0)
{
    // The point (x, y) is the top left corner, as y grows downwards. A turn goes about the box
    // centre and leaves textPosition where it was.
    PlacedLabel_t l;
    l.labelId = id;
    l.kind = kind;
    l.priority = priority;
    l.textPosition = {x, y};
    l.box = map::GenericBox_t<ScrnPoint_t>({x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}, 0);
    if (angle != 0) l.box.Rotate(x + w / 2, y + h / 2, angle);
    l.text = "label " + std::to_string(id);
    return l;
}

TEST(MapLabelGrid, CellsCoverTheScreenFromTheOrigin)
{
    const map::LabelGrid_t g(map::IntRect_t{0, 0, 1920, 1080});
    EXPECT_EQ(g.Columns(), 10);
    EXPECT_EQ(g.Rows(), 6);
    // cw = 1920 / 10 - 1 = 191, ch = 1080 / 6 - 1 = 179.
    EXPECT_EQ(g.CellAt({0, 0}), 0);
    // Cells are numbered row by row: x = 191 is the first pixel of column 1, and y = 179 starts
    // row 1, which is cell 10 with ten columns.
    EXPECT_EQ(g.CellAt({191, 0}), 1);
    EXPECT_EQ(g.CellAt({190, 178}), 0);
    EXPECT_EQ(g.CellAt({0, 179}), 10);
    // 1915 / 191 gives column 10, one past the last, so the point belongs to no cell.
    EXPECT_EQ(g.CellAt({1915, 10}), -1);  // the strip at the right edge
    EXPECT_EQ(g.CellAt({-1, 10}), -1);
}

TEST(MapLabelGrid, PriorityDecidesOverlapsAndRepeatsAreRefused)
{
    map::LabelGrid_t g(map::IntRect_t{0, 0, 800, 600});
    ASSERT_TRUE(g.Add(MakeLabel(1, LabelKind_e::Area, 50, 100, 100, 80, 12), g.CellAt({100, 100})));
    // Weaker overlapping label refused, stronger one evicts.
    EXPECT_FALSE(g.Add(MakeLabel(2, LabelKind_e::Area, 50, 150, 105, 80, 12), g.CellAt({150, 105})));
    // Label 1 covers x 100 to 180 and y 100 to 112, and the others start at (150, 105), inside it.
    // Label 2 ties with it at 50 and a tie leaves the placed label standing; 200 beats 50.
    EXPECT_TRUE(g.Add(MakeLabel(3, LabelKind_e::Point, 200, 150, 105, 80, 12), g.CellAt({150, 105})));
    EXPECT_FALSE(g.CellHoldsLabelId(g.CellAt({100, 100}), 1));
    // A line repeating its name within 200 pixels is refused; beyond it, or as a point, admitted.
    ASSERT_TRUE(g.Add(MakeLabel(7, LabelKind_e::Line, 60, 400, 300, 50, 10), g.CellAt({400, 300})));
    // From (400, 300) to here is 100 pixels each way, about 141 in a straight line.
    EXPECT_FALSE(g.Add(MakeLabel(7, LabelKind_e::Line, 60, 500, 400, 50, 10), g.CellAt({500, 400})));
    // Here the offset from the first label is 200 by 150, which is 250 pixels.
    EXPECT_TRUE(g.Add(MakeLabel(7, LabelKind_e::Line, 60, 600, 450, 50, 10), g.CellAt({600, 450})));
    // The spot refused at priority 60 is granted at 61: a stronger repeat gets in despite the
    // nearby labels of the same id.
    EXPECT_TRUE(g.Add(MakeLabel(7, LabelKind_e::Line, 61, 500, 400, 50, 10), g.CellAt({500, 400})));
    // Empty text is refused.
    PlacedLabel_t empty = MakeLabel(9, LabelKind_e::Point, 250, 20, 500, 10, 10);
    empty.text.clear();
    EXPECT_FALSE(g.Add(empty, g.CellAt({20, 500})));
    // Within a cell: descending priority, equal ones in arrival order.
    map::LabelGrid_t h(map::IntRect_t{0, 0, 400, 400});
    // The labels are 20 wide and start 40 apart, so none overlaps another and the order depends on
    // priority and arrival alone.
    for (const auto& [id, prio, x] : {std::tuple{1u, 10, 0.0}, {2u, 30, 40.0}, {3u, 10, 80.0}, {4u, 30, 120.0}})
        ASSERT_TRUE(h.Add(MakeLabel(id, LabelKind_e::Point, prio, x, 0, 20, 10), 0));
    std::vector<unsigned> order;
    for (const PlacedLabel_t& l : h.Cells()[0].labels) order.push_back(l.labelId);
    EXPECT_EQ(order, (std::vector<unsigned>{2, 4, 1, 3}));
}

TEST(MapLabelGrid, PlacedLabelBoxesNeverOverlapPairwise)
{
    // The fixed seed makes a failure repeatable with the same build.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> px(0, 1900), py(0, 1060), len(20, 160), ang(0, 180);
    std::uniform_int_distribution<int> prio(0, 250), kind(0, 2);
    map::LabelGrid_t g(map::IntRect_t{0, 0, 1920, 1080});
    int placed = 0;
    for (unsigned i = 0; i < 3000; ++i) {
        const double x = px(rng), y = py(rng);
        const auto k = static_cast<LabelKind_e>(kind(rng));
        // The compiler chooses the order in which these arguments draw from rng, so the layout can
        // differ between compilers. The checks below must therefore hold for any layout and cannot
        // name particular labels.
        const PlacedLabel_t l = MakeLabel(i, k, prio(rng), x, y, len(rng), 14, k == LabelKind_e::Line ? ang(rng) : 0);
        const int cell = g.CellAt({static_cast<int>(x), static_cast<int>(y)});
        if (cell >= 0 && g.Add(l, cell)) ++placed;
    }
    // The pointers lead into the grid's own cells and stay valid because nothing is added to g
    // after this point.
    std::vector<const PlacedLabel_t*> all;
    for (const auto& c : g.Cells())
        for (const auto& l : c.labels) all.push_back(&l);
    // Without a fair number of survivors the pairwise loop would pass while testing next to
    // nothing.
    ASSERT_GT(all.size(), 50u);
    for (std::size_t a = 0; a < all.size(); ++a)
        for (std::size_t b = a + 1; b < all.size(); ++b) {
            // The test is asked from both boxes, since a one-sided answer would let the outcome
            // depend on which label was placed first.
            ASSERT_FALSE(all[a]->box.Intersects(all[b]->box)) << all[a]->labelId << " and " << all[b]->labelId;
            ASSERT_FALSE(all[b]->box.Intersects(all[a]->box)) << all[b]->labelId << " and " << all[a]->labelId;
        }
}

TEST(MapLabelPriorities, TablesAndDepths)
{
    EXPECT_EQ(map::AreaLabelPriority(10), 180);
    EXPECT_EQ(map::LineLabelPriority(1), 150);
    EXPECT_EQ(map::PointLabelPriority(15), 250);
    EXPECT_EQ(map::PointLabelPriority(37), 0);
    EXPECT_EQ(map::DepthPointLabelPriority(104, 8, 25.5), 146);
    // Half values round away from zero, so a cast to int, which gives 94, would fail here.
    EXPECT_EQ(map::DepthPointLabelPriority(100, 1, 25.5), 95);  // 94.5 away from zero
    EXPECT_EQ(map::DepthPointLabelPriority(104, 12, 500), 180);
    EXPECT_EQ(map::DepthPointLabelPriority(1, 1, 500), 40);
}

} // namespace
