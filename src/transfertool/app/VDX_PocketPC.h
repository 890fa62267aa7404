#ifndef VDX_POCKETPC_H
#define VDX_POCKETPC_H
// VDX_PocketPC.h - a Pocket PC handheld attached through the remote interface as Moravel's
// transfer target: the map image and user data sent, the map list and user data received, each
// through the handheld's library behind the transfer dialog; its settings window chooses the
// storage location of the maps.

#include "PPC_SettingsDialog.h"
#include "VDX_PpcXferThread.h"
#include "dio/DIO_Thread.h"
#include "xfr/dlg/XFR_ProgressDlg.h"
#include "vdx/VDX_Device.h"

#include <memory>
#include <string>

namespace vdx {

class PpcXferDialog_t : public xfr::ProgressDlg_t {
public:
    PpcXferDialog_t(std::shared_ptr<PpcRequest_t> request, std::shared_ptr<PpcOutcome_t> outcome);
    ~PpcXferDialog_t() override;

protected:
    bool OnInitDialog() override;
    void StopWorker() override;

private:
    std::shared_ptr<PpcRequest_t> request_;
    std::shared_ptr<PpcOutcome_t> outcome_;
    std::unique_ptr<dio::Thread_t> thread_;
};

class PocketPC_t : public Device_t {
public:
    explicit PocketPC_t(std::string name);
    ~PocketPC_t() override;

    const std::string& Name() const override { return name_; }
    const OperationSet_t& Operations() const override;
    bool HasSettings(const OperationSet_t& operations) const override;
    bool HasSettingsFor(Operation_t operation) const override;
    pal::gui::Dialog_t* CreateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent) override;
    void UpdateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent) override;
    void Send(const udb::Database_t& database, const ItemSet_t& items) override;
    const udb::Database_t& Receive(const ItemSet_t& items) override;

    // What the last transfer did, in the user's words ("" before the first).
    std::string LastResultText() const;
    ppc::SettingsDialog_t* SettingsWindow() const noexcept { return settings_.get(); }

private:
    void RunTransfer(int direction, const ItemSet_t& items, udb::Database_t& database, const MapChoice_t& maps);

    std::string name_;
    std::unique_ptr<udb::Database_t> received_;
    std::unique_ptr<ppc::SettingsDialog_t> settings_;
    bool listActive_ = false;
    std::shared_ptr<PpcOutcome_t> outcome_;
    std::string lastLocation_;
};

} // namespace vdx

#endif
