#ifndef TDB_REGIONNAMES_H
#define TDB_REGIONNAMES_H
// TDB_RegionNames.h - the names of a product's regions ('R': u8 region id, z-text name ...) and
// sub-regions ('S': u8 region id, u8 sub-region id, z-text name ...). The first name of a key wins.

#include "bin/BIN_Stream.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace tdb {

class RegionNames_t {
public:
    using Map_t = std::map<std::uint8_t, std::string>;

    virtual ~RegionNames_t() = default;
    // Reads one 'R' record, replacing the names. Nothing happens on a failed stream. Another
    // type, an entry cut short by the record's length or a record cut short by the end of the
    // file throws glo::Exception_t.
    virtual void Read(bin::basic_istream& stream);

    const Map_t& GetNames() const noexcept { return names_; }

private:
    Map_t names_;
};

class SubRegionNames_t {
public:
    using Key_t = std::pair<std::uint8_t, std::uint8_t>;  // region id, sub-region id
    using Map_t = std::map<Key_t, std::string>;

    virtual ~SubRegionNames_t() = default;
    // As RegionNames_t::Read, for one 'S' record.
    virtual void Read(bin::basic_istream& stream);

    const Map_t& GetNames() const noexcept { return names_; }

private:
    Map_t names_;
};

} // namespace tdb

#endif
