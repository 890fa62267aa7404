/*
 * Makes, fills, draws and writes 32-bit pixel sections. Each way of filling one goes through
 * Create, which empties the section, allocates the bitmap and describes it in header_; the caller
 * then puts the pixels in. Resource pictures and bitmaps arrive through LoadImage, bitmap files
 * through DecodeBitmap, and a drawing context is blitted. WriteFile goes the other way and builds
 * the whole file in memory before it opens the stream.
 */
#include "gdi/GDI_DibSection.h"

#include "bin/BIN_FileStream.h"
#include "gdi/GDI_BitmapDecode.h"
#include "gdi/GDI_Exception.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_LoadBitmapFile.h"
#include "win/WIN_Resource.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace gdi {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// 14 + 40 + 4 = 58. The last 4 bytes are the empty colour entry that WriteFile puts after the info
// header, so the two must change together.
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + 4;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low byte first whatever the host's byte order, so the pixel 0x00RRGGBB goes out as blue, green,
// red, zero.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

void DibSection_t::Create(std::int32_t width, std::int32_t height)
{
    // The old picture goes first, so a Create that throws leaves an empty section, with HasPixels
    // false and sizes of 0.
    bitmap_ = pal::gui::Bitmap_t();
    header_ = BitmapInfoHeader_t();
    pixelCount_ = 0;
    // The signs are tested before the casts, which would turn a negative size into a huge one. The
    // product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass.
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxPixels) {
        throw RenderFailed_t(__FILE__, __LINE__, 87);
    }
    pal::gui::Bitmap_t bitmap = pal::gui::Bitmap_t::DibSection(width, height);
    // Another stride would put gaps between the rows, while the copying code and GetPixel treat
    // the pixels as one unbroken run.
    if (bitmap.IsNull() || bitmap.Bits() == nullptr || bitmap.Stride() != width * 4) {
        throw RenderFailed_t(__FILE__, __LINE__, 8);
    }
    bitmap_ = std::move(bitmap);
    pixelCount_ = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(height);
    header_.size = kInfoHeaderSize;
    header_.width = width;
    header_.height = -height;
    header_.planes = 1;
    header_.bitCount = 32;
    header_.compression = 0;
    header_.sizeImage = pixelCount_ * 4;
}

void DibSection_t::LoadResource(std::uint32_t resourceId)
{
    LoadResource(win::GetResourceModule().GetFile(), resourceId);
}

void DibSection_t::LoadResource(const pal::ResourceFile_t& file, std::uint32_t resourceId)
{
    const auto bytes = file.Find(pal::ResourceKind_t::kBitmap, resourceId);
    if (!bytes) throw RenderFailed_t(__FILE__, __LINE__, 1813);
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()))) {
        throw RenderFailed_t(__FILE__, __LINE__, 1812);
    }
    LoadImage(image);
}

void DibSection_t::LoadImage(const QImage& image)
{
    Create(image.width(), image.height());
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::uint32_t* out = GetPixels();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        // Format_RGB32 keeps 0xFF in the top byte; the mask turns 0xFF102030 into 0x00102030.
        for (int x = 0; x < rgb.width(); ++x) *out++ = row[x] & 0x00FFFFFFu;
    }
}

std::int32_t DibSection_t::LoadFile(const std::string& path)
{
    std::vector<std::uint8_t> info, pixels;
    win::LoadBitmapFile(path, info, pixels);
    DecodedBitmap_t decoded;
    // Decoding comes before Create, so a malformed file leaves the section's earlier picture in
    // place.
    if (!DecodeBitmap(info, pixels, decoded)) throw glo::FileError_t(__FILE__, __LINE__, path);
    Create(decoded.width, decoded.height);
    std::copy(decoded.pixels.begin(), decoded.pixels.end(), GetPixels());
    return decoded.bitCount;
}

void DibSection_t::CreateFromBitmap(const pal::gui::Dc_t& source, std::int32_t width, std::int32_t height)
{
    Create(width, height);
    pal::gui::Dc_t memory;
    memory.SelectBitmap(&bitmap_);
    const bool copied = memory.BitBlt({0, 0}, {width, height}, source, {0, 0}, pal::gui::Rop_t::kSrcCopy);
    // Read at once, since End and SelectBitmap may change the last error. The result is checked
    // after the bitmap is deselected, so that a throw does not skip that step.
    const std::uint32_t error = pal::gui::Dc_t::LastError();
    memory.End();
    memory.SelectBitmap(nullptr);
    VerifyGdiCall(copied, error, __FILE__, __LINE__);
}

void DibSection_t::CopyBitmap(const pal::gui::Bitmap_t& bitmap)
{
    if (bitmap.IsNull()) throw RenderFailed_t(__FILE__, __LINE__, 87);
    LoadImage(bitmap.Image());
}

void DibSection_t::Draw(pal::gui::Dc_t& target) const
{
    glo::Assert(HasPixels(), __FILE__, __LINE__);
    VerifyGdiCall(target.DrawImage(pal::gui::Point_t{0, 0}, bitmap_.Image()), __FILE__, __LINE__);
}

void DibSection_t::WriteFile(const std::string& path) const
{
    glo::Assert(HasPixels(), __FILE__, __LINE__);
    const std::int32_t width = GetWidth(), height = GetHeight();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kPixelOffset + static_cast<std::size_t>(pixelCount_) * 4);
    bytes.push_back('B');
    bytes.push_back('M');
    Put32(bytes, pixelCount_ * 4 + kPixelOffset);
    Put32(bytes, 0);
    Put32(bytes, kPixelOffset);
    Put32(bytes, kInfoHeaderSize);
    Put32(bytes, static_cast<std::uint32_t>(width));
    // A positive height marks the rows as bottom-up, which the loop below follows; header_ holds
    // it negative and GetHeight turns the sign back.
    Put32(bytes, static_cast<std::uint32_t>(height));
    Put16(bytes, 1);
    Put16(bytes, 32);
    Put32(bytes, 0);
    Put32(bytes, header_.sizeImage);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, 0);
    Put32(bytes, 0);  // the empty colour entry
    const std::uint32_t* pixels = GetPixels();
    for (std::int32_t y = height - 1; y >= 0; --y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x) Put32(bytes, row[x] & 0x00FFFFFFu);
    }

    bin::basic_ofstream out(path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw glo::FileError_t(__FILE__, __LINE__, path);
}

// A null bitmap throws in CopyBitmap, before the file is touched.
void DibSection_t::SaveToFile(const pal::gui::Bitmap_t& bitmap, const std::string& path)
{
    DibSection_t section;
    section.CopyBitmap(bitmap);
    section.WriteFile(path);
}

} // namespace gdi
