#ifndef FND_FEATUREPAGE_H
#define FND_FEATUREPAGE_H
// FND_FeaturePage.h - the pages of find by name that search the map directory's points: the
// point-of-interest page (a category and sub-category, a name the index suggests while the user
// types, in the place of the dialog's city, state and country) and the city page (a city, state
// and country, each suggested by the index). Find stores what it searched for in the find
// settings and runs the search on a worker behind its progress dialog (shown after 2 s); the
// results are in name order.

#include "fnd/FND_FeatureSearch.h"
#include "fnd/FND_Registry.h"
#include "mpl/MPL_SearchParameters.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;

namespace fnd {

class SuggestEdit_t;

// The place texts of the dialog (as the user typed them).
struct NamePlace_t {
    std::string city, state, country;
};

// A page of find by name that runs its own search.
class NamePage_t : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The page's search type and sub-type (the "NameType" and "NameSubtype" it stores).
    virtual std::int32_t SearchType() const = 0;
    virtual std::int32_t SearchSubtype() const = 0;
    // The field typing goes into when the page shows.
    virtual QWidget* FirstField() const = 0;
    // The page is searched in the dialog's place (its city, state and country fields).
    virtual bool UsesPlace() const = 0;
    // Each time the page becomes the current one.
    virtual void Activated() {}
    // Stores the page's texts and searches; the message when the search could not run (the
    // results then empty).
    virtual QString Find(const NamePlace_t& place, std::vector<FindResult_t>& results) = 0;
    // The dialog's Clear on this page: the page's own fields emptied, nothing stored (the dialog
    // empties its results and, for a page searched in its place, the place). Clear is offered
    // only while the page can search.
    virtual void Clear() = 0;
    virtual bool CanClear() const { return true; }
};

// What the point pages share: the directory, the settings, the installed maps.
struct FeaturePageContext_t {
    mpl::MapDirectory_t* directory = nullptr;
    Registry_t* settings = nullptr;
    mpl::MapNumberSet_t installed;
    std::uint32_t productCode = 0;
};

class FeaturePage_t : public NamePage_t {
    Q_OBJECT
public:
    static constexpr std::int32_t kAllPoi = 206, kDefaultSubtype = 250;
    FeaturePage_t(FeaturePageContext_t context, QWidget* parent = nullptr);
    ~FeaturePage_t() override;

    std::int32_t SearchType() const override { return type_; }
    std::int32_t SearchSubtype() const override { return subtype_; }
    QWidget* FirstField() const override;
    bool UsesPlace() const override { return true; }
    QString Find(const NamePlace_t& place, std::vector<FindResult_t>& results) override;
    void Clear() override;
    bool CanClear() const override { return !context_.installed.empty(); }

    QComboBox* Category() const noexcept { return category_; }
    QComboBox* Subcategory() const noexcept { return subcategory_; }
    SuggestEdit_t* Name() const noexcept { return name_; }
    // The criteria the name edit suggests by (the current category, every installed map).
    const mpl::FeatureCriteria_t& Criteria() const noexcept { return criteria_; }
    // The category combos lost the focus: the criteria follow a changed category.
    void RebuildCriteria();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillCombos();
    void OnTypeChanged();
    void OnSubtypeChanged();

    FeaturePageContext_t context_;
    mpl::MdrSearchParameters_t parameters_;
    std::unique_ptr<mpl::ItemFilterFunctorIntf_t> filter_;
    mpl::FeatureCriteria_t criteria_;
    std::int32_t type_ = kAllPoi, subtype_ = 0;
    bool dirty_ = false;
    QComboBox* category_ = nullptr;
    QComboBox* subcategory_ = nullptr;
    SuggestEdit_t* name_ = nullptr;
};

class CityPage_t : public NamePage_t {
    Q_OBJECT
public:
    static constexpr std::int32_t kCityType = 202;
    CityPage_t(FeaturePageContext_t context, QWidget* parent = nullptr);

    std::int32_t SearchType() const override { return kCityType; }
    std::int32_t SearchSubtype() const override { return 0; }
    QWidget* FirstField() const override;
    bool UsesPlace() const override { return false; }
    // The first time the page shows, its edits come from the settings; later what the user
    // typed stays.
    void Activated() override
    {
        if (!loaded_) LoadEditTexts();
        loaded_ = true;
    }
    QString Find(const NamePlace_t& place, std::vector<FindResult_t>& results) override;
    void Clear() override;

    SuggestEdit_t* City() const noexcept { return edits_[0]; }
    SuggestEdit_t* State() const noexcept { return edits_[1]; }
    SuggestEdit_t* Country() const noexcept { return edits_[2]; }
    // The edits from the settings; a text that names nothing of the index empties its edit and
    // its setting.
    void LoadEditTexts();

private:
    FeaturePageContext_t context_;
    mpl::MdrSearchParameters_t parameters_;
    mpl::FeatureCriteria_t criteria_;
    SuggestEdit_t* edits_[3] = {};
    bool loaded_ = false;
};

class FindNameDialog_t;

// The point-of-interest page when the directory holds points, the city page when it holds its
// cities as points (the dialog's own city page of the current map serves otherwise); each shown
// first when the page asked for is its template (6207, 6208), or with no page asked for when
// the last search was of its kind ("NameType").
struct FeaturePagesAdded_t {
    FeaturePage_t* features = nullptr;
    CityPage_t* cities = nullptr;
};
FeaturePagesAdded_t AddFeaturePages(FindNameDialog_t& dialog, mpl::MapDirectory_t& directory, Registry_t& settings,
                                    std::uint32_t productCode, std::uint32_t page);

// Runs a point search modally behind its progress dialog: true when it ran to its end (the
// results are in the work record); false when it was cancelled or failed (the failure was
// reported), the results then emptied.
bool RunFeatureProgress(const std::shared_ptr<FeatureSearchWork_t>& work, std::uint32_t delayMs = 2000);

// The exact name of a state or country of the index (case and accents aside); empty when none.
std::string ExactPlaceName(mpl::MapDirectory_t& directory, const std::string& text, bool states);

} // namespace fnd

#endif
