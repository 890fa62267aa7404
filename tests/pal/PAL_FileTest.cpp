// Files, mappings and wildcard search of the platform layer.

#include "pal/PAL_Error.h"
#include "pal/PAL_File.h"
#include "pal/PAL_FileMapping.h"
#include "pal/PAL_FileSearch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Gives the code of the SystemError_t that f throws, or 0 if f returns. The File_t objects made
// inside f are closed before this returns, so one probe does not disturb the next.
int CodeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const pal::SystemError_t& e) {
        return e.Code();
    }
    return 0;
}

// The lines build on each other and their order matters. The file is first missing, then 5 bytes
// long, emptied by CreateAlways, given 2 bytes, and emptied again by TruncateExisting. Each size
// check relies on what the line before it left.
TEST(PalFile, DispositionsCreateOpenAndTruncate)
{
    support::TempDir_t dir;
    const std::string path = dir / "a.bin";
    using D = pal::Disposition_t;
    const auto rw = pal::kAccessRead | pal::kAccessWrite;
    const auto shareAll = pal::kShareRead | pal::kShareWrite;

    EXPECT_EQ(CodeOf([&] { pal::File_t f(path, pal::kAccessRead, D::OpenExisting, shareAll); }), ENOENT);
    EXPECT_EQ(CodeOf([&] { pal::File_t f(path, rw, D::TruncateExisting, shareAll); }), ENOENT);
    { pal::File_t f(path, rw, D::CreateNew, shareAll); f.Write("hello", 5); }
    // CreateNew insists on making the file itself, so the one written just above makes it fail.
    EXPECT_EQ(CodeOf([&] { pal::File_t f(path, rw, D::CreateNew, shareAll); }), EEXIST);
    { pal::File_t f(path, rw, D::OpenAlways, shareAll); EXPECT_EQ(f.GetSize(), 5u); }
    { pal::File_t f(path, rw, D::CreateAlways, shareAll); EXPECT_EQ(f.GetSize(), 0u); f.Write("xy", 2); }
    { pal::File_t f(path, rw, D::TruncateExisting, shareAll); EXPECT_EQ(f.GetSize(), 0u); }
    // Emptying a file needs write access.
    EXPECT_EQ(CodeOf([&] { pal::File_t f(path, pal::kAccessRead, D::CreateAlways, shareAll); }), EACCES);
    // The path is the test folder itself: a folder is refused even for reading.
    EXPECT_EQ(CodeOf([&] { pal::File_t f(dir.Path(), pal::kAccessRead, D::OpenExisting, shareAll); }), EISDIR);
}

TEST(PalFile, PositionedAndSequentialIo)
{
    support::TempDir_t dir;
    pal::File_t f(dir / "io.bin", pal::kAccessRead | pal::kAccessWrite, pal::Disposition_t::CreateNew,
                  pal::kShareNone);
    // Writing 3 bytes at offset 10 of an empty file makes it 13 bytes long; the gap before them
    // reads as zeros.
    EXPECT_EQ(f.WriteAt(10, "abc", 3), 3u);
    EXPECT_EQ(f.GetSize(), 13u);
    char buffer[8] = {};
    // Asks for 8 bytes at offset 11 of 13, so only 13 - 11 = 2 are there. A short count is a
    // normal result, not an error.
    EXPECT_EQ(f.ReadAt(11, buffer, sizeof buffer), 2u) << "a read past the end stops there";
    EXPECT_EQ(std::string(buffer, 2), "bc");
    // 13 - 3 = 10, the start of "abc". The first Read takes these 3 bytes and moves to the end,
    // where the next one returns 0.
    EXPECT_EQ(f.Seek(-3, pal::File_t::Origin_t::End), 10u);
    EXPECT_EQ(f.Read(buffer, 3), 3u);
    EXPECT_EQ(f.Read(buffer, 3), 0u);
    f.Truncate(4);
    EXPECT_EQ(f.GetSize(), 4u);
    // A position before the start of the file is an error, not a move to 0.
    EXPECT_EQ(CodeOf([&] { f.Seek(-1, pal::File_t::Origin_t::Begin); }), EINVAL);
    f.Close();
    // Closing twice must be harmless.
    f.Close();
    EXPECT_FALSE(f.IsOpen());
}

// Sharing binds our own openers: an exclusive open excludes all others and is refused while
// another is open; opens that share something do not exclude each other.
TEST(PalFile, ShareModesAmongOurOpeners)
{
    support::TempDir_t dir;
    const std::string path = dir / "s.bin";
    support::WriteFile(path, "x");
    using D = pal::Disposition_t;
    // Tries an open with the given share mode and closes it at once, so that a successful probe
    // holds nothing when the next one runs.
    const auto open = [&](std::uint32_t share) {
        return CodeOf([&] { pal::File_t f(path, pal::kAccessRead, D::OpenExisting, share); });
    };
    {
        pal::File_t exclusive(path, pal::kAccessRead | pal::kAccessWrite, D::OpenExisting, pal::kShareNone);
        // The holder shares nothing, so even an opener that is willing to share is refused.
        EXPECT_EQ(open(pal::kShareRead), EBUSY);
        EXPECT_EQ(open(pal::kShareNone), EBUSY);
    }
    {
        pal::File_t reader(path, pal::kAccessRead, D::OpenExisting, pal::kShareRead);
        EXPECT_EQ(open(pal::kShareRead), 0);
        // The other direction: the holder shares, but the newcomer demands the file for itself.
        EXPECT_EQ(open(pal::kShareNone), EBUSY);
    }
    {
        pal::File_t reader(path, pal::kAccessRead, D::OpenExisting, pal::kShareRead | pal::kShareWrite);
        EXPECT_EQ(open(pal::kShareWrite), 0);
        EXPECT_EQ(open(pal::kShareNone), EBUSY);
    }
    EXPECT_EQ(open(pal::kShareNone), 0) << "released with the last open";
}

TEST(PalFile, RefusedOpenDoesNotEmptyTheFile)
{
    support::TempDir_t dir;
    const std::string path = dir / "keep.bin";
    support::WriteFile(path, "precious");
    // Stays open to the end of the test, so the CreateAlways below meets an exclusive holder.
    // Emptying must wait until sharing has been granted: an open with O_TRUNC would wipe the
    // content before the refusal.
    pal::File_t holder(path, pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareNone);
    EXPECT_EQ(CodeOf([&] {
                  pal::File_t f(path, pal::kAccessWrite, pal::Disposition_t::CreateAlways, pal::kShareNone);
              }),
              EBUSY);
    EXPECT_EQ(support::ReadFile(path), "precious");
}

TEST(PalFile, PathQueries)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "f", "1");
    EXPECT_TRUE(pal::PathExists(dir / "f"));
    EXPECT_FALSE(pal::PathExists(dir / "g"));
    EXPECT_FALSE(pal::PathExists(""));
    EXPECT_TRUE(pal::IsDirectory(dir.Path()));
    EXPECT_FALSE(pal::IsDirectory(dir / "f"));
    EXPECT_GT(pal::GetLastWriteTime(dir / "f"), 0);
    EXPECT_EQ(CodeOf([&] { pal::GetLastWriteTime(dir / "g"); }), ENOENT);
}

// A FIFO where a file is expected (a path from the registry or the command line) gives an empty
// file for reading and an error for writing, never an open that waits for the other end.
TEST(PalFile, AFifoAtThePathDoesNotHangTheOpen)
{
    support::TempDir_t dir;
    const std::string path = dir / "pipe";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const auto shareAll = pal::kShareRead | pal::kShareWrite;
    // The code starts at -1, which differs from the 0 of a successful open.
    struct Outcome_t {
        int code = -1;
        std::size_t bytes = 1;
    };
    std::promise<Outcome_t> done;
    // The open runs in a thread of its own because it may block; the test waits for the promise
    // with a time limit instead of hanging with it.
    std::thread opener([&] {
        Outcome_t outcome;
        outcome.code = CodeOf([&] {
            pal::File_t f(path, pal::kAccessRead, pal::Disposition_t::OpenExisting, shareAll);
            char buffer[4];
            outcome.bytes = f.Read(buffer, sizeof buffer);
        });
        done.set_value(outcome);
    });
    auto result = done.get_future();
    const bool finished = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        // Release the blocked open so that the test can end.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        // Opening the write end, if only for a moment, wakes a reader blocked in open.
        if (writer >= 0) ::close(writer);
    }
    // Join comes before the ASSERT, which returns from the test on failure: destroying a thread
    // that is still joinable ends the process.
    opener.join();
    ASSERT_TRUE(finished) << "open of a FIFO waited for a writer";
    EXPECT_EQ(result.get().code, 0);
    // No reader is left by now. A non-blocking open for writing then fails with ENXIO, where a
    // blocking one would wait.
    EXPECT_EQ(CodeOf([&] { pal::File_t f(path, pal::kAccessWrite, pal::Disposition_t::OpenExisting, shareAll); }),
              ENXIO);
}

TEST(PalMapping, ViewsAtAnyOffset)
{
    support::TempDir_t dir;
    std::string bytes(3 * 4096 + 100, '\0');
    // Neighbouring bytes differ, so a view that starts at the wrong byte fails the comparison.
    // Offset 4097 holds 4097 * 7 mod 256 = 7, while the page start at 4096 holds 0.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    support::WriteFile(dir / "m.bin", bytes);
    pal::File_t f(dir / "m.bin", pal::kAccessRead, pal::Disposition_t::OpenExisting, pal::kShareRead);

    pal::MappedView_t whole(f.Descriptor(), 0, bytes.size(), false);
    ASSERT_EQ(whole.Size(), bytes.size());
    EXPECT_EQ(std::memcmp(whole.Data(), bytes.data(), bytes.size()), 0);

    // Not page-aligned: the layer aligns the mapping and points at the byte asked for.
    pal::MappedView_t part(f.Descriptor(), 4097, 50, false);
    EXPECT_EQ(std::memcmp(part.Data(), bytes.data() + 4097, 50), 0);
    part.Unmap();
    EXPECT_FALSE(part.IsMapped());
    // A second Unmap must do nothing.
    part.Unmap();

    const int fd = f.Descriptor();
    EXPECT_EQ(CodeOf([&] { pal::MappedView_t v(fd, 0, 0, false); }), EINVAL);
    // The file has 12388 bytes. Two bytes from offset 12387 would end at 12389, one past the end.
    EXPECT_EQ(CodeOf([&] { pal::MappedView_t v(fd, bytes.size() - 1, 2, false); }), EINVAL);
    // UINT64_MAX + 1 wraps to 0, so a range check that only compares offset plus length with the
    // size would let this through.
    EXPECT_EQ(CodeOf([&] { pal::MappedView_t v(fd, UINT64_MAX, 1, false); }), EINVAL);
}

struct WildcardCase_t {
    std::string pattern;
    std::string name;
    bool matches;
};

TEST(PalSearch, WildcardMatching)
{
    // The pattern has to cover the whole name, and case does not count. Each question mark stands
    // for exactly one character, so five of them reject the four digits of "0077.img". "*.*" also
    // takes names without a dot, as is the custom on Windows.
    const WildcardCase_t cases[] = {
        {"*.img", "00077.IMG", true},
        {"*.img", "12345.img", true},
        {"*.img", "readme.img.txt", false},
        {"*.IMG", "a.Img", true},
        {"?????.img", "00077.img", true},
        {"?????.img", "0077.img", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"*", "", true},
        {"", "a", false},
        {"*.*", "noextension", true},
        {"*a*a*a*a*a*a*a*b", std::string(200, 'a'), false},  // no exponential backtracking
    };
    for (const auto& c : cases) EXPECT_EQ(pal::MatchWildcard(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

// The files are created out of name order, so the order of the results must come from the search.
// The folder sub.img is listed too: entries are chosen by name, whatever their kind.
TEST(PalSearch, ListsMatchesInNameOrderWithTheirData)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "12345.img", "12345");
    support::WriteFile(dir / "00077.IMG", "77");
    support::WriteFile(dir / "readme.txt", "r");
    ASSERT_EQ(::mkdir((dir / "sub.img").c_str(), 0755), 0);

    pal::FileSearch_t search(dir / "*.img");
    std::vector<pal::FoundEntry_t> found;
    // One entry is reused for every call and copied into the vector; Next returning false ends the
    // loop.
    for (pal::FoundEntry_t e; search.Next(e);) found.push_back(e);
    // An ASSERT, because the indexing below needs all three entries.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "00077.IMG");
    EXPECT_EQ(found[0].size, 2u);
    EXPECT_EQ(found[0].attributes, pal::kAttributeNormal);
    EXPECT_GT(found[0].lastWriteTime, 0);
    EXPECT_EQ(found[1].name, "12345.img");
    EXPECT_EQ(found[2].name, "sub.img");
    // Only the directory bit is compared, so other attributes may be set beside it.
    EXPECT_EQ(found[2].attributes & pal::kAttributeDirectory, pal::kAttributeDirectory);

    // A backslash before the pattern separates folder and pattern just as a slash does.
    pal::FileSearch_t backslash(dir.Path() + "\\*.txt");
    pal::FoundEntry_t e;
    ASSERT_TRUE(backslash.Next(e));
    EXPECT_EQ(e.name, "readme.txt");
    EXPECT_FALSE(backslash.Next(e));
}

// The constructor itself reports the problem, before any call of Next. A folder that does not
// exist gives ENOENT, and a plain file in the folder's place gives ENOTDIR, so callers can tell
// the two apart.
TEST(PalSearch, MissingFolderIsReportedAsMissing)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "file", "1");
    EXPECT_EQ(CodeOf([&] { pal::FileSearch_t s(dir / "none/*.img"); }), ENOENT);
    EXPECT_EQ(CodeOf([&] { pal::FileSearch_t s(dir / "file/*.img"); }), ENOTDIR);
}

} // namespace
