#ifndef XFR_GPSDETECTDLG_H
#define XFR_GPSDETECTDLG_H
// XFR_GpsDetectDlg.h - the dialog in which the user lets the program find the port of a GPS
// unit: its worker tries the given ports and reports through the dialog's own call server
// (keys 2/1 and 4/1). The button cancels while the search runs and confirms once it ended.

#include "dio/DIO_LocalAccessPoint.h"
#include "dio/DIO_Thread.h"
#include "err/ERR_FatalDialog.h"
#include "pal/gui/PAL_Dialog.h"
#include "xfr/XFR_GpsDetect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xfr {

class GpsDetectDlg_t : public pal::gui::Dialog_t, public GpsDetectDlgIntf_t {
public:
    enum : std::int32_t { kTemplate = 5808, kStatusText = 5804, kSecondText = 5805, kButton = 5806 };
    enum : std::uint32_t { kStrDone = 5817, kStrTesting = 5818, kStrNotFound1 = 5819, kStrNotFound2 = 5820,
                           kStrFound = 5821, kStrUnit = 5822 };

    // ports must outlive the dialog.
    explicit GpsDetectDlg_t(const std::vector<std::string>* ports, pal::gui::Window_t* parent = nullptr);
    ~GpsDetectDlg_t() override;

    // Empty when no unit was found.
    const std::string& GetFoundPort() const noexcept { return foundPort_; }
    const std::optional<ioa::VmapRgnInfo_t>& GetRegion() const noexcept { return region_; }

    std::vector<std::string> GetPortList() override { return *ports_; }
    void ShowTesting(const std::string& port) override;
    void ShowNotFound() override;
    void ShowFound(const std::string& description, const std::string& port) override;
    void ShowFoundWithRegion(const std::string& description, const ioa::VmapRgnInfo_t& region, const std::string& port) override;
    void End() override { EndDialog(pal::gui::kIdCancel); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    std::int64_t OnMessage(const pal::gui::Message_t& message) override;

private:
    void SetItem(std::int32_t id, const std::string& text);

    err::FatalDialog_t fatal_;
    std::string foundPort_;
    std::optional<ioa::VmapRgnInfo_t> region_;
    const std::vector<std::string>* ports_;
    err::FatalDialogRef_t fatalRef_{fatal_};
    GpsDetectDlgRef_t dialogRef_{*this};
    dio::LocalAccessPoint_t local_;
    dio::UIServer_t server_{local_};
    std::unique_ptr<dio::Thread_t> worker_;
};

} // namespace xfr

#endif
