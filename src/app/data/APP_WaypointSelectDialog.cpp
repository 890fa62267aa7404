// APP_WaypointSelectDialog.cpp - the list of the user's waypoints to pick from.

#include "APP_WaypointSelectDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QTreeView>

namespace app {

WaypointSelectDialog_t::WaypointSelectDialog_t(const udb::Database_t& database)
    : afx::NoRegDialog_t(kTemplate), database_(database)
{
}

bool WaypointSelectDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    // Thousands of waypoints: a list of flat rows in the place of the template's.
    if (!list_.BindFlatRows(*this, kList)) afx::InitControlMember(*this, kList, list_);
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(pal::gui::kIdOk, afx::kAnchorFar, afx::kAnchorFar);
    AddAnchor(pal::gui::kIdCancel, afx::kAnchorFar, afx::kAnchorFar);
    InsertWaypointColumns(list_);
    QTreeView* tree = list_.View();
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    const udb::WaypointImages_t* images = udb::GetWaypointImages().GetImages();
    list_.SetImageList(std::shared_ptr<const pal::gui::ImageList_t>(std::shared_ptr<void>(), images));
    rows_.Attach(list_);
    rows_.Fill(list_, database_, images);
    // Whatever the program's selection, the first row is the one chosen at first.
    if (list_.GetItemCount() > 0) {
        rows_.SelectOnly(0);
        tree->setFocus();
    }
    RememberMinimumSize();
    return false;
}

void WaypointSelectDialog_t::OnOK()
{
    chosen_.clear();
    // The rows' keys by their item data, for the selected rows.
    std::vector<const udb::WaypointId_t*> keyOf(rows_.Rows().size(), nullptr);
    for (const ListCtrlWaypoints_t::Row_t& r : rows_.Rows())
        if (r.index < keyOf.size()) keyOf[r.index] = &r.key;
    for (std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniSelected); row >= 0; row = list_.GetNextItem(row, pal::gui::kLvniSelected)) {
        const auto index = static_cast<std::size_t>(list_.GetItemData(row));
        if (index < keyOf.size() && keyOf[index] != nullptr) chosen_.insert(*keyOf[index]);
    }
    afx::NoRegDialog_t::OnOK();
}

bool WaypointSelectDialog_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == kList && code == pal::gui::kNmDblClk) {
        OnOK();
        return true;
    }
    if (sourceId == kList && code == pal::gui::kLvnColumnClick) {
        rows_.SortBy(static_cast<int>(detail));
        rows_.Reorder(list_);
        return true;
    }
    return afx::NoRegDialog_t::OnNotify(sourceId, code, detail);
}

void WaypointSelectDialog_t::OnDestroy()
{
    rows_.Detach();
    afx::NoRegDialog_t::OnDestroy();
}

} // namespace app
