#include "mat/MAT_NumberText.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_StringIds.h"

#include <charconv>
#include <ios>
#include <sstream>
#include <system_error>

namespace mat {

// Unit texts are written and read with a point as the decimal separator whatever the user's
// language, so that a value reads back the same on every machine.
const std::locale& UnitNumberLocale()
{
    static const std::locale classic = std::locale::classic();
    return classic;
}

std::string FormatNumberText(double value, bool fixed, std::int32_t digits, const std::locale& locale)
{
    // The classic locale writes what std::to_chars writes (printf's %.*f and %g): without a
    // stream, whose making and imbuing cost more than the number itself.
    if (locale == std::locale::classic() && (!fixed || (digits >= 0 && digits <= 60))) {
        char text[400];
        const std::to_chars_result written = fixed ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits)
                                                   : std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
        if (written.ec == std::errc()) return std::string(text, written.ptr);
    }
    std::ostringstream out;
    out.imbue(locale);
    if (fixed) {
        out.setf(std::ios_base::fixed, std::ios_base::floatfield);
        out.precision(digits);
    }
    out << value;
    return out.str();
}

std::string FormatNumberText(double value, bool fixed, std::int32_t digits)
{
    return FormatNumberText(value, fixed, digits, UnitNumberLocale());
}

double ParseNumber(const std::string& text, const std::locale& locale)
{
    std::istringstream in(text);
    in.imbue(locale);
    double value = 0.0;
    in >> value;
    if (in.fail()) throw glo::InvalidInput_t(ids::kNotANumber, __FILE__, __LINE__);
    if (!in.eof()) throw glo::InvalidInput_t(ids::kCharactersAfterNumber, __FILE__, __LINE__);
    return value;
}

double ParseNumber(const std::string& text)
{
    return ParseNumber(text, UnitNumberLocale());
}

} // namespace mat
