/*
 * Finds and opens detailed maps from several starting points: a family and map id, a product with
 * an image number, or a position on a base map. The ways meet in FindMapImage, which turns a
 * product and image name into an opened image; a map of that image is then opened, with the
 * image's own sort table when there is one. MapBoundingPolys tries OpenMapAt on one area label
 * after another. Failures travel as exceptions to which the functions on the way append their
 * context, so a message reads from the innermost cause outwards.
 */
#include "mpl/MPL_Utilities.h"

#include "dsk/DSK_Exceptions.h"
#include "mpl/MPL_MapIndex.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "thr/THR_Event.h"
#include "win/WIN_Exception.h"
#include "win/WIN_File.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace mpl {

namespace {

// 2^31 / 180: a half circle is 2^31 semicircles, so 0x40000000 is 90 degrees.
constexpr double kUtilitiesSemicirclesPerDegree = 11930464.711111112;

std::string UtilitiesDegrees(std::int32_t semicircles)
{
    // A stream prints six significant digits by default, so the text suits messages and is too
    // coarse to compute with: 123.45678 comes out as 123.457.
    std::ostringstream out;
    out << semicircles / kUtilitiesSemicirclesPerDegree;
    return out.str();
}

std::string UtilitiesAtLines(const MDB_position_type& position, std::uint8_t resolution)
{
    return "Opening map at (lat,lon): " + UtilitiesDegrees(position.lat) + ", " + UtilitiesDegrees(position.lon) +
           "\n" + "Resolution: " + std::to_string(resolution) + "\n";
}

// The map of the image opened with the image's own sort table of the map's name, when it has one.
Map_t UtilitiesOpenWithImageSort(std::uint32_t productKey, const ImageLocation_t& location, const std::string& name)
{
    // binary_search needs sorted names, and the order SrtNames returns is not relied on. Without a
    // match sortName stays empty and the map is opened without a sort table of the image.
    std::vector<std::string> sorts = location.SrtNames();
    std::sort(sorts.begin(), sorts.end());
    const std::string sortName = std::binary_search(sorts.begin(), sorts.end(), name) ? name : std::string();
    Map_t map;
    if (sortName.empty())
        map.Open(productKey, location, name);
    else
        map.OpenWithSort(productKey, location, name, sortName);
    return map;
}

} // namespace

ProductSources_t ProductSources_t::Standard()
{
    return ProductSources_t{&tdb::ProductDir_t::Instance(), &tdb::Registry_t::Instance()};
}

std::string ImageFileName(std::uint32_t imageNumber)
{
    char text[16];
    // Decimal, padded with zeros to eight digits: 1234 becomes 00001234. The largest value has ten
    // digits, which fits the buffer.
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(imageNumber));
    return text;
}

// Looks in the product's own image folder first, then in the update folder under the install
// directory, and returns the first image that opens. sources.products must be set; without a
// registry only the first folder is searched.
ImageLocation_t FindMapImage(std::uint32_t productKey, const std::string& imageName, const std::string& promptSuffix,
                             const ProductSources_t& sources)
{
    const tdb::Product_t* product = nullptr;
    try {
        product = &sources.products->GetProduct(productKey);
    } catch (const tdb::ProductDir_t::ProductNotFound_t& e) {
        throw MapException_t(__FILE__, __LINE__, std::string(e.what()) + "Image: " + imageName + "\n");
    }
    std::vector<std::string> folders{product->GetMapImageFolder()};
    if (sources.registry != nullptr && sources.registry->HasInstallDir())
        folders.push_back(sources.registry->GetInstallDir() + "/Updates/" + std::to_string(product->GetCode()));

    // Image names come from map data (coverage-area labels): only a plain name becomes a path.
    if (IsPlainName(imageName, kMaxImageNameLength)) {
        const std::string prompt =
            win::LoadResourceString(6663, __FILE__, __LINE__).Format(product->GetName(), __FILE__, __LINE__) +
            promptSuffix;
        for (const std::string& folder : folders) {
            const thr::Event_t cancel(true, false);
            // Only the three failures caught here move on to the next folder; any other exception
            // leaves the function at once.
            try {
                return ImageLocation_t(folder + "/" + imageName + ".img", true, prompt, &cancel);
            } catch (const win::FileNotFound_t&) {
            } catch (const dsk::FileNotFound_t&) {
            } catch (const dsk::MediaUnavailable_t&) {
            }
        }
    }
    std::string message = "No files found looking for image " + imageName + "\n" +
                          "Product id: " + std::to_string(productKey) + "\n" + "Path list (" +
                          std::to_string(folders.size()) + "):\n";
    for (const std::string& folder : folders) message += folder + "\n";
    throw MapException_t(__FILE__, __LINE__, message);
}

// Reads the family's index file, as listed in the registry, and returns the product key and image
// number recorded for the map. Unlike FindMapImage it needs sources.registry to be set.
std::pair<std::uint32_t, std::uint32_t> FindMapInFamily(std::uint16_t familyId, std::uint32_t mapId,
                                                        const ProductSources_t& sources)
{
    try {
        const tdb::Registry_t::FamilyFileTable_t families = sources.registry->ReadProductFiles();
        auto family = families.find(familyId);
        if (family == families.end()) throw MapException_t(__FILE__, __LINE__, std::string());
        if (!family->second.idx.IsSet()) throw MapException_t(__FILE__, __LINE__, std::string());
        const std::string& path = family->second.idx.Get();
        std::vector<MapIndexRecord_t> index;
        try {
            index = ReadMapIndex(path);
        } catch (const win::FileNotFound_t&) {
            throw MapException_t(__FILE__, __LINE__, "Index file: " + path + "\n");
        }
        const glo::Optional_t<MapIndexRecord_t> record = FindInMapIndex(index, mapId);
        if (!record.IsSet()) throw MapException_t(__FILE__, __LINE__, "Index file: " + path + "\n");
        return {record.Get().productKey, record.Get().imageNumber};
    } catch (Exception_t& e) {
        // The exception is caught by non-const reference and rethrown with a bare throw, so the
        // added text stays with the original object and its type is kept.
        e.AppendMessage("FindMapInFamily\nFamily id: " + std::to_string(familyId) + "\nMap id: " +
                        std::to_string(mapId) + "\n");
        throw;
    }
}

Map_t FindMapInImages(std::uint32_t mapId, const std::pair<std::uint32_t, std::uint32_t>& productAndImage,
                      const ProductSources_t& sources)
{
    const std::uint32_t productKey = productAndImage.first;
    const std::uint32_t imageNumber = productAndImage.second;
    try {
        glo::Assert(imageNumber != 0, __FILE__, __LINE__);
        const std::string imageName = ImageFileName(imageNumber);
        const ImageLocation_t location = FindMapImage(productKey, imageName, std::string(), sources);
        std::vector<std::string> names;
        try {
            names = location.MapNames();
        } catch (MapException_t& e) {
            e.AppendMessage("Error finding all maps.\n");
            throw;
        }
        // The id is known only from an open map, so each one is opened in turn until one matches;
        // a map that does not match is destroyed at the end of its pass.
        for (const std::string& name : names) {
            Map_t map = UtilitiesOpenWithImageSort(productKey, location, name);
            glo::Assert(map.IsOpen(), __FILE__, __LINE__);
            if (map.GetMapId() == mapId) return map;
        }
        std::string message = "Couldn't find map in " + imageName + "\n" + "Map names (" +
                              std::to_string(names.size()) + "):\n";
        for (const std::string& name : names) message += name + ", ";
        throw MapException_t(__FILE__, __LINE__, message + "\n");
    } catch (Exception_t& e) {
        e.AppendMessage("Opening mdr map\nMap id: " + std::to_string(mapId) + "\nMap product, leaf: " +
                        std::to_string(productKey) + ", " + std::to_string(imageNumber) + "\n");
        throw;
    }
}

Map_t LocateMap(std::uint16_t familyId, std::uint32_t mapId, const ProductSources_t& sources)
{
    // The index search runs first, as an argument, so its failure carries the FindMapInFamily text
    // and not the one about opening.
    return FindMapInImages(mapId, FindMapInFamily(familyId, mapId, sources), sources);
}

Map_t OpenMapAt(std::uint32_t productKey, const std::string& imageName, const MDB_position_type& position,
                const std::string& promptSuffix, std::uint8_t resolution, const ProductSources_t& sources)
{
    try {
        const ImageLocation_t location = FindMapImage(productKey, imageName, promptSuffix, sources);
        const std::string name = location.MapAt(productKey, position, resolution);
        return UtilitiesOpenWithImageSort(productKey, location, name);
    } catch (Exception_t& e) {
        e.AppendMessage(UtilitiesAtLines(position, resolution));
        throw;
    }
}

Map_t OpenProductMaps(std::uint32_t productKey, std::uint32_t imageNumber, const std::string& promptSuffix,
                      const ProductSources_t& sources)
{
    try {
        const ImageLocation_t location = FindMapImage(productKey, ImageFileName(imageNumber), promptSuffix, sources);
        std::string name;
        try {
            name = location.MapNames().front();
        } catch (MapException_t& e) {
            e.AppendMessage("Error finding all maps.\n");
            throw;
        }
        return UtilitiesOpenWithImageSort(productKey, location, name);
    } catch (Exception_t& e) {
        e.AppendMessage("Opening map\nTDB id: " + std::to_string(imageNumber) + "\n");
        throw;
    }
}

Map_t MapBoundingPolys(Map_t& baseMap, const MDB_position_type& position, const std::string& promptSuffix,
                       std::uint8_t resolution, const ProductSources_t& sources)
{
    try {
        if (!baseMap.IsOpen()) throw MapException_t(__FILE__, __LINE__, std::string());
        const unsigned bits = baseMap.FinestLevelBits();
        // Half the side of the search box, one unit of the finest level in semicircles: 24 bits
        // give 1 << 8 = 256. Above 32 bits the shift count would fall below zero and wrap, so 1 is
        // used.
        const std::int64_t half = bits >= 32 ? 1 : (std::int64_t(1) << (32 - bits));
        auto clamp = [](std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::max(lo, std::min(hi, v)); };
        Criteria_t criteria;
        criteria.bits = 24;
        criteria.filter = BoundaryAreaCriteria();
        // The sums are made in 64 bits because half is, so a position at the edge cannot overflow
        // before the clamp. Latitude stops at 90 degrees (0x40000000); longitude stops at the
        // 180th meridian and does not wrap round it. The order is north, south, east, west.
        criteria.box = geo::Box_t(static_cast<std::int32_t>(clamp(position.lat + half, -0x40000000, 0x40000000)),
                                  static_cast<std::int32_t>(clamp(position.lat - half, -0x40000000, 0x40000000)),
                                  static_cast<std::int32_t>(clamp(position.lon + half, INT32_MIN, INT32_MAX)),
                                  static_cast<std::int32_t>(clamp(position.lon - half, INT32_MIN, INT32_MAX)));
        std::vector<std::string> labels;
        try {
            for (const Area_t& area : baseMap.SearchAreas(criteria)) {
                std::string label;
                try {
                    // The area's label serves as the name of the detailed image. A label that
                    // cannot be read ends the search, while an image that cannot be opened only
                    // moves it on.
                    label = baseMap.GetLabel(static_cast<std::uint32_t>(area.area.label), 16);
                } catch (MdbException_t& e) {
                    e.AppendMessage("Error finding map label for id " + std::to_string(area.area.label) + "\n");
                    throw;
                }
                labels.push_back(label);
                // Stands outside the inner try, so a closed base map ends the search and is not
                // taken for a missing detailed map.
                glo::Assert(baseMap.IsOpen(), __FILE__, __LINE__);
                try {
                    Map_t candidate =
                        OpenMapAt(baseMap.GetMapKey(), label, position, promptSuffix, resolution, sources);
                    // An opened map counts only if its own box holds the position, edges included;
                    // an area found by the search box may lie just beside the point.
                    const geo::Box_t box = candidate.GetBoundingBox();
                    if (!box.IsEmpty() && position.lat >= box.South() && position.lat <= box.North() &&
                        box.ContainsLongitude(position.lon))
                        return candidate;
                } catch (const Exception_t&) {
                    // A missing or unreadable detailed map: try the next area.
                }
            }
        } catch (MdbException_t& e) {
            e.AppendMessage("Error finding map bounding polys\n");
            throw;
        }
        // Reached when no area was found or none led to a fitting map; the labels show what was
        // tried.
        std::string message = "Labels (" + std::to_string(labels.size()) + "):\n";
        for (const std::string& label : labels) message += label + "\n";
        throw MapException_t(__FILE__, __LINE__, message);
    } catch (Exception_t& e) {
        e.AppendMessage(UtilitiesAtLines(position, resolution));
        throw;
    }
}

} // namespace mpl
