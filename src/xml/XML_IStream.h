#ifndef XML_ISTREAM_H
#define XML_ISTREAM_H
// XML_IStream.h - documents to read (memory, file, resource), their namespace maps, and the
// reading of a document into its binding root.

#include "glo/GLO_NonCopyable.h"
#include "xml/XML_NamespaceMap.h"
#include "xml/XML_Wildcards.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <memory>
#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
class DOMLSInput;
XERCES_CPP_NAMESPACE_END

namespace xml {

class ElementClaim_t;
class ElementSink_t;

class IStream_t : public glo::NonCopyable_t {
public:
    explicit IStream_t(const NamespaceMap_t& namespaces) : namespaces_(namespaces) {}
    virtual ~IStream_t() = default;

    // The input source to parse, owned by the stream.
    virtual xercesc::DOMLSInput* GetInputSource() = 0;

    const NamespaceMap_t& GetNamespaces() const noexcept { return namespaces_; }
    // The sink the next Read hands to the parser (null: none); see xml::ElementSink_t.
    void SetElementSink(ElementSink_t* sink) noexcept { sink_ = sink; }
    ElementSink_t* GetElementSink() const noexcept { return sink_; }

    // Parses (validating against the map's schemas when it has entries) and returns the binding
    // of the document element. Nothing of the DOM outlives the call.
    WildcardPtr_t Read();
    // The same through the streaming reader (xml::SaxReader_t), whose claim is the stream's
    // (null: none): the bindings made through the stream find it there.
    WildcardPtr_t ReadStreaming();
    void SetElementClaim(ElementClaim_t* claim) noexcept { claim_ = claim; }
    ElementClaim_t* GetElementClaim() const noexcept { return claim_; }
    // The binding of one element: the factory of its namespace and local name, or an
    // xml::UnknownWildcard_t when there is none.
    WildcardPtr_t CreateRoot(xercesc::DOMElement* element);

private:
    XercesUser_t user_;
    NamespaceMap_t namespaces_;
    ElementSink_t* sink_ = nullptr;
    ElementClaim_t* claim_ = nullptr;
};

// Bytes in memory; errors name the document "String Stream".
class IStringStream_t : public IStream_t {
public:
    IStringStream_t(std::string bytes, const NamespaceMap_t& namespaces);
    ~IStringStream_t() override;
    xercesc::DOMLSInput* GetInputSource() override;

private:
    std::string bytes_;
    std::unique_ptr<xercesc::DOMLSInput> input_;
};

// A plain file, read when the document is parsed; a missing file is an xml::Exception_t then,
// anything else that is not a plain file (folder, pipe, device) at once.
class IFileStream_t : public IStream_t {
public:
    IFileStream_t(const std::string& path, const NamespaceMap_t& namespaces);
    ~IFileStream_t() override;
    xercesc::DOMLSInput* GetInputSource() override;

private:
    std::unique_ptr<xercesc::DOMLSInput> input_;
};

// A resource of the language resource file (xml::LoadResource), with no namespace map.
class IResourceStream_t : public IStringStream_t {
public:
    IResourceStream_t(std::uint16_t id, const std::string& type);
};

// True when the file parses as XML; false for a missing, unreadable or malformed file.
bool IsXmlFile(const std::string& path);

} // namespace xml

#endif
