#ifndef FND_FINDNAMEDIALOG_H
#define FND_FINDNAMEDIALOG_H
// FND_FindNameDialog.h - find by name over the selected product's map directory: an address
// (house number and street) or an intersection (two streets), each in a place given by city,
// state, country and postal code; the streets and the city suggest the index's names while the
// user types. Find runs the search behind its progress dialog; the results list shows each
// result with its distance and bearing from the map's centre, sorted by any column. Selecting a
// result centres the map on it at the most detailed zoom with a popup; OK remembers the result
// among the recent results and hands it to the caller; Cancel restores the map's view.

#include "fnd/FND_FindResult.h"
#include "fnd/FND_Registry.h"
#include "udb/UDB_Database.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace fnd {

class JpnAddressPage_t;
class NamePage_t;
class SuggestEdit_t;

// What the find dialogs do on the map window.
class FindMapView_t {
public:
    virtual ~FindMapView_t() = default;
    // The position distances and bearings are measured from.
    virtual geo::Position_t Reference() const = 0;
    // Remembers the view (when the dialog opens) and restores it (on Cancel).
    virtual void Remember() = 0;
    virtual void Restore() = 0;
    // Centres the map on the result at zoom level 23 and marks it with a popup.
    virtual void Show(FindResult_t& result) = 0;
};

// A text of the language resources by its string id.
QString ResourceText(std::uint32_t id);

// The columns of a results list: name, distance and bearing, sortable.
void SetUpResultsList(QTreeWidget* list);

// The results list of the find dialogs: name, distance and bearing; the no-results row.
class ResultsList_t {
public:
    ResultsList_t(QTreeWidget* list, FindMapView_t& view) : list_(list), view_(view) {}
    void Fill(const std::vector<FindResult_t>& results);
    // The index of the selected result, or -1; selects the row of a result (none for -1).
    int Selected() const;
    void Select(int index);
    QTreeWidget* Widget() const noexcept { return list_; }

private:
    QTreeWidget* list_;
    FindMapView_t& view_;
};

// The base of the find dialogs: the results list with its OK and Waypoint buttons; selecting a
// result shows it on the map; OK remembers it among the recent results (the user's own
// waypoints aside) and keeps it as the chosen one; Cancel restores the map's view.
class FindDialogBase_t : public QDialog {
    Q_OBJECT
public:
    FindDialogBase_t(FindMapView_t& view, Registry_t& settings, QWidget* parent);

    QTreeWidget* List() const noexcept { return list_.Widget(); }
    const std::vector<FindResult_t>& Results() const noexcept { return results_; }
    // Selects the row of a result, as a click does: the map shows it.
    void Select(int index) { list_.Select(index); }
    const std::optional<FindResult_t>& Chosen() const noexcept { return chosen_; }
    // The waypoint button (shown when given): makes or shows the waypoint of the selected result.
    void SetWaypointAction(std::function<void(FindResult_t&)> action);
    QPushButton* WaypointButton() const noexcept { return waypoint_; }
    // The OK button's text (the caller's word for what OK does).
    void SetOkText(const QString& text);

    void accept() override;
    void reject() override;
    void done(int result) override;

    // Keeps the window's place under the find settings' sub-key of that name ("Position": 16
    // bytes, left, top, right and bottom as signed 32-bit little-endian numbers): the stored
    // place is taken when the dialog first shows, if it still touches the desktop, and the
    // place is stored again when it closes.
    void KeepPosition(const std::string& name);
    // The index of the selected result, or -1.
    int SelectedIndex() const { return list_.Selected(); }

protected:
    void showEvent(QShowEvent* event) override;
    // The list and the buttons, for the derived dialog's layout.
    QDialogButtonBox* Buttons() const noexcept { return buttons_; }
    // Shows the results, the first one selected when asked.
    void ShowResults(std::vector<FindResult_t> results, bool selectFirst = true);

    FindMapView_t& view_;
    Registry_t& settings_;

private:
    void OnSelected(int index);

    ResultsList_t list_;
    QDialogButtonBox* buttons_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* waypoint_ = nullptr;
    std::function<void(FindResult_t&)> waypointAction_;
    std::vector<FindResult_t> results_;
    std::optional<FindResult_t> chosen_;
    std::string positionKey_;
    bool positioned_ = false;
};

class FindNameDialog_t : public FindDialogBase_t {
    Q_OBJECT
public:
    enum Page_t { kAddressPage = 0, kIntersectionPage = 1, kWaypointPage = 2 };
    // With the document's waypoints (when it holds any of the user's own), a waypoint page
    // besides; its results belong to the selected product (productCode).
    FindNameDialog_t(mpl::MapDirectory_t& directory, FindMapView_t& view, Registry_t& settings, int page,
                     QWidget* parent = nullptr, const udb::Database_t* waypoints = nullptr,
                     std::uint32_t productCode = 0);
    ~FindNameDialog_t() override;

    // The fields, as a user fills them.
    QLineEdit* HouseNumber() const noexcept { return number_; }
    SuggestEdit_t* Street(int which) const noexcept { return streets_[which]; }
    SuggestEdit_t* City() const noexcept { return city_; }
    SuggestEdit_t* State() const noexcept { return state_; }
    SuggestEdit_t* Country() const noexcept { return country_; }
    QLineEdit* PostalCode() const noexcept { return postal_; }
    QLineEdit* WaypointName() const noexcept { return waypointName_; }
    QTabWidget* Pages() const noexcept { return pages_; }
    QPushButton* FindButton() const noexcept { return find_; }

    // A page that finds the cities of a map's own place tables (the map under the map window's
    // centre), shown first when asked.
    void AddMapCityPage(std::shared_ptr<mpl::Map_t> map, bool show);
    SuggestEdit_t* MapCity() const noexcept { return mapCity_; }
    // A page that finds the housing areas of a map's Japanese address tables (when it has them),
    // shown first when asked.
    void AddJpnAddressPage(std::shared_ptr<mpl::Map_t> map, bool show);
    JpnAddressPage_t* JpnAddressPage() const noexcept { return jpnPage_; }

    // A page that runs its own search (points of interest, cities: FND_FeaturePage.h), shown
    // first when asked.
    void AddNamePage(NamePage_t* page, const QString& title, bool show);

    // Runs the search of the current page (the Find button); the message shown when it could not
    // start (empty when it ran).
    QString Find();

    // Runs the dialog modally (QDialog::exec); tests answer instead of the user.
    static std::function<int(FindNameDialog_t&)>& Runner();
    // Shows a message of the dialog (tests see it instead).
    static std::function<void(QWidget*, const QString&)>& Message();

private:
    void FocusFirstField();
    QWidget* MakeAddressPage();
    QWidget* MakeIntersectionPage();
    QWidget* MakePlaceBox();
    QWidget* MakeWaypointPage();
    QWidget* WithSpellButton(SuggestEdit_t* street, int id);
    void StoreSettings(int page);
    QString RunSearch(int page);
    QString RunNamePage(NamePage_t& page);

    mpl::MapDirectory_t& directory_;
    QTabWidget* pages_ = nullptr;
    QLineEdit* number_ = nullptr;
    SuggestEdit_t* streets_[3] = {};  // the address's street, the intersection's two
    SuggestEdit_t* city_ = nullptr;
    SuggestEdit_t* state_ = nullptr;
    SuggestEdit_t* country_ = nullptr;
    QLineEdit* postal_ = nullptr;
    QLineEdit* waypointName_ = nullptr;
    const udb::Database_t* waypoints_ = nullptr;
    std::uint32_t productCode_ = 0;
    QPushButton* find_ = nullptr;
    QWidget* placeBox_ = nullptr;
    QWidget* cityPage_ = nullptr;
    SuggestEdit_t* mapCity_ = nullptr;
    std::shared_ptr<mpl::Map_t> cityMap_;
    JpnAddressPage_t* jpnPage_ = nullptr;
};

// Opens the recent results and the dialog that lists them; OK hands the chosen one over (and
// moves it to the top of the list); Cancel restores the map's view.
class RecentDialog_t : public FindDialogBase_t {
    Q_OBJECT
public:
    RecentDialog_t(FindMapView_t& view, Registry_t& settings, QWidget* parent = nullptr);
    static std::function<int(RecentDialog_t&)>& Runner();
};

} // namespace fnd

#endif
