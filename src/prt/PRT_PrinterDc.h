#ifndef PRT_PRINTERDC_H
#define PRT_PRINTERDC_H
// PRT_PrinterDc.h - the drawing context of a printed page: a painter over a printer (or over an
// image in tests) in device units, with the text alignment, background colour and font the
// table printing uses. HORZRES and VERTRES are the device's page size in pixels.

#include "pal/gui/PAL_GuiTypes.h"

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <string>

class QPaintDevice;

namespace prt {

using pal::gui::Color_t;
using pal::gui::Point_t;
using pal::gui::Rect_t;
using pal::gui::Size_t;

// Text alignment and ExtTextOut options, as the drawing layer numbers them.
enum : std::uint32_t { kTaLeft = 0, kTaRight = 2, kTaCenter = 6 };
enum : std::uint32_t { kEtoOpaque = 2, kEtoClipped = 4 };

class PrinterDc_t {
public:
    // Paints on the device until destroyed (or End); without paint it only measures (no page
    // is started, nothing reaches a printer).
    explicit PrinterDc_t(QPaintDevice& device, bool paint = true);
    ~PrinterDc_t();
    PrinterDc_t(const PrinterDc_t&) = delete;
    PrinterDc_t& operator=(const PrinterDc_t&) = delete;

    bool IsActive() const { return painter_.isActive(); }
    std::int32_t HorzRes() const noexcept { return horzRes_; }
    std::int32_t VertRes() const noexcept { return vertRes_; }
    std::int32_t LogPixelsY() const noexcept { return dpiY_; }

    QFont SelectFont(const QFont& font);
    const QFont& GetFont() const noexcept { return font_; }
    std::uint32_t SetTextAlign(std::uint32_t align);
    std::uint32_t GetTextAlign() const noexcept { return align_; }
    Color_t SetBkColor(Color_t color);
    // Text from the reference point (x, y): the top of the text; x by the alignment.
    void TextOut(Point_t p, const std::string& text);
    // The same, clipped to rect (kEtoClipped); kEtoOpaque fills rect with the background colour.
    void ExtTextOut(Point_t p, std::uint32_t options, const Rect_t& rect, const std::string& text);
    Size_t GetTextExtent(const std::string& text) const;
    void Line(Point_t from, Point_t to);
    QPainter& Painter() noexcept { return painter_; }
    void End();

private:
    QPaintDevice& device_;
    QPainter painter_;
    QFont font_;
    std::uint32_t align_ = kTaLeft;
    Color_t bkColor_ = 0xFFFFFF;
    std::int32_t horzRes_, vertRes_, dpiY_;
};

// The text alignment in force is put back when the scope ends, also by an exception.
class TextAlignSaver_t {
public:
    explicit TextAlignSaver_t(PrinterDc_t& dc) : dc_(dc), saved_(dc.GetTextAlign()) {}
    ~TextAlignSaver_t() { dc_.SetTextAlign(saved_); }
    TextAlignSaver_t(const TextAlignSaver_t&) = delete;
    TextAlignSaver_t& operator=(const TextAlignSaver_t&) = delete;

private:
    PrinterDc_t& dc_;
    std::uint32_t saved_;
};

} // namespace prt

#endif
