#ifndef MPL_LABELUTILS_H
#define MPL_LABELUTILS_H
// MPL_LabelUtils.h - what the engine's label reader asks of the program: the prefix texts of
// road shields and exits, the label language of the user interface, and the conversion of a
// label into its display form.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <string>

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
// The same for a text of that code page (0 stands for 1252).
void FoldSearchText(char* text, std::uint16_t codePage);
std::string FoldSearchText(std::string text, std::uint16_t codePage);

// The names of area, line and point types, for objects without a label of their own: texts of
// the string table loaded on first use (safe from several threads) and kept for the process;
// the table's generic name for types it does not list, and an empty text for a few line types
// that need none. Never null. A point type hands out no prefix (null is stored into prefix).
const char* AreaTypeName(std::uint16_t type, std::uint8_t subtype);
const char* LineTypeName(std::uint16_t type, std::uint8_t subtype);
const char* PointTypeName(std::uint16_t type, std::uint8_t subtype, const char** prefix);

// The same names as the transfer tool (Moravel) gives them: its tables lack the newer area
// types 0x88-0x8C, line types 0x47-0x4C and point types 0x2F, 0x109 and 0x110; its line types
// 0x20-0x25 take the generic name; point type 0x66 has one name for every subtype; and in a type
// with entries of single subtypes, a subtype without one takes the generic name rather than the
// name of the type's subtype 0.
const char* MoravelAreaTypeName(std::uint16_t type, std::uint8_t subtype);
const char* MoravelLineTypeName(std::uint16_t type, std::uint8_t subtype);
const char* MoravelPointTypeName(std::uint16_t type, std::uint8_t subtype, const char** prefix);

// Which program's type names the engine's label reader takes.
enum class TypeNameTables_t { kTarvik, kMoravel };

// Gives the engine these services (shield and exit prefixes, type names, the user-interface
// language).
void InstallEngineTextServices(TypeNameTables_t tables = TypeNameTables_t::kTarvik);

} // namespace mpl

#endif
