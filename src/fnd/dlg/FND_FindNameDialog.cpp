/*
 * Builds a tabbed search dialog whose tabs depend on what the caller supplies, so the pointer to a
 * page and its fields stays null when that page was not made. Find acts on the current tab:
 * waypoint, map city and Japanese address pages are searched directly, while address and
 * intersection pages pass through StoreSettings and RunSearch. RunSearch turns the typed texts
 * into a work object, hands it to the progress dialog and lists what comes back. Those two pages
 * share one place box for city, state, country and postal code, and the settings supply the first
 * texts of the fields.
 */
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
#include "fnd/dlg/FND_PageLocation.h"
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

// Message ids for RunSearch. The texts of kNearestNumberFound and kPostalCodeNotFound are
// formatted with what the user typed; the others are shown as they stand.
constexpr std::uint32_t kStreetNotFound = 7209;
constexpr std::uint32_t kPlaceNotFound = 7215;
constexpr std::uint32_t kNoMapInstalled = 7350;
constexpr std::uint32_t kNearestNumberFound = 7352;
constexpr std::uint32_t kPostalCodeNotFound = 7353;
constexpr std::uint32_t kNoStreetChosen = 7330;
// Written to settings_.nameType when a search starts, to record which kind it was. They are
// separate from Page_t, whose values select a page of this dialog.
constexpr std::uint32_t kWaypointType = 201, kAddressType = 203, kIntersectionType = 204, kMapCityType = 205,
                        kJpnAddressType = 207;

QString Text(std::uint32_t id)
{
    return ResourceText(id);
}

// Trimming makes a field of blanks count as empty in the tests further down: "  Main St " is read
// as "Main St", and "   " as no entry.
std::string Std(const QLineEdit* edit)
{
    return edit->text().trimmed().toStdString();
}

} // namespace

// Hands out a reference to a function-local static, so assigning to the result replaces the runner
// for later calls until it is assigned again.
std::function<int(FindNameDialog_t&)>& FindNameDialog_t::Runner()
{
    static std::function<int(FindNameDialog_t&)> runner = [](FindNameDialog_t& d) { return d.exec(); };
    return runner;
}

// Replaceable in the same way as Runner. The lambda has no dialog of its own, so the parent of the
// box comes in as an argument.
std::function<void(QWidget*, const QString&)>& FindNameDialog_t::Message()
{
    static std::function<void(QWidget*, const QString&)> message = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, Text(7218), text);
    };
    return message;
}


FindNameDialog_t::FindNameDialog_t(mpl::MapDirectory_t& directory, FindMapView_t& view, Registry_t& settings, int page,
                                   QWidget* parent, const udb::Database_t* waypoints, std::uint32_t productCode)
    : FindNameDialog_t(&directory, view, settings, page, parent, waypoints, productCode)
{
}

// waypoints_ is kept only when the database holds waypoints of the user's own; otherwise it
// becomes null. Later code therefore tests or relies on that one pointer and need not ask the
// database again.
FindNameDialog_t::FindNameDialog_t(mpl::MapDirectory_t* directory, FindMapView_t& view, Registry_t& settings, int page,
                                   QWidget* parent, const udb::Database_t* waypoints, std::uint32_t productCode)
    : FindDialogBase_t(view, settings, parent),
      directory_(directory),
      waypoints_(waypoints != nullptr && !waypoints->HasNoUserWaypoints() ? waypoints : nullptr),
      productCode_(productCode)
{
    KeepPosition("Name");
    setWindowTitle(Text(7218));
    setObjectName("6205");
    if (directory_ != nullptr) ResultComparison_t::Instance().SetDirectory(*directory_);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget;
    // An index without streets (points of interest and cities alone) has no address to find.
    if (directory_ != nullptr && directory_->HasStreets()) {
        addressPage_ = MakeAddressPage();
        intersectionPage_ = MakeIntersectionPage();
        pages_->addTab(addressPage_, tr("Address"));
        pages_->addTab(intersectionPage_, tr("Intersection"));
    }
    if (waypoints_) {
        waypointPage_ = MakeWaypointPage();
        pages_->addTab(waypointPage_, tr("My Waypoints"));
    }
    layout->addWidget(pages_);
    if (directory_ != nullptr) {
        // Made after the pages, because MakePlaceBox attaches the street suggestions to the street
        // fields that already exist. Built earlier, it would find null pointers and the fields
        // would suggest nothing.
        placeBox_ = MakePlaceBox();
        layout->addWidget(placeBox_);
    }
    find_ = new QPushButton(tr("&Find"));
    find_->setObjectName("6275");
    // Enter in a field starts the search. The Clear and Spell buttons turn autoDefault off, since
    // a dialog button with it becomes the default while it has the focus.
    find_->setAutoDefault(true);
    find_->setDefault(true);
    clear_ = new QPushButton(tr("C&lear"));
    clear_->setObjectName("6276");
    clear_->setAutoDefault(false);
    connect(clear_, &QPushButton::clicked, this, [this] { ClearPage(); });
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch(1);
    searchRow->addWidget(clear_);
    searchRow->addWidget(find_);
    layout->addLayout(searchRow);
    layout->addWidget(List(), 1);
    layout->addWidget(Buttons());
    connect(find_, &QPushButton::clicked, this, [this] {
        // Find returns its message instead of showing it, so code that calls Find directly gets
        // the text and no box opens.
        const QString problem = Find();
        if (!problem.isEmpty()) Message()(this, problem);
    });
    // A page value other than the waypoint or intersection one is taken as the address page. If
    // the requested page is missing, the address page is tried next: kWaypointPage without user
    // waypoints ends there. If that is missing too, the tab widget keeps its own current tab.
    QWidget* shown = PageOf(page == kWaypointPage ? kWaypointPage : page == kIntersectionPage ? kIntersectionPage : kAddressPage);
    if (shown == nullptr) shown = PageOf(kAddressPage);
    if (shown != nullptr) pages_->setCurrentWidget(shown);
    // Called by hand because the connection below is made after the first tab has been selected.
    // This way opening the dialog sets the focus and visibility without calling Restore on the
    // place.
    FocusFirstField();
    connect(pages_, &QTabWidget::currentChanged, this, [this] {
        if (location_ != nullptr) location_->Restore();
        FocusFirstField();
    });
    resize(520, 560);
}

// Gives null both for a kind the dialog did not build and for a value outside Page_t, so callers
// must test the result.
QWidget* FindNameDialog_t::PageOf(int kind) const
{
    switch (kind) {
    case kAddressPage: return addressPage_;
    case kIntersectionPage: return intersectionPage_;
    case kWaypointPage: return waypointPage_;
    default: return nullptr;
    }
}

// Compares widgets, not tab indexes, because the tabs vary. Without streets the waypoint page can
// sit at index 0, which is the value of kAddressPage.
int FindNameDialog_t::CurrentKind() const
{
    QWidget* const current = pages_->currentWidget();
    // Needed because PageOf gives null for a missing page. With no tabs at all, the null current
    // widget would equal the missing address page and be reported as kAddressPage.
    if (current == nullptr) return -1;
    for (int kind : {kAddressPage, kIntersectionPage, kWaypointPage})
        if (PageOf(kind) == current) return kind;
    return -1;
}

// Typing goes into the page's first field when the dialog opens and when the page changes (not
// into the page tabs).
void FindNameDialog_t::FocusFirstField()
{
    // The place a street is in means nothing to the city and Japanese address pages.
    QWidget* const current = pages_->currentWidget();
    // Is -1 for the pages added after construction, which are recognised by their own type or
    // pointer below.
    const int kind = CurrentKind();
    if (placeBox_ != nullptr) placeBox_->setVisible(kind == kAddressPage || kind == kIntersectionPage);
    auto* namePage = qobject_cast<NamePage_t*>(current);
    // A point is searched in a city, state and country, not by postal code.
    if (placeForm_ != nullptr) placeForm_->setRowVisible(postal_, namePage == nullptr);
    clear_->setEnabled(namePage == nullptr || namePage->CanClear());
    if (auto* page = namePage) {
        // Replaces the visibility set above, which hid the box because the kind of such a page is
        // -1. The page itself decides whether it is searched within a place.
        if (placeBox_ != nullptr) placeBox_->setVisible(page->UsesPlace());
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
    // The casts give the branches one common type. A field named here exists whenever its kind is
    // current, since it is created together with its page.
    QWidget* first = kind == kIntersectionPage ? static_cast<QWidget*>(streets_[1])
                     : kind == kWaypointPage   ? static_cast<QWidget*>(waypointName_)
                     : kind == kAddressPage    ? static_cast<QWidget*>(number_)
                                               : nullptr;
    if (first != nullptr) first->setFocus(Qt::OtherFocusReason);
}

FindNameDialog_t::~FindNameDialog_t() = default;

// Fills the fields from the last stored search. The street has no suggestions yet; MakePlaceBox
// attaches them.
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
    // Reads the same setting as the street of the address page. StoreSettings writes it for both
    // kinds, so the first street of the last search appears on both pages the next time.
    streets_[1]->setText(QString::fromStdString(settings_.firstStreetFullName.Get()));
    streets_[2] = new SuggestEdit_t;
    streets_[2]->setText(QString::fromStdString(settings_.secondStreetFullName.Get()));
    form->addRow(tr("&First street:"), WithSpellButton(streets_[1], 6280));
    form->addRow(tr("S&econd street:"), WithSpellButton(streets_[2], 6282));
    return page;
}

// Puts the street field and its button in one row widget. The rows occur on the address and
// intersection pages, which are built only with a directory, so directory_ can be dereferenced in
// the handler.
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
        SpellFindStreetDialog_t dialog(*directory_, settings_, Std(street), this);
        // The field changes only when the spelling dialog is accepted; cancelling keeps the typed
        // text.
        if (SpellFindStreetDialog_t::Runner()(dialog) == QDialog::Accepted) street->setText(QString::fromStdString(dialog.Chosen()));
    });
    return row;
}

QWidget* FindNameDialog_t::MakeWaypointPage()
{
    auto* page = new QWidget;
    page->setObjectName("6209");
    auto* form = new QFormLayout(page);
    waypointName_ = new SuggestEdit_t;
    waypointName_->setObjectName("6270");
    // The names of the user's own waypoints that begin with the text.
    waypointName_->SetSearch(
        [this](const std::string& text, std::size_t n) {
            std::vector<std::string> names;
            // An empty field suggests nothing, and the waypoints are not searched for it.
            if (text.empty()) return names;
            for (const FindResult_t& r : FindWaypoints(*waypoints_, text, n, productCode_)) names.push_back(r.name);
            return names;
        },
        settings_.maxAutoComplete.Get(), true);
    form->addRow(tr("&Name:"), waypointName_);
    return page;
}

QWidget* FindNameDialog_t::MakePlaceBox()
{
    auto* box = new QGroupBox(tr("Place"));
    auto* form = new QFormLayout(box);
    // Kept so that FocusFirstField can hide the postal code row alone while the rest of the box
    // stays visible.
    placeForm_ = form;
    const std::size_t max = settings_.maxAutoComplete.Get();
    // Provides the city, state and country fields; city_, state_ and country_ are shortcuts to its
    // edits. RunSearch reads the values through location_, not through these pointers.
    location_ = new PageLocation_t(*directory_, settings_, max, this);
    city_ = location_->Edit(PageLocation_t::kCity);
    state_ = location_->Edit(PageLocation_t::kState);
    country_ = location_->Edit(PageLocation_t::kCountry);
    postal_ = new SuggestEdit_t;
    postal_->setObjectName("6294");
    // Without postal codes in the index the field stays empty and disabled. RunSearch then reads
    // an empty text and skips the postal code lookup.
    if (directory_->HasPostalCodes()) {
        postal_->setText(QString::fromStdString(settings_.postalCode.Get()));
        postal_->SetSearch([this](const std::string& text, std::size_t n) { return PostalCodeNames(*directory_, text, n); },
                           max, true);
    } else {
        postal_->setEnabled(false);
    }
    form->addRow(tr("&City:"), city_);
    form->addRow(tr("S&tate:"), state_);
    form->addRow(tr("C&ountry:"), country_);
    form->addRow(tr("&Postal code:"), postal_);
    const auto streets = [this](const std::string& text, std::size_t n) { return StreetNames(*directory_, text, n); };
    // An index without streets still gets a place box, and then the three pointers are null and
    // skipped.
    for (SuggestEdit_t* street : streets_)
        if (street != nullptr) street->SetSearch(streets, max, true);
    return box;
}

void FindNameDialog_t::ClearPage()
{
    if (auto* namePage = qobject_cast<NamePage_t*>(pages_->currentWidget())) {
        ClearNamePage(*namePage);
        return;
    }
    const int page = CurrentKind();
    if (page == kAddressPage) {
        number_->clear();
        streets_[0]->clear();
    } else if (page == kIntersectionPage) {
        streets_[1]->clear();
        streets_[2]->clear();
    } else {
        // Leaves before the lines below, which belong to the address and intersection pages.
        // location_ and postal_ are null in a dialog without a directory.
        return;
    }
    location_->Clear();
    postal_->clear();
}

// Called before RunSearch checks anything, so a search that is then refused, for example for an
// unknown street, is remembered too. Each kind writes only its own fields: an address search
// leaves the stored second street alone, and an intersection search leaves the house number.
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
    location_->Store();
    settings_.postalCode.Set(Std(postal_));
}

// Does nothing for a missing or closed map, or when the page exists already, so a second call does
// not change the map.
void FindNameDialog_t::AddMapCityPage(std::shared_ptr<mpl::Map_t> map, bool show)
{
    if (!map || !map->IsOpen() || cityPage_ != nullptr) return;
    // The dialog shares ownership because the suggestion search and Find dereference cityMap_ long
    // after this call.
    cityMap_ = std::move(map);
    cityPage_ = new QWidget;
    cityPage_->setObjectName("6212");
    auto* form = new QFormLayout(cityPage_);
    mapCity_ = new SuggestEdit_t;
    mapCity_->setObjectName("6270");
    mapCity_->setText(QString::fromStdString(settings_.featureCityName.Get()));
    // Only what a city of the map begins with can be typed.
    mapCity_->SetSearch([this](const std::string& text, std::size_t n) { return MapCityNames(*cityMap_, text, n); },
                        settings_.maxAutoComplete.Get(), true);
    form->addRow(tr("C&ity:"), mapCity_);
    // cityPage_ and mapCity_ must be set by now. Adding the first tab, or selecting the page
    // below, signals a page change, and FocusFirstField then uses both.
    pages_->addTab(cityPage_, tr("City"));
    if (show) pages_->setCurrentWidget(cityPage_);
}

void FindNameDialog_t::AddJpnAddressPage(std::shared_ptr<mpl::Map_t> map, bool show)
{
    if (!map || !HasJpnAddresses(*map) || jpnPage_ != nullptr) return;
    // The map is moved from only after the checks above have used it. jpnPage_ is assigned before
    // the tab is added, so that a page change finds it.
    jpnPage_ = new JpnAddressPage_t(std::move(map), settings_.maxAutoComplete.Get());
    pages_->addTab(jpnPage_, tr("Japanese address"));
    if (show) pages_->setCurrentWidget(jpnPage_);
}

QString FindNameDialog_t::Find()
{
    // Done before any text is read, whichever page is current. Fields of pages that were not built
    // are null and skipped.
    for (SuggestEdit_t* edit : {streets_[0], streets_[1], streets_[2], postal_})
        if (edit != nullptr) edit->Flush();
    if (location_ != nullptr) location_->Leave();
    if (auto* page = qobject_cast<NamePage_t*>(pages_->currentWidget())) return RunNamePage(*page);
    if (jpnPage_ != nullptr && pages_->currentWidget() == jpnPage_) {
        // The map's own tables, searched here; the search stops at the result limit.
        settings_.nameType.Set(kJpnAddressType);
        settings_.nameSubtype.Set(0);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor resets the cursor on each way out of this branch, including an exception
        // of another type. It runs before the caller gets the message, so a message box does not
        // open under the wait cursor.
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
    const int page = CurrentKind();
    // No page that can be searched is current, for instance when there are no tabs, so nothing is
    // stored or searched.
    if (page < 0) return QString();
    if (page == kWaypointPage) {
        waypointName_->Flush();
        settings_.nameType.Set(kWaypointType);
        ShowResults(FindWaypoints(*waypoints_, Std(waypointName_), settings_.ResultLimit(), productCode_));
        // Comes after ShowResults, so the callback is told about the list of this search and not
        // the previous one.
        if (waypointsFound_ && !Results().empty()) waypointsFound_();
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

// Resolves streets, postal code, place and installed maps in that order, and returns a message at
// the first that fails. Such a return leaves the results list untouched, because ShowResults is
// reached only after the search has run. An exception is handled in Find, which empties the list.
QString FindNameDialog_t::RunSearch(int page)
{
    // Shared with the progress dialog. The criteria go in through this object, and the results and
    // numberFound are read from it afterwards.
    auto work = std::make_shared<NameSearchWork_t>();
    work->directory = directory_;
    work->limit = settings_.ResultLimit();
    // A text that names one street is that street; one that several streets begin with is no
    // choice: the user picks one of the suggestions (the street the search takes is kept as
    // the base name of the settings).
    QString problem;
    const auto street = [this, &problem](SuggestEdit_t* edit) -> std::optional<mpl::FoundStreet_t> {
        StreetChoice_t choice = ChooseStreet(*directory_, Std(edit));
        // Tells the two failures apart by the candidate names. If "Mai" gives no name the street
        // is not found; if it gives "Main St" and "Maine Ave" without a choice, the user is asked
        // to pick one.
        if (!choice.street) problem = Text(choice.names.empty() ? kStreetNotFound : kNoStreetChosen);
        return choice.street;
    };
    const std::optional<mpl::FoundStreet_t> first = street(page == kAddressPage ? streets_[0] : streets_[1]);
    if (!first) return problem;
    work->first = *first;
    // Stored as soon as the first street is settled, so it stays stored even if the second street
    // is refused.
    settings_.firstStreetBaseName.Set(first->name);
    if (page == kIntersectionPage) {
        const std::optional<mpl::FoundStreet_t> second = street(streets_[2]);
        if (!second) return problem;
        work->second = *second;
        settings_.secondStreetBaseName.Set(second->name);
    }
    // Also read for an intersection, where number_ exists because both pages are made together.
    // The check at the end uses it for addresses only.
    work->houseNumber = Std(number_);
    const std::string& city = location_->Value(PageLocation_t::kCity);
    const std::string& state = location_->Value(PageLocation_t::kState);
    const std::string& country = location_->Value(PageLocation_t::kCountry);
    const std::string postal = Std(postal_);
    // A postal code must be one of the index's: another is refused rather than left out (which
    // would search the whole product); the searches keep to the code's own streets.
    if (!postal.empty()) {
        const std::optional<std::int32_t> record = FindPostalCode(*directory_, postal);
        if (!record)
            return QString::fromStdString(win::LoadResourceString(kPostalCodeNotFound, __FILE__, __LINE__).Format({postal}, __FILE__, __LINE__));
        work->postal = *record;
    }
    work->candidates = mpl::MakeCscFilter(*directory_, postal, city, state, country);
    if (!work->candidates.IsFound()) {
        // A place that was typed but cannot be found is refused. With city, state and country
        // empty, the search goes on with the whole directory: all four fields empty means no
        // limit, and a postal code alone still limits it through work->postal.
        if (!city.empty() || !state.empty() || !country.empty() || (!postal.empty() && !country.empty()))
            return Text(kPlaceNotFound);
        work->candidates.SelectAll(*directory_);
    }
    // Maps of the product that are not installed cannot be searched.
    const mpl::MapNumberSet_t installed = InstalledMapNumbers(*directory_);
    if (installed.empty()) return Text(kNoMapInstalled);
    // Comes after the place has been settled, since SelectAll may just have brought in maps that
    // are not installed.
    work->candidates.Restrict(installed);
    // Read once the candidates are final. Together with state and country it decides the strategy,
    // and only the strategy of the page's own kind is set.
    const std::uint8_t level = work->candidates.Kind();
    if (page == kAddressPage) work->addressStrategy = MakeAddressStrategy(level, state, country);
    else work->intersectionStrategy = MakeIntersectionStrategy(level, state, country);
    const NameProgressDialog_t::Kind_t kind =
        page == kAddressPage ? NameProgressDialog_t::Kind_t::kAddress : NameProgressDialog_t::Kind_t::kIntersection;
    NameProgressDialog_t::Run(nullptr, kind, work);
    ShowResults(work->results);
    // A number the street does not have: the nearest ones are listed, and the user is told so
    // rather than taking another house for the one asked for.
    if (page == kAddressPage && !work->houseNumber.empty() && !work->results.empty() && !work->numberFound)
        return QString::fromStdString(
            win::LoadResourceString(kNearestNumberFound, __FILE__, __LINE__).Format({work->houseNumber, work->first.name}, __FILE__, __LINE__));
    return QString();
}


} // namespace fnd
