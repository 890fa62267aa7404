#ifndef AFX_STATICUTILS_H
#define AFX_STATICUTILS_H
// AFX_StaticUtils.h - a static text whose font is fitted to the control: the largest height
// between the smallest and the largest at which the text is both narrower and lower than the
// control, found by halving the range.

#include <QFont>

#include <cstdint>

class QLabel;

namespace afx {

// Gives the label font at the fitted pixel height, centred; when even the smallest height is
// too wide, the smallest, left-aligned without wrapping. largest must not be below smallest
// (an internal error). Returns the height chosen. The search starts from the height the text
// would take scaled from the label's present font, so that a text of about the same width is
// fitted with few measurements (each new height costs the font engine a new face size).
std::int32_t FitStaticTextFont(QLabel& label, const QFont& font, std::int32_t largest, std::int32_t smallest);

// The largest pixel height in [smallest, largest] at which text fits in width x height (not
// wider and not higher than the room less one pixel); smallest when none fits. hint, when in
// the range, is where the search starts: a right guess is confirmed by two measurements (it
// fits, one more does not), a wrong one narrows the range that is then halved; as a text grows with
// its height, the height found is the one the halving of the whole range finds.
std::int32_t FittedFontHeight(const QFont& font, const QString& text, std::int32_t width, std::int32_t height,
                              std::int32_t largest, std::int32_t smallest, bool* fits = nullptr, std::int32_t hint = 0);

} // namespace afx

#endif
