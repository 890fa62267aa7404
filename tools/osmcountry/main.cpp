// velmor-osmcountry: writes a synthetic country as an OpenStreetMap file.
//
//     velmor-osmcountry [--nodes N | --towns XxY] [--streets S] [--motorway-every N] [--seed N] OUT.osm

#include "OsmCountry.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

// Reads the command line left to right into one Options_t, hands it to osmcountry::Write and
// prints the counts that come back. Exit status is 2 for a bad command line, 1 when generating or
// writing throws, and 0 on success.
int main(int argc, char** argv)
{
    osmcountry::Options_t o;
    std::string out;
    const auto usage = [] {
        std::fprintf(stderr, "usage: velmor-osmcountry [--nodes N | --towns XxY] [--streets S] [--motorway-every N] [--seed N] OUT.osm\n");
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but comes last matches no branch and ends in usage().
        const bool more = i + 1 < argc;
        if (a == "--nodes" && more) {
            // Only the town counts are taken over, so --streets or --motorway-every given earlier
            // survive. 80000 nodes give sqrt(80000 / 800) = 10, a 10x10 country.
            const osmcountry::Options_t n = osmcountry::ForNodes(std::strtoull(argv[++i], nullptr, 10), o.seed);
            o.townsX = n.townsX, o.townsY = n.townsY;
        } else if (a == "--towns" && more) {
            unsigned x = 0, y = 0;
            if (std::sscanf(argv[++i], "%ux%u", &x, &y) != 2 || x == 0 || y == 0 || x > 1000 || y > 1000) return usage();
            o.townsX = x, o.townsY = y;
        } else if (a == "--streets" && more) {
            o.streets = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            // Text that isn't a number parses as 0 and is refused here too.
            if (o.streets < 4 || o.streets > 200) return usage();
        } else if (a == "--motorway-every" && more) {
            // 0 leaves out the motorways; 3 puts one after rows 1, 4, 7 and so on, counted from 0.
            o.motorwayEvery = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--seed" && more) {
            o.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            out = a;
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();
    try {
        const osmcountry::Counts_t c = osmcountry::Write(o, out);
        // The motorway and ramp figures are part of the total of ways, not additions to it.
        std::printf("%s: %ux%u towns of %u streets, %llu nodes, %llu ways (%llu motorway, %llu ramps), %llu restrictions, %llu addresses\n",
                    out.c_str(), o.townsX, o.townsY, o.streets, static_cast<unsigned long long>(c.nodes),
                    static_cast<unsigned long long>(c.ways), static_cast<unsigned long long>(c.motorwayWays),
                    static_cast<unsigned long long>(c.rampWays), static_cast<unsigned long long>(c.restrictions),
                    static_cast<unsigned long long>(c.addresses));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmor-osmcountry: %s\n", e.what());
        return 1;
    }
    return 0;
}
