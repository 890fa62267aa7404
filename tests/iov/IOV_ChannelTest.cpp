// The user-data channel against the simulated unit on a direct link: what goes on the wire for
// each kind and protocol, round trips from one database through the unit into another, the
// storing rules of received records, and a cancel.

#include "transfertool/iov/IOV_Channel.h"
#include "transfertool/iov/IOV_Text.h"

#include "SIM_DirectLink.h"
#include "SIM_MemoryPort.h"
#include "SIM_SerialUnit.h"
#include "SIM_UsbUnit.h"
#include "ioa/IOA_Packet.h"
#include "ios/IOS_SerialLink.h"
#include "iou/IOU_UsbLink.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A direct link that the user cancels at a given send.
class Link_t : public sim::DirectLink_t {
public:
    using sim::DirectLink_t::DirectLink_t;
    void Send(const iol::Frame_t& frame, std::uint32_t timeout) override
    {
        if (++sends_ == cancelAt) abortEvent.Set();
        lastTimeout = timeout;
        sim::DirectLink_t::Send(frame, timeout);
    }
    std::size_t cancelAt = 0;
    std::uint32_t lastTimeout = 0;

private:
    std::size_t sends_ = 0;
};

struct Categories_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "registry.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    win::RegKey_t key{root, "Software\\Velmor\\Dovenhall\\Settings\\WaypointCategoryNames", win::RegKey_t::KeyCreator_t()};
    std::vector<std::unique_ptr<win::RegValue_t<std::string>>> values;
    iov::CategorySettings_t settings{};
    Categories_t()
    {
        for (std::size_t i = 0; i < settings.size(); ++i) {
            const std::string n = std::to_string(i + 1);
            values.push_back(std::make_unique<win::RegValue_t<std::string>>(key, "Category" + n, "Category " + n));
            settings[i] = values.back().get();
        }
    }
};

struct Unit_t {
    explicit Unit_t(const std::string& protocols) : unit(Config(protocols)), link(abort, unit), channel(link)
    {
        channel.SetCategorySettings(categories.settings);
    }
    static sim::UnitConfig_t Config(const std::string& protocols)
    {
        sim::UnitConfig_t config;
        config.protocols = protocols;
        return config;
    }
    // The frames the host sent since the unit was opened, from the first of the id on.
    std::vector<std::uint16_t> SentIds() const
    {
        std::vector<std::uint16_t> ids;
        for (std::size_t i = 2; i < link.sent.size(); ++i) ids.push_back(link.sent[i].id);
        return ids;
    }
    thr::Event_t abort;
    sim::Unit_t unit;
    Link_t link;
    Categories_t categories;
    iov::Channel_t channel;
    ioa::Progress_t progress{0, ioa::Phase_t::kStart};
};

udb::WaypointId_t AddWaypoint(udb::Database_t& db, const std::string& name, std::int32_t lat, std::int32_t lon,
                              glo::Optional_t<double> proximity = {})
{
    udb::Waypoint_t w;
    w.position = geo::Position_t(lat, lon);
    w.proximity = proximity;
    const udb::WaypointId_t key{udb::Name_t(name)};
    db.InsertWaypoint(key, w);
    return key;
}

void AddRoute(udb::Database_t& db, const std::string& name, const std::vector<std::string>& points)
{
    udb::Route_t route;
    for (std::size_t i = 0; i < points.size(); ++i) {
        udb::Path_t leg;
        if (i > 0) leg = udb::Path_t(udb::WaypointId_t(udb::Name_t(points[i - 1])), udb::WaypointId_t(udb::Name_t(points[i])), db);
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t(points[i])), leg);
    }
    udb::RouteId_t key{udb::Name_t(name)};
    db.InsertRoute(key, route);
}

void AddTrack(udb::Database_t& db, const std::string& name, std::size_t count)
{
    udb::Track_t track;
    std::vector<udb::Trackpoint_t> points;
    for (std::size_t i = 0; i < count; ++i)
        points.emplace_back(geo::Position_t(564000000 + static_cast<std::int32_t>(i) * 1000, 113700000), glo::Time_t::FromSeconds(1300000000 + static_cast<std::int64_t>(i)));
    track.AssignPoints(points);
    db.InsertTrack(udb::TrackId_t(name), track);
}

// Three user waypoints (one with a proximity distance), two routes and two tracks.
void Fill(udb::Database_t& db)
{
    AddWaypoint(db, "HOME", 564082631, 113715720, 50.0);
    AddWaypoint(db, "WORK", 564182631, 113815720);
    AddWaypoint(db, "CAFE", 564282631, 113915720);
    AddRoute(db, "TO WORK", {"HOME", "CAFE", "WORK"});
    AddRoute(db, "BACK", {"WORK", "HOME"});
    AddTrack(db, "MORNING", 5);
    AddTrack(db, "EVENING", 3);
}

std::vector<std::string> PointNames(const udb::Route_t& route)
{
    std::vector<std::string> names;
    for (const auto& p : route.points) names.push_back(p.id.name.GetText());
    return names;
}

// The simulated unit behind each kind of link: the direct one, the USB link over the unit's USB
// face, and the serial link over an in-memory line to the unit's serial face.
struct LinkedUnit_t {
    LinkedUnit_t(const std::string& kind, const std::string& protocols)
    {
        sim::UnitConfig_t config = Unit_t::Config(protocols);
        if (kind == "usb") {
            usb = std::make_unique<sim::UsbUnit_t>(sim::Unit_t(config), 1000);
            link = std::make_unique<iou::UsbLink_t>(abort, usb->OpenHandle());
        } else if (kind == "serial") {
            auto [host, far] = sim::MemoryPort_t::MakePair();
            serial = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(config), std::move(far));
            link = std::make_unique<ios::SerialLink_t>(abort, std::move(host), "memory");
        } else {
            direct = std::make_unique<sim::Unit_t>(config);
            link = std::make_unique<sim::DirectLink_t>(abort, *direct);
        }
        channel = std::make_unique<iov::Channel_t>(*link);
        channel->SetCategorySettings(categories.settings);
    }
    // The unit's user data and the counts announced for it.
    std::pair<std::map<std::uint16_t, std::vector<iol::Frame_t>>, std::map<std::uint16_t, std::uint16_t>> Held()
    {
        const auto get = [](sim::Unit_t& u) { return std::make_pair(u.userData, u.announcedRecords); };
        if (usb) return usb->WithUnit(get);
        if (serial) return serial->WithUnit(get);
        return get(*direct);
    }
    thr::Event_t abort;
    std::unique_ptr<sim::Unit_t> direct;
    std::unique_ptr<sim::UsbUnit_t> usb;
    std::unique_ptr<sim::SerialUnit_t> serial;
    std::unique_ptr<iol::Link_t> link;
    Categories_t categories;
    std::unique_ptr<iov::Channel_t> channel;
    ioa::Progress_t progress{0, ioa::Phase_t::kStart};
};

TEST(IovChannel, UserDataMakesTheRoundTripThroughTheUnitInEveryProtocol)
{
    const iov::UnitCodePage_t cp(1252);
    const char* lists[] = {
        "P000 L001 A010 A100 D110 A400 D110 A101 D120 A201 D202 D110 D210 A301 D312 D301",
        "P000 L001 A010 A100 D108 A200 D201 D108 A300 D301",
        "P000 L001 A010 A100 D109 A904 A200 D202 D109 A301 D310 D302",
        "P000 L001 A010 A100 D103 A400 D403 A200 D201 D103 A301 D311 D300",
        "P000 L001 A010 A100 D100 A200 D201 D100 A300 D300",
    };
    for (const char* kind : {"direct", "usb", "serial"})
    for (const char* list : lists) {
        SCOPED_TRACE(std::string(kind) + ": " + list);
        LinkedUnit_t unit(kind, list);
        udb::Database_t sent(udb::Name_t("WPT"), 15);
        Fill(sent);
        unit.channel->SendWaypoints(sent, unit.progress);
        unit.channel->SendRoutes(sent, unit.progress);
        unit.channel->SendTracks(sent, unit.progress);
        // Every records packet announced exactly the data packets that followed it.
        auto [held, announced] = unit.Held();
        for (const auto& [code, frames] : held) EXPECT_EQ(announced[code], frames.size()) << "code " << code;

        udb::Database_t back(udb::Name_t("WPT"), 15);
        unit.channel->ReceiveWaypoints(back, unit.progress);
        unit.channel->ReceiveRoutes(back, unit.progress);
        unit.channel->ReceiveTracks(back, unit.progress);
        ASSERT_EQ(back.GetWaypoints().size(), 3u) << list;
        for (const auto& [key, waypoint] : sent.GetWaypoints()) {
            const auto it = back.GetWaypoints().find(key);
            ASSERT_NE(it, back.GetWaypoints().end()) << list << " " << key.name.GetText();
            EXPECT_EQ(it->second.position, waypoint.position) << list;
        }
        ASSERT_EQ(back.GetRoutes().size(), 2u) << list;
        std::multiset<std::vector<std::string>> sentRoutes, backRoutes;
        for (const auto& r : sent.GetRoutes()) sentRoutes.insert(PointNames(r.second));
        for (const auto& r : back.GetRoutes()) backRoutes.insert(PointNames(r.second));
        EXPECT_EQ(backRoutes, sentRoutes) << list;
        std::size_t points = 0;
        for (const auto& t : back.GetTracks()) points += t.second.PointCount();
        EXPECT_EQ(points, 8u) << list;
        EXPECT_EQ(back.GetTracks().size(), 2u) << list;
    }
}

TEST(IovChannel, WaypointTransfersAndCategories)
{
    Unit_t unit("P000 L001 A010 A100 D110 A400 D110 A101 D120");
    udb::Database_t db(udb::Name_t("WPT"), 15);
    AddWaypoint(db, "HOME", 564082631, 113715720, 50.0);
    AddWaypoint(db, "WORK", 564182631, 113815720);
    udb::Waypoint_t map;
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("SHOP"), 8), map);  // not the user's: not sent
    unit.categories.values[2]->Set("Fuel");
    unit.channel.SendWaypoints(db, unit.progress);
    EXPECT_EQ(unit.unit.userData[3].size(), 1u);   // HOME under A400
    EXPECT_EQ(unit.unit.userData[7].size(), 2u);   // and again under A100
    ASSERT_EQ(unit.unit.userData[121].size(), 16u);
    EXPECT_EQ(unit.unit.userData[121][0].GetLength(), 1u);  // a default name goes out empty
    EXPECT_EQ(unit.unit.userData[121][2].GetBytes(), std::vector<std::uint8_t>({'F', 'u', 'e', 'l', 0}));
    EXPECT_EQ(unit.progress.GetPhase(), ioa::Phase_t::kCategories);

    // The unit sends HOME in both lists: stored once, with its proximity distance.
    udb::Database_t back(udb::Name_t("WPT"), 15);
    unit.categories.values[2]->Set("Category 3");
    unit.channel.ReceiveWaypoints(back, unit.progress);
    ASSERT_EQ(back.GetWaypoints().size(), 2u);
    EXPECT_EQ(back.GetWaypoints().find(udb::WaypointId_t(udb::Name_t("HOME")))->second.proximity.Get(), 50.0);
    EXPECT_EQ(unit.categories.values[2]->Get(), "Fuel");
    EXPECT_EQ(unit.categories.values[0]->Get(), "Category 1");  // an empty name changes nothing

    // A unit that sends seventeen category names sends more than there are: a failed transfer,
    // not a failed check of the program.
    iov::D120WptCat_t named;
    named.name = "Extra";
    unit.unit.userData[121].assign(17, named.Write());
    udb::Database_t more(udb::Name_t("WPT"), 15);
    EXPECT_THROW(unit.channel.ReceiveWaypoints(more, unit.progress), ioa::Exception_t);

    // Nothing of the user's: no waypoint transfer at all, the category names still go.
    Unit_t empty("P000 L001 A010 A100 D110 A400 D110 A101 D120");
    udb::Database_t none(udb::Name_t("WPT"), 15);
    empty.channel.SendWaypoints(none, empty.progress);
    EXPECT_EQ(empty.unit.userData.count(3), 0u);
    EXPECT_EQ(empty.unit.userData.count(7), 0u);
    EXPECT_EQ(empty.unit.userData.count(121), 1u);
}

TEST(IovChannel, MalformedProtocolListsFailBeforeAnyRecordIsSent)
{
    udb::Database_t db(udb::Name_t("WPT"), 15);
    AddWaypoint(db, "HOME", 564082631, 113715720, 50.0);
    // A100 as the last entry: the A400 transfer completes, the A100 part fails before a packet.
    Unit_t last("P000 L001 A010 A400 D110 A100");
    EXPECT_THROW(last.channel.SendWaypoints(db, last.progress), ioa::Exception_t);
    EXPECT_EQ(last.unit.userData.count(3), 1u);
    EXPECT_EQ(last.unit.userData.count(7), 0u);
    Unit_t unknown("P000 L001 A010 A100 D999");
    EXPECT_THROW(unknown.channel.SendWaypoints(db, unknown.progress), ioa::Channel_t::DataTypeNotFound_t);
    Unit_t noCommands("P000 L001 A100 D110");
    EXPECT_THROW(noCommands.channel.SendWaypoints(db, noCommands.progress), ioa::Exception_t);
    Unit_t notD("P000 L001 A010 A100 A110");
    EXPECT_THROW(notD.channel.SendWaypoints(db, notD.progress), ioa::Exception_t);
}

TEST(IovChannel, D109TravelsAsD109BWhenTheUnitListsA904)
{
    udb::Database_t db(udb::Name_t("WPT"), 15);
    udb::Waypoint_t w;
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("M"), 0, "", 0, 2, std::vector<std::uint8_t>(8, 0xFF), 0, 7), w);
    for (const bool a904 : {false, true}) {
        Unit_t unit(a904 ? "P000 L001 A010 A100 D109 A904" : "P000 L001 A010 A100 D109");
        unit.channel.SendWaypoints(db, unit.progress);
        ASSERT_EQ(unit.unit.userData[7].size(), 1u);
        // A user waypoint carries no subclass either way; the record's type shows in the reading.
        iov::D109Wpt_t plain;
        plain.SetProtocol({'A', 100});
        EXPECT_NO_THROW(plain.Read(unit.unit.userData[7][0]));
    }
}

TEST(IovChannel, RoutesAreNumberedAroundTheActiveRoute)
{
    for (const std::uint8_t alsoListed : {0, 1}) {
        Unit_t unit("P000 L001 A010 A100 D110 A200 D201 D110");
        udb::Database_t db(udb::Name_t("WPT"), 15);
        Fill(db);
        AddRoute(db, "A FIRST", {"HOME", "WORK"});
        udb::ActiveRoute_t active;
        active.key = udb::RouteId_t(udb::Name_t("BACK"));
        active.value = alsoListed;
        db.SetActiveRoute(active);
        unit.channel.SendRoutes(db, unit.progress);
        std::vector<std::pair<int, std::string>> headers;
        for (const iol::Frame_t& f : unit.unit.userData[4]) {
            if (f.id != 29) continue;
            iov::D201RteHdr_t h;
            h.Read(f);
            headers.emplace_back(h.number, h.comment);
        }
        std::vector<std::pair<int, std::string>> expected{{0, "BACK"}, {1, "A FIRST"}};
        if (alsoListed) expected.push_back({2, "BACK"});
        expected.push_back({alsoListed ? 3 : 2, "TO WORK"});
        EXPECT_EQ(headers, expected) << int(alsoListed);
        // Received back: one database route for BACK, active, with the flag as sent.
        udb::Database_t back(udb::Name_t("WPT"), 15);
        unit.channel.ReceiveWaypoints(back, unit.progress);
        Fill(back);  // the waypoints the routes refer to (routes and tracks replaced below)
        back.EraseAllRoutes();
        unit.channel.ReceiveRoutes(back, unit.progress);
        EXPECT_EQ(back.GetRoutes().size(), 3u) << int(alsoListed);
        ASSERT_EQ(back.GetActiveRoute().size(), 1u);
        EXPECT_EQ(back.GetActiveRoute()[0].key.name.GetText(), "BACK");
        EXPECT_EQ(back.GetActiveRoute()[0].value, alsoListed);
    }
}

TEST(IovChannel, A201SendsALinkBetweenTwoPointsAndNoneAfterTheLast)
{
    Unit_t unit("P000 L001 A010 A100 D110 A201 D202 D110 D210");
    udb::Database_t db(udb::Name_t("WPT"), 15);
    Fill(db);
    unit.channel.SendRoutes(db, unit.progress);
    std::vector<std::uint16_t> ids;
    for (const iol::Frame_t& f : unit.unit.userData[4]) ids.push_back(f.id);
    // BACK (2 points), then TO WORK (3 points), in name order.
    EXPECT_EQ(ids, std::vector<std::uint16_t>({29, 30, 98, 30, 29, 30, 98, 30, 98, 30}));
    // Each leg arrives with the great-circle points between its ends.
    udb::Database_t back(udb::Name_t("WPT"), 15);
    unit.channel.ReceiveRoutes(back, unit.progress);
    const udb::Route_t& toWork = back.GetRoutes().find(udb::RouteId_t(udb::Name_t("TO WORK")))->second;
    ASSERT_EQ(toWork.points.size(), 3u);
    const auto at = [&](std::size_t i) { return back.GetWaypoints().find(toWork.points[i].id)->second.position; };
    ASSERT_GE(toWork.points[0].leg.points.size(), 2u);
    EXPECT_EQ(toWork.points[0].leg.points.front(), at(0));
    EXPECT_EQ(toWork.points[0].leg.points.back(), at(1));
    EXPECT_TRUE(toWork.points[2].leg.points.empty());
}

TEST(IovChannel, A200LeavesOutRoutesWhoseNumberTheHeaderCannotCarry)
{
    Unit_t unit("P000 L001 A010 A100 D110 A200 D201 D110");
    udb::Database_t db(udb::Name_t("WPT"), 15);
    AddWaypoint(db, "HOME", 564082631, 113715720);
    for (int i = 0; i < 258; ++i) AddRoute(db, "R" + std::to_string(1000 + i), {"HOME"});
    unit.channel.SendRoutes(db, unit.progress);
    std::size_t headers = 0;
    for (const iol::Frame_t& f : unit.unit.userData[4]) headers += f.id == 29;
    EXPECT_EQ(headers, 255u);  // numbers 1 to 255
    // Only what goes is announced, so the routes come back from the unit as they went.
    EXPECT_EQ(unit.unit.announcedRecords[4], unit.unit.userData[4].size());
    udb::Database_t back(udb::Name_t("WPT"), 15);
    unit.channel.ReceiveRoutes(back, unit.progress);
    EXPECT_EQ(back.GetRoutes().size(), 255u);
    Unit_t a201("P000 L001 A010 A100 D110 A201 D201 D110 D210");
    EXPECT_THROW(a201.channel.SendRoutes(db, a201.progress), glo::OutOfRange_t);
}

TEST(IovChannel, TrackLogsSplitAtTheNewTrackMarks)
{
    Unit_t unit("P000 L001 A010 A300 D301");
    udb::Database_t db(udb::Name_t("WPT"), 15);
    AddTrack(db, "A", 2);
    AddTrack(db, "B", 3);
    AddTrack(db, "C", 1);
    unit.channel.SendTracks(db, unit.progress);
    std::vector<bool> marks;
    for (const iol::Frame_t& f : unit.unit.userData[6]) {
        if (f.id != 34) continue;
        iov::D301TrkPt_t p;
        p.Read(f);
        marks.push_back(p.newTrack);
    }
    EXPECT_EQ(marks, std::vector<bool>({true, false, true, false, false, true}));
    udb::Database_t back(udb::Name_t("WPT"), 15);
    unit.channel.ReceiveTracks(back, unit.progress);
    std::vector<std::string> names;
    for (const auto& t : back.GetTracks()) names.push_back(t.first.Text());
    EXPECT_EQ(names, std::vector<std::string>({"Track 001", "Track 002", "Track 003"}));
}

TEST(IovChannel, TracksOfOneNameUnderA301AndA302)
{
    const auto frames = [] {
        std::vector<iol::Frame_t> out;
        iov::D310TrkHdr_t header;
        header.ident = "N";
        iov::D301TrkPt_t point;
        point.FromUdb(udb::Trackpoint_t(geo::Position_t(1, 2), {}), true);
        for (int i = 0; i < 2; ++i) {
            out.push_back(header.Write());
            out.push_back(point.Write());
        }
        return out;
    }();
    Unit_t a301("P000 L001 A010 A301 D310 D301");
    a301.unit.userData[6] = frames;
    udb::Database_t db(udb::Name_t("WPT"), 15);
    a301.channel.ReceiveTracks(db, a301.progress);
    std::vector<std::string> names;
    for (const auto& t : db.GetTracks()) names.push_back(t.first.Text());
    EXPECT_EQ(names, std::vector<std::string>({"N", "N 001"}));
    Unit_t a302("P000 L001 A010 A302 D310 D301");
    a302.unit.userData[6] = frames;
    udb::Database_t db302(udb::Name_t("WPT"), 15);
    EXPECT_THROW(a302.channel.ReceiveTracks(db302, a302.progress), udb::KeyExists_t);

    // One A302 track that its new-track marks cut in three: each piece under a name of its own.
    Unit_t split("P000 L001 A010 A302 D310 D301");
    iov::D310TrkHdr_t header;
    header.ident = "N";
    split.unit.userData[6] = {header.Write()};
    for (const bool mark : {true, false, true, true, false}) {
        iov::D301TrkPt_t point;
        point.FromUdb(udb::Trackpoint_t(geo::Position_t(1, 2), {}), mark);
        split.unit.userData[6].push_back(point.Write());
    }
    udb::Database_t pieces(udb::Name_t("WPT"), 15);
    split.channel.ReceiveTracks(pieces, split.progress);
    std::vector<std::string> got;
    for (const auto& t : pieces.GetTracks()) got.push_back(t.first.Text() + ":" + std::to_string(t.second.PointCount()));
    EXPECT_EQ(got, std::vector<std::string>({"N:2", "N 001:1", "N 002:2"}));
}

TEST(IovChannel, UnexpectedPacketsAndCountsEndTheReceive)
{
    iov::D110Wpt_t w;
    w.SetProtocol({'A', 200});
    w.FromUdb(udb::WaypointId_t(udb::Name_t("A")), udb::Waypoint_t());
    const iol::Frame_t point = w.Write();
    const std::vector<std::vector<iol::Frame_t>> bad = {
        {point},                                        // a route point before any header
        {iov::D201RteHdr_t().Write(), iol::Frame_t(34)},  // a track point in a route transfer
    };
    for (const auto& frames : bad) {
        Unit_t unit("P000 L001 A010 A100 D110 A200 D201 D110");
        unit.unit.userData[4] = frames;
        udb::Database_t db(udb::Name_t("WPT"), 15);
        EXPECT_THROW(unit.channel.ReceiveRoutes(db, unit.progress), ioa::Exception_t);
    }
    // Under A201: a link right after a header, two points without a link, a link before a header.
    iov::D202RteHdr_t header;
    header.ident = "R";
    const iol::Frame_t link = iov::D210RteLink_t().Write();
    const std::vector<std::vector<iol::Frame_t>> bad201 = {
        {header.Write(), link},
        {header.Write(), point, point},
        {header.Write(), point, link, header.Write()},
        {header.Write(), point, link},
    };
    for (const auto& frames : bad201) {
        Unit_t unit("P000 L001 A010 A100 D110 A201 D202 D110 D210");
        unit.unit.userData[4] = frames;
        udb::Database_t db(udb::Name_t("WPT"), 15);
        EXPECT_THROW(unit.channel.ReceiveRoutes(db, unit.progress), ioa::Exception_t) << frames.size();
    }
    // A records packet that announces more than arrives.
    Unit_t unit("P000 L001 A010 A300 D301");
    udb::Database_t db(udb::Name_t("WPT"), 15);
    unit.link.Push(ioa::RecordsPacket_t(2).Write());
    unit.unit.userData[6] = {};
    iov::D301TrkPt_t p;
    unit.unit.userData[6].push_back(p.Write());
    EXPECT_THROW(unit.channel.ReceiveTracks(db, unit.progress), ioa::Exception_t);
}

TEST(IovChannel, RouteWaypointsMeetStoredOnes)
{
    udb::Database_t db(udb::Name_t("WPT"), 15);
    udb::Waypoint_t stored;
    stored.position = geo::Position_t(10, 20);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("USER")), stored);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("MAP"), 9), stored);
    udb::Waypoint_t other;
    other.position = geo::Position_t(30, 40);
    // Equal: the stored one.
    EXPECT_EQ(iov::StoreRouteWaypoint(db, udb::WaypointId_t(udb::Name_t("USER")), stored, true).name.GetText(), "USER");
    // A different user waypoint of the name, kept: the stored one stays.
    EXPECT_EQ(iov::StoreRouteWaypoint(db, udb::WaypointId_t(udb::Name_t("USER")), other, true).name.GetText(), "USER");
    EXPECT_EQ(db.GetWaypoints().find(udb::WaypointId_t(udb::Name_t("USER")))->second.position, stored.position);
    // Not kept: the received one under a unique name.
    const udb::WaypointId_t renamed = iov::StoreRouteWaypoint(db, udb::WaypointId_t(udb::Name_t("USER")), other, false);
    EXPECT_NE(renamed.name.GetText(), "USER");
    EXPECT_EQ(db.GetWaypoints().find(renamed)->second.position, other.position);
    // A stored map waypoint is pushed aside to a unique name.
    EXPECT_EQ(iov::StoreRouteWaypoint(db, udb::WaypointId_t(udb::Name_t("MAP")), other, true).name.GetText(), "MAP");
    EXPECT_EQ(db.GetWaypoints().find(udb::WaypointId_t(udb::Name_t("MAP")))->second.position, other.position);
    EXPECT_EQ(db.GetWaypoints().size(), 4u);
}

TEST(IovChannel, ACancelTellsTheUnitToAbort)
{
    Unit_t unit("P000 L001 A010 A100 D110 A300 D301");
    udb::Database_t db(udb::Name_t("WPT"), 15);
    AddTrack(db, "A", 10);
    unit.link.cancelAt = unit.link.sent.size() + 4;  // the records packet and two points go
    unit.link.timeout = 15000;                        // as during a map upload
    EXPECT_THROW(unit.channel.SendTracks(db, unit.progress), glo::Terminate_t);
    ASSERT_FALSE(unit.unit.GetCommands().empty());
    EXPECT_EQ(unit.unit.GetCommands().back(), 0);
    // The abort is told within what the dialog waits for its worker (3000 ms), a serial send's
    // three tries included, not with the link's 15 s.
    EXPECT_LT(unit.link.lastTimeout * 3, 3000u);
    EXPECT_EQ(unit.unit.userData.count(6), 0u);  // nothing stored of the broken transfer
    // The cancel stays set: every later wait of the worker (its calls to the dialog) ends too.
    EXPECT_TRUE(unit.abort.Wait(0));
}

} // namespace

namespace {

// One old-format record: type, 16-bit length, payload.
std::vector<std::uint8_t> OldRecord(char type, const std::string& payload)
{
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(payload.size()),
                                  static_cast<std::uint8_t>(payload.size() >> 8)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::string U32(std::uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

TEST(IovChannel, TheUnitsMapSetIsReadIntoTheDatabase)
{
    support::TempDir_t dir;
    const std::string path = dir / "DOVENHAL.DVH";
    const std::string map = U32(1) + U32(77) + std::string("\0Vaduz\0\0", 8) + U32(0);
    struct Row_t {
        const char* what;
        bool present;
        std::vector<std::uint8_t> file;
        std::size_t maps;
    } rows[] = {
        {"a map set of one map", true, OldRecord('L', map), 1},
        {"no file on the unit", false, {}, 0},
        {"a damaged file", true, OldRecord('L', map.substr(0, 6)), 0},
    };
    for (const Row_t& row : rows) {
        Unit_t unit("P000 L001 A010 A100 D110");
        sim::UnitConfig_t config = Unit_t::Config("P000 L001 A010 A100 D110");
        if (row.present) unit.unit = sim::Unit_t([&] {
            config.files["DOVENHAL.DVH"] = row.file;
            return config;
        }());
        udb::Database_t db(udb::Name_t("WPT"), 15);
        unit.channel.ReceiveMapSet(db, path, unit.progress);
        EXPECT_EQ(db.GetMaps().size(), row.maps) << row.what;
        EXPECT_EQ(unit.progress.GetDone(), 2u) << row.what;
    }
}

} // namespace
