#ifndef XML_GRAMMARS_H
#define XML_GRAMMARS_H
// XML_Grammars.h - the compiled schemas of a schema set, made once per process and shared by
// every parser that reads against the set: compiling the GPX schemas costs more than reading a
// small file.

#include "xml/XML_NamespaceMap.h"

XERCES_CPP_NAMESPACE_BEGIN
class XMLGrammarPool;
XERCES_CPP_NAMESPACE_END

namespace xml {

// The map's schemas (by namespace and resource), compiled with full checking by the first call
// of the process for that set and the current resource loader, then locked: parsers made on the
// pool only read it, from any thread. Never freed (the parser's platform stays up as long). A
// schema that cannot be loaded throws as the parsers report it (xml::Exception_t, or the
// resource loader's own error), and the next call tries again.
xercesc::XMLGrammarPool* CompiledSchemas(const NamespaceMap_t& namespaces);

} // namespace xml

#endif
