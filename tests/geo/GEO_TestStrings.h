#ifndef TESTS_GEO_GEO_TESTSTRINGS_H
#define TESTS_GEO_GEO_TESTSTRINGS_H
// GEO_TestStrings.h - the geodesy tests read their strings from the real Tarvik language file
// beside the test program, so names and messages are checked against what users will see.

#include <cstdint>
#include <string>

namespace geotest {

// The text of a string id in Tarvik_LANG.res; "?<id>" when the file has no such entry.
std::string LoadTestString(std::uint32_t id);
// Whether the language file has the entry.
bool HasTestString(std::uint32_t id);

} // namespace geotest

#endif
