#ifndef TESTS_MAT_MAT_TESTSTRINGS_H
#define TESTS_MAT_MAT_TESTSTRINGS_H
// MAT_TestStrings.h - the English unit names the tests load in place of the language resource file.

#include <cstdint>
#include <string>

namespace mattest {

// The text of a unit string id; "?<id>" for an id the unit tables have no business loading.
std::string LoadTestString(std::uint32_t id);

} // namespace mattest

#endif
