#ifndef GDI_FONT_H
#define GDI_FONT_H
// GDI_Font.h - the stock user-interface font, the font description of the system's own
// texts, the screen context and the sunken panel.

#include "pal/gui/PAL_Dc.h"

#include <QImage>

namespace gdi {

pal::gui::Font_t GetDefaultGuiFont();

enum : std::uint8_t { kOutTtOnlyPrecis = 7, kProofQuality = 2, kVariablePitch = 2, kFfSwiss = 0x20 };

// Height 13, weight 400, TrueType-only output, proof quality, variable-pitch Swiss, with the
// stock font's character set and face.
pal::gui::LogFont_t MakeDefaultLogFont();

// A context on the screen: for making compatible memory contexts and reading the screen's
// colour format. Drawing on it changes nothing visible.
class DesktopDC_t : public pal::gui::Dc_t {
public:
    DesktopDC_t();
    ~DesktopDC_t() override;

    // Planes times bits per pixel.
    std::int32_t GetColorDepth() const;

private:
    QImage screen_;
};

// Fills the rectangle with the colour and draws a sunken edge: white bottom and right, button
// shadow top and left; with inner, a second edge inside it in the 3-D light colour and black.
void DrawSunkenPanel(pal::gui::Dc_t& dc, const pal::gui::Rect_t& rect, pal::gui::Color_t color, bool inner);

} // namespace gdi

#endif
