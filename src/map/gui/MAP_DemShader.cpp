// MAP_DemShader.cpp - relief cells and their application to the map buffer.

#include "map/gui/MAP_DemShader.h"

#include "map/MAP_DemShade.h"

#include <QImage>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cmath>

namespace map {

void DemShader_t::Prepare(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    columns_ = (width_ + kCellPixels - 1) / kCellPixels;
    rows_ = (height_ + kCellPixels - 1) / kCellPixels;
    delta_.assign(std::size_t(columns_) * std::size_t(rows_), 0);
    cachedValid_ = false;
}

void DemShader_t::ClearShading() { std::fill(delta_.begin(), delta_.end(), std::int8_t{0}); }

void DemShader_t::ShadeGrid(int columns, int rows, const std::int32_t* gx, const std::int32_t* gy, std::int32_t scale,
                            int verticalScale)
{
    if (!gx || !gy || verticalScale == 0) return;
    const int cols = std::min(columns, columns_), rws = std::min(rows, rows_);
    const ShadeVector_t light = ShadeLight();
    const std::int32_t z = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t(scale) * 256 / verticalScale, INT32_MIN, INT32_MAX));
    for (int j = 0; j < rws; ++j)
        for (int i = 0; i < cols; ++i) {
            const std::size_t s = std::size_t(j) * std::size_t(columns) + std::size_t(i);
            if (gx[s] == kNoDemSample || gy[s] == kNoDemSample) continue;
            const ShadeVector_t n = ScaleToLength256({-gx[s], gy[s], z});
            delta_[std::size_t(j) * columns_ + i] = static_cast<std::int8_t>(std::clamp(ShadeDelta(light, n), -127, 0));
        }
}

bool DemShader_t::ShadeMap(mpl::Map_t& map, const Projector_t& projector)
{
    if (!map.IsOpen() || columns_ == 0 || rows_ == 0) return false;
    ViewKey_t key;
    key.mapKey = map.GetMapKey();
    key.mapId = map.GetMapId();
    key.lat = projector.GetCenter().GetLatitude();
    key.lon = projector.GetCenter().GetLongitude();
    key.scale = projector.GetScale();
    key.width = width_;
    key.height = height_;
    if (cachedValid_ && cachedKey_ == key) {
        for (std::size_t k = 0; k < delta_.size(); ++k) delta_[k] = std::min(delta_[k], cached_[k]);
        return true;
    }
    // Elevations at the cell corners, then one gradient per cell.
    const int cw = columns_ + 1, ch = rows_ + 1;
    std::vector<double> elevation(std::size_t(cw) * ch, std::nan(""));
    bool any = false;
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
            const geo::Position_t p = projector.ScreenToPosition({i * kCellPixels, j * kCellPixels});
            const glo::Optional_t<double> e = map.GetElevation(MDB_position_type{p.GetLatitude(), p.GetLongitude()});
            if (e.IsSet()) {
                elevation[std::size_t(j) * cw + i] = e.Get();
                any = true;
            }
        }
    std::vector<std::int32_t> gx(std::size_t(columns_) * rows_, kNoDemSample), gy(gx.size(), kNoDemSample);
    // Metres per cell on the ground: the projector's scale is semicircles of latitude per pixel.
    const double metresPerCell = projector.GetScale() * kCellPixels * (40007863.0 / 4294967296.0);
    for (int j = 0; j < rows_ && any; ++j)
        for (int i = 0; i < columns_; ++i) {
            const double a = elevation[std::size_t(j) * cw + i], b = elevation[std::size_t(j) * cw + i + 1];
            const double c = elevation[std::size_t(j + 1) * cw + i], d = elevation[std::size_t(j + 1) * cw + i + 1];
            if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) continue;
            // Rise per cell, scaled like the DEM walk's gradients (1/256 metre).
            gx[std::size_t(j) * columns_ + i] = static_cast<std::int32_t>(std::lround((b + d - a - c) * 128.0));
            gy[std::size_t(j) * columns_ + i] = static_cast<std::int32_t>(std::lround((a + b - c - d) * 128.0));
        }
    const std::vector<std::int8_t> before = delta_;
    std::fill(delta_.begin(), delta_.end(), std::int8_t{0});
    if (any)
        ShadeGrid(columns_, rows_, gx.data(), gy.data(), static_cast<std::int32_t>(std::lround(metresPerCell * 256)),
                  256);
    cached_ = delta_;
    cachedKey_ = key;
    cachedValid_ = true;
    ++sampledViews_;
    for (std::size_t k = 0; k < delta_.size(); ++k) delta_[k] = std::min(delta_[k], before[k]);
    return any;
}

void DemShader_t::Apply(pal::gui::Dc_t& dc, const pal::gui::Region_t& region) const
{
    QImage* image = dc.Target();
    if (!image) return;
    dc.End();
    ApplyToImage(*image, region.GetBox());
}

void DemShader_t::ApplyToImage(QImage& image, const pal::gui::Rect_t& rect) const
{
    if (image.depth() != 32 || columns_ == 0) return;
    const int left = std::max({rect.left, 0}), top = std::max(rect.top, 0);
    const int right = std::min({rect.right, image.width(), width_}), bottom = std::min({rect.bottom, image.height(), height_});
    if (left >= right || top >= bottom) return;
    // A cell row gives the same darkening to each of its pixel rows: one row of byte
    // subtrahends (the three colour bytes of a pixel, never the fourth), subtracted with
    // saturation from every pixel row of the cell row.
    const std::size_t bytes = std::size_t(right - left) * 4;
    std::vector<std::uint8_t> sub(bytes);
    int cellRow = -1;
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        if (y / kCellPixels != cellRow) {
            cellRow = y / kCellPixels;
            const std::int8_t* cells = delta_.data() + std::size_t(cellRow) * columns_;
            any = false;
            for (int x = left; x < right; ++x) {
                const std::uint8_t d = static_cast<std::uint8_t>(-std::min<int>(cells[x / kCellPixels], 0));
                std::uint8_t* s = sub.data() + std::size_t(x - left) * 4;
                s[0] = s[1] = s[2] = d;
                s[3] = 0;
                any |= d != 0;
            }
        }
        if (!any) continue;
        std::uint8_t* line = image.scanLine(y) + std::size_t(left) * 4;
        const std::uint8_t* s = sub.data();
        std::size_t i = 0;
#ifdef __SSE2__
        for (; i + 16 <= bytes; i += 16) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_subs_epu8(p, d));
        }
#endif
        for (; i < bytes; ++i) line[i] = line[i] > s[i] ? static_cast<std::uint8_t>(line[i] - s[i]) : 0;
    }
}

} // namespace map
