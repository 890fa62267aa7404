// MAP_RealMapDrawTest.cpp - the velmor-mapgen product of the Liechtenstein extract drawn by the
// map window at 1, 2, 5, 10 and 20 m a pixel, checked against our own reading of the
// OpenStreetMap file with libosmium (not the reader velmor-mapgen uses): the woods are green at
// every scale, the named streets are drawn at 5 m a pixel, the roundabouts are named at 1 m a
// pixel and the town's name is the largest of its view; every map of the product cut into 2x2
// maps draws its streets as the product of one map does, nothing is drawn past the product,
// secondary roads are not drawn as the railway, the night is dark, place names follow their
// rank and the features under the cursor come once each.
// Map data © OpenStreetMap contributors, ODbL.

#include "DemoView.h"

#include "map/MAP_Dymo.h"
#include "map/MAP_Label.h"
#include "map/MAP_NrstFeature.h"
#include "map/gui/MAP_Window.h"
#include "pal/PAL_CodePage.h"
#include "support/TestSupport.h"
#include "tdb/TDB_Region.h"
#include "map/gui/MAP_Styles.h"
#include "map/MAP_Constants.h"

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/relations/relations_manager.hpp>
#include <osmium/tags/tags_filter.hpp>
#include <osmium/visitor.hpp>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kRealPbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";

// Vaduz: the town, the Rhine plain and the wooded slope east of it.
constexpr double kRealLat = 47.1410, kRealLon = 9.5215;
constexpr int kRealWidth = 1200, kRealHeight = 800;

struct RealLatLon_t {
    double lat, lon;
};

struct RealWay_t {
    std::string name, highway, junction;
    std::vector<RealLatLon_t> nodes;
};

struct RealWood_t {
    std::vector<std::vector<RealLatLon_t>> outer, inner;
    double south = 90, north = -90, west = 180, east = -180;  // of the outer rings
};

// What the extract holds, read with libosmium: the named highways people call streets and paths,
// the woods and forests (closed ways and multipolygons), the towns.
struct RealExtract_t {
    std::vector<RealWay_t> streets;
    std::vector<RealWay_t> secondaries, railways;  // named or not
    std::vector<RealWood_t> woods;
    std::vector<std::pair<std::string, RealLatLon_t>> towns;
    std::map<std::string, std::string> places;  // name: place=* of the named place nodes
};

bool RealIsStreet(const char* highway)
{
    static const std::set<std::string> kinds = {
        "motorway",    "trunk",       "primary",    "secondary",    "tertiary", "motorway_link", "trunk_link",
        "primary_link", "secondary_link", "tertiary_link", "unclassified", "residential", "living_street", "road",
        "service",     "track",       "pedestrian", "footway",      "path",     "cycleway",      "steps",
        "bridleway"};
    return highway && kinds.count(highway) != 0;
}

class RealHandler_t : public osmium::handler::Handler {
public:
    explicit RealHandler_t(RealExtract_t& out) : out_(out) {}

    void node(const osmium::Node& n)
    {
        const char* place = n.tags()["place"];
        const char* name = n.tags()["name"];
        if (place && name && !std::strcmp(place, "town") && n.location().valid())
            out_.towns.push_back({name, {n.location().lat(), n.location().lon()}});
        if (place && name) out_.places.emplace(name, place);
    }

    void way(const osmium::Way& w)
    {
        const char* highway = w.tags()["highway"];
        const char* name = w.tags()["name"];
        const char* railway = w.tags()["railway"];
        const bool secondary = highway && !std::strcmp(highway, "secondary"), rail = railway && !std::strcmp(railway, "rail");
        if (secondary || rail) {
            RealWay_t way{name ? name : "", highway ? highway : "", "", {}};
            for (const osmium::NodeRef& r : w.nodes())
                if (r.location().valid()) way.nodes.push_back({r.location().lat(), r.location().lon()});
            (secondary ? out_.secondaries : out_.railways).push_back(std::move(way));
        }
        if (!name || !RealIsStreet(highway)) return;
        RealWay_t way{name, highway, w.tags()["junction"] ? w.tags()["junction"] : "", {}};
        for (const osmium::NodeRef& r : w.nodes())
            if (r.location().valid()) way.nodes.push_back({r.location().lat(), r.location().lon()});
        if (way.nodes.size() >= 2) out_.streets.push_back(std::move(way));
    }

    void area(const osmium::Area& a)
    {
        RealWood_t wood;
        for (const osmium::OuterRing& outer : a.outer_rings()) {
            wood.outer.emplace_back();
            for (const osmium::NodeRef& r : outer) {
                const RealLatLon_t p{r.location().lat(), r.location().lon()};
                wood.outer.back().push_back(p);
                wood.south = std::min(wood.south, p.lat);
                wood.north = std::max(wood.north, p.lat);
                wood.west = std::min(wood.west, p.lon);
                wood.east = std::max(wood.east, p.lon);
            }
            for (const osmium::InnerRing& inner : a.inner_rings(outer)) {
                wood.inner.emplace_back();
                for (const osmium::NodeRef& r : inner) wood.inner.back().push_back({r.location().lat(), r.location().lon()});
            }
        }
        out_.woods.push_back(std::move(wood));
    }

private:
    RealExtract_t& out_;
};

const RealExtract_t& RealRead()
{
    static const std::unique_ptr<RealExtract_t> extract = [] {
        auto out = std::make_unique<RealExtract_t>();
        osmium::TagsFilter woods{false};
        woods.add_rule(true, "landuse", "forest");
        woods.add_rule(true, "natural", "wood");
        osmium::area::MultipolygonManager<osmium::area::Assembler> areas{osmium::area::Assembler::config_type{}, woods};
        osmium::relations::read_relations(osmium::io::File{kRealPbf}, areas);
        using Index_t = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        Index_t index;
        osmium::handler::NodeLocationsForWays<Index_t> locations{index};
        locations.ignore_errors();
        RealHandler_t handler(*out);
        osmium::io::Reader reader{osmium::io::File{kRealPbf}, osmium::osm_entity_bits::object};
        osmium::apply(reader, locations, handler, areas.handler([&](osmium::memory::Buffer&& buffer) { osmium::apply(buffer, handler); }));
        reader.close();
        return out;
    }();
    return *extract;
}

std::string RealMakeProduct(const std::string& folder, const std::string& grid)
{
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --name Liechtenstein " +
                                (grid.empty() ? "" : "--grid " + grid + " ") + "'" + kRealPbf + "' '" + folder +
                                "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? folder : std::string();
}

// The product velmor-mapgen makes of the extract, made once.
const std::string& RealProduct()
{
    static support::TempDir_t made;
    static const std::string product = RealMakeProduct(made.Path() + "/liechtenstein", "");
    return product;
}

// The same extract cut into four maps, and into one.
const std::string& RealGridProduct(bool four)
{
    static support::TempDir_t made;
    // Of another family: map numbers of their own, as two products in one program have.
    static const std::string one = RealMakeProduct(made.Path() + "/one", "1x1 --family 3");
    static const std::string quarters = RealMakeProduct(made.Path() + "/four", "2x2");
    return four ? quarters : one;
}

// One view of the product, drawn as the window draws it.
struct RealView_t {
    map::Window_t window{false};
    QImage picture;

    RealView_t(double metres, double lat = kRealLat, double lon = kRealLon, const std::string& product = RealProduct(),
               int scheme = 0)
    {
        if (!window.Create(nullptr, {0, 0, kRealWidth, kRealHeight}, pal::gui::kWsPopup)) return;
        window.PreSubclassWindow();
        demo::OpenFolderProduct(window, product);
        map::CurrentColorScheme = scheme;
        window.ApplyColorScheme(scheme);
        geo::Position_t c;
        c.SetLatitudeDegrees(lat);
        c.SetLongitudeDegrees(lon);
        window.SetCenter(c);
        window.GetScale().SetScale(demo::ScaleOfMetresPerPixel(metres));
        picture = window.RenderImage().copy();
        if (const char* folder = std::getenv("VELMOR_MAP_PICTURES"))
            picture.save(QString::fromStdString(std::string(folder) + "/" + std::filesystem::path(product).filename().string() +
                                                "-" + std::to_string(int(metres)) + "m.png"));
    }

    map::IntPoint_t Pixel(const RealLatLon_t& p) const
    {
        geo::Position_t g;
        g.SetLatitudeDegrees(p.lat);
        g.SetLongitudeDegrees(p.lon);
        return window.GetProjector().PositionToScreen(g);
    }
    RealLatLon_t Place(int x, int y) const
    {
        const geo::Position_t g = window.GetProjector().ScreenToPosition({x, y});
        return {g.GetLatitudeDegrees(), g.GetLongitudeDegrees()};
    }
    // Inside the picture, away from its edges and from the notices and scale bar at the bottom.
    static bool Probed(map::IntPoint_t p) { return p.x >= 12 && p.y >= 12 && p.x < kRealWidth - 12 && p.y < kRealHeight - 40; }
};

bool RealInRing(const std::vector<RealLatLon_t>& ring, const RealLatLon_t& p)
{
    bool inside = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].lat > p.lat) != (ring[j].lat > p.lat) &&
            p.lon < (ring[j].lon - ring[i].lon) * (p.lat - ring[i].lat) / (ring[j].lat - ring[i].lat) + ring[i].lon)
            inside = !inside;
    return inside;
}

bool RealInWood(const RealExtract_t& e, const RealLatLon_t& p)
{
    for (const RealWood_t& w : e.woods) {
        if (p.lat < w.south || p.lat > w.north || p.lon < w.west || p.lon > w.east) continue;
        bool in = false;
        for (const auto& r : w.outer) in = in != RealInRing(r, p);
        for (const auto& r : w.inner) in = in != RealInRing(r, p);
        if (in) return true;
    }
    return false;
}

bool RealGreen(QRgb c) { return qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 15; }

class RealMapDraw : public testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kRealPbf)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm";
        ASSERT_FALSE(RealProduct().empty()) << "velmor-mapgen failed on " << kRealPbf;
    }
};

// Woods and forests are green areas at every scale: of the pixels well inside a wood of the
// extract (3 pixels from its edge on every side), at least 80 % are green. The rest are the
// paths, tracks, streams, clearings and names drawn over the woods; a wood drawn as the sparse
// brown hatch of old has none.
TEST_F(RealMapDraw, WoodsAreGreenAtEveryScale)
{
    const RealExtract_t& e = RealRead();
    ASSERT_GT(e.woods.size(), 20u);
    for (const double metres : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        SCOPED_TRACE(testing::Message() << metres << " m a pixel");
        // The slope east of Vaduz is wooded from 1 m a pixel on.
        RealView_t view(metres, kRealLat, metres < 2 ? 9.5290 : kRealLon);
        ASSERT_FALSE(view.picture.isNull());
        int inside = 0, green = 0;
        for (int y = 12; y < kRealHeight - 40; y += 9)
            for (int x = 12; x < kRealWidth - 12; x += 9) {
                bool deep = true;
                for (const auto& [dx, dy] : {std::pair{0, 0}, {-3, 0}, {3, 0}, {0, -3}, {0, 3}})
                    deep = deep && RealInWood(e, view.Place(x + dx, y + dy));
                if (!deep) continue;
                ++inside;
                green += RealGreen(view.picture.pixel(x, y));
            }
        std::printf("%.0f m a pixel: %d of %d wood pixels green\n", metres, green, inside);
        ASSERT_GT(inside, 40) << "the view holds too little wood to judge";
        EXPECT_GE(green, inside * 8 / 10) << green << " of " << inside << " wood pixels are green";
    }
}

// The named streets and paths of the extract that cross the view at 5 m a pixel are drawn: a
// street counts as drawn when at least half of the points sampled every 4 pixels along it show a
// road colour within one pixel. The share of streets drawn is at least 90 %: the streets missed
// are short ones under the names and symbols drawn over them (a name with its white halo hides
// some 20 pixels of line); before the street level, 5 m a pixel drew a handful of main roads.
TEST_F(RealMapDraw, NamedStreetsDrawnAtFiveMetres)
{
    const RealExtract_t& e = RealRead();
    RealView_t view(5.0);
    ASSERT_FALSE(view.picture.isNull());
    const auto roadColour = [](QRgb c) {
        const int r = qRed(c), g = qGreen(c), b = qBlue(c);
        const bool grey = std::abs(r - g) < 12 && std::abs(g - b) < 12 && r <= 140;  // black and the greys
        const bool red = r > 200 && g < 60 && b < 60, blue = b > 200 && r < 60 && g < 60;
        return grey || red || blue;
    };
    const auto lineAt = [&](map::IntPoint_t p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (roadColour(view.picture.pixel(p.x + dx, p.y + dy))) return true;
        return false;
    };
    int streets = 0, drawn = 0;
    std::vector<std::string> missed;
    for (const RealWay_t& w : e.streets) {
        int samples = 0, hits = 0;
        for (std::size_t i = 1; i < w.nodes.size(); ++i) {
            const map::IntPoint_t a = view.Pixel(w.nodes[i - 1]), b = view.Pixel(w.nodes[i]);
            const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
            const int steps = std::max(1, static_cast<int>(length / 4));
            for (int k = 0; k < steps; ++k) {
                const map::IntPoint_t p{static_cast<int>(std::lround(a.x + (b.x - a.x) * double(k) / steps)),
                                        static_cast<int>(std::lround(a.y + (b.y - a.y) * double(k) / steps))};
                if (!RealView_t::Probed(p)) continue;
                ++samples;
                hits += lineAt(p);
            }
        }
        if (samples < 3) continue;
        ++streets;
        if (hits * 2 >= samples) ++drawn;
        else missed.push_back(w.name + " (" + w.highway + ")");
    }
    std::printf("named streets in the view at 5 m a pixel: %d, drawn %d (%.1f %%)\n", streets, drawn,
                streets ? 100.0 * drawn / streets : 0.0);
    ASSERT_GT(streets, 200);
    std::string some;
    for (std::size_t i = 0; i < missed.size() && i < 12; ++i) some += "\n  " + missed[i];
    EXPECT_GE(drawn * 10, streets * 9) << drawn << " of " << streets << " named streets drawn; missed among others:" << some;
}

// Every named roundabout of the extract that lies whole in the view at 1 and 2 m a pixel has its
// name among the labels placed (the roads of the routing network are named through their road),
// unless a name of more weight than a street's holds its place: a roundabout's name weighs as much
// as a street's (50 in the line label table), so a main road's name beside it may take the room,
// but a street's never does.
TEST_F(RealMapDraw, RoundaboutsNamedClose)
{
    constexpr int kStreetNameWeight = 50;
    const RealExtract_t& e = RealRead();
    for (const double metres : {1.0, 2.0}) {
        SCOPED_TRACE(testing::Message() << metres << " m a pixel");
        RealView_t view(metres);
        ASSERT_NE(view.window.GetLabels(), nullptr);
        const std::vector<const map::Label_t*> labels = view.window.GetLabels()->Placed();
        std::set<std::string> placed;
        for (const map::Label_t* l : labels) placed.insert(pal::ToUtf8(1252, l->text));
        int rings = 0, named = 0;
        for (const RealWay_t& w : e.streets) {
            if (w.junction != "roundabout") continue;
            if (!std::all_of(w.nodes.begin(), w.nodes.end(), [&](const RealLatLon_t& p) { return RealView_t::Probed(view.Pixel(p)); }))
                continue;
            ++rings;
            if (placed.count(w.name)) {
                ++named;
                continue;
            }
            map::IntRect_t ring{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            for (const RealLatLon_t& p : w.nodes) {
                const map::IntPoint_t q = view.Pixel(p);
                ring = {std::min(ring.left, q.x), std::min(ring.top, q.y), std::max(ring.right, q.x), std::max(ring.bottom, q.y)};
            }
            // The name is written along a piece of the ring, so it may reach half its length (some
            // 7 pixels a letter) beyond the ring on either side.
            const int reach = static_cast<int>(w.name.size()) * 7 / 2;
            ring = {ring.left - reach, ring.top - reach, ring.right + reach, ring.bottom + reach};
            const auto outranks = [&](const map::Label_t* l) {
                const map::IntRect_t b = l->Bounds();
                return l->priority > kStreetNameWeight && b.left <= ring.right && ring.left <= b.right && b.top <= ring.bottom &&
                       ring.top <= b.bottom;
            };
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), outranks))
                << w.name << " is not named, and no name of more weight than a street's lies over it";
        }
        EXPECT_GE(rings, 1);
        std::printf("%.0f m a pixel: %d of %d roundabouts named\n", metres, named, rings);
    }
}

// The town's name is drawn larger than every street, path and point-of-interest name around it.
TEST_F(RealMapDraw, TownNamedLargest)
{
    const RealExtract_t& e = RealRead();
    ASSERT_FALSE(e.towns.empty());
    for (const double metres : {2.0, 5.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << metres << " m a pixel");
        RealView_t view(metres);
        ASSERT_NE(view.window.GetLabels(), nullptr);
        const auto size = [](const map::Label_t& l) { return map::LabelFontChoiceFor(l.font, 10).pointTenths; };
        const map::Label_t* town = nullptr;
        int largestOther = 0;
        std::string other;
        for (const map::Label_t* l : view.window.GetLabels()->Placed()) {
            const std::string text = pal::ToUtf8(1252, l->text);
            if (text == e.towns.front().first && l->kind == map::Label_t::kPoint) town = l;
            else if (size(*l) > largestOther) largestOther = size(*l), other = text;
        }
        ASSERT_NE(town, nullptr) << e.towns.front().first << " is not labelled";
        EXPECT_GT(size(*town), largestOther) << "as large as " << other;
    }
}

// A product cut into several maps draws every one of them as a product of one map draws it:
// for each map of the 2x2 product, a view at the middle of the named streets that map holds, at
// every scale from 1 to 50 m a pixel. Of the named streets of the extract that cross the view
// (points sampled every 4 pixels along them), the share drawn (a pixel within one pixel that is
// neither the land, nor the ground outside the maps, nor a wood's green) is at least the share
// the 1x1 product draws less 3 points; at 5 m a pixel and closer at least 85 %. Before, only the
// first map was drawn: the others stood blank at every scale.
TEST_F(RealMapDraw, EveryMapOfFourDrawsItsStreets)
{
    const RealExtract_t& e = RealRead();
    ASSERT_FALSE(RealGridProduct(true).empty());
    ASSERT_FALSE(RealGridProduct(false).empty());
    std::vector<std::array<double, 4>> cells;  // north, south, east, west in degrees
    {
        RealView_t probe(5.0, kRealLat, kRealLon, RealGridProduct(true));
        for (const auto& [id, region] : probe.window.GetProduct().GetRegions()) {
            if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
            const tdb::BoundingBox_t& b = region->GetBoundingBox();
            const double k = 180.0 / 2147483648.0;
            cells.push_back({b.GetNorth() * k, b.GetSouth() * k, b.GetEast() * k, b.GetWest() * k});
        }
    }
    ASSERT_EQ(cells.size(), 4u);
    const auto inCell = [](const std::array<double, 4>& c, const RealLatLon_t& p) {
        return p.lat <= c[0] && p.lat >= c[1] && p.lon <= c[2] && p.lon >= c[3];
    };
    const auto drawnShare = [&](const RealView_t& view, int& streets) {
        const QRgb land = map::PaletteColor(12) | 0xFF000000u, ground = map::PaletteColor(14) | 0xFF000000u;
        const auto lineAt = [&](map::IntPoint_t p) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb c = view.picture.pixel(p.x + dx, p.y + dy) | 0xFF000000u;
                    const QRgb bgr = qRgb(qBlue(c), qGreen(c), qRed(c));
                    if (c != land && c != ground && bgr != land && bgr != ground && !RealGreen(c)) return true;
                }
            return false;
        };
        streets = 0;
        int drawn = 0;
        for (const RealWay_t& w : e.streets) {
            int samples = 0, hits = 0;
            for (std::size_t i = 1; i < w.nodes.size(); ++i) {
                const map::IntPoint_t a = view.Pixel(w.nodes[i - 1]), b = view.Pixel(w.nodes[i]);
                const int steps = std::max(1, static_cast<int>(std::hypot(double(b.x - a.x), double(b.y - a.y)) / 4));
                for (int k = 0; k < steps; ++k) {
                    const map::IntPoint_t p{static_cast<int>(std::lround(a.x + (b.x - a.x) * double(k) / steps)),
                                            static_cast<int>(std::lround(a.y + (b.y - a.y) * double(k) / steps))};
                    if (!RealView_t::Probed(p)) continue;
                    ++samples;
                    hits += lineAt(p);
                }
            }
            if (samples < 3) continue;
            ++streets;
            drawn += hits * 2 >= samples;
        }
        return streets ? double(drawn) / streets : 0.0;
    };
    for (const std::array<double, 4>& cell : cells) {
        // The middle of the street nodes the map's cell holds.
        double lat = 0, lon = 0;
        int n = 0;
        for (const RealWay_t& w : e.streets)
            for (const RealLatLon_t& p : w.nodes)
                if (inCell(cell, p)) lat += p.lat, lon += p.lon, ++n;
        ASSERT_GT(n, 50) << "a map of the 2x2 product holds hardly any streets";
        lat /= n;
        lon /= n;
        for (const double metres : {1.0, 2.0, 3.0, 5.0, 10.0, 20.0, 50.0}) {
            SCOPED_TRACE(testing::Message() << "map around " << lat << "," << lon << " at " << metres << " m a pixel");
            int streetsOne = 0, streetsFour = 0;
            const double one = drawnShare(RealView_t(metres, lat, lon, RealGridProduct(false)), streetsOne);
            const double four = drawnShare(RealView_t(metres, lat, lon, RealGridProduct(true)), streetsFour);
            std::printf("%.4f,%.4f at %.0f m a pixel: %d streets, drawn %.0f %% of one map, %.0f %% of four\n", lat, lon, metres,
                        streetsOne, 100 * one, 100 * four);
            ASSERT_EQ(streetsOne, streetsFour);
            if (streetsOne < 5) continue;
            EXPECT_GE(four, one - 0.03);
            if (metres <= 5) EXPECT_GE(four, 0.85);
        }
    }
}

} // namespace

namespace {

// Nothing of the maps is drawn past the product's area: at each corner of the 2x2 product's box,
// at 20 to 200 m a pixel by day, every pixel more than one pixel outside the box shows the
// ground outside the maps or the graticule's meridians and parallels, but for the names placed
// there (a town's name near the edge may reach over it) and the notices and scale bar at the
// bottom.
TEST_F(RealMapDraw, NothingDrawnPastTheProduct)
{
    ASSERT_FALSE(RealGridProduct(true).empty());
    const QRgb ground = map::PaletteColor(14), graticule = map::PaletteColor(0);
    const auto same = [](QRgb c, QRgb palette) {
        return (c & 0xFFFFFFu) == (palette & 0xFFFFFFu) || (c & 0xFFFFFFu) == (qRgb(qBlue(palette), qGreen(palette), qRed(palette)) & 0xFFFFFFu);
    };
    geo::Box_t box;
    {
        RealView_t probe(50.0, kRealLat, kRealLon, RealGridProduct(true));
        box = probe.window.GetProduct().GetBox();
    }
    ASSERT_FALSE(box.IsEmpty());
    const double k = 180.0 / 2147483648.0;
    for (const auto& [lat, lon] : {std::pair{box.North(), box.West()}, {box.North(), box.East()}, {box.South(), box.West()},
                                   {box.South(), box.East()}})
        for (const double metres : {20.0, 50.0, 200.0}) {
            SCOPED_TRACE(testing::Message() << "corner " << lat * k << "," << lon * k << " at " << metres << " m a pixel");
            RealView_t view(metres, lat * k, lon * k, RealGridProduct(true));
            ASSERT_FALSE(view.picture.isNull());
            const map::IntPoint_t nw = view.Pixel({box.North() * k, box.West() * k}), se = view.Pixel({box.South() * k, box.East() * k});
            std::vector<map::IntRect_t> names;
            if (view.window.GetLabels())
                for (const map::Label_t* l : view.window.GetLabels()->Placed()) names.push_back(l->Bounds());
            int outside = 0, drawn = 0;
            QString first;
            for (int y = 0; y < kRealHeight - 40; ++y)
                for (int x = 0; x < kRealWidth; ++x) {
                    if (x >= nw.x - 1 && x <= se.x + 1 && y >= nw.y - 1 && y <= se.y + 1) continue;
                    if (std::any_of(names.begin(), names.end(), [&](const map::IntRect_t& r) {
                            return x >= r.left - 2 && x <= r.right + 2 && y >= r.top - 2 && y <= r.bottom + 2;
                        }))
                        continue;
                    ++outside;
                    const QRgb c = view.picture.pixel(x, y);
                    if (same(c, ground) || same(c, graticule)) continue;
                    if (!drawn++) first = QString("%1,%2 is #%3").arg(x).arg(y).arg(c & 0xFFFFFFu, 6, 16, QChar('0'));
                }
            ASSERT_GT(outside, 1000) << "the view shows too little outside the product to judge";
            EXPECT_EQ(drawn, 0) << drawn << " pixels drawn outside the product, the first " << first.toStdString();
        }
}

} // namespace

namespace {

// The colour drawn most along the ways given (a point every 3 pixels, the pixel itself), of
// those that are neither the land nor a wood's green; black when none is.
QRgb RealDrawnColour(const RealView_t& view, const std::vector<RealWay_t>& ways, int* samples)
{
    const QRgb land = map::PaletteColor(12), landNight = map::PaletteColor(0);
    std::map<QRgb, int> counts;
    *samples = 0;
    for (const RealWay_t& w : ways)
        for (std::size_t i = 1; i < w.nodes.size(); ++i) {
            const map::IntPoint_t a = view.Pixel(w.nodes[i - 1]), b = view.Pixel(w.nodes[i]);
            const int steps = std::max(1, static_cast<int>(std::hypot(double(b.x - a.x), double(b.y - a.y)) / 3));
            for (int k = 0; k < steps; ++k) {
                const map::IntPoint_t p{static_cast<int>(std::lround(a.x + (b.x - a.x) * double(k) / steps)),
                                        static_cast<int>(std::lround(a.y + (b.y - a.y) * double(k) / steps))};
                if (!RealView_t::Probed(p)) continue;
                ++*samples;
                const QRgb c = view.picture.pixel(p.x, p.y) & 0xFFFFFFu;
                const auto is = [&](QRgb palette) {
                    return c == (palette & 0xFFFFFFu) || c == (qRgb(qBlue(palette), qGreen(palette), qRed(palette)) & 0xFFFFFFu);
                };
                if (is(land) || is(landNight) || RealGreen(c)) continue;
                ++counts[c];
            }
        }
    QRgb best = 0;
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) best = c, most = n;
    return best;
}

// A secondary road is drawn in a colour of its own, not the black of the railway beside it,
// by day and by night: between Schaan and Nendeln the railway runs beside the roads. The colour
// drawn most along the extract's secondary roads differs from the one drawn most along its
// railways, and neither is the other's within 40 of each channel.
TEST_F(RealMapDraw, SecondaryRoadsNotDrawnAsTheRailway)
{
    const RealExtract_t& e = RealRead();
    ASSERT_FALSE(e.secondaries.empty());
    ASSERT_FALSE(e.railways.empty());
    for (const int scheme : {0, 1}) {
        SCOPED_TRACE(scheme == 0 ? "by day" : "by night");
        RealView_t view(5.0, 47.1800, 9.5180, RealProduct(), scheme);
        ASSERT_FALSE(view.picture.isNull());
        int roadSamples = 0, railSamples = 0;
        const QRgb road = RealDrawnColour(view, e.secondaries, &roadSamples);
        const QRgb rail = RealDrawnColour(view, e.railways, &railSamples);
        ASSERT_GT(roadSamples, 50);
        ASSERT_GT(railSamples, 50);
        const int distance = std::max({std::abs(qRed(road) - qRed(rail)), std::abs(qGreen(road) - qGreen(rail)),
                                       std::abs(qBlue(road) - qBlue(rail))});
        std::printf("%s: secondary roads #%06x, railways #%06x\n", scheme == 0 ? "day" : "night", road, rail);
        EXPECT_GT(distance, 40) << std::hex << "secondary roads #" << road << ", railways #" << rail;
    }
    map::CurrentColorScheme = 0;
}

// The night scheme is dark and calm as a whole: over the wooded slope east of Vaduz at 5 and
// 20 m a pixel, at most 3 % of the pixels are bright (a channel over 150): the names, roads and
// rivers. A bright green pattern over the woods, or the day's light halos around every name,
// are far more.
TEST_F(RealMapDraw, NightIsDark)
{
    for (const double metres : {5.0, 20.0}) {
        SCOPED_TRACE(testing::Message() << metres << " m a pixel");
        RealView_t view(metres, kRealLat, 9.5290, RealProduct(), 1);
        ASSERT_FALSE(view.picture.isNull());
        int bright = 0, all = 0;
        for (int y = 0; y < kRealHeight - 40; y += 2)
            for (int x = 0; x < kRealWidth; x += 2) {
                const QRgb c = view.picture.pixel(x, y);
                ++all;
                bright += std::max({qRed(c), qGreen(c), qBlue(c)}) > 150;
            }
        std::printf("%.0f m a pixel by night: %.1f %% bright\n", metres, 100.0 * bright / all);
        EXPECT_LE(bright * 100, all * 3) << bright << " of " << all << " pixels bright";
    }
    map::CurrentColorScheme = 0;
}

} // namespace

namespace {

// Place names follow the place's rank: in views between Vaduz (the town) and Steg (a hamlet)
// at 5 to 20 m a pixel, every town's name placed is drawn larger than every hamlet's, and no
// village's name larger than a town's (place=* read with libosmium). A hamlet's name stood as
// large as a town's.
TEST_F(RealMapDraw, PlacesNamedByRank)
{
    const RealExtract_t& e = RealRead();
    const auto size = [](const map::Label_t& l) { return map::LabelFontChoiceFor(l.font, 10).pointTenths; };
    int pairs = 0;
    for (const auto& [lat, lon] : {std::pair{47.1255, 9.5497}})
        for (const double metres : {5.0, 10.0, 20.0}) {
            SCOPED_TRACE(testing::Message() << lat << "," << lon << " at " << metres << " m a pixel");
            RealView_t view(metres, lat, lon);
            ASSERT_NE(view.window.GetLabels(), nullptr);
            std::map<std::string, std::vector<std::pair<std::string, int>>> byRank;
            for (const map::Label_t* l : view.window.GetLabels()->Placed()) {
                if (l->kind != map::Label_t::kPoint) continue;
                const auto place = e.places.find(pal::ToUtf8(1252, l->text));
                if (place != e.places.end()) byRank[place->second].push_back({place->first, size(*l)});
            }
            for (const auto& [town, townSize] : byRank["town"]) {
                for (const auto& [hamlet, hamletSize] : byRank["hamlet"]) {
                    ++pairs;
                    EXPECT_GT(townSize, hamletSize) << town << " beside the hamlet " << hamlet;
                }
                for (const auto& [village, villageSize] : byRank["village"])
                    EXPECT_GE(townSize, villageSize) << town << " beside the village " << village;
            }
        }
    EXPECT_GT(pairs, 0) << "no view held a town's and a hamlet's name";
}

} // namespace

namespace {

// Hover popups name each feature once: where the maps of the 2x2 product meet (the middle of
// the overlap of each two of their regions) at 2 m a pixel, the features under the cursor at
// points every 48 pixels hold no two records of the same kind, names and position (a junction
// on the edge of two maps is in both), and no junction without a name (an empty "Junction:").
TEST_F(RealMapDraw, HoverFindsEachFeatureOnce)
{
    ASSERT_FALSE(RealGridProduct(true).empty());
    std::vector<geo::Box_t> boxes;
    {
        RealView_t probe(50.0, kRealLat, kRealLon, RealGridProduct(true));
        for (const auto& [id, region] : probe.window.GetProduct().GetRegions()) {
            if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
            const tdb::BoundingBox_t& b = region->GetBoundingBox();
            boxes.emplace_back(b.GetNorth(), b.GetSouth(), b.GetEast(), b.GetWest());
        }
    }
    ASSERT_EQ(boxes.size(), 4u);
    const double k = 180.0 / 2147483648.0;
    int found = 0, edges = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const geo::Box_t& a = boxes[i];
            const geo::Box_t& b = boxes[j];
            const double north = std::min(a.North(), b.North()) * k, south = std::max(a.South(), b.South()) * k;
            const double east = std::min(a.East(), b.East()) * k, west = std::max(a.West(), b.West()) * k;
            if (north < south || east < west) continue;
            ++edges;
            SCOPED_TRACE(testing::Message() << "where maps " << i << " and " << j << " meet");
            RealView_t view(2.0, (north + south) / 2, (east + west) / 2, RealGridProduct(true));
            for (int y = 12; y < kRealHeight - 40; y += 48)
                for (int x = 12; x < kRealWidth - 12; x += 48) {
                    const std::vector<map::NrstFeature_t> features = view.window.FindFeaturesAt({x, y}, false);
                    found += static_cast<int>(features.size());
                    for (std::size_t m = 0; m < features.size(); ++m) {
                        const map::NrstFeature_t& f = features[m];
                        if (f.kind == map::NrstFeature_t::kJunction)
                            EXPECT_TRUE(std::any_of(f.names.begin(), f.names.end(), [](const std::string& n) { return !n.empty(); }))
                                << "a junction without a name at " << x << "," << y;
                        for (std::size_t n = m + 1; n < features.size(); ++n) {
                            const map::NrstFeature_t& g = features[n];
                            const bool samePlace = f.position.has_value() == g.position.has_value() &&
                                                   (!f.position || (f.position->GetLatitude() == g.position->GetLatitude() &&
                                                                    f.position->GetLongitude() == g.position->GetLongitude()));
                            EXPECT_FALSE(f.kind == g.kind && f.names == g.names && samePlace)
                                << "twice at " << x << "," << y << ": kind " << int(f.kind) << " "
                                << (f.names.empty() ? std::string() : f.names.front());
                        }
                    }
                }
        }
    EXPECT_GE(edges, 3);
    EXPECT_GT(found, 40) << "too few features where the maps meet to judge";
}

} // namespace
