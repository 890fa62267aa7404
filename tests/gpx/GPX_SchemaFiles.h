#ifndef TESTS_GPX_GPX_SCHEMAFILES_H
#define TESTS_GPX_GPX_SCHEMAFILES_H
// GPX_SchemaFiles.h - serves the GPX and LOC schemas from their sources in lang/, for the fuzz
// targets and the benchmark, which run without the language resource file. VELMOR_SCHEMA_DIR
// names lang/tarvik/schemas.

#include "gpx/GPX_Constants.h"
#include "loc/LOC_Document.h"
#include "xml/XML_Resources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fuzzgpx {

inline std::string ReadSchema(std::uint16_t id)
{
    const char* name = id == gpx::kGpx10SchemaId   ? "gpx10.xsd"
                       : id == gpx::kGpx11SchemaId ? "gpx11.xsd"
                       : id == gpx::kGpxxSchemaId  ? "GpxExtensionsv2.xsd"
                       : id == loc::kLocSchemaId   ? "loc.xsd"
                                                   : nullptr;
    if (!name) throw std::out_of_range("no schema " + std::to_string(id));
    std::ifstream file(std::string(VELMOR_SCHEMA_DIR "/") + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (bytes.str().empty()) throw std::runtime_error(std::string("cannot read ") + name);
    return bytes.str();
}

// Installs the loader once per process; schemas are read once each.
inline void ServeSchemaFiles()
{
    static const bool installed = [] {
        xml::SetResourceLoader([](std::uint16_t id, const std::string&) -> std::string {
            static std::string cache[4];
            const int slot = id == gpx::kGpx10SchemaId ? 0 : id == gpx::kGpx11SchemaId ? 1 : id == gpx::kGpxxSchemaId ? 2 : 3;
            if (cache[slot].empty()) cache[slot] = ReadSchema(id);
            return cache[slot];
        });
        return true;
    }();
    (void)installed;
}

} // namespace fuzzgpx

#endif
