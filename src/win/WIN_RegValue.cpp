/*
 * Throws the code 2 and code 0 errors for the header's value templates from one non-template
 * place.
 */
#include "win/WIN_RegValue.h"

#include "win/WIN_Exception.h"

namespace win {
namespace detail {

void ThrowValueMissing(const std::string& name)
{
    throw RegError_t(__FILE__, __LINE__, name, pal::kRegNotFound);
}

void ThrowValueMismatch(const std::string& name)
{
    throw RegError_t(__FILE__, __LINE__, name, 0);
}

} // namespace detail
} // namespace win
