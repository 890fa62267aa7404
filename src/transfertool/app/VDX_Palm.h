#ifndef VDX_PALM_H
#define VDX_PALM_H
// VDX_Palm.h - the Palm handheld of one HotSync user as Moravel's transfer target. The handheld
// is never connected: maps are sent by handing the image to the Palm desktop, which puts it on
// the handheld at the user's next HotSync, and tracks are received from the user-data file the
// handheld's track conduit leaves on the PC at each HotSync.

#include "VDX_PalmXferThread.h"
#include "pal/gui/PAL_Dialog.h"
#include "APP_RemovableMedia.h"
#include "udb/UDB_Database.h"
#include "vdx/VDX_Device.h"

#include <memory>
#include <string>

namespace vdx {

// The settings window: where the maps are installed (the handheld's memory, or another install
// location of the user).
class PalmSettingsDlg_t : public pal::gui::Dialog_t {
public:
    explicit PalmSettingsDlg_t(std::string user);
    // The chosen location's text, "" when nothing is chosen.
    std::string Chosen() const;

protected:
    bool OnInitDialog() override;

private:
    std::string user_;
};

class Palm_t : public Device_t {
public:
    explicit Palm_t(std::string user);
    ~Palm_t() override;

    const std::string& Name() const override { return name_; }
    // Sending maps, and receiving tracks when the track conduit is installed.
    const OperationSet_t& Operations() const override;
    bool HasSettings(const OperationSet_t& operations) const override;
    bool HasSettingsFor(Operation_t operation) const override;
    // The settings window under parent, made on the first call and kept; throws plm::Exception_t
    // when the Palm desktop or the user's locations cannot be read.
    pal::gui::Dialog_t* CreateSettingsWindow(const OperationSet_t& operations, pal::gui::Window_t& parent) override;
    // Builds the image of the database's maps (those of its first product) and queues it for the
    // next HotSync; IncompleteTransfer_t unless it was queued.
    void Send(const udb::Database_t& database, const ItemSet_t& items) override;
    // The tracks of the track conduit's file; IncompleteTransfer_t (after its message) when there
    // are none or the file is not one this program can read.
    const udb::Database_t& Receive(const ItemSet_t& items) override;

    const std::string& User() const noexcept { return user_; }
    // The outcome of the last Send (none before the first).
    PalmWork_t* LastWork() const noexcept { return work_.get(); }
    // What the last send did, in the user's words ("" before the first).
    std::string LastResultText() const;

private:
    std::string name_;
    std::string user_;
    std::unique_ptr<udb::Database_t> received_;
    std::unique_ptr<PalmSettingsDlg_t> settings_;
    std::shared_ptr<PalmWork_t> work_;
};

} // namespace vdx

#endif
