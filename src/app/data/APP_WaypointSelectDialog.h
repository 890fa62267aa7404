#ifndef APP_WAYPOINTSELECTDIALOG_H
#define APP_WAYPOINTSELECTDIALOG_H
// APP_WaypointSelectDialog.h - picking one or more of the user's waypoints from a list (as route
// stops, say). OK, or a double click, takes the selected rows; the dialog changes nothing.

#include "app/data/APP_ListCtrlWaypoints.h"
#include "afx/AFX_Dialog.h"

#include <functional>

namespace app {

class WaypointSelectDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t { kTemplate = 8714, kList = 8765 };

    explicit WaypointSelectDialog_t(const udb::Database_t& database);
    // The keys of the rows selected at OK, in key order (empty before, and after Cancel).
    const udb::WaypointIdSet_t& GetChosen() const noexcept { return chosen_; }
    pal::gui::ListView_t& GetList() noexcept { return list_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;
    void OnDestroy() override;

private:
    const udb::Database_t& database_;
    ListCtrlWaypoints_t rows_{false};
    pal::gui::ListView_t list_;
    udb::WaypointIdSet_t chosen_;
};

} // namespace app

#endif
