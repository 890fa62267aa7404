// AFX_StaticUtils.cpp - font fitting of static texts.

#include "afx/AFX_StaticUtils.h"

#include "glo/GLO_Exception.h"

#include <QFontMetrics>
#include <QLabel>

namespace afx {

namespace {

bool TextFits(QFont font, const QString& text, std::int32_t pixels, std::int32_t width, std::int32_t height)
{
    font.setPixelSize(pixels);
    const QSize size = QFontMetrics(font).size(Qt::TextSingleLine, text);
    return size.width() < width && size.height() < height;
}

} // namespace

std::int32_t FittedFontHeight(const QFont& font, const QString& text, std::int32_t width, std::int32_t height,
                              std::int32_t largest, std::int32_t smallest, bool* fits)
{
    glo::Assert(largest >= smallest, "AFX_StaticUtils", 111);
    std::int32_t low = smallest, high = largest, best = -1;
    while (low <= high) {
        const std::int32_t middle = low + (high - low) / 2;
        if (TextFits(font, text, middle, width, height)) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (fits != nullptr) *fits = best >= 0;
    return best >= 0 ? best : smallest;
}

std::int32_t FitStaticTextFont(QLabel& label, const QFont& font, std::int32_t largest, std::int32_t smallest)
{
    bool fits = false;
    const QString text = label.text();
    const std::int32_t pixels = FittedFontHeight(font, text, label.width(), label.height(), largest, smallest, &fits);
    QFont fitted = font;
    fitted.setPixelSize(pixels);
    Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignHCenter;
    if (!fits && QFontMetrics(fitted).horizontalAdvance(text) >= label.width()) alignment = Qt::AlignVCenter | Qt::AlignLeft;
    label.setWordWrap(false);
    if (label.alignment() != alignment) label.setAlignment(alignment);
    if (label.font() != fitted) label.setFont(fitted);
    return pixels;
}

} // namespace afx
