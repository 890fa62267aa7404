// UPDPC2_Update.cpp - reading and writing the update exchange's documents.
#include "upd/UPDPC2_Update.h"

#include "err/AE1_ErrorReport.h"
#include "glo/GLO_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_Utilities.h"
#include "xml/XML_Values.h"

#include <xercesc/dom/DOM.hpp>

namespace updpc2 {

// Serves both directions: the constructors for outgoing documents pass it to their base, and
// MakeSchemaTable uses it as the key for reading. Changing it changes which documents are
// recognised.
const wchar_t kNamespace[] = L"http://www.velmor.example/xmlschemas/PcSoftwareUpdate/v2";
const wchar_t kUnitNamespace[] = L"http://www.velmor.example/xmlschemas/UnitSoftwareUpdate/v1";

namespace {

using xml::AppendChild;
using xml::AppendNumber;
using xml::AppendText;
using xml::ChildText;
using xml::OptionalChildText;
using xml::RequiredChild;

// Reads the number in 64 bits and narrows it only after a range check. T must be unsigned, as only
// then does casting -1 give its largest value. For std::uint16_t, 65535 passes and 65536 throws.
template <class T>
T Number(const xercesc::DOMElement& parent, const wchar_t* name)
{
    const std::uint64_t value = xml::ChildNumber(parent, name);
    if (value > static_cast<std::uint64_t>(static_cast<T>(-1))) throw glo::OutOfRange_t("UPDPC2_Update", __LINE__);
    return static_cast<T>(value);
}

// Takes the Version element itself, not its parent. The values fill Version_t by position, and
// four of them have the same type, so two swapped reads would still compile.
Version_t ReadVersion(const xercesc::DOMElement& element)
{
    return {Number<std::uint16_t>(element, L"VersionMajor"), Number<std::uint16_t>(element, L"VersionMinor"),
            Number<std::uint16_t>(element, L"BuildMajor"), Number<std::uint16_t>(element, L"BuildMinor"),
            ChildText(element, L"BuildType")};
}

// Unlike ReadVersion, this takes the parent and creates the Version element below it. The element
// names must stay the same in both functions for a written version to be read back.
void WriteVersion(const xml::DomElement_t& parent, const Version_t& version)
{
    const xml::DomElement_t element = AppendChild(parent, L"Version");
    AppendNumber(element, L"VersionMajor", version.versionMajor);
    AppendNumber(element, L"VersionMinor", version.versionMinor);
    AppendNumber(element, L"BuildMajor", version.buildMajor);
    AppendNumber(element, L"BuildMinor", version.buildMinor);
    AppendText(element, L"BuildType", version.buildType);
}

// An absent AdditionalInfo stays an empty optional instead of becoming empty text, so that
// WriteUpdate can leave the element out again.
Update_t ReadUpdate(const xercesc::DOMElement& element)
{
    Update_t update;
    update.additionalInfo = OptionalChildText(element, L"AdditionalInfo");
    update.version = ReadVersion(RequiredChild(element, L"Version"));
    update.changeDescription = ChildText(element, L"ChangeDescriptionFile");
    const xercesc::DOMElement& file = RequiredChild(element, L"UpdateFile");
    // The number goes into sizeKiB unconverted; a value above 4294967295 throws in Number.
    update.updateFile = {ChildText(file, L"Location"), Number<std::uint32_t>(file, L"Size")};
    return update;
}

// Mirrors ReadUpdate, so a field added to one needs its counterpart in the other. AdditionalInfo
// that is set but empty still produces an element.
void WriteUpdate(const xml::DomElement_t& parent, const Update_t& update)
{
    const xml::DomElement_t element = AppendChild(parent, L"Update");
    if (update.additionalInfo) AppendText(element, L"AdditionalInfo", *update.additionalInfo);
    WriteVersion(element, update.version);
    AppendText(element, L"ChangeDescriptionFile", update.changeDescription);
    const xml::DomElement_t file = AppendChild(element, L"UpdateFile");
    AppendText(file, L"Location", update.updateFile.location);
    AppendNumber(file, L"Size", update.updateFile.sizeKiB);
}

} // namespace

// The stored build type is what ae1::CheckBuildType returns. The numbers need no check, as their
// type already limits them to 0 to 65535.
Version_t MakeVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t buildMajor, std::uint16_t buildMinor,
                      const std::string& buildType)
{
    return {major, minor, buildMajor, buildMinor, ae1::CheckBuildType(buildType)};
}

// Only the part number goes through a check here; the version is taken as the caller built it.
Request_t MakeRequest(const std::string& partNumber, const Version_t& version, std::uint16_t languageId)
{
    return {ae1::CheckPartNumber(partNumber), version, languageId};
}

// Parameter and member share a name: inside the initialiser's parentheses it means the parameter,
// which is moved into the member.
Requests_t::Requests_t(std::vector<Request_t> requests)
    : xml::Wildcard_t(xml::OptString_t(kNamespace), xml::OptString_t(), xml::OptString_t(), false), requests(std::move(requests))
{
}

// Everything is read from the element, so the stream stays unnamed. No Request children gives an
// empty list, while an exception from one child abandons the whole document.
Requests_t::Requests_t(xercesc::DOMElement* element, xml::IStream_t&) : xml::Wildcard_t(xml::DomElement_t(element))
{
    for (const auto* child : xml::FindChildElements(element, L"Request"))
        requests.push_back({ChildText(*child, L"PartNumber"), ReadVersion(RequiredChild(*child, L"Version")),
                            Number<std::uint16_t>(*child, L"LanguageID")});
}

// Adds the children below the element it is given and does not create that element. The names
// match those the reading constructor looks up.
void Requests_t::WriteContent(const xml::DomElement_t& element) const
{
    for (const Request_t& request : requests) {
        const xml::DomElement_t child = AppendChild(element, L"Request");
        AppendText(child, L"PartNumber", request.partNumber);
        WriteVersion(child, request.version);
        AppendNumber(child, L"LanguageID", request.languageId);
    }
}

Responses_t::Responses_t(std::vector<Response_t> responses)
    : xml::Wildcard_t(xml::OptString_t(kNamespace), xml::OptString_t(), xml::OptString_t(), false),
      responses(std::move(responses))
{
}

Responses_t::Responses_t(xercesc::DOMElement* element, xml::IStream_t&) : xml::Wildcard_t(xml::DomElement_t(element))
{
    // Each response is completed before it is moved into the list, and the order of the document
    // is kept for responses and for their updates. A response without Update children is accepted
    // and has an empty list.
    for (const auto* child : xml::FindChildElements(element, L"Response")) {
        Response_t response;
        response.requestedPartNumber = ChildText(*child, L"RequestedPartNumber");
        response.additionalInfo = OptionalChildText(*child, L"AdditionalInfo");
        for (const auto* update : xml::FindChildElements(child, L"Update")) response.updates.push_back(ReadUpdate(*update));
        responses.push_back(std::move(response));
    }
    // Leaves the schema location empty in a document that was read; the reading constructor of
    // Requests_t does not touch it.
    schemaLocation_ = xml::OptString_t();
}

void Responses_t::WriteContent(const xml::DomElement_t& element) const
{
    for (const Response_t& response : responses) {
        const xml::DomElement_t child = AppendChild(element, L"Response");
        AppendText(child, L"RequestedPartNumber", response.requestedPartNumber);
        if (response.additionalInfo) AppendText(child, L"AdditionalInfo", *response.additionalInfo);
        for (const Update_t& update : response.updates) WriteUpdate(child, update);
    }
}

// Ties the namespace and each of the two root names to the class that reads that element. A new
// kind of root document needs a factory here before ReadDocument can produce it.
xml::NamespaceMap_t MakeSchemaTable()
{
    xml::NamespaceMap_t table;
    xml::SchemaEntry_t& entry = table[kNamespace];
    entry.schemaId = kSchemaId;
    entry.factories[L"Responses"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<Responses_t>());
    entry.factories[L"Requests"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<Requests_t>());
    return table;
}

// Works for requests and responses alike through their common base, and builds the whole text in
// memory before returning it.
std::string WriteDocument(const xml::Wildcard_t& root)
{
    xml::OStringStream_t stream;
    root.WriteDocument(stream);
    return stream.GetText();
}

// The schema table given to the stream decides which class is built, so the caller gets the common
// base and has to find out which document it holds. Exceptions from the reading constructors, such
// as a number out of range, pass through to the caller.
xml::WildcardPtr_t ReadDocument(const std::string& text)
{
    xml::IStringStream_t stream(text, MakeSchemaTable());
    xml::WildcardPtr_t root;
    root.Assign(stream);
    return root;
}

} // namespace updpc2
