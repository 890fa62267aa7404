// UPD_SoftwareUpdatesDialog.cpp - the software updates dialog and the update command.
#include "upd/dlg/UPD_SoftwareUpdatesDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "err/ERR_FatalDialog.h"
#include "net/dlg/NET_HttpXferDialog.h"
#include "net/dlg/NET_ProxyPromptDlg.h"
#include "net/dlg/NET_TextHttpXferDlg.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_Resource.h"

#include <QtGlobal>

#include <cstdio>

namespace upd {

// Expects bare line feeds: a carriage return goes in front of each one without a look at the
// character before it, so the three characters a, line feed, b come out as four.
std::string WithCarriageReturns(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Both info and connection are copied into members, so what the caller changes on its connection
// afterwards does not reach the download.
SoftwareUpdatesDialog_t::SoftwareUpdatesDialog_t(const UpdateInfo_t& info, const net::Connection_t& connection,
                                                 std::function<bool()> saveAll)
    : afx::Dialog_t(kTemplate, win::AppSettingsKey(), "SoftwareUpdatesDialog"),
      info_(info),
      connection_(connection),
      saveAll_(std::move(saveAll)),
      list_(std::make_shared<net::SmartTempFileList_t>())
{
    // OnInitDialog and DownloadAndPlace take files.front(), which needs a list that is not empty.
    glo::Assert(info_.list.files.size() == 1, "UPD_SoftwareUpdatesDialog", 38);
}

SoftwareUpdatesDialog_t::~SoftwareUpdatesDialog_t() = default;

bool SoftwareUpdatesDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    AddAnchor(kDescription, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(kChangesLabel, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(kChanges, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(kQuestion, afx::kAnchorBoth, afx::kAnchorFar);
    AddAnchor(pal::gui::kIdOk, afx::kAnchorCenter, afx::kAnchorFar);
    AddAnchor(pal::gui::kIdCancel, afx::kAnchorCenter, afx::kAnchorFar);
    sizeGrip_.Create(*this);
    sizeGrip_.Reposition();
    RememberMinimumSize();
    // Set before RestorePosition, so that a resize the restore causes passes the guard in OnResize
    // and the anchored controls follow; anchors, grip and minimum size must be in place by then.
    initialised_ = true;
    RestorePosition();
    const UpdateFile_t& file = info_.list.files.front();
    afx::GetDlgItem(*this, kChanges).SetText(WithCarriageReturns(file.changeDescription));
    afx::GetDlgItem(*this, kDescription)
        .SetText(win::LoadResourceString(9811, __FILE__, __LINE__)
                     .Format({info_.productName, file.GetVersionText(), file.GetSizeText(), FormatDownloadTime(file.sizeKiB)},
                             __FILE__, __LINE__));
    afx::GetDlgItem(*this, kQuestion)
        .SetText(win::LoadResourceString(9812, __FILE__, __LINE__).Format({info_.productName, file.GetVersionText()}, __FILE__, __LINE__));
    return true;
}

void SoftwareUpdatesDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    // A resize that arrives before OnInitDialog has set the anchors and the grip is dropped.
    if (!initialised_) return;
    afx::Dialog_t::OnResize(width, height);
    sizeGrip_.Reposition();
}

// Ends with kIdOk whatever the outcome: a throw lands in failure_, and a declined save or a
// cancelled download leaves downloaded_ empty. The caller therefore looks at GetFailure and
// GetDownloaded, not at the result alone.
void SoftwareUpdatesDialog_t::OnOK()
{
    SavePosition();
    try {
        DownloadAndPlace();
    } catch (...) {
        failure_ = std::current_exception();
    }
    EndDialog(pal::gui::kIdOk);
}

void SoftwareUpdatesDialog_t::DownloadAndPlace()
{
    if (!saveAll_ || saveAll_()) {
        list_->Clear();
        const UpdateFile_t& file = info_.list.files.front();
        // The installer and its detached signature, which may not be larger than a KiB.
        net::HttpXferDialog_t download(connection_, {{file.sizeKiB, file.location, true}, {1, file.location + ".sig", false}},
                                       GetInstallerFolder(), list_, true);
        if (download.DoModal() == pal::gui::kIdOk) {
            const std::vector<std::string> paths = list_->GetPaths();
            // The paths are taken in the order of the request: the installer first, its signature
            // second.
            if (paths.size() != 2) throw InvalidResponse_t("UPD_SoftwareUpdatesDialog", 135);
            const auto placed = PlaceDownload(paths[0], paths[1], GetInstallerPath());
            // The list lets go of the files only after PlaceDownload has returned; if that throws,
            // both are still in the list and downloaded_ stays empty.
            list_->Release(paths[0]);
            list_->Release(paths[1]);
            downloaded_ = Downloaded_t{placed.first, placed.second};
        }
    }
}

namespace {

class DialogPoster_t : public TextPosterIntf_t {
public:
    std::optional<std::string> Post(net::Connection_t& connection, const std::string& objectPath, const std::string& body) override
    {
        // The connection is given a pointer to prompt_, so this poster has to outlive the
        // connection's use; the session is a local of QueryServer, while the poster lives in the
        // command's DialogUi_t.
        connection.SetProxyPrompt(&prompt_);
        return net::PostText(connection, objectPath, body);
    }

private:
    net::DialogProxyPrompt_t prompt_;
};

class DialogUi_t : public UpdateUiIntf_t {
public:
    DialogUi_t(std::function<bool()> saveAll, std::function<void()> close) : saveAll_(std::move(saveAll)), close_(std::move(close)) {}
    void ShowMessage(std::uint32_t stringId, const std::vector<std::string>& arguments) override
    {
        const std::string text = win::LoadResourceString(stringId, __FILE__, __LINE__).Format(arguments, __FILE__, __LINE__);
        // Written before the quiet switch is read, so the text still comes out on stderr when the
        // box is suppressed.
        std::fprintf(stderr, "%s\n", text.c_str());
        if (pal::gui::EnvironmentSwitchOn("TARVIK_QUIET_MESSAGES")) return;
        const std::uint32_t icon = stringId == kNoUpdateString ? 0x40 : stringId == kRefusedString ? 0x30 : 0;
        pal::gui::MessageBox(pal::gui::kNoWindow, text, win::GetAppMetaData().GetProductName(), pal::gui::kMbOk | icon);
    }
    TextPosterIntf_t& GetPoster() override { return poster_; }
    bool RunUpdatesDialog(const UpdateInfo_t& info, net::Connection_t& connection, std::optional<Downloaded_t>& downloaded) override
    {
        // Has to come before the dialog is built, since the dialog copies the connection.
        connection.SetProxyPrompt(&prompt_);
        SoftwareUpdatesDialog_t dialog(info, connection, saveAll_);
        const bool ok = dialog.DoModal() == pal::gui::kIdOk;
        // Asked before the result, because OnOK reports kIdOk after a failure too. Thrown here, an
        // HttpCommError_t reaches the handler in InstallUpdate, which turns it into
        // UpdateNotDownloadedException_t.
        if (dialog.GetFailure()) std::rethrow_exception(dialog.GetFailure());
        if (!ok) return false;
        downloaded = dialog.GetDownloaded();
        return true;
    }
    void CloseProgram() override
    {
        if (close_) close_();
    }

private:
    DialogPoster_t poster_;
    net::DialogProxyPrompt_t prompt_;
    std::function<bool()> saveAll_;
    std::function<void()> close_;
};

} // namespace

void CheckForUpdatesCommand(std::function<bool()> saveAll, std::function<void()> close)
{
    DialogUi_t ui(std::move(saveAll), std::move(close));
    // CheckForUpdates swallows UpdaterException_t, so the handlers see only other failures; a
    // plain std::exception is wrapped in a glo::Exception_t, the type the report is built from.
    try {
        CheckForUpdates(GetSettings(), ReleaseKey(), RunningProgram(), ui);
    } catch (const glo::Exception_t& e) {
        err::FatalDialog_t report(e);
    } catch (const std::exception& e) {
        err::FatalDialog_t report(glo::Exception_t("UPD_Updater", __LINE__, e.what(), {}));
    }
}

} // namespace upd
