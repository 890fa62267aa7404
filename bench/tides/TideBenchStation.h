#ifndef TIDEBENCHSTATION_H
#define TIDEBENCHSTATION_H
// TideBenchStation.h - the made-up constituents of the tide benchmarks: `count` of them, the first
// the largest, phases spread round the circle.

#include "cel/tides/CEL_Tides.h"

#include <vector>

inline std::vector<tide_constituent_rec> TideBenchConstituents(int count)
{
    std::vector<tide_constituent_rec> recs;
    for (int i = 0; i < count; ++i) {
        tide_constituent_rec r;
        r.number = static_cast<std::uint8_t>(i);
        r.amplitude = static_cast<std::uint16_t>(i == 0 ? 4000 : 2000 / (i + 1) + 10);
        r.phase = static_cast<std::uint32_t>((i * 37 % 360) / 360.0 * 4096) << 20;
        recs.push_back(r);
    }
    return recs;
}

#endif
