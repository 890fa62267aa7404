#ifndef MAT_NUMBERTEXT_H
#define MAT_NUMBERTEXT_H
// MAT_NumberText.h - numbers as text and back: in the classic locale by default (the form unit texts
// are shown and typed in), or in an explicit locale.
// Numbers are never grouped, so that every text written here reads back.

#include <cstdint>
#include <locale>
#include <string>

namespace mat {

// The locale of unit texts: the classic one.
const std::locale& UnitNumberLocale();

// Fixed: fixed-point notation with that many digits after the decimal point. Not fixed: the
// stream's general notation with six significant digits (digits is not used).
std::string FormatNumberText(double value, bool fixed, std::int32_t digits, const std::locale& locale);
std::string FormatNumberText(double value, bool fixed, std::int32_t digits);

// The whole text read as a number; leading white space is skipped. Throws glo::InvalidInput_t
// with string ids::kNotANumber when no number starts the text, ids::kCharactersAfterNumber when
// anything (a blank too) follows it.
double ParseNumber(const std::string& text, const std::locale& locale);
double ParseNumber(const std::string& text);

} // namespace mat

#endif
