#ifndef PAL_CONTROLS_H
#define PAL_CONTROLS_H
// PAL_Controls.h - the standard controls as window objects over Qt widgets: push buttons,
// check boxes, radio buttons, edits, combo boxes, list boxes, static texts and pictures,
// progress bars, report-view lists with their header, tab controls and size grips.
//
// Each class can make its own widget (Create) or bind to a dialog item (Attach, through
// BindItem). Commands and notifications go to the parent window as their codes in
// PAL_GuiTypes.h say: buttons kBnClicked; edits kEnChange, kEnSetFocus, kEnKillFocus; combo
// boxes kCbnSelChange, kCbnEditChange; lists kLvnItemChanged, kNmDblClk, kLvnColumnClick,
// kHdnEndDrag; tab controls kTcnSelChange.

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QComboBox;
class QListWidget;
class QLabel;
class QProgressBar;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QHeaderView;
class QTabBar;
class QDateTimeEdit;
class QSplitter;

namespace pal::gui {

class Dialog_t;

// Binds a control object to the dialog item of that id (the object takes the item over).
// False when the dialog has no such item or the object already has a window.
bool BindItem(Window_t& dialog, std::int32_t id, Window_t& control);

enum : int { kBstUnchecked = 0, kBstChecked = 1, kBstIndeterminate = 2 };

class Button_t : public Window_t {
public:
    enum class Kind_t { kPush, kCheck, kRadio, kGroupBox };
    bool Create(Window_t& parent, Kind_t kind, const std::string& text, const Rect_t& rect, std::int32_t id);
    int GetCheck() const;
    void SetCheck(int state);
    // Clicks the button as the user would (the parent gets kBnClicked).
    void Click();
    bool IsPushButton() const;
    bool IsRadio() const;
    bool IsCheckBox() const;
    void SetIcon(const QImage& image);
    QAbstractButton* Button() const;

protected:
    bool OnKeyDown(const KeyInput_t& key) override;
};

class Edit_t : public Window_t {
public:
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool multiLine = false, bool readOnly = false);
    // Selects characters [start, end); (0, -1) selects all, (-1, -1) removes the selection.
    void SetSel(std::int32_t start, std::int32_t end);
    void GetSel(std::int32_t& start, std::int32_t& end) const;
    void ReplaceSel(const std::string& text);
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    bool IsMultiLine() const;
    std::int32_t GetLineCount() const;
    void SetLimitText(std::int32_t characters);
    // Scrolls the caret into view.
    void ScrollCaret();
    QLineEdit* LineEdit() const;
    QPlainTextEdit* TextEdit() const;
};

class ComboBox_t : public Window_t {
public:
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool editable = false);
    std::int32_t AddString(const std::string& text);
    std::int32_t InsertString(std::int32_t index, const std::string& text);
    void DeleteString(std::int32_t index);
    void ResetContent();
    std::int32_t GetCount() const;
    std::int32_t GetCurSel() const;      // -1: none
    void SetCurSel(std::int32_t index);  // -1: none
    std::string GetLBText(std::int32_t index) const;
    // The first entry at or after start + 1 whose text begins with prefix (no regard to case);
    // -1 when none. SelectString selects it.
    std::int32_t FindString(std::int32_t start, const std::string& prefix) const;
    std::int32_t SelectString(std::int32_t start, const std::string& prefix);
    void SetItemData(std::int32_t index, std::int64_t data);
    std::int64_t GetItemData(std::int32_t index) const;
    bool IsEditable() const;
    void ShowDropDown(bool show);
    QComboBox* Combo() const;
};

class ListBox_t : public Window_t {
public:
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id);
    std::int32_t AddString(const std::string& text);
    void ResetContent();
    std::int32_t GetCount() const;
    std::int32_t GetCurSel() const;
    void SetCurSel(std::int32_t index);
    std::string GetText(std::int32_t index) const;
    QListWidget* List() const;
};

class Static_t : public Window_t {
public:
    bool Create(Window_t& parent, const std::string& text, const Rect_t& rect, std::int32_t id = -1);
    void SetImage(const QImage& image);
    QLabel* Label() const;
};

class Progress_t : public Window_t {
public:
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id);
    void SetRange(std::int32_t lower, std::int32_t upper);
    void GetRange(std::int32_t& lower, std::int32_t& upper) const;
    std::int32_t SetPos(std::int32_t position);  // returns the previous position
    std::int32_t GetPos() const;
    void SetStep(std::int32_t step) { step_ = step; }
    std::int32_t StepIt();
    QProgressBar* Bar() const;

private:
    std::int32_t step_ = 10;
};

// List-view column format flags.
enum : std::uint32_t {
    kLvcfmtLeft = 0, kLvcfmtRight = 1, kLvcfmtCenter = 2, kLvcfmtJustifyMask = 3,
    kLvcfmtImage = 0x0800, kLvcfmtBitmapOnRight = 0x1000,
};
// List-view item states.
enum : std::uint32_t { kLvisFocused = 1, kLvisSelected = 2 };
enum : std::uint32_t { kLvniAll = 0, kLvniFocused = 1, kLvniSelected = 2 };

struct ListColumn_t {
    std::uint32_t format = kLvcfmtLeft;
    std::int32_t width = 0;
    std::string text;
    std::int32_t subItem = 0;
    std::int32_t image = -1;   // header image (kLvcfmtImage)
};

class ListModel_t;
class SelectedRows_t;

// A report-view list: rows of texts in columns, a header whose columns the user may drag into
// another order, row data, images and selection.
class ListView_t : public Window_t {
public:
    // flatRows: the rows live in one table of ours under a plain tree view (no object per row; a
    // fill is one reset, a reorder one change of the layout), for lists of thousands of rows.
    // Such a list has no Tree(); View() and Rows() reach it.
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool singleSelection = false, bool flatRows = false);
    // Takes the place of a dialog's report list as its template made it (still without columns
    // and rows) as a list of flat rows: the same id, place, selection mode, focus order and state;
    // the template's list goes. False (and nothing changes) when the dialog has no such list.
    bool BindFlatRows(Window_t& dialog, std::int32_t id);

    // --- columns
    // Inserts a column at index (<= the count); returns its index or -1.
    std::int32_t InsertColumn(std::int32_t index, const ListColumn_t& column);
    bool DeleteColumn(std::int32_t index);
    std::int32_t GetColumnCount() const;
    bool GetColumn(std::int32_t index, ListColumn_t& column) const;
    bool SetColumn(std::int32_t index, const ListColumn_t& column);
    std::int32_t GetColumnWidth(std::int32_t index) const;
    bool SetColumnWidth(std::int32_t index, std::int32_t width);
    // The column index at each display position, and the reverse; false when the array does
    // not match the column count (SetColumnOrder also when it is not a permutation).
    bool GetColumnOrder(std::vector<std::int32_t>& order) const;
    bool SetColumnOrder(const std::vector<std::int32_t>& order);
    bool HasHeader() const;
    // Header images (sort arrows); returns the previous list.
    std::shared_ptr<const ImageList_t> SetHeaderImageList(std::shared_ptr<const ImageList_t> images);
    std::shared_ptr<const ImageList_t> GetHeaderImageList() const { return headerImages_; }
    // Row images; returns the previous list.
    std::shared_ptr<const ImageList_t> SetImageList(std::shared_ptr<const ImageList_t> images);

    // --- rows
    std::int32_t GetItemCount() const;
    // Inserts a row at index (clamped to the count) with the text of column 0; returns its index or -1.
    std::int32_t InsertItem(std::int32_t index, const std::string& text, std::int32_t image = -1);
    bool SetItemText(std::int32_t row, std::int32_t column, const std::string& text);
    std::string GetItemText(std::int32_t row, std::int32_t column) const;
    bool SetItemData(std::int32_t row, std::intptr_t data);
    std::intptr_t GetItemData(std::int32_t row) const;  // 0 for a row out of range
    bool DeleteItem(std::int32_t row);
    bool DeleteAllItems();
    // Appends rows in one step (far quicker than a row at a time for long lists): the texts of
    // their columns, their images (-1: none) and their item data.
    struct Row_t {
        std::vector<std::string> texts;
        std::int32_t image = -1;
        std::intptr_t data = 0;
    };
    void AppendItems(const std::vector<Row_t>& rows);
    // Puts the rows in another order in one step: row i becomes the row at order[i] before; the
    // selected rows stay selected. False (and nothing changes) when order is no permutation.
    bool ReorderItems(const std::vector<std::int32_t>& order);
    // The next row after start (-1: from the beginning) with the flags (kLvni*); -1 when none.
    std::int32_t GetNextItem(std::int32_t start, std::uint32_t flags) const;
    bool SetItemState(std::int32_t row, std::uint32_t state, std::uint32_t mask);
    // Selects exactly the rows marked (one per row; false and nothing changes when the count
    // differs), in one change of the selection with one notice; the focused row stays.
    bool SetSelectedRows(const std::vector<bool>& selected);
    std::uint32_t GetItemState(std::int32_t row, std::uint32_t mask) const;
    std::int32_t GetSelectedCount() const;
    bool EnsureVisible(std::int32_t row);

    QTreeWidget* Tree() const;   // null for a list of flat rows
    QTreeView* View() const;     // either kind
    QHeaderView* Header() const;
    ListModel_t* FlatRows() const noexcept;

private:
    QTreeView* MakeFlatView(QWidget* parent);
    void ShiftItemColumns(std::int32_t index, bool insert);
    void KeepingRowStates(const std::function<void()>& change);
    void KeepingColumnLayout(std::int32_t index, bool insert, const std::function<void()>& change);
    SelectedRows_t& SelectedRows() const;
    bool IsRowSelected(std::int32_t row) const;
    std::int32_t CurrentRow() const;  // -1: none
    QTreeWidgetItem* MakeItem(const std::string& text, std::int32_t image) const;
    void RefreshHeaderImages();
    std::shared_ptr<const ImageList_t> headerImages_;
    std::shared_ptr<const ImageList_t> images_;
    std::vector<ListColumn_t> columns_;
    QPointer<ListModel_t> model_;  // owned by the view
    mutable QPointer<SelectedRows_t> selected_;  // the view's
};

class TabControl_t : public Window_t {
public:
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id);
    std::int32_t InsertItem(std::int32_t index, const std::string& text);
    bool DeleteItem(std::int32_t index);
    std::int32_t GetItemCount() const;
    std::int32_t GetCurSel() const;
    std::int32_t SetCurSel(std::int32_t index);
    // A window rectangle reduced to the page area below the tabs (larger: the reverse).
    Rect_t AdjustRect(bool larger, const Rect_t& rect) const;
    QTabBar* Bar() const;
};

// Calendar fields of a date-and-time picker (local to whatever the caller shows).
struct SystemTime_t {
    std::uint16_t year = 1970, month = 1, dayOfWeek = 4, day = 1, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// A date or time picker. In templates: a custom control of class "SysDateTimePick32"
// (style "number" picks the time; without it the date).
class DateTimePicker_t : public Window_t {
public:
    static constexpr const char* kClassName = "SysDateTimePick32";
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool time);
    bool SetRange(const SystemTime_t& earliest, const SystemTime_t& latest);
    bool SetTime(const SystemTime_t& time);
    // False when the picker holds no valid time.
    bool GetTime(SystemTime_t& time) const;
    // A display format in the locale notation ("HH:mm:ss", "h:mm tt", quoted literals).
    bool SetFormat(const std::string& format);
    std::string GetFormat() const;
    QDateTimeEdit* Edit() const;
};

// Two panes side by side (or one above the other) with a bar between them the user can drag.
class Splitter_t : public Window_t {
public:
    // rows: the panes lie one above the other and the bar moves vertically.
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id, bool rows);
    // Moves the pane's window into the splitter, after the panes already there.
    bool AddPane(Window_t& pane);
    std::int32_t GetPaneCount() const;
    bool IsRows() const noexcept { return rows_; }
    // The bar's position: the size of the first pane along the split axis.
    std::int32_t GetBarPosition() const;
    void SetBarPosition(std::int32_t position);
    // False: the bar can be neither dragged nor shows the sizing cursor.
    void SetBarMovable(bool movable);
    QSplitter* Splitter() const;

protected:
    // Where the bar goes when the user drags it to position; the default keeps it there.
    virtual std::int32_t OnTrackBar(std::int32_t position) { return position; }

private:
    bool rows_ = false;
};

// The grip in the bottom-right corner of a resizable window.
class SizeGripCtrl_t : public Window_t {
public:
    bool Create(Window_t& parent, const Rect_t& rect, std::int32_t id);
    static std::int32_t PreferredHeight();
};

} // namespace pal::gui

#endif
