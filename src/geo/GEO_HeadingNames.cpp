/*
 * Finds heading names by id for display, and heading ids by the fixed English name. Each lookup
 * searches a table built on first use and throws HeadingNameNotFound_t on a miss.
 */
#include "geo/GEO_HeadingNames.h"

namespace geo {

const std::map<Headings_t, std::string>& HeadingNames()
{
    // The display strings are loaded on the first call and then kept, so a later change of the
    // string table does not reach them.
    static const std::map<Headings_t, std::string> names = {
        {kAutoMagHeading, glo::LoadString(5100)}, {kGridHeading, glo::LoadString(5231)},
        {kTrueHeading, glo::LoadString(5280)},    {kUserMagHeading, glo::LoadString(5301)},
        {kCardinalHeading, glo::LoadString(5326)},
    };
    return names;
}

const std::map<std::string, Headings_t>& HeadingInternalNames()
{
    static const std::map<std::string, Headings_t> names = {
        {"Automatic Magnetic Variation", kAutoMagHeading},
        {"Grid", kGridHeading},
        {"True", kTrueHeading},
        {"User Magnetic Variation", kUserMagHeading},
        {"Cardinal", kCardinalHeading},
    };
    return names;
}

const std::string& HeadingName(Headings_t id)
{
    // find is used because the table is const and a miss must not add an entry.
    const auto& names = HeadingNames();
    const auto it = names.find(id);
    if (it == names.end()) throw HeadingNameNotFound_t("GEO_HeadingNames.h", 83);
    return it->second;
}

Headings_t HeadingIdFromName(const std::string& internalName)
{
    const auto& names = HeadingInternalNames();
    const auto it = names.find(internalName);
    if (it == names.end()) throw HeadingNameNotFound_t("GEO_HeadingNames.h", 64);
    return it->second;
}

} // namespace geo
