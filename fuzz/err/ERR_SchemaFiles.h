#ifndef FUZZ_ERR_SCHEMAFILES_H
#define FUZZ_ERR_SCHEMAFILES_H
// The error report's and the update exchange's schemas from their sources in lang/ (the fuzz
// targets run without the language resource file). VELMOR_SCHEMA_DIR names lang/tarvik/schemas.

#include "err/AE1_ErrorReport.h"
#include "upd/UPDPC2_Update.h"
#include "xml/XML_Resources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fuzzerr {

inline void ServeSchemaFiles()
{
    static const bool installed = [] {
        xml::SetResourceLoader([](std::uint16_t id, const std::string&) -> std::string {
            static const std::string report = [] {
                std::ifstream file(VELMOR_SCHEMA_DIR "/ApplicationErrors.xsd", std::ios::binary);
                std::ostringstream bytes;
                bytes << file.rdbuf();
                return bytes.str();
            }();
            static const std::string update = [] {
                std::ifstream file(VELMOR_SCHEMA_DIR "/PcSoftwareUpdate.xsd", std::ios::binary);
                std::ostringstream bytes;
                bytes << file.rdbuf();
                return bytes.str();
            }();
            if (id == ae1::kSchemaId) return report;
            if (id == updpc2::kSchemaId) return update;
            throw std::out_of_range("no schema " + std::to_string(id));
        });
        return true;
    }();
    (void)installed;
}

} // namespace fuzzerr

#endif
