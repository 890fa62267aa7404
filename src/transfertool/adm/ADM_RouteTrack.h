#ifndef ADM_ROUTETRACK_H
#define ADM_ROUTETRACK_H
// ADM_RouteTrack.h - the route and track records of the card's user-data files: a record header
// described by one table, followed by its points described by a second one.
#include "ADM_Waypoint.h"

#include "transfertool/iov/IOV_Codes.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Track.h"

#include <utility>
#include <vector>

namespace adm {

class Route_t {
public:
    // Leaves the file after the record's last point.
    void Read(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB);
    void Write(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB) const;
    // The via points only; a via point without its waypoint is udb::KeyNotFound_t.
    static Route_t FromUdb(const udb::Database_t& database, const udb::RouteId_t& key, const udb::Route_t& route);
    void GrowTextWidths(DescriptorTable_t& tableA, DescriptorTable_t& tableB) const;

    std::string name;
    std::vector<Waypoint_t> points;
};

// The field of a track point's elevation (float32 metres), written only for files whose tracks
// have elevations.
constexpr std::uint16_t kTrackpointElevation = 506;

class Trackpoint_t {
public:
    void Read(dsk::FileIntf_t& file, const DescriptorTable_t& table);
    void Write(dsk::FileIntf_t& file, const DescriptorTable_t& table) const;
    static Trackpoint_t FromUdb(const udb::Trackpoint_t& point, bool newSegment);
    udb::Trackpoint_t ToUdb() const;

    geo::Position_t position;
    std::uint32_t time = 0;
    float depth = iov::UnsetFloat();
    bool newSegment = false;
    float temperature = iov::UnsetFloat();
};

class Track_t {
public:
    using Pieces_t = std::vector<std::pair<udb::TrackId_t, udb::Track_t>>;

    void Read(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB);
    // A track of more points than the record's 16-bit count can hold is adm::TooLarge_t.
    void Write(dsk::FileIntf_t& file, const DescriptorTable_t& tableA, const DescriptorTable_t& tableB) const;
    static Track_t FromUdb(const udb::TrackId_t& key, const udb::Track_t& track);
    // One piece per segment, all under the record's name ("Track" when it has none); the last
    // piece also when it has no points.
    Pieces_t ToUdb() const;
    void GrowTextWidths(DescriptorTable_t& tableA) const;
    // adm::TooLarge_t, with a message for the user, for more points than a record can count.
    void CheckPointCount() const;

    std::string name;
    std::uint8_t visible = 1;
    iov::Color110_t colour{0};
    std::vector<Trackpoint_t> points;
};

} // namespace adm

#endif
