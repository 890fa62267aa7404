#ifndef TRANSFERTOOL_APP_TEXT_H
#define TRANSFERTOOL_APP_TEXT_H
// APP_Text.h - Moravel's texts from its language file.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace app {

// The string with its placeholders filled; a missing string throws win::EnvironmentError_t.
std::string Text(std::uint32_t id, const std::vector<std::string>& args = {});
// The text of a count of things: the singular string when count is 1, else the plural one, with
// the count as %0 and rest from %1 on.
std::string CountText(std::uint32_t singular, std::uint32_t plural, std::size_t count,
                      std::vector<std::string> rest = {});
// Empty when the language file has no such string (or an empty one).
std::string OptionalText(std::uint32_t id);
// How a message is shown.
enum class Severity_t { kInformation, kWarning, kError };
// Tells the user in a message box, and always on standard error; with MORAVEL_QUIET_MESSAGES set
// (tests, runs without a display) on standard error only.
void Tell(const std::string& text, Severity_t severity = Severity_t::kInformation);
// What a failed transfer tells the user: the exception's own text; a failed consistency check
// (which has none) or another exception without a text says so, with the place it came from.
std::string FailureText(const std::exception& e);
// "&About..." shown as a title: "About...".
std::string StripAccelerator(const std::string& text);

} // namespace app

#endif
