#include "MAT_TestStrings.h"

#include "glo/GLO_Exception.h"
#include "support/SUP_StringEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace mattest {

std::string LoadTestString(std::uint32_t id)
{
    static const std::map<std::uint32_t, std::string> texts = {
        {8000, "Feet"},
        {8001, "Meters"},
        {8002, "Fathoms"},
        {8003, "Tenths of a foot"},
        {8004, "Decimeters"},
        {8005, "Statute"},
        {8006, "Metric"},
        {8007, "Nautical"},
        {8008, "Please enter a number."},
        {8009, "Please enter a number and nothing after it."},
        {8010, "Square feet and square miles"},
        {8011, "Square meters and square kilometers"},
        {8012, "Acres"},
        {8013, "Hectares"},
        {8014, "ft"},
        {8015, "m"},
        {8016, "fa"},
        {8017, "km"},
        {8018, "km/h"},
        {8019, "nm"},
        {8020, "kt"},
        {8021, "mi"},
        {8022, "mph"},
        {8023, "sq ft"},
        {8024, "sq mi"},
        {8025, "sq m"},
        {8026, "sq km"},
        {8027, "ac"},
        {8028, "ha"},
        {8029, "\xC2\xB0""C"},
        {8030, "\xC2\xB0""F"},
        {8031, "Celsius"},
        {8032, "Fahrenheit"},
        {8038, "Nautical with meters"},
    };
    const auto it = texts.find(id);
    return it != texts.end() ? it->second : "?" + std::to_string(id);
}

namespace {

// Every table is built once per process, on first use: the loader and the user's number locale
// (the C locale gives US English) must be in place before any test runs.
::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new support::StringEnvironment_t(&LoadTestString));

} // namespace
} // namespace mattest
