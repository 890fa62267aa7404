#ifndef ERR_OLDERRDLG_H
#define ERR_OLDERRDLG_H
// ERR_OldErrDlg.h - the built-in error dialog (template 5609): a message, the summary of the
// error and a button that copies the whole error report to the clipboard. Used when the error
// reporter program is not there; installed as the reports' user interface by
// InstallErrorDialogs.

#include "afx/AFX_Dialog.h"
#include "glo/GLO_NonCopyable.h"

#include <cstdint>
#include <string>

namespace err {

class ClientError_t;

class OldErrDlg_t : public afx::NoRegDialog_t, public glo::NonCopyable_t {
public:
    enum : std::int32_t { kTemplate = 5609, kMessage = 5610, kSummary = 5605, kCopy = 5604 };

    OldErrDlg_t(std::string message, std::string summary, std::string reportText);

    void OnCopyReport();

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    std::string message_, summary_, report_;
};

// The message of this build: 5606 for a release build, else 5611 with the beta contact.
std::string ErrorDialogMessage();
// The record's dialog, run modally.
void ShowOldErrorDialog(const ClientError_t& error, const std::string& reportText);

// Reports shown by the built-in dialog and the reporter's failed start in a message box (5602),
// on the user-interface thread; a report from another thread goes to standard error only.
void InstallErrorDialogs();

} // namespace err

#endif
