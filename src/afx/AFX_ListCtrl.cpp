// AFX_ListCtrl.cpp - the report list base, the stored column layout and selection ranges.
#include "afx/AFX_ListCtrl.h"

#include "afx/AFX_Clipboard.h"

#include "afx/AFX_Resources.h"
#include "win/WIN_RegValue.h"

#include <QHeaderView>

#include <mutex>
#include <optional>

namespace afx {

namespace {

// Supports report lists in three parts. ListCtrlBase_t turns selected rows into text, inserts rows
// and shows sort arrows from one image list that the lists share under g_arrowMutex. Header_t
// carries a column layout between the registry and a list: AddColumn loads the columns in index
// order, Apply puts them into the list, ReadColumnOrder takes back the order and widths, and Save
// writes what differs from the stored_ snapshot. Selection_t does arithmetic on a half-open row
// range and records the earlier range before it shrinks or reverses.
std::mutex g_arrowMutex;
// Hands out a reference to the shared pointer itself, so the caller must hold g_arrowMutex for as
// long as it uses that reference.
std::shared_ptr<const pal::gui::ImageList_t>& Arrows()
{
    static std::shared_ptr<const pal::gui::ImageList_t> arrows;
    return arrows;
}

} // namespace

// --- ListCtrlBase_t

void ListCtrlBase_t::CopySelectedText() const
{
    OClipboard_t clipboard;
    clipboard.AddText(GetSelectedText());
}

std::string ListCtrlBase_t::GetSelectedText() const
{
    glo::Assert(HasHeader(), __FILE__, __LINE__);
    std::string text;
    const std::int32_t columns = GetColumnCount();
    // Starting from -1 lets row 0 be found too; a negative result means that no further row is
    // selected.
    for (std::int32_t row = GetNextItem(-1, pal::gui::kLvniSelected); row >= 0; row = GetNextItem(row, pal::gui::kLvniSelected)) {
        for (std::int32_t c = 0; c < columns; ++c) {
            if (c > 0) text += '\t';
            text += GetItemText(row, c);
        }
        text += "\r\n";
    }
    return text;
}

void ListCtrlBase_t::CheckIndex(std::int32_t row) const
{
    if (row < 0 || row >= GetItemCount())
        throw glo::OutOfRange_t(__FILE__, __LINE__, "Row " + std::to_string(row) + " of " + std::to_string(GetItemCount()));
}

std::int32_t ListCtrlBase_t::InsertTextRow(std::int32_t row, const std::string& text, std::int32_t image, bool withImage)
{
    // A row equal to the item count is allowed here, as it appends; CheckIndex refuses it.
    if (row < 0 || row > GetItemCount())
        throw glo::OutOfRange_t(__FILE__, __LINE__, "Row " + std::to_string(row) + " of " + std::to_string(GetItemCount()));
    const std::int32_t index = InsertItem(row, text, withImage ? image : -1);
    glo::Assert(index >= 0 && index < GetItemCount(), __FILE__, __LINE__);
    // Cleared so that FreeItemText, which deletes whatever the item data points to, finds null
    // until the caller stores an object.
    SetItemData(index, 0);
    return index;
}

std::shared_ptr<const pal::gui::ImageList_t> ListCtrlBase_t::SetImageListKeepHeader(std::shared_ptr<const pal::gui::ImageList_t> images)
{
    // Fetched before the row images change and set again afterwards, so the header ends with the
    // images it had.
    const auto header = GetHeaderImageList();
    auto previous = SetImageList(std::move(images));
    SetHeaderImageList(header);
    return previous;
}

std::shared_ptr<const pal::gui::ImageList_t> ListCtrlBase_t::SortArrows()
{
    std::lock_guard<std::mutex> lock(g_arrowMutex);
    return Arrows();
}

void ListCtrlBase_t::InitSortIndicator(Compare_t compare)
{
    glo::Assert(static_cast<bool>(compare), __FILE__, __LINE__);
    compare_ = std::move(compare);
    std::shared_ptr<const pal::gui::ImageList_t> arrows;
    {
        std::lock_guard<std::mutex> lock(g_arrowMutex);
        // The list is built once per process. If bitmap 4100 does not load, the empty list is
        // stored all the same, and later calls do not try again.
        if (!Arrows()) {
            auto list = std::make_shared<pal::gui::ImageList_t>(14, 0);
            const QImage strip = LoadBitmapResource(4100);
            if (!strip.isNull()) {
                auto sized = std::make_shared<pal::gui::ImageList_t>(14, strip.height());
                sized->AddStrip(strip, pal::gui::Rgb(0xC0, 0xC0, 0xC0));
                list = sized;
            }
            Arrows() = list;
        }
        arrows = Arrows();
    }
    SetHeaderImageList(arrows);
    // Only a column that already exists can take the arrow, so the columns have to be inserted
    // before this call. The arrow goes to column 0 whatever sortColumn_ says; UpdateSortIndicator
    // moves it.
    if (GetColumnCount() > 0) {
        pal::gui::ListColumn_t c;
        GetColumn(0, c);
        c.format |= pal::gui::kLvcfmtImage | pal::gui::kLvcfmtBitmapOnRight;
        c.image = 1;
        SetColumn(0, c);
    }
}

void ListCtrlBase_t::UpdateSortIndicator()
{
    for (std::int32_t i = 0; i < GetColumnCount(); ++i) {
        pal::gui::ListColumn_t c;
        GetColumn(i, c);
        if (i == sortColumn_) {
            c.format |= pal::gui::kLvcfmtImage | pal::gui::kLvcfmtBitmapOnRight;
            c.image = ascending_ ? 1 : 2;
        } else {
            c.format &= ~static_cast<std::uint32_t>(pal::gui::kLvcfmtImage);
            c.image = -1;
        }
        SetColumn(i, c);
    }
}

// --- Header_t

Header_t::Header_t(const win::RegKey_t& parentKey, const std::string& name, std::uint32_t columnCount)
    : key_(parentKey, name, win::RegKey_t::KeyCreator_t())
{
    const std::uint32_t stored = key_.CountSubKeys();
    // With 5 subkeys stored and 6 columns expected, "0" to "4" are deleted and AddColumn then
    // creates all six from their defaults.
    if (stored != columnCount) {
        for (std::uint32_t i = 0; i < stored; ++i) key_.DeleteSubKeyTree(std::to_string(i));
    }
}

Header_t::~Header_t()
{
    try {
        Save();
    } catch (const std::exception&) {
        // A layout that cannot be written is only a layout lost.
    }
}

// The default position is left out of the comparison because it is not kept in the registry.
bool Header_t::SameLayout(const Column_t& column, const Stored_t& stored)
{
    return column.format == stored.format && column.position == stored.position && column.width == stored.width &&
           column.label == stored.label;
}

void Header_t::Save()
{
    std::optional<win::RegBatch_t> batch;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const Column_t& c = columns_[i];
        if (SameLayout(c, stored_[i])) continue;
        // The batch is opened at the first changed column, so an unchanged layout starts no
        // transaction.
        if (!batch) batch.emplace(key_);
        SaveColumn(c);
        stored_[i] = Stored_t{c.format, c.position, c.width, c.label};
    }
    if (batch) batch->Commit();
}

void Header_t::AddColumn(std::uint32_t index, std::int32_t position, const std::string& label, std::int32_t format, std::int32_t width)
{
    // Adding in index order keeps columns_, stored_ and the subkey names in step: entry i of both
    // vectors belongs to subkey i.
    glo::Assert(index == columns_.size(), __FILE__, __LINE__);
    win::RegKey_t key(key_, std::to_string(index), win::RegKey_t::KeyCreator_t());
    const win::RegValue_t<std::int32_t> f(key, "Format", glo::Optional_t<std::int32_t>(format));
    const win::RegValue_t<std::string> l(key, "Label", glo::Optional_t<std::string>(label));
    const win::RegValue_t<std::int32_t> p(key, "Position", glo::Optional_t<std::int32_t>(position));
    const win::RegValue_t<std::int32_t> w(key, "Width", glo::Optional_t<std::int32_t>(width));
    // The values come from the registry where present, while the position passed in is kept as the
    // default that Apply falls back to. The snapshot below takes the same values, so a column just
    // added does not count as changed.
    columns_.push_back(Column_t{key, f.Get(), p.Get(), w.Get(), position, l.Get()});
    stored_.push_back(Stored_t{columns_.back().format, columns_.back().position, columns_.back().width, columns_.back().label});
}

// Updates the snapshot along with the column, so Save finds no difference in the label. An index
// beyond the columns throws std::out_of_range before anything is written.
void Header_t::ReplaceLabel(std::uint32_t index, const std::string& label)
{
    Column_t& column = columns_.at(index);
    column.key.SetString("Label", label);
    column.label = label;
    stored_[index].label = label;
}

void Header_t::Apply(pal::gui::ListView_t& list)
{
    const std::size_t n = columns_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Column_t& c = columns_[i];
        const pal::gui::ListColumn_t column{static_cast<std::uint32_t>(c.format), c.width, c.label, static_cast<std::int32_t>(i), -1};
        glo::Assert(list.InsertColumn(static_cast<std::int32_t>(i), column) >= 0, __FILE__, __LINE__);
    }
    glo::Assert(list.HasHeader(), __FILE__, __LINE__);
    glo::Assert(static_cast<std::size_t>(list.GetColumnCount()) == n, __FILE__, __LINE__);
    // The stored positions come from outside: only a permutation of the columns is used.
    auto build = [&](bool defaults, std::vector<std::int32_t>& order) {
        order.assign(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t p = defaults ? columns_[i].defaultPosition : columns_[i].position;
            // Turns positions by column into columns by position: 1, 2, 0 gives the order 2, 0, 1.
            // Positions 0, 0, 1 fail at the second column because place 0 is taken. When n values
            // pass the range and duplicate tests, every place is filled.
            if (p < 0 || static_cast<std::size_t>(p) >= n || order[static_cast<std::size_t>(p)] != -1) return false;
            order[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(i);
        }
        return true;
    };
    std::vector<std::int32_t> order;
    if (!build(false, order)) {
        if (build(true, order)) {
            // The snapshot keeps the rejected positions, so the next Save sees a difference and
            // writes the replacements.
            for (Column_t& c : columns_) c.position = c.defaultPosition;
        } else {
            // Last resort when the defaults are no permutation either: columns stand in index
            // order, and whatever the failed attempt left in the vector is overwritten.
            for (std::size_t i = 0; i < n; ++i) {
                order[i] = static_cast<std::int32_t>(i);
                columns_[i].position = static_cast<std::int32_t>(i);
            }
        }
    }
    list.SetColumnOrder(order);
}

void Header_t::ReadColumnOrder(const pal::gui::ListView_t& list)
{
    glo::Assert(list.HasHeader(), __FILE__, __LINE__);
    glo::Assert(static_cast<std::size_t>(list.GetColumnCount()) == columns_.size(), __FILE__, __LINE__);
    std::vector<std::int32_t> order;
    list.GetColumnOrder(order);
    // The inverse of Apply: the order 2, 0, 1 gives columns 0, 1, 2 the positions 1, 2, 0. A
    // negative entry becomes a huge unsigned number and is skipped by the bounds test.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto column = static_cast<std::size_t>(order[i]);
        if (column < columns_.size()) columns_[column].position = static_cast<std::int32_t>(i);
    }
    for (std::size_t i = 0; i < columns_.size(); ++i) columns_[i].width = list.GetColumnWidth(static_cast<std::int32_t>(i));
}

void Header_t::SaveColumn(const Column_t& c) const
{
    win::RegValue_t<std::int32_t>(c.key, "Position", glo::Optional_t<std::int32_t>(c.position)).Set(c.position);
    win::RegValue_t<std::int32_t>(c.key, "Width", glo::Optional_t<std::int32_t>(c.width)).Set(c.width);
    win::RegValue_t<std::int32_t>(c.key, "Format", glo::Optional_t<std::int32_t>(c.format)).Set(c.format);
    win::RegValue_t<std::string>(c.key, "Label", glo::Optional_t<std::string>(c.label)).Set(c.label);
}

// --- Selection_t

Selection_t::Selection_t(std::int32_t first, std::int32_t end, std::int32_t anchor) : first_(first), end_(end), anchor_(anchor), focus_(first)
{
    // Any negative first row becomes the one empty form, so IsEmpty can test first_ alone.
    if (first_ < 0) {
        first_ = -1;
        end_ = 0;
        anchor_ = -1;
        focus_ = -1;
        return;
    }
    glo::Assert(first_ < end_, __FILE__, __LINE__);
    // An anchor of -1 stands for the first row: (2, 5, -1) covers rows 2 to 4 with anchor and
    // focus on 2.
    if (anchor_ == -1) anchor_ = first_;
    if (end_ > 0) glo::Assert(anchor_ >= first_ && anchor_ < end_, __FILE__, __LINE__);
    if (end_ - first_ == 1) focus_ = first_;
}

// Leaves this object's history_ alone; the history of the other selection is not taken over.
Selection_t& Selection_t::operator=(const Selection_t& other)
{
    if (this == &other) return *this;
    if (other.IsEmpty()) {
        first_ = -1;
        end_ = 0;
        anchor_ = -1;
        focus_ = -1;
    } else if (other.end_ - other.first_ == 1) {
        first_ = other.first_;
        end_ = other.end_;
        anchor_ = other.anchor_;
        focus_ = other.first_;
    } else {
        first_ = other.first_;
        end_ = other.end_;
        anchor_ = other.anchor_;
    }
    return *this;
}

// Copies field by field so that an entry has an empty history of its own. Copying the whole object
// would nest all earlier histories in each entry.
void Selection_t::Record()
{
    Selection_t copy;
    copy.first_ = first_;
    copy.end_ = end_;
    copy.anchor_ = anchor_;
    copy.focus_ = focus_;
    history_.push_back(copy);
}

// Takes rows off the end: 2 to 6 (exclusive) less 2 becomes 2 to 4, with anchor and focus on row
// 2. The count must be smaller than the number of rows in the range, or the range no longer holds
// a row.
void Selection_t::Shrink(std::int32_t count)
{
    Record();
    if (IsEmpty()) return;
    end_ -= count;
    anchor_ = focus_ = first_;
}

void Selection_t::Reverse(std::int32_t n)
{
    Record();
    if (IsEmpty()) return;
    // Mirrors the range in a list of n rows, where row r becomes n - 1 - r. With n = 10, first 2,
    // end 5 and anchor 2 become first 5, end 8 and anchor 7. All four are worked out before any is
    // stored, since the new first needs the old end and the new end the old first.
    const std::int32_t first = n - end_, end = n - first_, anchor = n - anchor_ - 1, focus = n - focus_ - 1;
    first_ = first;
    end_ = end;
    anchor_ = anchor;
    focus_ = focus;
}

} // namespace afx
