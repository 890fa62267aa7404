// Predictions of harmonic stations against @neaps/tide-predictor (an independent predictor,
// pinned by tests/cel_tides/neaps/package-lock.json and run by Node): hourly heights and the
// high and low waters of a year. The same constituents go to both, with the phases as the map
// keeps them (12 bits).

#include "cel/tides/CEL_Tides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDir = CEL_TIDES_TEST_DIR "/neaps";

// One constituent under both of its labels: the name goes to the peer, the number to our record.
// The two must mean the same constituent, or the sides predict different tides.
struct Term_t {
    const char* name;
    int number;
    int amplitude;  // thousandths of a foot
    double phase;   // degrees
};

// The limits are the measured differences with a margin: heights (mm), 99 % of the events and
// all of them (minutes). Where the diurnal tide is large its yearly node factors (the peer's
// follow the moon's node by the hour) shift flat turns by more.
struct Case_t {
    const char* what;
    std::vector<Term_t> terms;
    double heightMm, p99Minutes, worstMinutes;
};

const Case_t kCases[] = {
    {"semidiurnal",
     {{"M2", 0, 5200, 112}, {"S2", 1, 900, 140}, {"N2", 2, 1150, 85}, {"K2", 34, 250, 138}, {"K1", 3, 350, 200},
      {"O1", 5, 250, 190}, {"NU2", 10, 220, 80}, {"L2", 32, 140, 120}, {"MU2", 12, 100, 60}, {"2N2", 13, 150, 70}},
     35, 4, 4},
    {"diurnal",
     {{"K1", 3, 2400, 250}, {"O1", 5, 1900, 230}, {"P1", 29, 780, 248}, {"Q1", 25, 380, 220}, {"M2", 0, 400, 300},
      {"S2", 1, 150, 10}, {"J1", 18, 120, 260}, {"OO1", 14, 60, 270}, {"SA", 21, 300, 200}, {"SSA", 20, 100, 30}},
     45, 16, 30},
    {"mixed",
     {{"M2", 0, 3000, 210}, {"S2", 1, 800, 230}, {"N2", 2, 650, 190}, {"K1", 3, 2200, 220}, {"O1", 5, 1400, 205},
      {"P1", 29, 700, 218}, {"K2", 34, 220, 225}, {"Q1", 25, 250, 200}, {"2Q1", 28, 40, 190}, {"RHO1", 24, 50, 200}},
     50, 7, 12},
    {"shallow water",
     {{"M2", 0, 6000, 90}, {"S2", 1, 1500, 120}, {"N2", 2, 1200, 70}, {"K1", 3, 300, 40}, {"O1", 5, 200, 30},
      {"M4", 4, 900, 200}, {"MS4", 36, 500, 260}, {"MN4", 9, 350, 180}, {"M6", 6, 300, 20}, {"2MS6", 172, 0, 0},
      {"M8", 35, 80, 100}, {"S4", 8, 60, 0}},
     30, 4, 4},
};

// Rounds to the nearest of 4096 steps of a turn, so the peer gets the phase our record holds: 112
// degrees is 1274.3 steps, kept as 1274, which is 111.97 degrees. The remainder turns a phase that
// rounds up to a full circle into 0.
double Quantised(double degrees)
{
    return std::lround(degrees / 360 * 4096) % 4096 * (360.0 / 4096);
}

// The package is looked for first, so no shell is started when it is absent. A false result skips
// the test instead of failing it.
bool NodeReady()
{
    std::ifstream lock(kDir + "/node_modules/@neaps/tide-predictor/package.json");
    return lock.good() && std::system("node --version > /dev/null 2>&1") == 0;
}

// The pipe from popen carries the reply only, so the request reaches the script through a
// temporary file as its standard input. If the file or the process can't be had the reply is
// empty, and the caller's count of heights then fails.
std::string RunNode(const std::string& request)
{
    // mkstemp writes the unique name over the X's, so this has to be a writable array.
    char name[] = "/tmp/cel_tides_neapsXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return {};
    {
        // The inner block closes the stream, which flushes the request to disk before the shell
        // opens the file.
        std::ofstream out(name);
        out << request;
    }
    // The script is found relative to the directory changed to; the request's path is absolute and
    // survives the change.
    const std::string command = "cd '" + kDir + "' && node predict.mjs < '" + name + "'";
    std::string reply;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) reply.append(buffer, n);
        // Waits for the process to end, so the request file is removed only after its reader is
        // done.
        pclose(p);
    }
    std::remove(name);
    return reply;
}

// A plain text scan, not a JSON parser: it relies on the colon following the quoted key without a
// blank. Values come in the order of the text, so lists for different keys line up by index.
std::vector<double> Numbers(const std::string& text, const std::string& key)
{
    std::vector<double> out;
    std::size_t at = text.find("\"" + key + "\":");
    while (at != std::string::npos) {
        // Steps over the key, its two quotes and the colon: 7 characters for "time".
        at += key.size() + 3;
        out.push_back(std::strtod(text.c_str() + at, nullptr));
        at = text.find("\"" + key + "\":", at);
    }
    return out;
}

// Reads the one flat array of numbers up to its closing bracket; a reply without the array gives
// an empty list.
std::vector<double> Heights(const std::string& text)
{
    std::vector<double> out;
    const std::size_t open = text.find("\"heights\":[");
    if (open == std::string::npos) return out;
    const char* p = text.c_str() + open + 11;
    while (*p && *p != ']') {
        char* end = nullptr;
        out.push_back(std::strtod(p, &end));
        p = *end == ',' ? end + 1 : end;
    }
    return out;
}

// Like Numbers, but for true and false, which strtod can't read.
std::vector<bool> Flags(const std::string& text)
{
    std::vector<bool> out;
    for (std::size_t at = text.find("\"high\":"); at != std::string::npos; at = text.find("\"high\":", at + 7))
        out.push_back(text.compare(at + 7, 4, "true") == 0);
    return out;
}

TEST(TideNeaps, HeightsAndEventsOfAYear)
{
    if (!NodeReady()) GTEST_SKIP() << "run npm ci in tests/cel_tides/neaps (Node and @neaps/tide-predictor)";
    const int year = 2021;
    // Our times count from a different origin than the peer's Unix seconds; the pair of year
    // starts links the two scales.
    const std::uint32_t begin = tide_day_start(year, 1, 1);
    const std::int64_t unixBegin = 1609459200;  // 2021-01-01 00:00 UTC
    constexpr double kFoot = 0.3048037;
    for (const Case_t& c : kCases) {
        std::vector<tide_constituent_rec> recs;
        // The default six digits would cut the quantised phase 111.97265625 to 111.973.
        std::ostringstream request;
        request.precision(10);
        request << "{\"constituents\":[";
        for (const Term_t& t : c.terms) {
            // A term without amplitude goes to neither side.
            if (t.amplitude == 0) continue;
            tide_constituent_rec r;
            r.number = static_cast<std::uint8_t>(t.number);
            r.amplitude = static_cast<std::uint16_t>(t.amplitude);
            // The 12-bit phase sits in the top bits of the 32-bit field, rounded as in Quantised.
            r.phase = static_cast<std::uint32_t>(std::lround(t.phase / 360 * 4096) % 4096) << 20;
            recs.push_back(r);
            // The record is already in the list here, so a size above 1 means a term precedes this
            // one and needs a comma.
            request << (recs.size() > 1 ? "," : "") << "{\"name\":\"" << t.name << "\",\"amplitude\":"
                    << t.amplitude * 0.001 * kFoot << ",\"phase\":" << Quantised(t.phase) << "}";
        }
        tide_station_data s;
        s.z0 = 10000;
        // The station only points into the vector, so this comes after the last push_back, which
        // could move the records.
        s.constituents = recs.data();
        s.count = static_cast<std::uint16_t>(recs.size());
        // The same mean level as z0, 10000 thousandths of a foot, in metres.
        request << "],\"offset\":" << 10.0 * kFoot << ",\"start\":\"2021-01-01T00:00:00Z\","
                << "\"end\":\"2022-01-01T00:00:00Z\",\"step\":3600}";
        const std::string reply = RunNode(request.str());
        const std::vector<double> theirs = Heights(reply);
        // The comparison below indexes their heights by ours, 8760 for the year, so a shorter
        // reply has to stop here.
        ASSERT_GE(theirs.size(), 365u * 24) << c.what << ": " << reply.substr(0, 200);
        std::vector<double> mine;
        std::vector<tide_out_event> events;
        for (int d = 0; d < 365; ++d) {
            std::vector<float> h(25);
            std::vector<tide_out_event> e(12);
            ASSERT_TRUE(tide_predict(s, begin + static_cast<std::uint32_t>(d) * 86400, 0, e.data(), 12, h.data(), 25));
            // The 25th height is the next midnight, which the following day supplies as its first;
            // dropping it keeps one value per hour.
            mine.insert(mine.end(), h.begin(), h.end() - 1);
            for (const tide_out_event& x : e)
                if (x.type != kTideNone) events.push_back(x);
        }
        double worst = 0;
        for (std::size_t k = 0; k < mine.size(); ++k) worst = std::max(worst, std::fabs(mine[k] - theirs[k]));
        EXPECT_LT(worst * 1000, c.heightMm) << c.what << ": heights differ by up to " << worst << " m";
        // Their high and low waters against ours of the same kind. Ours come from a search in
        // half-hour steps, which passes over a stand of two turns less than an hour apart
        // (mixed tides); theirs from a five-minute grid. Such turns are counted as unmatched.
        const std::vector<double> times = Numbers(reply, "time"), levels = Numbers(reply, "level");
        const std::vector<bool> highs = Flags(reply);
        ASSERT_EQ(times.size(), levels.size());
        ASSERT_EQ(times.size(), highs.size());
        ASSERT_GT(times.size(), 600u) << c.what;
        std::vector<double> minutes;
        double worstLevel = 0;
        for (std::size_t i = 0; i < times.size(); ++i) {
            // Their Unix time moved to our scale: seconds since the start of the year, added to
            // our start.
            const double t = times[i] - static_cast<double>(unixBegin) + begin;
            const tide_out_event* best = nullptr;
            for (const tide_out_event& e : events)
                if ((e.type == kTideHigh) == highs[i] && (!best || std::fabs(e.time - t) < std::fabs(best->time - t)))
                    best = &e;
            // A nearest turn more than half an hour off is taken for a different one; it counts
            // against the matched share below, not in the time differences.
            if (!best || std::fabs(best->time - t) > 30 * 60) continue;
            minutes.push_back(std::fabs(best->time - t) / 60);
            worstLevel = std::max(worstLevel, std::fabs(best->height - levels[i]));
        }
        std::sort(minutes.begin(), minutes.end());
        ASSERT_FALSE(minutes.empty());
        // With 1400 matches this is index 1386, leaving 13 larger differences above it.
        const double p99 = minutes[minutes.size() * 99 / 100], worstMinutes = minutes.back();
        std::printf("%s: heights within %.1f mm; %zu of %zu events matched, 99 %% within %.2f min, all within "
                    "%.2f min and %.1f mm\n",
                    c.what, worst * 1000, minutes.size(), times.size(), p99, worstMinutes, worstLevel * 1000);
        // At least 97 % matched, in whole numbers: 1358 of 1400.
        EXPECT_GE(minutes.size() * 100, times.size() * 97) << c.what;
        EXPECT_LT(p99, c.p99Minutes) << c.what;
        EXPECT_LT(worstMinutes, c.worstMinutes) << c.what;
        EXPECT_LT(worstLevel, 0.05) << c.what;
    }
}

} // namespace
