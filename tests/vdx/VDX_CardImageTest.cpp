// The image on a removable drive (a folder standing for the drive): the folder and the image
// found without case, links and foreign folders refused, a copy that replaces the old image,
// a cancelled copy that keeps it, and copies killed at random moments, which leave the old
// image or the new one and never a part of either.
#include "vdx/VDX_CardImage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder standing for a memory card.
struct Card_t {
    support::TempDir_t dir;
    fs::path root = dir.Path();
};

std::string Pattern(std::size_t n, char seed)
{
    std::string s(n, 0);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + static_cast<char>(i % 251));
    return s;
}

void WriteFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(VdxCardImage, FolderAndImageFoundWithoutCase)
{
    Card_t card;
    EXPECT_EQ(vdx::ImageFolder(card.root, false), "");
    EXPECT_EQ(vdx::FindImage(card.root), "");
    fs::create_directory(card.root / "VELMOR");
    WriteFile(card.root / "VELMOR" / "VMAPSUPP.IMG", "old");
    EXPECT_EQ(vdx::ImageFolder(card.root, true), (card.root / "VELMOR").string());
    EXPECT_EQ(vdx::FindImage(card.root), (card.root / "VELMOR" / "VMAPSUPP.IMG").string());
    // A new copy keeps the names the card has.
    const fs::path staged = card.root / "staged.img";
    WriteFile(staged, "new image");
    vdx::CopyImageToDrive(staged, card.root, nullptr);
    EXPECT_EQ(ReadFile(card.root / "VELMOR" / "VMAPSUPP.IMG"), "new image");
    EXPECT_EQ(std::distance(fs::directory_iterator(card.root / "VELMOR"), {}), 1);
}

TEST(VdxCardImage, LinksAndOtherFilesAreNotTheImageFolder)
{
    Card_t card, elsewhere;
    fs::create_directory_symlink(elsewhere.root, card.root / "velmor");
    EXPECT_THROW(vdx::ImageFolder(card.root, true), vdx::DriveError_t);
    const fs::path staged = elsewhere.root / "staged.img";
    WriteFile(staged, "image");
    EXPECT_THROW(vdx::CopyImageToDrive(staged, card.root, nullptr), vdx::DriveError_t);
    EXPECT_FALSE(fs::exists(elsewhere.root / "vmapsupp.img"));
    fs::remove(card.root / "velmor");
    WriteFile(card.root / "velmor", "a file");
    EXPECT_THROW(vdx::ImageFolder(card.root, true), vdx::DriveError_t);
    EXPECT_THROW(vdx::ImageFolder(card.root / "missing", true), vdx::DriveError_t);
}

TEST(VdxCardImage, CancelKeepsTheOldImage)
{
    Card_t card;
    fs::create_directory(card.root / "velmor");
    const std::string old = Pattern(10000, 'a');
    WriteFile(card.root / "velmor" / "vmapsupp.img", old);
    const fs::path staged = card.root / "staged.img";
    WriteFile(staged, Pattern(50000, 'n'));
    std::uint64_t seen = 0;
    EXPECT_THROW(vdx::CopyImageToDrive(staged, card.root,
                                       [&](std::uint64_t done, std::uint64_t total) {
                                           EXPECT_EQ(total, 50000u);
                                           seen = done;
                                           return done < 20000;
                                       },
                                       4096),
                 glo::Terminate_t);
    EXPECT_EQ(seen, 20480u);
    EXPECT_EQ(ReadFile(card.root / "velmor" / "vmapsupp.img"), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(card.root / "velmor"), {}), 1);  // no partial copy left
}

TEST(VdxCardImage, MissingStagedImageAndSizes)
{
    Card_t card;
    EXPECT_THROW(vdx::CopyImageToDrive((card.root / "none.img").string(), card.root, nullptr), vdx::DriveError_t);
    EXPECT_GT(vdx::FreeSpace(card.root), 0u);
    EXPECT_EQ(vdx::ClampToUint32(4831838208ull), 0xFFFFFFFFu);  // 4.5 GiB is not 0.5 GiB
    EXPECT_EQ(vdx::ClampToUint32(123), 123u);
}

// A drive that refuses is told in the language file's words, with the path and the system's
// reason.
TEST(VdxCardImage, DriveFailuresAreToldInTheLanguageFilesWords)
{
    Card_t card;
    const std::string staged = (card.root / "none.img").string(), missing = (card.root / "gone").string();
    struct Case {
        std::function<void()> run;
        std::string text;
    };
    const Case cases[] = {
        {[&] { vdx::CopyImageToDrive(staged, card.root, nullptr); }, staged + " cannot be read: No such file or directory"},
        {[&] { vdx::ImageFolder(missing, true); }, "The drive " + missing + " cannot be opened: No such file or directory"},
        {[&] { vdx::FreeSpace(missing); }, "The free space of " + missing + " cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.text;
        } catch (const vdx::DriveError_t& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
}

TEST(VdxCardImage, KilledCopiesLeaveTheOldOrTheNewImage)
{
    Card_t card;
    fs::create_directory(card.root / "velmor");
    const fs::path image = card.root / "velmor" / "vmapsupp.img";
    const std::string images[2] = {Pattern(64 * 1024, 'a'), Pattern(80 * 1024, 'k')};
    const fs::path staged[2] = {card.root / "a.img", card.root / "b.img"};
    for (int i = 0; i < 2; ++i) WriteFile(staged[i], images[i]);
    WriteFile(image, images[0]);
    // One copy from fork to exit, uninterrupted, sets the window the kills fall in.
    auto copyInChild = [&](int which) {
        const pid_t child = fork();
        if (child == 0) {
            try {
                vdx::CopyImageToDrive(staged[which], card.root, nullptr, 1024);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        return child;
    };
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(copyInChild(1), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    std::mt19937 rng(49);
    int interrupted = 0;
    for (int run = 0; run < 100; ++run) {
        const int next = run % 2;
        WriteFile(image, images[1 - next]);  // the card holds the other image
        const pid_t child = copyInChild(next);
        ASSERT_GE(child, 0);
        usleep(std::uniform_int_distribution<unsigned>(0, static_cast<unsigned>(window))(rng));
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        const std::string now = ReadFile(image);
        ASSERT_TRUE(now == images[0] || now == images[1]) << "run " << run << ": " << now.size() << " bytes";
        if (std::distance(fs::directory_iterator(card.root / "velmor"), {}) > 1) ++interrupted;
    }
    EXPECT_GT(interrupted, 0);  // some kills fell inside a copy
}
