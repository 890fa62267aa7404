// AFX_DropDownList.cpp - the suggestion list of drop-down edits.
#include "afx/AFX_DropDownList.h"

#include "gdi/GDI_Exception.h"
#include "gdi/GDI_Font.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <thread>

namespace afx {

using pal::gui::GetSysColor;
using pal::gui::GetSystemMetric;
using pal::gui::SysColor_t;
using pal::gui::SysMetric_t;

// While the list is shown: a press anywhere outside it ends the list (the list would hold the
// mouse capture on other desktops); the press goes nowhere else.
class DropDownClickWatch_t : public QObject {
public:
    // The list owns this object through watch_, so the reference stays valid for as long as the
    // filter exists.
    explicit DropDownClickWatch_t(DropDownList_t& list) : list_(list) {}

protected:
    // The filter is installed on the application and so sees events on their way to other objects
    // too. Returning true swallows an event, returning false lets it go on. The button is not
    // examined, so a press of any button outside ends the list.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::NonClientAreaMouseButtonPress)
            return false;
        QWidget* mine = list_.GetWidget();
        if (!mine || !list_.IsVisible()) return false;
        // The press reaches the window first (before the application moves the focus).
        if (auto* window = qobject_cast<QWindow*>(object)) {
            // A press on the list's own window has to pass, or its rows could not be clicked.
            if (window == mine->windowHandle()) return false;
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            if (widget == mine || mine->isAncestorOf(widget)) return false;
        } else {
            return false;
        }
        list_.OnClickOutside();
        return true;
    }

private:
    DropDownList_t& list_;
};

namespace {

// Blocks the calling thread, so no input or paint is handled meanwhile. Both callers run UpdateNow
// first; otherwise the old picture would stand during the pause.
void PauseDropDown(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace

DropDownList_t::DropDownList_t(bool noDefault) : noDefault_(noDefault) {}

DropDownList_t::~DropDownList_t()
{
    // qApp is null once the application object is gone, and then there is nothing left to unhook
    // from.
    if (watch_ && qApp) qApp->removeEventFilter(watch_.get());
    Destroy();
}

// Comes before Init. The height given here is just the edit's own height as a start; PopUp sets
// the real place and size. Returns false when the window cannot be created.
bool DropDownList_t::Create(const pal::gui::Rect_t& editScreenRect)
{
    const pal::gui::Rect_t r{editScreenRect.left, editScreenRect.bottom, editScreenRect.right,
                             editScreenRect.bottom + editScreenRect.Height()};
    using namespace pal::gui;
    if (!Window_t::Create(nullptr, r, kWsPopup | kWsClipSiblings | kWsBorder | kWsExToolWindow | kWsExTopmost, kListId))
        return false;
    QWidget* w = GetWidget();
    // A window that is never activated, so the keyboard focus stays in the edit on every
    // platform (a tool window would be activated when shown on some).
    w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->setFocusPolicy(Qt::NoFocus);
    w->setObjectName(kClassName);
    return true;
}

// Needs a successful Create, because GetWidget() is dereferenced. The owner is kept as a plain
// pointer and is not owned; PopUp, TellOwner and OnGetMinMaxInfo use it later, so it must still
// exist then.
void DropDownList_t::Init(pal::gui::Window_t& owner)
{
    // Shown first so that the bar can be found among the children and kept from taking the focus.
    // UpdateScrollBar below hides it again while there are no items.
    ShowScrollBar(pal::gui::ScrollBar_t::kVertical, true);
    if (auto* bar = GetWidget()->findChild<QWidget*>()) bar->setFocusPolicy(Qt::NoFocus);
    owner_ = &owner;
    first_ = 0;
    UpdateScrollBar();
    pal::gui::Dc_t measure;
    // The context needs a bitmap to work on; one pixel is enough, as the text is measured and not
    // drawn.
    pal::gui::Bitmap_t one(1, 1);
    measure.SelectBitmap(&one);
    measure.SelectFont(gdi::GetDefaultGuiFont());
    // At least 1, because RowAt divides by the row height.
    rowHeight_ = std::max(1, measure.GetTextExtent("Hg").cy);
}

pal::gui::Rect_t DropDownList_t::RowsRect() const
{
    // One border pixel all round; the scroll bar stands outside the client area.
    const pal::gui::Rect_t c = GetClientRect();
    return c.Inflate(-GetSystemMetric(SysMetric_t::kCxBorder), -GetSystemMetric(SysMetric_t::kCyBorder));
}

// The caller fills Items() beforehand. The owner's rectangle is read anew at each call, so the
// list follows an edit that has moved. Any row set earlier is replaced by the default, so a
// preselection has to be made after this call.
void DropDownList_t::PopUp()
{
    if (!owner_ || items_.empty()) {
        Hide();
        items_.clear();
        current_ = -1;
        return;
    }
    visible_ = std::min<std::int32_t>(static_cast<std::int32_t>(items_.size()), kMaxVisibleRows);
    const pal::gui::Rect_t edit = owner_->GetWindowRect();
    // With 12 items, visible_ is 8; rows 16 high and a border of 1 then give 16 * 8 + 2 = 130.
    const std::int32_t height = rowHeight_ * visible_ + 2 * GetSystemMetric(SysMetric_t::kCyBorder);
    first_ = 0;
    hotFlag_ = false;
    current_ = noDefault_ ? -1 : 0;
    MoveWindow({edit.left, edit.bottom, edit.right, edit.bottom + height}, false);
    UpdateScrollBar();
    Invalidate(true);
    if (!IsVisible()) Show(true);  // topmost already; raising it would activate it
    UpdateNow();
}

void DropDownList_t::Hide()
{
    if (HasWindow() && IsVisible()) Show(false);
}

// Returns a copy. SetCurrentRow takes any number, so a row outside the items falls back to row 0:
// current_ 7 with 5 items gives the first item. Only a noDefault list without a current row, or an
// empty list, gives nothing.
std::optional<DropDownList_t::Item_t> DropDownList_t::GetCurrentItem() const
{
    if (items_.empty() || (noDefault_ && current_ < 0)) return std::nullopt;
    const std::int32_t count = static_cast<std::int32_t>(items_.size());
    return items_[static_cast<std::size_t>(current_ < 0 || current_ >= count ? 0 : current_)];
}

// The reference points into items_ and is good only until that vector is changed.
const DropDownList_t::Item_t& DropDownList_t::GetItem(std::int32_t row) const
{
    glo::Assert(row >= 0 && row < static_cast<std::int32_t>(items_.size()), "AFX_DropDownList", __LINE__);
    return items_[static_cast<std::size_t>(row)];
}

std::optional<DropDownList_t::Item_t> DropDownList_t::MoveSelection(std::uint32_t key)
{
    using namespace pal::gui;
    // The keyboard goes on from the row under the mouse: with row 4 hot and row 1 current, Down
    // leads to row 5. Clearing the flag lets OnPaint mark current_ again.
    if (hotFlag_) {
        hotFlag_ = false;
        current_ = hot_;
        Invalidate(false);
    }
    const std::int32_t count = static_cast<std::int32_t>(items_.size());
    std::int32_t row = current_;
    switch (key) {
    case kVkPrior: row = current_ - visible_; break;
    case kVkNext: row = current_ + visible_; break;
    case kVkEnd: row = count - 1; break;
    case kVkHome: row = 0; break;
    case kVkUp: row = current_ - 1; break;
    case kVkDown: row = current_ + 1; break;
    default: glo::Assert(false, "AFX_DropDownList", __LINE__);
    }
    // The ends stop the movement, nothing wraps: Page Down from row 5 of 10 with 8 visible gives
    // 13, cut to 9. Without items the row becomes 0 and GetCurrentItem returns nothing.
    row = std::max(0, std::min(row, count - 1));
    current_ = row;
    // The limit bounds the wait: 50 items with 8 visible need at most 42 steps of 10 ms. Longer
    // lists jump.
    ScrollTo(row, count <= 50);
    return GetCurrentItem();
}

// Does no range check; ScrollTo stops at the ends. When not animated only first_ changes, and
// ScrollTo brings the bar and the picture up to date after the last step.
void DropDownList_t::SetFirstRow(std::int32_t row, bool animate)
{
    first_ = row;
    if (animate) {
        SetScrollInfo(pal::gui::ScrollBar_t::kVertical, {0, static_cast<std::int32_t>(items_.size()) - 1, visible_, first_});
        Invalidate(false);
        UpdateNow();
        PauseDropDown(10);
    }
}

// Scrolls by the fewest rows that bring the row into view. With 20 items, 8 visible and first_ 0,
// row 10 ends with first_ 3, showing rows 3 to 10.
bool DropDownList_t::ScrollTo(std::int32_t row, bool animate)
{
    const std::int32_t count = static_cast<std::int32_t>(items_.size());
    if (row >= first_ && row < first_ + visible_) {
        // Even without scrolling the mark may have moved to another row, so a repaint is needed.
        Invalidate(false);
        return false;
    }
    if (row < first_) {
        while (first_ > row && first_ > 0) SetFirstRow(first_ - 1, animate);
    } else {
        while (first_ < count - visible_ && row >= first_ + visible_) SetFirstRow(first_ + 1, animate);
    }
    UpdateScrollBar();
    Invalidate(false);
    return true;
}

void DropDownList_t::TellOwner(std::uint32_t what)
{
    if (owner_) pal::gui::Window_t::Send(owner_->Id(), pal::gui::Message_t{kMsgDropDownClosed, what, kListId, nullptr});
}

void DropDownList_t::ChooseRow(std::int32_t row)
{
    // Set before the owner is told, so that the owner can read the choice with GetCurrentItem
    // while it handles the message.
    current_ = row;
    ScrollTo(row, true);
    // The owner may destroy the list while it handles the message. The id is taken beforehand and
    // looked up afterwards, before any member is touched again; OnClickOutside does the same.
    const pal::gui::WindowId_t self = Id();
    TellOwner(kDropDownChosen);
    if (!FromId(self)) return;
    UpdateNow();
    // Leaves the chosen row in sight for a moment before the list goes.
    PauseDropDown(200);
    Hide();
}

bool DropDownList_t::AcceptHot()
{
    // The items may have been changed since the mouse moved, so the hot row is checked against the
    // present count.
    if (!hotFlag_ || hot_ < 0 || hot_ >= static_cast<std::int32_t>(items_.size())) return false;
    ChooseRow(hot_);
    return true;
}

void DropDownList_t::OnClickOutside()
{
    const pal::gui::WindowId_t self = Id();
    TellOwner(kDropDownClickedOutside);
    if (FromId(self)) Hide();
}

std::int32_t DropDownList_t::RowAt(pal::gui::Point_t point) const
{
    const pal::gui::Rect_t rows = RowsRect();
    if (!rows.Contains(point)) return -1;
    // At y 40 with the rows starting at 1, a row height of 16 and first_ 3, this is 39 / 16 = 2,
    // plus 3, row 5.
    const std::int32_t row = (point.y - rows.top) / rowHeight_ + first_;
    return row < static_cast<std::int32_t>(items_.size()) ? row : -1;
}

bool DropDownList_t::OnMouse(const pal::gui::MouseInput_t& mouse)
{
    using pal::gui::MouseAction_t;
    if (mouse.action == MouseAction_t::kMove) {
        const std::int32_t row = RowAt(mouse.point);
        // On the border or below the last item the earlier hot row stays marked.
        if (row >= 0) {
            const bool changed = row != hot_ || !hotFlag_;
            hot_ = row;
            hotFlag_ = true;
            // Moves within one row cause no repaint.
            if (changed) Invalidate(false);
        }
        return true;
    }
    if (mouse.action == MouseAction_t::kLeftDown || mouse.action == MouseAction_t::kLeftDoubleClick) {
        const std::int32_t row = RowAt(mouse.point);
        if (row >= 0) ChooseRow(row);
        return true;
    }
    return false;
}

std::int32_t DropDownList_t::GetPageHeight() const { return GetScrollInfo(pal::gui::ScrollBar_t::kVertical).page; }

// Goes line by line through Scroll, which stops at both ends, so a large dy cannot overshoot. The
// result tells whether the list moved at all.
bool DropDownList_t::ScrollBy(std::int32_t, std::int32_t dy, pal::gui::Point_t)
{
    const std::int32_t before = first_;
    for (std::int32_t i = 0; i < std::abs(dy); ++i)
        Scroll(dy > 0 ? pal::gui::ScrollCode_t::kLineDown : pal::gui::ScrollCode_t::kLineUp, 0);
    return first_ != before;
}

void DropDownList_t::OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position)
{
    if (bar == pal::gui::ScrollBar_t::kVertical) Scroll(code, position);
}

// Shared with the image grid. With 20 lines, 8 visible and first 10, Page Down gives 18, cut to
// 12. When fewer lines exist than are visible, total - visible is negative and the result is 0.
std::int32_t ScrolledFirstLine(pal::gui::ScrollCode_t code, std::int32_t position, std::int32_t first,
                               std::int32_t visible, std::int32_t total)
{
    using pal::gui::ScrollCode_t;
    switch (code) {
    case ScrollCode_t::kLineUp: first -= 1; break;
    case ScrollCode_t::kLineDown: first += 1; break;
    case ScrollCode_t::kPageUp: first -= visible; break;
    case ScrollCode_t::kPageDown: first += visible; break;
    case ScrollCode_t::kThumbTrack: first = position; break;
    default: break;
    }
    return std::max(0, std::min(first, total - visible));
}

void DropDownList_t::Scroll(pal::gui::ScrollCode_t code, std::int32_t position)
{
    glo::Assert(static_cast<int>(code) <= 8, "AFX_DropDownList", __LINE__);
    const std::int32_t row = ScrolledFirstLine(code, position, first_, visible_, static_cast<std::int32_t>(items_.size()));
    if (row == first_) return;
    first_ = row;
    UpdateScrollBar();
    Invalidate(false);
}

void DropDownList_t::UpdateScrollBar()
{
    if (!HasWindow()) return;
    const std::int32_t count = static_cast<std::int32_t>(items_.size());
    if (count == 0) {
        if (HasScrollBar(pal::gui::ScrollBar_t::kVertical)) ShowScrollBar(pal::gui::ScrollBar_t::kVertical, false);
        return;
    }
    // The bar appears once the rows no longer fit: 9 items with 8 visible, but not 8.
    const bool show = count - 1 >= visible_;
    if (show != HasScrollBar(pal::gui::ScrollBar_t::kVertical)) ShowScrollBar(pal::gui::ScrollBar_t::kVertical, show);
    // After items were removed this pulls the list back so that no blank rows show: 10 items, 8
    // visible and first_ 5 give first_ 2.
    if (first_ + visible_ > count) first_ = std::max(0, count - visible_);
    SetScrollInfo(pal::gui::ScrollBar_t::kVertical, {0, count - 1, visible_, first_});
}

void DropDownList_t::OnShowWindow(bool show)
{
    if (show) {
        // Created at the first showing and reused. It is hooked in only while the list is shown,
        // so presses are not intercepted at other times.
        if (!watch_) watch_ = std::make_unique<DropDownClickWatch_t>(*this);
        qApp->installEventFilter(watch_.get());
        hotFlag_ = false;
        // Each showing starts afresh, without the row or the hot mark of the last one.
        current_ = -1;
        if (!items_.empty()) {
            current_ = noDefault_ ? -1 : 0;
            first_ = 0;
        }
    } else if (watch_) {
        qApp->removeEventFilter(watch_.get());
    }
}

void DropDownList_t::OnSize(std::int32_t, std::int32_t) { UpdateScrollBar(); }

void DropDownList_t::OnGetMinMaxInfo(pal::gui::MinMaxInfo_t& info)
{
    const std::int32_t count = static_cast<std::int32_t>(items_.size());
    const std::int32_t frameMinimum = GetSystemMetric(SysMetric_t::kCyFrame) + 2 * GetSystemMetric(SysMetric_t::kCyHScroll) +
                                      GetSystemMetric(SysMetric_t::kCxHThumb);
    const std::int32_t all = count * rowHeight_ + 2 * GetSystemMetric(SysMetric_t::kCyBorder);
    // A list of few rows may be lower than the frame minimum; holding it to that minimum could
    // leave blank space under the last row.
    info.minTrackSize.cy = (count > visible_ || all >= frameMinimum) ? frameMinimum : all;
    info.minTrackSize.cx = owner_ ? owner_->GetWindowRect().Width() : 4 * GetSystemMetric(SysMetric_t::kCxHScroll);
}

// Hides the list whether the application is gaining or losing activation.
void DropDownList_t::OnActivateApp(bool) { Hide(); }

void DropDownList_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&)
{
    const pal::gui::Rect_t client = GetClientRect();
    if (client.IsEmpty()) return;
    // Drawn into a bitmap and copied in one go. OnEraseBackground claims the erasing, so the
    // window does not flash empty in between.
    pal::gui::Bitmap_t buffer(client.Width(), client.Height());
    if (buffer.IsNull()) throw gdi::RenderFailed_t("AFX_DropDownList", __LINE__);
    pal::gui::Dc_t memory;
    memory.SelectBitmap(&buffer);
    if (!memory.HasTarget()) throw gdi::RenderFailed_t("AFX_DropDownList", __LINE__);
    memory.FillSolidRect(client, GetSysColor(SysColor_t::kWindow));
    memory.SelectFont(gdi::GetDefaultGuiFont());
    memory.SetBkMode(pal::gui::BkMode_t::kTransparent);
    const pal::gui::Rect_t rows = RowsRect();
    // The hot row hides the current one, so one row at most is marked.
    const std::int32_t marked = hotFlag_ ? hot_ : current_;
    const std::int32_t count = static_cast<std::int32_t>(items_.size());
    for (std::int32_t i = first_; i < count && i < first_ + visible_; ++i) {
        const std::int32_t top = rows.top + (i - first_) * rowHeight_;
        pal::gui::Rect_t r{rows.left + 2, top, rows.right, top + rowHeight_};
        if (i == marked) {
            memory.FillSolidRect({rows.left, top, rows.right, top + rowHeight_}, GetSysColor(SysColor_t::kHighlight));
            memory.SetTextColor(GetSysColor(SysColor_t::kHighlightText));
        } else {
            memory.SetTextColor(GetSysColor(SysColor_t::kWindowText));
        }
        using namespace pal::gui;
        memory.DrawText(items_[static_cast<std::size_t>(i)].label, r, kDtSingleLine | kDtVCenter | kDtNoPrefix | kDtEndEllipsis);
    }
    // The frame, in the window text colour.
    memory.Draw3dRect(client, GetSysColor(SysColor_t::kWindowText), GetSysColor(SysColor_t::kWindowText));
    // Drawing on the buffer has to be finished before it serves as the source of the copy.
    memory.End();
    gdi::VerifyGdiCall(dc.BitBlt({0, 0}, {client.Width(), client.Height()}, memory, {0, 0}), pal::gui::Dc_t::LastError(),
                       "AFX_DropDownList", __LINE__);
}

} // namespace afx
