// APP_RouteAvoidList.cpp - the avoidances dialog's list and its rename dialogs.

#include "APP_RouteAvoidList.h"

#include "APP_RouteEditText.h"
#include "tdb/TDB_Product.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>

namespace app {

namespace {

// Shows the avoidances as rows and keeps three things in step: the database, the selection shared
// with the map, and the chosen row. Database notices lead to Fill, which rebuilds the rows and
// chooses the selected one again; a row chosen by the user goes through RowChosen to the selection
// and the map. Two guards stop this from running in circles: updating_ mutes RowChosen while the
// code itself changes rows, and source 1 marks selections that came from the list. Deleting and
// renaming change only the database, and the rows follow from its notices. Initialize must run
// before any notice can arrive.
QString ListText(std::uint32_t id) { return QString::fromStdString(RouteEditText(id)); }

int ListCompare(const std::string& a, const std::string& b)
{
    // The result is negative, zero or positive, and zero can come from two names that the locale's
    // collation ranks as equal.
    return QString::fromStdString(a).localeAwareCompare(QString::fromStdString(b));
}

// A row ordered through the list's compare rule.
class AvoidanceRow_t : public QTreeWidgetItem {
public:
    AvoidanceRow_t(AvoidanceDisplayItem_t item, const QStringList& texts) : QTreeWidgetItem(texts), item_(std::move(item)) {}
    const AvoidanceDisplayItem_t& Item() const noexcept { return item_; }
    // Qt calls this while sorting. The cast holds because AppendRow is the one place that adds
    // rows, and it makes them all of this type.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return AvoidanceRowLess(item_, static_cast<const AvoidanceRow_t&>(other).item_, column);
    }

private:
    AvoidanceDisplayItem_t item_;
};

} // namespace

bool AvoidanceRowLess(const AvoidanceDisplayItem_t& a, const AvoidanceDisplayItem_t& b, int column)
{
    switch (column) {
    case 0:
        // A road and an area may share a name; the road, kind 0, then comes first.
        if (const int c = ListCompare(a.name, b.name); c != 0) return c < 0;
        return a.kind < b.kind;
    case 1:
        if (a.kind != b.kind) return a.kind < b.kind;
        return ListCompare(a.name, b.name) < 0;
    case 2:
        // Products are ordered by id and not by the text shown. Area rows carry id 0, so in
        // ascending order they stand before the roads.
        if (a.productId != b.productId) return a.productId < b.productId;
        return a.kind < b.kind;
    default:
        glo::Assert(false, "RouteAvoidancesListCtrl", 226);
        return false;
    }
}

RouteAvoidancesListCtrl_t::RouteAvoidancesListCtrl_t(RouteAvoidancesDatabase_t& database, const RoadProducts_t& products,
                                                     RouteAvoidancesSelection_t& selection,
                                                     RouteAvoidancesMapWindow_t& window, QWidget* parent)
    : QTreeWidget(parent), database_(database), products_(products), selection_(selection), window_(window)
{
    setObjectName("AvoidanceList");
    setColumnCount(3);
    setHeaderLabels({QString::fromStdString(Text(9060)), ListText(kTextKind), ListText(kTextMapProduct)});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    header()->resizeSection(0, 175);
    header()->resizeSection(1, 75);
    header()->resizeSection(2, 200);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(true);
    // Sorting is done by the list's own handler, which remembers column and direction.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { SortBy(column); });
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { RowChosen(); });
}

RouteAvoidancesListCtrl_t::~RouteAvoidancesListCtrl_t()
{
    try {
        // Without Initialize the list never joined, and there is nothing to leave.
        if (joined_) {
            selection_.RemoveListener(this);
            database_.RemoveListener(this);
        }
    } catch (...) {
    }
}

void RouteAvoidancesListCtrl_t::Initialize()
{
    // A second call fills the rows again but does not join twice, which could bring each notice
    // more than once.
    if (!joined_) {
        database_.AddListener(this);
        selection_.AddListener(this);
        joined_ = true;
    }
    Fill();
    // Fill may have chosen the selected avoidance's row. The guard lets the row be dropped without
    // RowChosen clearing the shared selection as well.
    updating_ = true;
    clearSelection();
    setCurrentItem(nullptr);
    updating_ = false;
}

void RouteAvoidancesListCtrl_t::AppendRow(const AvoidanceDisplayItem_t& item, const std::string& kindText,
                                          const std::string& productText)
{
    addTopLevelItem(new AvoidanceRow_t(item, {QString::fromStdString(item.name), QString::fromStdString(kindText),
                                              QString::fromStdString(productText)}));
}

void RouteAvoidancesListCtrl_t::Fill()
{
    // Clearing the rows can change Qt's selection; unguarded, RowChosen would take that for the
    // user's choice and clear the shared selection.
    updating_ = true;
    setUpdatesEnabled(false);
    clear();
    // Taken as true until a first row is added below.
    placeholder_ = true;
    const std::uint32_t shown = window_.ShownProduct();
    const std::string productName = window_.HasProduct() ? window_.GetProduct().GetName() : std::string();
    for (const auto& [key, route] : database_.GetRoutes()) {
        const auto product = products_.find(key);
        // Roads without a known product or made on another one are left out, and with product 0
        // shown no road is listed at all.
        if (product == products_.end() || product->second != shown || shown == 0) continue;
        placeholder_ = false;
        AppendRow({key.name.GetText(), 0, product->second}, RouteEditText(kTextRoad), productName);
    }
    for (const auto& [name, area] : database_.GetAreas()) {
        placeholder_ = false;
        // Areas are listed whichever product is shown, so they get id 0 and the text for all
        // products.
        AppendRow({name, 1, 0}, RouteEditText(kTextArea), RouteEditText(kTextAllProducts));
    }
    if (placeholder_) {
        AppendRow({}, {}, {});
        // Only the visible text is set; the item behind the row keeps its empty name.
        topLevelItem(0)->setText(0, ListText(kTextNoAvoidances));
    } else if (const udb::RouteId_t* road = selection_.GetRoad()) {
        // A selected road of another product has no row here. ShowRow then does nothing, and the
        // road stays selected.
        ShowRow(0, road->name.GetText());
    } else if (const std::string* area = selection_.GetArea()) {
        ShowRow(1, *area);
    }
    setUpdatesEnabled(true);
    updating_ = false;
}

const AvoidanceDisplayItem_t* RouteAvoidancesListCtrl_t::ItemAt(int row) const
{
    // The pointer returned below leads into the row itself, so it must not be kept past the next
    // Fill, which deletes the rows.
    if (row < 0 || row >= topLevelItemCount()) return nullptr;
    return &static_cast<const AvoidanceRow_t*>(topLevelItem(row))->Item();
}

int RouteAvoidancesListCtrl_t::FindRow(std::int32_t kind, const std::string& name) const
{
    // The placeholder's item has kind 1 like an area, so it is ruled out before the search.
    if (placeholder_) return -1;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const AvoidanceDisplayItem_t* item = ItemAt(row);
        if (item->kind == kind && item->name == name) return row;
    }
    return -1;
}

void RouteAvoidancesListCtrl_t::ShowRow(std::int32_t kind, const std::string& name)
{
    const int row = FindRow(kind, name);
    if (row < 0) return;
    // Fill calls this with the guard already set. Putting back the old value, not false, keeps the
    // guard up until Fill is done.
    const bool was = updating_;
    updating_ = true;
    QTreeWidgetItem* item = topLevelItem(row);
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    updating_ = was;
}

void RouteAvoidancesListCtrl_t::RowChosen()
{
    // The placeholder row can be clicked, but it stands for no avoidance.
    if (updating_ || placeholder_) return;
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (chosen.isEmpty()) {
        selection_.Clear();
        return;
    }
    const AvoidanceDisplayItem_t& item = static_cast<const AvoidanceRow_t*>(chosen.front())->Item();
    if (item.kind != 0) {
        glo::Assert(item.kind == 1, "RouteAvoidancesListCtrl", 127);
        const auto area = database_.FindArea(item.name);
        glo::Assert(area != database_.GetAreas().end(), "RouteAvoidancesListCtrl", 131);
        // The box is copied before the selection changes, so the zoom does not depend on the
        // iterator after other listeners have run.
        const geo::Box_t box = area->second.box;
        // Source 1 tells AreaSelected that the row is chosen already.
        selection_.SelectArea(item.name, 1);
        window_.ZoomToArea(box);
        return;
    }
    const udb::RouteId_t key{udb::Name_t(item.name)};
    const auto route = database_.GetRoutes().find(key);
    glo::Assert(route != database_.GetRoutes().end(), "RouteAvoidancesListCtrl", 120);
    const geo::Box_t box = route->second.GetBox();
    // The key passed on is the one the database holds, not the one built from the row's text.
    selection_.SelectRoad(route->first, 1);
    window_.ZoomToArea(box);
}

void RouteAvoidancesListCtrl_t::SortBy(int column)
{
    // A click on the current column turns the order round, and another column starts ascending:
    // kind, kind, name gives ascending, descending, ascending.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    // The choice is remembered even when there is only the placeholder and nothing to sort.
    if (placeholder_) return;
    updating_ = true;
    sortItems(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    updating_ = false;
}

void RouteAvoidancesListCtrl_t::DeleteSelected()
{
    // Something must be selected, or the assertion below fails; the context menu sees to this by
    // disabling its entries. There is no question to the user before the deletion.
    if (const udb::RouteId_t* road = selection_.GetRoad()) {
        // GetRoad points into the selection, which may be cleared while the road is erased, so the
        // key is copied first.
        const udb::RouteId_t key = *road;
        database_.EraseRoute(key);
        database_.EndTransaction();
        return;
    }
    const std::string* area = selection_.GetArea();
    glo::Assert(area != nullptr, "RouteAvoidancesListCtrl", 277);
    const std::string name = *area;
    database_.EraseArea(name);
    // This notice makes the list fill again; for a road, ending the transaction does so.
    database_.NotifyAreasChanged();
}

void RouteAvoidancesListCtrl_t::ShowProperties()
{
    if (const udb::RouteId_t* road = selection_.GetRoad()) {
        // The key is copied because the rename may change the selection it comes from while the
        // dialog code still uses it.
        const udb::RouteId_t key = *road;
        if (roadProperties)
            roadProperties(key);
        else
            RunRoadAvoidanceProperties(this, database_, key);
        return;
    }
    const std::string* area = selection_.GetArea();
    glo::Assert(area != nullptr, "RouteAvoidancesListCtrl", 299);
    const std::string name = *area;
    if (areaProperties)
        areaProperties(name);
    else
        RunAreaAvoidanceProperties(this, database_, name);
}

void RouteAvoidancesListCtrl_t::TransactionComplete(const std::uint32_t& flags)
{
    // Transactions without this bit leave the rows as they are.
    if (flags & 2) Fill();
}

void RouteAvoidancesListCtrl_t::AreasChanged() { Fill(); }

void RouteAvoidancesListCtrl_t::SelectionCleared()
{
    // The selection is empty already, so RowChosen must not answer the cleared row with another
    // Clear.
    updating_ = true;
    clearSelection();
    updating_ = false;
}

void RouteAvoidancesListCtrl_t::AreaSelected(const std::string& name, int source)
{
    if (source != 1) ShowRow(1, name);
}

void RouteAvoidancesListCtrl_t::RoadSelected(const udb::RouteId_t& key, int source)
{
    if (source != 1) ShowRow(0, key.name.GetText());
}

void RouteAvoidancesListCtrl_t::keyPressEvent(QKeyEvent* event)
{
    // Enter neither opens anything nor closes the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An accepted event does not travel on to the parent dialog, where Enter could press the
        // default button.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void RouteAvoidancesListCtrl_t::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* erase = menu.addAction(ListText(kTextDelete));
    QAction* properties = menu.addAction(ListText(kTextProperties));
    // What counts is the shared selection, not the row under the pointer, since both commands work
    // on the selection.
    const bool any = !selection_.IsEmpty();
    erase->setEnabled(any);
    properties->setEnabled(any);
    QAction* chosen = menu.exec(event->globalPos());
    // A menu closed without a choice returns null, which matches neither action.
    if (chosen == erase)
        DeleteSelected();
    else if (chosen == properties)
        ShowProperties();
}

// --- the rename dialogs

namespace {

std::string ListTrimRight(std::string text)
{
    // Only the end is trimmed: "Lake road  " becomes "Lake road", leading blanks stay, and a text
    // of blanks alone becomes empty and is refused by the checks.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A name dialog whose OK runs the check and keeps the dialog open with its message.
bool ListRunNameDialog(QWidget* parent, const std::string& title, const std::string& current,
                       const std::function<std::string(std::string&)>& check, std::string& accepted)
{
    QDialog dialog(parent);
    dialog.setObjectName("AvoidanceProperties");
    dialog.setWindowTitle(QString::fromStdString(title));
    auto* layout = new QFormLayout(&dialog);
    auto* edit = new QLineEdit(QString::fromStdString(current));
    edit->setObjectName("Name");
    layout->addRow(ListText(kTextName), edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    layout->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Capturing by reference is sound because exec below returns before the locals go out of
    // scope.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        std::string text = edit->text().toStdString();
        // The check trims the text in place, so the name handed back is the trimmed one.
        const std::string message = check(text);
        if (!message.empty()) {
            QMessageBox::warning(&dialog, QString::fromStdString(title), QString::fromStdString(message));
            edit->setFocus();
            return;
        }
        // The caller's string is set only here, so it stays untouched after Cancel.
        accepted = text;
        dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

std::string CheckRoadAvoidanceName(const RouteAvoidancesDatabase_t& database, const udb::RouteId_t& key, std::string& text)
{
    text = ListTrimRight(text);
    if (text.empty()) return RouteEditText(kTextNameEmpty);
    const udb::RouteId_t candidate{udb::Name_t(text)};
    // This comes before the lookup, which would otherwise find the road itself and call its own
    // name taken. It also lets the user change a name to an equivalent spelling.
    if (udb::Name_t::IsEquivalent(candidate.name, key.name)) return {};
    if (database.GetRoutes().count(candidate) != 0) return RouteEditText(kTextNameTaken);
    return {};
}

std::string CheckAreaAvoidanceName(const RouteAvoidancesDatabase_t& database, const std::string& current, std::string& text)
{
    text = ListTrimRight(text);
    if (text.empty()) return RouteEditText(kTextNameEmpty);
    // An unchanged name is accepted first, as the lookup would find the area itself.
    if (text == current) return {};
    if (database.FindArea(text) != database.GetAreas().end()) return RouteEditText(kTextNameTaken);
    return {};
}

bool RunRoadAvoidanceProperties(QWidget* parent, RouteAvoidancesDatabase_t& database, const udb::RouteId_t& key)
{
    std::string name;
    const auto check = [&](std::string& text) { return CheckRoadAvoidanceName(database, key, text); };
    if (!ListRunNameDialog(parent, RouteEditText(kTextRoadTitle), key.name.GetText(), check, name)) return false;
    // OK without a change counts as success but starts no transaction. The exact text is compared,
    // so a mere change of spelling still goes through.
    if (name == key.name.GetText()) return true;
    database.ChangeRouteKey(key, udb::RouteId_t{udb::Name_t(name)});
    database.EndTransaction();
    return true;
}

bool RunAreaAvoidanceProperties(QWidget* parent, RouteAvoidancesDatabase_t& database, const std::string& name)
{
    std::string renamed;
    const auto check = [&](std::string& text) { return CheckAreaAvoidanceName(database, name, text); };
    if (!ListRunNameDialog(parent, RouteEditText(kTextAreaTitle), name, check, renamed)) return false;
    database.RenameArea(name, renamed);
    // RenameArea is followed by this notice so that the list shows the new name.
    database.NotifyAreasChanged();
    return true;
}

} // namespace app
