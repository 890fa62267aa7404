#ifndef APP_TEXT_H
#define APP_TEXT_H
// APP_Text.h - the shell's texts from the language resource file, with their placeholders
// filled. A string the file lacks (or no file loaded, as in tests) still shows its arguments,
// so a message never loses the path it is about.

#include "geo/GEO_Position.h"

#include <cstdint>
#include <string>
#include <vector>

namespace app {

// String id with %0.. %9 replaced by args ("%%" is a percent sign). Placeholders without an
// argument stay as they are; arguments no placeholder uses are appended after a blank.
std::string Text(std::uint32_t id, const std::vector<std::string>& args = {});
// The same over a text already loaded.
std::string FillText(const std::string& text, const std::vector<std::string>& args);

// A position as the user's position settings write it (grid, datum, the degrees' form), the
// same in the status bar, the lists and the dialogs; one the grid cannot express (outside its
// zone) in plain degrees with hemisphere letters.
std::string PositionText(const geo::Position_t& position);

} // namespace app

#endif
