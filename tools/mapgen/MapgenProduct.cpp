// MapgenProduct.cpp - the maps of an extract, their images, the product file and its registry.

#include "MapgenProduct.h"

#include "MapgenDem.h"
#include "MapgenSearch.h"

#include "DemoTown.h"

#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapSrt.h"
#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"

#include "pal/PAL_CodePage.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace mapgen {

namespace {

// Levels, coarsest first: level number, resolution bits and the mask bit of its objects. The
// street level holds the middle level's objects and the streets (MgOnLevel): the map display
// draws a level whose units are at most half a pixel, so the detailed level shows down to about
// 5 m a pixel, the street level down to about 20 m.
struct MgLevel_t {
    std::uint8_t number, bits, mask;
};
constexpr int kMgLevelCount = 4;
constexpr int kMgStreetLevel = 2;
constexpr MgLevel_t kMgLevels[kMgLevelCount] = {{3, 18, kOverview}, {2, 20, kMiddle}, {1, 22, kMiddle}, {0, 24, kDetailed}};
constexpr int kMgDetailedLevel = kMgLevelCount - 1;
// A subdivision is split while it holds more objects or points than these.
constexpr std::size_t kMgMaxObjects = 200;
constexpr std::size_t kMgMaxPoints = 4000;
constexpr std::size_t kMgChunkPoints = 80;  // points per line object at most

struct MgRect_t {
    std::int64_t west, south, east, north;  // map units, east and north exclusive
};

// An object of one level: in level units relative to nothing yet (absolute level units).
struct MgObject_t {
    char kind;  // 'P', 'L', 'A'
    const Feature_t* feature;
    std::vector<std::pair<std::int32_t, std::int32_t>> pts;  // (lon, lat) in level units
    std::int64_t cx, cy;                                     // centre in map units
    std::int32_t piece = -1;  // detailed road pieces: the piece index of its map
    std::uint32_t chunk = 0;  // the part of a long line: 0 first
};

struct MgLeaf_t {
    MgRect_t cell;
    std::vector<std::size_t> objects;
    std::vector<MgLeaf_t*> children;
    support::MapSubdiv_t* subdiv = nullptr;
    std::uint16_t number = 0;
};

std::int32_t MgShifted(std::int32_t units, unsigned shift)
{
    const std::int32_t half = shift ? 1 << (shift - 1) : 0;
    return units >= 0 ? (units + half) >> shift : -((-units + half) >> shift);
}

// The objects of a feature at one level: points as they are, lines in chunks, areas whole.
void MgAddObjects(std::vector<MgObject_t>& out, char kind, const Feature_t& f, unsigned shift, std::int32_t piece)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pts;
    for (const support::RnPos_t& p : f.points) {
        const std::pair<std::int32_t, std::int32_t> q{MgShifted(p.lon, shift), MgShifted(p.lat, shift)};
        if (pts.empty() || pts.back() != q) pts.push_back(q);
    }
    if (kind == 'A' && pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
    const std::size_t minimum = kind == 'P' ? 1 : kind == 'L' ? 2 : 3;
    if (pts.size() < minimum) return;
    std::uint32_t chunk = 0;
    const auto push = [&](std::vector<std::pair<std::int32_t, std::int32_t>> part) {
        std::int64_t minx = part[0].first, maxx = minx, miny = part[0].second, maxy = miny;
        for (const auto& q : part) {
            minx = std::min<std::int64_t>(minx, q.first);
            maxx = std::max<std::int64_t>(maxx, q.first);
            miny = std::min<std::int64_t>(miny, q.second);
            maxy = std::max<std::int64_t>(maxy, q.second);
        }
        // Scaled by multiplying: west and south of zero the values are negative.
        const std::int64_t scale = std::int64_t(1) << shift;
        out.push_back({kind, &f, std::move(part), ((minx + maxx) / 2) * scale, ((miny + maxy) / 2) * scale, piece, chunk++});
    };
    if (kind != 'L' || pts.size() <= kMgChunkPoints) {
        push(std::move(pts));
        return;
    }
    for (std::size_t at = 0; at + 1 < pts.size(); at += kMgChunkPoints - 1) {
        const std::size_t end = std::min(pts.size(), at + kMgChunkPoints);
        push({pts.begin() + static_cast<std::ptrdiff_t>(at), pts.begin() + static_cast<std::ptrdiff_t>(end)});
    }
}

bool MgInside(const MgRect_t& r, std::int64_t x, std::int64_t y) { return x >= r.west && x < r.east && y >= r.south && y < r.north; }

// Splits a cell into leaves of few enough objects (quarters, recursively).
void MgSplit(const MgRect_t& cell, std::vector<std::size_t> members, const std::vector<MgObject_t>& objects,
           std::vector<std::unique_ptr<MgLeaf_t>>& leaves, std::vector<MgLeaf_t*>& out)
{
    std::size_t counts[3] = {0, 0, 0}, points = 0;
    for (std::size_t i : members) {
        const MgObject_t& o = objects[i];
        ++counts[o.kind == 'P' ? 0 : o.kind == 'L' ? 1 : 2];
        points += o.pts.size();
    }
    const bool small = cell.east - cell.west < 64 || cell.north - cell.south < 64;
    if (small || (counts[0] <= kMgMaxObjects && counts[1] <= kMgMaxObjects && counts[2] <= kMgMaxObjects && points <= kMgMaxPoints)) {
        leaves.push_back(std::make_unique<MgLeaf_t>());
        leaves.back()->cell = cell;
        leaves.back()->objects = std::move(members);
        out.push_back(leaves.back().get());
        return;
    }
    const std::int64_t mx = (cell.west + cell.east) / 2, my = (cell.south + cell.north) / 2;
    const MgRect_t quarters[4] = {{cell.west, my, mx, cell.north}, {mx, my, cell.east, cell.north},
                                {cell.west, cell.south, mx, my}, {mx, cell.south, cell.east, my}};
    std::vector<std::size_t> parts[4];
    for (std::size_t i : members)
        for (int q = 0; q < 4; ++q)
            if (MgInside(quarters[q], objects[i].cx, objects[i].cy)) {
                parts[q].push_back(i);
                break;
            }
    for (int q = 0; q < 4; ++q) MgSplit(quarters[q], std::move(parts[q]), objects, leaves, out);
}

// A line of the street level: the streets of towns and villages (line type 0x06: residential,
// unclassified and living streets) and every named service road, track or path, as a map shows
// named streets down to about 20 m a pixel.
bool MgStreet(const Feature_t& f, char kind)
{
    return kind == 'L' && (f.type == 0x06 || (!f.name.empty() && (f.type == 0x07 || f.type == 0x0A || f.type == 0x16)));
}

// Whether a feature is written on the level of the given index (coarsest first).
bool MgOnLevel(const Feature_t& f, char kind, int d)
{
    if ((f.levels & kMgLevels[d].mask) != 0) return true;
    return d == kMgStreetLevel && MgStreet(f, kind);
}

std::string MgLatin(const std::string& utf8) { return pal::FromUtf8(1252, utf8); }

struct MgMapBuild_t {
    support::MapDesc_t desc;
    support::LblBuilder_t lbl;
    std::map<std::string, std::uint32_t> labels;
    std::vector<std::unique_ptr<MgLeaf_t>> leaves;
    std::vector<std::vector<std::uint32_t>> pieceLines;  // per network piece: its line ids
    std::map<std::uint16_t, support::MapSubdiv_t*> subdivOf;  // by subdivision number
    std::map<std::int32_t, std::uint32_t> tideProps;  // point-properties record of each tide site
    support::Bytes_t textTable;  // the Huffman table of the text entities (tide notes), if any
    std::map<const Feature_t*, std::vector<std::uint8_t>> houseRecords;  // house points: their address records
    MapSummary_t summary;

    std::uint32_t Label(const std::string& utf8)
    {
        if (utf8.empty()) return 0;
        auto it = labels.find(utf8);
        if (it != labels.end()) return it->second;
        const std::uint32_t offset = lbl.AddLabel(MgLatin(utf8));
        labels[utf8] = offset;
        return offset;
    }
};

// Fills a subdivision from its leaf: centre and size from the cell and its objects.
void MgFillSubdiv(MgMapBuild_t& b, MgLeaf_t& leaf, const std::vector<MgObject_t>& objects, unsigned shift, bool detailed)
{
    std::int64_t west = leaf.cell.west >> shift, east = (leaf.cell.east - 1) >> shift;
    std::int64_t south = leaf.cell.south >> shift, north = (leaf.cell.north - 1) >> shift;
    for (std::size_t i : leaf.objects)
        for (const auto& q : objects[i].pts) {
            west = std::min<std::int64_t>(west, q.first);
            east = std::max<std::int64_t>(east, q.first);
            south = std::min<std::int64_t>(south, q.second);
            north = std::max<std::int64_t>(north, q.second);
        }
    const std::int64_t cx = (west + east) / 2, cy = (south + north) / 2;
    support::MapSubdiv_t& s = *leaf.subdiv;
    b.subdivOf[leaf.number] = &s;
    s.lon = static_cast<std::int32_t>(cx * (std::int64_t(1) << shift));
    s.lat = static_cast<std::int32_t>(cy * (std::int64_t(1) << shift));
    s.halfWidth = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (east - west) / 2 + 2));
    s.halfHeight = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (north - south) / 2 + 2));
    const auto rel = [](std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -0x7FFF, 0x7FFF)); };
    std::vector<std::pair<const Feature_t*, std::size_t>> plainPoints;  // detailed level: feature, position
    for (std::size_t i : leaf.objects) {
        const MgObject_t& o = objects[i];
        const Feature_t& f = *o.feature;
        if (const auto house = b.houseRecords.find(&f); o.kind == 'P' && house != b.houseRecords.end()) {
            support::MapExtPoint_t p;
            p.type = kHousePointType;
            p.subtype = kHousePointSubtype;
            p.dlon = rel(o.pts[0].first - cx);
            p.dlat = rel(o.pts[0].second - cy);
            p.info = house->second;
            s.extPoints.push_back(std::move(p));
            ++b.summary.housePoints;
            continue;
        }
        if (o.kind == 'P') {
            support::MapPoint_t p;
            p.type = f.type;
            p.subtype = f.subtype;
            p.dlon = rel(o.pts[0].first - cx);
            p.dlat = rel(o.pts[0].second - cy);
            p.label = b.Label(f.name);
            // A tide point names its properties record, which names the point and its station.
            if (const auto tide = b.tideProps.find(f.tide); tide != b.tideProps.end()) {
                p.info = true;
                p.label = tide->second;
            }
            (f.subtype < 0 ? s.indexed : s.points).push_back(p);
            ++b.summary.points;
            // Object ids of the detailed points: indexed points first, then the others.
            if (detailed && !f.points.empty()) {
                if (f.subtype < 0)
                    b.summary.pointObjects.emplace(std::make_tuple(f.name, f.points[0].lat, f.points[0].lon),
                                                   std::uint32_t(leaf.number) << 16 | static_cast<std::uint32_t>(s.indexed.size()));
                else
                    plainPoints.push_back({&f, s.points.size()});
            }
            continue;
        }
        support::MapShape_t sh;
        sh.type = f.type;
        sh.direction = o.kind == 'L' && f.oneWay;
        sh.label = b.Label(f.name);
        sh.dlon = rel(o.pts[0].first - cx);
        sh.dlat = rel(o.pts[0].second - cy);
        for (std::size_t k = 1; k < o.pts.size(); ++k)
            sh.deltas.push_back({o.pts[k].first - o.pts[k - 1].first, o.pts[k].second - o.pts[k - 1].second});
        if (o.kind == 'L') {
            s.lines.push_back(sh);
            ++b.summary.lines;
            if (detailed && o.piece >= 0) {
                // In the order of the piece's parts, whichever subdivision each part lies in.
                std::vector<std::uint32_t>& ids = b.pieceLines[static_cast<std::size_t>(o.piece)];
                if (ids.size() <= o.chunk) ids.resize(o.chunk + 1u, 0);
                ids[o.chunk] = static_cast<std::uint32_t>(leaf.number) << 16 | static_cast<std::uint32_t>(s.lines.size());
            }
        } else {
            s.areas.push_back(sh);
            ++b.summary.areas;
        }
    }
    for (const auto& [f, k] : plainPoints)
        b.summary.pointObjects.emplace(std::make_tuple(f->name, f->points[0].lat, f->points[0].lon),
                                       std::uint32_t(leaf.number) << 16 | static_cast<std::uint32_t>(s.indexed.size() + k));
}

// Widens a subdivision's box to hold the boxes of its children (filled before): the level walk
// reaches a subdivision only through its parent, and an object of a child that leaves the
// parent's box (a road whose centre lies in the parent's cell but which runs on beyond it) would
// be found only by a search whose rectangle still meets the parent. The centre stays, as the
// objects' positions are relative to it; the half sizes grow to the farther side of a child's box.
void MgCoverChildren(MgLeaf_t& leaf, unsigned shift, unsigned childShift)
{
    support::MapSubdiv_t& s = *leaf.subdiv;
    const std::int64_t unit = std::int64_t(1) << shift;
    std::int64_t halfWidth = s.halfWidth, halfHeight = s.halfHeight;
    for (const MgLeaf_t* child : leaf.children) {
        const support::MapSubdiv_t& c = *child->subdiv;
        const std::int64_t w = std::int64_t(c.halfWidth ? c.halfWidth : 0x8000) << childShift;
        const std::int64_t h = std::int64_t(c.halfHeight ? c.halfHeight : 0x8000) << childShift;
        const std::int64_t needWidth = std::max<std::int64_t>(std::int64_t(s.lon) - (c.lon - w), std::int64_t(c.lon) + w - s.lon);
        const std::int64_t needHeight = std::max<std::int64_t>(std::int64_t(s.lat) - (c.lat - h), std::int64_t(c.lat) + h - s.lat);
        halfWidth = std::max(halfWidth, (needWidth + unit - 1) / unit);
        halfHeight = std::max(halfHeight, (needHeight + unit - 1) / unit);
    }
    s.halfWidth = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, halfWidth));
    s.halfHeight = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, halfHeight));
}

// The map's city table, numbered as the search index numbers it: a city whose place point the
// map holds is given by that point (point index, subdivision, the index's high bits in the
// language word), the others by their name's label. Each city lies in its region, else in the
// country (record 1, when there is one); the region table lists the cities' regions.
void MgCityTable(MgMapBuild_t& b, const HouseNumbering_t& numbering, const std::vector<HousePlace_t>& places, std::uint32_t mapIndex,
                 const std::string& country)
{
    if (!country.empty()) {
        const std::uint32_t label = b.Label(country);
        for (int k = 0; k < 3; ++k) b.lbl.countries.bytes.push_back(static_cast<char>(label >> (8 * k)));
        b.lbl.countries.recSize = 3;
    }
    const std::vector<std::string> regions = HouseMapRegions(numbering, places, mapIndex);
    for (const std::string& r : regions) {
        const std::uint32_t label = b.Label(r);
        const std::uint32_t countryNumber = country.empty() ? 0 : 1;
        for (int k = 0; k < 2; ++k) b.lbl.regions.bytes.push_back(static_cast<char>(countryNumber >> (8 * k)));
        for (int k = 0; k < 3; ++k) b.lbl.regions.bytes.push_back(static_cast<char>(label >> (8 * k)));
    }
    if (!regions.empty()) b.lbl.regions.recSize = 5;
    std::string& out = b.lbl.cities.bytes;
    for (std::uint32_t place : numbering.cities.at(mapIndex)) {
        const HousePlace_t& p = places.at(place);
        const auto it = b.summary.pointObjects.find(std::make_tuple(p.name, p.pos.lat, p.pos.lon));
        const auto region = std::find(regions.begin(), regions.end(), p.region);
        std::uint32_t first = b.Label(p.name), word = 0;
        std::uint32_t parent = region != regions.end() ? static_cast<std::uint32_t>(region - regions.begin() + 1)
                               : country.empty()      ? 0u
                                                      : 0x4000u | 1u;
        if (it != b.summary.pointObjects.end() && (it->second & 0xFFFF) <= 0xFFF) {
            const std::uint32_t index = it->second & 0xFFFF;
            first = (index & 0xFF) | (it->second >> 16) << 8;
            parent |= 0x8000;
            word = (index >> 8) << 8;
        }
        for (int k = 0; k < 3; ++k) out.push_back(static_cast<char>(first >> (8 * k)));
        for (std::uint32_t v : {parent, word})
            for (int k = 0; k < 2; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
    }
    b.lbl.cities.recSize = 7;
    b.lbl.citiesWord = 0x80000000u | 1u;  // in the order of the search index, not by name; language words
}

// The postal-code suffix table of the map's LBL: a group per postal code of the map (its
// record number, one entry, no suffix characters: the text is the code's label), the entry
// count coded with the map's first Huffman table (4-bit codes of the symbols 0 to 15). The
// groups' byte offsets go to the summary for the index's address data.
void MgPostalSuffixes(MgMapBuild_t& b, const std::vector<std::string>& codes)
{
    if (codes.empty()) return;
    std::string table;
    unsigned used = 8;
    const auto put = [&](std::uint32_t value, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            if (used == 8) {
                table.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1) table.back() = static_cast<char>(table.back() | (0x80 >> used));
            ++used;
        }
    };
    unsigned w = 1;
    while (w < 32 && ((codes.size() - 1) >> w)) ++w;
    for (std::size_t k = 0; k < codes.size(); ++k) {
        b.summary.postalGroups.push_back(static_cast<std::uint32_t>(table.size()));
        put(0, 1);
        put(0, 4);  // one entry: symbol 0
        put(static_cast<std::uint32_t>(k), w);
        used = 8;  // fill to the next byte
    }
    support::Bytes_t& lbl = b.desc.raw["LBL"];
    const auto at = static_cast<std::uint32_t>(lbl.size());
    lbl.insert(lbl.end(), table.begin(), table.end());
    support::PutLe(lbl, 0x14E, at, 4);
    support::PutLe(lbl, 0x152, static_cast<std::uint32_t>(table.size()), 4);
    support::PutLe(lbl, 0x156, 0, 4);  // table 0, no suffix characters, characters present
    std::vector<std::uint32_t> symbols;
    for (std::uint32_t i = 0; i < 16; ++i) symbols.push_back(i);
    b.desc.tables = {support::HuffTable(0, 4, 8, false, {{0, 4, 0}}, {}, symbols)};
}

// The notes of the tide sites that have them as the map's text entities, a paragraph a part with
// its line breaks as the parts mark them; the text entity of each such site. The parts' Huffman
// table waits in textTable for the map's table section (MgTextEntityTable).
std::map<std::int32_t, std::uint32_t> MgTideNotes(MgMapBuild_t& b, const std::vector<std::int32_t>& sites, const TideData_t& tides)
{
    std::vector<std::vector<support::TextEntityPart_t>> entities;
    std::vector<std::int32_t> owners;
    for (std::int32_t i : sites) {
        const TideSite_t& site = tides.sites[static_cast<std::size_t>(i)];
        if (site.notes.empty()) continue;
        std::vector<support::TextEntityPart_t> parts;
        for (const std::string& paragraph : site.notes) {
            std::string text = MgLatin(paragraph);
            std::replace(text.begin(), text.end(), '\n', '\x03');
            parts.push_back({text, 0});
        }
        entities.push_back(std::move(parts));
        owners.push_back(i);
    }
    std::map<std::int32_t, std::uint32_t> out;
    if (entities.empty()) return out;
    support::TextEntityTable_t table = support::BuildTextEntities(entities);
    b.lbl.textEntities.bytes = table.bytes;
    b.textTable = std::move(table.huffman);
    for (std::size_t k = 0; k < owners.size(); ++k) out[owners[k]] = table.offsets[k];
    b.summary.tideNotes = static_cast<std::uint32_t>(owners.size());
    return out;
}

// Appends the text entities' Huffman table to the map's tables and names it in the LBL header as
// the parts' default table (after the other tables of the map are set).
void MgTextEntityTable(MgMapBuild_t& b)
{
    if (b.textTable.empty()) return;
    const std::size_t number = b.desc.tables.size();
    if (number > 7) throw std::runtime_error("a map with more than seven Huffman tables before its text entities");
    b.desc.tables.push_back(b.textTable);
    support::Bytes_t& lbl = b.desc.raw["LBL"];
    lbl.at(0xEB) = static_cast<std::uint8_t>(number);  // text entities: default table (bits 0-2)
}

// The map's tide table with the stations of its tide points (and the reference stations of its
// subordinate ones), and a properties record per point that names its station.
void MgTideTable(MgMapBuild_t& b, const std::vector<const Feature_t*>& features, const TideData_t& tides)
{
    std::vector<std::int32_t> sites;
    std::map<std::uint32_t, std::uint32_t> offsetOf;  // station -> its offset in the table
    support::TideTableBuilder_t table;
    for (const Feature_t* f : features) {
        if (f->tide < 0) continue;
        sites.push_back(f->tide);
        const std::uint32_t station = tides.sites.at(static_cast<std::size_t>(f->tide)).station;
        if (!offsetOf.count(station)) offsetOf[station] = table.AddStation(tides.stations.at(station));
    }
    if (sites.empty()) return;
    const auto length = static_cast<std::uint32_t>(table.Bytes().size());
    b.lbl.tides.bytes = table.Bytes();
    b.lbl.pointProps.word = support::kTidePointPropsWord;
    const std::map<std::int32_t, std::uint32_t> notes = MgTideNotes(b, sites, tides);
    for (std::int32_t i : sites) {
        const TideSite_t& site = tides.sites[static_cast<std::size_t>(i)];
        const auto text = notes.find(i);
        const std::string block = support::TidePointBlock(offsetOf[site.station], length, site.correction,
                                                          text == notes.end() ? std::nullopt : std::optional(text->second));
        b.tideProps[i] = b.lbl.AddPointProps(support::TidePointProps(b.Label(site.name), block));
    }
    b.summary.tidePoints = static_cast<std::uint32_t>(sites.size());
    b.summary.tideBytes = length;
}

// The map of one grid cell: its features, road pieces and routing data as subfiles.
std::vector<support::ImageFile_t> MgMapFiles(const Extract_t& e, support::RnMap_t& m, const std::vector<const Feature_t*>& features,
                                                const Options_t& options, const DemRaster_t* dem, MapSummary_t* summary,
                                                const std::map<std::size_t, std::vector<HouseFoot_t>>* feet,
                                                const std::map<std::uint32_t, std::vector<std::string>>* houseNames,
                                                const HouseNumbering_t* numbering, std::uint32_t mapIndex)
{
    MgMapBuild_t b;
    b.lbl.encoding = 9;
    b.lbl.codePage = 1252;
    b.lbl.sortId = 1;
    b.lbl.sortVersion = 1;
    // Road pieces as lines, each piece named by its road.
    std::vector<Feature_t> roadLines;
    roadLines.reserve(m.pieces.size());
    for (const support::RnPiece_t& piece : m.pieces) {
        const support::RnRoad_t& road = e.network.roads[piece.road];
        Feature_t f;
        f.type = road.lineType;
        f.name = road.names.empty() ? "" : road.names[0];
        f.points = piece.points;
        f.levels = e.roadLevels[piece.road];
        f.oneWay = road.oneWay;
        roadLines.push_back(std::move(f));
    }
    b.pieceLines.assign(m.pieces.size(), {});
    // The map's city and postal-code tables, numbered as the search index numbers them; the
    // cities and postal codes of the addresses in this map.
    HousePlaceIds_t placeIds;
    const bool placesGiven = numbering && options.places && options.houses && !options.houses->empty();
    if (numbering && options.places) {
        for (std::uint32_t place : numbering->cities.at(mapIndex)) b.Label(options.places->at(place).name);
        // The records follow once the points are placed (below): a city whose point is in the map
        // is given by that point.
        for (const std::string& code : numbering->postals.at(mapIndex)) b.lbl.AddPostalCode(b.Label(code));
        placeIds.cities = static_cast<std::uint32_t>(numbering->cities[mapIndex].size());
        placeIds.postals = static_cast<std::uint32_t>(numbering->postals[mapIndex].size());
        if (options.houses) {
            // Only the houses whose numbers lie on this map's roads are looked up; the others
            // are never read here.
            if (feet)
                for (const auto& piece : *feet)
                    for (const HouseFoot_t& foot : piece.second) {
                        const HouseAddress_t& a = options.houses->at(foot.address);
                        const std::int32_t place = HouseNearestPlace(*numbering, *options.places, a.pos);
                        placeIds.city[foot.address] = HouseCityRecord(*numbering, place, mapIndex);
                        const auto postal = numbering->postalId.find({a.postcode, mapIndex});
                        placeIds.postal[foot.address] = postal == numbering->postalId.end() ? -1 : static_cast<std::int32_t>(postal->second);
                    }
        }
    }
    // House numbers: their feet become marked points of the detailed lines.
    std::map<std::size_t, std::set<std::pair<std::int32_t, std::int32_t>>> houseMarks;
    std::map<std::size_t, std::vector<HouseFoot_t>> houseFeet;
    if (feet)
        for (const auto& [p, list] : *feet) {
            houseFeet[p] = list;
            houseMarks[p] = HouseInsertFeet(roadLines.at(p).points, houseFeet[p]);
        }
    // Each house with a number on a road of this map stands as an address point of its own.
    std::vector<Feature_t> housePoints;
    if (feet && options.houses) {
        std::set<std::uint32_t> houses;
        for (const auto& [p, list] : houseFeet)
            for (const HouseFoot_t& foot : list) houses.insert(foot.address);
        housePoints.reserve(houses.size());
        for (std::uint32_t i : houses) {
            const HouseAddress_t& a = options.houses->at(i);
            Feature_t f;
            f.name = a.number;
            f.points = {a.pos};
            housePoints.push_back(std::move(f));
            const auto cityOf = placeIds.city.find(i), postalOf = placeIds.postal.find(i);
            const std::int32_t city = cityOf == placeIds.city.end() ? -1 : cityOf->second;
            const std::int32_t postal = postalOf == placeIds.postal.end() ? -1 : postalOf->second;
            b.houseRecords[&housePoints.back()] =
                HouseAddressRecord(b.Label(HouseNumberLabel(a.number)), b.Label(a.street), city, placeIds.cities, postal, placeIds.postals);
        }
    }
    // The map's box: its cell widened by everything in it.
    MgRect_t box{m.west, m.south, m.east, m.north};
    const auto widen = [&](const Feature_t& f) {
        for (const support::RnPos_t& p : f.points) {
            box.west = std::min<std::int64_t>(box.west, p.lon);
            box.east = std::max<std::int64_t>(box.east, p.lon + 1);
            box.south = std::min<std::int64_t>(box.south, p.lat);
            box.north = std::max<std::int64_t>(box.north, p.lat + 1);
        }
    };
    for (const Feature_t* f : features) widen(*f);
    for (const Feature_t& f : roadLines) widen(f);
    for (const Feature_t& f : housePoints) widen(f);
    b.summary.west = box.west;
    b.summary.south = box.south;
    b.summary.east = box.east;
    b.summary.north = box.north;
    if (options.tides) MgTideTable(b, features, *options.tides);
    // The engine takes a DEM that marks samples without elevation, in a routable map, to cover
    // only the map's coverage areas (background areas): the map's box stands as one, on every
    // level, or a route profile finds no elevation anywhere in the map.
    std::vector<Feature_t> coverage;
    if (dem && std::any_of(dem->heights.begin(), dem->heights.end(), [](float h) { return std::isnan(h); })) {
        Feature_t f;
        f.type = 0x4B;
        f.levels = kDetailed | kMiddle | kOverview;
        const auto at = [](std::int64_t lat, std::int64_t lon) {
            return support::RnPos_t{static_cast<std::int32_t>(lat), static_cast<std::int32_t>(lon)};
        };
        f.points = {at(box.south, box.west), at(box.south, box.east), at(box.north, box.east), at(box.north, box.west)};
        coverage.push_back(std::move(f));
    }

    b.desc.name = m.name;
    b.desc.mapId = m.number;
    b.desc.year = 2026;
    b.desc.month = 12;
    b.desc.day = 1;
    b.desc.treFlags = 1;  // routable
    for (const MgLevel_t& l : kMgLevels) b.desc.levels.push_back({l.number, l.bits});
    // Level by level, coarsest first: each subdivision's objects split among its children.
    std::vector<MgLeaf_t*> parents;
    std::vector<std::vector<MgObject_t>> objects(kMgLevelCount);
    std::vector<std::vector<MgLeaf_t*>> byLevel(kMgLevelCount);
    // Each feature's kind follows from the list it lies in.
    for (int d = 0; d < kMgLevelCount; ++d) {
        const unsigned shift = 24u - kMgLevels[d].bits;
        for (const Feature_t* f : features) {
            const char kind = f >= e.points.data() && f < e.points.data() + e.points.size()   ? 'P'
                              : f >= e.lines.data() && f < e.lines.data() + e.lines.size() ? 'L'
                                                                                             : 'A';
            if (MgOnLevel(*f, kind, d)) MgAddObjects(objects[d], kind, *f, shift, -1);
        }
        for (std::size_t p = 0; p < roadLines.size(); ++p)
            if (MgOnLevel(roadLines[p], 'L', d))
                MgAddObjects(objects[d], 'L', roadLines[p], shift, d == kMgDetailedLevel ? static_cast<std::int32_t>(p) : -1);
        if (d == kMgDetailedLevel)
            for (const Feature_t& f : housePoints) MgAddObjects(objects[d], 'P', f, shift, -1);
        for (const Feature_t& f : coverage) MgAddObjects(objects[d], 'A', f, shift, -1);
    }
    for (int d = 0; d < kMgLevelCount; ++d) {
        std::vector<MgLeaf_t*> level;
        if (d == 0) {
            std::vector<std::size_t> all(objects[0].size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
            MgSplit(box, all, objects[0], b.leaves, level);
        } else {
            // Each object goes to the parent whose cell holds its centre.
            std::vector<std::vector<std::size_t>> of(parents.size());
            for (std::size_t i = 0; i < objects[d].size(); ++i) {
                std::size_t best = 0;
                for (std::size_t p = 0; p < parents.size(); ++p)
                    if (MgInside(parents[p]->cell, objects[d][i].cx, objects[d][i].cy)) {
                        best = p;
                        break;
                    }
                of[best].push_back(i);
            }
            for (std::size_t p = 0; p < parents.size(); ++p) {
                std::vector<MgLeaf_t*> kids;
                MgSplit(parents[p]->cell, of[p], objects[d], b.leaves, kids);
                parents[p]->children = kids;
                level.insert(level.end(), kids.begin(), kids.end());
            }
        }
        byLevel[d] = level;
        parents = level;
    }
    // Subdivisions numbered as the map numbers them: level by level, children in parent order.
    std::uint16_t number = 1;
    for (auto& level : byLevel)
        for (MgLeaf_t* leaf : level) {
            if (number == 0xFFFF) throw std::out_of_range("map " + m.name + " needs too many subdivisions");
            leaf->number = number++;
        }
    b.summary.subdivisions = number - 1u;
    // The description tree, then its contents (pointers into it stay valid once it is built).
    std::map<MgLeaf_t*, support::MapSubdiv_t*> where;
    b.desc.subdivs.resize(byLevel[0].size());
    for (std::size_t i = 0; i < byLevel[0].size(); ++i) where[byLevel[0][i]] = &b.desc.subdivs[i];
    for (int d = 0; d + 1 < kMgLevelCount; ++d)
        for (MgLeaf_t* leaf : byLevel[d]) {
            support::MapSubdiv_t* s = where[leaf];
            s->children.resize(leaf->children.size());
            for (std::size_t k = 0; k < leaf->children.size(); ++k) where[leaf->children[k]] = &s->children[k];
        }
    for (int d = 0; d < kMgLevelCount; ++d)
        for (MgLeaf_t* leaf : byLevel[d]) {
            leaf->subdiv = where[leaf];
            MgFillSubdiv(b, *leaf, objects[d], 24u - kMgLevels[d].bits, d == kMgDetailedLevel);
        }
    // Each box holds its children's, the finest parents first so that a box holds all below it.
    for (int d = kMgLevelCount - 2; d >= 0; --d)
        for (MgLeaf_t* leaf : byLevel[d]) MgCoverChildren(*leaf, 24u - kMgLevels[d].bits, 24u - kMgLevels[d + 1].bits);
    // The subdivisions hold their objects now: the level objects, the lines and house points
    // they were made of and the tree of leaves go before the routing data is encoded.
    decltype(objects)().swap(objects);
    decltype(byLevel)().swap(byLevel);
    decltype(parents)().swap(parents);
    decltype(where)().swap(where);
    decltype(b.leaves)().swap(b.leaves);
    decltype(b.houseRecords)().swap(b.houseRecords);
    decltype(housePoints)().swap(housePoints);
    decltype(roadLines)().swap(roadLines);
    decltype(coverage)().swap(coverage);
    for (std::vector<std::uint32_t>& ids : b.pieceLines) ids.erase(std::remove(ids.begin(), ids.end(), 0u), ids.end());
    if (numbering && options.places) MgCityTable(b, *numbering, *options.places, mapIndex, options.country);
    b.desc.north = static_cast<std::int32_t>(box.north);
    b.desc.south = static_cast<std::int32_t>(box.south);
    b.desc.east = static_cast<std::int32_t>(box.east);
    b.desc.west = static_cast<std::int32_t>(box.west);

    // The lines of pieces with numbers mark their number nodes.
    for (const auto& [p, marks] : houseMarks)
        for (std::uint32_t id : b.pieceLines[p]) {
            const auto at = b.subdivOf.find(static_cast<std::uint16_t>(id >> 16));
            const std::size_t index = id & 0xFFFF;
            if (at == b.subdivOf.end() || index == 0 || index > at->second->lines.size()) continue;
            support::MapShape_t& line = at->second->lines[index - 1];
            const auto pts = HouseLinePoints(line, at->second->lat, at->second->lon);
            line.flagBits = true;
            line.pointFlags.assign(pts.size(), 0);
            for (std::size_t k = 0; k < pts.size(); ++k) line.pointFlags[k] = marks.count(pts[k]) ? 1 : 0;
        }
    // The lines of a road with node data mark its steps (the routing nodes of its one piece in
    // the map), each point once where lines meet; roads whose lines mark house-number nodes
    // carry no node data.
    std::set<std::uint32_t> houseRoads;
    for (const auto& [p, marks] : houseMarks) houseRoads.insert(m.pieces[p].road);
    std::map<std::uint32_t, unsigned> piecesOfRoad;
    for (const support::RnPiece_t& piece : m.pieces) ++piecesOfRoad[piece.road];
    for (std::size_t p = 0; p < m.pieces.size() && p < b.pieceLines.size(); ++p) {
        const support::RnPiece_t& piece = m.pieces[p];
        if (houseRoads.count(piece.road) || piecesOfRoad[piece.road] != 1) continue;
        // The lines follow the piece's points in order, each from the point where the one
        // before it ended (that shared point is marked once, in the earlier line).
        std::size_t next = 0;
        for (std::uint32_t id : b.pieceLines[p]) {
            const auto at = b.subdivOf.find(static_cast<std::uint16_t>(id >> 16));
            const std::size_t index = id & 0xFFFF;
            if (at == b.subdivOf.end() || index == 0 || index > at->second->lines.size()) continue;
            support::MapShape_t& line = at->second->lines[index - 1];
            const auto pts = HouseLinePoints(line, at->second->lat, at->second->lon);
            line.flagBits = true;
            line.pointFlags.assign(pts.size(), 0);
            const auto pointAt = [&piece](std::size_t k) { return std::make_pair(piece.points[k].lat, piece.points[k].lon); };
            for (std::size_t k = 0; k < pts.size(); ++k) {
                if (k == 0 && next > 0 && pts[0] == pointAt(next - 1)) continue;
                if (next >= piece.points.size() || pts[k] != pointAt(next)) continue;
                line.pointFlags[k] = next < piece.steps.size() && piece.steps[next] ? 1 : 0;
                ++next;
            }
        }
    }
    // Routing data: NET records name the detailed lines of their pieces.
    support::RnEncoding_t enc;
    enc.nodeData = [&houseRoads, &piecesOfRoad](std::uint32_t road) {
        const auto it = piecesOfRoad.find(road);
        return !houseRoads.count(road) && it != piecesOfRoad.end() && it->second == 1;
    };
    enc.compact = options.compact;
    enc.label = [&b](const std::string& text) { return b.Label(text); };
    enc.lineIds = [&b](std::size_t piece) { return b.pieceLines.at(piece); };
    std::map<std::uint32_t, std::vector<std::size_t>> housePieces;  // per road with numbers
    for (const auto& [p, list] : houseMarks) housePieces[m.pieces[p].road].push_back(p);
    if (feet)
        enc.address = [&](std::uint32_t road, support::AddrData_t* out) {
            const auto it = housePieces.find(road);
            if (it == housePieces.end()) return false;
            // The road's lines in the order its record lists them (every piece of the road).
            std::vector<HouseLine_t> lines;
            std::vector<const HouseFoot_t*> roadFeet;
            for (std::size_t p = 0; p < m.pieces.size(); ++p) {
                if (m.pieces[p].road != road) continue;
                for (std::uint32_t id : b.pieceLines[p]) {
                    if (lines.size() == 127) break;
                    const auto at = b.subdivOf.find(static_cast<std::uint16_t>(id >> 16));
                    const std::size_t index = id & 0xFFFF;
                    if (at == b.subdivOf.end() || index == 0 || index > at->second->lines.size()) continue;
                    const support::MapShape_t& line = at->second->lines[index - 1];
                    lines.push_back({HouseLinePoints(line, at->second->lat, at->second->lon), line.pointFlags});
                }
                if (const auto f = houseFeet.find(p); f != houseFeet.end())
                    for (const HouseFoot_t& foot : f->second) roadFeet.push_back(&foot);
            }
            return HouseRoadAddress(lines, roadFeet, *options.houses, out, &b.summary.houses,
                                    placesGiven ? &placeIds : nullptr);
        };
    // The roads' names in the NET records include the streets whose numbers they carry.
    // (Given beside the network: a copy of it with those names would be as large as it.)
    const auto namesOf = [&](std::uint32_t road) -> const std::vector<std::string>& {
        if (houseNames)
            if (const auto it = houseNames->find(road); it != houseNames->end()) return it->second;
        return e.network.roads[road].names;
    };
    if (houseNames) enc.names = [&namesOf](std::uint32_t road) { return &namesOf(road); };
    support::EncodeRoadMap(e.network, m, enc);
    b.summary.pathBans = m.pathBansWritten;
    b.summary.longPaths = m.longPathsWritten;
    if (feet) {
        std::vector<HouseRoadName_t> named;
        for (std::uint32_t r : m.roads) {
            const std::vector<std::string>& names = namesOf(r);
            if (m.roadOffsets.at(r) == support::kRnNone) continue;
            for (std::size_t k = 0; k < names.size() && k < 4; ++k)
                if (!names[k].empty()) named.push_back({m.roadOffsets[r], static_cast<std::uint8_t>(k), MgLatin(names[k])});
        }
        HouseRoadNameTable(m.net, std::move(named), ProductSortTable());
    }
    b.summary.labels = b.labels;
    // The detailed lines of a road name its NET record (whose labels are the road's names), as
    // routable lines do: the road finder of route calculations goes from a line to its road.
    for (std::size_t p = 0; p < m.pieces.size() && p < b.pieceLines.size(); ++p) {
        const std::uint32_t offset = m.roadOffsets.at(m.pieces[p].road);
        if (offset == support::kRnNone || offset > 0x3FFFFF) continue;
        for (std::uint32_t id : b.pieceLines[p]) {
            const auto at = b.subdivOf.find(static_cast<std::uint16_t>(id >> 16));
            const std::size_t index = id & 0xFFFF;
            if (at == b.subdivOf.end() || index == 0 || index > at->second->lines.size()) continue;
            support::MapShape_t& line = at->second->lines[index - 1];
            line.netRoad = true;
            line.label = offset;
        }
    }
    b.desc.raw["NET"] = m.net;
    b.desc.raw["NOD"] = m.nod;
    const std::string lbl = b.lbl.Build();
    b.desc.raw["LBL"] = support::Bytes_t(lbl.begin(), lbl.end());
    if (numbering && options.places) MgPostalSuffixes(b, numbering->postals.at(mapIndex));
    MgTextEntityTable(b);
    // Elevations for the two detailed levels: the raster's spacing, then twice it.
    if (dem) {
        support::Bytes_t bytes = MakeDemSubfile(*dem, static_cast<std::int32_t>(box.north * 256), static_cast<std::int32_t>(box.east * 256),
                                                static_cast<std::int32_t>(box.south * 256), static_cast<std::int32_t>(box.west * 256),
                                                {{0, 1}, {1, 2}});
        b.summary.demBytes = bytes.size();
        if (!bytes.empty()) b.desc.raw["DEM"] = std::move(bytes);
    }

    std::vector<support::ImageFile_t> files;
    for (const auto& [name, bytes] : support::BuildMap(b.desc).files) files.push_back({name, std::string(bytes.begin(), bytes.end())});
    files.push_back({m.name + ".SRT", ProductSortTable()});
    b.summary.name = m.name;
    b.summary.nodes = static_cast<std::uint32_t>(m.nodes.size());
    for (const support::RnNode_t& n : m.nodes) b.summary.boundaryNodes += n.boundary ? 1 : 0;
    b.summary.links = static_cast<std::uint32_t>(m.links.size());
    b.summary.records = m.records;
    b.summary.roads = static_cast<std::uint32_t>(m.roads.size());
    *summary = b.summary;
    return files;
}

// The index of the map whose cell holds a position (the nearest cell when none does).
std::size_t MgMapOf(const std::vector<support::RnMap_t>& maps, std::int64_t lon, std::int64_t lat)
{
    std::size_t best = 0;
    std::int64_t bestDist = -1;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const support::RnMap_t& m = maps[i];
        const std::int64_t dx = lon < m.west ? m.west - lon : lon >= m.east ? lon - m.east + 1 : 0;
        const std::int64_t dy = lat < m.south ? m.south - lat : lat >= m.north ? lat - m.north + 1 : 0;
        const std::int64_t d = dx + dy;
        if (bestDist < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
        if (d == 0) break;
    }
    return best;
}

support::Box_t MgSemicircles(std::int64_t north, std::int64_t east, std::int64_t south, std::int64_t west)
{
    const auto s = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v * 256, INT32_MIN, INT32_MAX)); };
    return {s(north), s(east), s(south), s(west)};
}

// A plan without spare room, named as its map's image and subfiles are: by its number in 8
// digits, zeros before a family's smaller numbers, as the transfer tool and the devices look a
// map up.
void MgTrimPlan(support::RnMap_t& m)
{
    m.nodes.shrink_to_fit();
    m.links.shrink_to_fit();
    m.roads.shrink_to_fit();
    m.pieces.shrink_to_fit();
    for (support::RnPiece_t& p : m.pieces) {
        p.points.shrink_to_fit();
        p.nodes.shrink_to_fit();
        p.steps.shrink_to_fit();
    }
    char name[16];
    std::snprintf(name, sizeof name, "%08u", m.number);
    m.name = name;
}

// A written map's nodes, links, pieces and encoded data, freed; its name, number and box stay.
void MgReleasePlan(support::RnMap_t& m)
{
    m.nodes = decltype(m.nodes)();
    m.links = decltype(m.links)();
    m.pieces = decltype(m.pieces)();
    m.roads = decltype(m.roads)();
    m.net = decltype(m.net)();
    m.nod = decltype(m.nod)();
    m.roadOffsets = decltype(m.roadOffsets)();
    m.junctionNode = decltype(m.junctionNode)();
}

} // namespace

Summary_t MakeProduct(const Extract_t& e, const Options_t& options)
{
    if (options.folder.empty()) throw std::invalid_argument("no folder given");
    // The raster is read before anything is written, so that a bad one leaves nothing behind.
    std::unique_ptr<DemRaster_t> dem;
    if (!options.demRaster.empty()) dem = std::make_unique<DemRaster_t>(ReadDemRaster(options.demRaster));
    Summary_t summary;
    support::RnOptions_t plan;
    plan.firstMapNumber = options.firstMapNumber;
    plan.columns = options.columns;
    plan.rows = options.rows;
    if (plan.columns == 0 || plan.rows == 0) {
        const double wanted = std::max(1.0, std::ceil(double(e.network.junctions.size()) / std::max(1u, options.junctionsPerMap)));
        const double aspect = double(e.east - e.west + 1) * std::cos((e.north + e.south) / 2.0 * 2 * M_PI / (1 << 24)) /
                              double(e.north - e.south + 1);
        plan.columns = static_cast<std::uint32_t>(std::max(1.0, std::round(std::sqrt(wanted * aspect))));
        plan.rows = static_cast<std::uint32_t>(std::max(1.0, std::ceil(wanted / plan.columns)));
    }
    if (e.network.junctions.empty()) throw std::runtime_error("the extract has no roads to route over");
    // When the plans are released as the maps are written, the whole plan holds no links: each
    // map's plan is made again, links and all, while that map is made.
    const bool replan = options.releasePlans && plan.columns * plan.rows > 1;
    plan.withoutLinks = replan;
    std::vector<support::RnMap_t> maps = support::PlanRoadNetwork(e.network, plan);
    // Without planning again, the plans stay until their maps are written: they keep no room
    // beyond what they hold.
    for (support::RnMap_t& m : maps) MgTrimPlan(m);
    // Else the whole plan goes in two steps, so that no more plans are held than maps are in
    // the making: what the maps are planned again from is taken, and the nodes go; the pieces
    // stay while the houses are placed on them.
    std::unique_ptr<support::RnReplanner_t> replanner;
    if (replan) {
        replanner = std::make_unique<support::RnReplanner_t>(e.network, plan, maps);
        for (support::RnMap_t& m : maps) {
            m.nodes = decltype(m.nodes)();
            m.junctionNode = decltype(m.junctionNode)();
            for (support::RnPiece_t& p : m.pieces) {
                p.nodes = decltype(p.nodes)();
                p.steps = decltype(p.steps)();
            }
        }
    }
    HousePlan_t housePlan;
    if (options.houses) housePlan = PlanHouses(*options.houses, e.network, maps);
    if (replan) {
        for (support::RnMap_t& m : maps) MgReleasePlan(m);
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }
    for (auto& pieces : housePlan.feet)
        for (auto& [piece, feet] : pieces) feet.shrink_to_fit();
    const std::vector<HousePostal_t> noPostals;
    const HouseNumbering_t numbering =
        options.places ? HouseNumbers(*options.places, options.postals ? *options.postals : noPostals, maps, options.houses)
                       : HouseNumbering_t{};
    summary.housesPlaced = housePlan.placed;
    summary.housesUnplaced = housePlan.unplaced;
    std::vector<std::vector<const Feature_t*>> features(maps.size());
    for (const auto* list : {&e.points, &e.lines, &e.areas})
        for (const Feature_t& f : *list) {
            std::int64_t minx = f.points[0].lon, maxx = minx, miny = f.points[0].lat, maxy = miny;
            for (const support::RnPos_t& p : f.points) {
                minx = std::min<std::int64_t>(minx, p.lon);
                maxx = std::max<std::int64_t>(maxx, p.lon);
                miny = std::min<std::int64_t>(miny, p.lat);
                maxy = std::max<std::int64_t>(maxy, p.lat);
            }
            features[MgMapOf(maps, (minx + maxx) / 2, (miny + maxy) / 2)].push_back(&f);
        }

    // The working room of each map while it is made (its encoder's records, its objects and
    // subdivisions, its files and image): about 0.5 KB a link and 2 KB a drawn feature on
    // the synthetic countries and Liechtenstein.
    std::vector<std::size_t> room(maps.size());
    for (std::size_t i = 0; i < maps.size(); ++i) room[i] = 512 * maps[i].linkCount + 2048 * features[i].size();

    const demo::DemoLayout_t layout(options.folder);
    const std::string product = layout.folder + "/product";
    const std::string mapsDir = product + "/maps";
    std::error_code ec;
    for (const std::string& folder : {layout.registry, mapsDir}) {
        std::filesystem::create_directories(folder, ec);
        if (ec) throw std::runtime_error("cannot make the folder " + folder + ": " + ec.message());
    }
    support::ProductHeader_t header;
    header.code = options.productCode;
    header.formatVersion = 400;
    header.name = MgLatin(options.productName);
    header.familyVersion = 100;
    header.familyName = MgLatin(options.familyName);
    const support::Box_t all = MgSemicircles(e.north + 1, e.east + 1, e.south, e.west);
    header.north = all.north;
    header.east = all.east;
    header.south = all.south;
    header.west = all.west;
    header.routingFlag = 1;
    // The product has no overview map of its own: its first map stands as the base map, and
    // every other map is one of the detailed maps. They are drawn at every scale (a threshold of
    // 0 bits), else the view of a product of several maps shows the first one alone. A product
    // of one map keeps the default: its map is drawn as the base map, at every scale too.
    if (maps.size() > 1) header.detailThreshold = 0;
    support::ProductFile_t file(header);
    file.Composite(1, 0, all, MgLatin(options.productName));
    // Each map is made and written on its own (by several threads at once with options.threads);
    // the product file lists them in order as they are done.
    struct MgMade_t {
        MapSummary_t ms;
        support::LeafRecord_t leaf;
        std::exception_ptr failed;
        bool done = false;
    };
    std::vector<MgMade_t> made(maps.size());
    const auto makeMap = [&](std::size_t i) {
        support::RnMap_t again;
        if (replanner) {
            again = replanner->Plan(i);
            MgTrimPlan(again);
        }
        support::RnMap_t& m = replanner ? again : maps[i];
        MapSummary_t& ms = made[i].ms;
        const std::vector<support::ImageFile_t> files =
            MgMapFiles(e, m, features[i], options, dem.get(), &ms, options.houses ? &housePlan.feet[i] : nullptr,
                       housePlan.names.empty() ? nullptr : &housePlan.names, options.places ? &numbering : nullptr,
                       static_cast<std::uint32_t>(i));
        support::ImageOptions_t io;
        io.description = "OPENSTREETMAP " + m.name;
        ms.image = mapsDir + "/" + m.name + ".img";
        const std::string image = support::BuildImage(files, io);
        demo::WriteFileAtomically(ms.image, image);
        ms.imageBytes = image.size();
        support::LeafRecord_t& leaf = made[i].leaf;
        leaf.id = m.number;
        leaf.parent = 1;
        // The map's region is the box of all it holds: a feature is written whole into the map of
        // its middle, so it may reach into the cells around; the map display clips every map to
        // its region.
        leaf.box = MgSemicircles(ms.north, ms.east, ms.south, ms.west);
        leaf.description = MgLatin(options.productName) + " " + m.name;
        leaf.optionalGroups = 2;
        for (const support::ImageFile_t& f : files) {
            leaf.sizes.push_back(static_cast<std::uint32_t>(f.bytes.size()));
            leaf.names.push_back(f.name);
        }
        // What only this map needed goes as soon as it is written.
        if (options.houses) housePlan.feet[i].clear();
        std::vector<const Feature_t*>().swap(features[i]);
        if (options.releasePlans) MgReleasePlan(m);
#ifdef __GLIBC__
        // The room the map took goes back to the system: the threads' heaps keep what is freed
        // in them, and the next maps, made on other threads, would not use it.
        malloc_trim(0);
#endif
    };
    const auto takeMap = [&](std::size_t i) {
        summary.bytes += made[i].ms.imageBytes;
        file.Leaf(made[i].leaf);
        summary.maps.push_back(std::move(made[i].ms));
        made[i].leaf = support::LeafRecord_t();
        if (options.progress) options.progress(i + 1, maps.size());
    };
    const std::size_t threads = std::min<std::size_t>(std::max(1u, options.threads), maps.size());
    if (threads <= 1) {
        for (std::size_t i = 0; i < maps.size(); ++i) {
            makeMap(i);
            takeMap(i);
        }
    } else {
        std::mutex lock;
        std::condition_variable doneOne;
        std::atomic<std::size_t> next{0};
        std::atomic<bool> stop{false};
        std::size_t inMaking = 0;  // of the room, under the lock
        std::vector<std::thread> pool;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                while (!stop) {
                    const std::size_t i = next++;
                    if (i >= maps.size()) break;
                    {
                        // Maps are begun in order; a map waits until the ones in the making
                        // leave it room, and is made once taken (also after another failed), so
                        // that every map before a failed one is done when the failure is taken.
                        std::unique_lock<std::mutex> hold(lock);
                        doneOne.wait(hold, [&] { return options.mapsRoom == 0 || inMaking == 0 || inMaking + room[i] <= options.mapsRoom; });
                        inMaking += room[i];
                    }
                    std::exception_ptr failed;
                    try {
                        makeMap(i);
                    } catch (...) {
                        failed = std::current_exception();
                        stop = true;
                    }
                    const std::lock_guard<std::mutex> hold(lock);
                    inMaking -= room[i];
                    made[i].failed = failed;
                    made[i].done = true;
                    doneOne.notify_all();
                }
            });
        std::exception_ptr failed;
        for (std::size_t i = 0; i < maps.size() && !failed; ++i) {
            {
                std::unique_lock<std::mutex> hold(lock);
                // A map is taken only after every map before it, and each taken map is done.
                doneOne.wait(hold, [&] { return made[i].done; });
                failed = made[i].failed;
            }
            if (failed) break;
            try {
                takeMap(i);
            } catch (...) {
                failed = std::current_exception();
                stop = true;
            }
        }
        stop = stop || failed;
        for (std::thread& t : pool) t.join();
        if (failed) std::rethrow_exception(failed);
    }
    if (options.copyrights.empty()) {
        file.Copyrights({MgLatin(kAttribution), MgLatin("Made with velmor-mapgen from an OpenStreetMap extract")});
    } else {
        std::vector<std::string> lines;
        for (const std::string& line : options.copyrights) lines.push_back(MgLatin(line));
        file.Copyrights(lines);
    }
    const std::string tdb = file.Signed();
    summary.productFile = product + "/velmor-mapgen.tdb";
    demo::WriteFileAtomically(summary.productFile, tdb);
    summary.bytes += tdb.size();

    support::ProductInstallation_t install(layout.folder, demo::MachineHive(layout), demo::UserHive(layout));
    const win::RegKey_t products = install.ProductsKey();
    products.SetString("InstallDir", product);
    support::ProductKeyValues_t values;
    values.keyName = options.productName;
    values.tdb = summary.productFile;
    values.bmap = summary.maps.front().image;
    values.loc = mapsDir;
    values.partialInstall = false;
    support::WriteProductKey(products, values);
    support::FamilyKeyValues_t family;
    family.keyName = options.familyName;
    family.id = static_cast<std::uint16_t>(options.productCode >> 16);
    support::WriteFamilyKey(install.FamiliesKey(), family);
    demo::WriteProgramInstallDir(install.MachineRoot());
    summary.registry = layout.registry;
    summary.junctions = static_cast<std::uint32_t>(e.network.junctions.size());
    summary.roads = static_cast<std::uint32_t>(e.network.roads.size());
    summary.walkways = static_cast<std::uint32_t>(
        std::count_if(e.network.roads.begin(), e.network.roads.end(), [](const support::RnRoad_t& r) { return !r.Routable(); }));
    summary.bans = static_cast<std::uint32_t>(e.network.bans.size());
    summary.paths = static_cast<std::uint32_t>(e.network.paths.size());
    for (const MapSummary_t& ms : summary.maps) summary.pathBans += ms.pathBans, summary.longPaths += ms.longPaths;
    summary.plans = std::move(maps);
    if (dem) {
        bool any = false;
        for (const MapSummary_t& m : summary.maps) any = any || m.demBytes != 0;
        if (!any) {
            // Map units are 2^24 to the full circle.
            const auto degrees = [](std::int32_t units) { return units * 360.0 / 16777216.0; };
            char text[400];
            std::snprintf(text, sizeof text,
                          "the raster %s covers longitude %.3f to %.3f and latitude %.3f to %.3f, the extract longitude "
                          "%.3f to %.3f and latitude %.3f to %.3f: it holds no elevation inside the extract",
                          options.demRaster.c_str(), dem->west, dem->west + dem->cols * dem->lonStep, dem->north - dem->rows * dem->latStep,
                          dem->north, degrees(e.west), degrees(e.east), degrees(e.south), degrees(e.north));
            summary.demUnused = text;
        }
    }
    return summary;
}

void ReleasePlans(Summary_t* summary)
{
    for (support::RnMap_t& m : summary->plans) MgReleasePlan(m);
}

} // namespace mapgen
