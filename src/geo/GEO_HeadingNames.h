#ifndef GEO_HEADINGNAMES_H
#define GEO_HEADINGNAMES_H
// GEO_HeadingNames.h - heading display names from the string table, and the fixed English names
// the older text setting "Heading" stored.

#include "geo/GEO_Heading.h"
#include "glo/GLO_Exception.h"

#include <map>
#include <string>

namespace geo {

class HeadingNameNotFound_t : public glo::OutOfRange_t {
public:
    HeadingNameNotFound_t(const char* sourceFile, unsigned line) : glo::OutOfRange_t(sourceFile, line) {}
};

const std::map<Headings_t, std::string>& HeadingNames();
const std::map<std::string, Headings_t>& HeadingInternalNames();

// HeadingNameNotFound_t for an id without a name.
const std::string& HeadingName(Headings_t id);
// Exact, case-sensitive; HeadingNameNotFound_t on a miss.
Headings_t HeadingIdFromName(const std::string& internalName);

} // namespace geo

#endif
