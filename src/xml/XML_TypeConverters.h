#ifndef XML_TYPECONVERTERS_H
#define XML_TYPECONVERTERS_H
// XML_TypeConverters.h - text forms of the XML Schema built-in types the bindings use.
// Numbers are written and read in the classic locale whatever the user's locale is.
//
// Reading: numbers skip leading white space and take the longest prefix that forms a number,
// ignoring the rest (as stream extraction does). Text that holds no number, or one outside the
// value type, throws glo::InvalidInput_t; so does a dateTime that is malformed or lies outside
// the range of glo::Time_t. Documents read with schemas never get that far with such text.

#include "glo/GLO_Time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace xml {

struct stringConverter_t {
    using Value_t = std::wstring;
    static std::wstring ToText(const Value_t& value) { return value; }
    static Value_t FromText(const std::wstring& text) { return text; }
};

struct booleanConverter_t {
    using Value_t = bool;
    static std::wstring ToText(Value_t value) { return value ? L"true" : L"false"; }
    // True for exactly "true" or "1".
    static Value_t FromText(const std::wstring& text) { return text == L"true" || text == L"1"; }
};

struct integerConverter_t {
    using Value_t = std::int32_t;
    static std::wstring ToText(Value_t value);
    static Value_t FromText(const std::wstring& text);
};

// Written with at least four digits ("-0044", "0999", "2004"); read up to the time zone ("Z",
// "+" or a "-" after the first character), which is dropped.
struct gYearConverter_t {
    using Value_t = std::int32_t;
    static std::wstring ToText(Value_t value);
    static Value_t FromText(const std::wstring& text);
};

struct unsignedIntConverter_t {
    using Value_t = std::uint32_t;
    static std::wstring ToText(Value_t value);
    static Value_t FromText(const std::wstring& text);
};

struct unsignedShortConverter_t {
    using Value_t = std::uint16_t;
    static std::wstring ToText(Value_t value);
    static Value_t FromText(const std::wstring& text);
};

// Written only.
struct unsignedByteConverter_t {
    using Value_t = std::uint8_t;
    static std::wstring ToText(Value_t value);
};

// Written in fixed notation with six decimals: 47.5 is "47.500000".
struct decimalConverter_t {
    using Value_t = double;
    static std::wstring ToText(Value_t value);
    static Value_t FromText(const std::wstring& text);
};

// Written only: two lower-case digits per byte.
struct hexBinaryConverter_t {
    using Value_t = std::vector<std::uint8_t>;
    static std::wstring ToText(const Value_t& value);
};

// Written in UTC as "YYYY-MM-DDThh:mm:ssZ"; read with its zone, a fraction of a second dropped,
// and without a zone as the computer's local standard time.
struct dateTimeConverter_t {
    using Value_t = glo::Time_t;
    static std::wstring ToText(Value_t value);
    static Value_t FromText(const std::wstring& text);
};

std::wstring FormatHexBinary(const std::vector<std::uint8_t>& bytes);
std::wstring FormatDateTime(glo::Time_t time);
glo::Time_t ParseDateTime(const std::wstring& text);

// An xs:dateTime at full range and precision: seconds since 1970-01-01 UTC (years before 1970
// negative) and the fraction of the second (digits past the ninth dropped). Without a zone the
// fields are taken as UTC and zoned is false.
struct DateTimeValue_t {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    bool zoned = false;
};
// False when the text is not an xs:dateTime.
bool ParseDateTimeValue(const std::wstring& text, DateTimeValue_t& value);
// "YYYY-MM-DDThh:mm:ss[.f]Z", the fraction without trailing zeros and only when not zero.
std::wstring FormatDateTime(std::int64_t seconds, std::uint32_t nanoseconds);

// A signed 16-bit number as stream extraction reads it; false when there is none or it is out of range.
bool ParseShort(const std::wstring& text, std::int16_t& value);

} // namespace xml

#endif
