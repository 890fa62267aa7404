// MapgenDemFile.cpp - the elevation file between velmor-mapgen-dem and velmor-mapgen.

#include "MapgenDemFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace mapgen {

namespace {

// Writes and reads the file that carries a raster's elevations from one program to the other. It
// holds the magic bytes, two 32-bit counts, four doubles for the raster's place and steps, and
// then one 32-bit float per sample. Numbers are stored lowest byte first whatever the machine's
// own order. The reader trusts none of it: magic, shape and exact file size are checked, in that
// order, before room for the samples is made.
constexpr char kMgDfMagic[8] = {'V', 'M', 'G', 'D', 'E', 'M', '1', '\n'};
// Magic, two counts and four doubles: 8 + 8 + 32 = 48 bytes, matching the offsets 8, 12 and 16
// onward used below.
constexpr std::size_t kMgDfHeader = 8 + 2 * 4 + 4 * 8;

// unique_ptr calls this only for a non-null pointer, so a failed fopen does not lead to fclose.
struct MgDfCloser_t {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using MgDfFile_t = std::unique_ptr<std::FILE, MgDfCloser_t>;

void MgDfPut32(unsigned char* p, std::uint32_t v)
{
    // Shifting the value keeps the file independent of the host's byte order: 0x01020304 is stored
    // as 04 03 02 01.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void MgDfPut64(unsigned char* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t MgDfGet32(const unsigned char* p)
{
    std::uint32_t v = 0;
    // Starts at the highest byte, so each shift makes room for the next lower one.
    for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

std::uint64_t MgDfGet64(const unsigned char* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

double MgDfDouble(const unsigned char* p)
{
    const std::uint64_t bits = MgDfGet64(p);
    double d = 0;
    // Copying the bits reads them as a double without breaking the aliasing rules.
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

// Returns the end of a sentence for the caller's message, or an empty string when the raster can
// be used.
std::string DemRasterUnfit(std::uint64_t cols, std::uint64_t rows, double west, double north, double lonStep, double latStep)
{
    // The single limits on cols and rows catch counts so large that their product would wrap
    // around in 64 bits.
    if (cols < 1 || rows < 1 || cols * rows > kDemMaxSamples || cols > kDemMaxSamples || rows > kDemMaxSamples)
        return "has no samples or too many";
    // !(lonStep > 0) is also true for NaN, which lonStep <= 0 would let through.
    if (!std::isfinite(west) || !std::isfinite(north) || !(lonStep > 0) || !(latStep > 0) || !std::isfinite(lonStep) ||
        !std::isfinite(latStep))
        return "is not north-up";
    // Half a degree of slack is left on each side, and the east edge may reach 360.5, so
    // longitudes counted from 0 to 360 pass as well.
    if (west < -180.5 || west + lonStep * double(cols) > 360.5 || north > 90.5 || north - latStep * double(rows) < -90.5)
        return "lies outside longitude -180..180 and latitude -90..90";
    return "";
}

void WriteDemElevations(const DemRaster_t& raster, const std::string& path)
{
    MgDfFile_t f(std::fopen(path.c_str(), "wb"));
    if (!f) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    unsigned char header[kMgDfHeader];
    std::memcpy(header, kMgDfMagic, sizeof kMgDfMagic);
    MgDfPut32(header + 8, raster.cols);
    MgDfPut32(header + 12, raster.rows);
    const double place[4] = {raster.west, raster.north, raster.lonStep, raster.latStep};
    for (int i = 0; i < 4; ++i) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &place[i], sizeof bits);
        MgDfPut64(header + 16 + 8 * i, bits);
    }
    bool ok = std::fwrite(header, 1, sizeof header, f.get()) == sizeof header;
    unsigned char chunk[4096];
    std::size_t n = 0;
    for (std::size_t i = 0; ok && i < raster.heights.size(); ++i) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &raster.heights[i], sizeof bits);
        MgDfPut32(chunk + n, bits);
        n += 4;
        // The chunk holds 1024 samples and is written when full or after the last one, so a
        // shorter rest is not lost.
        if (n == sizeof chunk || i + 1 == raster.heights.size()) {
            ok = std::fwrite(chunk, 1, n, f.get()) == n;
            n = 0;
        }
    }
    // Flushing here brings out a failure of the buffered writes, which the closer's ignored fclose
    // result would hide.
    if (!ok || std::fflush(f.get()) != 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

DemRaster_t ReadDemElevations(const std::string& path, const std::string& rasterName)
{
    const auto fail = [&](const std::string& why) {
        return std::runtime_error("elevation raster " + rasterName + ": the elevations read from it " + why);
    };
    MgDfFile_t f(std::fopen(path.c_str(), "rb"));
    if (!f) throw fail("cannot be opened (" + path + ": " + std::strerror(errno) + ")");
    struct stat st {};
    // The size is compared below, and it tells the length of the content only for a regular file.
    if (::fstat(::fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) throw fail("are not a file (" + path + ")");
    unsigned char header[kMgDfHeader];
    if (std::fread(header, 1, sizeof header, f.get()) != sizeof header) throw fail("are cut short before their samples");
    if (std::memcmp(header, kMgDfMagic, sizeof kMgDfMagic) != 0) throw fail("are not an elevation file of velmor-mapgen-dem");
    DemRaster_t r;
    r.cols = MgDfGet32(header + 8);
    r.rows = MgDfGet32(header + 12);
    r.west = MgDfDouble(header + 16);
    r.north = MgDfDouble(header + 24);
    r.lonStep = MgDfDouble(header + 32);
    r.latStep = MgDfDouble(header + 40);
    const std::string unfit = DemRasterUnfit(r.cols, r.rows, r.west, r.north, r.lonStep, r.latStep);
    if (!unfit.empty()) throw fail("describe a raster that " + unfit);
    // The size is checked before anything is allocated: the header alone cannot ask for more
    // room than the file holds.
    const std::uint64_t samples = std::uint64_t{r.cols} * r.rows;
    // Calculated in 64 bits. A raster of 100 by 50 samples needs 48 + 4 * 5000 = 20048 bytes, and
    // the file must have exactly that many.
    const std::uint64_t want = kMgDfHeader + 4 * samples;
    if (std::uint64_t(st.st_size) < want) throw fail("are cut short (" + std::to_string(st.st_size) + " of " + std::to_string(want) + " bytes)");
    if (std::uint64_t(st.st_size) > want) throw fail("hold more than their " + std::to_string(samples) + " samples");
    r.heights.resize(samples);
    unsigned char chunk[4096];
    std::size_t done = 0;
    while (done < samples) {
        // The last round takes what is left: 5000 samples are read as four times 1024 and then
        // 904.
        const std::size_t n = std::min<std::uint64_t>(sizeof chunk / 4, samples - done);
        if (std::fread(chunk, 4, n, f.get()) != n) throw fail("are cut short");
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t bits = MgDfGet32(chunk + 4 * i);
            float v = 0;
            std::memcpy(&v, &bits, sizeof v);
            // Infinite, NaN and out-of-range heights all become NaN, the one mark for a gap that
            // DemRaster_t::At looks for.
            r.heights[done + i] = std::isfinite(v) && v >= -12000 && v <= 12000 ? v : std::numeric_limits<float>::quiet_NaN();
        }
        done += n;
    }
    return r;
}

} // namespace mapgen
