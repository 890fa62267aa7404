#include "glo/GLO_SplitPath.h"

namespace win {

SplitPath_t::SplitPath_t(const std::string& path)
{
    std::string rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive_ = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    const auto slash = rest.find_last_of("/\\");
    if (slash != std::string::npos) {
        directory_ = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    const auto dot = rest.rfind('.');
    if (dot != std::string::npos) {
        extension_ = rest.substr(dot);
        rest.erase(dot);
    }
    fileName_ = rest;
}

} // namespace win
