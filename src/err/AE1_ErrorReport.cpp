// AE1_ErrorReport.cpp - reading and writing the error report document.
#include "err/AE1_ErrorReport.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>

#include <ctime>
#include <map>

namespace ae1 {

const wchar_t kNamespace[] = L"http://www.velmor.example/xmlschemas/ApplicationErrors/v1";

namespace {

// The element children of an element by local name, in document order. The schema fixed their
// order and count; reading only looks them up.
class Children_t {
public:
    explicit Children_t(const xercesc::DOMElement* element)
    {
        for (auto* child = element->getFirstElementChild(); child; child = child->getNextElementSibling())
            children_[xml::ToNarrow(child->getLocalName())].push_back(child);
    }
    const xercesc::DOMElement* Find(const char* name) const
    {
        const auto found = children_.find(name);
        return found == children_.end() ? nullptr : found->second.front();
    }
    const xercesc::DOMElement& Get(const char* name) const
    {
        const xercesc::DOMElement* element = Find(name);
        glo::Assert(element != nullptr, "AE1_ErrorReport", __LINE__);
        return *element;
    }
    std::vector<const xercesc::DOMElement*> All(const char* name) const
    {
        const auto found = children_.find(name);
        return found == children_.end() ? std::vector<const xercesc::DOMElement*>() : found->second;
    }

private:
    std::map<std::string, std::vector<const xercesc::DOMElement*>> children_;
};

std::string TextOf(const xercesc::DOMElement& element) { return xml::ToNarrow(element.getTextContent()); }

std::uint64_t NumberOf(const std::string& text)
{
    try {
        std::size_t used = 0;
        const unsigned long long value = std::stoull(text, &used);
        if (used == text.size()) return value;
    } catch (const std::exception&) {
    }
    throw glo::OutOfRange_t("AE1_ErrorReport", __LINE__);
}

std::uint64_t NumberOf(const xercesc::DOMElement& element)
{
    // Surrounding white space is allowed by the number types.
    std::string text = TextOf(element);
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    return NumberOf(text);
}

std::optional<std::string> OptionalText(const Children_t& children, const char* name)
{
    const xercesc::DOMElement* element = children.Find(name);
    return element ? std::optional<std::string>(TextOf(*element)) : std::nullopt;
}

std::string AttributeOf(const xercesc::DOMElement& element, const char16_t* name)
{
    const xercesc::DOMAttr* attribute = element.getAttributeNode(name);
    return attribute ? xml::ToNarrow(attribute->getValue()) : std::string();
}

ReturnAddress_t ReadReturnAddress(const xercesc::DOMElement& element)
{
    ReturnAddress_t entry;
    entry.address = NumberOf(element);
    entry.module = AttributeOf(element, u"Module");
    entry.buildId = AttributeOf(element, u"BuildId");
    const std::string offset = AttributeOf(element, u"Offset");
    if (!offset.empty()) entry.offset = NumberOf(offset);
    return entry;
}

Exception_t ReadException(const xercesc::DOMElement& element)
{
    const Children_t children(&element);
    Exception_t exception;
    exception.subId = OptionalText(children, "SubId");
    const Children_t location(&children.Get("SourceCodeLocation"));
    exception.location.fileName = TextOf(location.Get("SourceFileName"));
    exception.location.line = static_cast<std::uint16_t>(NumberOf(location.Get("SourceFileLine")));
    if (const auto* address = children.Find("ProgramAddress")) exception.programAddress = NumberOf(*address);
    if (const auto* trace = children.Find("StackTrace"))
        for (const auto* entry : Children_t(trace).All("ReturnAddress")) exception.stackTrace.push_back(ReadReturnAddress(*entry));
    if (const auto* extra = children.Find("Extra")) {
        // Texts and CDATA sections in order; elements inside are not the program's and are dropped.
        std::vector<std::string> texts;
        for (auto* node = extra->getFirstChild(); node; node = node->getNextSibling())
            if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE || node->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
                texts.push_back(xml::ToNarrow(node->getNodeValue()));
        exception.extra = std::move(texts);
    }
    return exception;
}

Application_t ReadApplication(const xercesc::DOMElement& element)
{
    const Children_t children(&element);
    Application_t application;
    application.name = TextOf(children.Get("Name"));
    const Children_t build(&children.Get("Build"));
    const Children_t version(&build.Get("Version"));
    application.build.version = {static_cast<std::uint16_t>(NumberOf(version.Get("VersionMajor"))),
                                 static_cast<std::uint16_t>(NumberOf(version.Get("VersionMinor"))),
                                 static_cast<std::uint16_t>(NumberOf(version.Get("BuildMajor"))),
                                 static_cast<std::uint16_t>(NumberOf(version.Get("BuildMinor")))};
    application.build.type = TextOf(build.Get("Type"));
    application.build.time = TextOf(build.Get("Time"));
    application.build.builder = TextOf(build.Get("Builder"));
    application.languageId = static_cast<std::uint16_t>(NumberOf(children.Get("LanguageID")));
    application.partNumber = TextOf(children.Get("PartNumber"));
    return application;
}

Error_t ReadError(const xercesc::DOMElement& element)
{
    const Children_t children(&element);
    Error_t error;
    error.exception = ReadException(children.Get("Exception"));
    error.application = ReadApplication(children.Get("Application"));
    const Children_t computer(&children.Get("Computer"));
    error.computer.operatingSystem = TextOf(computer.Get("OperatingSystem"));
    error.computer.processor = TextOf(computer.Get("Processor"));
    error.computer.ramSize = NumberOf(computer.Get("RamSize"));
    error.time = TextOf(children.Get("Time"));
    error.userEmail = OptionalText(children, "UserEmail");
    error.userDescription = OptionalText(children, "UserDescription");
    return error;
}

xml::DomElement_t AddChild(const xml::DomElement_t& parent, const wchar_t* name)
{
    xml::DomDocument_t document(parent);
    const xml::DomElement_t child = document.CreateElementNS(parent.GetNamespaceURI(), parent.GetPrefix(), name);
    parent.AppendChild(child);
    return child;
}

void AddText(const xml::DomElement_t& parent, const wchar_t* name, const std::string& text)
{
    xml::detail::WriteSimpleChild(parent, name, xml::ToWide(text));
}

void AddNumber(const xml::DomElement_t& parent, const wchar_t* name, std::uint64_t value)
{
    AddText(parent, name, std::to_string(value));
}

void WriteException(const xml::DomElement_t& parent, const Exception_t& exception)
{
    const xml::DomElement_t element = AddChild(parent, L"Exception");
    if (exception.subId) AddText(element, L"SubId", *exception.subId);
    const xml::DomElement_t location = AddChild(element, L"SourceCodeLocation");
    AddText(location, L"SourceFileName", exception.location.fileName);
    AddNumber(location, L"SourceFileLine", exception.location.line);
    if (exception.programAddress) AddNumber(element, L"ProgramAddress", *exception.programAddress);
    if (!exception.stackTrace.empty()) {
        const xml::DomElement_t trace = AddChild(element, L"StackTrace");
        for (const ReturnAddress_t& entry : exception.stackTrace) {
            AddNumber(trace, L"ReturnAddress", entry.address);
            const xml::DomElement_t written(trace.Get()->getLastElementChild());
            if (!entry.module.empty()) xml::detail::WriteSimpleAttribute(written, L"Module", xml::ToWide(entry.module));
            if (!entry.buildId.empty()) xml::detail::WriteSimpleAttribute(written, L"BuildId", xml::ToWide(entry.buildId));
            if (entry.offset)
                xml::detail::WriteSimpleAttribute(written, L"Offset", xml::ToWide(std::to_string(*entry.offset)));
        }
    }
    if (exception.extra) {
        const xml::DomElement_t extra = AddChild(element, L"Extra");
        xml::DomDocument_t document(extra);
        for (const std::string& text : *exception.extra) extra.AppendChild(document.CreateTextNode(xml::ToWide(text)));
    }
}

void WriteApplication(const xml::DomElement_t& parent, const Application_t& application)
{
    const xml::DomElement_t element = AddChild(parent, L"Application");
    AddText(element, L"Name", application.name);
    const xml::DomElement_t build = AddChild(element, L"Build");
    const xml::DomElement_t version = AddChild(build, L"Version");
    AddNumber(version, L"VersionMajor", application.build.version.versionMajor);
    AddNumber(version, L"VersionMinor", application.build.version.versionMinor);
    AddNumber(version, L"BuildMajor", application.build.version.buildMajor);
    AddNumber(version, L"BuildMinor", application.build.version.buildMinor);
    AddText(build, L"Type", application.build.type);
    AddText(build, L"Time", application.build.time);
    AddText(build, L"Builder", application.build.builder);
    AddNumber(element, L"LanguageID", application.languageId);
    AddText(element, L"PartNumber", application.partNumber);
}

void WriteError(const xml::DomElement_t& parent, const Error_t& error)
{
    const xml::DomElement_t element = AddChild(parent, L"Error");
    WriteException(element, error.exception);
    WriteApplication(element, error.application);
    const xml::DomElement_t computer = AddChild(element, L"Computer");
    AddText(computer, L"OperatingSystem", error.computer.operatingSystem);
    AddText(computer, L"Processor", error.computer.processor);
    AddNumber(computer, L"RamSize", error.computer.ramSize);
    AddText(element, L"Time", error.time);
    if (error.userEmail) AddText(element, L"UserEmail", *error.userEmail);
    if (error.userDescription) AddText(element, L"UserDescription", *error.userDescription);
}

} // namespace

const std::string& CheckBuildType(const std::string& type)
{
    static const char* const kTypes[] = {"Internal", "Alpha", "Beta", "Release"};
    for (const char* allowed : kTypes)
        if (type == allowed) return type;
    throw glo::OutOfRange_t("AE1_ErrorReport", __LINE__);
}

const std::string& CheckPartNumber(const std::string& partNumber)
{
    if (!xml::MatchesPattern(xml::ToWide(partNumber), L"[\\p{Lu}\\d]{3}-[\\p{Lu}\\d]{5}-[\\p{Lu}\\d]{2}"))
        throw glo::OutOfRange_t("AE1_ErrorReport", __LINE__);
    return partNumber;
}

std::string FormatUtcTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&time, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

ErrorReport_t::ErrorReport_t(std::vector<Error_t> errors)
    : xml::Wildcard_t(xml::OptString_t(kNamespace), xml::OptString_t(), xml::OptString_t(), false), errors(std::move(errors))
{
}

ErrorReport_t::ErrorReport_t(xercesc::DOMElement* element, xml::IStream_t&)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
    for (const auto* child : Children_t(element).All("Error")) errors.push_back(ReadError(*child));
    // Written again without the reader's schema location.
    schemaLocation_ = xml::OptString_t();
}

void ErrorReport_t::WriteContent(const xml::DomElement_t& element) const
{
    for (const Error_t& error : errors) WriteError(element, error);
}

ErrorResponse_t::ErrorResponse_t(xercesc::DOMElement* element, xml::IStream_t&)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
}

xml::NamespaceMap_t MakeSchemaTable()
{
    xml::NamespaceMap_t table;
    xml::SchemaEntry_t& entry = table[kNamespace];
    entry.schemaId = kSchemaId;
    entry.factories[L"ErrorReport"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<ErrorReport_t>());
    entry.factories[L"ErrorResponse"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<ErrorResponse_t>());
    return table;
}

std::string WriteReport(const ErrorReport_t& report)
{
    xml::OStringStream_t stream;
    report.WriteDocument(stream);
    return stream.GetText();
}

glo::SmartPtr_t<ErrorReport_t> ReadReport(const std::string& text)
{
    xml::IStringStream_t stream(text, MakeSchemaTable());
    const xml::WildcardPtr_t root = stream.Read();
    auto* report = dynamic_cast<ErrorReport_t*>(root.Get());
    return report ? glo::SmartPtr_t<ErrorReport_t>(report) : glo::SmartPtr_t<ErrorReport_t>();
}

} // namespace ae1
