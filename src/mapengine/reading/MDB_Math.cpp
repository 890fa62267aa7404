/*
 * Applies the leap rule by year alone: 1900 gives 365, 2000 gives 366.
 */
#include "mapengine/reading/MDB_Math.h"

int MDB_days_in_year(const MDB_date_type& date)
{
    const unsigned y = date.year;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return leap ? 366 : 365;
}
