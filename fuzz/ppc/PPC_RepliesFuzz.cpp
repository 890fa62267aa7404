// Fuzz target: what a Pocket PC handheld answers. Each remote call takes its reply from the input
// (a length byte, then that many bytes times four); the library's version comes first. The
// device's reads (storage locations, waypoints, category names, track descriptions and points)
// and their conversions must fail cleanly on any reply.
#include "glo/GLO_Exception.h"
#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/ppc/PPC_Device.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Track.h"
#include "udb/UDB_Waypoint.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Input_t {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    // The next reply, or false when the input is used up.
    bool Next(std::vector<std::uint8_t>& reply)
    {
        if (at >= size) return false;
        const std::size_t length = std::size_t(data[at]) * 4;
        ++at;
        const std::size_t n = std::min<std::size_t>(length, size - at);
        reply.assign(data + at, data + at + n);
        at += n;
        return true;
    }
};

class FuzzRemote_t : public ppc::Remote_t {
public:
    explicit FuzzRemote_t(std::shared_ptr<Input_t> in) : in_(std::move(in)) {}
    std::int32_t Init(std::uint32_t) override { return 0; }
    void Uninit() override {}
    std::int32_t Invoke(const std::u16string&, const std::u16string&, const std::vector<std::uint8_t>&,
                        std::vector<std::uint8_t>& reply) override
    {
        return in_->Next(reply) ? 0 : -1;
    }
    std::int32_t InvokeStream(const std::u16string&, const std::u16string&, const std::vector<std::uint8_t>&,
                              std::unique_ptr<ppc::RemoteStream_t>&) override
    {
        return -1;
    }
    std::uint32_t LastError() const override { return ppc::kErrorRemoteFailed; }

private:
    std::shared_ptr<Input_t> in_;
};

void ReadAll(ppc::Device_t& device)
{
    std::vector<ppc::PeltoStorageLocation_t> locations;
    device.GetStorageLocations(locations);
    for (std::uint32_t i = 0; i < 4; ++i)
        if (auto w = device.GetWaypoint(i)) {
            udb::WaypointId_t key;
            udb::Waypoint_t waypoint;
            w->ToUdb(key, waypoint);
        }
    std::vector<std::string> names(16);
    try {
        device.GetWaypointCategories(names);
    } catch (const glo::Assert_t&) {
    }
    for (std::uint32_t t = 0; t < 2; ++t) {
        const auto header = device.GetTrackDescription(t);
        if (!header) continue;
        udb::TrackId_t key;
        udb::Track_t track;
        iov::HandheldToTrackHeader(*header, key, track);
        std::vector<ppc::TrackPointRecord_t> points(3);
        if (device.GetTrackPoints(t, 0, 3, points))
            for (const auto& record : points) {
                udb::Trackpoint_t point;
                bool newTrack = false;
                iov::HandheldToTrackPoint(record, point, newTrack);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto input = std::make_shared<Input_t>(Input_t{data, size});
    ppc::SetRemoteFactory([input] { return std::make_unique<FuzzRemote_t>(input); });
    try {
        const std::unique_ptr<ppc::Device_t> device = ppc::Connect();
        ReadAll(*device);
    } catch (const glo::Exception_t&) {
        // every failure of a reply is one of ours: an assertion of a fixed size included
    }
    ppc::SetRemoteFactory({});
    return 0;
}
