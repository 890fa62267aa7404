// Labels read per second: 8-bit and 6-bit labels of an LBL subfile read through the file
// services, and the sort-table comparison of label pairs.

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Srt.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSrt.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two thousand labels are built into an in-memory LBL file, and their offsets are kept as the keys
// for the timed reads. The constructor fills in the map's name and location itself and reads just
// the label header, and the destructor closes the map. ReadLabels cycles through the offsets for
// either encoding, while the comparison benchmark opens its own sort table and needs no label map.
struct LabelMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(512);
    MDB_map_type map;
    std::vector<std::uint32_t> offsets;

    explicit LabelMap_t(std::uint8_t encoding)
    {
        support::LblBuilder_t lbl;
        lbl.encoding = encoding;
        const char* words[] = {"Main Street", "Old Mill Road", "Church Lane", "Station Road", "High Street 12"};
        // The running number makes each text distinct, as in "Main Street 0" and "Old Mill Road
        // 1".
        for (int i = 0; i < 2000; ++i)
            offsets.push_back(lbl.AddLabel(std::string(words[i % 5]) + " " + std::to_string(i)));
        const std::string bytes = lbl.Build();
        image->Put("BENCH.LBL", support::Bytes_t(bytes.begin(), bytes.end()));
        // The name must match the stem of BENCH.LBL, and both name and location have to be set
        // before the header is read, because no MDB_open_map call fills them here.
        std::strcpy(map.name, "BENCH");
        map.location = support::MemImage_t::Location(image);
        MDB_read_lbl_hdr(&map);
    }
    ~LabelMap_t() { MDB_close_map(&map); }
};

void ReadLabels(benchmark::State& state, std::uint8_t encoding)
{
    LabelMap_t m(encoding);
    char text[64];
    std::size_t i = 0;
    for (auto _ : state) {
        // The read takes the offset by address, so it gets a local copy and the stored list stays
        // unchanged for later rounds.
        std::uint32_t off = m.offsets[i++ % m.offsets.size()];
        MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, text, sizeof text, 0);
        benchmark::DoNotOptimize(text);
    }
    state.counters["labels/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The builder's encoding value for the 8-bit run is 9, not 8.
void BM_LabelsRead8Bit(benchmark::State& state) { ReadLabels(state, 9); }
void BM_LabelsRead6Bit(benchmark::State& state) { ReadLabels(state, 6); }

void BM_LabelCompare(benchmark::State& state)
{
    auto image = std::make_shared<support::MemImage_t>(512);
    const std::string bytes = support::BuildSrt({support::LatinSrtSection()});
    image->Put("B.SRT", support::Bytes_t(bytes.begin(), bytes.end()));
    MDB_srt_type srt;
    MDB_srt_open_at(&srt, support::MemImage_t::Location(image), "B.SRT", 1, 1);
    const char* a = "Old Mill Road 1234";
    const char* b = "old mill road 1235";
    // Both texts are 18 characters long and differ in letter case and in the last digit, so a
    // comparison that ignores case has to run to the end to tell them apart.
    for (auto _ : state) benchmark::DoNotOptimize(MDB_srt_strncmp(&srt, a, b, 18, 2));
    state.counters["compares/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_LabelsRead8Bit);
BENCHMARK(BM_LabelsRead6Bit);
BENCHMARK(BM_LabelCompare);
