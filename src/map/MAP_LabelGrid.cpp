// MAP_LabelGrid.cpp - label admission and priorities.

#include "map/MAP_LabelGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace map {

namespace {

// Decides which labels a map rendering keeps. The tables and DepthPointLabelPriority supply the
// priorities, CutIntoLabelCells lays out the cells, and LabelGrid_t::Add weighs a new label
// against those already placed in the whole grid before filing it in one cell. Because a stronger
// label evicts weaker ones and a tie goes to the label already there, the result depends on the
// order in which labels are added.
constexpr int kAreaLabelPriorities[] = {1,   0,   30,  30,  30,  160, 90,  70, 50, 30, 180, 160, 180,
                                        160, 140, 120, 100, 70,  50,  20,  10, 0,  0,  10, 40,  40,
                                        40,  40,  40,  40,  40,  1,   1,   1,  1,  0,  0,  1,   0};
constexpr int kLineLabelPriorities[] = {1,  150, 100, 80, 70, 60, 50, 10, 10, 40, 150, 50, 10,
                                        10, 10,  10,  90, 40, 0,  55, 10, 11, 12, 10,  50, 100,
                                        55, 60,  20,  1,  1,  1,  1,  1,  1,  55, 1,   0};
constexpr int kPointLabelPriorities[] = {1,   242, 241, 230, 220, 210, 200, 190, 180, 170, 160, 150, 140,
                                         130, 1,   250, 245, 1,   1,   1,   240, 140, 1,   190, 1,   20,
                                         10,  175, 120, 120, 20,  1,   120, 1,   1,   20,  1};
// The feature class is the index, so an entry added or lost in the middle would shift the priority
// of each class after it.
static_assert(std::size(kAreaLabelPriorities) == 39 && std::size(kLineLabelPriorities) == 38 &&
              std::size(kPointLabelPriorities) == 37);

template <std::size_t N>
int LabelPriorityFrom(const int (&table)[N], unsigned c)
{
    return c < N ? table[c] : 0;
}

// Compared with a strict less-than, so two labels exactly 200 pixels apart are both kept.
constexpr double kLabelRepeatDistance2 = 40000;  // 200 pixels, squared

} // namespace

int AreaLabelPriority(unsigned c) { return LabelPriorityFrom(kAreaLabelPriorities, c); }
int LineLabelPriority(unsigned c) { return LabelPriorityFrom(kLineLabelPriorities, c); }
int PointLabelPriority(unsigned c) { return LabelPriorityFrom(kPointLabelPriorities, c); }

int DepthPointLabelPriority(unsigned type, unsigned subtype, double d)
{
    const bool rising = type == 104 && (subtype == 8 || subtype == 12);
    // A depth of 30.4 gives 150 when rising and 90 (from 89.6) otherwise.
    const double p = std::round(rising ? 120 + d : 120 - d);
    if (!(p >= 40)) return 40;  // also a depth that is not a number
    // The upper limit is tested before the cast, since converting a double too large for int is
    // undefined.
    return p > 180 ? 180 : static_cast<int>(p);
}

LabelCells_t CutIntoLabelCells(const IntRect_t& screenRect)
{
    LabelCells_t cut;
    const int w = std::max(0, screenRect.right - screenRect.left);
    const int h = std::max(0, screenRect.bottom - screenRect.top);
    // A width of 1000 gives 6 columns of 1000 / 6 - 1 = 165 pixels, covering 0 to 990 and leaving
    // a strip of 10. With a width of 0 there is still one column, but its right edge is -1 and it
    // holds no point.
    cut.columns = w / 200 + 1;
    cut.rows = h / 200 + 1;
    const int cw = w / cut.columns - 1;
    const int ch = h / cut.rows - 1;
    for (int j = 0; j < cut.rows; ++j)
        for (int i = 0; i < cut.columns; ++i) cut.rects.push_back({i * cw, j * ch, (i + 1) * cw, (j + 1) * ch});
    return cut;
}

LabelGrid_t::LabelGrid_t(const IntRect_t& screenRect)
{
    LabelCells_t cut = CutIntoLabelCells(screenRect);
    columns_ = cut.columns;
    rows_ = cut.rows;
    for (const IntRect_t& rect : cut.rects) cells_.push_back(Cell_t{rect, {}});
}

int LabelGrid_t::CellAt(const IntPoint_t& p) const { return LabelCellAt(cells_, p); }

bool LabelGrid_t::CellHoldsLabelId(int cell, unsigned labelId) const
{
    // CellAt gives -1 for a point outside the cells, so such an index has to be accepted here.
    if (cell < 0 || std::size_t(cell) >= cells_.size()) return false;
    const auto& labels = cells_[cell].labels;
    return std::any_of(labels.begin(), labels.end(), [&](const PlacedLabel_t& l) { return l.labelId == labelId; });
}

bool LabelGrid_t::Add(PlacedLabel_t label, int cell)
{
    if (label.text.empty() || cell < 0 || std::size_t(cell) >= cells_.size()) return false;
    // All cells are searched, not just the target, because a label's box may reach beyond the cell
    // it is filed in.
    for (Cell_t& c : cells_) {
        for (auto it = c.labels.begin(); it != c.labels.end();) {
            const PlacedLabel_t& e = *it;
            const double dx = e.textPosition.x - label.textPosition.x;
            const double dy = e.textPosition.y - label.textPosition.y;
            if (e.labelId == label.labelId && e.kind == label.kind && e.priority == label.priority &&
                label.kind != LabelKind_e::Point && dx * dx + dy * dy < kLabelRepeatDistance2)
                return false;
            if (e.Overlaps(label)) {
                // On equal priority the label already placed stays.
                if (e.priority >= label.priority) return false;
                // erase returns the next element, so the step at the loop's end must be skipped or
                // one label would go unchecked.
                it = c.labels.erase(it);
                continue;
            }
            ++it;
        }
    }
    auto& list = cells_[cell].labels;
    // Stops at the first strictly weaker label: a new 70 in 90, 70, 50 goes just before the 50,
    // which keeps equals in arrival order.
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const PlacedLabel_t& l) { return l.priority < label.priority; });
    list.insert(at, std::move(label));
    return true;
}

} // namespace map
