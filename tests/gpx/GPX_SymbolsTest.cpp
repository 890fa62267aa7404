// Symbol names of GPX files: one fixed table, both ways.

#include "glo/GLO_Exception.h"
#include "gpx/GPX_Symbols.h"

#include <gtest/gtest.h>

namespace {

TEST(GpxSymbols, EveryCodeHasOneNameThatLeadsBackToIt)
{
    const auto& table = gpx::SymbolTable();
    // 0 to 220 built in, 500 to 563 custom.
    EXPECT_EQ(table.size(), 285u);
    EXPECT_EQ(table.begin()->first, 0u);
    EXPECT_EQ(table.rbegin()->first, 563u);
    for (const auto& [code, name] : table) {
        EXPECT_EQ(gpx::SymbolFromName(std::wstring(name.begin(), name.end())), code) << name;
        EXPECT_EQ(gpx::SymbolToName(code), name);
    }
}

TEST(GpxSymbols, NamesMatchWithoutCaseAndUnknownOnesGetTheDefaultButUnnamedCodesHaveNone)
{
    struct Case_t {
        const wchar_t* name;
        gpx::SymbolCode_t code;
    };
    const Case_t cases[] = {
        {L"Waypoint", gpx::kDefaultSymbol}, {L"GEOCACHE", gpx::kGeocacheSymbol}, {L"geocache", gpx::kGeocacheSymbol},
        {L"Geocache ", gpx::kDefaultSymbol}, {L"", gpx::kDefaultSymbol},          {L"Flag, Blue", gpx::kDefaultSymbol},
        {L"custom 7", 507},                 {L"Symbol 220", 220},                  {L"Symbol 221", gpx::kDefaultSymbol},
    };
    for (const Case_t& c : cases) EXPECT_EQ(gpx::SymbolFromName(c.name), c.code) << std::string(c.name, c.name + wcslen(c.name));
    // Codes without a name have no name to write: the lookup fails, and with it the export.
    for (gpx::SymbolCode_t code : {221u, 499u, 564u}) EXPECT_THROW(gpx::SymbolToName(code), glo::OutOfRange_t) << code;
}

} // namespace
