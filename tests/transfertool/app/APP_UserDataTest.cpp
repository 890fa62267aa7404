// User data in Moravel's wizard: the files it is read from (Tarvik's own, .udb, .gpx, .loc) and
// their faults, the devices offered for what was chosen, user data sent to the simulated Pocket
// PC and received back, the Palm handheld's tracks received, and what was received saved as .gpx
// (read back by gpxpy) or .udb.
#include "APP_UserData.h"
#include "APP_WizardFrame.h"
#include "APP_WizardTestSupport.h"
#include "PPCSIM_Handheld.h"

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"
#include "support/TestSupport.h"
#include "transfertool/plm/PLM_Libraries.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "udb/UDB_Track.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWizard>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Two waypoints, no route and one track of five points starting at 47.1400 9.5100. The tests below
// spell these numbers out as "2 0 1" and "2 1 5 47.1400 9.5100", so a change here has to be
// carried there.
const char kGpx[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="elsewhere">
  <wpt lat="47.1410" lon="9.5209"><name>VADUZ</name></wpt>
  <wpt lat="47.1655" lon="9.5090"><name>SCHAAN</name></wpt>
  <trk><name>Rhine walk</name><trkseg>
    <trkpt lat="47.1400" lon="9.5100"><time>2024-05-01T10:00:00Z</time></trkpt>
    <trkpt lat="47.1410" lon="9.5110"><time>2024-05-01T10:01:00Z</time></trkpt>
    <trkpt lat="47.1420" lon="9.5120"><time>2024-05-01T10:02:00Z</time></trkpt>
    <trkpt lat="47.1430" lon="9.5130"><time>2024-05-01T10:03:00Z</time></trkpt>
    <trkpt lat="47.1440" lon="9.5140"><time>2024-05-01T10:04:00Z</time></trkpt>
  </trkseg></trk>
</gpx>
)";

// Two waypoints and no track, which the user data page test relies on when it asks for tracks. One
// name is wrapped in CDATA and has a type beside it, the other is plain text without one, so both
// forms are read.
const char kLoc[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<loc version="1.0" src="Listing">
<waypoint><name id="GC1ABCD"><![CDATA[A cache]]></name><coord lat="47.2" lon="9.55"/><type>Geocache</type></waypoint>
<waypoint><name id="GC1ABCE">Another</name><coord lat="47.21" lon="9.56"/></waypoint>
</loc>
)";

// A user-data file of Tarvik's format with the given waypoints and a track of 20 points.
void WriteUdb(const std::string& path, std::vector<const char*> waypoints, bool track)
{
    udb::Database_t db("", 3);
    for (const char* name : waypoints) {
        udb::Waypoint_t w;
        // All the waypoints get the same position; their names alone tell them apart.
        w.position.SetLatitudeDegrees(47.15);
        w.position.SetLongitudeDegrees(9.53);
        db.InsertWaypoint(udb::WaypointId_t(name), w);
    }
    // The 20 points start at 47.14, 9.52. The Palm test expects both figures again after receiving
    // the track and saving it as GPX.
    if (track) db.InsertTrack(udb::TrackId_t("Walk"), moraveltest::TrackOf(20, 47.14, 9.52, 1e-4));
    db.EndTransaction();
    udb::SaveDatabaseFile(path, db, udb::FileHeader());
}

std::string Counts(const udb::Database_t& db)
{
    // The text has the form of the tables below: two waypoints, no route and one track give "2 0
    // 1". Maps are left out.
    const app::UserDataCounts_t c = app::CountUserData(db);
    return std::to_string(c.waypoints) + " " + std::to_string(c.routes) + " " + std::to_string(c.tracks);
}

// What gpxpy (Debian's python3-gpxpy, another program's reader) finds in a GPX file: waypoints,
// tracks, track points and the first point; nullopt when gpxpy is not installed.
std::optional<std::string> GpxpyReads(const std::string& path)
{
    // The system's interpreter is preferred because Debian's gpxpy package is installed for it;
    // another python3 found first on the PATH might not see that package.
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    // Exit status 3 is kept for a missing gpxpy, since an uncaught Python exception ends with 1
    // and must count as a failure. Without track points a "-" stands for the position, so pts[0]
    // is not touched.
    const std::string script =
        "import sys\ntry:\n import gpxpy\nexcept ImportError:\n sys.exit(3)\n"
        "g = gpxpy.parse(open(sys.argv[1]))\n"
        "pts = [p for t in g.tracks for s in t.segments for p in s.points]\n"
        "print(len(g.waypoints), len(g.tracks), len(pts), '%.4f %.4f' % (pts[0].latitude, pts[0].longitude) if pts else '-')\n";
    support::TempDir_t scratch;
    support::WriteFile(scratch / "read.py", script);
    // The single quotes keep spaces in the paths from splitting the command; a path that itself
    // holds a single quote must not be passed in.
    const std::string command = std::string(python) + " '" + (scratch / "read.py") + "' '" + path + "' > '" + (scratch / "out") + "'";
    const int status = std::system(command.c_str());
    // std::system() returns a wait status and not the exit code, so it has to be taken apart with
    // these macros before it is compared with 3.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
    // Does not end the function: what was printed is still returned, and the caller's comparison
    // then shows it.
    EXPECT_EQ(status, 0) << command;
    std::string out = support::ReadFile(scratch / "out");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

TEST(MoravelUserData, FilesOfEachKindAreReadAndBadOnesNamed)
{
    support::TempDir_t dir;
    WriteUdb(dir / "mine.udb", {"HOME", "WORK"}, true);
    support::WriteFile(dir / "walk.gpx", kGpx);
    support::WriteFile(dir / "walk-gpx.xml", kGpx);  // GPX by its content, whatever its name
    support::WriteFile(dir / "caches.loc", kLoc);
    support::WriteFile(dir / "garbage.udb", "this is no user data at all");
    // 200 bytes end inside the tag of the second waypoint. The first waypoint is complete by then,
    // so the refusal shows that a damaged file is not read in part.
    support::WriteFile(dir / "cut.gpx", std::string(kGpx).substr(0, 200));
    support::WriteFile(dir / "other-root.gpx", "<kml xmlns=\"http://www.opengis.net/kml/2.2\"/>");
    udb::Database_t empty("", 3);
    doc::Info_t newer = udb::FileHeader();
    // The sum is an int after promotion, hence the cast back to the header's 16 bits.
    newer.dataVersion = static_cast<std::uint16_t>(newer.dataVersion + 1);
    // The database is empty and sound, so the raised version is the one reason left to refuse the
    // file.
    udb::SaveDatabaseFile(dir / "newer.udb", empty, newer);
    // Opening a pipe for reading normally blocks until somebody writes, and nobody does here. A
    // loader that opened it like a plain file would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.gpx").c_str(), 0600), 0);  // never waited on
    fs::create_directory(dir / "folder.udb");
    struct Case {
        const char* file;
        const char* counts;  // waypoints routes tracks; null: refused
    };
    // "missing.udb" is the one name not created above. The rows with null counts have to be
    // refused with an exception and not with an empty database.
    const Case cases[] = {
        {"mine.udb", "2 0 1"}, {"walk.gpx", "2 0 1"}, {"walk-gpx.xml", "2 0 1"}, {"caches.loc", "2 0 0"},
        {"garbage.udb", nullptr}, {"cut.gpx", nullptr}, {"other-root.gpx", nullptr}, {"newer.udb", nullptr},
        {"missing.udb", nullptr}, {"pipe.gpx", nullptr}, {"folder.udb", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir / c.file;
        if (c.counts) {
            EXPECT_EQ(Counts(*app::LoadUserData(path)), c.counts);
            continue;
        }
        try {
            app::LoadUserData(path);
            // Reached when no exception came. Only glo::Exception_t is caught below, so a refusal
            // by another exception type fails the test too.
            ADD_FAILURE() << "read";
        } catch (const glo::Exception_t& e) {
            // The message has to hold the full path, so that the user can tell which file is
            // meant.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

// The counts in the language file's words: one or many of each kind, the kinds held only, in the
// order maps, waypoints, routes, tracks.
TEST(MoravelUserData, CountsAreDescribedSingularOrPlural)
{
    struct Case_t {
        app::UserDataCounts_t counts;
        const char* text;
    };
    const auto counts = [](std::size_t maps, std::size_t waypoints, std::size_t routes, std::size_t tracks) {
        app::UserDataCounts_t c;
        c.maps = maps, c.waypoints = waypoints, c.routes = routes, c.tracks = tracks;
        return c;
    };
    // A kind with count 0 is dropped together with its comma, as routes are in the third row. The
    // 11 maps make sure that the plural follows from the whole number and not from its last digit.
    const Case_t cases[] = {
        {counts(0, 0, 0, 0), ""},
        {counts(1, 1, 1, 1), "1 map, 1 waypoint, 1 route, 1 track"},
        {counts(2, 12, 0, 3), "2 maps, 12 waypoints, 3 tracks"},
        {counts(0, 0, 2, 0), "2 routes"},
        {counts(11, 0, 1, 0), "11 maps, 1 route"},
    };
    for (const Case_t& c : cases) EXPECT_EQ(app::DescribeCounts(c.counts), c.text) << c.text;
}

TEST(MoravelUserData, SavedAsGpxOrUdbByTheName)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "walk.gpx", kGpx);
    const auto db = app::LoadUserData(dir / "walk.gpx");
    // The extension is matched without regard to case, and the name is kept as given: "copy.GPX"
    // is neither renamed nor given a second extension.
    EXPECT_EQ(app::SaveUserData(dir / "copy.GPX", *db), dir / "copy.GPX");
    // Another program's reader checks the file where it is installed; the count through
    // LoadUserData() below is made in either case.
    if (const auto read = GpxpyReads(dir / "copy.GPX")) EXPECT_EQ(*read, "2 1 5 47.1400 9.5100");
    EXPECT_EQ(Counts(*app::LoadUserData(dir / "copy.GPX")), "2 0 1");
    // No extension: user data of Tarvik's format, the extension added.
    EXPECT_EQ(app::SaveUserData(dir / "copy", *db), dir / "copy.udb");
    // Read with the format's own loader, which bypasses LoadUserData() and its choice among the
    // file kinds.
    EXPECT_EQ(Counts(*udb::LoadDatabaseFile(dir / "copy.udb", "", 3)), "2 0 1");
    // A folder that is not there: the error names the file, nothing is written.
    for (const char* name : {"gone/copy.udb", "gone/copy.gpx"}) {
        SCOPED_TRACE(name);
        try {
            app::SaveUserData(dir / name, *db);
            ADD_FAILURE() << "saved";
        } catch (const glo::Exception_t& e) {
            EXPECT_NE(std::string(e.what()).find(dir / name), std::string::npos) << e.what();
        }
        // Saving must not create the absent folder on the way to failing.
        EXPECT_FALSE(fs::exists(dir / "gone"));
    }
}

// The wizard over a Palm folder with one HotSync user whose track conduit left a file, a folder
// standing for a memory card, and optionally the simulated Pocket PC; Tarvik's data folder is a
// folder of the test.
class MoravelUserDataWizard : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
        const char* data = std::getenv("XDG_DATA_HOME");
        // Copied into a string, because the setenv() that follows may invalidate the pointer from
        // getenv(). An unset variable becomes nullopt, which TearDown() needs to tell from one set
        // to an empty value.
        oldData_ = data ? std::optional<std::string>(data) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        palm_ = root_ / "Palm";
        fs::create_directories(palm_ + "/Users/Anna/Install");
        fs::create_directories(palm_ + "/Conduits");
        support::WriteFile(palm_ + "/Conduits/PTRK", "");
        // Ties the HotSync user to the file that the wizard takes the Palm handheld's tracks from.
        // Removing that file is how the last test makes a receive fail.
        support::WriteFile(palm_ + "/Users/Anna/user.conf", "[TrackConduit]\nFileName=" + (root_ / "anna-tracks.udb") + "\n");
        // A track and no waypoints, so the handheld's data count as "0 0 1".
        WriteUdb(root_ / "anna-tracks.udb", {}, true);
        fs::create_directories(root_ / "card");
    }
    void TearDown() override
    {
        // The remote factory and the Palm folder are held outside the fixture, so a value left
        // behind would reach the next test.
        ppc::SetRemoteFactory({});
        plm::SetPalmFolder("");
        if (oldData_) ::setenv("XDG_DATA_HOME", oldData_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    std::unique_ptr<app::WizardFrame_t> Frame()
    {
        // The first three paths do not exist, which keeps devices attached to the test machine out
        // of the list. The card and Palm folders under root_ are what is left to find, beside a
        // Pocket PC if one is attached. There are no product maps to send.
        auto frame = std::make_unique<app::WizardFrame_t>(
            std::vector<app::ProductMaps_t>{},
            app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {root_ / "card"}, palm_});
        // Qt reports a child as visible only while its window is shown, and some tests ask for
        // isVisible().
        frame->show();
        return frame;
    }
    // From the first page to the device page: send or receive the kinds (a file to send from).
    static void ToDevicePage(app::WizardFrame_t& frame, bool send, std::vector<vdx::Operation_t> kinds)
    {
        (send ? frame.Action().SendButton() : frame.Action().ReceiveButton())->setChecked(true);
        moraveltest::Next(frame);
        // Sending has one page more than receiving, the choice of maps, which is passed with
        // nothing chosen.
        if (send) moraveltest::Next(frame);  // no maps
        // A failed assertion leaves this helper but not the test that called it, so callers check
        // the current page themselves.
        ASSERT_EQ(frame.Sheet().currentPage(), &frame.UserData());
        for (vdx::Operation_t kind : kinds) frame.UserData().Box(kind)->setChecked(true);
        // Next may be refused by the user data page, as when the file holds none of the chosen
        // kinds. The page reached is therefore not asserted here.
        moraveltest::Next(frame);
    }
    static std::vector<std::string> Listed(app::WizardFrame_t& frame)
    {
        std::vector<std::string> names;
        for (int i = 0; i < frame.Device().List()->count(); ++i) names.push_back(frame.Device().List()->itemText(i).toStdString());
        return names;
    }
    // The simulator and the test share the handheld, so what arrived on it can be looked at
    // directly after a transfer.
    std::shared_ptr<ppcsim::Handheld_t> AttachPocketPc()
    {
        auto handheld = std::make_shared<ppcsim::Handheld_t>();
        ppcsim::Attach(handheld);
        return handheld;
    }

    support::TempDir_t root_;
    std::string palm_;
    std::optional<std::string> oldData_;
};

TEST_F(MoravelUserDataWizard, TheDevicesOfferedAreThoseThatCanDoTheChoice)
{
    using V = std::vector<std::string>;
    struct Case {
        bool send;
        std::vector<vdx::Operation_t> kinds;
        bool pocketPc;
        V listed;
        bool drive = false;  // the card folder, listed last (its map list comes from its image)
    };
    // A device is offered if it can do at least one of the chosen kinds: Palm gives tracks but no
    // map list and still appears in the fourth row. The Pocket PC takes part in waypoints and
    // tracks but not in routes, and the card folder shows up where a map list is asked for.
    const Case cases[] = {
        {false, {vdx::kReceiveTracks}, false, V{"Palm handheld (Anna)"}},
        {false, {vdx::kReceiveWaypoints}, false, V{}},
        {false, {vdx::kReceiveWaypoints}, true, V{"Pelto Navigator"}},
        {false, {vdx::kReceiveMapList, vdx::kReceiveTracks}, true, V{"Palm handheld (Anna)", "Pelto Navigator"}, true},
        {true, {vdx::kSendWaypoints}, true, V{"Pelto Navigator"}},
        {true, {vdx::kSendRoutes}, true, V{}},
    };
    fs::create_directories(root_ / "data/VELMOR/Tarvik");
    // Stands for Tarvik's own user data under the XDG_DATA_HOME set in SetUp(). It holds a
    // waypoint and nothing else, so the waypoint row can go on while the route row has to stop.
    WriteUdb(root_ / "data/VELMOR/Tarvik/DOZ.udb", {"HOME"}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.listed) + (c.send ? " send" : " receive"));
        std::shared_ptr<ppcsim::Handheld_t> handheld = c.pocketPc ? AttachPocketPc() : nullptr;
        // SetUp() does not run between rows, so a Pocket PC attached for an earlier row would
        // still be found without this.
        if (!c.pocketPc) ppc::SetRemoteFactory({});
        auto frame = Frame();
        if (c.send && c.kinds == std::vector<vdx::Operation_t>{vdx::kSendRoutes}) {
            // Tarvik's data holds no route: the page says so and stays.
            ToDevicePage(*frame, c.send, c.kinds);
            EXPECT_EQ(frame->Sheet().currentPage(), &frame->UserData());
            EXPECT_EQ(frame->UserData().Note()->text(), "The file holds none of the chosen kinds of user data.");
            continue;
        }
        ToDevicePage(*frame, c.send, c.kinds);
        ASSERT_EQ(frame->Sheet().currentPage(), &frame->Device());
        V listed = Listed(*frame);
        // The card's entry begins with its path, which differs from run to run, so it is
        // recognised by that prefix and taken off before the fixed names are compared.
        const bool drive = !listed.empty() && listed.back().rfind((root_ / "card") + " (", 0) == 0;
        if (drive) listed.pop_back();
        EXPECT_EQ(drive, c.drive);
        EXPECT_EQ(listed, c.listed);
        // 30 is the length of the expected beginning. The route row, whose list is empty as well,
        // has left the loop by now, so the wording for receiving is the right one.
        if (c.listed.empty()) EXPECT_EQ(frame->Device().Note()->text().left(30), "No attached device can receive");
        // Next is open just when there is a device to choose.
        EXPECT_EQ(frame->Device().isComplete(), !c.listed.empty());
    }
}

TEST_F(MoravelUserDataWizard, TheUserDataPageStaysWithTheReasonOfAFileItCannotUse)
{
    support::WriteFile(root_ / "garbage.gpx", "<gpx");
    support::WriteFile(root_ / "caches.loc", kLoc);
    struct Case {
        const char* file;  // null: Tarvik's own (none there)
        vdx::Operation_t kind;
        const char* note;  // the start of it
    };
    // The first row works because each test has a fresh data folder: nothing here writes Tarvik's
    // own file, unlike in the test before.
    const Case cases[] = {
        {nullptr, vdx::kSendWaypoints, "Tarvik has no user data yet ("},
        {"garbage.gpx", vdx::kSendWaypoints, "The user data cannot be read: "},
        {"caches.loc", vdx::kSendTracks, "The file holds none of the chosen kinds of user data."},
        {"caches.loc", vdx::kSendWaypoints, "2 waypoints will be sent."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        auto frame = Frame();
        // Neither button of the first page is pressed: sending is what the wizard starts with,
        // which is why the receive box is hidden below.
        moraveltest::Next(*frame);
        moraveltest::Next(*frame);
        ASSERT_EQ(frame->Sheet().currentPage(), &frame->UserData());
        EXPECT_FALSE(frame->UserData().isComplete());  // no maps, no user data: nothing to send
        EXPECT_FALSE(frame->UserData().Box(vdx::kReceiveMapList)->isVisible());
        frame->UserData().Box(c.kind)->setChecked(true);
        if (c.file) frame->UserData().UseFile(root_ / c.file);
        // Ticking a kind is enough to be complete, even with "garbage.gpx" chosen; the file is
        // judged later, in validatePage().
        EXPECT_TRUE(frame->UserData().isComplete());
        // Derived from the expected note, so the row that promises a transfer is also the one that
        // must validate and hold data.
        const bool goes = std::string(c.note).find("will be sent") != std::string::npos;
        // Has to come before the two checks below, as it loads the file, writes the note and sets
        // what Loaded() returns.
        EXPECT_EQ(frame->UserData().validatePage(), goes);
        EXPECT_EQ(frame->UserData().Note()->text().toStdString().rfind(c.note, 0), 0u) << frame->UserData().Note()->text().toStdString();
        EXPECT_EQ(frame->UserData().Loaded() != nullptr, goes);
    }
}

TEST_F(MoravelUserDataWizard, AGpxFileGoesToThePocketPcAndComesBackAsGpx)
{
    auto handheld = AttachPocketPc();
    support::WriteFile(root_ / "walk.gpx", kGpx);
    {
        auto frame = Frame();
        moraveltest::Next(*frame);
        moraveltest::Next(*frame);
        frame->UserData().Box(vdx::kSendWaypoints)->setChecked(true);
        frame->UserData().Box(vdx::kSendTracks)->setChecked(true);
        frame->UserData().UseFile(root_ / "walk.gpx");
        moraveltest::Next(*frame);
        // Palm is missing from the list because it can give tracks but takes none.
        ASSERT_EQ(Listed(*frame), std::vector<std::string>{"Pelto Navigator"}) << frame->UserData().Note()->text().toStdString();
        moraveltest::Next(*frame);
        ASSERT_EQ(frame->Sheet().currentPage(), &frame->Transfer());
        EXPECT_EQ(frame->Transfer().Result()->text(), "2 waypoints, 1 track are ready to go to Pelto Navigator.");
        EXPECT_FALSE(frame->Transfer().SaveButton()->isVisible());
        // Has to exist before Send() starts and last until it returns, hence the block around it.
        const moraveltest::CloseWhenDone_t close;
        ASSERT_TRUE(frame->Transfer().Send()) << frame->Transfer().Result()->text().toStdString();
        EXPECT_EQ(frame->Transfer().Result()->text(), "The data were sent to Pelto Navigator. User data sent: 2 waypoints, 1 track.");
    }
    // Looks at the handheld itself, so the wizard's message is not the sole evidence that the data
    // arrived.
    ASSERT_EQ(handheld->waypoints.size(), 2u);
    ASSERT_EQ(handheld->tracks.size(), 1u);
    EXPECT_EQ(handheld->tracks[0].points.size(), 5u);
    // And back again, saved as GPX for another program.
    auto frame = Frame();
    ToDevicePage(*frame, false, {vdx::kReceiveWaypoints, vdx::kReceiveTracks});
    // The Palm handheld gives tracks, so it is offered too.
    ASSERT_EQ(Listed(*frame), (std::vector<std::string>{"Palm handheld (Anna)", "Pelto Navigator"}));
    // Index 0 is the Palm handheld, which would give a different track and no waypoints.
    frame->Device().List()->setCurrentIndex(1);
    moraveltest::Next(*frame);
    EXPECT_EQ(frame->Transfer().Result()->text(), "Press Receive to take waypoints and tracks from Pelto Navigator.");
    // There is nothing to save until a receive has succeeded.
    EXPECT_FALSE(frame->Transfer().SaveButton()->isEnabled());
    {
        const moraveltest::CloseWhenDone_t close;
        ASSERT_TRUE(frame->Transfer().Receive()) << frame->Transfer().Result()->text().toStdString();
    }
    EXPECT_EQ(frame->Transfer().Result()->text(), "Received from Pelto Navigator: 2 waypoints, 1 track.");
    EXPECT_TRUE(frame->Transfer().SaveButton()->isEnabled());
    const std::string saved = frame->Transfer().SaveReceived(root_ / "back.gpx");
    ASSERT_EQ(saved, root_ / "back.gpx") << frame->Transfer().Result()->text().toStdString();
    // The same figures as for the file sent out, so waypoints, track points and the first position
    // survived the way there and back, to four decimals.
    if (const auto read = GpxpyReads(saved)) EXPECT_EQ(*read, "2 1 5 47.1400 9.5100");
    EXPECT_NE(frame->Transfer().Result()->text().toStdString().find("Saved as " + saved), std::string::npos);
}

TEST_F(MoravelUserDataWizard, ThePalmHandheldsTracksAreReceivedAndSaved)
{
    auto frame = Frame();
    ToDevicePage(*frame, false, {vdx::kReceiveTracks});
    ASSERT_EQ(Listed(*frame), std::vector<std::string>{"Palm handheld (Anna)"});
    moraveltest::Next(*frame);
    ASSERT_EQ(frame->Sheet().currentPage(), &frame->Transfer());
    ASSERT_TRUE(frame->Transfer().Receive()) << frame->Transfer().Result()->text().toStdString();
    EXPECT_EQ(frame->Transfer().Result()->text(), "Received from Palm handheld (Anna): 1 track.");
    // Held across the failing receive below, to show that the page does not empty or alter a
    // database it has handed out.
    const std::shared_ptr<const udb::Database_t> received = frame->Transfer().Received();
    ASSERT_EQ(received->GetTracks().size(), 1u);
    EXPECT_EQ(received->GetTracks().begin()->second.PointCount(), 20u);
    // What the page shares stays whole after a second receive that fails.
    fs::remove(root_ / "anna-tracks.udb");
    EXPECT_FALSE(frame->Transfer().Receive());
    EXPECT_EQ(frame->Transfer().Result()->text().left(21), "Nothing was received.");
    // The page no longer offers the earlier data after a failed receive, though the test's own
    // pointer keeps them alive.
    EXPECT_FALSE(frame->Transfer().SaveButton()->isEnabled());
    EXPECT_EQ(received->GetTracks().size(), 1u);
    // With the file back, the same page receives again: a failure does not block later attempts.
    WriteUdb(root_ / "anna-tracks.udb", {}, true);
    ASSERT_TRUE(frame->Transfer().Receive());
    const std::string gpxFile = frame->Transfer().SaveReceived(root_ / "tracks.gpx");
    ASSERT_FALSE(gpxFile.empty()) << frame->Transfer().Result()->text().toStdString();
    if (const auto read = GpxpyReads(gpxFile)) EXPECT_EQ(*read, "0 1 20 47.1400 9.5200");
    // With no extension given, the name gets ".udb", as with SaveUserData(), and the returned path
    // is the completed one.
    EXPECT_EQ(frame->Transfer().SaveReceived(root_ / "tracks"), root_ / "tracks.udb");
    EXPECT_EQ(Counts(*app::LoadUserData(root_ / "tracks.udb")), "0 0 1");
    // A place it cannot be written: the reason, nothing else lost.
    EXPECT_EQ(frame->Transfer().SaveReceived(root_ / "gone/tracks.gpx"), "");
    EXPECT_NE(frame->Transfer().Result()->text().toStdString().find("What was received could not be saved: "), std::string::npos);
    // The received data stay on the page after a failed save, so another place can be tried
    // without a new transfer.
    EXPECT_TRUE(frame->Transfer().SaveButton()->isEnabled());
}

} // namespace
