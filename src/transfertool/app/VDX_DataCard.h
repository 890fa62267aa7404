#ifndef VDX_DATACARD_H
#define VDX_DATACARD_H
// VDX_DataCard.h - the data-card programmer as Moravel's transfer target: maps and user data
// written to the card in it, the map list and user data read back, behind the transfer dialog.
//
// The device search tries the paths "vlmr1200-0" to "vlmr1200-31" through the USB layer's driver
// factory: the programmers named in VELMOR_USB_PROGRAMMERS, through libusb, or whatever driver
// the program's host installed (the tests and the demo build attach a simulated programmer
// there; none is part of Moravel).
#include "VDX_DcpXferThread.h"
#include "dio/DIO_Thread.h"
#include "xfr/dlg/XFR_ProgressDlg.h"
#include "vdx/VDX_Device.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vdx {

class DcpXferDialog_t : public xfr::ProgressDlg_t {
public:
    DcpXferDialog_t(std::shared_ptr<DcpRequest_t> request, std::shared_ptr<DcpOutcome_t> outcome);
    ~DcpXferDialog_t() override;

protected:
    bool OnInitDialog() override;
    // Cancel: the worker's terminate event, and the card's transfers aborted every 30 ms until
    // the worker ends (at most 3 s).
    void StopWorker() override;

private:
    std::shared_ptr<DcpRequest_t> request_;
    std::shared_ptr<DcpOutcome_t> outcome_;
    std::unique_ptr<dio::Thread_t> thread_;
};

class DataCardProgrammer_t : public Device_t {
public:
    // name: "" for string 8404 alone.
    explicit DataCardProgrammer_t(std::string path, std::string name = {});

    const std::string& Name() const override { return name_; }
    const OperationSet_t& Operations() const override;
    void Send(const udb::Database_t& database, const ItemSet_t& items) override;
    const udb::Database_t& Receive(const ItemSet_t& items) override;

    // What the last transfer did, in the user's words ("" before the first).
    std::string LastResultText() const;
    const std::string& Path() const noexcept { return path_; }

private:
    void RunTransfer(int direction, const ItemSet_t& items, udb::Database_t& database, const MapChoice_t& maps);

    std::string path_;
    std::string name_;
    std::unique_ptr<udb::Database_t> received_;
    std::shared_ptr<DcpOutcome_t> outcome_;
};

// The programmers that answer now, one target each: string 8404, followed by " 1", " 2", ...
// when more than one answers.
std::vector<std::unique_ptr<Device_t>> FindDataCardProgrammers();
// The device path of programmer number (0 to 31).
std::string ProgrammerPath(unsigned number);
// Called after every transfer with a programmer (empty: nothing); the demo build saves the card
// file of its simulated programmer here.
void SetDataCardTransferObserver(std::function<void()> observer);

} // namespace vdx

#endif
