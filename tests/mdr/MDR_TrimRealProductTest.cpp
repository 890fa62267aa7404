// The trimmer on the product velmor-mapgen makes of the Liechtenstein extract (Map data ©
// OpenStreetMap contributors, ODbL) in a grid of 3 x 2 maps: the index trimmed to 1, 3 and 5
// of the maps answers every city, street and point search as the whole index does when the
// search is limited to those maps, its names read from the maps' own labels.
#include "mdr/MDR_Trimmer.h"

#include "MDR_TrimCheck.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "DemoImage.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/reading/MDB_Map.h"
#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

std::string Extract() { return std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf"; }

struct Product_t {
    std::string folder = (std::filesystem::temp_directory_path() / ("mdr_trim_real_" + std::to_string(::getpid()))).string();
    mapgen::Summary_t product;
    ~Product_t()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    Product_t()
    {
        mapgen::Options_t options;
        options.folder = folder;
        options.productName = "Liechtenstein";
        options.columns = 3;
        options.rows = 2;
        product = mapgen::MakeIndexedProduct(Extract(), options);
    }
};

// The maps' labels, read from the map images by map number of the trimmed index.
struct MapLabels_t {
    std::vector<std::string> images;  // by map number
    std::map<std::uint32_t, std::unique_ptr<MDB_map_type>> open;
    std::vector<std::shared_ptr<demo::ImageFiles_t>> files;
    ~MapLabels_t()
    {
        for (auto& [n, map] : open) MDB_close_map(map.get());
    }
    static int Read(void* user, std::uint32_t number, std::uint32_t label, char* buffer, int length, std::uint32_t flags)
    {
        auto* self = static_cast<MapLabels_t*>(user);
        if (number == 0 || number > self->images.size()) return 1;
        auto& map = self->open[number];
        if (!map) {
            auto image = std::make_shared<demo::ImageFiles_t>(self->images[number - 1]);
            self->files.push_back(image);
            MDB_map_location location;
            location.image = image;
            map = std::make_unique<MDB_map_type>();
            const auto names = image->NamesWith(".TRE");
            if (names.empty() || MDB_open_map(map.get(), names[0].c_str(), nullptr, location) != MDB_OK) return 1;
        }
        return MDB_lbl_read_text(map.get(), label, buffer, length, flags);
    }
};

support::Bytes_t ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return support::Bytes_t(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Made once for the tests of this program.
const Product_t& Made()
{
    static const Product_t made;
    return made;
}

TEST(MdrTrimRealProduct, LiechtensteinInSixMaps)
{
    if (!std::filesystem::exists(Extract())) GTEST_SKIP() << "the Liechtenstein extract is not in ../shared/data/osm";
    const Product_t& made = Made();
    ASSERT_EQ(made.product.maps.size(), 6u);
    const std::string maps = made.folder + "/product/maps";
    MDB_map_location index;
    index.image = std::make_shared<demo::ImageFiles_t>(maps + "/SEARCH.img");
    MDB_mdr_type source;
    ASSERT_EQ(MDB_mdr_open(&source, "SEARCH", "SEARCH", index), MDB_OK);
    std::vector<std::uint32_t> sourceIds;
    for (std::uint32_t n = 1; n <= source.sec[1].count; ++n) {
        std::uint32_t id = 0;
        ASSERT_EQ(MDB_mdr_get_map_id(&source, n, &id), MDB_OK);
        sourceIds.push_back(id);
    }
    std::map<std::uint32_t, std::string> imageOf;
    for (std::size_t i = 0; i < made.product.maps.size(); ++i) imageOf[made.product.plans[i].number] = made.product.maps[i].image;
    std::vector<std::string> texts = {""};
    for (char c = 'A'; c <= 'Z'; ++c) texts.push_back(std::string(1, c));
    for (const char* t : {"Va", "Sch", "Tr", "Land", "Kirch", "Ga", "Re", "St", "Bal", "Ma", "Me"}) texts.push_back(t);
    // Names whose first characters hold a blank the sort passes over ("Im Malbun" sorts after
    // "Immagass"): the prefix index must be in the order of the names.
    for (const char* t : {"Imma", "Immagass", "Im M", "Im Malbun", "In der", "Churer", "Josef R"}) texts.push_back(t);
    for (const std::vector<std::uint32_t>& keep : {std::vector<std::uint32_t>{2}, {1, 3, 5}, {1, 2, 4, 5, 6}}) {
        SCOPED_TRACE("kept maps " + std::to_string(keep.size()));
        std::vector<std::uint32_t> ids;
        MapLabels_t labels;
        for (std::uint32_t m : keep) {
            ids.push_back(sourceIds[m - 1]);
            labels.images.push_back(imageOf.at(sourceIds[m - 1]));
        }
        char path[] = "/tmp/mdr-real-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        std::uint32_t estimate = 0;
        {
            mdr::Trimmer_t t(source);
            estimate = t.TrimmedSize(ids);
        }
        {
            mdr::Trimmer_t t(source);
            try {
                t.Trim(path, ids, nullptr, nullptr);
            } catch (const mdr::Exception_t& e) {
                std::remove(path);
                FAIL() << "trim: " << e.GetModule() << " line " << e.GetLine() << " " << e.what();
            }
        }
        auto image = std::make_shared<support::MemImage_t>();
        image->Put("TRIM.MDR", ReadAll(path));
        std::remove(path);
        // The estimate sizes the device image: never below what the trim wrote.
        EXPECT_GE(estimate, image->Find("TRIM.MDR")->size());
        const std::string& srt = mapgen::ProductSortTable();
        image->Put("TRIM.SRT", support::Bytes_t(srt.begin(), srt.end()));
        MDB_mdr_type trimmed;
        ASSERT_EQ(MDB_mdr_open(&trimmed, "TRIM", "TRIM", support::MemImage_t::Location(image)), MDB_OK);
        mdrtest::CheckStructure(&trimmed, static_cast<std::uint32_t>(keep.size()));
        MDB_mdr_set_label_source(&trimmed, &MapLabels_t::Read, &labels);
        mdrtest::CompareWithSource(&source, &trimmed, keep, sourceIds, ids, texts);
        MDB_mdr_close(&trimmed);
    }
    MDB_mdr_close(&source);
}
