// Device map images: the search index of the Liechtenstein product in 4 x 4 maps (Map data ©
// OpenStreetMap contributors, ODbL) trimmed to 10 % and 90 % of its maps, each trim in a process
// of its own: wall time, peak resident memory above the same process with only the index open,
// and the trim's own peak heap (counted by this program's operator new, in a second trim after a
// first one, so that nothing the first trim of a process loads once is counted), against the
// trimmed file's size; and a device image copied to a folder standing for a memory card beside
// cp of the same file (both written through to the disk).
//
//   bench_moravel [PRODUCT_FOLDER]   (made from ../shared/data when not given;
//                                     VELMOR_BENCH_KEEP=FOLDER keeps the generated indexes there
//                                     and takes them from there when they are)
//
// The generated country of velmor-mapgen has no names and so no search index: the large trims
// run over generated indexes of its size and of a far larger country instead.

#include "mdr/MDR_Trimmer.h"
#include "vdx/VDX_CardImage.h"

#include "DemoImage.h"
#include "MapgenProduct.h"
#include "MapgenSearch.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_MapSearch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The heap this process holds through operator new, and its peak since the last reset; counted
// only in the child that measures it (counting costs time).
bool g_counting = false;
std::atomic<std::int64_t> g_heap{0}, g_heapPeak{0};

void* Counted(std::size_t n)
{
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    if (!g_counting) return p;
    const std::int64_t now = g_heap += static_cast<std::int64_t>(malloc_usable_size(p));
    for (std::int64_t peak = g_heapPeak; now > peak && !g_heapPeak.compare_exchange_weak(peak, now);) {
    }
    return p;
}

void Uncounted(void* p)
{
    if (p == nullptr) return;
    if (g_counting) g_heap -= static_cast<std::int64_t>(malloc_usable_size(p));
    std::free(p);
}

} // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return Counted(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Uncounted(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Uncounted(p); }

namespace {

namespace fs = std::filesystem;
using Clock_t = std::chrono::steady_clock;

double Seconds(Clock_t::time_point a, Clock_t::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<std::uint32_t> SpreadMapIds(MDB_mdr_type& mdr, int keep)
{
    std::vector<std::uint32_t> ids;
    const std::uint32_t maps = mdr.sec[1].count;
    for (int k = 0; k < keep; ++k) {
        std::uint32_t id = 0;
        MDB_mdr_get_map_id(&mdr, 1 + static_cast<std::uint32_t>(k) * maps / static_cast<std::uint32_t>(keep), &id);
        ids.push_back(id);
    }
    return ids;
}

// Child mode: open the index image and, with a count, trim it to that many of its maps spread
// over the map list; with heap, trim twice and count the second trim's heap.
int RunChild(const std::string& image, int keep, const std::string& out, bool heap)
{
    auto opened = std::make_shared<demo::ImageFiles_t>(image);
    MDB_map_location location;
    location.image = opened;
    const std::string name = opened->NamesWith(".MDR").at(0);
    const auto& files = opened->FileNames();
    const bool srt = std::find(files.begin(), files.end(), name + ".SRT") != files.end();
    MDB_mdr_type mdr;
    if (MDB_mdr_open(&mdr, name.c_str(), srt ? name.c_str() : nullptr, location) != MDB_OK) return 3;
    if (keep > 0) {
        const std::vector<std::uint32_t> ids = SpreadMapIds(mdr, keep);
        if (heap) {
            mdr::Trimmer_t(mdr).Trim(out, ids, nullptr, nullptr);
            fs::remove(out);
        }
        const std::int64_t before = g_heap;
        g_heapPeak = before;
        mdr::Trimmer_t t(mdr);
        t.Trim(out, ids, nullptr, nullptr);
        if (heap) std::ofstream(out + ".heap") << (g_heapPeak - before);
    }
    MDB_mdr_close(&mdr);
    // The peak of this process's own memory (a spawned child's rusage also counts the parent's
    // pages it ran in before its exec).
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (!heap && line.rfind("VmHWM:", 0) == 0) std::ofstream(out + ".hwm") << std::stol(line.substr(6));
    return 0;
}

struct Run_t {
    double seconds = 0;
    long peakKb = 0;
};

Run_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock_t::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn " + args[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
    long peak = 0;
    if (args.size() == 5 && args[1] == "--child") std::ifstream(args[4] + ".hwm") >> peak;
    return {Seconds(start, Clock_t::now()), peak};
}

void Fsync(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A search index of the size of a large country's: maps, cities, streets (each name in two
// neighbouring maps, as streets across map edges are) and points, its names in byte order.
std::string MakeLargeIndex(const std::string& path, std::uint32_t maps, std::uint32_t streets)
{
    if (fs::exists(path)) return path;
    support::SearchIndexContent_t c;
    c.perMapBlocks = true;
    for (std::uint32_t m = 1; m <= maps; ++m) {
        c.mapIds.push_back(10000 + m);
        c.countries.push_back({"Country", m, 1});
        c.regions.push_back({"Region " + std::to_string(m % 8), m, 1, 1});
    }
    const std::uint32_t cities = streets / 50;
    for (std::uint32_t i = 0; i < cities; ++i)
        c.cities.push_back({"Town " + std::to_string(i * 7919 % cities), 1 + i % maps, static_cast<std::uint16_t>(1 + i / maps), 1, 0, 0x100 + i});
    for (std::uint32_t i = 0; i < streets; ++i) {
        const std::string name = "Street " + std::to_string(i * 104729u % streets);
        const std::uint32_t map = 1 + i % maps;
        c.streets.push_back({name, map, static_cast<std::int32_t>(i % cities), 0x1000 + i, 0});
        if (i % 4 == 0) c.streets.push_back({name, map % maps + 1, static_cast<std::int32_t>(i % cities), 0x1000 + i, 0});
    }
    for (std::uint32_t i = 0; i < streets / 4; ++i)
        c.pois.push_back({"Place " + std::to_string(i * 7907u % (streets / 4)), 1 + i % maps, static_cast<std::uint8_t>(2 + i % 6),
                          static_cast<std::uint8_t>(i % 8), static_cast<std::int32_t>(i % cities), 0x10000u + i, 0x80000 + i});
    for (std::uint32_t i = 0; i < cities; ++i) c.postals.push_back({std::to_string(1000 + i % 9000), 1 + i % maps, 1 + i / maps});
    const support::Bytes_t bytes = support::BuildSearchIndex(c);
    support::WriteImage(path, {{"LARGE.MDR", std::string(bytes.begin(), bytes.end())}});
    return path;
}

std::string MakeProduct(const std::string& folder)
{
    const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (!fs::exists(extract)) throw std::runtime_error("the Liechtenstein extract is not in ../shared/data/osm");
    mapgen::Options_t options;
    options.folder = folder;
    options.productName = "Liechtenstein";
    options.columns = options.rows = 4;
    mapgen::MakeIndexedProduct(extract, options);
    return folder;
}

// Trims of the index image to 10 % and 90 % of its maps, the best of three runs each, beside
// a process that only opens it.
void TrimRuns(const std::string& self, const std::string& index, int total, const std::string& out, const char* what)
{
    const Run_t idle = Spawn({self, "--child", index, "0", out});
    std::printf("search index, %s: %.1f MB of image\n", what, double(fs::file_size(index)) / 1048576.0);
    for (int percent : {10, 90}) {
        const int keep = std::max(1, (total * percent + 50) / 100);
        Run_t best;
        for (int i = 0; i < 3; ++i) {
            const Run_t r = Spawn({self, "--child", index, std::to_string(keep), out});
            if (i == 0 || r.seconds < best.seconds) best = r;
        }
        const double outKb = double(fs::file_size(out)) / 1024.0;
        const long extraKb = std::max(0L, best.peakKb - idle.peakKb);
        Spawn({self, "--heap", index, std::to_string(keep), out});
        std::int64_t heap = 0;
        std::ifstream(out + ".heap") >> heap;
        const double heapKb = double(heap) / 1024.0;
        std::printf("  trim to %d of %d maps (%d %%): %.3f s (goal < 2 s: %s), output %.0f KB; the trim's own heap %.0f KB "
                    "(goal < 2x the output: %s); resident %ld KB, +%ld KB over the open index (%ld KB)\n",
                    keep, total, percent, best.seconds, best.seconds < 2 ? "met" : "NOT met", outKb, heapKb,
                    heapKb < 2 * outKb ? "met" : "NOT met", best.peakKb, extraKb, idle.peakKb);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // What static objects took before main is not counted; the peak is taken relative to the
    // count before the trim.
    g_counting = argc == 5 && std::string(argv[1]) == "--heap";
    if (argc == 5 && (std::string(argv[1]) == "--child" || std::string(argv[1]) == "--heap"))
        return RunChild(argv[2], std::atoi(argv[3]), argv[4], std::string(argv[1]) == "--heap");
    const char* keep = std::getenv("VELMOR_BENCH_KEEP");
    const fs::path kept = keep != nullptr ? fs::path(keep) : fs::path();
    const fs::path scratch = fs::temp_directory_path() / ("bench_moravel_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    if (!kept.empty()) fs::create_directories(kept);
    const fs::path indexes = kept.empty() ? scratch : kept;
    try {
        const fs::path made = indexes / "product";
        const std::string product = argc > 1                                       ? std::string(argv[1])
                                    : !kept.empty() && fs::exists(made / "product") ? made.string()
                                                                                    : MakeProduct(made.string());
        const std::string maps = product + "/product/maps";
        const std::string index = maps + "/SEARCH.img";
        const std::string self = fs::canonical("/proc/self/exe").string();
        const std::string out = (scratch / "trimmed.mdr").string();
        std::printf("(the memory goal is judged on the trim's own heap: the resident figure also counts the code and library "
                    "pages a fresh process maps at its first trim, which Moravel has mapped long before it sends maps)\n");
        TrimRuns(self, index, 16, out, "Liechtenstein in 4 x 4 maps");
        // The size of the generated country 32x32x32 in 4 x 4 maps (1024 towns of 32 x 32
        // streets), and a far larger one.
        TrimRuns(self, MakeLargeIndex((indexes / "country.img").string(), 16, 65536), 16, out,
                 "a generated index of 16 maps, 1310 towns, 81920 streets, 16384 points");
        TrimRuns(self, MakeLargeIndex((indexes / "large.img").string(), 64, 400000), 64, out,
                 "a generated index of 64 maps, 8000 towns, 500000 streets, 100000 points");
        // The device image: the product's map images one after another up to 64 MiB, as a card
        // gets a device image.
        const std::string staged = (scratch / "staged.img").string();
        {
            std::ofstream s(staged, std::ios::binary);
            while (static_cast<std::uint64_t>(s.tellp()) < (64u << 20))
                for (const auto& e : fs::directory_iterator(maps)) {
                    std::ifstream in(e.path(), std::ios::binary);
                    s << in.rdbuf();
                }
        }
        const double mb = double(fs::file_size(staged)) / 1048576.0;
        fs::create_directories(scratch / "card");
        fs::create_directories(scratch / "cp");
        double ours = 1e9, cp = 1e9;
        for (int i = 0; i < 3; ++i) {
            auto a = Clock_t::now();
            vdx::CopyImageToDrive(staged, (scratch / "card").string(), nullptr);
            ours = std::min(ours, Seconds(a, Clock_t::now()));
            a = Clock_t::now();
            Spawn({"/bin/cp", staged, (scratch / "cp" / "vmapsupp.img").string()});
            Fsync((scratch / "cp" / "vmapsupp.img").string());
            cp = std::min(cp, Seconds(a, Clock_t::now()));
        }
        std::printf("card copy of a %.1f MB image: %.1f MB/s; cp %.1f MB/s; %.0f %% of cp (goal >= 70 %%: %s)\n", mb, mb / ours,
                    mb / cp, 100.0 * cp / ours, cp / ours >= 0.7 ? "met" : "NOT met");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_moravel: %s\n", e.what());
        fs::remove_all(scratch);
        return 1;
    }
    fs::remove_all(scratch);
    return 0;
}
