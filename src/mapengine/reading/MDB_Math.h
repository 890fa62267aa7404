#ifndef MDB_MATH_H
#define MDB_MATH_H
// MDB_Math.h - the engine's calendar dates: a Gregorian date and the length of its year.

#include <cstdint>

struct MDB_date_type {
    std::uint8_t month = 1;  // 1 to 12
    std::uint8_t day = 1;    // 1 to 31
    std::uint16_t year = 1;  // Gregorian
};

// 366 for a Gregorian leap year, else 365.
int MDB_days_in_year(const MDB_date_type& date);

#endif
