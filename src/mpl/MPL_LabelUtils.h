#ifndef MPL_LABELUTILS_H
#define MPL_LABELUTILS_H
// MPL_LabelUtils.h - what the engine's label reader asks of the program: the prefix texts of
// road shields and exits, the label language of the user interface, and the conversion of a
// label into its display form.

#include "mapengine/core/MDB_MapRecord.h"

#include <cstdint>

namespace mpl {

// The prefix of shield code 1 to 6, or of code 32 (the exit prefix of points): a text of the
// language resources loaded on first use (codes 4 to 6 give one blank when blank is set); the
// empty text for every other code. Never null; valid until the process ends.
const char* LabelPrefixText(int code, bool blank);

// The map label language of a Windows language id; 0 (no label language preferred) for the
// languages multilingual maps do not mark.
std::uint8_t MapLanguageCodeOf(std::uint32_t languageId);
// The same for the user-interface language (the language of the resource file; 0 without one).
std::uint8_t MapLanguageCode();
std::uint32_t UiLanguageId();

// Rewrites an upper-case label of a code-page-1252 map into mixed case, in place and without
// changing its length, when the program's own code page is 1252 too; otherwise leaves it.
void LabelToUiText(const MDB_map_type* map, char* text);

// The names of area, line and point types, for objects without a label of their own: texts of
// the string table loaded on first use (safe from several threads) and kept for the process;
// the table's generic name for types it does not list, and an empty text for a few line types
// that need none. Never null. A point type hands out no prefix (null is stored into prefix).
const char* AreaTypeName(std::uint16_t type, std::uint8_t subtype);
const char* LineTypeName(std::uint16_t type, std::uint8_t subtype);
const char* PointTypeName(std::uint16_t type, std::uint8_t subtype, const char** prefix);

// Gives the engine these services (shield and exit prefixes, type names, the user-interface
// language).
void InstallEngineTextServices();

} // namespace mpl

#endif
