#ifndef GLO_STRING_H
#define GLO_STRING_H
// GLO_String.h - placeholder replacement for user-visible texts ("%0" to "%9", "%%"),
// and the checked narrowing of a number to a byte.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace glo {

// Replaces "%0" .. "%9" by args[0] .. args[9] and "%%" by "%", in place. Text inserted from an
// argument is never scanned again. A lone "%" at the end, "%" followed by anything else, a digit
// without an argument and an argument that no placeholder uses are assertion failures reported
// with the caller's file and line.
void StringReplace(std::string& text, const std::vector<std::string>& args,
                   const char* sourceFile, unsigned line);

// The same on a copy, which is returned.
std::string StringReplace(const std::string& text, const std::vector<std::string>& args,
                          const char* sourceFile, unsigned line);

namespace detail {
[[noreturn]] void ThrowNarrowingFailed(const char* sourceFile, unsigned line);
}

// Stores value as an unsigned byte; 256 or more (compared as unsigned) throws glo::OutOfRange_t
// with the caller's file and line.
template <typename Int_t>
void NarrowToByte(Int_t value, std::uint8_t& destination, const char* sourceFile, unsigned line)
{
    static_assert(std::is_integral<Int_t>::value, "NarrowToByte takes an integer");
    if (static_cast<std::make_unsigned_t<Int_t>>(value) >= 256u) detail::ThrowNarrowingFailed(sourceFile, line);
    destination = static_cast<std::uint8_t>(value);
}

} // namespace glo

#endif
