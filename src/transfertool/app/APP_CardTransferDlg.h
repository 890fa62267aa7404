#ifndef TRANSFERTOOL_APP_CARDTRANSFERDLG_H
#define TRANSFERTOOL_APP_CARDTRANSFERDLG_H
// APP_CardTransferDlg.h - the send of maps to a memory card on a worker thread behind the
// toolkit's progress dialog: the line naming what is sent, the bar of the copy, Cancel.
//
// The worker reads only what the work record holds and writes its outcome there, so a worker
// that outlives the dialog (stopping waits at most 3000 ms) touches nothing of its caller's.

#include "VDX_MapBuilder.h"
#include "dio/DIO_Thread.h"
#include "xfr/dlg/XFR_ProgressDlg.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace app {

using CardSent_t = vdx::DriveSent_t;

struct CardWork_t {
    vdx::MapChoice_t maps;
    std::string card;
    // Told each position of the dialog's bar, on the user-interface thread only.
    std::function<void(std::int32_t)> followBar;

    std::mutex mutex;  // guards what follows
    std::optional<CardSent_t> result;
    std::string failure;  // why the maps are not on the card (a drive or map file error)
};

class CardTransferDlg_t : public xfr::ProgressDlg_t {
public:
    explicit CardTransferDlg_t(std::shared_ptr<CardWork_t> work);
    ~CardTransferDlg_t() override;
    // The worker's procedure (the thread entry's body).
    static void RunWork(CardWork_t& work, dio::UIAccessPoint_t& access);
    void SetPos(std::int32_t position) override;

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    std::shared_ptr<CardWork_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
};

} // namespace app

#endif
