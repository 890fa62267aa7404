#ifndef APP_MAPPROMPTS_H
#define APP_MAPPROMPTS_H
// APP_MapPrompts.h - the questions the map window's commands ask: the four-answer question of
// delete (yes, no, yes to all, no to all) and the message boxes. Tests answer instead of the user.

#include <cstdint>
#include <functional>
#include <string>

namespace app {

struct MapPrompts_t {
    // The generic query dialog: 6 yes, 7 no, 4115 yes to all, 4116 no to all.
    std::function<int(const std::string& text, const std::string& caption)> query;
    // A message box (pal::gui::MessageBox flags); the chosen button's id.
    std::function<std::int32_t(const std::string& text, std::uint32_t flags)> message;

    static MapPrompts_t& Instance();
};

} // namespace app

#endif
