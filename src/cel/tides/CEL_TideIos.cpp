// CEL_TideIos.cpp - satellite constituents of the IOS nodal corrections.
//
// Source of the values: M.G.G. Foreman, "Manual for Tidal Heights Analysis and Prediction",
// Pacific Marine Science Report 77-10, Institute of Ocean Sciences, Patricia Bay, Sidney B.C.
// (1977, revised 2004), the satellite table of its constituent data file. A term is
// (changes of p, N' and p1, phase in cycles, amplitude ratio, latitude factor: 0 none, 1 the
// diurnal factor, 2 the semidiurnal factor). Constituents without a row have no satellites.

#include "cel/tides/CEL_Tides.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

struct Satellite_t {
    int p, n, p1;
    double phase;  // cycles
    double ratio;
    int latitude;
};

struct Row_t {
    int number;
    std::vector<Satellite_t> terms;
};

const std::vector<Row_t>& Rows()
{
    static const std::vector<Row_t> rows = {
        {0,  // M2
         {{-1, -1, 0, 0.75, 0.0001, 2},
          {-1, 0, 0, 0.75, 0.0004, 2},
          {0, -2, 0, 0.00, 0.0005, 0},
          {0, -1, 0, 0.50, 0.0373, 0},
          {1, -1, 0, 0.25, 0.0001, 2},
          {1, 0, 0, 0.75, 0.0009, 2},
          {1, 1, 0, 0.75, 0.0002, 2},
          {2, 0, 0, 0.00, 0.0006, 0},
          {2, 1, 0, 0.00, 0.0002, 0}}},
        {1,  // S2
         {{0, -1, 0, 0.00, 0.0022, 0}, {1, 0, 0, 0.75, 0.0001, 2}, {2, 0, 0, 0.00, 0.0001, 0}}},
        {3,  // K1
         {{-2, -1, 0, 0.00, 0.0002, 0},
          {-1, -1, 0, 0.75, 0.0001, 1},
          {-1, 0, 0, 0.75, 0.0007, 1},
          {-1, 1, 0, 0.75, 0.0001, 1},
          {0, -2, 0, 0.00, 0.0001, 0},
          {0, -1, 0, 0.50, 0.0198, 0},
          {0, 1, 0, 0.00, 0.1356, 0},
          {0, 2, 0, 0.50, 0.0029, 0},
          {1, 0, 0, 0.25, 0.0002, 1},
          {1, 1, 0, 0.25, 0.0001, 1}}},
        {5,  // O1
         {{-1, 0, 0, 0.75, 0.0003, 1},
          {0, -2, 0, 0.50, 0.0058, 0},
          {0, -1, 0, 0.00, 0.1885, 0},
          {1, -1, 0, 0.25, 0.0004, 1},
          {1, 0, 0, 0.75, 0.0029, 1},
          {1, 1, 0, 0.25, 0.0004, 1},
          {2, 0, 0, 0.50, 0.0064, 0},
          {2, 1, 0, 0.50, 0.0010, 0}}},
        {31,  // M3
         {{0, -1, 0, 0.50, 0.0564, 0}}},
        {34,  // K2
         {{-1, 0, 0, 0.75, 0.0024, 2},
          {-1, 1, 0, 0.75, 0.0004, 2},
          {0, -1, 0, 0.50, 0.0128, 0},
          {0, 1, 0, 0.00, 0.2980, 0},
          {0, 2, 0, 0.00, 0.0324, 0}}},
    };
    return rows;
}

// The rows in the module's byte form, found by constituent number.
struct SatelliteCoding_t {
    std::vector<std::uint8_t> bytes;
    std::array<int, kTideConstituentCount> offset{};
    std::array<int, kTideConstituentCount> count{};
};

void Append(std::vector<std::uint8_t>& out, const Satellite_t& s)
{
    const int values[4] = {s.p, s.n, s.p1, static_cast<int>(std::lround(s.phase * 100))};
    std::uint8_t flags = static_cast<std::uint8_t>(s.latitude << 4);
    for (int b = 0; b < 4; ++b)
        if (values[b] != 0) flags = static_cast<std::uint8_t>(flags | (1u << b));
    out.push_back(flags);
    for (int v : values)
        if (v != 0) out.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(v)));
    const auto ratio = static_cast<std::uint16_t>(std::lround(s.ratio * 10000));
    out.push_back(static_cast<std::uint8_t>(ratio >> 8));
    out.push_back(static_cast<std::uint8_t>(ratio & 0xFF));
}

const SatelliteCoding_t& SatelliteCoding()
{
    static const SatelliteCoding_t coded = [] {
        SatelliteCoding_t c;
        c.offset.fill(-1);
        for (const Row_t& row : Rows()) {
            c.offset[static_cast<std::size_t>(row.number)] = static_cast<int>(c.bytes.size());
            c.count[static_cast<std::size_t>(row.number)] = static_cast<int>(row.terms.size());
            for (const Satellite_t& s : row.terms) Append(c.bytes, s);
        }
        return c;
    }();
    return coded;
}

} // namespace

const std::uint8_t* tide_ios_satellites(int number, int& count)
{
    count = 0;
    if (number < 0 || number >= kTideConstituentCount) return nullptr;
    const SatelliteCoding_t& c = SatelliteCoding();
    const auto i = static_cast<std::size_t>(number);
    if (c.offset[i] < 0) return nullptr;
    count = c.count[i];
    return c.bytes.data() + c.offset[i];
}
