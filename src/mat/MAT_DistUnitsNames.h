#ifndef MAT_DISTUNITSNAMES_H
#define MAT_DISTUNITSNAMES_H
// MAT_DistUnitsNames.h - the display names of the distance unit systems, and the fixed English
// keywords under which a unit system is stored as text.

#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace mat {

// A unit system with no display name, or a keyword that names none.
class DistUnitsNameNotFound_t : public glo::OutOfRange_t {
public:
    DistUnitsNameNotFound_t(const char* sourceFile, unsigned line);
};

// A string-table entry: its id and its text when the table was built.
struct StringEntry_t {
    std::uint32_t id;
    std::string text;
};

// Built on first use with the texts of the language resource file of that moment.
const std::map<DistUnitsTypes_t, StringEntry_t>& DistUnitsNames();
const std::string& GetDistUnitsName(DistUnitsTypes_t units);

// "Statute", "Metric", "Nautical", compared as exact byte strings; the nautical system with
// metres has no keyword.
const std::map<std::string, DistUnitsTypes_t>& DistUnitsKeywords();
DistUnitsTypes_t ParseDistUnitsType(const std::string& keyword);

} // namespace mat

#endif
