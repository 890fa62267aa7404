// The document reader over memory input: without schemas (as the file-type check reads), against
// namespaced schemas with factories and open content, and against a no-namespace schema; every
// root read is written back. Only the layer's own errors may come out, and the streaming reader
// must give what the DOM reader gives.

#include "FUZZ_XercesMemory.h"
#include "XML_TestBinding.h"
#include "glo/GLO_Exception.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Setup_t {
    // The schemas compile once per process (the reader keeps them), not for every input.
    Setup_t() : maps{xml::NamespaceMap_t(), testbinding::CatalogNamespaces(), testbinding::PointNamespaces()} {}
    testbinding::SchemaResources_t schemas;
    xml::NamespaceMap_t maps[3];
};

// The root written back, or the error; through the DOM reader or the streaming one.
std::string ReadAndWrite(const std::string& bytes, const xml::NamespaceMap_t& namespaces, bool streaming)
{
    try {
        xml::IStringStream_t in(bytes, namespaces);
        const xml::WildcardPtr_t root = streaming ? in.ReadStreaming() : in.Read();
        xml::OStringStream_t out;
        root->WriteDocument(out);
        return out.GetText();
    } catch (const xml::Exception_t& e) {
        return std::string("xml::Exception_t ") + e.what();
    } catch (const glo::InvalidInput_t& e) {
        return std::string("glo::InvalidInput_t ") + e.what();
    }
}

// The streaming reader never takes a document the DOM reader refuses, and where both take one
// they give the same root. Where the streaming reader refuses, it may do so where the DOM reader
// does not, or with another message: it stops at the first problem it meets (a document type as
// soon as it is declared, an odd-length schema location before a later syntax error). The unit
// tests hold the messages of the cases that matter.
void ExpectSameReadings(const std::string& bytes, const xml::NamespaceMap_t& namespaces)
{
    const std::string dom = ReadAndWrite(bytes, namespaces, false);
    const std::string streamed = ReadAndWrite(bytes, namespaces, true);
    if (dom == streamed) return;
    const auto failed = [](const std::string& reading) {
        return reading.rfind("xml::Exception_t", 0) == 0 || reading.rfind("glo::InvalidInput_t", 0) == 0;
    };
    if (failed(streamed)) return;
    // The DOM reader cannot give its document an XML version other than 1.0 or 1.1 and fails;
    // the streaming reader reads such a document as the parser does, as XML 1.0.
    if (dom.find("Dom Exception code is: 9") != std::string::npos) return;
    std::fprintf(stderr, "the readers differ:\n--- streaming\n%s\n--- DOM\n%s\n", streamed.c_str(), dom.c_str());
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
    static Setup_t* setup = new Setup_t;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const xml::NamespaceMap_t& namespaces : setup->maps) ExpectSameReadings(bytes, namespaces);
    return 0;
}
