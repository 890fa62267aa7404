// The engine's calendar: the length of a Gregorian year.

#include "mapengine/reading/MDB_Math.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineMath, DaysInYear)
{
    struct Row_t {
        std::uint16_t year;
        int days;
    };
    const Row_t rows[] = {{1900, 365}, {1990, 365}, {1992, 366}, {2000, 366}, {2023, 365}, {2100, 365}, {2400, 366}};
    for (const Row_t& row : rows) EXPECT_EQ(MDB_days_in_year(MDB_date_type{6, 1, row.year}), row.days) << row.year;
}

} // namespace
