// Byte file streams: a file being replaced is never damaged by a failed or interrupted write.

#include "bin/BIN_FileStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Counts what a folder holds apart from its own two dot entries, so a temporary file left behind
// shows up as one too many. The folder must exist.
int CountEntries(const std::string& folder)
{
    int count = 0;
    DIR* dir = opendir(folder.c_str());
    while (dirent* e = readdir(dir))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++count;
    closedir(dir);
    return count;
}

TEST(BinFileStream, WritesAndReadsBack)
{
    support::TempDir_t dir;
    const std::string path = dir / "data.udb";
    {
        // The file gets its name when the stream is closed, here by the destructor at the end of
        // the block. It can be read back only after that.
        bin::basic_ofstream out(path, std::ios_base::trunc);
        ASSERT_TRUE(out.is_open());
        bin::WriteZString(out, "payload");
    }
    bin::basic_ifstream in(path);
    std::string text;
    bin::ReadZString(in, text);
    EXPECT_EQ(text, "payload");
    EXPECT_EQ(CountEntries(dir.Path()), 1) << "no temporary file is left";
}

TEST(BinFileStream, ReplacesOnlyOnSuccess)
{
    support::TempDir_t dir;
    const std::string path = dir / "data.udb";
    support::WriteFile(path, "original");
    ::chmod(path.c_str(), 0640);

    {
        // The bytes are collected apart from the target until the close, so a reader of the path
        // sees the old contents in the meantime.
        bin::basic_ofstream out(path);
        out.write("partial", 7);
        EXPECT_EQ(support::ReadFile(path), "original") << "nothing is visible before close";
        // Stands for a write that failed, for example on a full disk. The destructor finds the
        // stream bad and leaves the old file alone.
        out.setstate(std::ios_base::badbit);
    }
    EXPECT_EQ(support::ReadFile(path), "original") << "a failed stream is discarded";

    try {
        // This stream is still good when the exception passes, so its state alone would let the
        // half-written file through. The destructor has to notice the unwinding.
        bin::basic_ofstream out(path);
        out.write("half", 4);
        throw std::runtime_error("writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(support::ReadFile(path), "original") << "an exception unwinding the writer discards it";

    {
        bin::basic_ofstream out(path);
        out.write("new", 3);
        // Closed by hand because a destructor cannot report whether the replacement worked; good()
        // afterwards can.
        out.close();
        EXPECT_TRUE(out.good());
    }
    EXPECT_EQ(support::ReadFile(path), "new");
    struct stat st{};
    ::stat(path.c_str(), &st);
    // The mask drops the file type bits from the mode. The 0640 set on the original has to be
    // carried over to the file that takes its place.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";
    // Neither of the two discarded attempts left its temporary file.
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// A link planted at the name is replaced by the new file; what it pointed to is not written.
TEST(BinFileStream, ALinkAtTheNameIsReplacedNotWrittenThrough)
{
    support::TempDir_t dir;
    const std::string victim = dir / "victim";
    support::WriteFile(victim, "someone else's");
    // Differs from the 0644 expected of the new file, so a mode copied through the link would be
    // noticed.
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string path = dir / "export.img";
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    // Fixes the mask so that the expected mode does not depend on the user's shell: 0666 without
    // 022 is 0644. The mask belongs to the whole process and is put back afterwards.
    const mode_t oldMask = ::umask(022);
    {
        bin::basic_ofstream out(path);
        out.write("image", 5);
        out.close();
        EXPECT_TRUE(out.good());
    }
    ::umask(oldMask);
    EXPECT_EQ(support::ReadFile(victim), "someone else's");
    EXPECT_EQ(support::ReadFile(path), "image");
    struct stat st{};
    // lstat() looks at the name itself. stat() would follow a link that was still there and report
    // a regular file anyway.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file: 0666 less the umask, not the link target's mode";
    // The victim and the export, with no temporary file beside them.
    EXPECT_EQ(CountEntries(dir.Path()), 2);
}

// Appending goes to the existing file directly, without the replacement used by the other modes,
// and keeps what was there.
TEST(BinFileStream, AppendWritesInPlace)
{
    support::TempDir_t dir;
    const std::string path = dir / "log.bin";
    support::WriteFile(path, "ab");
    {
        bin::basic_ofstream out(path, std::ios_base::app);
        out.write("cd", 2);
    }
    EXPECT_EQ(support::ReadFile(path), "abcd");
}

TEST(BinFileStream, UnopenableFilesFailTheStream)
{
    support::TempDir_t dir;
    bin::basic_ifstream in(dir / "missing");
    EXPECT_TRUE(in.fail());
    bin::basic_ofstream out(dir / "no/such/folder/file");
    EXPECT_TRUE(out.fail());

    bin::basic_ofstream raising;
    // With failbit in the mask, the same failed open throws instead of only setting the state.
    raising.exceptions(std::ios_base::failbit);
    EXPECT_THROW(raising.open(dir / "no/such/file"), std::ios_base::failure);
}

// A FIFO given as a user-data file fails the stream at once instead of waiting for a writer
// (or, when appending, for a reader); so does a character device.
TEST(BinFileStream, PipesAndDevicesFailTheStreamWithoutWaiting)
{
    support::TempDir_t dir;
    const std::string path = dir / "pipe.udb";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // Each entry opens the path in one direction and tells whether the stream failed.
    const std::function<bool()> opens[] = {
        [&] { return bin::basic_ifstream(path).fail(); },
        [&] { return bin::basic_ofstream(path, std::ios_base::app).fail(); },
    };
    for (const auto& open : opens) {
        // The open runs in a thread of its own because a plain open of a FIFO waits for the other
        // end. The test waits at most 5 s for it and does not hang.
        std::promise<bool> failed;
        std::thread opener([&] { failed.set_value(open()); });
        auto result = failed.get_future();
        const bool finished = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!finished) {
            // Release the blocked open (either end) so that the test can end.
            const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            // Comes after the reader on purpose: a non-blocking open for writing fails on a FIFO
            // that nobody has open for reading.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            // Both ends stay open until the thread has ended, so whichever direction it was
            // waiting for is there.
            opener.join();
            if (reader >= 0) ::close(reader);
            if (writer >= 0) ::close(writer);
        } else {
            opener.join();
        }
        // Checked only after the join, since a failed ASSERT leaves the function and destroying a
        // thread that was not joined ends the program.
        ASSERT_TRUE(finished) << "the open waited for the other end of the FIFO";
        EXPECT_TRUE(result.get());
    }
    // Endless input: a reader of records would never reach the end.
    EXPECT_TRUE(bin::basic_ifstream("/dev/zero").fail());
}

} // namespace
