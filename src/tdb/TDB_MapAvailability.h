#ifndef TDB_MAPAVAILABILITY_H
#define TDB_MAPAVAILABILITY_H
// TDB_MapAvailability.h - which maps of a product are installed. A complete installation has
// every map; a partial one has the maps whose image files ("<map number>.img", leading zeros
// allowed) lie in its map image folder. Each product's folder is scanned once, on the first
// question about it; files added later are seen at the next start.

#include <cstdint>
#include <map>
#include <mutex>
#include <set>

namespace tdb {

class Product_t;
class ProductDir_t;

class MapAvailabilityCache_t {
public:
    struct Entry_t {
        bool allMaps = false;
        std::set<std::uint32_t> maps;
    };

    // The process-wide cache over ProductDir_t::Instance, built on first use.
    static MapAvailabilityCache_t& Instance();

    explicit MapAvailabilityCache_t(const ProductDir_t& products) : products_(products) {}
    MapAvailabilityCache_t(const MapAvailabilityCache_t&) = delete;
    MapAvailabilityCache_t& operator=(const MapAvailabilityCache_t&) = delete;

    // False for every map of the built-in product.
    bool IsMapAvailable(std::uint32_t productCode, std::uint32_t mapNumber);
    // Made on first use and kept. A product that is not installed throws
    // ProductDir_t::ProductNotFound_t and keeps an entry without maps.
    const Entry_t& GetEntry(std::uint32_t productCode);

    // The map numbers of the "*.img" files in a folder: a name's leading decimal digits, 0 when
    // it has none. A failed enumeration throws win::Error_t.
    static std::set<std::uint32_t> ScanMapFolder(const std::string& folder);

private:
    const ProductDir_t& products_;
    std::mutex mutex_;
    std::map<std::uint32_t, Entry_t> entries_;
};

} // namespace tdb

#endif
