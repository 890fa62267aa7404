// APP_NavigationEntry.cpp - the empty entry points into route calculation and guidance.

#include "APP_NavigationEntry.h"

namespace app {

NavigationEntry_t& NavigationEntry_t::Instance()
{
    static NavigationEntry_t entry;
    return entry;
}

bool NavigationEntry_t::IsGuidanceActive() const
{
    const int s = State();
    return s == 2 || s == 5 || s == 6 || s == 7 || s == 9;
}

} // namespace app
