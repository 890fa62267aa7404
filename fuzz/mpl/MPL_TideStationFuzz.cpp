// Tide stations read from any bytes of a label file: the first byte chooses the point's
// subtype, the next two the length of the tide table, the rest is the file (the table at its
// start, the point's data at the table's end). Every read stays inside the file and a bad
// station is an exception of the library, never a crash, a hang or a huge allocation; a
// harmonic station read is then predicted for a day.

#include "FUZZ_Check.h"
#include "glo/GLO_Exception.h"
#include "mapengine/reading/MDB_Files.h"
#include "mpl/MPL_TideStation.h"
#include "support/SUP_MapFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const std::uint8_t subtype = data[0] % 8;
    const std::uint32_t tableLength = static_cast<std::uint32_t>(data[1] | data[2] << 8);
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("T.LBL", support::Bytes_t(data + 3, data + size));
    MDB_map_type map;
    if (MDB_file_open(support::MemImage_t::Location(image), &map.lbl.file, "T.LBL") != MDB_OK) return 0;
    map.lbl.tide_words[0] = 0;
    map.lbl.tide_words[1] = tableLength;
    MDB_point_type point;
    point.type = 0x1D;
    point.subtype = subtype;
    point.info = 0;
    MDB_ext_point_info_type info;
    info.a_start = tableLength;
    try {
        std::unique_ptr<mpl::TideStation_t> station;
        if (subtype == 2)
            station = std::make_unique<mpl::SimplifiedTideStation_t>(&map, point, info, false);
        else if (subtype == 6)
            station = std::make_unique<mpl::IosTideStation_t>(&map, point, info, false);
        else
            station = std::make_unique<mpl::HarmonicTideStation_t>(&map, point, info, false);
        if (auto* harmonic = dynamic_cast<const mpl::HarmonicTideStationBase_t*>(station.get()))
            // Each constituent takes at least four bytes of the table.
            fuzzsupport::Require(harmonic->Constituents().size() <= tableLength / 4 + 1, "more constituents than bytes");
        (void)station->GetUtcOffset();
        // A day of predictions from what was read: a failure is an assertion, never a crash
        // or a hang (stations of a size the fuzzer can afford).
        if (auto* harmonic = dynamic_cast<const mpl::HarmonicTideStationBase_t*>(station.get());
            harmonic != nullptr && harmonic->Constituents().size() <= 64) {
            std::vector<mpl::TideEvent_t> events;
            std::vector<mpl::TideSample_t> samples;
            station->Predict(glo::Time_t::FromFieldsUtc(2020, 1, 1, 12, 0, 0), 1, 1, events, samples);
        }
    } catch (const glo::Exception_t&) {
    }
    return 0;
}
