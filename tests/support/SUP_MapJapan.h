#ifndef SUP_MAPJAPAN_H
#define SUP_MAPJAPAN_H
// SUP_MapJapan.h - the Japanese address tables of a map's LBL, made of real places: prefectures,
// their cities and the cities' housing areas, each with its written name (display) and its
// reading in katakana (search), in code page 932 as ICU converts them. Within a parent the
// children are in the order of their readings' bytes, as the searches expect.
//
// Prefectures: 1 愛知県 (cities 1-3), 2 青森県 (4-5), 3 岐阜県 (6).
// Cities: 1 岡崎市 (area 1), 2 豊田市 (2), 3 名古屋市 (3-5), 4 青森市 (6), 5 弘前市 (7), 6 岐阜市 (8).
// Housing areas: 1 康生町, 2 挙母町, 3 大須, 4 栄, 5 名駅, 6 新町, 7 土手町, 8 柳ケ瀬, at their
// places (in 24-bit map units).

#include "support/SUP_MapLbl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace support {

struct JapanPlace_t {
    std::string display, search;  // UTF-8
    std::uint32_t parent = 0;     // the record of the parent table (prefectures: 0)
    double lat = 0, lon = 0;      // degrees, of the housing areas
};

struct JapanTables_t {
    std::vector<JapanPlace_t> prefectures, cities, areas;
};

// The places above.
const JapanTables_t& JapanPlaces();

// A text in code page 932 (ICU's windows-932 converter); std::runtime_error when ICU cannot.
std::string Cp932(const std::string& utf8);

// Adds the tables to an LBL builder (code page 932, 8-bit labels) and answers the label offset
// of each place's display name, tables in the order above.
std::vector<std::uint32_t> AddJapanTables(LblBuilder_t& lbl);

// A coordinate in degrees as 24-bit map units.
std::uint32_t MapUnits24(double degrees);

} // namespace support

#endif
