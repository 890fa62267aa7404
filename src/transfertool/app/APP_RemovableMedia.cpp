#include "APP_RemovableMedia.h"

#include "udb/UDB_Database.h"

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

void RemovableMedia_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    work_ = std::make_shared<app::CardWork_t>();
    work_->card = mountPoint_;
    work_->maps = MapsToSend(database, items);
    app::CardTransferDlg_t dialog(work_);
    dialog.DoModal();
    std::lock_guard<std::mutex> hold(work_->mutex);
    if (!work_->result) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

} // namespace vdx
