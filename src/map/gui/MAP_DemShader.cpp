// MAP_DemShader.cpp - relief cells, kept per map and moved with the view, and their lay-on.

#include "map/gui/MAP_DemShader.h"

#include "map/MAP_DemShade.h"

#include <QImage>

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <cmath>
#include <cstdint>
#include <cstring>

namespace map {

namespace {

// The most maps whose layers are kept (the base map and the detailed maps of a view with relief).
constexpr std::size_t kDemShaderMaxLayers = 4;

// The darkening of a cell from the elevations (metres) of its four corners: top left, top right,
// bottom left, bottom right. No darkening without all four.
std::int8_t DemShaderCell(double a, double b, double c, double d, std::int32_t z, const ShadeVector_t& light)
{
    // One unknown corner leaves the slope undefined, so the cell stays unshaded; along the edge of
    // the elevation data this leaves a rim of plain cells.
    if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) return 0;
    // Rise per cell, scaled like the DEM walk's gradients (1/256 metre).
    const std::int32_t gx = static_cast<std::int32_t>(std::lround((b + d - a - c) * 128.0));
    // Both gradients are the mean of the rises along two opposite edges, hence 128 and not 256:
    // corners 100, 101, 100, 101 give gx = 2 * 128 = 256, one metre, and gy = 0.
    const std::int32_t gy = static_cast<std::int32_t>(std::lround((a + b - c - d) * 128.0));
    if (gx == kNoDemSample || gy == kNoDemSample) return 0;
    const ShadeVector_t n = ScaleToLength256({-gx, gy, z});
    // Only darkening is kept, never brightening. The floor of -127 lets the value be negated later
    // and still fit a signed byte.
    return static_cast<std::int8_t>(std::clamp(ShadeDelta(light, n), -127, 0));
}

// to = from darkened by sub, byte by byte with saturation (n bytes).
void DemShaderSubtractPlain(const std::uint8_t* from, const std::uint32_t* sub, std::uint8_t* to, std::size_t n)
{
    const std::uint8_t* s = reinterpret_cast<const std::uint8_t*>(sub);
    std::size_t i = 0;
#ifdef __SSE2__
    // Each block is loaded before it is stored, so from and to may be the same row, as they are in
    // ApplyToImage.
    for (; i + 16 <= n; i += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_subs_epu8(p, d));
    }
#endif
    // Takes the bytes left after the 16-byte steps, or all of them without SSE2. The result stops
    // at 0: 40 less 60 gives 0, where a wrapped byte would show as a bright 236.
    for (; i < n; ++i) to[i] = from[i] > s[i] ? static_cast<std::uint8_t>(from[i] - s[i]) : 0;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define DEM_SHADER_HAS_AVX2_PATH 1
// The same, 32 bytes a step, for processors that have AVX2.
__attribute__((target("avx2"))) void DemShaderSubtractAvx2(const std::uint8_t* from, const std::uint32_t* sub,
                                                           std::uint8_t* to, std::size_t n)
{
    const std::uint8_t* s = reinterpret_cast<const std::uint8_t*>(sub);
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_subs_epu8(p, d));
    }
    // Fewer than 32 bytes are left here. A row of 100 bytes takes three wide steps and passes the
    // last 4 on.
    DemShaderSubtractPlain(from + i, reinterpret_cast<const std::uint32_t*>(s + i), to + i, n - i);
}
#endif

// sub &= mask (n pixels); whether any subtrahend is left.
bool DemShaderMaskPlain(std::uint32_t* sub, const std::uint32_t* mask, std::size_t n)
{
    std::uint32_t any = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    __m128i acc = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sub + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sub + i), v);
        acc = _mm_or_si128(acc, v);
    }
    // The comparison yields 0xFFFF just when every byte gathered in acc is zero, so any becomes 1
    // as soon as one masked pixel still darkens.
    any = _mm_movemask_epi8(_mm_cmpeq_epi8(acc, _mm_setzero_si128())) != 0xFFFF;
#endif
    for (; i < n; ++i) {
        sub[i] &= mask[i];
        any |= sub[i];
    }
    return any != 0;
}

void DemShaderSubtractRow(const std::uint8_t* from, const std::uint32_t* sub, std::uint8_t* to, std::size_t n)
{
#ifdef DEM_SHADER_HAS_AVX2_PATH
    // The processor is asked once, at the first call, and the answer serves all later rows.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        DemShaderSubtractAvx2(from, sub, to, n);
        return;
    }
#endif
    DemShaderSubtractPlain(from, sub, to, n);
}

} // namespace

// Sets the shader up for a window size and drops all that was kept for the former one: darkening,
// mask and layers. ShadeMap relies on delta_ and the cells of every layer having this same size.
void DemShader_t::Prepare(int width, int height)
{
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // Cells more each way: the lattice may start up to a cell before the window's corner, and its
    // columns may be a little narrower than kCellPixels (see ShadeMap).
    columns_ = width_ > 0 ? (width_ + kCellPixels - 1) / kCellPixels + 1 + width_ / 400 : 0;
    // The row beyond the rounded-up count covers the shift by offsetY_. With cells of 4 pixels, a
    // height of 600 gives 150 + 1 = 151 rows, and pixel row 599 shifted by 3 falls in row 150, the
    // last one.
    rows_ = height_ > 0 ? (height_ + kCellPixels - 1) / kCellPixels + 1 : 0;
    offsetX_ = offsetY_ = 0;
    cellWidth_ = kCellPixels;
    delta_.assign(std::size_t(columns_) * std::size_t(rows_), 0);
    // A mask pixel of all ones lets the darkening through and a zero pixel stops it, as the mask
    // is combined bit by bit with the subtrahends. While maskHoles_ is false the mask is not read
    // at all.
    mask_ = width_ > 0 && height_ > 0 ? QImage(width_, height_, QImage::Format_RGB32) : QImage();
    if (!mask_.isNull()) mask_.fill(0xFFFFFFFFu);
    maskHoles_ = false;
    layers_.clear();
    // Zero differs from any valid scale, so the next ShadeMap takes the new scales at its first
    // comparison and does not get to the division by latticeLonScale_.
    latticeScale_ = latticeLonScale_ = 0;
    // Must come last, since it reads the width, column count, offset and cell width set above.
    SetColumnMap();
}

// Works out which cell column each pixel column belongs to and where each column's run of pixels
// starts. Must run again whenever offsetX_ or cellWidth_ changes.
void DemShader_t::SetColumnMap()
{
    columnOf_.resize(std::size_t(width_));
    // The entry past the last column stays at width_, so the end of a run can be read as the start
    // of the next one, for the last column too.
    runStart_.assign(std::size_t(columns_) + 1, width_);
    // Going from right to left, the last write for a column is its leftmost pixel. With offset 3
    // and cells 4 wide, pixel 0 is in column 0 and pixels 1 to 4 are in column 1, so the runs
    // start at 0, 1, 5 and so on.
    for (int x = width_ - 1; x >= 0; --x) {
        // Pixels past the last column are counted to that column, which keeps the index within
        // runStart_.
        const int column = std::min(static_cast<int>((x + offsetX_) / cellWidth_), columns_ - 1);
        columnOf_[std::size_t(x)] = column;
        runStart_[std::size_t(column)] = x;
    }
    // A column no pixel falls in starts where the next one does.
    for (int c = columns_ - 1; c >= 0; --c)
        runStart_[std::size_t(c)] = std::min(runStart_[std::size_t(c)], runStart_[std::size_t(c) + 1]);
}

// Fills the part of the mask under the rectangle with ones again, after cutting the rectangle to
// the window.
void DemShader_t::AllowRelief(const pal::gui::Rect_t& rect)
{
    const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
    const int right = std::min(rect.right, width_), bottom = std::min(rect.bottom, height_);
    if (mask_.isNull() || !maskHoles_ || left >= right || top >= bottom) return;
    // Only opening the whole window proves that no hole is left. A smaller rectangle may close the
    // last hole and still leave maskHoles_ set, which costs the masking work but does not alter
    // the picture.
    if (left == 0 && top == 0 && right == width_ && bottom == height_) {
        mask_.fill(0xFFFFFFFFu);
        maskHoles_ = false;
        return;
    }
    for (int y = top; y < bottom; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(mask_.scanLine(y));
        std::fill(line + left, line + right, 0xFFFFFFFFu);
    }
}

// Removes the darkening of masked pixels from sub, which is indexed by window column, not from
// left. False means nothing in the span is left to darken, so the caller can pass over the row.
bool DemShader_t::MaskRow(int y, int left, int right, std::uint32_t* sub) const
{
    // Without holes, or outside the mask, sub stays as it is and counts as having darkening.
    if (!maskHoles_ || mask_.isNull() || y >= mask_.height() || right > mask_.width()) return true;
    const auto* mask = reinterpret_cast<const std::uint32_t*>(mask_.constScanLine(y));
    return DemShaderMaskPlain(sub + left, mask + left, std::size_t(right - left));
}

// Needed before the maps of a new view are shaded, because ShadeMap can only make delta_ darker.
// The cells kept in the layers are not touched.
void DemShader_t::ClearShading() { std::fill(delta_.begin(), delta_.end(), std::int8_t{0}); }

// The layers keep their places and buffers, but the next ShadeMap for each map reads all its
// corners anew.
void DemShader_t::ForgetCells()
{
    for (Layer_t& layer : layers_) layer.valid = false;
}

// Shades from gradients the caller has already worked out, without a map or a layer. It overwrites
// delta_, where ShadeMap keeps the darker value; cells without a sample keep what they had.
void DemShader_t::ShadeGrid(int columns, int rows, const std::int32_t* gx, const std::int32_t* gy, std::int32_t scale,
                            int verticalScale)
{
    if (!gx || !gy || verticalScale == 0) return;
    const int cols = std::min(columns, columns_), rws = std::min(rows, rows_);
    const ShadeVector_t light = ShadeLight();
    // The product is formed in 64 bits and then limited, so a large scale cannot overflow. A scale
    // of 1000 over a vertical scale of 128 gives 2000: a smaller vertical scale means a larger z
    // and gentler slopes.
    const std::int32_t z = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t(scale) * 256 / verticalScale, INT32_MIN, INT32_MAX));
    for (int j = 0; j < rws; ++j)
        for (int i = 0; i < cols; ++i) {
            // The source is stepped by the caller's column count and delta_ by columns_; the two
            // may differ.
            const std::size_t s = std::size_t(j) * std::size_t(columns) + std::size_t(i);
            if (gx[s] == kNoDemSample || gy[s] == kNoDemSample) continue;
            const ShadeVector_t n = ScaleToLength256({-gx[s], gy[s], z});
            delta_[std::size_t(j) * columns_ + i] = static_cast<std::int8_t>(std::clamp(ShadeDelta(light, n), -127, 0));
        }
}

// Finds the layer of a map by key and id together, or makes one. The reference holds only until
// the next call, which may move the layers or give this one to another map.
DemShader_t::Layer_t& DemShader_t::LayerFor(const mpl::Map_t& map)
{
    const std::uint32_t key = map.GetMapKey(), id = map.GetMapId();
    Layer_t* found = nullptr;
    for (Layer_t& layer : layers_)
        if (layer.mapKey == key && layer.mapId == id) found = &layer;
    if (!found) {
        if (layers_.size() < kDemShaderMaxLayers) {
            found = &layers_.emplace_back();
        } else {
            // With all places taken, the layer used longest ago is emptied and given to this map,
            // so none of the former map's cells can be taken for its own.
            found = &*std::min_element(layers_.begin(), layers_.end(),
                                       [](const Layer_t& a, const Layer_t& b) { return a.used < b.used; });
            *found = Layer_t{};
        }
        found->mapKey = key;
        found->mapId = id;
    }
    found->used = ++uses_;
    return *found;
}

// Fills the corners queued in misses_ with one call to the map. The queue holds pointers into the
// elevation buffer, so that buffer must not be resized between queueing and this call.
void DemShader_t::ReadCorners(mpl::Map_t& map, double stepLat, double stepLon)
{
    // The corners not kept are read from the map together (from its decoded tiles).
    missPositions_.clear();
    missIndices_.clear();
    for (std::size_t k = 0; k < misses_.size(); ++k) {
        const Miss_t& miss = misses_[k];
        *miss.out = std::nanf("");
        const double lat = std::clamp(miss.row * stepLat, -1073741824.0, 1073741824.0);
        const double lon = miss.column * stepLon;
        // A corner beyond the 32-bit longitude range is not asked for and keeps the NaN set above,
        // so the cells touching it get no darkening. Written as a negation, the test also skips a
        // longitude that is NaN.
        if (!(lon >= -2147483648.0 && lon <= 2147483647.0)) continue;
        missPositions_.push_back(
            MDB_position_type{static_cast<std::int32_t>(std::lround(lat)), static_cast<std::int32_t>(std::lround(lon))});
        // Skipped corners leave the positions shorter than the misses, so the index of each one is
        // kept to bring its value back to the right corner.
        missIndices_.push_back(k);
    }
    missValues_.resize(missPositions_.size());
    if (!missPositions_.empty()) map.GetElevations(missPositions_.data(), missPositions_.size(), missValues_.data());
    reads_ += missPositions_.size();
    for (std::size_t n = 0; n < missIndices_.size(); ++n) *misses_[missIndices_[n]].out = missValues_[n];
    misses_.clear();
}

// Lays the relief of one map over delta_, working out only the cells its layer does not already
// hold. Returns whether the map has any elevation in view; on the early exits delta_ is unchanged.
bool DemShader_t::ShadeMap(mpl::Map_t& map, const Projector_t& projector)
{
    if (!map.IsOpen() || columns_ == 0 || rows_ == 0) return false;
    const double latScale = projector.GetScale(), lonScale = projector.GetLongitudeScale();
    if (!(latScale > 0) || !(lonScale > 0)) return false;
    // The longitude scale follows the latitude of the view's centre; the lattice keeps the one it
    // was made with while that stays within half a percent (cells 3.98 to 4.02 pixels wide).
    if (latScale != latticeScale_ || std::abs(lonScale / latticeLonScale_ - 1) > 0.005) {
        // Kept corners lie on the old lattice and would stand for other places on the new one.
        layers_.clear();
        latticeScale_ = latScale;
        latticeLonScale_ = lonScale;
    }
    // The lattice: corners kCellPixels pixels apart, at whole multiples of the steps on the map.
    const double stepLat = latScale * kCellPixels, stepLon = latticeLonScale_ * kCellPixels;
    // The width in pixels at which a lattice column appears now. A lattice made at 1000 and shown
    // at 1004 has columns 4000 / 1004 = 3.98 pixels wide.
    const double cellWidth = stepLon / lonScale;
    const geo::Position_t topLeft = projector.ScreenToPosition({0, 0});
    const double lat0 = topLeft.GetLatitude(), lon0 = topLeft.GetLongitude();
    // Latitude grows upwards, so rounding up gives the lattice row at or above the top edge, and
    // corner row j lies at topRow - j. Columns round down to reach the left edge.
    const std::int64_t topRow = static_cast<std::int64_t>(std::ceil(lat0 / stepLat));
    const std::int64_t leftColumn = static_cast<std::int64_t>(std::floor(lon0 / stepLon));
    // The pixels of the first cell row hidden above the window. With a scale of 1000, a step of
    // 4000 and a top edge at 10000, topRow is 3 and the offset (12000 - 10000) / 1000 = 2, so two
    // pixel rows of that cell show.
    const int offsetY = std::clamp(static_cast<int>(std::lround((topRow * stepLat - lat0) / latScale)), 0, kCellPixels - 1);
    const int offsetX = std::clamp(static_cast<int>(std::lround((lon0 - leftColumn * stepLon) / lonScale)), 0, kCellPixels);
    offsetY_ = offsetY;
    if (offsetX != offsetX_ || cellWidth != cellWidth_) {
        offsetX_ = offsetX;
        cellWidth_ = cellWidth;
        SetColumnMap();
    }

    Layer_t& layer = LayerFor(map);
    const int verticalScale = VerticalScaleFor(map.GetLevelBits());
    // Cells worked out with another vertical scale would not match their new neighbours, so none
    // are taken over.
    if (layer.valid && layer.verticalScale != verticalScale) layer.valid = false;
    // A move within the same cell changes just the offsets above, and the kept cells serve as they
    // are.
    if (!layer.valid || layer.topRow != topRow || layer.leftColumn != leftColumn) {
        // The corners and cells the last view shares with this one are taken over; the rest is
        // read and worked out.
        const int cw = columns_ + 1, ch = rows_ + 1;
        // New row j was row j + dRow of the last view: if topRow goes from 10 to 12, dRow is -2
        // and new row 2 is old row 0. For an invalid layer the shift is a whole view, so no row
        // counts as kept.
        const std::int64_t dRow = layer.valid ? layer.topRow - topRow : std::int64_t(ch);
        const std::int64_t dColumn = layer.valid ? leftColumn - layer.leftColumn : std::int64_t(cw);
        // The buffers of the layer's last view but one are used again (no fresh pages a view).
        std::vector<float>& elevation = spareElevation_;
        elevation.resize(std::size_t(cw) * ch);
        bool any = false;
        for (int j = 0; j < ch; ++j) {
            const std::int64_t jo = j + dRow;
            const bool rowKept = jo >= 0 && jo < ch;
            // The columns both views share. With cw = 10, a dColumn of 3 keeps 0 to 6 and a
            // dColumn of -3 keeps 3 to 9.
            const std::int64_t keptFrom = rowKept ? std::clamp<std::int64_t>(-dColumn, 0, cw) : 0;
            const std::int64_t keptTo = rowKept ? std::clamp<std::int64_t>(cw - dColumn, 0, cw) : 0;
            float* out = elevation.data() + std::size_t(j) * cw;
            for (int i = 0; i < cw; ++i) {
                if (i >= keptFrom && i < keptTo) {
                    const std::int64_t from = jo * cw + i + dColumn;
                    std::copy(layer.elevation.begin() + from, layer.elevation.begin() + from + (keptTo - i), out + i);
                    // The shared stretch was copied in one go; the loop's own increment then moves
                    // on to the first column after it.
                    i = static_cast<int>(keptTo) - 1;
                    continue;
                }
                misses_.push_back({topRow - j, leftColumn + i, out + i});
            }
        }
        ReadCorners(map, stepLat, stepLon);
        for (std::size_t k = 0; k < elevation.size() && !any; ++k) any = !std::isnan(elevation[k]);
        // Metres per cell on the ground (the projector's scale is semicircles of latitude per
        // pixel), in the gradients' 1/256 metre, over the level's vertical scale (256 at the
        // finest level: the slopes as they are).
        const double metresPerCell = latScale * kCellPixels * (40007863.0 / 4294967296.0);
        // At least 1, so the normal always points upwards and even level ground does not give a
        // vector of length zero.
        const std::int32_t z = static_cast<std::int32_t>(
            std::clamp(std::llround(metresPerCell * 256 * 256 / verticalScale), 1ll, 2147483647ll));
        const ShadeVector_t light = ShadeLight();
        std::vector<std::int8_t>& cells = spareCells_;
        cells.resize(std::size_t(columns_) * rows_);
        // Without a single elevation the loop below is passed over, and the reused buffer would
        // otherwise still hold the darkening of an older view.
        if (!any) std::fill(cells.begin(), cells.end(), std::int8_t{0});
        for (int j = 0; j < rows_ && any; ++j) {
            const std::int64_t jo = j + dRow;
            const bool rowKept = jo >= 0 && jo < rows_;
            const std::int64_t keptFrom = rowKept ? std::clamp<std::int64_t>(-dColumn, 0, columns_) : 0;
            const std::int64_t keptTo = rowKept ? std::clamp<std::int64_t>(columns_ - dColumn, 0, columns_) : 0;
            std::int8_t* out = cells.data() + std::size_t(j) * columns_;
            const float* top = elevation.data() + std::size_t(j) * cw;
            const float* bottom = top + cw;
            for (int i = 0; i < columns_; ++i) {
                if (i >= keptFrom && i < keptTo) {
                    // A cell can be taken over because all four of its corners were in the last
                    // view, and the scales that shaped it are unchanged, or the layer would have
                    // been dropped above.
                    out[i] = layer.cells[std::size_t(jo * columns_ + i + dColumn)];
                    continue;
                }
                out[i] = DemShaderCell(top[i], top[i + 1], bottom[i], bottom[i + 1], z, light);
                ++cellsWorkedOut_;
            }
        }
        // Only now, as the loops above still read the last view from the layer. The swap leaves
        // its old buffers as the spare ones for the next view.
        layer.elevation.swap(elevation);
        layer.cells.swap(cells);
        layer.topRow = topRow;
        layer.leftColumn = leftColumn;
        layer.any = any;
        layer.verticalScale = verticalScale;
        layer.valid = true;
        ++sampledViews_;
    }
    // Where several maps cover a cell the darkest value wins and they do not add up: -20 and -35
    // give -35. This also runs when the layer was kept whole.
    for (std::size_t k = 0; k < delta_.size(); ++k) delta_[k] = std::min(delta_[k], layer.cells[k]);
    return layer.any;
}

// The darkening of one window pixel, 0 outside the cells. The mask is not considered.
std::int8_t DemShader_t::DeltaAt(int x, int y) const
{
    const int c = static_cast<int>((x + offsetX_) / cellWidth_), r = (y + offsetY_) / kCellPixels;
    if (x < 0 || y < 0 || c >= columns_ || r >= rows_) return 0;
    return delta_[std::size_t(r) * columns_ + c];
}

// Writes one pixel row of subtrahends for a cell row, which the caller must have checked against
// rows_. False means the row darkens nothing.
bool DemShader_t::FillRowSubtrahends(int cellRow, std::vector<std::uint32_t>& sub) const
{
    // The whole pixel row, cell run by cell run. A run is 3 to 5 pixels: eight are written from
    // its start and the next run writes over the rest (the row has room for the last one's).
    sub.resize(std::size_t(width_) + 8);
    const std::int8_t* cells = delta_.data() + std::size_t(cellRow) * columns_;
    std::uint32_t any = 0;
    std::uint32_t* row = sub.data();
    for (int c = 0; c < columns_; ++c) {
        const int start = runStart_[std::size_t(c)];
        if (start >= width_) break;
        const std::uint32_t d = static_cast<std::uint32_t>(-std::min<int>(cells[c], 0));
        // The same amount goes to the three colour bytes and 0 to the top byte, which stays
        // unchanged: a cell of -16 gives 0x101010.
        const std::uint32_t value = d * 0x010101u;
        any |= value;
        std::uint32_t* s = row + start;
#ifdef __SSE2__
        const __m128i v = _mm_set1_epi32(static_cast<int>(value));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(s + 4), v);
        const int end = runStart_[std::size_t(c) + 1];
        // Only a run longer than eight pixels needs this, such as a last column that took in the
        // pixels beyond it.
        for (int x = start + 8; x < end; ++x) row[x] = value;
#else
        const int end = runStart_[std::size_t(c) + 1];
        for (int x = start; x < end; ++x) row[x] = value;
#endif
    }
    return any != 0;
}

// Darkens the picture in place, so a second call over the same pixels darkens them again.
// CopyShaded avoids that by reading from an unshaded picture.
void DemShader_t::ApplyToImage(QImage& image, const pal::gui::Rect_t& rect) const
{
    if (image.depth() != 32 || columns_ == 0) return;
    const int left = std::max({rect.left, 0}), top = std::max(rect.top, 0);
    const int right = std::min({rect.right, image.width(), width_}), bottom = std::min({rect.bottom, image.height(), height_});
    if (left >= right || top >= bottom) return;
    // A cell row gives the same darkening to each of its pixel rows.
    std::vector<std::uint32_t> sub;
    int cellRow = -1;
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        if ((y + offsetY_) / kCellPixels != cellRow) {
            cellRow = (y + offsetY_) / kCellPixels;
            if (cellRow >= rows_) break;
            any = FillRowSubtrahends(cellRow, sub);
        }
        if (!any) continue;
        const std::uint32_t* row = sub.data();
        if (maskHoles_) {
            // MaskRow changes what it is given, while sub must stay whole for the other pixel rows
            // of this cell row. The copy goes to a member shared by all calls, so two threads must
            // not draw with one shader at once.
            masked_.assign(sub.begin(), sub.end());
            if (!MaskRow(y, left, right, masked_.data())) continue;
            row = masked_.data();
        }
        std::uint8_t* line = image.scanLine(y) + std::size_t(left) * 4;
        DemShaderSubtractRow(line, row + left, line, std::size_t(right - left) * 4);
    }
}

// Copies and darkens in a single pass and leaves the source as it was. Both pictures must have the
// same 32-bit format, as the pixels are moved as raw bytes.
void DemShader_t::CopyShaded(const QImage& from, QImage& to, const pal::gui::Rect_t& rect) const
{
    if (from.depth() != 32 || to.depth() != 32 || from.format() != to.format()) return;
    const int left = std::max({rect.left, 0}), top = std::max(rect.top, 0);
    const int right = std::min({rect.right, from.width(), to.width()});
    const int bottom = std::min({rect.bottom, from.height(), to.height()});
    if (left >= right || top >= bottom) return;
    // The shader's own size bounds the darkened part; beyond it the pixels are copied as they are.
    const int shadedRight = columns_ > 0 ? std::clamp(right, left, width_) : left;
    std::vector<std::uint32_t> sub;
    int cellRow = -1;
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* in = from.constScanLine(y) + std::size_t(left) * 4;
        std::uint8_t* out = to.scanLine(y) + std::size_t(left) * 4;
        const int row = (y + offsetY_) / kCellPixels;
        if (row != cellRow) {
            cellRow = row;
            any = y < height_ && cellRow < rows_ && shadedRight > left && FillRowSubtrahends(cellRow, sub);
        }
        std::size_t done = 0;
        if (any) {
            const std::uint32_t* row = sub.data();
            bool kept = true;
            if (maskHoles_) {
                masked_.assign(sub.begin(), sub.end());
                kept = MaskRow(y, left, shadedRight, masked_.data());
                row = masked_.data();
            }
            if (kept) {
                done = std::size_t(shadedRight - left) * 4;
                DemShaderSubtractRow(in, row + left, out, done);
            }
        }
        // Copies what was not darkened: the pixels right of shadedRight, or the whole span if done
        // is still 0. From 0 to 100 with shading up to 80, done is 320 and 80 bytes are copied.
        std::memcpy(out + done, in + done, std::size_t(right - left) * 4 - done);
    }
}

} // namespace map
