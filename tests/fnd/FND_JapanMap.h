#ifndef TESTS_FND_FND_JAPANMAP_H
#define TESTS_FND_FND_JAPANMAP_H
// FND_JapanMap.h - a map whose LBL holds the Japanese address tables of real places (code page
// 932), opened from an image in a test directory.

#include "mpl/MPL_Map.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapJapan.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>

namespace fndtest {

// alter changes the tables before they are written (a damaged table).
inline std::shared_ptr<mpl::Map_t> OpenJapanMap(const support::TempDir_t& dir,
                                                const std::function<void(support::LblBuilder_t&)>& alter = {})
{
    support::LblBuilder_t lbl;
    support::AddJapanTables(lbl);
    if (alter) alter(lbl);
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    support::MapSubdiv_t sub;
    sub.lat = support::MapUnits24(35.2);
    sub.lon = support::MapUnits24(137.0);
    sub.halfWidth = 0x400;
    sub.halfHeight = 0x400;
    d.subdivs.push_back(sub);
    const std::string bytes = lbl.Build();
    d.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(d).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    const std::string path = dir / "00000017.img";
    support::WriteImage(path, files);
    auto map = std::make_shared<mpl::Map_t>();
    map->Open(0x00110003, mpl::ImageLocation_t(path, true, "", nullptr), d.name);
    return map;
}

} // namespace fndtest

#endif
