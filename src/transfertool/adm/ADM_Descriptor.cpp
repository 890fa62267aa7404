/*
 * Reads and writes descriptor tables and the fields of the records they describe. For writing, a
 * built-in table is copied, its text widths are grown to fit the texts, and only then can the
 * table and its records be written, since the widths fix the record layout. For reading, the table
 * comes from the file and its widths say how far each field reaches. Numbers go through byte by
 * byte, lowest first, so the host's byte order does not matter. The display and class codes are
 * converted through two-way tables, one set of pairs serving both directions.
 */
#include "ADM_Descriptor.h"
#include "ADM_Exceptions.h"

#include "glo/GLO_TwoWayLookupTable.h"

#include <cstring>
#include <map>

namespace adm {

namespace {

using Table_t = std::initializer_list<Descriptor_t>;

// Built on the first call and shared from then on. GetDescriptorTable hands out a copy, so growing
// a width does not alter the built-in table.
const std::map<int, DescriptorTable_t>& BuiltInTables()
{
    static const std::map<int, DescriptorTable_t> tables = [] {
        const Table_t waypoint = {{0, 1}, {1, 4}, {2, 4}, {20, 0}, {21, 0}, {22, 2}, {23, 1}, {24, 4}, {25, 4}, {26, 4}};
        const Table_t routePointHead = {{0, 1}, {1, 4},  {2, 4},  {20, 0}, {21, 0}, {22, 2}, {23, 1}, {24, 4}, {40, 0},
                                        {41, 0}, {42, 0}, {43, 2}, {44, 1}, {60, 4}, {61, 4}, {62, 8}, {63, 1}};
        // Kinds 1 and 2 share the head and the closing fields 25 and 26. Field 100 belongs to kind
        // 1 alone and is added before the loop so that it stands ahead of those two.
        DescriptorTable_t proximity(routePointHead);
        proximity.push_back({100, 4});
        DescriptorTable_t routePoint(routePointHead);
        for (DescriptorTable_t* t : {&proximity, &routePoint}) t->insert(t->end(), {{25, 4}, {26, 4}});
        return std::map<int, DescriptorTable_t>{
            {0, DescriptorTable_t(waypoint)},
            {1, proximity},
            {2, routePoint},
            {3, {{200, 0}, {201, 4}, {202, 4}}},
            {4, {{300, 0}, {301, 2}, {302, 1}, {303, 1}, {304, 4}}},
            {5, {{500, 4}, {501, 4}, {502, 4}, {503, 4}, {504, 1}, {505, 4}}},
        };
    }();
    return tables;
}

using DisplayTable_t = glo::TwoWayLookupTable_t<std::uint8_t, udb::DisplayMode_t>;
// Each pair is a display code and its database mode, so code 3 stands for mode 1.
const DisplayTable_t& DisplayTable()
{
    static const DisplayTable_t::Pair_t pairs[] = {{1, 0}, {3, 1}, {5, 2}};
    static const DisplayTable_t table(pairs);
    return table;
}

using ClassTable_t = glo::TwoWayLookupTable_t<std::uint8_t, std::int32_t>;
// Each pair is a class byte and its database type. The orders differ: byte 1 is type 8, while byte
// 6 is type 1.
const ClassTable_t& ClassTable()
{
    static const ClassTable_t::Pair_t pairs[] = {{0, 0},  {1, 8},  {2, 9}, {3, 10}, {4, 11}, {5, 12}, {6, 1},
                                                 {7, 2},  {8, 3},  {9, 4}, {10, 5}, {11, 6}, {12, 7}};
    static const ClassTable_t table(pairs);
    return table;
}

// N is deduced from the array, so the length read always matches the buffer.
template <std::size_t N>
void ReadBytes(dsk::FileIntf_t& file, std::uint8_t (&bytes)[N])
{
    file.Read(bytes, N);
}

} // namespace

DescriptorTable_t GetDescriptorTable(int kind)
{
    const auto& tables = BuiltInTables();
    const auto it = tables.find(kind);
    glo::Assert(it != tables.end(), "ADM_DescriptorTables", __LINE__);
    return it->second;
}

DescriptorTable_t ReadDescriptorTable(dsk::FileIntf_t& file, std::uint32_t offset, std::uint32_t count)
{
    file.SeekAbsolute(offset);
    // A descriptor takes 4 bytes, two 16-bit values. The check measures from the current position,
    // so it must follow the seek; with 40 bytes left, a count of 11 is refused before the vector
    // is allocated.
    CheckCountFits(file, count, 4, "ADM_DescriptorTables", __LINE__);
    DescriptorTable_t table(count);
    for (Descriptor_t& d : table) {
        d.id = ReadU16(file);
        d.width = ReadU16(file);
    }
    return table;
}

void WriteDescriptorTable(dsk::FileIntf_t& file, const DescriptorTable_t& table)
{
    for (const Descriptor_t& d : table) {
        WriteU16(file, d.id);
        WriteU16(file, d.width);
    }
}

// Table 5 gives 4 + 4 + 4 + 4 + 1 + 4 = 21. Text fields count as 0 until their widths are grown.
// The sum is 64 bits wide because many large widths could pass 32 bits.
std::uint64_t RecordSize(const DescriptorTable_t& table)
{
    std::uint64_t size = 0;
    for (const Descriptor_t& d : table) size += d.width;
    return size;
}

// Widths only grow, so calling this for one text after another ends at the longest: lengths 5, 12
// and 8 leave 12. An id that is not in the table changes nothing.
void GrowTextWidth(DescriptorTable_t& table, std::uint16_t id, const std::string& text)
{
    if (text.size() > kMaxTextWidth)
        throw TooLarge_t(__FILE__, __LINE__,
                         "A text of " + std::to_string(text.size()) + " bytes is longer than a data card file can hold (" +
                             std::to_string(kMaxTextWidth) + " bytes).");
    for (Descriptor_t& d : table)
        if (d.id == id && d.width < text.size()) d.width = static_cast<std::uint16_t>(text.size());
}

void WriteTextField(dsk::FileIntf_t& file, const std::string& text, std::uint16_t width)
{
    // At width 5, "ABC" is followed by two zero bytes and "ABCDEF" becomes "ABCDE". A text that
    // fills the width has no closing zero.
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    file.Write(reinterpret_cast<const std::uint8_t*>(field.data()), width);
}

std::string ReadTextField(dsk::FileIntf_t& file, std::uint16_t width)
{
    std::string field(width, '\0');
    file.Read(reinterpret_cast<std::uint8_t*>(field.data()), width);
    // The string keeps its own terminator after the width bytes, so strlen stops there even when
    // the field holds no zero byte.
    field.resize(std::strlen(field.c_str()));
    return field;
}

void CheckFieldWidth(std::uint16_t size, std::uint16_t width, const char* sourceFile, unsigned line)
{
    if (width != size) throw InvalidFileFormat_t(sourceFile, line);
}

std::uint8_t ReadU8(dsk::FileIntf_t& file)
{
    std::uint8_t b[1];
    ReadBytes(file, b);
    return b[0];
}

std::uint16_t ReadU16(dsk::FileIntf_t& file)
{
    std::uint8_t b[2];
    ReadBytes(file, b);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t ReadU32(dsk::FileIntf_t& file)
{
    std::uint8_t b[4];
    ReadBytes(file, b);
    // The top byte is widened to unsigned first, as shifting a value of 0x80 or more by 24 would
    // reach the sign bit of an int.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

float ReadFloat(dsk::FileIntf_t& file)
{
    const std::uint32_t bits = ReadU32(file);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void WriteU8(dsk::FileIntf_t& file, std::uint8_t value)
{
    file.Write(&value, 1);
}

void WriteU16(dsk::FileIntf_t& file, std::uint16_t value)
{
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    file.Write(b, 2);
}

void WriteU32(dsk::FileIntf_t& file, std::uint32_t value)
{
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    file.Write(b, 4);
}

void WriteFloat(dsk::FileIntf_t& file, float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(file, bits);
}

// Moves on by the width the table gives, so the field after an unknown one is still read from its
// right place.
void SkipField(dsk::FileIntf_t& file, std::uint16_t width)
{
    file.SeekRelative(width);
}

std::uint32_t BytesLeft(const dsk::FileIntf_t& file)
{
    const std::uint32_t size = file.GetSize();
    const std::uint32_t at = file.Tell();
    // A position at or past the end gives 0; the unsigned subtraction would otherwise wrap to a
    // huge count.
    return at < size ? size - at : 0;
}

// The quotient rounds down, so 10 bytes left admit two records of 4. A record size of 0 is taken
// as 1, which also avoids dividing by zero.
void CheckCountFits(const dsk::FileIntf_t& file, std::uint64_t count, std::uint64_t recordSize, const char* sourceFile,
                    unsigned line)
{
    // Divided, not multiplied: a product of a file's count and size could wrap past 64 bits.
    if (count > BytesLeft(file) / std::max<std::uint64_t>(recordSize, 1)) throw InvalidFileFormat_t(sourceFile, line);
}

// The test for 3 comes first, so flags 7 give kSymbolName. Without bit 0 neither test can pass,
// and flags 6 give kSymbol.
DisplayOption_t DisplayOption_t::FromFlags(std::uint8_t flags)
{
    if ((flags & 3) == 3) return DisplayOption_t(kSymbolName);
    if ((flags & 5) == 5) return DisplayOption_t(kSymbolComment);
    return DisplayOption_t(kSymbol);
}

DisplayOption_t DisplayOption_t::FromUdb(udb::DisplayMode_t mode)
{
    const auto it = DisplayTable().FindSecond(mode);
    // A mode that is not in the table falls back to kSymbolName, whereas ToUdb asserts that its
    // code is found.
    return DisplayOption_t(it == DisplayTable().end() ? kSymbolName : static_cast<Dspl_t>(it->first));
}

udb::DisplayMode_t DisplayOption_t::ToUdb() const
{
    const auto it = DisplayTable().FindFirst(code_);
    glo::Assert(it != DisplayTable().end(), "ADM_DisplayOption", __LINE__);
    return it->second;
}

// Rejecting unknown bytes here means byte_ always has an entry when ToUdb looks it up; the default
// 0 has one too.
WaypointClass_t::WaypointClass_t(std::uint8_t classByte) : byte_(classByte)
{
    if (ClassTable().FindFirst(classByte) == ClassTable().end()) throw glo::OutOfRange_t("ADM_WaypointClass", __LINE__);
}

// Looks the type up in the second column, so type 8 gives byte 1. An unknown type is an assertion
// here, not the OutOfRange_t that a bad byte raises.
WaypointClass_t WaypointClass_t::FromUdb(std::int32_t type)
{
    const auto it = ClassTable().FindSecond(type);
    glo::Assert(it != ClassTable().end(), "ADM_WaypointClass", __LINE__);
    return WaypointClass_t(it->first);
}

std::int32_t WaypointClass_t::ToUdb() const
{
    const auto it = ClassTable().FindFirst(byte_);
    glo::Assert(it != ClassTable().end(), "ADM_WaypointClass", __LINE__);
    return it->second;
}

} // namespace adm
