#ifndef UPD_SOFTWAREUPDATESDIALOG_H
#define UPD_SOFTWAREUPDATESDIALOG_H
// UPD_SoftwareUpdatesDialog.h - the software updates dialog (template 9802): what the update is
// (version, size, time to download), its change description and the question. OK downloads the
// installer and its signature through the download dialog and moves both to the installer's
// place; resizable, its position kept under "SoftwareUpdatesDialog".

#include "afx/AFX_Dialog.h"
#include "net/NET_Download.h"
#include "upd/UPD_Updater.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace upd {

class SoftwareUpdatesDialog_t : public afx::Dialog_t {
public:
    enum : std::int32_t { kTemplate = 9802, kDescription = 9803, kChanges = 9804, kQuestion = 9806, kChangesLabel = 9820 };

    // saveAll: asks the program to save what is modified; false when the user cancelled.
    SoftwareUpdatesDialog_t(const UpdateInfo_t& info, const net::Connection_t& connection, std::function<bool()> saveAll);
    ~SoftwareUpdatesDialog_t() override;

    bool IsDownloaded() const noexcept { return downloaded_.has_value(); }
    // What OK's download or move threw (it never crosses the dialog's event loop); rethrown by
    // the caller after the dialog.
    const std::exception_ptr& GetFailure() const noexcept { return failure_; }
    const std::optional<Downloaded_t>& GetDownloaded() const noexcept { return downloaded_; }
    void OnResize(std::int32_t width, std::int32_t height) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void DownloadAndPlace();

    UpdateInfo_t info_;
    net::Connection_t connection_;
    std::function<bool()> saveAll_;
    std::shared_ptr<net::SmartTempFileList_t> list_;
    std::optional<Downloaded_t> downloaded_;
    std::exception_ptr failure_;
    afx::SizeGrip_t sizeGrip_;
    bool initialised_ = false;
};

// "\n" becomes "\r\n", as the edit control shows line breaks.
std::string WithCarriageReturns(const std::string& text);

// The update command of the program: the settings, the release key and the program's data, the
// text exchange and download dialogs; close is called once the installer has started. A
// failure that is no expected outcome of the update is reported (the error report).
void CheckForUpdatesCommand(std::function<bool()> saveAll, std::function<void()> close);

} // namespace upd

#endif
