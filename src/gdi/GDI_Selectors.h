#ifndef GDI_SELECTORS_H
#define GDI_SELECTORS_H
// GDI_Selectors.h - scoped selection of drawing objects into a device context: each object
// puts back what its first selection displaced when the scope ends. Destructors never throw.

#include "glo/GLO_NonCopyable.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace gdi {

using Dc_t = pal::gui::Dc_t;

// Stock objects by their usual numbers.
enum : int {
    kWhiteBrush = 0, kLtGrayBrush = 1, kGrayBrush = 2, kDkGrayBrush = 3, kBlackBrush = 4, kNullBrush = 5,
    kWhitePen = 6, kBlackPen = 7, kNullPen = 8, kDefaultGuiFont = 17,
};
pal::gui::Pen_t StockPen(int index);
pal::gui::Brush_t StockBrush(int index);

// One selector serves one kind of object (pens, or brushes, or fonts, or a bitmap).
class ObjectSelector_t : public glo::NonCopyable_t {
public:
    explicit ObjectSelector_t(Dc_t& dc) : dc_(&dc) {}
    virtual ~ObjectSelector_t();

    void Select(const pal::gui::Pen_t& pen);
    void Select(const pal::gui::Brush_t& brush);
    void Select(const pal::gui::Font_t& font);
    // A bitmap into a memory context; the context draws on it in place.
    void Select(pal::gui::Bitmap_t& bitmap);
    // A stock pen, brush or font; an unknown index throws RenderFailed_t.
    void SelectStock(int index);

private:
    using Displaced_t = std::variant<std::monostate, pal::gui::Pen_t, pal::gui::Brush_t, pal::gui::Font_t,
                                     pal::gui::Bitmap_t*>;
    template <class T>
    void Remember(T displaced)
    {
        if (displaced_.index() == 0) displaced_ = std::move(displaced);
    }

    Dc_t* dc_;
    Displaced_t displaced_;
};

class SmartGdiObj_t : public glo::NonCopyable_t {
public:
    explicit SmartGdiObj_t(Dc_t& dc) : dc_(&dc) {}
    virtual ~SmartGdiObj_t() = default;

protected:
    Dc_t* dc_;
};

class SmartPen_t : public SmartGdiObj_t {
public:
    explicit SmartPen_t(Dc_t& dc) : SmartGdiObj_t(dc) {}
    SmartPen_t(Dc_t& dc, pal::gui::PenStyle_t style, std::int32_t width, pal::gui::Color_t color);
    ~SmartPen_t() override;
    // A second Create throws glo::Exception_t.
    void Create(pal::gui::PenStyle_t style, std::int32_t width, pal::gui::Color_t color);

private:
    std::optional<pal::gui::Pen_t> previous_;
};

class SmartBrush_t : public SmartGdiObj_t {
public:
    // A solid brush of the colour.
    SmartBrush_t(Dc_t& dc, pal::gui::Color_t color);
    // Selects somebody else's brush.
    SmartBrush_t(Dc_t& dc, const pal::gui::Brush_t& brush);
    ~SmartBrush_t() override;

private:
    std::optional<pal::gui::Brush_t> previous_;
};

class SmartFont_t : public SmartGdiObj_t {
public:
    explicit SmartFont_t(Dc_t& dc) : SmartGdiObj_t(dc) {}
    SmartFont_t(Dc_t& dc, const pal::gui::Font_t* font);
    ~SmartFont_t() override;
    // A second selection throws glo::Exception_t.
    void Select(const pal::gui::Font_t& font);

private:
    std::optional<pal::gui::Font_t> previous_;
};

// A logical palette: colour by index. Screens here are never palette devices, so selecting
// and realising a palette change nothing; the type keeps the drawing code's shape.
struct Palette_t {
    std::vector<pal::gui::Color_t> entries;
};

class SmartPalette_t : public glo::NonCopyable_t {
public:
    SmartPalette_t(Dc_t&, const Palette_t&) {}
    ~SmartPalette_t() = default;
};

// Integer points for polyline and polygon calls, each coordinate rounded half away from zero.
class SmartPointBuffer_t {
public:
    SmartPointBuffer_t() = default;
    template <class It>
    SmartPointBuffer_t(It first, It last)
    {
        for (; first != last; ++first) Add(first->x, first->y);
    }
    void Add(double x, double y);
    const std::vector<pal::gui::Point_t>& Points() const noexcept { return points_; }
    std::size_t GetCount() const noexcept { return points_.size(); }

private:
    std::vector<pal::gui::Point_t> points_;
};

// Rounds half away from zero.
std::int32_t RoundToInt(double value);

} // namespace gdi

#endif
