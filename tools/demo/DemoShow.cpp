// DemoShow.cpp - the walk from the catalogue down to the labels of the map's objects.

#include "DemoShow.h"

#include "pal/PAL_CodePage.h"

#include "DemoImage.h"
#include "DemoTown.h"

#include "dsk/DSK_Exceptions.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/objects/MDB_Texts.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_MapAvailability.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace demo {

namespace {

// Collects what an installed folder's catalogue offers, from each product's names and regions down
// to the labelled objects on every shown level of its maps, and prints it. InspectFolder and
// InspectInstalled differ in how they reach the catalogue; both end in Inspect, which runs
// InspectMap on each map of each image, and that ends with InspectNearby. Inspect installs the
// type names first, because the labels are read with them. The searches take their bounds from the
// open map's query field, so box and level are set there before any search. Unreadable data ends
// the inspection with a ShowError_t.
constexpr double kSemicirclesPerDegree = 11930464.711111112;
// No search of a map this size yields more objects; more means the data runs in circles.
constexpr unsigned kMaxObjects = 100000;

struct TypeKey_t {
    // P for a point, L for a line, A for an area, the same letters as in the collected labels.
    char kind;
    std::uint16_t type;
    int subtype;
    const char* name;
};

// Texts are UTF-8, like the labels. Each combination of kind, type and subtype stands here once,
// so the order of the rows has no effect.
const TypeKey_t kTypeNames[] = {
    {'P', 0x0B, 0, "Town"},
    {'P', 0x2F, 8, "Railway station"},
    {'P', 0x30, 2, "Hospital"},
    {'P', 0x2C, 5, "School"},
    {'P', 0x2F, 1, "Fuel station"},
    {'P', 0x30, 3, "Town hall"},
    {'P', 0x2A, 14, "Caf\xC3\xA9"},
    {'P', 0x2F, 5, "Post office"},
    {'P', 0x2C, 3, "Library"},
    {'P', 0x1D, 0, "Tide station"},
    {'L', 0x04, 0, "Main road"},
    {'L', 0x05, 0, "Collector road"},
    {'L', 0x06, 0, "Residential street"},
    {'L', 0x07, 0, "Lane"},
    {'L', 0x14, 0, "Railway"},
    {'L', 0x16, 0, "Footpath"},
    {'A', 0x01, 0, "Built-up area"},
    {'A', 0x17, 0, "Park"},
    {'A', 0x3C, 0, "Lake"},
    {'A', 0x46, 0, "River"},
};

// All three values must match: P, 0x2F, 1 is a fuel station, while P, 0x2F, 2 finds nothing and
// gives "". The result is never null and points to a literal, so it stays valid after the return.
const char* Lookup(char kind, std::uint16_t type, std::uint8_t subtype)
{
    for (const TypeKey_t& k : kTypeNames)
        if (k.kind == kind && k.type == type && k.subtype == subtype) return k.name;
    return "";
}

// The engine's callbacks carry no kind, so each of these three wrappers supplies its own letter.
const char* AreaName(std::uint16_t type, std::uint8_t subtype) { return Lookup('A', type, subtype); }
const char* LineName(std::uint16_t type, std::uint8_t subtype) { return Lookup('L', type, subtype); }
const char* PointName(std::uint16_t type, std::uint8_t subtype, const char** prefix)
{
    // The caller may pass no place for a prefix. If it does, it gets null there rather than
    // whatever the variable held.
    if (prefix) *prefix = nullptr;
    return Lookup('P', type, subtype);
}
const char* NoPrefix(int, bool) { return ""; }
std::uint32_t English() { return 1033; }

// A null path gives "", and a path without a slash comes back whole.
std::string Basename(const char* path)
{
    const std::string p = path ? path : "";
    const auto slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// What went wrong, in words, for the exceptions of the catalogue, the image and the files.
std::string Describe(const std::exception& e)
{
    const std::string what = e.what();
    // Only the glo exceptions carry a source file and a line; for others the position stays empty.
    const auto* g = dynamic_cast<const glo::Exception_t*>(&e);
    const std::string where = g ? " (" + Basename(g->GetSourceFile()) + ":" + std::to_string(g->GetLine()) + ")" : "";
    // The product file is named only once: a message that already contains it is used as it
    // stands.
    if (const auto* x = dynamic_cast<const tdb::ProductDir_t::TdbFileError_t*>(&e))
        return what.find(x->GetDetail()) != std::string::npos ? what : "the product file " + x->GetDetail() + " cannot be read or fails its integrity check" +
               (what.empty() ? "" : ": " + what);
    if (dynamic_cast<const tdb::NoProductsInstalled_t*>(&e)) return "no map product is registered";
    if (dynamic_cast<const tdb::BadProductInstallation_t*>(&e))
        return "a product's registry entry lacks a value it needs" + (what.empty() ? "" : ": " + what);
    if (dynamic_cast<const dsk::BadStream_t*>(&e)) return "the map image is damaged" + where;
    // Asked before the general file error, so that a missing file gets its own wording.
    if (const auto* x = dynamic_cast<const dsk::FileNotFound_t*>(&e)) return "file not found or unreadable: " + x->GetName();
    if (const auto* x = dynamic_cast<const dsk::FileError_t*>(&e)) return "file error: " + x->GetName() + where;
    // With no message to show, the source position is the only clue left.
    if (g && what.empty()) return "the data is damaged" + where;
    return what.empty() ? "unknown failure" : what + where;
}

// A count of 1 gives "1 point", while 0 and 2 give "0 points" and "2 points".
std::string Count(unsigned n, const char* what)
{
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// Five decimals are about a metre of latitude. The private stream keeps fixed and the precision
// from sticking to the caller's output.
std::string Degrees(double value)
{
    std::ostringstream s;
    s << std::fixed << std::setprecision(5) << value;
    return s.str();
}

// The object is passed untyped, so kind must be the one that fits it. An unreadable label becomes
// a text in the report instead of ending the inspection.
std::string Label(MDB_map_type& map, void* object, int kind)
{
    char text[256];
    const int st = MDB_read_label(&map, object, kind, text, sizeof text, MDB_LBLF_UI_TEXT | MDB_LBLF_TYPE_NAME);
    if (st != MDB_OK) return "(unreadable label)";
    return text;
}

// Runs one search of a level to its end; a status other than "no more" is damaged data.
template <typename First_t, typename Next_t, typename Each_t>
unsigned Search(const std::string& what, First_t first, Next_t next, Each_t each)
{
    // First, next and each work on one object held by the caller: the two searches fill it, and
    // each reads it before the next call overwrites it.
    unsigned count = 0;
    int st = first();
    for (; st == MDB_OK; st = next()) {
        // Counted before the test, so 100000 objects pass and one more throws. This is what ends a
        // search over data that leads back into itself.
        if (++count > kMaxObjects) throw ShowError_t(what + ": the search does not end; the map data is damaged");
        each();
    }
    // Any status but MDB_OK leaves the loop, and only MDB_NOT_FOUND is a proper end. An empty
    // level ends that way at once and gives 0.
    if (st != MDB_NOT_FOUND) throw ShowError_t(what + ": the map data is damaged (engine status " + std::to_string(st) + ")");
    return count;
}

void InspectNearby(MapReport_t& report, MDB_map_type& map, const std::string& context);

// Fills a report that already holds the map's number, description and image path. An empty
// sortName means that the image has no sort table of the map's name.
void InspectMap(MapReport_t& report, const std::shared_ptr<ImageFiles_t>& image, const std::string& name,
                const std::string& sortName)
{
    const std::string context = "Map " + name + " of image " + report.image;
    auto map = std::make_unique<MDB_map_type>();
    MDB_map_location location;
    location.image = image;
    const int st = MDB_open_map(map.get(), name.c_str(), sortName.empty() ? nullptr : sortName.c_str(), location);
    if (st != MDB_OK)
        throw ShowError_t(context + ": the map's files are damaged or missing (engine status " + std::to_string(st) + ")");
    // Closes the map on every way out, including a throw from a search. It is made only after the
    // map has opened, and declared after it so that closing comes before the memory is freed.
    struct Close_t {
        MDB_map_type* map;
        ~Close_t() { MDB_close_map(map); }
    } close{map.get()};
    report.name = name;
    // An open map may still lack a usable sort table, so there are three results: nothing, the
    // name, or the name marked as unreadable.
    report.sortTable = sortName.empty() ? "" : MDB_map_srt(map.get()) ? sortName : sortName + " (unreadable)";
    report.mapId = map->map_id;
    // The box is in semicircles: 536870912 gives 45 degrees.
    report.north = map->box.north / kSemicirclesPerDegree;
    report.east = map->box.east / kSemicirclesPerDegree;
    report.south = map->box.south / kSemicirclesPerDegree;
    report.west = map->box.west / kSemicirclesPerDegree;
    // Goes from the highest level down to the most detailed, so the last report in levels is the
    // most detailed one shown; Print relies on that. The counter is a signed int, so it can drop
    // below 0 and end the loop.
    for (int level = map->tre.highest_level; level >= map->tre.lowest_level && level >= 0; --level) {
        // Bit n hides level n: a mask of 0x10 leaves out level 4, which then has no report.
        if (map->tre.hidden_mask & (1u << level)) continue;
        LevelReport_t lr;
        lr.level = static_cast<std::uint8_t>(level);
        lr.bits = map->tre.coord_bits[level];
        // The searches take no box or level of their own, so both are set here for each level. The
        // whole map's box leaves no object out.
        map->query.box = map->box;
        map->query.level = lr.level;
        const std::string at = context + ", level " + std::to_string(level);
        // The label is read inside the search, while point still describes the object just found.
        MDB_point_type point;
        lr.points = Search(
            at + ", points", [&] { return MDB_point_first(map.get(), &point, nullptr); },
            [&] { return MDB_point_next(map.get(), &point, nullptr); },
            [&] { lr.labels.push_back({'P', point.type, point.subtype, Label(*map, &point, MDB_LBL_KIND_POINT)}); });
        MDB_line_type line;
        lr.lines = Search(
            at + ", lines", [&] { return MDB_line_first(map.get(), &line, 2, nullptr); },
            [&] { return MDB_line_next(map.get(), &line, 2, nullptr); },
            [&] { lr.labels.push_back({'L', line.shape.type, line.shape.subtype, Label(*map, &line, MDB_LBL_KIND_LINE)}); });
        MDB_area_type area;
        lr.areas = Search(
            at + ", areas", [&] { return MDB_area_first(map.get(), &area, 2, nullptr); },
            [&] { return MDB_area_next(map.get(), &area, 2, nullptr); },
            [&] { lr.labels.push_back({'A', area.type, area.subtype, Label(*map, &area, MDB_LBL_KIND_AREA)}); });
        report.levels.push_back(std::move(lr));
    }
    InspectNearby(report, *map, context);
}

// Planar engine distances in semicircles as metres (a degree of latitude is about 111.32 km).
double Metres(std::uint32_t semicircles) { return semicircles / kSemicirclesPerDegree * 111320.0; }

// The area at the centre of the map's box, the nearest line and the three nearest points, on the
// most detailed level, as the navigation program's "what is here" and "nearest" questions ask.
void InspectNearby(MapReport_t& report, MDB_map_type& map, const std::string& context)
{
    MDB_query_type& q = map.query;
    q.level = map.tre.lowest_level;
    q.box = map.box;
    const auto mid = [](std::int32_t a, std::int32_t b) {
        // Added in 64 bits, because two large edges overflow 32: 2000000000 and 1000000000 have
        // the middle 1500000000, but their sum does not fit.
        return static_cast<std::int32_t>((std::int64_t{a} + b) / 2);
    };
    const MDB_position_type centre{mid(map.box.south, map.box.north), mid(map.box.west, map.box.east)};
    NearbyReport_t& n = report.nearby;
    n.latitude = centre.lat / kSemicirclesPerDegree;
    n.longitude = centre.lon / kSemicirclesPerDegree;
    // Builds the exception and leaves the throwing to the caller, so the throw stays visible at
    // each check.
    const auto damaged = [&](const char* what, int st) {
        return ShowError_t(context + ", " + what + ": the map data is damaged (engine status " + std::to_string(st) + ")");
    };
    MDB_area_type area;
    int st = MDB_find_area_at_pos(&map, &centre, &area, 2, nullptr);
    // With no area at the centre the name stays empty and Print writes "none"; only other statuses
    // count as damage.
    if (st == MDB_OK) n.area = Label(map, &area, MDB_LBL_KIND_AREA);
    else if (st != MDB_NOT_FOUND) throw damaged("area at the centre", st);
    MDB_line_type line;
    MDB_line_match_type match;
    st = MDB_find_near_lines(&map, &centre, &line, 2, &match, 1, nullptr);
    if (st == MDB_OK) {
        n.street = Label(map, &line, MDB_LBL_KIND_LINE);
        // Set only when a line was found. Print leaves the street out while this value is
        // negative.
        n.streetMetres = Metres(match.distance);
    } else if (st != MDB_NOT_FOUND) {
        throw damaged("nearest line", st);
    }
    MDB_point_type point;
    MDB_near_point_type near[3];
    st = MDB_nearest_points(&map, &centre, &point, near, 3, nullptr);
    if (st != MDB_OK && st != MDB_NOT_FOUND) throw damaged("nearest points", st);
    for (const MDB_near_point_type& p : near) {
        // The entries mean something only after MDB_OK, so st is tested before the id. An id of 0
        // marks the first unused entry when there are fewer than three points.
        if (st != MDB_OK || p.id == 0) break;
        // The id packs two numbers: 0x00030005 is index 5 of subdivision 3.
        point.subdivision = static_cast<std::uint16_t>(p.id >> 16);
        point.index = static_cast<std::uint16_t>(p.id & 0xFFFF);
        // The search yields ids and distances only, so the point itself has to be read before its
        // label can be.
        if (int s = MDB_point_get(&map, &point, nullptr)) throw damaged("nearest points", s);
        // The key is the distance in semicircles: 1000 are about 9.3 m.
        n.points.emplace_back(Label(map, &point, MDB_LBL_KIND_POINT), Metres(p.key));
    }
}

// Builds the path from the region upwards, putting each parent in front, so the outermost region
// comes first.
std::string RegionPath(const tdb::RegionDir_t& regions, const tdb::Region_t& region)
{
    std::string path = region.GetDescription();
    std::uint32_t parent = region.GetParentId();
    // A parent id of 0 ends the climb. The limit of 64 ends it too when regions name each other as
    // parents.
    for (int depth = 0; parent != 0 && depth < 64; ++depth) {
        const tdb::Region_t* up = regions.FindRegion(parent);
        // A parent that is not in the directory cuts the path short; what was found so far is
        // still returned.
        if (!up) break;
        path = up->GetDescription() + " > " + path;
        parent = up->GetParentId();
    }
    return path;
}

} // namespace

void InstallTypeNames()
{
    MDB_text_services_type services;
    services.area_type_name = AreaName;
    services.line_type_name = LineName;
    services.point_type_name = PointName;
    services.label_prefix_text = NoPrefix;
    services.ui_language = English;
    MDB_set_text_services(services);
}

// Gives "" for a type that is not in the table, which Print shows as "?".
std::string TypeName(char kind, std::uint16_t type, std::uint8_t subtype) { return Lookup(kind, type, subtype); }

// The first failure in any product, image or map throws, so the caller gets either a complete list
// or none.
std::vector<ProductReport_t> Inspect(const tdb::ProductDir_t& products, tdb::MapAvailabilityCache_t& availability)
{
    InstallTypeNames();
    // Tarvik starts without a registered product it cannot read; here it is what went wrong.
    for (const tdb::ProductDir_t::LeftOut_t& l : products.LeftOut()) {
        if (l.reason == tdb::ProductDir_t::LeftOut_t::kFileMissing)
            throw ShowError_t("The registered product file " + l.productFile + " is missing");
        throw ShowError_t("The product file " + l.productFile + " has the product code of " + l.keptProductFile);
    }
    std::vector<ProductReport_t> reports;
    for (const auto& [code, product] : products) {
        if (code == tdb::ProductDir_t::kBuiltInCode) continue;
        ProductReport_t r;
        r.code = code;
        // The product file's texts are in its code page; printed in UTF-8 as labels are.
        const std::uint32_t codePage =
            pal::IsKnownCodePage(product.GetCodePage()) ? product.GetCodePage() : pal::kDefaultAnsiCodePage;
        r.name = pal::ToUtf8(codePage, product.GetName());
        r.family = pal::ToUtf8(codePage, product.GetFamilyName());
        for (const tdb::CopyrightEntry_t& c : product.GetCopyright()) r.copyrights.push_back(pal::ToUtf8(codePage, c.text));
        // For an empty box hasBox is left as it is, and Print writes the box line only when it is
        // set.
        if (!product.GetBox().IsEmpty()) {
            const geo::Box_t& b = product.GetBox();
            r.hasBox = true;
            r.north = b.North() / kSemicirclesPerDegree;
            r.east = b.East() / kSemicirclesPerDegree;
            r.south = b.South() / kSemicirclesPerDegree;
            r.west = b.West() / kSemicirclesPerDegree;
        }
        const tdb::RegionDir_t& regions = product.GetRegions();
        // A directory entry may hold no region, hence the test before it is used.
        for (const auto& [id, region] : regions)
            if (region) r.regions.push_back(RegionPath(regions, *region));
        std::vector<std::uint32_t> numbers;
        try {
            tdb::FindAvailableMaps(product, numbers, availability);
        } catch (const std::exception& e) {
            throw ShowError_t("Finding the maps of product " + r.name + ": " + Describe(e));
        }
        // Stricter than InstalledImages in DemoRoute.cpp, which goes on as long as some other
        // product has a map.
        if (numbers.empty()) throw ShowError_t("Product " + r.name + " has no installed map");
        for (std::uint32_t number : numbers) {
            MapReport_t m;
            m.number = number;
            // The map's number serves as the region id as well. Without such a region the
            // description stays empty.
            if (const tdb::Region_t* region = regions.FindRegion(number)) m.description = region->GetDescription();
            char digits[16];
            std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(number));
            m.image = product.GetMapImageFolder() + "/" + digits + ".img";
            try {
                const auto image = std::make_shared<ImageFiles_t>(m.image);
                std::vector<std::string> names = image->NamesWith(".TRE");
                // A map is recognised by a TRE or a VMP file, and both lists together give the
                // maps of the image.
                for (const std::string& n : image->NamesWith(".VMP")) names.push_back(n);
                if (names.empty()) throw ShowError_t("Opening the map image " + m.image + ": no map in it (no TRE or VMP file)");
                const std::vector<std::string> sorts = image->NamesWith(".SRT");
                for (const std::string& name : names) {
                    // An image can hold several maps. Each starts from its own copy of the shared
                    // number, description and path, so one map's levels never run into the next
                    // one's.
                    MapReport_t one = m;
                    // A map has a sort table only if the image holds an SRT file of the same name.
                    const bool sorted = std::find(sorts.begin(), sorts.end(), name) != sorts.end();
                    InspectMap(one, image, name, sorted ? name : std::string());
                    r.maps.push_back(std::move(one));
                }
            } catch (const ShowError_t&) {
                // These already say which map or image failed, so they go on unchanged; the
                // handler below would put a second heading before them.
                throw;
            } catch (const std::exception& e) {
                throw ShowError_t("Opening the map image " + m.image + ": " + Describe(e));
            }
        }
        reports.push_back(std::move(r));
    }
    if (reports.empty()) throw ShowError_t("The catalogue lists no installed product");
    return reports;
}

namespace {

DemoLayout_t CheckedLayout(const std::string& folder)
{
    const DemoLayout_t layout(folder);
    if (!std::filesystem::exists(layout.registry + "/machine-registry.db"))
        throw ShowError_t("No product registry in " + layout.registry + " (make it with: velmor-demo make " + folder + ")");
    return layout;
}

} // namespace

// Opens the registry files of the folder directly and builds a catalogue of its own, so neither
// the environment nor the shared instance is touched here.
std::vector<ProductReport_t> InspectFolder(const std::string& folder)
{
    const DemoLayout_t layout = CheckedLayout(folder);
    // Declared outside the try because both are needed after it. The registry comes first so that
    // it is destroyed last, after the catalogue built on it.
    std::unique_ptr<tdb::Registry_t> registry;
    std::unique_ptr<tdb::ProductDir_t> products;
    try {
        const win::RegKey_t maker(MachineHive(layout), "Software\\Velmor", win::RegKey_t::KeyReader_t());
        const win::RegKey_t settings(UserHive(layout), "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t());
        registry = std::make_unique<tdb::Registry_t>(maker, settings);
        products = std::make_unique<tdb::ProductDir_t>(*registry);
    } catch (const std::exception& e) {
        throw ShowError_t("Reading the product catalogue of " + layout.registry + ": " + Describe(e));
    }
    // Made for this catalogue; the shared cache belongs with the shared catalogue that
    // InspectInstalled uses.
    tdb::MapAvailabilityCache_t availability(*products);
    return Inspect(*products, availability);
}

// Takes the way of CalculateRoute's callers: the folder is handed over in the environment variable
// and the process-wide catalogue and cache do the rest. The variable must be set before Instance
// is called.
std::vector<ProductReport_t> InspectInstalled(const std::string& folder)
{
    const DemoLayout_t layout = CheckedLayout(folder);
    ::setenv("VELMOR_REGISTRY_DIR", layout.registry.c_str(), 1);
    // A pointer, since a reference could not be bound inside the try and used after it.
    const tdb::ProductDir_t* products = nullptr;
    try {
        products = &tdb::ProductDir_t::Instance();
    } catch (const std::exception& e) {
        throw ShowError_t("Reading the product catalogue of " + layout.registry + ": " + Describe(e));
    }
    return Inspect(*products, tdb::MapAvailabilityCache_t::Instance());
}

void Print(const std::vector<ProductReport_t>& products, std::ostream& out, unsigned labelsPerKind)
{
    for (const ProductReport_t& p : products) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(p.code));
        out << "Product " << p.name << " (code " << code << ", family " << p.family << ")\n";
        for (const std::string& c : p.copyrights) out << "  Copyright: " << c << "\n";
        if (p.hasBox)
            out << "  Box: north " << Degrees(p.north) << ", east " << Degrees(p.east) << ", south " << Degrees(p.south)
                << ", west " << Degrees(p.west) << " (degrees)\n";
        for (const std::string& r : p.regions) out << "  Region: " << r << "\n";
        for (const MapReport_t& m : p.maps) {
            out << "  Map " << m.number << " \"" << m.description << "\": map " << m.name << " in " << m.image << "\n";
            out << "    Map id " << m.mapId << ", sort table " << (m.sortTable.empty() ? "none" : m.sortTable) << "\n";
            out << "    Box: north " << Degrees(m.north) << ", east " << Degrees(m.east) << ", south " << Degrees(m.south)
                << ", west " << Degrees(m.west) << " (degrees)\n";
            for (const LevelReport_t& l : m.levels)
                out << "    Level " << int(l.level) << " (" << int(l.bits) << " bits): " << Count(l.points, "point") << ", "
                    << Count(l.lines, "line") << ", " << Count(l.areas, "area") << "\n";
            // Skips the labels and also the part about the centre, and guards back() below, which
            // needs at least one level.
            if (m.levels.empty()) continue;
            const LevelReport_t& detailed = m.levels.back();
            out << "    Labels of level " << int(detailed.level) << " (a sample):\n";
            for (char kind : {'P', 'L', 'A'}) {
                // A new set for each kind, so a text is shown once among the points and may appear
                // again among the lines.
                std::set<std::string> seen;
                unsigned shown = 0, more = 0;
                for (const FoundLabel_t& f : detailed.labels) {
                    // The kind is tested first, so texts of other kinds never enter the set.
                    if (f.kind != kind || !seen.insert(f.text).second) continue;
                    // Past the limit, distinct texts are only counted. With a limit of 2, the
                    // labels A, B, A, C print A and B and then "and 1 more".
                    if (shown == labelsPerKind) {
                        ++more;
                        continue;
                    }
                    ++shown;
                    char type[32];
                    // The type in hex and the subtype in decimal, as in 0x2F/8.
                    std::snprintf(type, sizeof type, "0x%02X/%u", f.type, f.subtype);
                    const char* what = kind == 'P' ? "point" : kind == 'L' ? "line " : "area ";
                    const std::string name = TypeName(kind, f.type, f.subtype);
                    // left stays in force on the stream, so right is set again after the two
                    // padded columns.
                    out << "      " << what << " " << std::left << std::setw(8) << type << std::setw(20)
                        << (name.empty() ? "?" : name) << std::right << " " << f.text << "\n";
                }
                if (more) out << "      ... and " << more << " more\n";
            }
            const NearbyReport_t& n = m.nearby;
            out << "    Near the centre (" << Degrees(n.latitude) << ", " << Degrees(n.longitude) << "):\n";
            out << "      in area: " << (n.area.empty() ? "none" : n.area) << "\n";
            if (n.streetMetres >= 0)
                out << "      nearest line: " << n.street << ", " << std::lround(n.streetMetres) << " m\n";
            for (const auto& [name, metres] : n.points)
                out << "      point: " << name << ", " << std::lround(metres) << " m\n";
        }
    }
}

} // namespace demo
