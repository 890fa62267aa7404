#ifndef XML_WILDCARDS_H
#define XML_WILDCARDS_H
// XML_Wildcards.h - the base of document roots and of open content (xs:any): namespace, prefix,
// schema location; the handles and factories that make them from elements.

#include "glo/GLO_SmartPtr.h"
#include "xml/XML_DomDocument.h"
#include "xml/XML_NamespaceMap.h"
#include "xml/XML_String.h"

#include <string>
#include <vector>

namespace xml {

class IStream_t;
class OStream_t;

// The XML Schema instance namespace, declared as "xmlns:xsi".
extern const wchar_t kSchemaInstanceNamespace[];

class Wildcard_t : public glo::RefCounter_t {
public:
    Wildcard_t(const OptString_t& namespaceUri, const OptString_t& schemaLocation, const OptString_t& prefix,
               bool declareInstanceNamespace);
    // The element's namespace and prefix; no schema location.
    explicit Wildcard_t(const DomElement_t& element);
    Wildcard_t(const Wildcard_t& other) = default;
    ~Wildcard_t() override = default;

    virtual std::wstring GetName() const = 0;
    // A new document with this object as its root, written to the stream.
    virtual void WriteDocument(OStream_t& stream) const;
    virtual void WriteAsChild(const DomElement_t& parent) const;
    // "xmlns:xsi" (unless the flag declares it anyway) and "xsi:schemaLocation" or
    // "xsi:noNamespaceSchemaLocation"; nothing without a schema location.
    virtual void WriteSchemaLocation(const DomElement_t& element) const;
    virtual void WriteContent(const DomElement_t& element) const = 0;

    const OptString_t& GetNamespace() const noexcept { return namespace_; }
    const OptString_t& GetSchemaLocation() const noexcept { return schemaLocation_; }
    const OptString_t& GetPrefix() const noexcept { return prefix_; }
    bool GetDeclareInstanceNamespace() const noexcept { return declareInstanceNamespace_; }
    void SetSchemaLocation(const OptString_t& location) { schemaLocation_ = location; }
    void SetDeclareInstanceNamespace(bool declare) { declareInstanceNamespace_ = declare; }

protected:
    OptString_t namespace_;
    OptString_t schemaLocation_;
    OptString_t prefix_;
    bool declareInstanceNamespace_;
};

// An element no factory claims: read, kept, and dropped when its container is written again.
class UnknownWildcard_t : public Wildcard_t {
public:
    explicit UnknownWildcard_t(const DomElement_t& element) : Wildcard_t(element) {}
    std::wstring GetName() const override { return std::wstring(); }
    void WriteDocument(OStream_t&) const override {}
    void WriteAsChild(const DomElement_t&) const override {}
    void WriteContent(const DomElement_t&) const override {}
};

class WildcardPtr_t : public glo::SmartPtr_t<Wildcard_t> {
public:
    using glo::SmartPtr_t<Wildcard_t>::SmartPtr_t;
    WildcardPtr_t(const glo::SmartPtr_t<Wildcard_t>& other) : glo::SmartPtr_t<Wildcard_t>(other) {}  // NOLINT
    // Replaces the held object by the root read from the stream.
    void Assign(IStream_t& stream);
};

template <class T>
class WildcardFactory_t : public WildcardFactoryBase_t {
public:
    Wildcard_t* Create(xercesc::DOMElement* element, IStream_t& stream) override { return new T(element, stream); }
};

// The open content of an element: one handle per child element, in document order.
std::vector<WildcardPtr_t> ReadWildcards(const xercesc::DOMElement* element, IStream_t& stream);

} // namespace xml

#endif
