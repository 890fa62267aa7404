#ifndef GPX_TIME_H
#define GPX_TIME_H
// GPX_Time.h - times of GPX files, which are UTC by the GPX standard: a time written without a
// zone is read as UTC, not as the computer's local time.

#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_TypeConverters.h"

#include <string>

namespace gpx {

struct utcDateTimeConverter_t {
    using Value_t = glo::Time_t;
    static std::wstring ToText(Value_t value) { return xml::FormatDateTime(value); }
    // As xml::dateTimeConverter_t, with "Z" taken for a missing zone.
    static Value_t FromText(const std::wstring& text);
};

using DateTime_t = xml::SchemaBuiltIn_t<utcDateTimeConverter_t>;

} // namespace gpx

#endif
