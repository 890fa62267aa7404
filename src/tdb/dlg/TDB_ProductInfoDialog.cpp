// TDB_ProductInfoDialog.cpp - the product information dialog.
#include "tdb/dlg/TDB_ProductInfoDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_WindowUtilities.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Controls.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_Resource.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace tdb {

namespace {

// The title serves twice: as the header text and as the lower limit of the column's width in
// SizeColumns.
struct Column_t {
    std::string title;
    std::uint32_t format;
    std::int32_t subItem;
};

// Built on the first dialog of the run and kept.
const std::vector<Column_t>& Columns()
{
    static const std::vector<Column_t> columns = {
        {win::LoadResourceString(10511, __FILE__, __LINE__), pal::gui::kLvcfmtLeft, 0},
        {win::LoadResourceString(10512, __FILE__, __LINE__), pal::gui::kLvcfmtCenter, 1},
        {win::LoadResourceString(10513, __FILE__, __LINE__), pal::gui::kLvcfmtLeft, 2},
    };
    return columns;
}

struct Item_t {
    std::string name, family;
    std::uint16_t version;
    const Copyright_t* copyright;
    std::string notice;
};

constexpr const char* kContinuationIndent = "    ";

} // namespace

std::string FormatVersion(std::uint16_t version)
{
    // The largest 16-bit version, 65535, gives "655.35", which fits the buffer easily. The
    // two-digit padding keeps 5 as "0.05" rather than "0.5".
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%1d.%02d", version / 100, version % 100);
    return buffer;
}

std::vector<ProductRow_t> CollectProductRows(const ProductDir_t& products)
{
    std::vector<Item_t> items;
    for (const auto& [code, product] : products) {
        if (code == 0) continue;
        items.push_back({product.GetName(), product.GetFamilyName(), product.GetFamilyVersion(), &product.GetCopyright(),
                         product.GetNoticePath()});
    }
    // The grouping loop below needs each family as one unbroken run, which sorting by family first
    // provides. Products equal in family and name keep their directory order.
    std::stable_sort(items.begin(), items.end(), [](const Item_t& a, const Item_t& b) {
        return a.family != b.family ? a.family < b.family : a.name < b.name;
    });
    std::vector<ProductRow_t> rows;
    for (auto first = items.begin(); first != items.end();) {
        // The range from first up to, but not including, last is one family. The item at first
        // never differs from itself, so last lies beyond it and the loop moves on. Families A
        // (201, 201) and B (100, 110) give three rows: A once, then both products of B.
        const auto last = std::find_if(first, items.end(), [&](const Item_t& i) { return i.family != first->family; });
        const bool oneVersion = std::all_of(first, last, [&](const Item_t& i) { return i.version == first->version; });
        if (oneVersion) {
            ProductRow_t row{first->family, first->version, {}, first->notice};
            for (auto i = first; i != last; ++i) row.copyright.Merge(*i->copyright);
            rows.push_back(std::move(row));
        } else {
            for (auto i = first; i != last; ++i) {
                ProductRow_t row{i->name, i->version, {}, i->notice};
                row.copyright.Merge(*i->copyright);
                rows.push_back(std::move(row));
            }
        }
        first = last;
    }
    return rows;
}

std::vector<std::string> WrapText(const std::string& text, int width)
{
    std::vector<std::string> lines;
    const pal::gui::Dc_t dc;
    afx::TextWrapper_t().Wrap(lines, dc, pal::gui::Rect_t{0, 0, width, 0}, pal::gui::Font_t::Default(), text);
    // A line broken at a blank keeps it at its end; the rows show the words only.
    for (std::string& line : lines)
        while (!line.empty() && line.back() == ' ') line.pop_back();
    // Callers can count on at least one line, so an empty text still takes up its place in the
    // list.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

ProductInfoDialog_t::ProductInfoDialog_t(pal::gui::Window_t* parent) : ProductInfoDialog_t(ProductDir_t::Instance(), parent) {}

// Only a reference to the directory is kept, so it must outlive the dialog. The rows are read from
// it in OnInitDialog, not here.
ProductInfoDialog_t::ProductInfoDialog_t(const ProductDir_t& products, pal::gui::Window_t* parent)
    : afx::Dialog_t(10510, win::AppSettingsKey(), "ProductInfoDialog", parent), products_(products)
{
}

// Builds two kinds of row: product rows, which carry a name, a version and the notice path as
// their item object, and text-only rows with an empty first column. OnItemChanged relies on that
// empty column to find its way back to the product.
void ProductInfoDialog_t::FillList()
{
    QTreeWidget* tree = list_.Tree();
    glo::Assert(tree != nullptr, __FILE__, __LINE__);
    const int wrapWidth = kWrapWidth;
    for (const ProductRow_t& row : CollectProductRows(products_)) {
        const std::int32_t index = list_.InsertRow(list_.GetItemCount(), row.name, row.notice);
        list_.SetItemText(index, 1, FormatVersion(row.version));
        bool firstEntry = true;
        for (const CopyrightEntry_t& entry : row.copyright) {
            bool firstLine = true;
            for (const std::string& line : WrapText(entry.text, wrapWidth)) {
                // The first line of the first entry shares the product's own row; every other line
                // gets a new row. An entry wrapped onto two lines followed by a one-line entry
                // gives three rows: product with line one, indented line two, then the second
                // entry without indent.
                if (firstEntry && firstLine) {
                    list_.SetItemText(index, 2, line);
                } else {
                    const std::int32_t more = list_.InsertTextOnly(list_.GetItemCount(), "");
                    list_.SetItemText(more, 2, firstLine ? line : kContinuationIndent + line);
                }
                firstLine = false;
            }
            firstEntry = false;
        }
    }
}

// Each column as wide as the wider of its contents and its title.
void ProductInfoDialog_t::SizeColumns()
{
    QTreeWidget* tree = list_.Tree();
    const QFontMetrics metrics(tree->font());
    const QFontMetrics headerMetrics(tree->header()->font());
    constexpr int kMargin = 12;
    for (int c = 0; c < list_.GetColumnCount(); ++c) {
        int contents = 0;
        // Continuation rows count too, so the rows must be in the list before this runs. With no
        // rows the contents stay 0 and the title decides. A text of 100 pixels against a title of
        // 70 gives max(112, 94) = 112.
        for (int r = 0; r < list_.GetItemCount(); ++r)
            contents = std::max(contents, metrics.horizontalAdvance(QString::fromStdString(list_.GetItemText(r, c))) + kMargin);
        const int title = headerMetrics.horizontalAdvance(QString::fromStdString(Columns()[c].title)) + 2 * kMargin;
        list_.SetColumnWidth(c, std::max(contents, title));
    }
}

// Widens (or narrows) the dialog so the list shows its columns, up to half the work area.
void ProductInfoDialog_t::FitWidth()
{
    QTreeWidget* tree = list_.Tree();
    std::int32_t needed = 4 + 2 * tree->frameWidth();
    for (int c = 0; c < list_.GetColumnCount(); ++c) needed += list_.GetColumnWidth(c);
    // Qt reports -1 as the row height when there is no first row; the lower limit of 1 keeps the
    // division below valid.
    const int rowHeight = std::max(1, tree->sizeHintForRow(0));
    const int perPage = tree->viewport()->height() / rowHeight;
    // A vertical scroll bar takes its width from the columns, so it is added to what the list
    // needs.
    if (list_.GetItemCount() - 1 > perPage) needed += pal::gui::GetSystemMetric(pal::gui::SysMetric_t::kCxVScroll);

    const pal::gui::Rect_t dialogRect = GetWindowRect();
    const pal::gui::Rect_t listRect = list_.GetRectInParent();
    std::int32_t delta = needed - listRect.Width();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen to measure, the limit is derived from the requested width itself instead of
    // half a work area.
    const std::int32_t half = screen ? screen->availableGeometry().width() / 2 : dialogRect.Width() + delta;
    // The frame is known only once the window is shown: until then count the system's frame.
    const pal::gui::Rect_t client = GetClientRect();
    const std::int32_t frame = std::max(dialogRect.Width() - client.Width(),
                                        2 * pal::gui::GetSystemMetric(pal::gui::SysMetric_t::kCxFrame));
    // The limit applies to the whole window, so the frame is subtracted before comparing. With
    // half 960, frame 16 and client width 500, a wish for 600 more pixels is cut to 444: 500 + 444
    // + 16 = 960. A negative delta narrows the dialog.
    delta = std::min(delta, half - frame - client.Width());
    SetSize({client.Width() + delta, client.Height()});
    // The frame comes on top of the client area: take the excess off again.
    list_.MoveWindow({listRect.left, listRect.top, listRect.right + delta, listRect.bottom});
    // The buttons move by half the change, which keeps their position relative to the middle of
    // the dialog. They are moved by hand because their anchors are added only after this method
    // has run.
    for (const std::int32_t id : {static_cast<std::int32_t>(pal::gui::kIdOk), static_cast<std::int32_t>(kNoticeButton)}) {
        pal::gui::Window_t& button = afx::GetDlgItem(*this, id);
        const pal::gui::Rect_t r = button.GetRectInParent();
        button.MoveWindow(r.Offset(delta / 2, 0));
    }
}

bool ProductInfoDialog_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    Columns();
    afx::InitControlMember(*this, kProductList, list_);
    AddAnchor(kProductList, afx::kAnchorBoth, afx::kAnchorBoth);
    list_.Tree()->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const Column_t& column : Columns()) {
        pal::gui::ListColumn_t c;
        c.format = column.format;
        // The real width is set by SizeColumns, once there are rows to measure.
        c.width = 0;
        c.text = column.title;
        c.subItem = column.subItem;
        list_.InsertColumn(column.subItem, c);
    }
    // The order matters: column widths are measured from the filled rows, and the dialog's width
    // is the sum of those column widths.
    FillList();
    SizeColumns();
    FitWidth();

    // No row has been chosen yet; OnItemChanged enables the button when a product has a notice.
    afx::GetDlgItem(*this, kNoticeButton).Enable(false);
    sizeGrip_.Create(*this);
    sizeGrip_.Reposition();
    AddAnchor(pal::gui::kIdOk, afx::kAnchorCenter, afx::kAnchorFar);
    AddAnchor(kNoticeButton, afx::kAnchorCenter, afx::kAnchorFar);
    RememberMinimumSize();
    // Set before RestorePosition, so that a resize caused by restoring the window already passes
    // through OnResize.
    initialised_ = true;
    RestorePosition();
    return true;
}

void ProductInfoDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    // Sizes that arrive while OnInitDialog is still building the layout are ignored: the anchors
    // are incomplete and the size grip may not exist yet.
    if (!initialised_) return;
    afx::Dialog_t::OnResize(width, height);
    sizeGrip_.Reposition();
}

void ProductInfoDialog_t::OnOK()
{
    // The rectangle is saved while the dialog is still open; OnCancel does the same, so either way
    // of closing remembers it.
    SavePosition();
    EndDialog(pal::gui::kIdOk);
}

void ProductInfoDialog_t::OnCancel()
{
    SavePosition();
    EndDialog(pal::gui::kIdCancel);
}

// A continuation row stands for the product row above it.
void ProductInfoDialog_t::OnItemChanged()
{
    // The layer names no item: the focused one is the one the user moved to.
    std::int32_t row = list_.GetNextItem(-1, pal::gui::kLvniFocused);
    if (row < 0) row = list_.GetNextItem(-1, pal::gui::kLvniSelected);
    // With neither a focused nor a selected row, the last notice and the button's state stay as
    // they were.
    if (row < 0) return;
    // Climbs over rows with an empty first column to the product they belong to: with a product in
    // row 4 and its continuations in 5 and 6, a focus on 6 ends at 4. The assertion stops the
    // climb above the first row.
    while (list_.GetItemText(row, 0).empty()) {
        --row;
        glo::Assert(row >= 0, __FILE__, __LINE__);
    }
    list_.CheckIndex(row);
    const std::string* notice = list_.GetItemObject(row);
    glo::Assert(notice != nullptr, __FILE__, __LINE__);
    // Copied, so the notice button and GetSelectedNotice do not depend on the list's own object.
    notice_ = *notice;
    afx::GetDlgItem(*this, kNoticeButton).Enable(!notice_.empty());
}

bool ProductInfoDialog_t::OnNotify(std::int32_t sourceId, std::int32_t code, std::int64_t detail)
{
    if (sourceId == kProductList && code == pal::gui::kLvnItemChanged) {
        OnItemChanged();
        return true;
    }
    return afx::Dialog_t::OnNotify(sourceId, code, detail);
}

bool ProductInfoDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kNoticeButton && code == pal::gui::kBnClicked) {
        // The window is modal, so this handler returns only after the user has closed the notice.
        afx::TextWindow_t window(notice_, this);
        window.DoModal();
        return true;
    }
    return afx::Dialog_t::OnCommand(sourceId, code);
}

} // namespace tdb
