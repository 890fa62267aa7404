// MPL_ProfileSamples.cpp - the profile samples and their conversion into series.
#include "mpl/MPL_ProfileSamples.h"

#include <cmath>

namespace mpl {

ProfileSamples_t::ProfileSamples_t(std::uint32_t capacity) : storage_(capacity, 0)
{
    record_.count = capacity;
    // The record points into storage_, which is declared after it; the pointer can be set only in
    // the body, when both members exist. The vector must not be resized afterwards.
    record_.samples = storage_.data();
    record_.reserved = 0;
    record_.used = 0;
    record_.length = 0;
    record_.segments = nullptr;
    record_.step = 0;
}

void ProfileSamples_t::GetProfilePoints(double startDistance, std::vector<double>& distances,
                                        std::vector<ProfileElevation_t>& elevations) const
{
    std::vector<double>().swap(distances);
    std::vector<ProfileElevation_t>().swap(elevations);
    // Limiting used to the capacity keeps the reads below inside the storage.
    const std::uint32_t count = std::min(record_.used, record_.count);
    distances.reserve(count);
    elevations.reserve(count);
    // The step is in 1/32768 semicircle, so a step of 32768 is about 0.00933 m.
    const double step = static_cast<double>(record_.step) * kMetresPerSemicircle * std::ldexp(1.0, -15);
    const std::int32_t none = record_.reserved;
    const std::int32_t* s = record_.samples;
    const auto value = [s](std::uint32_t i) { return s[i] / 256.0; };
    bool seen = false;
    std::uint32_t k = 0;
    while (k < count) {
        if (s[k] != none) {
            distances.push_back(startDistance + static_cast<double>(k) * step);
            elevations.push_back({value(k), false});
            seen = true;
            ++k;
            continue;
        }
        std::uint32_t j = k;
        while (j < count && s[j] == none) ++j;
        // Gaps are consumed whole, so once data has been seen the sample before a gap is a real
        // one.
        const double a = seen ? value(k - 1) : 0.0;
        // The divisor counts the intervals between the two known samples: with 1 m, two gaps and 4
        // m, k = 1 and j = 3 give a slope of 1, filling in 2 m and 3 m.
        const double slope = seen && j < count ? (value(j) - a) / static_cast<double>(j - k + 1) : 0.0;
        for (std::uint32_t m = k; m < j; ++m) {
            double e = 0.0;
            if (j < count)
                e = seen ? a + static_cast<double>(m - k + 1) * slope : value(j);
            else if (seen)
                e = a;
            distances.push_back(startDistance + static_cast<double>(m) * step);
            elevations.push_back({e, true});
        }
        k = j;
    }
}

} // namespace mpl
