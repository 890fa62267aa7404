// velmor-mapgen --install and --uninstall in scratch settings folders: the demo product registered
// for every user and velmor-mapgen products for the user, read back by the product catalogue Tarvik
// builds its product list from.

#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "win/WIN_RegKey.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

// Runs the map maker as a child process and judges it by its exit status, its two output streams
// and the registry hives it leaves behind. The fixture points the settings variables into a
// scratch folder, and the children inherit them through the shell, so the tool and the in-process
// readers look at the same hive files. Tests first make or install products by command line, then
// open the hives afresh to compare. Catalogue gives the view by product code, ProductKeys the raw
// registrations.
constexpr std::uint32_t kDemoCode = 0x00770001;
// The code the tests expect for the first extract installed for a user; the second is expected to
// get the number after it.
constexpr std::uint32_t kMapgenCode = 0x00780001;

struct Run_t {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a lost output shows up as a message
// not found.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The arguments reach the shell as they stand, so callers must quote each path. Every run in the
// same scratch folder overwrites out.txt and err.txt, which is why both are read into the result
// before returning.
Run_t RunProgram(const std::string& program, const std::string& arguments, const support::TempDir_t& scratch)
{
    const std::string out = scratch / "out.txt", err = scratch / "err.txt";
    const int status = std::system(("'" + program + "' " + arguments + " >'" + out + "' 2>'" + err + "'").c_str());
    Run_t r;
    // An exit status lies in 0 to 255, so -1000 for a program that did not exit normally, such as
    // one ended by a signal, can match no expected status.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Keeps a path with a space, such as the folder "Exit Town", one shell argument. The path must not
// itself hold a single quote.
std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class MapgenInstall : public ::testing::Test {
protected:
    MapgenInstall()
        : noSharedFolder_("VELMOR_REGISTRY_DIR", ""), machine_("VELMOR_MACHINE_REGISTRY_DIR", dir_ / "etc"),
          config_("XDG_CONFIG_HOME", dir_ / "config")
    {
    }

    Run_t Mapgen(const std::string& arguments) { return RunProgram(VELMOR_MAPGEN_PROGRAM, arguments, dir_); }

    // A small product of the test extract in dir_/name, made and optionally installed.
    Run_t MakeExtract(const std::string& name, const std::string& extra = {})
    {
        // The name serves both as product name and as folder name, so a second call with the same
        // name makes the product again in place. Options in extra come first; left empty, they add
        // only a space the shell drops.
        return Mapgen(extra + " --name " + Quoted(name) + " " + Quoted(Extract()) + " " + Quoted(dir_ / name));
    }
    static std::string Extract() { return std::string(VELMOR_SOURCE_DIR) + "/tests/data/motorway-exit.osm"; }

    std::string UserHive() const { return dir_ / "config/velmor/user-registry.db"; }
    std::string MachineHive() const { return dir_ / "etc/machine-registry.db"; }

    // The product catalogue over both hives, as Tarvik reads it: code to product name.
    std::map<std::uint32_t, std::string> Catalogue() const
    {
        const auto machine = std::make_shared<pal::Registry_t>(MachineHive(), false);
        const auto user = std::make_shared<pal::Registry_t>(UserHive(), true);
        const win::RegKey_t machineRoot(machine, "HKEY_LOCAL_MACHINE"), userRoot(user, "HKEY_CURRENT_USER");
        // The machine's key stays unset when nothing was installed for every user, as in the test
        // with two extracts for the user alone.
        glo::Optional_t<win::RegKey_t> machineMaker, userMaker;
        if (machineRoot.HasSubKey("Software\\Velmor"))
            machineMaker = win::RegKey_t(machineRoot, "Software\\Velmor", win::RegKey_t::KeyReader_t());
        userMaker = win::RegKey_t(userRoot, "Software\\Velmor", win::RegKey_t::KeyCreator_t());
        const win::RegKey_t settings(userRoot, "Software\\Velmor\\Tarvik\\Settings", win::RegKey_t::KeyCreator_t());
        const tdb::Registry_t registry(machineMaker, userMaker, settings);
        const tdb::ProductDir_t products(registry);
        std::map<std::uint32_t, std::string> names;
        // The built-in product is left out so that expected lists need to name only what a test
        // installed.
        for (const auto& [code, product] : products)
            if (code != tdb::ProductDir_t::kBuiltInCode) names[code] = product.GetName();
        return names;
    }

    // The product sub-keys of a hive.
    static std::set<std::string> ProductKeys(const std::string& hive)
    {
        std::set<std::string> names;
        // The flag follows the file name and so agrees with the values Catalogue passes: true for
        // the user hive, false for the machine hive.
        const bool wal = hive.find("user-registry.db") != std::string::npos;
        const win::RegKey_t root(std::make_shared<pal::Registry_t>(hive, wal), "root");
        // A hive without the Products key counts as having no products, so callers can compare
        // with an empty set.
        if (!root.HasSubKey("Software\\Velmor\\Dovenhall\\Products")) return names;
        const win::RegKey_t products(root, "Software\\Velmor\\Dovenhall\\Products", win::RegKey_t::KeyReader_t());
        for (std::uint32_t i = 0; i < products.CountSubKeys(); ++i) names.insert(products.GetSubKeyName(i));
        return names;
    }

    // Must stay declared before the environment members: members are initialised in declaration
    // order, and their values are paths inside this folder.
    support::TempDir_t dir_;
    support::ScopedEnv_t noSharedFolder_, machine_, config_;
};

TEST_F(MapgenInstall, ProductsOfTheMachineAndTheUserAreListedSideBySide)
{
    // The demo product for every user; an extract made and installed for the user.
    ASSERT_EQ(RunProgram(VELMOR_DEMO_PROGRAM, "make " + Quoted(dir_ / "demo"), dir_).status, 0);
    const Run_t demo = Mapgen("--install --system " + Quoted(dir_ / "demo"));
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("for every user of this machine in " + MachineHive()), std::string::npos) << demo.out;

    const Run_t made = MakeExtract("Exit Town", "--install --user");
    ASSERT_EQ(made.status, 0) << made.err;
    // The message gives the code in decimal: 0x00780001 is 120 * 65536 + 1, so 7864321.
    EXPECT_NE(made.out.find("Registered \"Exit Town\" (product code " + std::to_string(kMapgenCode) + ")"), std::string::npos)
        << made.out;
    EXPECT_NE(made.out.find(UserHive()), std::string::npos) << made.out;

    const std::map<std::uint32_t, std::string> expected = {{kDemoCode, "Velmor Demo Map"}, {kMapgenCode, "Exit Town"}};
    EXPECT_EQ(Catalogue(), expected);

    // Installed again, made again in place, or installed under the other hive: still one
    // registration each.
    const Run_t again = Mapgen("--install --user " + Quoted(dir_ / "Exit Town"));
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("Registered again"), std::string::npos) << again.out;
    ASSERT_EQ(MakeExtract("Exit Town", "--install --user").status, 0);
    EXPECT_EQ(ProductKeys(UserHive()), std::set<std::string>{"Exit Town"});
    // The same product may not be registered in both hives: the refusal names the hive that
    // already holds it, and the checks below show that neither hive changed.
    const Run_t twice = Mapgen("--install --system " + Quoted(dir_ / "Exit Town"));
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find("already registered in " + UserHive()), std::string::npos) << twice.err;
    EXPECT_EQ(ProductKeys(MachineHive()), std::set<std::string>{"Velmor Demo Map"});
    EXPECT_EQ(Catalogue(), expected);
}

TEST_F(MapgenInstall, ASecondExtractGetsACodeOfItsOwnOrIsRefused)
{
    ASSERT_EQ(MakeExtract("First", "--install --user").status, 0);
    // Made without --install it carries the code the first one has: Tarvik could list neither.
    ASSERT_EQ(MakeExtract("Second").status, 0);
    const Run_t clash = Mapgen("--install --user " + Quoted(dir_ / "Second"));
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.err.find("already used by \"First\""), std::string::npos) << clash.err;
    // The refused install must not leave a half-written key behind.
    EXPECT_EQ(ProductKeys(UserHive()), std::set<std::string>{"First"});

    // Made again with --install: the next free code.
    const Run_t made = MakeExtract("Second", "--install --user");
    ASSERT_EQ(made.status, 0) << made.err;
    // The second code is 0x00780002. It stays with "Second" after "First" is uninstalled below;
    // codes are not renumbered.
    const std::map<std::uint32_t, std::string> both = {{kMapgenCode, "First"}, {kMapgenCode + 1, "Second"}};
    EXPECT_EQ(Catalogue(), both);

    // Uninstalled, the other stays with its family; the last one takes the family with it.
    const Run_t removed = Mapgen("--uninstall --user " + Quoted(dir_ / "First"));
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(Catalogue(), (std::map<std::uint32_t, std::string>{{kMapgenCode + 1, "Second"}}));
    ASSERT_EQ(Mapgen("--uninstall --user " + Quoted(dir_ / "Second")).status, 0);
    EXPECT_TRUE(ProductKeys(UserHive()).empty());
    // The hive is opened anew here because ProductKeys looks only at products, and a family left
    // behind would go unseen.
    const win::RegKey_t root(std::make_shared<pal::Registry_t>(UserHive(), true), "root");
    EXPECT_EQ(win::RegKey_t(root, "Software\\Velmor\\Dovenhall\\Families", win::RegKey_t::KeyReader_t()).CountSubKeys(), 0u);
    // Uninstalling a product that is no longer registered is an error with status 1, not a silent
    // success.
    const Run_t none = Mapgen("--uninstall --user " + Quoted(dir_ / "Second"));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no product of"), std::string::npos) << none.err;
}

TEST_F(MapgenInstall, FoldersWithoutAProductAndBadCommandLinesAreRefused)
{
    std::filesystem::create_directories(dir_ / "empty");
    // Status 1 stands for a well-formed command whose folder holds no product, status 2 for a
    // command line that is refused with the usage text.
    const struct {
        std::string arguments, message;
        int status;
    } cases[] = {
        {"--install --user " + Quoted(dir_ / "empty"), "holds no map product", 1},
        {"--install --user " + Quoted(dir_ / "missing"), "holds no map product", 1},
        {"--uninstall --user " + Quoted(Extract()) + " " + Quoted(dir_ / "x"), "usage:", 2},
        {"--user " + Quoted(Extract()) + " " + Quoted(dir_ / "x"), "usage:", 2},
        {"--install --uninstall " + Quoted(dir_ / "empty"), "usage:", 2},
        // A family that takes part in no index, one whose map numbers pass 8 digits, no number.
        {"--family 0 " + Quoted(Extract()) + " " + Quoted(dir_ / "x"), "usage:", 2},
        {"--family 10000 " + Quoted(Extract()) + " " + Quoted(dir_ / "x"), "usage:", 2},
        {"--family 3x " + Quoted(Extract()) + " " + Quoted(dir_ / "x"), "usage:", 2},
    };
    // The checks are EXPECTs that print the arguments, so one failing row neither hides the later
    // ones nor needs a trace to be found.
    for (const auto& c : cases) {
        const Run_t r = Mapgen(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << ": " << r.err;
    }
    // Checked after all rows: no refused command may have created the user's hive or the output
    // folder.
    EXPECT_FALSE(std::filesystem::exists(UserHive()));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "x"));
}

} // namespace
