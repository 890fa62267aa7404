#include "fnd/dlg/FND_FindNameDialog.h"

#include "fnd/FND_JpnAddressSearch.h"
#include "fnd/FND_MapCitySearch.h"
#include "fnd/FND_NameSearch.h"
#include "fnd/FND_RecentResults.h"
#include "fnd/FND_ResultComparison.h"
#include "fnd/FND_WaypointSearch.h"
#include "fnd/dlg/FND_FeaturePage.h"
#include "fnd/dlg/FND_JpnAddressPage.h"
#include "fnd/dlg/FND_NameProgressDialog.h"
#include "fnd/dlg/FND_SpellFindDialog.h"
#include "fnd/dlg/FND_SuggestEdit.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_Resource.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ctime>

namespace fnd {

namespace {

constexpr std::uint32_t kNoResultsText = 7203;
constexpr std::uint32_t kStreetNotFound = 7209;
constexpr std::uint32_t kPlaceNotFound = 7215;
constexpr std::uint32_t kNoMapInstalled = 7350;
constexpr std::uint32_t kWaypointButtonText = 9151;
constexpr std::uint32_t kWaypointType = 201, kAddressType = 203, kIntersectionType = 204, kMapCityType = 205,
                        kJpnAddressType = 207;

QString Text(std::uint32_t id)
{
    return ResourceText(id);
}

std::string Std(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

// A row of the results list; sorts by its column through the result comparer: names, then
// distance; distance, then name; bearing, then distance.
class ResultItem_t : public QTreeWidgetItem {
public:
    ResultItem_t(int index, const FindResult_t& result, double distance, double bearing)
        : index_(index), distance_(distance), bearing_(bearing)
    {
        const std::string name = result.GetDisplayName();
        const ResultComparison_t& c = ResultComparison_t::Instance();
        key_ = c.HasSortTable() ? c.NameKey(name) : name;
        setText(0, QString::fromStdString(name));
        setText(1, QString::number(distance / 1000.0, 'f', distance < 10000 ? 2 : 1) + " km");
        setText(2, QString::number(bearing, 'f', 0) + QChar(0x00B0));
        setData(0, Qt::UserRole, index);
    }
    int Index() const noexcept { return index_; }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* o = dynamic_cast<const ResultItem_t*>(&other);
        if (!o) return false;
        const ResultComparison_t& c = ResultComparison_t::Instance();
        const auto names = [&] { return c.HasSortTable() ? c.CompareNameKeys(key_, o->key_) : key_.compare(o->key_); };
        int order = 0;
        switch (treeWidget() ? treeWidget()->sortColumn() : 0) {
        case 1: order = ResultComparison_t::CompareDistances(distance_, o->distance_); if (!order) order = names(); break;
        case 2: order = ResultComparison_t::CompareBearings(bearing_, o->bearing_); if (!order) order = ResultComparison_t::CompareDistances(distance_, o->distance_); break;
        default: order = names(); if (!order) order = ResultComparison_t::CompareDistances(distance_, o->distance_); break;
        }
        return order < 0;
    }

private:
    int index_;
    std::string key_;  // the name in the sort table's code page
    double distance_, bearing_;
};


} // namespace

QString ResourceText(std::uint32_t id)
{
    return QString::fromStdString(win::LoadResourceString(id, __FILE__, __LINE__).GetText());
}

void SetUpResultsList(QTreeWidget* list)
{
    list->setColumnCount(3);
    list->setHeaderLabels({QObject::tr("Name"), QObject::tr("Distance"), QObject::tr("Bearing")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(false);
    list->setObjectName("6255");
}


void ResultsList_t::Fill(const std::vector<FindResult_t>& results)
{
    list_->setSortingEnabled(false);
    list_->clear();
    if (results.empty()) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, Text(kNoResultsText));
        row->setFlags(Qt::NoItemFlags);
        return;
    }
    const geo::Position_t from = view_.Reference();
    for (std::size_t i = 0; i < results.size(); ++i) {
        const geo::Vector_t v(geo::PositionPair_t(from, results[i].GetPosition()));
        list_->addTopLevelItem(new ResultItem_t(static_cast<int>(i), results[i], v.GetDistance(), v.GetBearing()));
    }
    // The order the search gave (the best match first) until the user sorts by a column.
    list_->setSortingEnabled(true);
    list_->header()->setSortIndicatorShown(false);
}

void ResultsList_t::Select(int index)
{
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const auto* item = dynamic_cast<const ResultItem_t*>(list_->topLevelItem(row));
        if (item && item->Index() == index) {
            list_->setCurrentItem(list_->topLevelItem(row));
            return;
        }
    }
    list_->clearSelection();
}

int ResultsList_t::Selected() const
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return -1;
    const auto* item = dynamic_cast<const ResultItem_t*>(selected.front());
    return item ? item->Index() : -1;
}

std::function<int(FindNameDialog_t&)>& FindNameDialog_t::Runner()
{
    static std::function<int(FindNameDialog_t&)> runner = [](FindNameDialog_t& d) { return d.exec(); };
    return runner;
}

std::function<void(QWidget*, const QString&)>& FindNameDialog_t::Message()
{
    static std::function<void(QWidget*, const QString&)> message = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, Text(7218), text);
    };
    return message;
}

FindDialogBase_t::FindDialogBase_t(FindMapView_t& view, Registry_t& settings, QWidget* parent)
    : QDialog(parent), view_(view), settings_(settings), list_(new QTreeWidget(this), view)
{
    SetUpResultsList(list_.Widget());
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons_->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    ok_->setAutoDefault(false);
    buttons_->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    waypoint_ = buttons_->addButton(Text(kWaypointButtonText), QDialogButtonBox::ActionRole);
    waypoint_->setObjectName("8879");
    waypoint_->setAutoDefault(false);
    waypoint_->setEnabled(false);
    waypoint_->hide();
    connect(waypoint_, &QPushButton::clicked, this, [this] {
        const int index = list_.Selected();
        if (index >= 0 && waypointAction_) waypointAction_(results_[static_cast<std::size_t>(index)]);
    });
    connect(buttons_, &QDialogButtonBox::accepted, this, &FindDialogBase_t::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &FindDialogBase_t::reject);
    connect(list_.Widget(), &QTreeWidget::itemSelectionChanged, this, [this] { OnSelected(list_.Selected()); });
    connect(list_.Widget(), &QTreeWidget::itemDoubleClicked, this, [this] {
        if (list_.Selected() >= 0) accept();
    });
    view_.Remember();
}

void FindDialogBase_t::ShowResults(std::vector<FindResult_t> results, bool selectFirst)
{
    results_ = std::move(results);
    list_.Fill(results_);
    chosen_.reset();
    ok_->setEnabled(false);
    waypoint_->setEnabled(false);
    if (selectFirst && !results_.empty()) list_.Widget()->setCurrentItem(list_.Widget()->topLevelItem(0));
}

void FindDialogBase_t::SetWaypointAction(std::function<void(FindResult_t&)> action)
{
    waypointAction_ = std::move(action);
    waypoint_->setVisible(static_cast<bool>(waypointAction_));
}

void FindDialogBase_t::SetOkText(const QString& text)
{
    ok_->setText(text);
}

void FindDialogBase_t::OnSelected(int index)
{
    const bool selected = index >= 0 && index < static_cast<int>(results_.size());
    ok_->setEnabled(selected);
    waypoint_->setEnabled(selected);
    if (selected) view_.Show(results_[static_cast<std::size_t>(index)]);
}

void FindDialogBase_t::accept()
{
    const int index = list_.Selected();
    if (index < 0) return;
    FindResult_t result = results_[static_cast<std::size_t>(index)];
    // The user's own waypoints are found again on their page; the recent results keep places.
    if (result.searchType != FindResult_t::Waypoint)
        AddRecentResult(settings_.recentResults, result, settings_.RecentLimit(), static_cast<std::int64_t>(std::time(nullptr)));
    chosen_ = std::move(result);
    QDialog::accept();
}

void FindDialogBase_t::reject()
{
    chosen_.reset();
    view_.Restore();
    QDialog::reject();
}

void FindDialogBase_t::KeepPosition(const std::string& name)
{
    positionKey_ = name;
}

namespace {

constexpr const char* kPositionValue = "Position";

std::int32_t PositionField(const std::string& bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(v);
}

} // namespace

void FindDialogBase_t::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (positioned_ || positionKey_.empty()) return;
    positioned_ = true;
    std::optional<pal::RegData_t> data;
    try {
        data = win::RegKey_t(settings_.key, positionKey_, win::RegKey_t::KeyCreator_t()).TryQueryValue(kPositionValue);
    } catch (const std::exception&) {
        return;
    }
    if (!data || data->type != win::kRegBinary || data->bytes.size() != 16) return;
    const std::string bytes(data->bytes.begin(), data->bytes.end());
    const QRect stored(QPoint(PositionField(bytes, 0), PositionField(bytes, 4)),
                       QPoint(PositionField(bytes, 8) - 1, PositionField(bytes, 12) - 1));
    // A place off every screen (a monitor since removed) is not taken.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (stored.width() <= 0 || stored.height() <= 0 || !screen || !screen->virtualGeometry().intersects(stored)) return;
    move(stored.topLeft());
    resize(stored.size().expandedTo(minimumSizeHint()) - (frameGeometry().size() - size()));
}

void FindDialogBase_t::done(int result)
{
    if (positioned_ && !positionKey_.empty()) {
        const QRect r = frameGeometry();
        std::uint8_t bytes[16];
        const std::int32_t fields[4] = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        for (std::size_t f = 0; f < 4; ++f)
            for (std::size_t i = 0; i < 4; ++i)
                bytes[f * 4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(fields[f]) >> (8 * i));
        try {
            win::RegKey_t(settings_.key, positionKey_, win::RegKey_t::KeyCreator_t())
                .SetValue(kPositionValue, win::kRegBinary, bytes, sizeof bytes);
        } catch (const std::exception&) {
            // The place is a convenience: a settings store that cannot take it loses only that.
        }
    }
    QDialog::done(result);
}

FindNameDialog_t::FindNameDialog_t(mpl::MapDirectory_t& directory, FindMapView_t& view, Registry_t& settings, int page,
                                   QWidget* parent, const udb::Database_t* waypoints, std::uint32_t productCode)
    : FindDialogBase_t(view, settings, parent),
      directory_(directory),
      waypoints_(waypoints != nullptr && !waypoints->HasNoUserWaypoints() ? waypoints : nullptr),
      productCode_(productCode)
{
    KeepPosition("Name");
    setWindowTitle(Text(7218));
    setObjectName("6205");
    ResultComparison_t::Instance().SetDirectory(directory_);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget;
    pages_->addTab(MakeAddressPage(), tr("Address"));
    pages_->addTab(MakeIntersectionPage(), tr("Intersection"));
    if (waypoints_) pages_->addTab(MakeWaypointPage(), tr("My Waypoints"));
    layout->addWidget(pages_);
    placeBox_ = MakePlaceBox();
    layout->addWidget(placeBox_);
    find_ = new QPushButton(tr("&Find"));
    find_->setObjectName("6275");
    find_->setAutoDefault(true);
    find_->setDefault(true);
    layout->addWidget(find_, 0, Qt::AlignRight);
    layout->addWidget(List(), 1);
    layout->addWidget(Buttons());
    connect(find_, &QPushButton::clicked, this, [this] {
        const QString problem = Find();
        if (!problem.isEmpty()) Message()(this, problem);
    });
    pages_->setCurrentIndex(page == kWaypointPage && waypoints_ ? kWaypointPage
                            : page == kIntersectionPage             ? kIntersectionPage
                                                                    : kAddressPage);
    FocusFirstField();
    connect(pages_, &QTabWidget::currentChanged, this, [this] { FocusFirstField(); });
    resize(520, 560);
}

// Typing goes into the page's first field when the dialog opens and when the page changes (not
// into the page tabs).
void FindNameDialog_t::FocusFirstField()
{
    // The place a street is in means nothing to the city and Japanese address pages.
    QWidget* const current = pages_->currentWidget();
    placeBox_->setVisible(current != cityPage_ && current != jpnPage_);
    if (auto* page = qobject_cast<NamePage_t*>(current)) {
        placeBox_->setVisible(page->UsesPlace());
        page->Activated();
        page->FirstField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (jpnPage_ != nullptr && current == jpnPage_) {
        jpnPage_->Prefecture()->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cityPage_ != nullptr && pages_->currentWidget() == cityPage_) {
        mapCity_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const int page = pages_->currentIndex();
    QWidget* first = page == kIntersectionPage ? static_cast<QWidget*>(streets_[1])
                     : page == kWaypointPage   ? static_cast<QWidget*>(waypointName_)
                                               : static_cast<QWidget*>(number_);
    if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
}

FindNameDialog_t::~FindNameDialog_t() = default;

QWidget* FindNameDialog_t::MakeAddressPage()
{
    auto* page = new QWidget;
    page->setObjectName("6210");
    auto* form = new QFormLayout(page);
    number_ = new QLineEdit(QString::fromStdString(settings_.streetNumber.Get()));
    number_->setObjectName("6281");
    streets_[0] = new SuggestEdit_t;
    streets_[0]->setText(QString::fromStdString(settings_.firstStreetFullName.Get()));
    form->addRow(tr("House &number:"), number_);
    form->addRow(tr("&Street:"), WithSpellButton(streets_[0], 6280));
    return page;
}

QWidget* FindNameDialog_t::MakeIntersectionPage()
{
    auto* page = new QWidget;
    page->setObjectName("6211");
    auto* form = new QFormLayout(page);
    streets_[1] = new SuggestEdit_t;
    streets_[1]->setText(QString::fromStdString(settings_.firstStreetFullName.Get()));
    streets_[2] = new SuggestEdit_t;
    streets_[2]->setText(QString::fromStdString(settings_.secondStreetFullName.Get()));
    form->addRow(tr("&First street:"), WithSpellButton(streets_[1], 6280));
    form->addRow(tr("S&econd street:"), WithSpellButton(streets_[2], 6282));
    return page;
}

QWidget* FindNameDialog_t::WithSpellButton(SuggestEdit_t* street, int id)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* spell = new QPushButton(tr("Spell..."));
    spell->setObjectName(QString::number(id));
    spell->setAutoDefault(false);
    layout->addWidget(street, 1);
    layout->addWidget(spell);
    connect(spell, &QPushButton::clicked, this, [this, street] {
        SpellFindStreetDialog_t dialog(directory_, settings_, Std(street), this);
        if (SpellFindStreetDialog_t::Runner()(dialog) == QDialog::Accepted) street->setText(QString::fromStdString(dialog.Chosen()));
    });
    return row;
}

QWidget* FindNameDialog_t::MakeWaypointPage()
{
    auto* page = new QWidget;
    page->setObjectName("6209");
    auto* form = new QFormLayout(page);
    waypointName_ = new QLineEdit;
    waypointName_->setObjectName("6270");
    form->addRow(tr("&Name:"), waypointName_);
    return page;
}

QWidget* FindNameDialog_t::MakePlaceBox()
{
    auto* box = new QGroupBox(tr("Place"));
    auto* form = new QFormLayout(box);
    city_ = new SuggestEdit_t;
    city_->setObjectName("6291");
    city_->setText(QString::fromStdString(settings_.addressCityName.Get()));
    state_ = new SuggestEdit_t;
    state_->setText(QString::fromStdString(settings_.stateEditName.Get()));
    state_->setObjectName("6292");
    country_ = new SuggestEdit_t;
    country_->setText(QString::fromStdString(settings_.countryEditName.Get()));
    country_->setObjectName("6293");
    postal_ = new QLineEdit(QString::fromStdString(settings_.postalCode.Get()));
    postal_->setObjectName("6294");
    form->addRow(tr("&City:"), city_);
    form->addRow(tr("S&tate:"), state_);
    form->addRow(tr("C&ountry:"), country_);
    form->addRow(tr("&Postal code:"), postal_);
    const std::size_t max = settings_.maxAutoComplete.Get();
    const auto streets = [this](const std::string& text, std::size_t n) { return StreetNames(directory_, text, n); };
    for (SuggestEdit_t* street : streets_) street->SetSearch(streets, max, true);
    city_->SetSearch([this](const std::string& text, std::size_t n) { return CityNames(directory_, text, n); }, max, true);
    state_->SetSearch([this](const std::string& text, std::size_t n) { return PlaceNames(directory_, text, n, true); }, max, true);
    country_->SetSearch([this](const std::string& text, std::size_t n) { return PlaceNames(directory_, text, n, false); }, max,
                        true);
    return box;
}

void FindNameDialog_t::StoreSettings(int page)
{
    // Only what a search was started with is remembered for the next time.
    if (page == kAddressPage) {
        settings_.streetNumber.Set(Std(number_));
        settings_.firstStreetFullName.Set(Std(streets_[0]));
        settings_.nameType.Set(kAddressType);
    } else {
        settings_.firstStreetFullName.Set(Std(streets_[1]));
        settings_.secondStreetFullName.Set(Std(streets_[2]));
        settings_.nameType.Set(kIntersectionType);
    }
    settings_.addressCityName.Set(Std(city_));
    settings_.stateEditName.Set(Std(state_));
    settings_.countryEditName.Set(Std(country_));
    settings_.postalCode.Set(Std(postal_));
}

void FindNameDialog_t::AddMapCityPage(std::shared_ptr<mpl::Map_t> map, bool show)
{
    if (!map || !map->IsOpen() || cityPage_ != nullptr) return;
    cityMap_ = std::move(map);
    cityPage_ = new QWidget;
    cityPage_->setObjectName("6212");
    auto* form = new QFormLayout(cityPage_);
    mapCity_ = new SuggestEdit_t;
    mapCity_->setObjectName("6270");
    mapCity_->setText(QString::fromStdString(settings_.featureCityName.Get()));
    mapCity_->SetSearch([this](const std::string& text, std::size_t n) { return MapCityNames(*cityMap_, text, n); },
                        settings_.maxAutoComplete.Get(), false);
    form->addRow(tr("C&ity:"), mapCity_);
    pages_->addTab(cityPage_, tr("City"));
    if (show) pages_->setCurrentWidget(cityPage_);
}

void FindNameDialog_t::AddJpnAddressPage(std::shared_ptr<mpl::Map_t> map, bool show)
{
    if (!map || !HasJpnAddresses(*map) || jpnPage_ != nullptr) return;
    jpnPage_ = new JpnAddressPage_t(std::move(map), settings_.maxAutoComplete.Get());
    pages_->addTab(jpnPage_, tr("Japanese address"));
    if (show) pages_->setCurrentWidget(jpnPage_);
}

QString FindNameDialog_t::Find()
{
    for (SuggestEdit_t* edit : {streets_[0], streets_[1], streets_[2], city_, state_, country_}) edit->Flush();
    if (auto* page = qobject_cast<NamePage_t*>(pages_->currentWidget())) return RunNamePage(*page);
    if (jpnPage_ != nullptr && pages_->currentWidget() == jpnPage_) {
        // The map's own tables, searched here; the search stops at the result limit.
        settings_.nameType.Set(kJpnAddressType);
        settings_.nameSubtype.Set(0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore_t {
            ~Restore_t() { QApplication::restoreOverrideCursor(); }
        } restore;
        try {
            ShowResults(jpnPage_->Find(settings_.ResultLimit()));
        } catch (const glo::Exception_t& e) {
            // A damaged table: what it says, and no results.
            ShowResults({});
            return QString::fromStdString(e.what());
        }
        return QString();
    }
    if (cityPage_ != nullptr && pages_->currentWidget() == cityPage_) {
        // The cities of the map's own tables, searched here (the table is small).
        mapCity_->Flush();
        settings_.featureCityName.Set(Std(mapCity_));
        settings_.nameType.Set(kMapCityType);
        settings_.nameSubtype.Set(0);
        ShowResults(FindMapCities(cityMap_, Std(mapCity_), settings_.ResultLimit(), productCode_));
        return QString();
    }
    const int page = pages_->currentIndex();
    if (page == kWaypointPage) {
        settings_.nameType.Set(kWaypointType);
        ShowResults(FindWaypoints(*waypoints_, Std(waypointName_), settings_.ResultLimit(), productCode_));
        return QString();
    }
    StoreSettings(page);
    try {
        return RunSearch(page);
    } catch (const glo::Exception_t& e) {
        ShowResults({});
        return QString::fromStdString(e.what());
    }
}

QString FindNameDialog_t::RunSearch(int page)
{
    auto work = std::make_shared<NameSearchWork_t>();
    work->directory = &directory_;
    work->limit = settings_.ResultLimit();
    const auto street = [this](SuggestEdit_t* edit) { return FindStreet(directory_, Std(edit)); };
    const std::optional<mpl::FoundStreet_t> first = street(page == kAddressPage ? streets_[0] : streets_[1]);
    if (!first) return Text(kStreetNotFound);
    work->first = *first;
    if (page == kIntersectionPage) {
        const std::optional<mpl::FoundStreet_t> second = street(streets_[2]);
        if (!second) return Text(kStreetNotFound);
        work->second = *second;
    }
    work->houseNumber = Std(number_);
    const std::string city = Std(city_), state = Std(state_), country = Std(country_), postal = Std(postal_);
    work->candidates = mpl::MakeCscFilter(directory_, postal, city, state, country);
    if (!work->candidates.IsFound()) {
        if (!city.empty() || !state.empty() || !country.empty() || (!postal.empty() && !country.empty()))
            return Text(kPlaceNotFound);
        work->candidates.SelectAll(directory_);
    }
    // Maps of the product that are not installed cannot be searched.
    const mpl::MapNumberSet_t installed = InstalledMapNumbers(directory_);
    if (installed.empty()) return Text(kNoMapInstalled);
    work->candidates.Restrict(installed);
    const std::uint8_t level = work->candidates.Kind();
    if (page == kAddressPage) work->addressStrategy = MakeAddressStrategy(level, state, country);
    else work->intersectionStrategy = MakeIntersectionStrategy(level, state, country);
    const NameProgressDialog_t::Kind_t kind =
        page == kAddressPage ? NameProgressDialog_t::Kind_t::kAddress : NameProgressDialog_t::Kind_t::kIntersection;
    NameProgressDialog_t::Run(nullptr, kind, work);
    ShowResults(work->results);
    return QString();
}


} // namespace fnd
