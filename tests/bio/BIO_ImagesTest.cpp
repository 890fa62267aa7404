// The unit's stored images: the list through nested groups, and images received in every
// rotation, read back by Pillow.

#include "transfertool/bio/BIO_Images.h"

#include "BIO_Pillow.h"
#include "SIM_DirectLink.h"
#include "iol/IOL_Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct ImageUnit_t {
    explicit ImageUnit_t(sim::UnitConfig_t config) : unit(WithIdentity(std::move(config))), link(abort, unit), channel(link) {}
    static sim::UnitConfig_t WithIdentity(sim::UnitConfig_t config)
    {
        config.protocols = "P000 L001 A010";
        return config;
    }
    thr::Event_t abort;
    sim::Unit_t unit;
    sim::DirectLink_t link;
    bio::Channel_t channel;
};

TEST(BioImages, TheListWalksTheGroupsOnce)
{
    sim::UnitConfig_t config;
    config.imageGroups[0] = {"Top", {{10, 0}, {1, 2}, {11, 1}}};
    config.imageGroups[1] = {"Marks", {{12, 0}, {2, 2}}};
    config.imageGroups[2] = {"Inner", {{13, 1}, {1, 2}, {0, 2}}};  // lists its parents again
    for (const std::uint16_t id : {10, 11, 12, 13}) config.images[id].name = "Image " + std::to_string(id);
    ImageUnit_t unit(config);
    const auto list = unit.channel.GetImageList();
    std::vector<std::string> seen;
    for (const auto& e : list) seen.push_back(std::to_string(e.id) + " " + std::to_string(e.kind) + " " + e.name + " / " + e.group);
    EXPECT_EQ(seen, std::vector<std::string>({"10 1 Image 10 / Top", "12 1 Image 12 / Marks", "13 0 Image 13 / Inner",
                                              "11 0 Image 11 / Top"}));
    // Groups nested deeper than any unit's give up with a message, not a stack overflow.
    sim::UnitConfig_t deep;
    for (std::uint16_t g = 0; g < 40; ++g) deep.imageGroups[g] = {"G", {{static_cast<std::uint16_t>(g + 1), 2}}};
    ImageUnit_t deepUnit(deep);
    EXPECT_THROW(deepUnit.channel.GetImageList(), iol::Exception_t);
}

// The red value of every pixel, rows joined by spaces.
std::vector<std::string> PillowRows(const bio::Bitmap_t& bitmap, const support::TempDir_t& dir)
{
    std::vector<std::string> rows;
    for (const auto& row : biotest::ReadWithPillow(bitmap, dir)) {
        std::string line;
        for (const std::string& rgb : row) line += (line.empty() ? "" : " ") + rgb.substr(0, rgb.find(','));
        rows.push_back(line);
    }
    return rows;
}

TEST(BioImages, ImagesArriveTurnedByTheirRotation)
{
    if (!biotest::HavePillow()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    // 8-bit images of 5 rows and 3 columns; colour i has red i*10; pixel (i, j) is colour i*3+j.
    sim::UnitConfig_t config;
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        sim::UnitImage_t& image = config.images[static_cast<std::uint16_t>(rotation + 1)];
        image.bpp = 8;
        image.rotation = rotation;
        image.rows = 5;
        image.columns = 3;
        image.bytesPerRow = 4;
        for (int c = 0; c < 256; ++c) image.colours.push_back({static_cast<std::uint8_t>(c * 10), 0, 0, 0});
        image.pixels.assign(20, 0);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 3; ++j) image.pixels[static_cast<std::size_t>(i * 4 + j)] = static_cast<std::uint8_t>(i * 3 + j);
    }
    const char* expected[] = {
        // rotation 0: source row 0 at the top
        "0 10 20|30 40 50|60 70 80|90 100 110|120 130 140",
        // rotation 1: 5 wide and 3 high
        "20 50 80 110 140|10 40 70 100 130|0 30 60 90 120",
        // rotation 2: turned by 180 degrees
        "140 130 120|110 100 90|80 70 60|50 40 30|20 10 0",
        // rotation 3
        "120 90 60 30 0|130 100 70 40 10|140 110 80 50 20",
    };
    support::TempDir_t dir;
    ImageUnit_t unit(config);
    for (std::uint16_t id = 1; id <= 4; ++id) {
        thr::Progress_t progress(0, 0);
        const bio::Bitmap_t bitmap = unit.channel.ReceiveImage(id, progress);
        std::string joined;
        for (const std::string& row : PillowRows(bitmap, dir)) joined += (joined.empty() ? "" : "|") + row;
        EXPECT_EQ(joined, expected[id - 1]) << "rotation " << id - 1;
        EXPECT_EQ(progress.GetDone(), 20u);
    }
    // Every image was closed with the handle the unit gave when it opened it.
    EXPECT_EQ(unit.unit.closedImages, std::vector<std::uint32_t>({0x1001, 0x1002, 0x1003, 0x1004}));
}

TEST(BioImages, AnImageWithoutColoursAndImagesThatDoNotFit)
{
    sim::UnitConfig_t config;
    sim::UnitImage_t& plain = config.images[1];
    plain.noPalette = 1;
    plain.bpp = 1;
    plain.rows = 2;
    plain.columns = 8;
    plain.bytesPerRow = 1;
    plain.pixels = {0x0F, 0xF0};
    sim::UnitImage_t& longer = config.images[2] = plain;
    longer.pixels.resize(300, 0);  // more data than the image holds
    sim::UnitImage_t& odd = config.images[3] = plain;
    odd.bpp = 3;
    sim::UnitImage_t& huge = config.images[4] = plain;  // 2 GB announced by its definition alone
    huge.rows = 32767;
    huge.bytesPerRow = 65535;
    ImageUnit_t unit(config);
    thr::Progress_t progress(0, 0);
    const bio::Bitmap_t bitmap = unit.channel.ReceiveImage(1, progress);
    EXPECT_EQ(bitmap.info.size(), 40u);
    // Source row 0 (pixels packed from the low bits: its left half set) is the top row, stored
    // last; in the bitmap the leftmost pixel takes the high bit.
    EXPECT_EQ(bitmap.pixels, std::vector<std::uint8_t>({0x0F, 0, 0, 0, 0xF0, 0, 0, 0}));
    EXPECT_THROW(unit.channel.ReceiveImage(2, progress), iol::Exception_t);
    EXPECT_THROW(unit.channel.ReceiveImage(3, progress), iol::Exception_t);
    EXPECT_THROW(unit.channel.ReceiveImage(4, progress), iol::Exception_t);
    EXPECT_EQ(unit.unit.closedImages.size(), 2u);  // the long one is closed too; the odd and huge ones never opened
}

} // namespace
