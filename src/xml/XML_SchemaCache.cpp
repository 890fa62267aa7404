#include "xml/XML_SchemaCache.h"

#include "xml/XML_String.h"

#include <xercesc/framework/XMLGrammarPoolImpl.hpp>
#include <xercesc/framework/XMLSchemaDescription.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace xml {
namespace {

using SchemaSet_t = std::vector<std::pair<std::wstring, std::uint16_t>>;

struct SchemaPool_t {
    xercesc::XMLGrammarPool* pool = nullptr;  // nullptr: the set compiles its schemas per parser
    bool locked = false;
};

struct SchemaPools_t {
    bool keep = false;
    // Never destroyed: the grammars stay valid for every parser up to the end of the process.
    std::map<SchemaSet_t, SchemaPool_t> pools;
};

SchemaPools_t& Pools()
{
    static SchemaPools_t* pools = new SchemaPools_t;
    return *pools;
}

SchemaSet_t SetOf(const NamespaceMap_t& namespaces)
{
    SchemaSet_t set;
    for (const auto& [ns, entry] : namespaces) set.emplace_back(ns, entry.schemaId);
    return set;
}

} // namespace

void KeepCompiledSchemas() { Pools().keep = true; }

namespace detail {

xercesc::XMLGrammarPool* SchemaPool(const NamespaceMap_t& namespaces)
{
    SchemaPools_t& p = Pools();
    if (!p.keep || namespaces.empty()) return nullptr;
    const auto [it, added] = p.pools.emplace(SetOf(namespaces), SchemaPool_t());
    if (added) it->second.pool = new xercesc::XMLGrammarPoolImpl(xercesc::XMLPlatformUtils::fgMemoryManager);
    return it->second.pool;
}

bool PoolHolds(xercesc::XMLGrammarPool* pool, const std::wstring& ns)
{
    if (!pool) return false;
    const std::u16string name = ToXml(ns);
    std::unique_ptr<xercesc::XMLSchemaDescription> description(pool->createSchemaDescription(XmlPtr(name)));
    return pool->retrieveGrammar(description.get()) != nullptr;
}

void SchemasLoaded(xercesc::XMLGrammarPool* pool, const NamespaceMap_t& namespaces)
{
    if (!pool) return;
    SchemaPool_t& set = Pools().pools[SetOf(namespaces)];
    if (set.pool != pool || set.locked) return;
    for (const auto& entry : namespaces) {
        if (!PoolHolds(pool, entry.first)) {
            // Left to the parser that filled it; the next parser of the set compiles its own.
            set.pool = nullptr;
            return;
        }
    }
    pool->lockPool();
    set.locked = true;
}

} // namespace detail
} // namespace xml
