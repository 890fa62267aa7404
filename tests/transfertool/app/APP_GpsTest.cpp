// GPS units as Moravel's targets, over the simulated unit: what a unit offers by its protocol
// list, items it cannot take, the region and user data sent over the in-process USB link and
// the in-memory serial line and received back, the region information's refusals, the speed
// change around the upload and the line back at 9600 after success, a refused region and a
// cancel; end to end over a pseudo-terminal through the transfer dialog, the serial search and
// the one-shot exchanges. The maps are the Liechtenstein product velmor-mapgen makes from the
// shared extract (Map data © OpenStreetMap contributors, ODbL).
#include "APP_MoravelTestProduct.h"
#include "APP_Application.h"
#include "APP_GpsUnits.h"
#include "APP_MapChoice.h"
#include "APP_Text.h"
#include "VDX_Gps.h"
#include "VDX_SerialSearch.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_SmartTempFile.h"

#include "SIM_DemoScreen.h"
#include "SIM_MemoryPort.h"
#include "SIM_Pty.h"
#include "thr/THR_Event.h"
#include "SIM_SerialUnit.h"
#include "SIM_UsbUnit.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Exception.h"
#include "iou/IOU_UsbLink.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Track.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

const char* const kMapUnit = "P000 L001 A001 A010 A100 D110 A201 D202 D110 D210 A301 D312 D301 A600 D600 A601 A900";

sim::UnitConfig_t Config(const std::string& protocols = kMapUnit)
{
    sim::UnitConfig_t config;
    config.protocols = protocols;
    config.regionInfoStatus = 0;
    config.regionMemory = 64u << 20;
    config.regionMaximumMaps = 100;
    return config;
}

void Fill(udb::Database_t& db)
{
    for (const auto& [name, lat] : {std::pair{"HOME", 47.14}, {"WORK", 47.16}, {"CAFE", 47.18}}) {
        udb::Waypoint_t w;
        geo::Position_t p;
        p.SetLatitudeDegrees(lat);
        p.SetLongitudeDegrees(9.52);
        w.position = p;
        db.InsertWaypoint(udb::WaypointId_t{udb::Name_t(name)}, w);
    }
    udb::Route_t route;
    const char* points[] = {"HOME", "CAFE", "WORK"};
    for (std::size_t i = 0; i < 3; ++i) {
        udb::Path_t leg;
        if (i > 0) leg = udb::Path_t(udb::WaypointId_t(udb::Name_t(points[i - 1])), udb::WaypointId_t(udb::Name_t(points[i])), db);
        route.AppendWaypoint(udb::WaypointId_t(udb::Name_t(points[i])), leg);
    }
    udb::RouteId_t key{udb::Name_t("TO WORK")};
    db.InsertRoute(key, route);
    std::vector<udb::Trackpoint_t> list;
    for (int i = 0; i < 50; ++i) {
        geo::Position_t p;
        p.SetLatitudeDegrees(47.1 + i * 1e-4);
        p.SetLongitudeDegrees(9.5);
        list.emplace_back(p, glo::Time_t::FromSeconds(1700000000 + i));
    }
    udb::Track_t track;
    track.AssignPoints(std::move(list));
    db.InsertTrack(udb::TrackId_t("MORNING"), track);
}

// The host's end of the in-memory line: every speed it is set to, and a cancel once a number of
// bytes went at a speed above 9600.
class HostPort_t : public spo::PortIntf_t {
public:
    HostPort_t(std::unique_ptr<sim::MemoryPort_t> inner, std::vector<std::uint32_t>& speeds, thr::Event_t* cancel,
               std::size_t cancelAfter)
        : inner_(std::move(inner)), speeds_(speeds), cancel_(cancel), cancelAfter_(cancelAfter)
    {
    }
    void Write(const std::uint8_t* bytes, std::size_t count, std::uint32_t timeout, const thr::Event_t& abort) override
    {
        if (cancel_ && inner_->GetSpeed() > 9600 && (fast_ += count) > cancelAfter_) cancel_->Set();
        inner_->Write(bytes, count, timeout, abort);
    }
    std::size_t Read(const std::uint8_t*& bytes, std::uint32_t timeout, const thr::Event_t& abort) override
    {
        return inner_->Read(bytes, timeout, abort);
    }
    void SetSpeed(std::uint32_t bitsPerSecond) override
    {
        speeds_.push_back(bitsPerSecond);
        inner_->SetSpeed(bitsPerSecond);
    }

private:
    std::unique_ptr<sim::MemoryPort_t> inner_;
    std::vector<std::uint32_t>& speeds_;
    thr::Event_t* cancel_;
    std::size_t cancelAfter_;
    std::size_t fast_ = 0;
};

struct Transfer_t {
    Transfer_t()
    {
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
        ui.tell = [this](const std::string& text) { told.push_back(text); };
        ui.askYesNo = [this](const std::string& text) {
            told.push_back(text);
            return yes;
        };
        ui.setTitle = [](const std::string&) {};
        ui.setNote = [](const std::string&) {};
        params.database = &db;
        params.imagePath = scratch / "image.img";
        params.freeSpace = [this](const std::string&) { return freeSpace; };
    }
    // Chooses the product's first maps (all of them by default); false without the extract.
    bool ChooseMaps(std::size_t count = 100)
    {
        if (moraveltest::Product().empty()) return false;
        const auto products = app::ListProductMaps(tdb::ProductDir_t::Instance());
        params.maps = moraveltest::FirstMaps(products.at(0), count);
        for (const udb::Map_t& m : params.maps.maps) db.InsertMap(m);
        return true;
    }
    void Run()
    {
        ioa::Progress_t progress(0, ioa::Phase_t::kStart);
        vdx::RunGpsTransfer(params, ui, terminate, progress, outcome);
    }
    std::vector<std::uint8_t> Image() const
    {
        std::ifstream in(params.imagePath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    support::TempDir_t scratch;
    udb::Database_t db{udb::Name_t("WPT"), 15};
    vdx::GpsXferParams_t params;
    vdx::GpsOutcome_t outcome;
    vdx::GpsUi_t ui;
    std::vector<std::string> told;
    bool yes = true;
    std::uint64_t freeSpace = std::uint64_t(1) << 40;
    thr::Event_t terminate{true, false};
};

// A unit behind the in-process USB link.
struct UsbTransfer_t : Transfer_t {
    explicit UsbTransfer_t(sim::UnitConfig_t config = Config()) : unit(sim::Unit_t(std::move(config)), 20)
    {
        params.usbPath = "sim:usb:0";
        params.openLink = [this](const thr::Event_t& t) { return std::make_unique<iou::UsbLink_t>(t, unit.OpenHandle()); };
    }
    sim::UsbUnit_t unit;
};

// A unit at the far end of the in-memory serial line.
struct SerialTransfer_t : Transfer_t {
    explicit SerialTransfer_t(sim::UnitConfig_t config = Config(), std::size_t cancelAfter = 0)
    {
        auto [host, far] = sim::MemoryPort_t::MakePair();
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(std::move(config)), std::move(far));
        hostPort = std::make_unique<HostPort_t>(std::move(host), speeds, cancelAfter ? &terminate : nullptr, cancelAfter);
        params.serialPort = "memory";
        params.serialSpeed = 115200;
        params.openLink = [this](const thr::Event_t& t) -> std::unique_ptr<iol::Link_t> {
            if (!hostPort) throw glo::CommunicationsError_t(__FILE__, __LINE__, "opened twice");
            return std::make_unique<ios::SerialLink_t>(t, std::move(hostPort), "memory");
        };
    }
    template <class F>
    auto WithUnit(F f)
    {
        return unit->WithUnit(f);
    }
    std::vector<std::uint32_t> speeds;
    std::unique_ptr<HostPort_t> hostPort;
    std::unique_ptr<sim::SerialUnit_t> unit;
};

// The unit's memory holds the image: what was written equals it, the rest reads as 0xFF.
void ExpectRegionHoldsImage(const std::vector<std::uint8_t>& region, const std::vector<std::uint8_t>& image)
{
    ASSERT_FALSE(image.empty());
    ASSERT_LE(region.size(), image.size());
    EXPECT_TRUE(std::equal(region.begin(), region.end(), image.begin()));
    EXPECT_TRUE(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(region.size()), image.end(),
                            [](std::uint8_t b) { return b == 0xFF; }));
}

void ExpectUserDataBack(const udb::Database_t& back)
{
    EXPECT_EQ(back.GetWaypoints().size(), 3u);
    ASSERT_EQ(back.GetRoutes().size(), 1u);
    EXPECT_EQ(back.GetRoutes().begin()->second.points.size(), 3u);
    ASSERT_EQ(back.GetTracks().size(), 1u);
    EXPECT_EQ(back.GetTracks().begin()->second.PointCount(), 50u);
}

TEST(GpsTarget, OperationsFollowTheProtocolListAndTheModel)
{
    using vdx::Operation_t;
    struct Row_t {
        const char* protocols;
        std::uint16_t product;
        std::set<Operation_t> expected;
    } rows[] = {
        {"A100 D108", 60, {vdx::kSendWaypoints, vdx::kReceiveWaypoints}},
        {"A100 D153", 60, {}},
        {"A400 D403", 60, {vdx::kSendWaypoints, vdx::kReceiveWaypoints}},
        {"A200 D201 D108", 60, {vdx::kSendRoutes, vdx::kReceiveRoutes}},
        {"A302 D312 D301", 60, {vdx::kSendTracks, vdx::kReceiveTracks}},
        {"A300 D310", 60, {}},
        {"A900 A600 A601", 60, {vdx::kSendMaps, vdx::kReceiveMapList, vdx::kGetDateTime, vdx::kSetUnitName}},
        {"A010", 62, {vdx::kCaptureScreen}},
    };
    for (const Row_t& row : rows) {
        ioa::Protocols_t protocols;
        protocols.entries = ioa::ParseProtocolText(row.protocols);
        ioa::ProductData_t product;
        product.productId = row.product;
        EXPECT_EQ(vdx::GpsOperations(protocols, product), row.expected) << row.protocols;
    }
    ioa::Protocols_t shortList;
    shortList.entries = ioa::ParseProtocolText("A201 D202 D108");  // no link type behind it
    EXPECT_THROW(vdx::GpsOperations(shortList, {}), ioa::Exception_t);
    EXPECT_EQ(vdx::SupportedItems(shortList), vdx::ItemSet_t{});  // for a transfer: routes left out
}

// Every step the transfer dialog shows has its text in the language file, sending and receiving:
// the waypoint categories' step had none, and a receive of waypoints from a unit ended in the
// program's error report ("String 5779 is missing from the language resource file").
TEST(GpsTransfer, EveryStepOfTheDialogHasItsText)
{
    for (int phase = 0; phase <= int(ioa::Phase_t::kDone); ++phase)
        for (int direction : {0, 1}) {
            const std::uint32_t id = vdx::GpsStepText(ioa::Phase_t(phase), direction);
            if (id == 0) continue;
            SCOPED_TRACE("phase " + std::to_string(phase) + (direction == 0 ? ", sending" : ", receiving"));
            std::string text;
            try {
                text = app::Text(id);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_FALSE(text.empty()) << "string " << id;
        }
    EXPECT_NE(vdx::GpsStepText(ioa::Phase_t::kCategories, 0), vdx::GpsStepText(ioa::Phase_t::kCategories, 1));
}

TEST(GpsTransfer, ItemsTheUnitCannotTakeAreNamedAndTheRestGoes)
{
    UsbTransfer_t t(Config("P000 L001 A010 A100 D110"));
    Fill(t.db);
    t.params.items = {vdx::kItemMaps, vdx::kItemWaypoints, vdx::kItemRoutes};
    t.Run();
    EXPECT_TRUE(t.outcome.done);
    ASSERT_EQ(t.told.size(), 1u);
    EXPECT_EQ(t.told[0], app::Text(5733) + "1" + app::Text(5734) + "2" + app::Text(5737) + app::Text(5739, {"Moravel"}));
    EXPECT_EQ(t.unit.WithUnit([](sim::Unit_t& u) { return u.userData[iov::kCodeWaypoints].size(); }), 3u);

    UsbTransfer_t none(Config("P000 L001 A010 A100 D110"));
    none.params.items = {vdx::kItemTracks};
    none.Run();
    EXPECT_FALSE(none.outcome.done);
    EXPECT_EQ(none.told.size(), 1u);

    // A waypoint type this program does not build (D153), or none behind A100: the waypoints are
    // named as what the unit cannot take, not reported as a failure.
    for (const char* list : {"P000 L001 A010 A100 D153", "P000 L001 A010 A100"}) {
        UsbTransfer_t unknown(Config(list));
        Fill(unknown.db);
        unknown.params.items = {vdx::kItemWaypoints};
        unknown.Run();
        EXPECT_FALSE(unknown.outcome.done) << list;
        ASSERT_EQ(unknown.told.size(), 1u) << list;
        EXPECT_EQ(unknown.told[0], app::Text(5733) + "1" + app::Text(5735) + app::Text(5739, {"Moravel"})) << list;
    }

    // Proximity waypoints are never received: asking for them names nothing.
    UsbTransfer_t receive(Config("P000 L001 A010 A100 D110"));
    receive.params.direction = 1;
    receive.params.items = {vdx::kItemWaypoints, vdx::kItemProximityWaypoints};
    receive.Run();
    ASSERT_EQ(receive.told.size(), 1u);
    EXPECT_EQ(receive.told[0], app::Text(5762, {app::Text(5767)}));  // nothing came back
}

// A failed consistency check carries no text of its own: the user is told it is an internal
// fault and where it happened, never "Unknown error".
TEST(GpsTransfer, AnInternalFaultIsToldAsOneWithItsPlace)
{
    Transfer_t noLink;  // neither a serial port nor a USB unit: the transfer's own check fails
    noLink.params.items = {vdx::kItemWaypoints};
    noLink.Run();
    EXPECT_FALSE(noLink.outcome.done);
    ASSERT_EQ(noLink.told.size(), 1u);
    EXPECT_NE(noLink.told[0].find("internal error (in VDX_GpsXferThread.cpp, line "), std::string::npos) << noLink.told[0];

    const struct {
        std::exception_ptr thrown;
        std::string told;
    } rows[] = {
        {std::make_exception_ptr(glo::Exception_t("X.cpp", 7, "The card is full.", "")), "The card is full."},
        {std::make_exception_ptr(glo::Assert_t("src/x/X_File.cpp", 12)),
         "Moravel stopped on an internal error (in X_File.cpp, line 12). Please report it with what you were doing."},
        {std::make_exception_ptr(std::runtime_error("")),
         "Moravel stopped on an internal error. Please report it with what you were doing."},
    };
    for (const auto& row : rows) {
        try {
            std::rethrow_exception(row.thrown);
        } catch (const std::exception& e) {
            EXPECT_EQ(app::FailureText(e), row.told);
        }
    }
}

TEST(GpsTransfer, MapsAndUserDataMakeTheRoundTripOverUsbAndSerial)
{
    for (const bool serial : {false, true}) {
        std::unique_ptr<Transfer_t> t;
        std::function<std::vector<std::uint8_t>()> region;
        std::unique_ptr<UsbTransfer_t> usb;
        std::unique_ptr<SerialTransfer_t> line;
        if (serial) {
            line = std::make_unique<SerialTransfer_t>();
            region = [&] { return line->WithUnit([](sim::Unit_t& u) { return u.RegionImage(); }); };
        } else {
            usb = std::make_unique<UsbTransfer_t>();
            region = [&] { return usb->unit.WithUnit([](sim::Unit_t& u) { return u.RegionImage(); }); };
        }
        Transfer_t& x = serial ? static_cast<Transfer_t&>(*line) : *usb;
        const bool maps = x.ChooseMaps(serial ? 1 : 100);
        Fill(x.db);
        x.params.items = {vdx::kItemWaypoints, vdx::kItemRoutes, vdx::kItemTracks};
        if (maps) x.params.items.insert(vdx::kItemMaps);
        x.Run();
        ASSERT_TRUE(x.outcome.done) << serial << " " << (x.told.empty() ? "" : x.told.back());
        if (maps) ExpectRegionHoldsImage(region(), x.Image());
        if (serial) {
            ASSERT_FALSE(line->speeds.empty());
            EXPECT_EQ(line->speeds.back(), 9600u);
            if (maps) EXPECT_EQ(x.outcome.rates, (std::vector<std::uint32_t>{9600, 115200, 9600}));
        }
        // Back from the same unit into an empty database.
        udb::Database_t back(udb::Name_t("WPT"), 15);
        Transfer_t& y = serial ? static_cast<Transfer_t&>(*line) : *usb;
        y.params.direction = 1;
        y.params.database = &back;
        y.params.items = {vdx::kItemWaypoints, vdx::kItemRoutes, vdx::kItemTracks};
        y.outcome.done = false;
        if (serial) {
            auto [host, far] = sim::MemoryPort_t::MakePair();
            auto held = line->WithUnit([](sim::Unit_t& u) { return u; });
            line->unit.reset();
            line->unit = std::make_unique<sim::SerialUnit_t>(std::move(held), std::move(far));
            line->hostPort = std::make_unique<HostPort_t>(std::move(host), line->speeds, nullptr, 0);
        }
        y.Run();
        ASSERT_TRUE(y.outcome.done) << serial << " " << (y.told.empty() ? "" : y.told.back());
        ExpectUserDataBack(back);
    }
}

TEST(GpsTransfer, RegionInformationAndSpaceStopTheSend)
{
    UsbTransfer_t probe;
    if (!probe.ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    struct Row_t {
        const char* what;
        std::uint8_t status;
        std::uint16_t maximumMaps;
        std::uint32_t memory;
        bool yes;
        std::uint64_t freeSpace;
        std::string message;
    } rows[] = {
        {"no region", 2, 100, 64u << 20, true, 1ull << 40, app::Text(5743)},
        {"locked", 3, 100, 64u << 20, true, 1ull << 40, app::Text(5744)},
        {"replace: no", 4, 100, 64u << 20, false, 1ull << 40, app::Text(5742)},
        {"one map too many", 0, static_cast<std::uint16_t>(probe.params.maps.maps.size() - 1), 64u << 20, true, 1ull << 40,
         "The unit takes fewer maps: choose 1 map fewer and try again."},
        {"no room to build", 0, 100, 64u << 20, true, 1000, ""},
        {"unit memory too small", 0, 100, 1000, true, 1ull << 40, ""},
    };
    for (const Row_t& row : rows) {
        sim::UnitConfig_t config = Config();
        config.regionInfoStatus = row.status;
        config.regionMaximumMaps = row.maximumMaps;
        config.regionMemory = row.memory;
        UsbTransfer_t t(config);
        t.ChooseMaps();
        t.yes = row.yes;
        t.freeSpace = row.freeSpace;
        t.params.items = {vdx::kItemMaps};
        t.Run();
        EXPECT_FALSE(t.outcome.done) << row.what;
        ASSERT_FALSE(t.told.empty()) << row.what;
        if (!row.message.empty()) EXPECT_EQ(t.told.back(), row.message) << row.what;
        EXPECT_FALSE(t.unit.WithUnit([](sim::Unit_t& u) { return u.region.has_value(); })) << row.what;
    }
    // Status 4 answered Yes goes on.
    sim::UnitConfig_t config = Config();
    config.regionInfoStatus = 4;
    UsbTransfer_t t(config);
    t.ChooseMaps();
    t.params.items = {vdx::kItemMaps};
    t.Run();
    EXPECT_TRUE(t.outcome.done);
}

TEST(GpsTransfer, TheSerialLineReturnsTo9600AfterAFailedOrCancelledUpload)
{
    SerialTransfer_t probe;
    if (!probe.ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    struct Row_t {
        const char* what;
        std::int16_t regionStatus;
        std::size_t statusAfter;
        std::size_t cancelAfter;
        std::string message;
    } rows[] = {
        {"region refused", 1, 0, 0, app::Text(5789)},
        {"unit stops in the middle", 0, 20, 0, app::Text(5788)},
        {"cancel during the data", 0, 0, 20000, ""},
    };
    for (const Row_t& row : rows) {
        sim::UnitConfig_t config = Config();
        config.regionStatus = row.regionStatus;
        config.statusAfterPackets = row.statusAfter;
        SerialTransfer_t t(config, row.cancelAfter);
        t.ChooseMaps(1);
        t.params.items = {vdx::kItemMaps, vdx::kItemWaypoints};
        t.Run();
        EXPECT_FALSE(t.outcome.done) << row.what;
        ASSERT_GE(t.speeds.size(), 2u) << row.what;
        EXPECT_EQ(t.speeds[0], 115200u) << row.what;  // the upload went fast
        EXPECT_EQ(t.speeds.back(), 9600u) << row.what;
        if (row.message.empty()) EXPECT_TRUE(t.told.empty()) << row.what;
        else {
            ASSERT_EQ(t.told.size(), 1u) << row.what;
            EXPECT_EQ(t.told[0], row.message) << row.what;
        }
        EXPECT_TRUE(t.WithUnit([](sim::Unit_t& u) { return u.userData[iov::kCodeWaypoints].empty(); })) << row.what;
    }
}

// Presses the transfer dialog's Close once the work is done, ticking the turn-off box first
// when asked.
struct Closer_t {
    explicit Closer_t(bool tick)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [tick] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return;
            if (tick)
                for (QCheckBox* box : modal->findChildren<QCheckBox*>()) box->setChecked(true);
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                if (b->text() == "Close" && b->isEnabled()) b->click();
        });
        timer.start();
    }
    QTimer timer;
};

TEST(GpsUsb, TheSearchStepOffersTheUnitAndItsOneShotExchanges)
{
    auto provider = std::make_shared<sim::UsbProvider_t>(false);
    sim::UnitConfig_t config = Config();
    config.imageGroups[0] = {"Top", {{10, 0}}};
    sim::UnitImage_t& image = config.images[10];
    image.name = "Flag";
    image.rows = 2;
    image.columns = 3;
    image.bytesPerRow = 4;
    for (int c = 0; c < 256; ++c) image.colours.push_back({static_cast<std::uint8_t>(c), 0, 0, 0});
    image.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    sim::UsbUnit_t unit{sim::Unit_t(config), 20};
    provider->Add(unit);
    iou::SetProvider(provider);
    std::vector<std::unique_ptr<vdx::Device_t>> devices;
    std::vector<std::string> names;
    app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t> d, const std::string& text) {
        names.push_back(text);
        devices.push_back(std::move(d));
    });
    ASSERT_FALSE(devices.empty());
    auto* gps = dynamic_cast<vdx::UsbGps_t*>(devices[0].get());
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(names[0], "Boat");  // the unit's own name (it lists A601)
    EXPECT_TRUE(gps->Operations().count(vdx::kSetUnitName));
    gps->SetUnitName("Dinghy");
    EXPECT_EQ(unit.WithUnit([](sim::Unit_t& u) { return u.GetConfig().unitName; }), "Dinghy");
    {
        // The send's result names the user data that went.
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
        vdx::Settings().turnOff.Set(false);
        udb::Database_t db{udb::Name_t("WPT"), 15};
        db.InsertWaypoint(udb::WaypointId_t{udb::Name_t("HOME")}, udb::Waypoint_t());
        Closer_t closer(false);
        gps->Send(db, {vdx::kItemWaypoints});
        EXPECT_EQ(gps->LastResultText(), "1 waypoint was sent to Boat.");
    }
    const std::int32_t now = glo::Time_t().GetSeconds();
    EXPECT_NEAR(static_cast<double>(gps->GetDateTime().GetSeconds()), static_cast<double>(now), 5.0);
    const std::vector<bio::ImageEntry_t> list = gps->GetImageList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Flag");
    const bio::Bitmap_t bitmap = gps->ReceiveImage(list[0]);
    EXPECT_EQ(bitmap.pixels.size(), 8u);  // two rows of three 8-bit pixels, padded to 4 bytes
    devices.clear();
    iou::SetProvider(nullptr);
}

// --- End to end over a pseudo-terminal

struct PtyUnit_t {
    explicit PtyUnit_t(sim::UnitConfig_t config = Config())
    {
        auto port = std::make_unique<sim::PtyPort_t>();
        path = port->GetSlavePath();
        pty = port.get();
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(std::move(config)), std::move(port), 1000);
    }
    std::string path;
    sim::PtyPort_t* pty = nullptr;  // owned by the unit
    std::unique_ptr<sim::SerialUnit_t> unit;
};


TEST(GpsPty, TheSearchFindsTheUnitAndItsDialogSendsAndReceives)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    vdx::Settings().turnOff.Set(false);
    PtyUnit_t unit, silent;
    silent.unit->SetPresent(false);
    vdx::SerialSearch_t search(true);
    search.Start({silent.path, unit.path, "/nonexistent/tty"});
    std::vector<std::unique_ptr<vdx::SerialGps_t>> found;
    search.Collect(found);
    ASSERT_EQ(found.size(), 1u);
    vdx::SerialGps_t& gps = *found[0];
    EXPECT_EQ(gps.Port(), unit.path);
    const std::string name = "Trailmaster 60 (" + unit.path + ")";  // a serial block cannot carry the name packets
    EXPECT_EQ(gps.Name(), name);
    EXPECT_TRUE(gps.Operations().count(vdx::kSendMaps));
    EXPECT_FALSE(gps.Operations().count(vdx::kSetUnitName));

    udb::Database_t db{udb::Name_t("WPT"), 15};
    Fill(db);
    {
        Closer_t closer(true);
        gps.Send(db, {vdx::kItemWaypoints, vdx::kItemTracks});
    }
    EXPECT_EQ(gps.LastResultText(), "3 waypoints, 1 track were sent to " + name + ".");
    const std::vector<std::uint16_t> commands = unit.unit->WithUnit([](sim::Unit_t& u) { return u.GetCommands(); });
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 8), 1);  // turned off once, at the end
    EXPECT_TRUE(vdx::Settings().turnOff.Get());                      // the box stored on Close
    vdx::Settings().turnOff.Set(false);

    const udb::Database_t* back = nullptr;
    {
        Closer_t closer(false);
        back = &gps.Receive({vdx::kItemWaypoints, vdx::kItemTracks});
    }
    EXPECT_EQ(back->GetWaypoints().size(), 3u);
    EXPECT_EQ(back->GetTracks().size(), 1u);
    const std::int32_t now = glo::Time_t().GetSeconds();
    EXPECT_NEAR(static_cast<double>(gps.GetDateTime().GetSeconds()), static_cast<double>(now), 5.0);
}

TEST(GpsPty, TheWizardSendsMapsToTheUnitOnThePseudoTerminal)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    PtyUnit_t unit;
    vdx::Settings().turnOff.Set(false);
    Transfer_t maps;
    if (!maps.ChooseMaps(2)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    ::setenv("VELMOR_SERIAL_PORTS", unit.path.c_str(), 1);
    std::vector<std::string> names;
    std::vector<std::unique_ptr<vdx::Device_t>> devices;
    app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t> d, const std::string& text) {
        names.push_back(text);
        devices.push_back(std::move(d));
    });
    ::unsetenv("VELMOR_SERIAL_PORTS");
    ASSERT_EQ(names, std::vector<std::string>{"Trailmaster 60 (" + unit.path + ")"});
    auto& gps = dynamic_cast<vdx::SerialGps_t&>(*devices[0]);
    pal::gui::Window_t host;
    QWidget parent;
    host.Attach(&parent);
    ASSERT_NE(gps.CreateSettingsWindow({vdx::kSendMaps}, host), nullptr);
    gps.SettingsWindow()->Choose("57600");
    {
        Closer_t closer(false);
        gps.Send(*maps.params.database, {vdx::kItemMaps});
    }
    EXPECT_EQ(vdx::Settings().serialBaudRate.Get(), "57600");
    const auto region = unit.unit->WithUnit([](sim::Unit_t& u) { return u.RegionImage(); });
    EXPECT_TRUE(unit.unit->WithUnit([](sim::Unit_t& u) { return u.regionComplete; }));
    EXPECT_EQ(gps.LastResultText().rfind(std::to_string(maps.params.maps.maps.size()) + " maps (", 0), 0u) << gps.LastResultText();
    EXPECT_FALSE(region.empty());
}

// A screen shot of a serial unit comes at the speed chosen in the unit's speed window, and the
// line is back at 9600 afterwards, after a good picture and after one the unit spoiled (a piece
// outside the screen): the rates are those the program set on the pseudo-terminal.
TEST(GpsPty, AScreenShotComesAtTheChosenSpeedAndTheLineGoesBackTo9600)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    for (const bool spoiled : {false, true}) {
        SCOPED_TRACE(spoiled ? "spoiled picture" : "good picture");
        sim::UnitConfig_t config = Config();
        // The demo screen's top 12 rows of 80 bytes: its header with 12 rows and its first five
        // pieces of 192 bytes.
        const std::vector<iol::Frame_t> demo = sim::DemoScreenPackets();
        std::vector<std::uint8_t> header = demo.at(0).GetBytes();
        header.at(20) = 12;  // the rows (32-bit, after kind, orientation, flip, bytes per row, bits, width)
        header.at(21) = 0;
        config.screenPackets = {iol::Frame_t(69, header)};
        if (spoiled) {
            // kind 1 (a 4-byte field on this model) at the screen's end, with data past it
            config.screenPackets.emplace_back(69, std::vector<std::uint8_t>{1, 0, 0, 0, 0xC0, 0x03, 0, 0, 0xFF, 0xFF});
        } else {
            config.screenPackets.insert(config.screenPackets.end(), demo.begin() + 1, demo.begin() + 6);
        }
        PtyUnit_t unit(config);
        std::mutex mutex;
        std::vector<std::uint32_t> rates;  // the line's speed as each screen packet went
        unit.unit->SetWriteObserver([&](const iol::Frame_t& frame, std::chrono::steady_clock::time_point) {
            if (frame.id != 69) return;
            std::lock_guard<std::mutex> hold(mutex);
            rates.push_back(unit.pty->GetLineSpeed());
        });
        vdx::SerialSearch_t search(true);
        search.Start({unit.path});
        std::vector<std::unique_ptr<vdx::SerialGps_t>> found;
        search.Collect(found);
        ASSERT_EQ(found.size(), 1u);
        vdx::SerialGps_t& gps = *found[0];
        ASSERT_TRUE(gps.Operations().count(vdx::kCaptureScreen));
        pal::gui::Window_t host;
        QWidget parent;
        host.Attach(&parent);
        ASSERT_NE(gps.CreateSettingsWindow({vdx::kCaptureScreen}, host), nullptr);
        gps.SettingsWindow()->Choose("57600");
        if (spoiled) {
            EXPECT_THROW(gps.CaptureScreen(), vdx::IncompleteTransfer_t);
        } else {
            const bio::Bitmap_t bitmap = gps.CaptureScreen();
            EXPECT_EQ(bitmap.pixels.size(), 12u * 160u);  // 8 bits per pixel in the bitmap
        }
        {
            std::lock_guard<std::mutex> hold(mutex);
            ASSERT_FALSE(rates.empty());
            EXPECT_TRUE(std::all_of(rates.begin(), rates.end(), [](std::uint32_t r) { return r == 57600; }))
                << rates.front() << " ... " << rates.back();
        }
        EXPECT_EQ(unit.pty->GetLineSpeed(), 9600u);
        const std::vector<std::uint16_t> commands = unit.unit->WithUnit([](sim::Unit_t& u) { return u.GetCommands(); });
        EXPECT_EQ(std::count(commands.begin(), commands.end(), 32), 1);  // one screen asked for
        // The unit answers at 9600 again.
        const std::int32_t now = glo::Time_t().GetSeconds();
        EXPECT_NEAR(static_cast<double>(gps.GetDateTime().GetSeconds()), static_cast<double>(now), 5.0);
    }
}

} // namespace

namespace {

TEST(GpsPty, CancelInTheDialogEndsTheTransferAndTheUnitStillAnswers)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    PtyUnit_t unit;
    Transfer_t maps;
    if (!maps.ChooseMaps(2)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    ioa::Protocols_t protocols;
    protocols.entries = ioa::ParseProtocolText(kMapUnit);
    vdx::SerialGps_t gps("Unit", protocols, {}, unit.path);
    QTimer timer;
    timer.setInterval(5);
    bool cancelled = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || cancelled) return;
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text() == "Cancel" && b->isEnabled()) {
                cancelled = true;
                b->click();
            }
    });
    timer.start();
    EXPECT_THROW(gps.Send(*maps.params.database, {vdx::kItemMaps, vdx::kItemWaypoints}), vdx::IncompleteTransfer_t);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(gps.LastResultText(), "");  // a cancel tells nothing
    EXPECT_FALSE(unit.unit->WithUnit([](sim::Unit_t& u) { return u.regionComplete; }));
    // The next exchange finds the unit at 9600.
    const std::int32_t now = glo::Time_t().GetSeconds();
    EXPECT_NEAR(static_cast<double>(gps.GetDateTime().GetSeconds()), static_cast<double>(now), 5.0);
}

} // namespace

namespace {

// The entries of the program's private temporary folder.
std::vector<std::string> TemporaryFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(win::GetTempFolder())) names.push_back(entry.path().string());
    return names;
}

// Cancel at each step of a map send (the index, the image, the upload) ends the transfer within
// a second of the click, leaves no temporary file behind, and the unit answers the next
// exchange.
TEST(GpsPty, CancelAtEveryStepOfAMapSendEndsItAtOnceAndLeavesNothingBehind)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    Transfer_t maps;
    if (!maps.ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    ioa::Protocols_t protocols;
    protocols.entries = ioa::ParseProtocolText(kMapUnit);
    for (const char* step : {"Building the search index", "Building the map image", "Sending the maps"}) {
        SCOPED_TRACE(step);
        PtyUnit_t unit;
        vdx::SerialGps_t gps("Unit", protocols, {}, unit.path);
        QTimer timer;
        timer.setInterval(2);
        std::chrono::steady_clock::time_point clicked;
        bool cancelled = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || cancelled) return;
            bool atStep = false;
            for (const QLabel* label : modal->findChildren<QLabel*>()) atStep = atStep || label->text() == step;
            if (!atStep) return;
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                if (b->text() == "Cancel" && b->isEnabled()) {
                    cancelled = true;
                    clicked = std::chrono::steady_clock::now();
                    b->click();
                }
        });
        timer.start();
        EXPECT_THROW(gps.Send(*maps.params.database, {vdx::kItemMaps, vdx::kItemWaypoints}), vdx::IncompleteTransfer_t);
        ASSERT_TRUE(cancelled);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clicked);
        EXPECT_LT(took.count(), 1000);
        EXPECT_EQ(gps.LastResultText(), "");
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
        // Before the upload the unit was not asked to take a region; during it, the upload was
        // closed with its last packet and no more.
        if (std::string(step) != "Sending the maps")
            EXPECT_TRUE(unit.unit->WithUnit([](sim::Unit_t& u) { return u.regionPackets.empty(); }));
        const std::int32_t now = glo::Time_t().GetSeconds();
        EXPECT_NEAR(static_cast<double>(gps.GetDateTime().GetSeconds()), static_cast<double>(now), 5.0);
    }
}

// A request to end (SIGTERM, as a logout or kill sends it) while the map image is built cancels
// the transfer, closes the program's frame, and leaves no temporary file behind.
TEST(GpsPty, ARequestToEndDuringASendCancelsItAndLeavesNothingBehind)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    Transfer_t maps;
    if (!maps.ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    ioa::Protocols_t protocols;
    protocols.entries = ioa::ParseProtocolText(kMapUnit);
    PtyUnit_t unit;
    vdx::SerialGps_t gps("Unit", protocols, {}, unit.path);
    QDialog frame;
    const app::TerminationWatch_t watch(frame);
    bool raised = false, incomplete = false;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == &frame || raised) return;
        for (const QLabel* label : modal->findChildren<QLabel*>())
            if (label->text() == "Building the map image" && !raised) {
                raised = true;
                ::raise(SIGTERM);
            }
    });
    timer.start();
    QTimer::singleShot(0, &frame, [&] {
        try {
            gps.Send(*maps.params.database, {vdx::kItemMaps});
        } catch (const vdx::IncompleteTransfer_t&) {
            incomplete = true;
        }
    });
    EXPECT_EQ(frame.exec(), QDialog::Rejected);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(incomplete);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// Search again after the unit's port went away: the unit is no longer listed.
TEST(GpsPty, ASearchAfterThePortWentAwayNoLongerListsTheUnit)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    auto unit = std::make_unique<PtyUnit_t>();
    const std::string path = unit->path;
    ::setenv("VELMOR_SERIAL_PORTS", path.c_str(), 1);
    std::vector<std::string> names;
    const auto search = [&] {
        names.clear();
        app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t>, const std::string& name) { names.push_back(name); }, true);
    };
    search();
    EXPECT_EQ(names, std::vector<std::string>{"Trailmaster 60 (" + path + ")"});
    unit.reset();
    search();
    ::unsetenv("VELMOR_SERIAL_PORTS");
    EXPECT_EQ(names, std::vector<std::string>{});
}

// A device that talks, but not as a unit: an NMEA receiver writing its sentences whether asked or
// not. Its bytes never hold a block start (DLE).
struct NmeaTalker_t {
    NmeaTalker_t()
    {
        path = pty.GetSlavePath();
        talker = std::thread([this] {
            const std::string line = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
            const thr::Event_t never(true, false);
            while (!stop) {
                try {
                    pty.Write(reinterpret_cast<const std::uint8_t*>(line.data()), line.size(), 100, never);
                } catch (const std::exception&) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~NmeaTalker_t()
    {
        stop = true;
        talker.join();
    }
    sim::PtyPort_t pty;
    std::string path;
    std::atomic<bool> stop{false};
    std::thread talker;
};

// Of a unit, a silent port and a device whose answer is no unit's, the search lists the unit and
// names the talking port as unreadable; the device dialog's note says where it is.
TEST(GpsPty, ADeviceThatAnswersGarbageIsNamedNotListed)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    PtyUnit_t unit, silent;
    silent.unit->SetPresent(false);
    NmeaTalker_t nmea;
    ::setenv("VELMOR_SERIAL_PORTS", (silent.path + ":" + nmea.path + ":" + unit.path).c_str(), 1);
    for (const bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick search" : "full search");
        std::vector<std::string> names, unreadable;
        app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t>, const std::string& name) { names.push_back(name); }, quick,
                         &unreadable);
        EXPECT_EQ(names, std::vector<std::string>{"Trailmaster 60 (" + unit.path + ")"});
        EXPECT_EQ(unreadable, std::vector<std::string>{nmea.path});
    }
    ::unsetenv("VELMOR_SERIAL_PORTS");
    const std::string note = app::Text(20128, {nmea.path});
    EXPECT_NE(note.find(nmea.path), std::string::npos) << note;
}

// A unit that went away after the search: a screen shot says that it does not answer, not that
// its picture cannot be read.
TEST(GpsPty, AScreenShotOfAUnitThatWentAwaySaysItDoesNotAnswer)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    auto unit = std::make_unique<PtyUnit_t>();
    vdx::SerialSearch_t search(true);
    search.Start({unit->path});
    std::vector<std::unique_ptr<vdx::SerialGps_t>> found;
    search.Collect(found);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0]->Operations().count(vdx::kCaptureScreen));
    unit.reset();
    testing::internal::CaptureStderr();
    EXPECT_THROW(found[0]->CaptureScreen(), vdx::IncompleteTransfer_t);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Moravel: " + app::Text(8604)), std::string::npos) << told;
}

// A USB listing that fails: a driver newer than the program is told (string 5831) and the search
// goes on; another failure goes to the caller, which shows it, once the serial units are in.
TEST(GpsPty, AUsbListingFailureIsToldAndTheSerialUnitsStay)
{
    struct Failing_t : iou::ProviderIntf_t {
        bool future = false;
        std::vector<std::string> ListPaths() override
        {
            if (future) throw iou::FutureApi_t(__FILE__, __LINE__, "driver interface 9");
            throw iou::Exception_t(__FILE__, __LINE__, "the USB bus cannot be listed");
        }
        std::unique_ptr<iou::DeviceIntf_t> Open(const std::string&) override { return nullptr; }
    };
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    PtyUnit_t unit;
    for (const bool future : {true, false}) {
        SCOPED_TRACE(future ? "a newer driver" : "another failure");
        auto provider = std::make_shared<Failing_t>();
        provider->future = future;
        iou::SetProvider(provider);
        ::setenv("VELMOR_SERIAL_PORTS", unit.path.c_str(), 1);
        std::vector<std::string> names;
        testing::internal::CaptureStderr();
        bool threw = false;
        try {
            app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t>, const std::string& name) { names.push_back(name); });
        } catch (const iou::Exception_t& e) {
            threw = true;
            EXPECT_EQ(std::string(e.what()), "the USB bus cannot be listed");
        }
        const std::string told = testing::internal::GetCapturedStderr();
        ::unsetenv("VELMOR_SERIAL_PORTS");
        iou::SetProvider(nullptr);
        EXPECT_EQ(names, std::vector<std::string>{"Trailmaster 60 (" + unit.path + ")"});
        EXPECT_EQ(threw, !future);
        EXPECT_EQ(told.find(app::Text(5831, {"Moravel"})) != std::string::npos, future) << told;
    }
}

// A unit that stops answering in the middle of the maps: the dialog says so instead of a time
// left that only grows, and once it answers again the send goes on to the end.
TEST(GpsPty, AUnitThatStopsAnsweringIsToldOfAndTheSendGoesOnWhenItComesBack)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    vdx::Settings().turnOff.Set(false);
    Transfer_t maps;
    if (!maps.ChooseMaps()) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    ioa::Protocols_t protocols;
    protocols.entries = ioa::ParseProtocolText(kMapUnit);
    PtyUnit_t unit;
    vdx::SerialGps_t gps("Unit", protocols, {}, unit.path);
    const QString silent = QString::fromStdString(app::Text(20512, {"@"})).section('@', 1);  // the text after the per cent
    bool dropped = false, told = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        bool sending = false;
        for (const QLabel* label : modal->findChildren<QLabel*>()) {
            sending = sending || label->text() == "Sending the maps";
            if (dropped && !told && label->text().endsWith(silent)) {
                told = true;
                unit.unit->SetPresent(true);
            }
        }
        const auto* bar = modal->findChild<QProgressBar*>();
        if (sending && !dropped && bar && bar->value() >= 10) {
            dropped = true;
            unit.unit->SetPresent(false);
        }
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text() == "Close" && b->isEnabled()) b->click();
    });
    timer.start();
    gps.Send(*maps.params.database, {vdx::kItemMaps});
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(told);
    EXPECT_TRUE(unit.unit->WithUnit([](sim::Unit_t& u) { return u.regionComplete; }));
}

TEST(GpsPty, AQuickSearchMissesASlowUnitThatAFullSearchFinds)
{
    PtyUnit_t slow;
    slow.unit->SetFaults(sim::Faults_t{0, 0, false, 800});  // every block 800 ms late
    for (const bool quick : {true, false}) {
        vdx::SerialSearch_t search(quick);
        search.Start({slow.path});
        std::vector<std::unique_ptr<vdx::SerialGps_t>> found;
        search.Collect(found);
        EXPECT_EQ(found.size(), quick ? 0u : 1u) << quick;
    }
}

// A unit whose protocol list is too short to tell what it takes (a route protocol without its
// link type) is left out; the search goes on and offers the other unit.
TEST(GpsPty, AUnitWithAShortProtocolListIsLeftOutAndTheOthersFound)
{
    PtyUnit_t good;
    PtyUnit_t shortList(Config("P000 L001 A010 A100 D110 A201 D202 D110"));
    vdx::SerialSearch_t search(true);
    search.Start({shortList.path, good.path});
    std::vector<std::unique_ptr<vdx::SerialGps_t>> found;
    search.Collect(found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Name(), "Trailmaster 60 (" + good.path + ")");
}

} // namespace

#ifdef VELMOR_DEMO_PROGRAM
namespace {

// velmor-demo's simulated unit, run as the user runs it, on the pseudo-terminal it prints.
class DemoUnit_t {
public:
    explicit DemoUnit_t(const QStringList& options)
    {
        process_.start(VELMOR_DEMO_PROGRAM, QStringList{"unit", "--pty"} + options);
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(10000))
            path = QString::fromUtf8(process_.readLine()).trimmed().toStdString();
    }
    ~DemoUnit_t()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) process_.kill();
    }
    std::string path;

private:
    QProcess process_;
};

// The demo unit as Moravel's search finds it through VELMOR_SERIAL_PORTS: it is offered for a
// transfer exactly when its protocol list allows it. Without map memory it takes waypoints only,
// so for maps, routes or tracks it is found but not offered (the device page then says that none
// of the devices found can do the chosen transfer). A second search right after the first (the
// line closed and opened again, as "Search again" does) finds it again.
TEST(GpsPty, TheDemoUnitIsOfferedForTheTransfersItsProtocolsAllowSearchAfterSearch)
{
    const vdx::Operation_t transfers[] = {vdx::kSendMaps,   vdx::kReceiveMapList, vdx::kSendWaypoints, vdx::kReceiveWaypoints,
                                          vdx::kSendRoutes, vdx::kReceiveRoutes,  vdx::kSendTracks,    vdx::kReceiveTracks};
    struct Case {
        QStringList options;
        vdx::OperationSet_t offered;
    };
    const Case cases[] = {
        {{}, {vdx::kSendWaypoints, vdx::kReceiveWaypoints}},
        {{"--map-memory", "64", "--screen"}, {std::begin(transfers), std::end(transfers)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        DemoUnit_t unit(c.options);
        ASSERT_FALSE(unit.path.empty());
        ::setenv("VELMOR_SERIAL_PORTS", ("/nonexistent/tty::" + unit.path).c_str(), 1);
        // Only the unit that takes everything is searched for twice: a quick search lasts two
        // seconds on a machine with a silent serial port of its own.
        const int searches = c.offered.count(vdx::kSendMaps) ? 2 : 1;
        for (int search = 0; search < searches; ++search) {
            std::vector<std::unique_ptr<vdx::Device_t>> devices;
            app::AddGpsUnits([&](std::unique_ptr<vdx::Device_t> d, const std::string&) { devices.push_back(std::move(d)); }, true);
            ASSERT_EQ(devices.size(), 1u) << "search " << search;
            EXPECT_EQ(devices[0]->Name(), "Trailmaster 60 (" + unit.path + ")");
            for (const vdx::Operation_t transfer : transfers)
                EXPECT_EQ(vdx::Meets(devices[0]->Operations(), {transfer}), c.offered.count(transfer) != 0) << transfer;
        }
        ::unsetenv("VELMOR_SERIAL_PORTS");
    }
}

// The demo unit keeps the map image it was sent and gives its map list back from the image's
// map-set file, as a unit does: the maps received are the maps sent.
TEST(GpsPty, TheDemoUnitGivesBackTheListOfTheMapsItWasSent)
{
    DemoUnit_t unit({"--map-memory", "64"});
    ASSERT_FALSE(unit.path.empty());
    Transfer_t t;
    if (!t.ChooseMaps(2)) GTEST_SKIP() << "no Liechtenstein extract in ../shared/data/osm (or no velmor-mapgen)";
    t.params.serialPort = unit.path;
    t.params.serialSpeed = 9600;
    t.params.openLink = [&](const thr::Event_t& terminate) { return std::make_unique<ios::SerialLink_t>(terminate, unit.path, 9600); };
    t.params.items = {vdx::kItemMaps};
    t.Run();
    ASSERT_TRUE(t.outcome.done) << (t.told.empty() ? "" : t.told.back());

    udb::Database_t back(udb::Name_t("WPT"), 15);
    t.params.direction = 1;
    t.params.database = &back;
    t.outcome.done = false;
    t.Run();
    ASSERT_TRUE(t.outcome.done) << (t.told.empty() ? "" : t.told.back());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent, received;
    for (const udb::Map_t& m : t.params.maps.maps) sent.emplace_back(m.productId, m.mapId);
    for (const udb::Map_t& m : back.GetMaps()) received.emplace_back(m.productId, m.mapId);
    std::sort(sent.begin(), sent.end());
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, sent);
}

} // namespace
#endif
