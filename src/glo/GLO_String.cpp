#include "glo/GLO_String.h"

#include "glo/GLO_Exception.h"

#include <bitset>

namespace glo {

void StringReplace(std::string& text, const std::vector<std::string>& args,
                   const char* sourceFile, unsigned line)
{
    std::bitset<10> used;
    std::string::size_type p = text.find('%');
    while (p != std::string::npos) {
        Assert(p + 1 < text.size(), sourceFile, line);
        const char next = text[p + 1];
        if (next == '%') {
            text.erase(p + 1, 1);
            p = text.find('%', p + 1);
            continue;
        }
        Assert(next >= '0' && next <= '9', sourceFile, line);
        const auto digit = static_cast<std::size_t>(next - '0');
        Assert(digit < args.size(), sourceFile, line);
        used.set(digit);
        text.replace(p, 2, args[digit]);
        p = text.find('%', p + args[digit].size());
    }
    Assert(used.count() == args.size(), sourceFile, line);
}

std::string StringReplace(const std::string& text, const std::vector<std::string>& args,
                          const char* sourceFile, unsigned line)
{
    std::string copy = text;
    StringReplace(copy, args, sourceFile, line);
    return copy;
}

void detail::ThrowNarrowingFailed(const char* sourceFile, unsigned line)
{
    throw OutOfRange_t(sourceFile, line);
}

} // namespace glo
