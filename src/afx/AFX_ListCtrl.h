#ifndef AFX_LISTCTRL_H
#define AFX_LISTCTRL_H
// AFX_ListCtrl.h - the report list base: rows that own an object of the list's item type,
// selected rows as tab-separated text, sort arrows in the header; and the column layout kept
// in the registry (Header_t), one subkey per column ("0", "1", ...) with "Format", "Label",
// "Position" and "Width".

#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_Controls.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace afx {

class ListCtrlBase_t : public pal::gui::ListView_t {
public:
    using Compare_t = std::function<int(std::intptr_t, std::intptr_t)>;

    // The selected rows in index order: each row's column texts in column index order, a tab
    // between two, "\r\n" after each row.
    std::string GetSelectedText() const;
    // The copy command: the selected rows' text onto the clipboard in one transaction.
    void CopySelectedText() const;
    // glo::OutOfRange_t for a row at or beyond the item count.
    void CheckIndex(std::int32_t row) const;
    // Sets the row images and keeps the header's own images; returns the previous row images.
    std::shared_ptr<const pal::gui::ImageList_t> SetImageListKeepHeader(std::shared_ptr<const pal::gui::ImageList_t> images);
    // Stores the comparison (which must be given) and gives the header the shared sort arrows
    // (bitmap 4100, images 14 pixels wide, light grey transparent); column 0 shows arrow 1.
    void InitSortIndicator(Compare_t compare);
    // The sorted column gets arrow 1 (direction flag set) or 2, every other column none.
    void UpdateSortIndicator();
    void SetSortColumn(std::int32_t column, bool ascending) noexcept { sortColumn_ = column; ascending_ = ascending; }
    std::int32_t GetSortColumn() const noexcept { return sortColumn_; }
    bool IsSortAscending() const noexcept { return ascending_; }
    const Compare_t& GetCompare() const noexcept { return compare_; }
    // The process-wide sort arrows (null until the first InitSortIndicator).
    static std::shared_ptr<const pal::gui::ImageList_t> SortArrows();

protected:
    virtual void OnDestroying() {}
    virtual void OnFocusLost() {}
    virtual void OnFocusGained() {}
    void OnDestroy() override { OnDestroying(); }
    void OnKillFocus() override { OnFocusLost(); }
    void OnSetFocus() override { OnFocusGained(); }

    // Inserts a row (index up to the item count) with cleared item data; returns its index.
    std::int32_t InsertTextRow(std::int32_t row, const std::string& text, std::int32_t image, bool withImage);

private:
    Compare_t compare_;
    std::int32_t sortColumn_ = 0;
    bool ascending_ = true;
};

// Rows own a heap copy of a T (or nothing).
template <class T>
class ListCtrl_t : public ListCtrlBase_t {
public:
    ~ListCtrl_t() override
    {
        FreeAll();
        Destroy();
    }

    std::int32_t InsertRow(std::int32_t row, const std::string& text, const T& item)
    {
        const std::int32_t index = InsertTextRow(row, text, -1, false);
        SetItemData(index, reinterpret_cast<std::intptr_t>(new T(item)));
        return index;
    }
    std::int32_t InsertRow(std::int32_t row, const std::string& text, const T& item, std::int32_t image)
    {
        const std::int32_t index = InsertTextRow(row, text, image, true);
        SetItemData(index, reinterpret_cast<std::intptr_t>(new T(item)));
        return index;
    }
    // A row without an object.
    std::int32_t InsertTextOnly(std::int32_t row, const std::string& text) { return InsertTextRow(row, text, -1, false); }

    void SetItemObject(std::int32_t row, const T& item)
    {
        CheckIndex(row);
        FreeItemText(row);
        SetItemData(row, reinterpret_cast<std::intptr_t>(new T(item)));
    }
    // The row's object, null for rows without one.
    T* GetItemObject(std::int32_t row) const
    {
        CheckIndex(row);
        return reinterpret_cast<T*>(GetItemData(row));
    }
    void FreeItemText(std::int32_t row)
    {
        delete reinterpret_cast<T*>(GetItemData(row));
        SetItemData(row, 0);
    }
    void DeleteAllItems()
    {
        FreeAll();
        glo::Assert(pal::gui::ListView_t::DeleteAllItems(), __FILE__, __LINE__);
    }
    bool DeleteRow(std::int32_t row)
    {
        CheckIndex(row);
        FreeItemText(row);
        return DeleteItem(row);
    }

protected:
    void OnDestroying() override { FreeAll(); }

private:
    void FreeAll()
    {
        if (!HasWindow()) return;
        for (std::int32_t r = 0; r < GetItemCount(); ++r) FreeItemText(r);
    }
};

// The column layout of one list in the registry.
class Header_t {
public:
    // Opens or creates parentKey\name. When the number of column subkeys differs from
    // columnCount, the stored columns are deleted, so a changed column set starts from its defaults.
    Header_t(const win::RegKey_t& parentKey, const std::string& name, std::uint32_t columnCount);
    // Writes back what Save has not written yet.
    virtual ~Header_t();
    Header_t(const Header_t&) = delete;
    Header_t& operator=(const Header_t&) = delete;

    // The index must equal the number of columns added so far. Missing values take the
    // defaults, which are written at once.
    virtual void AddColumn(std::uint32_t index, std::int32_t position, const std::string& label, std::int32_t format, std::int32_t width);
    // Inserts the columns into the list and puts them in their stored order. Stored positions
    // that are not a permutation of the columns are replaced by the default positions.
    void Apply(pal::gui::ListView_t& list);
    // Takes the list's column order and widths (written by Save, or when the header is destroyed).
    void ReadColumnOrder(const pal::gui::ListView_t& list);
    // Writes the columns whose layout changed since they were read or last written, in one
    // transaction. A list calls it when it goes, while the program still owns its settings: a
    // header kept to the end of the process then has nothing left to write after the program
    // has handed its settings over to the next start.
    void Save();

    struct Column_t {
        win::RegKey_t key;
        std::int32_t format, position, width;
        std::int32_t defaultPosition;
        std::string label;
    };
    const std::vector<Column_t>& GetColumns() const noexcept { return columns_; }
    const win::RegKey_t& GetKey() const noexcept { return key_; }

protected:
    // Gives column index another label, written at once.
    void ReplaceLabel(std::uint32_t index, const std::string& label);

private:
    // A column's values as the settings hold them.
    struct Stored_t {
        std::int32_t format, position, width;
        std::string label;
    };
    static bool SameLayout(const Column_t& column, const Stored_t& stored);
    void SaveColumn(const Column_t& column) const;

    win::RegKey_t key_;
    std::vector<Column_t> columns_;
    std::vector<Stored_t> stored_;  // one for each column
};

// A selection range over rows: first (-1 when empty), end (one past the last; 0 when empty),
// anchor (-1 when empty) and focus; with a history of earlier ranges.
class Selection_t {
public:
    Selection_t() = default;
    Selection_t(std::int32_t first, std::int32_t end, std::int32_t anchor);
    Selection_t(const Selection_t&) = default;
    Selection_t& operator=(const Selection_t& other);

    bool IsEmpty() const noexcept { return first_ < 0; }
    std::int32_t GetFirst() const noexcept { return first_; }
    std::int32_t GetEnd() const noexcept { return end_; }
    std::int32_t GetAnchor() const noexcept { return anchor_; }
    std::int32_t GetFocus() const noexcept { return focus_; }
    const std::vector<Selection_t>& GetHistory() const noexcept { return history_; }

    void Shrink(std::int32_t count);
    void Reverse(std::int32_t rowCount);

private:
    void Record();
    std::int32_t first_ = -1, end_ = 0, anchor_ = -1, focus_ = -1;
    std::vector<Selection_t> history_;
};

} // namespace afx

#endif
