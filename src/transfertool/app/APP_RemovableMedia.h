#ifndef TRANSFERTOOL_APP_REMOVABLEMEDIA_H
#define TRANSFERTOOL_APP_REMOVABLEMEDIA_H
// APP_RemovableMedia.h - a memory card or other removable drive (or a folder standing for one)
// as Moravel's transfer target: the maps go on it as one device image, and its map list comes
// back from the image's map-set file.

#include "APP_CardTransferDlg.h"
#include "vdx/VDX_Device.h"

#include <memory>
#include <string>
#include <vector>

namespace vdx {

// The maps a send takes (all of the database's, with its map-set record); IncompleteTransfer_t
// when the items hold no maps or the database has none.
MapChoice_t MapsToSend(const udb::Database_t& database, const ItemSet_t& items);

class RemovableMedia_t : public Device_t {
public:
    RemovableMedia_t(std::string name, std::string mountPoint);
    const std::string& Name() const override { return name_; }
    const OperationSet_t& Operations() const override { return operations_; }
    // Sends the database's maps with their trimmed indexes behind the progress dialog;
    // IncompleteTransfer_t when nothing was sent, cancelled or failed.
    void Send(const udb::Database_t& database, const ItemSet_t& items) override;
    // The map list of the drive's image, read from its map-set file without asking for a medium;
    // no image (5770), an image without a map list (20301) or a damaged one throw
    // glo::Exception_t.
    const udb::Database_t& Receive(const ItemSet_t& items) override;

    const std::string& MountPoint() const noexcept { return mountPoint_; }
    // The outcome of the last Send (none before the first).
    app::CardWork_t* LastWork() const noexcept { return work_.get(); }

private:
    std::string name_;
    std::string mountPoint_;
    OperationSet_t operations_{kSendMaps, kReceiveMapList};
    std::shared_ptr<app::CardWork_t> work_;
    std::unique_ptr<udb::Database_t> received_;
};

} // namespace vdx

#endif
