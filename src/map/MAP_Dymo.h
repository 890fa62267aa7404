#ifndef MAP_DYMO_H
#define MAP_DYMO_H
// MAP_Dymo.h - the label placement grid of one map rendering. The map window hands it every
// point, line and area that has a name while it draws; the grid builds the candidate label,
// finds its anchor, applies the admission rules (a name once per cell and not again within 200
// pixels, overlaps decided by priority) and keeps the survivors for one drawing pass at the end.
// Reading texts from a map is the caller's: the grid takes them, or a function that reads them.

#include "map/MAP_Label.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace map {

class Dymo_t {
public:
    struct Cell_t {
        IntRect_t rect;
        std::vector<Label_t> labels;  // descending priority, equal ones in arrival order
    };

    // A screen point test of an optional clip region.
    using ClipTest_t = std::function<bool(IntPoint_t)>;

    // A line's text and label id as the map gives them: detailed is set when the map scale value
    // is 350 or more (read with option 2), else the text is read with option 0 and a shield text
    // formatted. Empty when the line has no label.
    struct LineText_t {
        std::string text;
        std::uint32_t labelId = 0;
    };
    using LineTextReader_t = std::function<std::optional<LineText_t>(bool detailed)>;

    Dymo_t(const IntRect_t& screenRect, LabelMetrics_t& metrics, const LabelUnits_t& units);

    // A point with a label id, or without one when its extended kind is 2, 3 or 9. The point's
    // class and texts are in the input; at is its projected position.
    bool AddPointLabel(const PointLabelInput_t& point, bool hasLabel, IntPoint_t at, unsigned pointType,
                       unsigned pointSubtype);
    // One screen part of a drawn line; scaleValue is the projector's semicircles per pixel.
    bool AddLineLabel(unsigned lineClass, bool hasLabel, const std::vector<IntPoint_t>& part, double scaleValue,
                      const LineTextReader_t& readText, const ClipTest_t& clip = {});
    // An area as screen polygons (one or more parts), with its label text.
    bool AddAreaLabel(unsigned areaClass, bool hasLabel, std::uint32_t labelId, const std::string& text,
                      const std::vector<std::vector<IntPoint_t>>& parts, const ClipTest_t& clip = {});

    // The first cell (array order) holding the point, right and bottom edges excluded; -1 for
    // none.
    int CellAt(IntPoint_t point) const;
    bool Add(Label_t label, int cell);

    int Columns() const noexcept { return columns_; }
    int Rows() const noexcept { return rows_; }
    const std::vector<Cell_t>& Cells() const noexcept { return cells_; }
    const IntRect_t& ScreenRect() const noexcept { return screen_; }
    // Every placed label in drawing order.
    std::vector<const Label_t*> Placed() const;

private:
    bool CellHoldsLabelId(int cell, std::uint32_t labelId) const;

    IntRect_t screen_;
    LabelMetrics_t& metrics_;
    LabelUnits_t units_;
    int columns_ = 1;
    int rows_ = 1;
    std::vector<Cell_t> cells_;
};

// The anchor of an area's label: the centre of the first part's visible bounding box when the
// part holds it, else the first probe found 5, 10, 15 ... pixels left, right, up or down of it
// (moved 10 pixels further when still inside). Coordinates are held within -8192 to 8191 and the
// parts filled alternately. Empty when no part gives one.
std::optional<IntPoint_t> AreaLabelAnchor(const std::vector<std::vector<IntPoint_t>>& parts, const IntRect_t& screen);

// The longest visible segment of a screen line, clipped to the screen; the first one on ties.
std::optional<std::pair<IntPoint_t, IntPoint_t>> LongestVisibleSegment(const std::vector<IntPoint_t>& part,
                                                                      const IntRect_t& screen);

} // namespace map

#endif
