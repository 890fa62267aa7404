#ifndef FND_NEARESTDIALOG_H
#define FND_NEARESTDIALOG_H
// FND_NearestDialog.h - find places near a position: a category (type and sub-category), a
// search distance in the user's unit and a text the names must contain; Find runs the search on
// a worker behind its progress dialog (shown after 2 s, Cancel honoured at the next map or
// point) and lists the places nearest first, at most "MaxResults" of them. The last choices are
// kept in the find settings; a dialog opened from a favourite runs the favourite's search at once
// and leaves the settings as they were. Also the favourite dialog (a favourite's name, category,
// distance and text) and the category combo boxes both dialogs share.

#include "fnd/FND_Favorite.h"
#include "fnd/FND_NearestSearch.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "mpl/MPL_SearchParameters.h"

#include <QDialog>

#include <functional>
#include <locale>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace mat {
class UnitEntry_t;
}
namespace thr {
class Event_t;
}

namespace fnd {

// The category combo boxes: the entries of one level of the tree, those always offered first in
// tree order, then those the filter accepts by name in the locale's collation; each entry's data
// is its code. A level of fewer than three entries leaves its combo empty and disabled; else
// entry 0 is selected.
void FillCategoryCombo(QComboBox* combo, const mpl::SearchParameters_t& tree, const mpl::ItemFilterFunctorIntf_t& filter,
                       const std::locale& locale);
void FillSubcategoryCombo(QComboBox* combo, std::int32_t type, const mpl::SearchParameters_t& tree,
                          const mpl::ItemFilterFunctorIntf_t& filter, const std::locale& locale);
// Selects the entry of a code (none when the combo has no such entry).
void SelectComboCode(QComboBox* combo, std::int32_t code);
// The filter of the nearest dialogs: every category.
const mpl::ItemFilterFunctorIntf_t& GetNearestFilter();

// Where a nearest search finds its maps: those of the selected product that cover a circle
// (called on the worker; a set terminate event throws glo::Terminate_t), and the product. The
// maps go back to the user-interface thread with the hits and outlive the worker: they must not
// keep the worker's terminate event.
class NearestSource_t {
public:
    virtual ~NearestSource_t() = default;
    // False when the map window has no open map (Find then finds nothing).
    virtual bool HasOpenMap() const = 0;
    virtual std::vector<std::shared_ptr<mpl::Map_t>> OpenMaps(const geo::Position_t& centre, double radiusMetres,
                                                              const thr::Event_t* terminate) = 0;
    // The selected product (tdb::NoProductSelected_t without one).
    virtual std::uint32_t ProductCode() const = 0;
};

// The progress dialog of a nearest search: the search on a worker thread, which shares the
// work with the dialog and is waited for before the dialog returns.
struct NearestWork_t {
    NearestSource_t* source = nullptr;
    NearestQuery_t query;
    std::vector<NearestHit_t> hits;
};
// Runs the search modally: the hits when it ran to its end; none when it was cancelled or
// failed (a failure is reported by the progress dialog's error reporter).
std::vector<NearestHit_t> RunNearestProgress(const std::shared_ptr<NearestWork_t>& work,
                                             std::uint32_t delayMs = 2000);

// The distance texts of the dialogs: the user's large distance unit.
struct DistanceUnit_t {
    const mat::UnitEntry_t* units = nullptr;  // none: kilometres
    double MetresPerUnit() const;
    QString Name() const;
};

// The fields the nearest and favourite dialogs share: the category combos (6250, 6251), the
// distance edit (6256) with its unit (6257) and the text edit (6258), and the values they hold.
// A typed distance is at least 0.1 of the unit and kept in whole semicircles; no number gives
// the fallback of the unit.
class SearchFields_t {
public:
    SearchFields_t(QWidget* owner, const mpl::SearchParameters_t& tree, DistanceUnit_t unit, double fallbackUnits);
    // The rows (labels by string id) into a form; textRow holds the text edit (and what goes
    // beside it), none: the edit alone.
    void AddRows(QFormLayout* form, std::uint32_t textLabel, QLayout* textRow = nullptr);
    // Both combos filled and the current entries selected; a pair the tree does not offer
    // becomes the nearest search's defaults first.
    void Fill();
    // The category chosen in the type combo: its first sub-category; false when it is the same.
    bool TakeType();
    void ShowDistance();
    void ApplyDistance();
    // The user's unit changed (the preferences).
    void SetUnit(DistanceUnit_t unit) { unit_ = unit; }

    std::int32_t type = 206;
    std::int32_t subtype = 250;
    double distance = 0;
    QComboBox* typeCombo = nullptr;
    QComboBox* subtypeCombo = nullptr;
    QLineEdit* distanceEdit = nullptr;
    QLabel* unitLabel = nullptr;
    QLineEdit* text = nullptr;

private:
    const mpl::SearchParameters_t& tree_;
    DistanceUnit_t unit_;
    double fallbackUnits_;
};

class NearestDialog_t : public FindDialogBase_t {
    Q_OBJECT
public:
    enum : std::int32_t {
        kTypeCombo = 6250,
        kSubtypeCombo = 6251,
        kFindButton = 6252,
        kDistanceEdit = 6256,
        kUnitLabel = 6257,
        kContainingEdit = 6258,
    };
    // A new search around the reference, the last choices of the settings. includeWaypoints:
    // the user's own waypoints (type 201) are offered as a category.
    NearestDialog_t(NearestSource_t& source, FindMapView_t& view, Registry_t& settings, const geo::Position_t& reference,
                    DistanceUnit_t unit, bool includeWaypoints, QWidget* parent = nullptr);
    // The search of a favourite, run when the dialog opens (see Open).
    NearestDialog_t(NearestSource_t& source, FindMapView_t& view, Registry_t& settings, const geo::Position_t& reference,
                    DistanceUnit_t unit, const Favorite_t& favorite, bool includeWaypoints, QWidget* parent = nullptr);
    ~NearestDialog_t() override;

    // Runs the favourite's search (a dialog opened from one) before the dialog is shown.
    void Open();

    std::int32_t Type() const noexcept { return fields_.type; }
    std::int32_t Subtype() const noexcept { return fields_.subtype; }
    double Distance() const noexcept { return fields_.distance; }
    std::string Containing() const;
    const std::optional<Favorite_t>& FromFavorite() const noexcept { return favorite_; }
    // The current search as a favourite (named after the one the dialog was opened from).
    Favorite_t CurrentSearch() const;

    QComboBox* TypeCombo() const noexcept { return fields_.typeCombo; }
    QComboBox* SubtypeCombo() const noexcept { return fields_.subtypeCombo; }
    QLineEdit* DistanceEdit() const noexcept { return fields_.distanceEdit; }
    QLineEdit* ContainingEdit() const noexcept { return fields_.text; }
    QPushButton* FindButton() const noexcept { return find_; }
    mpl::MdbSearchParameters_t& Tree() noexcept { return *tree_; }

    // Find: the typed distance applied, the search run, the results listed nearest first; the
    // choices stored in the settings unless the dialog was opened from a favourite.
    void OnFind();
    // The typed distance: a number of the user's unit (at least 0.1), quantised; no number gives
    // 10 of the unit. The edit shows the value kept.
    void ApplyDistance();
    // Refills both combos (the waypoint category came or went).
    void FillCategoryCombos();

    static std::function<int(NearestDialog_t&)>& Runner();
    // Where the user's distance unit is read again after the preferences ran (none: the unit
    // stays the one the dialog opened with).
    void SetUnitSource(std::function<DistanceUnit_t()> source) { unitSource_ = std::move(source); }

protected:
    // The search of the current choices into results; the map search here, the user's
    // waypoints in the application's dialog.
    virtual std::vector<FindResult_t> RunSearch();
    virtual void OnSearchTypeChanged() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The distance edit and its unit in the unit the preferences left.
    void OnPreferencesDone() override;
    QVBoxLayout* Layout() const noexcept { return layout_; }

    NearestSource_t& source_;
    geo::Position_t reference_;

private:
    void Build();

    std::unique_ptr<mpl::MdbSearchParameters_t> tree_;
    SearchFields_t fields_;
    std::optional<Favorite_t> favorite_;
    std::function<DistanceUnit_t()> unitSource_;
    QVBoxLayout* layout_ = nullptr;
    QPushButton* find_ = nullptr;
};

// A favourite's name, category, distance and search text. OK is enabled while the name is not
// empty; a category the tree does not offer opens as the nearest search's defaults.
class FavoriteDialog_t : public QDialog {
    Q_OBJECT
public:
    enum : std::int32_t { kNameEdit = 6259 };
    // A new favourite: no name, the default category, 5 of the user's unit.
    FavoriteDialog_t(DistanceUnit_t unit, QWidget* parent = nullptr);
    FavoriteDialog_t(const Favorite_t& favorite, DistanceUnit_t unit, QWidget* parent = nullptr);

    // The dialog's values (the name trimmed of nothing: it is the user's text).
    Favorite_t GetFavorite() const;

    QLineEdit* NameEdit() const noexcept { return name_; }
    QComboBox* TypeCombo() const noexcept { return fields_.typeCombo; }
    QComboBox* SubtypeCombo() const noexcept { return fields_.subtypeCombo; }
    QLineEdit* DistanceEdit() const noexcept { return fields_.distanceEdit; }
    QLineEdit* TextEdit() const noexcept { return fields_.text; }
    QPushButton* OkButton() const noexcept { return ok_; }
    void ApplyDistance() { fields_.ApplyDistance(); }

    static std::function<int(FavoriteDialog_t&)>& Runner();

private:
    void Build(const Favorite_t& favorite);

    mpl::MdbSearchParameters_t tree_;
    SearchFields_t fields_;
    std::string favoriteName_;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace fnd

#endif
