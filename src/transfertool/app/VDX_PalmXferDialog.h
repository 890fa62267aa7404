#ifndef VDX_PALMXFERDIALOG_H
#define VDX_PALMXFERDIALOG_H
// VDX_PalmXferDialog.h - the send to a Palm handheld behind the toolkit's progress dialog: the
// phase of the work, Cancel, and the closing text once the maps are queued.
//
// The worker reads only what the work record holds and writes its outcome there, so a worker
// that outlives the dialog touches nothing of its caller's.

#include "VDX_PalmXferThread.h"
#include "dio/DIO_Thread.h"
#include "xfr/dlg/XFR_ProgressDlg.h"

#include <memory>

namespace vdx {

class PalmXferDialog_t : public xfr::ProgressDlg_t {
public:
    explicit PalmXferDialog_t(std::shared_ptr<PalmWork_t> work);
    ~PalmXferDialog_t() override;
    // The worker's procedure (the thread entry's body).
    static void RunWork(PalmWork_t& work, dio::UIAccessPoint_t& access);

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    std::shared_ptr<PalmWork_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
};

} // namespace vdx

#endif
