#include "utl/MDB_Math.h"

#include "utl/UTL_FixedPoint.h"

using utl::detail::High;
using utl::detail::MulShift;

std::int32_t MDB_fx_sin_series(std::int32_t angle)
{
    // theta in radians as a Q31 fraction (0x6487ED51 / 2^32 is pi / 8); the series runs to
    // theta^13 in nested form, each step 1 - theta^2 / (n (n + 1)) times the next.
    struct Step_t {
        std::int32_t factor;
        int shift;
    };
    static constexpr Step_t kSteps[] = {
        {0x4A7904A7, 5}, {0x71C71C71, 5}, {0x61861861, 4}, {0x66666666, 3}, {0x55555555, 1},
    };
    const std::int32_t theta = MulShift(angle, 0x6487ED51, 29);
    const std::int32_t e = MulShift(theta, theta, 31);
    std::int32_t v = 0x7FFFFFFF - (High(e, 0x69069069) >> 6);
    for (const Step_t& step : kSteps) {
        const std::int32_t p = MulShift(v, e, 31);
        v = 0x7FFFFFFF - (High(p, step.factor) >> step.shift);
    }
    return MulShift(v, theta, 31);
}

int MDB_days_in_year(const MDB_date_type& date)
{
    const unsigned y = date.year;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return leap ? 366 : 365;
}
