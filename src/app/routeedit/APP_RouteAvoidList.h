#ifndef APP_ROUTEAVOIDLIST_H
#define APP_ROUTEAVOIDLIST_H
// APP_RouteAvoidList.h - the list of the avoidances dialog: one row per road avoidance made on
// the product the dialog's map shows and one per area, with its kind and product; a row chosen
// selects the avoidance and zooms the map to it, a selection made on the map chooses its row
// (found by kind and exact name). Its context menu offers Delete and Properties; Enter in it does
// nothing. User-interface thread only.

#include "app/routeedit/APP_RouteAvoidMapWindow.h"

#include <QTreeWidget>

#include <functional>
#include <string>

namespace app {

// The item of one row: the placeholder row has kind 1 and an empty name.
struct AvoidanceDisplayItem_t {
    std::string name;
    std::int32_t kind = 1;  // 0 road, 1 area
    std::uint32_t productId = 0;
};

// The order of two rows by a column (0 name, 1 kind, 2 product); equal values fall back to the
// kind (for names and products) or the name (for kinds). Names by the user's collation.
bool AvoidanceRowLess(const AvoidanceDisplayItem_t& a, const AvoidanceDisplayItem_t& b, int column);

class RouteAvoidancesListCtrl_t : public QTreeWidget,
                                  public RouteAvoidancesDatabaseListener_t,
                                  public RouteAvoidancesSelectionListener_t {
public:
    RouteAvoidancesListCtrl_t(RouteAvoidancesDatabase_t& database, const RoadProducts_t& products,
                              RouteAvoidancesSelection_t& selection, RouteAvoidancesMapWindow_t& window,
                              QWidget* parent = nullptr);
    ~RouteAvoidancesListCtrl_t() override;

    // Joins the database and the selection and fills the rows; no row is chosen afterwards.
    void Initialize();
    void Fill();
    void DeleteSelected();
    void ShowProperties();
    // The item of a row (none for a row index out of range).
    const AvoidanceDisplayItem_t* ItemAt(int row) const;
    // The row of an avoidance by kind and exact name; -1 when none has it.
    int FindRow(std::int32_t kind, const std::string& name) const;
    bool IsPlaceholderShown() const noexcept { return placeholder_; }

    // The rename dialogs run by ShowProperties (tests answer them): true when they ended with OK.
    std::function<bool(const udb::RouteId_t&)> roadProperties;
    std::function<bool(const std::string&)> areaProperties;

    // Listeners
    void TransactionComplete(const std::uint32_t& flags) override;
    void AreasChanged() override;
    void SelectionCleared() override;
    void AreaSelected(const std::string& name, int source) override;
    void RoadSelected(const udb::RouteId_t& key, int source) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void RowChosen();
    void ShowRow(std::int32_t kind, const std::string& name);
    void SortBy(int column);
    void AppendRow(const AvoidanceDisplayItem_t& item, const std::string& kindText, const std::string& productText);

    RouteAvoidancesDatabase_t& database_;
    const RoadProducts_t& products_;
    RouteAvoidancesSelection_t& selection_;
    RouteAvoidancesMapWindow_t& window_;
    bool updating_ = false;
    bool placeholder_ = true;
    bool joined_ = false;
    int sortColumn_ = 0;
    bool ascending_ = true;
};

// The rename dialogs: true (and the avoidance renamed) when they end with OK. An empty name or
// one another road has keeps the dialog open with a message.
bool RunRoadAvoidanceProperties(QWidget* parent, RouteAvoidancesDatabase_t& database, const udb::RouteId_t& key);
bool RunAreaAvoidanceProperties(QWidget* parent, RouteAvoidancesDatabase_t& database, const std::string& name);
// The checks of the two dialogs, the text trimmed in place; an empty result is accepted,
// otherwise the message to show.
std::string CheckRoadAvoidanceName(const RouteAvoidancesDatabase_t& database, const udb::RouteId_t& key, std::string& text);
std::string CheckAreaAvoidanceName(const RouteAvoidancesDatabase_t& database, const std::string& current, std::string& text);

} // namespace app

#endif
