#include "mdr/MDR_Exceptions.h"

#include <utility>

namespace mdr {

Exception_t::Exception_t(const char* module, unsigned line, std::string message)
    : module_(module), line_(line), message_(std::move(message))
{
}

void Verify(bool condition, const char* module, unsigned line)
{
    if (!condition) throw Assert_t(module, line);
}

unsigned ByteWidth(std::uint64_t n)
{
    if (n == 0) return 0;
    if (n <= 0xFF) return 1;
    if (n <= 0xFFFF) return 2;
    if (n <= 0xFFFFFF) return 3;
    return 4;
}

unsigned EngineWidth(std::uint64_t n, const char* module, unsigned line)
{
    if (n > 0xFFFFFFFFu) throw Exception_t(module, line, "number wider than 4 bytes");
    return n == 0 ? 1 : ByteWidth(n);
}

} // namespace mdr
