#include "tdb/TDB_RegionNames.h"

#include "bin/BIN_Record.h"
#include "glo/GLO_Exception.h"
#include "tdb/TDB_Payload.h"

namespace tdb {

namespace {

// Reads the record of the given type; false when the stream simply ended.
bool ReadNamesRecord(bin::basic_istream& stream, bin::oldrecord_t& record, char type)
{
    bin::ReadOldRecord(stream, record);
    if (stream.bad())
        detail::ThrowBadRecord(__FILE__, __LINE__,
                               std::string("the '") + type + "' record runs past the end of the product file");
    if (stream.fail()) return false;
    if (record.GetType() != type) throw glo::Exception_t(__FILE__, __LINE__, {}, {});
    return true;
}

// Reads the name after an entry's key bytes; a name cut short by the record's length throws.
template <class Key_t>
void ReadEntry(bin::oldrecord_t& record, char type, Key_t& keyBytes, std::string& name)
{
    for (std::uint8_t& byte : keyBytes) bin::ReadLE(record, byte);
    bin::ReadZString(record, name);
    if (record.fail())
        detail::ThrowBadRecord(__FILE__, __LINE__, std::string("an entry of the '") + type +
                                                       "' record is cut short by its length");
}

} // namespace

void RegionNames_t::Read(bin::basic_istream& stream)
{
    if (stream.fail()) return;
    names_.clear();
    bin::oldrecord_t record;
    if (!ReadNamesRecord(stream, record, 'R')) return;
    std::uint8_t key[1];
    std::string name;
    while (detail::BytesLeft(record) > 0) {
        ReadEntry(record, 'R', key, name);
        names_.emplace(key[0], name);
    }
}

void SubRegionNames_t::Read(bin::basic_istream& stream)
{
    if (stream.fail()) return;
    names_.clear();
    bin::oldrecord_t record;
    if (!ReadNamesRecord(stream, record, 'S')) return;
    std::uint8_t key[2];
    std::string name;
    while (detail::BytesLeft(record) > 0) {
        ReadEntry(record, 'S', key, name);
        names_.emplace(Key_t(key[0], key[1]), name);
    }
}

} // namespace tdb
