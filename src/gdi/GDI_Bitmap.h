#ifndef GDI_BITMAP_H
#define GDI_BITMAP_H
// GDI_Bitmap.h - monochrome masks from a key colour, bitmaps with an optional palette, and the
// system's predefined bitmaps.

#include "gdi/GDI_DibSection.h"
#include "gdi/GDI_Selectors.h"
#include "glo/GLO_NonCopyable.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <memory>

namespace gdi {

// White (1) where the section had the key colour, black (0) elsewhere.
class MaskBitmap_t : public pal::gui::Bitmap_t, public glo::NonCopyable_t {
public:
    MaskBitmap_t(const DibSection_t& section, pal::gui::Color_t key);
    bool IsKey(std::int32_t x, std::int32_t y) const;
};

class Bitmap_t : public pal::gui::Bitmap_t {
public:
    Bitmap_t() = default;
    explicit Bitmap_t(QImage image) : pal::gui::Bitmap_t(std::move(image)) {}
    void SetPalette(std::unique_ptr<Palette_t> palette) { palette_ = std::move(palette); }
    const Palette_t* GetPalette() const noexcept { return palette_.get(); }
    // Blits the whole bitmap to (x, y); the palette matters only on palette devices, which
    // never occur here.
    void Draw(pal::gui::Dc_t& target, std::int32_t x, std::int32_t y) const;

private:
    std::unique_ptr<Palette_t> palette_;
};

// Predefined system bitmaps by id.
enum : std::uint32_t { kObmCombo = 32738 };

class OemBitmap_t : public pal::gui::Bitmap_t {
public:
    // An unknown id leaves the bitmap empty.
    explicit OemBitmap_t(std::uint32_t id);
    // Centred in the rectangle; a bitmap larger than the rectangle shows its centre part.
    void DrawCentered(pal::gui::Dc_t& target, const pal::gui::Rect_t& rect) const;
};

} // namespace gdi

#endif
