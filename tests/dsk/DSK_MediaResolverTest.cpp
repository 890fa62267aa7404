// Media on removable drives: finding a file's mount and whether its device is removable, the
// prompt-and-retry of the resolver with its quiet time after an answer, and a host-file medium
// whose medium is pulled and put back.
#include "dsk/DSK_Exceptions.h"
#include "mpl/MPL_FileMedia.h"
#include "dsk/DSK_MediaResolver.h"
#include "pal/PAL_Error.h"
#include "pal/PAL_File.h"
#include "support/TestSupport.h"
#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(DskMediaResolver, FindMountTakesTheLongestMountPointThatHoldsThePath)
{
    const std::string mountInfo =
        "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
        "30 22 8:3 / /home rw shared:2 - ext4 /dev/sda3 rw\n"
        "41 22 0:40 / /media/user rw - tmpfs tmpfs rw\n"
        "42 41 8:17 / /media/user/MY\\040STICK rw,nosuid master:7 - vfat /dev/sdb1 rw\n"
        "43 22 11:0 / /mnt/cd ro - iso9660 /dev/sr0 ro\n"
        "44 22 11:1 / /mnt/cd ro - iso9660 /dev/sr1 ro\n"
        "garbage line\n"
        "45 22 x:y / /home/broken rw - ext4 /dev/sdz rw\n";
    struct Case_t {
        const char* path;
        const char* mountPoint;
        std::uint32_t major, minor;
    } const cases[] = {
        {"/media/user/MY STICK/maps/a.img", "/media/user/MY STICK", 8, 17},
        {"/media/user/MY STICK", "/media/user/MY STICK", 8, 17},
        {"/media/user/MY STICKS/a.img", "/media/user", 0, 40},  // a longer name is another folder
        {"/home/user/a.img", "/home", 8, 3},
        {"/home/broken/a.img", "/home", 8, 3},                  // a line with a bad device is skipped
        {"/homes/a.img", "/", 8, 2},
        {"/mnt/cd/a.img", "/mnt/cd", 11, 1},                    // stacked: the last mount is on top
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<dsk::Mount_t> mount = dsk::FindMount(mountInfo, c.path);
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(mount->mountPoint, c.mountPoint);
        EXPECT_EQ(mount->major, c.major);
        EXPECT_EQ(mount->minor, c.minor);
    }
    EXPECT_FALSE(dsk::FindMount("30 22 8:3 / /home rw - ext4 /dev/sda3 rw\n", "/etc/x").has_value());
    EXPECT_FALSE(dsk::FindMount("", "/etc/x").has_value());
}

TEST(DskMediaResolver, RemovableDevicesAreFoundThroughTheirWholeDisk)
{
    // A sysfs tree as the kernel lays it out: dev/block/M:m links to the device folder, a
    // partition's folder lies inside its disk's, and the disk carries "removable".
    support::TempDir_t sys;
    const fs::path root = sys.Path();
    const auto disk = [&](const std::string& name, const char* removable) {
        const fs::path folder = root / "devices" / "pci0" / "block" / name;
        fs::create_directories(folder);
        if (removable) support::WriteFile((folder / "removable").string(), removable);
    };
    const auto link = [&](const std::string& device, const std::string& target) {
        fs::create_directories(root / "dev" / "block");
        fs::create_directory_symlink("../../devices/pci0/block/" + target, root / "dev" / "block" / device);
    };
    const auto partition = [&](const std::string& diskName, const std::string& name) {
        const fs::path folder = root / "devices" / "pci0" / "block" / diskName / name;
        fs::create_directories(folder);
        support::WriteFile((folder / "partition").string(), "1\n");
        // A partition's own flag is not what counts.
        support::WriteFile((folder / "removable").string(), "1\n");
    };
    disk("sda", "0\n");
    partition("sda", "sda1");
    disk("sdb", "1\n");
    partition("sdb", "sdb1");
    disk("sr0", "0\n");
    disk("nvme0n1", nullptr);
    // Card slots: an SD card and a soldered eMMC, both "not removable".
    disk("mmcblk0", "0\n");
    partition("mmcblk0", "mmcblk0p1");
    fs::create_directories(root / "devices" / "pci0" / "block" / "mmcblk0" / "device");
    support::WriteFile((root / "devices" / "pci0" / "block" / "mmcblk0" / "device" / "type").string(), "SD\n");
    disk("mmcblk1", "0\n");
    fs::create_directories(root / "devices" / "pci0" / "block" / "mmcblk1" / "device");
    support::WriteFile((root / "devices" / "pci0" / "block" / "mmcblk1" / "device" / "type").string(), "MMC\n");
    link("8:0", "sda");
    link("8:1", "sda/sda1");
    link("8:16", "sdb");
    link("8:17", "sdb/sdb1");
    link("11:0", "sr0");
    link("259:0", "nvme0n1");
    link("179:1", "mmcblk0/mmcblk0p1");
    link("179:8", "mmcblk1");
    struct Case_t {
        std::uint32_t major, minor;
        bool removable;
    } const cases[] = {
        {8, 0, false}, {8, 1, false}, {8, 16, true}, {8, 17, true}, {11, 0, true}, {259, 0, false}, {0, 45, false},
        {179, 1, true}, {179, 8, false},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
        EXPECT_EQ(dsk::IsRemovableDevice(sys.Path(), c.major, c.minor), c.removable);
    }
}

// A stick pulled from /media/anna/MAPS leaves no mount there: its folders are gone from the root
// file system, and the first missing one is the medium asked for; a medium that is in, a path
// elsewhere and a file that exists are not media that are out.
TEST(DskMediaResolver, AMediumThatIsOutIsTheFirstMissingFolderBelowTheMediaFolders)
{
    const std::set<std::string> present = {"/media", "/media/anna", "/media/cdrom0", "/run/media/bo",
                                           "/mnt/maps", "/mnt/maps/a.img", "/home/anna"};
    const auto exists = [&present](const std::string& p) { return present.count(p) > 0; };
    struct Case_t {
        const char* mountPoint;
        const char* path;
        const char* root;  // "" for none
    } const cases[] = {
        {"/", "/media/anna/MAPS/maps/00000001.img", "/media/anna/MAPS"},
        {"/", "/run/media/bo/STICK/a.img", "/run/media/bo/STICK"},
        {"/", "/media/cdrom0/maps/a.img", "/media/cdrom0/maps"},  // an empty fstab mount point
        {"/media", "/media/anna/MAPS/a.img", "/media/anna/MAPS"},  // /media itself a mount
        {"/media/anna/MAPS", "/media/anna/MAPS/a.img", ""},       // the medium is in
        {"/", "/mnt/maps/a.img", ""},                              // the file is there
        {"/", "/mnt/maps/b.img", "/mnt/maps/b.img"},
        {"/", "/home/anna/maps/a.img", ""},
        {"/", "/media/", ""},
        {"/", "/mediaX/anna/a.img", ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> root = dsk::AbsentMediumRoot(c.mountPoint, c.path, exists);
        EXPECT_EQ(root.value_or(""), c.root);
    }
}

TEST(DskMediaResolver, LocateDriveNamesTheMountOfARealFile)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "a.img", "x");
    const dsk::Drive_t drive = dsk::LocateDrive(dir / "a.img");
    ASSERT_FALSE(drive.rootPath.empty());
    EXPECT_EQ(drive.rootPath[0], '/');
    EXPECT_EQ(fs::canonical(dir.Path()).string().compare(0, drive.rootPath.size(), drive.rootPath), 0);
}

// Every drive is the given one while alive.
class FakeDrive_t {
public:
    FakeDrive_t(std::string rootPath, bool removable)
        : previous_(dsk::SetDriveLocator([=](const std::string&) { return dsk::Drive_t{rootPath, removable}; }))
    {
    }
    ~FakeDrive_t() { dsk::SetDriveLocator(previous_); }

private:
    dsk::DriveLocator_t previous_;
};

// Time passes only when the resolver sleeps.
class FakeClock_t : public dsk::MediaClock_t {
public:
    std::uint64_t NowMs() override { return now; }
    void Sleep(std::uint32_t milliseconds, const thr::Event_t*) override
    {
        sleeps.push_back(milliseconds);
        now += milliseconds;
        if (onSleep) onSleep();
    }
    std::uint64_t now = 1000000;
    std::vector<std::uint32_t> sleeps;
    std::function<void()> onSleep;
};

class FakePrompter_t : public dsk::MediaPrompterIntf_t {
public:
    int Prompt(const std::string& text, const std::string& mediaName) override
    {
        texts.push_back(text);
        names.push_back(mediaName);
        if (clock) times.push_back(clock->now);
        if (onPrompt) onPrompt();
        return answer;
    }
    bool Stopped() const override { return stopped; }
    int answer = dsk::kPromptOk;
    bool stopped = false;
    FakeClock_t* clock = nullptr;
    std::function<void()> onPrompt;
    std::vector<std::string> texts, names;
    std::vector<std::uint64_t> times;
};

void Fail() { throw pal::SystemError_t(EIO, "read"); }

TEST(DskMediaResolver, AFileThatVanishesIsReadAgainOnceThePromptBringsItBack)
{
    support::TempDir_t dir;
    const std::string path = dir / "maps.img";
    FakeDrive_t drive("/media/stick", true);
    FakeClock_t clock;
    FakePrompter_t prompter;
    prompter.onPrompt = [&] { support::WriteFile(path, "back"); };
    dsk::MediaResolver_t resolver(path, "Insert %s", &prompter, nullptr, &clock);
    std::string got(8, '\0');
    resolver.Run([&] {
        pal::File_t file(path, pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareRead);
        got.resize(file.Read(&got[0], got.size()));
    });
    EXPECT_EQ(got, "back");
    EXPECT_EQ(prompter.texts, std::vector<std::string>{"Insert %s"});
    EXPECT_EQ(prompter.names, std::vector<std::string>{"/media/stick"});
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(DskMediaResolver, CancelMakesTheMediumUnavailable)
{
    FakeDrive_t drive("/mnt/cd", true);
    FakeClock_t clock;
    FakePrompter_t prompter;
    prompter.answer = dsk::kPromptCancel;
    dsk::MediaResolver_t resolver("/mnt/cd/a.img", "text", &prompter, nullptr, &clock);
    try {
        resolver.Run(Fail);
        FAIL() << "no exception";
    } catch (const dsk::MediaUnavailable_t& e) {
        EXPECT_EQ(e.GetRootPath(), "/mnt/cd");
    }
    EXPECT_EQ(prompter.names.size(), 1u);
}

TEST(DskMediaResolver, AfterAnAnswerFailuresOnlyWaitUntilTheQuietTimeIsOver)
{
    FakeDrive_t drive("/mnt/cd", true);
    FakeClock_t clock;
    FakePrompter_t prompter;
    prompter.clock = &clock;
    dsk::MediaResolver_t resolver("/mnt/cd/a.img", "text", &prompter, nullptr, &clock);
    const std::uint64_t start = clock.now;
    // Fails until just past the quiet time, then works.
    std::size_t attempts = 0;
    resolver.Run([&] {
        ++attempts;
        if (clock.now < start + 20100) Fail();
    });
    ASSERT_EQ(prompter.times.size(), 2u);
    EXPECT_EQ(prompter.times[0], start);
    // The first failure at or past 20000 ms after the answer asks again.
    EXPECT_GE(prompter.times[1], start + 20000);
    EXPECT_LT(prompter.times[1], start + 20000 + 30);
    for (std::uint32_t sleep : clock.sleeps) EXPECT_EQ(sleep, 30u);
    EXPECT_EQ(attempts, 1 + clock.sleeps.size() + 1 + 1);

    // The success ended the quiet time: the next failure asks at once.
    prompter.answer = dsk::kPromptCancel;
    const std::size_t sleeps = clock.sleeps.size();
    EXPECT_THROW(resolver.Run(Fail), dsk::MediaUnavailable_t);
    EXPECT_EQ(prompter.times.size(), 3u);
    EXPECT_EQ(clock.sleeps.size(), sleeps);
}

// After an answer the retries end once the worker is stopped: through the medium's terminate
// event, or, for an image opened without one, through the prompter.
TEST(DskMediaResolver, TerminateEndsTheRetries)
{
    for (const bool byPrompter : {false, true}) {
        SCOPED_TRACE(byPrompter ? "prompter's thread stopped" : "terminate event");
        FakeDrive_t drive("/mnt/cd", true);
        thr::Event_t stop;
        FakeClock_t clock;
        FakePrompter_t prompter;
        clock.onSleep = [&] {
            if (clock.sleeps.size() != 5) return;
            if (byPrompter)
                prompter.stopped = true;
            else
                stop.Set();
        };
        dsk::MediaResolver_t resolver("/mnt/cd/a.img", "text", &prompter, byPrompter ? nullptr : &stop, &clock);
        EXPECT_THROW(resolver.Run(Fail), glo::Terminate_t);
        EXPECT_EQ(clock.sleeps.size(), 5u);
        EXPECT_EQ(prompter.names.size(), 1u);
    }
}

TEST(DskMediaResolver, TerminateCutsTheRealWaitShort)
{
    FakeDrive_t drive("/mnt/cd", true);
    thr::Event_t stop;
    FakePrompter_t prompter;
    dsk::MediaResolver_t resolver("/mnt/cd/a.img", "text", &prompter, &stop);
    std::size_t attempts = 0;
    EXPECT_THROW(resolver.Run([&] {
        if (++attempts == 3) stop.Set();
        Fail();
    }),
                 glo::Terminate_t);
    EXPECT_EQ(attempts, 3u);
}

TEST(DskMediaResolver, FixedDrivesAndMediaWithoutAPrompterFailAtOnce)
{
    FakeClock_t clock;
    FakePrompter_t prompter;
    {
        FakeDrive_t drive("/", false);
        dsk::MediaResolver_t resolver("/data/a.img", "text", &prompter, nullptr, &clock);
        try {
            resolver.Run(Fail);
            FAIL() << "no exception";
        } catch (const dsk::FileNotFound_t& e) {
            EXPECT_EQ(e.GetName(), "/data/a.img");
        }
    }
    {
        FakeDrive_t drive("/mnt/cd", true);
        dsk::MediaResolver_t resolver("/mnt/cd/a.img", "text", nullptr, nullptr, &clock);
        EXPECT_THROW(resolver.Run(Fail), dsk::FileNotFound_t);
    }
    {
        // A medium given no prompt text never asks (the media of search indexes, say).
        FakeDrive_t drive("/mnt/cd", true);
        dsk::MediaResolver_t resolver("/mnt/cd/a.img", "", &prompter, nullptr, &clock);
        EXPECT_THROW(resolver.Run(Fail), dsk::FileNotFound_t);
    }
    EXPECT_TRUE(prompter.names.empty());
    EXPECT_TRUE(clock.sleeps.empty());
}

// The descriptors held on path, made to fail as those on a pulled medium do.
void KillDescriptorOf(const std::string& path, const std::string& anyFolder)
{
    const std::string target = fs::canonical(path).string();
    bool found = false;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path link = fs::read_symlink(entry.path(), error);
        if (error || link.string() != target) continue;
        const int fd = std::stoi(entry.path().filename().string());
        const int folder = ::open(anyFolder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::dup2(folder, fd), fd);
        ::close(folder);
        found = true;
    }
    EXPECT_TRUE(found) << "no descriptor on " << path;
}

TEST(DskMediaResolver, AHostFileMediumReopensItsFileWhenTheMediumIsBack)
{
    support::TempDir_t dir;
    const std::string path = dir / "maps.img";
    support::WriteFile(path, "first");
    FakeDrive_t drive("/media/stick", true);
    FakePrompter_t prompter;
    prompter.onPrompt = [&] { support::WriteFile(path, "second!"); };
    mpl::FileMedia_t media(path, true, "Insert %s", &prompter);
    std::uint8_t bytes[16] = {};
    ASSERT_EQ(media.Read(bytes, 5), 5u);

    // Pulled: the descriptor fails and the file is gone; the prompt puts a medium back.
    KillDescriptorOf(path, dir.Path());
    fs::remove(path);
    media.Seek(0);
    ASSERT_EQ(media.Read(bytes, sizeof bytes), 7u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 7), "second!");
    EXPECT_EQ(media.GetSize(), 7u);
    EXPECT_EQ(prompter.names, std::vector<std::string>{"/media/stick"});

    // Pulled again and refused.
    prompter.answer = dsk::kPromptCancel;
    KillDescriptorOf(path, dir.Path());
    EXPECT_THROW(media.Read(bytes, 1), dsk::MediaUnavailable_t);
}

TEST(DskMediaResolver, AHostFileMediumOnAFixedDriveFailsWithItsPath)
{
    support::TempDir_t dir;
    const std::string path = dir / "maps.img";
    support::WriteFile(path, "first");
    FakeDrive_t drive("/", false);
    FakePrompter_t prompter;
    mpl::FileMedia_t media(path, true, "Insert %s", &prompter);
    mpl::FileMedia_t plain(path, true);
    std::uint8_t bytes[4] = {};
    KillDescriptorOf(path, dir.Path());
    for (mpl::FileMedia_t* m : {&media, &plain}) {
        try {
            m->Read(bytes, sizeof bytes);
            FAIL() << "no exception";
        } catch (const dsk::FileNotFound_t& e) {
            EXPECT_EQ(e.GetName(), path);
        }
    }
    EXPECT_TRUE(prompter.names.empty());
}

} // namespace
