/*
 * Turns a GPX file into a flat list of points and openers in two independent ways, from the
 * program's own document and from the output of a Python script, and reports the first difference
 * between two such lists. The script runs as a child process whose output and errors are collected
 * through pipes, and its lines are parsed into the same entries that the document walk produces.
 * Both lists must therefore follow one order: waypoints, then routes, then tracks with their
 * segments. The rest finds the real files and schema sources the tests read.
 */
#include "GPX_TestSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

// POSIX leaves this declaration to the program. It is passed on so that the child gets this
// process's environment.
extern char** environ;

namespace gpxtest {

namespace {

bool IsFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Leaves position, elevation and time at their defaults, which is also what a script line holding
// just a kind parses to, so openers compare equal.
Point_t Opener(const char* kind)
{
    Point_t p;
    p.kind = kind;
    return p;
}

// A template because the GPX 1.0 and 1.1 point types are unrelated here; any type with lat, lon,
// ele and time of this shape will do.
template <class Point_t_, class Out_t>
void AddPoint(Out_t& out, const char* kind, const Point_t_& point)
{
    Point_t p;
    p.kind = kind;
    p.lat = point.lat.Get();
    p.lon = point.lon.Get();
    // An unset value stays nullopt, which keeps a missing elevation apart from one of 0. Times are
    // taken in whole seconds.
    if (point.ele.IsSet()) p.ele = point.ele.Get().Get();
    if (point.time.IsSet()) p.time = point.time.Get().Get().GetSeconds();
    out.push_back(p);
}

template <class Root_t>
Points_t ListRoot(const Root_t& root)
{
    Points_t out;
    for (const auto& point : root.wpt) AddPoint(out, "wpt", point);
    for (const auto& route : root.rte) {
        out.push_back(Opener("rte"));
        for (const auto& point : route.rtept) AddPoint(out, "rtept", point);
    }
    for (const auto& track : root.trk) {
        out.push_back(Opener("trk"));
        for (const auto& segment : track.trkseg) {
            // An opener is written even for a segment without points, so empty segments and the
            // place where a track is split are compared too.
            out.push_back(Opener("trkseg"));
            for (const auto& point : segment.trkpt) AddPoint(out, "trkpt", point);
        }
    }
    return out;
}

std::string Describe(const Point_t& p)
{
    std::ostringstream text;
    // The default of six digits would print 47.1234567 as 47.1235 and could make two differing
    // positions look the same in a message.
    text.precision(12);
    text << p.kind << " " << p.lat << " " << p.lon << " ele " << (p.ele ? std::to_string(*p.ele) : "-") << " time "
         << (p.time ? std::to_string(*p.time) : "-");
    return text.str();
}

} // namespace

std::string RealGpxFolder()
{
    // The variable replaces the default outright: if its folder has no gpx below it, the result is
    // empty and the default is not tried.
    const char* override = std::getenv("VELMOR_SHARED_DATA");
    const std::string folder = std::string(override ? override : VELMOR_SOURCE_ROOT "/../shared/data") + "/gpx";
    return IsFolder(folder) ? folder : std::string();
}

std::vector<std::string> RealGpxFiles()
{
    std::vector<std::string> files;
    const std::string folder = RealGpxFolder();
    if (folder.empty()) return files;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // The match is case-sensitive and needs a name before the suffix, so "A.GPX" and a
            // bare ".gpx" are left out. Subfolders are not searched.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gpx") == 0) files.push_back(folder + "/" + name);
        }
        ::closedir(dir);
    }
    // readdir promises no order; sorting gives each run the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

std::string SchemaSource(const std::string& name) { return VELMOR_SOURCE_ROOT "/lang/tarvik/schemas/" + name; }

RunResult_t Run(const std::vector<std::string>& argv)
{
    RunResult_t result;
    int out[2], err[2];
    // Close-on-exec keeps the pipe ends themselves out of the child; the copies that dup2 makes on
    // 1 and 2 lack the flag and survive.
    if (::pipe2(out, O_CLOEXEC) != 0) return result;
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]), ::close(out[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<char*> args;
    // The pointers refer to the caller's strings, which outlive the call. argv must name at least
    // the program, as args[0] is what gets started.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]), ::close(err[1]);
    if (spawned == 0) {
        // Both pipes are read in turn as data arrives. Reading one to its end first could hang,
        // with the child blocked on the other pipe once that is full.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* targets[2] = {&result.output, &result.errors};
        int open = 2;
        while (open > 0 && ::poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                // poll skips negative descriptors, which is how a finished pipe drops out. A
                // hang-up can come without POLLIN, and the read then returns 0 and ends that pipe.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[65536];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    targets[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        // A child killed by a signal has no exit status, so the -1 remains.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    ::close(out[0]), ::close(err[0]);
    return result;
}

std::optional<Points_t> IndependentPoints(const std::string& mode, const std::string& path)
{
    // Debian's python3, where python3-gpxpy installs; another python3 first in PATH may lack it.
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const RunResult_t run = Run({python, VELMOR_SOURCE_ROOT "/tests/gpx/gpx_points.py", mode, path});
    // Status 3 means that the mode cannot be used here, which callers can tell from an empty list.
    if (run.status == 3) return std::nullopt;
    EXPECT_EQ(run.status, 0) << "gpx_points.py " << mode << " " << path << ": " << run.errors;
    Points_t points;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        Point_t p;
        std::string ele, time;
        fields >> p.kind;
        // An opener line such as "trk" fails at the first number and keeps just its kind. "wpt
        // 47.5 -8.25 412.5 -" gives an elevation of 412.5 and no time.
        if (fields >> p.lat >> p.lon >> ele >> time) {
            if (ele != "-") p.ele = std::stod(ele);
            if (time != "-") p.time = std::stoll(time);
        }
        points.push_back(p);
    }
    return points;
}

Points_t DocumentPoints(const gpx::Document_t& document)
{
    // The pointer cast gives null for another class; the reference cast below throws std::bad_cast
    // if the document is not a GPX 1.1 one either.
    if (auto* d10 = dynamic_cast<const gpx::Document10_t*>(&document)) return ListRoot(d10->GetRoot());
    return ListRoot(dynamic_cast<const gpx::Document11_t&>(document).GetRoot());
}

std::string Counts(const Points_t& points)
{
    // The map sorts by kind, so two wpt and one rte give "rte 1 wpt 2 ". Compare relies on the
    // trailing space when it joins its message.
    std::map<std::string, int> counts;
    for (const Point_t& p : points) ++counts[p.kind];
    std::string text;
    for (const auto& entry : counts) text += entry.first + " " + std::to_string(entry.second) + " ";
    return text;
}

std::string Compare(const Points_t& expected, const Points_t& actual, double tolerance)
{
    // Equal sizes are settled first, which lets the loop index both lists.
    if (expected.size() != actual.size())
        return "expected " + Counts(expected) + "but read " + Counts(actual);
    const auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Point_t& e = expected[i];
        const Point_t& a = actual[i];
        // Presence is compared before the values, so *a.ele is read only when both elevations
        // exist. Times must match exactly, without the tolerance.
        const bool same = e.kind == a.kind && near(e.lat, a.lat) && near(e.lon, a.lon) &&
                          e.ele.has_value() == a.ele.has_value() && (!e.ele || near(*e.ele, *a.ele)) &&
                          e.time == a.time;
        if (!same) return "entry " + std::to_string(i) + ": expected " + Describe(e) + ", read " + Describe(a);
    }
    return std::string();
}

} // namespace gpxtest
