#ifndef XML_SCHEMACACHE_H
#define XML_SCHEMACACHE_H
// XML_SchemaCache.h - schemas compiled once per process instead of once per parser, for programs
// that read a great many small documents one after the other (the fuzz targets).

#include "xml/XML_NamespaceMap.h"

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class XMLGrammarPool;
XERCES_CPP_NAMESPACE_END

namespace xml {

// From now on the parsers that validate against one set of schemas (one namespace map) share
// the grammars the first of them compiled: a grammar pool per set, kept to the end of the
// process and locked once it holds the whole set. Call it on one thread before such parsers are
// made; the parsers of a process that never calls it compile their schemas themselves.
void KeepCompiledSchemas();

namespace detail {

// The pool of the set when compiled schemas are kept, else nullptr.
xercesc::XMLGrammarPool* SchemaPool(const NamespaceMap_t& namespaces);
// Whether the pool holds the grammar of a namespace of the set already.
bool PoolHolds(xercesc::XMLGrammarPool* pool, const std::wstring& ns);
// After a parser loaded the set's schemas: locks the pool when it holds them all, else gives
// the set no pool from now on (its schemas name other namespaces than the map's keys).
void SchemasLoaded(xercesc::XMLGrammarPool* pool, const NamespaceMap_t& namespaces);

} // namespace detail

} // namespace xml

#endif
