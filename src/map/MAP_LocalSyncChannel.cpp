// MAP_LocalSyncChannel.cpp - local sockets for map synchronisation.

#include "map/MAP_LocalSyncChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace map {

namespace {

// Passes synchronisation records between the running programs of one user through socket files in
// a common folder. Each channel listens on a socket named after its process id; SendToPeers finds
// the other sockets by listing the folder and opens a short connection to each for a single
// record, which Receive at the other end accepts, reads and closes. No connection or peer list is
// kept between calls. The folder must pass its check before a socket is bound there, and both ends
// compare the peer's user with their own before a record is sent or read.
void SyncCheckFolder(const std::string& folder)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the folder test below even when it
    // points to a good folder.
    if (::lstat(folder.c_str(), &st) != 0) throw SyncChannelError_t("cannot read the synchronisation folder " + folder);
    if (!S_ISDIR(st.st_mode)) throw SyncChannelError_t("the synchronisation folder is not a folder: " + folder);
    if (st.st_uid != ::getuid()) throw SyncChannelError_t("the synchronisation folder belongs to another user: " + folder);
    // The mask covers the group and other bits: 0700 passes, 0750 leaves 050 and is refused.
    if ((st.st_mode & 077) != 0) throw SyncChannelError_t("the synchronisation folder is open to others: " + folder);
}

bool SyncFillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing zero, so one that exactly fills sun_path is refused too.
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool SyncPeerIsUser(int fd)
{
    // The kernel fills in these credentials, so they do not rest on anything the peer sends.
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::getuid();
}

} // namespace

std::string LocalSyncChannel_t::DefaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') throw SyncChannelError_t("XDG_RUNTIME_DIR is not set to an absolute folder");
    const std::string folder = std::string(runtime) + "/velmor-mapsync";
    // A folder that already exists is accepted here and judged by SyncCheckFolder next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw SyncChannelError_t("cannot make the synchronisation folder " + folder + ": " + std::strerror(errno));
    SyncCheckFolder(folder);
    return folder;
}

LocalSyncChannel_t::LocalSyncChannel_t(const std::string& folder)
    : folder_(folder), path_(folder + "/" + std::to_string(::getpid()) + ".sock")
{
    SyncCheckFolder(folder_);
    sockaddr_un addr;
    if (!SyncFillAddress(path_, addr)) throw SyncChannelError_t("synchronisation socket path too long: " + path_);
    // Seqpacket keeps record boundaries, so one recv yields one record. The non-blocking flag lets
    // the accept loop in Receive end when nobody is waiting.
    listenFd_ = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw SyncChannelError_t("cannot make the synchronisation socket");
    ::unlink(path_.c_str());  // a stale socket of an earlier process with our id
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0) {
        // The reason is taken before close, which may change errno. The descriptor is closed by
        // hand because the destructor does not run when a constructor throws.
        const std::string why = std::strerror(errno);
        ::close(listenFd_);
        throw SyncChannelError_t("cannot bind the synchronisation socket " + path_ + ": " + why);
    }
}

LocalSyncChannel_t::~LocalSyncChannel_t()
{
    if (listenFd_ >= 0) ::close(listenFd_);
    ::unlink(path_.c_str());
}

int LocalSyncChannel_t::Receive(const Receiver_t& receive)
{
    int passed = 0;
    for (;;) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // With no connection left in the queue accept4 fails at once, which is the normal way out.
        if (fd < 0) break;
        if (SyncPeerIsUser(fd)) {
            pollfd p{fd, POLLIN, 0};
            // A peer that connects but sends nothing holds the loop for at most 200 ms.
            if (::poll(&p, 1, 200) == 1) {
                std::uint8_t buf[kSyncRecordSize + 1];
                // MSG_TRUNC returns the record's real length even if it exceeds the buffer, so a
                // longer record fails the size test instead of passing as a cut one.
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT | MSG_TRUNC);
                if (n == static_cast<ssize_t>(kSyncRecordSize)) {
                    // The code travels low byte first whatever the machine's byte order: bytes 1,
                    // 2, 0, 0 give 513.
                    const std::uint32_t code = std::uint32_t(buf[0]) | std::uint32_t(buf[1]) << 8 |
                                               std::uint32_t(buf[2]) << 16 | std::uint32_t(buf[3]) << 24;
                    // The data lies in a local buffer, so the receiver must copy what it wants to
                    // keep after the call.
                    receive(code, buf + 4, kSyncRecordSize - 4);
                    ++passed;
                }
            }
        }
        ::close(fd);
    }
    return passed;
}

namespace {

std::vector<std::string> SyncPeerPaths(const std::string& folder, const std::string& own)
{
    std::vector<std::string> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // Six characters is the shortest usable name, one before the ".sock" ending.
        if (name.size() < 6 || name.compare(name.size() - 5, 5, ".sock") != 0) continue;
        const std::string path = folder + "/" + name;
        if (path != own) out.push_back(path);
    }
    ::closedir(dir);
    return out;
}

} // namespace

std::size_t LocalSyncChannel_t::PeerCount()
{
    // Counts socket files without connecting, so one left by an ended program counts until a send
    // removes it.
    return SyncPeerPaths(folder_, path_).size();
}

void LocalSyncChannel_t::SendToPeers(const SyncRecord_t& record)
{
    for (const std::string& path : SyncPeerPaths(folder_, path_)) {
        sockaddr_un addr;
        if (!SyncFillAddress(path, addr)) continue;
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        // Without a free descriptor the remaining peers would most likely fail as well, so the
        // whole send ends.
        if (fd < 0) return;
        // A peer that cannot take the record within 2 seconds is passed over.
        timeval tv{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            // MSG_NOSIGNAL turns a peer that has already closed into a plain error; otherwise
            // SIGPIPE could end this program.
            if (SyncPeerIsUser(fd)) (void)::send(fd, record.data(), record.size(), MSG_NOSIGNAL);
        } else if (errno == ECONNREFUSED) {
            ::unlink(path.c_str());  // left behind by a program that ended; only ours can be here
        }
        ::close(fd);
    }
}

} // namespace map
