#ifndef VDX_GPS_H
#define VDX_GPS_H
// VDX_Gps.h - a GPS unit on USB or on a serial port as Moravel's transfer target: what it
// offers follows from its protocol list and model; maps and user data go to it and come back
// behind the transfer dialog, whose box can switch the unit off when the work is done; its date
// and time and its name are one-shot exchanges over a link of their own, its screen and images
// come behind a progress dialog of their own. A serial
// unit has a speed window choosing the line speed of map uploads.

#include "VDX_GpsXferThread.h"
#include "dio/DIO_Thread.h"
#include "ioa/IOA_Identity.h"
#include "pal/gui/PAL_Dialog.h"
#include "xfr/dlg/XFR_ProgressDlg.h"
#include "vdx/VDX_Device.h"
#include "glo/GLO_Time.h"
#include "transfertool/bio/BIO_Images.h"
#include "transfertool/bio/BIO_Screen.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vdx {

// The operations a unit offers (ioa::Exception_t for a protocol list too short for a check).
OperationSet_t GpsOperations(const ioa::Protocols_t& protocols, const ioa::ProductData_t& product);

// The text id of the transfer dialog's step line in a phase, sending (direction 0) or
// receiving; 0 for a phase without one.
std::uint32_t GpsStepText(ioa::Phase_t phase, int direction);

// One transfer's parameters and outcome, shared by the dialog and its worker.
struct GpsWork_t {
    GpsXferParams_t params;
    GpsOutcome_t outcome;
    pal::gui::WindowId_t dialog = pal::gui::kNoWindow;  // the transfer dialog, for the display thread
    std::string unitName;                                // for the title until the unit has answered
};

class GpsXferDialog_t : public xfr::ProgressDlg_t {
public:
    // Template 5850: the progress dialog with the turn-off box 5851.
    explicit GpsXferDialog_t(std::shared_ptr<GpsWork_t> work);
    ~GpsXferDialog_t() override;
    // The turn-off box (tests tick it).
    void SetTurnOffChecked(bool checked);
    bool IsTurnedOff() const noexcept { return turnedOff_; }
    // The worker's procedure.
    static void RunWork(GpsWork_t& work, dio::UIAccessPoint_t& access);

    void Finished() override;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void StopWorker() override;

private:
    bool TurnOffChecked() const;
    void TurnOff();

    std::shared_ptr<GpsWork_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
    bool turnedOff_ = false;
};

// One picture out of a unit (its screen, or an image it stores) behind a cancellable progress
// dialog: the worker opens a link of its own, the bar follows the bytes received, and the
// dialog closes by itself when the picture is complete. What goes wrong is told in a box
// (strings 8600 to 8608) and the dialog ends. On a serial line the picture comes at the speed
// of the unit's speed window, and the line goes back to 9600 afterwards on every path.
struct PictureWork_t {
    std::function<std::unique_ptr<iol::Link_t>(const thr::Event_t&)> openLink;
    // Receives the picture; it calls ready() once the unit is identified and before it asks for
    // the picture (the speed change and, for a screen shot, Cancel turned off).
    std::function<bio::Bitmap_t(iol::Link_t&, thr::Progress_t&, const std::function<void()>& ready)> receive;
    std::optional<std::int32_t> serialSpeed;  // a serial unit: the speed of the transfer
    bool usb = true;            // the wording of a unit that does not answer
    bool screenShot = false;    // Cancel off once the unit is asked for its screen
    std::mutex mutex;           // guards what follows
    bool done = false;
    bio::Bitmap_t bitmap;       // written only when the picture is complete
};

class GpsPictureDialog_t : public xfr::ProgressDlg_t {
public:
    GpsPictureDialog_t(std::shared_ptr<PictureWork_t> work, std::string title);
    ~GpsPictureDialog_t() override;
    static void RunWork(PictureWork_t& work, dio::UIAccessPoint_t& access);

protected:
    bool OnInitDialog() override;
    void StopWorker() override { thread_.reset(); }

private:
    std::shared_ptr<PictureWork_t> work_;
    std::string title_;
    std::unique_ptr<dio::Thread_t> thread_;
};

// Runs the picture dialog: the picture, or IncompleteTransfer_t when it was cancelled or failed.
bio::Bitmap_t ReceivePicture(std::shared_ptr<PictureWork_t> work, const std::string& title);

// The line speed of serial map uploads and screen shots (template 8409, combo 8410).
class SpeedWindow_t : public pal::gui::Dialog_t {
public:
    SpeedWindow_t();
    // The chosen speed, stored as the setting; 115200 with nothing chosen.
    std::int32_t TakeBaudRate();
    void Choose(const std::string& text);

protected:
    bool OnInitDialog() override;
};

class Gps_t : public Device_t {
public:
    // serial: the unit's name cannot be set (a serial block carries no packet id above 255).
    Gps_t(std::string name, const ioa::Protocols_t& protocols, const ioa::ProductData_t& product, bool serial);
    const std::string& Name() const override { return name_; }
    const OperationSet_t& Operations() const override { return operations_; }
    void Send(const udb::Database_t& database, const ItemSet_t& items) override;
    const udb::Database_t& Receive(const ItemSet_t& items) override;

    // One-shot exchanges over a link of their own (communication errors pass to the caller).
    glo::Time_t GetDateTime();
    void SetUnitName(const std::string& name);
    // The unit's screen as a bitmap (its information header, colours and rows), behind the
    // picture dialog (IncompleteTransfer_t when cancelled or failed).
    bio::Bitmap_t CaptureScreen();

    // What the last transfer did, in the user's words ("" before the first).
    std::string LastResultText() const;

protected:
    // The link to the unit; the terminate event breaks its waits.
    virtual std::unique_ptr<iol::Link_t> OpenLink(const thr::Event_t& terminate) const = 0;
    virtual void Describe(GpsXferParams_t& params) = 0;

private:
    void RunTransfer(int direction, const ItemSet_t& items, udb::Database_t& database);

    std::string name_;
    OperationSet_t operations_;
    std::unique_ptr<udb::Database_t> received_;
    std::shared_ptr<GpsWork_t> last_;
};

class UsbGps_t : public Gps_t {
public:
    UsbGps_t(std::string name, std::string path, const ioa::Protocols_t& protocols, const ioa::ProductData_t& product);
    const std::string& Path() const noexcept { return path_; }
    // The images the unit stores (a one-shot exchange), and one of them as a bitmap behind the
    // picture dialog.
    std::vector<bio::ImageEntry_t> GetImageList();
    bio::Bitmap_t ReceiveImage(const bio::ImageEntry_t& image);

protected:
    std::unique_ptr<iol::Link_t> OpenLink(const thr::Event_t& terminate) const override;
    void Describe(GpsXferParams_t& params) override { params.usbPath = path_; }

private:
    std::string path_;
};

class SerialGps_t : public Gps_t {
public:
    SerialGps_t(std::string name, const ioa::Protocols_t& protocols, const ioa::ProductData_t& product, std::string port);
    ~SerialGps_t() override;
    const std::string& Port() const noexcept { return port_; }
    bool HasSettings(const OperationSet_t& operations) const override;
    bool HasSettingsFor(Operation_t operation) const override;
    pal::gui::Dialog_t* CreateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent) override;
    SpeedWindow_t* SettingsWindow() const noexcept { return speed_.get(); }
    // The speed of a transfer: the window's choice (stored as the setting), else 115200.
    std::int32_t GetBaudRate();

protected:
    std::unique_ptr<iol::Link_t> OpenLink(const thr::Event_t& terminate) const override;
    void Describe(GpsXferParams_t& params) override;

private:
    std::string port_;
    std::unique_ptr<SpeedWindow_t> speed_;
};

} // namespace vdx

#endif
