#ifndef TESTS_MPL_MPL_TESTMAPS_H
#define TESTS_MPL_MPL_TESTMAPS_H
// MPL_TestMaps.h - map images on disk made from map descriptions, and the same maps opened by
// the bare engine over an in-memory image, to compare the library with.

#include "mapengine/reading/MDB_Map.h"
#include "support/SUP_RoadMapDesc.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_RoadNetwork.h"

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

namespace mpltest {

// Writes an image holding the subfiles of every description.
inline void WriteMapImage(const std::string& path, const std::vector<support::MapDesc_t>& maps)
{
    std::vector<support::ImageFile_t> files;
    for (const support::MapDesc_t& desc : maps)
        for (const auto& file : support::BuildMap(desc).files)
            files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    support::WriteImage(path, files);
}

// A map of one point (type 0x2A) at the centre of its one subdivision, at (0x080000, 0x100000)
// map units with a half size of 0x400, labelled through the given LBL subfile: label is the
// point's label or, with props, its point-information record.
inline support::MapDesc_t OnePointMapDesc(const std::string& lblBytes, std::uint32_t label, bool props = false,
                                          std::uint32_t treFlags = 0)
{
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    support::MapSubdiv_t sub;
    sub.lat = 0x080000;
    sub.lon = 0x100000;
    sub.halfWidth = 0x400;
    sub.halfHeight = 0x400;
    support::MapPoint_t p;
    p.type = 0x2A;
    p.label = label;
    p.info = props;
    sub.points.push_back(p);
    d.subdivs.push_back(sub);
    d.treFlags = treFlags;
    d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
    return d;
}

// One map opened by the engine alone.
struct BareMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_map_type map;
    int status = -1;
    explicit BareMap_t(const support::MapDesc_t& desc)
    {
        support::BuildMap(desc).InstallInto(*image);
        status = MDB_open_map(&map, desc.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~BareMap_t() { MDB_close_map(&map); }
    BareMap_t(const BareMap_t&) = delete;
    BareMap_t& operator=(const BareMap_t&) = delete;
};

using support::RoadMapDesc;

} // namespace mpltest

#endif
