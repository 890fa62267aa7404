// APP_DrivingDirectionsPage.cpp - the driving directions page, its list and its printout.

#include "app/guide/APP_DrivingDirectionsPage.h"

#include "afx/AFX_Resources.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"
#include "app/shell/APP_UserTimeStr.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Menu.h"
#include "pal/gui/PAL_WaitCursor.h"
#include "prt/PRT_PrintingDialog.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPrinter>
#include <QTreeWidget>

namespace app {

namespace {

// Shows a route's driving directions as a six-column list with a summary line, and prints the same
// kind of rows. The route, its name and the map actions come through callbacks in owner_, asked
// again at each use. OnInitDialog sets up the controls, OnSetActive fills the list through
// Refresh, and OnKillActive notes the selected row and makes the next activation fill it again.
// Each list item carries the index of its entry in rows_, which leads from a selection to a
// waypoint key and a place on the map. Printing builds fresh rows instead of using rows_.
enum : std::uint32_t {
    kStrText = 9099, kStrFromStart = 9100, kStrLeg = 9127, kStrLegTime = 9128, kStrHeading = 8976, kStrCopy = 8958,
    kStrSelectAll = 9125, kStrSummary = 64700, kStrSummaryTime = 9102, kStrTotalDistance = 8933, kStrTotalTime = 8934,
    kStrNothingToPrint = 8935, kStrHeader = 8942, kStrFooter = 8943,
};

// One column as both the list and the printout use it: heading is a text id, format a list
// alignment that PrintAlignment translates for the printer.
struct Column_t {
    std::uint32_t heading;  // 0: no heading
    std::uint32_t format;
};
// The position is the list's column and, from 1 to 5, also the column number that
// BuildDirectionRows gives its texts. Column 0 is the row number, made on this page and not part
// of a row. A change of order here must be made there too.
const Column_t kColumns[6] = {{0, pal::gui::kLvcfmtCenter},      {kStrText, pal::gui::kLvcfmtLeft},
                              {kStrFromStart, pal::gui::kLvcfmtRight}, {kStrLeg, pal::gui::kLvcfmtRight},
                              {kStrLegTime, pal::gui::kLvcfmtRight}, {kStrHeading, pal::gui::kLvcfmtRight}};

std::uint32_t PrintAlignment(std::uint32_t format)
{
    // The list and the printer have separate alignment constants. A format without a counterpart
    // throws, so a new kind in kColumns needs a case here.
    switch (format) {
    case pal::gui::kLvcfmtLeft: return prt::kTaLeft;
    case pal::gui::kLvcfmtRight: return prt::kTaRight;
    case pal::gui::kLvcfmtCenter: return prt::kTaCenter;
    default: throw glo::OutOfRange_t("DrivingDirectionsPage", 413, "Column format " + std::to_string(format));
    }
}

// The list's keys and right click (the tree widget and its viewport get them).
class ListWatcher_t : public QObject {
public:
    explicit ListWatcher_t(DrivingDirectionsListCtrl_t& list) : list_(list) {}

protected:
    // Returning true keeps the event from the watched widget; false lets it go on as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ContextMenu) {
            const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
            list_.OnContextMenu({at.x(), at.y()});
            return true;
        }
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        pal::gui::KeyInput_t input;
        // Qt's code for Insert is not the 0x2D that OnListKey tests, so it is translated. Qt's
        // letter codes equal the capital ASCII letters, so 'A' and 'C' pass unchanged.
        input.key = key->key() == Qt::Key_Insert ? 0x2D : static_cast<std::uint32_t>(key->key());
        input.control = (key->modifiers() & Qt::ControlModifier) != 0;
        input.shift = (key->modifiers() & Qt::ShiftModifier) != 0;
        return list_.OnListKey(input);
    }

private:
    // The list owns its watcher through watcher_, so the reference stays valid while events
    // arrive.
    DrivingDirectionsListCtrl_t& list_;
};

pal::MenuItem_t MenuCommand(std::uint32_t id, const std::string& text)
{
    pal::MenuItem_t item;
    item.id = id;
    item.text = text;
    return item;
}

} // namespace

// --- the list

DrivingDirectionsListCtrl_t::DrivingDirectionsListCtrl_t() = default;
DrivingDirectionsListCtrl_t::~DrivingDirectionsListCtrl_t() = default;

// Needs the list bound to its window, since the filters go on the tree widget. A second call does
// nothing, as watcher_ is already set.
void DrivingDirectionsListCtrl_t::Watch()
{
    if (!HasWindow() || watcher_) return;
    watcher_ = std::make_unique<ListWatcher_t>(*this);
    Tree()->installEventFilter(watcher_.get());
    Tree()->viewport()->installEventFilter(watcher_.get());
}

void DrivingDirectionsListCtrl_t::OnCopy()
{
    const pal::gui::WaitCursor_t wait;
    // With nothing selected the clipboard keeps what it holds.
    if (GetSelectedCount() > 0) CopySelectedText();
}

void DrivingDirectionsListCtrl_t::SelectAll()
{
    // Given as both the state and its mask, so that only these two bits of a row change.
    const std::uint32_t state = pal::gui::kLvisSelected | pal::gui::kLvisFocused;
    for (std::int32_t row = 0; row < GetItemCount(); ++row) SetItemState(row, state, state);
}

// Tells whether the key was used; the event filter hands the answer to Qt, so Ctrl+A taken here is
// not handled a second time by the tree.
bool DrivingDirectionsListCtrl_t::OnListKey(const pal::gui::KeyInput_t& key)
{
    // Ctrl+Shift combinations are left to the tree.
    if (!key.control || key.shift) return false;
    if (key.key == 'C' || key.key == 0x2D) {
        OnCopy();
        return true;
    }
    if (key.key == 'A') {
        SelectAll();
        return true;
    }
    return false;
}

void DrivingDirectionsListCtrl_t::OnContextMenu(pal::gui::Point_t screenPoint)
{
    static const std::string copy = Text(kStrCopy), selectAll = Text(kStrSelectAll);
    pal::MenuItem_t separator;
    separator.kind = pal::MenuItemKind_t::kSeparator;
    // The result is the chosen command's id, or 0 when the menu is closed without a choice; the
    // last branch accepts nothing else.
    const std::uint32_t chosen =
        pal::gui::TrackPopupMenu(this, screenPoint, {MenuCommand(kCopyCommand, copy), separator, MenuCommand(kSelectAllCommand, selectAll)});
    if (chosen == kCopyCommand) OnCopy();
    else if (chosen == kSelectAllCommand) SelectAll();
    else glo::Assert(chosen == 0, "DrivingDirectionsListCtrl", 126);
}

// --- the page

DrivingDirectionsPage_t::DrivingDirectionsPage_t(DirectionsOwner_t owner, pal::gui::Window_t* notify)
    : afx::ResizablePropertyPage_t(kTemplate, notify),
      owner_(std::move(owner)),
      directions_(true, prt::kPaletteWhite, std::nullopt),
      summary_(true, prt::kPaletteWhite, std::nullopt),
      unit_(4, 3, 200, 100, 200, 100)
{
}

DrivingDirectionsPage_t::~DrivingDirectionsPage_t() = default;

// The owner's units come first. Otherwise the map setting is read at each call, so a changed
// distance unit shows at the next fill or printout.
const mat::UnitEntry_t& DrivingDirectionsPage_t::Units() const
{
    if (owner_.units) return *owner_.units;
    return mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
}

const udb::Database_t& DrivingDirectionsPage_t::Database() const
{
    return owner_.database ? *owner_.database : Document_t::GetDatabase();
}

bool DrivingDirectionsPage_t::OnInitDialog()
{
    const bool result = afx::ResizablePropertyPage_t::OnInitDialog();
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(kSummary, afx::kAnchorNear, afx::kAnchorFar);
    AddAnchor(kPrint, afx::kAnchorNear, afx::kAnchorNear);
    // Everything below that touches the list needs this binding: Tree, InsertColumn and Watch work
    // on the window it attaches.
    if (!pal::gui::BindItem(*this, kList, list_)) throw glo::Exception_t("DrivingDirectionsPage", __LINE__, "Control ID: 8751", "");
    glo::Assert(GetDlgItem(kSummary) != nullptr && GetDlgItem(kPrint) != nullptr, "DrivingDirectionsPage", __LINE__);
    list_.Tree()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_.Tree()->setAllColumnsShowFocus(true);
    for (std::int32_t i = 0; i < 6; ++i) {
        pal::gui::ListColumn_t column;
        column.text = kColumns[i].heading ? Text(kColumns[i].heading) : std::string();
        column.format = kColumns[i].format;
        column.subItem = i;
        // The widths that count are set by AutoSizeColumns when the list is filled.
        column.width = -1;
        list_.InsertColumn(i, column);
    }
    list_.Watch();
    return result;
}

bool DrivingDirectionsPage_t::OnSetActive()
{
    // A repeated activation without leaving the page does not fill the list again. Leaving clears
    // the flag, so a return picks up changes made to the route meanwhile.
    if (!filled_) {
        filled_ = true;
        Refresh();
    }
    return afx::ResizablePropertyPage_t::OnSetActive();
}

bool DrivingDirectionsPage_t::OnKillActive()
{
    filled_ = false;
    // Without a selection GetNextItem gives -1, which becomes 0: the first row is then selected at
    // the next fill.
    selectedRow_ = std::max(0, list_.HasWindow() ? list_.GetNextItem(-1, pal::gui::kLvniSelected) : 0);
    return afx::ResizablePropertyPage_t::OnKillActive();
}

DirectionRows_t DrivingDirectionsPage_t::BuildRows() const
{
    // A missing callback and a null route both mean that there is no route, and give no rows.
    const udb::Route_t* route = owner_.route ? owner_.route() : nullptr;
    if (route == nullptr) return {};
    return BuildDirectionRows(*route, Database(), Units());
}

void DrivingDirectionsPage_t::Refresh()
{
    if (!list_.HasWindow()) return;
    // The items hold indices into rows_, so the two are emptied together; otherwise an item could
    // point past the rows.
    list_.DeleteAllItems();
    rows_.clear();
    // The initialized callback may be left out and then counts as true. The route name and the
    // route are both required.
    const bool ready = (!owner_.initialized || owner_.initialized()) && owner_.routeName && !owner_.routeName().empty() &&
                       owner_.route && owner_.route() != nullptr;
    if (!ready) {
        GetDlgItem(kSummary)->SetText("");
        return;
    }
    // UpdateSummary and FillList use owner_.route() without a test for null, so they must stay
    // behind the check above.
    UpdateSummary();
    FillList();
    const std::uint32_t state = pal::gui::kLvisSelected | pal::gui::kLvisFocused;
    // The route may have become shorter since the row was noted: with row 7 remembered and five
    // rows now, none is selected.
    if (selectedRow_ < list_.GetItemCount()) list_.SetItemState(selectedRow_, state, state);
    list_.SetFocus();
}

void DrivingDirectionsPage_t::FillList()
{
    rows_ = BuildRows();
    // A point gives at most one row, and generated points without a road name give none, so there
    // can be fewer rows than points but not more.
    glo::Assert(owner_.route()->points.size() >= rows_.size(), "DrivingDirectionsPage", 971);
    std::vector<pal::gui::ListView_t::Row_t> items;
    items.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        pal::gui::ListView_t::Row_t item;
        item.texts.push_back(std::to_string(i + 1) + ".");
        // BuildDirectionRows writes all five columns even where the text is empty, as for the
        // distance since the previous row in the first one. A missing column is therefore an
        // internal error, not a blank cell.
        for (std::int32_t c = 1; c <= 5; ++c) {
            const auto found = rows_[i].columns.find(c);
            glo::Assert(found != rows_[i].columns.end(), "DrivingDirectionsPage", 989);
            item.texts.push_back(found->second);
        }
        // The row's index: the row keeps its own copy of the point's key.
        item.data = static_cast<std::intptr_t>(i);
        items.push_back(std::move(item));
    }
    list_.AppendItems(items);
    AutoSizeColumns();
}

void DrivingDirectionsPage_t::AutoSizeColumns()
{
    // The columns are fitted once; later fills keep the widths, including those the user has
    // dragged.
    if (!columnsNotSized_) return;
    QTreeWidget* tree = list_.Tree();
    for (int c = 0; c < 6; ++c) {
        tree->resizeColumnToContents(c);
        const int header = tree->header()->sectionSizeHint(c);
        // A column is not left narrower than its heading: contents of 40 pixels under a heading of
        // 65 give 65.
        if (tree->columnWidth(c) < header) tree->setColumnWidth(c, header);
    }
    // A route without points offers nothing to measure, so the fitting is left to a later fill.
    if (!owner_.route()->points.empty()) columnsNotSized_ = false;
}

void DrivingDirectionsPage_t::UpdateSummary()
{
    const RouteTotals_t totals = RouteTotals(*owner_.route(), Database(), Units());
    std::string text = Text(kStrSummary, {totals.distance});
    // The duration is empty when the route's time is not known; the summary then gives the
    // distance alone.
    if (!totals.duration.empty()) text += Text(kStrSummaryTime, {totals.duration});
    GetDlgItem(kSummary)->SetText(text);
}

std::string DrivingDirectionsPage_t::GetSummaryText() const
{
    const pal::gui::Window_t* summary = GetDlgItem(kSummary);
    return summary ? summary->GetText() : std::string();
}

bool DrivingDirectionsPage_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kPrint) {
        Print();
        return true;
    }
    return afx::ResizablePropertyPage_t::OnCommand(sourceId, code);
}

bool DrivingDirectionsPage_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == kList && code == pal::gui::kLvnItemChanged) {
        // An unset showOnMap counts as off. The notification is taken as handled either way and
        // does not reach the base class.
        if (owner_.showOnMap && owner_.showOnMap()) ShowSelectedOnMap();
        return true;
    }
    return afx::ResizablePropertyPage_t::OnNotify(sourceId, code, detail);
}

void DrivingDirectionsPage_t::ShowSelectedOnMap()
{
    // The map can be centred on one place only, so a multiple selection does nothing.
    if (list_.GetSelectedCount() != 1 || !owner_.centreMap || !owner_.route || owner_.route() == nullptr) return;
    const std::int32_t index = list_.GetNextItem(-1, pal::gui::kLvniSelected);
    const std::intptr_t row = list_.GetItemData(index);
    // The item's data is an index into rows_; it is checked before use so that a stray value is
    // ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    const udb::WaypointId_t& key = rows_[static_cast<std::size_t>(row)].key;
    const udb::Route_t& route = *owner_.route();
    for (const udb::RouteWaypoint_t& point : route.points) {
        // Names are compared by their order alone: when neither comes before the other they match.
        // The first match along the route is taken.
        if (point.id.name < key.name || key.name < point.id.name) continue;
        // The leg starts at the point, so its first position serves without a lookup. A point with
        // an empty leg takes its position from its database record, which must exist.
        if (!point.leg.points.empty()) {
            owner_.centreMap(point.leg.points.front(), kShowLevel);
            return;
        }
        const auto found = Database().GetWaypoints().find(point.id);
        glo::Assert(found != Database().GetWaypoints().end(), "DrivingDirectionsPage", 918);
        owner_.centreMap(found->second.position, kShowLevel);
        return;
    }
    // The route changed under the list: the rows are read again (the list holds copies).
    Refresh();
}

// --- printing

std::optional<std::vector<prt::PrintJob_t*>> DrivingDirectionsPage_t::BuildPrintJobs()
{
    // Built from the route as it is now, so printing does not depend on the page having been
    // shown.
    const DirectionRows_t rows = BuildRows();
    const udb::Route_t* route = owner_.route ? owner_.route() : nullptr;
    glo::Assert(route == nullptr || route->points.size() >= rows.size(), "DrivingDirectionsPage", 395);
    // The jobs are members that outlive a printout; assigning empty columns clears the previous
    // content, which would otherwise be printed again ahead of the new rows.
    const auto fill = [](prt::PrintJob_t& job, std::size_t columns) {
        job.HeaderColumns().assign(columns, {});
        job.BodyColumns().assign(columns, {});
        job.ColumnInfos().assign(columns, {});
    };
    fill(directions_, 6);
    for (std::size_t c = 0; c < 6; ++c) {
        directions_.ColumnInfos()[c].padding = 50;
        directions_.ColumnInfos()[c].align = PrintAlignment(kColumns[c].format);
        directions_.HeaderColumns()[c].push_back({kColumns[c].heading ? Text(kColumns[c].heading) : std::string()});
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The row numbers are not among a row's columns, so they are made here in the same
            // form as in the list, starting at 1.
            if (c == 0) {
                directions_.BodyColumns()[c].push_back({std::to_string(r + 1) + "."});
                continue;
            }
            const auto found = rows[r].columns.find(static_cast<std::int32_t>(c));
            glo::Assert(found != rows[r].columns.end(), "DrivingDirectionsPage", 440);
            directions_.BodyColumns()[c].push_back({found->second});
        }
    }
    fill(summary_, 2);
    // Without a route both totals stay empty, and the rows are empty as well.
    const RouteTotals_t totals = route ? RouteTotals(*route, Database(), Units()) : RouteTotals_t{};
    const std::string cells[2] = {totals.distance, totals.duration};
    const std::uint32_t headings[2] = {kStrTotalDistance, kStrTotalTime};
    for (std::size_t c = 0; c < 2; ++c) {
        summary_.ColumnInfos()[c].padding = 50;
        summary_.ColumnInfos()[c].align = prt::kTaCenter;
        summary_.HeaderColumns()[c].push_back({Text(headings[c])});
        summary_.BodyColumns()[c].push_back({cells[c]});
    }
    // Column 0 gets one cell for each row, so it is empty exactly when there are no rows. The
    // returned pointers refer to members of the page and hold the content until the next call
    // refills them.
    if (!directions_.BodyColumns()[0].empty()) return std::vector<prt::PrintJob_t*>{&directions_, &summary_};
    // Nothing to print must agree with what the user sees: a list that is shown has to be empty
    // too.
    glo::Assert(!list_.HasWindow() || list_.GetItemCount() == 0, "DrivingDirectionsPage", 484);
    // When set, messageShown receives the text in place of the message box, which would wait for
    // the user.
    if (messageShown) messageShown(Text(kStrNothingToPrint));
    else pal::gui::MessageBox(Id(), Text(kStrNothingToPrint), "Tarvik", pal::gui::kMbOk);
    return std::nullopt;
}

prt::PageLine_t DrivingDirectionsPage_t::MakePageHeader() const
{
    prt::PageLine_t line;
    line.leftX = unit_.GetMargins().left;
    line.centerText = Text(kStrHeader) + (owner_.routeName ? owner_.routeName() : std::string());
    line.rightText = UserTimeStr_t(glo::Time_t()).FormatDate();
    line.rightOffset = unit_.GetMargins().right;
    return line;
}

prt::PageLine_t DrivingDirectionsPage_t::MakePageFooter(std::uint32_t page) const
{
    prt::PageLine_t line;
    line.rightText = Text(kStrFooter, {std::to_string(page)});
    line.rightOffset = unit_.GetMargins().right;
    // Half the bottom margin, so that the footer lies within the margin.
    line.bottomOffset = unit_.GetMargins().bottom / 2;
    return line;
}

std::uint32_t DrivingDirectionsPage_t::Print(QPrinter* printer, bool direct)
{
    std::optional<std::vector<prt::PrintJob_t*>> jobs = BuildPrintJobs();
    // BuildPrintJobs has already told the user that there is nothing to print.
    if (!jobs) return 0;
    // Declared at function level because info keeps only a pointer to it, which is used until the
    // last page is drawn.
    QPrinter own(QPrinter::HighResolution);
    prt::PrintInfo_t info;
    info.printer = printer ? printer : &own;
    info.direct = direct;
    // The document name is cut to 31 characters, as print queues show it.
    const std::string name = owner_.routeName ? owner_.routeName() : std::string();
    info.printer->setDocName(QString::fromStdString(name.substr(0, 31)));
    pal::gui::LogFont_t font;
    // Only the typeface is taken from the map font; without that setting the font's default stays.
    if (Registry_t::Instance().mapFont.IsSet()) font.faceName = Registry_t::Instance().mapFont.Get().faceName;
    // The layout has to be ready before PrintDocument runs; if it fails, no progress dialog
    // appears and 0 is returned.
    if (!unit_.Prepare(*jobs, info, font, 10)) return 0;
    const bool toFile = info.printer->outputFormat() == QPrinter::PdfFormat;
    const std::string file = info.printer->outputFileName().toStdString();
    // For a file only the last part of the path is shown: in "/home/maps/trip.pdf" the last
    // separator is at 10, so the text from 11 on, "trip.pdf", remains. A name without a separator
    // is kept whole.
    const std::string port = toFile ? file.substr(file.find_last_of("/:\\") == std::string::npos ? 0 : file.find_last_of("/:\\") + 1)
                                    : info.printer->printerName().toStdString();
    prt::PrintingDialog_t progress(this, name.substr(0, 31), info.printer->printerName().toStdString(), port,
                                   toFile ? prt::kIdsPrintToFile : prt::kIdsPrintOnPort);
    // The callback supplies the header and footer page by page, since the footer carries the page
    // number.
    const std::uint32_t printed = prt::PrintDocument(unit_, info, [this](std::uint32_t page, prt::PageLine_t& header, prt::PageLine_t& footer) {
        // The printing dialog's Cancel arrives while the pages are drawn.
        QCoreApplication::processEvents();
        header = MakePageHeader();
        footer = MakePageFooter(page);
    });
    // The dialog is closed once PrintDocument has returned, as the callback still handles its
    // events until then.
    progress.Destroy();
    return printed;
}

} // namespace app
