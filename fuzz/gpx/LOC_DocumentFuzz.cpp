// LOC documents from memory, validated against the LOC schema and written back.

#include "FUZZ_XercesMemory.h"
#include "GPX_SchemaFiles.h"
#include "loc/LOC_Document.h"
#include "xml/XML_Exception.h"
#include "xml/XML_OStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The parser's large blocks recycled from input to input (see FUZZ_XercesMemory.h).
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::UseRecyclingXercesMemory();
    return 0;
}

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
