#ifndef APP_DRIVINGDIRECTIONSPAGE_H
#define APP_DRIVINGDIRECTIONSPAGE_H
// APP_DrivingDirectionsPage.h - the driving directions of a route as a page of the route's
// dialog (template 8736): one row per route point with something to tell (its number, text,
// distance from the start, distance and time since the previous row, arriving heading), the
// totals under the list, a row shown on the map while the dialog's check box asks for it, and
// the printout (the directions and a table of the totals, a header with the route's name and
// the date, a footer with the page number). The page reads the dialog's working route each time
// it becomes the shown page; it observes nothing.
//
// The list copies the selected rows as text (Ctrl+C, Ctrl+Insert, the context menu) and selects
// every row (Ctrl+A, the context menu).

#include "afx/AFX_ListCtrl.h"
#include "afx/AFX_PropertySheet.h"
#include "app/guide/APP_DirectionRows.h"
#include "pal/gui/PAL_Controls.h"
#include "prt/PRT_PrintJob.h"
#include "prt/PRT_PrintUnit.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPrinter;

namespace app {

class DrivingDirectionsListCtrl_t : public afx::ListCtrlBase_t {
public:
    enum : std::uint32_t { kCopyCommand = 57634, kSelectAllCommand = 9196 };
    DrivingDirectionsListCtrl_t();
    ~DrivingDirectionsListCtrl_t() override;
    // Watches the keys and the right click of the list once it has its window.
    void Watch();
    // Copies the selected rows (nothing when none is selected).
    void OnCopy();
    void SelectAll();
    // Ctrl (without Shift) with C or Insert copies, with A selects all; true when handled.
    bool OnListKey(const pal::gui::KeyInput_t& key);
    void OnContextMenu(pal::gui::Point_t screenPoint);

private:
    std::unique_ptr<QObject> watcher_;
};

// What the page reads of the dialog that hosts it.
struct DirectionsOwner_t {
    std::function<const udb::Route_t*()> route;      // the working route (null: none)
    std::function<std::string()> routeName;           // empty for a new route
    std::function<bool()> initialized;                // the dialog finished its own set-up
    std::function<bool()> showOnMap;                  // the show-on-map check box
    // Centres the main map on the place and zooms in to at least the level (counted from the
    // least detailed, 0; a table with fewer levels takes its last).
    std::function<void(const geo::Position_t&, unsigned)> centreMap;
    const udb::Database_t* database = nullptr;        // the records of the route's points
    const mat::UnitEntry_t* units = nullptr;          // null: the map display's distance unit
};

class DrivingDirectionsPage_t : public afx::ResizablePropertyPage_t {
public:
    enum : std::int32_t { kTemplate = 8736, kList = 8751, kSummary = 8766, kPrint = 8881 };
    static constexpr unsigned kShowLevel = 24;

    // notify: the window told to fit the page when it is activated (null: the page's sheet).
    explicit DrivingDirectionsPage_t(DirectionsOwner_t owner = {}, pal::gui::Window_t* notify = nullptr);
    ~DrivingDirectionsPage_t() override;
    void SetOwner(DirectionsOwner_t owner) { owner_ = std::move(owner); }

    bool OnSetActive() override;
    bool OnKillActive() override;
    // Reads the route again (also the dialog's command after it changed the route).
    void Refresh();
    // Centres the map on the one selected row's point.
    void ShowSelectedOnMap();

    DirectionRows_t BuildRows() const;
    // The two tables of the printout, empty when there is nothing to print.
    std::optional<std::vector<prt::PrintJob_t*>> BuildPrintJobs();
    prt::PageLine_t MakePageHeader() const;
    prt::PageLine_t MakePageFooter(std::uint32_t page) const;
    // The print button: the print dialog, then the pages. To a given printer (a PDF file)
    // without asking when direct; returns the pages printed.
    std::uint32_t Print(QPrinter* printer = nullptr, bool direct = false);

    DrivingDirectionsListCtrl_t& GetList() noexcept { return list_; }
    std::string GetSummaryText() const;
    // Told of a message the page shows (tests answer for the user).
    std::function<void(const std::string&)> messageShown;

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    bool OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail) override;

private:
    void FillList();
    void UpdateSummary();
    void AutoSizeColumns();
    const mat::UnitEntry_t& Units() const;
    const udb::Database_t& Database() const;

    DirectionsOwner_t owner_;
    bool filled_ = false;
    bool columnsNotSized_ = true;
    DrivingDirectionsListCtrl_t list_;
    DirectionRows_t rows_;  // the rows the list shows, with copies of their points' keys
    prt::PrintJob_t directions_, summary_;
    prt::PrintUnit_t unit_;
    std::int32_t selectedRow_ = 0;
};

} // namespace app

#endif
