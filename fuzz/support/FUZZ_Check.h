#ifndef FUZZ_SUPPORT_FUZZ_CHECK_H
#define FUZZ_SUPPORT_FUZZ_CHECK_H
// FUZZ_Check.h - a broken property of a reader stops the fuzz run like a crash, with the input saved.

#include <cstdio>
#include <cstdlib>

namespace fuzzsupport {

inline void Require(bool holds, const char* property)
{
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}

} // namespace fuzzsupport

#endif
