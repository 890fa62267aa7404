// MapgenOsm.cpp - an OpenStreetMap extract read into a road network and drawn features.

#include "MapgenOsm.h"

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mapgen {

namespace {

// Routable highways: road class, routing level, line type, levels drawn, default speed. The line
// type chooses the pen the map display draws the road with: motorways blue, trunk and primary
// roads wide red, secondary roads narrower red, tertiary roads wide grey; none of them black,
// which is the railway's colour.
constexpr RoadKind_t kMgRoadKinds[] = {
    {"motorway", 7, 4, 0x01, kDetailed | kMiddle | kOverview, 120},
    {"trunk", 6, 4, 0x02, kDetailed | kMiddle | kOverview, 100},
    {"primary", 5, 3, 0x02, kDetailed | kMiddle | kOverview, 80},
    {"secondary", 4, 2, 0x03, kDetailed | kMiddle, 70},
    {"tertiary", 3, 1, 0x0B, kDetailed | kMiddle, 60},
    {"motorway_link", 5, 3, 0x09, kDetailed | kMiddle, 60},
    {"trunk_link", 5, 3, 0x09, kDetailed | kMiddle, 60},
    {"primary_link", 4, 2, 0x08, kDetailed, 50},
    {"secondary_link", 3, 1, 0x08, kDetailed, 50},
    {"tertiary_link", 3, 1, 0x08, kDetailed, 50},
    {"unclassified", 2, 0, 0x06, kDetailed, 50},
    {"residential", 2, 0, 0x06, kDetailed, 50},
    {"road", 2, 0, 0x06, kDetailed, 40},
    {"living_street", 1, 0, 0x06, kDetailed, 10},
    {"service", 1, 0, 0x07, kDetailed, 20},
    {"track", 1, 0, 0x0A, kDetailed, 20},
};

// A highway=pedestrian way that is tagged open to motor vehicles is a road like a living
// street; tracks and pedestrian ways are roads for cars only where so tagged (RoadFor below).
constexpr std::uint8_t kMgRoundaboutLineType = 0x0C;

constexpr RoadKind_t kMgPedestrianKind = {"pedestrian", 1, 0, 0x06, kDetailed, 10};

// Access bits of a road's links: a set bit closes the road to that vehicle type: 0 cars, 6
// lorries, 4 emergency vehicles (never closed); the other bits follow motor vehicles in general.
constexpr std::uint16_t kMgAccessCar = 1u << 0;
constexpr std::uint16_t kMgAccessLorry = 1u << 6;
constexpr std::uint16_t kMgAccessOthers = 0x3FF & ~(kMgAccessCar | kMgAccessLorry | (1u << 4));

// Lines that are not routed over, and the areas and points drawn.
struct MgTagType_t {
    const char* key;
    const char* value;  // nullptr: any value
    std::uint8_t type;
    int subtype;
    std::uint8_t levels;
};
constexpr MgTagType_t kMgLineTypes[] = {
    {"highway", "footway", 0x16, 0, kDetailed}, {"highway", "path", 0x16, 0, kDetailed},
    {"highway", "cycleway", 0x16, 0, kDetailed}, {"highway", "pedestrian", 0x16, 0, kDetailed},
    {"highway", "steps", 0x16, 0, kDetailed},   {"highway", "bridleway", 0x16, 0, kDetailed},
    {"railway", "rail", 0x14, 0, kDetailed | kMiddle | kOverview}, {"railway", "light_rail", 0x14, 0, kDetailed | kMiddle},
    {"railway", "narrow_gauge", 0x14, 0, kDetailed | kMiddle}, {"railway", "tram", 0x14, 0, kDetailed},
    {"waterway", "river", 0x1F, 0, kDetailed | kMiddle | kOverview}, {"waterway", "canal", 0x1F, 0, kDetailed | kMiddle},
    {"waterway", "stream", 0x18, 0, kDetailed}, {"waterway", "ditch", 0x18, 0, kDetailed},
    {"waterway", "drain", 0x18, 0, kDetailed},
};
constexpr MgTagType_t kMgAreaTypes[] = {
    {"building", nullptr, 0x13, 0, kDetailed},
    {"natural", "water", 0x3C, 0, kDetailed | kMiddle | kOverview},
    {"landuse", "reservoir", 0x3C, 0, kDetailed | kMiddle},
    {"landuse", "basin", 0x3C, 0, kDetailed},
    {"waterway", "riverbank", 0x46, 0, kDetailed | kMiddle},
    {"landuse", "forest", 0x50, 0, kDetailed | kMiddle | kOverview},
    {"natural", "wood", 0x50, 0, kDetailed | kMiddle | kOverview},
    {"leisure", "park", 0x17, 0, kDetailed | kMiddle},
    {"leisure", "garden", 0x17, 0, kDetailed},
    {"landuse", "grass", 0x17, 0, kDetailed},
    {"landuse", "meadow", 0x17, 0, kDetailed},
    {"natural", "grassland", 0x17, 0, kDetailed},
    {"landuse", "recreation_ground", 0x17, 0, kDetailed},
    {"landuse", "residential", 0x01, 0, kMiddle | kOverview},
};
constexpr MgTagType_t kMgPointTypes[] = {
    // Place types by rank (the map display sizes their labels by type: cities and towns stand
    // out from the street and path names around them); MgPlaceType moves a place up or down
    // by its population.
    {"place", "city", 0x05, -1, kDetailed | kMiddle | kOverview},
    {"place", "town", 0x08, -1, kDetailed | kMiddle | kOverview},
    {"place", "village", 0x0B, -1, kDetailed | kMiddle},
    {"place", "suburb", 0x0C, -1, kDetailed},
    {"place", "hamlet", kSmallPlaceType, -1, kDetailed},
    {"amenity", "fuel", 0x2F, 1, kDetailed},
    {"railway", "station", 0x2F, 8, kDetailed | kMiddle},
    // Ground transportation, as railway stations: bus stops and other stations.
    {"public_transport", "station", 0x2F, 8, kDetailed},
    {"highway", "bus_stop", 0x2F, 8, kDetailed},
    {"amenity", "post_office", 0x2F, 5, kDetailed},
    {"amenity", "bank", 0x2F, 6, kDetailed},
    {"amenity", "parking", 0x2F, 11, kDetailed},
    {"amenity", "hospital", 0x30, 2, kDetailed | kMiddle},
    {"amenity", "townhall", 0x30, 3, kDetailed},
    {"amenity", "police", 0x30, 1, kDetailed},
    {"amenity", "school", 0x2C, 5, kDetailed},
    {"amenity", "kindergarten", 0x2C, 5, kDetailed},
    {"amenity", "university", 0x2C, 5, kDetailed},
    {"amenity", "doctors", 0x30, 2, kDetailed},
    {"amenity", "library", 0x2C, 3, kDetailed},
    {"amenity", "place_of_worship", 0x2C, 11, kDetailed},
    {"amenity", "restaurant", 0x2A, 0, kDetailed},
    {"amenity", "cafe", 0x2A, 14, kDetailed},
    {"amenity", "fast_food", 0x2A, 7, kDetailed},
    {"amenity", "pub", 0x2D, 2, kDetailed},
    {"amenity", "bar", 0x2D, 2, kDetailed},
    {"amenity", "pharmacy", 0x2E, 5, kDetailed},
    {"tourism", "hotel", 0x2B, 1, kDetailed},
    {"tourism", "guest_house", 0x2B, 2, kDetailed},
    {"tourism", "hostel", 0x2B, 2, kDetailed},
    {"tourism", "camp_site", 0x2B, 3, kDetailed},
    {"tourism", "viewpoint", 0x2C, 4, kDetailed},
    {"historic", nullptr, 0x2C, 2, kDetailed},
    {"tourism", "museum", 0x2C, 2, kDetailed},
    {"tourism", "attraction", 0x2C, 4, kDetailed},
    {"shop", nullptr, 0x2E, 0, kDetailed},
};

// The point type of a place by its rank: city (the largest names), town, village, then suburbs
// and the smallest places; a population tag, where present, moves a town of 100,000 or more up
// to the cities, a city below 50,000 down to the towns, a village of 10,000 or more up to the
// towns and a town below 2,000 down to the villages.
std::uint8_t MgPlaceType(std::uint8_t type, const osmium::TagList& tags)
{
    const char* text = tags.get_value_by_key("population");
    if (!text) return type;
    char* end = nullptr;
    const double population = std::strtod(text, &end);
    if (end == text || population < 0) return type;
    if (type == 0x08 && population >= 100000) return 0x05;
    if (type == 0x05 && population < 50000) return 0x08;
    if (type == 0x0B && population >= 10000) return 0x08;
    if (type == 0x08 && population < 2000) return 0x0B;
    return type;
}

template <std::size_t N>
const MgTagType_t* MgFindType(const MgTagType_t (&table)[N], const osmium::TagList& tags)
{
    for (const MgTagType_t& t : table) {
        const char* v = tags.get_value_by_key(t.key);
        if (v && (!t.value || !std::strcmp(v, t.value)) && std::strcmp(v, "no") != 0) return &t;
    }
    return nullptr;
}

support::RnPos_t MgPosition(const osmium::Location& l) { return {ToUnits(l.lat()), ToUnits(l.lon())}; }

// The shape points of a way between two of its junctions (way positions from and to, both
// excluded), without those that fall on the point before them or on the end junction: OSM
// nodes a few centimetres apart meet in one map unit, and a drawn line keeps no such repeated
// point, so the road's steps would no longer follow its line point by point.
std::vector<support::RnPos_t> MgShapeBetween(const std::vector<support::RnPos_t>& points, std::size_t from, std::size_t to)
{
    std::vector<support::RnPos_t> shape;
    support::RnPos_t prev = points[from];
    for (std::size_t k = from + 1; k < to; ++k) {
        const support::RnPos_t& p = points[k];
        if ((p.lat == prev.lat && p.lon == prev.lon) || (p.lat == points[to].lat && p.lon == points[to].lon)) continue;
        shape.push_back(p);
        prev = p;
    }
    return shape;
}

std::string MgTag(const osmium::TagList& tags, const char* key)
{
    const char* v = tags.get_value_by_key(key);
    return v ? v : "";
}

bool MgYes(const char* v) { return v && (!std::strcmp(v, "yes") || !std::strcmp(v, "true") || !std::strcmp(v, "1")); }

bool MgIn(std::string_view v, std::initializer_list<std::string_view> values)
{
    return std::find(values.begin(), values.end(), v) != values.end();
}

// An access value: 1 open, 0 closed, -1 one this reader does not know (the next, less specific
// key decides). A list ("agricultural;forestry") is open when one of its values is.
int MgAccessValue(const char* value)
{
    if (!value) return -1;
    int result = -1;
    std::string_view rest = value;
    while (!rest.empty()) {
        const std::size_t cut = rest.find(';');
        std::string_view v = rest.substr(0, cut);
        rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
        while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
        while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
        if (MgIn(v, {"yes", "true", "1", "designated", "permissive", "destination", "delivery", "customers", "official",
                     "discouraged"}))
            return 1;
        if (MgIn(v, {"no", "false", "0", "private", "agricultural", "forestry", "permit",
                     "military", "emergency", "psv", "bus", "use_sidepath"}))
            result = 0;
    }
    return result;
}

// Whether the first of the keys (most specific first) with a known value opens the way; the
// default when none has one.
bool MgOpenFor(const osmium::TagList& tags, std::initializer_list<const char*> keys, bool byDefault)
{
    for (const char* key : keys) {
        const int v = MgAccessValue(tags.get_value_by_key(key));
        if (v >= 0) return v == 1;
    }
    return byDefault;
}

struct MgWay_t {
    std::int64_t id;
    std::vector<std::int64_t> nodes;
    std::vector<support::RnPos_t> points;
    const RoadKind_t* kind;
    std::string name, ref;
    int oneWay;  // 0 both, 1 forward, -1 backward
    unsigned kmh;
    bool toll;
    std::uint16_t access;
    ExitRoadTags_t exit;
    bool roundabout = false;  // junction=roundabout or circular: drawn and routed as a roundabout
};

// A way that is a road of the address data only (closed to every vehicle).
struct MgPath_t {
    std::int64_t id;
    std::uint8_t lineType;
    std::string name;
    std::vector<support::RnPos_t> points;
};

struct MgRestriction_t {
    std::int64_t from, via, to;
    bool only;
    std::vector<std::int64_t> viaWays;  // a via road instead of the via node: its ways in order
};

// The nodes of the roads' ways, each once and in order, with how often the ways use it (a way's
// ends count twice; 2 and more alike) and the junction it became. Sorted arrays rather than hash
// maps: at a million nodes they take a fifth of the room.
class MgWayNodes_t {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    template <typename Ways_t>
    explicit MgWayNodes_t(const Ways_t& ways)
    {
        std::vector<std::int64_t> all;
        std::size_t n = 0;
        for (const auto& w : ways) n += w.nodes.size() + 2;
        all.reserve(n);
        for (const auto& w : ways) {
            all.insert(all.end(), w.nodes.begin(), w.nodes.end());
            all.push_back(w.nodes.front());
            all.push_back(w.nodes.back());
        }
        std::sort(all.begin(), all.end());
        for (std::size_t i = 0; i < all.size();) {
            std::size_t k = i + 1;
            while (k < all.size() && all[k] == all[i]) ++k;
            ids_.push_back(all[i]);
            uses_.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(k - i, 2)));
            i = k;
        }
        all = decltype(all)();
        ids_.shrink_to_fit();
        uses_.shrink_to_fit();
        junction_.assign(ids_.size(), kNone);
    }
    // Used more than once: by two ways, twice by one, or as a way's end.
    bool Shared(std::int64_t node) const { return uses_[Index(node)] > 1; }
    // The junction of a node of the ways, numbered with `next` when it has none yet.
    std::uint32_t Junction(std::int64_t node, std::uint32_t next, bool* added)
    {
        std::uint32_t& j = junction_[Index(node)];
        *added = j == kNone;
        if (*added) j = next;
        return j;
    }
    // The junction of a node, kNone when it is none (or no node of the ways).
    std::uint32_t JunctionOf(std::int64_t node) const
    {
        const auto it = std::lower_bound(ids_.begin(), ids_.end(), node);
        return it == ids_.end() || *it != node ? kNone : junction_[static_cast<std::size_t>(it - ids_.begin())];
    }

private:
    std::size_t Index(std::int64_t node) const
    {
        return static_cast<std::size_t>(std::lower_bound(ids_.begin(), ids_.end(), node) - ids_.begin());
    }
    std::vector<std::int64_t> ids_;
    std::vector<std::uint8_t> uses_;
    std::vector<std::uint32_t> junction_;
};

// The roads at each junction, each once and in increasing order, in one array.
class MgRoadsAt_t {
public:
    struct Roads_t {
        const std::uint32_t *first, *last;
        const std::uint32_t* begin() const { return first; }
        const std::uint32_t* end() const { return last; }
    };
    explicit MgRoadsAt_t(const support::RoadNetwork_t& net) : start_(net.junctions.size() + 1, 0)
    {
        // Counted first, then filled: a road passing a junction twice is listed once.
        std::vector<std::uint32_t> lastRoad(net.junctions.size(), 0xFFFFFFFF);
        for (std::uint32_t r = 0; r < net.roads.size(); ++r)
            for (std::uint32_t j : net.roads[r].junctions)
                if (lastRoad[j] != r) lastRoad[j] = r, ++start_[j + 1];
        for (std::size_t j = 0; j < net.junctions.size(); ++j) start_[j + 1] += start_[j];
        roads_.resize(start_.back());
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        std::fill(lastRoad.begin(), lastRoad.end(), 0xFFFFFFFF);
        for (std::uint32_t r = 0; r < net.roads.size(); ++r)
            for (std::uint32_t j : net.roads[r].junctions)
                if (lastRoad[j] != r) lastRoad[j] = r, roads_[fill[j]++] = r;
    }
    Roads_t operator[](std::uint32_t j) const { return {roads_.data() + start_[j], roads_.data() + start_[j + 1]}; }

private:
    std::vector<std::uint32_t> start_, roads_;
};

class MgReader_t : public osmium::handler::Handler {
public:
    explicit MgReader_t(Extract_t& out) : out_(out) {}
    std::set<std::tuple<int, int, std::string, std::int32_t, std::int32_t>> pointsSeen_;

    void node(const osmium::Node& n)
    {
        ++out_.nodesRead;
        const char* highway = n.tags().get_value_by_key("highway");
        if (highway && !std::strcmp(highway, "motorway_junction")) {
            ExitTags_t& j = exits_[n.id()];
            j.ref = MgTag(n.tags(), "ref");
            j.name = Name(n.tags());
            j.exitTo = MgTag(n.tags(), "exit_to");
        }
        const MgTagType_t* t = MgFindType(kMgPointTypes, n.tags());
        if (!t || !n.location().valid()) return;
        Feature_t f;
        f.type = std::strcmp(t->key, "place") == 0 ? MgPlaceType(t->type, n.tags()) : t->type;
        f.subtype = t->subtype;
        f.levels = t->levels;
        // A place raised to a town or a city is drawn where towns and cities are.
        if (f.type <= 0x08) f.levels |= kMiddle | kOverview;
        f.name = Name(n.tags());
        f.points = {MgPosition(n.location())};
        // The same named place or point twice at one spot (two nodes of one feature, as
        // extracts have them) is written once: else the map names it twice and the searches
        // find two of it.
        if (!f.name.empty() && !pointsSeen_.emplace(f.type, f.subtype, f.name, f.points[0].lat, f.points[0].lon).second) return;
        out_.points.push_back(std::move(f));
    }

    void way(const osmium::Way& w)
    {
        ++out_.waysRead;
        const osmium::TagList& tags = w.tags();
        const char* highway = tags.get_value_by_key("highway");
        if (const RoadKind_t* kind = highway ? RoadFor(highway, tags) : nullptr) {
            // A highway area (a square, a pedestrian zone open to cars) is a road along its
            // outline: roads that end on it reach each other round it.
            Road(w, kind);
            return;
        }
        if (highway && !std::strcmp(highway, "track")) {
            // A track closed to cars is a road that nothing is routed over.
            Path(w, RoadKind("track")->lineType);
            return;
        }
        if (w.nodes().size() >= 4 && w.is_closed()) {
            // A closed way of an area kind is drawn as its ring as it stands (the assembler
            // would drop rings that touch themselves; a drawn outline does no harm).
            if (const MgTagType_t* a = MgFindType(kMgAreaTypes, tags)) {
                Feature_t f;
                f.type = a->type;
                f.levels = a->levels;
                f.name = Name(tags);
                for (const osmium::NodeRef& r : w.nodes())
                    if (r.location().valid()) f.points.push_back(MgPosition(r.location()));
                if (f.points.size() > 1 && f.points.front() == f.points.back()) f.points.pop_back();
                if (f.points.size() >= 3) out_.areas.push_back(std::move(f));
                return;
            }
        }
        const MgTagType_t* t = MgFindType(kMgLineTypes, tags);
        if (!t) return;
        if (!std::strcmp(t->key, "highway")) {
            // Footways, paths, steps and car-free pedestrian streets: roads of the address
            // data that nothing is routed over.
            Path(w, t->type);
            return;
        }
        Feature_t f;
        f.type = t->type;
        f.levels = t->levels;
        f.name = Name(tags);
        for (const osmium::NodeRef& r : w.nodes())
            if (r.location().valid()) f.points.push_back(MgPosition(r.location()));
        if (f.points.size() >= 2) out_.lines.push_back(std::move(f));
    }

    void relation(const osmium::Relation& r)
    {
        ++out_.relationsRead;
        const osmium::TagList& tags = r.tags();
        const char* type = tags.get_value_by_key("type");
        if (!type || std::strcmp(type, "restriction") != 0) return;
        const char* what = tags.get_value_by_key("restriction:motorcar");
        if (!what) what = tags.get_value_by_key("restriction");
        if (!what) return;
        ++out_.restrictionsRead;
        // A restriction that cars are exempt from ("except=psv;motorcar") is none for them.
        if (const char* except = tags.get_value_by_key("except")) {
            std::string_view rest = except;
            while (!rest.empty()) {
                const std::size_t cut = rest.find(';');
                if (MgIn(rest.substr(0, cut), {"motorcar", "motor_vehicle"})) return;
                rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
            }
        }
        MgRestriction_t x{0, 0, 0, !std::strncmp(what, "only_", 5), {}};
        if (!x.only && std::strncmp(what, "no_", 3) != 0) return;
        int found = 0;
        for (const osmium::RelationMember& m : r.members()) {
            if (!std::strcmp(m.role(), "from") && m.type() == osmium::item_type::way) x.from = m.ref(), found |= 1;
            if (!std::strcmp(m.role(), "via") && m.type() == osmium::item_type::node) x.via = m.ref(), found |= 2;
            if (!std::strcmp(m.role(), "via") && m.type() == osmium::item_type::way) x.viaWays.push_back(m.ref()), found |= 8;
            if (!std::strcmp(m.role(), "to") && m.type() == osmium::item_type::way) x.to = m.ref(), found |= 4;
        }
        if (found & 8) ++out_.viaWaysRead;
        if (found == 7 || found == 13) restrictions_.push_back(x);
    }

    // Areas of multipolygon relations (closed ways come through way()).
    void area(const osmium::Area& a)
    {
        if (a.from_way()) return;
        const MgTagType_t* t = MgFindType(kMgAreaTypes, a.tags());
        if (!t) return;
        for (const osmium::OuterRing& ring : a.outer_rings()) {
            Feature_t f;
            f.type = t->type;
            f.levels = t->levels;
            f.name = Name(a.tags());
            for (const osmium::NodeRef& r : ring)
                if (r.location().valid()) f.points.push_back(MgPosition(r.location()));
            if (f.points.size() > 1 && f.points.front() == f.points.back()) f.points.pop_back();
            if (f.points.size() >= 3) out_.areas.push_back(std::move(f));
        }
    }

    void Finish();
    // What was read, once Finish made the network of it.
    void Release()
    {
        pointsSeen_ = decltype(pointsSeen_)();
        exits_ = decltype(exits_)();
        ways_ = decltype(ways_)();
        paths_ = decltype(paths_)();
        restrictions_ = decltype(restrictions_)();
    }

private:
    static std::string Name(const osmium::TagList& tags)
    {
        const char* name = tags.get_value_by_key("name");
        return name ? name : "";
    }

    void Road(const osmium::Way& w, const RoadKind_t* kind)
    {
        const osmium::TagList& tags = w.tags();
        MgWay_t way{w.id(), {}, {}, kind, Name(tags), "", 0, 0, false, 0, {}};
        if (const char* ref = tags.get_value_by_key("ref")) way.ref = ref;
        way.exit.destination = MgTag(tags, "destination");
        way.exit.destinationRef = MgTag(tags, "destination:ref");
        way.exit.exitTo = MgTag(tags, "exit_to");
        way.oneWay = OneWay(tags, kind);
        way.roundabout = Roundabout(tags);
        way.kmh = MaxspeedOf(tags);
        way.toll = MgYes(tags.get_value_by_key("toll"));
        // Tracks and pedestrian ways are closed to what their tags do not open them to.
        const bool open = std::strcmp(kind->highway, "track") != 0 && kind != &kMgPedestrianKind;
        if (!MgOpenFor(tags, {"motorcar", "motor_vehicle", "vehicle", "access"}, open)) way.access |= kMgAccessCar;
        if (!MgOpenFor(tags, {"hgv", "motor_vehicle", "vehicle", "access"}, open)) way.access |= kMgAccessLorry;
        if (!MgOpenFor(tags, {"motor_vehicle", "vehicle", "access"}, open)) way.access |= kMgAccessOthers;
        for (const osmium::NodeRef& r : w.nodes()) {
            if (!r.location().valid()) continue;
            if (!way.nodes.empty() && way.nodes.back() == r.ref()) continue;
            way.nodes.push_back(r.ref());
            way.points.push_back(MgPosition(r.location()));
        }
        if (way.nodes.size() < 2) return;
        if (way.oneWay < 0) {
            std::reverse(way.nodes.begin(), way.nodes.end());
            std::reverse(way.points.begin(), way.points.end());
        }
        ways_.push_back(std::move(way));
    }

    // A way people walk or cycle on: a road without routing data (its line, name and type).
    void Path(const osmium::Way& w, std::uint8_t lineType)
    {
        MgPath_t path{w.id(), lineType, Name(w.tags()), {}};
        for (const osmium::NodeRef& r : w.nodes()) {
            if (!r.location().valid()) continue;
            const support::RnPos_t p = MgPosition(r.location());
            if (path.points.empty() || !(path.points.back() == p)) path.points.push_back(p);
        }
        if (path.points.size() >= 2) paths_.push_back(std::move(path));
    }

    // The road kind of a highway way that is a road of the product: the car roads, and tracks
    // and pedestrian ways that are tagged open to cars; nullptr for other ways.
    static const RoadKind_t* RoadFor(const char* highway, const osmium::TagList& tags)
    {
        const RoadKind_t* kind = RoadKind(highway);
        const bool pedestrian = !kind && !std::strcmp(highway, "pedestrian");
        if (pedestrian) kind = &kMgPedestrianKind;
        if (!kind) return nullptr;
        if (pedestrian || !std::strcmp(highway, "track"))
            return MgOpenFor(tags, {"motorcar", "motor_vehicle", "vehicle", "access"}, false) ? kind : nullptr;
        return kind;
    }

    // 1 one-way in the way's direction, -1 against it, 0 both ways: the most specific of the
    // one-way keys for cars, else one-way as roundabouts and motorways are.
    static int OneWay(const osmium::TagList& tags, const RoadKind_t* kind)
    {
        for (const char* key : {"oneway:motorcar", "oneway:motor_vehicle", "oneway:vehicle", "oneway"}) {
            const char* v = tags.get_value_by_key(key);
            if (!v) continue;
            if (MgYes(v)) return 1;
            if (!std::strcmp(v, "-1") || !std::strcmp(v, "reverse")) return -1;
            if (!std::strcmp(v, "no") || !std::strcmp(v, "false") || !std::strcmp(v, "0")) return 0;
            // "reversible", "alternating" and the like: both ways, at times.
            if (!std::strcmp(key, "oneway")) return 0;
        }
        if (Roundabout(tags)) return 1;
        return !std::strcmp(kind->highway, "motorway") ? 1 : 0;
    }

    static bool Roundabout(const osmium::TagList& tags)
    {
        const char* junction = tags.get_value_by_key("junction");
        return junction && (!std::strcmp(junction, "roundabout") || !std::strcmp(junction, "circular"));
    }

    // The speed limit of a way in km/h, 0 none: maxspeed, else the kind of limit it is posted
    // under (maxspeed:type, zone:maxspeed, source:maxspeed: "DE:urban").
    static unsigned MaxspeedOf(const osmium::TagList& tags)
    {
        for (const char* key : {"maxspeed", "maxspeed:type", "zone:maxspeed", "source:maxspeed"}) {
            const char* v = tags.get_value_by_key(key);
            if (!v) continue;
            if (const unsigned kmh = ParseMaxspeed(v)) return kmh;
            if (!std::strcmp(key, "maxspeed")) return 0;
        }
        return 0;
    }

    void ExitSigns(const MgWayNodes_t& wayNodes, const MgRoadsAt_t& roadsAt);
    // roadsAt: the roads at each junction.
    bool ViaWayBans(const MgRestriction_t& x, const std::map<std::int64_t, std::uint32_t>& roadOfWay, const MgRoadsAt_t& roadsAt);

    Extract_t& out_;
    std::map<std::int64_t, ExitTags_t> exits_;  // motorway junctions by node id
    std::vector<MgWay_t> ways_;
    std::vector<MgPath_t> paths_;
    std::vector<MgRestriction_t> restrictions_;
};

void MgReader_t::Finish()
{
    // Junctions: the ends of roads, nodes that two roads share and nodes a road passes twice.
    MgWayNodes_t wayNodes(ways_);
    support::RoadNetwork_t& net = out_.network;
    std::map<std::int64_t, std::uint32_t> roadOfWay;
    for (const MgWay_t& w : ways_) {
        support::RnRoad_t road;
        const auto junctionAt = [&](std::size_t i) {
            bool added = false;
            const std::uint32_t j = wayNodes.Junction(w.nodes[i], static_cast<std::uint32_t>(net.junctions.size()), &added);
            if (added) net.junctions.push_back(w.points[i]);
            return j;
        };
        std::size_t last = 0;  // way position of the last junction
        for (std::size_t i = 0; i < w.nodes.size(); ++i) {
            const bool junction = i == 0 || i + 1 == w.nodes.size() || wayNodes.Shared(w.nodes[i]);
            if (!junction) continue;
            const std::uint32_t j = junctionAt(i);
            if (i > 0) {
                // A loop back to the same junction gets a junction in its middle, so that it
                // has edges.
                if (j == road.junctions.back() && i - last >= 2) {
                    const std::size_t mid = (last + i) / 2;
                    road.shapes.push_back(MgShapeBetween(w.points, last, mid));
                    road.junctions.push_back(junctionAt(mid));
                    last = mid;
                }
                road.shapes.push_back(MgShapeBetween(w.points, last, i));
            }
            road.junctions.push_back(j);
            last = i;
        }
        road.roadClass = w.kind->roadClass;
        road.level = w.kind->level;
        // A roundabout keeps its highway's class and level; its line type tells guidance that
        // it is one (the exits are counted on it).
        road.lineType = w.roundabout ? kMgRoundaboutLineType : w.kind->lineType;
        road.speed = SpeedCode(w.kind->roadClass, w.kmh);
        road.oneWay = w.oneWay != 0;
        road.toll = w.toll;
        road.access = w.access;
        if (!w.name.empty()) road.names.push_back(w.name);
        if (!w.ref.empty()) road.names.push_back(w.ref);
        roadOfWay[w.id] = static_cast<std::uint32_t>(net.roads.size());
        net.roads.push_back(std::move(road));
        out_.roadWays.push_back(w.id);
        out_.roadRefs.push_back(w.ref);
        out_.roadLevels.push_back(w.kind->levels);
    }
    // Turn restrictions between the roads; a mandatory turn bans every other road at the node.
    // roadsAt: the roads at each junction, each once, in order.
    const MgRoadsAt_t roadsAt(net);
    for (const MgRestriction_t& x : restrictions_) {
        if (!x.viaWays.empty()) {
            if (ViaWayBans(x, roadOfWay, roadsAt)) ++out_.restrictionsUsed, ++out_.viaWaysUsed;
            continue;
        }
        const auto from = roadOfWay.find(x.from), to = roadOfWay.find(x.to);
        const std::uint32_t via = wayNodes.JunctionOf(x.via);
        if (from == roadOfWay.end() || to == roadOfWay.end() || via == MgWayNodes_t::kNone) continue;
        const MgRoadsAt_t::Roads_t here = roadsAt[via];
        if (std::find(here.begin(), here.end(), from->second) == here.end() ||
            std::find(here.begin(), here.end(), to->second) == here.end())
            continue;
        ++out_.restrictionsUsed;
        if (!x.only) {
            net.bans.push_back({from->second, via, to->second});
            continue;
        }
        for (std::uint32_t r : here)
            if (r != to->second) net.bans.push_back({from->second, via, r});
        // The mandatory turn itself is written as a prescribed path, which guidance announces.
        net.paths.push_back({from->second, via, to->second});
    }
    ExitSigns(wayNodes, roadsAt);
    // The roads nothing is routed over come after every routed road: closed to every vehicle,
    // without junctions.
    for (MgPath_t& p : paths_) {
        support::RnRoad_t road;
        road.lineType = p.lineType;
        road.access = 0x3FF;
        road.line = std::move(p.points);
        if (!p.name.empty()) road.names.push_back(p.name);
        net.roads.push_back(std::move(road));
        out_.roadWays.push_back(p.id);
        out_.roadRefs.push_back("");
        out_.roadLevels.push_back(kDetailed);
    }
}

namespace {

// The junctions of a road next to junction j that a car may drive to from j (into: from which
// it may drive to j), by the road's direction (a one-way road is driven in junction order).
std::vector<std::uint32_t> MgNeighbours(const support::RnRoad_t& road, std::uint32_t j, bool into)
{
    std::vector<std::uint32_t> out;
    const std::vector<std::uint32_t>& js = road.junctions;
    for (std::size_t i = 0; i < js.size(); ++i) {
        if (js[i] != j) continue;
        if (i + 1 < js.size() && (!road.oneWay || !into)) out.push_back(js[i + 1]);
        if (i > 0 && (!road.oneWay || into)) out.push_back(js[i - 1]);
    }
    return out;
}

// The junctions of a via road from its end `entry` to its other end (empty when entry is no
// end of it, or a one-way road runs the other way).
std::vector<std::uint32_t> MgAlongVia(const support::RnRoad_t& road, std::uint32_t entry)
{
    std::vector<std::uint32_t> js = road.junctions;
    if (js.size() < 2 || js.front() == js.back()) return {};
    if (js.back() == entry && !road.oneWay) std::reverse(js.begin(), js.end());
    return js.front() == entry ? js : std::vector<std::uint32_t>{};
}

} // namespace

// A restriction with via ways: the bans along the from road's link into the via road, the via
// road's links (the ways joined end to end) and the to road's link out of it; for a mandatory
// one, along every link out of the via road's end but the to road's, and the path onto the to
// road as a prescribed path. A restriction whose ways do not join so is left out (false).
bool MgReader_t::ViaWayBans(const MgRestriction_t& x, const std::map<std::int64_t, std::uint32_t>& roadOfWay,
                            const MgRoadsAt_t& roadsAt)
{
    support::RoadNetwork_t& net = out_.network;
    std::vector<std::uint32_t> roads;
    for (std::int64_t w : x.viaWays) {
        const auto it = roadOfWay.find(w);
        if (it == roadOfWay.end()) return false;
        roads.push_back(it->second);
    }
    const auto from = roadOfWay.find(x.from), to = roadOfWay.find(x.to);
    if (from == roadOfWay.end() || to == roadOfWay.end()) return false;
    const support::RnRoad_t& fromRoad = net.roads[from->second];
    const support::RnRoad_t& toRoad = net.roads[to->second];
    const auto on = [](const support::RnRoad_t& r, std::uint32_t j) {
        return std::find(r.junctions.begin(), r.junctions.end(), j) != r.junctions.end();
    };
    for (const std::uint32_t entry : {net.roads[roads[0]].junctions.front(), net.roads[roads[0]].junctions.back()}) {
        if (!on(fromRoad, entry)) continue;
        // The via path: each via road from the end where the one before it ended.
        std::vector<std::uint32_t> path{entry}, pathRoads;
        for (const std::uint32_t r : roads) {
            const std::vector<std::uint32_t> along = MgAlongVia(net.roads[r], path.back());
            if (along.empty()) {
                path.clear();
                break;
            }
            path.insert(path.end(), along.begin() + 1, along.end());
            pathRoads.insert(pathRoads.end(), along.size() - 1, r);
        }
        if (path.size() < 2 || !on(toRoad, path.back()) || path.size() + 2 > 32) continue;
        const std::uint32_t exit = path.back();
        bool any = false;
        for (const std::uint32_t before : MgNeighbours(fromRoad, entry, true)) {
            if (before == path[1]) continue;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> afters;  // (junction, road)
            if (!x.only) {
                for (const std::uint32_t after : MgNeighbours(toRoad, exit, false)) afters.push_back({after, to->second});
            } else {
                for (const std::uint32_t r : roadsAt[exit])
                    if (r != to->second && net.roads[r].Routable())
                        for (const std::uint32_t after : MgNeighbours(net.roads[r], exit, false)) afters.push_back({after, r});
            }
            const auto along = [&](std::uint32_t after, std::uint32_t road) {
                support::RnPathBan_t ban;
                ban.junctions.push_back(before);
                ban.junctions.insert(ban.junctions.end(), path.begin(), path.end());
                ban.junctions.push_back(after);
                ban.roads.push_back(from->second);
                ban.roads.insert(ban.roads.end(), pathRoads.begin(), pathRoads.end());
                ban.roads.push_back(road);
                return ban;
            };
            for (const auto& [after, road] : afters) {
                net.pathBans.push_back(along(after, road));
                any = true;
            }
            // The mandatory path itself, onto the to road, which guidance announces as forced.
            if (x.only)
                for (const std::uint32_t after : MgNeighbours(toRoad, exit, false)) {
                    net.longPaths.push_back(along(after, to->second));
                    any = true;
                }
        }
        return any;
    }
    return false;
}

void MgReader_t::ExitSigns(const MgWayNodes_t& wayNodes, const MgRoadsAt_t& roadsAt)
{
    // Each road that leaves a motorway junction in its own direction and is a ramp or tells
    // where it goes is an exit; its sign stands on every other road that arrives there, at the
    // step before the junction.
    support::RoadNetwork_t& net = out_.network;
    for (const auto& [node, tags] : exits_) {
        const std::uint32_t j = wayNodes.JunctionOf(node);
        if (j == MgWayNodes_t::kNone) continue;
        ++out_.exitJunctions;
        const MgRoadsAt_t::Roads_t roads = roadsAt[j];
        const auto position = [&](std::uint32_t r, bool arriving) {
            const std::vector<std::uint32_t>& js = net.roads[r].junctions;
            for (std::size_t i = 0; i < js.size(); ++i)
                if (js[i] == j && (arriving ? i > 0 : i + 1 < js.size())) return true;
            return false;
        };
        for (std::uint32_t exit : roads) {
            const MgWay_t& way = ways_[exit];
            const std::uint8_t type = net.roads[exit].lineType;
            const bool tells = !way.exit.destination.empty() || !way.exit.destinationRef.empty() || !way.exit.exitTo.empty();
            if (!position(exit, false) || (type != 0x08 && type != 0x09 && !tells)) continue;
            const auto entries = ExitSignEntries(tags, way.exit);
            if (entries.empty()) continue;
            for (std::uint32_t road : roads)
                if (road != exit && position(road, true)) net.signs.push_back({road, j, exit, true, entries});
        }
    }
}

void MgExtend(Extract_t& e, const support::RnPos_t& p, bool& first)
{
    if (first) {
        e.north = e.south = p.lat;
        e.east = e.west = p.lon;
        first = false;
        return;
    }
    e.north = std::max(e.north, p.lat);
    e.south = std::min(e.south, p.lat);
    e.east = std::max(e.east, p.lon);
    e.west = std::min(e.west, p.lon);
}

} // namespace

const RoadKind_t* RoadKind(const char* highway)
{
    for (const RoadKind_t& k : kMgRoadKinds)
        if (!std::strcmp(k.highway, highway)) return &k;
    return nullptr;
}

std::vector<std::pair<std::uint8_t, std::string>> ExitSignEntries(const ExitTags_t& junction, const ExitRoadTags_t& road)
{
    std::vector<std::pair<std::uint8_t, std::string>> entries;
    const auto add = [&entries](std::uint8_t kind, const std::string& values) {
        std::size_t from = 0;
        while (from <= values.size()) {
            std::size_t to = values.find(';', from);
            if (to == std::string::npos) to = values.size();
            std::size_t b = from, e = to;
            while (b < e && std::isspace(static_cast<unsigned char>(values[b]))) ++b;
            while (e > b && std::isspace(static_cast<unsigned char>(values[e - 1]))) --e;
            std::string text = values.substr(b, e - b);
            if (text.size() > kMaxSignText) {
                // Cut at a character's start, never inside a UTF-8 sequence.
                std::size_t cut = kMaxSignText;
                while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
                text.resize(cut);
            }
            if (!text.empty() && entries.size() < kMaxSignEntries) entries.emplace_back(kind, std::move(text));
            from = to + 1;
        }
    };
    add(1, junction.ref);
    add(3, road.destinationRef);
    if (!road.destination.empty()) add(2, road.destination);
    else add(2, road.exitTo.empty() ? junction.exitTo : road.exitTo);
    add(4, junction.name);
    return entries;
}

namespace {

// The limits of the kinds of roads of a country ("DE:urban", "CH:rural", "AT:motorway").
struct MgZoneSpeed_t {
    const char* zone;
    unsigned kmh;
};
constexpr MgZoneSpeed_t kMgZoneSpeeds[] = {
    {"urban", 50},        {"rural", 0},          {"motorway", 0},       {"trunk", 0},
    {"living_street", 7}, {"walk", 7},           {"bicycle_road", 30},  {"school", 30},
    {"AT:rural", 100},    {"AT:motorway", 130},  {"AT:trunk", 100},     {"BE:rural", 70},
    {"BE:motorway", 120}, {"CH:rural", 80},      {"CH:motorway", 120},  {"CH:trunk", 100},
    {"CZ:rural", 90},     {"CZ:motorway", 130},  {"DE:rural", 100},     {"DE:motorway", 0},
    {"DK:rural", 80},     {"DK:motorway", 130},  {"ES:rural", 90},      {"ES:motorway", 120},
    {"FR:rural", 80},     {"FR:motorway", 130},  {"GB:nsl_single", 97}, {"GB:nsl_dual", 113},
    {"GB:motorway", 113}, {"IT:rural", 90},      {"IT:motorway", 130},  {"LI:rural", 80},
    {"NL:rural", 80},     {"NL:motorway", 130},  {"PL:rural", 90},      {"PL:motorway", 140},
    {"RU:urban", 60},     {"RU:rural", 90},      {"RU:motorway", 110},  {"UK:nsl_single", 97},
    {"UK:nsl_dual", 113}, {"UK:motorway", 113},
};

unsigned MgZoneSpeed(std::string_view value)
{
    // "DE:zone30", "DE:zone:30": the zone's own limit.
    const std::size_t colon = value.find(':');
    std::string_view zone = colon == std::string_view::npos ? value : value.substr(colon + 1);
    if (zone.substr(0, 4) == "zone") {
        zone.remove_prefix(4);
        if (!zone.empty() && zone.front() == ':') zone.remove_prefix(1);
        unsigned kmh = 0;
        for (char c : zone) {
            if (c < '0' || c > '9' || kmh > 300) return 0;
            kmh = kmh * 10 + static_cast<unsigned>(c - '0');
        }
        return kmh <= 300 ? kmh : 0;
    }
    for (const MgZoneSpeed_t& z : kMgZoneSpeeds)
        if (value == z.zone) return z.kmh;
    for (const MgZoneSpeed_t& z : kMgZoneSpeeds)
        if (zone == z.zone) return z.kmh;
    return 0;
}

// One value: a number with an optional unit ("50", "50 km/h", "30 mph", "8 knots"), "walk", or
// a zone; 0 when it gives no limit ("none", "signals", "variable", anything else).
unsigned MgOneMaxspeed(std::string_view v)
{
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    if (v.empty()) return 0;
    if (v.front() < '0' || v.front() > '9') return MgZoneSpeed(v);
    const std::string text(v);
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    std::string_view unit(end);
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    double kmh = number;
    if (unit == "mph") kmh = number * 1.609344;
    else if (unit == "knots") kmh = number * 1.852;
    else if (!unit.empty() && unit != "km/h" && unit != "kmh" && unit != "kph") return 0;
    if (!(kmh > 0) || kmh > 300) return 0;
    return static_cast<unsigned>(std::max(1L, std::lround(kmh)));
}

} // namespace

unsigned ParseMaxspeed(const char* value)
{
    // Values separated by ';' (one per lane or time): the lowest limit.
    unsigned lowest = 0;
    std::string_view rest = value;
    while (true) {
        const std::size_t cut = rest.find(';');
        const unsigned kmh = MgOneMaxspeed(rest.substr(0, cut));
        if (kmh && (!lowest || kmh < lowest)) lowest = kmh;
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return lowest;
}

std::uint8_t SpeedCode(std::uint8_t roadClass, unsigned kmh)
{
    // The class bases the link travel times start from, in km/h.
    static constexpr unsigned kBase[8] = {0, 10, 30, 50, 70, 90, 100, 130};
    if (kmh == 0) return 7;
    const unsigned base = kBase[roadClass & 7];
    if (kmh <= base) return 0;
    return static_cast<std::uint8_t>(std::min(6u, (kmh - base + 2) / 5));
}

std::int32_t ToUnits(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * (1 << 24) / 360.0)); }

Extract_t ReadOsm(const std::string& path, OsmPass_t* also)
{
    Extract_t out;
    try {
        MgReader_t reader(out);
        {
            // The readers' indexes and the file go before the network is made of what was read.
            const osmium::io::File input{path};
            osmium::area::Assembler::config_type config;
            osmium::TagsFilter filter{false};
            for (const MgTagType_t& t : kMgAreaTypes) {
                if (t.value) filter.add_rule(true, osmium::TagMatcher{t.key, t.value});
                else filter.add_rule(true, osmium::TagMatcher{t.key});
            }
            osmium::area::MultipolygonManager<osmium::area::Assembler> areas{config, filter};
            {
                // The relations (as osmium::relations::read_relations reads them), for the areas
                // and for what else is read.
                osmium::io::Reader relations{input, osmium::osm_entity_bits::relation};
                while (osmium::memory::Buffer buffer = relations.read())
                    for (osmium::memory::Item& item : buffer.select<osmium::memory::Item>()) {
                        osmium::apply_item(item, areas);
                        if (also) also->Relation(item);
                    }
                relations.close();
                osmium::apply_flush(areas);
                areas.prepare_for_lookup();
                if (also) also->RelationsRead();
            }
            using Index_t = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
            Index_t index;
            osmium::handler::NodeLocationsForWays<Index_t> locations{index};
            locations.ignore_errors();
            osmium::io::Reader file{input};
            auto& areaHandler = areas.handler([&reader](osmium::memory::Buffer&& buffer) { osmium::apply(buffer, reader); });
            // Object by object as osmium::apply(file, ...) goes, the handlers flushed at the end.
            while (osmium::memory::Buffer buffer = file.read())
                for (osmium::memory::Item& item : buffer.select<osmium::memory::Item>()) {
                    osmium::apply_item(item, locations, reader, areaHandler);
                    if (also) also->Object(item);
                }
            osmium::apply_flush(locations, reader, areaHandler);
            file.close();
            if (also) also->Done();
        }
#ifdef __GLIBC__
        // The file's buffers and the location index, freed in the reading threads' heaps, go
        // back to the system before the network is made.
        malloc_trim(0);
#endif
        reader.Finish();
        reader.Release();
        out.islandRoads = DropRoadIslands(out.network);
        out.roadsRaised = JoinRoutingLevels(out.network);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot read " + path + ": " + e.what());
    }
    bool first = true;
    for (const support::RnPos_t& p : out.network.junctions) MgExtend(out, p, first);
    for (const auto* list : {&out.points, &out.lines, &out.areas})
        for (const Feature_t& f : *list)
            for (const support::RnPos_t& p : f.points) MgExtend(out, p, first);
    for (const support::RnRoad_t& r : out.network.roads) {
        for (const auto& shape : r.shapes)
            for (const support::RnPos_t& p : shape) MgExtend(out, p, first);
        for (const support::RnPos_t& p : r.line) MgExtend(out, p, first);
    }
    if (first) throw std::runtime_error(path + " holds nothing a map draws");
    // The extract stays while every map is made: its lists keep no room beyond what they hold.
    support::RoadNetwork_t& net = out.network;
    net.junctions.shrink_to_fit();
    net.roads.shrink_to_fit();
    for (support::RnRoad_t& r : net.roads) {
        r.junctions.shrink_to_fit();
        r.shapes.shrink_to_fit();
        for (auto& shape : r.shapes) shape.shrink_to_fit();
        r.line.shrink_to_fit();
    }
    out.roadWays.shrink_to_fit();
    out.roadRefs.shrink_to_fit();
    out.roadLevels.shrink_to_fit();
    for (auto* list : {&out.points, &out.lines, &out.areas}) {
        list->shrink_to_fit();
        for (Feature_t& f : *list) f.points.shrink_to_fit();
    }
    return out;
}

} // namespace mapgen
