#ifndef ADM_DESCRIPTOR_H
#define ADM_DESCRIPTOR_H
// ADM_Descriptor.h - the self-describing records of the card's user-data files: field
// descriptors (id, width), the built-in tables the writer uses, text fields, the little-endian
// integers of every record, and the display option and waypoint class codes of waypoints.
#include "dsk/DSK_File.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Waypoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace adm {

struct Descriptor_t {
    std::uint16_t id = 0;
    std::uint16_t width = 0;  // 0 in the built-in tables marks a text field
    bool operator==(const Descriptor_t& o) const { return id == o.id && width == o.width; }
};
using DescriptorTable_t = std::vector<Descriptor_t>;

// Widest text a descriptor can describe.
constexpr std::size_t kMaxTextWidth = 0xFFFF;

// Tables 0 (waypoints), 1 (proximity waypoints), 2 (route points), 3 (route headers), 4 (track
// headers), 5 (track points); another kind is an assertion.
DescriptorTable_t GetDescriptorTable(int kind);
// Reads count descriptors at the offset; a table that would reach beyond the file is refused
// before anything is reserved.
DescriptorTable_t ReadDescriptorTable(dsk::FileIntf_t& file, std::uint32_t offset, std::uint32_t count);
void WriteDescriptorTable(dsk::FileIntf_t& file, const DescriptorTable_t& table);
// The bytes one record of the table takes.
std::uint64_t RecordSize(const DescriptorTable_t& table);
// Raises the width of descriptor id to the text's byte length; a text longer than any width can
// describe is adm::TooLarge_t.
void GrowTextWidth(DescriptorTable_t& table, std::uint16_t id, const std::string& text);

// Exactly width bytes: the text cut to width, or padded with zero bytes.
void WriteTextField(dsk::FileIntf_t& file, const std::string& text, std::uint16_t width);
// The bytes before the first zero byte of width bytes, or all of them.
std::string ReadTextField(dsk::FileIntf_t& file, std::uint16_t width);
// adm::InvalidFileFormat_t (sourceFile, line) unless width equals size.
void CheckFieldWidth(std::uint16_t size, std::uint16_t width, const char* sourceFile, unsigned line);

std::uint8_t ReadU8(dsk::FileIntf_t& file);
std::uint16_t ReadU16(dsk::FileIntf_t& file);
std::uint32_t ReadU32(dsk::FileIntf_t& file);
float ReadFloat(dsk::FileIntf_t& file);
void WriteU8(dsk::FileIntf_t& file, std::uint8_t value);
void WriteU16(dsk::FileIntf_t& file, std::uint16_t value);
void WriteU32(dsk::FileIntf_t& file, std::uint32_t value);
void WriteFloat(dsk::FileIntf_t& file, float value);
// Skips width bytes of a field the reader does not know.
void SkipField(dsk::FileIntf_t& file, std::uint16_t width);
// Bytes from the position to the end of the file.
std::uint32_t BytesLeft(const dsk::FileIntf_t& file);
// adm::InvalidFileFormat_t unless count records of at least recordSize bytes (at least one byte
// each) fit the bytes left in the file.
void CheckCountFits(const dsk::FileIntf_t& file, std::uint64_t count, std::uint64_t recordSize, const char* sourceFile,
                    unsigned line);

// How a waypoint is shown: the codes 1, 3 and 5.
class DisplayOption_t {
public:
    enum Dspl_t : std::uint8_t { kSymbol = 1, kSymbolName = 3, kSymbolComment = 5 };
    DisplayOption_t() = default;
    // From a byte of display flags: bits 0 and 1 give 3, else bits 0 and 2 give 5, else 1.
    static DisplayOption_t FromFlags(std::uint8_t flags);
    static DisplayOption_t FromUdb(udb::DisplayMode_t mode);
    udb::DisplayMode_t ToUdb() const;
    Dspl_t GetCode() const noexcept { return code_; }

private:
    explicit DisplayOption_t(Dspl_t code) : code_(code) {}
    Dspl_t code_ = kSymbolName;
};

// The class byte 0 to 12 of a waypoint, one per database key type.
class WaypointClass_t {
public:
    WaypointClass_t() = default;
    // glo::OutOfRange_t for a byte that is not a class.
    explicit WaypointClass_t(std::uint8_t classByte);
    static bool IsClass(std::uint8_t classByte) noexcept { return classByte <= 12; }
    static WaypointClass_t FromUdb(std::int32_t type);
    std::int32_t ToUdb() const;
    std::uint8_t GetByte() const noexcept { return byte_; }

private:
    std::uint8_t byte_ = 0;
};

} // namespace adm

#endif
