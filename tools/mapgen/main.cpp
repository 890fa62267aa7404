// velmor-mapgen: makes a routable map product from an OpenStreetMap extract.

#include "common/TOOL_Options.h"
#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "ProductInstall.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Returns 2, which main passes on as the exit status of a wrong command line; work that fails
// later exits with 1. It is also handed to tools::AnswerHelpOrVersion, so it keeps the form of a
// plain function without arguments.
int Usage()
{
    std::cerr << "usage: velmor-mapgen [options] [--install] EXTRACT DIR\n"
                 "       velmor-mapgen [options] [--install] --country TOWNSxTOWNSxSTREETS DIR\n"
                 "       velmor-mapgen --install [--user|--system] DIR\n"
                 "       velmor-mapgen --uninstall [--user|--system] DIR\n"
                 "  Makes a map product (map images, product file, registry) in DIR from an\n"
                 "  OpenStreetMap extract (.osm, .osm.bz2, .osm.pbf).\n"
                 "  --install          register the product of DIR (made now or before), so that\n"
                 "                     Tarvik lists it beside the products already registered;\n"
                 "                     installing a folder again replaces its registration\n"
                 "  --uninstall        take the registration of DIR's product away again\n"
                 "  --user, --system   in your own settings, or for every user of the machine\n"
                 "                     (default: --system as root, --user otherwise)\n"
                 "  --name TEXT        product name (default \"OpenStreetMap Extract\", with\n"
                 "                     --country \"Generated Country\")\n"
                 "  --grid COLSxROWS   the grid of maps (default: about 12000 junctions a map)\n"
                 "  --family NUMBER    the product family, 1 to 9999 (default: family 120, its maps\n"
                 "                     numbered from 78000001): its product code is NUMBER x 65536 + 1,\n"
                 "                     its maps are numbered from NUMBER x 10000 + 1 and it is named\n"
                 "                     \"Velmor OpenStreetMap NUMBER\", so that products of two families\n"
                 "                     can be installed side by side and sent to one device\n"
                 "  --compact          compact link lists in the routing data\n"
                 "  --dem RASTER       elevations from a raster in longitude and latitude (GeoTIFF)\n"
                 "  --tides FILE.tcd   a tide station for each station of a harmonics file inside\n"
                 "                     the extract (public-domain stations; no currents)\n"
                 "  --country SIZE     a generated country instead of an extract: towns of street\n"
                 "                     grids joined by main roads and motorways (16x16x63: about\n"
                 "                     a million junctions)\n";
    return 2;
}

// Splits at the first 'x' and writes to the options after both numbers have passed, so a refused
// text leaves them as they were. "8x6" gives 8 columns and 6 rows.
bool ParseGrid(const std::string& text, mapgen::Options_t& options)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const long c = std::strtol(text.substr(0, x).c_str(), nullptr, 10);
    const long r = std::strtol(text.substr(x + 1).c_str(), nullptr, 10);
    // strtol gives 0 where it finds no digits and the largest long on overflow, so "x4" (0
    // columns) and an absurdly long number both fail here. At the upper limit a grid has 64 x 64 =
    // 4096 cells.
    if (c < 1 || r < 1 || c > 64 || r > 64) return false;
    options.columns = static_cast<std::uint32_t>(c);
    options.rows = static_cast<std::uint32_t>(r);
    return true;
}

// A family of its own: the product code, map numbers and family name follow its number (map
// numbers stay within 8 digits, the longest a device image's file names take).
bool ParseFamily(const std::string& text, mapgen::Options_t& options)
{
    // end is left at the first character that is not part of the number, which is how trailing
    // text such as "12a" is told from a plain number.
    char* end = nullptr;
    const long family = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test: for it *end is '\0' as well. An overflowing number
    // becomes the largest long and is refused by the upper limit.
    if (text.empty() || *end != '\0' || family < 1 || family > 9999) return false;
    const auto f = static_cast<std::uint32_t>(family);
    // The shift binds tighter than the '|': family 120 gives 120 x 65536 + 1 = 7864321. The
    // largest family, 9999, gives 655294465, which still fits 32 bits.
    options.productCode = f << 16 | 1;
    // Family 120 starts at 1200001, family 9999 at 99990001, still 8 digits. Starts lie 10000
    // apart, more than the 4096 cells ParseGrid admits, which keeps the numbers of neighbouring
    // families apart.
    options.firstMapNumber = f * 10000 + 1;
    options.familyName = "Velmor OpenStreetMap " + std::to_string(f);
    return true;
}

// None stands for neither option given: the product is made and left unregistered. main also
// compares against it to refuse --install together with --uninstall.
enum class Register_t { None, Install, Uninstall };

// The hive of --user or --system (or the default), and the other one.
struct Hives_t {
    // chosen is kept beside its path because the messages depend on which kind of hive it is:
    // whose settings it holds, whether root is needed and which option names the other one.
    demo::InstallHive_t chosen;
    std::string path, other;
};

// An empty argument means that neither --user nor --system was given, and demo::DefaultInstallHive
// decides. Both paths are worked out in either case, since the other hive is also consulted for
// products in use and for hints.
Hives_t ChooseHives(std::optional<demo::InstallHive_t> asked)
{
    Hives_t h;
    h.chosen = asked ? *asked : demo::DefaultInstallHive();
    const demo::InstallHive_t other = h.chosen == demo::InstallHive_t::User ? demo::InstallHive_t::Machine : demo::InstallHive_t::User;
    h.path = demo::InstallHivePath(h.chosen);
    h.other = demo::InstallHivePath(other);
    return h;
}

// The words go into the middle of Install's success message. USER can be unset or empty, for
// instance in a service's environment, and then the text falls back to "for you".
std::string WhoseSettings(demo::InstallHive_t hive)
{
    if (hive == demo::InstallHive_t::Machine) return "for every user of this machine";
    const char* user = std::getenv("USER");
    return user != nullptr && *user != '\0' ? std::string("for the user ") + user : std::string("for you");
}

// A registration whose product file is gone keeps Tarvik from starting: said after every install.
void WarnOfMissingProducts(const Hives_t& hives)
{
    // Both hives are searched, whichever one was installed to. An entry without a code is one
    // whose product file could not be read; an entry that names no file at all is shown as
    // "(none)".
    for (const std::string& hive : {hives.path, hives.other})
        for (const demo::RegisteredProduct_t& p : demo::RegisteredProducts(hive))
            if (!p.code)
                std::cerr << "velmor-mapgen: warning: \"" << p.keyName << "\" is registered in " << hive
                          << " but its product file " << (p.tdb.empty() ? std::string("(none)") : p.tdb)
                          << " cannot be read; Tarvik does not start until it is back or its registration is removed"
                             " (velmor-mapgen --uninstall with the folder it was made in)\n";
}

// The result is the exit status for main: 0 when registered, 1 when an exception stopped it.
// Exceptions derived from std::exception end here, so the two callers in main can return the value
// directly.
int Install(const std::string& folder, const Hives_t& hives)
{
    try {
        const demo::InstallReport_t r = demo::InstallProduct(folder, hives.path, {hives.other});
        std::cout << (r.replaced ? "Registered again \"" : "Registered \"") << r.productName << "\" (product code " << r.code
                  << ") " << WhoseSettings(hives.chosen) << " in " << r.hivePath << "\n"
                  << (r.replaced ? "  (its earlier registration replaced)\n" : "")
                  << "  Tarvik lists it under View > Map Product and in the product list of its view bar from its next start.\n";
        // Runs after the registration has succeeded, so the list it checks already holds the new
        // entry.
        WarnOfMissingProducts(hives);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmor-mapgen --install: " << e.what() << "\n";
        // The hint is added to the error's own text without knowing its cause: it appears for a
        // machine-wide registration tried by a process whose effective user is not root.
        if (hives.chosen == demo::InstallHive_t::Machine && ::geteuid() != 0)
            std::cerr << "  Registering for every user needs root; --user registers it for you alone.\n";
        return 1;
    }
}

// Finding nothing to remove is reported as a failure with status 1, though it raises no exception,
// so a script can tell it from a removal.
int Uninstall(const std::string& folder, const Hives_t& hives)
{
    try {
        const std::size_t removed = demo::UninstallProduct(folder, hives.path);
        if (removed == 0) {
            std::cerr << "velmor-mapgen --uninstall: no product of " << folder << " is registered in " << hives.path << "\n";
            // The product may be registered in the hive that was not chosen. That one is searched
            // but left untouched, and the message names the option that selects it: with the
            // user's hive chosen, the hint says --system.
            for (const demo::RegisteredProduct_t& p : demo::RegisteredProducts(hives.other))
                if (demo::IsInFolder(p.tdb, folder)) {
                    std::cerr << "  It is registered in " << hives.other << " ("
                              << (hives.chosen == demo::InstallHive_t::User ? "--system" : "--user") << ")\n";
                    // One hint is enough, even when several entries of that hive lie in the
                    // folder.
                    break;
                }
            return 1;
        }
        std::cout << "Removed the registration of the product of " << folder << " from " << hives.path;
        // The folder may have been deleted before its registration is taken away, so the remark
        // about its files depends on it still being there.
        if (std::filesystem::exists(folder)) std::cout << " (its files stay in " << folder << ")";
        std::cout << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmor-mapgen --uninstall: " << e.what() << "\n";
        return 1;
    }
}

// Memory freed inside the heap is handed back to the system (else the peak stays as high as
// if it were still in use).
void ReturnFreeMemory()
{
#ifdef __GLIBC__
    // The argument is the spare room to keep at the top of the heap: 0 keeps none. This is a glibc
    // call, so with another C library the function does nothing.
    malloc_trim(0);
#endif
}

} // namespace

// What velmor-mapgen is doing, on one line of a terminal (standard error, only when it is one):
// the phase, how far it got and the time left where that is known, and the time so far.
class MgProgress_t {
public:
    // Whether standard error is a terminal is asked once, here; with output sent to a file or
    // pipe, Show and Clear print nothing. The class holds no lock, so its calls have to come one
    // at a time.
    MgProgress_t() : shown_(isatty(STDERR_FILENO) == 1), start_(std::chrono::steady_clock::now()) {}
    // Wipes the line when an exception leaves main's try block as well: the object is destroyed
    // before the handler runs, so the error message starts on an empty line.
    ~MgProgress_t() { Clear(); }
    void Phase(const char* phase)
    {
        // The pointer is kept, not the text, so the text must outlive the phase; main passes
        // string literals. The phase clock restarts because the time left is estimated from this
        // phase's pace alone.
        phase_ = phase;
        phaseStart_ = std::chrono::steady_clock::now();
        Show(-1);
    }
    // done of `of` steps of the phase.
    void Step(std::size_t done, std::size_t of) { Show(of == 0 ? -1 : double(done) / double(of)); }
    void Clear()
    {
        // Goes back to the line's start, overwrites it with width_ blanks and goes back again.
        // With width_ then at 0 a second call prints nothing, which lets the destructor follow an
        // explicit Clear.
        if (shown_ && width_ != 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
        width_ = 0;
    }

private:
    // A negative fraction means the share done is unknown: the line then shows the phase and the
    // total time without a percentage or an estimate.
    void Show(double fraction)
    {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        const double all = std::chrono::duration<double>(now - start_).count();
        const double inPhase = std::chrono::duration<double>(now - phaseStart_).count();
        char line[160];
        int n = 0;
        if (fraction >= 0) {
            // Assumes the rest goes at the pace so far: 25 % done after 30 s gives 30 x 0.75 /
            // 0.25 = 90 s, shown as "1:30 left". At fraction 0 there is no pace yet, and the test
            // avoids a division by zero.
            const double left = fraction > 0 ? inPhase * (1 - fraction) / fraction : 0;
            n = std::snprintf(line, sizeof line, "velmor-mapgen: %s %3.0f %%, %d:%02d left, %d:%02d so far", phase_, 100 * fraction,
                              static_cast<int>(left) / 60, static_cast<int>(left) % 60, static_cast<int>(all) / 60,
                              static_cast<int>(all) % 60);
        } else {
            n = std::snprintf(line, sizeof line, "velmor-mapgen: %s ..., %d:%02d so far", phase_, static_cast<int>(all) / 60,
                              static_cast<int>(all) % 60);
        }
        // snprintf returns a negative number on failure; it is raised to 0 before the cast, as it
        // would otherwise turn into a huge unsigned width.
        const std::size_t w = static_cast<std::size_t>(std::max(0, n));
        // Blanks cover what a longer earlier line left behind: after 60 characters, a line of 52
        // is followed by 8 blanks. The comparison comes first because the unsigned difference
        // would wrap below zero.
        std::fprintf(stderr, "\r%s%*s", line, static_cast<int>(width_ > w ? width_ - w : 0), "");
        std::fflush(stderr);
        // Holds the widest line drawn since the last Clear, not the latest one, so that Clear
        // wipes everything that may still stand there.
        width_ = std::max(width_, w);
    }
    // start_ runs from construction and gives the time so far; phaseStart_ is set anew by Phase
    // and serves the estimate. A width_ of 0 means there is nothing on the line to wipe.
    bool shown_;
    std::chrono::steady_clock::time_point start_, phaseStart_;
    const char* phase_ = "";
    std::size_t width_ = 0;
};

// Reads the arguments, then either registers or unregisters an existing folder and ends, or makes
// a product: read or generate the data, add places and tides, write the maps, write the search
// index, and register the result if asked.
int main(int argc, char** argv)
{
    if (const auto answered = tools::AnswerHelpOrVersion(argc, argv, "velmor-mapgen", Usage)) return *answered;
    mapgen::Options_t options;
    std::string input;
    bool country = false;
    // Remembers that --name was given, so that the default name for a generated country does not
    // replace a name the user chose.
    bool named = false;
    support::CountryOptions_t countryOptions;
    Register_t registration = Register_t::None;
    std::string tideFile;
    std::optional<demo::InstallHive_t> hive;
    for (int i = 1; i < argc; ++i) {
        // Options that take a value test i + 1 < argc. As the last argument, without its value,
        // such an option matches none of those branches and ends in the usage text through the
        // test for a leading '-'.
        const std::string a = argv[i];
        if (a == "--install" || a == "--uninstall") {
            const Register_t r = a == "--install" ? Register_t::Install : Register_t::Uninstall;
            // The two contradict each other; giving the same one twice is accepted.
            if (registration != Register_t::None && registration != r) return Usage();
            registration = r;
        } else if (a == "--user" || a == "--system") {
            // When both are given, the later one counts.
            hive = a == "--user" ? demo::InstallHive_t::User : demo::InstallHive_t::Machine;
        } else if (a == "--name" && i + 1 < argc) {
            options.productName = argv[++i];
            named = true;
        } else if (a == "--grid" && i + 1 < argc) {
            if (!ParseGrid(argv[++i], options)) return Usage();
        } else if (a == "--family" && i + 1 < argc) {
            if (!ParseFamily(argv[++i], options)) return Usage();
        } else if (a == "--dem" && i + 1 < argc) {
            options.demRaster = argv[++i];
        } else if (a == "--tides" && i + 1 < argc) {
            tideFile = argv[++i];
        } else if (a == "--country" && i + 1 < argc) {
            if (!mapgen::ParseCountry(argv[++i], countryOptions)) return Usage();
            country = true;
        } else if (a == "--compact") {
            options.compact = true;
        } else if (!a.empty() && a[0] == '-') {
            // Stands after the known options, so what arrives here is an unknown option or one
            // that lacks its value. It also means a path starting with '-' has to be written as
            // "./-name".
            return Usage();
        } else if (input.empty() && !country) {
            // The first plain argument is the extract, unless --country has been read by then, in
            // which case it is the folder. The country flag is looked at as the arguments come, so
            // --country stands before DIR, as in the usage text.
            input = a;
        } else if (options.folder.empty()) {
            options.folder = a;
        } else {
            return Usage();
        }
    }
    if (hive && registration == Register_t::None) return Usage();
    // One folder alone: register or unregister what it holds.
    if (registration != Register_t::None && !country && options.folder.empty() && !input.empty()) {
        // With a single plain argument the loop has stored the folder in input, so that is what is
        // passed on here.
        const Hives_t hives = ChooseHives(hive);
        return registration == Register_t::Install ? Install(input, hives) : Uninstall(input, hives);
    }
    // What is left for --uninstall at this point is a command line with an extract, with --country
    // or with no folder, none of which it takes.
    if (registration == Register_t::Uninstall) return Usage();
    if ((input.empty() && !country) || options.folder.empty()) return Usage();
    if (country && !named) options.productName = "Generated Country";
    const Hives_t hives = ChooseHives(hive);
    if (registration == Register_t::Install) {
        // A code no other registered product uses (the folder's own, when it is made again).
        try {
            // Has to be settled before MakeProduct receives the options. Both hives are passed, so
            // a code used in either is avoided, whichever one the product goes to.
            options.productCode = demo::FreeProductCode(options.productCode, options.folder, {hives.path, hives.other});
        } catch (const std::exception& e) {
            std::cerr << "velmor-mapgen --install: " << e.what() << "\n";
            return 1;
        }
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        MgProgress_t progress;
        progress.Phase(country ? "making the country" : "reading the roads, addresses and places");
        // The extract's addresses: their numbers go onto the roads, the rest into the index.
        mapgen::SearchData_t searchData;
        // Both branches yield the same kind of extract, so the later steps are shared. searchData
        // is filled by the reading branch alone and stays empty for a generated country.
        mapgen::Extract_t extract =
            country ? mapgen::CountryExtract(countryOptions) : mapgen::ReadOsmAndSearchData(input, &searchData);
        const auto read = std::chrono::steady_clock::now();
        // What the reading freed goes back before the addresses are taken out of the search
        // data (their lists are large enough to be mapped anew).
        ReturnFreeMemory();
        // Declared outside the block below because the options keep pointers to these lists: they
        // must live, unmoved, until the maps and the search index are written.
        std::vector<mapgen::HouseAddress_t> houses;
        std::vector<mapgen::HousePlace_t> places;
        std::vector<mapgen::HousePostal_t> postals;
        if (!country) {
            // Runs while the search data still holds its addresses; TakeHouseAddresses empties
            // that list afterwards.
            mapgen::HousePlaceInputs(searchData, &places, &postals);
            options.places = &places;
            options.postals = &postals;
            // The index takes the addresses from the houses and postal codes made of them: they
            // are moved out of the extract's list.
            houses = mapgen::TakeHouseAddresses(&searchData);
            options.houses = &houses;
            // Every place and point of interest of the index gets a point in its map; the maps'
            // place tables name the index's country.
            mapgen::AddSearchPoints(searchData, &extract);
            // Without a country name in the search data, the product's name takes its place.
            options.country = searchData.country.empty() ? options.productName : searchData.country;
        }
        // What the reading freed goes back to the system before the maps are made: their
        // threads allocate memory of their own.
        ReturnFreeMemory();
        // Lives outside the block because the options point to it while the maps are made and the
        // report reads its counts afterwards. Without --tides that pointer is not set here.
        mapgen::TideData_t tides;
        if (!tideFile.empty()) {
            tides = mapgen::ReadTides(tideFile, extract.north, extract.east, extract.south, extract.west);
            // Adds to the extract's points, so it has to come before MakeProduct turns the extract
            // into maps.
            mapgen::AddTidePoints(tides, &extract);
            options.tides = &tides;
        }
        // A generated country holds no OpenStreetMap data: its product says what it is.
        if (country) options.copyrights = {"A generated country made with velmor-mapgen (no real places)"};
        // The maps are made four at a time where the machine has the cores for it, fewer when
        // they are large.
        options.threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        options.mapsRoom = std::size_t{64} << 20;
        // Of the plans only what the search index takes is kept.
        options.releasePlans = true;
        progress.Phase("writing the maps");
        // Captures progress by reference. The options outlive it, so the callback must not be
        // called once this try block has been left.
        options.progress = [&progress](std::size_t done, std::size_t of) { progress.Step(done, of); };
        mapgen::Summary_t s = mapgen::MakeProduct(extract, options);
        // The report goes to standard output, often the same terminal, and would otherwise start
        // behind the progress line.
        progress.Clear();
        const auto done = std::chrono::steady_clock::now();
        const auto ms = [](auto a, auto b) { return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count(); };
        std::uint64_t nodes = 0, links = 0, boundary = 0;
        for (const mapgen::MapSummary_t& m : s.maps) {
            nodes += m.nodes;
            links += m.links;
            boundary += m.boundaryNodes;
        }
        // Has to be printed before the extract is emptied further down, as it reads its counts and
        // lists. The walkways include the roads of small pieces, hence the subtraction: 500
        // walkways with 40 of those are shown as 460 and 40.
        std::cout << "Product \"" << options.productName << "\" written to " << options.folder << "\n"
                  << "  read     " << extract.nodesRead << " nodes, " << extract.waysRead << " ways, " << extract.relationsRead
                  << " relations in " << ms(start, read) << " ms\n"
                  << "  network  " << s.junctions << " junctions, " << s.roads << " roads (" << s.walkways - extract.islandRoads
                  << " of them footways, paths and tracks nothing is routed on, " << extract.islandRoads
                  << " of small pieces no road joins, drawn without routing), " << extract.restrictionsUsed << " of "
                  << extract.restrictionsRead << " turn restrictions (" << s.bans << " turn bans, " << s.paths << " prescribed turns; "
                  << extract.viaWaysUsed << " of " << extract.viaWaysRead << " with a via road, as " << s.pathBans << " of "
                  << extract.network.pathBans.size() << " bans and " << s.longPaths << " of " << extract.network.longPaths.size()
                  << " prescribed paths along it within one map)\n"
                  << "  routing  " << nodes << " nodes (" << boundary << " on map edges), " << links << " links; "
                  << extract.roadsRaised << " roads raised to a higher routing level to join its network\n"
                  << "  drawn    " << extract.points.size() << " points, " << extract.lines.size() << " lines, "
                  << extract.areas.size() << " areas besides the roads\n";
        if (!tideFile.empty()) {
            std::uint32_t subordinate = 0;
            // A correction is what marks a site as subordinate; a reference station has none.
            for (const mapgen::TideSite_t& t : tides.sites) subordinate += t.correction ? 1 : 0;
            std::cout << "  tides    " << tides.sites.size() << " tide stations (" << subordinate << " of them subordinate) of "
                      << tides.records << " in " << tideFile << "; left out: " << tides.outside << " outside the extract, "
                      << tides.restricted << " whose restriction does not allow their use, " << tides.currents
                      << " current stations, " << tides.unfit << " the map cannot carry";
            if (tides.unknownConstituents)
                std::cout << "; " << tides.unknownConstituents << " of the file's constituents are not predicted";
            std::cout << "\n";
        }
        for (const mapgen::MapSummary_t& m : s.maps)
            std::cout << "  map " << m.name << "  " << m.imageBytes << " bytes, " << m.subdivisions << " subdivisions, "
                      << m.nodes << " nodes, " << m.links << " links, " << m.records << " routing records, " << m.points
                      << " points, " << m.lines << " lines, " << m.areas << " areas"
                      << (m.demBytes ? ", DEM " + std::to_string(m.demBytes) + " bytes" : std::string()) << "\n";
        if (!s.demUnused.empty()) std::cerr << "velmor-mapgen: no elevations were added: " << s.demUnused << "\n";
        // The index needs neither the network nor the maps' routing data: their room goes back.
        extract = mapgen::Extract_t{};
        // The map summaries in s are still needed below for the house counts and the byte totals.
        // ReturnFreeMemory comes last of the three steps, since it can hand back just what has
        // been freed by then.
        mapgen::ReleasePlans(&s);
        ReturnFreeMemory();
        // A generated country has no extract to index.
        if (!country) {
            const auto indexStart = std::chrono::steady_clock::now();
            progress.Phase("writing the search index");
            const mapgen::SearchInputs_t inputs{&houses, &places, &postals};
            // Needs the summary of the finished maps, so it cannot run before MakeProduct. The
            // inputs are pointers to the same lists the maps were made from, which are still alive
            // here.
            const mapgen::SearchSummary_t index = mapgen::WriteSearchIndex(searchData, s, options, &inputs);
            progress.Clear();
            std::cout << "  search   " << index.cities << " places, " << index.streets << " streets, " << index.pois
                      << " points of interest, " << index.postals << " postal codes, " << index.bytes << " bytes in "
                      << index.image << ", made in " << ms(indexStart, std::chrono::steady_clock::now()) << " ms\n";
            std::uint32_t written = 0;
            for (const mapgen::MapSummary_t& m : s.maps) written += m.houses;
            std::cout << "  houses   " << written << " house numbers on the roads (" << s.housesPlaced << " addresses near their street, "
                      << s.housesUnplaced << " without)\n";
        }
        // Counts from the end of reading to the end of the maps, with the address and tide
        // preparation in it but not the search index, which has its own time above.
        std::cout << "  product  " << s.productFile << ", " << s.bytes << " bytes in all, made in " << ms(read, done) << " ms\n";
        rusage use{};
        // Linux gives ru_maxrss in kilobytes, so dividing by 1024 makes MiB: 524288 is shown as
        // 512. It is the peak of the whole run, not the present use.
        getrusage(RUSAGE_SELF, &use);
        std::cout << "  in all   " << ms(start, std::chrono::steady_clock::now()) / 1000.0 << " s, at most " << use.ru_maxrss / 1024
                  << " MiB of memory\n";
        // The attribution belongs to OpenStreetMap data, which a generated country does not hold.
        if (!country) std::cout << "  " << mapgen::kAttribution << "\n";
        // Comes last, when the maps and the index are written, so a run that fails earlier
        // registers nothing. If the registration itself fails, the finished files stay in the
        // folder and the exit status is 1.
        if (registration == Register_t::Install) return Install(options.folder, hives);
        std::cout << "  To show it in Tarvik: velmor-mapgen --install " << options.folder << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmor-mapgen: " << e.what() << "\n";
        return 1;
    }
}
