// DemoRoute.cpp - velmor-demo route: a route over an installed product, described or as GeoJSON.

#include "DemoRoute.h"

#include "DemoImage.h"
#include "DemoTown.h"

#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_GuideRoads.h"
#include "mapengine/queries/MDB_Maneuver.h"
#include "mapengine/queries/MDB_RouteCalc.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include "tdb/TDB_MapAvailability.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>

namespace demo {

namespace {

// Calculates a route between two positions over an installed product and writes it as text or
// GeoJSON. RunRoute parses the arguments, InstalledImages finds the image files through the
// catalogue, and CalculateRoute opens their maps, runs the engine's calculation and copies its
// records into a RouteReport_t for PrintRoute or PrintGeoJson. The opened maps stay in one
// RouteMaps_t for the whole of CalculateRoute, because both the engine's map supply and the later
// name and node reads use them. Failures travel as ShowError_t up to RunRoute, which turns them
// into an exit status.
constexpr double kRouteSemicircles = 2147483648.0 / 180.0;
// 4u << 20 is 4194304 bytes. The message for MDB_ROUTE_NO_ROOM states this size in words, so the
// two change together.
constexpr std::size_t kRouteWorkBuffer = 4u << 20;

// 180 degrees are 2^31 semicircles, so 45 degrees become 536870912. Rounding to the nearest unit
// keeps the error to about 5 mm of latitude.
std::int32_t RouteToSemicircles(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * kRouteSemicircles)); }
double RouteToDegrees(std::int32_t semicircles) { return semicircles / kRouteSemicircles; }

// Every map of the images opened, each with its routing map slot.
struct RouteMaps_t {
    // Held by pointer so that a map keeps its address while the vector grows; the slots are opened
    // on that address.
    std::vector<std::unique_ptr<MDB_map_type>> maps;
    // Entry i belongs to maps[i]: RouteOpen adds both or neither.
    std::vector<std::unique_ptr<MDB_rte_map_type>> slots;
    RouteMaps_t() = default;
    // The destructor closes every map held, so a second holder of the same maps would close them
    // twice.
    RouteMaps_t(const RouteMaps_t&) = delete;
    RouteMaps_t& operator=(const RouteMaps_t&) = delete;
    // The body runs before the members are destroyed, so each map is closed while its memory still
    // exists.
    ~RouteMaps_t()
    {
        for (auto& m : maps) MDB_close_map(m.get());
    }
    // Gives null when no opened map has the id, which callers must check. Should two opened maps
    // share an id, the first one opened is found.
    MDB_rte_map_type* SlotOf(std::uint32_t map_id) const
    {
        for (const auto& s : slots)
            if (s->map_id == map_id) return s.get();
        return nullptr;
    }
};

// Adds to out map by map. When a later map fails and throws, the maps already in out are closed by
// its destructor in the caller.
void RouteOpen(const std::vector<std::string>& images, RouteMaps_t& out)
{
    for (const std::string& path : images) {
        // One ImageFiles_t serves all the maps of an image; every location made from it shares
        // ownership.
        auto image = std::make_shared<ImageFiles_t>(path);
        for (const std::string& name : image->NamesWith(".NOD")) {
            auto map = std::make_unique<MDB_map_type>();
            MDB_map_location location;
            location.image = image;
            // The name goes in twice, as the map's and as its sort table's. InspectMap in
            // DemoShow.cpp passes null as the second for a map without a table.
            if (MDB_open_map(map.get(), name.c_str(), name.c_str(), location) != MDB_OK)
                throw ShowError_t("Opening map " + name + " of " + path + " failed");
            auto slot = std::make_unique<MDB_rte_map_type>();
            if (MDB_open_route_map(map.get(), slot.get(), false, false) != MDB_OK) {
                // This map is not in out yet, so no destructor would close it.
                MDB_close_map(map.get());
                continue;  // a map without routing data
            }
            out.maps.push_back(std::move(map));
            out.slots.push_back(std::move(slot));
        }
    }
    if (out.slots.empty()) throw ShowError_t("The product has no map with routing data");
}

// An unnamed road, no road at all and an unreadable label all give "", so a missing name never
// ends a route.
std::string RouteRoadName(MDB_map_type* map, std::uint32_t road)
{
    if (road == MDB_ROUTE_NO_ROAD) return "";
    MDB_road_label_rec_type rec;
    rec.road = static_cast<std::int32_t>(road);
    char text[256];
    if (MDB_read_label(map, &rec, MDB_LBL_KIND_ROAD, text, sizeof text, MDB_LBLF_UI_TEXT) != MDB_OK) return "";
    return text;
}

// Quotes and backslashes get a backslash before them and control characters become an escape of
// four hex digits, 000a for a line feed. Bytes from 0x80 up pass unchanged, so the text must
// already be UTF-8.
std::string RouteJsonText(const std::string& s)
{
    std::string out;
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            out += esc;
        } else {
            out += c;
        }
    }
    return out;
}

// Product file texts are Latin-1.
std::string RouteUtf8(const std::string& latin1)
{
    std::string out;
    for (const char c : latin1) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            // Latin-1 ends at 0xFF, so two bytes are enough. 0xE9 gives 0xC0 | 3 = 0xC3 and then
            // 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | u >> 6);
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// 3725 seconds give 1:02:05. Hours are not wrapped into days.
std::string RouteClock(std::uint32_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// Offers the calculation every opened map.
struct RouteSupply_t {
    RouteMaps_t* maps;
    // Index of the next map to offer, kept between the engine's calls of RouteSupplyMaps.
    std::size_t next;
};

// The engine calls this repeatedly: a nonzero first restarts the walk, 0 means entry was filled, 1
// means no map is left. The boxes and the configuration are ignored, so maps are offered wherever
// they lie.
int RouteSupplyMaps(int first, MDB_route_map_entry_type* entry, const MDB_box_type*, const MDB_box_type*, const MDB_rte_cfg_type*,
                    std::uintptr_t user)
{
    auto* s = reinterpret_cast<RouteSupply_t*>(user);
    if (first) s->next = 0;
    while (s->next < s->maps->maps.size()) {
        // The index moves on before the map is tried, so a map whose information cannot be read is
        // passed over within the same call instead of being tried again.
        MDB_map_type& m = *s->maps->maps[s->next++];
        *entry = MDB_route_map_entry_type{};
        entry->location = m.location;
        // Copies the whole array, so m.name must be no shorter than entry->name.
        std::memcpy(entry->name, m.name, sizeof entry->name);
        if (MDB_get_map_info(&m, &entry->info, 0, nullptr) == MDB_OK) return 0;
    }
    return 1;
}

} // namespace

std::vector<std::string> InstalledImages(const std::string& folder, std::vector<std::string>* copyrights)
{
    const DemoLayout_t layout(folder);
    // Tested before the catalogue is used, so that a wrong folder gets a message naming the place
    // looked in.
    if (!std::filesystem::exists(layout.registry + "/machine-registry.db"))
        throw ShowError_t("No product registry in " + layout.registry);
    ::setenv("VELMOR_REGISTRY_DIR", layout.registry.c_str(), 1);
    std::vector<std::string> images;
    // Instance takes no folder; the environment variable is what carries it, so the variable has
    // to be set before this call.
    const tdb::ProductDir_t& products = tdb::ProductDir_t::Instance();
    for (const auto& [code, product] : products) {
        if (code == tdb::ProductDir_t::kBuiltInCode) continue;
        if (copyrights)
            for (const tdb::CopyrightEntry_t& c : product.GetCopyright()) copyrights->push_back(RouteUtf8(c.text));
        std::vector<std::uint32_t> numbers;
        tdb::FindAvailableMaps(product, numbers, tdb::MapAvailabilityCache_t::Instance());
        for (std::uint32_t number : numbers) {
            char digits[16];
            // The image is named by the map number padded to eight digits: 1234 gives
            // 00001234.img. Inspect in DemoShow.cpp builds the same path.
            std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(number));
            images.push_back(product.GetMapImageFolder() + "/" + digits + ".img");
        }
    }
    if (images.empty()) {
        // A registration whose product file is gone says so, as Tarvik does at its start.
        for (const tdb::ProductDir_t::LeftOut_t& l : products.LeftOut())
            if (l.reason == tdb::ProductDir_t::LeftOut_t::kFileMissing)
                throw ShowError_t("The registered product file " + l.productFile + " is missing");
        // Also reached when a product was left out for a reason other than a missing file.
        throw ShowError_t("The catalogue of " + layout.registry + " lists no installed map");
    }
    return images;
}

// The report's line runs from the requested start to its place on the road, through the record
// nodes and the nodes between them, to the end's place on its road and the requested end. Length
// and time are the engine's own totals; only the distances of the steps are summed here.
RouteReport_t CalculateRoute(const std::vector<std::string>& images, double lat1, double lon1, double lat2, double lon2,
                             bool fastest)
{
    RouteMaps_t maps;
    RouteOpen(images, maps);
    const MDB_position_type from{RouteToSemicircles(lat1), RouteToSemicircles(lon1)};
    const MDB_position_type to{RouteToSemicircles(lat2), RouteToSemicircles(lon2)};
    std::vector<std::uint8_t> buffer(kRouteWorkBuffer);
    MDB_rte_cfg_type cfg;
    cfg.fastest = fastest ? 1 : 0;
    RouteSupply_t supply{&maps, 0};
    MDB_route_req_type req;
    req.start = from;
    req.end = to;
    req.search_radius = 2000;
    req.work_buffer = buffer.data();
    req.work_size = static_cast<std::uint32_t>(buffer.size());
    req.cfg = &cfg;
    req.map_supply = RouteSupplyMaps;
    // Comes back as the last argument of RouteSupplyMaps, which casts it to RouteSupply_t again.
    // Both supply and maps must therefore outlive the calculation.
    req.user_data = reinterpret_cast<std::uintptr_t>(&supply);
    const int st = MDB_calc_route(&req);
    if (st == MDB_NO_START_ROAD) throw ShowError_t("No road near the start");
    if (st == MDB_NO_END_ROAD) throw ShowError_t("No road near the end");
    if (st == MDB_NO_ROUTE) throw ShowError_t("No route joins the two positions");
    if (st == MDB_ROUTE_NO_ROOM) throw ShowError_t("The route needs more than the work buffer of 4 MB");
    // The statuses with a reason of their own are dealt with above; this takes the remaining ones,
    // and a success that brought no result.
    if (st != MDB_OK || !req.result) throw ShowError_t("The route calculation failed (engine status " + std::to_string(st) + ")");
    const MDB_route_result_type* result = req.result;
    const MDB_road_pos_type& a = req.start_pos;
    const MDB_road_pos_type& b = req.end_pos;
    const MDB_route_node_rec_type* recs = MDB_route_result_recs(result, req.result_size);
    if (!recs) throw ShowError_t("The route's result is damaged");
    RouteReport_t out;
    out.metres = result->length;
    out.seconds = result->time;
    out.line.push_back({lat1, lon1});
    out.line.push_back({RouteToDegrees(a.pos.lat), RouteToDegrees(a.pos.lon)});
    // The route starts where the start lies on its road (a route along one stretch of road has
    // no record before its end).
    {
        RouteStep_t step;
        step.latitude = RouteToDegrees(a.pos.lat);
        step.longitude = RouteToDegrees(a.pos.lon);
        step.code = 0;
        // A start along a road names that road; a start at the first record's node (a junction,
        // within a few metres) names the road the route leaves it by, which is that record's.
        bool startOnFirstNode = false;
        // Without records, recs[0] must not be read, and the start then keeps the name of its own
        // road.
        if (result->rec_count > 0) {
            const double dLat = RouteToDegrees(recs[0].node_lat) - RouteToDegrees(a.pos.lat);
            // A degree of longitude shrinks with the cosine of the latitude. At 60 degrees it
            // counts half, which makes both differences comparable as degrees of latitude.
            const double dLon = (RouteToDegrees(recs[0].node_lon) - RouteToDegrees(a.pos.lon)) *
                                std::cos(RouteToDegrees(a.pos.lat) * 3.14159265358979323846 / 180.0);
            // With 111320 m to a degree, the limit of 10 m is about 0.00009 degrees. A node 0.0001
            // degrees further north is 11.1 m away and no longer counts as the start.
            startOnFirstNode = std::hypot(dLat, dLon) * 111320.0 < 10.0;
        }
        // The fallback to the first record's road also serves a start whose map is not open or
        // whose road_id is negative. If there is no record either, the name stays empty.
        const MDB_rte_map_type* slot = maps.SlotOf(a.map_id);
        if (slot && a.road_id >= 0 && !startOnFirstNode)
            step.road = RouteRoadName(slot->map, static_cast<std::uint32_t>(a.road_id));
        else if (slot = result->rec_count > 0 ? maps.SlotOf(recs[0].map_id) : nullptr; slot)
            step.road = RouteRoadName(slot->map, MDB_route_rec_road(recs[0]));
        step.metres = 0;
        out.steps.push_back(step);
    }
    // Distance from the route's start to the current record's node. With a start_length of 120 and
    // record lengths of 300 and 500, the first three records stand at 120, 420 and 920 m.
    std::uint32_t along = result->start_length;
    std::vector<MDB_link_type> legLinks;
    for (std::uint32_t i = 0; i < result->rec_count; ++i) {
        const MDB_route_node_rec_type& r = recs[i];
        const MDB_rte_map_type* slot = maps.SlotOf(r.map_id);
        // A record whose map is not open still shows up in the list of maps, by its id in digits.
        const std::string mapName = slot ? slot->name : std::to_string(r.map_id);
        // Compared with the last entry only, so a route that leaves a map and comes back lists it
        // again: A, B, A.
        if (out.maps.empty() || out.maps.back() != mapName) out.maps.push_back(mapName);
        out.line.push_back({RouteToDegrees(r.node_lat), RouteToDegrees(r.node_lon)});
        // The nodes the record's leg passes along its road without records of their own.
        if (slot && i + 1 < result->rec_count && recs[i + 1].map_id == r.map_id &&
            MDB_route_leg_links(slot, r, MDB_route_rec_node(recs[i + 1]), &legLinks))
            for (std::size_t k = 0; k + 1 < legLinks.size(); ++k) {
                // The loop stops one short of the last link, which ends at the next record's node;
                // that record adds the point on its own turn. A leg that passes into another map
                // is drawn straight from node to node.
                MDB_node_type n;
                MDB_node_query_type q;
                q.id = static_cast<std::int32_t>(legLinks[k].target);
                if (MDB_node_read_core(slot, &n, &q) == MDB_OK)
                    out.line.push_back({RouteToDegrees(n.pos.lat), RouteToDegrees(n.pos.lon)});
            }
        // The manoeuvre the calculation's finishing pass gave the record.
        // (The first record's is a manoeuvre of its own only when the start lies off its node.)
        const bool startOnNode = r.node_lat == a.pos.lat && r.node_lon == a.pos.lon;
        // The low five bits hold the code and 0x20 is a mark beside them: 0x26 is code 6, turn
        // left, with the mark set.
        const int code = i == 0 && startOnNode ? 0 : r.maneuver & 0x1F;
        // A record without a code, or without an open map, adds no step but still counts for the
        // line and the distance.
        if (code != 0 && slot) {
            RouteStep_t step;
            step.latitude = RouteToDegrees(r.node_lat);
            step.longitude = RouteToDegrees(r.node_lon);
            step.code = code;
            step.exit = MDB_route_rec_exit(r);
            step.road = RouteRoadName(slot->map, MDB_route_rec_road(r));
            // Mark 0x20: the road is named by the next record's (a slip road without a name).
            if (step.road.empty() && (r.maneuver & 0x20) && i + 1 < result->rec_count && recs[i + 1].map_id == r.map_id &&
                MDB_route_rec_road(recs[i + 1]) != MDB_ROUTE_NO_ROAD)
                step.road = RouteRoadName(slot->map, MDB_route_rec_road(recs[i + 1]));
            step.metres = along;
            out.steps.push_back(step);
        }
        // Added after the step is stored, because a step's metres lead up to the node and r.length
        // leads away from it.
        along += r.length;
    }
    // Mirrors the beginning of the line: the end's place on its road first, then the position
    // asked for.
    out.line.push_back({RouteToDegrees(b.pos.lat), RouteToDegrees(b.pos.lon)});
    out.line.push_back({lat2, lon2});
    return out;
}

// The exit matters only for the four codes that leave a roundabout; other codes ignore it.
std::string ManeuverText(int code, int exit)
{
    const bool leaves = code == MDB_MAN_LEAVE_ROUNDABOUT || code == MDB_MAN_LEAVE_ROUNDABOUT_RIGHT ||
                        code == MDB_MAN_LEAVE_ROUNDABOUT_FAR || code == MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT;
    if (leaves && exit > 0) {
        static const char* const kNth[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th"};
        // Exit 3 reads index 2, "3rd". The test for exit > 0 and the min keep the index within the
        // eight entries, so exits past the 8th are called the 8th.
        return std::string("take the ") + kNth[std::min(exit, 8) - 1] + " exit";
    }
    // Codes 1 to 7 go clockwise from straight ahead: 2 is right, 4 back, 6 left.
    switch (code) {
    case 0: return "start";
    case 1: return "bear right";
    case 2: return "turn right";
    case 3: return "turn sharp right";
    case 4: return "turn back";
    case 5: return "turn sharp left";
    case 6: return "turn left";
    case 7: return "bear left";
    case MDB_MAN_RAMP_TO_RAMP: return "follow the ramp";
    case MDB_MAN_ENTER_RAMP: return "take the ramp";
    case MDB_MAN_LEAVE_RAMP: return "leave the ramp";
    case MDB_MAN_ENTER_FERRY: return "take the ferry";
    case MDB_MAN_LEAVE_FERRY: return "leave the ferry";
    case MDB_MAN_ENTER_ROUNDABOUT: return "enter the roundabout";
    // Comes into play only when no exit number is known, since a known one has returned above.
    case MDB_MAN_LEAVE_ROUNDABOUT: case MDB_MAN_LEAVE_ROUNDABOUT_RIGHT: return "leave the roundabout";
    case MDB_MAN_BRIDGE_TURN: return "turn at the major road";
    case MDB_MAN_LEAVE_ROUNDABOUT_FAR: case MDB_MAN_LEAVE_ROUNDABOUT_FAR_RIGHT: return "leave the roundabout";
    case MDB_MAN_BEFORE_MAP_CHANGE: return "go on into the next map";
    case MDB_MAN_AFTER_MAP_CHANGE: return "entering the next map";
    case MDB_MAN_ROAD_FLAG_CHANGE: return "go on";
    case MDB_MAN_KEEP_LEFT: return "keep left";
    case MDB_MAN_KEEP_RIGHT: return "keep right";
    // An unlisted code is printed as its number, so the step is not lost.
    default: return "manoeuvre " + std::to_string(code);
    }
}

void PrintRoute(const RouteReport_t& route, std::ostream& out)
{
    out << std::fixed << std::setprecision(2) << "Route: " << route.metres / 1000.0 << " km, " << RouteClock(route.seconds) << "\n";
    out << "Maps crossed:";
    for (const std::string& m : route.maps) out << " " << m;
    out << "\nManoeuvres:\n" << std::setprecision(5);
    for (const RouteStep_t& s : route.steps) {
        // setw holds for one value but setprecision stays in force, so each step switches to 2
        // digits for kilometres and back to 5 for degrees. 1234 m print as 1.23 km.
        out << "  " << std::setw(8) << std::setprecision(2) << s.metres / 1000.0 << " km  " << std::setprecision(5) << s.latitude
            << " " << s.longitude << "  " << ManeuverText(s.code, s.exit);
        if (!s.road.empty()) out << " onto " << s.road;
        out << "\n";
    }
    // The arrival is not among the steps, so its line is made from the route's total length.
    out << "  " << std::setw(8) << std::setprecision(2) << route.metres / 1000.0 << " km  arrive\n";
    for (const std::string& c : route.copyrights) out << c << "\n";
}

void PrintGeoJson(const RouteReport_t& route, bool fastest, std::ostream& out)
{
    out << "{\"type\": \"Feature\", \"properties\": {\"mode\": \"" << (fastest ? "fastest" : "shortest") << "\", \"metres\": "
        << route.metres << ", \"seconds\": " << route.seconds << ", \"maps\": [";
    for (std::size_t i = 0; i < route.maps.size(); ++i) out << (i ? ", " : "") << "\"" << RouteJsonText(route.maps[i]) << "\"";
    std::string attribution;
    for (const std::string& c : route.copyrights) attribution += (attribution.empty() ? "" : "; ") + c;
    out << "], \"attribution\": \"" << RouteJsonText(attribution) << "\"}, \"geometry\": {\"type\": \"LineString\", \"coordinates\": [";
    // One semicircle is about 0.00000008 degrees, so seven decimals keep nearly the full
    // resolution of the map's coordinates.
    out << std::fixed << std::setprecision(7);
    // GeoJSON wants longitude before latitude while the report holds latitude first, hence second
    // before first.
    for (std::size_t i = 0; i < route.line.size(); ++i)
        out << (i ? ", " : "") << "[" << route.line[i].second << ", " << route.line[i].first << "]";
    out << "]}}\n";
}

// argv begins at DIR, without the names of the program and the command. Usage errors give 2 before
// anything is opened; failures of the work itself give 1.
int RunRoute(int argc, char** argv)
{
    const auto usage = [] {
        std::cerr << "usage: velmor-demo route DIR LAT1 LON1 LAT2 LON2 [--shortest|--fastest] [--geojson]\n";
        return 2;
    };
    std::vector<std::string> plain;
    // When both modes are given, the later one on the command line wins.
    bool fastest = true, geojson = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shortest") {
            fastest = false;
        } else if (a == "--fastest") {
            fastest = true;
        } else if (a == "--geojson") {
            geojson = true;
        } else if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            // Only words with two leading dashes are taken for options, so a negative coordinate
            // such as -1.5 gets through to plain.
            return usage();
        } else {
            plain.push_back(a);
        }
    }
    if (plain.size() != 5) return usage();
    double v[4];
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        v[i] = std::strtod(plain[1 + i].c_str(), &end);
        // Turns away an empty text, trailing characters as in "12x", and the "inf" and "nan" that
        // strtod accepts. A NaN would pass the range test below, as its comparisons are false.
        if (end == plain[1 + i].c_str() || *end != '\0' || !std::isfinite(v[i])) return usage();
    }
    if (std::fabs(v[0]) > 90 || std::fabs(v[2]) > 90 || std::fabs(v[1]) > 180 || std::fabs(v[3]) > 180) {
        std::cerr << "velmor-demo route: latitudes lie within +-90 and longitudes within +-180 degrees\n";
        return 2;
    }
    try {
        std::vector<std::string> copyrights;
        const std::vector<std::string> images = InstalledImages(plain[0], &copyrights);
        RouteReport_t route = CalculateRoute(images, v[0], v[1], v[2], v[3], fastest);
        route.copyrights = copyrights;
        if (geojson)
            PrintGeoJson(route, fastest, std::cout);
        else
            PrintRoute(route, std::cout);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmor-demo route: " << e.what() << "\n";
        return 1;
    }
}

} // namespace demo
