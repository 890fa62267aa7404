#ifndef SIM_UNIT_H
#define SIM_UNIT_H
// SIM_Unit.h - what a simulated GPS unit says, whatever carries its frames: its identity and
// protocols, answers to the host's requests (almanac, date and time, unit id and name, region
// information) and, once asked, a fix every period from its track with satellite reports.
// Thread-compatible: its face (serial line, USB device, direct link) serialises the calls.

#include "SIM_RegionFile.h"
#include "SIM_Track.h"
#include "iol/IOL_Frame.h"
#include "ioa/IOA_Pvt.h"

#include <cstdint>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// An image the unit stores: its definition, colours (red, green, blue, reserved) and pixels.
struct UnitImage_t {
    std::string name;
    std::uint8_t noPalette = 0, bpp = 8, rotation = 0;
    std::int16_t rows = 0, columns = 0;
    std::uint16_t bytesPerRow = 0;
    std::vector<std::array<std::uint8_t, 4>> colours;
    std::vector<std::uint8_t> pixels;
};
// A group of images: its name and its entries (id, kind; kind 2 is a group).
struct UnitImageGroup_t {
    std::string name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;
};

struct UnitConfig_t {
    std::uint16_t productId = 160;
    std::int16_t softwareVersion = 320;
    std::vector<std::string> descriptions{"Trailmaster 60 Software Version 3.20"};
    // Empty: the unit stays silent when asked for its protocols.
    std::string protocols = "P000 L001 A010 A100 D110 A500 D501 A600 D600 A700 D700 A800 D800 A801";
    bool answersUnitId = true;
    std::uint32_t unitId = 3456789012u;
    std::string unitName = "Boat";
    std::uint16_t almanacWeek = 2300;
    // Seconds the unit's clock is off the computer's.
    std::int32_t clockOffset = 0;
    // Satellite reports with every fix once asked (or always with A801).
    bool sendsSatellites = true;
    // Sends packet 167 once after position reporting starts.
    bool sendsBattery = false;
    // The files a host may fetch by name, and the sequence number of the first data packet.
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::uint8_t firstFileSequence = 0;
    // A file the host asks for that is not among the files above, read from the map image the
    // unit holds (the region the host sent last, by its file): none when the image has no such
    // file. Unset,
    // the unit serves the files above only.
    std::function<std::optional<std::vector<std::uint8_t>>(const std::string& imagePath, const std::string& name)> imageFile;
    // The answer to a region start (0 takes the region), and a status the unit sends after that
    // many data packets (0: never), as a unit that gives up in the middle.
    std::int16_t regionStatus = 0;
    std::size_t statusAfterPackets = 0;
    // The most region image the unit holds (and no more than its map memory when it has one): a
    // data packet that would end beyond it is not stored and answered with status 3 (the unit
    // gives up), whatever offset it names.
    std::size_t regionImageLimit = std::size_t{256} << 20;
    // The file the region the host sends is kept in; empty: a temporary file of the unit's own,
    // removed with the unit.
    std::string regionFile;
    // The rate the unit answers to a speed request (none: the rate asked for); it moves its own
    // line there once the host has the answer, and back to 9600 after half a second of silence.
    std::optional<std::uint32_t> acceptedRate;
    // The map region information it answers (command 63): region number, most maps, map memory
    // in bytes and status (2: the unit has no map region to offer).
    std::uint16_t regionNumber = 1;
    std::uint16_t regionMaximumMaps = 0;
    std::uint32_t regionMemory = 0;
    std::uint8_t regionInfoStatus = 2;
    // The screen packets the unit sends when asked for its screen (command 32).
    std::vector<iol::Frame_t> screenPackets;
    // The unit's images by id and its image groups by id (0 the top).
    std::map<std::uint16_t, UnitImage_t> images;
    std::map<std::uint16_t, UnitImageGroup_t> imageGroups;
    // False: the unit stops answering once asked for the pixels of an image (a stalled unit).
    bool answersImagePixels = true;
};

class Unit_t {
public:
    explicit Unit_t(UnitConfig_t config, Track_t track = Track_t::Circle());

    // The frames to send in answer to one frame of the host.
    std::vector<iol::Frame_t> Handle(const iol::Frame_t& frame);
    // The frames of one period: a fix (and satellite report) once reporting was started.
    std::vector<iol::Frame_t> Tick();
    bool IsReporting() const noexcept { return reporting_; }
    // The host opened the conversation again (product request): reporting stops until asked.
    int GetIdentifications() const noexcept { return identifications_; }
    const UnitConfig_t& GetConfig() const noexcept { return config_; }
    // Every command code received, in order.
    const std::vector<std::uint16_t>& GetCommands() const noexcept { return commands_; }
    const std::vector<std::uint16_t>& GetDataRequestMasks() const noexcept { return masks_; }
    // The almanac weeks the host sent to the unit.
    const std::vector<std::uint16_t>& GetReceivedAlmanacWeeks() const noexcept { return receivedWeeks_; }
    // The fixes sent, in order.
    const std::vector<ioa::PvtData_t>& GetSentFixes() const noexcept { return sentFixes_; }

    // The user data the unit holds, as the data frames of one transfer per command code (3
    // proximity waypoints, 4 routes, 6 tracks, 7 waypoints, 121 category names): what the host
    // sent last under that code, or what a test put there. Asked with the code, the unit sends
    // them back between a records packet and a transfer-complete packet.
    std::map<std::uint16_t, std::vector<iol::Frame_t>> userData;
    // The count the host's records packet announced for the transfer kept under each code.
    std::map<std::uint16_t, std::uint16_t> announcedRecords;

    // The region the host sent: its number, each data packet's offset and length, and whether
    // the host closed it. Its image (0xFF where nothing was written) is kept in a file: copies
    // of the unit share it.
    std::optional<std::uint16_t> region;
    std::vector<std::uint8_t> RegionImage() const;
    // The file of the region image; empty before a region came.
    std::string RegionPath() const;
    std::vector<std::pair<std::uint32_t, std::size_t>> regionPackets;
    bool regionComplete = false;
    // The image handles the host closed.
    std::vector<std::uint32_t> closedImages;

private:
    std::vector<iol::Frame_t> Command(std::uint16_t code);
    // False when the packet would end beyond the configured limit (nothing is stored then).
    bool StoreRegionData(const iol::Frame_t& frame);
    // The region's file, made on first use; false when it cannot be made.
    bool OpenRegionFile();
    std::vector<iol::Frame_t> Almanac();
    std::vector<iol::Frame_t> UserData(std::uint16_t code) const;
    std::vector<iol::Frame_t> FileFetch(const iol::Frame_t& request) const;
    std::vector<iol::Frame_t> ImageRequest(const iol::Frame_t& request);
    ioa::PvtData_t NextFix();
    ioa::SatDataMsg_t Satellites(std::size_t index) const;

    UnitConfig_t config_;
    Track_t track_;
    std::size_t nextPoint_ = 0;
    bool reporting_ = false;
    bool satellitesAsked_ = false;
    bool batterySent_ = false;
    int identifications_ = 0;
    std::vector<std::uint16_t> commands_;
    std::vector<std::uint16_t> masks_;
    std::vector<std::uint16_t> receivedWeeks_;
    std::vector<ioa::PvtData_t> sentFixes_;
    // The data frames of the transfer the host is sending (after its records packet).
    std::optional<std::vector<iol::Frame_t>> incoming_;
    std::uint16_t incomingCount_ = 0;
    // The image being read: its id and how much of it went.
    std::uint16_t openImage_ = 0;
    std::size_t imageOffset_ = 0;
    std::uint32_t token_ = 0;
    std::shared_ptr<RegionFile_t> regionFile_;
};

} // namespace sim

#endif
