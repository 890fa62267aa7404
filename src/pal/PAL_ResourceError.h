#ifndef PAL_RESOURCEERROR_H
#define PAL_RESOURCEERROR_H
// PAL_ResourceError.h - a resource file or version block that cannot be read: missing, damaged,
// or of another format. The message names the file and says what is wrong.

#include "pal/PAL_Error.h"

#include <string>

namespace pal {

class ResourceError_t : public SystemError_t {
public:
    // code is an errno value: the failed call's for I/O, EINVAL for damaged contents.
    ResourceError_t(int code, std::string path, std::string reason);

    // "<path>: <reason>", without the errno text the base appends.
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Path() const noexcept { return path_; }
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string path_;
    std::string reason_;
    std::string message_;
};

} // namespace pal

#endif
