// APP_GpsFieldCtrl.cpp - the live value field.

#include "app/link/dlg/APP_GpsFieldCtrl.h"

#include "gdi/GDI_Font.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Dialog.h"

#include <algorithm>

namespace app {

namespace {

// Tried once per run; a class already registered under this name also passes the check.
void RegisterFieldClassOnce()
{
    static bool registered = false;
    if (registered) return;
    registered = true;
    const bool done = pal::gui::RegisterWindowClass(GpsFieldCtrl_t::kClassName, [](QWidget*) -> QWidget* { return nullptr; });
    glo::Assert(done || pal::gui::IsWindowClassRegistered(GpsFieldCtrl_t::kClassName), __FILE__, __LINE__);
}

constexpr std::int32_t kSmallestValueFont = 6;

// A negative height asks for a character height rather than a cell height, and width 0 lets the
// system choose the width that suits it.
pal::gui::LogFont_t FieldFont(std::int32_t height, std::int32_t weight)
{
    pal::gui::LogFont_t font = pal::gui::Font_t::Default().GetLogFont();
    font.height = height;
    font.width = 0;
    font.weight = weight;
    return font;
}

} // namespace

GpsFieldCtrl_t::GpsFieldCtrl_t()
{
    RegisterFieldClassOnce();
    SetColorScheme(0);
}

GpsFieldCtrl_t::~GpsFieldCtrl_t() { Destroy(); }

void GpsFieldCtrl_t::Redraw()
{
    if (!HasWindow()) return;
    Invalidate(false);
    UpdateNow();
}

void GpsFieldCtrl_t::SetText(const std::string& text)
{
    if (text == value_) return;
    value_ = text;
    // Paints before returning, so anything that should affect how the text looks, such as the
    // alignment, has to be set first.
    Redraw();
}

void GpsFieldCtrl_t::SetLabel(const std::string& label)
{
    if (label == caption_) return;
    caption_ = label;
    Redraw();
}

void GpsFieldCtrl_t::SetActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    Redraw();
}

// Without a window there is no width to measure and the answer is true. The panel inside is 4
// pixels narrower than the client width used here, so a centred text that just fits can still be
// drawn slightly smaller.
bool GpsFieldCtrl_t::FitsLargeValue(const std::string& text)
{
    if (!HasWindow()) return true;
    const pal::gui::Rect_t client = GetClientRect();
    pal::gui::ClientDc_t dc(*this);
    dc.SelectFont(pal::gui::Font_t(FontsFor(client.Height()).large));
    return dc.GetTextExtent(text).cx <= client.Width();
}

void GpsFieldCtrl_t::SetColorScheme(int scheme)
{
    background_ = scheme == 0 ? 0xFFFFFFu : 0x000000u;
    textColor_ = scheme == 0 ? 0x000000u : 0xB0FFFFu;
    Redraw();
}

// For a client height of 54, h is 50 and the heights are 20 for the caption, 48 for a value alone
// and 30 for a value under a caption: caption and value together fill h.
GpsFieldCtrl_t::Fonts_t GpsFieldCtrl_t::FontsFor(std::int32_t clientHeight)
{
    const std::int32_t h = clientHeight - 4;
    return {FieldFont(-(2 * h / 5), 200), FieldFont(-(h - 2), 700), FieldFont(-(3 * h / 5), 700)};
}

void GpsFieldCtrl_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    const pal::gui::Rect_t client = GetClientRect();
    gdi::DrawSunkenPanel(dc, client, background_, true);
    const pal::gui::Rect_t inner{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    // Restoring this state at the end undoes the clipping, fonts, colours and alignment in one
    // step.
    const int saved = dc.Save();
    dc.IntersectClipRect(inner);
    dc.SetTextColor(active_ ? textColor_ : kInactiveText);
    dc.SetBkMode(pal::gui::BkMode_t::kTransparent);
    const Fonts_t fonts = FontsFor(client.Height());
    if (!caption_.empty()) {
        dc.SelectFont(pal::gui::Font_t(fonts.caption));
        dc.SetTextAlign(pal::gui::kTaLeft | pal::gui::kTaTop);
        dc.TextOut({inner.left + 1, client.top}, caption_);
    }
    if (!value_.empty()) {
        // Only this exact pair of flags anchors the text at the left edge; with other flags the
        // anchor is the middle of the field.
        const bool bottomLeft = align_ == (pal::gui::kTaBottom | pal::gui::kTaLeft);
        pal::gui::LogFont_t font = caption_.empty() ? fonts.large : fonts.value;
        dc.SelectFont(pal::gui::Font_t(font));
        // A centred value wider than the field is drawn smaller, so that none of it is cut off
        // (a left-aligned one keeps its size and shows its start).
        const std::int32_t wide = dc.GetTextExtent(value_).cx, room = inner.Width();
        // A room of zero or less, in a very narrow field, would give a meaningless height.
        if (!bottomLeft && wide > room && room > 0) {
            // Scales the height by room over width, multiplying in 64 bits so that the product
            // cannot overflow: height 48, room 96 and width 120 give 38. At the smallest font a
            // long text can still be clipped.
            font.height = -std::max<std::int32_t>(kSmallestValueFont, static_cast<std::int32_t>(std::int64_t(-font.height) * room / wide));
            dc.SelectFont(pal::gui::Font_t(font));
        }
        dc.SetTextAlign(align_);
        dc.TextOut({bottomLeft ? inner.left : (inner.left + inner.right) / 2, inner.bottom}, value_);
    }
    dc.Restore(saved);
}

} // namespace app
