#ifndef APP_ROUTECALC_H
#define APP_ROUTECALC_H
// APP_RouteCalc.h - the parts of a road calculation that need neither windows nor threads: the
// numbers handed to the engine (start heading, start speed), the progress bar's arithmetic, the
// search box for a via point's map, the engine route of one leg turned into generated route
// points with their legs along the roads, and those points put into a route and its database.
//
// The route worker works on what the user-interface thread handed it before it started and
// writes only into its own LegOutcome_t records; the user-interface thread stores the outcomes
// into the route and the database after the progress dialog has ended (ApplyLegOutcomes).

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "mpl/MPL_AutoRoute.h"
#include "mpl/MPL_RoadGeometry.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

// Generated waypoints are named by the database's prefix cut to three characters and a
// three-digit counter.
constexpr std::uint32_t kGeneratedNameLength = 6;
// The share of a leg's bar that the engine's own reports fill; the conversion fills the rest.
constexpr std::uint32_t kLegShare = 80;
// The fastest start speed handed to the engine (in its units: m/s times 6).
constexpr std::uint32_t kMaxStartSpeed = 160;

// A heading in degrees as the engine takes it: 1/256 of a circle, rounded half away from zero,
// modulo 256 (359.9 gives 0, -10 gives 249). A heading that is no finite number gives 0.
std::uint8_t HeadingByte(double degrees);
// The engine's start speed from a velocity in m/s: the speed times 6, truncated, at most 160; 0
// without a usable fix or for a velocity that is no finite number.
std::uint32_t StartSpeedValue(bool hasFix, double east, double north);

// The bar after an engine report of percent p of the leg whose calculation starts at base.
std::int32_t EngineProgressBar(std::uint32_t base, std::uint32_t percent, std::uint32_t legCount);
// The bar after k of n node pairs of a leg were converted.
std::int32_t ConversionProgressBar(std::uint32_t base, std::size_t k, std::size_t n, std::uint32_t legCount);

// The box around a position in which a via point's map is looked for: 2^(32 - bits) semicircles
// each way (bits of the default map's finest level; 0 gives a half circle), latitudes clipped to
// the poles, longitudes wrapping at the 180-degree meridian (the west edge then lies east of
// the east edge).
geo::Box_t RoutableMapSearchBox(std::int32_t latitude, std::int32_t longitude, unsigned finestBits);
// The box holds the position, edges included, across the 180-degree meridian too.
bool BoxHoldsPoint(const geo::Box_t& box, std::int32_t latitude, std::int32_t longitude);

// One node of an engine route as the conversion takes it.
struct LegNode_t {
    geo::Position_t position;
    std::uint32_t mapId = 0;
    std::uint32_t roadId = 0;
    std::uint32_t nodeId = 0;
    std::uint32_t lineId = 0;
    std::uint16_t piece = 0;  // the node's place on its road's geometry
    std::uint16_t point = 0;
    std::uint8_t maneuver = 0;  // kind in the low five bits, sub-code in the high three
    std::string text;
    double time = 0;  // seconds of the stretch that starts here
    std::uint32_t linkPosition = 0;

    std::uint8_t Kind() const noexcept { return maneuver & 0x1F; }
    std::uint8_t SubCode() const noexcept { return static_cast<std::uint8_t>(maneuver >> 5); }
};

// The nodes of a route the engine calculated, as route points are made of them.
std::vector<LegNode_t> LegNodesOf(const mpl::AutoRoute_t& route);

// A place on a road's geometry: the shape point that begins the stretch holding a node.
struct RoadCursor_t {
    std::size_t piece = 0;
    std::size_t point = 0;
    bool operator<(const RoadCursor_t& o) const noexcept
    {
        return piece < o.piece || (piece == o.piece && point < o.point);
    }
    bool operator==(const RoadCursor_t& o) const noexcept { return piece == o.piece && point == o.point; }
};

// The cursor on the next shape point (the first of the next piece at the end of a piece).
RoadCursor_t NextCursor(const mpl::RoadGeometry_t& geometry, RoadCursor_t cursor);
// The shape points from a to b, both included, forward when a is not after b, else backward.
// Cursors beyond the geometry are brought back onto its last point.
void AppendRoadPoints(const mpl::RoadGeometry_t& geometry, RoadCursor_t a, RoadCursor_t b,
                      std::vector<geo::Position_t>& out);

// A generated route point: its waypoint, in a node of the waypoint table made by the worker so
// that storing it copies nothing (the name is made unique when it is stored), and the leg that
// leads from it to the next route point.
struct GeneratedPoint_t {
    GeneratedPoint_t(udb::WaypointNode_t waypoint, udb::Path_t path) : node(std::move(waypoint)), leg(std::move(path)) {}
    GeneratedPoint_t(GeneratedPoint_t&&) = default;
    GeneratedPoint_t& operator=(GeneratedPoint_t&&) = default;
    GeneratedPoint_t(const GeneratedPoint_t&) = delete;
    GeneratedPoint_t& operator=(const GeneratedPoint_t&) = delete;

    udb::WaypointNode_t node;
    udb::Path_t leg;

    const udb::WaypointId_t& Key() const { return node.key(); }
    const udb::Waypoint_t& Record() const { return node.mapped(); }
};

// What one leg puts into the route: the via point's new leg and the generated points after it
// in route order (the last one's leg reaches the next via point). viaIndex names the via point
// in the route as it was handed to the worker. Moved, not copied: its points own their nodes.
struct LegOutcome_t {
    LegOutcome_t() = default;
    LegOutcome_t(LegOutcome_t&&) = default;
    LegOutcome_t& operator=(LegOutcome_t&&) = default;
    LegOutcome_t(const LegOutcome_t&) = delete;
    LegOutcome_t& operator=(const LegOutcome_t&) = delete;

    std::size_t viaIndex = 0;
    udb::Path_t viaLeg;
    std::vector<GeneratedPoint_t> points;
    bool alongRoads = false;  // engine nodes were converted
    double engineTime = 0;    // the sum of the nodes' leg times
};

// The straight leg between two positions.
udb::Path_t StraightPath(const geo::Position_t& from, const geo::Position_t& to);

// The generated waypoint of a node: key from the node (first identifier byte 31, or 33 for
// manoeuvre kinds 20 to 23) and the route-node record with the node's text and leg time.
GeneratedPoint_t MakeGeneratedPoint(const LegNode_t& node);

using GeometryLoader_t = std::function<const mpl::RoadGeometry_t&(std::uint32_t mapId, std::uint32_t roadId)>;

// Turns an engine route of at least two nodes (glo::Assert_t otherwise, and for a kind-20 node
// not followed by one of kind 21) into out's points, from the via point at from: straight to the
// first node, along the roads between the nodes (straight across each kind-20/21 pair), and,
// when done, straight from the last node to the next via point at to. stop is asked once per
// node pair: when it answers true the conversion ends at once without the final piece, and
// false is returned. progress(k, n) follows each converted road stretch. Exceptions of the
// geometry loader pass (out then holds the points made so far; CloseLeg ends it).
bool ConvertLegNodes(const std::vector<LegNode_t>& nodes, const geo::Position_t& from, const geo::Position_t& to,
                     const GeometryLoader_t& geometry, const std::function<bool()>& stop,
                     const std::function<void(std::size_t, std::size_t)>& progress, LegOutcome_t& out);
// The road stretches of an engine route, one per node pair in route order: the points of the
// calculated leg that starts at the pair's first node (none for a pair joined straight, kinds 20
// and 21). They are what the conversion reads of the road geometry, made on the thread that owns
// the engine; the route points are made of them afterwards, on any thread.
struct LegStretches_t {
    std::vector<std::vector<geo::Position_t>> points;
};
// The stretches of an engine route of at least two nodes (glo::Assert_t otherwise, and for a
// kind-20 node not followed by one of kind 21). Exceptions of the geometry loader pass; out
// then holds the stretches of the pairs before the failed read.
void PrepareLegStretches(const std::vector<LegNode_t>& nodes, const GeometryLoader_t& geometry, LegStretches_t& out);
// The roads whose geometry PrepareLegStretches reads for the nodes, in the order it reads them
// (a road once while consecutive pairs stay on it), with its checks. Exceptions of the loader
// pass; out then holds the roads read before the failed read.
void ReadLegRoads(const std::vector<LegNode_t>& nodes, const GeometryLoader_t& geometry,
                  std::vector<const mpl::RoadGeometry_t*>& out);
// The route points of the first stretches.points.size() node pairs, as ConvertLegNodes makes
// them (the stretches' points are moved into the legs), then the straight piece to the next via
// point at to; stop is asked once per pair, as there (false: cancelled, no final piece).
bool BuildLegPoints(const std::vector<LegNode_t>& nodes, const geo::Position_t& from, const geo::Position_t& to,
                    LegStretches_t& stretches, const std::function<bool()>& stop,
                    const std::function<void(std::size_t, std::size_t)>& progress, LegOutcome_t& out);
// The last point of the leg so far (the via point itself without generated points), given a
// straight leg to the next via point at to.
void CloseLeg(LegOutcome_t& out, const geo::Position_t& from, const geo::Position_t& to);

// Stores the outcomes into the route and the database (user-interface thread): the generated
// points after each outcome's via point are replaced by the outcome's, whose waypoints are
// inserted with unique names of six characters; the box is recomputed. Outcomes may come in any
// order; each must name a via point of the route. The keys of the waypoints inserted are
// appended to inserted.
void ApplyLegOutcomes(udb::Route_t& route, udb::Database_t& database, std::vector<LegOutcome_t> outcomes,
                      std::vector<udb::WaypointId_t>& inserted);

} // namespace app

#endif
