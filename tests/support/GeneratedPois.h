#ifndef TESTS_SUPPORT_GENERATEDPOIS_H
#define TESTS_SUPPORT_GENERATEDPOIS_H
// An extract of generated points of interest for velmor-mapgen: count named points of nine
// kinds (fuel, restaurants, banks, cafes, pharmacies, post offices, supermarkets, hotels,
// parking) spread at random over 46.9-47.5 N, 9.2-10.0 E, and one road so that the product has
// one.

#include <fstream>
#include <random>
#include <string>

namespace support {

inline void WriteGeneratedPois(const std::string& path, int count)
{
    static const char* kinds[][2] = {{"amenity", "fuel"},    {"amenity", "restaurant"}, {"amenity", "bank"},
                                     {"amenity", "cafe"},    {"amenity", "pharmacy"},   {"amenity", "post_office"},
                                     {"shop", "supermarket"}, {"tourism", "hotel"},      {"amenity", "parking"}};
    std::ofstream out(path);
    out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='bench'>\n";
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lat(46.9, 47.5), lon(9.2, 10.0);
    for (int i = 1; i <= count; ++i) {
        const auto& k = kinds[random() % 9];
        out << "<node id='" << i << "' version='1' lat='" << lat(random) << "' lon='" << lon(random) << "'><tag k='" << k[0]
            << "' v='" << k[1] << "'/><tag k='name' v='Place " << i << "'/></node>\n";
    }
    out << "<node id='" << count + 1 << "' version='1' lat='47.1' lon='9.5'/><node id='" << count + 2
        << "' version='1' lat='47.2' lon='9.6'/>\n<way id='1' version='1'><nd ref='" << count + 1 << "'/><nd ref='" << count + 2
        << "'/><tag k='highway' v='primary'/><tag k='name' v='Road'/></way>\n</osm>\n";
}

} // namespace support

#endif
