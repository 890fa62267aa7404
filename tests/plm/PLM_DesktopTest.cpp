// The Palm desktop operations: users, install locations, queues with their fallbacks, conduits
// and the track conduit's setting, over a scripted desktop (the codes the operations rely on)
// and over a real Palm folder.
#include "transfertool/plm/PLM_FolderDesktop.h"
#include "transfertool/plm/PLM_Libraries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A desktop whose users, locations and answers a test sets.
struct Script_t {
    // idCode and nameCode are what UserIdAt and UserName return for this user; the id or name is
    // still filled in when the code is a failure.
    struct User {
        std::uint32_t id;
        std::string name;
        std::int32_t idCode = 0, nameCode = 0;
    };
    struct Location {
        std::uint32_t id;
        std::string name;
        std::uint32_t kind = 0;
    };
    std::vector<User> users;
    std::vector<Location> locations;
    std::int32_t countCode = 0;
    std::vector<std::int32_t> queueCodes;  // answers of the queue calls, in turn (then 0)
    std::int32_t fallbackCode = 0;
    // Log of the LocationName and queue calls in the order made, so a test can check retries and
    // fallbacks by entry and by count.
    std::vector<std::string> calls;
    std::string trackFile;
};

// Holds no state of its own: everything is read from the fixture's script through a reference, so
// a test may change the script between two operations and the next call sees it.
class ScriptedDesktop_t : public plm::Desktop_t {
public:
    explicit ScriptedDesktop_t(Script_t& s) : s_(s) {}
    std::int32_t FindConduit(const std::string& creator) override { return creator == "PTRK" ? 0 : -7; }
    // The low 16 bits carry the count and the rest is noise the caller must mask off: five users
    // give 0x30005. An unmasked count would run UserIdAt past the list, where at() throws.
    std::int32_t UserCount() override { return static_cast<std::int32_t>(s_.users.size()) | 0x30000; }
    std::int32_t UserIdAt(std::int32_t index, std::uint32_t& id) override
    {
        id = s_.users.at(static_cast<std::size_t>(index)).id;
        return s_.users[static_cast<std::size_t>(index)].idCode;
    }
    // Copies at most size bytes and adds no terminator, even for a short name, so the caller has
    // to supply a zeroed buffer and end it itself. The size is left as it came in.
    std::int32_t UserName(std::uint32_t id, char* buffer, std::uint32_t& size) override
    {
        for (const auto& u : s_.users)
            if (u.id == id) {
                std::memcpy(buffer, u.name.data(), std::min<std::size_t>(u.name.size(), size));  // no zero when full
                return u.nameCode;
            }
        return -2;
    }
    std::int32_t UserIdByName(const std::string& name, std::uint32_t& id) override
    {
        // The comma expression stores the id and returns 0 in one statement; of two users of one
        // name the first in the script answers.
        for (const auto& u : s_.users)
            if (u.name == name) return id = u.id, 0;
        return -2;
    }
    std::int32_t UserSetting(std::uint32_t, const std::string& section, const std::string& key, char* buffer,
                             std::uint32_t& size, const std::string& def) override
    {
        // One setting is scripted, and any other section or key gives back the caller's default.
        // The call succeeds even when trackFile is empty, so "not set" has to be judged from the
        // text, not from the code.
        const std::string v = section == "TrackConduit" && key == "FileName" ? s_.trackFile : def;
        std::snprintf(buffer, size, "%s", v.c_str());
        return 0;
    }
    std::int32_t LocationCount(std::uint32_t, std::uint16_t& count) override
    {
        count = static_cast<std::uint16_t>(s_.locations.size());
        return s_.countCode;
    }
    // Trusts count to be no more than LocationCount reported; a larger one would read past the
    // script's list.
    std::int32_t LocationIds(std::uint32_t, std::uint32_t* ids, std::uint16_t& count) override
    {
        for (std::size_t i = 0; i < count; ++i) ids[i] = s_.locations[i].id;
        return 0;
    }
    std::int32_t LocationKind(std::uint32_t, std::uint32_t location, std::uint32_t& kind) override
    {
        kind = Find(location).kind;
        return 0;
    }
    std::int32_t LocationName(std::uint32_t, std::uint32_t location, char* buffer, std::uint32_t& size) override
    {
        const std::string& name = Find(location).name;
        // Logs the size offered before checking it, so a second attempt with a larger buffer
        // leaves its own entry.
        s_.calls.push_back("name " + std::to_string(size));
        // The size counts the closing zero. A name that does not fit writes nothing but the size
        // needed: 300 characters ask for 301.
        if (name.size() + 1 > size) return size = static_cast<std::uint32_t>(name.size() + 1), plm::kBufferTooSmall;
        std::memcpy(buffer, name.c_str(), name.size() + 1);
        return 0;
    }
    std::int32_t QueueForHandheld(const std::string& user, const std::string& path) override { return Queue("hh " + user + " " + path); }
    // Answers from fallbackCode and takes nothing from queueCodes, so those codes line up with the
    // main queue calls alone.
    std::int32_t QueueForHandheldFallback(const std::string& user, const std::string&) override
    {
        s_.calls.push_back("hh-fallback " + user);
        return s_.fallbackCode;
    }
    std::int32_t QueueForLocation(std::uint32_t user, std::uint32_t location, const std::string& path) override
    {
        return Queue("loc " + std::to_string(user) + " " + std::to_string(location) + " " + path);
    }
    std::int32_t QueueForLocationFallback(std::uint32_t, std::uint32_t location, const std::string&) override
    {
        s_.calls.push_back("loc-fallback " + std::to_string(location));
        return s_.fallbackCode;
    }

private:
    // Logs the call, then hands out the next scripted code and removes it. Once the codes run out,
    // queueing succeeds.
    std::int32_t Queue(const std::string& call)
    {
        s_.calls.push_back(call);
        if (s_.queueCodes.empty()) return 0;
        const std::int32_t code = s_.queueCodes.front();
        s_.queueCodes.erase(s_.queueCodes.begin());
        return code;
    }
    const Script_t::Location& Find(std::uint32_t id)
    {
        for (const auto& l : s_.locations)
            if (l.id == id) return l;
        // An id that is not in the script means the caller made it up or misread it, so the test
        // fails here rather than going on with a default location.
        throw std::out_of_range("location");
    }
    Script_t& s_;
};

class PalmDesktopTest : public ::testing::Test {
protected:
    // The factory can be set before the test fills script_, because the desktop keeps a reference
    // and reads the script when it is called.
    void SetUp() override
    {
        plm::SetDesktopFactory([this] { return std::make_unique<ScriptedDesktop_t>(script_); });
    }
    // The factory captures this fixture, so it must be gone before the fixture is destroyed.
    void TearDown() override { plm::SetDesktopFactory({}); }
    Script_t script_;
};

TEST_F(PalmDesktopTest, UsersThatCannotBeReadAreLeftOut)
{
    // Five users lead to two entries: 8 fails on its id, 9 on its name, and 11 takes the place of
    // 7 under "Anna". The 21-character name comes back with 20, its last byte given up for the
    // zero.
    script_.users = {{7, "Anna"}, {8, "Bad id", -3, 0}, {9, "Bad name", 0, -4}, {10, "Twenty-one characters"}, {11, "Anna"}};
    plm::Libraries_t libraries;
    const plm::UserMap_t users = plm::ListHotSyncUsers();
    // The count's high bits are not part of it; a second user of one name replaces the first;
    // a name filling the whole buffer ends at its last byte.
    const plm::UserMap_t expected = {{"Anna", 11}, {"Twenty-one character", 10}};
    EXPECT_EQ(users, expected);
    // The count is now 0x30000, which is not zero as a whole but still means no users.
    script_.users.clear();
    EXPECT_TRUE(plm::ListHotSyncUsers().empty());
}

TEST_F(PalmDesktopTest, InstallLocationsHideTwoKindsAndRetryLongNames)
{
    script_.users = {{7, "Anna"}};
    const std::string longName(300, 'x');
    script_.locations = {{1, "Card"}, {2, longName}, {3, "Emulator", plm::kKindPose}, {4, "Phone", plm::kKindPnps}};
    plm::Libraries_t libraries;
    const plm::LocationMap_t locations = plm::ListInstallLocations("Anna");
    const plm::LocationMap_t expected = {{"Card", 1}, {longName, 2}};
    EXPECT_EQ(locations, expected);
    // The entry shows that the retry offered exactly the size the first attempt was told, 300
    // characters and the zero.
    EXPECT_NE(std::find(script_.calls.begin(), script_.calls.end(), "name 301"), script_.calls.end());
    // Hidden kinds are still found by name; of two of one name the last wins.
    EXPECT_EQ(plm::FindInstallLocation(7, "Emulator"), 3u);
    script_.locations.push_back({5, "Card"});
    EXPECT_EQ(plm::FindInstallLocation(7, "Card"), 5u);
    EXPECT_THROW(plm::FindInstallLocation(7, "Nowhere"), plm::Exception_t);
    EXPECT_THROW(plm::ListInstallLocations("Nobody"), plm::Error_t);
}

TEST_F(PalmDesktopTest, AUserWithoutLocations)
{
    script_.users = {{7, "Anna"}};
    plm::Libraries_t libraries;
    EXPECT_TRUE(plm::ListInstallLocations("Anna").empty());
    // The same code is read in two ways: listing takes it as an empty result, while looking for a
    // location by name reports it as a desktop error.
    script_.countCode = plm::kNoLocations;
    EXPECT_TRUE(plm::ListInstallLocations("Anna").empty());
    EXPECT_THROW(plm::FindInstallLocation(7, "Card"), plm::Error_t);
    script_.countCode = 0;
    // Here the count succeeds with 0, so the lookup must fail with Exception_t but not with
    // Error_t. The Error_t handler stands first so that the wider one cannot take its exceptions;
    // FAIL also returns from the test.
    try {
        plm::FindInstallLocation(7, "Card");
        FAIL() << "no locations must throw";
    } catch (const plm::Error_t&) {
        FAIL() << "a user without locations is not a desktop failure";
    } catch (const plm::Exception_t&) {
    }
    // Any other failing code must not pass for an empty list.
    script_.countCode = -9;
    EXPECT_THROW(plm::ListInstallLocations("Anna"), plm::Error_t);
}

TEST_F(PalmDesktopTest, QueuesFallBackOnceAndCarryTheFailingCode)
{
    struct Case {
        std::vector<std::int32_t> answers;
        std::int32_t fallback;
        std::int32_t thrown;  // 0: queued
        std::size_t calls;
    };
    // Row by row: queued at once; fallback, then a second attempt that succeeds; the second
    // attempt fails and its -77 is thrown; the fallback fails with -66, so there is no second
    // attempt; a plain failure, -55, goes straight out without trying the fallback.
    const Case cases[] = {
        {{}, 0, 0, 1},
        {{plm::kQueueNeedsFallback}, 0, 0, 3},
        {{plm::kQueueNeedsFallback, -77}, 0, -77, 3},
        {{plm::kQueueNeedsFallback}, -66, -66, 2},
        {{-55}, 0, -55, 1},
    };
    plm::Libraries_t libraries;
    for (bool handheld : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << handheld << " " << c.answers.size() << " " << c.fallback);
            // Both the log and the codes start afresh for each row, or calls and unused answers of
            // the row before would count in this one.
            script_.calls.clear();
            script_.queueCodes = c.answers;
            script_.fallbackCode = c.fallback;
            try {
                if (handheld)
                    plm::InstallToHandheld("Anna", "/tmp/VMAPSUPP.PDB");
                else
                    plm::InstallToLocation(7, 2, "/tmp/VMAPSUPP.IMG");
                // Reached when nothing was thrown, so a row that expects a code fails here instead
                // of passing unnoticed.
                EXPECT_EQ(c.thrown, 0);
            } catch (const plm::Error_t& e) {
                EXPECT_EQ(e.Code(), c.thrown);
            }
            EXPECT_EQ(script_.calls.size(), c.calls);
        }
}

TEST_F(PalmDesktopTest, ConduitAndTrackFile)
{
    script_.users = {{7, "Anna"}};
    plm::Libraries_t libraries;
    EXPECT_TRUE(plm::IsConduitInstalled("PTRK"));
    EXPECT_FALSE(plm::IsConduitInstalled("XXXX"));
    try {
        // The constructor itself looks for the conduit and throws the desktop's code, here the
        // scripted -7.
        plm::Conduit_t conduit("XXXX");
        FAIL();
    } catch (const plm::ConError_t& e) {
        EXPECT_EQ(e.Code(), -7);
    }
    EXPECT_FALSE(plm::GetUserSettings("Anna").GetTrackFileName().IsSet());
    // Set after a first read of the same user's settings: the new value must show, although the
    // last check wants one settings object per user. The file name may therefore not be kept from
    // the first read.
    script_.trackFile = "/home/anna/tracks.udb";
    ASSERT_TRUE(plm::GetUserSettings("Anna").GetTrackFileName().IsSet());
    EXPECT_EQ(plm::GetUserSettings("Anna").GetTrackFileName().Get(), "/home/anna/tracks.udb");
    EXPECT_EQ(&plm::GetUserSettings("Anna"), &plm::GetUserSettings("Anna"));
}

// A Palm folder as the user's own HotSync tool keeps it.
class PalmFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name into its argument, so this has to be a writable array.
        char pattern[] = "/tmp/plm-folder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        palm_ = dir_ + "/Palm";
        fs::create_directories(palm_ + "/Users/Anna/Locations/Card");
        fs::create_directories(palm_ + "/Users/Anna/Locations/Emulator");
        // The kind file makes this location a hidden one; Card has none and stays listed. The
        // temporary stream is closed at the end of the statement, so the content is on disk before
        // it is read.
        std::ofstream(palm_ + "/Users/Anna/Locations/Emulator/.kind") << "pose";
        fs::create_directories(palm_ + "/Users/Ben");
        // Id stands before any section, and the two entries differ in the spaces around the equals
        // sign; both forms must be read. Ben has no such file.
        std::ofstream(palm_ + "/Users/Anna/user.conf") << "Id=4242\n[TrackConduit]\nFileName = /home/anna/t.udb\n";
        plm::SetPalmFolder(palm_);
    }
    void TearDown() override
    {
        plm::SetPalmFolder("");
        fs::remove_all(dir_);
    }
    // Writes the file to be queued outside the Palm folder. A second call with the same name
    // overwrites the first file.
    std::string Staged(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(dir_ + "/stage");
        const std::string path = dir_ + "/stage/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file that cannot be opened reads as empty, so comparing with non-empty text also proves
    // that it exists.
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir_, palm_;
};

TEST_F(PalmFolderTest, UsersLocationsAndSettings)
{
    EXPECT_TRUE(plm::LibrariesAvailable());
    plm::Libraries_t libraries;
    const plm::UserMap_t users = plm::ListHotSyncUsers();
    // Without a user.conf the id is derived from the folder's name, so Ben still has one that
    // later calls can use.
    const plm::UserMap_t expected = {{"Anna", 4242}, {"Ben", plm::FolderDesktop_t::IdFromName("Ben")}};
    EXPECT_EQ(users, expected);
    EXPECT_EQ(plm::GetHotSyncUserId("Anna"), 4242u);
    const plm::LocationMap_t locations = plm::ListInstallLocations("Anna");
    // Stops the test on a wrong size, as begin() of an empty map must not be dereferenced.
    ASSERT_EQ(locations.size(), 1u);
    EXPECT_EQ(locations.begin()->first, "Card");
    EXPECT_TRUE(plm::ListInstallLocations("Ben").empty());
    EXPECT_THROW(plm::FindInstallLocation(users.at("Ben"), "Card"), plm::Exception_t);
    EXPECT_EQ(plm::GetUserSettings("Anna").GetTrackFileName().Get(), "/home/anna/t.udb");
    EXPECT_FALSE(plm::GetUserSettings("Ben").GetTrackFileName().IsSet());
    EXPECT_FALSE(plm::IsConduitInstalled(plm::kTrackConduitCreator));
    fs::create_directories(palm_ + "/Conduits");
    // An empty file is enough: the conduit counts as installed by the file's presence under its
    // creator name.
    std::ofstream(palm_ + "/Conduits/PTRK") << "";
    EXPECT_TRUE(plm::IsConduitInstalled(plm::kTrackConduitCreator));
    // Joined to the Conduits folder this path leads to Users, which exists, so a bare existence
    // check would say yes.
    EXPECT_FALSE(plm::IsConduitInstalled("../Users"));
}

TEST_F(PalmFolderTest, QueuedFilesLandInTheInstallFolders)
{
    plm::Libraries_t libraries;
    // No Install folder yet: the fallback makes it.
    plm::InstallToHandheld("Ben", Staged("VMAPSUPP.PDB", "pdb bytes"));
    EXPECT_EQ(Read(palm_ + "/Users/Ben/Install/VMAPSUPP.PDB"), "pdb bytes");
    // A newer file replaces the queued one.
    plm::InstallToHandheld("Ben", Staged("VMAPSUPP.PDB", "newer"));
    EXPECT_EQ(Read(palm_ + "/Users/Ben/Install/VMAPSUPP.PDB"), "newer");
    const std::uint32_t card = plm::FindInstallLocation(4242, "Card");
    plm::InstallToLocation(4242, card, Staged("VMAPSUPP.IMG", "image"));
    EXPECT_EQ(Read(palm_ + "/Users/Anna/Locations/Card/VMAPSUPP.IMG"), "image");
    EXPECT_THROW(plm::InstallToHandheld("Nobody", Staged("VMAPSUPP.PDB", "x")), plm::Error_t);
    // The path would end in Ben's real folder, so the refusal has to come from the name's form,
    // not from a missing user.
    EXPECT_THROW(plm::InstallToHandheld("../Users/Ben", Staged("VMAPSUPP.PDB", "x")), plm::Error_t);
    // An install folder that is a link is refused, and nothing is written where it points.
    fs::create_directories(dir_ + "/elsewhere");
    // The earlier installs made a real Install folder, and the link cannot be created while it is
    // there.
    fs::remove_all(palm_ + "/Users/Ben/Install");
    fs::create_directory_symlink(dir_ + "/elsewhere", palm_ + "/Users/Ben/Install");
    EXPECT_THROW(plm::InstallToHandheld("Ben", Staged("VMAPSUPP.PDB", "x")), plm::Error_t);
    EXPECT_TRUE(fs::is_empty(dir_ + "/elsewhere"));
}

TEST_F(PalmFolderTest, NoDesktopWithoutAFolder)
{
    plm::SetPalmFolder("");
    EXPECT_FALSE(plm::LibrariesAvailable());
    EXPECT_THROW(plm::Libraries_t(), plm::PalmMissing_t);
    plm::SetPalmFolder(dir_ + "/missing");
    EXPECT_THROW(plm::Libraries_t(), plm::PalmMissing_t);
    // Set before the folder exists: the check belongs to building Libraries_t, not to this call. A
    // folder that exists but has no Users inside gives UserDataMissing_t instead of PalmMissing_t.
    plm::SetPalmFolder(dir_ + "/stage-none");
    fs::create_directories(dir_ + "/stage-none");
    EXPECT_THROW(plm::Libraries_t(), plm::UserDataMissing_t);
}

} // namespace
