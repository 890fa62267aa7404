#include "MapgenTide.h"

#include "cel/tides/CEL_Tides.h"

#include <tcd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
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

// Years at which a file's constituent is compared with ours: across a nodal cycle and more,
// inside the prediction's time base.
constexpr int kTideCompareYears[] = {1991, 1996, 2001, 2006, 2011, 2016, 2021};

double TideAngleApart(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// Which of our constituents stands for one of the file's, and how its constants are carried
// over: amplitude x scale, epoch - shift (degrees).
struct OurConstituent_t {
    int number = -1;
    double scale = 1, shift = 0;
};

// Our constituent for the file's constituent c: the standard set by name; else, among ours of the
// same speed, the one whose node factor and equilibrium argument follow the file's own yearly
// tables best. Constituents may share a speed and differ in both: one that agrees (within 3
// degrees and 0.03) is taken as it is, one that differs by a steady amount (a sign convention of
// 180 degrees) with that amount taken out, and otherwise the closest, its mean difference taken
// out, so that every constituent of a station counts, as long as it strays less than 30 degrees
// and half its size. Number -1 when we have none of its speed that does.
OurConstituent_t OurNumberOf(std::uint32_t c, const DB_HEADER_PUBLIC& header)
{
    const char* name = get_constituent(static_cast<NV_INT32>(c));
    const double speed = get_speed(static_cast<NV_INT32>(c));
    const int byName = tide_number_of(name, speed);
    if (byName >= 0 && byName < 37) return {byName, 1, 0};
    static const std::vector<std::array<tide_speed_arg, kTideConstituentCount>> ours = [] {
        std::vector<std::array<tide_speed_arg, kTideConstituentCount>> table;
        for (const int year : kTideCompareYears) {
            tide_astro astro;
            tide_base_constituents(tide_day_start(year, 1, 1), astro);
            std::array<tide_speed_arg, kTideConstituentCount> row{};
            for (int i = 0; i < kTideConstituentCount; ++i)
                if (!tide_constituent(astro, i, row[static_cast<std::size_t>(i)])) row[static_cast<std::size_t>(i)].speed = -1;
            table.push_back(row);
        }
        return table;
    }();
    OurConstituent_t best;
    double bestScore = 0;
    for (int i = 0; i < kTideConstituentCount; ++i) {
        if (std::fabs(ours[0][static_cast<std::size_t>(i)].speed - speed) >= 2e-5) continue;
        // The differences year by year: their mean, then how far each year strays from it.
        double sx = 0, sy = 0, ratio = 0;
        std::vector<std::pair<double, double>> seen;  // angle difference, factor ratio
        for (std::size_t y = 0; y < std::size(kTideCompareYears); ++y) {
            const int index = kTideCompareYears[y] - header.start_year;
            if (index < 0 || index >= static_cast<int>(header.number_of_years)) continue;
            const tide_speed_arg& our = ours[y][static_cast<std::size_t>(i)];
            if (our.f <= 0) continue;
            const double d = (get_equilibrium(static_cast<NV_INT32>(c), index) - our.arg) * M_PI / 180;
            const double r = get_node_factor(static_cast<NV_INT32>(c), index) / our.f;
            sx += std::cos(d);
            sy += std::sin(d);
            ratio += r;
            seen.emplace_back(d, r);
        }
        // Without the file's tables the speed alone decides, as long as it is ours alone.
        if (seen.empty()) return {byName, 1, 0};
        const double mean = std::atan2(sy, sx);
        ratio /= static_cast<double>(seen.size());
        double angle = 0, factor = 0;
        for (const auto& [d, r] : seen) {
            angle = std::max(angle, TideAngleApart(d * 180 / M_PI, mean * 180 / M_PI));
            factor = std::max(factor, std::fabs(r - ratio));
        }
        double shift = mean * 180 / M_PI, scale = ratio;
        // Agreeing within the tables' rounding: taken as it is.
        if (TideAngleApart(shift, 0) < 3.0 && std::fabs(scale - 1) < 0.03) shift = 0, scale = 1;
        // One that strays further than the constituent's own size would do more harm than good.
        if (angle > 30 || factor > 0.5 * scale) continue;
        const double score = angle / 3.0 + factor / 0.03;
        if (best.number < 0 || score < bestScore) {
            best = {i, scale, shift};
            bestScore = score;
        }
    }
    return best;
}

// The file's constituents as ours (number -1 for one we have none of its speed). Two of the
// file's that are one of ours both keep it; a station's constants of one number are added together.
std::vector<OurConstituent_t> OurNumbers(std::uint32_t count, const DB_HEADER_PUBLIC& header, std::uint32_t* unknown)
{
    std::vector<OurConstituent_t> numbers(count);
    for (std::uint32_t c = 0; c < count; ++c) {
        numbers[c] = OurNumberOf(c, header);
        if (numbers[c].number < 0) ++*unknown;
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
std::optional<support::TideStationRecord_t> StationRecord(const TIDE_RECORD& r, const std::vector<OurConstituent_t>& numbers)
{
    const int meridian = HhmmMinutes(r.zone_offset);
    const std::optional<int> zone = StandardOffsetMinutes(get_tzfile(r.header.tzfile));
    support::TideStationRecord_t s;
    s.minutes = static_cast<std::int16_t>(zone ? *zone : meridian);
    const double level = TideThousandths(r.datum_offset, Metres(r));
    if (level < 0 || level > 65535) return std::nullopt;
    s.meanLevel = static_cast<std::uint16_t>(std::lround(level));
    // Per number of ours, the sum of the file's constants as a vector (amplitude, phase at the
    // station's clock); one constant each as a rule.
    std::map<int, std::pair<double, double>> sums;
    std::vector<int> order;
    for (std::size_t c = 0; c < numbers.size() && c < MAX_CONSTITUENTS; ++c) {
        const OurConstituent_t& our = numbers[c];
        if (our.number < 0 || r.amplitude[c] <= 0) continue;
        const double a = TideThousandths(r.amplitude[c], Metres(r)) * our.scale;
        const double phase = support::TidePhase(r.epoch[c] - our.shift, get_speed(static_cast<NV_INT32>(c)), s.minutes, meridian) *
                             (2 * M_PI / 4096);
        auto [at, fresh] = sums.try_emplace(our.number, 0.0, 0.0);
        if (fresh) order.push_back(our.number);
        at->second.first += a * std::cos(phase);
        at->second.second += a * std::sin(phase);
    }
    for (const int n : order) {
        const auto [x, y] = sums[n];
        const double a = std::hypot(x, y);
        if (a > 0x7FFF) return std::nullopt;
        const auto amplitude = static_cast<std::uint16_t>(std::lround(a));
        if (amplitude == 0) continue;
        double turn = std::atan2(y, x) / (2 * M_PI);
        if (turn < 0) turn += 1;
        const auto phase = static_cast<std::uint16_t>(static_cast<long>(std::lround(turn * 4096)) % 4096);
        s.constants.push_back({static_cast<std::uint8_t>(n), amplitude, phase});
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

// libtcd sizes its tables from the header's numbers as they stand: numbers that the file cannot
// hold are refused here, before libtcd allocates for them (a damaged count is the most common
// damage, and the reading child would end on it).
bool TcdHeaderFits(const std::string& header, std::uintmax_t fileBytes)
{
    std::map<std::string, double> values;
    std::size_t at = 0;
    while (at < header.size()) {
        const std::size_t end = std::min(header.find('\n', at), header.size());
        const std::string line = header.substr(at, end - at);
        at = end + 1;
        const std::size_t close = line.find("] = ");
        if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
        char* stop = nullptr;
        const double v = std::strtod(line.c_str() + close + 4, &stop);
        if (stop != line.c_str() + close + 4) values[line.substr(1, close - 1)] = v;
    }
    const auto value = [&values](const char* key) -> std::optional<double> {
        const auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
    for (const auto& [key, v] : values) {
        if (key.size() > 5 && key.compare(key.size() - 5, 5, " BITS") == 0 && !(v >= 0 && v <= 32)) return false;
        if (!(v >= -1e12 && v <= 1e12)) return false;
    }
    const double bytes = static_cast<double>(fileBytes);
    if (const auto n = value("NUMBER OF RECORDS"); n && !(*n >= 0 && *n <= bytes)) return false;
    if (const auto n = value("CONSTITUENTS"); n && !(*n >= 0 && *n <= MAX_CONSTITUENTS)) return false;
    if (const auto n = value("NUMBER OF YEARS"); n && !(*n >= 0 && *n <= 10000)) return false;
    // The tables of names (types x size each) and the yearly constituent tables lie in the file.
    double tables = 0;
    for (const char* kind : {"LEVEL UNIT", "DIRECTION UNIT", "RESTRICTION", "DATUM", "LEGALESE", "TZFILE", "CONSTITUENT"}) {
        const std::string name(kind);
        const auto types = value((name == "TZFILE" ? "TZFILES" : name == "CONSTITUENT" ? "CONSTITUENTS" : name + " TYPES").c_str());
        const auto size = value((name + " SIZE").c_str());
        if (types && size) {
            if (!(*types >= 0 && *size >= 0)) return false;
            tables += *types * *size;
        }
    }
    const auto constituents = value("CONSTITUENTS"), years = value("NUMBER OF YEARS");
    const auto equilibrium = value("EQUILIBRIUM BITS"), node = value("NODE BITS");
    if (constituents && years && equilibrium && node) tables += *constituents * *years * (*equilibrium + *node) / 8;
    return tables <= bytes;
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
    return in.gcount() == size && header.find("[END OF ASCII HEADER DATA]") != std::string::npos &&
           TcdHeaderFits(header, bytes);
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

// Whether libtcd reads the whole file: opened, every record read, closed. 0 when it does.
int ReadWholeHere(const std::string& path)
{
    std::string name = path;
    if (!open_tide_db(name.data())) return 1;
    const DB_HEADER_PUBLIC h = get_tide_db_header();
    auto r = std::make_unique<TIDE_RECORD>();
    int verdict = 0;
    for (std::uint32_t i = 0; i < h.number_of_records && verdict == 0; ++i)
        if (read_tide_record(static_cast<NV_INT32>(i), r.get()) < 0) verdict = 1;
    close_tide_db();
    return verdict;
}

// libtcd stops the program on some damaged files (an assertion, exit()) and trusts the sizes a
// file gives: a child process reads the whole file first, and only a file it read to its end
// is opened here. The child stays and reads the next file asked for (a fork for every file
// costs tens of milliseconds in a large process); once libtcd has ended one, the next file
// gets a child of its own. A file that holds the child past 30 seconds ends it too.
class TcdReadingChild_t {
public:
    ~TcdReadingChild_t() { Stop(); }

    bool ReadsWhole(const std::string& path)
    {
        if (child_ < 0 && !Start()) return false;
        const std::uint32_t length = static_cast<std::uint32_t>(path.size());
        std::string request(reinterpret_cast<const char*>(&length), sizeof length);
        request += path;
        char verdict = 1;
        if (!SendAll(request) || ::recv(socket_, &verdict, 1, MSG_WAITALL) != 1) {
            Stop();
            return false;
        }
        return verdict == 0;
    }

private:
    bool SendAll(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::send(socket_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        return true;
    }

    bool Start()
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return false;
        }
        if (child == 0) {
            ::close(ends[0]);
            Serve(ends[1]);
        }
        ::close(ends[1]);
        child_ = child;
        socket_ = ends[0];
        return true;
    }

    [[noreturn]] static void Serve(int socket)
    {
        // The child's end is the verdict: the program's own fault and abort handlers (a crash
        // report, a fuzzer's) are not for what libtcd does here.
        for (const int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(sig, SIG_DFL);
        ::signal(SIGALRM, SIG_DFL);
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
        std::atexit(EndChildAtExit);
        std::at_quick_exit(EndChildAtExit);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, STDERR_FILENO);
        for (;;) {
            std::uint32_t length = 0;
            if (::recv(socket, &length, sizeof length, MSG_WAITALL) != static_cast<ssize_t>(sizeof length) || length > 65536)
                ::_exit(0);
            std::string path(length, '\0');
            if (length != 0 && ::recv(socket, path.data(), length, MSG_WAITALL) != static_cast<ssize_t>(length)) ::_exit(0);
            // Reading the largest file takes well under a second; a loop in a damaged one ends here.
            ::alarm(30);
            const char verdict = static_cast<char>(ReadWholeHere(path));
            ::alarm(0);
            if (::send(socket, &verdict, 1, MSG_NOSIGNAL) != 1) ::_exit(0);
        }
    }

    void Stop()
    {
        if (child_ < 0) return;
        ::close(socket_);  // the child ends when its request channel closes
        socket_ = -1;
        int status = 0;
        while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
        child_ = -1;
    }

    pid_t child_ = -1;
    int socket_ = -1;
};

bool ReadsWhole(const std::string& path)
{
    static TcdReadingChild_t child;
    return child.ReadsWhole(path);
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
    const std::vector<OurConstituent_t> numbers =
        OurNumbers(std::min<std::uint32_t>(header.constituents, MAX_CONSTITUENTS), header, &out.unknownConstituents);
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
