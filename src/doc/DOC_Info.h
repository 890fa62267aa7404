#ifndef DOC_INFO_H
#define DOC_INFO_H
// DOC_Info.h - the header of a user-data stream: signature, header version, the application data
// version record 'D' and the application version record 'A', and the application name.
//
//   offset 0   u32  signature "DvRc" (written little-endian: the bytes 'D' 'v' 'R' 'c')
//   offset 4   u16  header version (100, 101, 102)
//   offset 6   record_t 'D': u16 data version (105, 107, 108 written; older ones read)
//   offset 13  record_t 'A': u16 application version, zstring builder, zstring date, zstring time
//   then       zstring application name, only from header version 101

#include "bin/BIN_Stream.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_Optional.h"

#include <cstdint>
#include <string>

namespace doc {

constexpr std::uint32_t kSignature = 0x63527644u;  // "DvRc"
constexpr char kDataVersionRecord = 'D';
constexpr char kAppBuildRecord = 'A';

struct AppBuildInfo_t {
    std::uint16_t version = 0;  // major x 100 + minor
    std::string builder;
    std::string date;
    std::string time;

    bool operator==(const AppBuildInfo_t& o) const
    {
        return version == o.version && builder == o.builder && date == o.date && time == o.time;
    }
};

using AppName_t = std::string;

struct Info_t {
    std::uint32_t signature = 0;
    std::uint16_t dataVersion = 0;
    AppBuildInfo_t build;
    glo::Optional_t<AppName_t> appName;
    std::uint16_t headerVersion = 102;

    // Asserts that the application name is present from header version 101 on.
    static void Write(bin::basic_ostream& out, const Info_t& header);
    // The header object receives the values only when the whole header was read; a stream that
    // runs short is left failed. A complete record of the wrong type throws
    // InvalidRecordTypeException_t.
    static void Read(bin::basic_istream& in, Info_t& header);
};

// Thrown when a complete record of another type stands where a header record is expected.
class InvalidRecordTypeException_t : public glo::Exception_t {
public:
    InvalidRecordTypeException_t(const char* sourceFile, unsigned line, char found, char expected,
                                 const std::string& readerText);
    char GetFound() const noexcept { return found_; }
    char GetExpected() const noexcept { return expected_; }

private:
    char found_;
    char expected_;
};

void WriteApplicationDataVersion(bin::basic_ostream& out, std::uint16_t dataVersion);
void ReadApplicationDataVersion(bin::basic_istream& in, std::uint16_t& dataVersion);
void WriteAppBuildInfo(bin::basic_ostream& out, const AppBuildInfo_t& info);
void ReadAppBuildInfo(bin::basic_istream& in, AppBuildInfo_t& info);

} // namespace doc

#endif
