#include "DemoHarbour.h"

#include <cmath>

namespace demo {

namespace {

struct Constant_t {
    std::uint8_t number;  // the prediction's constituent number
    double speed;         // degrees an hour
    double feet;
    double phase;  // degrees, at Greenwich
};

// Boston, Boston Harbor, Massachusetts (NOAA CO-OPS 8443970; public domain), from
// xtide-data's harmonics-dwf-20191229-free.tcd: mean level 5.21 feet above mean lower low water.
constexpr double kMeanLevelFeet = 5.21;
constexpr Constant_t kConstants[] = {
    {18, 15.5854433, 0.030, 213.50},  // J1
    {3, 15.0410686, 0.470, 205.20},   // K1
    {34, 30.0821373, 0.190, 144.50},  // K2
    {32, 29.5284789, 0.180, 156.20},  // L2
    {17, 14.4966939, 0.020, 214.40},  // M1
    {0, 28.9841042, 4.590, 109.40},   // M2
    {4, 57.9682084, 0.080, 25.90},    // M4
    {6, 86.9523126, 0.110, 282.10},   // M6
    {35, 115.9364169, 0.020, 237.10}, // M8
    {2, 28.4397295, 1.010, 78.90},    // N2
    {13, 27.8953548, 0.130, 55.00},   // 2N2
    {5, 13.9430356, 0.390, 186.70},   // O1
    {14, 16.1391017, 0.020, 227.00},  // OO1
    {29, 14.9589314, 0.150, 202.10},  // P1
    {25, 13.3986609, 0.070, 171.10},  // Q1
    {28, 12.8542862, 0.010, 168.30},  // 2Q1
    {27, 30.0410667, 0.020, 8.20},    // R2
    {16, 15.0000000, 0.010, 122.80},  // S1
    {1, 30.0000000, 0.700, 146.20},   // S2
    {26, 29.9589333, 0.060, 123.90},  // T2
    {15, 29.4556253, 0.070, 143.20},  // LDA2
    {12, 27.9682084, 0.030, 69.00},   // MU2
    {10, 28.5125831, 0.220, 85.50},   // NU2
    {24, 13.4715145, 0.010, 152.80},  // RHO1
    {7, 44.0251729, 0.020, 232.50},   // MK3
    {33, 42.9271398, 0.020, 207.90},  // 2MK3
    {9, 57.4238337, 0.040, 14.60},    // MN4
    {36, 58.9841042, 0.030, 68.70},   // MS4
    {21, 0.0410686, 0.100, 126.30},   // SA
    {20, 0.0821373, 0.060, 89.80},    // SSA
};

} // namespace

support::TideStationRecord_t HarbourStation()
{
    support::TideStationRecord_t s;
    s.minutes = kHarbourMinutes;
    s.meanLevel = static_cast<std::uint16_t>(std::lround(kMeanLevelFeet * 1000));
    for (const Constant_t& c : kConstants)
        s.constants.push_back({c.number, static_cast<std::uint16_t>(std::lround(c.feet * 1000)),
                               support::TidePhase(c.phase, c.speed, kHarbourMinutes, 0)});
    return s;
}

std::uint32_t AddHarbourTide(support::LblBuilder_t& lbl, std::uint32_t nameLabel)
{
    support::TideTableBuilder_t table;
    const std::uint32_t station = table.AddStation(HarbourStation());
    lbl.tides.bytes = table.Bytes();
    lbl.pointProps.word = support::kTidePointPropsWord;
    const auto length = static_cast<std::uint32_t>(table.Bytes().size());
    return lbl.AddPointProps(support::TidePointProps(nameLabel, support::TidePointBlock(station, length)));
}

} // namespace demo
