/*
 * Writes and reads a stream header: signature, header version, a data version record, a build
 * record and, from header version 101, an application name. Read takes the parts in the order
 * Write puts them out. Each reader fills a local value and copies it out only on success, so a
 * failed stream leaves the caller's data untouched, while a record of the wrong type throws.
 */
#include "doc/DOC_Info.h"

#include "bin/BIN_Record.h"

#include <cstdio>

namespace doc {

namespace {

// Shows a printable type as itself and others in hexadecimal: 'A' gives "A", the byte 7 gives
// "Control Character hex value = 7".
std::string DescribeRecordType(char type)
{
    // Without the cast a byte above 0x7F could turn negative and print as a long hexadecimal
    // number.
    const auto value = static_cast<unsigned char>(type);
    if (value >= 0x20 && value < 0x7F) return std::string(1, type);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", value);
    return std::string("Control Character hex value = ") + hex;
}

// Reads one record of the expected type into the record; false when the stream failed.
bool ReadHeaderRecord(bin::basic_istream& in, bin::record_t& record, char expected, const char* sourceFile,
                      const char* readerText)
{
    bin::ReadRecord(in, record);
    // Tested before the type, which means nothing when the read failed.
    if (!in) return false;
    if (record.GetType() != expected)
        throw InvalidRecordTypeException_t(sourceFile, __LINE__, record.GetType(), expected, readerText);
    return true;
}

} // namespace

InvalidRecordTypeException_t::InvalidRecordTypeException_t(const char* sourceFile, unsigned line, char found,
                                                           char expected, const std::string& readerText)
    : glo::Exception_t(sourceFile, line,
                       "Encountered an invalid record type. \nEncountered Type: " + DescribeRecordType(found) +
                           "\nExpected Type: " + std::string(1, expected) + "\n" + readerText,
                       std::string()),
      found_(found), expected_(expected)
{
}

void WriteApplicationDataVersion(bin::basic_ostream& out, std::uint16_t dataVersion)
{
    bin::record_t record(kDataVersionRecord);
    bin::WriteU16(record, dataVersion);
    bin::WriteRecord(out, record);
}

void ReadApplicationDataVersion(bin::basic_istream& in, std::uint16_t& dataVersion)
{
    bin::record_t record;
    if (!ReadHeaderRecord(in, record, kDataVersionRecord, "DOC_ApplicationDataVersion",
                          "Did not read an Application Data Version Record from the Binary Stream."))
        return;
    std::uint16_t value = 0;
    bin::ReadU16(record, value);
    if (!record.good()) {
        // The function returns nothing, so a record too short for its value is made known by
        // failing the outer stream.
        in.setstate(std::ios_base::failbit);
        return;
    }
    dataVersion = value;
}

void WriteAppBuildInfo(bin::basic_ostream& out, const AppBuildInfo_t& info)
{
    bin::record_t record(kAppBuildRecord);
    // Version, builder, date, time: ReadAppBuildInfo relies on this order.
    bin::WriteU16(record, info.version);
    bin::WriteZString(record, info.builder);
    bin::WriteZString(record, info.date);
    bin::WriteZString(record, info.time);
    bin::WriteRecord(out, record);
}

void ReadAppBuildInfo(bin::basic_istream& in, AppBuildInfo_t& info)
{
    bin::record_t record;
    if (!ReadHeaderRecord(in, record, kAppBuildRecord, "DOC_AppBuildInfo",
                          "Did not read an Application Version Record from the Binary Stream."))
        return;
    AppBuildInfo_t value;
    bin::ReadU16(record, value.version);
    bin::ReadZString(record, value.builder);
    bin::ReadZString(record, value.date);
    bin::ReadZString(record, value.time);
    if (record.fail()) {
        in.setstate(std::ios_base::failbit);
        return;
    }
    info = value;
}

void Info_t::Write(bin::basic_ostream& out, const Info_t& header)
{
    // Checked before the first byte goes out, so a missing name leaves no partial header. Version
    // 100 passes without a name, 101 needs one.
    glo::Assert(header.headerVersion < 101 || header.appName.IsSet(), "DOC_Info", __LINE__);
    bin::WriteU32(out, header.signature);
    bin::WriteU16(out, header.headerVersion);
    WriteApplicationDataVersion(out, header.dataVersion);
    WriteAppBuildInfo(out, header.build);
    if (header.headerVersion >= 101) bin::WriteZString(out, header.appName.Get());
}

void Info_t::Read(bin::basic_istream& in, Info_t& header)
{
    if (!in.good()) return;
    Info_t value;
    bin::ReadU32(in, value.signature);
    bin::ReadU16(in, value.headerVersion);
    if (!in.good()) return;
    ReadApplicationDataVersion(in, value.dataVersion);
    if (!in.good()) return;
    ReadAppBuildInfo(in, value.build);
    if (!in.good()) return;
    // The same limit as the >= 101 in Write: at 100 no name is expected and none is read.
    if (value.headerVersion > 100) {
        std::string name;
        bin::ReadZString(in, name);
        // Unlike the good() checks above, fail() ignores a lone end-of-stream flag, so the name
        // may be the last thing in the stream.
        if (in.fail()) return;
        value.appName.Assign(name);
    }
    header = value;
}

} // namespace doc
