// Tide stations of a harmonics file (TCD) made into tide points by velmor-mapgen --tides over a
// small extract, read back through the engine's tide reader and the program's station objects:
// every usable station inside the extract with its constituents as libtcd gives them, and its
// predictions against @neaps/tide-predictor fed libtcd's own constants. The file is written
// here with libtcd. Map data © OpenStreetMap contributors, ODbL.

#include "MAPGEN_ProductMaps.h"
#include "MapgenTide.h"

#include "cel/tides/CEL_Tides.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/objects/MDB_TextEntities.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mpl/MPL_TideStation.h"
#include "support/SUP_MapTide.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <tcd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <iterator>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string kExtract = VELMOR_SOURCE_DIR "/../shared/data/osm/small-town-corner.osm";
const std::string kNeaps = VELMOR_SOURCE_DIR "/tests/cel_tides/neaps";

struct Constituent_t {
    const char* name;
    double speed;  // degrees an hour
};
// The file's constituents: the standard set's names, one known by its speed alone (MSN2 has
// no standard name here) and one the prediction does not have.
const Constituent_t kConstituents[] = {{"M2", 28.9841042}, {"S2", 30.0}, {"N2", 28.4397295}, {"K1", 15.0410686},
                                       {"O1", 13.9430356}, {"M4", 57.9682084}, {"XX9", 99.123}};

struct Station_t {
    const char* name;
    int type;  // 1 reference, 2 subordinate
    double lat, lon;
    const char* restriction;
    const char* units;
    const char* zone;
    double datum;
    std::vector<double> amplitudes, epochs;  // per constituent, of the file's units and degrees (UTC)
    const char* reference = nullptr;         // subordinates
    int hwTime = 0, lwTime = 0;              // hours x 100 + minutes
    float hwMultiply = 1, lwMultiply = 1, hwAdd = 0, lwAdd = 0;
    const char* notes = "";  // Latin-1, as the file keeps them
    const char* comments = "";
};

const std::vector<Station_t>& Stations()
{
    static const std::vector<Station_t> s = {
        {"Corner Harbour", 1, 48.1360, 10.0695, "Public domain", "feet", ":America/New_York", 2.63,
         {2.23, 0.41, 0.52, 0.36, 0.17, 0.05, 0.2}, {110.5, 131.2, 90.7, 185.0, 199.9, 40.0, 10}, nullptr, 0, 0, 1, 1, 0, 0,
         "Enter on the flood.\r\nThe bar dries at low water springs.\n\n", "Constants from the harbour caf\xe9\x01 survey"},
        {"Quay of the Corner", 1, 48.1356, 10.0698, "Public Domain", "meters", ":Pacific/Honolulu", 0.25,
         {0.17, 0.07, 0.03, 0.15, 0.08, 0.0, 0.0}, {300.2, 301.8, 280.3, 60.1, 50.2, 0, 0}},
        {"Restricted Pier", 1, 48.1358, 10.0690, "DoD/DoD Contractors Only", "feet", ":America/New_York", 3,
         {1, 0.1, 0.1, 0.1, 0.1, 0, 0}, {10, 20, 30, 40, 50, 0, 0}},
        {"Corner Narrows (Current)", 1, 48.1360, 10.0700, "Public domain", "knots", ":America/New_York", 0,
         {1.5, 0.2, 0.2, 0.1, 0.1, 0, 0}, {10, 20, 30, 40, 50, 0, 0}},
        {"Far Away Bay", 1, 40.7, -74.0, "Public domain", "feet", ":America/New_York", 2.5,
         {2.0, 0.4, 0.5, 0.3, 0.2, 0, 0}, {220, 250, 200, 100, 90, 0, 0}},
        {"Corner Creek", 2, 48.1358, 10.0692, "Public domain", "feet", ":America/New_York", 0, {}, {}, "Corner Harbour",
         -35, 112, 0.9f, 0.8f, 0, 0, "", "Times at the footbridge"},
        {"Outer Creek", 2, 48.1357, 10.0700, "Public domain", "feet", ":America/New_York", 0, {}, {}, "Far Away Bay", 20,
         -15, 1, 1, 0.4f, -0.2f},
        {"Distant Creek", 2, 41.0, -73.5, "Public domain", "feet", ":America/New_York", 0, {}, {}, "Corner Harbour"},
    };
    return s;
}

// The fixture file, written with libtcd (which keeps one open file at a time).
void WriteTcd(const std::string& path)
{
    const unsigned n = sizeof kConstituents / sizeof kConstituents[0];
    std::vector<char*> names;
    std::vector<double> speeds;
    std::vector<std::vector<float>> eq(n, std::vector<float>(68, 0.0f)), nodes(n, std::vector<float>(68, 1.0f));
    std::vector<float*> eqp, nodep;
    for (unsigned c = 0; c < n; ++c) {
        names.push_back(const_cast<char*>(kConstituents[c].name));
        speeds.push_back(kConstituents[c].speed);
        eqp.push_back(eq[c].data());
        nodep.push_back(nodes[c].data());
    }
    std::string file = path;
    ASSERT_TRUE(create_tide_db(file.data(), n, names.data(), speeds.data(), 1970, 68, eqp.data(), nodep.data()));
    DB_HEADER_PUBLIC db = get_tide_db_header();
    std::map<std::string, int> numbers;
    for (const Station_t& s : Stations()) {
        auto r = std::make_unique<TIDE_RECORD>();
        std::memset(r.get(), 0, sizeof *r);
        r->header.record_type = static_cast<NV_U_BYTE>(s.type);
        r->header.latitude = s.lat;
        r->header.longitude = s.lon;
        std::snprintf(r->header.name, sizeof r->header.name, "%s", s.name);
        r->header.tzfile = static_cast<NV_INT16>(find_or_add_tzfile(const_cast<char*>(s.zone), &db));
        r->header.reference_station = s.reference ? numbers.at(s.reference) : -1;
        r->restriction = static_cast<NV_U_BYTE>(find_or_add_restriction(const_cast<char*>(s.restriction), &db));
        r->level_units = static_cast<NV_U_BYTE>(find_level_units(const_cast<char*>(s.units)));
        r->datum_offset = static_cast<float>(s.datum);
        r->datum = static_cast<NV_INT16>(find_or_add_datum(const_cast<char*>("Mean Lower Low Water"), &db));
        for (std::size_t c = 0; c < s.amplitudes.size(); ++c) {
            r->amplitude[c] = static_cast<float>(s.amplitudes[c]);
            r->epoch[c] = static_cast<float>(s.epochs[c]);
        }
        r->max_time_add = s.hwTime;
        r->min_time_add = s.lwTime;
        r->max_level_multiply = s.hwMultiply;
        r->min_level_multiply = s.lwMultiply;
        r->max_level_add = s.hwAdd;
        r->min_level_add = s.lwAdd;
        r->flood_begins = r->ebb_begins = NULLSLACKOFFSET;
        std::snprintf(r->notes, sizeof r->notes, "%s", s.notes);
        std::snprintf(r->comments, sizeof r->comments, "%s", s.comments);
        ASSERT_TRUE(add_tide_record(r.get(), &db)) << s.name;
        numbers[s.name] = static_cast<int>(db.number_of_records) - 1;
    }
    close_tide_db();
}

// What libtcd reads of a station of the file, by name.
struct Read_t {
    TIDE_RECORD record;
    std::vector<std::string> constituents;
    std::vector<double> speeds;
    std::string units;
};

std::unique_ptr<Read_t> ReadBack(const std::string& path, const std::string& name)
{
    std::string file = path;
    if (!open_tide_db(file.data())) return nullptr;
    auto out = std::make_unique<Read_t>();
    const DB_HEADER_PUBLIC db = get_tide_db_header();
    for (unsigned c = 0; c < db.constituents; ++c) {
        out->constituents.push_back(get_constituent(static_cast<NV_INT32>(c)));
        out->speeds.push_back(get_speed(static_cast<NV_INT32>(c)));
    }
    const NV_INT32 i = find_station(const_cast<char*>(name.c_str()));
    const bool found = i >= 0 && read_tide_record(i, &out->record) >= 0;
    if (found) out->units = get_level_units(out->record.level_units);
    close_tide_db();
    return found ? std::move(out) : nullptr;
}

bool RunMapgen(const std::string& tcd, const std::string& folder, std::string* output)
{
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --tides '" + tcd + "' '" + kExtract + "' '" + folder +
                                "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output->append(buffer, n);
    return pclose(p) == 0;
}

// The tide points of a product's maps, each read into the station object its subtype calls for.
struct ProductStation_t {
    std::string name;
    std::uint8_t subtype;
    std::unique_ptr<mpl::HarmonicTideStation_t> station;
};

class MapgenTides : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!std::filesystem::exists(kExtract)) return;
        scratch_ = new support::TempDir_t;
        tcd_ = new std::string(*scratch_ / "fixture.tcd");
        WriteTcd(*tcd_);
        // In the process, to have the points' object ids; velmor-mapgen itself below.
        extract_ = new mapgen::Extract_t(mapgen::ReadOsm(kExtract));
        tides_ = new mapgen::TideData_t(mapgen::ReadTides(*tcd_, extract_->north, extract_->east, extract_->south, extract_->west));
        mapgen::AddTidePoints(*tides_, extract_);
        mapgen::Options_t options;
        options.folder = *scratch_ / "product";
        options.tides = tides_;
        summary_ = new mapgen::Summary_t(mapgen::MakeProduct(*extract_, options));
    }
    static void TearDownTestSuite()
    {
        delete summary_;
        delete tides_;
        delete extract_;
        delete tcd_;
        delete scratch_;
    }
    void SetUp() override
    {
        if (!summary_) GTEST_SKIP() << "no small-town-corner extract in the shared data folder";
    }

    // Every tide point of the product's maps with its station object.
    std::vector<ProductStation_t> Read(mapgentest::ProductMap_t& m, const mapgen::MapSummary_t& s)
    {
        std::vector<ProductStation_t> out;
        for (const auto& [key, id] : s.pointObjects) {
            MDB_point_type point;
            MDB_obj_info_type info;
            point.subdivision = static_cast<std::uint16_t>(id >> 16);
            point.index = static_cast<std::uint16_t>(id);
            EXPECT_EQ(MDB_point_get(&m.map, &point, &info), MDB_OK) << std::get<0>(key);
            if (point.type != 0x1D) continue;
            MDB_ext_point_info_type x;
            EXPECT_EQ(MDB_get_ext_point_info(&m.map, &x, &point, 0x804), MDB_OK) << std::get<0>(key);
            out.push_back({std::get<0>(key), point.subtype, std::make_unique<mpl::HarmonicTideStation_t>(&m.map, point, x, false)});
        }
        return out;
    }

    static support::TempDir_t* scratch_;
    static std::string* tcd_;
    static mapgen::Extract_t* extract_;
    static mapgen::TideData_t* tides_;
    static mapgen::Summary_t* summary_;
};

support::TempDir_t* MapgenTides::scratch_ = nullptr;
std::string* MapgenTides::tcd_ = nullptr;
mapgen::Extract_t* MapgenTides::extract_ = nullptr;
mapgen::TideData_t* MapgenTides::tides_ = nullptr;
mapgen::Summary_t* MapgenTides::summary_ = nullptr;

double AngleDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
}

// Every usable station inside the extract, and nothing else: constituents, mean level and
// time offset as libtcd reads them (after the map's 12-bit phases and thousandths of a foot),
// a subordinate station's corrections, and the reference station of one whose own lies outside.
TEST_F(MapgenTides, EveryUsableStationReadsBackWithItsConstituents)
{
    ASSERT_EQ(summary_->maps.size(), 1u);
    mapgentest::ProductMap_t m(*summary_, 0);
    ASSERT_EQ(m.opened, MDB_OK);
    const std::vector<ProductStation_t> read = Read(m, summary_->maps[0]);
    std::map<std::string, const ProductStation_t*> byName;
    for (const ProductStation_t& p : read) byName[p.name] = &p;
    ASSERT_EQ(byName.size(), 4u) << "Corner Harbour, Quay of the Corner, Corner Creek and Outer Creek";
    struct Expect_t {
        const char* name;
        std::uint8_t subtype;
        const char* reference;  // whose constants it has
        int minutes;            // the reference's standard time
        int hwTime, lwTime, hwRatio, lwRatio, hwHeight, lwHeight;
    };
    const Expect_t expected[] = {
        {"Corner Harbour", 0, "Corner Harbour", -300, 0, 0, 100, 100, 0, 0},
        {"Quay of the Corner", 0, "Quay of the Corner", -600, 0, 0, 100, 100, 0, 0},
        {"Corner Creek", 1, "Corner Harbour", -300, -35, 72, 90, 80, 0, 0},
        {"Outer Creek", 1, "Far Away Bay", -300, 20, -15, 100, 100, 4, -2},
    };
    for (const Expect_t& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(byName.count(e.name));
        const mpl::HarmonicTideStation_t& st = *byName[e.name]->station;
        EXPECT_EQ(byName[e.name]->subtype, e.subtype);
        EXPECT_EQ(st.Station().time_offset, e.minutes);
        const MDB_tide_point_info_type& c = st.ReferenceInfo();
        EXPECT_EQ(c.hw_time, e.hwTime);
        EXPECT_EQ(c.lw_time, e.lwTime);
        EXPECT_EQ(c.hw_ratio, e.hwRatio);
        EXPECT_EQ(c.lw_ratio, e.lwRatio);
        EXPECT_EQ(c.hw_height, e.hwHeight);
        EXPECT_EQ(c.lw_height, e.lwHeight);
        const std::unique_ptr<Read_t> ref = ReadBack(*tcd_, e.reference);
        ASSERT_TRUE(ref);
        const bool metres = std::string(e.reference) == "Quay of the Corner";
        const double foot = metres ? 0.3048037 : 1.0;
        EXPECT_NEAR(st.Station().value, ref->record.datum_offset / foot * 1000, 0.5);
        // libtcd's constants that carry something and that the prediction knows, by number.
        std::map<int, std::pair<double, double>> theirs;
        for (std::size_t k = 0; k < ref->constituents.size(); ++k) {
            const int number = tide_number_of(ref->constituents[k].c_str(), ref->speeds[k]);
            if (number < 0 || ref->record.amplitude[k] <= 0) continue;
            // The phase at the station's own clock.
            theirs[number] = {ref->record.amplitude[k] / foot * 1000, ref->record.epoch[k] + ref->speeds[k] * e.minutes / 60.0};
        }
        EXPECT_EQ(theirs.size(), std::string(e.reference) == "Corner Harbour" ? 6u : 5u) << "M4 0 but at the harbour";
        ASSERT_EQ(st.Constituents().size(), theirs.size());
        for (const MDB_tide_constituent_type& k : st.Constituents()) {
            ASSERT_TRUE(theirs.count(k.number)) << int(k.number);
            // The engine's record: the 12-bit phase as a binary angle, then the amplitude.
            EXPECT_NEAR(k.phase, theirs[k.number].first, 0.5) << int(k.number);
            EXPECT_LE(AngleDifference(k.amplitude * (360.0 / 4294967296.0), theirs[k.number].second), 360.0 / 8192 + 1e-9)
                << int(k.number);
        }
    }
    EXPECT_EQ(tides_->restricted, 1u);
    EXPECT_EQ(tides_->currents, 1u);
    EXPECT_EQ(tides_->unknownConstituents, 1u) << "XX9";
}

// A station's notes, then its comments, come back through the engine's reader as the paragraphs of
// its tide point's text entity (line breaks as the parts mark them, other control characters
// left out, the map's code page); a station with neither has no text id.
TEST_F(MapgenTides, StationNotesAreTheTidePointsTextEntity)
{
    mapgentest::ProductMap_t m(*summary_, 0);
    ASSERT_EQ(m.opened, MDB_OK);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Corner Harbour", {"Enter on the flood.\x03The bar dries at low water springs.", "Constants from the harbour caf\xe9 survey"}},
        {"Corner Creek", {"Times at the footbridge"}},
        {"Quay of the Corner", {}},
        {"Outer Creek", {}},
    };
    const std::vector<ProductStation_t> read = Read(m, summary_->maps[0]);
    ASSERT_EQ(read.size(), expected.size());
    for (const ProductStation_t& p : read) {
        SCOPED_TRACE(p.name);
        const std::vector<std::string>& notes = expected.at(p.name);
        ASSERT_EQ(p.station->TextId().IsSet(), !notes.empty());
        if (notes.empty()) continue;
        std::vector<MDB_text_entity_type> parts;
        ASSERT_EQ(MDB_text_entities_read(&m.map, p.station->TextId().Get(), &parts), MDB_OK);
        ASSERT_EQ(parts.size(), notes.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_EQ(parts[i].text, notes[i]);
            EXPECT_EQ(parts[i].kind, 0);
        }
    }
    EXPECT_EQ(summary_->maps[0].tideNotes, 2u);
}

TEST_F(MapgenTides, TheProgramSaysWhatItLeftOut)
{
    std::string out;
    ASSERT_TRUE(RunMapgen(*tcd_, *scratch_ / "cli", &out)) << out;
    EXPECT_NE(out.find("4 tide stations (2 of them subordinate) of 8"), std::string::npos) << out;
    EXPECT_NE(out.find("1 whose restriction does not allow their use, 1 current stations"), std::string::npos) << out;
    std::string bad;
    EXPECT_FALSE(RunMapgen(*scratch_ / "missing.tcd", *scratch_ / "bad", &bad));
    EXPECT_NE(bad.find("cannot read the tide file"), std::string::npos) << bad;
    {
        std::ofstream junk(*scratch_ / "junk.tcd");
        junk << "[VERSION] = not a tide file\n";
    }
    bad.clear();
    EXPECT_FALSE(RunMapgen(*scratch_ / "junk.tcd", *scratch_ / "bad", &bad));
    EXPECT_NE(bad.find("is not a tide constituent database"), std::string::npos) << bad;
}

// An exit handler as a thread pool's destructor is: in any process but this one it waits
// forever (the threads it would join are not there).
pid_t g_testProcess = 0;
void WaitForeverOutsideTheTestProcess()
{
    if (::getpid() != g_testProcess)
        for (;;) ::pause();
}

// Damaged harmonics files are refused at once, also by a program whose exit handlers would
// never return in the reading child; the sound file still reads.
TEST(MapgenTide, DamagedFilesAreRefusedAtOnceWhateverTheProgramsExitHandlersDo)
{
    g_testProcess = ::getpid();
    std::atexit(WaitForeverOutsideTheTestProcess);
    support::TempDir_t dir;
    const std::string good = dir / "good.tcd";
    WriteTcd(good);
    const std::string bytes = support::ReadFile(good);
    const std::string mark = "\n[HEADER SIZE] = ";
    const std::size_t headerSize = std::stoul(bytes.substr(bytes.find(mark) + mark.size()));
    ASSERT_LT(headerSize + 64, bytes.size());
    std::string flipped = bytes;
    for (std::size_t i = headerSize; i < flipped.size(); i += 3) flipped[i] = static_cast<char>(~flipped[i]);
    struct Row_t {
        std::string label;
        std::string file;
    };
    std::vector<Row_t> rows = {
        {"only the text header", bytes.substr(0, headerSize)},
        {"cut a few bytes after the header", bytes.substr(0, headerSize + 9)},
        {"cut in the middle of the records", bytes.substr(0, headerSize + (bytes.size() - headerSize) / 2)},
        {"the binary part inverted", flipped},
    };
    // One bit changed in each byte of the station records at the file's end: among them the
    // record types libtcd ends the program for (with exit()).
    for (std::size_t at = bytes.size() - std::min<std::size_t>(bytes.size() - headerSize, 500); at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        rows.push_back({"bit 4 of byte " + std::to_string(at) + " changed", changed});
    }
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = dir / "damaged.tcd";
        support::WriteFile(path, row.file);
        const auto start = std::chrono::steady_clock::now();
        try {
            const mapgen::TideData_t read = mapgen::ReadTides(path, 1 << 22, 1 << 23, -(1 << 22), -(1 << 23));
            // A file damaged where nothing is read can pass, but never with made-up stations.
            EXPECT_LE(read.records, Stations().size());
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        // A refusal, not the reading child's time limit (seconds, where a refusal takes milliseconds).
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    const mapgen::TideData_t read = mapgen::ReadTides(good, 1 << 22, 1 << 23, -(1 << 22), -(1 << 23));
    EXPECT_EQ(read.records, Stations().size());
}

TEST(MapgenTide, PhasesAtTheStationsClock)
{
    struct Case_t {
        double degrees, speed;
        int zone, meridian;
        std::uint16_t phase;
    };
    const Case_t cases[] = {
        {0, 30, 0, 0, 0},
        {90, 30, 0, 0, 1024},
        {0, 30, 60, 0, 341},         // an hour ahead: S2 30 degrees later
        {0, 30, -60, 0, 4096 - 341},
        {350, 15, 120, 60, 57},      // 365 degrees
        {-10, 28.9841042, 0, 0, 4096 - 114},
    };
    for (const Case_t& c : cases) EXPECT_EQ(support::TidePhase(c.degrees, c.speed, c.zone, c.meridian), c.phase) << c.degrees;
    EXPECT_EQ(mapgen::StandardOffsetMinutes(":America/New_York"), -300);
    EXPECT_EQ(mapgen::StandardOffsetMinutes("Australia/Sydney"), 600);
    EXPECT_EQ(mapgen::StandardOffsetMinutes("Asia/Kolkata"), 330);
    EXPECT_FALSE(mapgen::StandardOffsetMinutes("Nowhere/Atlantis"));
    EXPECT_FALSE(mapgen::StandardOffsetMinutes("../etc/passwd"));
}

// Records the point cannot carry are refused, not written wrongly.
TEST(MapgenTide, TheTableRefusesWhatItCannotHold)
{
    support::TideTableBuilder_t t;
    EXPECT_THROW(t.AddStation({0, 0, {}}), std::invalid_argument);
    EXPECT_THROW(t.AddStation({0, 0, {{0, 0x8000, 0}}}), std::invalid_argument);
    EXPECT_THROW(t.AddStation({0, 0, {{203, 1, 0}}}), std::invalid_argument);
    EXPECT_THROW(t.AddStation({16 * 60, 0, {{0, 1, 0}}}), std::invalid_argument);
    support::TideCorrection_t both;
    both.hwRatio = 90;
    both.hwHeight = 3;
    EXPECT_FALSE(support::TideCorrectionFits(both));
    EXPECT_THROW(support::TidePointBlock(0, 100, both), std::invalid_argument);
    EXPECT_THROW(support::TidePointBlock(0, 0x1000001), std::invalid_argument);
}

bool NodeReady()
{
    std::ifstream lock(kNeaps + "/node_modules/@neaps/tide-predictor/package.json");
    return lock.good() && std::system("node --version > /dev/null 2>&1") == 0;
}

std::vector<double> Field(const std::string& text, const std::string& key)
{
    std::vector<double> out;
    for (std::size_t at = text.find("\"" + key + "\":"); at != std::string::npos; at = text.find("\"" + key + "\":", at + 1))
        out.push_back(std::strtod(text.c_str() + at + key.size() + 3, nullptr));
    return out;
}

std::vector<double> Heights(const std::string& text)
{
    std::vector<double> out;
    const std::size_t open = text.find("\"heights\":[");
    if (open == std::string::npos) return out;
    for (const char* p = text.c_str() + open + 11; *p && *p != ']';) {
        char* end = nullptr;
        out.push_back(std::strtod(p, &end));
        p = *end == ',' ? end + 1 : end;
    }
    return out;
}

// A week of the product's reference station against the peer fed libtcd's constants as they
// stand (amplitudes in metres, phases at Greenwich): heights within 3 cm, turns within 4 minutes
// (8 for a small mixed tide).
TEST_F(MapgenTides, PredictionsAgreeWithAnIndependentPredictor)
{
    if (!NodeReady()) GTEST_SKIP() << "run npm ci in tests/cel_tides/neaps (Node and @neaps/tide-predictor)";
    mapgentest::ProductMap_t m(*summary_, 0);
    ASSERT_EQ(m.opened, MDB_OK);
    for (const ProductStation_t& p : Read(m, summary_->maps[0])) {
        if (p.subtype != 0) continue;
        SCOPED_TRACE(p.name);
        const std::unique_ptr<Read_t> ref = ReadBack(*tcd_, p.name);
        ASSERT_TRUE(ref);
        const double metre = ref->units == "meters" ? 1 : 0.3048;
        std::ostringstream q;
        q.precision(10);
        q << "{\"constituents\":[";
        bool first = true;
        for (std::size_t k = 0; k < ref->constituents.size(); ++k) {
            if (ref->record.amplitude[k] <= 0 || tide_number_of(ref->constituents[k].c_str(), ref->speeds[k]) < 0) continue;
            q << (first ? "" : ",") << "{\"name\":\"" << ref->constituents[k] << "\",\"amplitude\":"
              << ref->record.amplitude[k] * metre << ",\"phase\":" << ref->record.epoch[k] << "}";
            first = false;
        }
        q << "],\"offset\":" << ref->record.datum_offset * metre
          << ",\"start\":\"2024-03-01T00:00:00Z\",\"end\":\"2024-03-08T00:00:00Z\",\"step\":3600}";
        char name[] = "/tmp/mapgen_tide_neapsXXXXXX";
        const int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        ::close(fd);
        std::ofstream(name) << q.str();
        std::string reply;
        if (FILE* f = popen(("cd '" + kNeaps + "' && node predict.mjs < '" + name + "'").c_str(), "r")) {
            char buffer[65536];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) reply.append(buffer, n);
            pclose(f);
        }
        std::remove(name);
        const std::vector<double> theirs = Heights(reply);
        ASSERT_GE(theirs.size(), 7u * 24) << reply.substr(0, 200);
        const glo::Time_t start = glo::Time_t::FromFieldsUtc(2024, 3, 1, 0, 0, 0);
        std::vector<mpl::TideEvent_t> events;
        std::vector<mpl::TideSample_t> samples;
        p.station->Predict(start, 7, 1, events, samples);
        ASSERT_EQ(samples.size(), 7u * 25);
        double worst = 0;
        for (const mpl::TideSample_t& s : samples) {
            glo::Time_t t = s.time.startOfYear;
            t += s.time.sinceStart;
            const auto hour = static_cast<std::size_t>(glo::Time_t::Difference(t, start).GetSeconds() / 3600);
            if (hour < theirs.size()) worst = std::max(worst, std::fabs(s.height - theirs[hour]));
        }
        EXPECT_LT(worst, 0.03) << "heights differ by up to " << worst << " m";
        // Their turns against ours: every one of theirs has one of ours within half an hour.
        const std::vector<double> times = Field(reply, "time");
        ASSERT_GT(times.size(), 20u);
        double worstMinutes = 0;
        std::size_t unmatched = 0;
        for (double when : times) {
            if (when < static_cast<double>(start.GetSeconds()) + 3600 || when > static_cast<double>(start.GetSeconds()) + 6.9 * 86400)
                continue;
            double best = 1e9;
            for (const mpl::TideEvent_t& e : events) {
                glo::Time_t t = e.time.startOfYear;
                t += e.time.sinceStart;
                best = std::min(best, std::fabs(static_cast<double>(t.GetSeconds()) - when));
            }
            if (best > 30 * 60) ++unmatched;
            else worstMinutes = std::max(worstMinutes, best / 60);
        }
        std::printf("%s: heights within %.1f mm, %zu of %zu turns matched, within %.2f min\n", p.name.c_str(), worst * 1000,
                    times.size() - unmatched, times.size(), worstMinutes);
        EXPECT_EQ(unmatched, 0u);
        // The quay's small mixed tide turns flat: its node factors (yearly here, hourly in the
        // peer) move the turns more, as in the module's own comparison.
        EXPECT_LT(worstMinutes, p.name == "Corner Harbour" ? 4.0 : 8.0);
    }
}

} // namespace

namespace {

const std::string kXtide = "/usr/share/xtide/harmonics-dwf-20191229-free.tcd";

// Heights (feet above the datum) of a reference station of a TCD file summed by hand from the
// file's own constants and yearly tables: h = datum + sum of amplitude x f x cos(speed x t + V0+u
// - epoch), t in hours since the start of the UTC year (the file's epochs are at UTC here).
struct HandSum_t {
    double datum = 0;
    std::vector<double> amplitude, epoch, speed;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> years;  // year -> f, V0+u
    bool feet = true;

    bool Read(const std::string& path, const char* name)
    {
        std::string file = path;
        if (!open_tide_db(file.data())) return false;
        const DB_HEADER_PUBLIC db = get_tide_db_header();
        TIDE_RECORD r;
        bool found = false;
        for (NV_U_INT32 i = 0; i < db.number_of_records && !found; ++i)
            found = read_tide_record(static_cast<NV_INT32>(i), &r) >= 0 && std::strcmp(r.header.name, name) == 0;
        if (found) {
            feet = std::string(get_level_units(r.level_units)) == "feet";
            datum = r.datum_offset;
            for (NV_U_INT32 c = 0; c < db.constituents; ++c) {
                amplitude.push_back(r.amplitude[c]);
                epoch.push_back(r.epoch[c]);
                speed.push_back(get_speed(static_cast<NV_INT32>(c)));
            }
            for (int year = 2023; year <= 2025; ++year) {
                auto& [f, v] = years[year];
                for (NV_U_INT32 c = 0; c < db.constituents; ++c) {
                    f.push_back(get_node_factor(static_cast<NV_INT32>(c), year - db.start_year));
                    v.push_back(get_equilibrium(static_cast<NV_INT32>(c), year - db.start_year));
                }
            }
            EXPECT_EQ(r.zone_offset, 0) << "epochs at another meridian";
        }
        close_tide_db();
        return found;
    }
    // Metres at a time.
    double At(glo::Time_t time) const
    {
        const std::tm utc = time.GetUtcTm(0);
        const int year = utc.tm_year + 1900;
        const auto& [f, v] = years.at(year);
        const double t = glo::Time_t::Difference(time, glo::Time_t::FromFieldsUtc(static_cast<std::uint16_t>(year), 1, 1, 0, 0, 0)).GetSeconds() / 3600;
        double h = datum;
        for (std::size_t c = 0; c < amplitude.size(); ++c)
            if (amplitude[c] > 0) h += amplitude[c] * f[c] * std::cos((speed[c] * t + v[c] - epoch[c]) * M_PI / 180);
        return feet ? h * 0.3048 : h;
    }
    std::size_t Constituents() const
    {
        std::size_t n = 0;
        for (double a : amplitude) n += a > 0 ? 1 : 0;
        return n;
    }
};

} // namespace

// Anchorage in Debian's harmonics file has 119 constituents; the file has constituents sharing a
// speed with another (M1 and NO1, MP1 and TAU1, MO3 and 2MK3 ...) and one written with the
// opposite sign (KJ2-IHO). Every one is kept, and the predictions agree with the hand sum of the
// same file (its node factors and equilibrium arguments), the turns found to 5 seconds.
TEST_F(MapgenTides, AnchorageKeepsEveryConstituentAndAgreesWithTheHandSum)
{
    if (!std::filesystem::exists(kXtide)) GTEST_SKIP() << "no " << kXtide << " (Debian's xtide-data)";
    const char* const kName = "Anchorage, Knik Arm, Cook Inlet, Alaska";
    HandSum_t hand;
    ASSERT_TRUE(hand.Read(kXtide, kName));
    support::TempDir_t scratch;
    const std::string osm = scratch / "anchorage.osm";
    {
        std::ofstream out(osm);
        out << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6' generator='test'>\n"
            << "<node id='1' version='1' lat='61.20' lon='-149.95'/><node id='2' version='1' lat='61.27' lon='-149.84'/>\n"
            << "<way id='10' version='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='residential'/><tag k='name' v='Street'/></way>\n"
            << "</osm>\n";
    }
    mapgen::Extract_t extract = mapgen::ReadOsm(osm);
    mapgen::TideData_t tides = mapgen::ReadTides(kXtide, extract.north, extract.east, extract.south, extract.west);
    ASSERT_FALSE(tides.sites.empty());
    const auto site = std::find_if(tides.sites.begin(), tides.sites.end(), [&](const mapgen::TideSite_t& s) { return s.name == kName; });
    ASSERT_NE(site, tides.sites.end());
    EXPECT_EQ(tides.stations[site->station].constants.size(), hand.Constituents());
    mapgen::AddTidePoints(tides, &extract);
    mapgen::Options_t options;
    options.folder = scratch / "product";
    options.tides = &tides;
    const mapgen::Summary_t made = mapgen::MakeProduct(extract, options);
    mapgentest::ProductMap_t m(made, 0);
    ASSERT_EQ(m.opened, MDB_OK);
    bool seen = false;
    for (const ProductStation_t& p : Read(m, made.maps[0])) {
        if (p.name != kName) continue;
        seen = true;
        const glo::Time_t start = glo::Time_t::FromFieldsUtc(2024, 3, 1, 0, 0, 0);
        std::vector<mpl::TideEvent_t> events;
        std::vector<mpl::TideSample_t> samples;
        p.station->Predict(start, 7, 4, events, samples);
        ASSERT_GT(samples.size(), 7u * 24);
        double worst = 0;
        for (const mpl::TideSample_t& s : samples) {
            glo::Time_t t = s.time.startOfYear;
            t += s.time.sinceStart;
            worst = std::max(worst, std::fabs(s.height - hand.At(t)));
        }
        // The tide's range here is about 9 m; with constituents left out the heights were up to
        // 36 cm off and the turns up to 16 minutes.
        EXPECT_LT(worst, 0.01) << "heights differ from the hand sum by up to " << worst << " m";
        // Each high and low water at the hand sum's turn, found to the second.
        ASSERT_GT(events.size(), 20u);
        double worstMinutes = 0;
        for (const mpl::TideEvent_t& e : events) {
            glo::Time_t t = e.time.startOfYear;
            t += e.time.sinceStart;
            const double sign = e.isHigh ? 1 : -1;
            double best = 0, bestHeight = -1e9;
            for (int s = -40 * 60; s <= 40 * 60; s += 5) {
                glo::Time_t u = t;
                u += glo::TimeSpan_t(s);
                const double h = sign * hand.At(u);
                if (h > bestHeight) {
                    bestHeight = h;
                    best = s;
                }
            }
            worstMinutes = std::max(worstMinutes, std::fabs(best) / 60);
        }
        EXPECT_LT(worstMinutes, 0.2) << "turns differ from the hand sum by up to " << worstMinutes << " min";
        std::printf("Anchorage: %zu constituents, heights within %.3f m, turns within %.2f min of the hand sum\n",
                    tides.stations[site->station].constants.size(), worst, worstMinutes);
    }
    EXPECT_TRUE(seen);
}

// A header whose counts the file cannot hold (tables larger than the file, a bit width beyond 32)
// is refused before libtcd sizes anything by it, at once.
TEST(MapgenTide, HeaderCountsTheFileCannotHoldAreRefused)
{
    support::TempDir_t scratch;
    const std::string good = scratch / "good.tcd";
    WriteTcd(good);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NO_THROW(mapgen::ReadTides(good, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    for (const char* key : {"[NUMBER OF YEARS] = ", "[SPEED BITS] = ", "[TZFILE SIZE] = ", "[DATUM TYPES] = "}) {
        SCOPED_TRACE(key);
        std::string damaged = bytes;
        const std::size_t at = damaged.find(key);
        ASSERT_NE(at, std::string::npos);
        // The number's digits all nines: the header keeps its length.
        std::size_t digits = 0;
        for (std::size_t i = at + std::strlen(key); i < damaged.size() && std::isdigit(static_cast<unsigned char>(damaged[i])); ++i, ++digits)
            damaged[i] = '9';
        ASSERT_GE(digits, 2u);
        const std::string path = scratch / "damaged.tcd";
        std::ofstream(path, std::ios::binary) << damaged;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_THROW(mapgen::ReadTides(path, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN), std::runtime_error);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
}
