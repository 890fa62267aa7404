// MapgenDem.cpp - elevation rasters read by velmor-mapgen-dem and resampled into DEM subfiles.

#include "MapgenDem.h"

#include "support/SUP_MapDem.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mapgen {

namespace {

// Gets an elevation raster from a separate reader program and resamples it into the levels of a
// map's DEM subfile. ReadDemRaster starts the reader with the raster's path and a temporary file,
// collects what it prints through a pipe, and loads the file once it has exited well.
// MakeDemSubfile then lays a grid of semicircle steps over the map's box for each planned level
// and asks DemRaster_t::At for the height at each node. Gaps travel as NaN in the raster and as
// kDemNoData in the subfile.
constexpr double kMgDemSemicirclesPerDegree = 2147483648.0 / 180.0;
constexpr std::uint64_t kMgDemMaxSamples = kDemMaxSamples;
constexpr std::uint32_t kMgDemTile = 64;

// Owns one descriptor. Close resets it to -1, so closing early and again in the destructor does no
// harm.
struct MgDemFd_t {
    int fd = -1;
    ~MgDemFd_t() { Close(); }
    void Close()
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The reader's file, in TMPDIR (or /tmp), removed however the reading ends.
struct MgDemTempFile_t {
    std::string path;
    MgDemTempFile_t()
    {
        const char* tmp = std::getenv("TMPDIR");
        // A TMPDIR that is set but empty counts as not set.
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmor-mapgen-dem-XXXXXX";
        // mkstemp writes the final name over the X characters, hence the writable buffer. The
        // descriptor is not needed, as the reader is given the path.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) throw std::runtime_error("cannot make a temporary file " + name + ": " + std::strerror(errno));
        ::close(fd);
        path = name;
    }
    ~MgDemTempFile_t() { ::unlink(path.c_str()); }
    // A copy would remove the file while the other object still names it.
    MgDemTempFile_t(const MgDemTempFile_t&) = delete;
    MgDemTempFile_t& operator=(const MgDemTempFile_t&) = delete;
};

// velmor-mapgen-dem beside the running program (in the build tree and where it is installed).
std::string MgDemReaderPath()
{
    std::error_code ec;
    // If the link cannot be read, the reader is looked for in the current directory instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ((ec ? std::filesystem::path(".") : self.parent_path()) / "velmor-mapgen-dem").string();
}

std::runtime_error MgDemError(const std::string& path, const std::string& why)
{
    return std::runtime_error("elevation raster " + path + ": " + why);
}

} // namespace

// Interpolates between the four samples around a point; NaN means outside the raster or in a gap.
// With west 10, lonStep 1 and 4 columns, longitude 12 gives x = 1.5, halfway between columns 1 and
// 2.
float DemRaster_t::At(double lat, double lon) const
{
    const float none = std::numeric_limits<float>::quiet_NaN();
    if (cols == 0 || rows == 0) return none;
    // Sample centres lie half a step inside the raster's edges.
    const double x = (lon - west) / lonStep - 0.5, y = (north - lat) / latStep - 0.5;
    // Written as a negated condition so that NaN coordinates are refused too.
    if (!(x >= -0.5 && y >= -0.5 && x <= cols - 0.5 && y <= rows - 0.5)) return none;
    // A point in the outer half step takes the edge sample: x = -0.3 becomes 0.
    const double cx = std::clamp(x, 0.0, double(cols - 1)), cy = std::clamp(y, 0.0, double(rows - 1));
    const auto c0 = static_cast<std::uint32_t>(cx), r0 = static_cast<std::uint32_t>(cy);
    // In the last row or column both neighbours are the same sample, so nothing past the end is
    // read.
    const std::uint32_t c1 = std::min(c0 + 1, cols - 1), r1 = std::min(r0 + 1, rows - 1);
    const double fx = cx - c0, fy = cy - r0;
    const auto h = [&](std::uint32_t r, std::uint32_t c) { return heights[std::size_t{r} * cols + c]; };
    const float a = h(r0, c0), b = h(r0, c1), c = h(r1, c0), d = h(r1, c1);
    if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) {
        // Next to a gap only the nearest sample speaks.
        return h(fy < 0.5 ? r0 : r1, fx < 0.5 ? c0 : c1);
    }
    // Blends along the two rows first, then between them: 10, 20 above 30, 40 at the middle gives
    // 15 and 35, then 25.
    return static_cast<float>((a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy);
}

DemRaster_t ReadDemRaster(const std::string& path)
{
    const std::string reader = MgDemReaderPath();
    // Tested ahead of the start so that a missing reader gets a message saying where it belongs.
    if (::access(reader.c_str(), X_OK) != 0)
        throw MgDemError(path, "cannot be read: its reader " + reader + " is missing (it is installed beside velmor-mapgen)");
    MgDemTempFile_t out;
    int pipeEnds[2];
    // O_CLOEXEC closes both original pipe ends in the child; the copy made by dup2 as its standard
    // output stays open.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw MgDemError(path, std::string("cannot be read: ") + std::strerror(errno));
    MgDemFd_t readEnd{pipeEnds[0]}, writeEnd{pipeEnds[1]};
    // The reader's standard output (the reason when it fails) comes back through the pipe; its
    // standard error (GDAL's own messages) goes where ours goes.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
    std::string rasterArg = path, outArg = out.path;
    char* args[] = {const_cast<char*>(reader.c_str()), rasterArg.data(), outArg.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, reader.c_str(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) throw MgDemError(path, "cannot be read: " + reader + " could not be started: " + std::strerror(spawned));
    // Our own write end has to go before the loop below, or read would never report the end of the
    // output.
    writeEnd.Close();
    std::string said;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the limit the output is still read but dropped, so that the child does not block on
        // a full pipe.
        if (said.size() < 16384) said.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The reader's words become the whole message only after a normal exit with a failure
        // status; after a signal they may be cut off, so the signal is named instead.
        if (!said.empty() && WIFEXITED(status)) throw std::runtime_error(said);
        throw MgDemError(path, "cannot be read: " + reader +
                                   (WIFSIGNALED(status) ? " ended on signal " + std::to_string(WTERMSIG(status))
                                                        : " ended with status " + std::to_string(WEXITSTATUS(status))));
    }
    // The temporary file is still there during this call and is removed when the function returns.
    return ReadDemElevations(out.path, path);
}

// Each plan becomes one level or is skipped when it holds no height, so the subfile can have fewer
// levels than were planned.
support::Bytes_t MakeDemSubfile(const DemRaster_t& raster, std::int32_t north, std::int32_t east, std::int32_t south,
                                std::int32_t west, const std::vector<DemLevelPlan_t>& levels)
{
    support::DemDesc_t desc;
    bool any = false;
    for (const DemLevelPlan_t& plan : levels) {
        support::DemLevel_t lv;
        lv.number = plan.number;
        // A factor of 0 counts as 1.
        const double f = std::max<std::uint32_t>(plan.factor, 1);
        // Steps are whole semicircles and at least 1, as they are divided by below. A raster step
        // of 1/3600 degree is 3314.02 semicircles and becomes 3314; with factor 2 it becomes 6628.
        lv.latStep = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(raster.latStep * f * kMgDemSemicirclesPerDegree)));
        lv.lonStep = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(raster.lonStep * f * kMgDemSemicirclesPerDegree)));
        // Nodes on the raster's sample centres (whole steps from its first one), so that the
        // most detailed level keeps the raster's own samples and neighbouring maps share them.
        const double lat0 = (raster.north - raster.latStep / 2) * kMgDemSemicirclesPerDegree;
        const double lon0 = (raster.west + raster.lonStep / 2) * kMgDemSemicirclesPerDegree;
        // Rows count southward from the raster's first sample and are negative north of it.
        // Rounding outward makes the nodes enclose the box: with lat0 100, step 10, north 125 and
        // south 72, rows run from -3 to 3, that is seven nodes from 130 down to 70.
        const std::int64_t r0 = static_cast<std::int64_t>(std::floor((lat0 - north) / lv.latStep));
        const std::int64_t r1 = static_cast<std::int64_t>(std::ceil((lat0 - south) / lv.latStep));
        const std::int64_t c0 = static_cast<std::int64_t>(std::floor((west - lon0) / lv.lonStep));
        const std::int64_t c1 = static_cast<std::int64_t>(std::ceil((east - lon0) / lv.lonStep));
        if (r1 < r0 || c1 < c0) continue;
        const std::uint64_t rows = static_cast<std::uint64_t>(r1 - r0 + 1), cols = static_cast<std::uint64_t>(c1 - c0 + 1);
        if (rows * cols > kMgDemMaxSamples || rows > 0xFFFF * kMgDemTile || cols > 0xFFFF * kMgDemTile)
            throw std::runtime_error("elevation raster: a map's DEM level would be too large");
        lv.rows = static_cast<std::uint32_t>(rows);
        lv.cols = static_cast<std::uint32_t>(cols);
        // Kept as double until the range test below has passed, since converting a value that does
        // not fit to int32 is undefined.
        const double levelNorth = std::round(lat0) - double(r0) * lv.latStep;
        const double levelWest = std::round(lon0) + double(c0) * lv.lonStep;
        if (levelNorth > INT32_MAX || levelNorth - double(rows) * lv.latStep < INT32_MIN || levelWest < INT32_MIN ||
            levelWest > INT32_MAX)
            throw std::runtime_error("elevation raster: a map's DEM level reaches beyond the poles or the date line");
        lv.north = static_cast<std::int32_t>(levelNorth);
        lv.west = static_cast<std::int32_t>(levelWest);
        lv.tileWidth = lv.tileHeight = kMgDemTile;
        std::int32_t lo = INT32_MAX, hi = INT32_MIN;
        lv.grid.reserve(std::size_t{lv.rows} * lv.cols);
        for (std::uint32_t r = 0; r < lv.rows; ++r)
            for (std::uint32_t c = 0; c < lv.cols; ++c) {
                // Positions are worked out from the rounded integer origin and steps, so each
                // height belongs to the node as the subfile stores it.
                const double lat = (double(lv.north) - double(r) * lv.latStep) / kMgDemSemicirclesPerDegree;
                const double lon = (double(lv.west) + double(c) * lv.lonStep) / kMgDemSemicirclesPerDegree;
                const float h = raster.At(lat, lon);
                // Nodes of the enclosing grid that fall outside the raster come back as NaN too;
                // they are kept as gaps and left out of the minimum and maximum.
                if (std::isnan(h)) {
                    lv.grid.push_back(support::kDemNoData);
                    continue;
                }
                const auto m = static_cast<std::int32_t>(std::lround(h));
                lv.grid.push_back(m);
                lo = std::min(lo, m);
                hi = std::max(hi, m);
            }
        // The two limits start crossed, and the first real height uncrosses them.
        if (lo > hi) continue;  // nothing but gaps
        // Heights loaded by ReadDemElevations lie within -12000 to 12000 and so fit 16 bits.
        lv.minElev = static_cast<std::int16_t>(lo);
        lv.maxElev = static_cast<std::int16_t>(hi);
        desc.levels.push_back(std::move(lv));
        any = true;
    }
    if (!any) return {};
    return support::BuildDem(desc).bytes;
}

} // namespace mapgen
