// FND_NearestDialog.cpp - the nearest dialog and the progress dialog of its search.

#include "fnd/dlg/FND_NearestDialog.h"

#include "dio/DIO_Thread.h"
#include "err/ERR_FatalDialog.h"
#include "fnd/FND_ResultComparison.h"
#include "fnd/dlg/FND_NameProgressDialog.h"
#include "glo/GLO_Exception.h"
#include "tui/TUI_Channel.h"
#include "tui/TUI_ProgressDlg.h"
#include "tui/TUI_ProgressDlgIntf.h"
#include "tui/TUI_WorkerLadder.h"
#include "win/WIN_Resource.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace fnd {

namespace {

constexpr std::uint32_t kNearestFindTitle = 7218;
constexpr std::uint32_t kNearestText = 7219;
constexpr std::uint32_t kNearestTitle = 7222;
constexpr std::uint32_t kNearestContainingLabel = 7226;
constexpr std::uint32_t kNearestFindButtonText = 7227;
// In the user's unit, not metres: with a unit of 1000 metres it stands for 10000 metres before
// quantising.
constexpr double kNearestDefaultUnits = 10.0;

// The worker of a nearest search: the maps of the circle opened, the points searched, the hits
// handed back; the dialog ends when the search ran to its end.
std::uint32_t NearestThreadProc(dio::ThreadParams_t* params)
{
    const std::shared_ptr<NearestWork_t> work = params->GetUserDataAs<NearestWork_t>();
    return tui::RunProgressWorker(
        params,
        [&work](dio::UIAccessPoint_t& access) {
            dio::RemoteReference_t progressRef(dio::kProgressDlgInterface, access);
            tui::ProxyProgressDlg_t progress(progressRef);
            const auto cancelled = [&access] { return access.IsTerminated(); };
            // Opening the maps takes the terminate event itself, while the point search polls the
            // predicate, so a cancel is noticed in both phases.
            const std::vector<std::shared_ptr<mpl::Map_t>> maps =
                work->source->OpenMaps(work->query.centre, work->query.radius, &access.GetTerminateEvent());
            std::vector<NearestHit_t> hits = SearchNearestPoints(maps, work->query, cancelled);
            // A cancelled search drops whatever it collected: the shared record keeps its empty
            // hits and the dialog is not ended from here.
            if (access.IsTerminated()) return;
            // Stored before End, because the user-interface thread goes on to read the hits once
            // the dialog has ended.
            work->hits = std::move(hits);
            progress.SetDone();
            progress.End();
        },
        "FND_NearestThread");
}

// Starts the worker when the dialog is initialised and waits for it before the dialog goes away.
// The bar is indefinite, as the search reports no percentage, only its end.
class NearestProgressDialog_t : public tui::ProgressDlg_t {
public:
    NearestProgressDialog_t(std::shared_ptr<NearestWork_t> work, std::uint32_t delayMs)
        : tui::ProgressDlg_t(nullptr, delayMs, tui::kBarIndefinite, tui::kProgressTemplate, std::make_unique<err::FatalDialog_t>()),
          work_(std::move(work))
    {
    }
    ~NearestProgressDialog_t() override
    {
        // An exception leaving a destructor would end the program, so a failing wait is swallowed
        // here.
        try {
            StopWorker();
        } catch (...) {
            // The destructor reports nothing.
        }
    }
    NearestProgressDialog_t(const NearestProgressDialog_t&) = delete;
    NearestProgressDialog_t& operator=(const NearestProgressDialog_t&) = delete;

    // The worker reads the maps and writes the hits (it polls the cancel between maps and
    // points and inside each map's scan).
    void StopWorker() override { WaitForWorker(thread_); }

protected:
    bool OnInitDialog() override
    {
        const bool result = tui::ProgressDlg_t::OnInitDialog();
        SetTitle(win::LoadResourceString(kNearestFindTitle, __FILE__, __LINE__).GetText());
        SetItemText(tui::kProgressText3, win::LoadResourceString(kNearestText, __FILE__, __LINE__).GetText());
        // Started last, when the title and text are already set. The thread shares the work
        // record, so the hits have a place to go however the dialog ends.
        thread_ = std::make_unique<dio::Thread_t>(&NearestThreadProc, tui::MakeChannelPost(Id()), work_, false);
        return result;
    }

private:
    std::shared_ptr<NearestWork_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
};

} // namespace

// Shows the dialog, waits for the worker, then takes the hits. The wait comes before the result is
// looked at, so on a cancel too the worker has finished with the source and the record when this
// returns.
std::vector<NearestHit_t> RunNearestProgress(const std::shared_ptr<NearestWork_t>& work, std::uint32_t delayMs)
{
    NearestProgressDialog_t dialog(work, delayMs);
    const bool ok = dialog.DoModal() == pal::gui::kIdOk;
    dialog.StopWorker();
    if (!ok) return {};
    // Moves the hits out of the shared record, which a plain return of a member would copy; the
    // caller should use the returned list and not the record's.
    return std::move(work->hits);
}

// The fields keep a reference to the tree, so the tree has to be declared before them in the class
// and built first.
NearestDialog_t::NearestDialog_t(NearestSource_t& source, FindMapView_t& view, Registry_t& settings,
                                 const geo::Position_t& reference, DistanceUnit_t unit, bool includeWaypoints, QWidget* parent)
    : FindDialogBase_t(view, settings, parent),
      source_(source),
      reference_(reference),
      tree_(std::make_unique<mpl::MdbSearchParameters_t>(includeWaypoints)),
      fields_(this, *tree_, unit, kNearestDefaultUnits)
{
    fields_.type = settings.nearestType.Get();
    fields_.subtype = settings.nearestSubtype.Get();
    // Without a stored distance the default is written to the settings first, so the read below
    // finds a value in whole steps of the quantiser.
    if (!settings.nearestSearchDistance.GetKey().HasValue(settings.nearestSearchDistance.GetName()))
        settings.nearestSearchDistance.Set(QuantiseDistance(kNearestDefaultUnits * unit.MetresPerUnit()));
    fields_.distance = settings.nearestSearchDistance.Get();
    fields_.text->setText(QString::fromStdString(settings.nearestContaining.Get()));
    KeepPosition("Nearest");
    Build();
}

// Takes the category, distance and text from the favourite instead of the settings. The copy kept
// in favorite_ also marks the mode: it gives the window its title, makes Open search at once and
// stops OnFind from storing the choices.
NearestDialog_t::NearestDialog_t(NearestSource_t& source, FindMapView_t& view, Registry_t& settings,
                                 const geo::Position_t& reference, DistanceUnit_t unit, const Favorite_t& favorite,
                                 bool includeWaypoints, QWidget* parent)
    : FindDialogBase_t(view, settings, parent),
      source_(source),
      reference_(reference),
      tree_(std::make_unique<mpl::MdbSearchParameters_t>(includeWaypoints)),
      fields_(this, *tree_, unit, kNearestDefaultUnits),
      favorite_(favorite)
{
    fields_.type = favorite.type;
    fields_.subtype = favorite.subtype;
    fields_.distance = favorite.distance;
    fields_.text->setText(QString::fromStdString(favorite.searchText));
    KeepPosition("Nearest");
    Build();
}

NearestDialog_t::~NearestDialog_t() = default;

// Called last by both constructors, since the combos and the distance edit are filled from the
// values they have just set.
void NearestDialog_t::Build()
{
    // The distances and bearings are those from the point searched around, which need not be
    // the map's centre (a search near a clicked point, a stop or a favourite's place).
    MeasureFrom(reference_);
    setObjectName("6202");
    setWindowTitle(favorite_ ? QString::fromStdString(favorite_->name) : ResourceText(kNearestTitle));
    layout_ = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    find_ = new QPushButton(ResourceText(kNearestFindButtonText));
    find_->setObjectName("6252");
    // Push buttons in a dialog are auto-default in Qt and would react to Enter by themselves; here
    // the event filter decides what Enter does.
    find_->setAutoDefault(false);
    auto* containingRow = new QHBoxLayout;
    containingRow->addWidget(fields_.text, 1);
    containingRow->addWidget(find_);
    fields_.AddRows(form, kNearestContainingLabel, containingRow);
    layout_->addLayout(form);
    layout_->addWidget(List(), 1);
    layout_->addWidget(Buttons());
    // Filled before the type combo is connected below, so that selecting the first entries does
    // not count as a change made by the user.
    FillCategoryCombos();
    fields_.ShowDistance();
    connect(fields_.typeCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (fields_.TakeType()) OnSearchTypeChanged();
    });
    connect(find_, &QPushButton::clicked, this, &NearestDialog_t::OnFind);
    // A key press goes to the widget that has the focus, so the filter sits on each of these and
    // not just on the dialog.
    for (QWidget* w : {static_cast<QWidget*>(fields_.typeCombo), static_cast<QWidget*>(fields_.subtypeCombo),
                       static_cast<QWidget*>(fields_.distanceEdit), static_cast<QWidget*>(fields_.text),
                       static_cast<QWidget*>(List())})
        w->installEventFilter(this);
    resize(520, 520);
}

void NearestDialog_t::Open()
{
    // Kept out of the constructor because the search calls the virtual RunSearch, which would not
    // reach a derived class's version during construction.
    if (favorite_) OnFind();
}

void NearestDialog_t::FillCategoryCombos()
{
    fields_.Fill();
}

void NearestDialog_t::ApplyDistance()
{
    fields_.ApplyDistance();
}

std::string NearestDialog_t::Containing() const
{
    return fields_.text->text().toStdString();
}

Favorite_t NearestDialog_t::CurrentSearch() const
{
    // The distance is the value last kept, while the text is read from its edit at the moment of
    // the call.
    return Favorite_t(favorite_ ? favorite_->name : std::string(), Type(), Subtype(), Distance(), Containing());
}

void NearestDialog_t::OnFind()
{
    if (!find_->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out: the early return for a favourite, the normal end and
    // an exception from the search.
    struct Restore_t {
        ~Restore_t() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Empties the list first, so that the previous results are not left standing while the new
    // search runs.
    ShowResults({}, false);
    // Has to precede the search and the storing of the settings, as both read the kept distance
    // and not the edit's text.
    ApplyDistance();
    // Nearest first, as the search gave them, the nearest one shown on the map.
    ShowResults(RunSearch(), false);
    List()->sortByColumn(1, Qt::AscendingOrder);
    List()->header()->setSortIndicatorShown(true);
    // Chosen after the sort, because item 0 is the nearest place only then; an empty list has no
    // item to select.
    if (!Results().empty()) List()->setCurrentItem(List()->topLevelItem(0));
    if (favorite_) return;
    // Reached after a cancelled or empty search as well, so the choices are remembered even when
    // nothing was listed.
    settings_.nearestType.Set(Type());
    settings_.nearestSubtype.Set(Subtype());
    settings_.nearestSearchDistance.Set(Distance());
    settings_.nearestContaining.Set(Containing());
}

// Packs the current choices into a work record, runs it behind the progress dialog and turns each
// hit into a result. A cancelled or failed search gives an empty list, just like one that found
// nothing.
std::vector<FindResult_t> NearestDialog_t::RunSearch()
{
    std::vector<FindResult_t> results;
    if (!source_.HasOpenMap()) return results;
    auto work = std::make_shared<NearestWork_t>();
    // A plain pointer is enough, as RunNearestProgress returns only after the worker has ended and
    // the dialog holds the source by reference throughout.
    work->source = &source_;
    work->query.centre = reference_;
    work->query.radius = QuantiseDistance(Distance());
    work->query.categories = tree_->BuildTypeFilter(static_cast<mpl::Items_t>(Type()), static_cast<mpl::Items_t>(Subtype()));
    work->query.text = Containing();
    work->query.maxCount = settings_.ResultLimit();
    const std::vector<NearestHit_t> hits = RunNearestProgress(work);
    const std::uint32_t kind = GetFeatureSearchKind(Type());
    // The product is asked for only when there are hits; the 0 is never put into a result, because
    // the loop below then has nothing to do.
    const std::uint32_t product = hits.empty() ? 0 : source_.ProductCode();
    results.reserve(hits.size());
    for (const NearestHit_t& hit : hits) results.push_back(MakeNearestResult(hit, product, kind));
    return results;
}

void NearestDialog_t::OnPreferencesDone()
{
    // The kept distance is in metres and is not changed here, so a new unit alters how it is
    // written and not how far the search reaches.
    if (unitSource_) fields_.SetUnit(unitSource_());
    fields_.ShowDistance();
}

bool NearestDialog_t::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter with Ctrl or Shift is left to the base class. The keypad modifier is not tested,
        // so the Enter key of the number pad counts as plain Enter.
        if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0) {
            // In the list Enter takes the selected result; anywhere else it runs Find.
            if (watched == List()) {
                if (Buttons()->button(QDialogButtonBox::Ok)->isEnabled()) accept();
            } else {
                // Applied here as well as in OnFind, so the typed distance is kept even when the
                // Find button is disabled and the click does nothing.
                if (watched == fields_.distanceEdit) ApplyDistance();
                find_->click();
            }
            // The key is used up even when OK is disabled, so it does not travel on to the
            // dialog's own handling of Enter.
            return true;
        }
    }
    return FindDialogBase_t::eventFilter(watched, event);
}

// Hands out a reference to one shared function, so assigning to it changes how the dialog is run
// for every later caller; until then it is a plain exec.
std::function<int(NearestDialog_t&)>& NearestDialog_t::Runner()
{
    static std::function<int(NearestDialog_t&)> runner = [](NearestDialog_t& d) { return d.exec(); };
    return runner;
}

} // namespace fnd
