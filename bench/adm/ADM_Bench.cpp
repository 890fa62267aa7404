// Card user-data files: 10,000 waypoints written from the database to a "USERDATA.WPT" file, and
// read back from it into an empty database (the merge, with its journal, included), and the
// reading of the records alone.
//
// Goal: each direction under 20 ms.

#include "transfertool/adm/ADM_File.h"
#include "transfertool/adm/ADM_MemoryFile.h"
#include "transfertool/adm/ADM_Waypoint.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kWaypoints = 10000;

void Fill(udb::Database_t& db)
{
    std::mt19937 random(1);
    for (int i = 0; i < kWaypoints; ++i) {
        udb::Waypoint_t w;
        w.position = geo::Position_t(static_cast<std::int32_t>(random() % 100000000),
                                     static_cast<std::int32_t>(random() % 100000000));
        w.comment = "waypoint comment " + std::to_string(i);
        w.depth = 1.5;
        w.time = glo::Time_t::FromSeconds(1000000000 + i);
        db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("WPT" + std::to_string(i))), w);
    }
    db.EndTransaction();
}

// The file of the 10,000 waypoints.
void WriteFile(adm::MemoryFile_t& file)
{
    udb::Database_t source(udb::Name_t("WPT"), 15);
    Fill(source);
    thr::Progress_t progress;
    adm::FileWriter_t(source).WriteWaypoints(file, progress);
}

void BM_WriteWaypoints(benchmark::State& state)
{
    udb::Database_t db(udb::Name_t("WPT"), 15);
    Fill(db);
    const adm::FileWriter_t writer(db);
    thr::Progress_t progress;
    for (auto _ : state) {
        adm::MemoryFile_t file("USERDATA.WPT");
        file.Bytes().reserve(1 << 20);
        writer.WriteWaypoints(file, progress);
        benchmark::DoNotOptimize(file.Bytes().data());
    }
}
BENCHMARK(BM_WriteWaypoints)->Unit(benchmark::kMillisecond);

void BM_ReadWaypoints(benchmark::State& state)
{
    adm::MemoryFile_t file("USERDATA.WPT");
    thr::Progress_t progress;
    WriteFile(file);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<udb::Database_t>(udb::Name_t("WPT"), 15);
        state.ResumeTiming();
        {
            adm::FileReader_t reader(*db);
            adm::ReadFile(reader, file, progress);
        }
        if (db->GetWaypoints().size() != kWaypoints) state.SkipWithError("waypoints lost");
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadWaypoints)->Unit(benchmark::kMillisecond);

// The records alone, converted but not stored: what the reading costs beside the database.
void BM_ParseWaypoints(benchmark::State& state)
{
    adm::MemoryFile_t file("USERDATA.WPT");
    thr::Progress_t progress;
    WriteFile(file);
    const adm::DescriptorTable_t table = adm::ReadDescriptorTable(file, 37, 10);
    const std::uint32_t first = 37 + 40;
    for (auto _ : state) {
        file.SeekAbsolute(first);
        adm::Waypoint_t w;
        for (int i = 0; i < kWaypoints; ++i) {
            w.Read(file, table);
            benchmark::DoNotOptimize(w.ToUdb());
        }
    }
}
BENCHMARK(BM_ParseWaypoints)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
