#ifndef IOV_ROUTETRACK_H
#define IOV_ROUTETRACK_H
// IOV_RouteTrack.h - the unit's route headers (D200, D201, D202), route links (D210), track
// points (D300, D301, D302), track headers (D310, D311, D312) and waypoint category names
// (D120). Each is a packet with a fixed id and, but for D120, a conversion to the database.

#include "iol/IOL_Packet.h"
#include "transfertool/iov/IOV_Codes.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Track.h"
#include "win/WIN_RegValue.h"

#include <array>
#include <cstdint>
#include <string>

namespace iov {

// The packet side every record here shares: Read fails as iol::BadFrame_t on a short record or a
// value outside its field's set; Write asserts a good stream.
class Record_t : public iol::Packet_t {
public:
    Record_t(std::uint16_t packetId, const char* source) : iol::Packet_t(packetId), source_(source) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    virtual void ReadFields(iol::FrameStream_t& in) = 0;
    virtual void WriteFields(iol::FrameStream_t& out) const = 0;

private:
    const char* source_;
};

class RouteHeaderInterface_t {
public:
    virtual ~RouteHeaderInterface_t() = default;
    virtual void FromUdb(const udb::RouteId_t& key, std::uint32_t number) = 0;
    // The key of the received route; routeZero tells the unit's route number 0 (the active route).
    virtual void ToUdb(udb::RouteId_t& key, bool& routeZero) const = 0;
};

class RouteHeader_t : public RouteHeaderInterface_t, public Record_t {
public:
    RouteHeader_t() : Record_t(29, "IOV_RouteHeader") {}
};

class D200RteHdr_t : public RouteHeader_t {
public:
    void FromUdb(const udb::RouteId_t& key, std::uint32_t number) override;
    void ToUdb(udb::RouteId_t& key, bool& routeZero) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint8_t number = 0;
};

class D201RteHdr_t : public D200RteHdr_t {
public:
    void FromUdb(const udb::RouteId_t& key, std::uint32_t number) override;
    void ToUdb(udb::RouteId_t& key, bool& routeZero) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::string comment;
};

class D202RteHdr_t : public RouteHeader_t {
public:
    void FromUdb(const udb::RouteId_t& key, std::uint32_t number) override;
    void ToUdb(udb::RouteId_t& key, bool& routeZero) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::string ident;
};

class RteLinkInterface_t {
public:
    virtual ~RteLinkInterface_t() = default;
    virtual void FromPath(const udb::Path_t& path) = 0;
    virtual void ToPath(udb::Path_t& path) const = 0;
};

class RteLink_t : public RteLinkInterface_t, public Record_t {
public:
    RteLink_t() : Record_t(98, "IOV_RteLink") {}
};

// The leg's kind and direction, and its map link as three values: the map line (a byte), the
// road and the map.
class D210RteLink_t : public RteLink_t {
public:
    void FromPath(const udb::Path_t& path) override;
    void ToPath(udb::Path_t& path) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint16_t linkClass = 3;
    std::uint8_t direction = 0;
    std::uint8_t linkByte = 0;
    std::uint32_t linkSecond = 0;
    std::uint32_t linkFirst = 0;
    std::string ident;
};

class TrackPointInterface_t {
public:
    virtual ~TrackPointInterface_t() = default;
    virtual void FromUdb(const udb::Trackpoint_t& point, bool newTrack) = 0;
    virtual void ToUdb(udb::Trackpoint_t& point, bool& newTrack) const = 0;
};

class TrackPoint_t : public TrackPointInterface_t, public Record_t {
public:
    TrackPoint_t() : Record_t(34, "IOV_TrackPoint") {}
};

class D300Base_t : public TrackPoint_t {
public:
    void FromUdb(const udb::Trackpoint_t& point, bool newTrack) override;
    void ToUdb(udb::Trackpoint_t& point, bool& newTrack) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    std::uint32_t time = 0;
    bool newTrack = false;
};

class D300TrkPt_t : public D300Base_t {
public:
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;
};

class D301TrkPt_t : public D300Base_t {
public:
    D301TrkPt_t();
    void FromUdb(const udb::Trackpoint_t& point, bool newTrack) override;
    void ToUdb(udb::Trackpoint_t& point, bool& newTrack) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    float altitude;
    float depth;
};

class D302TrkPt_t : public D301TrkPt_t {
public:
    D302TrkPt_t();
    void FromUdb(const udb::Trackpoint_t& point, bool newTrack) override;
    void ToUdb(udb::Trackpoint_t& point, bool& newTrack) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    float temperature;
};

class TrackHeaderInterface_t {
public:
    virtual ~TrackHeaderInterface_t() = default;
    virtual void FromUdb(const udb::TrackId_t& key, const udb::Track_t& track) = 0;
    virtual void ToUdb(udb::TrackId_t& key, udb::Track_t& track) const = 0;
};

class TrackHeader_t : public TrackHeaderInterface_t, public Record_t {
public:
    TrackHeader_t() : Record_t(99, "IOV_TrackHeader") {}
};

// A header with display flag, colour and name; the colour code differs between D310 and D312.
template <class Color_t>
class NamedTrackHeader_t : public TrackHeader_t {
public:
    explicit NamedTrackHeader_t(std::uint32_t colorCode) : color(colorCode) {}
    void FromUdb(const udb::TrackId_t& key, const udb::Track_t& track) override;
    void ToUdb(udb::TrackId_t& key, udb::Track_t& track) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    bool display = false;
    Color_t color;
    std::string ident;
};

// Colour codes 0 to 15 and 255; another one fails the record.
class D310TrkHdr_t : public NamedTrackHeader_t<Color108_t> {
public:
    D310TrkHdr_t() : NamedTrackHeader_t(255) {}
};

class D311TrkHdr_t : public TrackHeader_t {
public:
    void FromUdb(const udb::TrackId_t& key, const udb::Track_t& track) override;
    void ToUdb(udb::TrackId_t& key, udb::Track_t& track) const override;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::uint16_t index = 0;
};

// Colour codes 0 to 16; a received code above 16 counts as 0.
class D312TrkHdr_t : public NamedTrackHeader_t<Color110_t> {
public:
    D312TrkHdr_t() : NamedTrackHeader_t(0) {}
};

// One waypoint category's name; a category that still has its default name goes out empty, and
// an empty name received leaves the stored one alone.
class D120WptCat_t : public Record_t {
public:
    static constexpr std::size_t kMaxName = 16;
    D120WptCat_t() : Record_t(152, "IOV_D120WptCat") {}
    void FromCategory(const win::RegValue_t<std::string>& setting);
    void ToCategory(win::RegValue_t<std::string>& setting) const;
    void ReadFields(iol::FrameStream_t& in) override;
    void WriteFields(iol::FrameStream_t& out) const override;

    std::string name;
};

// The handheld's track records, in the byte forms of these records (60-byte headers with the
// ident from offset 8, 24-byte points holding a D301 point).
constexpr std::size_t kHandheldHeaderSize = 60;
constexpr std::size_t kHandheldPointSize = 24;
constexpr std::size_t kHandheldIdentMax = 51;
using HandheldHeader_t = std::array<std::uint8_t, kHandheldHeaderSize>;
using HandheldPoint_t = std::array<std::uint8_t, kHandheldPointSize>;

// The ident is cut to 51 characters, the room the record gives it.
void TrackHeaderToHandheld(const udb::TrackId_t& key, const udb::Track_t& track, HandheldHeader_t& record);
void TrackPointToHandheld(const udb::Trackpoint_t& point, bool newTrack, HandheldPoint_t& record);
// False when the record does not hold a point or header these forms allow.
bool HandheldToTrackPoint(const HandheldPoint_t& record, udb::Trackpoint_t& point, bool& newTrack);
bool HandheldToTrackHeader(const HandheldHeader_t& record, udb::TrackId_t& key, udb::Track_t& track);

} // namespace iov

#endif
