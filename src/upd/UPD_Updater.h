#ifndef UPD_UPDATER_H
#define UPD_UPDATER_H
// UPD_Updater.h - the update command: ask the server once, say that no update applies or offer
// the newest, download it with its signature, check both and start the installer, then close
// the program. The user interface (messages, the text exchange, the updates dialog, closing) is
// given by the caller, so that the flow runs the same in the program and in tests.

#include "upd/UPD_Installer.h"
#include "upd/UPD_ServerSession.h"
#include "upd/UPD_Settings.h"
#include "upd/UPD_Update.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace upd {

// What the updates dialog left: the installer moved to its place and its signature beside it.
struct Downloaded_t {
    std::string installer;
    std::string signature;
};

class UpdateUiIntf_t {
public:
    virtual ~UpdateUiIntf_t() = default;
    // A message of the update (strings 9808, 9813, 9814, 9815, 9816, 9817) with its arguments.
    virtual void ShowMessage(std::uint32_t stringId, const std::vector<std::string>& arguments) = 0;
    // Posts the request (the text exchange dialog).
    virtual TextPosterIntf_t& GetPoster() = 0;
    // The updates dialog: true for OK; then what it downloaded, none when nothing was.
    virtual bool RunUpdatesDialog(const UpdateInfo_t& info, net::Connection_t& connection,
                                  std::optional<Downloaded_t>& downloaded) = 0;
    // The program closes (after the installer started).
    virtual void CloseProgram() = 0;
};

enum : std::uint32_t {
    kNoUpdateString = 9808,
    kLaunchFailedString = 9813,
    kUnusableReplyString = 9814,
    kNotSetUpString = 9815,
    kNoReleaseKeyString = 9816,
    kRefusedString = 9817,
};

// The longest the question to the update server may take, every attempt together.
constexpr std::chrono::seconds kCheckTimeLimit{30};

class Updater_t {
public:
    Updater_t(const Settings_t& settings, std::optional<PublicKey_t> key, Program_t program, UpdateUiIntf_t& ui);

    // Asks the server when nothing is known yet.
    bool IsUpdateAvailable();
    void QueryServer();
    void InstallUpdate();
    const UpdateInfo_t* GetInfo() const noexcept { return info_.get(); }
    // For tests: the certificates the session trusts.
    void SetCaFile(std::string caFile) { caFile_ = std::move(caFile); }
    int GetInstallerProcess() const noexcept { return installer_; }

private:
    ServerSession_t OpenSession() const;

    const Settings_t& settings_;
    std::optional<PublicKey_t> key_;
    Program_t program_;
    UpdateUiIntf_t& ui_;
    std::unique_ptr<UpdateInfo_t> info_;
    std::string caFile_;
    int installer_ = -1;
};

// The command: runs the update and ends quietly on its expected outcomes; every other failure
// passes to the caller (the ladder reports it).
void CheckForUpdates(const Settings_t& settings, const std::optional<PublicKey_t>& key, const Program_t& program,
                     UpdateUiIntf_t& ui, const std::string& caFile = {});

} // namespace upd

#endif
