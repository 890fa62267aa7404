#ifndef XML_RESOURCES_H
#define XML_RESOURCES_H
// XML_Resources.h - where the layer gets the bytes of its resources (schemas of type "XSD").
// By default the language resource file; tests and tools may serve them from elsewhere.

#include <cstdint>
#include <functional>
#include <string>

namespace xml {

// Returns the bytes of a resource; a missing or empty one throws (win::Error_t by default).
using ResourceLoader_t = std::function<std::string(std::uint16_t id, const std::string& type)>;

// Installs a loader and returns the previous one; an empty loader restores the default.
// Meant for start-up and tests, not for use while documents are being read.
ResourceLoader_t SetResourceLoader(ResourceLoader_t loader);

std::string LoadResource(std::uint16_t id, const std::string& type);

// Counts the loaders installed so far, so that what was made of the resources of an earlier
// loader (compiled schemas) is not taken for what the current one serves.
std::uint64_t ResourceLoaderGeneration();

} // namespace xml

#endif
