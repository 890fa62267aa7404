// AFX_StaticUtils.cpp - font fitting of static texts.

#include "afx/AFX_StaticUtils.h"

#include "glo/GLO_Exception.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace afx {

namespace {

// The font is taken by value, so the trial size never reaches the caller's font.
QSize TextSize(QFont font, const QString& text, std::int32_t pixels)
{
    font.setPixelSize(pixels);
    return QFontMetrics(font).size(Qt::TextSingleLine, text);
}

bool TextFits(const QFont& font, const QString& text, std::int32_t pixels, std::int32_t width, std::int32_t height)
{
    const QSize size = TextSize(font, text, pixels);
    return size.width() < width && size.height() < height;
}

// The height a text measured at pixels would take to fit, as sizes scale with the height.
std::int32_t ScaledHeight(const QSize& measured, std::int32_t pixels, std::int32_t width, std::int32_t height)
{
    // An empty text can measure zero, which would divide by zero below; the present height is then
    // kept as the guess.
    if (measured.width() <= 0 || measured.height() <= 0) return pixels;
    // The tighter axis decides. Text measuring 150 x 24 at 20 pixels in a room of 101 x 41 gives
    // min(100/150, 40/24) = 0.67, and 20 times that rounds down to 13.
    const double scale = std::min(double(width - 1) / measured.width(), double(height - 1) / measured.height());
    return static_cast<std::int32_t>(std::clamp(std::floor(pixels * scale), 1.0, 4096.0));
}

} // namespace

std::int32_t FittedFontHeight(const QFont& font, const QString& text, std::int32_t width, std::int32_t height,
                              std::int32_t largest, std::int32_t smallest, bool* fits, std::int32_t hint)
{
    glo::Assert(largest >= smallest, "AFX_StaticUtils", 111);
    // best stays -1 until some height has fitted. Heights below low are taken to fit and those
    // above high not to, which relies on the text growing with its height.
    std::int32_t low = smallest, high = largest, best = -1;
    // Starting from the hint: confirmed, or the side of it that holds the answer is halved.
    if (hint >= smallest && hint <= largest) {
        // With a range of 8 to 40 and a hint of 20, if 20 fits and 21 does not, high becomes 20
        // while low is 21, so the loop below never runs.
        if (TextFits(font, text, hint, width, height)) {
            best = hint;
            low = hint + 1;
            if (low <= high) {
                if (TextFits(font, text, low, width, height)) best = low++;
                else high = low - 1;
            }
        } else {
            high = hint - 1;
            // A guess one pixel too large is common after rounding, so the next lower height is
            // tried before any halving; if it fits, low passes high and the search is over.
            if (high >= low && TextFits(font, text, high, width, height)) {
                best = high;
                low = high + 1;
            }
        }
    }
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
    // The present font's height, scaled by how the text would fit at it, is the first guess.
    std::int32_t hint = 0;
    // pixelSize() is -1 for a font set in points. The hint then stays 0, and with a smallest
    // height above 0 the whole range is halved.
    const std::int32_t present = label.font().pixelSize();
    if (present >= smallest && present <= largest && label.font().family() == font.family())
        hint = std::clamp(ScaledHeight(TextSize(font, text, present), present, label.width(), label.height()), smallest, largest);
    const std::int32_t pixels = FittedFontHeight(font, text, label.width(), label.height(), largest, smallest, &fits, hint);
    QFont fitted = font;
    fitted.setPixelSize(pixels);
    Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignHCenter;
    // Left alignment keeps the start of the text visible when it is too wide. A text that is only
    // too high stays centred.
    if (!fits && QFontMetrics(fitted).horizontalAdvance(text) >= label.width()) alignment = Qt::AlignVCenter | Qt::AlignLeft;
    label.setWordWrap(false);
    // Alignment and font are set only when they differ, which spares the label a new layout and
    // repaint for an unchanged result.
    if (label.alignment() != alignment) label.setAlignment(alignment);
    if (label.font() != fitted) label.setFont(fitted);
    return pixels;
}

} // namespace afx
