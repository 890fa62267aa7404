#include "xml/XML_Wildcards.h"

#include "xml/XML_IStream.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_Utilities.h"
#include "xml/XML_Writer.h"

#include <xercesc/dom/DOM.hpp>

namespace xml {

const wchar_t kSchemaInstanceNamespace[] = L"http://www.w3.org/2001/XMLSchema-instance";

namespace {

void DeclareInstanceNamespace(const DomElement_t& element)
{
    SchemaBuiltIn_t<stringConverter_t>(std::wstring(kSchemaInstanceNamespace)).WriteAsAttribute(element, L"xmlns:xsi");
}

} // namespace

Wildcard_t::Wildcard_t(const OptString_t& namespaceUri, const OptString_t& schemaLocation, const OptString_t& prefix,
                       bool declareInstanceNamespace)
    : namespace_(namespaceUri),
      schemaLocation_(schemaLocation),
      prefix_(prefix),
      declareInstanceNamespace_(declareInstanceNamespace)
{
}

Wildcard_t::Wildcard_t(const DomElement_t& element)
    : namespace_(element.GetNamespaceURI()), prefix_(element.GetPrefix()), declareInstanceNamespace_(false)
{
}

void Wildcard_t::WriteDocument(OStream_t& stream) const
{
    DomDocument_t document(CreateDocument(namespace_, prefix_, GetName()), true);
    const DomElement_t root = document.GetDocumentElement();
    WriteSchemaLocation(root);
    if (declareInstanceNamespace_) DeclareInstanceNamespace(root);
    WriteContent(root);
    Writer_t writer;
    writer.Write(stream, document.Get());
    document.Release();
}

void Wildcard_t::WriteAsChild(const DomElement_t& parent) const
{
    DomDocument_t document(parent);
    const DomElement_t element = document.CreateElementNS(namespace_, prefix_, GetName());
    WriteSchemaLocation(element);
    if (declareInstanceNamespace_) DeclareInstanceNamespace(parent);
    parent.AppendChild(element);
    WriteContent(element);
}

void Wildcard_t::WriteSchemaLocation(const DomElement_t& element) const
{
    if (!schemaLocation_.IsSet()) return;
    if (!declareInstanceNamespace_) DeclareInstanceNamespace(element);
    using String_t = SchemaBuiltIn_t<stringConverter_t>;
    if (namespace_.IsSet())
        String_t(namespace_.Get() + L" " + schemaLocation_.Get()).WriteAsAttribute(element, L"xsi:schemaLocation");
    else
        String_t(schemaLocation_.Get()).WriteAsAttribute(element, L"xsi:noNamespaceSchemaLocation");
}

void WildcardPtr_t::Assign(IStream_t& stream) { *this = stream.Read(); }

std::vector<WildcardPtr_t> ReadWildcards(const xercesc::DOMElement* element, IStream_t& stream)
{
    glo::Assert(element != nullptr, __FILE__, __LINE__);
    std::vector<WildcardPtr_t> wildcards;
    for (xercesc::DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != xercesc::DOMNode::ELEMENT_NODE) continue;
        WildcardPtr_t wildcard = stream.CreateRoot(static_cast<xercesc::DOMElement*>(child));
        if (wildcard) wildcards.push_back(wildcard);
    }
    return wildcards;
}

} // namespace xml
