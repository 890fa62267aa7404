#ifndef GLO_TIME_H
#define GLO_TIME_H
// GLO_Time.h - points in time (glo::Time_t: 32-bit seconds since 1970-01-01 00:00:00 UTC) and
// signed durations (glo::TimeSpan_t: seconds as a double), with the conversions to broken-down
// calendar time in UTC and in the computer's time zone (TZ).
//
// The C library's time_t is 64-bit here: every conversion checks the 32-bit range 0 to 2147483647
// itself and throws glo::OutOfRange_t outside it.

#include <cstdint>
#include <ctime>
#include <string>

namespace glo {

// The Windows calendar-time record.
struct SystemTime_t {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;       // 1 to 12
    std::uint16_t wDayOfWeek = 0;   // 0 is Sunday
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

class TimeSpan_t {
public:
    struct Split_t {
        std::int32_t days = 0;
        std::int16_t hours = 0;
        std::int16_t minutes = 0;
        double seconds = 0;
    };

    constexpr TimeSpan_t() = default;
    constexpr explicit TimeSpan_t(double seconds) : seconds_(seconds) {}

    constexpr double GetSeconds() const noexcept { return seconds_; }

    // Every part truncated toward zero, so all parts of a negative span are zero or negative.
    // A span that is not finite or exceeds the 32-bit day count throws glo::OutOfRange_t.
    Split_t Split() const;

    // Day style 0: "<days> <day word> " when days > 0; 1: days folded into the hours; other: days
    // dropped. Seconds style 0: ":ss"; 1: seconds rounded into the minutes (carrying into hours
    // and days); 2: seconds dropped.
    // hideZeroHours leaves out "h:" when no hours (and no counted days) are left.
    std::string Format(int dayStyle, int secondsStyle, bool hideZeroHours) const;
    std::string ToString() const { return Format(0, 0, false); }

    friend constexpr TimeSpan_t operator+(TimeSpan_t a, TimeSpan_t b) { return TimeSpan_t(a.seconds_ + b.seconds_); }
    friend constexpr TimeSpan_t operator-(TimeSpan_t a, TimeSpan_t b) { return TimeSpan_t(a.seconds_ - b.seconds_); }
    friend constexpr TimeSpan_t operator-(TimeSpan_t a) { return TimeSpan_t(-a.seconds_); }
    friend constexpr bool operator==(TimeSpan_t a, TimeSpan_t b) { return a.seconds_ == b.seconds_; }
    friend constexpr bool operator!=(TimeSpan_t a, TimeSpan_t b) { return a.seconds_ != b.seconds_; }
    friend constexpr bool operator<(TimeSpan_t a, TimeSpan_t b) { return a.seconds_ < b.seconds_; }

private:
    double seconds_ = 0;
};

class Time_t {
public:
    // The current time; asserts that the clock could be read and lies in the 32-bit range.
    Time_t();

    // Throws glo::OutOfRange_t outside 0 to 2147483647.
    static Time_t FromSeconds(std::int64_t seconds);
    // The moment at which a clock running at targetOffset from UTC shows these fields.
    static Time_t FromFields(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                             std::uint16_t minute, std::uint16_t second, TimeSpan_t targetOffset);
    static Time_t FromFieldsUtc(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                                std::uint16_t minute, std::uint16_t second);
    // FromFields with the caller's file and line for the failure (glo::OutOfRange_t listing the fields).
    static Time_t MakeTime(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
                           std::uint16_t minute, std::uint16_t second, TimeSpan_t targetOffset,
                           const char* sourceFile, unsigned line);

    // The span is rounded to whole seconds (halves away from zero); a result outside the 32-bit
    // range throws glo::OutOfRange_t.
    Time_t& operator+=(TimeSpan_t span);
    Time_t& operator-=(TimeSpan_t span);

    // a - b.
    static TimeSpan_t Difference(Time_t a, Time_t b);

    // UTC calendar time of the time plus offset seconds (the fraction of the sum is truncated).
    std::tm GetUtcTm(double offsetSeconds) const;

    std::int32_t GetSeconds() const noexcept { return seconds_; }

    friend bool operator==(Time_t a, Time_t b) { return a.seconds_ == b.seconds_; }
    friend bool operator!=(Time_t a, Time_t b) { return a.seconds_ != b.seconds_; }
    friend bool operator<(Time_t a, Time_t b) { return a.seconds_ < b.seconds_; }

private:
    explicit Time_t(std::int32_t seconds) : seconds_(seconds) {}

    std::int32_t seconds_;
};

// The computer's standard-time offset from UTC now (daylight saving not included).
TimeSpan_t LocalUtcOffset();
// The computer's full offset from UTC, daylight saving included, in force at a local calendar time.
TimeSpan_t LocalUtcOffsetAt(const std::tm& local);

SystemTime_t TmToSystemTime(const std::tm& tm);
std::tm TmFromSystemTime(const SystemTime_t& st);

} // namespace glo

#endif
