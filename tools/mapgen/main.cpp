// velmor-mapgen: makes a routable map product from an OpenStreetMap extract.

#include "MapgenCountry.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: velmor-mapgen [options] EXTRACT DIR\n"
                 "       velmor-mapgen [options] --country TOWNSxTOWNSxSTREETS DIR\n"
                 "  Makes a map product (map images, product file, registry) in DIR from an\n"
                 "  OpenStreetMap extract (.osm, .osm.bz2, .osm.pbf).\n"
                 "  --name TEXT        product name (default \"OpenStreetMap Extract\")\n"
                 "  --grid COLSxROWS   the grid of maps (default: about 12000 junctions a map)\n"
                 "  --compact          compact link lists in the routing data\n"
                 "  --dem RASTER       elevations from a raster in longitude and latitude (GeoTIFF)\n"
                 "  --country SIZE     a generated country instead of an extract: towns of street\n"
                 "                     grids joined by main roads and motorways (16x16x63: about\n"
                 "                     a million junctions)\n";
    return 2;
}

bool ParseGrid(const std::string& text, mapgen::Options_t& options)
{
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const long c = std::strtol(text.substr(0, x).c_str(), nullptr, 10);
    const long r = std::strtol(text.substr(x + 1).c_str(), nullptr, 10);
    if (c < 1 || r < 1 || c > 64 || r > 64) return false;
    options.columns = static_cast<std::uint32_t>(c);
    options.rows = static_cast<std::uint32_t>(r);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    mapgen::Options_t options;
    std::string input;
    bool country = false;
    support::CountryOptions_t countryOptions;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--name" && i + 1 < argc) {
            options.productName = argv[++i];
        } else if (a == "--grid" && i + 1 < argc) {
            if (!ParseGrid(argv[++i], options)) return Usage();
        } else if (a == "--dem" && i + 1 < argc) {
            options.demRaster = argv[++i];
        } else if (a == "--country" && i + 1 < argc) {
            if (!mapgen::ParseCountry(argv[++i], countryOptions)) return Usage();
            country = true;
        } else if (a == "--compact") {
            options.compact = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (input.empty() && !country) {
            input = a;
        } else if (options.folder.empty()) {
            options.folder = a;
        } else {
            return Usage();
        }
    }
    if ((input.empty() && !country) || options.folder.empty()) return Usage();
    try {
        const auto start = std::chrono::steady_clock::now();
        mapgen::Extract_t extract = country ? mapgen::CountryExtract(countryOptions) : mapgen::ReadOsm(input);
        const auto read = std::chrono::steady_clock::now();
        // --- h16
        // The extract's addresses: their numbers go onto the roads, the rest into the index.
        mapgen::SearchData_t searchData;
        std::vector<mapgen::HouseAddress_t> houses;
        if (!country) {
            searchData = mapgen::ReadSearchData(input);
            houses = mapgen::HouseAddresses(searchData);
            options.houses = &houses;
        }
        // --- end
        // --- s16
        std::vector<mapgen::HousePlace_t> places;
        std::vector<mapgen::HousePostal_t> postals;
        if (!country) {
            mapgen::HousePlaceInputs(searchData, &places, &postals);
            options.places = &places;
            options.postals = &postals;
            // --- s16c
            // Every place and point of interest of the index gets a point in its map; the maps'
            // place tables name the index's country.
            mapgen::AddSearchPoints(searchData, &extract);
            options.country = searchData.country.empty() ? options.productName : searchData.country;
            // --- end
        }
        // --- end
        const mapgen::Summary_t s = mapgen::MakeProduct(extract, options);
        const auto done = std::chrono::steady_clock::now();
        const auto ms = [](auto a, auto b) { return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count(); };
        std::uint64_t nodes = 0, links = 0, boundary = 0;
        for (const mapgen::MapSummary_t& m : s.maps) {
            nodes += m.nodes;
            links += m.links;
            boundary += m.boundaryNodes;
        }
        std::cout << "Product \"" << options.productName << "\" written to " << options.folder << "\n"
                  << "  read     " << extract.nodesRead << " nodes, " << extract.waysRead << " ways, " << extract.relationsRead
                  << " relations in " << ms(start, read) << " ms\n"
                  << "  network  " << s.junctions << " junctions, " << s.roads << " roads, " << extract.restrictionsUsed << " of "
                  << extract.restrictionsRead << " turn restrictions (" << s.bans << " turn bans, " << s.paths << " prescribed turns)\n"
                  << "  routing  " << nodes << " nodes (" << boundary << " on map edges), " << links << " links\n"
                  << "  drawn    " << extract.points.size() << " points, " << extract.lines.size() << " lines, "
                  << extract.areas.size() << " areas besides the roads\n";
        for (const mapgen::MapSummary_t& m : s.maps)
            std::cout << "  map " << m.name << "  " << m.imageBytes << " bytes, " << m.subdivisions << " subdivisions, "
                      << m.nodes << " nodes, " << m.links << " links, " << m.records << " routing records, " << m.points
                      << " points, " << m.lines << " lines, " << m.areas << " areas"
                      << (m.demBytes ? ", DEM " + std::to_string(m.demBytes) + " bytes" : std::string()) << "\n";
        // --- s16
        // A generated country has no extract to index.
        if (!country) {
            const auto indexStart = std::chrono::steady_clock::now();
            const mapgen::SearchSummary_t index = mapgen::WriteSearchIndex(searchData, s, options);
            std::cout << "  search   " << index.cities << " places, " << index.streets << " streets, " << index.pois
                      << " points of interest, " << index.postals << " postal codes, " << index.bytes << " bytes in "
                      << index.image << ", made in " << ms(indexStart, std::chrono::steady_clock::now()) << " ms\n";
            // --- h16
            std::uint32_t written = 0;
            for (const mapgen::MapSummary_t& m : s.maps) written += m.houses;
            std::cout << "  houses   " << written << " house numbers on the roads (" << s.housesPlaced << " addresses near their street, "
                      << s.housesUnplaced << " without)\n";
            // --- end
        }
        // --- end
        std::cout << "  product  " << s.productFile << ", " << s.bytes << " bytes in all, made in " << ms(read, done) << " ms\n";
        if (!country) std::cout << "  " << mapgen::kAttribution << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "velmor-mapgen: " << e.what() << "\n";
        return 1;
    }
}
