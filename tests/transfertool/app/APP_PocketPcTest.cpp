// The Pocket PC transfer over the simulated handheld: the image written to the chosen storage
// location, the room checks, waypoints with refusals and the category names, tracks in chunks,
// the receive of map list, waypoints and tracks (split at their new-track marks), nothing
// received, cancel, and a handheld that does not answer. The maps are the Liechtenstein product
// velmor-mapgen makes from the shared extract (Map data © OpenStreetMap contributors, ODbL).
#include "APP_MoravelTestProduct.h"
#include "APP_MapChoice.h"
#include "PPCSIM_Handheld.h"
#include "APP_WizardFrame.h"
#include "APP_WizardTestSupport.h"
#include "VDX_PocketPC.h"
#include "VDX_PpcXferThread.h"
#include "vdx/VDX_Settings.h"

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"
#include "tdb/TDB_ProductDir.h"
#include "transfertool/iov/IOV_RouteTrack.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_WaypointPreferences.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWizard>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using moraveltest::TrackOf;

// Runs Pocket PC transfers against a handheld simulated in memory. SetUp() attaches the simulator
// so that ppc::Connect() reaches it, and TearDown() detaches it again. Most tests fill request_,
// and db_ or the simulator with data, call Run(), and then compare outcome_ with what the
// simulator recorded: bytes written, records received and the names of the calls made. Request,
// outcome and simulator keep their state between runs within one test, so a test that runs twice
// first clears or replaces what it checks again.
class PocketPcTransfer : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);  // messages to standard error, never a box that waits
        // Shared with the connection: the test keeps its own pointer, so it can change the
        // handheld between runs and read what was recorded after a transfer has ended.
        handheld_ = std::make_shared<ppcsim::Handheld_t>();
        handheld_->AddLocation(1, 50u << 20, 0, "Storage Card", u"\\Storage Card");
        ppcsim::Attach(handheld_);
        request_.database = &db_;
    }
    void TearDown() override { ppc::SetRemoteFactory({}); }

    // With cancelWrites the cancel becomes true as soon as the handheld holds any byte, so it
    // falls in the middle of the write and not before it. The last argument reports 1 TiB free on
    // the computer, which leaves the handheld's own room as the limit.
    void Run(bool cancelWrites = false)
    {
        ioa::Progress_t progress(0, ioa::Phase_t::kStart);
        vdx::RunPpcTransfer(request_, progress, outcome_,
                            [&] { return cancelWrites && !handheld_->written.empty(); },
                            [](const std::string&) { return std::uint64_t(1) << 40; });
    }
    // Fills the map part of the request with the whole product, six maps being fewer than the
    // default count of 100. Returns false without a product, and the tests then skip themselves.
    bool ChooseMaps()
    {
        if (moraveltest::Product().empty()) return false;
        const auto products = app::ListProductMaps(tdb::ProductDir_t::Instance());
        request_.maps = moraveltest::FirstMaps(products.at(0));
        request_.imagePath = scratch_ / "image.img";
        std::vector<ppc::PeltoStorageLocation_t> locations;
        // The location is fetched through a connection, as the program does it, and not built by
        // hand, so it carries whatever the handheld reports about itself.
        ppc::Connect()->GetStorageLocations(locations);
        request_.location = locations.at(0);
        return true;
    }

    support::TempDir_t scratch_;
    std::shared_ptr<ppcsim::Handheld_t> handheld_;
    udb::Database_t db_{"", 3};
    vdx::PpcRequest_t request_;
    vdx::PpcOutcome_t outcome_;
};

TEST_F(PocketPcTransfer, TheImageGoesToTheStorageLocation)
{
    if (!ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    // Kinds are numbers: in these tests 0 stands for maps, 1 for waypoints, 3 for routes and 4 for
    // tracks.
    request_.kinds = {0};
    Run();
    ASSERT_TRUE(outcome_.done) << outcome_.message;
    EXPECT_EQ(outcome_.deviceName, "Pelto Navigator");
    const std::string image = support::ReadFile(request_.imagePath);
    // Comparing the bytes and not just the length also catches chunks that arrive twice or out of
    // order.
    EXPECT_EQ(handheld_->written, std::vector<std::uint8_t>(image.begin(), image.end()));
    EXPECT_TRUE(handheld_->released);
    // The request that opens the stream begins with the image size in four bytes, so the handheld
    // knows the full length before the first chunk.
    EXPECT_EQ(ppc::Get32(handheld_->openRequest.data()), handheld_->written.size());
    // A location without room for the maps: the space message, nothing written.
    handheld_->storage.clear();
    handheld_->AddLocation(1, 1000, 24, "Tiny", u"\\Tiny");
    std::vector<ppc::PeltoStorageLocation_t> locations;
    ppc::Connect()->GetStorageLocations(locations);
    // The request still holds a copy of the old location with its 50 MB, so the small one has to
    // be fetched and put in its place.
    request_.location = locations.at(0);
    // Without this the bytes of the first run would still be there and the check for nothing
    // written would fail.
    handheld_->written.clear();
    Run();
    // done was true after the first run and Run() does not reset it, so this also shows that the
    // transfer itself clears it.
    EXPECT_FALSE(outcome_.done);
    EXPECT_EQ(outcome_.message.rfind("There is not enough free space on the device", 0), 0u) << outcome_.message;
    EXPECT_TRUE(handheld_->written.empty());
}

TEST_F(PocketPcTransfer, ACancelDuringTheWriteAbandonsTheStream)
{
    if (!ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    // Waypoints are asked for as well, so the cancel arrives with more work still to come.
    request_.kinds = {0, 1};
    Run(true);
    EXPECT_FALSE(outcome_.done);
    EXPECT_EQ(outcome_.message, "");
    EXPECT_FALSE(handheld_->released);
    // The first chunk is 5120 bytes. The cancel turns true once it has arrived, and no second
    // chunk follows.
    EXPECT_EQ(handheld_->written.size(), 5120u);
}

TEST_F(PocketPcTransfer, WaypointsUntilARefusalThenCategoriesAndTracksInChunks)
{
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE"}) {
        udb::Waypoint_t w;
        w.position.SetLatitudeDegrees(47.1);
        w.position.SetLongitudeDegrees(9.5);
        db_.InsertWaypoint(udb::WaypointId_t(name), w);
    }
    db_.InsertWaypoint(udb::WaypointId_t("MAP POINT", udb::WaypointId_t::kMapPoint), udb::Waypoint_t());
    db_.InsertTrack(udb::TrackId_t("Walk"), TrackOf(1200));
    // Counts from 0: the waypoints at 0 and 1 are taken and the one at 2 is refused.
    handheld_->refuseWaypointFrom = 2;
    request_.kinds = {1, 4};
    Run();
    ASSERT_TRUE(outcome_.done) << outcome_.message;
    EXPECT_EQ(handheld_->waypoints.size(), 2u);  // the third was refused, the map point never sent
    // One and not two: the map point is left out before sending, so it does not count as refused.
    // A refusal does not make the transfer fail either, as done is still true.
    EXPECT_EQ(outcome_.refused, 1u);
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "PutWaypointCategories"), 1);
    ASSERT_EQ(handheld_->tracks.size(), 1u);
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "PutTrackPoints"), 3);  // 500, 500, 200
    const auto& points = handheld_->tracks[0].points;
    ASSERT_EQ(points.size(), 1200u);
    int marks = 0;
    for (const auto& record : points) {
        udb::Trackpoint_t p;
        bool newTrack = false;
        ASSERT_TRUE(iov::HandheldToTrackPoint(record, p, newTrack));
        // Adds 1 for each point that starts a new track. One unbroken track must carry a single
        // mark, even though its points travel in three chunks.
        marks += newTrack;
    }
    EXPECT_EQ(marks, 1);
    // The header announces the number of points in the four bytes from offset 4, and it must match
    // what is then sent.
    EXPECT_EQ(ppc::Get32(handheld_->tracks[0].header.data() + 4), 1200u);
    // Without a waypoint of the user's the category names still go.
    handheld_->calls.clear();
    // Declared in the test body because the request keeps only a pointer to it. The request goes
    // back to db_ before the next run.
    udb::Database_t none("", 3);
    request_.database = &none;
    request_.kinds = {1};
    Run();
    EXPECT_TRUE(outcome_.done);
    // Whole names are compared, so "PutWaypointCategories" does not count as a "PutWaypoint".
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "PutWaypoint"), 0);
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "PutWaypointCategories"), 1);
    // A track the handheld refuses (handle 255) gets no points.
    handheld_->tracks.clear();
    handheld_->trackHandle = 255;
    // Back to the database with the 1200-point track, so the missing point calls below are due to
    // the refused handle and not to a lack of tracks.
    request_.database = &db_;
    request_.kinds = {4};
    handheld_->calls.clear();
    Run();
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "PutTrackPoints"), 0);
}

TEST_F(PocketPcTransfer, ReceivedTracksSplitAtTheirMarksUnderUniqueNames)
{
    // Puts a track on the simulated handheld in its own record format. marks lists the positions
    // of the points that start a new track.
    const auto track = [&](const std::string& ident, int points, std::vector<int> marks) {
        ppcsim::Track_t t;
        udb::Track_t source = TrackOf(points);
        iov::TrackHeaderToHandheld(udb::TrackId_t(ident.empty() ? "x" : ident), source, t.header);
        // A nameless track is first written under "x" and then cleared from byte 8 on. The first 8
        // bytes stay, and with them the point count at offset 4.
        if (ident.empty()) std::fill(t.header.begin() + 8, t.header.end(), 0);
        const auto list = source.Points();
        for (int i = 0; i < points; ++i) {
            ppc::TrackPointRecord_t r{};
            iov::TrackPointToHandheld(list[static_cast<std::size_t>(i)], std::count(marks.begin(), marks.end(), i) > 0, r);
            t.points.push_back(r);
        }
        handheld_->tracks.push_back(t);
    };
    // The mark at point 300 cuts the 600 points into two tracks of 300. Both want the name "Hike",
    // so the second becomes "Hike 001".
    track("Hike", 600, {0, 300});
    track("", 10, {0});
    track("", 10, {0});
    // A track without points leaves nothing in the result, not even an empty track under its name.
    track("Empty", 0, {});
    db_.InsertTrack(udb::TrackId_t("Old"), TrackOf(5));  // emptied by the receive
    request_.direction = 1;
    request_.kinds = {4};
    Run();
    ASSERT_TRUE(outcome_.done) << outcome_.message;
    std::vector<std::string> names;
    for (const auto& [key, t] : db_.GetTracks()) names.push_back(static_cast<const udb::Name_t&>(key).GetText() + ":" + std::to_string(t.PointCount()));
    // Sorted because the order of the tracks does not matter here. A space sorts before a colon,
    // which is why "Hike 001:300" comes ahead of "Hike:300" in the expected list.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Hike 001:300", "Hike:300", "Track 001:10", "Track:10"}));
}

TEST_F(PocketPcTransfer, WaypointsAndCategoriesComeBack)
{
    auto device = ppc::Connect();
    udb::Waypoint_t w;
    w.position.SetLatitudeDegrees(47.2);
    w.position.SetLongitudeDegrees(9.6);
    for (const char* name : {"HOME", "HOME", "WORK"}) {
        // The record comes from the connection, so its layout is the one the receive will read.
        // Two of the three share the name HOME and end up as one waypoint, which makes the
        // expected count 2.
        auto r = device->NewWaypoint();
        r->FromUdb(udb::WaypointId_t(name), w);
        handheld_->waypoints.push_back(r->bytes);
    }
    handheld_->waypoints.push_back(std::vector<std::uint8_t>(10, 0));  // a short record: skipped
    // Category names lie in slots of 17 bytes, so slot 3 starts at byte 51. The same index 3 is
    // used to read the name back.
    std::copy_n("Camping", 7, handheld_->categories.begin() + 17 * 3);
    device.reset();
    request_.direction = 1;
    request_.kinds = {1};
    Run();
    ASSERT_TRUE(outcome_.done) << outcome_.message;
    EXPECT_EQ(db_.GetWaypoints().size(), 2u);
    // The category names go to the program's waypoint preferences and not into the database, so
    // they are checked there.
    EXPECT_EQ(udb::WaypointCategoryName(udb::WaypointPreferences()).CategoryNames()[3]->Get(), "Camping");
}

TEST_F(PocketPcTransfer, NothingReceivedNoAnswerAndNoKinds)
{
    request_.direction = 1;
    // The simulator holds no routes, and a receive that brings nothing counts as not done, with a
    // message naming the kinds asked for.
    request_.kinds = {3};
    Run();
    EXPECT_FALSE(outcome_.done);
    EXPECT_EQ(outcome_.message, "No routes were received.");
    request_.kinds = {1, 4};
    // 100 still gets through to the receive, while 101 at the end of this test is turned away: the
    // two sides of the version limit.
    handheld_->version = 100;
    Run();
    EXPECT_EQ(outcome_.message, "No waypoints and no tracks were received.");
    request_.kinds = {};
    handheld_->calls.clear();
    Run();
    EXPECT_FALSE(outcome_.done);
    // With no kinds chosen the transfer connects, asks for the version and ends. It is not done,
    // yet there is no message, as with a cancel.
    EXPECT_EQ(outcome_.message, "");
    EXPECT_EQ(handheld_->calls, std::vector<std::string>{"GetPeltoRAPIVersion"});  // connected, then ended
    handheld_->attached = false;
    request_.kinds = {1};
    Run();
    EXPECT_EQ(outcome_.message, "Pocket PC does not answer. Check that the handheld is attached and switched on.");
    // Attached again, since otherwise the missing answer would hide the version check.
    handheld_->attached = true;
    handheld_->version = 101;
    Run();
    EXPECT_EQ(outcome_.message.rfind("Pelto Navigator runs a version", 0), 0u);
}

} // namespace

namespace {

TEST(PocketPcSpace, TextsInKilobytesThenMegabytes)
{
    struct Case {
        std::uint64_t space;
        const char* text;
    };
    // Below 1000 KB the text is in whole kilobytes: 1000 * 1024 - 513 bytes are 999.499 KB, shown
    // as 999. From 1000 KB on it is in megabytes with two decimals, 1000 / 1024 giving 0.98. From
    // 10000 KB one decimal is left: 9.7656 becomes 9.8, where 9999 KB still shows 9.76.
    const Case cases[] = {
        {1024, "1 KB"}, {999 * 1024, "999 KB"}, {1000 * 1024 - 513, "999 KB"}, {1000 * 1024, "0.98 MB"},
        {9999 * 1024, "9.76 MB"}, {10000 * 1024, "9.8 MB"}, {64u << 20, "64.0 MB"},
    };
    for (const Case& c : cases) EXPECT_EQ(ppc::SettingsDialog_t::SpaceText(c.space), c.text) << c.space;
}

TEST_F(PocketPcTransfer, TheWizardOffersTheHandheldWithItsStorageLocations)
{
    // Serves only to find out whether there is a product. The wizard puts together its own request
    // and does not use the fixture's.
    if (!ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    handheld_->AddLocation(1, 1023, 0, "Too small", u"\\Small");   // under 1 KB of room: not listed
    handheld_->AddLocation(1, 8u << 20, 0, "Main Memory", u"\\My Documents");
    // Stored before the wizard is made, so that the device page finds it and selects this location
    // instead of the first in the list.
    vdx::Settings().ppcLocation.Set("Main Memory");
    app::WizardFrame_t frame(app::ListProductMaps(tdb::ProductDir_t::Instance()),
                             app::DeviceSources_t{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {}, std::string()});
    frame.show();
    QTreeWidgetItem* top = frame.Maps().Tree()->topLevelItem(0);
    // Three of the six maps, which the result text must repeat as "3 maps (".
    for (int i = 0; i < top->childCount(); ++i) top->child(i)->setCheckState(0, i < 3 ? Qt::Checked : Qt::Unchecked);
    moraveltest::Next(frame, 3);  // maps, user data, device
    ASSERT_EQ(frame.Device().List()->count(), 1) << frame.Device().Note()->text().toStdString();
    EXPECT_EQ(frame.Device().List()->itemText(0), "Pelto Navigator");
    auto* locations = frame.Device().findChild<QTreeWidget*>("8252");
    ASSERT_NE(locations, nullptr);
    ASSERT_EQ(locations->topLevelItemCount(), 2);
    EXPECT_EQ(locations->topLevelItem(0)->text(0), "Storage Card");
    EXPECT_EQ(locations->topLevelItem(0)->text(1), "50.0 MB");
    EXPECT_EQ(locations->currentItem()->text(0), "Main Memory");  // the one chosen last
    moraveltest::Next(frame);
    ASSERT_EQ(frame.Sheet().currentPage(), &frame.Transfer());
    const moraveltest::CloseWhenDone_t close;
    ASSERT_TRUE(frame.Transfer().Send()) << frame.Transfer().Result()->text().toStdString();
    EXPECT_TRUE(handheld_->released);
    EXPECT_EQ(ppc::Get32(handheld_->openRequest.data()), handheld_->written.size());
    // After the four size bytes comes the location's path in 16-bit characters, low byte first:
    // the backslash takes bytes 4 and 5, and the next letter starts at 6. It is the M of "\My
    // Documents"; the storage card's path would have an S there.
    EXPECT_EQ(handheld_->openRequest[4], '\\');
    EXPECT_EQ(handheld_->openRequest[6], 'M');  // the path of "Main Memory"
    EXPECT_EQ(frame.Transfer().Result()->text().toStdString().rfind("3 maps (", 0), 0u);
    EXPECT_NE(frame.Transfer().Result()->text().toStdString().find("Pelto Navigator (Main Memory)"), std::string::npos);
}

TEST_F(PocketPcTransfer, TheLocationsFollowTheChosenOperations)
{
    vdx::PocketPC_t target("Pelto Navigator");
    // The storage location is the only setting, so the target has settings for the map list but
    // none for waypoints.
    EXPECT_TRUE(target.HasSettings({vdx::kReceiveMapList}));
    EXPECT_FALSE(target.HasSettings({vdx::kReceiveWaypoints}));
    pal::gui::Window_t host;
    QWidget area;
    host.Attach(&area);
    target.CreateSettingsWindow({vdx::kReceiveMapList}, host);
    // Creating the window does not yet make the list usable; the update below is what fills it.
    EXPECT_FALSE(target.SettingsWindow()->List()->isEnabled());
    // A receive of the map list needs a location too: they are loaded for it.
    target.UpdateSettingsWindow({vdx::kReceiveMapList}, host);
    EXPECT_EQ(target.SettingsWindow()->List()->topLevelItemCount(), 1);
    ASSERT_TRUE(target.SettingsWindow()->GetChosenLocation());
    // Unchoosing drops them; choosing again loads them anew.
    target.UpdateSettingsWindow({vdx::kSendWaypoints}, host);
    EXPECT_EQ(target.SettingsWindow()->List()->topLevelItemCount(), 0);
    EXPECT_FALSE(target.SettingsWindow()->GetChosenLocation());
    target.UpdateSettingsWindow({vdx::kSendMaps}, host);
    EXPECT_EQ(target.SettingsWindow()->List()->topLevelItemCount(), 1);
    // The list was filled, dropped and filled again with two queries in all, so dropping it asked
    // the handheld nothing.
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "GetStorageLocations"), 2);
}

} // namespace
