#ifndef GDI_IMAGELIST_H
#define GDI_IMAGELIST_H
// GDI_ImageList.h - image lists made from a bitmap strip whose images are measured once: per
// image a corner offset (from the image centre towards its top-right corner, just outside its
// opaque pixels) and an opaque size (the smallest centred box holding every opaque pixel).
// The strip's top-left pixel gives the key (transparent) colour of the measuring.

#include "gdi/GDI_DibSection.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <vector>

namespace gdi {

// Creation flags by screen colour depth.
enum : std::uint32_t { kIlcMask = 0x1, kIlcColor8 = 0x8, kIlcColor16 = 0x10, kIlcColor24 = 0x18 };
std::uint32_t ImageListFlagsForDepth(std::int32_t depth);

class ImageList_t : public pal::gui::ImageList_t {
public:
    // From a bitmap strip of the resource file; the mask colour becomes transparent.
    ImageList_t(std::uint32_t resourceId, std::int32_t width, std::int32_t height, std::int32_t growth,
                pal::gui::Color_t maskColor);
    // From a strip the caller has built.
    ImageList_t(const DibSection_t& strip, std::int32_t width, std::int32_t height, std::int32_t growth,
                pal::gui::Color_t maskColor);

    // Adds a further bitmap with its mask (white: transparent); the index of the first new
    // image, -1 on failure.
    std::int32_t AddBitmap(const pal::gui::Bitmap_t& bitmap, const pal::gui::Bitmap_t& mask);

    // The index must be below the image count.
    pal::gui::Point_t GetCornerOffset(std::int32_t index);
    pal::gui::Size_t GetOpaqueSize(std::int32_t index);
    void MeasureImages();

    std::uint32_t GetResourceId() const noexcept { return resourceId_; }
    std::int32_t GetImageCount() const noexcept { return imageCount_; }
    std::uint32_t GetCreationFlags() const noexcept { return flags_; }

    // The measures of image index of a strip.
    static pal::gui::Point_t MeasureCornerOffset(const DibSection_t& strip, std::int32_t index, std::int32_t width,
                                                 std::int32_t height, std::uint32_t key);
    static pal::gui::Size_t MeasureOpaqueSize(const DibSection_t& strip, std::int32_t index, std::int32_t width,
                                              std::int32_t height, std::uint32_t key);

protected:
    // The measures of an image added after the strip, appended to the per-image lists.
    void AppendMeasures(pal::gui::Point_t cornerOffset, pal::gui::Size_t opaqueSize);

private:
    void Build(const DibSection_t& strip, pal::gui::Color_t maskColor);

    std::uint32_t resourceId_ = 0;
    std::int32_t imageCount_ = 0;
    std::int32_t width_;
    std::int32_t height_;
    std::uint32_t flags_ = 0;
    DibSection_t strip_;
    std::vector<pal::gui::Point_t> cornerOffsets_;
    std::vector<pal::gui::Size_t> opaqueSizes_;
};

} // namespace gdi

#endif
