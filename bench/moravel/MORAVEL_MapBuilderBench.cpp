// The device map image of the whole Liechtenstein product (Map data © OpenStreetMap
// contributors, ODbL) in 4 x 4 maps, built by the map builder (index trimmed to every map, the
// maps' files, the map list) beside cp of the same map images into one file, both written
// through to the disk; the best of three runs each.
//
//   bench_map_builder
//
// It runs from the program folder, where Moravel's language file is.

#include "APP_MapChoice.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "VDX_MapBuilder.h"
#include "tdb/TDB_ProductDir.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace

int main()
{
    const fs::path scratch = fs::temp_directory_path() / ("bench_map_builder_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    try {
        const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
        if (!fs::exists(extract)) throw std::runtime_error("the Liechtenstein extract is not in ../shared/data/osm");
        mapgen::Options_t options;
        options.folder = (scratch / "product").string();
        options.productName = "Liechtenstein";
        options.columns = options.rows = 4;
        mapgen::MakeIndexedProduct(extract, options);
        ::setenv("VELMOR_REGISTRY_DIR", (options.folder + "/registry").c_str(), 1);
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
        std::printf("image of all %zu Liechtenstein maps (%.2f MB of map images, image %.2f MB): %.3f s (of it the "
                    "index trim %.3f s); cat of the map images %.3f s; %.0f %% of cat's throughput (goal >= 70 %%: %s)\n",
                    product.maps.size(), double(mapBytes) / 1048576.0, double(imageBytes) / 1048576.0, ours, trim, cp,
                    100.0 * cp / ours, cp / ours >= 0.7 ? "met" : "NOT met");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_map_builder: %s\n", e.what());
        fs::remove_all(scratch);
        return 1;
    }
    fs::remove_all(scratch);
    return 0;
}
