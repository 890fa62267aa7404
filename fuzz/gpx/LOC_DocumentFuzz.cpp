// LOC documents from memory, validated against the LOC schema and written back.

#include "GPX_SchemaFiles.h"
#include "loc/LOC_Document.h"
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
        const std::unique_ptr<loc::Document_t> document = loc::Document_t::FromText(bytes);
        xml::OStringStream_t out;
        document->GetRoot().WriteDocument(out);
    } catch (const xml::Exception_t&) {
    } catch (const loc::InvalidLocFile_t&) {
    }
    return 0;
}
