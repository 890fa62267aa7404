// SIM_Unit.cpp - the simulated unit's answers and reports.

#include "SIM_Unit.h"

#include "ioa/IOA_Packet.h"
#include "ioa/upload/IOA_FileSender.h"
#include "ioa/IOA_Vftp.h"
#include "glo/GLO_Exception.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace sim {

namespace {

constexpr double kEarthRadius = 6371008.8;
// This day was a Sunday, so whole weeks counted from it start on Sundays; NextFix relies on that
// when it rounds its day number down to a multiple of 7.
constexpr std::int64_t kPvtEpoch = 631065600;  // 1989-12-31 UTC

// Metres east and north from a to b (small distances).
void OffsetMetres(const TrackPoint_t& a, const TrackPoint_t& b, double& east, double& north)
{
    // A degree of longitude shrinks with the cosine of the latitude, taken here halfway between
    // the points. At 49.6 degrees, 0.001 degree is about 111 m north but only about 72 m east.
    const double lat = (a.latitude + b.latitude) / 2 * M_PI / 180;
    east = (b.longitude - a.longitude) * M_PI / 180 * kEarthRadius * std::cos(lat);
    north = (b.latitude - a.latitude) * M_PI / 180 * kEarthRadius;
}

std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

} // namespace

Unit_t::Unit_t(UnitConfig_t config, Track_t track) : config_(std::move(config)), track_(std::move(track)) {}

namespace {

// The command codes of the user's data: proximity waypoints, routes, tracks, waypoints, categories.
bool IsUserDataCode(std::uint16_t code)
{
    // Handle stores finished transfers and Command sends them back by this same list, so a code
    // added here works in both directions.
    return code == 3 || code == 4 || code == 6 || code == 7 || code == 121;
}

} // namespace

// Dispatches on the packet id and returns the answer frames in sending order; an empty result
// means the unit says nothing. Besides answering, it updates the state that Tick reads
// (reporting_, satellitesAsked_, batterySent_) and the transfer being collected in incoming_.
std::vector<iol::Frame_t> Unit_t::Handle(const iol::Frame_t& frame)
{
    switch (frame.id) {
    case ioa::kPidProductRequest: {
        ++identifications_;
        // A new conversation starts silent, and the battery packet becomes due again. nextPoint_
        // is left alone, so later fixes go on along the track instead of jumping back in time.
        reporting_ = false;
        satellitesAsked_ = false;
        batterySent_ = false;
        ioa::ProductData_t product;
        product.productId = config_.productId;
        product.softwareVersion = config_.softwareVersion;
        product.descriptions = config_.descriptions;
        std::vector<iol::Frame_t> out{product.Write()};
        if (!config_.protocols.empty()) {
            ioa::Protocols_t protocols;
            protocols.entries = ioa::ParseProtocolText(config_.protocols);
            out.push_back(protocols.Write());
        }
        return out;
    }
    case ioa::kPidCommand:
        return Command(ioa::CommandPacket_t(frame).value);
    case ioa::kPidDataRequest: {
        const ioa::DataRqst_t request(frame);
        masks_.push_back(request.GetMask());
        // The latest request decides: a mask with bit 0x80 turns satellite reports on, and a later
        // one without it turns them off again.
        satellitesAsked_ = (request.GetMask() & 0x80) != 0;
        return {};
    }
    case ioa::kPidUnitNameRequest:
        return {ioa::UnitNamePacket_t(config_.unitName).Write()};
    case ioa::kPidUnitName:  // the host names the unit
        config_.unitName = ioa::UnitNamePacket_t(frame).name;
        return {};
    case ioa::kPidRecords:
        // Opens an empty transfer and drops an unfinished one. From here on, frames that reach the
        // default case are collected until the transfer-complete packet or an abort command.
        incoming_.emplace();
        incomingCount_ = ioa::RecordsPacket_t(frame).value;
        return {};
    case ioa::kPidTransferComplete: {
        const std::uint16_t code = ioa::TransferCompletePacket_t(frame).value;
        // The code is known only now, at the end of the transfer. A finished transfer replaces
        // what was held under its code; one with another code, or one that never had a records
        // packet, leaves userData as it was.
        if (incoming_ && IsUserDataCode(code)) {
            userData[code] = *incoming_;
            announcedRecords[code] = incomingCount_;
        }
        incoming_.reset();
        return {};
    }
    case ioa::kPidVftpRequest:
        return FileFetch(frame);
    case 48: {  // a speed request
        std::uint32_t rate = 0;
        iol::FrameStream_t in(frame);
        in.Get(rate);
        iol::FrameStream_t out;
        // The answer only names a rate, either the configured one or an echo of the request; no
        // line is switched here.
        out.Put(config_.acceptedRate.value_or(rate));
        return {iol::Frame_t(49, out)};
    }
    case 875: case 877: case 879: case 881: case 883: case 884: case 886:
        return ImageRequest(frame);
    case ioa::kPidRgnStart:
    {
        ioa::RgnStart_t start;
        start.Read(frame);
        region = start.region;
    }
        // What was recorded of an earlier region goes before the file is opened, so a refused
        // start also leaves no old packets behind.
        regionPackets.clear();
        regionComplete = false;
        if (!OpenRegionFile()) return {ioa::RgnStatus_t(3).Write()};
        regionFile_->Clear();
        return {ioa::RgnStatus_t(config_.regionStatus).Write()};
    case ioa::kPidRgnData:
        if (!StoreRegionData(frame)) return {ioa::RgnStatus_t(3).Write()};
        // Tested for equality after the packet was stored, so the status goes out once: with 5
        // configured, the fifth stored packet is answered with 3 and the sixth gets no answer.
        if (config_.statusAfterPackets != 0 && regionPackets.size() == config_.statusAfterPackets)
            return {ioa::RgnStatus_t(3).Write()};
        return {};
    case ioa::kPidRgnCmplt:
        regionComplete = true;
        return {};
    case ioa::kPidAlmanac: {
        ioa::Protocols_t protocols;
        protocols.entries = ioa::ParseProtocolText(config_.protocols);
        // The entry is built from the unit's own protocol list, as in Almanac(), so both
        // directions use the same protocols. Having its own case, an almanac frame never ends up
        // in incoming_.
        ioa::AlmanacEntry_t entry(protocols);
        entry.Read(frame);
        receivedWeeks_.push_back(entry.week);
        return {};
    }
    default:
        if (incoming_) incoming_->push_back(frame);
        return {};
    }
}

std::vector<iol::Frame_t> Unit_t::Command(std::uint16_t code)
{
    // Recorded before the switch, so commands the unit does not answer are listed too.
    commands_.push_back(code);
    switch (code) {
    case ioa::kCmdAlmanac:
        return Almanac();
    case ioa::kCmdDateTime:
        return {ioa::TimeData_t(glo::Time_t::FromSeconds(NowSeconds() + config_.clockOffset)).Write()};
    case ioa::kCmdUnitId:
        if (!config_.answersUnitId) return {};
        return {ioa::UnitIdPacket_t(config_.unitId).Write()};
    case ioa::kCmdRegionInfo: {
        ioa::VmapRgnInfo_t region;
        region.first = config_.regionNumber;
        region.second = config_.regionMaximumMaps;
        region.third = config_.regionMemory;
        region.kind = config_.regionInfoStatus;
        return {region.Write()};
    }
    case ioa::kCmdStartPvt:
        reporting_ = true;
        return {};
    case ioa::kCmdAbort:
        // Drops only the transfer in progress; finished user data stays, and position reporting
        // goes on.
        incoming_.reset();
        return {};
    case 32:
        return config_.screenPackets;
    default:
        if (IsUserDataCode(code)) return UserData(code);
        return {};
    }
}

std::vector<iol::Frame_t> Unit_t::UserData(std::uint16_t code) const
{
    const auto it = userData.find(code);
    // A code with nothing stored is still answered, with a count of 0 and the transfer-complete
    // packet. The count is the number of frames held, not the one the host announced: two waypoint
    // frames make four frames in all.
    const std::size_t count = it == userData.end() ? 0 : it->second.size();
    std::vector<iol::Frame_t> out{ioa::RecordsPacket_t(static_cast<std::uint16_t>(count)).Write()};
    if (it != userData.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    out.push_back(ioa::TransferCompletePacket_t(code).Write());
    return out;
}

// The accept and the data packets of a file the unit holds (the last one short, empty when the
// length is a multiple of a full packet), or error 2.
std::vector<iol::Frame_t> Unit_t::FileFetch(const iol::Frame_t& request) const
{
    ioa::VftpRequest_t asked;
    asked.Read(request);
    const auto it = config_.files.find(asked.name);
    std::optional<std::vector<std::uint8_t>> fromImage;
    // The region image is asked only when no configured file has the name. It is flushed first
    // because the callback gets a path and reads the file itself, not through regionFile_.
    if (it == config_.files.end() && config_.imageFile && regionFile_ && regionFile_->GetSize() != 0 && regionFile_->Flush())
        fromImage = config_.imageFile(regionFile_->GetPath(), asked.name);
    if (it == config_.files.end() && !fromImage) return {ioa::VftpError_t(2, {}).Write()};
    std::vector<iol::Frame_t> out{ioa::VftpAccept_t().Write()};
    std::uint8_t sequence = config_.firstFileSequence;
    // The early return above guarantees one of the two sources: without fromImage, it points to a
    // configured file.
    const std::vector<std::uint8_t>& bytes = fromImage ? *fromImage : it->second;
    // The loop has no end condition because a packet shorter than the maximum ends it; at never
    // passes the size, as a position equal to it gives an empty last packet. The sequence number
    // is one byte and wraps from 255 to 0.
    for (std::size_t at = 0;; at += ioa::kVftpDataMax) {
        const std::size_t n = std::min(ioa::kVftpDataMax, bytes.size() - at);
        out.push_back(ioa::VftpData_t(sequence++, {bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                   bytes.begin() + static_cast<std::ptrdiff_t>(at + n)}).Write());
        if (n < ioa::kVftpDataMax) break;
    }
    return out;
}

// The image exchanges: names, group lists, definitions, open and close, colours and data in
// pieces of 200 bytes, each reply carrying the next token.
std::vector<iol::Frame_t> Unit_t::ImageRequest(const iol::Frame_t& request)
{
    const auto& b = request.GetBytes();
    // The request starts with a number, low byte first, of four or two bytes: 34 12 reads as
    // 0x1234. Ids use the lower 16 bits, a closed handle all 32; a shorter request counts as 0.
    const std::uint32_t value = b.size() >= 4 ? (b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24)
                                              : b.size() >= 2 ? (b[0] | b[1] << 8) : 0;
    const auto u16 = static_cast<std::uint16_t>(value);
    const auto word = [](std::vector<std::uint8_t>& out, std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::vector<std::uint8_t> out;
    switch (request.id) {
    case 875: {
        // Groups and images are both looked up by id, and a group wins when both have it. An
        // unknown id gets an empty name, which is just the closing zero byte.
        const auto group = config_.imageGroups.find(u16);
        const auto image = config_.images.find(u16);
        const std::string name = group != config_.imageGroups.end() ? group->second.name
                                 : image != config_.images.end() ? image->second.name : std::string();
        out.assign(name.begin(), name.end());
        out.push_back(0);
        return {iol::Frame_t(876, out)};
    }
    case 877: {
        const auto group = config_.imageGroups.find(u16);
        // Each entry takes four bytes, id then kind, so three entries make 12 bytes; an unknown
        // group gives an empty list.
        if (group != config_.imageGroups.end())
            for (const auto& [entry, kind] : group->second.entries) word(out, entry, 2), word(out, kind, 2);
        return {iol::Frame_t(878, out)};
    }
    case 879: {
        const UnitImage_t& i = config_.images.at(u16);
        out = {i.noPalette, i.bpp, i.rotation, 0};
        word(out, static_cast<std::uint16_t>(i.rows), 2);
        word(out, static_cast<std::uint16_t>(i.columns), 2);
        word(out, i.bytesPerRow, 2);
        return {iol::Frame_t(880, out)};
    }
    case 881:
        // Opening sets the image and position that the colour and pixel requests work on, so it
        // has to come before them. Tokens start at 0x1000 plus the id and grow by one with each
        // reply: image 5 opens with 0x1005, and the next reply carries 0x1006.
        openImage_ = u16;
        imageOffset_ = 0;
        token_ = 0x1000u + u16;
        word(out, token_, 4);
        return {iol::Frame_t(882, out)};
    case 883:
        closedImages.push_back(value);
        return {};
    case 886:
        word(out, ++token_, 4);
        for (const auto& c : config_.images.at(openImage_).colours) out.insert(out.end(), c.begin(), c.end());
        return {iol::Frame_t(887, out)};
    default: {  // 884: the next piece of the pixels
        if (!config_.answersImagePixels) return {};
        const std::vector<std::uint8_t>& pixels = config_.images.at(openImage_).pixels;
        word(out, ++token_, 4);
        // 450 bytes of pixels go out as 200, 200 and 50; a further request gets the token alone.
        // Opening the image again restarts at the first byte.
        const std::size_t n = std::min<std::size_t>(200, pixels.size() - imageOffset_);
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(imageOffset_),
                   pixels.begin() + static_cast<std::ptrdiff_t>(imageOffset_ + n));
        imageOffset_ += n;
        return {iol::Frame_t(885, out)};
    }
    }
}

std::vector<iol::Frame_t> Unit_t::Almanac()
{
    ioa::Protocols_t protocols;
    protocols.entries = ioa::ParseProtocolText(config_.protocols);
    std::vector<iol::Frame_t> out{ioa::RecordsPacket_t(32).Write()};
    for (std::uint8_t sat = 0; sat < 32; ++sat) {
        ioa::AlmanacEntry_t entry(protocols);
        entry.satelliteNumber = sat;
        entry.week = config_.almanacWeek;
        // Gives each satellite a value of its own, so that mixed-up entries can be told apart:
        // satellite 5 carries 2.5.
        entry.parameters[0] = sat * 0.5f;
        out.push_back(entry.Write());
    }
    out.push_back(ioa::TransferCompletePacket_t(ioa::kCmdAlmanac).Write());
    return out;
}

// The bytes go where the frame's offset says, read from the frame in place (a whole image
// passes here 250 bytes at a time), no further than the unit's memory.
bool Unit_t::StoreRegionData(const iol::Frame_t& frame)
{
    const std::uint32_t offset = ioa::RgnData_t::ReadOffset(frame);
    const std::uint8_t* bytes = frame.GetData() + 4;
    const std::size_t count = frame.GetLength() - 4;
    // The smaller of the configured limit and the map memory applies; a memory of 0 means no limit
    // from that side. Offset and length are checked together before anything is opened or written,
    // and only stored packets enter regionPackets.
    std::size_t limit = config_.regionImageLimit;
    if (config_.regionMemory != 0) limit = std::min<std::size_t>(limit, config_.regionMemory);
    if (std::size_t{offset} + count > limit || !OpenRegionFile()) return false;
    if (!regionFile_->Write(offset, bytes, count)) return false;
    regionPackets.emplace_back(offset, count);
    return true;
}

bool Unit_t::OpenRegionFile()
{
    try {
        // The file is made once and then reused. After a failure the pointer stays empty, so the
        // next region packet tries again.
        if (!regionFile_) regionFile_ = std::make_shared<RegionFile_t>(config_.regionFile);
        return true;
    } catch (const glo::FileError_t&) {
        return false;  // the unit has no memory to offer: it refuses the region
    }
}

std::vector<std::uint8_t> Unit_t::RegionImage() const { return regionFile_ ? regionFile_->Read() : std::vector<std::uint8_t>{}; }

std::string Unit_t::RegionPath() const { return regionFile_ ? regionFile_->GetPath() : std::string(); }

std::vector<iol::Frame_t> Unit_t::Tick()
{
    // The empty track has to be ruled out first, as the index below is a remainder by the number
    // of points.
    if (!reporting_ || track_.IsEmpty()) return {};
    // Taken before NextFix, which advances nextPoint_, so that the satellite report belongs to the
    // same point as the fix.
    const std::size_t index = nextPoint_ % track_.Points().size();
    std::vector<iol::Frame_t> out{NextFix().Write()};
    const bool a801 = config_.protocols.find("A801") != std::string::npos;
    if (config_.sendsSatellites && (satellitesAsked_ || a801)) out.push_back(Satellites(index).Write());
    if (config_.sendsBattery && !batterySent_) {
        batterySent_ = true;
        out.push_back(iol::Frame_t(ioa::kPidBattery, std::vector<std::uint8_t>{1, 80}));
    }
    return out;
}

ioa::PvtData_t Unit_t::NextFix()
{
    const std::size_t size = track_.Points().size();
    // n keeps counting over all rounds and gives the time through Track_t::At, while index is the
    // place within the round and decides whether a next point exists.
    const std::size_t n = nextPoint_++;
    const std::size_t index = n % size;
    const TrackPoint_t point = track_.At(n);
    ioa::PvtData_t pvt;
    pvt.fixType = 3;
    pvt.latitude = point.latitude * M_PI / 180;
    pvt.longitude = point.longitude * M_PI / 180;
    pvt.altitude = static_cast<float>(point.elevation);
    pvt.mslHeight = 0;
    pvt.horizontalError = 6;
    pvt.leapSeconds = 18;
    const std::int64_t gps = point.time - kPvtEpoch + pvt.leapSeconds;
    // The integer division drops the days since Sunday: 10 days and 5 seconds after the epoch give
    // weekStartDays 7 and timeOfWeek 3 * 86400 + 5 = 259205.
    pvt.weekStartDays = static_cast<std::int32_t>((gps / 86400) / 7 * 7);
    pvt.timeOfWeek = static_cast<double>(gps - static_cast<std::int64_t>(pvt.weekStartDays) * 86400);
    // The last point of a round has no velocity: the next round starts over elsewhere.
    if (index + 1 < size) {
        const TrackPoint_t next = track_.At(n + 1);
        double east = 0, north = 0;
        OffsetMetres(point, next, east, north);
        const double dt = static_cast<double>(next.time - point.time);
        // Points with equal or falling times give no velocity, which also avoids a division by
        // zero.
        if (dt > 0) {
            pvt.eastVelocity = static_cast<float>(east / dt);
            pvt.northVelocity = static_cast<float>(north / dt);
        }
    }
    sentFixes_.push_back(pvt);
    return pvt;
}

ioa::SatDataMsg_t Unit_t::Satellites(std::size_t index) const
{
    ioa::SatDataMsg_t report;
    for (std::size_t i = 0; i < report.satellites.size(); ++i) {
        auto& sat = report.satellites[i];
        sat.satelliteNumber = static_cast<std::uint8_t>(i * 2 + 1);
        // The strength runs from 3000 to 3900 and shifts with the track point, so successive
        // reports differ; azimuth moves on by one degree a point. The same index always gives the
        // same report.
        sat.signalStrength = static_cast<std::int16_t>(3000 + 100 * ((i + index) % 10));
        sat.elevation = static_cast<std::uint8_t>(10 + 6 * i);
        sat.azimuth = static_cast<std::uint16_t>((30 * i + index) % 360);
        sat.status = i < 8 ? 3 : 1;
    }
    return report;
}

} // namespace sim
