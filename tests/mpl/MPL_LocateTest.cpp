// Locating maps and map images of installed products: image files in the product folder and the
// update folder, maps by family and map id through a map index, the map of an image at a
// position, and the level-range choice. Products, registry and images are scratch fixtures.

#include "mpl/MPL_Utilities.h"

#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_MapIndex.h"
#include "mpl/MPL_MdrMaps.h"

#include "MPL_TestMaps.h"
#include "glo/GLO_Exception.h"
#include "mapengine/reading/MDB_Srt.h"
#include "support/SUP_MapSamples.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"
#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Error messages and the update folder's name use the decimal form, 2 * 65536 + 3.
constexpr std::uint32_t kCode = 0x00020003;  // 131075

std::string SignedProduct(std::uint32_t code)
{
    support::ProductHeader_t header;
    header.code = code;
    header.name = "Roads";
    return support::ProductFile_t(header).Composite(1, 0, {}).Signed();
}

// Builds a 14-byte header (signature, a 16-bit zero, record size, record count) followed by the
// records. The record size of 12 has to match the three 32-bit fields written in the loop: four
// records make 14 + 48 = 62 bytes.
std::string MapIndexBytes(const std::vector<mpl::MapIndexRecord_t>& records)
{
    std::string bytes = "Midx";
    support::PutU16(bytes, 0);
    support::PutU32(bytes, 12);
    support::PutU32(bytes, static_cast<std::uint32_t>(records.size()));
    for (const auto& r : records) {
        support::PutU32(bytes, r.mapId);
        support::PutU32(bytes, r.productKey);
        support::PutU32(bytes, r.imageNumber);
    }
    return bytes;
}

// A map of a box (map units) and id.
support::MapDesc_t BoxMap(const std::string& name, std::uint32_t id, std::int32_t south, std::int32_t west)
{
    // The generated map supplies the content; name, id and box are then replaced. Map units are
    // semicircles shifted right by 8, so the side of 0x10000 units is 0x1000000 semicircles, about
    // 1.4 degrees.
    support::MapDesc_t desc = support::GeneratedMap(2, 2, id);
    desc.name = name;
    desc.mapId = id;
    desc.south = south;
    desc.west = west;
    desc.north = south + 0x10000;
    desc.east = west + 0x10000;
    return desc;
}

// Holds one installed product, Roads, in a scratch folder. Member order matters: install is built
// from dir, and products from registry, so each is destroyed before what it was made from. Tests
// that add family keys must call Reload before they search.
class MplLocate : public ::testing::Test {
protected:
    MplLocate() : install(dir.Path())
    {
        install.AddProduct("Roads", SignedProduct(kCode));
        install.ProductsKey().SetString("InstallDir", dir / "install");
        Reload();
    }
    // The registry reader takes the keys present when it is made.
    void Reload()
    {
        // The product directory was made from the old registry, so it goes first. sources holds
        // plain pointers to both objects and is set last; without that it would still point at the
        // destroyed ones.
        products.reset();
        registry = std::make_unique<tdb::Registry_t>(install.MakerMachineKey(), install.AppSettingsKey());
        products = std::make_unique<tdb::ProductDir_t>(*registry);
        sources = {products.get(), registry.get()};
    }
    // Asked anew on each call, because Reload replaces the product directory.
    std::string ProductFolder() const { return products->GetProduct(kCode).GetMapImageFolder(); }
    // The path lies under the InstallDir value set in the constructor, with the product code in
    // decimal: install/Updates/131075.
    std::string UpdateFolder() const { return dir / "install" + "/Updates/" + std::to_string(kCode); }

    support::TempDir_t dir;
    support::ProductInstallation_t install;
    std::unique_ptr<tdb::Registry_t> registry;
    std::unique_ptr<tdb::ProductDir_t> products;
    mpl::ProductSources_t sources;
};

TEST_F(MplLocate, ImageFilesFromTheProductFolderThenTheUpdateFolder)
{
    EXPECT_EQ(mpl::ImageFileName(7), "00000007");
    EXPECT_EQ(mpl::ImageFileName(123), "00000123");
    // The update folder gets its image first, while the product folder has none, so the fallback
    // is seen before the preference.
    std::filesystem::create_directories(UpdateFolder());
    mpltest::WriteMapImage(UpdateFolder() + "/00000007.img", {BoxMap("70000001", 71, 0, 0)});
    EXPECT_EQ(mpl::FindMapImage(kCode, "00000007", "", sources).GetPath(), UpdateFolder() + "/00000007.img");
    mpltest::WriteMapImage(ProductFolder() + "/00000007.img", {BoxMap("70000001", 71, 0, 0)});
    EXPECT_EQ(mpl::FindMapImage(kCode, "00000007", "", sources).GetPath(), ProductFolder() + "/00000007.img")
        << "the product folder comes first";

    // A known product without the image lists the folders in the order they were searched.
    try {
        mpl::FindMapImage(kCode, "00000009", "", sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        EXPECT_EQ(std::string(e.what()), "No files found looking for image 00000009\nProduct id: 131075\n"
                                         "Path list (2):\n" + ProductFolder() + "\n" + UpdateFolder() + "\n");
    }
    try {
        // 0x00990001 is 10027009, a product that is not registered: the search stops before any
        // folder, so the message has no path list.
        mpl::FindMapImage(0x00990001, "00000007", "", sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        EXPECT_EQ(std::string(e.what()), "Product 10027009 not found.\nImage: 00000007\n");
    }
}

TEST_F(MplLocate, ImageNamesFromMapDataStayInsideTheFolders)
{
    // A coverage-area label is an image name: one with separators or ".." is never opened.
    std::filesystem::create_directories(dir / "install");
    // This image really exists: from install/Updates/131075, "../../outside" leads to it. The
    // exception for that name therefore comes from rejecting the name, not from a missing file.
    // The update folder is created next so that the relative path could resolve.
    mpltest::WriteMapImage(dir / "install" + "/outside.img", {BoxMap("70000001", 71, 0, 0)});
    std::filesystem::create_directories(UpdateFolder());
    for (const std::string& name : {std::string("../../outside"), std::string("../outside"), std::string("a/b"),
                                   std::string(".."), std::string(), std::string("x.y"), std::string(17, '7')})
        EXPECT_THROW(mpl::FindMapImage(kCode, name, "", sources), mpl::MapException_t) << name;
    // Letters and an underscore are accepted, so names need not be numbers.
    mpltest::WriteMapImage(ProductFolder() + "/Base_01.img", {BoxMap("70000001", 71, 0, 0)});
    EXPECT_NO_THROW(mpl::FindMapImage(kCode, "Base_01", "", sources));
}

TEST_F(MplLocate, MapsByFamilyAndMapId)
{
    mpltest::WriteMapImage(ProductFolder() + "/00000017.img",
                           {BoxMap("17000001", 1701, 0, 0), BoxMap("17000002", 1702, 0x20000, 0)});
    // Entries are map id, product, image number. Map 5 points to image 3, which is never written,
    // for the missing-image case below.
    support::WriteFile(dir / "family.idx",
                       MapIndexBytes({{5, kCode, 3}, {1701, kCode, 17}, {1702, kCode, 17}, {1800, kCode, 18}}));
    // One struct is reused for three families: 40 has a working index, 41 has no index path, and
    // 42 has paths to files that do not exist. Values not reassigned carry over to the next key,
    // hence the resets for 41.
    support::FamilyKeyValues_t family;
    family.mdr = dir / "family.mdr";
    family.keyName = "Family";
    family.id = 40;
    family.idx = dir / "family.idx";
    support::WriteFamilyKey(install.FamiliesKey(), family);
    family.keyName = "NoIndex";
    family.id = 41;
    family.mdr.reset();
    family.idx.reset();
    support::WriteFamilyKey(install.FamiliesKey(), family);
    family.keyName = "Gone";
    family.id = 42;
    family.mdr = dir / "gone.mdr";
    family.idx = dir / "gone.idx";
    support::WriteFamilyKey(install.FamiliesKey(), family);
    // The family keys were written after the constructor had read the registry.
    Reload();

    // The pair is the product code and the image number, which LocateMap then uses to open the
    // map.
    EXPECT_EQ(mpl::FindMapInFamily(40, 1702, sources), std::make_pair(kCode, 17u));
    mpl::Map_t map = mpl::LocateMap(40, 1702, sources);
    ASSERT_TRUE(map.IsOpen());
    EXPECT_EQ(map.GetMapId(), 1702u);

    const std::string context = "FindMapInFamily\nFamily id: 40\nMap id: 9\n";
    struct Case_t {
        std::uint16_t family;
        std::uint32_t map;
        std::string message;
    };
    // The index file line appears when the family has an index path, whether the map is not listed
    // (40) or the file is missing (42). An unregistered family (43) and one without a path (41)
    // give only the context lines.
    const Case_t cases[] = {
        {40, 9, "Index file: " + dir / "family.idx" + "\n" + context},
        {43, 9, "FindMapInFamily\nFamily id: 43\nMap id: 9\n"},
        {41, 9, "FindMapInFamily\nFamily id: 41\nMap id: 9\n"},
        {42, 9, "Index file: " + dir / "gone.idx" + "\nFindMapInFamily\nFamily id: 42\nMap id: 9\n"},
    };
    for (const Case_t& c : cases) {
        try {
            mpl::FindMapInFamily(c.family, c.map, sources);
            ADD_FAILURE() << c.family;
        } catch (const mpl::MapException_t& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Listed in the index, but not in its image; and an image that is missing.
    try {
        mpl::LocateMap(40, 5, sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        EXPECT_NE(std::string(e.what()).find("No files found looking for image 00000003\n"), std::string::npos);
        // The context is added after the inner error, so it is compared as the end of the message.
        const std::string tail = "Opening mdr map\nMap id: 5\nMap product, leaf: 131075, 3\n";
        const std::string what = e.what();
        // The min keeps the start from wrapping below zero when the message is shorter than the
        // tail; substr would then throw out_of_range and hide the real text.
        EXPECT_EQ(what.substr(what.size() - std::min(what.size(), tail.size())), tail);
    }
    try {
        // The image is given directly, so the index entry that places map 1800 in image 18 plays
        // no part. Image 17 opens but holds only 1701 and 1702.
        mpl::FindMapInImages(1800, {kCode, 17}, sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        EXPECT_EQ(std::string(e.what()), "Couldn't find map in 00000017\nMap names (2):\n17000001, 17000002, \n"
                                         "Opening mdr map\nMap id: 1800\nMap product, leaf: 131075, 17\n");
    }
    // Image number 0 is a caller's error and raises an assertion, not a MapException_t that a
    // caller might handle as a map not found.
    EXPECT_THROW(mpl::FindMapInImages(1701, {kCode, 0}, sources), glo::Assert_t);
}

TEST_F(MplLocate, TheMapsBehindASearchIndex)
{
    mpltest::WriteMapImage(ProductFolder() + "/00000017.img",
                           {BoxMap("17000001", 1701, 0, 0), BoxMap("17000002", 1702, 0x20000, 0)});
    support::WriteFile(dir / "family.idx", MapIndexBytes({{1701, kCode, 17}, {1702, kCode, 17}}));
    support::FamilyKeyValues_t family;
    family.keyName = "Family";
    family.id = 40;
    family.mdr = dir / "family.mdr";
    family.idx = dir / "family.idx";
    support::WriteFamilyKey(install.FamiliesKey(), family);
    Reload();
    // The index lists map 9, which the family's map index does not know, then the two maps.
    support::SearchIndexContent_t content;
    // Map numbers in a search index count from 1: 1 is map 9, 2 is 1701 and 3 is 1702.
    content.mapIds = {9, 1701, 1702};
    content.srt = support::BuildSrt({support::LatinSrtSection()});
    const support::Bytes_t mdr = support::BuildSearchIndex(content);
    // Both subfiles share the stem FAM, the name the directory is opened with.
    support::WriteImage(dir / "index.img", {{"FAM.MDR", std::string(mdr.begin(), mdr.end())}, {"FAM.SRT", content.srt}});
    mpl::MapDirectory_t directory(mpl::ImageLocation_t(dir / "index.img", true, "", nullptr), "FAM");

    // The last member is the slot for the open map, empty at first. OpenMdrMap fills it and
    // CloseMdrMap empties it, so one context has at most one map open.
    mpl::MdrMapContext_t context{directory.Engine(), 40, sources, nullptr};
    MDB_map_type* map = nullptr;
    ASSERT_EQ(mpl::OpenMdrMap(context, 3, &map), MDB_OK);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->map_id, 1702u);
    EXPECT_NE(MDB_map_srt(map), nullptr) << "a map without a sort table reads the index's";
    // Opening another closes the first; closing leaves the slot empty.
    ASSERT_EQ(mpl::OpenMdrMap(context, 2, &map), MDB_OK);
    EXPECT_EQ(map->map_id, 1701u);
    EXPECT_EQ(mpl::CloseMdrMap(context), MDB_OK);
    EXPECT_EQ(context.open, nullptr);
    EXPECT_EQ(mpl::CloseMdrMap(context), MDB_OK) << "harmless on an empty slot";
    // A map the family cannot locate, and map numbers outside the index: status 1, nothing open.
    for (std::uint32_t number : {1u, 0u, 4u, 1000u}) {
        // A non-null value that is never dereferenced, so the check below proves that a failed
        // open writes null.
        map = reinterpret_cast<MDB_map_type*>(&context);
        EXPECT_EQ(mpl::OpenMdrMap(context, number, &map), MDB_BAD_DATA) << number;
        EXPECT_EQ(map, nullptr);
        EXPECT_EQ(context.open, nullptr);
    }
    // Number 2 is valid in the index, but family 43 is not registered, so map 1701 cannot be
    // located.
    mpl::MdrMapContext_t otherFamily{directory.Engine(), 43, sources, nullptr};
    EXPECT_EQ(mpl::OpenMdrMap(otherFamily, 2, &map), MDB_BAD_DATA);

    // Through the engine's map source: what its searches call.
    mpl::InstallMdrMapSource(context);
    MDB_mdr_type* engine = directory.Engine();
    ASSERT_EQ(engine->map_open(engine->map_user, 3, &map), MDB_OK);
    EXPECT_EQ(map->map_id, 1702u);
    engine->map_close(engine->map_user, map);
    EXPECT_EQ(context.open, nullptr);
}

TEST_F(MplLocate, TheMapOfAnImageAtAPosition)
{
    // Two maps side by side, the second one of a finer detailed level range.
    support::MapDesc_t west = BoxMap("30000001", 3001, 0, 0);
    // Starts at longitude 0x10000, exactly where the west map ends.
    support::MapDesc_t east = BoxMap("30000002", 3002, 0, 0x10000);
    mpltest::WriteMapImage(ProductFolder() + "/00000030.img", {west, east});
    mpltest::WriteMapImage(ProductFolder() + "/00000031.img", {east});
    // Map units shifted to semicircles. 0x8000 is the middle of the west box and 0x18000 the
    // middle of the east box in longitude; 0x30000 lies beyond both.
    const std::int32_t inWest = 0x8000 << 8, inEast = 0x18000 << 8, outside = 0x30000 << 8;
    EXPECT_EQ(mpl::OpenMapAt(kCode, "00000030", {inWest, inWest}, "", 24, sources).GetMapId(), 3001u);
    // The latitude is the same as before, so longitude alone picks the second map.
    EXPECT_EQ(mpl::OpenMapAt(kCode, "00000030", {inWest, inEast}, "", 24, sources).GetMapId(), 3002u);
    EXPECT_EQ(mpl::OpenMapAt(kCode, "00000030", {outside, outside}, "", 24, sources).GetMapId(), 3001u)
        << "outside every map: the first";
    EXPECT_EQ(mpl::OpenMapAt(kCode, "00000031", {outside, outside}, "", 24, sources).GetMapId(), 3002u);
    // The number 30 becomes the image name 00000030; no position is given, and the image's first
    // map is opened.
    EXPECT_EQ(mpl::OpenProductMaps(kCode, 30, "", sources).GetMapId(), 3001u);
    try {
        // Image 32 does not exist, so the open fails and reports its position in degrees.
        // 0x80000000 semicircles are 180 degrees, so 0x20000000 is 45 and -0x40000000 is -90.
        mpl::OpenMapAt(kCode, "00000032", {0x40000000 / 2, -0x40000000}, "", 20, sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        EXPECT_NE(std::string(e.what()).find("Opening map at (lat,lon): 45, -90\nResolution: 20\n"), std::string::npos)
            << e.what();
    }
    // An image without maps.
    support::WriteImage(ProductFolder() + "/00000033.img", {{"00000033.MDR", "x"}, {"00000033.SRT", "y"}});
    const mpl::ImageLocation_t empty(ProductFolder() + "/00000033.img", true, "", nullptr);
    EXPECT_EQ(empty.MdrNames(), std::vector<std::string>{"00000033"});
    EXPECT_EQ(empty.SrtNames(), std::vector<std::string>{"00000033"});
    try {
        mpl::OpenProductMaps(kCode, 33, "", sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        EXPECT_EQ(std::string(e.what()), "No maps found in image.\nImage: " + ProductFolder() +
                                             "/00000033.img\nError finding all maps.\nOpening map\nTDB id: 33\n");
    }
}

TEST(MplLevelRange, ChooseLevelRange)
{
    struct Case_t {
        std::uint8_t r;
        mpl::LevelRange_t candidate, best, want;
    };
    // Among ranges that hold r, the greater high wins: for 20, {16, 24} beats {18, 22}. When none
    // holds it, 17 takes {18, 22} above over {10, 16} below. With both below, the greater high
    // wins; with both above, the smaller low, so 8 takes {10, 16} over {12, 20}.
    const Case_t cases[] = {
        {20, {18, 22}, {16, 24}, {16, 24}}, {20, {16, 24}, {18, 22}, {16, 24}},  // both hold it: the finer
        {20, {16, 22}, {18, 22}, {16, 22}},                                      // a tie: the candidate
        {17, {18, 22}, {10, 16}, {18, 22}}, {17, {10, 16}, {18, 22}, {18, 22}},  // one above, one below
        {25, {10, 16}, {12, 20}, {12, 20}}, {25, {12, 20}, {10, 20}, {12, 20}},  // both below
        {8, {10, 16}, {12, 20}, {10, 16}},  {8, {10, 16}, {10, 20}, {10, 20}},   // both above; a tie: best
        {15, {10, 16}, {18, 22}, {10, 16}}, {15, {18, 22}, {10, 16}, {10, 16}},  // only one holds it
    };
    for (const Case_t& c : cases) {
        // The two ranges are not interchangeable: candidate wins a tie when both hold r or both
        // lie below it, best when both lie above.
        const mpl::LevelRange_t got = mpl::ChooseLevelRange(c.r, c.candidate, c.best);
        // The casts print numbers; a uint8_t would be streamed as a character.
        EXPECT_TRUE(got == c.want) << int(c.r) << ": [" << int(c.candidate.low) << "," << int(c.candidate.high)
                                   << "] [" << int(c.best.low) << "," << int(c.best.high) << "] gave ["
                                   << int(got.low) << "," << int(got.high) << "]";
    }
}

} // namespace

#include "support/SUP_MapLbl.h"

namespace {

// A base map whose coverage areas (type 0x4A) around one position name the images 00000043 (not
// installed), 00000041 (a map elsewhere) and 00000042 (the map that holds the position).
TEST_F(MplLocate, TheDetailedMapOfABaseMapsCoverageAreas)
{
    // The labels are added in the order the areas use them, and the failure message at the end
    // lists them in that order.
    support::LblBuilder_t lbl;
    const std::uint32_t missing = lbl.AddLabel("00000043");
    const std::uint32_t elsewhere = lbl.AddLabel("00000041");
    const std::uint32_t holding = lbl.AddLabel("00000042");
    support::MapDesc_t base;
    base.name = "40000000";
    base.mapId = 4000;
    base.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = 0x100000;
    s.lon = 0x200000;
    s.halfWidth = 0x4000;
    s.halfHeight = 0x4000;
    // Three identical areas that differ only in label, so the position is inside all of them and
    // only the images can decide.
    for (std::uint32_t label : {missing, elsewhere, holding}) {
        support::MapShape_t area;
        area.type = 0x4A;
        area.label = label;
        // Offsets are from the subdivision's centre. The outline starts at -0x1000 on both axes
        // and three steps of 0x2000 make a square reaching +0x1000, with the position in the
        // middle; the closing side is left out.
        area.dlon = -0x1000;
        area.dlat = -0x1000;
        area.deltas = {{0x2000, 0}, {0, 0x2000}, {-0x2000, 0}};
        s.areas.push_back(area);
    }
    base.subdivs.push_back(s);
    const std::string lblBytes = lbl.Build();
    // The areas hold label values returned by this builder, so the map has to carry exactly these
    // LBL bytes.
    base.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
    mpltest::WriteMapImage(ProductFolder() + "/40000000.img", {base});
    // This box starts at 0x300000 on both axes, well away from the position. The next one spans
    // 0x0F8000 to 0x108000 and 0x1F8000 to 0x208000, with the position at its centre.
    support::MapDesc_t away = BoxMap("41000001", 4100, 0x300000, 0x300000);
    support::MapDesc_t here = BoxMap("42000001", 4200, 0x0F8000, 0x1F8000);
    mpltest::WriteMapImage(ProductFolder() + "/00000041.img", {away});
    mpltest::WriteMapImage(ProductFolder() + "/00000042.img", {here});

    mpl::Map_t baseMap;
    baseMap.Open(kCode, mpl::FindMapImage(kCode, "40000000", "", sources), base.name);
    // The subdivision's centre in semicircles: latitude 22.5 and longitude 45 degrees.
    const MDB_position_type position{0x100000 << 8, 0x200000 << 8};
    const mpl::Map_t detailed = mpl::MapBoundingPolys(baseMap, position, "", 24, sources);
    EXPECT_EQ(detailed.GetMapId(), 4200u) << "the missing image and the map elsewhere are skipped";

    // A position no listed map holds: every label named in the failure.
    std::remove((ProductFolder() + "/00000042.img").c_str());
    try {
        mpl::MapBoundingPolys(baseMap, position, "", 24, sources);
        FAIL() << "no exception";
    } catch (const mpl::MapException_t& e) {
        // The first 46 characters: 12 for the heading line, 3 * 9 for the labels and 7 for
        // "Opening".
        EXPECT_EQ(std::string(e.what()).substr(0, 46), "Labels (3):\n00000043\n00000041\n00000042\nOpening");
    }
    mpl::Map_t closed;
    // A base map that was never opened gives a MapException_t, like a search that finds nothing.
    EXPECT_THROW(mpl::MapBoundingPolys(closed, position, "", 24, sources), mpl::MapException_t);
}

} // namespace
