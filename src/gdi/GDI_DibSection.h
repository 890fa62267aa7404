#ifndef GDI_DIBSECTION_H
#define GDI_DIBSECTION_H
// GDI_DibSection.h - 32-bit top-down bitmaps whose pixels the program reads and writes
// directly: each pixel is blue, green, red and a zero byte in memory, rows top-down. Loaded
// from the resource file or from bitmap files, written as bottom-up 32-bit bitmap files.

#include "gdi/GDI_BitmapDecode.h"
#include "glo/GLO_NonCopyable.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/gui/PAL_Dc.h"

#include <QImage>

#include <cstdint>
#include <string>

namespace gdi {

// The 40-byte bitmap information header as the section describes itself.
struct BitmapInfoHeader_t {
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows top-down
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;
};

// True when a section pixel has the colour (0x00BBGGRR), comparing blue, green and red.
inline bool PixelIs(std::uint32_t pixel, pal::gui::Color_t color)
{
    return (pixel & 0xFFu) == ((color >> 16) & 0xFFu) && ((pixel >> 8) & 0xFFu) == ((color >> 8) & 0xFFu) &&
           ((pixel >> 16) & 0xFFu) == (color & 0xFFu);
}
// The pixel value of a colour.
inline std::uint32_t PixelOf(pal::gui::Color_t color)
{
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

class DibSection_t : public glo::NonCopyable_t {
public:
    // The largest section made.
    static constexpr std::uint64_t kMaxPixels = kMaxBitmapPixels;

    DibSection_t() = default;
    ~DibSection_t() = default;

    // A black section; sizes not above 0, or above kMaxPixels, or a failed allocation throw
    // RenderFailed_t.
    void Create(std::int32_t width, std::int32_t height);
    // From a bitmap of the resource file (PNG or BMP); a missing or unreadable one throws
    // RenderFailed_t.
    void LoadResource(std::uint32_t resourceId);
    // The same from a given resource file.
    void LoadResource(const pal::ResourceFile_t& file, std::uint32_t resourceId);
    // From a decoded picture (any format; alpha is dropped).
    void LoadImage(const QImage& image);
    // From a bitmap file (1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed); returns the
    // file's bits per pixel. A malformed file throws glo::FileError_t naming it.
    std::int32_t LoadFile(const std::string& path);
    // Copies width x height pixels from the source context at (0, 0).
    void CreateFromBitmap(const pal::gui::Dc_t& source, std::int32_t width, std::int32_t height);
    void CopyBitmap(const pal::gui::Bitmap_t& bitmap);
    // Blits the whole section to the target at (0, 0); the section must have pixels.
    void Draw(pal::gui::Dc_t& target) const;

    // A bottom-up 32-bit bitmap file: 58 bytes of headers, then the pixels. Written to a
    // temporary file renamed into place; a failure throws glo::FileError_t and leaves any
    // earlier file as it was.
    void WriteFile(const std::string& path) const;
    static void SaveToFile(const pal::gui::Bitmap_t& bitmap, const std::string& path);

    bool HasPixels() const noexcept { return !bitmap_.IsNull(); }
    std::int32_t GetWidth() const noexcept { return header_.width; }
    std::int32_t GetHeight() const noexcept { return -header_.height; }
    std::uint32_t GetPixelCount() const noexcept { return pixelCount_; }
    const BitmapInfoHeader_t& GetHeader() const noexcept { return header_; }
    // Rows top-down, GetWidth() pixels each, no gaps.
    std::uint32_t* GetPixels() { return HasPixels() ? reinterpret_cast<std::uint32_t*>(bitmap_.Bits()) : nullptr; }
    const std::uint32_t* GetPixels() const
    {
        return HasPixels() ? reinterpret_cast<const std::uint32_t*>(bitmap_.Bits()) : nullptr;
    }
    std::uint32_t GetPixel(std::int32_t x, std::int32_t y) const { return GetPixels()[y * GetWidth() + x]; }

    // The bitmap itself, for selecting into a memory context.
    pal::gui::Bitmap_t& GetBitmap() noexcept { return bitmap_; }
    const pal::gui::Bitmap_t& GetBitmap() const noexcept { return bitmap_; }

private:
    pal::gui::Bitmap_t bitmap_;
    BitmapInfoHeader_t header_;
    std::uint32_t pixelCount_ = 0;
};

} // namespace gdi

#endif
