#include "gpx/GPX_Symbols.h"

#include "glo/GLO_Exception.h"


namespace gpx {

namespace {

// Names of the built-in codes that have a meaning of their own; every other built-in code is
// "Symbol <code>", every custom one "Custom <n>". The texts never change: files depend on them.
struct NamedSymbol_t {
    SymbolCode_t code;
    const char* name;
};
const NamedSymbol_t kNamedSymbols[] = {
    {kDefaultSymbol, "Waypoint"},
    {kGeocacheSymbol, "Geocache"},
};

std::map<SymbolCode_t, std::string> BuildTable()
{
    std::map<SymbolCode_t, std::string> table;
    for (SymbolCode_t code = 0; code <= 220; ++code) table[code] = "Symbol " + std::to_string(code);
    for (SymbolCode_t n = 0; n < 64; ++n) table[500 + n] = "Custom " + std::to_string(n);
    for (const NamedSymbol_t& named : kNamedSymbols) table[named.code] = named.name;
    return table;
}

bool EqualIgnoringAsciiCase(const std::wstring& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const wchar_t x = a[i];
        const wchar_t y = static_cast<unsigned char>(b[i]);
        const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
        if (lower(x) != lower(y)) return false;
    }
    return true;
}

} // namespace

const std::map<SymbolCode_t, std::string>& SymbolTable()
{
    static const std::map<SymbolCode_t, std::string> table = BuildTable();
    return table;
}

SymbolCode_t SymbolFromName(const std::wstring& name)
{
    for (const auto& entry : SymbolTable())
        if (EqualIgnoringAsciiCase(name, entry.second)) return entry.first;
    return kDefaultSymbol;
}

const std::string& SymbolToName(SymbolCode_t code)
{
    const auto& table = SymbolTable();
    const auto found = table.find(code);
    if (found == table.end()) throw glo::OutOfRange_t("GPX_Symbol", 42);
    return found->second;
}

} // namespace gpx
