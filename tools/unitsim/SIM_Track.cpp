// SIM_Track.cpp - scripted tracks and the timed points of a GPX file.

#include "SIM_Track.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

// The value of attribute name="..." (or '...') inside one start tag.
bool AttributeOf(const std::string& tag, const char* name, std::string& value)
{
    // The leading space keeps a name from matching the tail of a longer one, so "lat" is not found
    // inside xlat="1". The quote has to follow the equals sign directly, and the same kind of
    // quote ends the value.
    const std::string key = std::string(" ") + name + "=";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos || at + key.size() >= tag.size()) return false;
    const char quote = tag[at + key.size()];
    if (quote != '"' && quote != '\'') return false;
    const std::size_t end = tag.find(quote, at + key.size() + 1);
    if (end == std::string::npos) return false;
    value = tag.substr(at + key.size() + 1, end - at - key.size() - 1);
    return true;
}

// The text of the first <name>...</name> inside body.
bool ElementText(const std::string& body, const char* name, std::string& text)
{
    const std::string open = std::string("<") + name + ">";
    const std::size_t at = body.find(open);
    if (at == std::string::npos) return false;
    // The text runs to the next "</", whichever element that closes, so this suits elements
    // holding plain text: <time>X</time> gives X.
    const std::size_t end = body.find("</", at + open.size());
    if (end == std::string::npos) return false;
    text = body.substr(at + open.size(), end - at - open.size());
    return true;
}

bool ParseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start of the text when it read no number. Text after a number is
    // ignored ("12.5m" gives 12.5), while "nan" and "inf" are refused.
    return end != text.c_str() && std::isfinite(value);
}

} // namespace

bool ParseIsoTime(const std::string& text, std::int64_t& seconds)
{
    int year, month, day, hour, minute;
    double second;
    char tail[16] = {};
    const int fields = std::sscanf(text.c_str(), " %d-%d-%dT%d:%d:%lf%15s", &year, &month, &day, &hour, &minute, &second, tail);
    // Six fields are enough: without a tail the time counts as UTC. A second of 60 is let through
    // for leap seconds and lands on the first second of the next minute.
    if (fields < 6 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second >= 61)
        return false;
    // Days from the civil date (proleptic Gregorian), independent of the process's time zone.
    const int y = year - (month <= 2);
    // Years start in March here, which puts the leap day last; January and February belong to the
    // year before. The - 399 makes the division round down for negative years, so yoe stays within
    // 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 2024-05-01: era 5, yoe 24, doy 61, doe 8827, so days = 5 * 146097 + 8827 - 719468 =
    // 19844. The last term moves day 0 from 0000-03-01 to 1970-01-01.
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    seconds = days * 86400 + hour * 3600 + minute * 60 + static_cast<std::int64_t>(std::floor(second));
    int offsetHours = 0, offsetMinutes = 0;
    // A zone ahead of UTC is subtracted: 10:00:00+02:00 becomes 08:00:00 UTC. The minutes may be
    // missing ("+02"), and a tail of "Z" changes nothing.
    if ((tail[0] == '+' || tail[0] == '-') && std::sscanf(tail + 1, "%d:%d", &offsetHours, &offsetMinutes) >= 1) {
        const std::int64_t offset = offsetHours * 3600 + offsetMinutes * 60;
        seconds += tail[0] == '+' ? -offset : offset;
    }
    return true;
}

Track_t Track_t::Circle(std::size_t count)
{
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::vector<TrackPoint_t> points;
    for (std::size_t i = 0; i < count; ++i) {
        // The last point stays one step short of the first, so a replay closes the circle without
        // a doubled point; 120 points lie 3 degrees apart.
        const double angle = 2 * M_PI * static_cast<double>(i) / static_cast<double>(count);
        // About 190 m across near Luxembourg: a brisk walk.
        points.push_back({49.6116 + 0.0009 * std::sin(angle), 6.1319 + 0.0013 * std::cos(angle), 300 + 5 * std::sin(angle),
                          now + static_cast<std::int64_t>(i)});
    }
    return Track_t(std::move(points));
}

Track_t Track_t::FromGpx(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) throw glo::FileError_t(__FILE__, __LINE__, path);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string text = content.str();
    std::vector<TrackPoint_t> points;
    std::size_t at = 0;
    while ((at = text.find("<trkpt", at)) != std::string::npos) {
        const std::size_t tagEnd = text.find('>', at);
        if (tagEnd == std::string::npos) break;
        const std::string tag = text.substr(at, tagEnd - at);
        std::size_t bodyEnd = text.find("</trkpt>", tagEnd);
        // A point without a closing tag gets an empty body, hence no time, and is skipped below.
        if (bodyEnd == std::string::npos) bodyEnd = tagEnd;
        const std::string body = text.substr(tagEnd, bodyEnd - tagEnd);
        // Moved on before the checks, so that a skipped point cannot be found again and loop
        // forever.
        at = tagEnd;
        std::string latText, lonText, timeText, eleText;
        TrackPoint_t point;
        if (!AttributeOf(tag, "lat", latText) || !AttributeOf(tag, "lon", lonText) || !ElementText(body, "time", timeText))
            continue;
        if (!ParseNumber(latText, point.latitude) || !ParseNumber(lonText, point.longitude) ||
            std::fabs(point.latitude) > 90 || std::fabs(point.longitude) > 180 || !ParseIsoTime(timeText, point.time))
            continue;
        if (ElementText(body, "ele", eleText)) ParseNumber(eleText, point.elevation);
        points.push_back(point);
    }
    if (points.empty()) throw glo::OutOfRange_t(__FILE__, __LINE__, path + " holds no track point with a time");
    return Track_t(std::move(points));
}

std::int64_t Track_t::RoundSeconds() const
{
    if (points_.size() < 2) return 1;
    const std::int64_t span = points_.back().time - points_.front().time;
    // Without a usable span each point counts as one second, which still makes every round start
    // later than the one before.
    if (span <= 0) return static_cast<std::int64_t>(points_.size());
    // One interval: the mean step, so a pause at the end of the recording does not stretch it.
    const auto steps = static_cast<std::int64_t>(points_.size() - 1);
    // The mean step is rounded to the nearest second. For 120 points one second apart, span is
    // 119, interval (119 + 59) / 119 = 1, and a round lasts 120 seconds.
    const std::int64_t interval = std::max<std::int64_t>(1, (span + steps / 2) / steps);
    return span + interval;
}

TrackPoint_t Track_t::At(std::size_t n) const
{
    // With those 120 points, n = 250 gives point 10 of the third round, its time moved by 2 * 120
    // seconds.
    TrackPoint_t point = points_[n % points_.size()];
    point.time += static_cast<std::int64_t>(n / points_.size()) * RoundSeconds();
    return point;
}

} // namespace sim
