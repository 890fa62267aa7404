#ifndef GPX_DECIMAL_H
#define GPX_DECIMAL_H
// GPX_Decimal.h - the text of coordinates and elevations: six decimals as a rule (47.500000), and
// as many more as the value needs to read back as the same number (47.3771234), so that what a
// file or the user data holds comes back unchanged. Other decimals keep six decimals.

#include "xml/XML_SchemaBuiltin.h"

#include <cstdint>
#include <string>

namespace gpx {

// Appends the value's text: fixed notation, at least six decimals, the fewest beyond them that
// read back as the same double ("inf" and "nan" as xml::decimalConverter_t writes them).
void AppendDecimal(std::string& out, double value);
std::wstring DecimalText(double value);

// The degrees of a position of the user data (a latitude or longitude in 2^31ths of a half
// circle) as the decimal of the fewest decimals (six to nine) that gives the same position again.
double UserDegrees(std::int32_t semicircles);

namespace detail {

// A decimal written by AppendDecimal: a latitude, longitude or elevation.
class ExactDecimal_t : public xml::Decimal_t {
public:
    ExactDecimal_t() = default;
    ExactDecimal_t(const xml::Decimal_t& value) : xml::Decimal_t(value) {}  // NOLINT: implicit by design
    ExactDecimal_t(double value) : xml::Decimal_t(value) {}                 // NOLINT: implicit by design
    ExactDecimal_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : xml::Decimal_t(node, stream) {}
    void WriteAsChild(const xml::DomElement_t& parent, const std::wstring& localName) const override;
    void WriteAsAttribute(const xml::DomElement_t& element, const std::wstring& name) const override;
};

} // namespace detail

} // namespace gpx

#endif
