#ifndef UDB_DRAWROUTE_H
#define UDB_DRAWROUTE_H
// UDB_DrawRoute.h - routes and waypoints drawn over a map view: a route as a wide band in the
// style's colour (0 magenta stored, 1 yellow selected, 2 green guided) with a thin centre line and,
// in style 1, direction arrows; the legs of a route as red hatched bands (the road-avoidance map);
// a waypoint as its symbol with an optional highlight box, proximity circle and label box, and
// the first and last points of a route in their own box colours.
//
// These are free functions over the records (the records themselves know nothing of drawing).

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "map/MAP_Projector.h"
#include "pal/gui/PAL_Dc.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Waypoint.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace udb {

using ScreenPiece_t = std::vector<pal::gui::Point_t>;
using ScreenPieces_t = std::vector<ScreenPiece_t>;

constexpr pal::gui::Color_t kRouteStyle0Colour = 0xFF00FF;  // magenta
constexpr pal::gui::Color_t kRouteStyle1Colour = 0x00FFFF;  // yellow
constexpr pal::gui::Color_t kRouteStyle2Colour = 0x00FF00;  // green
constexpr pal::gui::Color_t kRouteLegColour = 0x0000FF;     // red
constexpr std::int32_t kRouteBandWidth = 7;
constexpr std::int32_t kRouteArrowLength = 14;
constexpr std::int32_t kRouteArrowHalfWidth = 4;
constexpr unsigned kFirstRoutePointEntry = 21;
constexpr unsigned kLastRoutePointEntry = 4;

// The RGB colour of an entry of the map palette.
pal::gui::Color_t RoutePaletteColour(unsigned entry);

// The visible screen pieces of every leg, in route order.
ScreenPieces_t RouteScreenPieces(const Route_t& route, const map::Projector_t& projector);

// Style 0 to 2 (anything else is glo::Assert_t, source UDB_Route). Background colour and mode
// and the selected pen and brush are as before afterwards, also when a drawing call throws.
void DrawRoute(const Route_t& route, pal::gui::Dc_t& dc, const map::Projector_t& projector, std::int32_t style,
               bool suppressArrows);
// Every leg as a red hatched band.
void DrawRouteLegs(const Route_t& route, pal::gui::Dc_t& dc, const map::Projector_t& projector);

// A polyline's visible pieces as hatched bands reaching 6 pixels to either side of every
// segment whose ends differ, with white background colour and transparent background mode.
void DrawHatchedPolyline(pal::gui::Dc_t& dc, const map::Projector_t& projector,
                         const std::vector<geo::Position_t>& polyline, const geo::Box_t& box, pal::gui::Color_t colour);
// The circle of radius metres around the centre as a 90-point polygon, with the selected pen
// and no fill; nothing for a radius of 0 or less.
void DrawGeoCircle(pal::gui::Dc_t& dc, const geo::Position_t& centre, double radius, const map::Projector_t& projector);

// Arrow spacing in pixels of a detail-bits value: max(b - 5, 2) x 14.
std::int32_t RouteArrowSpacing(int detailBits);
// Direction angle of a pixel segment in [0, 2 pi) (pixel y grows downwards).
double RouteSegmentAngle(pal::gui::Point_t from, pal::gui::Point_t to);
// The corners of an arrow head with its tip at tip pointing along angle: tip, base + side,
// base - side.
std::array<pal::gui::Point_t, 3> RouteArrowHead(pal::gui::Point_t tip, double angle);
// The tips and angles of the arrows over the pieces, measured across corners and pieces.
struct RouteArrow_t {
    pal::gui::Point_t tip;
    double angle = 0;
};
std::vector<RouteArrow_t> RouteArrowTips(const ScreenPieces_t& pieces, std::int32_t spacing);
// Draws those arrows: filled with palette entry 4, outlined with the 1-px pen of entry 0.
void DrawRouteArrows(pal::gui::Dc_t& dc, const map::Projector_t& projector, const ScreenPieces_t& pieces);

// The waypoint label font, made on first use from the map font: its height times 10 times 0.83
// tenths of a point. Released when the map font changes; the next use makes it anew.
const pal::gui::Font_t& WaypointLabelFont();
void ReleaseWaypointLabelFont();

// Draws one waypoint with name as its label, the symbol from images (none: the process-wide
// waypoint images).
void DrawWaypoint(const Waypoint_t& waypoint, pal::gui::Dc_t& dc, const map::Projector_t& projector, bool highlighted,
                  const std::string& name, WaypointImages_t* images = nullptr);
// Draws a waypoint that is a point of route: the first point in a box of palette entry 21, the
// last in one of entry 4, any other as a plain waypoint.
void DrawWaypointAsRoutePoint(const Waypoint_t& waypoint, pal::gui::Dc_t& dc, const map::Projector_t& projector,
                              const std::string& name, const WaypointId_t& key, const Route_t& route,
                              WaypointImages_t* images = nullptr);

// What a map view shows of a database: stored routes in style 0, the selected route in style 1
// with its first and last points marked, the route under guidance in style 2, optionally every
// leg as the road-avoidance map shows it, and one waypoint highlighted.
struct UserDataView_t {
    glo::Optional_t<RouteId_t> selectedRoute;
    glo::Optional_t<RouteId_t> guidedRoute;
    bool legs = false;
    glo::Optional_t<WaypointId_t> highlighted;
};
// Draws the routes and then the waypoints of the database that meet the view's visible box, each
// waypoint labelled with its name; routes under waypoints.
void DrawUserData(const Database_t& database, pal::gui::Dc_t& dc, const map::Projector_t& projector,
                  const UserDataView_t& view, WaypointImages_t* images = nullptr);

} // namespace udb

#endif
