// velmor-demo's commands over a damaged velmor-mapgen product: each one ends with status 1 and
// a message that says what is wrong, never "velmor-demo route: " with nothing after it.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// Reads the whole file unchanged; one that can't be opened gives an empty string, which then fails
// the search for a message.
std::string DpRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int DpRun(const std::string& command)
{
    const int status = std::system(command.c_str());
    // An exit status lies between 0 and 255, so -1000 can't be mistaken for one when the command
    // did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

void DpOverwrite(const std::string& path, std::size_t at, const std::string& bytes)
{
    // Opening for both reading and writing keeps the rest of the file and its length; writing
    // alone would empty it first. It also doesn't create a file that is absent.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A street with a name in a village, enough for a map with roads and a search index.
const char kDpExtract[] = R"(<?xml version='1.0' encoding='UTF-8'?>
<osm version='0.6' generator='test'>
<node id='1' version='1' lat='47.100' lon='9.500'/>
<node id='2' version='1' lat='47.101' lon='9.501'/>
<node id='3' version='1' lat='47.102' lon='9.502'/>
<node id='4' version='1' lat='47.1005' lon='9.5012'><tag k='place' v='village'/><tag k='name' v='Testdorf'/></node>
<way id='10' version='1'><nd ref='1'/><nd ref='2'/><nd ref='3'/>
 <tag k='highway' v='residential'/><tag k='name' v='Lindenweg'/></way>
</osm>
)";

TEST(DamagedProduct, EveryCommandSaysWhatIsWrong)
{
    support::TempDir_t scratch;
    const std::string osm = scratch / "village.osm";
    // The unnamed stream closes at the end of this statement, so the extract is complete on disk
    // before the generator reads it.
    std::ofstream(osm) << kDpExtract;
    const std::string log = scratch / "log.txt";

    const struct {
        const char* what;
        // Gets the product folder inside the generated one. Zero bytes are passed as
        // std::string(512, '\0'), because a plain literal would end at its first zero.
        std::function<void(const std::string& product)> damage;
        // A piece of the expected message, enough to tell this damage from a general failure.
        const char* reason;
    } kDamages[] = {
        {"the map image's first sector blanked",
         [](const std::string& p) { DpOverwrite(p + "/maps/78000001.img", 0, std::string(512, '\0')); }, "map image is damaged"},
        {"the search index's first sector blanked",
         [](const std::string& p) { DpOverwrite(p + "/maps/SEARCH.img", 0, std::string(512, '\0')); }, "map image is damaged"},
        {"a byte of the product file changed", [](const std::string& p) { DpOverwrite(p + "/velmor-mapgen.tdb", 20, "\x7F"); },
         "signature"},
        {"the map image gone", [](const std::string& p) { std::filesystem::remove(p + "/maps/78000001.img"); },
         "not found or unreadable"},
        {"the product file gone", [](const std::string& p) { std::filesystem::remove(p + "/velmor-mapgen.tdb"); },
         "is missing"},
        // Bytes of the product file's header and region directory: each damage is named.
        {"the product file's format version changed",
         [](const std::string& p) { DpOverwrite(p + "/velmor-mapgen.tdb", 8, "\xff\xff"); }, "format version"},
        {"a latitude of the product file beyond the poles",
         [](const std::string& p) { DpOverwrite(p + "/velmor-mapgen.tdb", 52, "\xff\xff"); }, "beyond the poles"},
        {"a region's parent changed",
         [](const std::string& p) { DpOverwrite(p + "/velmor-mapgen.tdb", 116, "\xff\xff"); }, "as its parent"},
    };
    const struct {
        const char* name;
        std::string arguments;
        const char* reads;  // the file it opens first: "maps" for the catalogue's maps, "search"
    } kCommands[] = {
        {"route", "47.1001 9.5001 47.1019 9.5019", "maps"},
        {"render", "--center 47.101,9.501 --scale 200 --size 64x48 --png '" + (scratch / "out.png") + "'", "maps"},
        {"find", "street Linden", "search"},
    };
    for (const auto& damage : kDamages) {
        // The registry names the product's files where they were made: a product of its own.
        const std::string folder = scratch / "damaged";
        // Without this, the damage of the round before could remain in the folder.
        std::filesystem::remove_all(folder);
        // The paths are quoted for the shell. The generator must succeed, or a later failure would
        // say nothing about the damage; its log is shown if it doesn't.
        ASSERT_EQ(0, DpRun("'" VELMOR_MAPGEN_PROGRAM "' '" + osm + "' '" + folder + "' >'" + log + "' 2>&1")) << DpRead(log);
        damage.damage(folder + "/product");
        // The label takes part in the logic: a damage with "search" in it runs only find, the
        // others only route and render. Rewording a label can therefore change which commands run,
        // 15 in all as the tables stand.
        const bool search = std::string(damage.what).find("search") != std::string::npos;
        for (const auto& command : kCommands) {
            if (search != (std::string(command.reads) == "search")) continue;
            SCOPED_TRACE(std::string(command.name) + " with " + damage.what);
            const std::string err = scratch / "err.txt";
            // The offscreen platform lets Qt run without a display. Only the error stream is kept,
            // so a message printed to standard output would not pass.
            const int status = DpRun("QT_QPA_PLATFORM=offscreen '" VELMOR_DEMO_PROGRAM "' " + std::string(command.name) + " '" +
                                   folder + "' " + command.arguments + " >/dev/null 2>'" + err + "'");
            EXPECT_EQ(1, status);
            const std::string text = DpRead(err);
            const std::string prefix = std::string("velmor-demo ") + command.name + ": ";
            // The prefix may follow other lines on the error stream, so it is searched for and not
            // expected at the start.
            const std::size_t at = text.find(prefix);
            ASSERT_NE(std::string::npos, at) << text;
            // Takes the rest of that one line: from "velmor-demo find: text" it keeps "text". The
            // reason must stand there, so an empty message fails, and so does a reason given only
            // on another line.
            const std::string message = text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size());
            EXPECT_NE(std::string::npos, message.find(damage.reason)) << text;
        }
    }
}

} // namespace
