/*
 * Searches the installed maps for points of interest and cities from two tab pages of the find
 * dialog. A page's Find stores its fields in the settings, builds search criteria and passes them
 * to RunPageSearch, which packs them with the candidate maps into a shared work object.
 * RunFeatureProgress runs that work on a thread behind a modal progress dialog, and the results
 * come back once the thread has stopped. The criteria a page keeps between searches serve its name
 * suggestions and are separate from those built for a search. The last part adds the pages to the
 * dialog and shows the results or a message.
 */
#include "fnd/dlg/FND_FeaturePage.h"

#include "dio/DIO_Proxy.h"
#include "dio/DIO_Thread.h"
#include "err/ERR_FatalDialog.h"
#include "fnd/FND_NearestSearch.h"
#include "fnd/FND_SupportedFeatures.h"
#include "fnd/dlg/FND_FindNameDialog.h"
#include "fnd/dlg/FND_NameProgressDialog.h"
#include "fnd/dlg/FND_NearestDialog.h"
#include "fnd/dlg/FND_PageLocation.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "glo/GLO_Exception.h"
#include "tdb/TDB_Product.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_ProgressDlg.h"
#include "tui/TUI_ProgressDlgIntf.h"
#include "tui/TUI_WorkerLadder.h"
#include "win/WIN_Resource.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

namespace fnd {

namespace {

constexpr std::uint32_t kPageFindTitle = 7218;
constexpr std::uint32_t kPagePoiSearchText = 7236, kPageCitySearchText = 7237;
constexpr std::uint32_t kPageCategoryLabel = 7239, kPageSubcategoryLabel = 7240, kPageNameLabel = 7241;
constexpr std::uint32_t kPagePlaceNotFound = 7215, kPageNoMapInstalled = 7350;
constexpr std::uint32_t kPagePoiTitle = 7242, kPageCityTitle = 7243;
// AddFeaturePages compares its page argument with these numbers to decide which tab to bring to
// the front.
constexpr std::uint32_t kPoiTemplate = 6207, kCityTemplate = 6208;

QString PageText(std::uint32_t id)
{
    return ResourceText(id);
}

// Trimming makes a field of blanks count as empty.
std::string PageStd(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

// The worker's side of the dialog: the terminate event as the cancel; the bar has no position.
class FeatureControl_t : public NameSearchControl_t {
public:
    explicit FeatureControl_t(dio::UIAccessPoint_t& access) : access_(access) {}
    bool Cancelled() override { return access_.IsTerminated(); }
    // The search may report positions through this interface, but the progress bar is an
    // indefinite one, so they are dropped.
    void SetPos(std::int32_t) override {}

private:
    dio::UIAccessPoint_t& access_;
};

std::uint32_t FeatureSearchThreadProc(dio::ThreadParams_t* params)
{
    // The thread holds its own shared reference to the work, which keeps criteria and results
    // alive while the search runs.
    const std::shared_ptr<FeatureSearchWork_t> work = params->GetUserDataAs<FeatureSearchWork_t>();
    return tui::RunProgressWorker(
        params,
        [&work](dio::UIAccessPoint_t& access) {
            dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
            tui::ProxyProgressDlg_t progress(progressRef);
            FeatureControl_t control(access);
            RunFeatureSearch(*work, control);
            // A cancelled search leaves without reporting done, so the dialog does not take it for
            // a finished one.
            if (access.IsTerminated()) return;
            progress.SetDone();
            progress.End();
        },
        "FND_FeatureSearchThread");
}

class FeatureProgressDialog_t : public tui::ProgressDlg_t {
public:
    FeatureProgressDialog_t(std::shared_ptr<FeatureSearchWork_t> work, std::uint32_t delayMs)
        : tui::ProgressDlg_t(nullptr, delayMs, tui::kBarIndefinite, tui::kProgressTemplate,
                             std::make_unique<err::FatalDialog_t>()),
          work_(std::move(work))
    {
    }
    // The worker has to end before the members go, as it posts to this dialog. An exception
    // leaving a destructor would end the program, hence the catch of everything.
    ~FeatureProgressDialog_t() override
    {
        try {
            StopWorker();
        } catch (...) {
            // The destructor reports nothing.
        }
    }

    void StopWorker() override { WaitForWorker(thread_); }

protected:
    // The thread starts last, when the base dialog, the title and the text are in place, because
    // it may post progress messages at once.
    bool OnInitDialog() override
    {
        const bool result = tui::ProgressDlg_t::OnInitDialog();
        SetTitle(win::LoadResourceString(kPageFindTitle, __FILE__, __LINE__).GetText());
        const std::uint32_t text = work_->kind == kFeatureKindCity ? kPageCitySearchText : kPagePoiSearchText;
        SetItemText(tui::kProgressText3, win::LoadResourceString(text, __FILE__, __LINE__).GetText());
        thread_ = std::make_unique<dio::Thread_t>(&FeatureSearchThreadProc, tui::MakeChannelPost(Id()), work_, false);
        return result;
    }

private:
    std::shared_ptr<FeatureSearchWork_t> work_;
    // Declared after the work, so it is destroyed first.
    std::unique_ptr<dio::Thread_t> thread_;
};

// The candidates of a point search in the place typed: every map when no place is given; none
// (not found) when a place is given that the index does not know. Kept to the installed maps.
mpl::CscFilter_t FeatureCandidates(mpl::MapDirectory_t& directory, const NamePlace_t& place, const mpl::MapNumberSet_t& installed)
{
    mpl::CscFilter_t candidates;
    // One filled field of the three is enough to narrow the maps; all of them empty means no place
    // was given.
    if (place.city.empty() && place.state.empty() && place.country.empty()) candidates.SelectAll(directory);
    else candidates = mpl::MakeCscFilter(directory, std::string(), place.city, place.state, place.country);
    if (candidates.IsFound()) candidates.Restrict(installed);
    return candidates;
}

// Runs the search of a page: the message when it could not run.
QString RunPageSearch(const FeaturePageContext_t& context, const NamePlace_t& place, mpl::FeatureCriteria_t criteria,
                      std::uint32_t kind, std::vector<FindResult_t>& results)
{
    // Cleared before the first return, so a message is never accompanied by the results of an
    // earlier search.
    results.clear();
    if (context.installed.empty()) return PageText(kPageNoMapInstalled);
    auto work = std::make_shared<FeatureSearchWork_t>();
    work->directory = context.directory;
    work->candidates = FeatureCandidates(*context.directory, place, context.installed);
    // Checked before the progress dialog is opened, so an unknown place costs no thread.
    if (!work->candidates.IsFound()) return PageText(kPagePlaceNotFound);
    work->criteria = std::move(criteria);
    work->kind = kind;
    work->limit = context.settings->ResultLimit();
    // The return value is not needed: a cancelled run has emptied the results already, so the page
    // gets an empty list and no message.
    RunFeatureProgress(work);
    // Moving the results out is sound because RunFeatureProgress returns after the worker has been
    // stopped.
    results = std::move(work->results);
    return QString();
}

// An edit's text from a setting; a text that selects nothing empties the edit and the setting.
void RestoreEditFromSetting(QLineEdit* edit, win::RegValue_t<std::string>& setting,
                            const std::function<std::string(const std::string&)>& select)
{
    // A disabled edit has nothing to search in, as with states in a directory that has none; its
    // text and setting stay untouched.
    if (!edit->isEnabled()) return;
    const std::string stored = setting.Get();
    const std::string kept = stored.empty() ? std::string() : select(stored);
    edit->setText(QString::fromStdString(kept));
    // The setting is written when a stored text was rejected, not when it was empty from the
    // start.
    if (kept.empty() && !stored.empty()) setting.Set(std::string());
}

} // namespace

// Runs the search modally and returns whether it ended with OK. Any other end drops the results,
// so callers do not see a partial list.
bool RunFeatureProgress(const std::shared_ptr<FeatureSearchWork_t>& work, std::uint32_t delayMs)
{
    FeatureProgressDialog_t dialog(work, delayMs);
    const bool ok = dialog.DoModal() == pal::gui::kIdOk;
    // The worker writes into the same work object, so it must have ended before the results are
    // cleared here or read by the caller.
    dialog.StopWorker();
    if (!ok) work->results.clear();
    return ok;
}

// Looks for the text among at most 50 suggested names and returns the directory's own spelling of
// it. Empty text, or text that is merely the beginning of a name, gives an empty string, which
// makes RestoreEditFromSetting empty the setting.
std::string ExactPlaceName(mpl::MapDirectory_t& directory, const std::string& text, bool states)
{
    if (text.empty()) return std::string();
    for (const std::string& name : PlaceNames(directory, text, 50, states))
        if (directory.SameName(name, text)) return name;
    return std::string();
}

// --- the point-of-interest page

FeaturePage_t::FeaturePage_t(FeaturePageContext_t context, QWidget* parent)
    : NamePage_t(parent),
      context_(std::move(context)),
      filter_(std::make_unique<mpl::NameFilterFunctor_t>(static_cast<std::uint16_t>(tdb::ProductKeyHigh(context_.productCode))))
{
    setObjectName("6207");
    // The combos offer the categories the product's index holds.
    InstallSupportedFeatureSource();
    Registry_t& settings = *context_.settings;
    type_ = settings.nameType.Get();
    subtype_ = settings.nameSubtype.Get();
    // A search type of another page (the city page's 202, the address page's 203) is not a category.
    if (type_ < kAllPoi) {
        type_ = kAllPoi;
        // The pair still goes through the check below, which replaces both values if the tree does
        // not accept subtype 0.
        subtype_ = 0;
    }
    // Stored codes may name a category that the filter for this product does not offer; the pair
    // is then replaced as a whole, since a subtype has a meaning only under its type.
    if (!parameters_.IsValid(static_cast<mpl::Items_t>(type_), static_cast<mpl::Items_t>(subtype_), *filter_)) {
        type_ = kAllPoi;
        subtype_ = kDefaultSubtype;
    }
    category_ = new QComboBox(this);
    category_->setObjectName("6271");
    subcategory_ = new QComboBox(this);
    subcategory_->setObjectName("6272");
    name_ = new SuggestEdit_t(this);
    name_->setObjectName("6270");
    auto* form = new QFormLayout(this);
    form->addRow(PageText(kPageCategoryLabel), category_);
    form->addRow(PageText(kPageSubcategoryLabel), subcategory_);
    form->addRow(PageText(kPageNameLabel), name_);
    FillCombos();
    // Needs the name edit to exist, as it reads the typed text, and must come before the stored
    // name is restored below, which is checked against these criteria.
    RebuildCriteria();
    // The callback reads criteria_ at the time of the call, so suggestions follow a rebuilt
    // category without being set up again.
    name_->SetSearch([this](const std::string& text, std::size_t n) { return FeatureNames(*context_.directory, criteria_, text, n); },
                     settings.maxAutoComplete.Get(), true);
    RestoreEditFromSetting(name_, settings.featureName, [this](const std::string& text) {
        return SelectFeatureText(*context_.directory, criteria_, text, true);
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so filling
    // or selecting in code does not reach these handlers.
    connect(category_, qOverload<int>(&QComboBox::activated), this, [this] { OnTypeChanged(); });
    connect(subcategory_, qOverload<int>(&QComboBox::activated), this, [this] { OnSubtypeChanged(); });
    // The page watches both combos for the loss of focus, where eventFilter does the pending
    // rebuild.
    category_->installEventFilter(this);
    subcategory_->installEventFilter(this);
}

FeaturePage_t::~FeaturePage_t() = default;

QWidget* FeaturePage_t::FirstField() const
{
    return name_;
}

// Selection follows filling, because a refilled combo stands on its first entry and not on the
// stored code.
void FeaturePage_t::FillCombos()
{
    FillCategoryCombo(category_, parameters_, *filter_, std::locale());
    FillSubcategoryCombo(subcategory_, type_, parameters_, *filter_, std::locale());
    SelectComboCode(category_, type_);
    SelectComboCode(subcategory_, subtype_);
}

// Rebuilding waits until the focus leaves a combo, so stepping through several categories costs
// one rebuild and not one per step. The event is passed on in either case, so the combos behave as
// usual.
bool FeaturePage_t::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == category_ || watched == subcategory_) && event->type() == QEvent::FocusOut && dirty_) RebuildCriteria();
    return NamePage_t::eventFilter(watched, event);
}

namespace {

// The code of a combo's selected entry; none without a selection.
std::optional<std::int32_t> SelectedCode(const QComboBox* combo)
{
    const int index = combo->currentIndex();
    if (index < 0) return std::nullopt;
    return static_cast<std::int32_t>(combo->itemData(index).toLongLong());
}

} // namespace

// Picking the same entry again also raises the signal and is ignored, which keeps the chosen
// subcategory. A real change resets the subcategory to the new type's default and marks the
// criteria as outdated.
void FeaturePage_t::OnTypeChanged()
{
    const std::optional<std::int32_t> chosen = SelectedCode(category_);
    if (!chosen || *chosen == type_) return;
    type_ = *chosen;
    FillSubcategoryCombo(subcategory_, type_, parameters_, *filter_, std::locale());
    subtype_ = static_cast<std::int32_t>(parameters_.DefaultSubItem(static_cast<mpl::Items_t>(type_)));
    SelectComboCode(subcategory_, subtype_);
    dirty_ = true;
}

void FeaturePage_t::OnSubtypeChanged()
{
    const std::optional<std::int32_t> chosen = SelectedCode(subcategory_);
    if (!chosen || *chosen == subtype_) return;
    subtype_ = *chosen;
    dirty_ = true;
}

// Builds the criteria for suggestions: no name, because FeatureNames gets the typed text
// separately, and the installed maps as the range. Afterwards the combos and criteria_ agree
// again, which is what dirty_ records.
void FeaturePage_t::RebuildCriteria()
{
    dirty_ = false;
    const std::vector<std::uint32_t> maps(context_.installed.begin(), context_.installed.end());
    criteria_ = parameters_.BuildFeatureCriteria(std::string(), static_cast<mpl::Items_t>(type_),
                                                 static_cast<mpl::Items_t>(subtype_), maps, 0);
    // The name typed stays only as far as a point of the new category bears it.
    const std::string typed = PageStd(name_);
    if (!typed.empty()) name_->setText(QString::fromStdString(SelectFeatureText(*context_.directory, criteria_, typed, true)));
}

// The name is emptied before the rebuild, so there is no typed text left to check against the
// default category. The combos are refilled last, from the reset type and subtype.
void FeaturePage_t::Clear()
{
    name_->clear();
    type_ = kAllPoi;
    subtype_ = kDefaultSubtype;
    RebuildCriteria();
    FillCombos();
    // Nothing is stored: the settings keep the last search until the next Find.
}

QString FeaturePage_t::Find(const NamePlace_t& place, std::vector<FindResult_t>& results)
{
    // The order matters: the edit is flushed and a pending category change applied before the name
    // is read, since RebuildCriteria may alter the typed name. A change can still be pending when
    // the search starts while a combo has the focus.
    name_->Flush();
    if (dirty_) RebuildCriteria();
    Registry_t& settings = *context_.settings;
    const std::string name = PageStd(name_);
    // The fields are stored before the search, so they are kept even if it is cancelled or the
    // place is not found.
    settings.featureName.Set(name);
    settings.nameType.Set(type_);
    settings.nameSubtype.Set(subtype_);
    // The map list stays empty here because RunPageSearch limits the search through the candidates
    // instead.
    const std::vector<std::uint32_t> none;
    mpl::FeatureCriteria_t criteria = parameters_.BuildFeatureCriteria(name, static_cast<mpl::Items_t>(type_),
                                                                       static_cast<mpl::Items_t>(subtype_), none, 3);
    return RunPageSearch(context_, place, std::move(criteria), GetFeatureSearchKind(type_), results);
}

// --- the city page

CityPage_t::CityPage_t(FeaturePageContext_t context, QWidget* parent) : NamePage_t(parent), context_(std::move(context))
{
    setObjectName("6208");
    const std::vector<std::uint32_t> maps(context_.installed.begin(), context_.installed.end());
    // Built once, as the type is fixed and the page has no category combo that could outdate it.
    criteria_ = parameters_.BuildFeatureCriteria(std::string(), kCityType, 0, maps, 0);
    auto* form = new QFormLayout(this);
    static const char* const kIds[3] = {"6291", "6292", "6293"};
    // The labels are only marked for translation in the static table; tr looks them up when the
    // rows are added.
    static const char* const kLabels[3] = {QT_TR_NOOP("C&ity:"), QT_TR_NOOP("S&tate:"), QT_TR_NOOP("C&ountry:")};
    const std::size_t max = context_.settings->maxAutoComplete.Get();
    for (int k = 0; k < 3; ++k) {
        edits_[k] = new SuggestEdit_t(this);
        edits_[k]->setObjectName(kIds[k]);
        form->addRow(tr(kLabels[k]), edits_[k]);
    }
    mpl::MapDirectory_t& directory = *context_.directory;
    edits_[0]->SetSearch([this](const std::string& text, std::size_t n) { return FeatureNames(*context_.directory, criteria_, text, n); },
                         max, true);
    for (int k = 1; k < 3; ++k) {
        // Row 1 suggests states and row 2 countries, so one loop serves both.
        const bool states = k == 1;
        edits_[k]->SetSearch([this, states](const std::string& text, std::size_t n) {
            return PlaceNames(*context_.directory, text, n, states);
        }, max, true);
        // A directory without states (countries) has nothing to narrow the cities by.
        if ((states ? directory.Regions() : directory.Countries()).empty()) {
            // Disabling also makes LoadEditTexts skip this edit. Its setting is emptied at once,
            // so no state or country from another directory stays behind.
            edits_[k]->setEnabled(false);
            (states ? context_.settings->stateEditName : context_.settings->countryEditName).Set(std::string());
        }
    }
}

QWidget* CityPage_t::FirstField() const
{
    return edits_[0];
}

// Fills the edits from the settings, which the constructor does not do. A city must match a
// feature under the page's criteria, while a state or country must be a name the directory knows
// in full.
void CityPage_t::LoadEditTexts()
{
    Registry_t& settings = *context_.settings;
    mpl::MapDirectory_t& directory = *context_.directory;
    RestoreEditFromSetting(edits_[0], settings.featureCityName, [&](const std::string& text) {
        return SelectFeatureText(directory, criteria_, text, true);
    });
    RestoreEditFromSetting(edits_[1], settings.stateEditName,
                           [&](const std::string& text) { return ExactPlaceName(directory, text, true); });
    RestoreEditFromSetting(edits_[2], settings.countryEditName,
                           [&](const std::string& text) { return ExactPlaceName(directory, text, false); });
}

// Empties the edits alone: the criteria do not depend on them, and the settings change at the next
// Find.
void CityPage_t::Clear()
{
    for (SuggestEdit_t* edit : edits_) edit->clear();
}

// The place handed in by the dialog is ignored, because this page has state and country edits of
// its own.
QString CityPage_t::Find(const NamePlace_t&, std::vector<FindResult_t>& results)
{
    for (SuggestEdit_t* edit : edits_) edit->Flush();
    Registry_t& settings = *context_.settings;
    const std::string city = PageStd(edits_[0]), state = PageStd(edits_[1]), country = PageStd(edits_[2]);
    settings.featureCityName.Set(city);
    settings.stateEditName.Set(state);
    settings.countryEditName.Set(country);
    // Storing the city type makes AddFeaturePages open this page next time when no particular page
    // is asked for. The point page does not accept the type as a category and starts with its
    // default.
    settings.nameType.Set(kCityType);
    settings.nameSubtype.Set(0);
    const std::vector<std::uint32_t> none;
    mpl::FeatureCriteria_t criteria = parameters_.BuildFeatureCriteria(city, kCityType, 0, none, 3);
    // The city is what is searched for: the place is its state and country.
    return RunPageSearch(context_, NamePlace_t{std::string(), state, country}, std::move(criteria), kFeatureKindCity,
                         results);
}

// --- the dialog's side

FeaturePagesAdded_t AddFeaturePages(FindNameDialog_t& dialog, mpl::MapDirectory_t& directory, Registry_t& settings,
                                    std::uint32_t productCode, std::uint32_t page)
{
    FeaturePagesAdded_t added;
    // Cities are features too, so without features neither page is added.
    const bool features = directory.HasFeatures(), cities = features && directory.HasCityFeatures();
    if (!features) return added;
    // Both pages get a copy of this context, but it holds plain pointers: the directory and the
    // settings must outlive the pages.
    FeaturePageContext_t context{&directory, &settings, InstalledMapNumbers(directory), productCode};
    const std::int32_t last = settings.nameType.Get();
    // Decides whether the last search belonged to the point page: 225 does, 235 does not. It
    // counts when page is 0, that is, when no page was asked for.
    const bool lastPoi = last == FeaturePage_t::kAllPoi || (last >= 220 && last <= 234);
    // A page that cannot read what it starts with (a damaged index) throws before the dialog owns it.
    auto poiPage = std::make_unique<FeaturePage_t>(context);
    // The pointer is noted before release, which leaves the unique_ptr empty. From AddNamePage on
    // the dialog owns the page, and the returned pointer is for access, not for deleting.
    added.features = poiPage.get();
    dialog.AddNamePage(poiPage.release(), PageText(kPagePoiTitle), page == kPoiTemplate || (page == 0 && lastPoi));
    if (cities) {
        auto cityPage = std::make_unique<CityPage_t>(context);
        added.cities = cityPage.get();
        dialog.AddNamePage(cityPage.release(), PageText(kPageCityTitle), page == kCityTemplate || (page == 0 && last == CityPage_t::kCityType));
    }
    return added;
}

// The tab widget becomes the page's parent and deletes it with itself. A null page is ignored.
void FindNameDialog_t::AddNamePage(NamePage_t* page, const QString& title, bool show)
{
    if (page == nullptr) return;
    pages_->addTab(page, title);
    if (show) pages_->setCurrentWidget(page);
}

void FindNameDialog_t::ClearNamePage(NamePage_t& page)
{
    page.Clear();
    ShowResults({});
    // The location fields lie outside the page, so they are cleared just for a page that searches
    // by them.
    if (page.UsesPlace()) location_->Clear();
}

QString FindNameDialog_t::RunNamePage(NamePage_t& page)
{
    const NamePlace_t place{location_->Value(PageLocation_t::kCity), location_->Value(PageLocation_t::kState),
                            location_->Value(PageLocation_t::kCountry)};
    // Stored before the search, like the page's own fields, so a failed search keeps the place.
    if (page.UsesPlace()) location_->Store();
    std::vector<FindResult_t> results;
    QString problem;
    try {
        problem = page.Find(place, results);
    } catch (const glo::Exception_t& e) {
        // An exception may leave some results behind; they are dropped so that the message stands
        // with an empty list. Exceptions of other types pass on to the caller.
        results.clear();
        problem = QString::fromStdString(e.what());
    }
    // Runs after a failure as well, which removes the list of the previous search.
    ShowResults(std::move(results));
    return problem;
}

} // namespace fnd
