#include "APP_MapChoice.h"

#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace app {

namespace {

// The leaves below a directory, without recursion (the nesting depth comes from a file).
void CollectLeaves(const tdb::RegionDir_t& top, std::map<std::uint32_t, const tdb::LeafRegion_t*>& leaves)
{
    std::vector<const tdb::RegionDir_t*> pending{&top};
    std::size_t visited = 0;
    while (!pending.empty() && visited++ < 1000000) {
        const tdb::RegionDir_t* dir = pending.back();
        pending.pop_back();
        for (const auto& [id, region] : *dir) {
            if (const auto* leaf = dynamic_cast<const tdb::LeafRegion_t*>(region)) leaves.emplace(id, leaf);
            else if (const auto* composite = dynamic_cast<const tdb::CompositeRegion_t*>(region))
                pending.push_back(&composite->GetChildren());
        }
    }
}

std::uint64_t MapBytes(const std::string& folder, const tdb::LeafRegion_t& leaf)
{
    std::error_code error;
    const auto bytes = std::filesystem::file_size(folder + "/" + MapFileName(leaf.GetId()), error);
    return error ? leaf.GetSize() : bytes;
}

} // namespace

std::string MapFileName(std::uint32_t id)
{
    char name[16];
    std::snprintf(name, sizeof name, "%08u.img", id);
    return name;
}

std::vector<ProductMaps_t> ListProductMaps(const tdb::ProductDir_t& products)
{
    std::vector<ProductMaps_t> result;
    for (const auto& [code, product] : products) {
        // The program's own base map is not a product one can send.
        if (code == tdb::ProductDir_t::kBuiltInCode) continue;
        ProductMaps_t entry;
        entry.name = product.GetName();
        entry.mapFolder = product.GetMapImageFolder();
        std::map<std::uint32_t, const tdb::LeafRegion_t*> leaves;
        CollectLeaves(product.GetRegions(), leaves);
        for (const auto& [id, leaf] : leaves)
            entry.maps.push_back({id, leaf->GetDescription(), MapBytes(entry.mapFolder, *leaf)});
        if (!entry.maps.empty()) result.push_back(std::move(entry));
    }
    return result;
}

} // namespace app
