#include "mat/MAT_NumberText.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_StringIds.h"
#include "win/WIN_Locale.h"

#include <ios>
#include <sstream>

namespace mat {

const std::locale& UserNumberLocale() { return glo::GetUserLocale(); }

std::string FormatNumberText(double value, bool fixed, std::int32_t digits, const std::locale& locale)
{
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
    return FormatNumberText(value, fixed, digits, UserNumberLocale());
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
    return ParseNumber(text, UserNumberLocale());
}

} // namespace mat
