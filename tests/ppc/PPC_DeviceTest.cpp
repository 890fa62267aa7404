// The handheld library's calls over the simulated Pocket PC: the connection and its versions,
// storage locations, every call's byte blocks, the remote errors, waypoint, category and track
// records, and the map image's write stream.
#include "PPCSIM_Handheld.h"
#include "transfertool/ppc/PPC_Device.h"

#include "geo/GEO_Position.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Waypoint.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Gives each test a fresh simulated handheld and lets it work from two sides: through the device
// that ppc::Connect returns, and through handheld_, whose version, faults and stored data the
// tests set and whose call log and received bytes they read. The version must be set before
// Connect, because it chooses the device. One handheld serves all passes of a version loop, so
// lists and switches that would disturb the next pass are cleared or put back.
class PocketPc : public testing::Test {
protected:
    void SetUp() override
    {
        handheld_ = std::make_shared<ppcsim::Handheld_t>();
        ppcsim::Attach(handheld_);
    }
    // The remote factory is set outside the fixture object and outlives it, so it is emptied here;
    // otherwise a later Connect could still reach this test's handheld.
    void TearDown() override { ppc::SetRemoteFactory({}); }
    std::shared_ptr<ppcsim::Handheld_t> handheld_;
};

TEST_F(PocketPc, TheLibrarysVersionChoosesTheDevice)
{
    for (std::uint32_t version : {100u, 110u}) {
        handheld_->version = version;
        std::unique_ptr<ppc::Device_t> device = ppc::Connect();
        ASSERT_TRUE(device);
        EXPECT_EQ(device->ApiVersion(), version);
        EXPECT_EQ(device->Name(), version == 100 ? "Velmor Pelto" : "Pelto Navigator");
        EXPECT_EQ(handheld_->connections, 1);  // the probe's connection is closed, the device keeps its own
        // The device owns its connection, so the count falls to 0 only when the device is
        // destroyed, and the next pass starts from none again.
        device.reset();
        EXPECT_EQ(handheld_->connections, 0);
    }
    // 101 lies between the two known versions, which shows that a version must match exactly and
    // is not rounded to a neighbour.
    handheld_->version = 101;
    // A try block instead of EXPECT_THROW, because the version and the device name inside the
    // exception are checked too. FAIL is reached only if Connect returns.
    try {
        ppc::Connect();
        FAIL();
    } catch (const ppc::UnknownApiVersion_t& e) {
        EXPECT_EQ(e.Version(), 101u);
        EXPECT_EQ(e.DeviceName(), "Pelto Navigator");
    }
    // Connect left by an exception here, and the connection it had opened to ask for the version
    // must still be closed.
    EXPECT_EQ(handheld_->connections, 0);
    handheld_->attached = false;
    EXPECT_THROW(ppc::Connect(), ppc::InitializationError_t);
    ppc::SetRemoteFactory({});  // no remote interface: nothing is ever attached
    try {
        ppc::Connect();
        FAIL();
    } catch (const ppc::InitializationError_t& e) {
        EXPECT_EQ(e.DeviceName(), "Pocket PC");
    }
}

TEST_F(PocketPc, RemoteFailuresBecomeTheirExceptions)
{
    struct Case {
        std::uint32_t code;
        int kind;  // 0 installation, 1 remote, 2 other
    };
    // Codes 2 and 120 must arrive as installation errors, 1064 as a remote error, and 5 as neither
    // of them but still as a ppc::Error_t.
    for (const Case c : {Case{2, 0}, Case{120, 0}, Case{1064, 1}, Case{5, 2}}) {
        SCOPED_TRACE(c.code);
        handheld_->faults = {};
        auto device = ppc::Connect();
        handheld_->faults[u"GetWaypointCount"] = c.code;
        // Handlers are tried from top to bottom, so the more specific types stand first and
        // Error_t last. With Error_t on top, it would also take the errors meant for the handlers
        // below it.
        try {
            device->GetWaypointCount();
            FAIL();
        } catch (const ppc::RemoteInstallationError_t& e) {
            EXPECT_EQ(c.kind, 0);
            EXPECT_EQ(e.Code(), c.code);
        } catch (const ppc::RemoteError_t&) {
            EXPECT_EQ(c.kind, 1);
        } catch (const ppc::Error_t& e) {
            EXPECT_EQ(c.kind, 2);
            EXPECT_EQ(e.DeviceName(), "Pelto Navigator");
        }
    }
}

TEST_F(PocketPc, StorageLocationsInGrowingBuffersAndOnlyUsableOnes)
{
    for (std::uint32_t version : {100u, 110u}) {
        SCOPED_TRACE(version);
        handheld_->version = version;
        handheld_->storage.clear();
        // The kinds run 1, 0, 2 and repeat, so kind 1 falls on i = 0, 3, 6, 9, 12, 15 and 18,
        // which are the seven locations expected below.
        for (int i = 0; i < 20; ++i)  // more than 16: the first buffer overflows
            handheld_->AddLocation(static_cast<std::uint8_t>(i % 3 == 2 ? 2 : (i % 3 == 1 ? 0 : 1)), 1000u * i, 7, "Card " + std::to_string(i),
                                   u"\\Storage Card " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
        auto device = ppc::Connect();
        // Forgets the calls made by Connect, so that the count below covers only this one request:
        // the try that is too small and the repeat with more room.
        handheld_->calls.clear();
        std::vector<ppc::PeltoStorageLocation_t> locations;
        device->GetStorageLocations(locations);
        EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "GetStorageLocations"), 2);
        ASSERT_EQ(locations.size(), 7u);  // kinds 0 and 2 are left out
        EXPECT_EQ(locations[1].name, u"Card 3");
        // The second usable location is i = 3, hence 1000 * 3 = 3000 free bytes; the room adds the
        // 7 given to AddLocation, and the path letter is 'A' + 3 = 'D'. Version 100 yields an
        // empty path.
        EXPECT_EQ(locations[1].freeBytes, 3000u);
        EXPECT_EQ(locations[1].Room(), 3007u);
        EXPECT_EQ(locations[1].path, version == 100 ? u"" : u"\\Storage Card D");
    }
}

TEST_F(PocketPc, TheImageStreamAndItsRequests)
{
    for (std::uint32_t version : {100u, 110u}) {
        SCOPED_TRACE(version);
        handheld_->version = version;
        handheld_->storage.clear();
        handheld_->AddLocation(1, 1 << 20, 0, "Card", u"\\SD");
        auto device = ppc::Connect();
        std::vector<ppc::PeltoStorageLocation_t> locations;
        device->GetStorageLocations(locations);
        ASSERT_EQ(locations.size(), 1u);
        EXPECT_THROW(device->Write(reinterpret_cast<const std::uint8_t*>("x"), 1), ppc::Error_t);  // not open yet
        device->OpenLocationForWrite(locations[0], 12345);
        const std::vector<std::uint8_t>& r = handheld_->openRequest;
        // Version 100 names the location by kind and name: the kind at byte 0, the image size at
        // byte 4, and from byte 8 the name with two bytes to a character, so 'C' is followed by 0.
        if (version == 100) {
            ASSERT_EQ(r.size(), 72u);
            EXPECT_EQ(r[0], 1);
            EXPECT_EQ(ppc::Get32(r.data() + 4), 12345u);
            EXPECT_EQ(r[8], 'C');
            EXPECT_EQ(r[9], 0);
        } else {
            // Version 110 names the location by its path: the size comes first, and the path fills
            // the other 512 bytes from byte 4, so its second character sits at byte 6.
            ASSERT_EQ(r.size(), 516u);
            EXPECT_EQ(ppc::Get32(r.data()), 12345u);
            EXPECT_EQ(r[4], '\\');
            EXPECT_EQ(r[6], 'S');
        }
        // Only one stream may be open at a time; a second open trips an assertion, while the early
        // Write above throws a ppc::Error_t.
        EXPECT_THROW(device->OpenLocationForWrite(locations[0], 1), glo::Assert_t);
        const std::string bytes(5120, 'm');
        device->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        handheld_->mapSet = {1, 2, 3};
        std::ostringstream set;
        // The map set is fetched while the image stream is still open; the 5120 bytes counted
        // below show that this does not disturb the writing.
        device->GetMapSet(locations[0], set);
        EXPECT_EQ(set.str(), std::string("\x01\x02\x03", 3));
        // Destroying the device ends the stream, so the released flag is checked only after this.
        device.reset();
        EXPECT_TRUE(handheld_->released);
        EXPECT_EQ(handheld_->written.size(), 5120u);
        // An abandoned stream is never released.
        device = ppc::Connect();
        device->OpenLocationForWrite(locations[0], 10);
        device->AbandonStream();
        device.reset();
        EXPECT_FALSE(handheld_->released);
    }
}

TEST_F(PocketPc, WaypointsInTheRecordsOfEachVersion)
{
    for (std::uint32_t version : {100u, 110u}) {
        SCOPED_TRACE(version);
        handheld_->version = version;
        handheld_->waypoints.clear();
        auto device = ppc::Connect();
        udb::Waypoint_t waypoint;
        geo::Position_t p;
        p.SetLatitudeDegrees(47.141);
        p.SetLongitudeDegrees(9.521);
        waypoint.position = p;
        waypoint.comment = "Town hall";
        auto record = device->NewWaypoint();
        // A new record has the full size of its version, 312 or 324 bytes, and is all zero before
        // FromUdb fills it.
        EXPECT_EQ(record->bytes, std::vector<std::uint8_t>(version == 100 ? 312 : 324, 0));
        record->FromUdb(udb::WaypointId_t("VADUZ"), waypoint);
        ASSERT_TRUE(device->PutWaypoint(*record));
        EXPECT_EQ(device->GetWaypointCount(), 1u);
        auto back = device->GetWaypoint(0);
        ASSERT_TRUE(back);
        udb::WaypointId_t key;
        udb::Waypoint_t read;
        ASSERT_TRUE(back->ToUdb(key, read));
        EXPECT_EQ(key.name.GetText(), "VADUZ");
        // The coordinates pass through the handheld's record and may be rounded there, so they are
        // compared within a millionth of a degree, about 0.1 m.
        EXPECT_NEAR(read.position.GetLatitudeDegrees(), 47.141, 1e-6);
        EXPECT_EQ(read.comment, "Town hall");
        // A short record is no waypoint; a refusal answers false.
        handheld_->waypoints.push_back(std::vector<std::uint8_t>(100, 0));
        EXPECT_FALSE(device->GetWaypoint(1));
        handheld_->refuseWaypointFrom = 0;
        EXPECT_FALSE(device->PutWaypoint(*record));
        // Accepts waypoints again; the handheld is kept for the next pass, whose PutWaypoint would
        // otherwise be refused.
        handheld_->refuseWaypointFrom = -1;
    }
}

TEST_F(PocketPc, CategoryNamesOnlyInVersion110)
{
    handheld_->version = 100;
    auto old = ppc::Connect();
    std::vector<std::string> names(16, "Old");
    old->GetWaypointCategories(names);
    EXPECT_EQ(names, std::vector<std::string>(16, "Old"));
    EXPECT_FALSE(old->PutWaypointCategories(names));
    // Version 100 answers false by itself, without sending the call to the handheld.
    EXPECT_EQ(std::count(handheld_->calls.begin(), handheld_->calls.end(), "PutWaypointCategories"), 0);
    old.reset();

    handheld_->version = 110;
    auto device = ppc::Connect();
    names.assign(16, "");
    names[0] = "Sixteen letters!";       // 16: stored with its zero
    names[1] = "Twenty letters long!";   // 20: cut to 16 bytes and the zero
    names[2] = "Fuel";
    ASSERT_TRUE(device->PutWaypointCategories(names));
    // The names lie in slots of 17 bytes, 16 for the text and one for the zero. Slot 0 ends at
    // byte 16 and slot 1 starts at 17, so its last kept letter is at 17 + 15 and its zero at 17 +
    // 16.
    EXPECT_EQ(handheld_->categories[16], 0);
    EXPECT_EQ(handheld_->categories[17 + 16], 0);
    EXPECT_EQ(handheld_->categories[17 + 15], 'l');
    std::vector<std::string> back(16, "Default");
    device->GetWaypointCategories(back);
    EXPECT_EQ(back[0], "Sixteen letters!");
    EXPECT_EQ(back[1], "Twenty letters l");
    // A handheld that fills a slot to its end is read within the slot.
    std::fill_n(handheld_->categories.begin() + 17 * 4, 17, 'Z');
    // Slot 4 covers bytes 68 to 84 and now holds no zero, so the reader has to stop at the slot's
    // length and not run on into slot 5.
    device->GetWaypointCategories(back);
    EXPECT_EQ(back[4], std::string(17, 'Z'));
    EXPECT_EQ(back[2], "Fuel");
    EXPECT_EQ(back[3], "Default");  // an empty slot leaves the name
}

TEST_F(PocketPc, TrackRecords)
{
    auto device = ppc::Connect();
    ppc::TrackRecord_t header{};
    header[8] = 'T';
    std::uint32_t handle = 0;
    ASSERT_TRUE(device->PutTrack(header, handle));
    EXPECT_EQ(handle, 7u);
    std::vector<ppc::TrackPointRecord_t> points(3);
    // Marks the middle point, so that reading from index 1 must find the 9 in the first record
    // returned.
    points[1][0] = 9;
    EXPECT_TRUE(device->PutTrackPoints(handle, points));
    EXPECT_EQ(device->GetTrackCount(), 1u);
    ASSERT_TRUE(device->GetTrackDescription(0));
    EXPECT_EQ((*device->GetTrackDescription(0))[8], 'T');
    EXPECT_FALSE(device->GetTrackDescription(5));
    std::vector<ppc::TrackPointRecord_t> read(2);
    ASSERT_TRUE(device->GetTrackPoints(0, 1, 2, read));
    EXPECT_EQ(read[0][0], 9);
    // Of three points only one is left from index 2 on, so a request for two cannot be met and the
    // answer is false.
    EXPECT_FALSE(device->GetTrackPoints(0, 2, 2, read));  // past the end: another size came back
    handheld_->refusePoints = true;
    EXPECT_FALSE(device->PutTrackPoints(handle, points));
}

} // namespace
