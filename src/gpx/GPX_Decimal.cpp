/*
 * Turns coordinates and elevations into decimal text that reads back as the same number, and
 * stored positions into short degrees. The ExactDecimal_t writers pass their value through
 * DecimalText, so elements and attributes get the same form.
 */
#include "gpx/GPX_Decimal.h"

#include "geo/GEO_Position.h"

#include <charconv>
#include <cmath>

namespace gpx {

void AppendDecimal(std::string& out, double value)
{
    // The second conversion leaves eight characters free, as a point and six zeros may follow: 7
    // becomes "7.000000".
    char buffer[340];
    if (!std::isfinite(value)) {
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        out.append(buffer, result.ptr);
        return;
    }
    // The shortest fixed text that reads back as the value, then padded to six decimals.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 8, value, std::chars_format::fixed);
    char* end = result.ptr;
    const char* point = std::char_traits<char>::find(buffer, static_cast<std::size_t>(end - buffer), '.');
    if (!point) {
        *end++ = '.';
        point = end - 1;
    }
    while (end - point - 1 < 6) *end++ = '0';
    out.append(buffer, end);
}

std::wstring DecimalText(double value)
{
    std::string text;
    AppendDecimal(text, value);
    return std::wstring(text.begin(), text.end());
}

double UserDegrees(std::int32_t semicircles)
{
    const double degrees = geo::SemicirclesToDegrees(semicircles);
    double scale = 1e6;
    // One unit is about 0.000000084 degrees, finer than six decimals. For 1, six decimals give 0,
    // which reads back as 0; seven give 0.0000001, which reads back as 1 and is returned.
    for (int decimals = 6; decimals <= 9; ++decimals, scale *= 10) {
        const double rounded = std::round(degrees * scale) / scale;
        if (geo::DegreesToSemicircles(rounded) == semicircles) return rounded;
    }
    return degrees;
}

namespace detail {

void ExactDecimal_t::WriteAsChild(const xml::DomElement_t& parent, const std::wstring& localName) const
{
    xml::detail::WriteSimpleChild(parent, localName, DecimalText(Get()));
}

void ExactDecimal_t::WriteAsAttribute(const xml::DomElement_t& element, const std::wstring& name) const
{
    xml::detail::WriteSimpleAttribute(element, name, DecimalText(Get()));
}

} // namespace detail

} // namespace gpx
