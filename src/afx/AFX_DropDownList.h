#ifndef AFX_DROPDOWNLIST_H
#define AFX_DROPDOWNLIST_H
// AFX_DropDownList.h - the suggestion list under a drop-down edit: a borderless tool window
// that never takes the keyboard focus (the caret stays in the edit), at most 8 rows, hot
// tracking, its own scroll bar, and a watch on clicks elsewhere while it is shown.
//
// It tells its owner of a choice with kMsgDropDownClosed (wParam kDropDownChosen: a row was
// clicked; kDropDownClickedOutside: the user clicked outside the list; lParam the list's id).

#include "afx/AFX_WindowUtilities.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace afx {

enum : std::uint32_t {
    kMsgDropDownClosed = pal::gui::kMsgApp + 12,
    kDropDownChosen = 0x0201,          // the mouse button message of a row click
    kDropDownClickedOutside = 0x02A3,  // the mouse-leave message: a click outside
};

// The first line a list of total lines, visible of them shown from first, shows after a scroll
// bar's action (position: the thumb's, for kThumbTrack); from 0 up to total - visible.
std::int32_t ScrolledFirstLine(pal::gui::ScrollCode_t code, std::int32_t position, std::int32_t first,
                               std::int32_t visible, std::int32_t total);

class DropDownList_t : public WheelSupportWindow_t {
public:
    struct Item_t {
        std::string text;   // what the edit shows while it has the focus
        std::string label;  // what the list shows, and the edit without the focus
        std::int32_t value = -1;  // -1: free text
        friend bool operator==(const Item_t& a, const Item_t& b)
        {
            return a.text == b.text && a.label == b.label && a.value == b.value;
        }
    };
    static constexpr const char* kClassName = "VelmorDropDownCtrl";
    static constexpr std::int32_t kListId = 4101;
    static constexpr std::int32_t kMaxVisibleRows = 8;

    // noDefault: the list shows with no current row (an edit that accepts free text).
    explicit DropDownList_t(bool noDefault);
    ~DropDownList_t() override;

    // A tool window under the edit's screen rectangle, hidden.
    bool Create(const pal::gui::Rect_t& editScreenRect);
    void Init(pal::gui::Window_t& owner);
    // Shows the items (at least one) under the owner; with none, hides and empties the list.
    void PopUp();
    void Hide();

    std::vector<Item_t>& Items() noexcept { return items_; }
    const std::vector<Item_t>& Items() const noexcept { return items_; }
    std::optional<Item_t> GetCurrentItem() const;
    // The row must exist (glo::Assert_t).
    const Item_t& GetItem(std::int32_t row) const;
    // Up, Down, Page Up, Page Down, Home, End (others: glo::Assert_t); the new current item.
    std::optional<Item_t> MoveSelection(std::uint32_t key);
    // True when the list had to scroll.
    bool ScrollTo(std::int32_t row, bool animate);
    // Takes the row under the mouse once the mouse has moved over the list; false otherwise.
    bool AcceptHot();

    std::int32_t GetCurrentRow() const noexcept { return current_; }
    void SetCurrentRow(std::int32_t row) noexcept { current_ = row; }
    std::int32_t GetFirstVisibleRow() const noexcept { return first_; }
    std::int32_t GetVisibleRows() const noexcept { return visible_; }
    std::int32_t GetRowHeight() const noexcept { return rowHeight_; }
    std::int32_t GetHotRow() const noexcept { return hot_; }
    bool IsHot() const noexcept { return hotFlag_; }
    // The row at a point of the client area, or -1.
    std::int32_t RowAt(pal::gui::Point_t point) const;

    std::int32_t GetLineHeight() const override { return 1; }
    std::int32_t GetPageHeight() const override;
    bool ScrollBy(std::int32_t dx, std::int32_t dy, pal::gui::Point_t point) override;

    // What the window's scroll bar does (also reached by the wheel).
    void Scroll(pal::gui::ScrollCode_t code, std::int32_t position);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;
    void OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position) override;
    void OnShowWindow(bool show) override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void OnGetMinMaxInfo(pal::gui::MinMaxInfo_t& info) override;
    void OnActivateApp(bool active) override;

private:
    friend class DropDownClickWatch_t;
    void UpdateScrollBar();
    void SetFirstRow(std::int32_t row, bool animate);
    void TellOwner(std::uint32_t what);
    void ChooseRow(std::int32_t row);
    // A click outside the list while it is shown.
    void OnClickOutside();
    pal::gui::Rect_t RowsRect() const;

    pal::gui::Window_t* owner_ = nullptr;
    std::vector<Item_t> items_;
    std::int32_t rowHeight_ = 16;
    std::int32_t first_ = 0;
    std::int32_t visible_ = 0;
    std::int32_t current_ = -1;
    std::int32_t hot_ = -1;
    bool hotFlag_ = false;
    bool noDefault_;
    std::unique_ptr<QObject> watch_;
};

} // namespace afx

#endif
