/*
 * Looks up a raw resource by type and id in a resource file and hands it out as a pointer and a
 * size, without copying the bytes.
 */
#include "win/WIN_LoadCustomResource.h"

#include "win/WIN_EnvironmentError.h"
#include "win/WIN_Resource.h"

#include <cerrno>

namespace win {

CustomResource_t LoadCustomResource(std::uint16_t id, const std::string& type)
{
    return LoadCustomResource(GetResourceModule(), id, type);
}

CustomResource_t LoadCustomResource(const ResourceModule_t& module, std::uint16_t id, const std::string& type)
{
    const auto bytes = module.GetFile().FindCustom(type, id);
    // A missing and an empty resource both throw, and only the message tells them apart, so a
    // returned resource has at least one byte.
    if (!bytes || bytes->empty())
        throw EnvironmentError_t(__FILE__, __LINE__, ENOENT,
                                 "Resource " + type + " " + std::to_string(id) + (bytes ? " is empty in" : " is missing from") +
                                     " the language resource file " + module.GetPath() + ".");
    return CustomResource_t(reinterpret_cast<const std::uint8_t*>(bytes->data()), static_cast<std::uint32_t>(bytes->size()));
}

} // namespace win
