#ifndef APP_SINGLEINSTANCE_H
#define APP_SINGLEINSTANCE_H
// APP_SingleInstance.h - one Tarvik per user: a lock file held for the program's life and a
// local socket beside it, both in a folder of the user's runtime folder that only the user may
// enter. A second start asks the first, over the socket, to bring its window to the front
// (restored when minimised) and ends.

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace app {

class InstanceChecker_t : public QObject {
    Q_OBJECT
public:
    // Takes the lock when it is free. folder: where lock and socket live (empty: the default,
    // $XDG_RUNTIME_DIR/velmor-tarvik, else ".instance" in the user's data folder). A folder that
    // is not a private folder of the user is not used: the instance then runs alone.
    explicit InstanceChecker_t(std::string folder = {});
    ~InstanceChecker_t() override;

    // Whether another instance holds the lock (false when that could not be found out).
    bool IsOtherInstanceRunning() const noexcept { return otherRunning_; }
    // Asks the other instance to come to the front; true when it answered.
    bool ActivateOtherInstance(int timeoutMs = 3000) const;
    // Starts listening for later starts (only the holder of the lock); activate is called on
    // the user-interface thread for each request of a process of the same user.
    void Listen(std::function<void()> activate);

    const std::string& GetFolder() const noexcept { return folder_; }
    // The first private folder of the candidates; empty when none can be made private.
    static std::string DefaultFolder();

private:
    std::string folder_;
    int lockFd_ = -1;
    bool otherRunning_ = false;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> activate_;
};

} // namespace app

#endif
