#ifndef PPC_DEVICE_H
#define PPC_DEVICE_H
// PPC_Device.h - the desktop side of the handheld's library "PeltoRAPI": one device object per
// transfer with its own connection, in the two library versions 100 and 110 (their storage
// records, location requests and waypoint records differ), the write stream of the map image,
// and the waypoint and track records.

#include "PPC_Exceptions.h"
#include "PPC_Remote.h"
#include "glo/GLO_NonCopyable.h"
#include "transfertool/iov/IOV_RouteTrack.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace udb {
class WaypointId_t;
class Waypoint_t;
}

namespace ppc {

extern const std::u16string kLibrary;  // "PeltoRAPI"
constexpr std::uint32_t kConnectTimeoutMs = 2000;
constexpr std::size_t kCategoryCount = 16;
constexpr std::size_t kCategorySlot = 17;

struct PeltoStorageLocation_t {
    std::uint8_t reserved = 0;
    std::uint8_t kind = 0;            // 1: can hold a map image
    std::uint32_t freeBytes = 0;
    std::uint32_t presentBytes = 0;   // of the map image stored there now
    std::u16string name;
    std::u16string path;              // empty for version 100
    // The room a new map image has there.
    std::uint64_t Room() const noexcept { return std::uint64_t(freeBytes) + presentBytes; }
};

struct ProductData_t {
    std::uint16_t productId = 0;
    std::uint16_t softwareVersion = 0;
    std::vector<std::string> descriptions;
};

// A waypoint record of the handheld: D109 bytes in 312 (version 100), D110 bytes in 324 (110).
class PeltoWaypoint_t {
public:
    explicit PeltoWaypoint_t(std::size_t size) : bytes(size, 0) {}
    virtual ~PeltoWaypoint_t() = default;
    virtual void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) = 0;
    // False when the record does not hold a waypoint this program can read.
    virtual bool ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const = 0;
    std::vector<std::uint8_t> bytes;
};

class PeltoWaypointD109_t : public PeltoWaypoint_t {
public:
    static constexpr std::size_t kSize = 312;
    PeltoWaypointD109_t() : PeltoWaypoint_t(kSize) {}
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    bool ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
};

class PeltoWaypointD110_t : public PeltoWaypoint_t {
public:
    static constexpr std::size_t kSize = 324;
    PeltoWaypointD110_t() : PeltoWaypoint_t(kSize) {}
    void FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint) override;
    bool ToUdb(udb::WaypointId_t& key, udb::Waypoint_t& waypoint) const override;
};

// The remote write stream of the map image (at most one a device).
class OutputStream_t {
public:
    explicit OutputStream_t(std::string deviceName) : deviceName_(std::move(deviceName)) {}
    void Open(Remote_t& remote, const std::u16string& function, const std::vector<std::uint8_t>& request);
    void Write(const std::uint8_t* bytes, std::size_t count);
    void Abandon() noexcept { abandoned_ = true; }
    bool IsAbandoned() const noexcept { return abandoned_; }
    bool IsOpen() const noexcept { return stream_ != nullptr; }
    // Finishes an open stream unless it was abandoned.
    void Release() noexcept;

private:
    std::string deviceName_;
    std::unique_ptr<RemoteStream_t> stream_;
    bool abandoned_ = false;
};

using TrackRecord_t = iov::HandheldHeader_t;
using TrackPointRecord_t = iov::HandheldPoint_t;

class Device_t : public glo::NonCopyable_t {
public:
    virtual ~Device_t();

    const std::string& Name() const noexcept { return name_; }
    virtual std::uint32_t ApiVersion() const = 0;
    virtual ProductData_t GetProductData() = 0;
    virtual void GetStorageLocations(std::vector<PeltoStorageLocation_t>& locations) = 0;
    virtual void OpenLocationForWrite(const PeltoStorageLocation_t& location, std::uint32_t imageSize) = 0;
    virtual void GetMapSet(const PeltoStorageLocation_t& location, std::ostream& out) = 0;
    virtual std::unique_ptr<PeltoWaypoint_t> NewWaypoint() const = 0;
    virtual std::unique_ptr<PeltoWaypoint_t> GetWaypoint(std::uint32_t index) = 0;
    virtual bool PutWaypoint(const PeltoWaypoint_t& waypoint) = 0;
    virtual void GetWaypointCategories(std::vector<std::string>& names) = 0;
    virtual bool PutWaypointCategories(const std::vector<std::string>& names) = 0;

    std::uint32_t GetWaypointCount();
    std::uint32_t GetTrackCount();
    std::optional<TrackRecord_t> GetTrackDescription(std::uint32_t index);
    // points must hold count records; false unless count records came back.
    bool GetTrackPoints(std::uint32_t track, std::uint32_t first, std::uint32_t count, std::vector<TrackPointRecord_t>& points);
    bool PutTrack(const TrackRecord_t& track, std::uint32_t& handle);
    bool PutTrackPoints(std::uint32_t handle, const std::vector<TrackPointRecord_t>& points);
    void Write(const std::uint8_t* bytes, std::size_t count) { output_->Write(bytes, count); }
    void AbandonStream() noexcept { output_->Abandon(); }

    // The remote call of every operation but the map image's: the reply, which must fit
    // bufferSize bytes (MemoryOverflow_t otherwise).
    std::vector<std::uint8_t> Command(const std::u16string& function, const std::vector<std::uint8_t>& input,
                                      std::size_t bufferSize);

protected:
    // Opens the device's own connection; InitializationError_t when it cannot.
    Device_t();
    // Takes the first description of the product data as the device's name, and makes the
    // output stream.
    void Named(const ProductData_t& product);
    Remote_t& Remote() { return *remote_; }
    // The remote call whose reply is the map set (no size limit but the remote's own).
    std::vector<std::uint8_t> RawInvoke(const std::u16string& function, const std::vector<std::uint8_t>& input, const char* file);
    // Opens the output stream of the map image with a location request.
    void OpenWrite(const std::vector<std::uint8_t>& request);

private:
    std::string name_ = "Pocket PC";
    std::unique_ptr<Remote_t> remote_;
    std::unique_ptr<OutputStream_t> output_;
};

class Device100_t : public Device_t {
public:
    Device100_t();
    std::uint32_t ApiVersion() const override { return 100; }
    ProductData_t GetProductData() override;
    void GetStorageLocations(std::vector<PeltoStorageLocation_t>& locations) override;
    void OpenLocationForWrite(const PeltoStorageLocation_t& location, std::uint32_t imageSize) override;
    void GetMapSet(const PeltoStorageLocation_t& location, std::ostream& out) override;
    std::unique_ptr<PeltoWaypoint_t> NewWaypoint() const override { return std::make_unique<PeltoWaypointD109_t>(); }
    std::unique_ptr<PeltoWaypoint_t> GetWaypoint(std::uint32_t index) override;
    bool PutWaypoint(const PeltoWaypoint_t& waypoint) override;
    void GetWaypointCategories(std::vector<std::string>&) override {}
    bool PutWaypointCategories(const std::vector<std::string>&) override { return false; }
    static std::vector<std::uint8_t> LocationRequest(const PeltoStorageLocation_t& location, std::uint32_t value);
};

class Device110_t : public Device_t {
public:
    Device110_t();
    std::uint32_t ApiVersion() const override { return 110; }
    ProductData_t GetProductData() override;
    void GetStorageLocations(std::vector<PeltoStorageLocation_t>& locations) override;
    void OpenLocationForWrite(const PeltoStorageLocation_t& location, std::uint32_t imageSize) override;
    void GetMapSet(const PeltoStorageLocation_t& location, std::ostream& out) override;
    std::unique_ptr<PeltoWaypoint_t> NewWaypoint() const override { return std::make_unique<PeltoWaypointD110_t>(); }
    std::unique_ptr<PeltoWaypoint_t> GetWaypoint(std::uint32_t index) override;
    bool PutWaypoint(const PeltoWaypoint_t& waypoint) override;
    void GetWaypointCategories(std::vector<std::string>& names) override;
    bool PutWaypointCategories(const std::vector<std::string>& names) override;
    static std::vector<std::uint8_t> LocationRequest(const PeltoStorageLocation_t& location, std::uint32_t value);
};

// Opens the road to the attached handheld: the device of its library's version, owned by the
// caller. InitializationError_t without one, UnknownApiVersion_t for a version other than 100
// and 110.
std::unique_ptr<Device_t> Connect();

// Little-endian helpers of the records.
std::uint32_t Get32(const std::uint8_t* p);
void Put32(std::uint8_t* p, std::uint32_t v);

} // namespace ppc

#endif
