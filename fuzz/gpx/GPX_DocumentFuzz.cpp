// GPX documents from memory: validation against the GPX 1.0, 1.1 and extension schemas, version
// detection, the second reading of files that fail validation, and writing back what was read.
// Only the documented failures may come out. The streaming reader is checked against the
// whole-document reader (the same records or the same error), and the import read straight from
// the text against the import of the document's records; a difference aborts.

#include "FUZZ_XercesMemory.h"
#include "GPX_SchemaFiles.h"
#include "GPX_StreamingCompare.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "xml/XML_Exception.h"
#include "xml/XML_OStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void GpxFuzzExpectSame(const std::string& a, const std::string& b, const char* what, bool documentType)
{
    if (a == b) return;
    // The DOM reader cannot give its document an XML version other than 1.0 or 1.1 and fails;
    // the streaming reader reads such a document as the parser does, as XML 1.0.
    if (b.find("Dom Exception code is: 9") != std::string::npos) return;
    // A document type the reference refuses at once: the streaming reader refuses it too, at
    // another column, or earlier with the scanner's own message when the declaration is malformed.
    const bool failed = a.rfind("xml::Exception_t", 0) == 0 || a.rfind("gpx::Exception_t", 0) == 0 ||
                        a.rfind("glo::Exception_t", 0) == 0 || a.rfind("failed:", 0) == 0;
    if (documentType && b.find("invalid document structure") != std::string::npos && failed) return;
    std::fprintf(stderr, "%s differ:\n--- streaming\n%s\n--- reference\n%s\n", what, a.c_str(), b.c_str());
    std::abort();
}

} // namespace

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
    const bool documentType = bytes.find("<!DOCTYPE") != std::string::npos;
    const gpxstream::Outcomes_t o = gpxstream::ReadBothWays(bytes);
    GpxFuzzExpectSame(o.streamed, o.dom, "validated readings", documentType);
    GpxFuzzExpectSame(o.plainStreamed, o.plainDom, "readings without validation", documentType);
    // The document the import reads is also written back (one reading for both).
    const auto imports = gpxstream::ImportBothWays(bytes, [](const gpx::Document_t& document) {
        try {
            xml::OStringStream_t out;
            document.Write(out);
        } catch (const xml::Exception_t&) {
        } catch (const gpx::InvalidGpxFile_t&) {
        }
    });
    GpxFuzzExpectSame(imports.second, imports.first, "imports", documentType);
    return 0;
}
