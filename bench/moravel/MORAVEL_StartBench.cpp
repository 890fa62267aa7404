// MORAVEL_StartBench.cpp - Moravel's start to its first page: the program started as a user
// starts it (offscreen) on the Liechtenstein product made by velmor-mapgen from the shared
// extract (Map data © OpenStreetMap contributors, ODbL), closing itself once the first page is
// up; wall time from the start to the end, so the figure is an upper bound. Goal: 500 ms.
//
// usage: bench_moravel_start [MORAVEL MAPGEN [RUNS]]   (default: the programs of the same tree)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::filesystem::path bin = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "bin";
    const std::string moravel = argc > 2 ? argv[1] : (bin / "Moravel").string();
    const std::string mapgen = argc > 2 ? argv[2] : (bin / "velmor-mapgen").string();
    const int runs = argc > 3 ? std::atoi(argv[3]) : 10;
    const std::string pbf = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!std::filesystem::exists(pbf)) {
        std::printf("skipped: no Liechtenstein extract in ../shared/data/osm\n");
        return 0;
    }
    const std::string scratch = std::filesystem::temp_directory_path() / "bench-moravel-start";
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    if (std::system(("'" + mapgen + "' --grid 3x2 '" + pbf + "' '" + scratch + "/li' >/dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "velmor-mapgen failed\n");
        return 1;
    }
    // The product's registry stands for both hives: the user's own is never touched.
    const std::string command = "env VELMOR_REGISTRY_DIR='" + scratch + "/li/registry' QT_QPA_PLATFORM=offscreen MORAVEL_EXIT_WHEN_SHOWN=1 MORAVEL_QUIET_MESSAGES=1 '" +
                                moravel + "' >/dev/null 2>&1";
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "Moravel did not end normally\n");
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("Moravel start to first page (6 maps, offscreen), %d runs: median %.0f ms, best %.0f ms, worst %.0f ms "
                "(goal 500 ms)\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back());
    std::filesystem::remove_all(scratch);
    return 0;
}
