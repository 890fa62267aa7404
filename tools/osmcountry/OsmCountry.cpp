// OsmCountry.cpp - the synthetic country written as OSM XML.

#include "OsmCountry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace osmcountry {

namespace {

constexpr double kOcMetresPerDegree = 111195.0;
constexpr double kOcStreetMetres = 100.0;
constexpr double kOcRoadStepMetres = 250.0;      // between the nodes of a road between towns
constexpr double kOcMotorwayStepMetres = 1000.0;  // between the nodes of a carriageway
constexpr double kOcCarriagewayMetres = 15.0;     // a carriageway off the motorway's middle
constexpr double kOcRampMetres = 500.0;           // along the motorway from a junction to a ramp
constexpr double kOcRampRoadMetres = 150.0;       // along the crossing road from the motorway
constexpr double kOcInterchangeMetres = 600.0;    // from two motorways' crossing to its ramps
constexpr std::size_t kOcMaxWayNodes = 500;

struct OcNode_t {
    double lat = 0, lon = 0;
    std::string tags;  // rendered <tag/> elements, or empty
};

struct OcWay_t {
    std::vector<std::uint64_t> nodes;
    std::string tags;
};

std::string OcTag(const char* k, const std::string& v)
{
    return std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>";
}

// A small deterministic generator (the same seed gives the same country on every platform).
struct OcRandom_t {
    std::uint64_t state;
    explicit OcRandom_t(std::uint32_t seed) : state(0x9E3779B97F4A7C15ull ^ seed) {}
    double Unit()  // [0, 1)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    }
};

std::string OcTownName(std::uint32_t index)
{
    static const char* const kFirst[] = {"Al", "Ber", "Cor", "Dun", "El", "Fal", "Gar", "Hol",
                                         "Ist", "Jor", "Kel", "Lun", "Mar", "Nor", "Os", "Pel"};
    static const char* const kLast[] = {"berg", "dorf", "ton", "ville", "heim", "stad", "wick", "burg"};
    std::string name = std::string(kFirst[index % 16]) + kLast[(index / 16) % 8];
    if (index >= 128) name += " " + std::to_string(index / 128 + 1);
    return name;
}

class OcBuilder_t {
public:
    explicit OcBuilder_t(const Options_t& o) : o_(o), rnd_(o.seed) {}

    std::uint64_t Node(double lat, double lon, std::string tags = {})
    {
        nodes_.push_back({lat, lon, std::move(tags)});
        return nodes_.size();
    }
    const OcNode_t& At(std::uint64_t id) const { return nodes_[id - 1]; }
    double DLat(double metres) const { return metres / kOcMetresPerDegree; }
    double DLon(double metres) const { return metres / (kOcMetresPerDegree * std::cos(o_.south * 3.14159265358979 / 180.0)); }

    // A way, split into pieces of at most kOcMaxWayNodes nodes (as OSM limits them).
    void Way(const std::vector<std::uint64_t>& nodes, const std::string& tags, std::uint64_t* counter = nullptr)
    {
        for (std::size_t at = 0; at + 1 < nodes.size(); at += kOcMaxWayNodes - 1) {
            const std::size_t end = std::min(nodes.size(), at + kOcMaxWayNodes);
            ways_.push_back({std::vector<std::uint64_t>(nodes.begin() + static_cast<std::ptrdiff_t>(at),
                                                        nodes.begin() + static_cast<std::ptrdiff_t>(end)),
                             tags});
            ++counts_.roadWays;
            if (counter) ++*counter;
        }
    }
    std::uint64_t LastWay() const { return ways_.size(); }

    // The nodes of a straight road from node a to node b (both already made): one every step
    // metres, and one at each of the given fractions along it (their ids in `at`, in order).
    std::vector<std::uint64_t> Between(std::uint64_t a, std::uint64_t b, double step, const std::vector<double>& fractions,
                                       std::vector<std::uint64_t>* at)
    {
        const OcNode_t A = At(a), B = At(b);
        const double dy = (B.lat - A.lat) * kOcMetresPerDegree;
        const double dx = (B.lon - A.lon) * kOcMetresPerDegree * std::cos(o_.south * 3.14159265358979 / 180.0);
        const double length = std::sqrt(dx * dx + dy * dy);
        std::vector<std::pair<double, int>> cuts;  // fraction, index into fractions or -1
        const int n = std::max(1, static_cast<int>(length / step));
        for (int i = 1; i < n; ++i) {
            const double f = static_cast<double>(i) / n;
            bool near = false;
            for (double g : fractions) near = near || std::fabs(g - f) * length < 40.0;
            if (!near) cuts.push_back({f, -1});
        }
        for (std::size_t i = 0; i < fractions.size(); ++i) cuts.push_back({fractions[i], static_cast<int>(i)});
        std::sort(cuts.begin(), cuts.end());
        if (at) at->assign(fractions.size(), 0);
        std::vector<std::uint64_t> out{a};
        for (const auto& [f, which] : cuts) {
            const std::uint64_t id = Node(A.lat + (B.lat - A.lat) * f, A.lon + (B.lon - A.lon) * f);
            out.push_back(id);
            if (which >= 0 && at) (*at)[static_cast<std::size_t>(which)] = id;
        }
        out.push_back(b);
        return out;
    }

    Counts_t Build();
    void WriteTo(const std::string& path);

private:
    struct OcTown_t {
        double lat = 0, lon = 0;
        std::vector<std::uint64_t> grid;  // row-major, rows south to north, columns west to east
        std::string name;
    };
    std::uint64_t& G(OcTown_t& t, std::uint32_t i, std::uint32_t j) { return t.grid[i * o_.streets + j]; }

    // A motorway along a line: its two carriageways with the nodes at the given positions
    // (degrees along the line) as well as every kOcMotorwayStepMetres; the ids of those nodes,
    // forward carriageway first.
    struct OcCarriageways_t {
        std::vector<std::uint64_t> forward, backward;  // the nodes at the positions
    };
    OcCarriageways_t Motorway(bool eastWest, double across, double from, double to, const std::vector<double>& positions,
                              const std::string& ref);
    void Ramp(std::uint64_t a, std::uint64_t b, const std::string& highway);

    Options_t o_;
    OcRandom_t rnd_;
    std::vector<OcNode_t> nodes_;
    std::vector<OcWay_t> ways_;
    std::vector<std::string> relations_;
    Counts_t counts_;
};

void OcBuilder_t::Ramp(std::uint64_t a, std::uint64_t b, const std::string& highway)
{
    const OcNode_t A = At(a), B = At(b);
    const std::uint64_t mid = Node((A.lat + B.lat) / 2, (A.lon + B.lon) / 2);
    Way({a, mid, b}, OcTag("highway", highway) + OcTag("oneway", "yes"), &counts_.rampWays);
}

OcBuilder_t::OcCarriageways_t OcBuilder_t::Motorway(bool eastWest, double across, double from, double to,
                                                    const std::vector<double>& positions, const std::string& ref)
{
    OcCarriageways_t out;
    const double stepDeg = eastWest ? DLon(kOcMotorwayStepMetres) : DLat(kOcMotorwayStepMetres);
    const double nearDeg = eastWest ? DLon(60) : DLat(60);
    std::vector<std::pair<double, int>> at;  // position, index into positions or -1
    for (double p = from; p <= to; p += stepDeg) {
        bool near = false;
        for (double q : positions) near = near || std::fabs(q - p) < nearDeg;
        if (!near) at.push_back({p, -1});
    }
    for (std::size_t i = 0; i < positions.size(); ++i) at.push_back({positions[i], static_cast<int>(i)});
    std::sort(at.begin(), at.end());
    // Right-hand traffic: eastbound south of the middle, northbound east of it.
    const double off = eastWest ? DLat(kOcCarriagewayMetres) : DLon(kOcCarriagewayMetres);
    for (int side = 0; side < 2; ++side) {
        std::vector<std::uint64_t>& ids = side == 0 ? out.forward : out.backward;
        ids.assign(positions.size(), 0);
        std::vector<std::uint64_t> line;
        for (const auto& [p, which] : at) {
            const double c = across + (side == 0 ? (eastWest ? -off : off) : (eastWest ? off : -off));
            const std::uint64_t id = eastWest ? Node(c, p) : Node(p, c);
            line.push_back(id);
            if (which >= 0) ids[static_cast<std::size_t>(which)] = id;
        }
        if (side == 1) std::reverse(line.begin(), line.end());
        Way(line, OcTag("highway", "motorway") + OcTag("ref", ref) + OcTag("oneway", "yes") + OcTag("maxspeed", "120"),
            &counts_.motorwayWays);
    }
    return out;
}

Counts_t OcBuilder_t::Build()
{
    const std::uint32_t S = o_.streets, m = S / 2, TX = o_.townsX, TY = o_.townsY;
    const double spacing = o_.spacingKm * 1000.0;
    std::vector<OcTown_t> towns(static_cast<std::size_t>(TX) * TY);
    // The ways of each town's main streets: west, east, south and north of its centre.
    std::vector<std::array<std::uint64_t, 4>> halves(towns.size());
    const auto town = [&](std::uint32_t x, std::uint32_t y) -> OcTown_t& { return towns[y * TX + x]; };
    // Towns: the street grid, its streets and the addresses along them.
    for (std::uint32_t y = 0; y < TY; ++y)
        for (std::uint32_t x = 0; x < TX; ++x) {
            OcTown_t& t = town(x, y);
            const std::uint32_t index = y * TX + x;
            t.name = OcTownName(index);
            t.lat = o_.south + DLat(y * spacing + (rnd_.Unit() - 0.5) * 800.0);
            t.lon = o_.west + DLon(x * spacing + (rnd_.Unit() - 0.5) * 800.0);
            Node(t.lat + DLat(30), t.lon + DLon(30), OcTag("place", "town") + OcTag("name", t.name));
            t.grid.resize(static_cast<std::size_t>(S) * S);
            for (std::uint32_t i = 0; i < S; ++i)
                for (std::uint32_t j = 0; j < S; ++j)
                    G(t, i, j) = Node(t.lat + DLat((static_cast<double>(i) - m) * kOcStreetMetres),
                                      t.lon + DLon((static_cast<double>(j) - m) * kOcStreetMetres));
            for (int dir = 0; dir < 2; ++dir)  // 0 rows (east-west), 1 columns
                for (std::uint32_t k = 0; k < S; ++k) {
                    std::vector<std::uint64_t> line;
                    for (std::uint32_t l = 0; l < S; ++l) line.push_back(dir == 0 ? G(t, k, l) : G(t, l, k));
                    if (k == m) {
                        // The main street: the through road's class, in two halves at the centre.
                        // In a village the roads from the neighbouring towns end at its edge and
                        // its main streets are plain residential streets (as in much of the data).
                        const bool village = (x + 2 * y) % 3 == 0;
                        const std::string cls = village ? "residential"
                                                : dir == 0 ? (y % 3 == 1 ? "primary" : "secondary")
                                                           : (x % 3 == 1 ? "primary" : "secondary");
                        const std::string tags = OcTag("highway", cls) + OcTag("name", dir == 0 ? "Main Street" : "High Street") +
                                                 OcTag("maxspeed", "50");
                        Way(std::vector<std::uint64_t>(line.begin(), line.begin() + m + 1), tags);
                        halves[index][2 * dir] = LastWay();
                        Way(std::vector<std::uint64_t>(line.begin() + m, line.end()), tags);
                        halves[index][2 * dir + 1] = LastWay();
                        continue;
                    }
                    const std::string name = (dir == 0 ? "Street " : "Avenue ") + std::to_string(k + 1);
                    std::string tags = OcTag("highway", (k == S / 4 || k == 3 * S / 4) ? "tertiary" : "residential") + OcTag("name", name);
                    if (k % 4 == 1) {
                        if (k % 8 == 5) std::reverse(line.begin(), line.end());
                        tags += OcTag("oneway", "yes");
                    }
                    tags += OcTag("maxspeed", k % 5 == 2 ? "30" : "50");
                    Way(line, tags);
                    // Houses along the street, odd numbers on one side.
                    for (std::uint32_t l = 0; l + 1 < S; ++l) {
                        if ((k + l) % 2 != 0) continue;
                        const OcNode_t a = At(dir == 0 ? G(t, k, l) : G(t, l, k)), b = At(dir == 0 ? G(t, k, l + 1) : G(t, l + 1, k));
                        const double lat = (a.lat + b.lat) / 2 + (dir == 0 ? DLat(20) : 0);
                        const double lon = (a.lon + b.lon) / 2 + (dir == 1 ? DLon(20) : 0);
                        Node(lat, lon,
                             OcTag("addr:housenumber", std::to_string(2 * l + 1)) + OcTag("addr:street", name) +
                                 OcTag("addr:city", t.name) + OcTag("addr:postcode", std::to_string(10000 + index)));
                        ++counts_.addresses;
                    }
                }
        }
    // Restrictions at the centres: no left turn from the west half into the north half
    // (eastbound, turning north), or only straight on from the south half into the north half.
    {
        for (std::size_t ti = 0; ti < towns.size(); ++ti) {
            const std::uint64_t centre = G(towns[ti], m, m);
            const std::uint64_t west = halves[ti][0], south = halves[ti][2], north = halves[ti][3];
            const std::uint32_t x = static_cast<std::uint32_t>(ti % TX), y = static_cast<std::uint32_t>(ti / TX);
            std::string r;
            if ((x + y) % 2 == 0)
                r = "<member type=\"way\" ref=\"" + std::to_string(west) + "\" role=\"from\"/><member type=\"node\" ref=\"" +
                    std::to_string(centre) + "\" role=\"via\"/><member type=\"way\" ref=\"" + std::to_string(north) +
                    "\" role=\"to\"/>" + OcTag("type", "restriction") + OcTag("restriction", "no_left_turn");
            else if ((x + y) % 4 == 1)
                r = "<member type=\"way\" ref=\"" + std::to_string(south) + "\" role=\"from\"/><member type=\"node\" ref=\"" +
                    std::to_string(centre) + "\" role=\"via\"/><member type=\"way\" ref=\"" + std::to_string(north) +
                    "\" role=\"to\"/>" + OcTag("type", "restriction") + OcTag("restriction", "only_straight_on");
            if (!r.empty()) relations_.push_back(r), ++counts_.restrictions;
        }
    }
    // Where the motorways run: halfway between the rows (columns) of towns.
    std::vector<std::uint32_t> motorRows, motorCols;
    for (std::uint32_t y = 0; y + 1 < TY; ++y)
        if (o_.motorwayEvery != 0 && y % o_.motorwayEvery == o_.motorwayEvery / 2) motorRows.push_back(y);
    for (std::uint32_t x = 0; x + 1 < TX; ++x)
        if (o_.motorwayEvery != 0 && x % o_.motorwayEvery == o_.motorwayEvery / 2) motorCols.push_back(x);
    const auto rowLat = [&](std::uint32_t y) { return o_.south + DLat((y + 0.5) * spacing); };
    const auto colLon = [&](std::uint32_t x) { return o_.west + DLon((x + 0.5) * spacing); };
    // Roads between towns; where one crosses a motorway, its nodes either side of it (the
    // ramps' ends): rampEnds[(road, motorway)] = (before, after) along the road.
    struct OcCrossing_t {
        std::uint32_t motorway;     // index into motorRows / motorCols
        double at;                  // where the road crosses (lon for a row, lat for a column)
        std::uint64_t before, after;  // road nodes west/south and east/north of the motorway
    };
    std::vector<std::vector<OcCrossing_t>> rowCrossings(motorRows.size()), colCrossings(motorCols.size());
    for (std::uint32_t y = 0; y < TY; ++y)
        for (std::uint32_t x = 0; x < TX; ++x) {
            for (int dir = 0; dir < 2; ++dir) {
                if (dir == 0 && x + 1 >= TX) continue;
                if (dir == 1 && y + 1 >= TY) continue;
                OcTown_t& a = town(x, y);
                OcTown_t& b = dir == 0 ? town(x + 1, y) : town(x, y + 1);
                const std::uint64_t from = dir == 0 ? G(a, m, S - 1) : G(a, S - 1, m);
                const std::uint64_t to = dir == 0 ? G(b, m, 0) : G(b, 0, m);
                const OcNode_t A = At(from), B = At(to);
                std::vector<double> fractions;
                std::vector<std::uint32_t> which;
                const std::vector<std::uint32_t>& crossed = dir == 0 ? motorCols : motorRows;
                for (std::uint32_t k = 0; k < crossed.size(); ++k) {
                    if (crossed[k] != (dir == 0 ? x : y)) continue;
                    const double c = dir == 0 ? colLon(crossed[k]) : rowLat(crossed[k]);
                    const double a0 = dir == 0 ? A.lon : A.lat, b0 = dir == 0 ? B.lon : B.lat;
                    const double f = (c - a0) / (b0 - a0);
                    const double d = (dir == 0 ? DLon(kOcRampRoadMetres) : DLat(kOcRampRoadMetres)) / (b0 - a0);
                    fractions.push_back(f - d);
                    fractions.push_back(f + d);
                    which.push_back(k);
                }
                std::vector<std::uint64_t> at;
                const std::vector<std::uint64_t> line = Between(from, to, kOcRoadStepMetres, fractions, &at);
                const bool primary = dir == 0 ? y % 3 == 1 : x % 3 == 1;
                const std::string ref = std::string(primary ? "P " : "S ") + std::to_string(dir == 0 ? y + 1 : 100 + x + 1);
                Way(line, OcTag("highway", primary ? "primary" : "secondary") + OcTag("ref", ref) +
                              (primary ? std::string() : OcTag("maxspeed", "100")));
                for (std::size_t k = 0; k < which.size(); ++k) {
                    const double f = (fractions[2 * k] + fractions[2 * k + 1]) / 2;
                    OcCrossing_t c{which[k], dir == 0 ? A.lat + (B.lat - A.lat) * f : A.lon + (B.lon - A.lon) * f, at[2 * k], at[2 * k + 1]};
                    (dir == 0 ? colCrossings : rowCrossings)[which[k]].push_back(c);
                }
            }
        }
    // Motorways with their junctions: a diamond where a road crosses, an interchange where
    // another motorway does.
    const double westEnd = o_.west - DLon(0.4 * spacing), eastEnd = o_.west + DLon((TX - 0.6) * spacing);
    const double southEnd = o_.south - DLat(0.4 * spacing), northEnd = o_.south + DLat((TY - 0.6) * spacing);
    std::vector<OcCarriageways_t> rowWays, colWays;
    for (int dir = 0; dir < 2; ++dir) {
        const bool eastWest = dir == 0;
        const std::vector<std::uint32_t>& lines = eastWest ? motorRows : motorCols;
        const std::vector<std::uint32_t>& others = eastWest ? motorCols : motorRows;
        for (std::uint32_t k = 0; k < lines.size(); ++k) {
            std::vector<double> positions;
            const std::vector<OcCrossing_t>& crossings = (eastWest ? rowCrossings : colCrossings)[k];
            const double ramp = eastWest ? DLon(kOcRampMetres) : DLat(kOcRampMetres);
            for (const OcCrossing_t& c : crossings) positions.push_back(c.at - ramp), positions.push_back(c.at + ramp);
            const double ic = eastWest ? DLon(kOcInterchangeMetres) : DLat(kOcInterchangeMetres);
            for (std::uint32_t other : others) {
                const double c = eastWest ? colLon(other) : rowLat(other);
                positions.push_back(c - ic), positions.push_back(c + ic);
            }
            const std::string ref = "M " + std::to_string(eastWest ? k + 1 : 50 + k + 1);
            OcCarriageways_t cw = eastWest ? Motorway(true, rowLat(lines[k]), westEnd, eastEnd, positions, ref)
                                           : Motorway(false, colLon(lines[k]), southEnd, northEnd, positions, ref);
            // Diamonds. Forward runs east (north); backward west (south). The forward carriageway
            // lies on the before side of the road's crossing nodes for a row (south) and on the
            // after side for a column (east).
            for (std::size_t i = 0; i < crossings.size(); ++i) {
                const OcCrossing_t& c = crossings[i];
                const std::uint64_t fBefore = cw.forward[2 * i], fAfter = cw.forward[2 * i + 1];
                const std::uint64_t bBefore = cw.backward[2 * i], bAfter = cw.backward[2 * i + 1];
                const std::uint64_t fSide = eastWest ? c.before : c.after, bSide = eastWest ? c.after : c.before;
                Ramp(fBefore, fSide, "motorway_link");
                Ramp(fSide, fAfter, "motorway_link");
                Ramp(bAfter, bSide, "motorway_link");
                Ramp(bSide, bBefore, "motorway_link");
            }
            (eastWest ? rowWays : colWays).push_back(std::move(cw));
        }
    }
    // Interchanges: from each carriageway before the crossing onto both carriageways of the
    // other motorway after it.
    for (std::uint32_t r = 0; r < motorRows.size(); ++r)
        for (std::uint32_t c = 0; c < motorCols.size(); ++c) {
            const std::size_t rBase = 2 * rowCrossings[r].size() + 2 * c;  // row's positions at this column
            const std::size_t cBase = 2 * colCrossings[c].size() + 2 * r;
            const OcCarriageways_t& row = rowWays[r];
            const OcCarriageways_t& col = colWays[c];
            const std::uint64_t ebIn = row.forward[rBase], ebOut = row.forward[rBase + 1];
            const std::uint64_t wbIn = row.backward[rBase + 1], wbOut = row.backward[rBase];
            const std::uint64_t nbIn = col.forward[cBase], nbOut = col.forward[cBase + 1];
            const std::uint64_t sbIn = col.backward[cBase + 1], sbOut = col.backward[cBase];
            for (std::uint64_t in : {ebIn, wbIn}) Ramp(in, nbOut, "motorway_link"), Ramp(in, sbOut, "motorway_link");
            for (std::uint64_t in : {nbIn, sbIn}) Ramp(in, ebOut, "motorway_link"), Ramp(in, wbOut, "motorway_link");
        }
    counts_.nodes = nodes_.size();
    counts_.ways = ways_.size();
    counts_.relations = relations_.size();
    counts_.north = counts_.east = -1e9;
    counts_.south = counts_.west = 1e9;
    for (const OcNode_t& n : nodes_) {
        counts_.north = std::max(counts_.north, n.lat), counts_.south = std::min(counts_.south, n.lat);
        counts_.east = std::max(counts_.east, n.lon), counts_.west = std::min(counts_.west, n.lon);
    }
    return counts_;
}

void OcBuilder_t::WriteTo(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) throw std::runtime_error("cannot write " + path);
    static char buffer[1 << 20];
    std::setvbuf(f.get(), buffer, _IOFBF, sizeof buffer);
    std::FILE* out = f.get();
    std::fprintf(out, "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"velmor-osmcountry\">\n");
    std::fprintf(out, " <bounds minlat=\"%.7f\" minlon=\"%.7f\" maxlat=\"%.7f\" maxlon=\"%.7f\"/>\n", counts_.south, counts_.west,
                 counts_.north, counts_.east);
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const OcNode_t& n = nodes_[i];
        if (n.tags.empty())
            std::fprintf(out, " <node id=\"%zu\" version=\"1\" lat=\"%.7f\" lon=\"%.7f\"/>\n", i + 1, n.lat, n.lon);
        else
            std::fprintf(out, " <node id=\"%zu\" version=\"1\" lat=\"%.7f\" lon=\"%.7f\">%s</node>\n", i + 1, n.lat, n.lon, n.tags.c_str());
    }
    for (std::size_t i = 0; i < ways_.size(); ++i) {
        std::fprintf(out, " <way id=\"%zu\" version=\"1\">", i + 1);
        for (std::uint64_t n : ways_[i].nodes) std::fprintf(out, "<nd ref=\"%llu\"/>", static_cast<unsigned long long>(n));
        std::fprintf(out, "%s</way>\n", ways_[i].tags.c_str());
    }
    for (std::size_t i = 0; i < relations_.size(); ++i)
        std::fprintf(out, " <relation id=\"%zu\" version=\"1\">%s</relation>\n", i + 1, relations_[i].c_str());
    std::fprintf(out, "</osm>\n");
    if (std::fflush(out) != 0 || std::ferror(out)) throw std::runtime_error("cannot write " + path);
}

} // namespace

Options_t ForNodes(std::uint64_t nodes, std::uint32_t seed)
{
    Options_t o;
    o.seed = seed;
    // A town of 20 streets: 400 junctions, 361 addresses and about 35 nodes of its two roads on.
    const double perTown = 800.0;
    const std::uint32_t side = std::max<std::uint32_t>(2, static_cast<std::uint32_t>(std::lround(std::sqrt(nodes / perTown))));
    o.townsX = o.townsY = side;
    return o;
}

Counts_t Write(const Options_t& options, const std::string& path)
{
    if (options.streets < 4 || options.townsX == 0 || options.townsY == 0) throw std::runtime_error("country too small");
    OcBuilder_t b(options);
    const Counts_t c = b.Build();
    b.WriteTo(path);
    return c;
}

} // namespace osmcountry
