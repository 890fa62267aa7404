#ifndef UPDPC2_UPDATE_H
#define UPDPC2_UPDATE_H
// UPDPC2_Update.h - the documents of the software update exchange (namespace
// PcSoftwareUpdate/v2): the program's Requests (part number, version and build type, language)
// and the server's Responses with the updates available for that part number.
//
// Texts are UTF-8. The part number and build type are checked when the program makes a request
// (glo::OutOfRange_t); read from a reply they are taken as the schema let them through.

#include "xml/XML_NamespaceMap.h"
#include "xml/XML_Wildcards.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updpc2 {

extern const wchar_t kNamespace[];
extern const wchar_t kUnitNamespace[];  // UnitSoftwareUpdate/v1: no document of this program uses it
constexpr std::uint16_t kSchemaId = 9801;

struct Version_t {
    std::uint16_t versionMajor = 0, versionMinor = 0, buildMajor = 0, buildMinor = 0;
    std::string buildType;
};
// A version of the program's own: the build type checked.
Version_t MakeVersion(std::uint16_t major, std::uint16_t minor, std::uint16_t buildMajor, std::uint16_t buildMinor,
                      const std::string& buildType);

struct Request_t {
    std::string partNumber;
    Version_t version;
    std::uint16_t languageId = 0;
};
// The part number checked.
Request_t MakeRequest(const std::string& partNumber, const Version_t& version, std::uint16_t languageId);

struct DownloadFile_t {
    std::string location;
    std::uint32_t sizeKiB = 0;
};

struct Update_t {
    std::optional<std::string> additionalInfo;
    Version_t version;
    std::string changeDescription;
    DownloadFile_t updateFile;
};

struct Response_t {
    std::string requestedPartNumber;
    std::optional<std::string> additionalInfo;
    std::vector<Update_t> updates;
};

class Requests_t : public xml::Wildcard_t {
public:
    explicit Requests_t(std::vector<Request_t> requests);
    Requests_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"Requests"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<Request_t> requests;
};

class Responses_t : public xml::Wildcard_t {
public:
    explicit Responses_t(std::vector<Response_t> responses);
    Responses_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"Responses"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<Response_t> responses;
};

// Schema 9801 with the two roots.
xml::NamespaceMap_t MakeSchemaTable();
// A document as UTF-8 text.
std::string WriteDocument(const xml::Wildcard_t& root);
// A reply parsed and validated; xml::Exception_t when it is no update document.
xml::WildcardPtr_t ReadDocument(const std::string& text);

} // namespace updpc2

#endif
