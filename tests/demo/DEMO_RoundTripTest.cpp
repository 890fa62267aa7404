// The demo product made in a scratch folder and read back the way velmor-demo show reads it:
// catalogue, product file, image, map, labels; and damaged parts reported as clear errors.

#include "DemoShow.h"
#include "DemoTown.h"

#include "pal/PAL_Folders.h"
#include "support/TestSupport.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using demo::ProductReport_t;

std::set<std::string> LabelsOf(const demo::LevelReport_t& level, char kind)
{
    std::set<std::string> out;
    for (const demo::FoundLabel_t& f : level.labels)
        if (f.kind == kind) out.insert(f.text);
    return out;
}

// Names of the town objects of one kind that appear on the level of the mask bit.
template <typename T>
std::set<std::string> Expected(const std::vector<T>& objects, std::uint8_t bit)
{
    std::set<std::string> out;
    for (const T& o : objects)
        if (o.levels & bit) out.insert(o.name);
    return out;
}

class DemoProduct : public ::testing::Test {
protected:
    void SetUp() override { demo::MakeDemoProduct(dir.Path()); }

    support::TempDir_t dir;
    demo::DemoLayout_t layout{dir.Path()};
};

TEST_F(DemoProduct, EveryNamedObjectComesBackThroughCatalogueImageAndEngine)
{
    const std::vector<ProductReport_t> products = demo::InspectFolder(dir.Path());
    ASSERT_EQ(1u, products.size());
    const ProductReport_t& p = products[0];
    EXPECT_EQ(demo::kProductCode, p.code);
    EXPECT_EQ(demo::kProductName, p.name);
    EXPECT_EQ(2u, p.copyrights.size());
    EXPECT_NE(p.regions.end(), std::find(p.regions.begin(), p.regions.end(), "Demo County > Demo Town"));

    ASSERT_EQ(1u, p.maps.size());
    const demo::MapReport_t& m = p.maps[0];
    EXPECT_EQ(demo::kMapNumber, m.number);
    EXPECT_EQ(layout.image, m.image);
    EXPECT_EQ(demo::kMapName, m.name);
    EXPECT_EQ(demo::kMapName, m.sortTable) << "the sort table of the map's name is found and readable";
    EXPECT_EQ(demo::kMapNumber, m.mapId);
    const demo::DemoBox_t box = demo::TownBox();
    constexpr double kDeg = 11930464.711111112;
    EXPECT_NEAR(box.north / kDeg, m.north, 1e-6);
    EXPECT_NEAR(box.west / kDeg, m.west, 1e-6);
    EXPECT_TRUE(p.hasBox);
    EXPECT_NEAR(m.north, p.north, 1e-6) << "the product file's box is the map's";
    EXPECT_NEAR(m.east, p.east, 1e-6);
    EXPECT_NEAR(m.south, p.south, 1e-6);
    EXPECT_NEAR(m.west, p.west, 1e-6);
    EXPECT_GT(m.north, m.south);
    EXPECT_GT(m.east, m.west);

    // Levels from the overview down to the most detailed one; each holds exactly the town's
    // objects meant for it, every label read back in UTF-8 (the cafe's accents included).
    ASSERT_EQ(3u, m.levels.size());
    const std::uint8_t bits[3] = {20, 22, 24};
    for (std::size_t i = 0; i < 3; ++i) {
        const demo::LevelReport_t& level = m.levels[i];
        SCOPED_TRACE("level " + std::to_string(level.level));
        EXPECT_EQ(2 - i, level.level);
        EXPECT_EQ(bits[i], level.bits);
        const std::uint8_t bit = static_cast<std::uint8_t>(4 >> i);
        EXPECT_EQ(Expected(demo::TownPoints(), bit), LabelsOf(level, 'P'));
        EXPECT_EQ(Expected(demo::TownLines(), bit), LabelsOf(level, 'L'));
        EXPECT_EQ(Expected(demo::TownAreas(), bit), LabelsOf(level, 'A'));
        EXPECT_EQ(level.points + level.lines + level.areas, level.labels.size());
        for (const demo::FoundLabel_t& f : level.labels)
            EXPECT_FALSE(demo::TypeName(f.kind, f.type, f.subtype).empty()) << f.text << " has a type of the demo";
    }
    EXPECT_EQ(1u, LabelsOf(m.levels[2], 'P').count("Caf\xC3\xA9 Lumi\xC3\xA8re"));
    // Streets cut where the detailed subdivisions meet come back as more than one line.
    EXPECT_GT(m.levels[2].lines, Expected(demo::TownLines(), 1).size());

    // Around the centre of the town: the street that runs through it and the three nearest
    // named points, nearest first.
    const demo::NearbyReport_t& near = m.nearby;
    EXPECT_NEAR((m.north + m.south) / 2, near.latitude, 1e-5);
    EXPECT_EQ("High Street", near.street);
    EXPECT_GE(near.streetMetres, 0);
    EXPECT_LT(near.streetMetres, 50);
    ASSERT_EQ(3u, near.points.size());
    for (std::size_t i = 0; i < near.points.size(); ++i) {
        EXPECT_EQ(1u, LabelsOf(m.levels[2], 'P').count(near.points[i].first)) << near.points[i].first;
        if (i) {
            EXPECT_LE(near.points[i - 1].second, near.points[i].second);
        }
    }
}

TEST_F(DemoProduct, MakingAgainReplacesTheProductInPlace)
{
    demo::MakeDemoProduct(dir.Path());
    const std::vector<ProductReport_t> products = demo::InspectFolder(dir.Path());
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(1u, products[0].maps.size());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

// Tarvik's installation folder, below which the build puts the voice files, is the folder of the
// programs that made the demo.
TEST_F(DemoProduct, NamesTheProgramFolderAsTarviksInstallation)
{
    const win::RegKey_t key(demo::MachineHive(layout), "Software\\Velmor\\Tarvik", win::RegKey_t::KeyReader_t());
    std::string programs = pal::FolderOf(pal::ProgramPath());
    programs.pop_back();
    EXPECT_EQ(programs, key.QueryString("InstallDir"));
}

// Each damage, and the words the error must hold.
struct Damage_t {
    const char* what;
    std::function<void(const demo::DemoLayout_t&)> apply;
    const char* expected;
};

void Patch(const std::string& path, std::size_t at, const std::string& bytes)
{
    std::string content = support::ReadFile(path);
    ASSERT_LE(at + bytes.size(), content.size());
    content.replace(at, bytes.size(), bytes);
    support::WriteFile(path, content);
}

void Cut(const std::string& path, std::size_t size)
{
    support::WriteFile(path, support::ReadFile(path).substr(0, size));
}

// The offset of a subfile's header in the image: its "VELMOR <kind>" text less the length field.
std::size_t HeaderIn(const std::string& image, const std::string& kind)
{
    const std::size_t at = image.find("VELMOR " + kind);
    return at == std::string::npos ? at : at - 2;
}

const Damage_t kDamages[] = {
    {"product file with a flipped byte", [](const demo::DemoLayout_t& l) { Patch(l.tdb, 20, "\x7F"); }, "product file"},
    {"product file cut short", [](const demo::DemoLayout_t& l) { Cut(l.tdb, 9); }, "product catalogue"},
    {"product file gone", [](const demo::DemoLayout_t& l) { std::filesystem::remove(l.tdb); }, "product file"},
    {"map image gone", [](const demo::DemoLayout_t& l) { std::filesystem::remove(l.image); }, "map image"},
    {"map image cut to its first sector", [](const demo::DemoLayout_t& l) { Cut(l.image, 512); }, "map image"},
    {"map image with a blank first sector",
     [](const demo::DemoLayout_t& l) { Patch(l.image, 0, std::string(512, '\0')); }, "map image"},
    {"map image whose map has a foreign TRE header",
     [](const demo::DemoLayout_t& l) { Patch(l.image, HeaderIn(support::ReadFile(l.image), "TRE") + 2, "XXXXXX"); },
     "damaged or missing"},
    {"map image whose TRE header claims a huge length",
     [](const demo::DemoLayout_t& l) { Patch(l.image, HeaderIn(support::ReadFile(l.image), "TRE"), "\xFF\xFF"); },
     "Map 77000001"},
    {"map image whose object data is garbage",
     [](const demo::DemoLayout_t& l) {
         std::string garbage;
         for (int i = 0; i < 512; ++i) garbage.push_back(static_cast<char>(i));
         Patch(l.image, HeaderIn(support::ReadFile(l.image), "RGN") + 200, garbage);
     },
     "map data is damaged"},
    {"registry gone", [](const demo::DemoLayout_t& l) { std::filesystem::remove_all(l.registry); }, "No product registry"},
};

TEST_F(DemoProduct, DamagedPartsGiveClearErrors)
{
    for (const Damage_t& damage : kDamages) {
        SCOPED_TRACE(damage.what);
        support::TempDir_t scratch;
        demo::MakeDemoProduct(scratch.Path());
        damage.apply(demo::DemoLayout_t(scratch.Path()));
        try {
            demo::InspectFolder(scratch.Path());
            ADD_FAILURE() << "no error";
        } catch (const demo::ShowError_t& e) {
            EXPECT_NE(nullptr, std::strstr(e.what(), damage.expected)) << e.what();
        }
    }
}

// The program itself, as make run starts it: exit status and messages.
int RunProgram(const std::string& arguments, const std::string& output)
{
    const std::string command = std::string("'") + VELMOR_DEMO_PROGRAM + "' " + arguments + " >'" + output + "' 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status)) return -1000 - (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return WEXITSTATUS(status);
}

TEST(DemoProgram, MakeShowAndAFailureExitNonZeroWithAMessage)
{
    support::TempDir_t scratch;
    const std::string folder = scratch / "demo";
    const std::string out = scratch / "out.txt";
    ASSERT_EQ(0, RunProgram("make '" + folder + "'", out)) << support::ReadFile(out);
    ASSERT_EQ(0, RunProgram("show '" + folder + "'", out)) << support::ReadFile(out);
    const std::string shown = support::ReadFile(out);
    for (const char* text : {"Velmor Demo Map", "an invented town", "Level 0 (24 bits)", "Demo Town Station", "Linden Park"})
        EXPECT_NE(std::string::npos, shown.find(text)) << text << " in\n" << shown;

    Cut(demo::DemoLayout_t(folder).image, 700);
    EXPECT_EQ(1, RunProgram("show '" + folder + "'", out));
    EXPECT_NE(std::string::npos, support::ReadFile(out).find("velmor-demo show: Opening the map image"))
        << support::ReadFile(out);
    EXPECT_EQ(1, RunProgram("show '" + (scratch / "nothing") + "'", out));
    EXPECT_NE(std::string::npos, support::ReadFile(out).find("No product registry")) << support::ReadFile(out);
    EXPECT_EQ(2, RunProgram("list '" + folder + "'", out));
}

// The demo town that velmor-demo make writes routes over its streets and finds its streets,
// houses, places and points. The places and lengths are worked out by hand from the town's
// plan: one map unit is 360 / 2^24 degrees, about 2.386 m north-south and 1.451 m east-west at
// 52.55 N; the streets cross between their drawn corners, so a route must pass those crossings.
TEST(DemoProgram, TheDemoTownRoutesAndFinds)
{
    support::TempDir_t scratch;
    const std::string folder = scratch / "demo";
    const std::string out = scratch / "out.txt";
    ASSERT_EQ(0, RunProgram("make '" + folder + "'", out)) << support::ReadFile(out);

    const struct {
        const char* words;
        const char* found;
    } finds[] = {
        {"street high", "High Street  at 52.550"},
        {"street mark", "Market Street"},
        {"street linden", "Linden Walk"},  // a footway is found as a street
        {"address High Street 5", "High Street 5  at 52.5501"},
        {"address Oak Avenue 2", "Oak Avenue 2"},
        {"point Caf", "Caf\xC3\xA9 Lumi\xC3\xA8re"},
        {"point northg", "Northgate Fuel"},
        {"city Demo", "Demo Town"},
    };
    for (const auto& f : finds) {
        SCOPED_TRACE(f.words);
        ASSERT_EQ(0, RunProgram(std::string("find '") + folder + "' " + f.words, out)) << support::ReadFile(out);
        EXPECT_NE(std::string::npos, support::ReadFile(out).find(f.found)) << support::ReadFile(out);
    }

    // From West Road (x -420, y 140) down to High Street, along it to Market Street (x 120),
    // down Market Street to Mill Lane (y -120) and east to x 233: 334 + 785 + 296 + 164 m.
    // Across High Street from Station Road's south end (x -150, y -230) to North Street
    // (y 220, x -150): 450 units north, 1074 m, only through the crossing with High Street.
    const struct {
        const char* name;
        const char* positions;
        double km;
        std::vector<std::string> streets;
    } routes[] = {
        {"west road to mill lane", "52.5530 9.3410 52.5480 9.3550", 1.58, {"West Road", "High Street", "Market Street"}},
        {"along station road", "52.54506 9.34678 52.55472 9.34678", 1.07, {"Station Road"}},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(0, RunProgram(std::string("route '") + folder + "' " + r.positions, out)) << support::ReadFile(out);
        const std::string text = support::ReadFile(out);
        double km = 0;
        ASSERT_EQ(1, std::sscanf(text.c_str(), "Route: %lf km", &km)) << text;
        EXPECT_NEAR(km, r.km, r.km * 0.04) << text;
        std::size_t at = 0;
        for (const std::string& street : r.streets) {
            at = text.find("onto " + street, at);
            EXPECT_NE(std::string::npos, at) << street << " in order in\n" << text;
            if (at == std::string::npos) break;
        }
    }
}

// check tells whether the product opens, as make run asks before it starts the program.
TEST(DemoProgram, CheckTellsWhetherTheProductOpens)
{
    support::TempDir_t scratch;
    const std::string folder = scratch / "demo";
    const std::string out = scratch / "out.txt";
    EXPECT_EQ(1, RunProgram("check '" + folder + "'", out));
    ASSERT_EQ(0, RunProgram("make '" + folder + "'", out)) << support::ReadFile(out);
    EXPECT_EQ(0, RunProgram("check '" + folder + "'", out)) << support::ReadFile(out);
    Cut(demo::DemoLayout_t(folder).tdb, 9);
    EXPECT_EQ(1, RunProgram("check '" + folder + "'", out));
    EXPECT_NE(std::string::npos, support::ReadFile(out).find("product catalogue")) << support::ReadFile(out);
    // Making it again over the damaged one mends it; a folder of other things is refused.
    ASSERT_EQ(0, RunProgram("make '" + folder + "'", out)) << support::ReadFile(out);
    EXPECT_EQ(0, RunProgram("check '" + folder + "'", out)) << support::ReadFile(out);
    support::WriteFile(scratch / "keep.txt", "mine");
    EXPECT_EQ(1, RunProgram("make '" + scratch.Path() + "'", out));
    EXPECT_EQ(support::ReadFile(scratch / "keep.txt"), "mine");
}

// A make killed at any moment leaves either no demo or a whole one that opens, never a half-made
// product at the folder's name. Kills are spread over the time one make takes.
TEST(DemoProgram, AKilledMakeNeverLeavesAHalfMadeProduct)
{
    support::TempDir_t scratch;
    const std::string out = scratch / "out.txt";
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(0, RunProgram("make '" + (scratch / "timing") + "'", out)) << support::ReadFile(out);
    const auto whole = std::chrono::steady_clock::now() - started;
    constexpr int kKills = 10;
    for (int i = 1; i < kKills; ++i) {
        const std::string folder = scratch / ("demo" + std::to_string(i));
        pid_t pid = 0;
        const std::string program = VELMOR_DEMO_PROGRAM;
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("make"),
                              const_cast<char*>(folder.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(0, posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ));
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(whole * i / kKills);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        SCOPED_TRACE("killed after " + std::to_string(i) + "/" + std::to_string(kKills) + " of a make");
        if (std::filesystem::exists(folder)) {
            EXPECT_EQ(0, RunProgram("check '" + folder + "'", out)) << support::ReadFile(out);
        }
    }
    // The next make clears what the killed ones left beside their folders.
    ASSERT_EQ(0, RunProgram("make '" + (scratch / "demo1") + "'", out)) << support::ReadFile(out);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".demo1.making-")) << entry.path();
}

// A link planted where an earlier make put its temporary map image (the image's name and the
// maker's process id) is not written through.
TEST(DemoProgram, MakeDoesNotWriteThroughAPlantedLink)
{
    support::TempDir_t scratch;
    const std::string folder = scratch / "demo";
    const demo::DemoLayout_t layout(folder);
    const std::string victim = scratch / "victim";
    support::WriteFile(victim, "someone else's");
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::error_code ec;
        std::filesystem::create_directories(layout.maps, ec);
        const std::string planted = layout.image + ".tmp" + std::to_string(::getpid());
        if (ec || ::symlink(victim.c_str(), planted.c_str()) != 0) ::_exit(90);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(VELMOR_DEMO_PROGRAM, VELMOR_DEMO_PROGRAM, "make", folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(support::ReadFile(victim), "someone else's");
    const std::string out = scratch / "out.txt";
    EXPECT_EQ(0, RunProgram("check '" + folder + "'", out)) << support::ReadFile(out);
}

} // namespace
