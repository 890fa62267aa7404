// The document reader over memory input: without schemas (as the file-type check reads), against
// namespaced schemas with factories and open content, and against a no-namespace schema; every
// root read is written back. Only the layer's own errors may come out.

#include "XML_TestBinding.h"
#include "glo/GLO_Exception.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct Setup_t {
    Setup_t() : maps{xml::NamespaceMap_t(), testbinding::CatalogNamespaces(), testbinding::PointNamespaces()} {}
    testbinding::SchemaResources_t schemas;
    xml::NamespaceMap_t maps[3];
};

void ReadAndWrite(const std::string& bytes, const xml::NamespaceMap_t& namespaces)
{
    try {
        xml::IStringStream_t in(bytes, namespaces);
        const xml::WildcardPtr_t root = in.Read();
        xml::OStringStream_t out;
        root->WriteDocument(out);
    } catch (const xml::Exception_t&) {
    } catch (const glo::InvalidInput_t&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup_t* setup = new Setup_t;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const xml::NamespaceMap_t& namespaces : setup->maps) ReadAndWrite(bytes, namespaces);
    return 0;
}
