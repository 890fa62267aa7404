#ifndef GPX_TIME_H
#define GPX_TIME_H
// GPX_Time.h - times of GPX files, which are UTC by the GPX standard: a time written without a
// zone is read as UTC, not as the computer's local time. A file's time is kept whole (any year,
// the fraction of the second); the user data holds whole seconds from 1970 to 2038 only.

#include "glo/GLO_Time.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_TypeConverters.h"

#include <cstdint>
#include <optional>
#include <string>

namespace gpx {

// Seconds since 1970-01-01 00:00:00 UTC (negative before) and nanoseconds of the fraction.
struct Moment_t {
    Moment_t() = default;
    Moment_t(glo::Time_t time) : seconds(time.GetSeconds()) {}  // NOLINT: implicit by design
    Moment_t(std::int64_t seconds_, std::uint32_t nanoseconds_) : seconds(seconds_), nanoseconds(nanoseconds_) {}

    std::int64_t GetSeconds() const noexcept { return seconds; }

    friend bool operator==(const Moment_t& a, const Moment_t& b)
    {
        return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds;
    }
    friend bool operator!=(const Moment_t& a, const Moment_t& b) { return !(a == b); }

    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;  // 0 to 999,999,999
};

// The moment as the user data keeps it: the nearest whole second (halves up). Empty when that
// lies outside 1970-01-01T00:00:00Z to 2038-01-19T03:14:07Z.
std::optional<glo::Time_t> ToUserTime(const Moment_t& moment);

struct utcDateTimeConverter_t {
    using Value_t = Moment_t;
    static std::wstring ToText(const Value_t& value) { return xml::FormatDateTime(value.seconds, value.nanoseconds); }
    // As xml::dateTimeConverter_t, with "Z" taken for a missing zone, at any year and with the
    // fraction kept. A text that is no xs:dateTime throws glo::InvalidInput_t.
    static Value_t FromText(const std::wstring& text);
};

using DateTime_t = xml::SchemaBuiltIn_t<utcDateTimeConverter_t>;

} // namespace gpx

#endif
