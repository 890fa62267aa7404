// APP_SingleInstance.cpp - flock on a private lock file; the hand-over on a local socket whose
// peer must be the same user.

#include "APP_SingleInstance.h"

#include "pal/PAL_Error.h"
#include "pal/PAL_Folders.h"

#include "pal/PAL_PrivateFolder.h"

#include <QLocalServer>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace app {

namespace {

constexpr const char* kInstanceRequest = "activate\n";
constexpr const char* kInstanceAnswer = "done\n";

// The folder is ours and closed to others, or it is not used: a folder another user made (or a
// link, or a file) at its name must never decide whether Tarvik starts.
bool InstancePrivateFolder(const std::string& folder)
{
    try {
        pal::EnsurePrivateDirectory(folder);
        return true;
    } catch (const pal::SystemError_t&) {
        return false;
    }
}

// Where the instances of one user meet, best first: the user's runtime folder, which only the
// user may enter, else a folder in the user's own data folder. Never a shared folder such as /tmp.
std::vector<std::string> InstanceFolderCandidates()
{
    std::vector<std::string> candidates;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') candidates.push_back(std::string(runtime) + "/velmor-tarvik");
    try {
        const std::string data = pal::UserDataFolder() + "VELMOR/Tarvik";
        pal::EnsureFolderTree(data);
        candidates.push_back(data + "/.instance");
    } catch (const pal::SystemError_t&) {
    }
    return candidates;
}

bool InstancePeerIsUs(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    return ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::geteuid();
}

} // namespace

std::string InstanceChecker_t::DefaultFolder()
{
    for (const std::string& candidate : InstanceFolderCandidates())
        if (InstancePrivateFolder(candidate)) return candidate;
    return {};
}

InstanceChecker_t::InstanceChecker_t(std::string folder) : folder_(folder.empty() ? DefaultFolder() : std::move(folder))
{
    // Without a private folder there is no safe meeting place: this instance runs alone (it
    // cannot tell whether another runs, which is not the same as another running).
    if (folder_.empty() || !InstancePrivateFolder(folder_)) return;
    const std::string lock = folder_ + "/instance.lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) otherRunning_ = true;
        return;
    }
    lockFd_ = fd;
}

InstanceChecker_t::~InstanceChecker_t()
{
    if (server_) server_->close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

bool InstanceChecker_t::ActivateOtherInstance(int timeoutMs) const
{
    // The whole exchange within timeoutMs: an instance that is ending has stopped answering, and
    // its socket may still take the connection.
    QDeadlineTimer deadline(std::max(timeoutMs, 0));
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(folder_ + "/instance.socket"));
    if (!socket.waitForConnected(int(deadline.remainingTime()))) return false;
    if (!InstancePeerIsUs(socket.socketDescriptor())) return false;
    socket.write(kInstanceRequest);
    // flush writes what it can at once; whatever is left goes out while we wait for the answer.
    socket.flush();
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < 64) {
        if (socket.bytesAvailable() == 0) {
            if (deadline.hasExpired()) break;
            if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))) && socket.bytesAvailable() == 0 &&
                (socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired()))
                break;
        }
        answer += socket.read(64);
    }
    return answer == kInstanceAnswer;
}

bool InstanceChecker_t::WaitForLock(int timeoutMs)
{
    if (lockFd_ >= 0) return true;
    if (!otherRunning_) return false;
    const std::string lock = folder_ + "/instance.lock";
    QDeadlineTimer deadline(std::max(timeoutMs, 0));
    for (;;) {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(fd);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockFd_ = fd;
            otherRunning_ = false;
            return true;
        }
        const int code = errno;
        ::close(fd);
        if (code != EWOULDBLOCK || deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
}

void InstanceChecker_t::StopListening()
{
    // Later starts find no one to hand over to at once, instead of waiting for an answer that
    // an ending instance no longer gives; the lock stays held until the instance is gone.
    if (!server_) return;
    server_->close();
    server_.reset();
}

void InstanceChecker_t::Listen(std::function<bool()> activate)
{
    if (lockFd_ < 0) return;
    activate_ = std::move(activate);
    const QString path = QString::fromStdString(folder_ + "/instance.socket");
    // We hold the lock: a socket left there belongs to an instance that is gone.
    QLocalServer::removeServer(path);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        server_.reset();
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!InstancePeerIsUs(socket->socketDescriptor())) {
                socket->abort();
                continue;
            }
            auto serve = [this, socket] {
                // A request is one short line; anything longer is not ours.
                if (socket->bytesAvailable() > 64) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine()) return;
                const QByteArray line = socket->readLine();
                if (line == kInstanceRequest && activate_ && activate_()) {
                    socket->write(kInstanceAnswer);
                    socket->flush();
                }
                socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, this, serve);
            // The request may have come with the connection.
            if (socket->bytesAvailable() > 0) serve();
        }
    });
}

} // namespace app
