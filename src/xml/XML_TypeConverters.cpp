#include "xml/XML_TypeConverters.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_String.h"

#include <charconv>
#include <cwchar>
#include <cmath>
#include <limits>
#include <string_view>

namespace xml {

namespace {

[[noreturn]] void ThrowInvalid(const char* type, const std::wstring& text, unsigned line)
{
    throw glo::InvalidInput_t(std::string("The text '") + ToNarrow(text) + "' is not a valid " + type + ".",
                              __FILE__, line);
}

bool IsStreamSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

std::size_t SkipSpace(std::wstring_view text, std::size_t i)
{
    while (i < text.size() && IsStreamSpace(text[i])) ++i;
    return i;
}

// Stream extraction of an integer of [minimum, maximum]: leading white space, a sign, then the
// digits; whatever follows them is ignored. False when there are no digits or the number is
// out of range. A minus sign is refused for unsigned types instead of wrapping.
bool ParseInteger(const std::wstring& text, std::int64_t minimum, std::int64_t maximum, std::int64_t& value)
{
    std::size_t i = SkipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    if (negative && minimum == 0) return false;
    if (i >= text.size() || !IsDigit(text[i])) return false;
    std::int64_t magnitude = 0;
    const std::int64_t limit = negative ? -minimum : maximum;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - L'0');
        if (magnitude > limit) return false;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

template <class Int_t>
Int_t ReadInteger(const char* type, const std::wstring& text, unsigned line)
{
    std::int64_t value = 0;
    if (!ParseInteger(text, std::numeric_limits<Int_t>::min(), std::numeric_limits<Int_t>::max(), value))
        ThrowInvalid(type, text, line);
    return static_cast<Int_t>(value);
}

std::wstring Widen(const char* begin, const char* end) { return std::wstring(begin, end); }

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

unsigned DaysInMonth(std::int64_t year, unsigned month)
{
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Reads exactly count digits (at least count when open-ended) at text[i]; advances i.
bool ReadDigits(std::wstring_view text, std::size_t& i, std::size_t count, bool openEnded, std::int64_t& value)
{
    const std::size_t start = i;
    value = 0;
    while (i < text.size() && IsDigit(text[i]) && (openEnded || i - start < count)) {
        value = value * 10 + (text[i] - L'0');
        ++i;
        if (i - start > 9) return false;
    }
    return i - start >= count;
}

bool Expect(std::wstring_view text, std::size_t& i, wchar_t c)
{
    if (i >= text.size() || text[i] != c) return false;
    ++i;
    return true;
}

} // namespace

bool ParseDateTimeValue(const std::wstring& text, DateTimeValue_t& value)
{
    std::size_t end = text.size();
    while (end > 0 && IsStreamSpace(text[end - 1])) --end;
    const std::wstring_view t(text.data(), end);
    std::size_t i = SkipSpace(t, 0);
    const bool negativeYear = i < t.size() && t[i] == L'-';
    if (negativeYear) ++i;
    std::int64_t year, month, day, hour, minute, second;
    if (!ReadDigits(t, i, 4, true, year) || !Expect(t, i, L'-') || !ReadDigits(t, i, 2, false, month) ||
        !Expect(t, i, L'-') || !ReadDigits(t, i, 2, false, day) || !Expect(t, i, L'T') ||
        !ReadDigits(t, i, 2, false, hour) || !Expect(t, i, L':') || !ReadDigits(t, i, 2, false, minute) ||
        !Expect(t, i, L':') || !ReadDigits(t, i, 2, false, second))
        return false;
    if (negativeYear) year = -year;
    std::uint32_t nanoseconds = 0;
    if (i < t.size() && t[i] == L'.') {
        std::size_t fraction = ++i;
        // Digits past the ninth are below a nanosecond: read, not kept.
        for (std::uint32_t scale = 100000000; i < t.size() && IsDigit(t[i]); ++i, scale /= 10)
            nanoseconds += static_cast<std::uint32_t>(t[i] - L'0') * scale;
        if (i == fraction) return false;
    }
    std::int64_t offset = 0;
    bool zoned = false;
    if (i < t.size() && t[i] == L'Z') {
        ++i;
        zoned = true;
    } else if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) {
        const bool negative = t[i++] == L'-';
        std::int64_t zoneHours, zoneMinutes;
        if (!ReadDigits(t, i, 2, false, zoneHours) || !Expect(t, i, L':') || !ReadDigits(t, i, 2, false, zoneMinutes))
            return false;
        if (zoneMinutes > 59 || zoneHours * 60 + zoneMinutes > 14 * 60) return false;
        offset = (zoneHours * 60 + zoneMinutes) * 60 * (negative ? -1 : 1);
        zoned = true;
    }
    if (i != t.size()) return false;
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, static_cast<unsigned>(month))) return false;
    if (minute > 59 || second > 59 || hour > 24 || (hour == 24 && (minute != 0 || second != 0 || nanoseconds != 0)))
        return false;
    value.seconds = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                    hour * 3600 + minute * 60 + second - offset;
    value.nanoseconds = nanoseconds;
    value.zoned = zoned;
    return true;
}

namespace {

// Seconds since 1970 of an xs:dateTime text, or false when the text does not have that shape.
// Without a zone the fields are the computer's local (standard) time; a fraction is dropped.
bool ParseDateTimeSeconds(const std::wstring& text, std::int64_t& seconds)
{
    DateTimeValue_t value;
    if (!ParseDateTimeValue(text, value)) return false;
    seconds = value.seconds;
    if (!value.zoned) seconds -= std::llround(glo::LocalUtcOffset().GetSeconds());
    return true;
}

} // namespace

std::wstring integerConverter_t::ToText(Value_t value) { return std::to_wstring(value); }

integerConverter_t::Value_t integerConverter_t::FromText(const std::wstring& text)
{
    return ReadInteger<Value_t>("integer", text, __LINE__);
}

std::wstring gYearConverter_t::ToText(Value_t value)
{
    // xs:gYear needs at least four digits: 44 BC is "-0044", not "-44".
    wchar_t buffer[16];
    std::swprintf(buffer, 16, L"%s%04lld", value < 0 ? "-" : "", std::llabs(static_cast<long long>(value)));
    return buffer;
}

gYearConverter_t::Value_t gYearConverter_t::FromText(const std::wstring& text)
{
    const std::size_t zone = text.find_first_of(L"Z+-", text.empty() || text[0] != L'-' ? 0 : 1);
    return ReadInteger<Value_t>("year", text.substr(0, zone), __LINE__);
}

std::wstring unsignedIntConverter_t::ToText(Value_t value) { return std::to_wstring(value); }

unsignedIntConverter_t::Value_t unsignedIntConverter_t::FromText(const std::wstring& text)
{
    return ReadInteger<Value_t>("unsigned integer", text, __LINE__);
}

std::wstring unsignedShortConverter_t::ToText(Value_t value) { return std::to_wstring(value); }

unsignedShortConverter_t::Value_t unsignedShortConverter_t::FromText(const std::wstring& text)
{
    return ReadInteger<Value_t>("unsigned short", text, __LINE__);
}

std::wstring unsignedByteConverter_t::ToText(Value_t value) { return std::to_wstring(unsigned{value}); }

std::wstring decimalConverter_t::ToText(Value_t value)
{
    // Fixed notation of the largest double takes 309 digits, six decimals and a sign.
    char buffer[330];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return Widen(buffer, result.ptr);
}

decimalConverter_t::Value_t decimalConverter_t::FromText(const std::wstring& text)
{
    std::size_t i = SkipSpace(text, 0);
    std::string number;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        if (text[i] == L'-') number.push_back('-');
        ++i;
    }
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) number.push_back(static_cast<char>(text[i]));
    if (i < text.size() && text[i] == L'.') {
        number.push_back('.');
        for (++i; i < text.size() && IsDigit(text[i]); ++i, ++digits) number.push_back(static_cast<char>(text[i]));
    }
    if (digits == 0) ThrowInvalid("decimal number", text, __LINE__);
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) exponent.push_back(static_cast<char>(text[j++]));
        const std::size_t first = j;
        for (; j < text.size() && IsDigit(text[j]) && j - first < 6; ++j) exponent.push_back(static_cast<char>(text[j]));
        if (j > first) number += exponent;
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value)) ThrowInvalid("decimal number", text, __LINE__);
    return value;
}

std::wstring hexBinaryConverter_t::ToText(const Value_t& value) { return FormatHexBinary(value); }

std::wstring dateTimeConverter_t::ToText(Value_t value) { return FormatDateTime(value); }

dateTimeConverter_t::Value_t dateTimeConverter_t::FromText(const std::wstring& text) { return ParseDateTime(text); }

std::wstring FormatHexBinary(const std::vector<std::uint8_t>& bytes)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

std::wstring FormatDateTime(glo::Time_t time) { return FormatDateTime(time.GetSeconds(), 0); }

std::wstring FormatDateTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    std::int64_t year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    wchar_t buffer[48];
    std::swprintf(buffer, 48, L"%s%04lld-%02u-%02uT%02lld:%02lld:%02lld", year < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(static_cast<long long>(year))), month, day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    std::wstring text = buffer;
    if (nanoseconds != 0) {
        std::swprintf(buffer, 48, L".%09u", static_cast<unsigned>(nanoseconds % 1000000000u));
        std::wstring fraction = buffer;
        while (fraction.back() == L'0') fraction.pop_back();
        text += fraction;
    }
    return text + L"Z";
}

glo::Time_t ParseDateTime(const std::wstring& text)
{
    std::int64_t seconds = 0;
    if (!ParseDateTimeSeconds(text, seconds)) ThrowInvalid("date and time", text, __LINE__);
    if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max())
        throw glo::InvalidInput_t("The time '" + ToNarrow(text) + "' lies outside the range this program can hold.",
                                  __FILE__, __LINE__);
    return glo::Time_t::FromSeconds(seconds);
}

bool ParseShort(const std::wstring& text, std::int16_t& value)
{
    std::int64_t number = 0;
    if (!ParseInteger(text, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(),
                      number))
        return false;
    value = static_cast<std::int16_t>(number);
    return true;
}

} // namespace xml
