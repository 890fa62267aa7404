// The synchronisation channel between two programs of one user, its folder checks and the peer
// user check.

#include "map/MAP_LocalSyncChannel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TempRuntime {
    std::string dir;
    TempRuntime()
    {
        // A writable array is needed, since mkdtemp puts the chosen name in place of the X
        // characters.
        char tmpl[] = "/tmp/mapsync-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    // Being a destructor, this also clears the folder when a failed ASSERT leaves the test early.
    ~TempRuntime() { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
};

TEST(MapLocalSyncChannel, FolderIsPrivateAndChecked)
{
    TempRuntime rt;
    ::setenv("XDG_RUNTIME_DIR", rt.dir.c_str(), 1);
    // The call reads XDG_RUNTIME_DIR, so the variable has to be set first, and it creates the
    // folder if it is missing.
    const std::string folder = map::LocalSyncChannel_t::DefaultFolder();
    struct stat st {};
    // lstat looks at the entry itself, where stat would follow a link and report on its target.
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(folder.c_str(), 0755);
    // An existing folder with wider rights is refused, not quietly tightened, and the constructor
    // makes the same check on a folder handed to it.
    EXPECT_THROW(map::LocalSyncChannel_t::DefaultFolder(), map::SyncChannelError_t);
    EXPECT_THROW(map::LocalSyncChannel_t{folder}, map::SyncChannelError_t);
    ::rmdir(folder.c_str());
    // The folder was removed just before, so the link can take its name.
    ASSERT_EQ(::symlink("/tmp", folder.c_str()), 0);
    EXPECT_THROW(map::LocalSyncChannel_t::DefaultFolder(), map::SyncChannelError_t);
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_THROW(map::LocalSyncChannel_t::DefaultFolder(), map::SyncChannelError_t);
    ::unsetenv("XDG_RUNTIME_DIR");
}

// Sockets are named by process id, so the second program is a child process in the same folder.
TEST(MapLocalSyncChannel, RecordsTravelAndMalformedOnesAreDropped)
{
    TempRuntime rt;
    const std::string folder = rt.dir + "/sync";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // The receiver must exist before the fork: the child finds its socket under the parent's
    // process id.
    map::LocalSyncChannel_t receiver(folder);
    map::ProjectorState_t s;
    s.centre.SetLatitudeDegrees(47.1);
    s.scale = 240;
    const map::SyncRecord_t record = map::SlaveModeManager_t::Encode(0x21, s);
    const pid_t child = ::fork();
    if (child == 0) {
        // The exit code stays 1 unless both sends were reached, so a child that finds no peer
        // fails the parent's check.
        int rc = 1;
        {
            // The inner block ends the sender's life before _exit, which runs no destructors. Its
            // socket is thus removed, while the child's copy of receiver is never destroyed.
            map::LocalSyncChannel_t sender(folder);
            if (sender.PeerCount() == 1) {
                sender.SendToPeers(record);
                // A record of the wrong length, sent by hand.
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                const std::string path = folder + "/" + std::to_string(::getppid()) + ".sock";
                std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
                // SOCK_SEQPACKET keeps message boundaries, so the 40 bytes arrive as one record of
                // the wrong length and not as part of a stream.
                const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
                if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
                    const char junk[40] = {};
                    (void)::send(fd, junk, sizeof junk, 0);
                    rc = 0;
                }
                ::close(fd);
            }
        }
        ::_exit(rc);
    }
    int status = 0;
    // Waiting first makes sure that both messages are queued and the sender's socket is gone
    // before anything is counted.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::uint32_t> codes;
    map::SlaveModeManager_t m;
    // The manager is switched on before any record is handed to it.
    m.SetEnabled(true);
    const int passed = receiver.Receive([&](std::uint32_t code, const std::uint8_t* data, std::size_t size) {
        codes.push_back(code);
        EXPECT_TRUE(m.OnCopyData(code, data, size, s));
    });
    // Two messages were sent, and the malformed one neither counts nor reaches the callback.
    EXPECT_EQ(passed, 1);
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x21}));
    const auto view = m.TakePendingView();
    ASSERT_NE(view, nullptr);
    // The sender's scale of 240 arrives doubled under code 0x21.
    EXPECT_DOUBLE_EQ(view->scale, 480);
    EXPECT_EQ(receiver.PeerCount(), 0u) << "the sender removed its socket when it ended";
}

TEST(MapLocalSyncChannel, ConnectionsOfAnotherUserAreRefused)
{
    if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempRuntime rt;
    const std::string folder = rt.dir + "/sync";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    map::LocalSyncChannel_t receiver(folder);
    // Let the other user reach the socket past the folder, as a careless set-up might.
    ::chmod(rt.dir.c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    ::chmod((folder + "/" + std::to_string(::getpid()) + ".sock").c_str(), 0777);
    // The record is well formed, so a refusal below can be due to the sender's user alone.
    const map::SyncRecord_t record = map::SlaveModeManager_t::Encode(0, map::ProjectorState_t{});
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it. Exit codes 2 and 3 tell a failed change of user from a failed connect.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = folder + "/" + std::to_string(::getppid()) + ".sock";
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(3);
        (void)::send(fd, record.data(), record.size(), 0);
        ::close(fd);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    // The child did connect, so the zero shows that the user check dropped its record and not the
    // folder rights.
    EXPECT_EQ(receiver.Receive([](std::uint32_t, const std::uint8_t*, std::size_t) {}), 0);
}

} // namespace
