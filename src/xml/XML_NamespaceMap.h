#ifndef XML_NAMESPACEMAP_H
#define XML_NAMESPACEMAP_H
// XML_NamespaceMap.h - the schema set a document is read against, and the factories of the
// binding classes of its root elements.

#include "glo/GLO_SmartPtr.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <map>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace xml {

class IStream_t;
class Wildcard_t;

// Makes the binding object of one element; the caller owns the result.
class WildcardFactoryBase_t : public glo::RefCounter_t {
public:
    virtual Wildcard_t* Create(xercesc::DOMElement* element, IStream_t& stream) = 0;
};

using WildcardFactoryPtr_t = glo::SmartPtr_t<WildcardFactoryBase_t>;

struct SchemaEntry_t {
    std::uint16_t schemaId = 0;                            // a resource of type "XSD"
    std::map<std::wstring, WildcardFactoryPtr_t> factories;  // by local name
};

// Keyed by target namespace URI, "" for no namespace. Empty: no schemas, no factories.
using NamespaceMap_t = std::map<std::wstring, SchemaEntry_t>;
using SchemaTable_t = NamespaceMap_t;

} // namespace xml

#endif
