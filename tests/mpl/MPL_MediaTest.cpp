// Map operations whose medium goes away or whose owner cancels: the failure reaches the caller
// as the image file system reports it, and nothing stays open afterwards.

#include "mpl/MPL_Map.h"

#include "MPL_TestMaps.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_MediaResolver.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"
#include "thr/THR_Event.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The descriptors of this process open on the path.
std::vector<int> DescriptorsOn(const std::string& path)
{
    const std::string target = fs::canonical(path).string();
    std::vector<int> fds;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path link = fs::read_symlink(entry.path(), error);
        if (!error && link.string() == target) fds.push_back(std::stoi(entry.path().filename().string()));
    }
    return fds;
}

// Makes the descriptors on path fail as those of a pulled medium do (they now read a folder).
void PullMedium(const std::string& path, const std::string& anyFolder)
{
    const std::vector<int> fds = DescriptorsOn(path);
    ASSERT_FALSE(fds.empty()) << "no descriptor on " << path;
    for (int fd : fds) {
        const int folder = ::open(anyFolder.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(::dup2(folder, fd), fd);
        ::close(folder);
    }
}

class FakeRemovableDrive_t {
public:
    FakeRemovableDrive_t()
        : previous_(dsk::SetDriveLocator([](const std::string&) { return dsk::Drive_t{"/media/maps", true}; }))
    {
    }
    ~FakeRemovableDrive_t() { dsk::SetDriveLocator(previous_); }

private:
    dsk::DriveLocator_t previous_;
};

class RefusingPrompter_t : public dsk::MediaPrompterIntf_t {
public:
    RefusingPrompter_t() : previous_(mpl::SetMediaPrompter(this)) {}
    ~RefusingPrompter_t() override { mpl::SetMediaPrompter(previous_); }
    int Prompt(const std::string& text, const std::string& mediaName) override
    {
        texts.push_back(text);
        names.push_back(mediaName);
        return dsk::kPromptCancel;
    }
    std::vector<std::string> texts, names;

private:
    dsk::MediaPrompterIntf_t* previous_;
};

// Walks every point, line and area of the map's most detailed level.
std::size_t WalkEverything(mpl::Map_t& map)
{
    mpl::Criteria_t all;
    all.bits = 24;
    all.box = map.GetBoundingBox();
    std::size_t n = 0;
    for (const auto& p : map.SearchPoints(all)) n += p.point.type != 0xFFFF;
    for (const auto& l : map.SearchLines(all)) n += !l.line.shape.points.empty();
    for (const auto& a : map.SearchAreas(all)) n += !a.area.points.empty();
    return n;
}

class MplMedia : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Far more than the image disk's block cache holds.
        desc = support::GeneratedMap(160, 30, 3);
        mpltest::WriteMapImage(path, {desc});
    }

    support::TempDir_t dir;
    const std::string path = dir / "00000001.img";
    support::MapDesc_t desc;
};

TEST_F(MplMedia, ARemovedMediumTheUserDoesNotPutBackSurfacesAsUnavailable)
{
    FakeRemovableDrive_t drive;
    RefusingPrompter_t prompter;
    {
        mpl::ImageLocation_t image(path, true, "Please insert the map medium %s.", nullptr);
        mpl::Map_t map;
        map.Open(0x00010001, image, desc.name);
        mpl::Map_t copy(map);
        PullMedium(path, dir.Path());
        try {
            WalkEverything(copy);
            FAIL() << "the walk did not need the medium";
        } catch (const dsk::MediaUnavailable_t& e) {
            EXPECT_EQ("/media/maps", e.GetRootPath());
        }
        EXPECT_EQ(std::vector<std::string>{"Please insert the map medium %s."}, prompter.texts);
        EXPECT_EQ(std::vector<std::string>{"/media/maps"}, prompter.names);
        // Both maps stay usable objects: closing and destroying them is clean.
        EXPECT_TRUE(map.IsOpen());
        copy.Close();
    }
    EXPECT_TRUE(DescriptorsOn(path).empty());
}

TEST_F(MplMedia, ASetCancelEventEndsTheQueryAndTheMapGoesOnAfterAReset)
{
    thr::Event_t cancel(true, false);
    {
        mpl::ImageLocation_t image(path, true, "", &cancel);
        mpl::Map_t map;
        map.Open(0x00010001, image, desc.name);
        const std::size_t expected = WalkEverything(map);
        ASSERT_GT(expected, 0u);

        mpl::Map_t other;
        other.Open(0x00010001, image, desc.name);
        cancel.Set();
        EXPECT_THROW(WalkEverything(other), glo::Terminate_t);

        cancel.Reset();
        EXPECT_EQ(expected, WalkEverything(other));
    }
    EXPECT_TRUE(DescriptorsOn(path).empty());
}

// An image whose removable medium is out when it is opened is asked for as a read asks: Cancel
// makes it unavailable, OK once it is back opens it; an empty prompt text never asks.
TEST_F(MplMedia, AnImageOpenedWhileItsMediumIsOutIsAskedFor)
{
    FakeRemovableDrive_t drive;
    const std::string away = dir / "away.img";
    fs::rename(path, away);
    RefusingPrompter_t prompter;
    EXPECT_THROW(mpl::ImageLocation_t(path, true, "Insert %s", nullptr), dsk::MediaUnavailable_t);
    EXPECT_EQ(prompter.names, std::vector<std::string>{"/media/maps"});
    EXPECT_THROW(mpl::ImageLocation_t(path, true, "", nullptr), dsk::FileNotFound_t);
    EXPECT_EQ(prompter.names.size(), 1u);

    struct PuttingBack_t : dsk::MediaPrompterIntf_t {
        std::function<void()> putBack;
        int asked = 0;
        int Prompt(const std::string&, const std::string&) override
        {
            ++asked;
            putBack();
            return dsk::kPromptOk;
        }
    } back;
    back.putBack = [&] { fs::rename(away, path); };
    const mpl::MediaPrompterScope_t installed(back);
    const mpl::ImageLocation_t image(path, true, "Insert %s", nullptr);
    EXPECT_EQ(back.asked, 1);
    EXPECT_EQ(image.MapNames(), std::vector<std::string>{desc.name});
}

TEST_F(MplMedia, AMissingImageOnAFixedDriveFailsAtOnce)
{
    EXPECT_THROW(mpl::ImageLocation_t(dir / "absent.img", true, "Insert %s", nullptr), dsk::FileNotFound_t);
    support::WriteFile(dir / "junk.img", std::string(4096, 'j'));
    EXPECT_THROW(mpl::ImageLocation_t(dir / "junk.img", true, "", nullptr), dsk::BadStream_t);
    EXPECT_TRUE(DescriptorsOn(dir / "junk.img").empty());
}

} // namespace
