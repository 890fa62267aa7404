// Reading the files of a 200 MB map image through the image file system (block cache, masking),
// sequentially and at random places, beside a plain pread of the same bytes in the same run.
// The images (plain and masked) are written by the image writer into a temporary folder first.

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "mpl/MPL_FileMedia.h"
#include "dsk/DSK_PartitionParams.h"
#include "dsk/DSK_PrivPartition.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// Each pair of benchmarks reads one image through the dsk classes and then through bare pread
// calls that fetch the same file bytes. Fixture_t writes the plain image, records where the blocks
// of its files lie and derives the masked twin; Images() keeps the result for the whole run. The
// pread side knows nothing of partitions or directories, so it relies on the recorded extents and
// undoes the mask itself. Both sides open the image anew in each timed pass, which gives every
// pass of the image side a fresh Disk_t.
constexpr std::uint32_t kImageBytes = 200u << 20;
// Largest single read of both sequential readers, so that they ask for data in like portions.
constexpr std::uint32_t kChunk = 64 * 1024;
constexpr std::uint32_t kRandomRead = 4096;
constexpr unsigned kRandomReads = 20000;
constexpr std::uint32_t kCache = 64;

// One file's bytes in the image file: (offset, length) runs of consecutive blocks.
struct Extent_t {
    // Counted from the start of the image file, not of the partition, so it can go straight to
    // pread.
    std::uint64_t offset;
    std::uint32_t length;
};

// names, sizes and extents run in parallel: index i is the same file in all three. totalBytes sums
// the file sizes, without the image's own structures, and is the base of the sequential
// throughput. A mask of 0 means that nothing has to be undone.
struct Image_t {
    std::string path;
    std::uint8_t mask = 0;
    std::vector<std::string> names;
    std::vector<std::uint32_t> sizes;
    std::vector<std::vector<Extent_t>> extents;
    std::uint64_t totalBytes = 0;
};

class Fixture_t {
public:
    // The order matters: Describe needs the names and the image that Write leaves behind, and
    // MaskCopy needs the finished plain image and the mask.
    Fixture_t()
    {
        // mkdtemp writes the chosen name into this array, so it cannot be a string constant.
        char pattern[] = "/tmp/velmor-dsk-bench-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        plain_.path = dir_ + "/plain.img";
        masked_.path = dir_ + "/masked.img";
        masked_.mask = 0x5A;
        Write();
        Describe(plain_);
        // The masked image is the plain one with every byte XORed: the same layout.
        masked_.names = plain_.names;
        masked_.sizes = plain_.sizes;
        masked_.extents = plain_.extents;
        masked_.totalBytes = plain_.totalBytes;
        MaskCopy();
    }
    ~Fixture_t() { std::filesystem::remove_all(dir_); }

    const Image_t& Plain() const { return plain_; }
    const Image_t& Masked() const { return masked_; }

private:
    void Write()
    {
        std::vector<std::uint32_t> sizes;
        // Adds files until they hold at least 192 MiB, leaving part of the 200 MiB for the image's
        // own structures. Sizes run from 3 MiB to just under 5 MiB: file 0 has 3145728 bytes, file
        // 1 has 3652544, and at file 5 the remainder wraps round to give 3582656.
        for (std::uint32_t total = 0, i = 0; total < kImageBytes - (8u << 20); ++i) {
            const std::uint32_t size = (3u << 20) + (i * 7919u * 64u) % (2u << 20);
            sizes.push_back(size);
            total += size;
        }
        // The layout is chosen from all sizes at once, so the list must be complete before the
        // partition is created.
        const dsk::PartitionParams_t params = dsk::PartitionParams_t::ChooseBest(sizes);
        mpl::FileMedia_t media(plain_.path, false);
        const std::uint64_t bytes = static_cast<std::uint64_t>(params.GetSectors()) * 512;
        // The disk is made larger than the partition by a 32nd and 64 KiB, as the partition does
        // not begin at the disk's first byte.
        dsk::Disk_t disk(media, 32, dsk::GeometryFromSize(static_cast<std::uint32_t>(bytes + bytes / 32 + 65536)));
        dsk::Partition_t& partition = disk.CreatePartition("BENCH", {params.totalBlocks, params.exponent});
        partition.FormatForFiles(sizes);
        // A fixed seed gives the same file contents in every run.
        std::mt19937 random(7);
        std::vector<std::uint8_t> data;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            data.resize(sizes[i]);
            for (auto& b : data) b = static_cast<std::uint8_t>(random());
            const std::string name = "F" + std::to_string(i) + ".DAT";
            dsk::File_t file(name, partition.GetRootDirectory(), dsk::File_t::kWrite);
            file.Write(data.data(), sizes[i]);
            file.Close();
            plain_.names.push_back(name);
            plain_.sizes.push_back(sizes[i]);
        }
        disk.Close();
    }

    // Turns the block list of each file into byte runs in the image. The names must be ones that
    // Write has stored, since the result of Find is dereferenced at once.
    void Describe(Image_t& image)
    {
        mpl::FileMedia_t media(image.path, true);
        dsk::Disk_t disk(media, 8);
        dsk::PrivPartition_t& partition = disk.GetPrivPartition(0);
        const std::uint64_t base = static_cast<std::uint64_t>(partition.GetFirstSector()) * 512;
        const std::uint32_t blockSize = partition.GetBlockSize();
        for (std::size_t i = 0; i < image.names.size(); ++i) {
            const dsk::FileBuffer_t& state = *partition.GetRootDirectory().Find(image.names[i]);
            std::vector<Extent_t> runs;
            std::uint32_t left = state.GetSize();
            // With 16384-byte blocks, a file of 60000 bytes in blocks 10, 11, 12 and 20 gives two
            // runs: 49152 bytes at base + 163840 and 10848 bytes at base + 327680. The last block
            // counts only up to the end of the file.
            for (std::uint16_t b : state.GetBlocks()) {
                const std::uint32_t n = std::min(left, blockSize);
                // Blocks beyond the file's size would only add empty runs.
                if (n == 0) break;
                const std::uint64_t at = base + static_cast<std::uint64_t>(b) * blockSize;
                if (!runs.empty() && runs.back().offset + runs.back().length == at)
                    runs.back().length += n;
                else
                    runs.push_back({at, n});
                left -= n;
            }
            image.extents.push_back(runs);
            image.totalBytes += state.GetSize();
        }
    }

    // Copies the plain image in pieces of 1 MiB, XORing every byte, headers included. A short
    // write aborts, because a cut-off image would spoil the later measurements.
    void MaskCopy()
    {
        const int in = ::open(plain_.path.c_str(), O_RDONLY);
        const int out = ::open(masked_.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::uint8_t> buffer(1u << 20);
        for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;) {
            for (ssize_t k = 0; k < n; ++k) buffer[static_cast<std::size_t>(k)] ^= masked_.mask;
            if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
        }
        ::close(in);
        ::close(out);
    }

    std::string dir_;
    Image_t plain_;
    Image_t masked_;
};

// The first call builds both images, and the folder is removed when the program ends. The wrappers
// below call this before the timed loops start.
const Fixture_t& Images()
{
    static const Fixture_t fixture;
    return fixture;
}

// Linux gives ru_maxrss in KiB, so 204800 becomes 200. It is the peak since the process started
// and never falls, so it also covers the writing of the images and the benchmarks run earlier.
double PeakRssMb()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Random reads: (file, position), the same list for both readers.
std::vector<std::pair<std::size_t, std::uint32_t>> RandomReads(const Image_t& image)
{
    // The fixed seed and the equal sizes give the plain and the masked image the same list too.
    std::mt19937 random(11);
    std::vector<std::pair<std::size_t, std::uint32_t>> reads;
    for (unsigned i = 0; i < kRandomReads; ++i) {
        const std::size_t file = random() % image.names.size();
        // Needs files larger than 4096 bytes, which the 3 MiB minimum ensures. The highest
        // position is size - 4097, so a read always ends inside the file.
        reads.emplace_back(file, static_cast<std::uint32_t>(random() % (image.sizes[file] - kRandomRead)));
    }
    return reads;
}

void ImageSequential(benchmark::State& state, const Image_t& image)
{
    std::vector<std::uint8_t> buffer(kChunk);
    for (auto _ : state) {
        // The mask is not handed over here; the same code reads both images. Opening inside the
        // loop counts as part of the pass, as it does for pread.
        mpl::FileMedia_t media(image.path, true);
        dsk::Disk_t disk(media, kCache);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        for (const std::string& name : image.names) {
            dsk::File_t file(name, root, dsk::File_t::kRead);
            for (std::uint32_t left = file.GetSize(); left > 0;) {
                const std::uint32_t n = std::min(left, kChunk);
                file.Read(buffer.data(), n);
                left -= n;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.totalBytes));
    state.counters["peak_rss_mb"] = PeakRssMb();
}

void PreadSequential(benchmark::State& state, const Image_t& image)
{
    std::vector<std::uint8_t> buffer(kChunk);
    for (auto _ : state) {
        const int fd = ::open(image.path.c_str(), O_RDONLY);
        for (const auto& runs : image.extents) {
            for (const Extent_t& run : runs) {
                // A read never crosses the end of a run, since the next bytes of the file lie
                // elsewhere in the image.
                for (std::uint32_t done = 0; done < run.length;) {
                    const std::uint32_t n = std::min(run.length - done, kChunk);
                    if (::pread(fd, buffer.data(), n, static_cast<off_t>(run.offset + done)) != static_cast<ssize_t>(n))
                        std::abort();
                    // Part of the timed work, so the masked comparison includes the cost of
                    // unmasking on this side as well.
                    if (image.mask)
                        for (std::uint32_t k = 0; k < n; ++k) buffer[k] ^= image.mask;
                    done += n;
                }
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.totalBytes));
}

void ImageRandom(benchmark::State& state, const Image_t& image)
{
    const auto reads = RandomReads(image);
    std::vector<std::uint8_t> buffer(kRandomRead);
    for (auto _ : state) {
        mpl::FileMedia_t media(image.path, true);
        dsk::Disk_t disk(media, kCache);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        // Opened in the order of image.names, so the file index of a read fits this vector.
        // Declared after disk and media, the files are destroyed before them.
        std::vector<std::unique_ptr<dsk::File_t>> files;
        for (const std::string& name : image.names) files.push_back(std::make_unique<dsk::File_t>(name, root, dsk::File_t::kRead));
        for (const auto& [file, position] : reads) {
            files[file]->SeekAbsolute(position);
            files[file]->Read(buffer.data(), kRandomRead);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRandomReads * kRandomRead);
}

void PreadRandom(benchmark::State& state, const Image_t& image)
{
    const auto reads = RandomReads(image);
    std::vector<std::uint8_t> buffer(kRandomRead);
    for (auto _ : state) {
        const int fd = ::open(image.path.c_str(), O_RDONLY);
        for (const auto& [file, position] : reads) {
            // The same bytes: walk the file's runs to the image offsets of the range.
            std::uint32_t skip = position, want = kRandomRead, out = 0;
            // Runs wholly before the position are skipped, then the range is gathered piece by
            // piece. For runs of 49152 and 10848 bytes, a read at 47000 takes 2152 bytes from the
            // end of the first and 1944 from the start of the second.
            for (const Extent_t& run : image.extents[file]) {
                if (skip >= run.length) {
                    skip -= run.length;
                    continue;
                }
                const std::uint32_t n = std::min(run.length - skip, want);
                if (::pread(fd, buffer.data() + out, n, static_cast<off_t>(run.offset + skip)) != static_cast<ssize_t>(n))
                    std::abort();
                out += n;
                want -= n;
                // After the first piece, the range goes on at the very start of the next run.
                skip = 0;
                if (want == 0) break;
            }
            if (image.mask)
                for (auto& b : buffer) b ^= image.mask;
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    // 81,920,000 bytes a pass; the cast comes first so that the product is formed in 64 bits.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRandomReads * kRandomRead);
}

void BM_Sequential_Image(benchmark::State& s) { ImageSequential(s, Images().Plain()); }
void BM_Sequential_Pread(benchmark::State& s) { PreadSequential(s, Images().Plain()); }
void BM_Sequential_MaskedImage(benchmark::State& s) { ImageSequential(s, Images().Masked()); }
void BM_Sequential_MaskedPread(benchmark::State& s) { PreadSequential(s, Images().Masked()); }
void BM_Random4K_Image(benchmark::State& s) { ImageRandom(s, Images().Plain()); }
void BM_Random4K_Pread(benchmark::State& s) { PreadRandom(s, Images().Plain()); }
void BM_Random4K_MaskedImage(benchmark::State& s) { ImageRandom(s, Images().Masked()); }
void BM_Random4K_MaskedPread(benchmark::State& s) { PreadRandom(s, Images().Masked()); }

// Each image reader is registered next to its pread counterpart, so the two results to compare
// stand together in the report.
BENCHMARK(BM_Sequential_Image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sequential_Pread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sequential_MaskedImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sequential_MaskedPread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random4K_Image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random4K_Pread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random4K_MaskedImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Random4K_MaskedPread)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
