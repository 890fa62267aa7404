/*
 * Wraps memory, plain files and resources as parser input and turns a parsed document into the
 * binding of its root element. A DOM parse and a streaming one both end in CreateRoot, which goes
 * from the element's namespace to a map entry and from its local name to a factory. The streams
 * own their input, and a file is opened when the parser asks for its bytes.
 */
#include "xml/XML_IStream.h"

#include "xml/XML_Exception.h"
#include "xml/XML_Reader.h"
#include "xml/XML_Resources.h"
#include "xml/XML_SaxReader.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/XMLException.hpp>

#include <sys/stat.h>

namespace xml {

WildcardPtr_t IStream_t::Read()
{
    Reader_t reader(GetInputSource(), namespaces_, sink_);
    return CreateRoot(reader.GetRootElement().Get());
}

WildcardPtr_t IStream_t::ReadStreaming()
{
    // The reader gets claim_ but not sink_, which Read passes on.
    SaxReader_t reader(namespaces_);
    return CreateRoot(reader.Parse(GetInputSource(), claim_));
}

WildcardPtr_t IStream_t::CreateRoot(xercesc::DOMElement* element)
{
    glo::Assert(element != nullptr, __FILE__, __LINE__);
    const auto unknown = [&] { return WildcardPtr_t(new UnknownWildcard_t(DomElement_t(element))); };
    if (namespaces_.empty()) return unknown();
    const auto entry = namespaces_.find(FromXml(element->getNamespaceURI()));
    if (entry == namespaces_.end()) return unknown();
    const XMLCh* localName = element->getLocalName();
    // DOM gives a null local name to elements made without a namespace-aware call.
    if (!localName) return unknown();
    const auto factory = entry->second.factories.find(FromXml(localName));
    if (factory == entry->second.factories.end() || !factory->second) return unknown();
    return WildcardPtr_t(factory->second->Create(element, *this));
}

IStringStream_t::IStringStream_t(std::string bytes, const NamespaceMap_t& namespaces)
    : IStream_t(namespaces), bytes_(std::move(bytes))
{
    static const char kSystemId[] = "String Stream";
    try {
        // The source points into bytes_ without copying it; bytes_ is declared before input_ and
        // so is destroyed after it.
        input_.reset(new xercesc::Wrapper4InputSource(new xercesc::MemBufInputSource(
            reinterpret_cast<const XMLByte*>(bytes_.data()), bytes_.size(), kSystemId, false)));
    } catch (const xercesc::XMLException& e) {
        ThrowXmlException(e, "");
    }
}

IStringStream_t::~IStringStream_t() = default;

xercesc::DOMLSInput* IStringStream_t::GetInputSource() { return input_.get(); }

IFileStream_t::IFileStream_t(const std::string& path, const NamespaceMap_t& namespaces) : IStream_t(namespaces)
{
    // A folder makes the parser leak, a pipe or device can block for ever: only plain files are read.
    struct stat status;
    // stat follows links, so a link to a plain file passes. When stat itself fails the path also
    // passes, and the error is left to the parse.
    if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw Exception_t(__FILE__, __LINE__, "Fatal Error: \nFile Path: " + path + "\nMessage: not a plain file");
    const std::u16string xmlPath = ToXml(path);
    try {
        // A relative path is completed with the current folder here, so a later change of folder
        // has no effect.
        input_.reset(new xercesc::Wrapper4InputSource(new xercesc::LocalFileInputSource(xmlPath.c_str())));
    } catch (const xercesc::XMLException& e) {
        ThrowXmlException(e, "");
    }
}

IFileStream_t::~IFileStream_t() = default;

xercesc::DOMLSInput* IFileStream_t::GetInputSource() { return input_.get(); }

IResourceStream_t::IResourceStream_t(std::uint16_t id, const std::string& type)
    : IStringStream_t(LoadResource(id, type), NamespaceMap_t())
{
}

// With an empty map nothing is validated, so a well-formed file that breaks its schema still
// counts. Exceptions outside Exception_t, such as std::bad_alloc, pass through.
bool IsXmlFile(const std::string& path)
{
    try {
        IFileStream_t stream(path, NamespaceMap_t());
        stream.Read();
        return true;
    } catch (const Exception_t&) {
        return false;
    }
}

} // namespace xml
