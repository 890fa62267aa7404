#ifndef AE1_ERRORREPORT_H
#define AE1_ERRORREPORT_H
// AE1_ErrorReport.h - the error report document (namespace ApplicationErrors/v1): every reported
// error with its place in the code, the program's build and the computer, oldest first; and the
// second root, ErrorResponse, which the program reads only to throw it away.
//
// Texts are the program's narrow (UTF-8) texts. Read from a file, the values are taken as the
// schema let them through; made by the program, the build type and part number are checked.

#include "xml/XML_NamespaceMap.h"
#include "xml/XML_Wildcards.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ae1 {

extern const wchar_t kNamespace[];
constexpr std::uint16_t kSchemaId = 5603;

// One return address of a trace; module, build id and offset when the address lay in a module
// whose build id is known (they let the reporter find the function after the program ended).
struct ReturnAddress_t {
    std::uint64_t address = 0;
    std::string module;
    std::string buildId;   // lower-case hexadecimal
    std::optional<std::uint64_t> offset;
};

struct SourceCodeLocation_t {
    std::string fileName;
    std::uint16_t line = 0;
};

struct Exception_t {
    std::optional<std::string> subId;
    SourceCodeLocation_t location;
    std::optional<std::uint64_t> programAddress;
    std::vector<ReturnAddress_t> stackTrace;     // none: no StackTrace element
    std::optional<std::vector<std::string>> extra;  // the texts of Extra
};

struct Version_t {
    std::uint16_t versionMajor = 0, versionMinor = 0, buildMajor = 0, buildMinor = 0;
};

struct Build_t {
    Version_t version;
    std::string type;     // Internal, Alpha, Beta or Release
    std::string time;     // "Oct 25 2005, 11:03:07"
    std::string builder;
};

struct Application_t {
    std::string name;
    Build_t build;
    std::uint16_t languageId = 0;
    std::string partNumber;
};

struct Computer_t {
    std::string operatingSystem;
    std::string processor;
    std::uint64_t ramSize = 0;   // KiB
};

struct Error_t {
    Exception_t exception;
    Application_t application;
    Computer_t computer;
    std::string time;   // UTC, "2026-12-19T13:05:09Z"
    std::optional<std::string> userEmail;
    std::optional<std::string> userDescription;
};

// The build type and the part number a new record may carry; anything else is
// glo::OutOfRange_t with an empty message.
const std::string& CheckBuildType(const std::string& type);
const std::string& CheckPartNumber(const std::string& partNumber);
// "2026-12-19T13:05:09Z" of seconds since 1970.
std::string FormatUtcTime(std::int64_t seconds);

class ErrorReport_t : public xml::Wildcard_t {
public:
    explicit ErrorReport_t(std::vector<Error_t> errors);
    // From a document the schema accepted.
    ErrorReport_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"ErrorReport"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<Error_t> errors;
};

class ErrorResponse_t : public xml::Wildcard_t {
public:
    ErrorResponse_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"ErrorResponse"; }
    void WriteContent(const xml::DomElement_t&) const override {}
};

// The namespace map that reads report files: schema 5603, the two roots.
xml::NamespaceMap_t MakeSchemaTable();

// The report as text (UTF-8), as the file holds it.
std::string WriteReport(const ErrorReport_t& report);
// Parses and validates a report text; xml::Exception_t when it is not well-formed or not valid.
// Null when its root is not ErrorReport.
glo::SmartPtr_t<ErrorReport_t> ReadReport(const std::string& text);

} // namespace ae1

#endif
