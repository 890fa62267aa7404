// The Palm handheld as Moravel's target, over a Palm folder as the user's HotSync tool keeps it:
// the space rule, the send into the install folders (read back by Palm::PDB and as an image),
// the wizard's Palm users and install locations, and the receive of the track conduit's file.
// The maps are the Liechtenstein product velmor-mapgen makes from the shared extract (Map data ©
// OpenStreetMap contributors, ODbL).
#include "APP_WizardFrame.h"
#include "APP_WizardTestSupport.h"
#include "VDX_Palm.h"

#include "APP_MoravelTestProduct.h"
#include "DemoImage.h"
#include "glo/GLO_Time.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "transfertool/plm/PLM_Libraries.h"
#include "geo/GEO_Position.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_Waypoint.h"
#include "thr/THR_Event.h"
#include "vdx/VDX_Settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QListWidget>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/stat.h>

#ifndef VELMOR_SOURCE_DIR
// The build normally passes the source folder. This fallback keeps the file compiling without it.
// The macro's one use is the path of the Perl script that reads the finished Palm database back.
#define VELMOR_SOURCE_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

// Pins the space rule at its edges. With factor 2, an image of 1000 bytes needs 2000 free and 1999
// is refused; with factor 1, 1000 is enough.
TEST(PalmSpace, TwiceTheImageOrFourGibibytes)
{
    struct Case {
        std::uint64_t free, image, factor;
        bool enough;
    };
    // Four gibibytes free is enough whatever the image size, so an image of ten times that still
    // passes. One byte less and the factor counts again: 4294967295 free is refused for a 4 GiB
    // image but accepted for 2147483647 bytes, whose double is 4294967294.
    const std::uint64_t gib4 = 4ull << 30;
    const Case cases[] = {
        {2000, 1000, 2, true}, {1999, 1000, 2, false}, {1000, 1000, 1, true}, {999, 1000, 1, false},
        {gib4, gib4 * 10, 2, true}, {gib4 - 1, gib4, 2, false}, {gib4 - 1, (gib4 - 1) / 2, 2, true}, {0, 0, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vdx::EnoughSpaceForImage(c.free, c.image, c.factor), c.enough) << c.free << " " << c.image << " " << c.factor;
}


// Gives each test its own temporary Palm folder with one user, Anna, who has an empty Install
// folder and one further location, Card. Tests build a PalmWork_t with Work(), run it through
// vdx::RunPalmSend with a made-up amount of free space, then look at what landed in Anna's folders
// and what stayed in the staging folder. The product itself is made once and shared by the tests.
class PalmTarget : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);  // messages to standard error, never a box that waits
#ifdef VELMOR_MAPGEN_PROGRAM
        if (!moraveltest::Product().empty()) {
            // Read only after Product() has returned a folder, since the maps listed here are the
            // ones the tests choose from by position.
            products_ = app::ListProductMaps(tdb::ProductDir_t::Instance());
            palm_ = root_ / "Palm";
            fs::create_directories(palm_ + "/Users/Anna/Locations/Card");
            fs::create_directories(palm_ + "/Users/Anna/Install");
            // The Palm folder is set through a free function and not held by the fixture, so it
            // would outlast the test. TearDown() takes it back while root_ still exists, because
            // the fixture's members are destroyed only after TearDown().
            plm::SetPalmFolder(palm_);
            fs::create_directories(root_ / "stage");
            ::chmod((root_ / "stage").c_str(), 0700);
            return;
        }
#endif
        // Reached without the map maker or when the product is empty. A skip in SetUp() keeps the
        // test body from running, so the bodies can use products_[0] without a check; TearDown()
        // still runs.
        GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    }
    void TearDown() override { plm::SetPalmFolder(""); }

    // A send's work over the first n maps of the product.
    std::shared_ptr<vdx::PalmWork_t> Work(std::size_t n, const std::string& location)
    {
        auto work = std::make_shared<vdx::PalmWork_t>();
        work->chosen = moraveltest::FirstMaps(products_[0], n);
        work->imagePath = root_ / "stage/tmp-image";
        // The send starts with an empty image file already in the staging folder. That is why
        // several tests expect exactly "tmp-image" there afterwards and not an empty folder.
        support::WriteFile(work->imagePath, "");
        work->user = "Anna";
        work->handheldLocation = "Handheld memory";
        work->location = location;
        work->stagingFolder = root_ / "stage";
        return work;
    }
    // Reports the same free space for whatever path is asked about, so the outcome of the space
    // check does not depend on the disk the tests run on.
    static vdx::FreeSpace_t Free(std::uint64_t bytes)
    {
        return [bytes](const std::string&) { return bytes; };
    }
    std::vector<std::string> Staged() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_ / "stage")) names.push_back(e.path().filename());
        return names;
    }
    // Takes one .TRE entry per map as the sign that the map is in the image. Sorting frees the
    // comparison from the order in which the image stores its files.
    static std::vector<std::string> MapsOf(const std::string& image)
    {
        std::vector<std::string> maps = demo::ImageFiles_t(image).NamesWith(".TRE");
        std::sort(maps.begin(), maps.end());
        return maps;
    }

    support::TempDir_t root_;
    std::string palm_;
    std::vector<app::ProductMaps_t> products_;
};

TEST_F(PalmTarget, TheHandheldsMemoryGetsAPalmDatabaseOfTheImage)
{
    auto work = Work(3, "Handheld memory");
    std::vector<vdx::PalmPhase_t> phases;
    {
        // The libraries object lives just as long as the send. The block ends before the checks,
        // so they look at the files after the libraries are gone.
        plm::Libraries_t libraries;
        vdx::RunPalmSend(*work, [&](vdx::PalmPhase_t p) { phases.push_back(p); }, [] { return false; }, Free(1ull << 40));
    }
    ASSERT_TRUE(work->done) << work->failure;
    EXPECT_EQ(work->maps, 3u);
    // Compares the whole list, so a phase that is missing, repeated or out of order fails the
    // test.
    EXPECT_EQ(phases, (std::vector<vdx::PalmPhase_t>{vdx::kPalmStarting, vdx::kPalmIndex, vdx::kPalmImage, vdx::kPalmQueue, vdx::kPalmDone}));
    const std::string pdb = palm_ + "/Users/Anna/Install/VMAPSUPP.PDB";
    ASSERT_TRUE(fs::exists(pdb));
    // The size follows from the image: it is cut into blocks of 32768 bytes, the last one possibly
    // shorter, with 8 bytes more for each block and for one extra entry. An image of 100000 bytes
    // gives (100000 + 32767) / 32768 = 4 blocks, so 84 + 8 * 5 + 100000 = 100124 bytes.
    EXPECT_EQ(fs::file_size(pdb), 84 + 8 * (1 + (work->bytes + 32767) / 32768) + work->bytes);
    // Only the empty image file the target made is left in the staging folder.
    EXPECT_EQ(Staged(), std::vector<std::string>{"tmp-image"});
    // Perl exits with 0 only if the module loads. The skip comes this late so that the checks
    // above, which need no Perl, run on every machine that has the product.
    if (std::system("perl -MPalm::PDB -e 1 2>/dev/null") != 0) GTEST_SKIP() << "Palm::PDB (libpalm-pdb-perl) is not installed";
    const std::string data = root_ / "data", facts = root_ / "facts";
    const std::string script = std::string(VELMOR_SOURCE_DIR) + "/tests/plm/read_pdb.pl";
    // The paths are put in single quotes for the shell, so spaces in the temporary folder do no
    // harm. The script writes the joined records to the data file, and its standard output goes to
    // the facts file.
    ASSERT_EQ(std::system(("perl '" + script + "' '" + pdb + "' '" + data + "' > '" + facts + "'").c_str()), 0);
    EXPECT_NE(support::ReadFile(facts).find("creator VLMR"), std::string::npos);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < 3; ++i) {
        char name[16];
        // Map files are named by their number padded to eight digits, so 12 becomes "00000012".
        // The expected list stays in product order while MapsOf() sorts, so the two agree only as
        // long as the product lists its first maps by rising number.
        std::snprintf(name, sizeof name, "%08u", products_[0].maps[i].id);
        expected.push_back(name);
    }
    EXPECT_EQ(MapsOf(data), expected);  // the records hold the image, whole
}

// A location other than the handheld's memory takes the image as a plain file, so its size is
// exactly the byte count the send reports, with nothing added for records.
TEST_F(PalmTarget, AnotherLocationGetsTheImageItself)
{
    auto work = Work(2, "Card");
    {
        plm::Libraries_t libraries;
        vdx::RunPalmSend(*work, [](vdx::PalmPhase_t) {}, [] { return false; }, Free(1ull << 40));
    }
    ASSERT_TRUE(work->done) << work->failure;
    const std::string image = palm_ + "/Users/Anna/Locations/Card/VMAPSUPP.IMG";
    ASSERT_TRUE(fs::exists(image));
    EXPECT_EQ(fs::file_size(image), work->bytes);
    EXPECT_EQ(MapsOf(image).size(), 2u);
    EXPECT_TRUE(Staged().empty());  // the image itself was moved into the install folder
}

TEST_F(PalmTarget, FailuresQueueNothingAndLeaveNothingStaged)
{
    struct Case {
        const char* label;
        std::string location;
        std::uint64_t free;
        const char* failure;  // start of the text
    };
    // The first case fails on space although the location is good; the second has ample space, so
    // only the missing location can stop it.
    const Case cases[] = {
        {"no room for twice the estimate", "Handheld memory", 1000, "There is not enough free space on"},
        {"a location that went away", "Gone", 1ull << 40, "There is no install location \"Gone\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto work = Work(2, c.location);
        {
            plm::Libraries_t libraries;
            vdx::RunPalmSend(*work, [](vdx::PalmPhase_t) {}, [] { return false; }, Free(c.free));
        }
        EXPECT_FALSE(work->done);
        // rfind with position 0 matches only at the start of the text, so the rest of the message
        // may vary.
        EXPECT_EQ(work->failure.rfind(c.failure, 0), 0u) << work->failure;
        EXPECT_TRUE(fs::is_empty(palm_ + "/Users/Anna/Install"));
        EXPECT_TRUE(fs::is_empty(palm_ + "/Users/Anna/Locations/Card"));
        // The staging folder must look as Work() left it: a failed send neither adds files of its
        // own nor takes away the one it was given.
        EXPECT_EQ(Staged(), std::vector<std::string>{"tmp-image"});
    }
    // A cancel ends quietly.
    auto work = Work(2, "Handheld memory");
    plm::Libraries_t libraries;
    // The cancel callback says yes from the first time it is asked. An empty failure text is what
    // tells a cancel from an error, since done is false for both.
    vdx::RunPalmSend(*work, [](vdx::PalmPhase_t) {}, [] { return true; }, Free(1ull << 40));
    EXPECT_FALSE(work->done);
    EXPECT_EQ(work->failure, "");
    EXPECT_TRUE(fs::is_empty(palm_ + "/Users/Anna/Install"));
}

// The bar follows each step of the build from 0 to 100; a cancel inside the index or the image
// build stops it there (the step gets no further), quietly, with nothing queued or staged.
TEST_F(PalmTarget, TheBuildReportsItsStepsAndACancelInsideItStopsIt)
{
    struct Case {
        const char* label;
        int cancelIn;  // the phase whose first report cancels; 0: none
    };
    const Case cases[] = {{"no cancel", 0}, {"cancel in the index", vdx::kPalmIndex}, {"cancel in the image", vdx::kPalmImage}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case without a cancel leaves a database in Install. Emptying the folder before each
        // case keeps that file from spoiling the later checks that nothing was queued.
        fs::remove_all(palm_ + "/Users/Anna/Install");
        fs::create_directories(palm_ + "/Users/Anna/Install");
        auto work = Work(6, "Handheld memory");
        // One event serves both ways of cancelling: the callback polls it between phases with a
        // wait of 0, and the build gets its address to watch while it works. It is declared
        // outside the block so that it outlives the send.
        thr::Event_t terminate(true, false);
        int phase = -1;
        std::map<int, std::pair<std::uint32_t, std::uint32_t>> last;  // phase: the last done and total
        {
            plm::Libraries_t libraries;
            vdx::RunPalmSend(
                *work, [&](vdx::PalmPhase_t p) { phase = static_cast<int>(p); }, [&] { return terminate.Wait(0); },
                Free(1ull << 40), &terminate, [&](std::uint32_t done, std::uint32_t total) {
                    // The progress callback does not say which step it reports on, so the phase
                    // callback notes the current one first. Each report overwrites the last, which
                    // leaves the furthest point that step reached.
                    last[phase] = {done, total};
                    // Waits for a report with some work done, so the cancel falls inside the step
                    // and not at its start.
                    if (phase == c.cancelIn && done > 0) terminate.Set();
                });
        }
        if (!c.cancelIn) {
            ASSERT_TRUE(work->done) << work->failure;
            for (int p : {vdx::kPalmIndex, vdx::kPalmImage}) {
                ASSERT_TRUE(last.count(p)) << p;
                EXPECT_GT(last[p].second, 0u) << p;
                // A full bar means the last report had done equal to the total. The check above
                // that the total is more than 0 keeps 0 of 0 from passing as full.
                EXPECT_EQ(last[p].first, last[p].second) << p;
            }
            continue;
        }
        EXPECT_FALSE(work->done);
        EXPECT_EQ(work->failure, "");
        ASSERT_TRUE(last.count(c.cancelIn));
        EXPECT_LT(last[c.cancelIn].first, last[c.cancelIn].second) << "the step went on to its end";
        // After a cancel in the index, the image step must not have reported even once.
        if (c.cancelIn == vdx::kPalmIndex) EXPECT_FALSE(last.count(vdx::kPalmImage));
        EXPECT_TRUE(fs::is_empty(palm_ + "/Users/Anna/Install"));
        EXPECT_EQ(Staged(), std::vector<std::string>{"tmp-image"});
    }
}

TEST_F(PalmTarget, TheWizardOffersEachHotSyncUserWithTheInstallLocations)
{
    // Ben gets a bare folder without Install or Locations, which shows that a user is offered even
    // so.
    fs::create_directories(palm_ + "/Users/Ben");
    vdx::Settings().palmLocation.Set("CARD");  // found without case
    // The device folders do not exist, so nothing attached to the machine running the test can get
    // into the list; the two Palm users are all it may hold.
    app::WizardFrame_t frame(products_, app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {}, palm_});
    frame.show();
    QTreeWidgetItem* top = frame.Maps().Tree()->topLevelItem(0);
    // Sets the first two maps and clears the others explicitly, so the result does not depend on
    // what the tree had checked at the start. The "2 maps (" checked at the end comes from here.
    for (int i = 0; i < top->childCount(); ++i) top->child(i)->setCheckState(0, i < 2 ? Qt::Checked : Qt::Unchecked);
    moraveltest::Next(frame, 3);  // maps, user data, device
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Device());
    ASSERT_EQ(frame.Device().List()->count(), 2) << frame.Device().Note()->text().toStdString();
    EXPECT_EQ(frame.Device().List()->itemText(0), "Palm handheld (Anna)");
    EXPECT_EQ(frame.Device().List()->itemText(1), "Palm handheld (Ben)");
    // Without a track conduit in the Palm folder, sending maps is the one operation on offer.
    EXPECT_EQ(frame.Device().ChosenDevice()->Operations(), vdx::OperationSet_t{vdx::kSendMaps});
    auto* locations = frame.Device().findChild<QListWidget*>("8412");
    ASSERT_NE(locations, nullptr) << frame.Device().Note()->text().toStdString();
    ASSERT_EQ(locations->count(), 2);
    EXPECT_EQ(locations->item(0)->text(), "Handheld memory");
    EXPECT_EQ(locations->currentItem()->text(), "Card");
    // Moves away from the remembered Card, so the checks after the send prove that the row chosen
    // here decides the target and is also what gets remembered.
    locations->setCurrentRow(0);
    moraveltest::Next(frame);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    // The progress dialog is closed by the user once the maps are queued.
    const moraveltest::CloseWhenDone_t close;
    ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
    EXPECT_TRUE(fs::exists(palm_ + "/Users/Anna/Install/VMAPSUPP.PDB"));
    EXPECT_EQ(frame.Transfer().Result()->text().toStdString().rfind("2 maps (", 0), 0u);
    EXPECT_NE(frame.Transfer().Result()->text().toStdString().find("Anna's next HotSync (Handheld memory)"), std::string::npos);
    EXPECT_EQ(vdx::Settings().palmLocation.Get(), "Handheld memory");
}

TEST_F(PalmTarget, TracksComeFromTheTrackConduitsFile)
{
    fs::create_directories(palm_ + "/Conduits");
    support::WriteFile(palm_ + "/Conduits/PTRK", "");
    const std::string file = root_ / "tracks.udb";
    // Receiving tracks needs two things: the conduit's file under Conduits, and this entry in the
    // user's configuration naming the file the tracks are left in. Both are in place before the
    // Palm_t is made.
    support::WriteFile(palm_ + "/Users/Anna/user.conf", "[TrackConduit]\nFileName=" + file + "\n");
    vdx::Palm_t palm("Anna");
    EXPECT_EQ(palm.Operations(), (vdx::OperationSet_t{vdx::kSendMaps, vdx::kReceiveTracks}));
    // Nothing there yet, then a file of another program, a newer file, one holding nothing.
    EXPECT_THROW(palm.Receive({vdx::kItemTracks}), vdx::IncompleteTransfer_t);
    support::WriteFile(file, "GPX or anything else");
    EXPECT_THROW(palm.Receive({vdx::kItemTracks}), vdx::IncompleteTransfer_t);
    udb::Database_t db("", 3);
    doc::Info_t newer = udb::FileHeader();
    // One above the version this program writes is the smallest step that counts as newer. The sum
    // is an int, hence the cast back to 16 bits.
    newer.dataVersion = static_cast<std::uint16_t>(newer.dataVersion + 1);
    udb::SaveDatabaseFile(file, db, newer);
    EXPECT_THROW(palm.Receive({vdx::kItemTracks}), vdx::IncompleteTransfer_t);
    // The same empty database under the current header can be read, so this refusal is due to its
    // having no tracks.
    udb::SaveDatabaseFile(file, db, udb::FileHeader());
    EXPECT_THROW(palm.Receive({vdx::kItemTracks}), vdx::IncompleteTransfer_t);
    // A file of waypoints and a route but no track holds nothing that was asked for.
    geo::Position_t here;
    here.SetLatitudeDegrees(47.14);
    here.SetLongitudeDegrees(9.52);
    udb::Waypoint_t home;
    home.position = here;
    db.InsertWaypoint(udb::WaypointId_t{udb::Name_t("HOME")}, home);
    udb::Route_t route;
    route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("HOME")), udb::Path_t());
    udb::RouteId_t round{udb::Name_t("ROUND")};
    db.InsertRoute(round, route);
    db.EndTransaction();
    udb::SaveDatabaseFile(file, db, udb::FileHeader());
    EXPECT_THROW(palm.Receive({vdx::kItemTracks}), vdx::IncompleteTransfer_t);
    // A track of the handheld: the track comes, and only the track.
    db.InsertTrack(udb::TrackId_t("Walk"), moraveltest::TrackOf(20, 47.14, 9.52, 1e-4));
    // Ends the transaction before the save, as after the waypoint and route above, so the file is
    // written from a database with no change still open.
    db.EndTransaction();
    udb::SaveDatabaseFile(file, db, udb::FileHeader());
    const udb::Database_t& received = palm.Receive({vdx::kItemTracks});
    ASSERT_EQ(received.GetTracks().size(), 1u);
    EXPECT_EQ(received.GetTracks().count(udb::TrackId_t("Walk")), 1u);
    EXPECT_TRUE(received.GetWaypoints().empty());
    EXPECT_TRUE(received.GetRoutes().empty());
    // A pipe in its place is never waited on.
    fs::remove(file);
    // mkfifo fails if the path exists, hence the remove. Opening a pipe for reading normally
    // blocks until a writer comes, and none does here, so a plain open would hang the test instead
    // of failing it.
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_THROW(palm.Receive({vdx::kItemTracks}), vdx::IncompleteTransfer_t);
}

} // namespace
