// Moravel's wizard offscreen on the Liechtenstein product made by velmor-mapgen from the shared
// extract (Map data © OpenStreetMap contributors, ODbL): maps chosen with their sizes, a folder
// standing for a memory card, the send, and the image read back.
#include "APP_Application.h"
#include "APP_WizardFrame.h"

#include "../../app/route/APP_RouteTestProduct.h"
#include "DemoImage.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_AppMetaData.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

#ifdef VELMOR_MAPGEN_PROGRAM
// The product, made once for the program, in six maps.
const std::string& Product()
{
    static support::TempDir_t scratch;
    static const std::string folder = routetest::MakeLiechtensteinProduct(scratch.Path(), "--grid 3x2");
    return folder;
}
#endif

class MoravelWizard : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef VELMOR_MAPGEN_PROGRAM
        if (!Product().empty()) {
            products_ = app::ListProductMaps(tdb::ProductDir_t::Instance());
            return;
        }
#endif
        GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    }

    // Ticks the maps (by index within the first product) and leaves the others clear.
    static void Tick(app::WizardFrame_t& frame, const std::vector<int>& which)
    {
        QTreeWidgetItem* top = frame.Maps().Tree()->topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i)
            top->child(i)->setCheckState(0, std::count(which.begin(), which.end(), i) ? Qt::Checked : Qt::Unchecked);
    }

    std::vector<app::ProductMaps_t> products_;
};

TEST_F(MoravelWizard, MapsOfTheCatalogueWithTheSizesOfTheirFiles)
{
    ASSERT_EQ(products_.size(), 1u);
    const app::ProductMaps_t& product = products_[0];
    ASSERT_EQ(product.maps.size(), 6u);
    for (const app::MapEntry_t& map : product.maps) {
        SCOPED_TRACE(map.id);
        EXPECT_EQ(map.bytes, fs::file_size(product.mapFolder + "/" + app::MapFileName(map.id)));
        EXPECT_FALSE(map.name.empty());
    }
    app::WizardFrame_t frame(products_);
    EXPECT_FALSE(frame.Maps().isComplete());
    Tick(frame, {0, 2, 4});
    EXPECT_TRUE(frame.Maps().isComplete());
    EXPECT_EQ(frame.Maps().ChosenIds(), (std::vector<std::uint32_t>{product.maps[0].id, product.maps[2].id, product.maps[4].id}));
    EXPECT_EQ(frame.Maps().ChosenBytes(), product.maps[0].bytes + product.maps[2].bytes + product.maps[4].bytes);
    EXPECT_EQ(frame.Maps().TotalLabel()->text().left(14), "3 maps chosen,");
    Tick(frame, {});
    EXPECT_FALSE(frame.Maps().isComplete());
    EXPECT_EQ(frame.Maps().TotalLabel()->text().left(14), "0 maps chosen,");
}

TEST_F(MoravelWizard, ChosenMapsGoToTheCardFolderAndReadBack)
{
    support::TempDir_t card;
    // The folder on the card exists in other case, as a FAT card made elsewhere has it.
    fs::create_directory(card / "VELMOR");
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {card.Path()}});
    frame.show();
    Tick(frame, {1, 3, 5});
    frame.Sheet().next();
    frame.Sheet().next();
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Device());
    ASSERT_EQ(frame.Device().List()->count(), 1);
    EXPECT_EQ(frame.Device().ChosenFolder(), card.Path());
    frame.Sheet().next();
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    EXPECT_FALSE(frame.Transfer().isComplete());
    ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
    EXPECT_TRUE(frame.Transfer().isComplete());
    EXPECT_EQ(frame.Transfer().Progress()->value(), 1000);
    const std::string image = card / "VELMOR/vmapsupp.img";
    ASSERT_TRUE(fs::exists(image));
    EXPECT_NE(frame.Transfer().Result()->text().toStdString().find(image), std::string::npos);
    // The image's maps are the chosen ones, and its index was trimmed to them.
    demo::ImageFiles_t files(image);
    std::vector<std::string> expected;
    for (int i : {1, 3, 5}) {
        char name[16];
        std::snprintf(name, sizeof name, "%08u", products_[0].maps[static_cast<std::size_t>(i)].id);
        expected.push_back(name);
    }
    std::vector<std::string> maps = files.NamesWith(".TRE");
    std::sort(maps.begin(), maps.end());
    EXPECT_EQ(maps, expected);
    EXPECT_EQ(files.NamesWith(".MDR"), std::vector<std::string>{"00000001"});
}

TEST_F(MoravelWizard, AFailedSendIsReportedAndCanBeTriedAgain)
{
    support::TempDir_t scratch;
    // A file where the card's folder should be.
    support::WriteFile(scratch / "card", "not a folder");
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {scratch / "card"}});
    frame.show();
    Tick(frame, {0});
    frame.Sheet().next();
    frame.Sheet().next();
    frame.Sheet().next();
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    EXPECT_FALSE(frame.Transfer().Send());
    EXPECT_FALSE(frame.Transfer().isComplete());
    EXPECT_EQ(frame.Transfer().Result()->text().left(27), "The maps could not be sent:");
    EXPECT_EQ(support::ReadFile(scratch / "card"), "not a folder");
    // The send button is offered again.
    EXPECT_TRUE(frame.Transfer().findChild<QPushButton*>()->isEnabled());
}

TEST(MoravelFrame, AboutBoxShowsTheVersionOfTheProgram)
{
    app::WizardFrame_t frame({});
    ASSERT_NE(frame.AboutButton(), nullptr);
    EXPECT_EQ(frame.AboutButton()->text(), "&About Moravel...");
    EXPECT_EQ(frame.Sheet().objectName(), "1034");
    app::AboutDialog_t about(&frame);
    const auto* version = about.findChild<QLabel*>("1015");
    const auto* build = about.findChild<QLabel*>("1017");
    ASSERT_NE(version, nullptr);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(about.findChild<QLabel*>("64550"), nullptr);
    const win::AppMetaData_t& info = win::GetAppMetaData();
    EXPECT_EQ(version->text().toStdString(), "Moravel version " + info.GetVersionText());
    if (info.GetBuildType() == "Release") EXPECT_EQ(build->text(), "");
    else
        EXPECT_EQ(build->text().toStdString(),
                  info.GetBuildDateTimeText().Get() + (info.GetBuilderText().IsSet() ? info.GetBuilderText().Get() : ""));
}

TEST(MoravelFrame, CardFoldersFromTheCommandLine)
{
    EXPECT_EQ(app::ParseCardFolders({"--card", "/media/card", "-x", "--card", "/tmp/c2"}),
              (std::vector<std::string>{"/media/card", "/tmp/c2"}));
    EXPECT_TRUE(app::ParseCardFolders({"--card"}).empty());
}

} // namespace
