#ifndef UDB_KEY_H
#define UDB_KEY_H
// UDB_Key.h - the keys of the user-data tables: waypoint, route and track keys, their display
// tables (waypoint types, country codes) and their payloads in the record streams.
//
// Waypoint key payload: Z name, i32 type, Z country code, u32 refValue1, u32 refValue2,
// 8 bytes refBytes, refWord (u16; one byte up to data version 100), u32 refMap (from data
// version 103). Route key: Z name, u8 autoNamed. Track key: Z name.

#include "glo/GLO_TwoWayLookupTable.h"
#include "udb/UDB_Name.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace udb {

class Key_t {
public:
    virtual ~Key_t() = default;
    // The text the database's exceptions quote ("Waypoint: name", ...).
    virtual std::string GetText() const = 0;
};

// What the route worker hands over of a route node of a calculated route.
struct RouteNode_t {
    std::uint32_t mapId = 0;
    std::uint32_t roadValue = 0;     // 24 bits
    std::uint16_t lineValue = 0;
    std::uint32_t nodeInfo = 0;
    std::uint32_t roadLinkId = 0;    // 24 bits
    std::uint8_t maneuver = 0;       // low five bits the kind
    std::uint32_t recordOffset = 0;  // semicircles along the road link
    std::uint32_t linkOffset = 0;
};

// The eight reference bytes of a waypoint key, held inside the key: the many copies of a key (a
// route's points, journal entries, the tables) allocate nothing for them. Filled with 0xFF
// unless set; a shorter list of bytes fills the front, a longer one is cut.
class RefBytes_t {
public:
    static constexpr std::size_t kSize = 8;

    RefBytes_t() { bytes_.fill(0xFF); }
    RefBytes_t(const std::vector<std::uint8_t>& bytes) { assign(bytes.begin(), bytes.end()); }  // NOLINT
    RefBytes_t(std::initializer_list<std::uint8_t> bytes) { assign(bytes.begin(), bytes.end()); }  // NOLINT

    template <class It, class = std::enable_if_t<!std::is_integral_v<It>>>
    void assign(It first, It last)
    {
        bytes_.fill(0xFF);
        for (std::size_t i = 0; i < kSize && first != last; ++i, ++first) bytes_[i] = static_cast<std::uint8_t>(*first);
    }
    void assign(std::size_t count, std::uint8_t value)
    {
        bytes_.fill(0xFF);
        std::fill_n(bytes_.begin(), std::min(count, kSize), value);
    }

    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }
    std::uint8_t* data() noexcept { return bytes_.data(); }
    const std::uint8_t* data() const noexcept { return bytes_.data(); }
    std::array<std::uint8_t, kSize>::const_iterator begin() const noexcept { return bytes_.begin(); }
    std::array<std::uint8_t, kSize>::const_iterator end() const noexcept { return bytes_.end(); }
    static constexpr std::size_t size() noexcept { return kSize; }

    friend bool operator==(const RefBytes_t& a, const RefBytes_t& b) { return a.bytes_ == b.bytes_; }
    friend bool operator!=(const RefBytes_t& a, const RefBytes_t& b) { return a.bytes_ != b.bytes_; }
    friend bool operator<(const RefBytes_t& a, const RefBytes_t& b) { return a.bytes_ < b.bytes_; }
    friend bool operator==(const RefBytes_t& a, const std::vector<std::uint8_t>& b)
    {
        return b.size() == kSize && std::equal(b.begin(), b.end(), a.bytes_.begin());
    }

private:
    std::array<std::uint8_t, kSize> bytes_;
};

class WaypointId_t : public Key_t {
public:
    enum Type_t : std::int32_t {
        kUser = 0, kAirport, kIntersection, kNdb, kVor, kRunwayThreshold, kAirportIntersection, kAirportNdb,
        kMapPoint, kMapArea, kMapIntersection, kMapAddress, kMapLine,
    };
    static constexpr std::int32_t kLastType = kMapLine;
    static constexpr std::size_t kRefBytes = RefBytes_t::kSize;

    WaypointId_t();
    WaypointId_t(const Name_t& name, std::int32_t type = kUser, const std::string& countryCode = {},
                 std::uint32_t refValue1 = 0, std::uint32_t refValue2 = 0xFFFFFFFFu,
                 const RefBytes_t& refBytes = RefBytes_t(),
                 std::uint16_t refWord = 0, std::uint32_t refMap = 0xFFFFFFFFu);
    explicit WaypointId_t(const RouteNode_t& node);

    std::string GetText() const override { return "Waypoint: " + name.GetText(); }
    virtual void Write(basic_ostream& out) const;
    virtual void Read(basic_istream& in);

    bool operator<(const WaypointId_t& other) const { return name < other.name; }
    bool LessAllFields(const WaypointId_t& other) const;
    bool IsRouteNode() const { return refBytes[0] == 31 || refBytes[0] == 33; }
    std::string GetTypeName() const;
    std::string GetCountryName() const;

    Name_t name;
    std::int32_t type = kUser;
    std::string countryCode;
    std::uint32_t refValue1 = 0;
    std::uint32_t refValue2 = 0xFFFFFFFFu;
    RefBytes_t refBytes;
    std::uint16_t refWord = 0;
    std::uint32_t refMap = 0xFFFFFFFFu;
};

// The full-key order as a comparator (pending tables, conversion maps).
struct LessAllFields_t {
    bool operator()(const WaypointId_t& a, const WaypointId_t& b) const { return a.LessAllFields(b); }
};
bool IdenticalKeys(const WaypointId_t& a, const WaypointId_t& b);

class RouteId_t : public Key_t {
public:
    RouteId_t() = default;
    RouteId_t(const Name_t& routeName) : name(routeName), autoNamed(0) {}  // NOLINT

    std::string GetText() const override { return "Route: " + name.GetText(); }
    virtual void Write(basic_ostream& out) const;
    virtual void Read(basic_istream& in);
    bool operator<(const RouteId_t& other) const { return name < other.name; }
    bool IsAutomatic() const { return autoNamed != 0; }

    Name_t name;
    std::uint8_t autoNamed = 1;
};

class TrackId_t : public Key_t, public Name_t {
public:
    TrackId_t() = default;
    TrackId_t(const Name_t& trackName) : Name_t(trackName) {}  // NOLINT
    TrackId_t(const std::string& trackName) : Name_t(trackName) {}  // NOLINT
    TrackId_t(const char* trackName) : Name_t(trackName) {}  // NOLINT

    std::string GetText() const override { return "Track: " + Name_t::GetText(); }
    // The name's text (GetText is the key's display text).
    const std::string& Text() const noexcept { return Name_t::GetText(); }
    bool operator<(const TrackId_t& other) const { return Name_t::operator<(other); }
};

// The two-letter code of row index (0 to 249); asserts the index.
const std::string& CountryCode(std::size_t row);
constexpr std::size_t kCountryRows = 250;
// Code -> display text (string numbers 4851 on).
const std::map<std::string, std::string>& CountryNames();
// The string number of row index (exposed for the tests of the table).
std::uint32_t CountryStringId(std::size_t row);
const glo::TwoWayLookupTable_t<std::int32_t, std::string>& WaypointTypeNames();
// The display string number of a waypoint type and the GPS unit's class byte.
std::uint32_t WaypointTypeStringId(std::int32_t type);
std::uint8_t WaypointTypeDeviceClass(std::int32_t type);

} // namespace udb

#endif
