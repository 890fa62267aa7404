// Harmonics files (TCD) read by velmor-mapgen --tides: a damaged file is reported, never a crash,
// a hang or a huge allocation of the program (libtcd reads it in a child process first); the
// stations of a file that reads carry what the map can hold.

#include "FUZZ_Check.h"
#include "FUZZ_Scratch.h"
#include "MapgenTide.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzzsupport::Scratch_t::Path() + "/input.tcd";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        const mapgen::TideData_t t = mapgen::ReadTides(path, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
        for (const mapgen::TideSite_t& s : t.sites) {
            fuzzsupport::Require(s.station < t.stations.size(), "a site names a station that was kept");
            fuzzsupport::Require(!t.stations[s.station].constants.empty(), "a kept station has constituents");
        }
    } catch (const std::runtime_error&) {
        // A file that is not a harmonics file, or a damaged one: reported.
    }
    return 0;
}
