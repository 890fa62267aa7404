#ifndef UDB_ROUTE_H
#define UDB_ROUTE_H
// UDB_Route.h - routes of the user data: route points naming waypoints, each with the leg to the
// next point; via points the user chose and the points a route calculation generated between them.
//
// Leg payload: Z name, i32 type (0-3), i32 road value, u32 map id, refWord (u16; one byte before
// data version 101), i32 direction (0-2), u32 n, n positions, box, 8 bytes link key (from 108).
// Route payload (after the key): box, u32 n, n x (waypoint key, leg), Z link (from 106).

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Waypoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace udb {

class Database_t;

class Path_t {
public:
    enum Type_t : std::int32_t { kCalculated = 1, kStraight = 3 };
    enum Direction_t : std::int32_t { kNone = 0, kForward = 1, kReversed = 2 };

    Path_t();
    // A leg calculated along roads, from the route node at its start.
    Path_t(const RouteNode_t& node, std::vector<geo::Position_t> points);
    // A straight leg between two waypoints of the database (both asserted to be there).
    Path_t(const WaypointId_t& from, const WaypointId_t& to, const Database_t& database);

    void SetStraight(const geo::Position_t& from, const geo::Position_t& to);
    geo::Box_t GetBox() const { return box; }
    glo::Optional_t<geo::Vector_t> GetVector() const;
    // Straight legs measure first to last point, others along their points, in metres.
    double Distance() const;
    double PolylineLength() const;
    bool IsEmptyStraight() const;

    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);

    std::string name;
    std::int32_t type = kStraight;
    std::int32_t roadValue = -1;
    std::vector<std::uint8_t> linkKey;
    std::uint32_t mapId = 0;
    std::uint16_t refWord = 0;
    std::int32_t direction = kNone;
    std::vector<geo::Position_t> points;
    geo::Box_t box;
};

geo::Box_t BoxOfPoints(const std::vector<geo::Position_t>& points);

class RouteWaypoint_t final {
public:
    RouteWaypoint_t() = default;
    RouteWaypoint_t(const WaypointId_t& key, const Path_t& path) : id(key), leg(path) {}
    RouteWaypoint_t(const WaypointId_t& key, Path_t&& path) : id(key), leg(std::move(path)) {}
    virtual void Write(basic_ostream& out) const;
    virtual void Read(basic_istream& in);

    WaypointId_t id;
    Path_t leg;
};

class Route_t {
public:
    using Points_t = std::vector<RouteWaypoint_t>;
    using iterator = Points_t::iterator;
    using const_iterator = Points_t::const_iterator;

    // Stands on a via point or at the end.
    class via_iterator {
    public:
        via_iterator(Route_t* route, std::size_t index) : route_(route), index_(index) {}
        via_iterator& operator++();
        via_iterator& operator--();
        bool operator==(const via_iterator& o) const { return route_ == o.route_ && index_ == o.index_; }
        bool operator!=(const via_iterator& o) const { return !(*this == o); }
        RouteWaypoint_t& operator*() const { return route_->points[index_]; }
        RouteWaypoint_t* operator->() const { return &route_->points[index_]; }
        std::size_t Index() const { return index_; }
        iterator Base() const { return route_->points.begin() + static_cast<std::ptrdiff_t>(index_); }

    private:
        Route_t* route_;
        std::size_t index_;
    };

    void AppendWaypoint(const WaypointId_t& key, const Path_t& path);
    iterator InsertWaypoint(iterator before, const RouteWaypoint_t& point, const Path_t& path);
    iterator ErasePoint(iterator point, const Path_t& path);
    via_iterator InsertVia(iterator before, const RouteWaypoint_t& point);
    void ClearLeg(via_iterator via);
    // Erases the generated points that follow the via point (its leg's calculated points) in one
    // step and leaves the via point with an empty leg; the box is recomputed once.
    void EraseGenerated(via_iterator via);
    via_iterator EraseVia(via_iterator via);
    via_iterator via_begin();
    via_iterator via_end() { return via_iterator(this, points.size()); }

    void UpdateBox();
    geo::Box_t GetBox() const { return box; }
    double GetLength() const;
    glo::Optional_t<glo::TimeSpan_t> Duration(const Database_t& database) const;
    Waypoint_t GetWaypointAt(const_iterator point, const Database_t& database) const;
    Waypoint_t GetWaypointBefore(const_iterator point, const Database_t& database) const;
    geo::PositionPair_t GetLegEnds(const_iterator point, const Database_t& database) const;
    via_iterator FindNearestVia(const geo::Position_t& position, const Database_t& database);
    void Reverse();

    // A place on the route: a route point and a position in its leg's polyline.
    struct LegCursor_t {
        std::size_t point = 0;
        std::size_t position = 0;
    };
    // Moves the cursor past segments shorter than half a metre and past legs that end; false at
    // the route's last point.
    bool SkipShortSegments(LegCursor_t& cursor) const;
    // Seven values per segment: map id, road value, start value, end value, 1800, 0, 0.
    using AvoidanceSegment_t = std::array<std::uint32_t, 7>;
    void GetAvoidanceSegments(const Database_t& database, std::vector<AvoidanceSegment_t>& segments) const;

    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);

    Points_t points;
    geo::Box_t box;
    std::string link;
    std::uint32_t startOffset = 0;
    std::uint32_t endOffset = 0;
};

// The smallest leg payload: Z name, four numbers, the refWord, the count and the empty box.
constexpr std::size_t kMinLegBytes = 1 + 4 + 4 + 4 + 1 + 4 + 4 + 1;
// The smallest waypoint key payload.
constexpr std::size_t kMinWaypointKeyBytes = 1 + 4 + 1 + 4 + 4 + 8 + 1;

} // namespace udb

#endif
