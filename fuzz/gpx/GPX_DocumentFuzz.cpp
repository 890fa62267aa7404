// GPX documents from memory: validation against the GPX 1.0, 1.1 and extension schemas, version
// detection, the second reading of files that fail validation, and writing back what was read.
// Only the documented failures may come out.

#include "GPX_SchemaFiles.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "xml/XML_Exception.h"
#include "xml/XML_OStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzgpx::ServeSchemaFiles();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::unique_ptr<gpx::Document_t> document = gpx::CreateDocumentFromText(bytes);
        xml::OStringStream_t out;
        document->Write(out);
    } catch (const xml::Exception_t&) {
    } catch (const gpx::InvalidGpxFile_t&) {
    }
    return 0;
}
