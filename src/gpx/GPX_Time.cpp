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

Moment_t utcDateTimeConverter_t::FromText(const std::wstring& text)
{
    xml::DateTimeValue_t value;
    if (!xml::ParseDateTimeValue(text, value))
        throw glo::InvalidInput_t("The text '" + xml::ToNarrow(text) + "' is not a valid date and time.", __FILE__,
                                  __LINE__);
    return Moment_t(value.seconds, value.nanoseconds);
}

} // namespace gpx
