// APP_SingleInstance.cpp - flock on a private lock file; the hand-over on a local socket whose
// peer must be the same user.

#include "APP_SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

constexpr const char* kInstanceRequest = "activate\n";
constexpr const char* kInstanceAnswer = "done\n";

// The folder is ours and closed to others, or it is not used.
bool InstancePrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return false;
    return true;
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
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/velmor-tarvik";
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/velmor-tarvik-" + std::to_string(::geteuid());
}

InstanceChecker_t::InstanceChecker_t(std::string folder) : folder_(folder.empty() ? DefaultFolder() : std::move(folder))
{
    if (!InstancePrivateFolder(folder_)) {
        // Without a private folder there is no safe meeting place: this instance runs alone.
        lockFd_ = -2;
        return;
    }
    const std::string lock = folder_ + "/instance.lock";
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        lockFd_ = -2;
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        lockFd_ = -1;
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
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(folder_ + "/instance.socket"));
    if (!socket.waitForConnected(timeoutMs)) return false;
    if (!InstancePeerIsUs(socket.socketDescriptor())) return false;
    socket.write(kInstanceRequest);
    // flush writes what it can at once; whatever is left goes out while we wait for the answer.
    socket.flush();
    QByteArray answer;
    for (int rounds = 0; rounds < 50 && !answer.endsWith('\n'); ++rounds) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs / 10)) {
            if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0) break;
        }
        answer += socket.read(64);
    }
    return answer == kInstanceAnswer;
}

void InstanceChecker_t::Listen(std::function<void()> activate)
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
                if (line == kInstanceRequest) {
                    if (activate_) activate_();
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
