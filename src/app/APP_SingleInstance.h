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
    // Waits up to timeoutMs for the other instance to end and takes the lock then; true when
    // this instance holds it (an instance that is ending still holds it while it saves).
    bool WaitForLock(int timeoutMs);
    // Ends the hand-over (the program is ending): later starts no longer wait for an answer.
    void StopListening();
    // Starts listening for later starts (only the holder of the lock); activate is called on
    // the user-interface thread for each request of a process of the same user and says whether
    // the window came to the front. When it did not (the instance is ending) the request gets no
    // answer, and the later start waits for this instance to end.
    void Listen(std::function<bool()> activate);

    const std::string& GetFolder() const noexcept { return folder_; }
    // The first private folder of the candidates; empty when none can be made private.
    static std::string DefaultFolder();

private:
    std::string folder_;
    int lockFd_ = -1;
    bool otherRunning_ = false;
    std::unique_ptr<QLocalServer> server_;
    std::function<bool()> activate_;
};

} // namespace app

#endif
