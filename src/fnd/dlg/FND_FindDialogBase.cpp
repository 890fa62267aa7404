// FND_FindDialogBase.cpp - the base of the find dialogs: the results list and its rows, the
// buttons beside it, the map following the selection, the window's place and the list's
// columns kept between runs.
#include "fnd/dlg/FND_FindDialogBase.h"

#include "fnd/FND_RecentResults.h"
#include "fnd/FND_ResultComparison.h"
#include "fnd/dlg/FND_ResultOnMap.h"
#include "map/draw/MAP_FeatureImages.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"
#include "win/WIN_Resource.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>

namespace fnd {

namespace {

constexpr std::uint32_t kBaseNoResultsText = 7203;
constexpr std::uint32_t kBaseWaypointButtonText = 9151;

QString BaseText(std::uint32_t id)
{
    return ResourceText(id);
}

// A result's row: its name, and with a reference position its distance and bearing from there.
class ResultItem_t : public QTreeWidgetItem {
public:
    ResultItem_t(int index, const FindResult_t& result, const std::optional<geo::Vector_t>& vector, const FindMapView_t& view)
        : index_(index)
    {
        const std::string name = result.GetDisplayName();
        const ResultComparison_t& c = ResultComparison_t::Instance();
        key_ = c.HasSortTable() ? c.NameKey(name) : name;
        // The engine's value is unsigned (an address's 32 bits, an intersection's byte).
        if (result.matchOrder.IsSet()) matchOrder_ = static_cast<std::uint32_t>(result.matchOrder.Get());
        setText(0, QString::fromStdString(name));
        setIcon(0, view.Icon(result));
        setData(0, Qt::UserRole, index);
        if (!vector) return;
        // The bearing in the heading kind the user chose, with its name ("162° True").
        const geo::HeadingIntf_t& heading = geo::GetSettings().GetHeading();
        distance_ = vector->GetDistance();
        bearing_ = heading.GetHeading(*vector);
        setText(1, view.DistanceText(*distance_));
        setText(2, QString::fromStdString(heading.GetText(*vector, 0)));
    }
    int Index() const noexcept { return index_; }
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* o = dynamic_cast<const ResultItem_t*>(&other);
        if (!o) return false;
        const ResultComparison_t& c = ResultComparison_t::Instance();
        // Addresses and intersections by how well they match, before the others by their names
        // (grouped, so that a list of both kinds still has one order).
        const auto names = [&] {
            if (matchOrder_.has_value() != o->matchOrder_.has_value()) return matchOrder_ ? -1 : 1;
            if (matchOrder_) return *matchOrder_ < *o->matchOrder_ ? -1 : (*o->matchOrder_ < *matchOrder_ ? 1 : 0);
            return c.HasSortTable() ? c.CompareNameKeys(key_, o->key_) : key_.compare(o->key_);
        };
        // Rows without a vector (no reference position) order by their names alone.
        const auto distances = [&] {
            return distance_ && o->distance_ ? ResultComparison_t::CompareDistances(*distance_, *o->distance_) : 0;
        };
        int order = 0;
        switch (treeWidget() ? treeWidget()->sortColumn() : 0) {
        case 1: order = distances(); if (!order) order = names(); break;
        case 2:
            if (bearing_ && o->bearing_) order = ResultComparison_t::CompareBearings(*bearing_, *o->bearing_);
            if (!order) order = distances();
            break;
        default: order = names(); if (!order) order = distances(); break;
        }
        return order < 0;
    }

private:
    int index_;
    std::string key_;  // the name in the sort table's code page
    std::optional<double> distance_, bearing_;
    std::optional<std::uint32_t> matchOrder_;
};

} // namespace

QString FindMapView_t::DistanceText(double metres) const
{
    return QString::number(metres / 1000.0, 'f', metres < 10000 ? 2 : 1) + " km";
}

QIcon FindMapView_t::Icon(const FindResult_t&) const
{
    return QIcon();
}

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


void WidenToContents(QTreeWidget* list)
{
    // A stored width is the one the column had when the dialog closed, sized for the texts of
    // then: it may widen the column, never cut a distance or a bearing of now.
    QHeaderView* header = list->header();
    for (int column = 1; column < list->columnCount(); ++column) {
        if (list->isColumnHidden(column) || header->sectionResizeMode(column) != QHeaderView::Interactive) continue;
        const int needed = std::max(static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column), header->sectionSizeHint(column));
        if (header->sectionSize(column) < needed) header->resizeSection(column, needed);
    }
}

void ResultsList_t::Fill(const std::vector<FindResult_t>& results)
{
    list_->setSortingEnabled(false);
    list_->clear();
    // Without a reference position the name takes the whole width.
    const std::optional<geo::Position_t> from = Reference();
    list_->setColumnHidden(1, !from);
    list_->setColumnHidden(2, !from);
    if (results.empty()) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, BaseText(kBaseNoResultsText));
        row->setIcon(0, NoResultsIcon());
        row->setFlags(Qt::NoItemFlags);
        return;
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        std::optional<geo::Vector_t> vector;
        if (from) vector.emplace(geo::PositionPair_t(*from, results[i].GetPosition()));
        list_->addTopLevelItem(new ResultItem_t(static_cast<int>(i), results[i], vector, view_));
    }
    WidenToContents(list_);
    // The order the search gave (the best match first) until the user sorts by a column: no
    // sort column yet, else enabling the sorting sorts the rows at once by the last one.
    list_->header()->setSortIndicator(-1, Qt::AscendingOrder);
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

FindDialogBase_t::FindDialogBase_t(FindMapView_t& view, Registry_t& settings, QWidget* parent)
    : QDialog(parent), view_(view), settings_(settings), list_(new QTreeWidget(this), view)
{
    SetUpResultsList(list_.Widget());
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons_->button(QDialogButtonBox::Ok);
    ok_->setEnabled(false);
    ok_->setAutoDefault(false);
    buttons_->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    waypoint_ = buttons_->addButton(BaseText(kBaseWaypointButtonText), QDialogButtonBox::ActionRole);
    waypoint_->setObjectName("8879");
    waypoint_->setAutoDefault(false);
    waypoint_->setEnabled(false);
    waypoint_->hide();
    connect(waypoint_, &QPushButton::clicked, this, [this] {
        const int index = list_.Selected();
        if (index >= 0 && waypointAction_) waypointAction_(results_[static_cast<std::size_t>(index)]);
    });
    properties_ = AddActionButton(tr("P&roperties..."), "6254");
    connect(properties_, &QPushButton::clicked, this, [this] {
        const int index = list_.Selected();
        if (index >= 0 && showProperties_) showProperties_(results_[static_cast<std::size_t>(index)]);
    });
    preferences_ = AddActionButton(tr("Pr&eferences..."), "6253");
    connect(preferences_, &QPushButton::clicked, this, [this] {
        if (!preferencesAction_) return;
        preferencesAction_();
        // The units and heading may have changed.
        OnPreferencesDone();
        RefreshRows();
    });
    map::GetFeatureImages().AddListener(this);
    ShowActionButtons();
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
    properties_->setEnabled(false);
    if (extra_ != nullptr) extra_->setEnabled(false);
    if (selectFirst && !results_.empty()) list_.Widget()->setCurrentItem(list_.Widget()->topLevelItem(0));
}

FindDialogBase_t::~FindDialogBase_t()
{
    map::GetFeatureImages().RemoveListener(this);
}

void FindDialogBase_t::RefreshRows()
{
    // The rows again, the same one selected (and so shown on the map again).
    const int selected = list_.Selected();
    list_.Fill(results_);
    if (selected >= 0) list_.Select(selected);
}

void FindDialogBase_t::ImageListChanged()
{
    // The pictures were made anew in another size: the rows' icons and the popup's picture.
    RefreshRows();
}

// The button box lays its buttons out anew (and shows them) when one is added: those without
// their caller's action are hidden again.
void FindDialogBase_t::ShowActionButtons()
{
    waypoint_->setVisible(static_cast<bool>(waypointAction_));
    properties_->setVisible(static_cast<bool>(showProperties_));
    preferences_->setVisible(static_cast<bool>(preferencesAction_));
}

QPushButton* FindDialogBase_t::AddActionButton(const QString& text, const char* id)
{
    QPushButton* button = buttons_->addButton(text, QDialogButtonBox::ActionRole);
    button->setObjectName(id);
    button->setAutoDefault(false);
    button->setEnabled(false);
    return button;
}

void FindDialogBase_t::SetPropertiesAction(std::function<bool(FindResult_t&)> has, std::function<void(FindResult_t&)> show)
{
    hasProperties_ = std::move(has);
    showProperties_ = std::move(show);
    ShowActionButtons();
    OnSelected(list_.Selected());
}

void FindDialogBase_t::SetPreferencesAction(std::function<void()> action)
{
    preferencesAction_ = std::move(action);
    ShowActionButtons();
    preferences_->setEnabled(static_cast<bool>(preferencesAction_));
}

QPushButton* FindDialogBase_t::AddExtraButton(const QString& text, std::function<void(FindResult_t&)> action)
{
    if (extra_ != nullptr) return extra_;
    extra_ = AddActionButton(text, "8876");
    connect(extra_, &QPushButton::clicked, this, [this, action = std::move(action)] {
        const int index = list_.Selected();
        if (index >= 0) action(results_[static_cast<std::size_t>(index)]);
    });
    ShowActionButtons();
    OnSelected(list_.Selected());
    return extra_;
}

void FindDialogBase_t::SetWaypointAction(std::function<void(FindResult_t&)> action)
{
    waypointAction_ = std::move(action);
    ShowActionButtons();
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
    if (extra_ != nullptr) extra_->setEnabled(selected);
    if (!selected) {
        properties_->setEnabled(false);
        return;
    }
    FindResult_t& result = results_[static_cast<std::size_t>(index)];
    view_.Show(result);
    properties_->setEnabled(showProperties_ && hasProperties_ && hasProperties_(result));
}

void FindDialogBase_t::accept()
{
    const int index = list_.Selected();
    if (index < 0) return;
    // A city point gets its region and country before it is remembered.
    results_[static_cast<std::size_t>(index)].CompleteLocation();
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
    ShowActionButtons();
    if (positioned_ || positionKey_.empty()) return;
    positioned_ = true;
    RestoreColumns();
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

namespace {

constexpr int kHeaderColumns = 3;

win::RegKey_t HeaderColumnKey(const win::RegKey_t& dialogKey, int column)
{
    const win::RegKey_t header(dialogKey, "Header", win::RegKey_t::KeyCreator_t());
    return win::RegKey_t(header, std::to_string(column), win::RegKey_t::KeyCreator_t());
}

} // namespace

void FindDialogBase_t::RestoreColumns()
{
    QHeaderView* header = list_.Widget()->header();
    try {
        const win::RegKey_t dialogKey(settings_.key, positionKey_, win::RegKey_t::KeyCreator_t());
        std::vector<std::pair<int, int>> places;  // (stored position, column)
        for (int column = 0; column < kHeaderColumns; ++column) {
            const win::RegKey_t key = HeaderColumnKey(dialogKey, column);
            const std::int32_t width = win::RegValue_t<std::int32_t>(key, "Width", 0).Get();
            places.emplace_back(win::RegValue_t<std::int32_t>(key, "Position", column).Get(), column);
            // The name takes the room the others leave; a stored width outside reason is not taken.
            if (column == 0 || width < 8 || width > 2000) continue;
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, width);
        }
        std::sort(places.begin(), places.end());
        for (int visual = 0; visual < kHeaderColumns; ++visual)
            header->moveSection(header->visualIndex(places[static_cast<std::size_t>(visual)].second), visual);
        WidenToContents(list_.Widget());
    } catch (const std::exception&) {
        // Columns as they come: the settings store could not give them.
    }
}

void FindDialogBase_t::StoreColumns()
{
    QHeaderView* header = list_.Widget()->header();
    try {
        const win::RegKey_t dialogKey(settings_.key, positionKey_, win::RegKey_t::KeyCreator_t());
        for (int column = 0; column < kHeaderColumns; ++column) {
            const win::RegKey_t key = HeaderColumnKey(dialogKey, column);
            win::RegValue_t<std::int32_t>(key, "Width", 0).Set(header->sectionSize(column));
            win::RegValue_t<std::int32_t>(key, "Position", column).Set(header->visualIndex(column));
        }
    } catch (const std::exception&) {
        // A convenience, as the window's place.
    }
}

void FindDialogBase_t::done(int result)
{
    if (positioned_ && !positionKey_.empty()) {
        StoreColumns();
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
} // namespace fnd
