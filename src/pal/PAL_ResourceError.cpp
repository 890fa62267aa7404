/*
 * Builds the error's message once, so that what() can return a stored pointer.
 */
#include "pal/PAL_ResourceError.h"

namespace pal {

ResourceError_t::ResourceError_t(int code, std::string path, std::string reason)
    : SystemError_t(code, path), path_(std::move(path)), reason_(std::move(reason)),
      message_(path_ + ": " + reason_)
{
}

} // namespace pal
