#include "gdi/GDI_Bitmap.h"

#include "gdi/GDI_Exception.h"

namespace gdi {

MaskBitmap_t::MaskBitmap_t(const DibSection_t& section, pal::gui::Color_t key)
{
    glo::Assert(section.HasPixels(), __FILE__, __LINE__);
    QImage mask(section.GetWidth(), section.GetHeight(), QImage::Format_Mono);
    if (mask.isNull()) throw RenderFailed_t(__FILE__, __LINE__, 8);
    mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mask.fill(0);
    for (std::int32_t y = 0; y < section.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < section.GetWidth(); ++x) {
            if (PixelIs(section.GetPixel(x, y), key)) mask.setPixel(x, y, 1);
        }
    }
    Image() = std::move(mask);
}

bool MaskBitmap_t::IsKey(std::int32_t x, std::int32_t y) const
{
    return Image().pixelIndex(x, y) == 1;
}

void Bitmap_t::Draw(pal::gui::Dc_t& target, std::int32_t x, std::int32_t y) const
{
    VerifyGdiCall(target.DrawImage(pal::gui::Point_t{x, y}, Image()), __FILE__, __LINE__);
}

OemBitmap_t::OemBitmap_t(std::uint32_t id)
{
    if (id != kObmCombo) return;
    // The drop-down arrow: a black triangle pointing down on the button face.
    QImage arrow(9, 6, QImage::Format_RGB32);
    arrow.fill(pal::gui::ToQColor(pal::gui::GetSysColor(pal::gui::SysColor_t::kBtnFace)));
    for (int row = 0; row < 4; ++row) {
        for (int x = 1 + row; x < 8 - row; ++x) arrow.setPixel(x, 1 + row, qRgb(0, 0, 0));
    }
    Image() = std::move(arrow);
}

void OemBitmap_t::DrawCentered(pal::gui::Dc_t& target, const pal::gui::Rect_t& rect) const
{
    if (IsNull()) return;
    const std::int32_t w = GetSize().cx, h = GetSize().cy;
    const std::int32_t rw = rect.Width(), rh = rect.Height();
    const std::int32_t copyW = w > rw ? rw : w;
    const std::int32_t sourceX = w > rw ? (w - rw) / 2 : 0;
    const std::int32_t destX = w < rw ? rect.left + (rw - w) / 2 : rect.left;
    const std::int32_t copyH = h > rh ? rh : h;
    const std::int32_t sourceY = h > rh ? (h - rh) / 2 : 0;
    const std::int32_t destY = h < rh ? rect.top + (rh - h) / 2 : rect.top;
    if (copyW <= 0 || copyH <= 0) return;
    const bool drawn = target.DrawImage(pal::gui::Rect_t{destX, destY, destX + copyW, destY + copyH}, Image(),
                                        pal::gui::Rect_t{sourceX, sourceY, sourceX + copyW, sourceY + copyH});
    VerifyGdiCall(drawn, __FILE__, __LINE__);
}

} // namespace gdi
