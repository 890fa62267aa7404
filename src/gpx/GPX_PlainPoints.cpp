/*
 * Formats simple track points into a text buffer that is handed to the piece writer in large
 * chunks. Each added point is appended with indentation taken from the writer's current depth, and
 * its time is usually turned into digits by integer arithmetic alone. Text stays in the buffer
 * until it reaches the flush size or Flush is called, so the last points of a run need an explicit
 * Flush.
 */
#include "gpx/GPX_PlainPoints.h"

#include "gpx/GPX_Decimal.h"

#include <cstdint>

namespace gpx::detail {

namespace {

constexpr std::size_t kPlainPointsFlushSize = 1 << 16;

} // namespace

void PlainTrackPoints_t::Add(double lat, double lon, const std::optional<double>& ele,
                             const std::optional<Moment_t>& time)
{
    // Two spaces per open element. Comparing lengths is enough because the string holds nothing
    // but spaces, so it is rebuilt only when the depth changes.
    if (indent_.size() != 2 * writer_.Depth()) indent_.assign(2 * writer_.Depth(), ' ');
    const std::string& indent = indent_;
    text_ += '\n';
    text_ += indent;
    text_ += "<trkpt lat=\"";
    AppendDecimal(text_, lat);
    text_ += "\" lon=\"";
    AppendDecimal(text_, lon);
    text_ += '"';
    if (!ele && !time) {
        text_ += "/>";
    } else {
        text_ += '>';
        if (ele) {
            text_ += '\n', text_ += indent, text_ += "  <ele>";
            AppendDecimal(text_, *ele);
            text_ += "</ele>";
        }
        if (time) {
            text_ += '\n', text_ += indent, text_ += "  <time>";
            Time(*time);
            text_ += "</time>";
        }
        text_ += '\n', text_ += indent, text_ += "</trkpt>";
    }
    if (text_.size() >= kPlainPointsFlushSize) Flush();
}

void PlainTrackPoints_t::Flush()
{
    if (text_.empty()) return;
    writer_.Text(text_);
    text_.clear();
}

void PlainTrackPoints_t::Time(const Moment_t& moment)
{
    std::int64_t days = moment.seconds / 86400;
    std::int64_t rest = moment.seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a borrowed day: -1 second gives
    // day -1 and rest 86399, which is 1969-12-31T23:59:59Z.
    if (rest < 0) rest += 86400, --days;
    // Days since 1970-01-01 to the civil date (proleptic Gregorian calendar).
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are counted from March, which puts the leap day at the end of the counted year;
    // January and February therefore belong to the next civil year. Day 0 gives doy 306, mp 10,
    // day 1, month 1 and year 1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    // The fixed buffer below has room for whole seconds and four-digit years only; other moments
    // go through the general converter.
    if (moment.nanoseconds != 0 || year < 0 || year > 9999) {
        const std::wstring text = utcDateTimeConverter_t::ToText(moment);
        text_.append(text.begin(), text.end());
        return;
    }
    char buffer[21] = "0000-00-00T00:00:00Z";
    const auto put = [&](int at, std::int64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) buffer[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4), put(5, month, 2), put(8, day, 2);
    put(11, rest / 3600, 2), put(14, rest / 60 % 60, 2), put(17, rest % 60, 2);
    text_.append(buffer, 20);
}

} // namespace gpx::detail
