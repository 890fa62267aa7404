#ifndef MAP_DEMSHADER_H
#define MAP_DEMSHADER_H
// MAP_DemShader.h - hill shading of the map buffer. The relief is computed on a grid of cells a
// few pixels wide (one slope normal per cell, lit from the upper left) and laid onto the drawn map
// by darkening the pixels of each cell. The cells of a view are kept: a redraw of the same view
// (a recomposition, a colour scheme switch, an aborted render) only lays them on again.

#include "map/MAP_Projector.h"
#include "mpl/MPL_Map.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <vector>

namespace map {

class DemShader_t {
public:
    // Pixels per cell side.
    static constexpr int kCellPixels = 4;

    // Buffers for a width x height map; sizes below 1 make an empty shader.
    void Prepare(int width, int height);
    // No shading (every cell unlit).
    void ClearShading();

    // Shades from gradients given per cell (columns x rows cells, row after row; kNoDemSample for
    // a cell without data), with the DEM's horizontal scale value and the vertical scale.
    void ShadeGrid(int columns, int rows, const std::int32_t* gx, const std::int32_t* gy, std::int32_t scale,
                   int verticalScale);
    // Shades the view from the map's elevations (sampled per cell); the cells of the last view of
    // the same map are reused. Answers whether the map gave any elevation.
    bool ShadeMap(mpl::Map_t& map, const Projector_t& projector);

    // Darkens the buffer's pixels within the region's bounding rectangle.
    void Apply(pal::gui::Dc_t& dc, const pal::gui::Region_t& region) const;
    void ApplyToImage(QImage& image, const pal::gui::Rect_t& rect) const;

    int Columns() const noexcept { return columns_; }
    int Rows() const noexcept { return rows_; }
    std::int8_t CellDelta(int column, int row) const { return delta_[std::size_t(row) * columns_ + column]; }
    unsigned SampledViews() const noexcept { return sampledViews_; }

private:
    struct ViewKey_t {
        std::uint32_t mapKey = 0, mapId = 0;
        std::int32_t lat = 0, lon = 0;
        double scale = 0;
        int width = 0, height = 0;
        bool operator==(const ViewKey_t& o) const
        {
            return mapKey == o.mapKey && mapId == o.mapId && lat == o.lat && lon == o.lon && scale == o.scale &&
                   width == o.width && height == o.height;
        }
    };

    int width_ = 0, height_ = 0, columns_ = 0, rows_ = 0;
    std::vector<std::int8_t> delta_;
    bool cachedValid_ = false;
    ViewKey_t cachedKey_;
    std::vector<std::int8_t> cached_;
    unsigned sampledViews_ = 0;
};

} // namespace map

#endif
