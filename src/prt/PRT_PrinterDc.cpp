// PRT_PrinterDc.cpp - the drawing context of a printed page.
#include "prt/PRT_PrinterDc.h"

#include <QFontMetrics>
#include <QPaintDevice>

namespace prt {

namespace {

// Draws text, filled rectangles and lines on a paint device through one QPainter, in device units.
// The font, alignment and background colour live in members that work without an active painter,
// so a context built only to measure can still select a font and give text extents. TextOut and
// ExtTextOut read those members when called, so a caller selects first and draws afterwards; the
// setters hand back the previous value for restoring.
QColor PrinterColor(Color_t c)
{
    // Palette-relative colours (0x02 in the top byte) are their plain colour on a printer.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

PrinterDc_t::PrinterDc_t(QPaintDevice& device, bool paint)
    : device_(device), horzRes_(device.width()), vertRes_(device.height()), dpiY_(device.logicalDpiY())
{
    if (!paint) return;
    painter_.begin(&device);
    painter_.setPen(Qt::black);
}

PrinterDc_t::~PrinterDc_t() { End(); }

void PrinterDc_t::End()
{
    if (painter_.isActive()) painter_.end();
}

QFont PrinterDc_t::SelectFont(const QFont& font)
{
    QFont previous = font_;
    font_ = font;
    if (painter_.isActive()) painter_.setFont(font_);
    return previous;
}

std::uint32_t PrinterDc_t::SetTextAlign(std::uint32_t align)
{
    const std::uint32_t previous = align_;
    align_ = align;
    return previous;
}

Color_t PrinterDc_t::SetBkColor(Color_t color)
{
    const Color_t previous = bkColor_;
    bkColor_ = color;
    return previous;
}

Size_t PrinterDc_t::GetTextExtent(const std::string& text) const
{
    const QFontMetrics metrics(font_, &device_);
    return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

void PrinterDc_t::TextOut(Point_t p, const std::string& text)
{
    const QString s = QString::fromStdString(text);
    const QFontMetrics metrics(font_, &device_);
    const int width = metrics.horizontalAdvance(s);
    int x = p.x;
    // kTaCenter (6) contains the kTaRight bit (2), so centre is tested first and by equality.
    // Centred at x = 500, a text 81 wide starts at 500 - 40 = 460.
    if ((align_ & kTaCenter) == kTaCenter)
        x -= width / 2;
    else if (align_ & kTaRight)
        x -= width;
    // drawText places the baseline, while p.y is the top of the text.
    painter_.drawText(QPoint(x, p.y + metrics.ascent()), s);
}

void PrinterDc_t::ExtTextOut(Point_t p, std::uint32_t options, const Rect_t& rect, const std::string& text)
{
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    // Keeps the clip set below from outlasting this call.
    painter_.save();
    if (options & kEtoOpaque) painter_.fillRect(r, PrinterColor(bkColor_));
    if (options & kEtoClipped) painter_.setClipRect(r, Qt::IntersectClip);
    TextOut(p, text);
    painter_.restore();
}

void PrinterDc_t::Line(Point_t from, Point_t to) { painter_.drawLine(from.x, from.y, to.x, to.y); }

} // namespace prt
