// MAP_ProductNoticeTest.cpp - a product that carries restrictions: the window answers that its
// notice is due until the user asked not to see it again.

#include "map/gui/MAP_Window.h"

#include "bin/BIN_Stream.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapSamples.h"
#include "support/SUP_ProductFile.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductNotice.h"
#include "tdb/TDB_Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct NoticeCase_t {
    const char* what;
    std::uint32_t code;
    std::uint8_t restrictionFlag;
    std::uint32_t firstA, firstB, secondA, secondB;
    bool due;
};

// The sample map as a product's only map, in dir.
std::string NoticeMap(const support::TempDir_t& dir)
{
    const support::MapDesc_t desc = support::SmallSampleMap();
    std::vector<support::ImageFile_t> files;
    for (const auto& file : support::BuildMap(desc).files)
        files.push_back({file.first, std::string(file.second.begin(), file.second.end())});
    const std::string path = dir.Path() + "/00000005.img";
    support::WriteImage(path, files);
    return path;
}

// A window of 200 x 150 pixels over the map's product with the header's code, bounds around
// the map and the given limit pairs.
struct NoticeWindow_t {
    tdb::Product_t product;
    map::Window_t window{false};
    NoticeWindow_t(const support::TempDir_t& dir, const std::string& path, support::ProductHeader_t header)
        : product(dir.Path(), path, "", {}, {}, {}, false)
    {
        header.north = 0x4000;
        header.south = -0x4000;
        header.east = 0x4000;
        header.west = -0x4000;
        support::ProductFile_t file(header);
        file.Copyrights({"Notice test"});
        bin::basic_stringstream in(file.Signed(), std::ios_base::in);
        product.Read(in);
        EXPECT_TRUE(window.Create(nullptr, {0, 0, 200, 150}, pal::gui::kWsPopup));
        window.PreSubclassWindow();
        window.OnProductChanged(product, "", "");
    }
};

TEST(MapProductNotice, DueForAProductWithRestrictionsUntilTheUserDeclinesIt)
{
    support::TempDir_t dir;
    const std::string path = NoticeMap(dir);

    // The two limit pairs (print and display limits) count only with both of their values.
    const NoticeCase_t cases[] = {
        {"nothing restricted", 0x00051001, 0, 0, 0, 0, 0, false},
        {"restriction flag", 0x00051002, 1, 0, 0, 0, 0, true},
        {"first limit pair", 0x00051003, 0, 800, 600, 0, 0, true},
        {"the first pair's first value alone", 0x00051004, 0, 800, 0, 0, 0, false},
        {"second limit pair", 0x00051005, 0, 0, 0, 1024, 768, true},
        {"the second pair's second value alone", 0x00051006, 0, 0, 0, 0, 768, false},
    };
    for (const NoticeCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        support::ProductHeader_t header;
        header.code = c.code;
        header.restrictionFlag = c.restrictionFlag;
        header.firstA = c.firstA;
        header.firstB = c.firstB;
        header.secondA = c.secondA;
        header.secondB = c.secondB;
        NoticeWindow_t w(dir, path, header);
        map::Window_t& window = w.window;
        EXPECT_EQ(window.HasProductNotice(), c.due);
        if (!c.due) continue;
        // "Do not show this again" is remembered per product; asked again, it shows again.
        tdb::StoreProductNoticeChoice(c.code, true, tdb::Registry_t::Instance());
        EXPECT_FALSE(window.HasProductNotice());
        tdb::StoreProductNoticeChoice(c.code, false, tdb::Registry_t::Instance());
        EXPECT_TRUE(window.HasProductNotice());
        // The restricted product is drawn like any other, its copyright notice with it.
        EXPECT_FALSE(window.RenderImage().isNull());
        EXPECT_FALSE(window.WasLastRenderAborted());
    }
}

// The display limits shrink the map area when the window is larger: it is centred, framed, and
// the window answers that it wants the frame; limits the window fits in change nothing.
TEST(MapProductNotice, DisplayLimitsBelowTheWindowSizeFrameACentredArea)
{
    support::TempDir_t dir;
    const std::string path = NoticeMap(dir);
    const struct {
        std::uint32_t width, height;
        bool framed;
        map::IntRect_t limited;
    } cases[] = {
        {120, 100, true, {40, 25, 160, 125}},
        {1024, 100, true, {0, 25, 200, 125}},
        {1024, 768, false, {0, 0, 200, 150}},
        {0, 100, false, {0, 0, 200, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        support::ProductHeader_t header;
        header.code = 0x00051010;
        header.secondA = c.width;
        header.secondB = c.height;
        NoticeWindow_t w(dir, path, header);
        map::Window_t& window = w.window;
        EXPECT_EQ(window.WantsAreaFrame(), c.framed);
        EXPECT_EQ(window.LimitedRect(), c.limited);
        EXPECT_FALSE(window.RenderImage().isNull());
    }
}

} // namespace
