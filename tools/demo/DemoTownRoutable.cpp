// DemoTownRoutable.cpp - Demo Town through velmor-mapgen's writer.

#include "DemoTownRoutable.h"

#include "DemoHarbour.h"
#include "DemoTown.h"
#include "ProductInstall.h"

#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "MapgenTide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace demo {

namespace {

// Turns the invented town's tables into OpenStreetMap XML, has the mapgen writer make a product of
// it and installs that as a demo. DemoTownOsm cuts the streets at their crossings, then writes
// nodes and ways through an OsmWriter_t, whose shared node table makes the junctions. WriteTown
// puts the XML in a scratch folder, reads it back, adds the harbour's tide data and makes the
// product. MakeRoutableDemoProduct runs this in a staging folder, rewrites the registry there to
// name the final paths, and only then moves the folder into place.
constexpr double kUnitDegrees = 360.0 / 16777216.0;  // one map unit (24 bits to the circle)
constexpr const char* kTownPostcode = "31582";

// The town's centre in map units (the middle of its box).
std::pair<std::int64_t, std::int64_t> TownCentre()
{
    // The box is in semicircles, 32 bits to the circle, so dividing by 256 gives 24-bit map units.
    // The sum is taken in 64 bits because two 32-bit coordinates can overflow when added.
    const DemoBox_t box = TownBox();
    return {(static_cast<std::int64_t>(box.north) + box.south) / 2 / 256, (static_cast<std::int64_t>(box.east) + box.west) / 2 / 256};
}

struct Degrees_t {
    double lat, lon;
};

Degrees_t ToDegrees(double x, double y)
{
    const auto [lat, lon] = TownCentre();
    return {(static_cast<double>(lat) + y) * kUnitDegrees, (static_cast<double>(lon) + x) * kUnitDegrees};
}

std::string Xml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The OSM tags of the town's line, area and point types (what velmor-mapgen turns back into them).
const char* LineTags(std::uint8_t type)
{
    // Each string is one key=value pair. DemoTownOsm passes the result on for streets and footways
    // with no null check, so 0x04 to 0x07 and 0x16 must keep a case here.
    switch (type) {
    case 0x04: return "highway=secondary";
    case 0x05: return "highway=tertiary";
    case 0x06: return "highway=residential";
    case 0x07: return "highway=service";
    case 0x16: return "highway=footway";
    case 0x14: return "railway=rail";
    default: return nullptr;
    }
}

const char* AreaTags(std::uint8_t type)
{
    switch (type) {
    case 0x01: return "landuse=residential";
    case 0x17: return "leisure=park";
    case 0x3C: return "natural=water";
    case 0x46: return "waterway=riverbank";
    default: return nullptr;
    }
}

const char* PointTags(std::uint8_t type, int subtype)
{
    if (type == 0x0B && subtype < 0) return "place=town";
    if (type == 0x2F && subtype == 8) return "railway=station";
    if (type == 0x2F && subtype == 1) return "amenity=fuel";
    if (type == 0x2F && subtype == 5) return "amenity=post_office";
    if (type == 0x30 && subtype == 2) return "amenity=hospital";
    if (type == 0x30 && subtype == 3) return "amenity=townhall";
    if (type == 0x2C && subtype == 5) return "amenity=school";
    if (type == 0x2C && subtype == 3) return "amenity=library";
    if (type == 0x2A && subtype == 14) return "amenity=cafe";
    return nullptr;  // the harbour: a tide point of its own
}

bool IsStreet(std::uint8_t type) { return type >= 0x04 && type <= 0x07; }

// Nodes and ways go to separate streams, so a caller may add them in mixed order and Document
// still puts all nodes before the ways that refer to them. Their ids come from separate counters,
// both starting at 1.
class OsmWriter_t {
public:
    // The node at a town position; one node per position, so that streets meeting there join.
    long Node(double x, double y)
    {
        // Positions are compared in sixteenths of a map unit, which absorbs rounding noise: 50 and
        // 50.0000001 both give 800. The first caller's coordinates are the ones written.
        const auto key = std::make_pair(std::lround(x * 16), std::lround(y * 16));
        if (auto it = shared_.find(key); it != shared_.end()) return it->second;
        const long id = NewNode(x, y, {});
        shared_[key] = id;
        return id;
    }

    // Makes a node even where one already lies and keeps it out of the shared table, so a later
    // Node call at that spot does not join it.
    long NewNode(double x, double y, const std::vector<std::pair<std::string, std::string>>& tags)
    {
        const long id = ++lastNode_;
        const Degrees_t d = ToDegrees(x, y);
        char position[64];
        std::snprintf(position, sizeof position, "lat=\"%.7f\" lon=\"%.7f\"", d.lat, d.lon);
        nodes_ << "  <node id=\"" << id << "\" version=\"1\" " << position;
        if (tags.empty()) {
            nodes_ << "/>\n";
        } else {
            nodes_ << ">\n";
            for (const auto& [k, v] : tags) nodes_ << "    <tag k=\"" << Xml(k) << "\" v=\"" << Xml(v) << "\"/>\n";
            nodes_ << "  </node>\n";
        }
        return id;
    }

    void Way(const std::vector<long>& refs, const std::string& tags, const std::string& name)
    {
        ways_ << "  <way id=\"" << ++lastWay_ << "\" version=\"1\">\n";
        for (const long r : refs) ways_ << "    <nd ref=\"" << r << "\"/>\n";
        // Expects one key=value pair: highway=service splits into highway and service. It goes out
        // unescaped, which suits the fixed strings of the tag tables; the name comes from the
        // town's data and is escaped.
        const std::size_t eq = tags.find('=');
        ways_ << "    <tag k=\"" << tags.substr(0, eq) << "\" v=\"" << tags.substr(eq + 1) << "\"/>\n";
        if (!name.empty()) ways_ << "    <tag k=\"name\" v=\"" << Xml(name) << "\"/>\n";
        ways_ << "  </way>\n";
    }

    std::string Document() const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"velmor-demo\">\n" + nodes_.str() +
               ways_.str() + "</osm>\n";
    }

private:
    std::map<std::pair<long, long>, long> shared_;
    std::ostringstream nodes_, ways_;
    long lastNode_ = 0, lastWay_ = 0;
};

// Houses along a street: at a quarter and three quarters of every segment, 6 map units (about
// 14 m) to either side, odd numbers on the left, even ones on the right, rising along it.
void AddHouses(OsmWriter_t& osm, const TownShape_t& street)
{
    // Both counters run over the whole street: a first segment takes 1 to 4, and the next one
    // starts with 5 and 6.
    int odd = 1, even = 2;
    for (std::size_t i = 0; i + 1 < street.points.size(); ++i) {
        const double ax = street.points[i].x, ay = street.points[i].y;
        const double dx = street.points[i + 1].x - ax, dy = street.points[i + 1].y - ay;
        const double length = std::hypot(dx, dy);
        // A short segment gets no houses and uses up no numbers. The test also keeps a zero
        // length, from two equal vertices, out of the division below.
        if (length < 20) continue;
        // The segment's direction turned a quarter to the left and scaled to 6 units. From (0,0)
        // to (100,0) this is (0,6), so house 1 stands at (25,6), 2 at (25,-6), 3 at (75,6) and 4
        // at (75,-6).
        const double nx = -dy / length * 6, ny = dx / length * 6;
        for (const double t : {0.25, 0.75}) {
            const double x = ax + t * dx, y = ay + t * dy;
            for (const bool left : {true, false}) {
                int& number = left ? odd : even;
                osm.NewNode(left ? x + nx : x - nx, left ? y + ny : y - ny,
                            {{"addr:street", street.name},
                             {"addr:housenumber", std::to_string(number)},
                             {"addr:city", "Demo Town"},
                             {"addr:postcode", kTownPostcode}});
                number += 2;
            }
        }
    }
}

// A scratch folder removed with everything in it when it goes out of scope.
class ScratchFolder_t {
public:
    ScratchFolder_t()
    {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the X characters in
        // place, so the pattern must be writable and holds the real path afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmor-demo-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder in " + pattern);
        path_ = pattern;
    }
    ~ScratchFolder_t()
    {
        // With an error_code, remove_all reports a file system error instead of throwing it, which
        // matters in a destructor that may run while another exception unwinds.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder_t(const ScratchFolder_t&) = delete;
    ScratchFolder_t& operator=(const ScratchFolder_t&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A path inside the staging folder as it will be once the folder is moved into place.
std::string Relocated(const std::string& path, const std::string& staged, const std::string& target)
{
    // With staged /d/new and target /d/demo, /d/new/maps/a.img becomes /d/demo/maps/a.img. A path
    // that does not begin with the staged folder comes back unchanged.
    return path.compare(0, staged.size(), staged) == 0 ? target + path.substr(staged.size()) : path;
}

// The demo's registry, naming its files where they will lie: the writer names them in the
// staging folder, and its product file is renamed to the demo's.
void RewriteRegistry(const DemoLayout_t& staged, const DemoLayout_t& target)
{
    // Has to be read before the registry folder is deleted below, since it holds the paths the
    // writer chose.
    ProductRegistration_t r = ReadFolderRegistration(staged.folder);
    const std::string written = r.tdb;
    if (written != staged.tdb) {
        std::error_code ec;
        std::filesystem::rename(written, staged.tdb, ec);
        if (ec) throw std::runtime_error("cannot rename " + written + ": " + ec.message());
    }
    r.tdb = target.tdb;
    r.bmap = Relocated(r.bmap, staged.folder, target.folder);
    r.loc = Relocated(r.loc, staged.folder, target.folder);
    for (std::optional<std::string>* v : {&r.mdr, &r.idx, &r.trf})
        if (*v) **v = Relocated(**v, staged.folder, target.folder);
    std::error_code ec;
    std::filesystem::remove_all(staged.registry, ec);
    std::filesystem::create_directories(staged.registry, ec);
    if (ec) throw std::runtime_error("cannot make the folder " + staged.registry + ": " + ec.message());
    // The hives lie in the staging folder, while the values written into them name the target.
    const win::RegKey_t machine = MachineHive(staged);
    win::RegBatch_t batch(machine);
    win::RegKey_t(machine, "Software\\Velmor\\Dovenhall\\Products", win::RegKey_t::KeyCreator_t()).SetString("InstallDir", target.product);
    WriteRegistration(machine, r);
    WriteProgramInstallDir(machine);
    batch.Commit();
}

// Makes the product into the folder (the writer's layout).
void WriteTown(const std::string& folder)
{
    // Has to outlive both reads of the extract; the folder goes when the function ends, by return
    // or by exception.
    const ScratchFolder_t scratch;
    const std::string extract = scratch.Path() + "/demo-town.osm";
    WriteFileAtomically(extract, DemoTownOsm());

    mapgen::Options_t options;
    options.folder = folder;
    options.productName = kProductName;
    options.familyName = kFamilyName;
    options.productCode = kProductCode;
    options.firstMapNumber = kMapNumber;
    options.columns = options.rows = 1;
    options.copyrights = {"Velmor Demo Map: an invented town, made for demonstration",
                          "Map data (c) 2026 Velmor demo data, free to copy"};

    // The extract is read twice, once for search data and once for map content. AddSearchPoints
    // and AddTidePoints then change town, so both come before MakeProduct.
    const mapgen::SearchData_t data = mapgen::ReadSearchData(extract);
    const std::vector<mapgen::HouseAddress_t> houses = mapgen::HouseAddresses(data);
    std::vector<mapgen::HousePlace_t> places;
    std::vector<mapgen::HousePostal_t> postals;
    mapgen::HousePlaceInputs(data, &places, &postals);
    mapgen::Extract_t town = mapgen::ReadOsm(extract);
    mapgen::AddSearchPoints(data, &town);

    // The harbour's tide station, on the river bank where the drawn demo has it.
    mapgen::TideData_t tides;
    // The only station, so its index is 0, which the site below gives.
    tides.stations.push_back(HarbourStation());
    for (const TownPoint_t& p : TownPoints())
        if (p.name == kHarbourName) {
            const auto [lat, lon] = TownCentre();
            mapgen::TideSite_t site;
            site.name = kHarbourName;
            site.pos = {static_cast<std::int32_t>(lat + p.at.y), static_cast<std::int32_t>(lon + p.at.x)};
            site.station = 0;
            tides.sites.push_back(site);
        }
    tides.records = 1;
    mapgen::AddTidePoints(tides, &town);

    // The options hold pointers to these locals, not copies, so they must stay alive until
    // WriteSearchIndex returns.
    options.houses = &houses;
    options.places = &places;
    options.postals = &postals;
    options.country = "Demo County";
    options.tides = &tides;
    const mapgen::Summary_t product = mapgen::MakeProduct(town, options);
    mapgen::WriteSearchIndex(data, product, options);
}


struct TownPointD_t {
    double x, y;
};

// The streets and footways with a vertex wherever two of them meet: the town's streets cross
// each other between their drawn vertices, and a road network joins only at shared nodes.
std::vector<std::vector<TownPointD_t>> JoinedStreets(const std::vector<const TownShape_t*>& streets)
{
    // A vertex to insert into a street: t is its place along the segment, 0 at the start and 1 at
    // the end.
    struct Cut_t {
        std::size_t segment;
        double t;
        TownPointD_t at;
    };
    std::vector<std::vector<Cut_t>> cuts(streets.size());
    // Slack at the segment ends, as a fraction of the length, so that rounding does not turn a
    // shared vertex into a crossing just beside it.
    constexpr double kEnd = 1e-9;
    // Each pair is compared once and can fill the lists of both streets. A street is not compared
    // with itself.
    for (std::size_t i = 0; i < streets.size(); ++i)
        for (std::size_t j = i + 1; j < streets.size(); ++j) {
            const std::vector<TownXY_t>& a = streets[i]->points;
            const std::vector<TownXY_t>& b = streets[j]->points;
            for (std::size_t sa = 0; sa + 1 < a.size(); ++sa)
                for (std::size_t sb = 0; sb + 1 < b.size(); ++sb) {
                    const double ax = a[sa].x, ay = a[sa].y, rx = a[sa + 1].x - ax, ry = a[sa + 1].y - ay;
                    const double bx = b[sb].x, by = b[sb].y, qx = b[sb + 1].x - bx, qy = b[sb + 1].y - by;
                    // The cross product of the two directions. The coordinates are whole numbers
                    // held in doubles, so it is exactly zero for parallel segments, and also for
                    // one of no length.
                    const double d = rx * qy - ry * qx;
                    if (d == 0) continue;  // parallel: such streets meet only at a shared vertex
                    // Solves a + t*r = b + u*q. With a from (0,0) to (100,0) and b from (50,-40)
                    // to (50,60), d is 10000, t is 0.5 and u is 0.4, so they cross at (50,0).
                    const double t = ((bx - ax) * qy - (by - ay) * qx) / d;
                    const double u = ((bx - ax) * ry - (by - ay) * rx) / d;
                    if (t < -kEnd || t > 1 + kEnd || u < -kEnd || u > 1 + kEnd) continue;
                    // Only a meeting inside a segment needs a new vertex there. If b started at
                    // (50,0), u would be 0 and only street a would get a cut.
                    const bool aInside = t > kEnd && t < 1 - kEnd, bInside = u > kEnd && u < 1 - kEnd;
                    if (!aInside && !bInside) continue;  // they share the vertex already
                    // A meeting at one street's vertex takes that vertex exactly.
                    TownPointD_t at{ax + t * rx, ay + t * ry};
                    // Where a is not inside, t is close to 0 or 1, so comparing with 0.5 tells
                    // which end was met. Taking that vertex's own coordinates gives both streets
                    // the same key in Node.
                    if (!aInside) at = t < 0.5 ? TownPointD_t{ax, ay} : TownPointD_t{ax + rx, ay + ry};
                    else if (!bInside) at = u < 0.5 ? TownPointD_t{bx, by} : TownPointD_t{bx + qx, by + qy};
                    if (aInside) cuts[i].push_back({sa, t, at});
                    if (bInside) cuts[j].push_back({sb, u, at});
                }
        }
    std::vector<std::vector<TownPointD_t>> joined;
    for (std::size_t i = 0; i < streets.size(); ++i) {
        // The merge below walks the cuts with a single cursor, so they must lie in the street's
        // order: by segment, then by t.
        std::sort(cuts[i].begin(), cuts[i].end(),
                  [](const Cut_t& l, const Cut_t& r) { return l.segment != r.segment ? l.segment < r.segment : l.t < r.t; });
        std::vector<TownPointD_t> line;
        std::size_t next = 0;
        const std::vector<TownXY_t>& points = streets[i]->points;
        for (std::size_t k = 0; k < points.size(); ++k) {
            // Vertex k is followed by the cuts of the segment it starts: cuts at 0.25 and 0.75 of
            // segment 0 give vertex 0, both cuts in that order, then vertex 1.
            line.push_back({double(points[k].x), double(points[k].y)});
            while (next < cuts[i].size() && cuts[i][next].segment == k) line.push_back(cuts[i][next++].at);
        }
        // The result keeps the order of streets, as the caller pairs the two by index.
        joined.push_back(line);
    }
    return joined;
}

} // namespace

std::string DemoTownOsm()
{
    OsmWriter_t osm;
    std::vector<const TownShape_t*> streets;
    for (const TownShape_t& line : TownLines())
        if (IsStreet(line.type) || line.type == 0x16) streets.push_back(&line);
    const std::vector<std::vector<TownPointD_t>> joined = JoinedStreets(streets);
    for (std::size_t i = 0; i < streets.size(); ++i) {
        std::vector<long> refs;
        for (const TownPointD_t& p : joined[i]) refs.push_back(osm.Node(p.x, p.y));
        osm.Way(refs, LineTags(streets[i]->type), streets[i]->name);
        // Houses are placed from the drawn vertices, not the joined ones, so crossings do not
        // change their count or numbers. Footways get none.
        if (IsStreet(streets[i]->type)) AddHouses(osm, *streets[i]);
    }
    for (const TownShape_t& line : TownLines()) {
        if (IsStreet(line.type) || line.type == 0x16) continue;
        const char* tags = LineTags(line.type);
        if (tags == nullptr) continue;
        std::vector<long> refs;
        // These lines get nodes of their own, so a railway crossing a street makes no junction
        // with it.
        for (const TownXY_t& p : line.points) refs.push_back(osm.NewNode(p.x, p.y, {}));
        osm.Way(refs, tags, line.name);
    }
    for (const TownShape_t& area : TownAreas()) {
        const char* tags = AreaTags(area.type);
        if (tags == nullptr) continue;
        std::vector<long> refs;
        for (const TownXY_t& p : area.points) refs.push_back(osm.NewNode(p.x, p.y, {}));
        // Repeats the first node's id, since an OSM way is closed by ending on the node it began
        // with. front() needs an area of at least one point.
        refs.push_back(refs.front());
        osm.Way(refs, tags, area.type == 0x01 ? std::string() : area.name);
    }
    for (const TownPoint_t& p : TownPoints()) {
        const char* tags = PointTags(p.type, p.subtype);
        if (tags == nullptr) continue;
        const std::string kv = tags;
        const std::size_t eq = kv.find('=');
        std::vector<std::pair<std::string, std::string>> t = {{kv.substr(0, eq), kv.substr(eq + 1)}, {"name", p.name}};
        // A negative subtype marks the town's own place node, which gets only its place and name
        // tags.
        if (p.subtype >= 0) {
            t.push_back({"addr:city", "Demo Town"});
            t.push_back({"addr:postcode", kTownPostcode});
        }
        osm.NewNode(p.at.x, p.at.y, t);
    }
    return osm.Document();
}

void MakeRoutableDemoProduct(const std::string& dir)
{
    const DemoLayout_t layout(dir);
    std::error_code ec;
    // Checked before anything is written, because the final move replaces an earlier demo at the
    // folder.
    if (std::filesystem::exists(layout.folder, ec) && !HoldsOnlyDemo(layout.folder))
        throw std::runtime_error(layout.folder + " holds more than a demo product; give a new or empty folder");
    // The parent has to exist before a staging folder can be made beside the target. For a folder
    // directly under the root, slash is 0 and there is nothing to make.
    const std::size_t slash = layout.folder.rfind('/');
    if (slash > 0) {
        std::filesystem::create_directories(layout.folder.substr(0, slash), ec);
        if (ec) throw std::runtime_error("cannot make the folder " + layout.folder.substr(0, slash) + ": " + ec.message());
    }
    // Made beside the folder and moved into place whole, so that a make interrupted half-way
    // never leaves a half-made demo at the folder's name.
    const std::string staging = MakeStagingBeside(layout.folder);
    try {
        // staged says where the files are written, layout which paths the registry names. The
        // registry is rewritten before the move, so the folder is complete when it appears under
        // its final name.
        const DemoLayout_t staged(staging);
        WriteTown(staged.folder);
        RewriteRegistry(staged, layout);
        MoveStagedIntoPlace(staging, layout.folder);
    } catch (...) {
        // The error_code form keeps a file system error during cleanup from replacing the
        // exception being rethrown.
        std::filesystem::remove_all(staging, ec);
        throw;
    }
}

} // namespace demo
