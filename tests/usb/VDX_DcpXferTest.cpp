// The data-card transfer over the simulated programmer: maps and user data sent, verified and
// received back, the questions before the card's user data is lost, a card without an image,
// and a cancel at any point of a send, after which the card still opens with its bad-block
// table. The maps are the Liechtenstein product velmor-mapgen makes from the shared extract
// (Map data © OpenStreetMap contributors, ODbL).
#include "../transfertool/app/APP_MoravelTestProduct.h"
#include "APP_MapChoice.h"
#include "CARDSIM_Programmer.h"
#include "VDX_DcpXferThread.h"

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"
#include "tdb/TDB_ProductDir.h"
#include "thr/THR_Event.h"
#include "udb/UDB_Track.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Bad blocks of the simulated card. The tests read them back from the card's table after a
// complete send and after each cancelled one, to show that a transfer keeps the table.
const std::set<std::uint16_t> kBad = {2, 77, 1500};

// Gives each test a simulated card and a scripted user: questions are collected in asked_ and
// answered with answer_, messages go to told_. Request describes a transfer, Run carries it out,
// and TableOnCard looks at the card afterwards on its own.
class DcpTransfer : public testing::Test {
protected:
    void SetUp() override
    {
        programmer_ = std::make_shared<cardsim::Programmer_t>();
        programmer_->InsertNewCard(0x75, 1, kBad);  // 32 MiB
        cardsim::Attach(programmer_);
        // Renders a message as its number in brackets followed by its arguments, so tests compare
        // texts such as "[5756]" without depending on a language.
        ui_.text = [](std::uint32_t id, const std::vector<std::string>& args) {
            std::string text = "[" + std::to_string(id) + "]";
            for (const auto& a : args) text += " " + a;
            return text;
        };
        // Reads answer_ when the question comes, so a test can change the answer between two runs.
        ui_.ask = [this](const std::string& q) {
            asked_.push_back(q);
            return answer_;
        };
        ui_.tell = [this](const std::string& m) { told_.push_back(m); };
        // Reports 2^40 bytes, so the real disk's free space plays no part in the result.
        ui_.freeSpace = [](const std::string&) { return std::uint64_t(1) << 40; };
    }
    void TearDown() override { cardsim::Detach(); }

    // Returns false when there is no map product to choose from, and the caller then skips its
    // test. Otherwise the request gets the first count maps of the first product.
    bool ChooseMaps(vdx::DcpRequest_t& request, std::size_t count)
    {
        if (moraveltest::Product().empty()) return false;
        const auto products = app::ListProductMaps(tdb::ProductDir_t::Instance());
        request.maps = moraveltest::FirstMaps(products.at(0), count);
        return true;
    }
    // Fills a database with fixed content whose counts the tests check after a receive: 30
    // waypoints, one route and one track of 2000 points.
    void Fill(udb::Database_t& db)
    {
        for (int i = 0; i < 30; ++i) {
            udb::Waypoint_t w;
            w.position.SetLatitudeDegrees(47.1 + i * 0.001);
            w.position.SetLongitudeDegrees(9.52);
            w.comment = "Rast " + std::to_string(i);
            if (i == 3) w.proximity = 150.0;
            db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("WP" + std::to_string(i)), udb::WaypointId_t::kUser), w);
        }
        udb::Route_t route;
        // The route refers to its waypoints by id, so these names have to match ones inserted by
        // the loop above.
        for (int i : {1, 5, 9})
            route.AppendWaypoint(udb::WaypointId_t(udb::Name_t("WP" + std::to_string(i)), udb::WaypointId_t::kUser), udb::Path_t());
        udb::RouteId_t key(udb::Name_t("VADUZ"));
        db.InsertRoute(key, route);
        std::vector<udb::Trackpoint_t> points;
        for (int i = 0; i < 2000; ++i) {
            geo::Position_t p;
            p.SetLatitudeDegrees(47.14 + i * 1e-5);
            p.SetLongitudeDegrees(9.52 + i * 1e-5);
            points.emplace_back(p, glo::Time_t::FromSeconds(1700000000 + i));
        }
        udb::Track_t track;
        track.AssignPoints(std::move(points));
        db.InsertTrack(udb::TrackId_t(udb::Name_t("RHEIN")), std::move(track));
    }
    // Direction 0 sends and 1 receives. As the tests use the kinds, 0 stands for maps, 1 for
    // waypoints, 3 for routes and 4 for tracks. The request holds just a pointer to the database,
    // which must therefore outlive the run.
    vdx::DcpRequest_t Request(udb::Database_t& db, int direction, std::set<int> kinds)
    {
        vdx::DcpRequest_t request;
        request.devicePath = cardsim::DevicePath(0);
        request.database = &db;
        request.direction = direction;
        request.imagePath = scratch_ / "card.img";
        request.kinds = std::move(kinds);
        return request;
    }
    // The progress object lives for this call alone, so its final phase is kept in lastPhase_ for
    // the test to look at.
    void Run(const vdx::DcpRequest_t& request, vdx::DcpOutcome_t& outcome)
    {
        usb::Progress_t progress(0, usb::Phase_t::kStart);
        vdx::RunDcpTransfer(request, progress, outcome, terminate_, ui_);
        lastPhase_ = progress.GetPhase();
    }
    std::set<std::uint16_t> TableOnCard()
    {
        // A separate event, so the state of terminate_ has no influence on this look at the card.
        thr::Event_t own;
        return usb::DataCard_t(own, cardsim::DevicePath(0), true, usb::CardAccess_t::kRead).GetTable().GetBadBlocks();
    }

    support::TempDir_t scratch_;
    std::shared_ptr<cardsim::Programmer_t> programmer_;
    // Shared by all runs of a test. Once set it stays set, so a test that cancels has to reset it
    // before the next run.
    thr::Event_t terminate_;
    vdx::DcpUi_t ui_;
    bool answer_ = true;
    std::vector<std::string> asked_, told_;
    usb::Phase_t lastPhase_ = usb::Phase_t::kStart;
};

// Sends everything, receives it into an empty database and compares, then tries a send of maps
// alone that the user declines.
TEST_F(DcpTransfer, MapsAndUserDataMakeTheRoundTrip)
{
    udb::Database_t db("", 3);
    Fill(db);
    vdx::DcpRequest_t send = Request(db, 0, {0, 1, 3, 4});
    if (!ChooseMaps(send, 3)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    vdx::DcpOutcome_t sent;
    Run(send, sent);
    ASSERT_TRUE(sent.done) << sent.message;
    EXPECT_EQ(lastPhase_, usb::Phase_t::kDone);
    EXPECT_EQ(sent.maps, 3u);
    // The streamed part is evaluated just when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(asked_.empty()) << asked_.front();
    // The card's image as made from the maps: bytes 512 to 1023, where the card keeps its
    // table, are zero (the verify compares them as zeros).
    const std::string image = support::ReadFile(send.imagePath);
    ASSERT_GT(image.size(), 1024u);
    EXPECT_EQ(image.substr(512, 512), std::string(512, '\0'));
    EXPECT_EQ(sent.imageBytes, image.size());

    udb::Database_t back("", 3);
    vdx::DcpOutcome_t received;
    Run(Request(back, 1, {0, 1, 3, 4}), received);
    ASSERT_TRUE(received.done) << received.message;
    // The map list comes from the image's map-set file: the maps sent, with the ids their images
    // give, and the map set's name.
    ASSERT_EQ(back.GetMaps().size(), 3u);
    std::vector<std::string> names;
    // Walks the sent maps in step with the received ones, which checks the order too. The size
    // check above keeps the iterator in range.
    auto chosen = send.maps.maps.begin();
    for (const udb::Map_t& m : back.GetMaps()) {
        EXPECT_EQ(m.productId, chosen->productId);
        EXPECT_EQ(m.mapId, chosen->mapId);
        EXPECT_EQ(m.values, std::vector<std::uint32_t>{chosen->mapId});
        names.push_back(m.name);
        ++chosen;
    }
    EXPECT_EQ(received.mapFiles, names);
    EXPECT_EQ(back.GetMapSet(), send.maps.sets.at(0));
    EXPECT_EQ(back.GetWaypoints().size(), db.GetWaypoints().size());
    ASSERT_EQ(back.GetRoutes().size(), 1u);
    EXPECT_EQ(back.GetRoutes().begin()->first.name.GetText(), "VADUZ");
    ASSERT_EQ(back.GetTracks().size(), 1u);
    EXPECT_EQ(back.GetTracks().begin()->second.PointCount(), 2000u);
    EXPECT_EQ(TableOnCard(), kBad);

    // Maps only, again: the user data on the card would go, so the send asks first.
    vdx::DcpRequest_t mapsOnly = Request(db, 0, {0});
    // The result can be ignored here: the first call has already shown that a product is there.
    ChooseMaps(mapsOnly, 1);
    answer_ = false;
    vdx::DcpOutcome_t declined;
    Run(mapsOnly, declined);
    EXPECT_FALSE(declined.done);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "[5756]");
    // Read back from the card into a new database, so the count proves that the declined send left
    // the user data on the card.
    udb::Database_t still("", 3);
    vdx::DcpOutcome_t again;
    Run(Request(still, 1, {1}), again);
    EXPECT_EQ(still.GetWaypoints().size(), db.GetWaypoints().size()) << "nothing was erased";
}

// Waypoints and tracks are sent, but routes are asked for as well on the way back. The receive
// must succeed all the same and leave the route list empty.
TEST_F(DcpTransfer, UserDataGoesOntoACardWithoutAnImage)
{
    udb::Database_t db("", 3);
    Fill(db);
    vdx::DcpOutcome_t sent;
    Run(Request(db, 0, {1, 4}), sent);
    ASSERT_TRUE(sent.done) << sent.message;
    udb::Database_t back("", 3);
    vdx::DcpOutcome_t received;
    Run(Request(back, 1, {1, 3, 4}), received);
    ASSERT_TRUE(received.done) << received.message;
    EXPECT_EQ(back.GetWaypoints().size(), 30u);
    // Runs just when the variable names a file, and writes a seed there instead of checking
    // anything. It replaces the card, which does not disturb the checks below, since they look at
    // data already received.
    if (const char* seed = std::getenv("VELMOR_CARD_FUZZ_SEED")) {
        // The card's first logical bytes as the receive fuzz target takes them (a 0xEA card).
        programmer_->InsertBlankCard(0xEA, 1, {});
        Run(Request(db, 0, {1, 3}), sent);
        thr::Event_t own;
        usb::DataCard_t card(own, cardsim::DevicePath(0), true, usb::CardAccess_t::kRead);
        std::string bytes(9 * 4096, '\0');
        card.ReadBytes(0, reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::uint32_t>(bytes.size()));
        // One zero byte followed by 9 * 4096 bytes of card content, 36865 bytes in all.
        support::WriteFile(seed, std::string(1, '\0') + bytes);
    }
    EXPECT_TRUE(back.GetRoutes().empty());
    EXPECT_EQ(back.GetTracks().size(), 1u);
}

TEST_F(DcpTransfer, AReceiveFromABlankCardSaysSo)
{
    programmer_->InsertBlankCard(0x75, 1, {});
    udb::Database_t back("", 3);
    vdx::DcpOutcome_t received;
    Run(Request(back, 1, {1, 3}), received);
    EXPECT_FALSE(received.done);
    EXPECT_EQ(received.message, "[5761]");
    EXPECT_EQ(programmer_->EraseCount() + programmer_->WriteCount(), 0u) << "a receive writes nothing";
    programmer_->RemoveCard();
    // The outcome of the first receive is used again, so its old message has to be replaced. The
    // new one is plain text and not a numbered message from ui_.text.
    Run(Request(back, 1, {1}), received);
    EXPECT_EQ(received.message, "Data card is missing");
}

TEST_F(DcpTransfer, ACancelAtAnyPointLeavesTheCardWithItsTable)
{
    udb::Database_t db("", 3);
    Fill(db);
    vdx::DcpRequest_t send = Request(db, 0, {0, 1, 3, 4});
    if (!ChooseMaps(send, 1)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    // Count the requests of a whole send, then cancel at points spread over it.
    std::size_t requests = 0;
    programmer_->SetRequestHook([&] { ++requests; });
    vdx::DcpOutcome_t whole;
    Run(send, whole);
    ASSERT_TRUE(whole.done) << whole.message;
    const std::size_t total = requests;
    std::set<usb::Phase_t> phases;
    // The step gives at most 11 cuts spread over the send: with 1000 requests it is 91, and the
    // cuts fall at 1, 92 and so on up to 911. Adding 1 keeps the step above zero for a very short
    // send.
    for (std::size_t cut = 1; cut < total; cut += total / 11 + 1) {
        SCOPED_TRACE(cut);
        // A new card for each cut, so that a pass does not start from what the cancelled one
        // before it left behind.
        programmer_->InsertNewCard(0x75, 1, kBad);
        requests = 0;
        usb::Progress_t* watched = nullptr;
        usb::Progress_t progress(0, usb::Phase_t::kStart);
        watched = &progress;
        programmer_->SetRequestHook([&] {
            // Equality makes the cancel happen once, at the chosen request, and the phase recorded
            // is the one the send was in at that moment.
            if (++requests == cut) {
                phases.insert(watched->GetPhase());
                terminate_.Set();
            }
        });
        vdx::DcpOutcome_t outcome;
        // Called directly and not through Run, because the hook needs the progress object that Run
        // keeps to itself.
        vdx::RunDcpTransfer(send, progress, outcome, terminate_, ui_);
        // Removed before the table is read, or those requests would be counted too and could set
        // the event again. The hook also refers to variables that end with this pass.
        programmer_->SetRequestHook({});
        terminate_.Reset();
        EXPECT_TRUE(outcome.cancelled) << outcome.message;
        EXPECT_EQ(outcome.message, "");
        EXPECT_EQ(TableOnCard(), kBad);
    }
    EXPECT_GE(phases.size(), 4u) << "cancels in the erase, write, verify and user-data phases";
}

TEST(DcpProgress, TimeLeftAtTheSpeedSoFar)
{
    struct Case_t {
        std::uint32_t elapsed, percent;
        const char* text;
    };
    // The time left is elapsed * (100 - percent) / percent, with elapsed in milliseconds: 1500000
    // at 25 percent gives 4500 seconds, 1:15:00. The rows at 3599000 and 3600000 lie on both sides
    // of the change to the form with hours.
    const std::vector<Case_t> cases = {
        {270000, 50, "4:30"},     // as long again
        {1500000, 25, "1:15:00"}, // three times as long: past an hour
        {95000, 95, "0:05"},
        {3599000, 50, "59:59"},
        {3600000, 50, "1:00:00"},
        {65000, 50, "1:05"},
        {1000, 100, "0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(vdx::FormatTimeRemaining(c.elapsed, c.percent), c.text) << c.elapsed << " " << c.percent;
}

} // namespace
