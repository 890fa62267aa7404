#include "tdb/TDB_MapAvailability.h"

#include "tdb/TDB_ProductDir.h"
#include "win/WIN_FoundFile.h"

#include <cstdlib>
#include <string>

namespace tdb {

MapAvailabilityCache_t& MapAvailabilityCache_t::Instance()
{
    static MapAvailabilityCache_t cache(ProductDir_t::Instance());
    return cache;
}

bool MapAvailabilityCache_t::IsMapAvailable(std::uint32_t productCode, std::uint32_t mapNumber)
{
    if (productCode == ProductDir_t::kBuiltInCode) return false;
    const Entry_t& entry = GetEntry(productCode);
    return entry.allMaps || entry.maps.count(mapNumber) != 0;
}

const MapAvailabilityCache_t::Entry_t& MapAvailabilityCache_t::GetEntry(std::uint32_t productCode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = entries_.find(productCode);
    if (found != entries_.end()) return found->second;
    Entry_t& entry = entries_[productCode];
    const Product_t& product = products_.GetProduct(productCode);
    if (!product.IsPartialInstall()) {
        entry.allMaps = true;
        return entry;
    }
    entry.maps = ScanMapFolder(product.GetMapImageFolder());
    return entry;
}

std::set<std::uint32_t> MapAvailabilityCache_t::ScanMapFolder(const std::string& folder)
{
    std::string pattern = folder;
    if (pattern.empty() || (pattern.back() != '\\' && pattern.back() != '/')) pattern += '/';
    pattern += "*.img";
    std::set<std::uint32_t> maps;
    for (win::FoundFile_t found(pattern); found.IsOpen(); found.FindNext()) {
        const std::string& name = found.GetFileName();
        const std::string stem = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
        // The number saturates like a 32-bit strtoul would.
        const unsigned long long number = std::strtoull(stem.c_str(), nullptr, 10);
        maps.insert(number > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(number));
    }
    return maps;
}

} // namespace tdb
