#ifndef GPX_SYMBOLS_H
#define GPX_SYMBOLS_H
// GPX_Symbols.h - the names by which GPX files carry waypoint symbols ("sym"), one fixed table of
// untranslated names: a file names its symbols the same whichever language the program that
// wrote it speaks.

#include <cstdint>
#include <map>
#include <string>

namespace gpx {

// A waypoint symbol code: 0 to 220 built-in, 500 to 563 the user's own (500 + n from the custom
// bitmap numbered n).
using SymbolCode_t = std::uint32_t;
inline constexpr SymbolCode_t kDefaultSymbol = 18;
inline constexpr SymbolCode_t kGeocacheSymbol = 117;

// Every code with its name, in ascending code order; built on first use.
const std::map<SymbolCode_t, std::string>& SymbolTable();

// The code of a name, letters compared without regard to case (ASCII); a name that is not in the
// table, or an empty one, gives kDefaultSymbol.
SymbolCode_t SymbolFromName(const std::wstring& name);
// The name of a code; a code without one (221 to 499, above 563) throws glo::OutOfRange_t with
// an empty message.
const std::string& SymbolToName(SymbolCode_t code);

} // namespace gpx

#endif
