#ifndef MAP_LABELGRID_H
#define MAP_LABELGRID_H
// MAP_LabelGrid.h - the placement grid of one map rendering: cells of about 200 pixels holding
// labels by descending priority, the admission rules (repeats of a name, overlaps, what wins) and
// the label priority tables.

#include "map/MAP_GenericBox.h"
#include "map/MAP_Geometry.h"

#include <string>
#include <vector>

namespace map {

enum class LabelKind_e { Point, Line, Area };

// What placement needs of a label: its identity, priority, text position and the box its text
// and decorations cover on the screen (turned with a line label).
struct PlacedLabel_t {
    unsigned labelId = 0;
    LabelKind_e kind = LabelKind_e::Point;
    int priority = 0;
    ScrnPoint_t textPosition;
    GenericBox_t<ScrnPoint_t> box;
    std::string text;

    bool Overlaps(const PlacedLabel_t& other) const { return box.Intersects(other.box); }
};

// The cells of about 200 pixels a screen rectangle's width and height are cut into, row by row
// from (0, 0); a strip at the right and bottom edges belongs to no cell.
struct LabelCells_t {
    int columns = 1;
    int rows = 1;
    std::vector<IntRect_t> rects;
};
LabelCells_t CutIntoLabelCells(const IntRect_t& screenRect);

// The first cell whose rect (right and bottom edges excluded) holds the point; -1 for none.
template <class Cell>
int LabelCellAt(const std::vector<Cell>& cells, const IntPoint_t& p)
{
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const IntRect_t& r = cells[k].rect;
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(k);
    }
    return -1;
}

class LabelGrid_t {
public:
    struct Cell_t {
        IntRect_t rect;
        std::vector<PlacedLabel_t> labels;  // descending priority, equal ones in arrival order
    };

    // From the screen rectangle's width and height; the grid starts at (0, 0).
    explicit LabelGrid_t(const IntRect_t& screenRect);

    // The first cell whose rectangle (right and bottom edges excluded) holds the point; -1 for
    // none (the strip at the right and bottom edges belongs to no cell).
    int CellAt(const IntPoint_t& point) const;
    bool CellHoldsLabelId(int cell, unsigned labelId) const;
    // Admits the label into the cell unless a rule refuses it; weaker overlapping labels are
    // removed on the way, and those removals stand when a later label refuses it.
    bool Add(PlacedLabel_t label, int cell);

    int Columns() const noexcept { return columns_; }
    int Rows() const noexcept { return rows_; }
    const std::vector<Cell_t>& Cells() const noexcept { return cells_; }

private:
    int columns_;
    int rows_;
    std::vector<Cell_t> cells_;
};

// Priorities by feature class (higher wins); a class beyond the table gives 0.
int AreaLabelPriority(unsigned featureClass);
int LineLabelPriority(unsigned featureClass);
int PointLabelPriority(unsigned featureClass);
// Class 32 points with a depth: 120 + depth for type 104 subtypes 8 and 12, else 120 - depth,
// rounded and held within 40 to 180.
int DepthPointLabelPriority(unsigned type, unsigned subtype, double depthMetres);

} // namespace map

#endif
