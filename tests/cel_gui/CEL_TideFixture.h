#ifndef CEL_TIDEFIXTURE_H
#define CEL_TIDEFIXTURE_H
// CEL_TideFixture.h - tide stations for the graph and dialog tests: an S2-only station turns at
// fixed hours (lows at 06:00 and 18:00, highs at 00:00 and 12:00 station time), so what the
// graph and the list show can be told without a second predictor.

#include "mpl/MPL_TideStation.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace celtest {

class S2Station_t : public mpl::TideStation_t {
public:
    // Mean level and amplitude in metres, the station's offset from UTC in hours.
    S2Station_t(double meanMetres, double amplitudeMetres, double offsetHours, std::optional<std::uint32_t> text = std::nullopt)
        : offset_(offsetHours * 3600)
    {
        rec_.number = 1;  // S2
        rec_.amplitude = static_cast<std::uint16_t>(std::lround(amplitudeMetres / 0.3048 * 1000));
        rec_.phase = 0;
        z0_ = static_cast<std::uint16_t>(std::lround(meanMetres / 0.3048 * 1000));
        if (text) textId_ = *text;
    }
    glo::TimeSpan_t TimeOffset() const override { return offset_; }
    // As a map with damaged data gives it: no constituents, or one of an unknown number.
    void Damage(bool unknownNumber)
    {
        if (unknownNumber) rec_.number = 250;
        else count_ = 0;
    }

protected:
    tide_station_data PredictionData() const override
    {
        tide_station_data d = TideStation_t::PredictionData();
        d.kind = kTideKindHarmonic;
        d.z0 = z0_;
        d.constituents = &rec_;
        d.count = count_;
        return d;
    }

private:
    glo::TimeSpan_t offset_;
    tide_constituent_rec rec_;
    std::uint16_t z0_ = 0;
    std::uint16_t count_ = 1;
};

} // namespace celtest

#endif
