// Moravel's wizard offscreen on the Liechtenstein product made by velmor-mapgen from the shared
// extract (Map data © OpenStreetMap contributors, ODbL): maps chosen with their sizes, a folder
// standing for a memory card, the send, and the image read back.
#include "APP_Application.h"
#include "APP_WizardFrame.h"
#include "APP_WizardTestSupport.h"

#include "APP_MoravelTestProduct.h"
#include "DemoImage.h"
#include "PPCSIM_Handheld.h"
#include "transfertool/plm/PLM_Libraries.h"
#include "transfertool/ppc/PPC_Device.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_Waypoint.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Database.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_Resource.h"
#include "win/WIN_SmartTempFile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// With MORAVEL_SHOTS_DIR set (a run under Xvfb), the pictures of the pages for the README.
void Shot(QWidget& window, const char* name)
{
    const char* dir = std::getenv("MORAVEL_SHOTS_DIR");
    if (!dir) return;
    QApplication::processEvents();
    window.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Watches for the transfer's progress dialog: with pressCancel, presses its Cancel as soon as it
// is up; else, once the work is done (its Cancel turned into string 5809), takes its picture and
// closes it as the user would.
class DialogWatch_t {
public:
    // seen: called on each look while the dialog is up, with whether its work is done (Close
    // offered), before Close is pressed.
    explicit DialogWatch_t(bool pressCancel, std::function<void(bool done)> seen = {})
    {
        const QString close = QString::fromStdString(win::LoadResourceString(5809, __FILE__, __LINE__).GetText());
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [close, pressCancel, seen] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (seen) {
                bool done = false;
                for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) done = done || (b->text() == close && b->isEnabled());
                seen(done);
            }
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>()) {
                if (pressCancel && b->text().contains("Cancel")) {
                    b->click();
                    return;
                }
                if (!pressCancel && b->text() == close && b->isEnabled()) {
                    Shot(*modal, "5-progress-done");
                    b->click();
                    return;
                }
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};


class MoravelWizard : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef VELMOR_MAPGEN_PROGRAM
        if (!moraveltest::Product().empty()) {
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
    EXPECT_TRUE(frame.Maps().isComplete());  // no maps: user data alone may go
    Tick(frame, {0, 2, 4});
    EXPECT_TRUE(frame.Maps().isComplete());
    EXPECT_EQ(frame.Maps().ChosenIds(), (std::vector<std::uint32_t>{product.maps[0].id, product.maps[2].id, product.maps[4].id}));
    EXPECT_EQ(frame.Maps().ChosenBytes(), product.maps[0].bytes + product.maps[2].bytes + product.maps[4].bytes);
    EXPECT_EQ(frame.Maps().TotalLabel()->text().left(14), "3 maps chosen,");
    Tick(frame, {3});
    EXPECT_EQ(frame.Maps().TotalLabel()->text().left(13), "1 map chosen,");
    Tick(frame, {});
    EXPECT_EQ(frame.Maps().TotalLabel()->text().left(14), "0 maps chosen,");
}

// One image takes the maps of several products: ticking maps of two products counts and sends
// them all; two maps of one number (two products made apart, both numbered from the same first
// map) cannot share an image, and the page says which and does not complete.
TEST_F(MoravelWizard, MapsOfSeveralProductsGoTogetherUnlessTwoShareANumber)
{
    ASSERT_EQ(products_.size(), 1u);
    const app::ProductMaps_t& first = products_[0];
    ASSERT_GE(first.maps.size(), 3u);
    // A second product of another family: its maps numbered apart, but for the last one, which
    // takes the number of the first product's first map.
    app::ProductMaps_t second = first;
    second.code = 7u << 16 | 1;
    second.name = "Second Extract";
    for (std::size_t i = 0; i < second.maps.size(); ++i) {
        second.maps[i].id = 70001 + static_cast<std::uint32_t>(i);
        second.maps[i].name = "Second " + std::to_string(i);
    }
    second.maps.back().id = first.maps[0].id;
    app::WizardFrame_t frame({first, second});
    QTreeWidget* tree = frame.Maps().Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    struct Case_t {
        const char* what;
        std::vector<int> ofFirst, ofSecond;  // indexes of the ticked maps
        bool complete;
    };
    const int last = static_cast<int>(second.maps.size()) - 1;
    const Case_t cases[] = {
        {"maps of the first product", {0, 1}, {}, true},
        {"maps of the second product", {}, {0, 1}, true},
        {"maps of both", {0, 2}, {1}, true},
        {"two maps of one number", {0}, {last}, false},
        {"none", {}, {}, true},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> ids;
        std::uint64_t bytes = 0;
        for (int p = 0; p < 2; ++p) {
            const app::ProductMaps_t& product = p == 0 ? first : second;
            const std::vector<int>& which = p == 0 ? c.ofFirst : c.ofSecond;
            QTreeWidgetItem* top = tree->topLevelItem(p);
            for (int i = 0; i < top->childCount(); ++i) {
                const bool ticked = std::count(which.begin(), which.end(), i) != 0;
                top->child(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
                if (!ticked) continue;
                ids.push_back(product.maps[static_cast<std::size_t>(i)].id);
                bytes += product.maps[static_cast<std::size_t>(i)].bytes;
            }
        }
        EXPECT_EQ(frame.Maps().isComplete(), c.complete);
        EXPECT_EQ(frame.Maps().ChosenIds(), ids);
        EXPECT_EQ(frame.Maps().ChosenBytes(), bytes);
        const std::string told = frame.Maps().TotalLabel()->text().toStdString();
        const std::string count = std::to_string(ids.size()) + (ids.size() == 1 ? " map chosen," : " maps chosen,");
        EXPECT_EQ(told.substr(0, count.size()), count) << told;
        const bool named = told.find(first.maps[0].name) != std::string::npos && told.find(second.maps.back().name) != std::string::npos;
        EXPECT_EQ(named, !c.complete) << told;
        std::vector<std::uint32_t> codes;
        for (const auto& chosen : frame.Maps().ChosenMaps()) codes.push_back(chosen.product->code);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), second.code), static_cast<long>(c.ofSecond.size()));
    }
}

// A user-data file with one waypoint, one route over it and one track.
void WriteEveryKind(const std::string& path)
{
    udb::Database_t db("", 3);
    udb::Waypoint_t home;
    home.position.SetLatitudeDegrees(47.14);
    home.position.SetLongitudeDegrees(9.52);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("HOME")), home);
    udb::Route_t route;
    route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("HOME")), udb::Path_t());
    udb::RouteId_t key{udb::Name_t("ROUND")};
    db.InsertRoute(key, route);
    db.InsertTrack(udb::TrackId_t("Walk"), moraveltest::TrackOf(20, 47.14, 9.52, 1e-4));
    db.EndTransaction();
    udb::SaveDatabaseFile(path, db, udb::FileHeader());
}

// With one map and every kind of user data chosen, the transfer page of each target offers and
// announces what that target takes and names what stays behind; the send says what arrived.
TEST_F(MoravelWizard, TheTransferPageOffersWhatTheChosenTargetTakes)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    support::TempDir_t root;
    fs::create_directories(root / "card");
    fs::create_directories(root / "Palm/Users/Anna/Install");
    WriteEveryKind(root / "all.udb");
    auto handheld = std::make_shared<ppcsim::Handheld_t>();
    handheld->AddLocation(1, 60u << 20, 4u << 20, "Storage Card", u"\\Storage Card");
    ppcsim::Attach(handheld);
    using O = vdx::OperationSet_t;
    struct Case {
        std::string target;  // as the device list names it
        O offered;
        std::string ready;   // the page's text before the send
        std::string sent;    // the start of the result
    };
    const std::string card = root / "card";
    const Case cases[] = {
        {card, O{vdx::kSendMaps},
         "1 map is ready to go to " + card + ".\n" + card + " does not take waypoints, routes and tracks: they stay behind.", "1 map ("},
        {"Palm handheld (Anna)", O{vdx::kSendMaps},
         "1 map is ready to go to Palm handheld (Anna).\nPalm handheld (Anna) does not take waypoints, routes and tracks: they stay behind.",
         "1 map ("},
        {"Pelto Navigator", O{vdx::kSendMaps, vdx::kSendWaypoints, vdx::kSendTracks},
         "1 map, 1 waypoint, 1 track are ready to go to Pelto Navigator.\nPelto Navigator does not take routes: they stay behind.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {card}, root / "Palm"});
        frame.show();
        Tick(frame, {2});
        moraveltest::Next(frame, 2);
        ASSERT_EQ(frame.Sheet().currentPage(), &frame.UserData());
        for (vdx::Operation_t kind : {vdx::kSendWaypoints, vdx::kSendRoutes, vdx::kSendTracks}) frame.UserData().Box(kind)->setChecked(true);
        frame.UserData().UseFile(root / "all.udb");
        moraveltest::Next(frame);
        ASSERT_EQ(frame.Sheet().currentPage(), &frame.Device());
        const int index = frame.Device().List()->findText(QString::fromStdString(c.target), Qt::MatchStartsWith);
        ASSERT_GE(index, 0);
        frame.Device().List()->setCurrentIndex(index);
        moraveltest::Next(frame);
        ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
        EXPECT_EQ(frame.Transfer().Operations(), c.offered);
        EXPECT_EQ(frame.Transfer().Result()->text().toStdString(), c.ready);
        {
            DialogWatch_t watch(false);
            ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
        }
        const std::string sent = frame.Transfer().Result()->text().toStdString();
        EXPECT_EQ(sent.rfind(c.sent, 0), 0u) << sent;
    }
    // What the handheld received is what was offered: the waypoint and the track, no route.
    EXPECT_EQ(handheld->waypoints.size(), 1u);
    EXPECT_EQ(handheld->tracks.size(), 1u);
    ppc::SetRemoteFactory({});
    plm::SetPalmFolder("");
}

// One map is told of in the singular, before and after it is sent.
TEST_F(MoravelWizard, OneMapIsToldOfInTheSingular)
{
    support::TempDir_t card;
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {card.Path()}, std::nullopt});
    frame.show();
    Tick(frame, {2});
    for (int page = 0; page < 4; ++page) moraveltest::Next(frame);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    const std::string ready = frame.Transfer().Result()->text().toStdString();
    EXPECT_EQ(ready.rfind("1 map is ready to go to ", 0), 0u) << ready;
    {
        DialogWatch_t watch(false);
        ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
    }
    const std::string sent = frame.Transfer().Result()->text().toStdString();
    EXPECT_EQ(sent.rfind("1 map (", 0), 0u) << sent;
    EXPECT_NE(sent.find(") was sent to " + card.Path()), std::string::npos) << sent;
}

TEST_F(MoravelWizard, ChosenMapsGoToTheCardFolderAndReadBack)
{
    support::TempDir_t card;
    // The folder on the card exists in other case, as a FAT card made elsewhere has it.
    fs::create_directory(card / "VELMOR");
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {card.Path()}, std::nullopt});
    frame.show();
    Shot(frame, "1-what-to-do");
    Tick(frame, {1, 3, 5});
    moraveltest::Next(frame);
    Shot(frame, "2-maps");
    moraveltest::Next(frame);
    Shot(frame, "3-user-data");
    moraveltest::Next(frame);
    Shot(frame, "4-device");
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Device());
    ASSERT_EQ(frame.Device().List()->count(), 1);
    EXPECT_EQ(frame.Device().ChosenFolder(), card.Path());
    EXPECT_EQ(frame.Device().ChosenDevice()->Operations(), (vdx::OperationSet_t{vdx::kSendMaps, vdx::kReceiveMapList}));
    moraveltest::Next(frame);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    EXPECT_FALSE(frame.Transfer().isComplete());
    // The page's bar behind the dialog moves with the steps and stands at 100 % once the result
    // shows, not only after Close.
    // Every value the bar takes is heard (a look every 10 ms alone can miss all of them on a
    // loaded machine, where the whole image is built between two looks).
    std::vector<int> moving;
    int atResult = -1;
    bool done = false;
    const QMetaObject::Connection heard = QObject::connect(frame.Transfer().Progress(), &QProgressBar::valueChanged, [&](int value) {
        if (!done && (moving.empty() || moving.back() != value)) moving.push_back(value);
    });
    {
        DialogWatch_t watch(false, [&](bool finished) {
            if (finished && !done) {
                done = true;
                atResult = frame.Transfer().Progress()->value();
            }
        });
        ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
    }
    QObject::disconnect(heard);
    EXPECT_EQ(atResult, 1000);
    EXPECT_TRUE(std::any_of(moving.begin(), moving.end(), [](int v) { return v > 0; }))
        << "the page's bar stayed at 0 while the image was built";
    EXPECT_TRUE(frame.Transfer().isComplete());
    Shot(frame, "6-transfer-done");
    EXPECT_EQ(frame.Transfer().Progress()->value(), 1000);
    EXPECT_EQ(frame.Transfer().Result()->text().left(8), "3 maps (");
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
    // The family's index is named after the family.
    char family[16];
    std::snprintf(family, sizeof family, "%08u", products_[0].code >> 16);
    EXPECT_EQ(files.NamesWith(".MDR"), std::vector<std::string>{family});
    EXPECT_EQ(files.NamesWith(".DVH"), std::vector<std::string>{"DOVENHAL"});
#ifdef VELMOR_DEMO_PROGRAM
    // velmor-demo show-image, another reader of the image, lists exactly the chosen maps and its
    // index finds streets in them.
    support::TempDir_t scratch;
    const std::string command = std::string("'") + VELMOR_DEMO_PROGRAM + "' show-image '" + image + "' >'" + (scratch / "out") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << support::ReadFile(scratch / "out");
    const std::string shown = support::ReadFile(scratch / "out");
    std::string listed = "3 maps:";
    for (const std::string& m : expected) listed += " " + m;
    EXPECT_EQ(shown.substr(0, shown.find('\n')), listed) << shown;
    EXPECT_NE(shown.find("\nstreet "), std::string::npos) << shown;
#endif
}

TEST_F(MoravelWizard, AFailedSendIsReportedAndCanBeTriedAgain)
{
    support::TempDir_t scratch;
    // A file where the card's folder should be.
    support::WriteFile(scratch / "card", "not a folder");
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {scratch / "card"}, std::nullopt});
    frame.show();
    Tick(frame, {0});
    moraveltest::Next(frame, 4);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    {
        DialogWatch_t watch(false);
        EXPECT_FALSE(frame.Transfer().Send());
    }
    EXPECT_FALSE(frame.Transfer().isComplete());
    EXPECT_EQ(frame.Transfer().Result()->text().left(27), "The maps could not be sent:");
    EXPECT_EQ(support::ReadFile(scratch / "card"), "not a folder");
    // The send button is offered again, and Back leads to the device page to choose another.
    EXPECT_TRUE(frame.Transfer().findChild<QPushButton*>()->isEnabled());
    QAbstractButton* back = frame.Sheet().button(QWizard::BackButton);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isVisible());
    EXPECT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(frame.Sheet().currentPage(), &frame.Device());
    moraveltest::Next(frame);
    EXPECT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    EXPECT_EQ(frame.Transfer().Result()->text().left(22).toStdString(), "1 map is ready to go t");
}

TEST_F(MoravelWizard, ACancelledSendLeavesTheOldImageOrTheWholeNewOne)
{
    support::TempDir_t card;
    fs::create_directory(card / "velmor");
    support::WriteFile(card / "velmor/vmapsupp.img", "the old image");
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {card.Path()}, std::nullopt});
    frame.show();
    Tick(frame, {0, 1, 2, 3, 4, 5});
    moraveltest::Next(frame, 4);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    bool sent = false;
    {
        DialogWatch_t watch(true);
        sent = frame.Transfer().Send();
    }
    const std::string image = support::ReadFile(card / "velmor/vmapsupp.img");
    if (sent) {
        EXPECT_EQ(demo::ImageFiles_t(card / "velmor/vmapsupp.img").NamesWith(".TRE").size(), 6u);
    } else {
        EXPECT_EQ(image, "the old image");
        EXPECT_EQ(frame.Transfer().Result()->text().toStdString(), "The transfer was cancelled. The device keeps its old maps.");
    }
    // Nothing but the image is left in the folder, nor anything of the build in the staging folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(card / "velmor"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::is_empty(win::GetTempFolder()));
}

TEST(MoravelFrame, AboutBoxShowsTheVersionOfTheProgram)
{
    app::WizardFrame_t frame({});
    ASSERT_NE(frame.AboutButton(), nullptr);
    EXPECT_EQ(frame.AboutButton()->text(), "&About Moravel...");
    EXPECT_EQ(frame.Sheet().objectName(), "1034");
    app::AboutDialog_t about(&frame);
    about.show();
    Shot(about, "7-about");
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

TEST(MoravelFrame, NothingToSendIsAnIncompleteTransfer)
{
    support::TempDir_t card;
    vdx::RemovableMedia_t device("card", card.Path());
    udb::Database_t empty("", 3);
    EXPECT_THROW(device.Send(empty, {vdx::kItemMaps}), vdx::IncompleteTransfer_t);
    EXPECT_THROW(device.Send(empty, {vdx::kItemWaypoints}), vdx::IncompleteTransfer_t);
    EXPECT_TRUE(fs::is_empty(card.Path()));
}

// Runs the program with the environment words before it; its exit code and standard error.
std::pair<int, std::string> RunProgram(const std::string& program, const std::string& environment, const support::TempDir_t& scratch)
{
    const std::string command = "env " + environment + " MORAVEL_QUIET_MESSAGES=1 QT_QPA_PLATFORM=offscreen '" + program +
                                "' 2>'" + (scratch / "stderr") + "' >/dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, support::ReadFile(scratch / "stderr")};
}

TEST(MoravelProgram, StartsOnlyWithItsLanguageFileAndAProduct)
{
    support::TempDir_t scratch;
    // Alone in a folder, without Moravel_LANG.res beside it (and under another name).
    fs::copy_file(MORAVEL_PROGRAM, scratch / "moravel-copy");
    const auto [code, text] = RunProgram(scratch / "moravel-copy", "", scratch);
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("Please reinstall Moravel_LANG.res"), std::string::npos) << text;
    // Beside its language file, with no product installed for the machine or the user.
    fs::create_directory(scratch / "machine");
    fs::create_directory(scratch / "user");
    const auto [code2, text2] = RunProgram(MORAVEL_PROGRAM, "VELMOR_MACHINE_REGISTRY_DIR='" + (scratch / "machine") +
                                                                "' VELMOR_REGISTRY_DIR='" + (scratch / "user") + "'", scratch);
    EXPECT_EQ(code2, 1);
    EXPECT_NE(text2.find("No map product is installed"), std::string::npos) << text2;
}

// A damaged user settings file is moved aside, kept byte for byte, and the user is told once
// where it went (Tarvik's text); the start goes on with default settings.
TEST(MoravelProgram, ADamagedUserSettingsFileIsMovedAsideAndTheUserTold)
{
    support::TempDir_t scratch;
    fs::create_directory(scratch / "machine");
    fs::create_directory(scratch / "user");
    const std::string damaged(4096, '\x5a');
    support::WriteFile((scratch / "user") + "/user-registry.db", damaged);
    const std::string environment = "VELMOR_MACHINE_REGISTRY_DIR='" + (scratch / "machine") + "' VELMOR_REGISTRY_DIR='" +
                                    (scratch / "user") + "'";
    const auto [code, text] = RunProgram(MORAVEL_PROGRAM, environment, scratch);
    EXPECT_EQ(code, 1);  // no product installed, as before the damage
    EXPECT_NE(text.find("No map product is installed"), std::string::npos) << text;
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(scratch / "user"))
        if (entry.path().filename() != "user-registry.db" && entry.path().filename().string().find("-wal") == std::string::npos &&
            entry.path().filename().string().find("-shm") == std::string::npos)
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << text;
    EXPECT_EQ(support::ReadFile(aside[0].string()), damaged);
    const std::string told = "Moravel: The settings file " + (scratch / "user") + "/user-registry.db";
    ASSERT_NE(text.find(told), std::string::npos) << text;
    EXPECT_EQ(text.find(told), text.rfind(told)) << "told once: " << text;
    EXPECT_NE(text.find(aside[0].string()), std::string::npos) << text;
    EXPECT_NE(text.find("Moravel starts with its default settings"), std::string::npos) << text;
    // The next start finds a sound file and says nothing of it.
    const auto [code2, text2] = RunProgram(MORAVEL_PROGRAM, environment, scratch);
    EXPECT_EQ(code2, 1);
    EXPECT_EQ(text2.find("The settings file"), std::string::npos) << text2;
}

TEST(MoravelFrame, CardFoldersFromTheCommandLine)
{
    EXPECT_EQ(app::ParseCardFolders({"--card", "/media/card", "-x", "--card", "/tmp/c2"}),
              (std::vector<std::string>{"/media/card", "/tmp/c2"}));
    EXPECT_TRUE(app::ParseCardFolders({"--card"}).empty());
}

} // namespace
