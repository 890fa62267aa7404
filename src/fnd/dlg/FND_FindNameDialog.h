#ifndef FND_FINDNAMEDIALOG_H
#define FND_FINDNAMEDIALOG_H
// FND_FindNameDialog.h - find by name over the selected product's map directory: an address
// (house number and street) or an intersection (two streets), each in a place given by city,
// state, country and postal code; the streets and the city suggest the index's names while the
// user types. Find runs the search behind its progress dialog; the results list shows each
// result with its distance and bearing from the map's centre, sorted by any column. Selecting a
// result centres the map on it at the most detailed zoom with a popup; OK remembers the result
// among the recent results and hands it to the caller; Cancel restores the map's view.

#include "fnd/dlg/FND_FindDialogBase.h"
#include "udb/UDB_Database.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace fnd {

class JpnAddressPage_t;
class PageLocation_t;
class NamePage_t;
class SuggestEdit_t;

class FindNameDialog_t : public FindDialogBase_t {
    Q_OBJECT
public:
    enum Page_t { kAddressPage = 0, kIntersectionPage = 1, kWaypointPage = 2 };
    // With the document's waypoints (when it holds any of the user's own), a waypoint page
    // besides; its results belong to the selected product (productCode).
    // The address and intersection pages come only when the index holds streets.
    FindNameDialog_t(mpl::MapDirectory_t& directory, FindMapView_t& view, Registry_t& settings, int page,
                     QWidget* parent = nullptr, const udb::Database_t* waypoints = nullptr,
                     std::uint32_t productCode = 0);
    // A product without a search index (directory none): no address, intersection or index
    // pages and no place box; the waypoint page, and the map's own city and Japanese address
    // pages added afterwards, still find by name.
    FindNameDialog_t(mpl::MapDirectory_t* directory, FindMapView_t& view, Registry_t& settings, int page,
                     QWidget* parent = nullptr, const udb::Database_t* waypoints = nullptr,
                     std::uint32_t productCode = 0);
    ~FindNameDialog_t() override;

    // The fields, as a user fills them.
    QLineEdit* HouseNumber() const noexcept { return number_; }
    SuggestEdit_t* Street(int which) const noexcept { return streets_[which]; }
    SuggestEdit_t* City() const noexcept { return city_; }
    SuggestEdit_t* State() const noexcept { return state_; }
    SuggestEdit_t* Country() const noexcept { return country_; }
    // Suggests the index's postal codes; disabled and empty when the index has none.
    SuggestEdit_t* PostalCode() const noexcept { return postal_; }
    SuggestEdit_t* WaypointName() const noexcept { return waypointName_; }
    QTabWidget* Pages() const noexcept { return pages_; }
    QPushButton* FindButton() const noexcept { return find_; }
    // Empties the current address, intersection, point or city page with its place (nothing is
    // written).
    QPushButton* ClearButton() const noexcept { return clear_; }
    PageLocation_t* Location() const noexcept { return location_; }

    // A page that finds the cities of a map's own place tables (the map under the map window's
    // centre), shown first when asked.
    void AddMapCityPage(std::shared_ptr<mpl::Map_t> map, bool show);
    SuggestEdit_t* MapCity() const noexcept { return mapCity_; }
    // A page that finds the housing areas of a map's Japanese address tables (when it has them),
    // shown first when asked.
    void AddJpnAddressPage(std::shared_ptr<mpl::Map_t> map, bool show);
    JpnAddressPage_t* JpnAddressPage() const noexcept { return jpnPage_; }

    // Told when a search of the waypoint page found waypoints.
    void SetWaypointsFound(std::function<void()> found) { waypointsFound_ = std::move(found); }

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
    void ClearPage();
    QString RunSearch(int page);
    QString RunNamePage(NamePage_t& page);
    void ClearNamePage(NamePage_t& page);

    // The page of a kind (kAddressPage...) when the dialog has it, else none.
    QWidget* PageOf(int kind) const;
    // The kind of the current page among the three above; -1 for the others.
    int CurrentKind() const;

    mpl::MapDirectory_t* directory_;
    QTabWidget* pages_ = nullptr;
    QWidget* addressPage_ = nullptr;
    QWidget* intersectionPage_ = nullptr;
    QWidget* waypointPage_ = nullptr;
    QLineEdit* number_ = nullptr;
    SuggestEdit_t* streets_[3] = {};  // the address's street, the intersection's two
    SuggestEdit_t* city_ = nullptr;
    SuggestEdit_t* state_ = nullptr;
    SuggestEdit_t* country_ = nullptr;
    SuggestEdit_t* postal_ = nullptr;
    SuggestEdit_t* waypointName_ = nullptr;
    const udb::Database_t* waypoints_ = nullptr;
    std::uint32_t productCode_ = 0;
    QPushButton* find_ = nullptr;
    QPushButton* clear_ = nullptr;
    PageLocation_t* location_ = nullptr;
    QWidget* placeBox_ = nullptr;
    QFormLayout* placeForm_ = nullptr;
    QWidget* cityPage_ = nullptr;
    SuggestEdit_t* mapCity_ = nullptr;
    std::shared_ptr<mpl::Map_t> cityMap_;
    JpnAddressPage_t* jpnPage_ = nullptr;
    std::function<void()> waypointsFound_;
};

// Opens the recent results and the dialog that lists them; OK hands the chosen one over (and
// moves it to the top of the list); Cancel restores the map's view.
class RecentDialog_t : public FindDialogBase_t {
    Q_OBJECT
public:
    RecentDialog_t(FindMapView_t& view, Registry_t& settings, QWidget* parent = nullptr);
    static std::function<int(RecentDialog_t&)>& Runner();
    // The remembered results read again (after the preferences, whose list size may have changed).
    void Reload();
};

} // namespace fnd

#endif
