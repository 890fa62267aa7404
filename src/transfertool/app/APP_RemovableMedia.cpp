#include "APP_RemovableMedia.h"

#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Database.h"

namespace vdx {

RemovableMedia_t::RemovableMedia_t(std::string name, std::string mountPoint)
    : name_(std::move(name)), mountPoint_(std::move(mountPoint))
{
}

void MapsToSend(const udb::Database_t& database, const ItemSet_t& items, std::string& mapFolder,
                std::vector<std::uint32_t>& ids)
{
    const udb::Maps_t& maps = database.GetMaps();
    if (items.count(kItemMaps) == 0 || maps.empty()) throw IncompleteTransfer_t(__FILE__, __LINE__);
    // One image holds the maps of one product.
    const std::uint32_t product = maps.begin()->productId;
    mapFolder = tdb::ProductDir_t::Instance().GetProduct(product).GetMapImageFolder();
    ids.clear();
    for (const udb::Map_t& map : maps)
        if (map.productId == product) ids.push_back(map.mapId);
}

void RemovableMedia_t::Send(const udb::Database_t& database, const ItemSet_t& items)
{
    work_ = std::make_shared<app::CardWork_t>();
    work_->card = mountPoint_;
    MapsToSend(database, items, work_->mapFolder, work_->ids);
    app::CardTransferDlg_t dialog(work_);
    dialog.DoModal();
    std::lock_guard<std::mutex> hold(work_->mutex);
    if (!work_->result) throw IncompleteTransfer_t(__FILE__, __LINE__);
}

} // namespace vdx
