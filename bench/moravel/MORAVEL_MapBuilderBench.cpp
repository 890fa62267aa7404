// Device map images built by the map builder (index trimmed to every map, the maps' files, the
// map list) beside cat of the same map images into one file, both written through to the disk;
// the best of three runs each, for two products:
//   - the generated country 32x32x32 in 4 x 4 maps (velmor-mapgen --country 32x32x32 --grid 4x4;
//     no names, so no search index), the size the throughput goal is set for;
//   - the whole Liechtenstein product in 4 x 4 maps with its search index (Map data ©
//     OpenStreetMap contributors, ODbL), a small image where fixed costs weigh most.
//
//   bench_map_builder           (VELMOR_BENCH_KEEP=FOLDER keeps the last image of each there)
//
// Each product is built and measured in a process of its own (the product directory is read
// once per process). It runs from the program folder, where Moravel's language file is.

#include "APP_MapChoice.h"
#include "MapgenCountry.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "VDX_MapBuilder.h"
#include "tdb/TDB_ProductDir.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock_t = std::chrono::steady_clock;

double Seconds(Clock_t::time_point a, Clock_t::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Fsync(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The product of the folder made by velmor-mapgen, every map of it in one image: three runs.
// goal: the product is of the size the throughput goal is set for (else its share is shown
// without the goal).
int Measure(const std::string& folder, const std::string& what, bool goal)
{
    const fs::path scratch = fs::path(folder).parent_path();
    ::setenv("VELMOR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    const app::ProductMaps_t product = app::ListProductMaps(tdb::ProductDir_t::Instance()).at(0);
    vdx::MapChoice_t choice;
    std::uint64_t mapBytes = 0;
    for (const app::MapEntry_t& m : product.maps) {
        choice.maps.insert(udb::Map_t(product.code, m.id, m.name));
        mapBytes += m.bytes;
    }
    udb::MapSet_t set;
    set.UpdateName(choice.maps);
    choice.sets.push_back(set);
    const std::string image = (scratch / "image.img").string(), copy = (scratch / "copy.img").string();
    const thr::Event_t never(true, false);
    double ours = 1e9, cp = 1e9, trim = 1e9;
    std::uint64_t imageBytes = 0;
    for (int i = 0; i < 3; ++i) {
        auto a = Clock_t::now();
        thr::Progress_t progress;
        imageBytes = vdx::BuildMapImage(choice, image, never, nullptr, progress).bytes;
        Fsync(image);
        ours = std::min(ours, Seconds(a, Clock_t::now()));
        a = Clock_t::now();
        {
            thr::Progress_t alone;
            const vdx::IndexBuilder_t index(alone, never, choice);
        }
        trim = std::min(trim, Seconds(a, Clock_t::now()));
        a = Clock_t::now();
        std::string command = "cat";
        for (const app::MapEntry_t& m : product.maps) command += " '" + product.mapFolder + "/" + app::MapFileName(m.id) + "'";
        command += " > '" + copy + "'";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("cat failed");
        Fsync(copy);
        cp = std::min(cp, Seconds(a, Clock_t::now()));
    }
    std::printf("image of all %zu maps of %s (%.2f MB of map images, image %.2f MB): %.3f s (of it the index trim "
                "%.3f s); cat of the map images %.3f s; %.0f %% of cat's throughput (%s)\n",
                product.maps.size(), what.c_str(), double(mapBytes) / 1048576.0, double(imageBytes) / 1048576.0, ours,
                trim, cp, 100.0 * cp / ours,
                !goal                ? "no goal at this size: the goal of 70 % is set for the generated country"
                : cp / ours >= 0.7 ? "goal >= 70 %: met"
                                     : "goal >= 70 %: NOT met");
    std::fflush(stdout);
    // VELMOR_BENCH_KEEP=FOLDER keeps the last image there (to compare the images of two builds).
    if (const char* keep = std::getenv("VELMOR_BENCH_KEEP"))
        fs::copy_file(image, fs::path(keep) / (fs::path(folder).parent_path().filename().string() + ".img"),
                      fs::copy_options::overwrite_existing);
    return 0;
}

void Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the measuring process failed");
}

std::string MakeCountry(const fs::path& scratch)
{
    support::CountryOptions_t country;
    if (!mapgen::ParseCountry("32x32x32", country)) throw std::runtime_error("bad country size");
    mapgen::Options_t options;
    options.folder = (scratch / "country" / "product").string();
    options.productName = "Country 32x32x32";
    options.columns = options.rows = 4;
    mapgen::MakeProduct(mapgen::CountryExtract(country), options);
    return options.folder;
}

std::string MakeLiechtenstein(const fs::path& scratch)
{
    const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!fs::exists(extract)) throw std::runtime_error("the Liechtenstein extract is not in ../shared/data/osm");
    mapgen::Options_t options;
    options.folder = (scratch / "li" / "product").string();
    options.productName = "Liechtenstein";
    options.columns = options.rows = 4;
    mapgen::MakeIndexedProduct(extract, options);
    return options.folder;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 5 && std::strcmp(argv[1], "--measure") == 0) return Measure(argv[2], argv[3], std::strcmp(argv[4], "goal") == 0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_map_builder: %s\n", e.what());
        return 1;
    }
    const fs::path scratch = fs::temp_directory_path() / ("bench_map_builder_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    try {
        const std::string self = fs::canonical("/proc/self/exe").string();
        Spawn({self, "--measure", MakeCountry(scratch), "the generated country 32x32x32", "goal"});
        Spawn({self, "--measure", MakeLiechtenstein(scratch), "Liechtenstein", "no-goal"});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_map_builder: %s\n", e.what());
        fs::remove_all(scratch);
        return 1;
    }
    fs::remove_all(scratch);
    return 0;
}
