// AE1_ErrorReport.cpp - reading and writing the error report document.
#include "err/AE1_ErrorReport.h"

#include "glo/GLO_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_String.h"
#include "xml/XML_Utilities.h"
#include "xml/XML_Values.h"

#include <xercesc/dom/DOM.hpp>

#include <ctime>

namespace ae1 {

// The header's extern declaration gives this constant external linkage. New reports are built with
// it and MakeSchemaTable uses it as its key, and XML compares namespace names character by
// character, so any change here makes existing report files a different document type.
const wchar_t kNamespace[] = L"http://www.velmor.example/xmlschemas/ApplicationErrors/v1";

namespace {

using xml::ChildNumber;
using xml::ChildText;
using xml::NumberOf;
using xml::OptionalChildText;
using xml::RequiredChild;

// Reads the number at 64 bits and checks it before narrowing. 65535 passes, while 65536 throws
// instead of silently becoming 0.
std::uint16_t Number16(const xercesc::DOMElement& parent, const wchar_t* name)
{
    const std::uint64_t value = ChildNumber(parent, name);
    if (value > 0xFFFF) throw glo::OutOfRange_t("AE1_ErrorReport", __LINE__);
    return static_cast<std::uint16_t>(value);
}

// An absent attribute and an empty one both come back as an empty string, so callers can't tell
// them apart.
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
    // The offset stays unset when the attribute is absent or empty. That keeps "no offset known"
    // distinct from a real offset of 0, which WriteException writes out again.
    const std::string offset = AttributeOf(element, u"Offset");
    if (!offset.empty()) entry.offset = xml::ParseNumber(offset);
    return entry;
}

// Fills the exception part of a record from its element. SubId, ProgramAddress, StackTrace and
// Extra may be absent and then stay unset or empty, which is also the condition on which
// WriteException leaves them out, so a report that is read and written again gains no new
// elements.
Exception_t ReadException(const xercesc::DOMElement& element)
{
    Exception_t exception;
    exception.subId = OptionalChildText(element, L"SubId");
    const xercesc::DOMElement& location = RequiredChild(element, L"SourceCodeLocation");
    exception.location.fileName = ChildText(location, L"SourceFileName");
    exception.location.line = Number16(location, L"SourceFileLine");
    if (const auto* address = xml::FindChildElement(&element, L"ProgramAddress")) exception.programAddress = NumberOf(*address);
    if (const auto* trace = xml::FindChildElement(&element, L"StackTrace"))
        for (const auto* entry : xml::FindChildElements(trace, L"ReturnAddress")) exception.stackTrace.push_back(ReadReturnAddress(*entry));
    if (const auto* extra = xml::FindChildElement(&element, L"Extra")) {
        // Texts and CDATA sections in order; elements inside are not the program's and are dropped.
        std::vector<std::string> texts;
        for (auto* node = extra->getFirstChild(); node; node = node->getNextSibling())
            if (node->getNodeType() == xercesc::DOMNode::TEXT_NODE || node->getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE)
                texts.push_back(xml::ToNarrow(node->getNodeValue()));
        // Set even when no text was found: an Extra element without text becomes an empty list,
        // not an unset value, and is written again as an empty element.
        exception.extra = std::move(texts);
    }
    return exception;
}

Application_t ReadApplication(const xercesc::DOMElement& element)
{
    Application_t application;
    application.name = ChildText(element, L"Name");
    const xercesc::DOMElement& build = RequiredChild(element, L"Build");
    const xercesc::DOMElement& version = RequiredChild(build, L"Version");
    // The braces fill Version_t by position, so the four names must stay in the order in which its
    // members are declared.
    application.build.version = {Number16(version, L"VersionMajor"), Number16(version, L"VersionMinor"),
                                 Number16(version, L"BuildMajor"), Number16(version, L"BuildMinor")};
    application.build.type = ChildText(build, L"Type");
    application.build.time = ChildText(build, L"Time");
    application.build.builder = ChildText(build, L"Builder");
    application.languageId = Number16(element, L"LanguageID");
    application.partNumber = ChildText(element, L"PartNumber");
    return application;
}

// Copies one Error element into plain values. RamSize is read at full 64-bit width, since a size
// in KiB passes 65535 from 64 MiB on and would be refused by Number16.
Error_t ReadError(const xercesc::DOMElement& element)
{
    Error_t error;
    error.exception = ReadException(RequiredChild(element, L"Exception"));
    error.application = ReadApplication(RequiredChild(element, L"Application"));
    const xercesc::DOMElement& computer = RequiredChild(element, L"Computer");
    error.computer.operatingSystem = ChildText(computer, L"OperatingSystem");
    error.computer.processor = ChildText(computer, L"Processor");
    error.computer.ramSize = ChildNumber(computer, L"RamSize");
    error.time = ChildText(element, L"Time");
    error.userEmail = OptionalChildText(element, L"UserEmail");
    error.userDescription = OptionalChildText(element, L"UserDescription");
    return error;
}

using xml::AppendChild;
using xml::AppendNumber;
using xml::AppendText;

// Counterpart of ReadException: the element names here must stay the same as the ones looked up
// there. An optional value is tested for being set, not for its content, so a SubId that is set
// but empty still gets its element.
void WriteException(const xml::DomElement_t& parent, const Exception_t& exception)
{
    const xml::DomElement_t element = AppendChild(parent, L"Exception");
    if (exception.subId) AppendText(element, L"SubId", *exception.subId);
    const xml::DomElement_t location = AppendChild(element, L"SourceCodeLocation");
    AppendText(location, L"SourceFileName", exception.location.fileName);
    AppendNumber(location, L"SourceFileLine", exception.location.line);
    if (exception.programAddress) AppendNumber(element, L"ProgramAddress", *exception.programAddress);
    if (!exception.stackTrace.empty()) {
        const xml::DomElement_t trace = AppendChild(element, L"StackTrace");
        for (const ReturnAddress_t& entry : exception.stackTrace) {
            AppendNumber(trace, L"ReturnAddress", entry.address);
            // The ReturnAddress just appended is the last child element of the trace, and it is
            // fetched from there to receive its attributes. This has to happen before the next
            // address is appended.
            const xml::DomElement_t written(trace.Get()->getLastElementChild());
            if (!entry.module.empty()) xml::detail::WriteSimpleAttribute(written, L"Module", xml::ToWide(entry.module));
            if (!entry.buildId.empty()) xml::detail::WriteSimpleAttribute(written, L"BuildId", xml::ToWide(entry.buildId));
            // Tests whether the offset is set, not whether it is nonzero, so an offset of 0 is
            // written as "0". The number is written in decimal.
            if (entry.offset)
                xml::detail::WriteSimpleAttribute(written, L"Offset", xml::ToWide(std::to_string(*entry.offset)));
        }
    }
    if (exception.extra) {
        const xml::DomElement_t extra = AppendChild(element, L"Extra");
        // A DOM node can only be inserted into the document that created it, so the text nodes are
        // made by the document that extra belongs to.
        xml::DomDocument_t document(extra);
        // Each part becomes a text node of its own. A part that was read from a CDATA section is
        // therefore written as ordinary text.
        for (const std::string& text : *exception.extra) extra.AppendChild(document.CreateTextNode(xml::ToWide(text)));
    }
}

void WriteApplication(const xml::DomElement_t& parent, const Application_t& application)
{
    const xml::DomElement_t element = AppendChild(parent, L"Application");
    AppendText(element, L"Name", application.name);
    const xml::DomElement_t build = AppendChild(element, L"Build");
    const xml::DomElement_t version = AppendChild(build, L"Version");
    AppendNumber(version, L"VersionMajor", application.build.version.versionMajor);
    AppendNumber(version, L"VersionMinor", application.build.version.versionMinor);
    AppendNumber(version, L"BuildMajor", application.build.version.buildMajor);
    AppendNumber(version, L"BuildMinor", application.build.version.buildMinor);
    AppendText(build, L"Type", application.build.type);
    AppendText(build, L"Time", application.build.time);
    AppendText(build, L"Builder", application.build.builder);
    AppendNumber(element, L"LanguageID", application.languageId);
    AppendText(element, L"PartNumber", application.partNumber);
}

// Mirrors ReadError. The e-mail address and the description get an element only when they are set;
// everything else is written each time, even when its text is empty.
void WriteError(const xml::DomElement_t& parent, const Error_t& error)
{
    const xml::DomElement_t element = AppendChild(parent, L"Error");
    WriteException(element, error.exception);
    WriteApplication(element, error.application);
    const xml::DomElement_t computer = AppendChild(element, L"Computer");
    AppendText(computer, L"OperatingSystem", error.computer.operatingSystem);
    AppendText(computer, L"Processor", error.computer.processor);
    AppendNumber(computer, L"RamSize", error.computer.ramSize);
    AppendText(element, L"Time", error.time);
    if (error.userEmail) AppendText(element, L"UserEmail", *error.userEmail);
    if (error.userDescription) AppendText(element, L"UserDescription", *error.userDescription);
}

} // namespace

// Compares exactly, including case: "Beta" passes, "beta" and an empty text throw. The argument
// itself is returned, so the call can stand inside an assignment; the reference lives no longer
// than the string passed in.
const std::string& CheckBuildType(const std::string& type)
{
    static const char* const kTypes[] = {"Internal", "Alpha", "Beta", "Release"};
    for (const char* allowed : kTypes)
        if (type == allowed) return type;
    throw glo::OutOfRange_t("AE1_ErrorReport", __LINE__);
}

// The pattern asks for groups of three, five and two characters joined by hyphens, each an
// upper-case letter or a digit. "AB1-23CD4-E5" fits; "ab1-23CD4-E5" throws because of its
// lower-case letters. \p{Lu} covers upper-case letters beyond A to Z too, so the text is widened
// before it is matched.
const std::string& CheckPartNumber(const std::string& partNumber)
{
    if (!xml::MatchesPattern(xml::ToWide(partNumber), L"[\\p{Lu}\\d]{3}-[\\p{Lu}\\d]{5}-[\\p{Lu}\\d]{2}"))
        throw glo::OutOfRange_t("AE1_ErrorReport", __LINE__);
    return partNumber;
}

// Works in UTC whatever the computer's time zone is: 86400 gives "1970-01-02T00:00:00Z". gmtime_r
// fills the local structure instead of a shared one, so threads can format times at once.
std::string FormatUtcTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    gmtime_r(&time, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields);
    return text;
}

// Inside the parentheses of the last initializer, errors is the parameter, which hides the member
// of the same name; the caller's list is moved in, not copied.
ErrorReport_t::ErrorReport_t(std::vector<Error_t> errors)
    : xml::Wildcard_t(xml::OptString_t(kNamespace), xml::OptString_t(), xml::OptString_t(), false), errors(std::move(errors))
{
}

// The records are copied out of the DOM into errors while the object is built. If one record can't
// be read, for example because its LanguageID is above 65535, the exception leaves the constructor
// and there is no partly filled report.
ErrorReport_t::ErrorReport_t(xercesc::DOMElement* element, xml::IStream_t&)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
    for (const auto* child : xml::FindChildElements(element, L"Error")) errors.push_back(ReadError(*child));
    // Written again without the reader's schema location.
    schemaLocation_ = xml::OptString_t();
}

void ErrorReport_t::WriteContent(const xml::DomElement_t& element) const
{
    for (const Error_t& error : errors) WriteError(element, error);
}

// Nothing below the root is read into members, and WriteContent is empty to match, so the content
// of a response is dropped.
ErrorResponse_t::ErrorResponse_t(xercesc::DOMElement* element, xml::IStream_t&)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
}

// Ties each root name to the class that is built for it; the factories use the constructors that
// take an element and a stream. The names are the same texts that the classes return from GetName
// and have to change together with them.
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
    // The root may be either class from the schema table. The cast gives null for an
    // ErrorResponse, and also when there is no root object, and both cases end in the null result.
    auto* report = dynamic_cast<ErrorReport_t*>(root.Get());
    return report ? glo::SmartPtr_t<ErrorReport_t>(report) : glo::SmartPtr_t<ErrorReport_t>();
}

} // namespace ae1
