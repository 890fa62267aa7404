#ifndef WIN_ENVIRONMENTERROR_H
#define WIN_ENVIRONMENTERROR_H
// WIN_EnvironmentError.h - a failure of the program environment (resource file, version
// information, folders, libraries): win::Error_t with a sentence naming the object that failed.

#include "win/WIN_Exception.h"

#include <cstdint>
#include <string>

namespace pal {
class SystemError_t;
}

namespace win {

class EnvironmentError_t : public Error_t {
public:
    // The message is FormatErrorMessage(code) followed by text and a line break.
    EnvironmentError_t(const char* sourceFile, unsigned line, std::uint32_t code, std::string text);

    // The sentence alone, for messages shown to the user.
    const std::string& GetText() const noexcept { return text_; }

private:
    std::string text_;
};

// Rethrows a platform-layer failure as EnvironmentError_t at the caller's place.
[[noreturn]] void ThrowEnvironmentError(const char* sourceFile, unsigned line, const pal::SystemError_t& error);

} // namespace win

#endif
