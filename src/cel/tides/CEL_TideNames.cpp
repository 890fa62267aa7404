// CEL_TideNames.cpp - the constituent number of a harmonic constant known by its name and
// speed, as harmonic data files give them.

#include "cel/tides/CEL_Tides.h"

#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Numbers 0 to 36 are the standard set, in its order.
constexpr const char* kStandard[37] = {"M2",  "S2",  "N2",  "K1",   "M4",  "O1",   "M6",  "MK3", "S4",  "MN4",
                                       "NU2", "S6",  "MU2", "2N2",  "OO1", "LDA2", "S1",  "M1",  "J1",  "MM",
                                       "SSA", "SA",  "MSF", "MF",   "RHO1", "Q1",  "T2",  "R2",  "2Q1", "P1",
                                       "2SM2", "M3", "L2",  "2MK3", "K2",  "M8",   "MS4"};
constexpr double kSameSpeed = 2e-5;  // degrees an hour

const std::array<float, kTideConstituentCount>& Speeds()
{
    static std::array<float, kTideConstituentCount> speeds{};
    static std::once_flag once;
    std::call_once(once, [] {
        tide_astro astro;
        tide_base_constituents(tide_day_start(2000, 1, 1), astro);
        for (int i = 0; i < kTideConstituentCount; ++i) {
            tide_speed_arg c;
            speeds[static_cast<std::size_t>(i)] = tide_constituent(astro, i, c) ? c.speed : -1.0f;
        }
    });
    return speeds;
}

} // namespace

int tide_number_of(const char* name, double speed)
{
    for (int i = 0; i < 37; ++i)
        if (std::strcmp(name, kStandard[i]) == 0) return i;
    const auto& speeds = Speeds();
    int found = -1;
    for (int i = 0; i < kTideConstituentCount; ++i) {
        if (std::fabs(speeds[static_cast<std::size_t>(i)] - speed) >= kSameSpeed) continue;
        // A speed of the standard set under another name, or two of ours alike: ambiguous.
        if (i < 37 || found >= 0) return -1;
        found = i;
    }
    return found;
}
