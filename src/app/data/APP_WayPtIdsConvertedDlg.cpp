// APP_WayPtIdsConvertedDlg.cpp - the report of renamed waypoints.

#include "APP_WayPtIdsConvertedDlg.h"

#include "afx/AFX_Clipboard.h"
#include "afx/AFX_InitControlMember.h"
#include "app/shell/APP_Text.h"

#include <QString>

namespace app {

namespace {

// A name is listed when it is valid text and the merge changed it.
bool Listed(const udb::WaypointId_t& from, const udb::WaypointId_t& to)
{
    // Bytes that are not valid UTF-8 turn into the replacement character on the way through
    // QString, so the round trip no longer equals the name. A lone byte E9, for instance, comes
    // back as the three bytes EF BF BD. The old name alone gets this test; the new one is just
    // compared.
    const std::string& name = from.name.GetText();
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUtf8().toStdString() == name &&
           name != to.name.GetText();
}

} // namespace

WayPtIdsConvertedDlg_t::WayPtIdsConvertedDlg_t(udb::WaypointIdConversions_t conversions)
    : afx::NoRegDialog_t(kTemplate), conversions_(std::move(conversions))
{
}

// Applies the same test as the list and the copied text, so a true result means that both have at
// least one row.
bool WayPtIdsConvertedDlg_t::HasRows(const udb::WaypointIdConversions_t& conversions)
{
    for (const auto& [from, to] : conversions)
        if (Listed(from, to)) return true;
    return false;
}

// Builds a header line and one line per listed pair, with a tab between the names, which a
// spreadsheet splits into two columns. The member hides the free function of the same name, hence
// the app:: in front of the header texts.
std::string WayPtIdsConvertedDlg_t::Text() const
{
    std::string text = app::Text(9030) + "\t" + app::Text(9031) + "\n";
    for (const auto& [from, to] : conversions_)
        if (Listed(from, to)) text += from.name.GetText() + "\t" + to.name.GetText() + "\n";
    return text;
}

bool WayPtIdsConvertedDlg_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    afx::InitControlMember(*this, kList, list_);
    list_.Tree()->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (const std::uint32_t header : {9030u, 9031u}) {
        pal::gui::ListColumn_t column;
        column.text = app::Text(header);
        list_.InsertColumn(list_.GetColumnCount(), column);
    }
    std::vector<pal::gui::ListView_t::Row_t> rows;
    for (const auto& [from, to] : conversions_)
        if (Listed(from, to)) rows.push_back({{from.name.GetText(), to.name.GetText()}, -1, 0});
    list_.AppendItems(rows);
    // The widths are fitted after the rows are added, so that the names count as well as the
    // headers.
    for (int c = 0; c < 2; ++c) list_.Tree()->resizeColumnToContents(c);
    Item(kText)->SetText(app::Text(9032));
    AddAnchor(kList, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(kText, afx::kAnchorBoth, afx::kAnchorNear);
    AddAnchor(pal::gui::kIdOk, afx::kAnchorFar, afx::kAnchorFar);
    AddAnchor(kCopy, afx::kAnchorFar, afx::kAnchorFar);
    grip_.Create(*this);
    grip_.Reposition();
    RememberMinimumSize();
    return true;
}

bool WayPtIdsConvertedDlg_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kCopy && code == pal::gui::kBnClicked) {
        // An empty list leaves the clipboard as it was. The click still counts as handled and does
        // not go on to the base class.
        if (list_.GetItemCount() > 0) {
            afx::OClipboard_t clipboard;
            clipboard.AddText(Text());
        }
        return true;
    }
    return afx::NoRegDialog_t::OnCommand(sourceId, code);
}

std::function<void(WayPtIdsConvertedDlg_t&)>& WayPtIdsConvertedDlg_t::Runner()
{
    static std::function<void(WayPtIdsConvertedDlg_t&)> runner = [](WayPtIdsConvertedDlg_t& dialog) { dialog.DoModal(); };
    return runner;
}

void WayPtIdsConvertedDlg_t::Show(const udb::WaypointIdConversions_t& conversions)
{
    // The rows are checked before the dialog is built, so conversions with nothing to list open no
    // window.
    if (!HasRows(conversions)) return;
    WayPtIdsConvertedDlg_t dialog(conversions);
    Runner()(dialog);
}

} // namespace app
