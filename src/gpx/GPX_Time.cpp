#include "gpx/GPX_Time.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_String.h"

#include <limits>

namespace gpx {

std::optional<glo::Time_t> ToUserTime(const Moment_t& moment)
{
    const std::int64_t seconds = moment.seconds + (moment.nanoseconds >= 500000000u ? 1 : 0);
    if (seconds < 0 || seconds > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return glo::Time_t::FromSeconds(seconds);
}

namespace {

// Many programs write the offset without its colon (ISO 8601's basic form, "+0100"): read as
// "+01:00". Only four digits right after the sign at the end, behind the seconds or a fraction.
bool WithOffsetColon(const std::wstring& text, std::wstring& out)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\n' || text[end - 1] == L'\r')) --end;
    if (end < 24) return false;
    const std::size_t sign = end - 5;
    if (text[sign] != L'+' && text[sign] != L'-') return false;
    for (std::size_t i = sign + 1; i < end; ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    const wchar_t before = text[sign - 1];
    if (before < L'0' || before > L'9') return false;
    out = text.substr(0, sign + 3) + L":" + text.substr(sign + 3);
    return true;
}

} // namespace

Moment_t utcDateTimeConverter_t::FromText(const std::wstring& text)
{
    xml::DateTimeValue_t value;
    std::wstring colon;
    if (!xml::ParseDateTimeValue(text, value) && !(WithOffsetColon(text, colon) && xml::ParseDateTimeValue(colon, value)))
        throw glo::InvalidInput_t("The text '" + xml::ToNarrow(text) + "' is not a valid date and time.", __FILE__,
                                  __LINE__);
    return Moment_t(value.seconds, value.nanoseconds);
}

} // namespace gpx
