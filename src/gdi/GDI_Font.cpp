/*
 * Supplies the default fonts, a drawing context for reading the screen's colour format, and a
 * sunken panel. The context draws on its own one-pixel image; the panel puts down its fill first
 * and the edges over it.
 */
#include "gdi/GDI_Font.h"

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Selectors.h"

namespace gdi {

using pal::gui::Point_t;

pal::gui::Font_t GetDefaultGuiFont()
{
    return pal::gui::Font_t::Default();
}

pal::gui::LogFont_t MakeDefaultLogFont()
{
    const pal::gui::LogFont_t stock = pal::gui::DefaultGuiLogFont();
    pal::gui::LogFont_t font;
    font.height = 13;
    font.width = 0;
    font.escapement = 0;
    font.orientation = 0;
    font.weight = 400;
    font.italic = 0;
    font.underline = 0;
    font.strikeOut = 0;
    font.charSet = stock.charSet;
    font.outPrecision = kOutTtOnlyPrecis;
    font.clipPrecision = 0;
    font.quality = kProofQuality;
    font.pitchAndFamily = kVariablePitch | kFfSwiss;
    font.faceName = stock.faceName;
    return font;
}

DesktopDC_t::DesktopDC_t() : screen_(1, 1, QImage::Format_RGB32)
{
    if (screen_.isNull()) throw RenderFailed_t(__FILE__, __LINE__, 8);
    SetTarget(&screen_);
}

// The target is detached here because screen_ is destroyed before the base class, which would
// otherwise be left with a pointer to it. Nothing may be thrown out of a destructor, hence the
// catch.
DesktopDC_t::~DesktopDC_t()
{
    try {
        End();
        SetTarget(nullptr);
    } catch (...) {
    }
}

std::int32_t DesktopDC_t::GetColorDepth() const
{
    return GetDeviceCaps(pal::gui::DeviceCap_t::kPlanes) * GetDeviceCaps(pal::gui::DeviceCap_t::kBitsPixel);
}

void DrawSunkenPanel(pal::gui::Dc_t& dc, const pal::gui::Rect_t& rect, pal::gui::Color_t color, bool inner)
{
    using pal::gui::Pen_t;
    using pal::gui::PenStyle_t;
    using pal::gui::SysColor_t;
    // The right and bottom of the rectangle lie just outside it, so the last pixels are one less.
    std::int32_t l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
    dc.FillSolidRect(rect, color);

    ObjectSelector_t pens(dc);
    pens.SelectStock(kWhitePen);
    dc.MoveTo({l, b});
    dc.LineTo({r, b});
    dc.LineTo({r, t - 1});
    pens.Select(Pen_t{PenStyle_t::kSolid, 1, pal::gui::GetSysColor(SysColor_t::kBtnShadow)});
    // Starts at r - 1 to keep the white pixel in the top right corner.
    dc.MoveTo({r - 1, t});
    dc.LineTo({l, t});
    dc.LineTo({l, b});
    if (!inner) return;
    ++l;
    ++t;
    --r;
    --b;
    pens.Select(Pen_t{PenStyle_t::kSolid, 1, pal::gui::GetSysColor(SysColor_t::k3dLight)});
    dc.MoveTo({l, b});
    dc.LineTo({r, b});
    dc.LineTo({r, t - 1});
    pens.SelectStock(kBlackPen);
    dc.MoveTo({r - 1, t});
    dc.LineTo({l, t});
    dc.LineTo({l, b});
}

} // namespace gdi
