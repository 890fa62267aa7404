#ifndef IOV_WAYPOINT_H
#define IOV_WAYPOINT_H
// IOV_Waypoint.h - the unit's waypoint records, one class per record layout (the D100 to D110,
// D150 to D155 waypoints and the D400 and D403 proximity waypoints). Each is both a conversion
// between the record and the database's waypoint (key and record) and a packet that reads the
// record from a frame and writes it into one.
//
// Use: create the class the unit's protocol list names, SetProtocol with the transfer's protocol,
// then FromUdb and Write to send, or Read and ToUdb to receive. One object serves many records.
// A received record that is short or holds a value its field does not allow fails as
// iol::BadFrame_t; a record of a class the unit keeps locked throws WaypointLocked_t.

#include "glo/GLO_Exception.h"
#include "ioa/IOA_Identity.h"
#include "iol/IOL_Packet.h"
#include "transfertool/iov/IOV_Codes.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Waypoint.h"

#include <array>
#include <cstdint>
#include <string>

namespace iov {

// A received waypoint of a class the unit does not let go (D151 class 3, D152 and D155 class 5,
// D154 class 9).
class WaypointLocked_t : public glo::Exception_t {
public:
    WaypointLocked_t(const char* sourceFile, unsigned line) : glo::Exception_t(sourceFile, line, {}, {}) {}
};

class WaypointInterface_t {
public:
    virtual ~WaypointInterface_t() = default;
    virtual void SetProtocol(const ioa::Protocol_t& protocol) = 0;
    virtual void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) = 0;
    virtual void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const = 0;
    // Nothing calls it; every record type ignores it.
    virtual void Reserved(void* /*unused*/) {}
    // The leg that leads on from this waypoint when it arrives as a route point.
    virtual void GetPath(udb::Path_t& path) const = 0;
    // Whether a received waypoint leaves an existing one of the same name as it is.
    virtual bool KeepExisting() const = 0;
    virtual void ReadFields(iol::FrameStream_t& in) = 0;
    virtual void WriteFields(iol::FrameStream_t& out) const = 0;
};

// Position and packet id, common to every waypoint record.
class Waypoint_t : public WaypointInterface_t, public iol::Packet_t {
public:
    Waypoint_t() : iol::Packet_t(0) {}

    // 'A' 100 sends waypoints (35), 'A' 200 and 'A' 201 route points (30), 'A' 400 proximity
    // waypoints (19); any other protocol is an assertion.
    void SetProtocol(const ioa::Protocol_t& protocol) override;
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;

    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void GetPath(udb::Path_t& path) const override;
    bool KeepExisting() const override { return true; }
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
};

// The oldest layout: ident of 6, position, spare, comment of 40. Blanks are taken out of the ident
// unless the type allows them (D104, D155).
class D100Wpt_t : public Waypoint_t {
public:
    explicit D100Wpt_t(bool blanksAllowed = false) : blanksAllowed_(blanksAllowed) {}
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::string ident;
    std::uint32_t spare = 0;
    std::string comment;

private:
    bool blanksAllowed_;
};

class D101Base_t : public D100Wpt_t {
public:
    using D100Wpt_t::D100Wpt_t;
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    float proximity = 0;
};

class D101Wpt_t : public D101Base_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Smbl101_t symbol;
};

class D102Wpt_t : public D101Base_t {
public:
    using D101Base_t::D101Base_t;
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Smbl102_t symbol;
};

class D104Wpt_t : public D102Wpt_t {
public:
    D104Wpt_t() : D102Wpt_t(true) {}
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Dspl104_t display{3};
};

class D400Prx_t : public D101Base_t {};

class D103Wpt_t : public D100Wpt_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Smbl103_t symbol{0};
    Dspl103_t display{0};
};

class D107Wpt_t : public D103Wpt_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    float proximity = 0;
    Color107_t color{0};
};

class D403Prx_t : public D103Wpt_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    float proximity = 0;
};

class D105Wpt_t : public Waypoint_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Smbl102_t symbol;
    std::string ident;
};

class D106Wpt_t : public D105Wpt_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void GetPath(udb::Path_t& path) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint8_t wptClass = 255;
    std::uint32_t subclassFirst = 0xFFFFFFFFu;
    std::uint16_t subclassSecond = 0;
    std::uint8_t linkByte = 255;
    std::uint32_t subclassThird = 0xFFFFFFFFu;
    std::uint16_t subclassFourth = 0;
    std::string linkIdent;
};

// The texts and values that D108, D109 and D110 share.
struct RichFields_t {
    std::uint32_t subclassValue = 0;   // D108: its low byte; D109, D110: 11 bits
    std::uint8_t subclassByte = 0;
    std::uint32_t subclassFirst = 0;
    std::uint32_t subclassSecond = 0xFFFFFFFFu;
    std::array<std::uint8_t, 8> subclassBytes{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    float altitude = 0;
    float depth = 0;
    float proximity = 0;
    std::string state, country;
    std::string ident, comment, facility, city, address, crossRoad;
};

class D108Wpt_t : public Waypoint_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint8_t wptClass = 0;
    Color108_t color{255};
    Dspl103_t display{0};
    std::uint8_t attribute = 0x60;
    Smbl102_t symbol;
    RichFields_t fields;
};

class D109Wpt_t : public Waypoint_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint8_t wptClass = 0;
    DsplColor109_t::Color_t color{31};
    DsplColor109_t::Dspl_t display{0};
    Smbl102_t symbol;
    RichFields_t fields;
    std::uint32_t ete = 0;
};

// D109 whose second subclass value travels in the key's alternative slot.
class D109BWpt_t : public D109Wpt_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
};

class D110Wpt_t : public Waypoint_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint8_t wptClass = 0;
    DsplColor110_t::Color_t color{0};
    DsplColor110_t::Dspl_t display{0};
    Smbl102_t symbol;
    RichFields_t fields;
    std::uint32_t ete = 0;
    float temperature = 0;
    std::uint32_t time = 0xFFFFFFFFu;
    std::uint16_t categories = 0;
};

class D150Wpt_t : public Waypoint_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::string ident, country;
    Type150_t wptClass{4};
    std::int16_t altitude = 0;
    std::string city, state, facility, comment;
};

// D151 to D155: the aviation layouts after D101.
class D151Base_t : public D101Base_t {
public:
    using D101Base_t::D101Base_t;
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::string facility, city, state;
    std::int16_t altitude = 0;
    std::string country;
    std::uint8_t spare2 = 0;
    std::uint8_t wptClass = 0;

protected:
    // The database type of the class; WaypointLocked_t for the locked class.
    virtual std::int32_t ClassType() const = 0;
    virtual void SetClass(std::int32_t type) = 0;
    virtual bool ClassAccepted(std::uint8_t code) const = 0;
    void ClearByType();
};

class D151Wpt_t : public D151Base_t {
public:
    void ReadFields(iol::FrameStream_t& in) override;

protected:
    std::int32_t ClassType() const override;
    void SetClass(std::int32_t type) override;
    bool ClassAccepted(std::uint8_t code) const override { return code <= 3; }
};

class D152Wpt_t : public D151Base_t {
public:
    using D151Base_t::D151Base_t;
    void ReadFields(iol::FrameStream_t& in) override;

protected:
    std::int32_t ClassType() const override;
    void SetClass(std::int32_t type) override;
    bool ClassAccepted(std::uint8_t code) const override { return code <= 5; }
};

class D154Wpt_t : public D151Base_t {
public:
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    bool KeepExisting() const override { return wptClass < 5 || wptClass > 8; }
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Smbl102_t symbol;

protected:
    std::int32_t ClassType() const override;
    void SetClass(std::int32_t type) override;
    bool ClassAccepted(std::uint8_t code) const override { return code <= 9; }
};

class D155Wpt_t : public D152Wpt_t {
public:
    D155Wpt_t() : D152Wpt_t(true) {}
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    void ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    Smbl102_t symbol;
    Dspl104_t display{3};
};

} // namespace iov

#endif
