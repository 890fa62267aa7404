#ifndef MDB_MATH_H
#define MDB_MATH_H
// MDB_Math.h - the map engine's Q31 sine series and Gregorian year length, which the
// fixed-point trigonometry and the moon phase search share with the engine.

#include <cstdint>

struct MDB_date_type {
    std::uint8_t month;  // 1 to 12
    std::uint8_t day;    // 1 to 31
    std::uint16_t year;
};

// Sine of a semicircle angle within [-0x20000000, 0x20000000) (plus or minus 45 degrees) as a
// Q31 fraction. Integer arithmetic only, so the result is the same on every machine.
std::int32_t MDB_fx_sin_series(std::int32_t angle);

// 366 for a Gregorian leap year, else 365.
int MDB_days_in_year(const MDB_date_type& date);

#endif
