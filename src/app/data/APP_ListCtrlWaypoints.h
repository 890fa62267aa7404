#ifndef APP_LISTCTRLWAYPOINTS_H
#define APP_LISTCTRLWAYPOINTS_H
// APP_ListCtrlWaypoints.h - the rows of the user's waypoints as the waypoint lists show them: ten
// columns in the units of the map display settings, sorted by any column (a click on the sorted
// column reverses it), a waypoint found by the first letter typed or by the text an input method
// commits, and the scroll position kept over a refill.
//
// The list widget itself is the page's; this class makes its rows and watches its keys.

#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_ListModel.h"
#include "udb/UDB_Database.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace udb {
class WaypointImages_t;
}

namespace app {

class ListCtrlWaypoints_t : public QObject {
public:
    enum : int { kColumns = 10, kNameColumn = 1 };
    struct Row_t {
        udb::WaypointId_t key;
        udb::Waypoint_t record;  // as the row shows it
        std::int32_t image = -1;
        std::size_t index = 0;  // in the build's order, the names' order (the rows' item data)
        QString name;           // the name column's text
        // Made when first asked for (TextsOf): a list of flat rows asks only for the rows it draws.
        mutable std::array<std::string, kColumns> texts;
        mutable bool made = false;
    };
    // The row's texts, made now if they were not yet.
    static const std::array<std::string, kColumns>& TextsOf(const Row_t& r);

    // The rows in their present order. They stay where the build put them, in the names' order;
    // a sort orders their places only.
    class RowsInOrder_t {
    public:
        class Iterator_t {
        public:
            Iterator_t(const RowsInOrder_t* rows, std::size_t place) : rows_(rows), place_(place) {}
            const Row_t& operator*() const { return (*rows_)[place_]; }
            const Row_t* operator->() const { return &(*rows_)[place_]; }
            Iterator_t& operator++()
            {
                ++place_;
                return *this;
            }
            bool operator==(const Iterator_t& other) const { return place_ == other.place_; }
            bool operator!=(const Iterator_t& other) const { return place_ != other.place_; }

        private:
            const RowsInOrder_t* rows_;
            std::size_t place_;
        };
        RowsInOrder_t(const std::vector<Row_t>& byIndex, const std::vector<std::uint32_t>& order) : byIndex_(byIndex), order_(order) {}
        std::size_t size() const noexcept { return order_.size(); }
        bool empty() const noexcept { return order_.empty(); }
        const Row_t& operator[](std::size_t place) const { return byIndex_[order_[place]]; }
        Iterator_t begin() const { return {this, 0}; }
        Iterator_t end() const { return {this, order_.size()}; }

    private:
        const std::vector<Row_t>& byIndex_;
        const std::vector<std::uint32_t>& order_;
    };

    // categoryFilter: only the waypoints of the category the lists show.
    explicit ListCtrlWaypoints_t(bool categoryFilter);
    ~ListCtrlWaypoints_t() override;

    // Watches the list's keys and input method, and shows the sort column (the name column,
    // ascending, at every attach; the rows are sorted so by the next build).
    void Attach(pal::gui::ListView_t& list);
    void Detach();

    // The rows of the database's user waypoints, sorted. A waypoint the last build showed with the
    // same record keeps its texts (unless the settings that shape them changed).
    void Build(const udb::Database_t& database, const udb::WaypointImages_t* images);
    RowsInOrder_t Rows() const noexcept { return {rows_, order_}; }
    // The rows as the list takes them, item data = Row_t::index.
    std::vector<pal::gui::ListView_t::Row_t> ListRows() const;
    // Builds the rows and puts them into the list, which shows the rows of the last build or
    // none: a list with as many rows gets only the rows that changed written into it, any other
    // is emptied and filled anew.
    void Fill(pal::gui::ListView_t& list, const udb::Database_t& database, const udb::WaypointImages_t* images);
    // Sorts by the column (again: the other way round) without reading the database.
    void SortBy(int column);
    // Puts the list's rows (made from ListRows) in the present order.
    void Reorder(pal::gui::ListView_t& list) const;
    int GetSortColumn() const noexcept { return column_; }
    bool IsAscending() const noexcept { return ascending_; }
    // Three-way order of two rows by a column; equal values fall back to the names.
    static int Compare(const Row_t& a, const Row_t& b, int column);

    // The row a search for the typed letter, or for the committed text, chooses (-1: none).
    std::int32_t FindByLetter(const QString& letter) const;
    std::int32_t FindByText(const QString& text) const;
    // Selects that row alone, focused and in view.
    void SelectOnly(std::int32_t row);
    // After the page filled the list: the rows above the view are as many as before.
    void RestoreScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int32_t SearchStart() const;
    QString NameAt(std::int32_t row) const;  // the name column's text of the list's row
    static pal::gui::ListModel_t::Row_t FlatRow(const Row_t& r);
    // A list of flat rows asks these rows for the texts of the cells it draws.
    void ServeTexts(pal::gui::ListView_t& list);
    void IndexPlaces();
    void StopWatching();
    void Sort();
    void ShowSortIndicator();

    // Writes the rows into the list's rows of the same place where keep is false.
    void WriteRows(pal::gui::ListView_t& list, const std::function<bool(std::size_t)>& keep) const;

    bool categoryFilter_;
    pal::gui::ListView_t* list_ = nullptr;
    const udb::WaypointImages_t* images_ = nullptr;
    std::vector<Row_t> rows_;              // by Row_t::index (the names' order)
    std::vector<std::uint32_t> order_;     // per place: the index of the row there
    std::vector<std::uint32_t> placeOf_;   // per index: the row's place
    QPointer<pal::gui::ListModel_t> served_;
    // Per row of the last build: the place in the build before it of the row whose texts it took
    // (the whole row the same), or -1.
    std::vector<std::int64_t> keptFrom_;
    std::string formats_;  // how the settings wrote a sample row at the last build
    int column_ = kNameColumn;
    bool ascending_ = true;
    int topRow_ = 0;
};

// The columns' defaults: header string, alignment (kLvcfmt*), width, and display position (the
// name first, then the symbol, then the others in their order).
struct WaypointColumn_t {
    std::uint32_t label;
    std::int32_t format, width, position;
};
const std::array<WaypointColumn_t, ListCtrlWaypoints_t::kColumns>& WaypointColumns();
// Gives a list without columns the waypoint columns at their defaults.
void InsertWaypointColumns(pal::gui::ListView_t& list);

// The texts of one waypoint's columns (column 0, the symbol, has none).
std::array<std::string, ListCtrlWaypoints_t::kColumns> WaypointColumnTexts(const udb::WaypointId_t& key, const udb::Waypoint_t& w);

} // namespace app

#endif
