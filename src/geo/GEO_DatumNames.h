#ifndef GEO_DATUMNAMES_H
#define GEO_DATUMNAMES_H
// GEO_DatumNames.h - datum names: the fixed internal names that older settings stored, and the
// display names of the language resource file.

#include "geo/GEO_Datum.h"
#include "glo/GLO_Exception.h"

#include <map>
#include <string>

namespace geo {

class DatumNameNotFound_t : public glo::OutOfRange_t {
public:
    DatumNameNotFound_t(const char* sourceFile, unsigned line) : glo::OutOfRange_t(sourceFile, line) {}
};

// Internal name (case-sensitive) to id, ids 0 to 128; 129 has no internal name.
const std::map<std::string, Datums_t>& DatumInternalNames();
// Id to display name, ids 0 to 129, loaded from the string table when first used.
const std::map<Datums_t, std::string>& DatumNames();

// The display name; DatumNameNotFound_t outside 0 to 129.
const std::string& DatumName(Datums_t id);
// The id of an internal name; DatumNameNotFound_t when none matches exactly.
Datums_t DatumIdFromName(const std::string& internalName);

// The string id of a datum's display name: 5102 + id up to 126, then 5299, 5322 and 5209
// (129 shows the same name as 107).
std::uint32_t DatumNameStringId(Datums_t id);

} // namespace geo

#endif
