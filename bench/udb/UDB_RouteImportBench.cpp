// Importing one GPX route of many points (40,000 by default, made here) into the user data, and
// reading the user-data file that holds it, as Tarvik does at its start; side by side with
// python3-gpxpy parsing the same file. Doubling the points shows whether the time grows with
// them (linear) or with their square.
//
// Goal: the import of a 40,000-point route under 0.5 s.
//
//   bench_route_import [benchmark options]; VELMOR_ROUTE_BENCH_POINTS sets the number of points.

#include "GPX_SchemaFiles.h"
#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Import.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace {

std::size_t Points()
{
    const char* n = std::getenv("VELMOR_ROUTE_BENCH_POINTS");
    return n && *n ? static_cast<std::size_t>(std::strtoul(n, nullptr, 10)) : 40000;
}

std::string RouteFile(std::size_t points)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                       "creator=\"bench\"><rte><name>Long</name>\n";
    char line[160];
    for (std::size_t i = 0; i < points; ++i) {
        std::snprintf(line, sizeof line, "<rtept lat=\"%.6f\" lon=\"%.6f\"><name>P%zu</name></rtept>\n", 47.0 + 0.00001 * static_cast<double>(i),
                      9.0 + 0.00002 * static_cast<double>(i % 5000), i);
        text += line;
    }
    return text + "</rte></gpx>\n";
}

// The fastest run of each size: the whole import, and its reading part.
struct Figures_t {
    double seconds = 0, readSeconds = 0;
};
std::map<std::size_t, Figures_t>& Figures()
{
    static std::map<std::size_t, Figures_t> figures;
    return figures;
}

void Import(benchmark::State& state, std::size_t points)
{
    const std::string file = RouteFile(points);
    for (auto _ : state) {
        udb::Database_t database(udb::Name_t("WPT"), 10);
        const auto start = std::chrono::steady_clock::now();
        const gpx::ImportedContent_t content = gpx::ReadContentToImportFromText(file);
        const auto read = std::chrono::steady_clock::now();
        gpx::ImportContent(database, content, gpx::ImportSettings_t());
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        Figures_t& best = Figures()[points];
        if (best.seconds == 0 || seconds < best.seconds)
            best = {seconds, std::chrono::duration<double>(read - start).count()};
        benchmark::DoNotOptimize(database.GetRoutes().size());
    }
    state.counters["points"] = static_cast<double>(points);
}

void BM_ImportRoute(benchmark::State& state) { Import(state, Points()); }
void BM_ImportRouteHalf(benchmark::State& state) { Import(state, Points() / 2); }

// The user-data file with the route, read back as the start reads DOZ.udb.
void BM_LoadUserDataWithTheRoute(benchmark::State& state)
{
    udb::Database_t database(udb::Name_t("WPT"), 10);
    gpx::ImportContent(database, gpx::ReadContentToImportFromText(RouteFile(Points())), gpx::ImportSettings_t());
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_route_import.udb";
    std::ofstream(path, std::ios::binary) << udb::WriteDatabaseStream(database, udb::FileHeader());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto loaded = udb::LoadDatabaseFile(path, udb::Name_t("WPT"), 10);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(loaded->GetRoutes().size());
    }
    std::remove(path.c_str());
}

// The peer: gpxpy parsing the same file (python3-gpxpy), timed inside Python.
void BM_GpxpyParse(benchmark::State& state)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench_route_import.gpx";
    std::ofstream(path, std::ios::binary) << RouteFile(Points());
    const std::string command = "/usr/bin/python3 -c \"import sys,time,gpxpy; t=time.perf_counter(); g=gpxpy.parse(open(sys.argv[1])); "
                                "print(time.perf_counter()-t, len(g.routes[0].points))\" " + path;
    for (auto _ : state) {
        FILE* p = ::popen(command.c_str(), "r");
        double seconds = 0;
        std::size_t n = 0;
        if (!p || std::fscanf(p, "%lf %zu", &seconds, &n) != 2) {
            if (p) ::pclose(p);
            state.SkipWithError("python3-gpxpy is not installed");
            break;
        }
        ::pclose(p);
        state.SetIterationTime(seconds);
    }
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(BM_ImportRoute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportRouteHalf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadUserDataWithTheRoute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GpxpyParse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
int main(int argc, char** argv)
{
    // Without the language resource file: the schemas from their sources.
    fuzzgpx::ServeSchemaFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& figures = Figures();
    if (figures.count(Points()) != 0) {
        const Figures_t& whole = figures.at(Points());
        std::printf("\nimport of a %zu-point route: %.0f ms (reading %.0f ms, into the user data %.0f ms); goal under "
                    "500 ms: %s\n",
                    Points(), whole.seconds * 1e3, whole.readSeconds * 1e3, (whole.seconds - whole.readSeconds) * 1e3,
                    whole.seconds < 0.5 ? "met" : "MISSED");
        if (figures.count(Points() / 2) != 0)
            std::printf("twice the points take %.2f x the time (2 is linear, 4 quadratic)\n",
                        whole.seconds / figures.at(Points() / 2).seconds);
    }
    return 0;
}
