/*
 * Selects drawing objects into a device context and keeps what they displaced, so that the
 * destructors can select it again. ObjectSelector_t may select repeatedly and holds on to the
 * first displaced object, while the pen and font classes accept a single selection. The kept value
 * doubles as the mark that a selection took place; if it is unset, the destructor leaves the
 * context alone.
 */
#include "gdi/GDI_Selectors.h"

#include "gdi/GDI_Exception.h"

#include <cmath>

namespace gdi {

using pal::gui::Brush_t;
using pal::gui::Pen_t;
using pal::gui::PenStyle_t;
using pal::gui::Rgb;

// Returns a new pen by value; an index that is not a stock pen throws, brush numbers included.
Pen_t StockPen(int index)
{
    switch (index) {
    case kWhitePen: return Pen_t{PenStyle_t::kSolid, 1, Rgb(255, 255, 255)};
    case kBlackPen: return Pen_t{PenStyle_t::kSolid, 1, Rgb(0, 0, 0)};
    case kNullPen: return Pen_t{PenStyle_t::kNull, 1, 0};
    default: throw RenderFailed_t(__FILE__, __LINE__, 87);
    }
}

Brush_t StockBrush(int index)
{
    switch (index) {
    case kWhiteBrush: return Brush_t::Solid(Rgb(255, 255, 255));
    case kLtGrayBrush: return Brush_t::Solid(Rgb(192, 192, 192));
    case kGrayBrush: return Brush_t::Solid(Rgb(128, 128, 128));
    case kDkGrayBrush: return Brush_t::Solid(Rgb(64, 64, 64));
    case kBlackBrush: return Brush_t::Solid(Rgb(0, 0, 0));
    case kNullBrush: return Brush_t::Null();
    default: throw RenderFailed_t(__FILE__, __LINE__, 87);
    }
}

ObjectSelector_t::~ObjectSelector_t()
{
    try {
        // The variant holds the kind that was displaced first, and its empty state matches no
        // branch. Objects of another kind selected later through the same selector are not put
        // back.
        if (auto* pen = std::get_if<Pen_t>(&displaced_)) dc_->SelectPen(*pen);
        else if (auto* brush = std::get_if<Brush_t>(&displaced_)) dc_->SelectBrush(*brush);
        else if (auto* font = std::get_if<pal::gui::Font_t>(&displaced_)) dc_->SelectFont(*font);
        else if (auto* bitmap = std::get_if<pal::gui::Bitmap_t*>(&displaced_)) dc_->SelectBitmap(*bitmap);
    } catch (...) {
    }
}

void ObjectSelector_t::Select(const Pen_t& pen)
{
    // Remember ignores all but the first call: if pen A displaces P and pen B then displaces A, P
    // is still the one restored.
    Remember(dc_->SelectPen(pen));
}

void ObjectSelector_t::Select(const Brush_t& brush)
{
    Remember(dc_->SelectBrush(brush));
}

void ObjectSelector_t::Select(const pal::gui::Font_t& font)
{
    Remember(dc_->SelectFont(font));
}

void ObjectSelector_t::Select(pal::gui::Bitmap_t& bitmap)
{
    // Checked before selecting, so a null bitmap leaves the context and the remembered object
    // unchanged.
    if (bitmap.IsNull()) throw RenderFailed_t(__FILE__, __LINE__, 87);
    Remember(dc_->SelectBitmap(&bitmap));
}

void ObjectSelector_t::SelectStock(int index)
{
    // Whatever is neither a stock pen nor the default font goes to StockBrush, which throws for
    // unknown numbers.
    if (index == kWhitePen || index == kBlackPen || index == kNullPen) Select(StockPen(index));
    else if (index == kDefaultGuiFont) Select(pal::gui::Font_t::Default());
    else Select(StockBrush(index));
}

SmartPen_t::SmartPen_t(Dc_t& dc, PenStyle_t style, std::int32_t width, pal::gui::Color_t color) : SmartGdiObj_t(dc)
{
    Create(style, width, color);
}

SmartPen_t::~SmartPen_t()
{
    try {
        if (previous_) dc_->SelectPen(*previous_);
    } catch (...) {
    }
}

void SmartPen_t::Create(PenStyle_t style, std::int32_t width, pal::gui::Color_t color)
{
    // A second selection would overwrite the original pen in previous_, and the destructor would
    // then restore the wrong one.
    if (previous_) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    previous_ = dc_->SelectPen(Pen_t{style, width, color});
}

SmartBrush_t::SmartBrush_t(Dc_t& dc, pal::gui::Color_t color) : SmartBrush_t(dc, Brush_t::Solid(color)) {}

SmartBrush_t::SmartBrush_t(Dc_t& dc, const Brush_t& brush) : SmartGdiObj_t(dc)
{
    previous_ = dc_->SelectBrush(brush);
}

SmartBrush_t::~SmartBrush_t()
{
    try {
        if (previous_) dc_->SelectBrush(*previous_);
    } catch (...) {
    }
}

SmartFont_t::SmartFont_t(Dc_t& dc, const pal::gui::Font_t* font) : SmartGdiObj_t(dc)
{
    // With a null font nothing is selected, and one later call of Select is still accepted.
    if (font != nullptr) Select(*font);
}

SmartFont_t::~SmartFont_t()
{
    try {
        if (previous_) dc_->SelectFont(*previous_);
    } catch (...) {
    }
}

void SmartFont_t::Select(const pal::gui::Font_t& font)
{
    if (previous_) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    previous_ = dc_->SelectFont(font);
}

std::int32_t RoundToInt(double value)
{
    // 2.5 gives 3 and -2.5 gives -3. The rounded value must fit in 32 bits, as the cast does not
    // check it.
    return static_cast<std::int32_t>(std::round(value));
}

void SmartPointBuffer_t::Add(double x, double y)
{
    points_.push_back({RoundToInt(x), RoundToInt(y)});
}

} // namespace gdi
