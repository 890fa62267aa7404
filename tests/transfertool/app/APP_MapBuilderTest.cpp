// The device map builder over the Liechtenstein product velmor-mapgen makes from the shared
// extract (Map data © OpenStreetMap contributors, ODbL): the files of the chosen maps, the
// map-set file read back record by record and by the user-data reader, the search index trimmed
// to the chosen maps, the subfiles the settings keep off, the sizes, the media prompt and the
// errors.
#include "VDX_IndexBuilder.h"
#include "VDX_MapBuilder.h"
#include "VDX_MapBuilderPlan.h"

#include "APP_MapChoice.h"
#include "APP_MoravelTestProduct.h"
#include "APP_RemovableMedia.h"
#include "APP_Text.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ProductRegistry.h"
#include "vdx/VDX_CardImage.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_SmartTempFile.h"
#include "DemoImage.h"
#include "ProductInstall.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Map.h"
#include "dio/DIO_Exception.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_PartitionParams.h"
#include "mpl/MPL_FileMedia.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"
#include "tui/TUI_MessageBox.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include <sys/resource.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Shown_t {
    std::string text;
    std::uint32_t type = 0;
};

class ScriptedBox_t : public tui::MessageBoxIntf_t {
public:
    explicit ScriptedBox_t(std::int32_t answer) : answer_(answer) {}
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t) override
    {
        shown.push_back({text, type});
        return answer_;
    }
    void Post(const std::string& text, std::uint32_t type, std::uint32_t) override { shown.push_back({text, type}); }
    std::vector<Shown_t> shown;

private:
    std::int32_t answer_;
};

TEST(MapBuilderPrompt, NamesTheMediumAndAsksOkOrCancel)
{
    ScriptedBox_t box(dsk::kPromptCancel);
    vdx::MapBuilder_t::DiskPrompter_t prompter(&box);
    EXPECT_EQ(prompter.Prompt("Insert %s, then %s", "/media/card"), dsk::kPromptCancel);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Insert /media/card, then %s");  // the first only
    EXPECT_EQ(box.shown[0].type, 0x31u);
    EXPECT_EQ(prompter.Prompt("No name here", "/media/card"), dsk::kPromptCancel);
    EXPECT_EQ(box.shown[1].text, "No name here");
    // The build's own prompt keeps its place for the medium.
    const std::string text = app::Text(5709, {"Liechtenstein"}) + app::Text(5710);
    EXPECT_NE(text.find("Liechtenstein"), std::string::npos);
    EXPECT_NE(text.find("%s"), std::string::npos);
    vdx::MapBuilder_t::DiskPrompter_t silent(nullptr);
    EXPECT_EQ(silent.Prompt(text, "/media/card"), dsk::kPromptCancel);
}

TEST(MapSetFile, RefusesCutAndShortRecords)
{
    const std::string cases[] = {
        std::string(),                               // no record
        std::string("L\x08\x00\x01\x00", 5),         // payload cut short
        std::string("V\x01\x00\x41", 4),             // a name without its end
        std::string("L\x04\x00\x01\x00\x00\x00", 7), // a map entry without its map id
    };
    for (const std::string& bytes : cases) EXPECT_THROW(vdx::ParseMapSetFile(bytes), glo::Exception_t) << bytes.size();
}

class MapBuilderProduct : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
#ifdef VELMOR_MAPGEN_PROGRAM
        if (!moraveltest::Product().empty()) {
            products_ = app::ListProductMaps(tdb::ProductDir_t::Instance());
            ASSERT_FALSE(products_.empty());
            ASSERT_EQ(products_[0].maps.size(), 6u);
            return;
        }
#endif
        GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    }

    vdx::MapChoice_t Choice(const std::vector<std::size_t>& which) const
    {
        vdx::MapChoice_t choice;
        for (std::size_t i : which) {
            const app::MapEntry_t& m = products_[0].maps[i];
            choice.maps.insert(udb::Map_t(products_[0].code, m.id, m.name));
        }
        udb::MapSet_t set;
        set.UpdateName(choice.maps);
        choice.sets.push_back(set);
        return choice;
    }

    struct Built_t {
        std::uint64_t bytes = 0;
        vdx::MapBuilder_t::Result_t result;
    };
    Built_t Build(const vdx::MapChoice_t& choice, vdx::SubfileChoice_t subfiles = {}, std::uint32_t capacity = 0,
                  mpl::ProductSources_t sources = {})
    {
        thr::Progress_t progress;
        const vdx::IndexBuilder_t index(progress, never_, choice, sources.registry);
        indexFiles_ = index.Files();
        Built_t built;
        if (capacity == 0) capacity = vdx::ImageSizeWithIndex(choice, prelim_, subfiles, sources) * 2 + (1u << 20);
        vdx::CreateImageFile(image_);
        mpl::FileMedia_t media(image_, false);
        dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(capacity));
        built.result =
            vdx::MapBuilder_t(subfiles, sources).Build(disk, never_, &box_, choice, index, prelim_, progress, false);
        disk.Close();
        built.bytes = media.GetSize();
        EXPECT_EQ(progress.GetTotal(), choice.maps.size() + 2);
        EXPECT_EQ(progress.GetDone(), progress.GetTotal());
        return built;
    }

    // The files of the image (the built one by default) with their bytes, by name.
    std::map<std::string, std::string> Files(const std::string& path = {}) const
    {
        mpl::FileMedia_t media(path.empty() ? image_ : path, true);
        dsk::Disk_t disk(media, 32);
        EXPECT_EQ(disk.GetPartitionCount(), 1u);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        std::map<std::string, std::string> files;
        for (auto e = root.Begin(); e != root.End(); ++e) {
            if (e->GetName().empty()) continue;
            dsk::File_t f(*root.Find(e->GetName()), dsk::File_t::kRead);
            std::string bytes(f.GetSize(), '\0');
            f.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), f.GetSize());
            files[e->GetName()] = bytes;
        }
        return files;
    }

    // Every street of an index, by the map id its entry names; the names are read from the maps,
    // each in the image file mapImage gives for its id.
    static std::map<std::uint32_t, std::set<std::string>> Streets(const std::string& indexImage, const std::string& name,
                                                                  std::function<std::string(std::uint32_t)> mapImage,
                                                                  bool records = false,
                                                                  const std::function<void(MDB_mdr_type*)>& also = {})
    {
        struct Reader_t {
            MDB_mdr_type mdr;
            std::function<std::string(std::uint32_t)> mapImage;
            std::map<std::uint32_t, std::unique_ptr<MDB_map_type>> maps;
            static int Label(void* user, std::uint32_t number, std::uint32_t label, char* buffer, int length, std::uint32_t flags)
            {
                auto* self = static_cast<Reader_t*>(user);
                auto& map = self->maps[number];
                if (!map) {
                    std::uint32_t id = 0;
                    if (MDB_mdr_get_map_id(&self->mdr, number, &id) != MDB_OK) return 1;
                    MDB_map_location location;
                    location.image = std::make_shared<demo::ImageFiles_t>(self->mapImage(id));
                    auto m = std::make_unique<MDB_map_type>();
                    if (MDB_open_map(m.get(), vdx::EightDigitName(id).c_str(), nullptr, location) != MDB_OK) return 1;
                    map = std::move(m);
                }
                return MDB_lbl_read_text(map.get(), label, buffer, length, flags);
            }
        } reader;
        reader.mapImage = std::move(mapImage);
        MDB_map_location location;
        location.image = std::make_shared<demo::ImageFiles_t>(indexImage);
        EXPECT_EQ(MDB_mdr_open(&reader.mdr, name.c_str(), name.c_str(), location), MDB_OK);
        MDB_mdr_set_label_source(&reader.mdr, &Reader_t::Label, &reader);
        std::map<std::uint32_t, std::set<std::string>> streets;
        char text[160];
        if (records) {
            // Record by record: each street under its own map, whatever run it sorts into.
            for (std::uint32_t n = 1; n <= reader.mdr.sec[7].count; ++n) {
                MDB_mdr_street_type s;
                std::uint32_t id = 0;
                EXPECT_EQ(MDB_mdr_get_street(&reader.mdr, &s, n), MDB_OK) << n;
                EXPECT_EQ(MDB_mdr_get_map_id(&reader.mdr, s.map, &id), MDB_OK) << n;
                EXPECT_EQ(MDB_mdr_get_name(&reader.mdr, &s, MDB_MDR_NAME_STREET, text, sizeof text, 0), MDB_OK) << n;
                streets[id].insert(text);
            }
        }
        MDB_mdr_search_type ws;
        ws.name = text;
        ws.name_length = sizeof text;
        ws.flags = MDB_MDR_MODE_AT;
        for (int st = records ? MDB_NOT_FOUND : MDB_mdr_street_first(&reader.mdr, "", &ws, 0); st == MDB_OK;
             st = MDB_mdr_street_next(&reader.mdr, &ws)) {
            std::uint32_t id = 0;
            EXPECT_EQ(MDB_mdr_get_map_id(&reader.mdr, ws.map, &id), MDB_OK);
            // A name several maps share is listed once as a run: kept under id 0.
            streets[ws.run_count == 1 ? id : 0].insert(text);
        }
        if (also) also(&reader.mdr);
        for (auto& [n, m] : reader.maps)
            if (m) MDB_close_map(m.get());
        MDB_mdr_close(&reader.mdr);
        return streets;
    }
    std::map<std::uint32_t, std::set<std::string>> SourceStreets() const
    {
        const std::string folder = products_[0].mapFolder;
        return Streets(folder + "/SEARCH.img", "SEARCH",
                       [folder](std::uint32_t id) { return folder + "/" + vdx::EightDigitName(id) + ".img"; });
    }

    std::vector<app::ProductMaps_t> products_;
    support::TempDir_t scratch_;
    const std::string image_ = scratch_.Path() + "/image.img";
    const std::string prelim_ = scratch_.Path() + "/prelim.dvh";
    const thr::Event_t never_{true, false};
    ScriptedBox_t box_{1};
    std::vector<std::string> indexFiles_;
};

TEST_F(MapBuilderProduct, ImageHoldsTheChosenMapsTheirListAndTheirTrimmedIndex)
{
    const vdx::MapChoice_t choice = Choice({0, 2, 4});
    const Built_t built = Build(choice);
    EXPECT_EQ(built.result.maps, 3u);
    EXPECT_EQ(built.result.indexFiles, 2u);
    const std::map<std::string, std::string> files = Files();
    // Every file of the chosen maps, and of no other map.
    std::set<std::string> stems;
    for (const auto& [name, bytes] : files) stems.insert(name.substr(0, name.find('.')));
    std::set<std::string> expected = {"DOVENHAL"};
    const std::uint16_t family = static_cast<std::uint16_t>(products_[0].code >> 16);
    expected.insert(vdx::EightDigitName(family));
    for (const udb::Map_t& m : choice.maps) expected.insert(vdx::EightDigitName(m.mapId));
    EXPECT_EQ(stems, expected);
    ASSERT_TRUE(files.count(vdx::EightDigitName(family) + ".MDR"));
    ASSERT_TRUE(files.count(vdx::EightDigitName(family) + ".SRT"));

    // The map-set file, record by record: the maps in directory order, each with the id its
    // image gives; the map set; the product with its family.
    const std::string& dvh = files.at("DOVENHAL.DVH");
    ASSERT_GT(dvh.size(), 3u);
    EXPECT_EQ(dvh[0], 'L');
    const vdx::MapSetFile_t read = vdx::ParseMapSetFile(dvh);
    ASSERT_EQ(read.maps.size(), 3u);
    auto m = choice.maps.begin();
    for (const udb::Map_t& entry : read.maps) {
        EXPECT_EQ(entry.productId, m->productId);
        EXPECT_EQ(entry.mapId, m->mapId);
        EXPECT_EQ(entry.name, m->name);
        EXPECT_EQ(entry.values, std::vector<std::uint32_t>{m->mapId});
        ++m;
    }
    ASSERT_EQ(read.sets.size(), 1u);
    EXPECT_EQ(read.sets[0], choice.sets[0]);
    ASSERT_EQ(read.products.size(), 1u);
    EXPECT_EQ(read.products[0].first, products_[0].code);
    EXPECT_EQ(read.products[0].second, tdb::ProductDir_t::Instance().GetProduct(products_[0].code).GetFamilyName());
    // The user-data reader of the old header-less form reads it as the same maps and map set.
    udb::Database_t database(udb::Name_t("WPT"), 6);
    udb::ReadDatabaseStream(dvh, database);
    ASSERT_EQ(database.GetMaps().size(), 3u);
    EXPECT_EQ(database.GetMaps().begin()->name, choice.maps.begin()->name);
    EXPECT_EQ(database.GetMapSet(), choice.sets[0]);

    // The trimmed index, as the engine reads it: streets of the chosen maps only.
    const std::map<std::uint32_t, std::set<std::string>> source = SourceStreets();
    const std::string image = image_;
    const std::map<std::uint32_t, std::set<std::string>> kept =
        Streets(image_, vdx::EightDigitName(family), [image](std::uint32_t) { return image; });
    std::set<std::uint32_t> chosen;
    for (const udb::Map_t& c : choice.maps) chosen.insert(c.mapId);
    // A street of the source listed under chosen maps only is found; one under left-out maps
    // only is not; every entry names a chosen map.
    std::set<std::string> inChosen, inLeftOut, found;
    for (const auto& [id, names] : source)
        if (id != 0) (chosen.count(id) ? inChosen : inLeftOut).insert(names.begin(), names.end());
    for (const auto& [id, names] : kept) {
        EXPECT_TRUE(id == 0 || chosen.count(id)) << id;
        found.insert(names.begin(), names.end());
    }
    std::size_t onlyChosen = 0, onlyLeftOut = 0;
    const std::set<std::string>& shared = source.count(0) ? source.at(0) : std::set<std::string>();
    for (const std::string& name : inChosen)
        if (!inLeftOut.count(name) && !shared.count(name)) ++onlyChosen;
    for (const std::string& name : inLeftOut)
        if (!inChosen.count(name) && !shared.count(name)) {
            ++onlyLeftOut;
            EXPECT_EQ(found.count(name), 0u) << name;
        }
    EXPECT_GT(onlyChosen, 10u);
    // Record by record, every street of a chosen map is kept under its map, and none of another
    // (a name several spellings share at the first level is one run of the search, shown in the
    // spelling of its first record, so the runs alone cannot tell).
    const std::string folder = products_[0].mapFolder;
    const std::map<std::uint32_t, std::set<std::string>> sourceRecords = Streets(
        folder + "/SEARCH.img", "SEARCH", [folder](std::uint32_t id) { return folder + "/" + vdx::EightDigitName(id) + ".img"; }, true);
    // A user who types the name of a street of a chosen map finds it, under its own spelling or
    // in a run of spellings equal at the first level.
    const auto searchEach = [&](MDB_mdr_type* mdr) {
        char text[160];
        MDB_mdr_search_type ws;
        ws.name = text;
        ws.name_length = sizeof text;
        ws.flags = MDB_MDR_MODE_PREFIX;
        for (const std::string& name : inChosen)
            if (!shared.count(name)) EXPECT_EQ(MDB_mdr_street_first(mdr, name.c_str(), &ws, 0), MDB_OK) << name;
    };
    const std::map<std::uint32_t, std::set<std::string>> keptRecords =
        Streets(image_, vdx::EightDigitName(family), [image](std::uint32_t) { return image; }, true, searchEach);
    std::map<std::uint32_t, std::set<std::string>> expectedRecords;
    for (const auto& [id, names] : sourceRecords)
        if (chosen.count(id)) expectedRecords[id] = names;
    EXPECT_EQ(keptRecords, expectedRecords);
    EXPECT_GT(onlyLeftOut, 10u);
    // The index builder's files go with it.
    EXPECT_EQ(indexFiles_.size(), 2u);
    for (const std::string& f : indexFiles_) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(MapBuilderProduct, SizesAreTheFilesBuildWrites)
{
    const vdx::MapChoice_t choice = Choice({1, 5});
    std::vector<std::uint32_t> sizes;
    vdx::MapBuilder_t({}).WriteMapSetFile(sizes, choice, prelim_);
    Build(choice);
    std::vector<std::uint32_t> written;
    const std::string family = vdx::EightDigitName(products_[0].code >> 16);
    for (const auto& [name, bytes] : Files())
        if (name.compare(0, family.size(), family) != 0 && name != "DOVENHAL.DVH")
            written.push_back(static_cast<std::uint32_t>(bytes.size()));
    // The catalogue's sizes are the files' own; the last entry is the preliminary map list.
    ASSERT_EQ(sizes.size(), written.size() + 1);
    std::vector<std::uint32_t> maps(sizes.begin(), sizes.end() - 1);
    std::sort(maps.begin(), maps.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(maps, written);
    EXPECT_EQ(sizes.back(), fs::file_size(prelim_));
    // Without the index the image needs less; each estimate is a whole partition.
    const std::uint32_t with = vdx::ImageSizeWithIndex(choice, prelim_, {});
    const std::uint32_t without = vdx::ImageSizeWithoutIndex(choice, prelim_, {});
    EXPECT_LT(without, with);
    EXPECT_EQ(without % 512, 0u);
    EXPECT_EQ(without, dsk::PartitionParams_t::ChooseBest(sizes).GetSectors() * 512u);
}

TEST_F(MapBuilderProduct, SettingsKeepRoutingAndElevationOff)
{
    struct Case {
        bool routing, elevation;
    };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        vdx::SubfileChoice_t subfiles;
        subfiles.routing = c.routing;
        subfiles.elevation = c.elevation;
        Build(Choice({0, 1}), subfiles);
        bool nod = false, dem = false, tre = false;
        for (const auto& [name, bytes] : Files()) {
            nod = nod || name.find(".NOD") != std::string::npos;
            dem = dem || name.find(".DEM") != std::string::npos;
            tre = tre || name.find(".TRE") != std::string::npos;
        }
        EXPECT_TRUE(tre);
        if (!c.routing) EXPECT_FALSE(nod);
        if (!c.elevation) EXPECT_FALSE(dem);
    }
    // With both the product's routing subfiles go along.
    Build(Choice({0}));
    bool nod = false;
    for (const auto& [name, bytes] : Files()) nod = nod || name.find(".NOD") != std::string::npos;
    EXPECT_TRUE(nod);
}

TEST_F(MapBuilderProduct, NoMapsGivesTheMapSetAlone)
{
    const Built_t built = Build(Choice({}));
    const std::map<std::string, std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    const vdx::MapSetFile_t read = vdx::ParseMapSetFile(files.at("DOVENHAL.DVH"));
    EXPECT_TRUE(read.maps.empty());
    EXPECT_EQ(read.sets.size(), 1u);
    EXPECT_TRUE(read.products.empty());
    EXPECT_EQ(built.result.indexFiles, 0u);
}

TEST_F(MapBuilderProduct, MissingMapAndShortDiskAreErrors)
{
    // A map whose image is in no folder: the message names it.
    vdx::MapChoice_t missing = Choice({0});
    const std::string path = products_[0].mapFolder + "/" + vdx::EightDigitName(products_[0].maps[3].id) + ".img";
    const std::string aside = scratch_.Path() + "/aside.img";
    fs::copy_file(path, aside);
    fs::remove(path);
    missing.maps.insert(udb::Map_t(products_[0].code, products_[0].maps[3].id, "Vaduz"));
    try {
        Build(missing);
        ADD_FAILURE() << "no error";
    } catch (const vdx::MapImageMissing_t& e) {
        EXPECT_EQ(std::string(e.what()), app::Text(5797, {"Vaduz"}));
    }
    fs::copy_file(aside, path);
    // A disk too small for the files.
    EXPECT_THROW(Build(Choice({0, 1, 2}), {}, 64u << 10), dsk::DiskFull_t);
    // A serial unit's disk whose free sectors hold too little.
    thr::Progress_t progress;
    const vdx::MapChoice_t choice = Choice({0, 1, 2, 3, 4, 5});
    const vdx::IndexBuilder_t index(progress, never_, choice);
    vdx::CreateImageFile(image_);
    mpl::FileMedia_t media(image_, false);
    dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(64u << 10));
    EXPECT_THROW(vdx::MapBuilder_t({}).Build(disk, never_, &box_, choice, index, prelim_, progress, true), dsk::DiskFull_t);
}

// A map image replaced in its folder while its maps are sent (an update putting a new file in its
// place, after the image was read to size the partition): the image gets the files and the map
// list of the image as it was read. An image opened again for the copy (a choice of more maps than
// are held open) that is no longer the one read is an error naming it, never a mix of the two.
// Two map images that hold a file of one name: the partition is sized for the file the copy
// leaves (the later image's), and that file is what the image holds, whole, whichever of the two
// is the larger.
TEST_F(MapBuilderProduct, OfTwoImagesHoldingAFileOfOneNameTheLaterOnesIsSizedAndWritten)
{
    const auto imageOf = [&](std::size_t i) {
        return products_[0].mapFolder + "/" + vdx::EightDigitName(products_[0].maps[i].id) + ".img";
    };
    struct Restore_t {
        std::vector<std::pair<std::string, std::string>> copies;  // kept, original
        ~Restore_t()
        {
            std::error_code e;
            for (const auto& [kept, original] : copies) fs::copy_file(kept, original, fs::copy_options::overwrite_existing, e);
        }
    } restore;
    std::vector<std::map<std::string, std::string>> originals;
    for (std::size_t i : {0u, 1u}) {
        const std::string kept = scratch_.Path() + "/kept" + std::to_string(i) + ".img";
        fs::copy_file(imageOf(i), kept);
        restore.copies.emplace_back(kept, imageOf(i));
        originals.push_back(Files(kept));
    }
    struct Case {
        const char* what;
        std::size_t first, second;  // the bytes of the shared file in map 0's and map 1's image
    };
    const Case cases[] = {{"the later one larger", 600, 300000}, {"the later one smaller", 300000, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i : {0u, 1u}) {
            std::vector<support::ImageFile_t> files;
            for (const auto& [name, bytes] : originals[i]) files.push_back({name, bytes});
            files.push_back({"SHARED.DAT", support::PatternBytes(i == 0 ? c.first : c.second, static_cast<unsigned>(i + 1))});
            support::WriteImage(imageOf(i), files);
        }
        const vdx::MapChoice_t choice = Choice({0, 1});
        thr::Progress_t trims;
        const vdx::IndexBuilder_t index(trims, never_, choice);
        // A partition of exactly the room the sizes ask for (on a disk with room to spare): a size
        // that is not the one written does not fit.
        vdx::CreateImageFile(image_);
        {
            mpl::FileMedia_t media(image_, false);
            dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(vdx::ImageSizeWithIndex(choice, prelim_, {}) * 2 + (8u << 20)));
            thr::Progress_t progress;
            try {
                vdx::MapBuilder_t({}).Build(disk, never_, &box_, choice, index, prelim_, progress, false);
            } catch (const dsk::DiskFull_t&) {
                ADD_FAILURE() << "the partition was sized for another file than the one copied";
                continue;
            }
            disk.Close();
        }
        const std::map<std::string, std::string> files = Files();
        ASSERT_TRUE(files.count("SHARED.DAT"));
        EXPECT_EQ(files.at("SHARED.DAT").size(), c.second);
        EXPECT_TRUE(files.at("SHARED.DAT") == support::PatternBytes(c.second, 2));
    }
}

TEST_F(MapBuilderProduct, AMapImageReplacedWhileItIsSentIsCopiedAsItWasRead)
{
    const auto imageOf = [&](std::size_t i) {
        return products_[0].mapFolder + "/" + vdx::EightDigitName(products_[0].maps[i].id) + ".img";
    };
    const auto treOf = [&](std::size_t i) { return vdx::EightDigitName(products_[0].maps[i].id) + ".TRE"; };
    const std::string kept = scratch_.Path() + "/kept.img";
    fs::copy_file(imageOf(0), kept);
    struct Restore_t {
        std::string from, to;
        ~Restore_t()
        {
            std::error_code e;
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, e);
        }
    } restore{kept, imageOf(0)};
    // Map 0's image becomes map 2's, under a new file, as soon as the partition is made.
    const auto replace = [&] {
        const std::string next = imageOf(0) + ".new";
        fs::copy_file(imageOf(2), next);
        fs::rename(next, imageOf(0));
    };
    struct Replacing_t : thr::Progress_t {
        std::function<void()> once;
        void OnChange() override
        {
            if (once && GetDone() == 1) std::exchange(once, nullptr)();
        }
    } progress;
    progress.once = replace;
    const vdx::MapChoice_t choice = Choice({0, 1});
    thr::Progress_t trims;
    const vdx::IndexBuilder_t index(trims, never_, choice);
    vdx::CreateImageFile(image_);
    {
        mpl::FileMedia_t media(image_, false);
        dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(vdx::ImageSizeWithIndex(choice, prelim_, {}) * 2 + (1u << 20)));
        vdx::MapBuilder_t({}).Build(disk, never_, &box_, choice, index, prelim_, progress, false);
        disk.Close();
    }
    EXPECT_TRUE(progress.once == nullptr) << "the image was replaced during the build";
    const std::map<std::string, std::string> files = Files();
    EXPECT_TRUE(files.count(treOf(0)));
    EXPECT_FALSE(files.count(treOf(2)));
    const vdx::MapSetFile_t read = vdx::ParseMapSetFile(files.at("DOVENHAL.DVH"));
    ASSERT_EQ(read.maps.size(), 2u);
    EXPECT_EQ(read.maps[0].values, std::vector<std::uint32_t>{products_[0].maps[0].id});

    // Held open: none (every image opened again for its copy). Unchanged, the same files come.
    fs::copy_file(kept, imageOf(0), fs::copy_options::overwrite_existing);
    const auto copyPlan = [&](std::size_t holdAtMost, bool replaced) {
        vdx::MapBuilder_t::DiskPrompter_t prompter(&box_);
        vdx::ImagePlan_t plan(choice, {}, mpl::ProductSources_t::Standard(), prompter, never_, holdAtMost);
        if (replaced) replace();
        const std::string path = scratch_.Path() + "/plan.img";
        vdx::CreateImageFile(path);
        {
            mpl::FileMedia_t media(path, false);
            dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(8u << 20));
            std::vector<std::uint32_t> sizes;
            plan.AppendSizes(sizes);
            thr::Progress_t steps(2);
            plan.Copy(vdx::MakePartition(disk, choice, sizes, false), prompter, never_, steps);
            disk.Close();
        }
        return Files(path);
    };
    std::map<std::string, std::string> mapFiles = files;
    mapFiles.erase("DOVENHAL.DVH");
    for (const std::string& name : index.Files()) mapFiles.erase(name.substr(name.find_last_of('/') + 1));
    EXPECT_EQ(copyPlan(0, false), mapFiles);
    EXPECT_EQ(copyPlan(1, true), mapFiles) << "map 0's image was held open from its reading";
    fs::copy_file(kept, imageOf(0), fs::copy_options::overwrite_existing);
    try {
        copyPlan(0, true);
        ADD_FAILURE() << "no error";
    } catch (const glo::Exception_t& e) {
        EXPECT_NE(std::string(e.what()).find(imageOf(0)), std::string::npos) << e.what();
    }
}

// The images a plan holds open follow the process's descriptor limit: under one that leaves
// nothing above what the program keeps for its other files, none is held (each is opened again
// for its copy), and a whole build still sends every map.
TEST_F(MapBuilderProduct, ThePlanHoldsImagesOpenAsTheDescriptorLimitAllows)
{
    const auto openDescriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    rlimit was{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &was));
    if (openDescriptors() > 40) GTEST_SKIP() << "too many descriptors open to lower the limit";
    struct Restore_t {
        rlimit limit;
        ~Restore_t() { setrlimit(RLIMIT_NOFILE, &limit); }
    } restore{was};
    const vdx::MapChoice_t choice = Choice({0, 1, 2});
    const auto heldByAPlan = [&] {
        vdx::MapBuilder_t::DiskPrompter_t prompter(&box_);
        const auto before = openDescriptors();
        const vdx::ImagePlan_t plan(choice, {}, mpl::ProductSources_t::Standard(), prompter, never_);
        return openDescriptors() - before;
    };
    EXPECT_EQ(3, heldByAPlan()) << "held under the limit the test started with";
    rlimit low = was;
    low.rlim_cur = 65;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
    EXPECT_EQ(0, heldByAPlan());
    Build(choice);
    for (std::size_t i : {0, 1, 2})
        EXPECT_TRUE(Files().count(vdx::EightDigitName(products_[0].maps[i].id) + ".TRE")) << "map " << i;
}

TEST_F(MapBuilderProduct, CancelStopsTheTrimAndRemovesItsFiles)
{
    thr::Event_t cancel(true, false);
    cancel.Set();
    thr::Progress_t progress;
    EXPECT_THROW(vdx::IndexBuilder_t(progress, cancel, Choice({0})), glo::Terminate_t);
}

TEST_F(MapBuilderProduct, FamiliesListTheIndexIdsOfTheChosenMapsTheirIndexHolds)
{
    vdx::MapChoice_t choice = Choice({4, 1});
    choice.maps.insert(udb::Map_t(5, 1234, "family 0"));                    // takes part in no index
    choice.maps.insert(udb::Map_t(products_[0].code, 99999999, "not indexed"));  // not in the map index
    const vdx::FamilyMapIds_t families = vdx::FamilyMaps(choice, never_);
    const auto family = static_cast<std::uint16_t>(products_[0].code >> 16);
    ASSERT_EQ(families.size(), 1u);
    ASSERT_TRUE(families.count(family));
    // In the choice's order (product, then map id).
    EXPECT_EQ(families.at(family), (std::vector<std::uint32_t>{products_[0].maps[1].id, products_[0].maps[4].id}));
}

TEST_F(MapBuilderProduct, AnUpdatedMapImageIsTakenBeforeTheProductsOwn)
{
    // The installation's Updates folder of the product holds map 0's image with map 1's bytes.
    const std::vector<std::string> folders = vdx::ProductImageFolders(products_[0].code);
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], tdb::Registry_t::Instance().GetInstallDir() + "/Updates/" + std::to_string(products_[0].code));
    EXPECT_EQ(folders[1], products_[0].mapFolder);
    const std::uint32_t chosen = products_[0].maps[0].id, inside = products_[0].maps[1].id;
    fs::create_directories(folders[0]);
    const std::string updated = folders[0] + "/" + vdx::EightDigitName(chosen) + ".img";
    fs::copy_file(products_[0].mapFolder + "/" + vdx::EightDigitName(inside) + ".img", updated);
    struct Remove_t {
        std::string path;
        ~Remove_t() { fs::remove_all(path); }
    } remove{folders[0]};
    Build(Choice({0}));
    const std::map<std::string, std::string> files = Files();
    EXPECT_TRUE(files.count(vdx::EightDigitName(inside) + ".TRE"));
    EXPECT_FALSE(files.count(vdx::EightDigitName(chosen) + ".TRE"));
    // The map list keeps the chosen entry, with the id its image's map gives.
    const vdx::MapSetFile_t read = vdx::ParseMapSetFile(files.at("DOVENHAL.DVH"));
    ASSERT_EQ(read.maps.size(), 1u);
    EXPECT_EQ(read.maps[0].mapId, chosen);
    EXPECT_EQ(read.maps[0].values, std::vector<std::uint32_t>{inside});
}

// velmor-mapgen --install --user registers the product in the user's settings alone: the
// machine's catalogue then has no installation folder (no maker key at all, or one without
// "InstallDir" as /etc/velmor's), and the maps come from the product's own map folder.
TEST_F(MapBuilderProduct, AProductInstalledForTheUserAloneIsSentFromItsOwnMapFolder)
{
    for (const bool machineKey : {false, true}) {
        SCOPED_TRACE(machineKey ? "machine products key without InstallDir" : "no machine key");
        const support::TempDir_t hives;
        demo::InstallProduct(moraveltest::Product(), hives.Path() + "/user-registry.db", {});
        const support::ProductInstallation_t install(hives.Path());
        if (machineKey) install.ProductsKey();
        const win::RegKey_t userMaker(install.UserRoot(), "Software\\Velmor", win::RegKey_t::KeyCreator_t());
        tdb::Registry_t registry(machineKey ? glo::Optional_t<win::RegKey_t>(install.MakerMachineKey())
                                            : glo::Optional_t<win::RegKey_t>(),
                                 glo::Optional_t<win::RegKey_t>(userMaker), install.AppSettingsKey());
        ASSERT_FALSE(registry.HasInstallDir());
        const tdb::ProductDir_t products(registry);
        const mpl::ProductSources_t sources{&products, &registry};

        EXPECT_EQ(vdx::ProductImageFolders(products_[0].code, sources), std::vector<std::string>{products_[0].mapFolder});
        Build(Choice({0, 2}), {}, 0, sources);
        const std::map<std::string, std::string> files = Files();
        for (std::size_t i : {0, 2}) EXPECT_TRUE(files.count(vdx::EightDigitName(products_[0].maps[i].id) + ".TRE")) << i;
        EXPECT_FALSE(files.count(vdx::EightDigitName(products_[0].maps[1].id) + ".TRE"));
    }
}

// A product known to the builder's sources alone (another family, registered for another user
// after the process's catalogue was read): the map list's family record, the files' sizes and
// the family's trimmed index come from those sources, as its images do.
TEST_F(MapBuilderProduct, AProductTheProcessCatalogueDoesNotHoldIsSentFromTheBuildersSources)
{
#ifdef VELMOR_MAPGEN_PROGRAM
    constexpr std::uint32_t kCode = 0x012D0001;  // family 301
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    const std::string folder = scratch_.Path() + "/other";
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --family 301 --grid 2x1 '" + pbf + "' '" +
                                folder + "' >'" + folder + ".txt' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << support::ReadFile(folder + ".txt");
    const support::TempDir_t hives;
    demo::InstallProduct(folder, hives.Path() + "/user-registry.db", {});
    const support::ProductInstallation_t install(hives.Path());
    const win::RegKey_t userMaker(install.UserRoot(), "Software\\Velmor", win::RegKey_t::KeyCreator_t());
    tdb::Registry_t registry(glo::Optional_t<win::RegKey_t>(), glo::Optional_t<win::RegKey_t>(userMaker),
                             install.AppSettingsKey());
    const tdb::ProductDir_t products(registry);
    const mpl::ProductSources_t sources{&products, &registry};
    ASSERT_THROW(tdb::ProductDir_t::Instance().GetProduct(kCode), tdb::ProductDir_t::ProductNotFound_t);
    const std::vector<app::ProductMaps_t> listed = app::ListProductMaps(products);
    ASSERT_EQ(listed.size(), 1u);
    ASSERT_EQ(listed[0].code, kCode);
    const vdx::MapChoice_t choice = moraveltest::FirstMaps(listed[0]);
    ASSERT_EQ(choice.maps.size(), 2u);

    const Built_t built = Build(choice, {}, 0, sources);
    EXPECT_EQ(built.result.maps, 2u);
    EXPECT_EQ(built.result.indexFiles, 2u);
    const std::map<std::string, std::string> files = Files();
    for (const udb::Map_t& m : choice.maps) EXPECT_TRUE(files.count(vdx::EightDigitName(m.mapId) + ".TRE")) << m.mapId;
    EXPECT_TRUE(files.count("00000301.MDR"));
    const vdx::MapSetFile_t read = vdx::ParseMapSetFile(files.at("DOVENHAL.DVH"));
    const std::vector<std::pair<std::uint32_t, std::string>> families = {{kCode, "Velmor OpenStreetMap 301"}};
    EXPECT_EQ(read.products, families);
    // The estimates read the same sources.
    std::vector<std::uint32_t> estimates;
    vdx::MapBuilder_t({}, sources).TrimmedIndexSizes(estimates, choice);
    EXPECT_EQ(estimates.size(), 1u);
    EXPECT_GT(vdx::ImageSizeWithoutIndex(choice, prelim_, {}, sources), 0u);
#endif
}

TEST_F(MapBuilderProduct, ADrivesMapListComesBackFromItsImage)
{
    const std::string card = scratch_.Path() + "/card";
    fs::create_directories(card);
    vdx::RemovableMedia_t drive("Card", card);
    EXPECT_TRUE(drive.Operations().count(vdx::kReceiveMapList));
    const vdx::ItemSet_t maps{vdx::kItemMaps};
    // No image yet: said so, without a prompt.
    try {
        drive.Receive(maps);
        ADD_FAILURE() << "no error";
    } catch (const glo::Exception_t& e) {
        EXPECT_EQ(std::string(e.what()), app::Text(5770));
    }
    const std::string image = vdx::ImageFolder(card, true) + "/" + vdx::kImageName;
    const vdx::MapChoice_t choice = Choice({1, 2, 5});
    thr::Progress_t progress;
    vdx::BuildMapImage(choice, image, never_, nullptr, progress);
    const udb::Database_t& received = drive.Receive(maps);
    ASSERT_EQ(received.GetMaps().size(), 3u);
    auto m = choice.maps.begin();
    for (const udb::Map_t& r : received.GetMaps()) {
        EXPECT_EQ(r.mapId, m->mapId);
        EXPECT_EQ(r.name, m->name);
        ++m;
    }
    EXPECT_EQ(received.GetMapSet(), choice.sets[0]);
    // An image without a map list, and one whose list is damaged.
    struct Case {
        std::vector<support::ImageFile_t> files;
        std::uint32_t message;
    };
    const Case cases[] = {
        {{{"00000001.TRE", std::string(64, 'x')}}, 20301},
        {{{"DOVENHAL.DVH", std::string("L\x40\x00\x01", 4)}}, 20300},
    };
    for (const Case& c : cases) {
        support::WriteImage(image, c.files);
        try {
            drive.Receive(maps);
            ADD_FAILURE() << c.message;
        } catch (const glo::Exception_t& e) {
            EXPECT_EQ(std::string(e.what()), app::Text(c.message));
        }
    }
}

// A map-set file whose records are 256 bytes and more (their length is 16-bit): a map of a long
// name and a map set named by the user read back as they were written.
TEST_F(MapBuilderProduct, LongMapSetRecordsComeBackWhole)
{
    for (const std::size_t length : {200u, 255u, 256u, 300u, 1000u}) {
        SCOPED_TRACE(length);
        vdx::MapChoice_t choice;
        const app::MapEntry_t& m = products_[0].maps[0];
        const std::string name(length, 'N');
        choice.maps.insert(udb::Map_t(products_[0].code, m.id, name));
        udb::MapSet_t set;
        set.name = std::string(length, 'S');
        set.automatic = false;
        choice.sets.push_back(set);
        std::vector<std::uint32_t> sizes;
        vdx::MapBuilder_t().WriteMapSetFile(sizes, choice, prelim_);
        const vdx::MapSetFile_t back = vdx::ParseMapSetFile(support::ReadFile(prelim_));
        ASSERT_EQ(back.maps.size(), 1u);
        EXPECT_EQ(back.maps[0].name, name);
        EXPECT_EQ(back.maps[0].mapId, m.id);
        ASSERT_EQ(back.sets.size(), 1u);
        EXPECT_EQ(back.sets[0], set);
    }
}

// The files under a folder with their bytes, by path.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        files[e.path().string()] = e.is_regular_file() ? support::ReadFile(e.path().string()) : std::string("<folder>");
    return files;
}

// A send to a drive checks the drive's room (its free space and the old image) and the staging
// folder's free space before anything is written; its steps come in order and the bar moves
// during the build. The free space is the probe's: the drive's figure for the card folder, the
// staging folder's for anything else.
TEST_F(MapBuilderProduct, ADriveSendChecksTheRoomFirstAndShowsItsSteps)
{
    const vdx::MapChoice_t choice = Choice({0, 1, 2});
    const vdx::ImageSizes_t sizes = vdx::EstimateImageSizes(choice);
    const std::string card = scratch_.Path() + "/card";
    const std::uint64_t large = sizes.withIndex;                // an old image as large as the new one
    const std::uint64_t short1 = sizes.withoutIndex - 4096 - 1;  // one byte short of the room with 4096 free
    struct Case {
        const char* what;
        std::uint64_t cardFree, stagingFree;
        std::uint64_t old;    // the old image's bytes (0: none)
        std::string message;  // "" when it is sent
    };
    const std::uint64_t plenty = std::uint64_t(1) << 40;
    const Case cases[] = {
        {"the drive is full", sizes.withoutIndex - 1, plenty, 0, vdx::FormatSpaceShortage(sizes.withIndex, sizes.withoutIndex - 1)},
        {"the old image counts as room", 4096, plenty, large, ""},
        {"the drive is full even with the old image", 4096, plenty, short1,
         vdx::FormatSpaceShortage(sizes.withIndex, vdx::ClampToUint32(4096 + short1))},
        {"the staging folder is full", plenty, sizes.withIndex - 1, large, app::Text(5747, {win::GetTempFolder()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(card);
        fs::create_directories(card + "/velmor");
        const std::string& message = c.message;
        if (c.old) {
            support::WriteFile(card + "/velmor/vmapsupp.img", "the old image");
            fs::resize_file(card + "/velmor/vmapsupp.img", c.old);
        }
        const std::map<std::string, std::string> before = Contents(card);
        vdx::SetFreeSpaceProbe([&](const std::string& path) { return path.rfind(card, 0) == 0 ? c.cardFree : c.stagingFree; });
        std::vector<vdx::DriveSendStep_t> steps;
        std::vector<std::pair<std::size_t, std::uint64_t>> reports;  // (steps so far, done)
        const auto report = [&](std::uint64_t done, std::uint64_t) {
            reports.emplace_back(steps.size(), done);
            return true;
        };
        try {
            const vdx::DriveSent_t sent =
                vdx::SendMapsToDrive(choice, card, never_, nullptr, report, [&](vdx::DriveSendStep_t s) { steps.push_back(s); });
            vdx::SetFreeSpaceProbe({});
            EXPECT_EQ(message, "");
            EXPECT_EQ(sent.maps, 3u);
            EXPECT_EQ(demo::ImageFiles_t(sent.image).NamesWith(".TRE").size(), 3u);
            EXPECT_EQ(steps, (std::vector<vdx::DriveSendStep_t>{vdx::DriveSendStep_t::kIndex, vdx::DriveSendStep_t::kImage,
                                                                vdx::DriveSendStep_t::kCopy}));
            // The bar moved during the index and during the image, not only during the copy.
            for (std::size_t step : {1u, 2u}) {
                std::uint64_t most = 0;
                for (const auto& [at, done] : reports)
                    if (at == step) most = std::max(most, done);
                EXPECT_GT(most, 0u) << "step " << step;
            }
        } catch (const std::runtime_error& e) {
            vdx::SetFreeSpaceProbe({});
            EXPECT_EQ(std::string(e.what()), message);
            EXPECT_TRUE(steps.empty());
            EXPECT_EQ(Contents(card), before);  // nothing written, nothing removed
        }
        EXPECT_TRUE(fs::is_empty(win::GetTempFolder()));
    }
}

#ifdef VELMOR_DEMO_PROGRAM
// velmor-demo send-maps as a user runs it: Moravel's map builder makes the image (the files of a
// build here of the same choice, byte for byte but for the times of writing), copied into the
// card folder, replaced whole by the next send, and read back with its streets by show-image.
TEST_F(MapBuilderProduct, VelmorDemoSendsMapsToACardFolderAsMoravelDoes)
{
    const std::string card = scratch_.Path() + "/card";
    fs::create_directories(card);
    const auto demo = [&](const std::string& arguments, std::string* text) {
        const std::string log = scratch_.Path() + "/demo.txt";
        const std::string command = std::string("'") + VELMOR_DEMO_PROGRAM + "' " + arguments + " >'" + log + "' 2>&1";
        const int status = std::system(command.c_str());
        *text = support::ReadFile(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string folder = "'" + moraveltest::Product() + "' '" + card + "'";
    std::string text;
    ASSERT_EQ(demo("send-maps " + folder + " 1 3 5", &text), 0) << text;
    EXPECT_NE(text.find("sent 3 of 6 maps"), std::string::npos) << text;
    EXPECT_NE(text.find("with their search index"), std::string::npos) << text;
    const std::string image = card + "/velmor/vmapsupp.img";
    thr::Progress_t progress;
    vdx::BuildMapImage(Choice({0, 2, 4}), image_, never_, nullptr, progress);
    // A trimmed index carries the time it was written (header bytes 14 to 20).
    const auto withoutTime = [](std::map<std::string, std::string> files) {
        for (auto& [name, bytes] : files)
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".MDR") == 0 && bytes.size() > 21) bytes.replace(14, 7, 7, '\0');
        return files;
    };
    const std::map<std::string, std::string> sent = withoutTime(Files(image)), here = withoutTime(Files());
    EXPECT_EQ(sent.size(), here.size());
    for (const auto& [name, bytes] : here) EXPECT_TRUE(sent.count(name) && sent.at(name) == bytes) << name;
    ASSERT_EQ(demo("show-image '" + image + "'", &text), 0) << text;
    EXPECT_EQ(text.rfind("3 maps: ", 0), 0u) << text;
    EXPECT_NE(text.find("street "), std::string::npos) << text;
    // Every street the image finds lies in a map it holds.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("street ", 0) == 0)
            EXPECT_NE(text.substr(0, text.find('\n')).find(line.substr(line.rfind(' ') + 1, 8)), std::string::npos) << line;
    ASSERT_EQ(demo("send-maps " + folder + " 2", &text), 0) << text;
    ASSERT_EQ(demo("show-image '" + image + "'", &text), 0) << text;
    EXPECT_EQ(text.rfind("1 map: ", 0), 0u) << text;
    EXPECT_EQ(std::distance(fs::directory_iterator(card + "/velmor"), {}), 1);
    EXPECT_EQ(demo("show-image '" + image + "' Qqq", &text), 1) << text;
    // An empty folder and a missing one hold no product: said so, the card left alone.
    fs::create_directories(scratch_.Path() + "/empty");
    for (const std::string& dir : {scratch_.Path() + "/empty", scratch_.Path() + "/missing"}) {
        EXPECT_EQ(demo("send-maps '" + dir + "' '" + card + "' 1", &text), 1) << text;
        EXPECT_EQ(text, "velmor-demo send-maps: " + dir + " holds no map product (make one with velmor-mapgen EXTRACT " + dir + ")\n");
    }
    // A map the product does not have: the old image stays.
    EXPECT_EQ(demo("send-maps " + folder + " 7", &text), 1) << text;
    EXPECT_NE(text.find("no map 7"), std::string::npos) << text;
    EXPECT_EQ(demo("show-image '" + image + "'", &text), 0) << text;
    EXPECT_EQ(text.rfind("1 map: ", 0), 0u) << text;
}
#endif

// A second product of another family installed beside the Liechtenstein product (the same
// extract made by velmor-mapgen --family 300 in two maps: product code 0x012C0001, above the first
// product's 0x00780001, maps numbered from 3000001, below its 78000001). One image holds the chosen
// maps of both, each family's index trimmed to its own maps under its own number; the map list
// follows the image's directory (the second product's map first), the product records ascend by
// product code (the first product's first).
class MapBuilderTwoFamilies : public MapBuilderProduct {
protected:
    static constexpr const char* kOwnProcess = "MAPBUILDER_TWO_FAMILIES_PROCESS";
    static constexpr std::uint16_t kFirstFamily = 120, kSecondFamily = 300;

    void SetUp() override
    {
#ifdef VELMOR_MAPGEN_PROGRAM
        const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
        if (fs::exists(pbf)) {
            if (std::getenv(kOwnProcess) == nullptr) return;  // the test body runs it in a process of its own
            ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
            ASSERT_FALSE(moraveltest::Product().empty());
            // Installed beside the first product, before the product directory is read.
            const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --family 300 --grid 2x1 --name 'Liechtenstein Zwei' --install --user '" +
                                        pbf + "' '" + scratch_.Path() + "/second' >'" + scratch_.Path() + "/second.txt' 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << support::ReadFile(scratch_.Path() + "/second.txt");
            products_ = app::ListProductMaps(tdb::ProductDir_t::Instance());
            ASSERT_EQ(products_.size(), 2u);
            ASSERT_EQ(products_[0].code, 0x00780001u);
            ASSERT_EQ(products_[1].code, 0x012C0001u);
            ASSERT_EQ(products_[1].maps.size(), 2u);
            return;
        }
#endif
        GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    }

    // The product directory is read once a process: a process that installs a product of its own
    // runs this test alone.
    bool RunInOwnProcess()
    {
        if (std::getenv(kOwnProcess) != nullptr) return false;
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        const std::string log = scratch_.Path() + "/own-process.txt";
        const std::string command = std::string(kOwnProcess) + "=1 '" + fs::read_symlink("/proc/self/exe").string() +
                                    "' --gtest_filter='" + info->test_suite_name() + "." + info->name() + "' >'" + log + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << support::ReadFile(log);
        return true;
    }

    // The choice of maps of both products, by their indexes in each product.
    vdx::MapChoice_t Choice(const std::vector<std::size_t>& first, const std::vector<std::size_t>& second) const
    {
        vdx::MapChoice_t choice;
        for (std::size_t p = 0; p < 2; ++p)
            for (std::size_t i : p == 0 ? first : second)
                choice.maps.insert(udb::Map_t(products_[p].code, products_[p].maps[i].id, products_[p].maps[i].name));
        udb::MapSet_t set;
        set.UpdateName(choice.maps);
        choice.sets.push_back(set);
        return choice;
    }

    std::vector<std::uint32_t> Ids(std::size_t product, const std::vector<std::size_t>& which) const
    {
        std::vector<std::uint32_t> ids;
        for (std::size_t i : which) ids.push_back(products_[product].maps[i].id);
        return ids;
    }

    // The street records of a product's whole index, of the given maps.
    std::map<std::uint32_t, std::set<std::string>> SourceRecords(std::size_t product, const std::vector<std::uint32_t>& ids) const
    {
        const std::string folder = products_[product].mapFolder;
        std::map<std::uint32_t, std::set<std::string>> records = Streets(
            folder + "/SEARCH.img", "SEARCH", [folder](std::uint32_t id) { return folder + "/" + vdx::EightDigitName(id) + ".img"; }, true);
        std::map<std::uint32_t, std::set<std::string>> kept;
        for (std::uint32_t id : ids) kept[id] = records.at(id);
        return kept;
    }
};

TEST_F(MapBuilderTwoFamilies, OneImageHoldsBothFamiliesEachIndexTrimmedToItsOwnMaps)
{
    if (RunInOwnProcess()) return;
    const std::vector<std::size_t> first = {0, 2}, second = {1};
    const vdx::MapChoice_t choice = Choice(first, second);
    // Grouped by family, ascending, each with the ids its own map index gives.
    const vdx::FamilyMapIds_t expectedFamilies = {{kFirstFamily, Ids(0, first)}, {kSecondFamily, Ids(1, second)}};
    EXPECT_EQ(vdx::FamilyMaps(choice, never_), expectedFamilies);
    // The estimate counts one trimmed index per family.
    std::vector<std::uint32_t> estimates;
    vdx::MapBuilder_t().TrimmedIndexSizes(estimates, choice);
    EXPECT_EQ(estimates.size(), 2u);

    const Built_t built = Build(choice);
    EXPECT_EQ(built.result.maps, 3u);
    EXPECT_EQ(built.result.indexFiles, 4u);
    // The index builder's files: per family in ascending number, the index before its sort table.
    std::vector<std::string> made;
    for (const std::string& f : indexFiles_) made.push_back(fs::path(f).filename().string());
    EXPECT_EQ(made, (std::vector<std::string>{"00000120.MDR", "00000120.SRT", "00000300.MDR", "00000300.SRT"}));

    const std::map<std::string, std::string> files = Files();
    std::set<std::string> stems, expected = {"DOVENHAL", "00000120", "00000300"};
    for (const auto& [name, bytes] : files) stems.insert(name.substr(0, name.find('.')));
    for (const udb::Map_t& m : choice.maps) expected.insert(vdx::EightDigitName(m.mapId));
    EXPECT_EQ(stems, expected);

    // The map list in the directory's order: the second product's map (3000002) before the
    // first product's (78000001, 78000003), though the choice lists the first product first.
    const vdx::MapSetFile_t read = vdx::ParseMapSetFile(files.at("DOVENHAL.DVH"));
    std::vector<std::uint32_t> listed;
    for (const udb::Map_t& m : read.maps) listed.push_back(m.mapId);
    std::vector<std::uint32_t> directoryOrder = Ids(1, second);
    for (std::uint32_t id : Ids(0, first)) directoryOrder.push_back(id);
    EXPECT_EQ(listed, directoryOrder);
    const std::vector<std::pair<std::uint32_t, std::string>> products = {{0x00780001u, "Velmor OpenStreetMap"},
                                                                         {0x012C0001u, "Velmor OpenStreetMap 300"}};
    EXPECT_EQ(read.products, products);

    // Each family's index on the image, as the engine reads it, holds the street records of its
    // own chosen maps, exactly those of its product's whole index.
    const std::string image = image_;
    const auto onImage = [image](std::uint32_t) { return image; };
    EXPECT_EQ(Streets(image_, "00000120", onImage, true), SourceRecords(0, Ids(0, first)));
    EXPECT_EQ(Streets(image_, "00000300", onImage, true), SourceRecords(1, Ids(1, second)));
}

} // namespace
