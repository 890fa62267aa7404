#ifndef TESTS_SUPPORT_SUP_MAPTIDE_H
#define TESTS_SUPPORT_SUP_MAPTIDE_H
// SUP_MapTide.h - writes the tide table of an LBL subfile and the data of its tide points, as
// the engine's tide reader takes them: station records (time offset, mean level) each followed
// by its harmonic constituents, and the block A of a tide point (type 0x1D) naming its station,
// with the time and height corrections of a subordinate station (subtype 1).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

// One harmonic constant as the map holds it.
struct TideConstant_t {
    std::uint8_t number = 0;      // the prediction's constituent number, 0 to 202
    std::uint16_t amplitude = 0;  // thousandths of a foot, at most 32767
    std::uint16_t phase = 0;      // 12 bits: 4096 to the full circle, at the station's time offset
};

struct TideStationRecord_t {
    std::int16_t minutes = 0;    // the station's time minus UTC, -959 to 959
    std::uint16_t meanLevel = 0; // thousandths of a foot
    std::vector<TideConstant_t> constants;  // at least one
};

// What a subordinate station's point changes of its reference station's high and low waters.
struct TideCorrection_t {
    std::int16_t hwTime = 0, lwTime = 0;          // minutes, -1024 to 1023
    std::uint16_t hwRatio = 100, lwRatio = 100;   // percent, 0 to 511
    std::int16_t hwHeight = 0, lwHeight = 0;      // tenths of a foot, -256 to 255
};

// Whether the point can carry the correction: ratios or height differences of high and low
// water may differ, not both at once.
bool TideCorrectionFits(const TideCorrection_t& c);

class TideTableBuilder_t {
public:
    // Appends a station and returns its offset in the table; std::invalid_argument for a record
    // the table cannot hold (no constants, an offset, amplitude or number out of range).
    std::uint32_t AddStation(const TideStationRecord_t& station);
    const std::string& Bytes() const noexcept { return bytes_; }

private:
    std::string bytes_;
};

// The block A of a tide point's properties (its packed length first) for a table of
// `tableLength` bytes: the station's offset, and for a subordinate station its corrections;
// a text entity id goes in the block's 24-bit value. std::invalid_argument for a table too long
// to be indexed or a correction that does not fit.
std::string TidePointBlock(std::uint32_t station, std::uint32_t tableLength,
                           const std::optional<TideCorrection_t>& correction = std::nullopt,
                           std::optional<std::uint32_t> textId = std::nullopt);

// A point-properties record of a map whose global field mask holds block A alone (word 0x40):
// the name's label, then the block.
std::string TidePointProps(std::uint32_t nameLabel, const std::string& block);
constexpr std::uint32_t kTidePointPropsWord = 0x40;

// The phase of a constant at a station whose clock is `zoneMinutes` ahead of UTC, from its phase
// at a clock `meridianMinutes` ahead of UTC (degrees, speed in degrees an hour), in 12 bits.
std::uint16_t TidePhase(double degrees, double speed, int zoneMinutes, int meridianMinutes);

} // namespace support

#endif
