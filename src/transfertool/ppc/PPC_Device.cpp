#include "PPC_Device.h"

#include "iol/IOL_Frame.h"
#include "transfertool/iov/IOV_Waypoint.h"
#include "udb/UDB_Key.h"
#include "udb/UDB_Waypoint.h"

#include <algorithm>
#include <cstring>

namespace ppc {

const std::u16string kLibrary = u"PeltoRAPI";

namespace {

constexpr std::size_t kStorage100 = 76, kStorage110 = 556;
constexpr std::size_t kNameChars = 32, kPathChars = 256;

std::u16string WideField(const std::uint8_t* p, std::size_t chars)
{
    std::u16string text;
    for (std::size_t i = 0; i < chars; ++i) {
        const char16_t c = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

void PutWide(std::uint8_t* p, const std::u16string& text, std::size_t chars)
{
    // Cut to leave room for the terminating zero.
    const std::size_t n = std::min(text.size(), chars - 1);
    for (std::size_t i = 0; i < n; ++i) {
        p[2 * i] = static_cast<std::uint8_t>(text[i]);
        p[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}

// A narrow text field read within its bytes; each byte a character of the 8-bit code page.
std::string NarrowField(const std::uint8_t* p, std::size_t bytes)
{
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, bytes));
    return std::string(reinterpret_cast<const char*>(p), end ? static_cast<std::size_t>(end - p) : bytes);
}

std::vector<std::uint8_t> Bytes32(std::uint32_t v)
{
    std::vector<std::uint8_t> b(4);
    Put32(b.data(), v);
    return b;
}

// The one-byte answer of a store: 0 stored for waypoints and categories.
bool StoredAnswer(const std::vector<std::uint8_t>& reply, std::uint8_t stored)
{
    return reply.size() == 1 && reply[0] == stored;
}

template <class Record>
void ToRecord(Record& record, const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint, std::vector<std::uint8_t>& bytes)
{
    record.FromUdb(key, waypoint);
    iol::FrameStream_t stream;
    record.WriteFields(stream);
    const iol::Frame_t frame(0, stream);
    std::copy_n(frame.GetBytes().begin(), std::min(frame.GetLength(), bytes.size()), bytes.begin());
}

template <class Record>
bool FromRecord(const std::vector<std::uint8_t>& bytes, udb::WaypointId_t& key, udb::Waypoint_t& waypoint)
{
    try {
        Record record;
        const iol::Frame_t frame(0, bytes.data(), bytes.size());
        iol::FrameStream_t stream(frame);
        record.ReadFields(stream);
        if (stream.bad()) return false;
        record.ToUdb(key, waypoint);
        return true;
    } catch (const glo::Exception_t&) {
        return false;  // a record this program cannot read
    }
}

// The remote's failure as the exception of its kind.
[[noreturn]] void ThrowRemoteFailure(const std::string& device, std::uint32_t code, const char* file, unsigned line)
{
    if (code == kErrorFileNotFound || code == kErrorProcNotFound) throw RemoteInstallationError_t(file, line, device, code);
    if (code == kErrorRemoteFailed) throw RemoteError_t(file, line, device, code);
    throw Error_t(file, line, device, code);
}

void OpenConnection(Remote_t& remote)
{
    if (remote.Init(kConnectTimeoutMs) != 0) throw InitializationError_t(__FILE__, __LINE__, "Pocket PC", remote.LastError());
}

} // namespace

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PeltoWaypointD109_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    iov::D109Wpt_t record;
    ToRecord(record, key, waypoint, bytes);
}

bool PeltoWaypointD109_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    return FromRecord<iov::D109Wpt_t>(bytes, key, waypoint);
}

void PeltoWaypointD110_t::FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    iov::D110Wpt_t record;
    ToRecord(record, key, waypoint, bytes);
}

bool PeltoWaypointD110_t::ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const
{
    return FromRecord<iov::D110Wpt_t>(bytes, key, waypoint);
}

void OutputStream_t::Open(Remote_t& remote, const std::u16string& function, const std::vector<std::uint8_t>& request)
{
    glo::Assert(!stream_, "PPC_OutputStream", __LINE__);
    std::unique_ptr<RemoteStream_t> stream;
    if (remote.InvokeStream(kLibrary, function, request, stream) != 0 || !stream)
        ThrowRemoteFailure(deviceName_, remote.LastError(), "PPC_OutputStream", __LINE__);
    stream_ = std::move(stream);
}

void OutputStream_t::Write(const std::uint8_t* bytes, std::size_t count)
{
    if (!stream_) throw Error_t("PPC_OutputStream", __LINE__, deviceName_, kErrorNotConnected);
    std::size_t written = 0;
    if (!stream_->Write(bytes, count, written) || written < count)
        throw Error_t("PPC_OutputStream", __LINE__, deviceName_, kErrorRemoteFailed);
}

void OutputStream_t::Release() noexcept
{
    if (stream_ && !abandoned_) {
        try {
            stream_->Release();
        } catch (...) {
        }
    }
    stream_.reset();
}

Device_t::Device_t() : remote_(MakeRemote()), output_(std::make_unique<OutputStream_t>(name_))
{
    OpenConnection(*remote_);
}

Device_t::~Device_t()
{
    try {
        output_->Release();
        remote_->Uninit();
    } catch (...) {
    }
}

void Device_t::Named(const ProductData_t& product)
{
    if (!product.descriptions.empty()) name_ = product.descriptions.front();
    output_ = std::make_unique<OutputStream_t>(name_);
}

std::vector<std::uint8_t> Device_t::Command(const std::u16string& function, const std::vector<std::uint8_t>& input,
                                            std::size_t bufferSize)
{
    std::vector<std::uint8_t> reply;
    if (remote_->Invoke(kLibrary, function, input, reply) != 0) ThrowRemoteFailure(name_, remote_->LastError(), "PPC_CommandStream", __LINE__);
    if (reply.size() > bufferSize) throw MemoryOverflow_t("PPC_CommandStream", __LINE__, name_);
    return reply;
}

std::vector<std::uint8_t> Device_t::RawInvoke(const std::u16string& function, const std::vector<std::uint8_t>& input, const char* file)
{
    std::vector<std::uint8_t> reply;
    if (remote_->Invoke(kLibrary, function, input, reply) != 0) ThrowRemoteFailure(name_, remote_->LastError(), file, __LINE__);
    return reply;
}

std::uint32_t Device_t::GetWaypointCount()
{
    const auto reply = Command(u"GetWaypointCount", {}, 4);
    glo::Assert(reply.size() == 4, "PPC_DeviceUtilities", __LINE__);
    return Get32(reply.data());
}

std::uint32_t Device_t::GetTrackCount()
{
    const auto reply = Command(u"GetTrackCount", {}, 4);
    glo::Assert(reply.size() == 4, "PPC_DeviceUtilities", __LINE__);
    return Get32(reply.data());
}

std::optional<TrackRecord_t> Device_t::GetTrackDescription(std::uint32_t index)
{
    const auto reply = Command(u"GetTrackDescription", Bytes32(index), iov::kHandheldHeaderSize);
    if (reply.size() != iov::kHandheldHeaderSize) return std::nullopt;
    TrackRecord_t record{};
    std::copy(reply.begin(), reply.end(), record.begin());
    return record;
}

bool Device_t::GetTrackPoints(std::uint32_t track, std::uint32_t first, std::uint32_t count, std::vector<TrackPointRecord_t>& points)
{
    glo::Assert(points.size() == count, "PPC_Device", __LINE__);
    std::vector<std::uint8_t> input(12);
    Put32(input.data(), track);
    Put32(input.data() + 4, first);
    Put32(input.data() + 8, count);
    const auto reply = Command(u"GetTrackPoints", input, std::size_t(count) * iov::kHandheldPointSize);
    if (reply.size() != std::size_t(count) * iov::kHandheldPointSize) return false;
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(reply.begin() + static_cast<std::ptrdiff_t>(i * iov::kHandheldPointSize), iov::kHandheldPointSize, points[i].begin());
    return true;
}

bool Device_t::PutTrack(const TrackRecord_t& track, std::uint32_t& handle)
{
    const auto reply = Command(u"PutTrack", std::vector<std::uint8_t>(track.begin(), track.end()), 4);
    if (reply.size() != 4) return false;
    handle = Get32(reply.data());
    return true;
}

bool Device_t::PutTrackPoints(std::uint32_t handle, const std::vector<TrackPointRecord_t>& points)
{
    std::vector<std::uint8_t> input(8 + points.size() * iov::kHandheldPointSize);
    Put32(input.data(), handle);
    Put32(input.data() + 4, static_cast<std::uint32_t>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        std::copy(points[i].begin(), points[i].end(), input.begin() + static_cast<std::ptrdiff_t>(8 + i * iov::kHandheldPointSize));
    return StoredAnswer(Command(u"PutTrackPoints", input, 1), 1);
}

// Storage locations: the reply in buffers of 16, 32, 64 and 128 records, the first that fits.
template <class Parse>
void ReadStorageLocations(Device_t& device, std::size_t recordSize, std::vector<PeltoStorageLocation_t>& locations, Parse parse)
{
    for (std::size_t k : {1, 2, 4, 8}) {
        std::vector<std::uint8_t> reply;
        try {
            reply = device.Command(u"GetStorageLocations", {}, k * 16 * recordSize);
        } catch (const MemoryOverflow_t&) {
            continue;
        }
        for (std::size_t at = 0; at + recordSize <= reply.size(); at += recordSize) {
            PeltoStorageLocation_t location = parse(reply.data() + at);
            if (location.kind == 1) locations.push_back(std::move(location));
        }
        return;
    }
}

Device100_t::Device100_t() { Named(GetProductData()); }

ProductData_t Device100_t::GetProductData() { return {1, 1, {"Velmor Pelto"}}; }

void Device100_t::GetStorageLocations(std::vector<PeltoStorageLocation_t>& locations)
{
    ReadStorageLocations(*this, kStorage100, locations, [](const std::uint8_t* r) {
        PeltoStorageLocation_t l;
        l.reserved = r[0];
        l.kind = r[1];
        l.freeBytes = Get32(r + 4);
        l.presentBytes = Get32(r + 8);
        l.name = WideField(r + 12, kNameChars);
        return l;
    });
}

std::vector<std::uint8_t> Device100_t::LocationRequest(const PeltoStorageLocation_t& location, std::uint32_t value)
{
    std::vector<std::uint8_t> r(72, 0);
    r[0] = location.kind;
    Put32(r.data() + 4, value);
    PutWide(r.data() + 8, location.name, kNameChars);
    return r;
}

void Device100_t::OpenLocationForWrite(const PeltoStorageLocation_t& location, std::uint32_t imageSize)
{
    Device_t::OpenWrite(LocationRequest(location, imageSize));
}

void Device100_t::GetMapSet(const PeltoStorageLocation_t& location, std::ostream& out)
{
    const auto reply = RawInvoke(u"GetLocationDVH", LocationRequest(location, 0), "PPC_Device100");
    out.write(reinterpret_cast<const char*>(reply.data()), static_cast<std::streamsize>(reply.size()));
}

std::unique_ptr<PeltoWaypoint_t> Device100_t::GetWaypoint(std::uint32_t index)
{
    auto reply = Command(u"GetWaypoint", Bytes32(index), PeltoWaypointD109_t::kSize);
    if (reply.size() != PeltoWaypointD109_t::kSize) return nullptr;
    auto waypoint = std::make_unique<PeltoWaypointD109_t>();
    waypoint->bytes = std::move(reply);
    return waypoint;
}

bool Device100_t::PutWaypoint(const PeltoWaypoint_t& waypoint) { return StoredAnswer(Command(u"PutWaypoint", waypoint.bytes, 1), 0); }

Device110_t::Device110_t() { Named(GetProductData()); }

ProductData_t Device110_t::GetProductData()
{
    const auto reply = Command(u"GetUnitInfo", {}, 44);
    glo::Assert(reply.size() == 44, "PPC_DeviceUtilities", __LINE__);
    return {static_cast<std::uint16_t>(Get32(reply.data())), static_cast<std::uint16_t>(Get32(reply.data() + 36)),
            {NarrowField(reply.data() + 4, 32)}};
}

void Device110_t::GetStorageLocations(std::vector<PeltoStorageLocation_t>& locations)
{
    ReadStorageLocations(*this, kStorage110, locations, [](const std::uint8_t* r) {
        PeltoStorageLocation_t l;
        l.kind = r[0];
        l.freeBytes = Get32(r + 4);
        l.presentBytes = Get32(r + 8);
        // The narrow name in the 8-bit code page, one character a byte.
        for (unsigned char c : NarrowField(r + 12, 32)) l.name.push_back(static_cast<char16_t>(c));
        l.path = WideField(r + 44, kPathChars);
        return l;
    });
}

std::vector<std::uint8_t> Device110_t::LocationRequest(const PeltoStorageLocation_t& location, std::uint32_t value)
{
    std::vector<std::uint8_t> r(516, 0);
    Put32(r.data(), value);
    PutWide(r.data() + 4, location.path, kPathChars);
    return r;
}

void Device110_t::OpenLocationForWrite(const PeltoStorageLocation_t& location, std::uint32_t imageSize)
{
    Device_t::OpenWrite(LocationRequest(location, imageSize));
}

void Device110_t::GetMapSet(const PeltoStorageLocation_t& location, std::ostream& out)
{
    const auto reply = RawInvoke(u"GetLocationDVH", LocationRequest(location, 0), "PPC_Device110");
    out.write(reinterpret_cast<const char*>(reply.data()), static_cast<std::streamsize>(reply.size()));
}

std::unique_ptr<PeltoWaypoint_t> Device110_t::GetWaypoint(std::uint32_t index)
{
    auto reply = Command(u"GetWaypoint", Bytes32(index), PeltoWaypointD110_t::kSize);
    if (reply.size() != PeltoWaypointD110_t::kSize) return nullptr;
    auto waypoint = std::make_unique<PeltoWaypointD110_t>();
    waypoint->bytes = std::move(reply);
    return waypoint;
}

bool Device110_t::PutWaypoint(const PeltoWaypoint_t& waypoint) { return StoredAnswer(Command(u"PutWaypoint", waypoint.bytes, 1), 0); }

void Device110_t::GetWaypointCategories(std::vector<std::string>& names)
{
    const auto reply = Command(u"GetWaypointCategories", {}, kCategoryCount * kCategorySlot);
    glo::Assert(reply.size() == kCategoryCount * kCategorySlot, "PPC_Device110", __LINE__);
    names.resize(std::max(names.size(), kCategoryCount));
    for (std::size_t i = 0; i < kCategoryCount; ++i) {
        // Read within the slot: a name of 17 bytes has no zero.
        const std::string name = NarrowField(reply.data() + i * kCategorySlot, kCategorySlot);
        if (!name.empty()) names[i] = name;
    }
}

bool Device110_t::PutWaypointCategories(const std::vector<std::string>& names)
{
    std::vector<std::uint8_t> input(kCategoryCount * kCategorySlot, 0);
    // At most 16 bytes and the terminating zero a slot, so the handheld never reads past a name.
    for (std::size_t i = 0; i < kCategoryCount && i < names.size(); ++i)
        std::copy_n(names[i].begin(), std::min(names[i].size(), kCategorySlot - 1), input.begin() + static_cast<std::ptrdiff_t>(i * kCategorySlot));
    return StoredAnswer(Command(u"PutWaypointCategories", input, 1), 0);
}

void Device_t::OpenWrite(const std::vector<std::uint8_t>& request) { output_->Open(*remote_, u"OpenLocationForWrite", request); }

std::unique_ptr<Device_t> Connect()
{
    // The probe's own connection, for the version query.
    const std::unique_ptr<Remote_t> probe = MakeRemote();
    OpenConnection(*probe);
    struct Closer_t {
        Remote_t& remote;
        ~Closer_t() { remote.Uninit(); }
    } closer{*probe};
    std::vector<std::uint8_t> reply;
    if (probe->Invoke(kLibrary, u"GetPeltoRAPIVersion", {}, reply) != 0) ThrowRemoteFailure("Pocket PC", probe->LastError(), "PPC_Device", __LINE__);
    if (reply.size() > 4) throw MemoryOverflow_t("PPC_CommandStream", __LINE__, "Pocket PC");
    glo::Assert(reply.size() == 4, "PPC_DeviceUtilities", __LINE__);
    const std::uint32_t version = Get32(reply.data());
    if (version == 100) return std::make_unique<Device100_t>();
    if (version == 110) return std::make_unique<Device110_t>();
    std::string name = "Pocket PC";
    std::vector<std::uint8_t> info;
    if (probe->Invoke(kLibrary, u"GetUnitInfo", {}, info) == 0 && info.size() == 44) name = NarrowField(info.data() + 4, 32);
    throw UnknownApiVersion_t(__FILE__, __LINE__, name, version);
}

} // namespace ppc
