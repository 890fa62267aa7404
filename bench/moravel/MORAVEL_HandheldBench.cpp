// Handhelds. A 256 MB device image wrapped as a Palm database (the send to a Palm handheld's
// memory) beside cp of the same file, in the same run, alternating, best of five; both go to the
// page cache of the same folder (neither is synced). Goal: the wrap at least 80 % of cp's speed.
// And a 64 MB map image streamed to the simulated Pocket PC in 5,120-byte blocks through the
// handheld library's write stream: the CPU time of the whole stream. Goal: under 1 s.
//
//   bench_handhelds [MEGABYTES]   (256 when not given)

#include "PPCSIM_Handheld.h"
#include "transfertool/plm/PLM_ImgToPdb.h"
#include "transfertool/ppc/PPC_Device.h"

#include <sys/resource.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock_t = std::chrono::steady_clock;

double Seconds(Clock_t::time_point a, Clock_t::time_point b) { return std::chrono::duration<double>(b - a).count(); }

bool Spawn(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The stream of a 64 MB image to the simulated Pocket PC, best of three.
void PocketPcStream()
{
    const std::size_t bytes = 64u << 20, block = 5120;
    std::vector<std::uint8_t> image(bytes);
    for (std::size_t i = 0; i < bytes; ++i) image[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto handheld = std::make_shared<ppcsim::Handheld_t>();
        handheld->AddLocation(1, 100u << 20, 0, "Storage Card", u"\\Storage Card");
        handheld->written.reserve(bytes);
        ppcsim::Attach(handheld);
        const double start = CpuSeconds();
        {
            auto device = ppc::Connect();
            std::vector<ppc::PeltoStorageLocation_t> locations;
            device->GetStorageLocations(locations);
            device->OpenLocationForWrite(locations.at(0), static_cast<std::uint32_t>(bytes));
            for (std::size_t at = 0; at < bytes; at += block) device->Write(image.data() + at, std::min(block, bytes - at));
        }
        best = std::min(best, CpuSeconds() - start);
        if (handheld->written != image || !handheld->released) std::fprintf(stderr, "bench_handhelds: the stream arrived damaged\n");
    }
    ppc::SetRemoteFactory({});
    std::printf("Pocket PC stream of a 64 MB image in 5120-byte blocks: %.3f s of CPU (goal < 1 s: %s)\n", best,
                best < 1.0 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint64_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 256;
    char pattern[] = "/tmp/bench-palm-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path scratch = pattern;
    const std::string image = scratch / "image.img", pdb = scratch / "VMAPSUPP.PDB", copy = scratch / "copy.img";
    {
        std::ofstream out(image, std::ios::binary);
        std::mt19937_64 random(1);
        std::vector<std::uint64_t> block(1 << 17);
        for (std::uint64_t written = 0; written < (megabytes << 20); written += block.size() * 8) {
            for (auto& v : block) v = random();
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
        }
    }
    const double mb = double(fs::file_size(image)) / 1048576.0;
    double ours = 1e9, cp = 1e9;
    for (int i = 0; i < 5; ++i) {
        fs::remove(pdb);
        fs::remove(copy);
        auto a = Clock_t::now();
        plm::ImageToPdb(image, pdb);
        ours = std::min(ours, Seconds(a, Clock_t::now()));
        a = Clock_t::now();
        if (!Spawn({"/bin/cp", image, copy})) {
            std::fprintf(stderr, "bench_handhelds: cp failed\n");
            fs::remove_all(scratch);
            return 1;
        }
        cp = std::min(cp, Seconds(a, Clock_t::now()));
    }
    std::printf("Palm database of a %.0f MB image: %.0f MB/s; cp %.0f MB/s; %.0f %% of cp (goal >= 80 %%: %s)\n", mb,
                mb / ours, mb / cp, 100.0 * cp / ours, cp / ours >= 0.8 ? "met" : "NOT met");
    fs::remove_all(scratch);
    PocketPcStream();
    return 0;
}
