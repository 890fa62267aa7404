// DemoTown.cpp - the town, cut into the subdivisions of each level, and the product around it.

#include "DemoTown.h"
#include "ProductInstall.h"

#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "DemoHarbour.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSrt.h"
#include "support/SUP_ProductFile.h"

#include "pal/PAL_CodePage.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_FileReplace.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_Registry.h"
#include "win/WIN_RegKey.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demo {

namespace {

// The town centre, 52.55 N 9.35 E, in map units.
constexpr std::int32_t kCentreLat = 2449008;  // 52.55 * 2^24 / 360, rounded
constexpr std::int32_t kCentreLon = 435742;   // 9.35 * 2^24 / 360, rounded
// The town's extent from the centre, in map units (about 1.7 km east to west, 1.5 km north to south).
constexpr int kHalfX = 580;
constexpr int kHalfY = 320;
// Where the subdivisions of the finer levels meet (no street runs along these lines).
constexpr int kSplitX = -10;
constexpr int kSplitY = 50;

// Bit masks of the levels an object appears on: 4 the overview, 2 the middle level, 1 the detailed
// one, as MakeSubdiv tests with 4 >> depth. So kTwo is 2 + 1 and kOverview is 4 + 2, which leaves
// an object out of the detailed level.
constexpr std::uint8_t kAll = 7, kDetailed = 1, kTwo = 3, kOverview = 6;

// Levels, coarsest first: number and resolution.
struct LevelDef_t {
    std::uint8_t number, bits;
};
// The index here is the depth in Cell_t, not the level number. Positions on a level are map units
// shifted right by 24 - bits, that is by 4, 2 and 0, so one step is 16, 4 and 1 map units.
constexpr LevelDef_t kLevels[3] = {{2, 20}, {1, 22}, {0, 24}};

// Corners run counter-clockwise from the east end, and the first is not repeated at the end: the
// ring closes implicitly, as ClipArea expects. With centre (390, -195) and rx 90 the first corner
// is (480, -195).
std::vector<TownXY_t> Ellipse(TownXY_t c, int rx, int ry, int n)
{
    std::vector<TownXY_t> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        out.push_back({c.x + static_cast<int>(std::lround(rx * std::cos(a))), c.y + static_cast<int>(std::lround(ry * std::sin(a)))});
    }
    return out;
}

// In map units from the town centre, x to the east and y to the north, with x0 <= x1 and y0 <= y1.
// The clipping functions rely on that order.
struct Rect_t {
    double x0, y0, x1, y1;
};

// Pieces of a polyline inside a rectangle (edges included), segment by segment.
std::vector<std::vector<TownXY_t>> ClipLine(const std::vector<TownXY_t>& line, const Rect_t& r)
{
    std::vector<std::vector<TownXY_t>> pieces;
    std::vector<TownXY_t> current;
    // Ends the current piece. A single point is no line and is dropped.
    auto flush = [&] {
        if (current.size() >= 2) pieces.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double ax = line[i].x, ay = line[i].y, dx = line[i + 1].x - ax, dy = line[i + 1].y - ay;
        double t0 = 0, t1 = 1;
        bool inside = true;
        // A point at parameter t of the segment is inside when t * p[k] <= q[k] for each k; the
        // four edges come in the order west, east, south, north.
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {ax - r.x0, r.x1 - ax, ay - r.y0, r.y1 - ay};
        for (int k = 0; k < 4 && inside; ++k) {
            if (p[k] == 0) {
                // The segment runs parallel to this edge, so t cannot decide. On the edge q is 0
                // and the segment stays, which is why a line along a split would appear in both
                // cells.
                if (q[k] < 0) inside = false;
            } else {
                const double t = q[k] / p[k];
                // A negative p means the segment comes in across this edge and raises t0; a
                // positive one means it goes out and lowers t1. For (-300, 0) to (0, 0) in a cell
                // ending at x = -10, dx is 300 and q is 290, so t1 = 290/300 and the piece ends at
                // (-10, 0), where the eastern cell's piece starts.
                if (p[k] < 0) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
            }
        }
        // t0 equal to t1 is let through: the segment only touches the rectangle and gives two
        // equal points, which MakeSubdiv merges and then drops if nothing else is left.
        if (!inside || t0 > t1) {
            flush();
            continue;
        }
        const TownXY_t a{static_cast<int>(std::lround(ax + t0 * dx)), static_cast<int>(std::lround(ay + t0 * dy))};
        const TownXY_t b{static_cast<int>(std::lround(ax + t1 * dx)), static_cast<int>(std::lround(ay + t1 * dy))};
        // A piece goes on only if this segment starts exactly where the last one ended.
        if (!current.empty() && (current.back().x != a.x || current.back().y != a.y)) flush();
        if (current.empty()) current.push_back(a);
        current.push_back(b);
        // The line leaves the rectangle inside this segment, so a later return must start a piece
        // of its own instead of being joined across the outside.
        if (t1 < 1) flush();
    }
    flush();
    return pieces;
}

// A polygon cut to a rectangle, edge by edge.
std::vector<TownXY_t> ClipArea(const std::vector<TownXY_t>& area, const Rect_t& r)
{
    // Crossings stay in doubles through all four passes and are rounded once at the end, so that
    // rounding errors do not build up.
    struct P_t {
        double x, y;
    };
    std::vector<P_t> poly;
    for (const TownXY_t& p : area) poly.push_back({double(p.x), double(p.y)});
    // Each pass cuts the output of the previous one at a single edge. An area that falls into
    // several parts still comes back as one ring, with the parts joined along the edge.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        auto in = [&](const P_t& p) {
            switch (edge) {
            case 0: return p.x >= r.x0;
            case 1: return p.x <= r.x1;
            case 2: return p.y >= r.y0;
            default: return p.y <= r.y1;
            }
        };
        // Called only when one end is inside the edge and the other is not, so the divisor cannot
        // be 0. For (-200, -262) to (0, -270) cut at x = -10, t is 0.95 and y is -269.6, rounded
        // later to -270; the cell on the other side gets the same point.
        auto cross = [&](const P_t& a, const P_t& b) {
            double t = 0;
            switch (edge) {
            case 0: t = (r.x0 - a.x) / (b.x - a.x); break;
            case 1: t = (r.x1 - a.x) / (b.x - a.x); break;
            case 2: t = (r.y0 - a.y) / (b.y - a.y); break;
            default: t = (r.y1 - a.y) / (b.y - a.y); break;
            }
            return P_t{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
        };
        std::vector<P_t> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const P_t& cur = poly[i];
            // The first corner's predecessor is the last one, which closes the ring.
            const P_t& prev = poly[(i + poly.size() - 1) % poly.size()];
            if (in(cur)) {
                // When the ring comes back in, the crossing must go before the corner, or the
                // outline would be out of order.
                if (!in(prev)) out.push_back(cross(prev, cur));
                out.push_back(cur);
            } else if (in(prev)) {
                out.push_back(cross(prev, cur));
            }
        }
        poly = out;
    }
    std::vector<TownXY_t> result;
    for (const P_t& p : poly) {
        const TownXY_t q{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
        // Rounding can make neighbouring corners equal; repeats are left out here, and the pair of
        // last and first just below.
        if (result.empty() || result.back().x != q.x || result.back().y != q.y) result.push_back(q);
    }
    if (result.size() > 1 && result.front().x == result.back().x && result.front().y == result.back().y) result.pop_back();
    // Fewer than three corners enclose nothing. The empty result tells MakeSubdiv to skip the
    // area.
    return result.size() >= 3 ? result : std::vector<TownXY_t>();
}

// A map-unit offset in level units of the given shift, rounded to the nearest.
int ToLevel(int units, unsigned shift)
{
    const int half = shift ? 1 << (shift - 1) : 0;
    // Negative values are rounded by magnitude, so that both sides of the centre behave alike: at
    // shift 4, 24 gives 32 >> 4 = 2 and -24 gives -2. Shifting a negative number directly would
    // round towards minus infinity.
    return units >= 0 ? (units + half) >> shift : -((-units + half) >> shift);
}

// The code page must stay the one BuildMapFiles sets in the label builder, or names such as the
// café's would be stored in one encoding and declared as another.
std::string Latin(const std::string& utf8) { return pal::FromUtf8(1252, utf8); }

struct Cell_t {
    Rect_t rect;
    // Index into kLevels: 0 the whole town, 1 a half, 2 a quarter.
    int depth;
};

// Fills a subdivision with the objects of the town that appear on its level and meet its cell.
support::MapSubdiv_t MakeSubdiv(const Cell_t& cell, std::map<std::string, std::uint32_t>& labels, support::LblBuilder_t& lbl,
                                std::uint32_t harbourProps)
{
    const unsigned shift = 24u - kLevels[cell.depth].bits;
    const std::uint8_t bit = static_cast<std::uint8_t>(4 >> cell.depth);  // overview 4, middle 2, detailed 1
    // The cell's centre, the origin of the offsets below. It must be the same rounded value that
    // goes into s.lon and s.lat, or the objects would shift against the map.
    const int cx = static_cast<int>(std::lround((cell.rect.x0 + cell.rect.x1) / 2));
    const int cy = static_cast<int>(std::lround((cell.rect.y0 + cell.rect.y1) / 2));
    support::MapSubdiv_t s;
    s.lon = kCentreLon + cx;
    s.lat = kCentreLat + cy;
    // The extra step covers what rounding loses. In the overview 580 units become 588 >> 4 = 36
    // steps, only 576 units; with 37 the box reaches 592 and holds the whole town.
    s.halfWidth = static_cast<std::uint16_t>(ToLevel(static_cast<int>(std::ceil((cell.rect.x1 - cell.rect.x0) / 2)), shift) + 1);
    s.halfHeight = static_cast<std::uint16_t>(ToLevel(static_cast<int>(std::ceil((cell.rect.y1 - cell.rect.y0) / 2)), shift) + 1);
    // Adds a name on its first use and hands out the same offset after that. The map is shared by
    // all cells, so the point and the area called "Demo Town" use one label.
    auto label = [&](const std::string& name) {
        auto it = labels.find(name);
        if (it != labels.end()) return it->second;
        const std::uint32_t offset = lbl.AddLabel(Latin(name));
        labels[name] = offset;
        return offset;
    };
    // Cells are half-open, so that a point on a split line belongs to the eastern or northern cell
    // only and is not stored twice on a level. The cells at the town's outer east and north edges
    // include that edge, or points on it would be lost.
    const bool lastColumn = cell.rect.x1 >= kHalfX, lastRow = cell.rect.y1 >= kHalfY;
    for (const TownPoint_t& p : TownPoints()) {
        if (!(p.levels & bit)) continue;
        const bool inX = p.at.x >= cell.rect.x0 && (p.at.x < cell.rect.x1 || (lastColumn && p.at.x <= cell.rect.x1));
        const bool inY = p.at.y >= cell.rect.y0 && (p.at.y < cell.rect.y1 || (lastRow && p.at.y <= cell.rect.y1));
        if (!inX || !inY) continue;
        support::MapPoint_t mp;
        mp.type = p.type;
        // A negative subtype, as "Demo Town" has, means none and sends the point to the indexed
        // list below.
        mp.subtype = p.subtype;
        mp.dlon = static_cast<std::int16_t>(ToLevel(p.at.x - cx, shift));
        mp.dlat = static_cast<std::int16_t>(ToLevel(p.at.y - cy, shift));
        mp.label = label(p.name);
        // The harbour's tide point names its properties record, which names its station.
        if (p.type == 0x1D) {
            // The record replaces the name's offset set above. BuildMapFiles has already put the
            // harbour's name into labels, so looking it up there adds nothing. The test is by
            // type: another point of this type would get the same record.
            mp.info = true;
            mp.label = harbourProps;
        }
        (p.subtype < 0 ? s.indexed : s.points).push_back(mp);
    }
    // Converts a clipped line or area to level units. It returns a shape without deltas when fewer
    // than the minimum of points remain, and the callers test for that.
    auto shape = [&](const TownShape_t& t, const std::vector<TownXY_t>& pts, std::size_t minimum) {
        std::vector<TownXY_t> lv;
        for (const TownXY_t& q : pts) {
            const TownXY_t l{ToLevel(q.x - cx, shift), ToLevel(q.y - cy, shift)};
            // Different points can fall on one level step: at shift 4, offsets 100 and 102 both
            // become 6. Repeats would give zero deltas.
            if (lv.empty() || lv.back().x != l.x || lv.back().y != l.y) lv.push_back(l);
        }
        support::MapShape_t ms;
        // Comes before the label call, so that a shape too small for this level adds no label.
        if (lv.size() < minimum) return ms;
        ms.type = t.type;
        ms.label = label(t.name);
        ms.dlon = static_cast<std::int16_t>(lv[0].x);
        ms.dlat = static_cast<std::int16_t>(lv[0].y);
        // Differences of points already rounded, so their sum lands exactly on each rounded point;
        // rounding each difference by itself would let the error grow along the line.
        for (std::size_t i = 1; i < lv.size(); ++i) ms.deltas.push_back({lv[i].x - lv[i - 1].x, lv[i].y - lv[i - 1].y});
        return ms;
    };
    for (const TownShape_t& t : TownLines()) {
        if (!(t.levels & bit)) continue;
        // One line can enter a cell several times; each piece becomes a line of its own with the
        // same label.
        for (const auto& piece : ClipLine(t.points, cell.rect)) {
            support::MapShape_t ms = shape(t, piece, 2);
            if (!ms.deltas.empty()) s.lines.push_back(ms);
        }
    }
    for (const TownShape_t& t : TownAreas()) {
        if (!(t.levels & bit)) continue;
        const std::vector<TownXY_t> clipped = ClipArea(t.points, cell.rect);
        if (clipped.empty()) continue;
        support::MapShape_t ms = shape(t, clipped, 3);
        // Three distinct corners make two deltas, the least an area needs.
        if (ms.deltas.size() >= 2) s.areas.push_back(ms);
    }
    return s;
}

support::Bytes_t ToBytes(const std::string& s) { return support::Bytes_t(s.begin(), s.end()); }

} // namespace

const std::vector<TownPoint_t>& TownPoints()
{
    // Each entry has the UTF-8 name, type, subtype, position from the town centre and level mask.
    // A position beyond kHalfX or kHalfY lies in no cell and would be left out silently.
    static const std::vector<TownPoint_t> points = {
        {"Demo Town", 0x0B, -1, {0, 20}, kAll},
        {"Demo Town Station", 0x2F, 8, {-150, 268}, kTwo},
        {"St Anne's Hospital", 0x30, 2, {330, 160}, kTwo},
        {"Riverside School", 0x2C, 5, {40, -205}, kDetailed},
        {"Northgate Fuel", 0x2F, 1, {-470, 15}, kDetailed},
        {"Town Hall", 0x30, 3, {150, 40}, kDetailed},
        {"Caf\xC3\xA9 Lumi\xC3\xA8re", 0x2A, 14, {60, 15}, kDetailed},
        {"Post Office", 0x2F, 5, {-60, 110}, kDetailed},
        {"Public Library", 0x2C, 3, {-300, -60}, kDetailed},
        {kHarbourName, 0x1D, 0, {200, -281}, kTwo},
    };
    return points;
}

const std::vector<TownShape_t>& TownLines()
{
    static const std::vector<TownShape_t> lines = {
        {"High Street", 0x04, {{-580, 0}, {-300, 0}, {0, 0}, {300, 10}, {580, 20}}, kAll},
        {"West Road", 0x05, {{-420, -320}, {-420, -120}, {-420, 100}, {-430, 320}}, kTwo},
        {"Station Road", 0x05, {{-150, -230}, {-150, 0}, {-150, 100}, {-150, 265}}, kTwo},
        {"North Street", 0x06, {{-500, 220}, {-150, 220}, {120, 220}, {500, 220}}, kDetailed},
        {"Church Street", 0x06, {{-420, 100}, {-150, 100}, {120, 100}, {300, 100}}, kDetailed},
        {"Mill Lane", 0x06, {{-420, -120}, {-150, -120}, {120, -120}, {400, -120}, {520, -100}}, kDetailed},
        {"Meadow Way", 0x07, {{-300, -230}, {-150, -230}, {120, -230}, {200, -215}}, kDetailed},
        {"Market Street", 0x06, {{120, -230}, {120, -120}, {120, 0}, {120, 100}, {120, 220}}, kDetailed},
        {"Oak Avenue", 0x06, {{400, -120}, {400, 10}, {400, 220}, {420, 320}}, kDetailed},
        {"School Lane", 0x07, {{40, -120}, {40, -200}}, kDetailed},
        {"Linden Walk", 0x16, {{-400, 150}, {-300, 170}, {-170, 160}}, kDetailed},
        {"Vell Valley Railway", 0x14, {{-580, 280}, {-150, 280}, {580, 285}}, kAll},
    };
    return lines;
}

const std::vector<TownShape_t>& TownAreas()
{
    // Rings in map units from the centre, with the first corner not repeated. Parts beyond the
    // town's extent are cut off by ClipArea.
    static const std::vector<TownShape_t> areas = {
        {"Demo Town", 0x01, {{-540, -240}, {-200, -250}, {300, -240}, {560, -200}, {560, 300}, {-100, 310}, {-560, 290}}, kOverview},
        {"Linden Park", 0x17, {{-400, 115}, {-170, 115}, {-170, 205}, {-400, 205}}, kTwo},
        {"Mirror Lake", 0x3C, Ellipse({390, -195}, 90, 35, 12), kAll},
        {"River Vell", 0x46,
         {{-580, -250}, {-400, -255}, {-200, -262}, {0, -270}, {200, -262}, {400, -250}, {580, -245},
          {580, -285}, {400, -290}, {200, -300}, {0, -308}, {-200, -300}, {-400, -292}, {-580, -290}},
         kAll},
    };
    return areas;
}

DemoBox_t TownBox()
{
    // The overview subdivision's box, as the map records it.
    const unsigned shift = 24u - kLevels[0].bits;
    // Must round as MakeSubdiv does for halfWidth and halfHeight at depth 0: 37 << 4 = 592 and 21
    // << 4 = 336 map units.
    const int hw = (ToLevel(kHalfX, shift) + 1) << shift, hh = (ToLevel(kHalfY, shift) + 1) << shift;
    // The factor 256 turns units of 360/2^24 degrees into units of 360/2^32. The north edge,
    // 2449344 * 256 = 627032064, still fits a signed 32-bit integer.
    return {(kCentreLat + hh) * 256, (kCentreLon + hw) * 256, (kCentreLat - hh) * 256, (kCentreLon - hw) * 256};
}

std::vector<DemoFile_t> BuildMapFiles()
{
    support::LblBuilder_t lbl;
    lbl.encoding = 9;
    lbl.codePage = 1252;
    lbl.sortId = 1;
    lbl.sortVersion = 1;
    // Shared by all MakeSubdiv calls, so that a name is stored once for the whole map.
    std::map<std::string, std::uint32_t> labels;

    support::MapDesc_t desc;
    desc.name = kMapName;
    // The same number as the leaf's id in BuildProductFile, which ties the product's entry to this
    // map.
    desc.mapId = kMapNumber;
    desc.year = 2026;
    desc.month = 12;
    desc.day = 1;
    // Keeps the order of kLevels, as the depth of the subdivision tree below follows it.
    for (const LevelDef_t& l : kLevels) desc.levels.push_back({l.number, l.bits});
    const Rect_t town{-double(kHalfX), -double(kHalfY), double(kHalfX), double(kHalfY)};
    // The harbour's name goes in first because AddHarbourTide needs its offset, and MakeSubdiv in
    // turn needs the record that call returns.
    labels[kHarbourName] = lbl.AddLabel(Latin(kHarbourName));
    const std::uint32_t harbour = AddHarbourTide(lbl, labels[kHarbourName]);
    support::MapSubdiv_t top = MakeSubdiv({town, 0}, labels, lbl, harbour);
    // The tree has one overview cell, two halves and four quarters, seven subdivisions in all.
    // Each level covers the whole town again with its own objects.
    for (int column = 0; column < 2; ++column) {
        const Rect_t half = column == 0 ? Rect_t{town.x0, town.y0, double(kSplitX), town.y1}
                                        : Rect_t{double(kSplitX), town.y0, town.x1, town.y1};
        support::MapSubdiv_t middle = MakeSubdiv({half, 1}, labels, lbl, harbour);
        for (int row = 0; row < 2; ++row) {
            // Row 0 is the northern quarter, from kSplitY up; row 1 the southern one.
            const Rect_t quarter = row == 0 ? Rect_t{half.x0, double(kSplitY), half.x1, half.y1}
                                            : Rect_t{half.x0, half.y0, half.x1, double(kSplitY)};
            middle.children.push_back(MakeSubdiv({quarter, 2}, labels, lbl, harbour));
        }
        // This copies the half, so its quarters must already be in it; the same holds for top
        // below.
        top.children.push_back(middle);
    }
    desc.subdivs.push_back(top);
    const DemoBox_t box = TownBox();
    // Back to map units. TownBox multiplied by 256, so the division leaves no remainder.
    desc.north = box.north / 256;
    desc.east = box.east / 256;
    desc.south = box.south / 256;
    desc.west = box.west / 256;
    // Only after the last MakeSubdiv, since each call may still add labels.
    const std::string lblBytes = lbl.Build();
    desc.raw["LBL"] = ToBytes(lblBytes);

    std::vector<DemoFile_t> files;
    for (const auto& [name, bytes] : support::BuildMap(desc).files) files.push_back({name, std::string(bytes.begin(), bytes.end())});
    files.push_back({std::string(kMapName) + ".SRT", support::BuildSrt({support::LatinSrtSection()})});
    return files;
}

std::string BuildMapImage()
{
    std::vector<support::ImageFile_t> files;
    // BuildProductFile runs BuildMapFiles again for its sizes and names. They match the image only
    // as long as BuildMapFiles gives the same bytes on every call.
    for (const DemoFile_t& f : BuildMapFiles()) files.push_back({f.name, f.bytes});
    support::ImageOptions_t options;
    options.description = "VELMOR DEMO MAP";
    return support::BuildImage(files, options);
}

std::string BuildProductFile()
{
    const DemoBox_t box = TownBox();
    support::ProductHeader_t header;
    header.code = kProductCode;
    header.formatVersion = 400;
    header.name = kProductName;
    header.familyVersion = 100;
    header.familyName = kFamilyName;
    header.north = box.north;
    header.east = box.east;
    header.south = box.south;
    header.west = box.west;
    header.routingFlag = 0;  // no routing data in the demo map
    support::ProductFile_t file(header);
    const support::Box_t region{box.north, box.east, box.south, box.west};
    // The region's id, 1, is what leaf.parent refers to below.
    file.Composite(1, 0, region, "Demo County");
    support::LeafRecord_t leaf;
    leaf.id = kMapNumber;
    leaf.parent = 1;
    leaf.box = region;
    leaf.description = "Demo Town";
    leaf.optionalGroups = 2;
    for (const DemoFile_t& f : BuildMapFiles()) {
        // sizes and names are parallel lists: entry i of both describes the same file, so they
        // must be filled together.
        leaf.sizes.push_back(static_cast<std::uint32_t>(f.bytes.size()));
        leaf.names.push_back(f.name);
    }
    file.Leaf(leaf);
    file.Copyrights({"Velmor Demo Map: an invented town, made for demonstration",
                     "Map data (c) 2026 Velmor demo data, free to copy"});
    return file.Signed();
}

DemoLayout_t::DemoLayout_t(const std::string& dir)
{
    if (dir.empty()) throw std::invalid_argument("no folder given");
    // Absolute, because these paths are written into the registry and must not depend on the
    // current folder. From /home/x, "a/../town/" becomes "/home/x/town/" and then loses its slash.
    // The staging functions need that form: they split at the last slash to get parent and name.
    folder = std::filesystem::absolute(dir).lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    registry = folder + "/registry";
    product = folder + "/product";
    tdb = product + "/velmor-demo.tdb";
    maps = product + "/maps";
    image = maps + "/" + kMapName + ".img";
}

namespace {

// Takes a folder, not a layout, so that WriteDemoRegistry can fill hives that still lie in the
// staging folder.
win::RegKey_t MachineHiveIn(const std::string& registryFolder)
{
    return win::RegKey_t(std::make_shared<pal::Registry_t>(registryFolder + "/machine-registry.db", false),
                         "HKEY_LOCAL_MACHINE");
}

win::RegKey_t UserHiveIn(const std::string& registryFolder)
{
    return win::RegKey_t(std::make_shared<pal::Registry_t>(registryFolder + "/user-registry.db", true),
                         "HKEY_CURRENT_USER");
}

// What a folder the demo may be made into holds: nothing, or the parts of an earlier demo.
bool HoldsOnlyDemoParts(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name != "registry" && name != "product") return false;
    }
    // A folder that is missing or cannot be read, or a plain file, counts as false; an empty
    // folder as true. Only the names of the top entries are compared, not what is in them.
    return !ec;
}

// The registry entries, naming the files where they will be (layout), written into the hives
// of registryFolder in one transaction.
void WriteDemoRegistry(const DemoLayout_t& layout, const std::string& registryFolder)
{
    const win::RegKey_t machine = MachineHiveIn(registryFolder);
    // Must exist before the first value is written, so that all entries belong to the transaction
    // committed at the end.
    win::RegBatch_t batch(machine);
    // The paths come from the final layout, not from the staging folder being written to, whose
    // name is gone after the move.
    win::RegKey_t(machine, "Software\\Velmor\\Dovenhall\\Products", win::RegKey_t::KeyCreator_t())
        .SetString("InstallDir", layout.product);
    ProductRegistration_t r;
    r.keyName = kProductKeyName;
    r.tdb = layout.tdb;
    r.bmap = layout.image;  // the only image doubles as the product's base map
    r.loc = layout.maps;
    r.familyKeyName = kFamilyName;
    // The family id is the upper half of the product code: a code of 0x00120003 would give 0x0012.
    r.familyId = static_cast<std::uint16_t>(kProductCode >> 16);
    WriteRegistration(machine, r);
    WriteProgramInstallDir(machine);
    batch.Commit();
}

// Staging folders are named ".<target>.making-<pid>-XXXXXX" beside the target; one whose maker
// is gone (killed half-way) is removed by the next make.
std::string StagingPrefix(const std::string& target)
{
    // For "/home/x/town" this gives ".town.making-"; the process id follows directly, where
    // RemoveAbandonedStaging reads it.
    const std::size_t slash = target.rfind('/');
    return "." + target.substr(slash + 1) + ".making-";
}

void RemoveAbandonedStaging(const std::string& target)
{
    // At least one character is kept, so that the parent of "/town" is "/" and not an empty path.
    const std::string parent = target.substr(0, std::max<std::size_t>(target.rfind('/'), 1));
    const std::string prefix = StagingPrefix(target);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // Reading stops at the dash after the process id. A name without a number gives 0 and is
        // left alone.
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH means it is
        // gone; a refusal for lack of permission means it is running, and its folder stays. Ids of
        // 0 or less would address process groups.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove_all(entry.path(), ignored);
        }
    }
}

// A fresh folder beside the target, on the same file system, with the mode a new folder gets.
std::string MakeStagingFolder(const std::string& target)
{
    RemoveAbandonedStaging(target);
    // Beside the target, since a rename works only within one file system.
    std::string pattern = target.substr(0, target.rfind('/') + 1) + StagingPrefix(target) +
                          std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp fills in the X characters inside pattern itself, so pattern then holds the real
    // name. It makes the folder with mode 0700, which is widened below.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder beside " + target + ": " + std::strerror(errno));
    // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // folder gets 0755.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(pattern.c_str(), 0777 & ~mask);
    return pattern;
}

// Puts the staged folder at the target's place in one step; an earlier demo there goes.
void MoveIntoPlace(const std::string& staged, const std::string& target)
{
    // Enough when the target is missing or an empty folder.
    if (::rename(staged.c_str(), target.c_str()) == 0) return;
    // These two codes mean that the target is a folder with contents; for other failures a swap is
    // not tried.
    if (errno != EEXIST && errno != ENOTEMPTY)
        throw std::runtime_error("cannot move the demo to " + target + ": " + std::strerror(errno));
    // Swaps the two names in one step, so that the target exists throughout, first as the earlier
    // demo and then as the new one.
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        throw std::runtime_error("cannot move the demo to " + target + ": " + std::strerror(errno));
    std::error_code ec;
    // An error is ignored because the new demo already stands. What remains carries this process's
    // id and goes with a later make, once the process has ended.
    std::filesystem::remove_all(staged, ec);  // the earlier demo, now at the staging name
}

} // namespace

win::RegKey_t MachineHive(const DemoLayout_t& layout) { return MachineHiveIn(layout.registry); }

bool HoldsOnlyDemo(const std::string& folder) { return HoldsOnlyDemoParts(folder); }
std::string MakeStagingBeside(const std::string& target) { return MakeStagingFolder(target); }
// Whatever stands at the target is deleted after the swap, so callers check it with HoldsOnlyDemo
// first.
void MoveStagedIntoPlace(const std::string& staged, const std::string& target) { MoveIntoPlace(staged, target); }

void WriteProgramInstallDir(const win::RegKey_t& machine)
{
    // The folder of the running program, so the entry depends on which program makes the demo. The
    // trailing slash goes, except for the root itself.
    std::string programs = pal::FolderOf(pal::ProgramPath());
    if (programs.size() > 1 && programs.back() == '/') programs.pop_back();
    win::RegKey_t(machine, "Software\\Velmor\\Tarvik", win::RegKey_t::KeyCreator_t()).SetString("InstallDir", programs);
}

win::RegKey_t UserHive(const DemoLayout_t& layout) { return UserHiveIn(layout.registry); }

void WriteFileAtomically(const std::string& path, const std::string& bytes)
{
    try {
        pal::ReplaceFileContents(path, bytes, 0644);
    } catch (const pal::SystemError_t& e) {
        // Gives callers one kind of exception for a failed write, like the other failures of
        // MakeDemoProduct.
        throw std::runtime_error(std::string("cannot write ") + e.what());
    }
}

void MakeDemoProduct(const std::string& dir)
{
    const DemoLayout_t layout(dir);
    std::error_code ec;
    // Comes before anything is created, because the move later deletes the old contents. A plain
    // file at the target is refused too, since listing it fails.
    if (std::filesystem::exists(layout.folder, ec) && !HoldsOnlyDemoParts(layout.folder))
        throw std::runtime_error(layout.folder + " holds more than a demo product; give a new or empty folder");
    const std::size_t slash = layout.folder.rfind('/');
    // A target directly under the root has a parent that already exists.
    if (slash > 0) {
        std::filesystem::create_directories(layout.folder.substr(0, slash), ec);
        if (ec) throw std::runtime_error("cannot make the folder " + layout.folder.substr(0, slash) + ": " + ec.message());
    }
    // Everything is made in a staging folder and moved into place whole, so that a demo
    // interrupted half-way never stands at the target.
    const std::string staging = MakeStagingFolder(layout.folder);
    try {
        // The same tree under the staging name: files are written to staged, while layout supplies
        // the paths recorded in the registry.
        const DemoLayout_t staged(staging);
        // Making maps also makes the product folder above it, where the product file goes.
        for (const std::string& folder : {staged.registry, staged.maps}) {
            std::filesystem::create_directories(folder, ec);
            if (ec) throw std::runtime_error("cannot make the folder " + folder + ": " + ec.message());
        }
        WriteFileAtomically(staged.image, BuildMapImage());
        WriteFileAtomically(staged.tdb, BuildProductFile());
        // The hive files the program finds with VELMOR_REGISTRY_DIR set to the registry folder.
        WriteDemoRegistry(layout, staged.registry);
        MoveIntoPlace(staging, layout.folder);
    } catch (...) {
        // If the move failed, staging still holds the new demo and the target is as it was. The
        // error code keeps a failed removal from replacing the exception passed on.
        std::filesystem::remove_all(staging, ec);
        throw;
    }
}

} // namespace demo
