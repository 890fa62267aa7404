/*
 * Cuts a picture strip into cells of equal size, adds them to the base image list and measures the
 * drawn part of each cell. Build keeps its own copy in strip_, because the measures are taken from
 * those pixels and not from the list. Images added through AddBitmap are not in that strip; their
 * measures come from the caller through AppendMeasures, in the same order as the images.
 */
#include "gdi/GDI_ImageList.h"

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Font.h"
#include "glo/GLO_Exception.h"

#include <algorithm>

namespace gdi {

using pal::gui::Point_t;
using pal::gui::Size_t;

std::uint32_t ImageListFlagsForDepth(std::int32_t depth)
{
    if (depth <= 8) return kIlcColor8 | kIlcMask;
    if (depth <= 16) return kIlcColor16 | kIlcMask;
    return kIlcColor24 | kIlcMask;
}

ImageList_t::ImageList_t(std::uint32_t resourceId, std::int32_t width, std::int32_t height, std::int32_t growth,
                         pal::gui::Color_t maskColor)
    : pal::gui::ImageList_t(width, height), resourceId_(resourceId), width_(width), height_(height)
{
    (void)growth;
    DibSection_t strip;
    strip.LoadResource(resourceId);
    Build(strip, maskColor);
}

ImageList_t::ImageList_t(const DibSection_t& strip, std::int32_t width, std::int32_t height, std::int32_t growth,
                         pal::gui::Color_t maskColor)
    : pal::gui::ImageList_t(width, height), width_(width), height_(height)
{
    (void)growth;
    Build(strip, maskColor);
}

void ImageList_t::Build(const DibSection_t& strip, pal::gui::Color_t maskColor)
{
    glo::Assert(strip.HasPixels(), __FILE__, __LINE__);
    if (width_ <= 0 || height_ <= 0) throw RenderFailed_t(__FILE__, __LINE__, 87);
    flags_ = ImageListFlagsForDepth(DesktopDC_t().GetColorDepth());
    strip_.CopyBitmap(strip.GetBitmap());
    const std::int32_t added = AddStrip(strip_.GetBitmap().Image(), maskColor);
    if (added < 0) throw RenderFailed_t(__FILE__, __LINE__, 8);
    // This count limits MeasureImages, so it must be set first.
    imageCount_ = GetCount();
    MeasureImages();
}

std::int32_t ImageList_t::AddBitmap(const pal::gui::Bitmap_t& bitmap, const pal::gui::Bitmap_t& mask)
{
    if (bitmap.IsNull()) return -1;
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32);
    if (!mask.IsNull()) {
        const QImage& m = mask.Image();
        for (int y = 0; y < std::min(image.height(), m.height()); ++y) {
            for (int x = 0; x < std::min(image.width(), m.width()); ++x) {
                // Light mask pixels, grey above 127, make the image pixel transparent; the part of
                // the image outside the mask stays as it is.
                if (qGray(m.pixel(x, y)) > 127) image.setPixel(x, y, 0);
            }
        }
    }
    const std::int32_t first = GetCount();
    // A remainder is dropped: 50 pixels at a width of 16 give 3 images. A bitmap narrower than one
    // cell adds nothing and returns -1.
    const std::int32_t imagesInStrip = image.width() / width_;
    for (std::int32_t i = 0; i < imagesInStrip; ++i) Add(image.copy(i * width_, 0, width_, height_));
    if (GetCount() == first) return -1;
    imageCount_ = GetCount();
    return first;
}

Point_t ImageList_t::GetCornerOffset(std::int32_t index)
{
    if (cornerOffsets_.empty()) MeasureImages();
    // Throws std::out_of_range for an index without measures, such as an image added without
    // AppendMeasures.
    return cornerOffsets_.at(static_cast<std::size_t>(index));
}

Size_t ImageList_t::GetOpaqueSize(std::int32_t index)
{
    if (opaqueSizes_.empty()) MeasureImages();
    return opaqueSizes_.at(static_cast<std::size_t>(index));
}

void ImageList_t::AppendMeasures(Point_t cornerOffset, Size_t opaqueSize)
{
    // The strip must be measured first; otherwise the new entry would take index 0 and the list,
    // no longer empty, would not be measured afterwards.
    if (cornerOffsets_.empty()) MeasureImages();
    cornerOffsets_.push_back(cornerOffset);
    opaqueSizes_.push_back(opaqueSize);
}

void ImageList_t::MeasureImages()
{
    cornerOffsets_.clear();
    opaqueSizes_.clear();
    glo::Assert(strip_.HasPixels(), __FILE__, __LINE__);
    // The key is the strip's top left pixel, not the mask colour given to Build.
    const std::uint32_t key = strip_.GetPixel(0, 0);
    // Images from AddBitmap count in imageCount_ but have no cell in strip_, so the strip's width
    // limits the loop too.
    const std::int32_t measurable = std::min(imageCount_, strip_.GetWidth() / width_);
    for (std::int32_t i = 0; i < measurable; ++i) {
        cornerOffsets_.push_back(MeasureCornerOffset(strip_, i, width_, height_, key));
        opaqueSizes_.push_back(MeasureOpaqueSize(strip_, i, width_, height_, key));
    }
}

namespace {

bool Opaque(const DibSection_t& strip, std::int32_t x, std::int32_t y, std::int32_t height, std::uint32_t key)
{
    if (x < 0 || y < 0 || x >= strip.GetWidth() || y >= height || y >= strip.GetHeight()) return false;
    return (strip.GetPixel(x, y) & 0x00FFFFFFu) != (key & 0x00FFFFFFu);
}

} // namespace

Point_t ImageList_t::MeasureCornerOffset(const DibSection_t& strip, std::int32_t index, std::int32_t width,
                                         std::int32_t height, std::uint32_t key)
{
    const std::int32_t right = width * (index + 1) - 1;
    const std::int32_t half = width / 2;
    std::int32_t steps = half;
    // Each step widens a square at the cell's top right corner by one column and one row, until it
    // meets a pixel that is not the key. In a cell 16 wide with the first hit at s = 2, steps is 3
    // and d = 8 - 3 + 2 = 7; with no hit d is 2.
    for (std::int32_t s = 0; s < half; ++s) {
        bool found = false;
        for (std::int32_t y = 0; y < s && !found; ++y) found = Opaque(strip, right - s, y, height, key);
        for (std::int32_t x = right - s; x <= right && !found; ++x) found = Opaque(strip, x, s, height, key);
        if (found) {
            steps = s + 1;
            break;
        }
    }
    const std::int32_t d = half - steps + 2;
    return {d, -d};
}

Size_t ImageList_t::MeasureOpaqueSize(const DibSection_t& strip, std::int32_t index, std::int32_t width,
                                      std::int32_t height, std::uint32_t key)
{
    const std::int32_t left = width * index;
    const std::int32_t right = left + width - 1;
    auto columnHas = [&](std::int32_t x, std::int32_t top, std::int32_t bottom) {
        for (std::int32_t y = top; y <= bottom; ++y) {
            if (Opaque(strip, x, y, height, key)) return true;
        }
        return false;
    };
    auto rowHas = [&](std::int32_t y, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            if (Opaque(strip, x, y, height, key)) return true;
        }
        return false;
    };
    std::int32_t xl = left;
    while (xl <= right && !columnHas(xl, 0, height - 1)) ++xl;
    // Past this point an opaque pixel exists, so the next scans end on one.
    if (xl > right) return {0, 0};
    std::int32_t xr = right;
    while (xr > xl && !columnHas(xr, 0, height - 1)) --xr;
    std::int32_t yt = 0;
    while (yt < height && !rowHas(yt, xl, xr)) ++yt;
    std::int32_t yb = height - 1;
    while (yb > yt && !rowHas(yb, xl, xr)) --yb;
    // The smaller margin counts on both sides, which keeps the size centred on the cell: columns 3
    // to 10 of 16 leave margins of 3 and 5, giving 16 - 2 * 3 = 10.
    const std::int32_t marginX = std::min(xl - left, right - xr);
    const std::int32_t marginY = std::min(yt, height - 1 - yb);
    return {width - 2 * marginX, height - 2 * marginY};
}

} // namespace gdi
