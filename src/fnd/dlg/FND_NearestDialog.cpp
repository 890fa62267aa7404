// FND_NearestDialog.cpp - the nearest dialog and the progress dialog of its search.

#include "fnd/dlg/FND_NearestDialog.h"

#include "dio/DIO_Thread.h"
#include "err/ERR_FatalDialog.h"
#include "fnd/FND_ResultComparison.h"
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

#include <chrono>
#include <cmath>
#include <thread>

namespace fnd {

namespace {

constexpr std::uint32_t kNearestFindTitle = 7218;
constexpr std::uint32_t kNearestText = 7219;
constexpr std::uint32_t kNearestTitle = 7222;
constexpr std::uint32_t kNearestCategoryLabel = 477;
constexpr std::uint32_t kNearestWithinLabel = 7225;
constexpr std::uint32_t kNearestContainingLabel = 7226;
constexpr std::uint32_t kNearestFindButtonText = 7227;
constexpr double kNearestDefaultUnits = 10.0;

QString NrstText(std::uint32_t id)
{
    return QString::fromStdString(win::LoadResourceString(id, __FILE__, __LINE__).GetText());
}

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
            const std::vector<std::shared_ptr<mpl::Map_t>> maps =
                work->source->OpenMaps(work->query.centre, work->query.radius, &access.GetTerminateEvent());
            std::vector<NearestHit_t> hits = SearchNearestPoints(maps, work->query, cancelled);
            if (access.IsTerminated()) return;
            work->hits = std::move(hits);
            progress.SetDone();
            progress.End();
        },
        "FND_NearestThread");
}

class NearestProgressDialog_t : public tui::ProgressDlg_t {
public:
    NearestProgressDialog_t(std::shared_ptr<NearestWork_t> work, std::uint32_t delayMs)
        : tui::ProgressDlg_t(nullptr, delayMs, tui::kBarIndefinite, tui::kProgressTemplate, std::make_unique<err::FatalDialog_t>()),
          work_(std::move(work))
    {
    }
    ~NearestProgressDialog_t() override
    {
        try {
            StopWorker();
        } catch (...) {
            // The destructor reports nothing.
        }
    }
    NearestProgressDialog_t(const NearestProgressDialog_t&) = delete;
    NearestProgressDialog_t& operator=(const NearestProgressDialog_t&) = delete;

    void StopWorker() override
    {
        if (!thread_) return;
        // The worker reads the maps and writes the hits: it is waited for until it has ended (it
        // polls the cancel between maps and points and inside each map's scan).
        while (!thread_->Stop(1000)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        thread_.reset();
    }

protected:
    bool OnInitDialog() override
    {
        const bool result = tui::ProgressDlg_t::OnInitDialog();
        SetTitle(win::LoadResourceString(kNearestFindTitle, __FILE__, __LINE__).GetText());
        SetItemText(tui::kProgressText3, win::LoadResourceString(kNearestText, __FILE__, __LINE__).GetText());
        thread_ = std::make_unique<dio::Thread_t>(&NearestThreadProc, tui::MakeChannelPost(Id()), work_, false);
        return result;
    }

private:
    std::shared_ptr<NearestWork_t> work_;
    std::unique_ptr<dio::Thread_t> thread_;
};

std::int32_t ComboCode(const QComboBox* combo, int index)
{
    return static_cast<std::int32_t>(combo->itemData(index).toLongLong());
}

} // namespace

std::vector<NearestHit_t> RunNearestProgress(const std::shared_ptr<NearestWork_t>& work, std::uint32_t delayMs)
{
    NearestProgressDialog_t dialog(work, delayMs);
    const bool ok = dialog.DoModal() == pal::gui::kIdOk;
    dialog.StopWorker();
    if (!ok) return {};
    return std::move(work->hits);
}

NearestDialog_t::NearestDialog_t(NearestSource_t& source, FindMapView_t& view, Registry_t& settings,
                                 const geo::Position_t& reference, DistanceUnit_t unit, bool includeWaypoints, QWidget* parent)
    : FindDialogBase_t(view, settings, parent),
      source_(source),
      reference_(reference),
      unit_(unit),
      type_(settings.nearestType.Get()),
      subtype_(settings.nearestSubtype.Get()),
      tree_(std::make_unique<mpl::MdbSearchParameters_t>(includeWaypoints))
{
    if (!settings.nearestSearchDistance.GetKey().HasValue(settings.nearestSearchDistance.GetName()))
        settings.nearestSearchDistance.Set(QuantiseDistance(kNearestDefaultUnits * unit_.MetresPerUnit()));
    distance_ = settings.nearestSearchDistance.Get();
    Build();
    containing_->setText(QString::fromStdString(settings.nearestContaining.Get()));
}

NearestDialog_t::NearestDialog_t(NearestSource_t& source, FindMapView_t& view, Registry_t& settings,
                                 const geo::Position_t& reference, DistanceUnit_t unit, const Favorite_t& favorite,
                                 bool includeWaypoints, QWidget* parent)
    : FindDialogBase_t(view, settings, parent),
      source_(source),
      reference_(reference),
      unit_(unit),
      type_(favorite.type),
      subtype_(favorite.subtype),
      distance_(favorite.distance),
      tree_(std::make_unique<mpl::MdbSearchParameters_t>(includeWaypoints)),
      favorite_(favorite)
{
    Build();
    containing_->setText(QString::fromStdString(favorite.searchText));
}

NearestDialog_t::~NearestDialog_t() = default;

void NearestDialog_t::Build()
{
    setObjectName("6202");
    setWindowTitle(favorite_ ? QString::fromStdString(favorite_->name) : NrstText(kNearestTitle));
    layout_ = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    typeCombo_ = new QComboBox;
    typeCombo_->setObjectName("6250");
    subtypeCombo_ = new QComboBox;
    subtypeCombo_->setObjectName("6251");
    distanceEdit_ = new QLineEdit;
    distanceEdit_->setObjectName("6256");
    unitLabel_ = new QLabel;
    unitLabel_->setObjectName("6257");
    containing_ = new QLineEdit;
    containing_->setObjectName("6258");
    find_ = new QPushButton(NrstText(kNearestFindButtonText));
    find_->setObjectName("6252");
    find_->setAutoDefault(false);
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(distanceEdit_, 1);
    distanceRow->addWidget(unitLabel_);
    form->addRow(NrstText(kNearestCategoryLabel), typeCombo_);
    form->addRow(QString(), subtypeCombo_);
    form->addRow(NrstText(kNearestWithinLabel), distanceRow);
    auto* containingRow = new QHBoxLayout;
    containingRow->addWidget(containing_, 1);
    containingRow->addWidget(find_);
    form->addRow(NrstText(kNearestContainingLabel), containingRow);
    layout_->addLayout(form);
    layout_->addWidget(List(), 1);
    layout_->addWidget(Buttons());
    FillCategoryCombos();
    ShowDistance();
    connect(typeCombo_, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    connect(subtypeCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) subtype_ = ComboCode(subtypeCombo_, index);
    });
    connect(distanceEdit_, &QLineEdit::editingFinished, this, &NearestDialog_t::ApplyDistance);
    connect(find_, &QPushButton::clicked, this, &NearestDialog_t::OnFind);
    for (QWidget* w : {static_cast<QWidget*>(typeCombo_), static_cast<QWidget*>(subtypeCombo_),
                       static_cast<QWidget*>(distanceEdit_), static_cast<QWidget*>(containing_),
                       static_cast<QWidget*>(List())})
        w->installEventFilter(this);
    resize(520, 520);
}

void NearestDialog_t::Open()
{
    if (favorite_) OnFind();
}

void NearestDialog_t::FillCategoryCombos()
{
    if (!tree_->IsValid(static_cast<mpl::Items_t>(type_), static_cast<mpl::Items_t>(subtype_), GetNearestFilter())) {
        type_ = settings_.nearestType.GetDefault().Get();
        subtype_ = settings_.nearestSubtype.GetDefault().Get();
    }
    FillCategoryCombo(typeCombo_, *tree_, GetNearestFilter(), std::locale());
    FillSubcategoryCombo(subtypeCombo_, type_, *tree_, GetNearestFilter(), std::locale());
    SelectComboCode(typeCombo_, type_);
    SelectComboCode(subtypeCombo_, subtype_);
}

void NearestDialog_t::OnTypeChanged()
{
    const int index = typeCombo_->currentIndex();
    if (index < 0) return;
    const std::int32_t type = ComboCode(typeCombo_, index);
    if (type == type_) return;
    type_ = type;
    FillSubcategoryCombo(subtypeCombo_, type_, *tree_, GetNearestFilter(), std::locale());
    subtype_ = static_cast<std::int32_t>(tree_->DefaultSubItem(static_cast<mpl::Items_t>(type_)));
    SelectComboCode(subtypeCombo_, subtype_);
    OnSearchTypeChanged();
}

void NearestDialog_t::ShowDistance()
{
    distanceEdit_->blockSignals(true);
    distanceEdit_->setText(QString::number(distance_ / unit_.MetresPerUnit(), 'f', 2));
    distanceEdit_->blockSignals(false);
    unitLabel_->setText(unit_.Name());
}

void NearestDialog_t::ApplyDistance()
{
    bool ok = false;
    const double units = distanceEdit_->text().trimmed().toDouble(&ok);
    distance_ = ok && std::isfinite(units) ? TypedDistance(units, unit_.MetresPerUnit())
                                           : QuantiseDistance(kNearestDefaultUnits * unit_.MetresPerUnit());
    ShowDistance();
}

std::string NearestDialog_t::Containing() const
{
    return containing_->text().toStdString();
}

Favorite_t NearestDialog_t::CurrentSearch() const
{
    return Favorite_t(favorite_ ? favorite_->name : std::string(), type_, subtype_, distance_, Containing());
}

void NearestDialog_t::OnFind()
{
    if (!find_->isEnabled()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore_t {
        ~Restore_t() { QApplication::restoreOverrideCursor(); }
    } restore;
    ShowResults({}, false);
    ApplyDistance();
    // Nearest first, as the search gave them, the nearest one shown on the map.
    ShowResults(RunSearch(), false);
    List()->sortByColumn(1, Qt::AscendingOrder);
    List()->header()->setSortIndicatorShown(true);
    if (!Results().empty()) List()->setCurrentItem(List()->topLevelItem(0));
    if (favorite_) return;
    settings_.nearestType.Set(type_);
    settings_.nearestSubtype.Set(subtype_);
    settings_.nearestSearchDistance.Set(distance_);
    settings_.nearestContaining.Set(Containing());
}

std::vector<FindResult_t> NearestDialog_t::RunSearch()
{
    std::vector<FindResult_t> results;
    if (!source_.HasOpenMap()) return results;
    auto work = std::make_shared<NearestWork_t>();
    work->source = &source_;
    work->query.centre = reference_;
    work->query.radius = QuantiseDistance(distance_);
    work->query.categories = tree_->BuildTypeFilter(static_cast<mpl::Items_t>(type_), static_cast<mpl::Items_t>(subtype_));
    work->query.text = Containing();
    work->query.maxCount = settings_.ResultLimit();
    const std::vector<NearestHit_t> hits = RunNearestProgress(work);
    const std::uint32_t kind = GetFeatureSearchKind(type_);
    const std::uint32_t product = hits.empty() ? 0 : source_.ProductCode();
    results.reserve(hits.size());
    for (const NearestHit_t& hit : hits) results.push_back(MakeNearestResult(hit, product, kind));
    return results;
}

bool NearestDialog_t::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0) {
            // In the list Enter takes the selected result; anywhere else it runs Find.
            if (watched == List()) {
                if (Buttons()->button(QDialogButtonBox::Ok)->isEnabled()) accept();
            } else {
                if (watched == distanceEdit_) ApplyDistance();
                find_->click();
            }
            return true;
        }
    }
    return FindDialogBase_t::eventFilter(watched, event);
}

std::function<int(NearestDialog_t&)>& NearestDialog_t::Runner()
{
    static std::function<int(NearestDialog_t&)> runner = [](NearestDialog_t& d) { return d.exec(); };
    return runner;
}

} // namespace fnd
