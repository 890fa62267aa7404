// Every unit record reader over one payload: the first byte picks the record and the unit's code
// page. What reads is converted to the database and sent back without failing.

#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/iov/IOV_Text.h"
#include "transfertool/iov/IOV_Waypoint.h"

#include "iol/IOL_Exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Maps 0 to 17 to the listed records and 18 to the default. Waypoint calls it twice with the same
// number to get a second record of the same type.
std::unique_ptr<iov::Waypoint_t> MakeWaypoint(unsigned which)
{
    switch (which % 19) {
    case 0: return std::make_unique<iov::D100Wpt_t>();
    case 1: return std::make_unique<iov::D101Wpt_t>();
    case 2: return std::make_unique<iov::D102Wpt_t>();
    case 3: return std::make_unique<iov::D103Wpt_t>();
    case 4: return std::make_unique<iov::D104Wpt_t>();
    case 5: return std::make_unique<iov::D105Wpt_t>();
    case 6: return std::make_unique<iov::D106Wpt_t>();
    case 7: return std::make_unique<iov::D107Wpt_t>();
    case 8: return std::make_unique<iov::D108Wpt_t>();
    case 9: return std::make_unique<iov::D109Wpt_t>();
    case 10: return std::make_unique<iov::D109BWpt_t>();
    case 11: return std::make_unique<iov::D110Wpt_t>();
    case 12: return std::make_unique<iov::D150Wpt_t>();
    case 13: return std::make_unique<iov::D151Wpt_t>();
    case 14: return std::make_unique<iov::D152Wpt_t>();
    case 15: return std::make_unique<iov::D154Wpt_t>();
    case 16: return std::make_unique<iov::D155Wpt_t>();
    case 17: return std::make_unique<iov::D400Prx_t>();
    default: return std::make_unique<iov::D403Prx_t>();
    }
}

// Takes the bytes through Read and ToUdb into database form, then through FromUdb and Write back
// into a frame. The exceptions caught are the accepted refusals; others end the run.
void Waypoint(unsigned which, const std::uint8_t* data, std::size_t size)
{
    auto record = MakeWaypoint(which);
    record->SetProtocol({'A', 100});
    try {
        record->Read(iol::Frame_t(35, data, size));
        udb::WaypointId_t key;
        udb::Waypoint_t waypoint;
        udb::Path_t path;
        record->ToUdb(key, waypoint);
        // The path is extracted only to exercise GetPath; it takes no part in the way back.
        record->GetPath(path);
        // A fresh record makes sure that what is written comes from the key and waypoint, not from
        // bytes left over by Read. It gets the same protocol as the first one.
        auto back = MakeWaypoint(which);
        back->SetProtocol({'A', 100});
        back->FromUdb(key, waypoint);
        back->Write();
    } catch (const iol::BadFrame_t&) {
    } catch (const iov::WaypointLocked_t&) {
    } catch (const glo::OutOfRange_t&) {  // a latitude beyond the poles
    }
}

// The same round trip for records that carry their own frame id. Key_t and Value_t must fit the
// arguments of the record's ToUdb and FromUdb, which is why some callers pass bool as the value.
template <class Record_t, class Key_t, class Value_t>
void Other(const std::uint8_t* data, std::size_t size)
{
    Record_t record;
    try {
        record.Read(iol::Frame_t(record.id, data, size));
        Key_t key;
        Value_t value;
        record.ToUdb(key, value);
        Record_t back;
        back.FromUdb(key, value);
        back.Write();
    } catch (const iol::BadFrame_t&) {
    } catch (const glo::OutOfRange_t&) {
    }
}

// Kept apart from Other because this record converts to and from a path alone, without a key.
void Link(const std::uint8_t* data, std::size_t size)
{
    iov::D210RteLink_t record;
    try {
        record.Read(iol::Frame_t(98, data, size));
        udb::Path_t path;
        record.ToPath(path);
        iov::D210RteLink_t back;
        back.FromPath(path);
        back.Write();
    } catch (const iol::BadFrame_t&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    // The top bit picks the code page and the low seven bits the record: 0x83 gives page 932 and
    // D103Wpt_t. The object is handed to no reader, but lives until the function returns.
    const iov::UnitCodePage_t codePage(data[0] & 0x80 ? 932 : 1252);
    const unsigned which = data[0] & 0x7F;
    // The selector is skipped only after both uses of it above. The size may now be zero, and the
    // readers are still called.
    ++data;
    --size;
    // Numbers 0 to 18 are the waypoint records and 19 to 25 the others; 26 to 127 run no reader.
    if (which < 19) Waypoint(which, data, size);
    else if (which == 19) Other<iov::D201RteHdr_t, udb::RouteId_t, bool>(data, size);
    else if (which == 20) Other<iov::D202RteHdr_t, udb::RouteId_t, bool>(data, size);
    else if (which == 21) Link(data, size);
    else if (which == 22) Other<iov::D302TrkPt_t, udb::Trackpoint_t, bool>(data, size);
    else if (which == 23) Other<iov::D310TrkHdr_t, udb::TrackId_t, udb::Track_t>(data, size);
    else if (which == 24) Other<iov::D312TrkHdr_t, udb::TrackId_t, udb::Track_t>(data, size);
    else if (which == 25) {
        iov::HandheldHeader_t header{};
        // Input shorter than the header leaves the remaining bytes zero, and bytes beyond the
        // header are ignored.
        for (std::size_t i = 0; i < header.size() && i < size; ++i) header[i] = data[i];
        udb::TrackId_t key;
        udb::Track_t track;
        // No exception is caught around this conversion, so it has to accept any header content.
        iov::HandheldToTrackHeader(header, key, track);
    }
    return 0;
}
