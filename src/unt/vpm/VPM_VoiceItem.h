#ifndef VPM_VOICEITEM_H
#define VPM_VOICEITEM_H
// VPM_VoiceItem.h - what the navigator asks the voice to say: a route manoeuvre, a fixed
// instruction or a target, with its distance and direction, and the voice settings of the moment
// it was asked.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vpm {

enum class Instruction_t : std::int32_t {
    Alert = 0,
    ArrivingAtDestination = 1,
    ArrivingAtViaPoint = 2,
    ArriveAtDestination = 3,
    ArriveAtViaPoint = 4,
    BatteryPowerLow = 5,
    Calculating = 6,
    Continue = 7,
    Drive = 8,
    Driving = 9,
    ExternalPowerLost = 10,
    GpsIsOff = 11,
    LostSatelliteReception = 12,
    // 13 is no instruction.
    OffRoute = 14,
    ReadyToNavigate = 15,
    Recalculate = 16,
    Recalculating = 17,
    SearchingForSatellites = 18,
};

enum class Target_t : std::int32_t { ViaPoint = 0, Destination = 1 };

// Direction codes: 0 to 7 the compass points N, NE, E, SE, S, SW, W, NW.
constexpr std::int32_t kNoDirection = 8;
constexpr std::int32_t kOnRight = 9;
constexpr std::int32_t kOnLeft = 10;

// The voice settings a prompt is spoken with, taken on the caller's thread when it is queued, so
// that the voice thread reads no shared settings and writes none.
struct VoiceSnapshot_t {
    std::string installDir;         // the program's installation folder; the voice lies below it
    bool promptAlert = true;        // "VoicePromptAlert": an alert tone before prompts
    std::uint8_t voiceMode = 2;     // "VoiceMode": 0 none, 1 guidance, 2 guidance and status
    std::int32_t distanceUnits = 1; // "DistanceUnitsType": 0 statute, 1 metric, 2 nautical/feet, 3 nautical/metres
};

struct VoiceItem_t {
    std::optional<std::uint8_t> maneuver;
    std::optional<Instruction_t> instruction;
    std::optional<Target_t> target;
    double distance = 0.0;
    std::int32_t direction = kNoDirection;
    bool then = false;
    bool requested = false;
    std::int32_t announcement = 0;
    std::shared_ptr<const VoiceSnapshot_t> settings;
};

} // namespace vpm

#endif
