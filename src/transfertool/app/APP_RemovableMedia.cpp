#include "APP_RemovableMedia.h"

#include "APP_Text.h"
#include "VDX_MapBuilder.h"
#include "dsk/DSK_Disk.h"
#include "mpl/MPL_FileMedia.h"
#include "udb/UDB_Database.h"
#include "vdx/VDX_CardImage.h"

namespace vdx {

RemovableMedia_t::RemovableMedia_t(std::string name, std::string mountPoint)
    : name_(std::move(name)), mountPoint_(std::move(mountPoint))
{
}

MapChoice_t MapsToSend(const udb::Database_t& database, const ItemSet_t& items)
{
    if (items.count(kItemMaps) == 0 || database.GetMaps().empty()) throw IncompleteTransfer_t(__FILE__, __LINE__);
    return ChosenMaps(database);
}

const udb::Database_t& RemovableMedia_t::Receive(const ItemSet_t& items)
{
    if (items.count(kItemMaps) == 0) throw IncompleteTransfer_t(__FILE__, __LINE__);
    received_ = std::make_unique<udb::Database_t>("", 3);
    const std::string image = FindImage(mountPoint_);
    if (image.empty()) throw glo::Exception_t(__FILE__, __LINE__, app::Text(5770), mountPoint_);
    mpl::FileMedia_t media(image, true);
    dsk::Disk_t disk(media, 8);
    MapSetFile_t list;
    if (!ReadMapSetFile(disk.GetPartition(0).GetRootDirectory(), list))
        throw glo::Exception_t(__FILE__, __LINE__, app::Text(20301), image);
    ReceiveMapList(list, *received_);
    return *received_;
}

void RemovableMedia_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    work_ = std::make_shared<app::CardWork_t>();
    work_->card = mountPoint_;
    work_->maps = MapsToSend(database, items);
    work_->followBar = ProgressObserver();
    app::CardTransferDlg_t dialog(work_);
    dialog.DoModal();
    std::lock_guard<std::mutex> hold(work_->mutex);
    if (!work_->result) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

} // namespace vdx
