#ifndef VPM_SPOKENNUMBERS_H
#define VPM_SPOKENNUMBERS_H
// VPM_SpokenNumbers.h - distances and numbers as phrase numbers: the unit of the user's distance
// system, the value cut down to the steps prompts use, and the number read out by the rules of the
// voice language.

#include <cstdint>
#include <vector>

namespace vpm {

using Phrases_t = std::vector<std::uint16_t>;

// The callers' contexts.
enum DistanceContext_t : std::int32_t {
    kContextManeuver = 11,
    kContextTarget = 14,
    kContextContinue = 15,
    kContextDrive = 16,
    kContextFinnishDestination = 19,
};

// The number and unit phrases of a distance in metres; units is the distance system (0 statute,
// 1 metric, 2 nautical miles with feet, 3 nautical miles with metres; any other value reads 0
// without unit).
void QueueDistance(Phrases_t& out, std::uint16_t language, std::int32_t units, float metres, std::int32_t context);

// The words of a non-negative value (one decimal below 10; whole numbers from 10 on).
void QueueNumber(Phrases_t& out, std::uint16_t language, double value);
// The same with the second word set, without language rules.
void QueueNumberInSecondSet(Phrases_t& out, double value);

} // namespace vpm

#endif
