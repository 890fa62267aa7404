#ifndef FND_NAMEPROGRESSDIALOG_H
#define FND_NAMEPROGRESSDIALOG_H
// FND_NameProgressDialog.h - the progress dialog of an address or intersection search: the
// search runs on a worker thread while the dialog waits (it appears only when the search takes
// longer than 2 s); Cancel stops the engine at its next progress poll. The worker shares the
// work record with the caller and is waited for before the dialog returns, so nothing it uses
// goes away while it runs.

#include "fnd/FND_NameSearch.h"
#include "dio/DIO_Thread.h"
#include "tui/TUI_ProgressDlg.h"

#include <functional>
#include <memory>

namespace fnd {

// A search dialog's StopWorker: the worker reads what the caller may close once the dialog
// returns (the map directory, the maps), so it is waited for until it has ended (it polls the
// cancel at every step), then dropped. Nothing happens without a worker.
void WaitForWorker(std::unique_ptr<dio::Thread_t>& thread);

class NameProgressDialog_t : public tui::ProgressDlg_t {
public:
    enum class Kind_t { kAddress, kIntersection };
    static constexpr std::uint32_t kAppearDelayMs = 2000;

    NameProgressDialog_t(pal::gui::Window_t* parent, Kind_t kind, std::shared_ptr<NameSearchWork_t> work,
                         std::uint32_t delayMs = kAppearDelayMs);
    ~NameProgressDialog_t() override;

    // Runs the search modally: true when it ran to its end (the results are in the work record);
    // false when it was cancelled or failed (the failure was reported), the results then emptied.
    static bool Run(pal::gui::Window_t* parent, Kind_t kind, const std::shared_ptr<NameSearchWork_t>& work);

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    Kind_t kind_;
    std::shared_ptr<NameSearchWork_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
};

} // namespace fnd

#endif
