// The data-card programmer in Moravel's wizard, offscreen, over the simulated programmer: the
// device search offers it, and the chosen maps of the Liechtenstein product velmor-mapgen makes
// from the shared extract (Map data © OpenStreetMap contributors, ODbL) go onto its card.
#include "APP_MoravelTestProduct.h"
#include "APP_WizardTestSupport.h"
#include "APP_MapChoice.h"
#include "APP_WizardFrame.h"
#include "CARDSIM_Programmer.h"
#include "VDX_DataCard.h"
#include "VDX_DcpMedia.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "tdb/TDB_ProductDir.h"
#include "thr/THR_Event.h"
#include "transfertool/ppc/PPC_Remote.h"
#include "transfertool/usb/USB_Driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Walks the wizard's pages up to the transfer, then opens the card again through its own media
// object, so the outcome is checked on the card's file system and not just in the result text.
TEST(DataCardTarget, TheWizardSendsTheChosenMapsToTheCard)
{
    if (moraveltest::Product().empty()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    ppc::SetRemoteFactory({});
    auto programmer = std::make_shared<cardsim::Programmer_t>();
    // Blocks 5 and 600 start out bad. The card's table must still name exactly these two after the
    // transfer, which is checked below.
    programmer->InsertNewCard(0x75, 1, {5, 600});
    cardsim::Attach(programmer);
    // The paths given to the device search do not exist and no folder is passed, so the simulated
    // programmer is the single entry the device list may hold.
    app::WizardFrame_t frame(app::ListProductMaps(tdb::ProductDir_t::Instance()),
                             app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {}, std::string()});
    frame.show();
    QTreeWidgetItem* top = frame.Maps().Tree()->topLevelItem(0);
    // Sets every child explicitly, so the selection does not depend on the initial check states.
    // Indexes 0 and 1 are checked, which gives the two maps expected in the result text and on the
    // card.
    for (int i = 0; i < top->childCount(); ++i) top->child(i)->setCheckState(0, i < 2 ? Qt::Checked : Qt::Unchecked);
    moraveltest::Next(frame, 3);  // maps, user data, device
    ASSERT_EQ(frame.Device().List()->count(), 1) << frame.Device().Note()->text().toStdString();
    EXPECT_EQ(frame.Device().List()->itemText(0), "Data-card programmer");
    moraveltest::Next(frame, 1);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    // A named local, so it stays alive while Send runs and until the test ends.
    const moraveltest::CloseWhenDone_t closer;
    ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
    const std::string result = frame.Transfer().Result()->text().toStdString();
    // rfind with position 0 can match only at the start, so this is a prefix test: text elsewhere
    // gives npos, not 0.
    EXPECT_EQ(result.rfind("2 maps (", 0), 0u) << result;
    EXPECT_NE(result.find("Data-card programmer"), std::string::npos) << result;

    thr::Event_t never;
    vdx::DcpMedia_t media(cardsim::DevicePath(0), never, true);
    EXPECT_EQ(media.GetCard().GetTable().GetBadBlocks(), (std::set<std::uint16_t>{5, 600}));
    dsk::Disk_t disk(media, 8);
    std::size_t maps = 0;
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    // Each map is counted by its .TRE entry in the root directory, so two chosen maps must give 2.
    for (auto entry = root.Begin(); entry != root.End(); ++entry)
        if (entry->GetName().find(".TRE") != std::string::npos) ++maps;
    EXPECT_EQ(maps, 2u);
    cardsim::Detach();
}

// Programmers are found through the USB layer's driver factory, each at its own path; two are
// named apart, one by string 8404 alone.
TEST(DataCardTarget, TwoProgrammersAreNamedApart)
{
    auto first = std::make_shared<cardsim::Programmer_t>(), second = std::make_shared<cardsim::Programmer_t>();
    // The factory keeps its own copy of the map, so it stays valid after this call returns. A path
    // outside the map yields ENOENT and no driver.
    const auto attach = [](std::map<std::string, std::shared_ptr<cardsim::Programmer_t>> at) {
        usb::SetDriverFactory([at](const std::string& path, std::uint32_t& error) -> std::unique_ptr<usb::Driver_t> {
            const auto found = at.find(path);
            if (found == at.end()) {
                error = ENOENT;
                return nullptr;
            }
            return std::make_unique<cardsim::Driver_t>(found->second);
        });
    };
    struct Case {
        std::map<std::string, std::shared_ptr<cardsim::Programmer_t>> at;
        std::vector<std::pair<std::string, std::string>> found;  // path, name
    };
    // A lone programmer gets no number. With two, the numbers follow their order in the list and
    // not the path: vlmr1200-7 becomes 2.
    const Case cases[] = {
        {{}, {}},
        {{{"vlmr1200-3", first}}, {{"vlmr1200-3", "Data-card programmer"}}},
        {{{"vlmr1200-0", first}, {"vlmr1200-7", second}},
         {{"vlmr1200-0", "Data-card programmer 1"}, {"vlmr1200-7", "Data-card programmer 2"}}},
    };
    for (const Case& c : cases) {
        attach(c.at);
        std::vector<std::pair<std::string, std::string>> found;
        for (const auto& device : vdx::FindDataCardProgrammers())
            found.emplace_back(dynamic_cast<const vdx::DataCardProgrammer_t&>(*device).Path(), device->Name());
        // Comparing vectors checks the order as well as the names.
        EXPECT_EQ(found, c.found);
    }
    cardsim::Detach();
}

} // namespace
