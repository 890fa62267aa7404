// Reading, validating, importing and writing a large GPX 1.1 track (1,000,000 points, about 100 MB, made
// here), and exporting it from a database (written point by point, and through a root of records),
// side by side with xmllint --noout --schema (libxml2, in its streaming form and in tree mode) and
// python3-gpxpy parsing the same file. Each run is a child process, so that its peak memory (maximum resident set, from
// wait4) and processor time are its own; the processor times compare better than wall times on a
// busy machine. The export's peak counts from the end of the import that fills its database.
//
// Goals: the whole import (parse, validate, bind, insert) no slower than xmllint's streaming
// validation alone (--stream), at least 5 times faster than gpxpy, and a peak memory below
// xmllint's tree mode; the export's peak memory below xmllint's too, and its time at most twice
// the whole import's of the same file.
//
//   bench_gpx [benchmark options]; VELMOR_GPX_BENCH_POINTS sets the number of points.

#include "GPX_SchemaFiles.h"
#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Import.h"
#include "udb/UDB_Database.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run_t {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the whole child, less sensitive to load
    double peakMegabytes = 0;
    double startMegabytes = 0;  // resident when the timed part began (the export: the database)
};

std::map<std::string, Run_t>& Results()
{
    static std::map<std::string, Run_t> results;
    return results;
}

std::string Folder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp");
}

const std::string& TrackFile()
{
    static const std::string path = [] {
        const char* count = std::getenv("VELMOR_GPX_BENCH_POINTS");
        const long points = count ? std::atol(count) : 1000000;
        const std::string file = Folder() + "/velmor-bench-track-" + std::to_string(points) + ".gpx";
        if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
            std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                       "version=\"1.1\" creator=\"bench\">\n<trk><name>bench</name><trkseg>\n",
                       f);
            for (long i = 0; i < points; ++i) {
                // A walk near Zurich, one point a second, elevations with decimals.
                std::fprintf(f,
                             "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.2f</ele>"
                             "<time>2020-%02ld-%02ldT%02ld:%02ld:%02ldZ</time></trkpt>\n",
                             47.3 + (i % 100000) * 1e-6, 8.5 + (i % 70000) * 1.3e-6, 400 + (i % 5000) * 0.1,
                             1 + i / 2592000 % 12, 1 + i / 86400 % 28, i / 3600 % 24, i / 60 % 60, i % 60);
            }
            std::fputs("</trkseg></trk>\n</gpx>\n", f);
            std::fclose(f);
        }
        return file;
    }();
    return path;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Waits for the child; fills the peak memory and whether it ended with status 0.
void Collect(pid_t pid, Run_t& run)
{
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakMegabytes = usage.ru_maxrss / 1024.0;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                     usage.ru_stime.tv_usec / 1e6;
}

Run_t RunProgram(const std::vector<std::string>& argv)
{
    Run_t run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    Collect(pid, run);
    run.seconds = Since(start);
    return run;
}

enum class Step_t { kRead, kReadWrite, kReadImport, kExport, kExportRecords };

// The resident set of this process now, from /proc/self/status.
double ResidentMegabytes()
{
    double megabytes = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kilobytes = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1) megabytes = kilobytes / 1024.0;
        std::fclose(f);
    }
    return megabytes;
}

// Restarts the high-water mark of the resident set (the peak wait4 reports) at the present size.
void ResetPeakMemory()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Our reading (and writing, or importing) in a child; the time comes back through a pipe.
Run_t RunOurs(Step_t step)
{
    Run_t run;
    int pipe[2];
    if (::pipe(pipe) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        double seconds = -1;
        double baseline = 0;
        try {
            fuzzgpx::ServeSchemaFiles();
            auto start = std::chrono::steady_clock::now();
            if (step == Step_t::kExport || step == Step_t::kExportRecords) {
                // The database's track written as a GPX 1.1 file; the import before is not timed.
                udb::Database_t database(udb::Name_t("WPT"), 30);
                gpx::ImportContent(database, gpx::ReadContentToImport(TrackFile()), gpx::ImportSettings_t());
                database.EndTransaction();
                // The peak reported is the export's own: the high-water mark restarts here, from
                // the memory the database holds.
                baseline = ResidentMegabytes();
                ResetPeakMemory();
                start = std::chrono::steady_clock::now();
                if (step == Step_t::kExport) {
                    gpx::ExportFile11(database, gpx::CategoryNames_t(), L"bench", TrackFile() + ".written.gpx");
                } else {
                    gpx::Document11_t document{glo::SmartPtr_t<gpx11::gpxType>()};
                    document.Export(database, gpx::CategoryNames_t(), L"bench");
                    document.WriteFile(TrackFile() + ".written.gpx");
                }
            } else if (step == Step_t::kReadImport) {
                // As a file is imported: its track points go straight into the import's form. The
                // database stays (as the program's document keeps it): its end is not timed.
                udb::Database_t database(udb::Name_t("WPT"), 30);
                {
                    std::string warning;
                    const gpx::ImportedContent_t content = gpx::ReadContentToImport(TrackFile(), &warning);
                    if (!warning.empty()) _exit(2);
                    gpx::ImportContent(database, content, gpx::ImportSettings_t());
                    database.EndTransaction();
                }
                seconds = Since(start);
            } else {
                const auto document = gpx::CreateDocument(TrackFile());
                if (!document->GetValidationWarning().empty()) _exit(2);
                if (step == Step_t::kReadWrite) document->WriteFile(TrackFile() + ".written.gpx");
            }
            if (seconds < 0) seconds = Since(start);
        } catch (...) {
            _exit(3);
        }
        const double values[2] = {seconds, baseline};
        const ssize_t written = ::write(pipe[1], values, sizeof values);
        _exit(written == sizeof values ? 0 : 4);
    }
    ::close(pipe[1]);
    double values[2] = {0, 0};
    const bool got = ::read(pipe[0], values, sizeof values) == sizeof values;
    ::close(pipe[0]);
    Collect(pid, run);
    run.ok = run.ok && got;
    run.seconds = values[0];
    run.startMegabytes = values[1];
    return run;
}

void Report(benchmark::State& state, const std::string& name, const Run_t& run)
{
    if (!run.ok) {
        state.SkipWithError((name + " did not run (not installed, or it failed)").c_str());
        return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["cpu_s"] = run.cpuSeconds;
    if (run.startMegabytes > 0) state.counters["start_MB"] = run.startMegabytes;
    Results()[name] = run;
}

void BM_OursReadValidate(benchmark::State& state)
{
    TrackFile();
    for (auto _ : state) Report(state, "ours read", RunOurs(Step_t::kRead));
}

void BM_OursReadValidateWrite(benchmark::State& state)
{
    TrackFile();
    for (auto _ : state) Report(state, "ours read+write", RunOurs(Step_t::kReadWrite));
}

// Read, validate and import into a user-data database (the whole import, gpx::ReadContentToImport).
void BM_OursReadValidateImport(benchmark::State& state)
{
    TrackFile();
    for (auto _ : state) Report(state, "ours import", RunOurs(Step_t::kReadImport));
}

// Export from a user-data database holding the track, written as a file point by point
// (gpx::ExportFile11); the peak counts from the end of the import that filled the database.
void BM_OursExport(benchmark::State& state)
{
    TrackFile();
    for (auto _ : state) Report(state, "ours export", RunOurs(Step_t::kExport));
}

// The same through a document: a root of records of every point, then written in pieces.
void BM_OursExportRecords(benchmark::State& state)
{
    TrackFile();
    for (auto _ : state) Report(state, "ours export via records", RunOurs(Step_t::kExportRecords));
}

void BM_XmllintValidate(benchmark::State& state)
{
    for (auto _ : state)
        Report(state, "xmllint",
               RunProgram({"xmllint", "--noout", "--schema", VELMOR_SCHEMA_DIR "/gpx11.xsd", TrackFile()}));
}

// The streaming form: what a reader that never holds the whole document costs libxml2.
void BM_XmllintStreamValidate(benchmark::State& state)
{
    for (auto _ : state)
        Report(state, "xmllint --stream",
               RunProgram({"xmllint", "--noout", "--stream", "--schema", VELMOR_SCHEMA_DIR "/gpx11.xsd", TrackFile()}));
}

void BM_GpxpyParse(benchmark::State& state)
{
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    for (auto _ : state)
        Report(state, "gpxpy",
               RunProgram({python, "-c", "import sys, gpxpy; gpxpy.parse(open(sys.argv[1], encoding='utf-8'))",
                           TrackFile()}));
}

BENCHMARK(BM_OursReadValidate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursReadValidateWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursReadValidateImport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursExportRecords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintValidate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintStreamValidate)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpxpyParse)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintGoals()
{
    const auto& r = Results();
    const auto has = [&](const char* name) { return r.count(name) != 0; };
    std::printf("\nfile: %s\n", TrackFile().c_str());
    if (has("ours read") && has("xmllint")) {
        const Run_t& ours = r.at("ours read");
        const Run_t& lint = r.at("xmllint");
        std::printf("read+validate vs xmllint validation: %.2f x its time (goal <= 1), %.2f x its peak memory "
                    "(goal < 1)\n",
                    ours.seconds / lint.seconds, ours.peakMegabytes / lint.peakMegabytes);
    }
    if (has("ours import") && has("xmllint --stream")) {
        const Run_t& ours = r.at("ours import");
        const Run_t& lint = r.at("xmllint --stream");
        std::printf("whole import (parse, validate, bind, insert) %.2f s vs xmllint --stream --schema %.2f s: %.2f x its "
                    "time (goal <= 1: %s), %.2f x its processor time\n",
                    ours.seconds, lint.seconds, ours.seconds / lint.seconds,
                    ours.seconds <= lint.seconds ? "met" : "MISSED", ours.cpuSeconds / lint.cpuSeconds);
    }
    if (has("ours import") && has("xmllint"))
        std::printf("whole import vs xmllint validation in tree mode: %.2f x its time, %.2f x its peak memory "
                    "(goal < 1)\n",
                    r.at("ours import").seconds / r.at("xmllint").seconds,
                    r.at("ours import").peakMegabytes / r.at("xmllint").peakMegabytes);
    if (has("ours import") && has("xmllint") && has("gpxpy"))
        std::printf("processor time of the whole import: %.2f x xmllint's, gpxpy's %.1f times the import's\n",
                    r.at("ours import").cpuSeconds / r.at("xmllint").cpuSeconds,
                    r.at("gpxpy").cpuSeconds / r.at("ours import").cpuSeconds);
    if (has("ours import") && has("gpxpy"))
        std::printf("whole import vs gpxpy: %.1f times faster (goal >= 5)\n",
                    r.at("gpxpy").seconds / r.at("ours import").seconds);
    for (const char* name : {"ours export", "ours export via records"})
        if (has(name) && has("xmllint"))
            std::printf("%s: %.2f s, peak %.0f MB (%.0f MB of it the database before the export); xmllint "
                        "validation %.2f s, peak %.0f MB: %.2f x its time, %.2f x its peak memory (goal < 1)\n",
                        name, r.at(name).seconds, r.at(name).peakMegabytes, r.at(name).startMegabytes,
                        r.at("xmllint").seconds, r.at("xmllint").peakMegabytes,
                        r.at(name).seconds / r.at("xmllint").seconds,
                        r.at(name).peakMegabytes / r.at("xmllint").peakMegabytes);
    for (const char* name : {"ours export", "ours export via records"})
        if (has(name) && has("ours import"))
            std::printf("%s vs the whole import of the same file: %.2f s vs %.2f s, %.2f x its time (goal <= 2: %s), "
                        "%.2f x its processor time\n",
                        name, r.at(name).seconds, r.at("ours import").seconds,
                        r.at(name).seconds / r.at("ours import").seconds,
                        r.at(name).seconds <= 2 * r.at("ours import").seconds ? "met" : "MISSED",
                        r.at(name).cpuSeconds / r.at("ours import").cpuSeconds);
    if (has("ours read") && has("gpxpy"))
        std::printf("read+validate vs gpxpy: %.1f times faster (goal >= 5)\n",
                    r.at("gpxpy").seconds / r.at("ours read").seconds);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintGoals();
    std::remove((TrackFile() + ".written.gpx").c_str());
    return 0;
}
