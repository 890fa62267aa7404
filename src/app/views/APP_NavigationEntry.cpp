// APP_NavigationEntry.cpp - the empty entry points into route calculation and guidance.

#include "APP_NavigationEntry.h"

namespace app {

NavigationEntry_t& NavigationEntry_t::Instance()
{
    static NavigationEntry_t entry;
    return entry;
}

} // namespace app
