#ifndef MAP_DEMSHADER_H
#define MAP_DEMSHADER_H
// MAP_DemShader.h - hill shading of the map picture. The relief is computed on a grid of cells a
// few pixels wide (one slope normal per cell, lit from the upper left) and laid onto the drawn map
// by darkening the pixels of each cell. The cell corners lie on a lattice fixed to the map (not to
// the window) at the view's scale. Each map keeps the layer of its last view (corner elevations
// and cells): a redraw of the same view (a recomposition, a colour scheme switch, an aborted
// render) takes it as it is, and a moved view keeps the part it shares with the last one, so only
// the strips a pan uncovers are read and worked out (from the DEM tiles the map keeps decoded).

#include "map/MAP_Projector.h"
#include "mpl/MPL_Map.h"
#include "pal/gui/PAL_Dc.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace map {

class DemShader_t {
public:
    // Pixels per cell side.
    static constexpr int kCellPixels = 4;

    // Buffers for a width x height map; sizes below 1 make an empty shader. Kept layers go; the
    // mask allows relief everywhere.
    void Prepare(int width, int height);

    // The mask: white where relief may darken the map (land), black where it may not (water).
    // The map window draws into it as it draws the map, and moves it with the picture.
    QImage& Mask() noexcept { return mask_; }
    const QImage& Mask() const noexcept { return mask_; }
    // Relief allowed again within the rectangle (a part of the map drawn anew).
    void AllowRelief(const pal::gui::Rect_t& rect);
    // The window drew black (water) into the mask. Until it does, the mask is all white and
    // costs nothing: it is neither read nor moved.
    void NoteMaskHoles() noexcept { maskHoles_ = true; }
    bool MaskHasHoles() const noexcept { return maskHoles_; }
    // No shading (every cell unlit).
    void ClearShading();

    // Shades from gradients given per cell (columns x rows cells, row after row; kNoDemSample for
    // a cell without data), with the DEM's horizontal scale value and the vertical scale.
    void ShadeGrid(int columns, int rows, const std::int32_t* gx, const std::int32_t* gy, std::int32_t scale,
                   int verticalScale);
    // Shades the view from the map's elevations (sampled per cell corner) where it is darker than
    // what is shaded already; the map's layer of its last view is reused where the views meet.
    // The relief is exaggerated by the map's level drawn (its resolution bits): the coarser the
    // level, the steeper the slopes look. Answers whether the map gave any elevation.
    bool ShadeMap(mpl::Map_t& map, const Projector_t& projector);
    // Drops the cells of the kept layers (the corner elevations read stay): the next view of each
    // map is worked out whole.
    void ForgetCells();

    // Darkens the image's pixels within the rectangle, where the mask allows it.
    void ApplyToImage(QImage& image, const pal::gui::Rect_t& rect) const;
    // Copies the rectangle of one picture into the same place of another of the same size and
    // format, darkened on the way: the lay-on costs no pass of its own.
    void CopyShaded(const QImage& from, QImage& to, const pal::gui::Rect_t& rect) const;

    int Columns() const noexcept { return columns_; }
    int Rows() const noexcept { return rows_; }
    std::int8_t CellDelta(int column, int row) const { return delta_[std::size_t(row) * columns_ + column]; }
    // The cell under a pixel of the window (the lattice lies up to a cell off the window's corner).
    std::int8_t DeltaAt(int x, int y) const;
    // Views whose cells were worked out, whole or in part (a view taken as it was kept is not).
    unsigned SampledViews() const noexcept { return sampledViews_; }
    // Cells worked out so far (the kept ones not counted).
    std::size_t CellsWorkedOut() const noexcept { return cellsWorkedOut_; }
    // Elevations read from maps so far (the corners no kept layer had).
    std::size_t ElevationReads() const noexcept { return reads_; }

private:
    // One map's corner elevations and cells of its last view.
    struct Layer_t {
        std::uint32_t mapKey = 0, mapId = 0;
        bool valid = false, any = false;
        int verticalScale = 0;                     // of the level the cells were worked out for
        std::int64_t topRow = 0, leftColumn = 0;  // lattice index of the first corner
        std::vector<float> elevation;              // (columns + 1) x (rows + 1) corners, NaN without data
        std::vector<std::int8_t> cells;            // columns x rows
        std::uint64_t used = 0;
    };

    Layer_t& LayerFor(const mpl::Map_t& map);
    // A corner to read: its lattice index and where its elevation goes.
    struct Miss_t {
        std::int64_t row, column;
        float* out;
    };
    void ReadCorners(mpl::Map_t& map, double stepLat, double stepLon);
    void WorkOutCells(Layer_t& layer, const std::vector<std::uint8_t>* kept, std::int32_t scale);
    // The darkening of one pixel row: the three colour bytes of each pixel, never the fourth.
    bool FillRowSubtrahends(int cellRow, std::vector<std::uint32_t>& sub) const;
    // The subtrahends of pixel row y from column left to right where the mask allows relief
    // (its white); whether any is left.
    bool MaskRow(int y, int left, int right, std::uint32_t* sub) const;
    void SetColumnMap();

    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    int offsetX_ = 0, offsetY_ = 0;  // pixels from the first cell's corner to the window's corner
    double cellWidth_ = kCellPixels; // pixels a cell column is wide
    std::vector<std::int8_t> delta_;
    QImage mask_;
    bool maskHoles_ = false;
    mutable std::vector<std::uint32_t> masked_;  // a row's subtrahends after the mask
    std::vector<int> columnOf_;      // the cell column of each pixel column
    std::vector<int> runStart_;      // the first pixel column of each cell column (width_ past the last)
    // The lattice (one for every map, so that their cells line up).
    double latticeScale_ = 0, latticeLonScale_ = 0;
    std::vector<Layer_t> layers_;
    std::vector<float> spareElevation_;
    std::vector<std::int8_t> spareCells_;
    std::vector<Miss_t> misses_;
    std::vector<MDB_position_type> missPositions_;
    std::vector<std::size_t> missIndices_;
    std::vector<float> missValues_;
    std::uint64_t uses_ = 0;
    std::size_t reads_ = 0, cellsWorkedOut_ = 0;
    unsigned sampledViews_ = 0;
};

} // namespace map

#endif
