#include "MapgenTide.h"

#include "cel/tides/CEL_Tides.h"

#include <tcd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mapgen {

namespace {

constexpr double kFoot = 0.3048037;  // metres, as the prediction converts its feet

std::int32_t Units(double degrees) { return static_cast<std::int32_t>(std::lround(degrees * (1 << 24) / 360.0)); }

std::string Latin1ToUtf8(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p));
        } else {
            out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
            out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
        }
    }
    return out;
}

// A paragraph of station notes: line breaks kept, other control characters and trailing blanks
// and breaks left out.
std::string NoteParagraph(const char* latin1)
{
    std::string kept;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(latin1); *p; ++p)
        if (*p == '\n' || (*p >= 0x20 && *p != 0x7F && (*p < 0x80 || *p >= 0xA0))) kept.push_back(static_cast<char>(*p));
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\n')) kept.pop_back();
    return Latin1ToUtf8(kept.c_str());
}

// "Public domain" in any case: the only restriction that lets a map carry the station.
bool MayUse(const char* restriction)
{
    std::string r(restriction);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r == "public domain";
}

// libtcd's time offsets: hours x 100 + minutes, with a sign.
int HhmmMinutes(std::int32_t hhmm)
{
    const int a = std::abs(hhmm);
    return (hhmm < 0 ? -1 : 1) * (a / 100 * 60 + a % 100);
}

// The file's constituents by our numbers: -1 for one we do not have, or one whose speed is
// shared with another of the file's (then which of ours it is cannot be told).
std::vector<int> OurNumbers(std::uint32_t count, std::uint32_t* unknown)
{
    std::vector<int> numbers(count, -1);
    std::vector<bool> taken(kTideConstituentCount, false);
    for (std::uint32_t c = 0; c < count; ++c) {
        const double speed = get_speed(static_cast<NV_INT32>(c));
        int n = tide_number_of(get_constituent(static_cast<NV_INT32>(c)), speed);
        if (n >= 37)
            for (std::uint32_t o = 0; o < count; ++o)
                if (o != c && std::fabs(get_speed(static_cast<NV_INT32>(o)) - speed) < 2e-5) n = -1;
        if (n >= 0 && taken[static_cast<std::size_t>(n)]) n = -1;
        if (n >= 0) taken[static_cast<std::size_t>(n)] = true;
        else ++*unknown;
        numbers[c] = n;
    }
    return numbers;
}

bool IsHeight(const TIDE_RECORD& r)
{
    const std::string units = get_level_units(r.level_units);
    return units == "feet" || units == "meters";
}

bool Metres(const TIDE_RECORD& r) { return std::string(get_level_units(r.level_units)) == "meters"; }

// A reference station as the map keeps it; none when it cannot (no constituent of ours, a mean
// level below the datum or above 65 feet, amplitudes above 32 feet).
std::optional<support::TideStationRecord_t> StationRecord(const TIDE_RECORD& r, const std::vector<int>& numbers)
{
    const int meridian = HhmmMinutes(r.zone_offset);
    const std::optional<int> zone = StandardOffsetMinutes(get_tzfile(r.header.tzfile));
    support::TideStationRecord_t s;
    s.minutes = static_cast<std::int16_t>(zone ? *zone : meridian);
    const double level = TideThousandths(r.datum_offset, Metres(r));
    if (level < 0 || level > 65535) return std::nullopt;
    s.meanLevel = static_cast<std::uint16_t>(std::lround(level));
    for (std::size_t c = 0; c < numbers.size() && c < MAX_CONSTITUENTS; ++c) {
        if (numbers[c] < 0 || r.amplitude[c] <= 0) continue;
        const double a = TideThousandths(r.amplitude[c], Metres(r));
        if (a > 0x7FFF) return std::nullopt;
        const auto amplitude = static_cast<std::uint16_t>(std::lround(a));
        if (amplitude == 0) continue;
        s.constants.push_back({static_cast<std::uint8_t>(numbers[c]), amplitude,
                               support::TidePhase(r.epoch[c], get_speed(static_cast<NV_INT32>(c)), s.minutes, meridian)});
    }
    if (s.constants.empty() || std::abs(s.minutes) > 15 * 60 + 59) return std::nullopt;
    return s;
}

// A subordinate station's corrections; none when the point cannot carry them.
std::optional<support::TideCorrection_t> Correction(const TIDE_RECORD& r)
{
    const auto ratio = [](float m) { return static_cast<std::uint16_t>(std::lround((m == 0 ? 1.0 : m) * 100)); };
    const auto tenths = [&](float add) { return std::lround(TideThousandths(add, Metres(r)) / 100); };
    support::TideCorrection_t c;
    c.hwTime = static_cast<std::int16_t>(std::clamp(HhmmMinutes(r.max_time_add), -2000, 2000));
    c.lwTime = static_cast<std::int16_t>(std::clamp(HhmmMinutes(r.min_time_add), -2000, 2000));
    c.hwRatio = ratio(r.max_level_multiply);
    c.lwRatio = ratio(r.min_level_multiply);
    const long hw = tenths(r.max_level_add), lw = tenths(r.min_level_add);
    if (std::abs(hw) > 256 || std::abs(lw) > 256) return std::nullopt;
    c.hwHeight = static_cast<std::int16_t>(hw);
    c.lwHeight = static_cast<std::int16_t>(lw);
    if (!support::TideCorrectionFits(c)) return std::nullopt;
    return c;
}

// The text header every TCD file starts with: "[VERSION] = ...", a header size within the file
// and the header's end mark before it.
bool HasTcdHeader(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.compare(0, 12, "[VERSION] = ") != 0) return false;
    const std::string mark = "\n[HEADER SIZE] = ";
    const std::size_t at = head.find(mark);
    if (at == std::string::npos) return false;
    const long size = std::strtol(head.c_str() + at + mark.size(), nullptr, 10);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (ec || size <= 0 || static_cast<std::uintmax_t>(size) > bytes) return false;
    std::string header(static_cast<std::size_t>(size), '\0');
    in.clear();
    in.seekg(0);
    in.read(header.data(), size);
    return in.gcount() == size && header.find("[END OF ASCII HEADER DATA]") != std::string::npos;
}

// Set by the sanitizers' runtime where the program has one (the test and fuzzing builds): what
// runs when a sanitizer ends the process.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// Registered in the reading child only, after everything of the parent: the first exit handler
// to run when libtcd calls exit(), so that none of the parent's handlers and destructors run
// in the child (a thread pool's would wait for threads the child does not have).
void EndChildAtExit()
{
    ::_exit(1);
}

// libtcd stops the program on some damaged files (an assertion, exit()) and trusts the sizes a
// file gives: a child process reads the whole file first, and only a file it read to its end
// is opened here.
bool ReadsWhole(const std::string& path)
{
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The child's end is the verdict: the program's own fault and abort handlers (a crash
        // report, a fuzzer's) are not for what libtcd does here.
        for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, SIG_DFL);
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
        std::atexit(EndChildAtExit);
        std::at_quick_exit(EndChildAtExit);
        // Reading the largest file takes well under a second; a loop in a damaged one ends here.
        ::alarm(30);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        std::string name = path;
        if (!open_tide_db(name.data())) ::_exit(1);
        const DB_HEADER_PUBLIC h = get_tide_db_header();
        auto r = std::make_unique<TIDE_RECORD>();
        for (std::uint32_t i = 0; i < h.number_of_records; ++i)
            if (read_tide_record(static_cast<NV_INT32>(i), r.get()) < 0) ::_exit(1);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Closer_t {
    ~Closer_t() { close_tide_db(); }
};

} // namespace

void AddTidePoints(const TideData_t& tides, Extract_t* extract)
{
    for (std::size_t i = 0; i < tides.sites.size(); ++i) {
        const TideSite_t& site = tides.sites[i];
        Feature_t f;
        f.type = 0x1D;
        f.subtype = site.correction ? 1 : 0;
        f.name = site.name;
        f.points = {site.pos};
        f.levels = kDetailed | kMiddle;
        f.tide = static_cast<std::int32_t>(i);
        extract->points.push_back(std::move(f));
    }
}

double TideThousandths(double value, bool metres) { return (metres ? value / kFoot : value) * 1000; }

std::optional<int> StandardOffsetMinutes(const std::string& zone)
{
    const std::string name = !zone.empty() && zone[0] == ':' ? zone.substr(1) : zone;
    std::error_code ec;
    if (name.empty() || name.find("..") != std::string::npos || !std::filesystem::is_regular_file("/usr/share/zoneinfo/" + name, ec))
        return std::nullopt;
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", name.c_str(), 1);
    ::tzset();
    long least = 0;
    bool first = true;
    // Summer time is ahead of the standard time in either hemisphere.
    for (std::time_t t : {std::time_t(1579089600), std::time_t(1594814400)}) {  // 2020-01-15, 2020-07-15 12:00 UTC
        std::tm tm{};
        ::localtime_r(&t, &tm);
        if (first || tm.tm_gmtoff < least) least = tm.tm_gmtoff;
        first = false;
    }
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    return static_cast<int>(least / 60);
}

TideData_t ReadTides(const std::string& path, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west)
{
    if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("cannot read the tide file " + path);
    std::string name = path;
    if (!HasTcdHeader(path) || !ReadsWhole(path) || !open_tide_db(name.data())) throw std::runtime_error(path + " is not a tide constituent database (TCD) file, or it is damaged");
    const Closer_t closer;
    const DB_HEADER_PUBLIC header = get_tide_db_header();
    TideData_t out;
    const std::vector<int> numbers = OurNumbers(std::min<std::uint32_t>(header.constituents, MAX_CONSTITUENTS), &out.unknownConstituents);
    std::map<std::int32_t, std::uint32_t> kept;  // record number of a reference station -> its station
    std::vector<std::int32_t> subordinates;
    auto r = std::make_unique<TIDE_RECORD>();
    const auto inside = [&](const TIDE_RECORD& t) {
        const std::int32_t lat = Units(t.header.latitude), lon = Units(t.header.longitude);
        return lat >= south && lat <= north && lon >= west && lon <= east;
    };
    const auto site = [&](const TIDE_RECORD& t, std::uint32_t station) {
        TideSite_t s;
        s.name = Latin1ToUtf8(t.header.name);
        s.pos = {Units(t.header.latitude), Units(t.header.longitude)};
        s.station = station;
        for (const char* text : {t.notes, t.comments})
            if (std::string p = NoteParagraph(text); !p.empty()) s.notes.push_back(std::move(p));
        return s;
    };
    // References first: every usable one is kept, for the subordinates inside the box too.
    for (std::uint32_t i = 0; i < header.number_of_records; ++i) {
        if (read_tide_record(static_cast<NV_INT32>(i), r.get()) < 0) throw std::runtime_error(path + ": a damaged station record");
        ++out.records;
        if (!IsHeight(*r)) {
            ++out.currents;
            continue;
        }
        if (!MayUse(get_restriction(r->restriction))) {
            ++out.restricted;
            continue;
        }
        if (r->header.record_type == SUBORDINATE_STATION) {
            subordinates.push_back(static_cast<std::int32_t>(i));
            continue;
        }
        const std::optional<support::TideStationRecord_t> record = StationRecord(*r, numbers);
        if (!record) {
            if (inside(*r)) ++out.unfit;
            continue;
        }
        kept[static_cast<std::int32_t>(i)] = static_cast<std::uint32_t>(out.stations.size());
        out.stations.push_back(*record);
        if (inside(*r)) out.sites.push_back(site(*r, kept[static_cast<std::int32_t>(i)]));
        else ++out.outside;
    }
    for (std::int32_t i : subordinates) {
        read_tide_record(i, r.get());
        if (!inside(*r)) {
            ++out.outside;
            continue;
        }
        const auto reference = kept.find(r->header.reference_station);
        const std::optional<support::TideCorrection_t> c = Correction(*r);
        if (reference == kept.end() || !c) {
            ++out.unfit;
            continue;
        }
        TideSite_t s = site(*r, reference->second);
        s.correction = c;
        out.sites.push_back(std::move(s));
    }
    return out;
}

} // namespace mapgen
