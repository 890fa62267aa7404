// UPD_Updater.cpp - the update command.
#include "upd/UPD_Updater.h"

#include <fstream>
#include <sstream>

namespace upd {

Updater_t::Updater_t(const Settings_t& settings, std::optional<PublicKey_t> key, Program_t program, UpdateUiIntf_t& ui)
    : settings_(settings), key_(key), program_(std::move(program)), ui_(ui)
{
}

ServerSession_t Updater_t::OpenSession() const
{
    ServerSession_t session(program_.productName, std::to_string(program_.version[0]) + "." + std::to_string(program_.version[1]) +
                                                      "." + std::to_string(program_.version[2]),
                            settings_.GetWebServer(), settings_.GetPort());
    session.GetConnection().caFile = caFile_;
    // A silent or dripping server holds the check no longer than this, all attempts together.
    session.GetConnection().textTotalLimit = kCheckTimeLimit;
    return session;
}

bool Updater_t::IsUpdateAvailable()
{
    if (!info_) QueryServer();
    glo::Assert(info_ != nullptr, "GLO_AutoPtr", 133);
    return !info_->list.files.empty();
}

void Updater_t::QueryServer()
{
    const updpc2::Requests_t requests = MakeRequests(program_);
    try {
        ServerSession_t session = OpenSession();
        const updpc2::Responses_t responses = session.Exchange(requests, settings_, ui_.GetPoster());
        if (responses.responses.size() != 1) throw InvalidResponse_t("UPD_Updater", 159);
        info_ = std::make_unique<UpdateInfo_t>(responses.responses.front(), program_);
    } catch (const net::HttpCommError_t&) {
        throw UpdateAvailabilityUnknownException_t("UPD_Updater", 172);
    } catch (const InvalidResponse_t&) {
        ui_.ShowMessage(kUnusableReplyString, {});
        throw UpdateAvailabilityUnknownException_t("UPD_Updater", 180);
    } catch (const InvalidRequest_t&) {
        // A server that refuses the request is a server fault, not one of the program: said as
        // an unusable reply instead of ending in the error report.
        ui_.ShowMessage(kUnusableReplyString, {});
        throw UpdateAvailabilityUnknownException_t("UPD_Updater", __LINE__);
    }
}

void Updater_t::InstallUpdate()
{
    if (!info_) QueryServer();
    glo::Assert(info_ != nullptr, "GLO_AutoPtr", 123);
    if (!key_) {
        // The user still learns what the server offers: the version, and where it cannot go.
        const UpdateFile_t& file = info_->list.files.front();
        ui_.ShowMessage(kNoReleaseKeyString, {program_.productName, file.GetVersionText(), file.GetSizeText()});
        throw UpdateNotDownloadedException_t("UPD_Updater", __LINE__);
    }
    std::optional<Downloaded_t> downloaded;
    try {
        ServerSession_t session = OpenSession();
        if (!ui_.RunUpdatesDialog(*info_, session.GetConnection(), downloaded))
            throw UserDeclinedUpdateException_t("UPD_Updater", 77);
    } catch (const net::HttpCommError_t&) {
        throw UpdateNotDownloadedException_t("UPD_Updater", 86);
    }
    if (!downloaded) throw UpdateNotDownloadedException_t("UPD_Updater", 71);
    std::ifstream in(downloaded->signature, std::ios::binary);
    std::ostringstream signature;
    signature << in.rdbuf();
    try {
        const UpdateFile_t& offer = info_->list.files.front();
        // Only ever forward: a version not newer than the running one is refused, signed or not.
        if (!offer.IsNewerThan(program_.version)) {
            DeleteOldInstaller(downloaded->installer);
            throw UpdateRefusedException_t("UPD_Updater", __LINE__, "the version offered is not newer than the running one");
        }
        installer_ = VerifyAndLaunch(downloaded->installer, offer.sizeKiB, program_.productName, offer.GetVersionText(),
                                     signature.str(), *key_);
    } catch (const UpdateRefusedException_t& e) {
        ui_.ShowMessage(kRefusedString, {e.what()});
        throw;
    } catch (const UpdaterException_t&) {
        ui_.ShowMessage(kLaunchFailedString, {});
        throw;
    }
}

void CheckForUpdates(const Settings_t& settings, const std::optional<PublicKey_t>& key, const Program_t& program,
                     UpdateUiIntf_t& ui, const std::string& caFile)
{
    if (!settings.IsSetUp()) {
        ui.ShowMessage(kNotSetUpString, {program.productName});
        return;
    }
    Updater_t updater(settings, key, program, ui);
    updater.SetCaFile(caFile);
    try {
        if (updater.IsUpdateAvailable()) {
            updater.InstallUpdate();
            ui.CloseProgram();
        } else {
            ui.ShowMessage(kNoUpdateString, {program.productName});
        }
    } catch (const UpdaterException_t&) {
        // Ended quietly: the step has said what there was to say.
    }
}

} // namespace upd
